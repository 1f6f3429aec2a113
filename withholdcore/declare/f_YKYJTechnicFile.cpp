/*
 * Wraps the business files of one request into a single XML envelope with a head of transaction
 * data and a body in CDATA. WriteTechnicFile does the work: it checks its input, picks identifiers
 * and body by mode, builds the head from the configuration, the agent and a TEnvelopeMachine, and
 * writes the result into the input's folder. GenerateTechnicFile feeds it from a generator, and
 * DeclarationEnvelopeWriter packs that call as a callback. The machine's functions and the clock
 * are passed in, so the values that differ from run to run can be replaced.
 */
#include "withholdcore/declare/f_YKYJTechnicFile.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <filesystem>
#include <utility>

#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// Both failures that WriteTechnicFile reports itself carry this code; only their texts tell them
// apart.
constexpr int32_t GuardedErrorCode = 1000001;
constexpr const char* NoBusinessFileText = "组织申报文件失败。原因：没有业务报文。";
constexpr const char* TechnicZipFailedText = "组织申报文件失败。原因：压缩业务报文时失败。";
constexpr const char* CRLF = "\r\n";
// More adapters than this are cut to the first eleven, each closed by a comma.
constexpr size_t MacListLimit = 12;

// Only the text is escaped, so the name must be a valid element name already. "version" with "a&b"
// gives <version>a&amp;b</version>; an empty text still gives an opening and a closing tag.
void TechnicElement(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    out += rtl::XmlEscape(text);
    out += "</";
    out += name;
    out += '>';
}

void HeadLine(std::string& out, std::string_view name, std::string_view text) {
    out += "  ";
    TechnicElement(out, name, text);
    out += CRLF;
}

// Adds no line break, so successive entries run on in one line; the caller ends that line after
// the last entry.
void Expand(std::string& out, std::string_view name, std::string_view value) {
    out += "    <expand>        ";
    TechnicElement(out, "name", name);
    out += "        ";
    TechnicElement(out, "value", value);
    out += "    </expand>";
}

// Quotes an item that holds a space or a comma, so that a comma between items stays distinct from
// one inside them: AA-BB stays bare, AA BB becomes "AA BB".
std::string CommaItem(const std::string& address) {
    if (address.find_first_of(" ,") == std::string::npos) return address;
    return "\"" + address + "\"";
}

// Walks the adapter list until one address has been turned into text. The result is empty when the
// list cannot be read or has only loopback or non-IPv4 entries.
std::string SystemIPAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string text;
    for (ifaddrs* a = list; a && text.empty(); a = a->ifa_next) {
        // An adapter without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        char buffer[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) text = buffer;
    }
    ::freeifaddrs(list);
    // The text is a copy of its own, so it outlives the list freed above.
    return text;
}

// Each name is closed by a newline, the last one too, which is the form CompressFiles is given.
std::string Join(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files) list += file + "\n";
    return list;
}

// For the month "201903" this gives 2019-03-01, or 2019-03-31 when the last day is asked for.
std::string MonthDay(svclib::IBaseFuncs& funcs, std::string_view sdyf, bool last) {
    return rtl::FormatDateTime("yyyy-mm-dd",
                               last ? funcs.LastDayOfMonth(sdyf) : funcs.FirstDayOfMonth(sdyf));
}

// The inner document of a declaration: the request with the archive in Base64.
std::string DeclarationBody(IUlv_DeclareInfo& info, framework::IKjywrInfo& agent,
                            svclib::IBaseFuncs& funcs, const std::string& base64) {
    // The inner document can have an XML declaration of its own because it travels as character
    // data: the envelope's reader sees text, and the document is parsed separately.
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    doc += rtl::Format(
        "<taxML xsi:type=\"sbxxbcrequest\" xmlbh=\"String\" bbh=\"String\" xmlmc=\"String\" "
        "xsi:schemaLocation=\"%sTaxML_I_NF_SB_079_Request_V1.0.xsd\" xmlns=\"%s\" "
        "xmlns:xsi=\"%s\">",
        {rtl::TaxMLNamespace, rtl::TaxMLNamespace, XsiNamespace});
    const std::string sdyf = info.GetSDYF();
    TechnicElement(doc, "jywysbh", info.GetWYSBH());
    TechnicElement(doc, "yzpzzlDm", "BDA0611062");
    TechnicElement(doc, "djxh", agent.GetDJXH());
    TechnicElement(doc, "sblxDm", std::to_string(info.GetSBLX()));
    TechnicElement(doc, "version", "v1.1");
    TechnicElement(doc, "sssqq", MonthDay(funcs, sdyf, false));
    TechnicElement(doc, "sssqz", MonthDay(funcs, sdyf, true));
    TechnicElement(doc, "slswjgDm", "");
    TechnicElement(doc, "yzpzxh", "");
    TechnicElement(doc, "ywlxDm", "A061005019");
    // The inner CDATA's end is split so that it does not close the body's CDATA.
    doc += "<ywbw><![CDATA[" + base64 + "]]]]><![CDATA[></ywbw></taxML>";
    // With the Base64 text QUJD, the outer reader joins the two CDATA sections and gets
    // <ywbw><![CDATA[QUJD]]></ywbw> back, a complete section for the inner reader.
    return "<body><![CDATA[" + doc + "]]></body>" + CRLF;
}

// The business files' own bytes, each read from a temporary copy.
std::string InvalidationBody(const std::vector<std::string>& files, svclib::IBaseFuncs& funcs) {
    // The files follow one another in list order with nothing between them. Unlike the declaration
    // body, no CDATA end is split here, so a business file must not contain a CDATA section of its
    // own.
    std::string text;
    for (const std::string& file : files) {
        const std::string copy = funcs.GetTempFileName(".~tmp");
        // Overwriting lets the copy succeed even if a file already exists under the temporary
        // name. A failed copy throws and ends in the caller's guard.
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        text += framework::LoadStringFromFile(copy);
    }
    return "<body><![CDATA[" + text + "]]></body>" + CRLF;
}

}  // namespace

// The functions look up their services when they are called, not when the machine is made, so the
// machine can be built as a default argument before any of them is needed.
TEnvelopeMachine DefaultEnvelopeMachine() {
    return TEnvelopeMachine{
        [] {
            auto platform = framework::GlobalVarsPlatformManager();
            auto portal = platform ? rtl::Query<host::IPlatformPortal>(platform.Get())
                                   : rtl::Ref<host::IPlatformPortal>();
            // Without a platform manager or a portal the answer is false, which the envelope
            // writes as "0".
            return portal && portal->GetMultiCompanyMode();
        },
        [] {
            auto platform = framework::GlobalVarsPlatformManager();
            return platform ? platform->GetMacAddresses() : std::vector<std::string>();
        },
        SystemIPAddress, [] { return framework::GetBaseFuncs()->NewSerialNo(); },
        [](const std::string& id) {
            auto client = framework::GetHttpClient();
            // The id is set and then read back, so the envelope carries the value the client
            // holds.
            client->SetCurrentSerial(id);
            return client->GetCurrentSerial();
        }};
}

std::string MacAddressText(const std::vector<std::string>& addresses) {
    std::string text;
    // Twelve addresses already take this branch: i runs from 0 to 10, which gives eleven items and
    // a comma after the last. Eleven addresses take the loop below and end without a comma.
    if (addresses.size() >= MacListLimit) {
        for (size_t i = 0; i + 1 < MacListLimit; ++i) text += CommaItem(addresses[i]) + ",";
        return text;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i) text += ',';
        text += CommaItem(addresses[i]);
    }
    return text;
}

bool GenerateTechnicFile(TReportFileGenerator& generator, std::string& envelopePath,
                         TEnvelopeMode mode, const TEnvelopeMachine& machine,
                         const TDeclareClock& clock) {
    auto error = generator.GetLastError();
    // The input holds a copy of the file list, but the record is only pointed to and must live
    // until the call returns.
    const TEnvelopeInput input{generator.FileList(), generator.DeclareInfo(),
                               generator.TempPath()};
    return WriteTechnicFile(input, *error, envelopePath, mode, machine, clock);
}

// Everything that can fail runs inside the guard. An empty file list and failed zipping set their
// own code and text, while a missing record or missing services are thrown.
bool WriteTechnicFile(const TEnvelopeInput& input, framework::IErrorInfo& error,
                      std::string& envelopePath, TEnvelopeMode mode,
                      const TEnvelopeMachine& machine, const TDeclareClock& clock) {
    return framework::RunGuardedBool(
        &error, "TReportFileGenerator.GenerateTechnicFile", [&]() -> bool {
            const std::vector<std::string>& files = input.Files;
            if (files.empty()) {
                framework::DebugLogError(NoBusinessFileText);
                error.SetError(GuardedErrorCode, NoBusinessFileText);
                return false;
            }
            IUlv_DeclareInfo* info = input.Info;
            if (!info) throw rtl::Exception("申报记录为空！");
            auto funcs = framework::GetBaseFuncs();
            auto config = framework::GlobalVarsSysConfig();
            auto agent = framework::GlobalVarsKjywrInfo();
            auto subApp = framework::GlobalVarsSubAppInfo();
            if (!funcs || !config || !agent || !subApp)
                throw rtl::Exception("获取系统配置信息失败。");
            // The mode decides two things together: which pair of transaction and channel
            // identifiers is used, and how the body is built.
            const bool declaration = mode == TEnvelopeMode::Declaration;
            const std::string tranId = declaration ? config->GetTranID() : config->GetTranID_ZF();
            const std::string channelId =
                declaration ? config->GetChannelID() : config->GetChannelID_ZF();
            // The clock is read once, so the archive's name and the head's date and time agree.
            // 10:20:30.123 on 15 April 2019 gives "20190415102030123": the first 8 characters are
            // tran_date, and the rest, "102030123", is tran_time.
            const std::string stamp = rtl::FormatDateTime("yyyymmddhhnnsszzz", clock());
            const std::string tag = TReportFileGenerator::GetFileTag();
            const std::string& folder = input.Folder;

            std::string body;
            if (declaration) {
                // The folder is joined without a separator, so it must end in one; the envelope's
                // path below relies on the same.
                const std::string archive = folder + stamp + "_" + tag + ".zip";
                if (!funcs->CompressFiles(Join(files), archive)) {
                    framework::DebugLogError(TechnicZipFailedText);
                    error.SetError(GuardedErrorCode, TechnicZipFailedText);
                    return false;
                }
                // The archive is read back whole and encoded in memory, so the envelope does not
                // refer to the zip file once it is written.
                body = DeclarationBody(*info, *agent, *funcs,
                                       funcs->Base64Encode(framework::LoadStringFromFile(archive)));
            } else {
                body = InvalidationBody(files, *funcs);
            }

            // The client is given its id before the head is built, because the head repeats the
            // client's answer. tran_seq below takes a new unique text and is a different number.
            const std::string sequenceId = machine.HandSequenceId(machine.NewUniqueText());
            std::string head = "<head>";
            head += CRLF;
            HeadLine(head, "tran_id", tranId);
            HeadLine(head, "channel_id", channelId);
            HeadLine(head, "tran_seq", machine.NewUniqueText());
            HeadLine(head, "tran_date", stamp.substr(0, 8));
            HeadLine(head, "tran_time", stamp.substr(8));
            // The client's credentials are the installation's, never written into the code.
            Expand(head, "dzqjbs", framework::ReadInstallKey(framework::DeclareClientCodeName));
            Expand(head, "Password", framework::ReadInstallKey(framework::DeclarePasswordName));
            Expand(head, "jywysbh", info->GetWYSBH());
            Expand(head, "nsrsbh", agent->GetKJYWRBM());
            Expand(head, "swjgdm", agent->GetZGSWJG());
            Expand(head, "version", "v1.1");
            Expand(head, "btfdwbh", agent->GetXSJGDM());
            Expand(head, "dzbszhh", agent->GetDZBSZH());
            Expand(head, "ProdouctVersion", subApp->GetVersion());
            Expand(head, "sequenceid", sequenceId);
            Expand(head, "sbfsdm", "32");
            Expand(head, "dqyyh", machine.MultiCompany() ? "1" : "0");
            Expand(head, "macdz", MacAddressText(machine.MacAddresses()));
            Expand(head, "ipdz", machine.IPAddress());
            // Ends the single line that the expand entries share.
            head += CRLF;
            head += "  </head>";
            head += CRLF;

            std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
            text += CRLF;
            text += rtl::Format("<service xmlns=\"%s\" xmlns:xsi=\"%s\">",
                                {rtl::TaxServiceNamespace, XsiNamespace});
            text += CRLF;
            text += head;
            // The body brings its own line end, so the closing tag starts on a new line.
            text += body;
            text += "</service>";
            // The name has no time stamp: a later envelope in the same folder replaces this one,
            // whatever its mode.
            envelopePath = folder + "technic_file_" + tag + ".xml";
            // It carries the persons' data and the client's password: private to the user.
            rtl::ReplaceFileAtomically(envelopePath, text);
            return true;
        });
}

// The returned callback owns the machine and the clock, so it may be kept after the arguments are
// gone. The mode is fixed to Declaration.
TReportFileGenerator::TTechnicFileWriter DeclarationEnvelopeWriter(TEnvelopeMachine machine,
                                                                   TDeclareClock clock) {
    return [machine = std::move(machine), clock = std::move(clock)](
               TReportFileGenerator& generator, std::string& envelopePath) {
        return GenerateTechnicFile(generator, envelopePath, TEnvelopeMode::Declaration, machine,
                                   clock);
    };
}

}  // namespace withholdcore
