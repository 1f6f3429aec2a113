/*
 * Builds small XML requests as text and drives the state of a TReportFileGenerator. The public
 * functions other than GenerateInvalidBusinessFile first put the record into the generator; the
 * later steps read the record, FileList and TempPath back from it. The invalidation path is a
 * chain: the business file has to be in FileList before GenerateTechnicFile wraps that list. Each
 * body runs under RunGuardedBool with the generator's error object: failed zipping and encryption
 * set an error and return false, while a missing record or service is thrown inside the guard.
 */
#include "withholdcore/declare/f_YKYJRequestFiles.h"

#include <filesystem>
#include <utility>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

constexpr int32_t ZipFailedCode = 1;
constexpr const char* RequestZipFailedText = "系统异常，压缩报文失败。";
constexpr const char* EncryptFailedText = "系统异常，加密报文失败。";

std::string RequestOp(const char* name) { return std::string("TReportFileGenerator.") + name; }

// Turns a missing record into an exception, so the callers inside the guard can use the reference
// without a null test of their own.
IUlv_DeclareInfo& RecordOf(TReportFileGenerator& generator) {
    if (!generator.DeclareInfo()) throw rtl::Exception("申报记录为空！");
    return *generator.DeclareInfo();
}

}  // namespace

bool GenerateInvalidBusinessFile(TReportFileGenerator& generator) {
    return framework::RunGuardedBool(
        generator.GetLastError().Get(), RequestOp("GenerateInvalidBusinessFile"), [&]() -> bool {
            IUlv_DeclareInfo& info = RecordOf(generator);
            std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
            // The placeholders are filled in order: the namespace that opens the schemaLocation
            // pair, the same namespace again as the default one, then the xsi namespace.
            text += rtl::Format(
                "<taxML xsi:type=\"sbbzftjrequest\" bbh=\"String\" xmlbh=\"String\" "
                "xmlmc=\"String\" "
                "xsi:schemaLocation=\"%s\r\nTaxMLBw_GSGL_SB_340_Request_V1.0.xsd\" "
                "xmlns=\"%s\" xmlns:xsi=\"%s\">",
                {rtl::TaxMLNamespace, rtl::TaxMLNamespace, XsiNamespace});
            text += "<jywysbh>" + rtl::XmlEscape(info.GetWYSBH()) +
                    "</jywysbh><lrrDm>99999999999</lrrDm></taxML>";
            // The name is fixed, so a second request in the same TempPath replaces the first.
            const std::string path = generator.TempPath() + InvalidBusinessFileName;
            rtl::ReplaceFileAtomically(path, text);
            // Listed after the write: if the write throws, FileList does not name a file that was
            // not written.
            generator.FileList().push_back(path);
            return true;
        });
}

bool GenerateInvalidFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info,
                         std::vector<std::string>& result, svclib::IProgressView* progress,
                         const TEnvelopeMachine& machine, const TDeclareClock& clock) {
    return framework::RunGuardedBool(
        generator.GetLastError().Get(), RequestOp("GenerateInvalidFile"), [&]() -> bool {
            // The envelope wraps whatever FileList holds, so paths left from an earlier request
            // would travel with this one.
            generator.FileList().clear();
            generator.SetDeclareInfo(info);
            // The inner call has a guard of its own over the same error object; its reason is
            // already set, and false is only passed on.
            if (!GenerateInvalidBusinessFile(generator)) return false;
            if (progress) progress->SetPosition(70);
            std::string envelope;
            if (!GenerateTechnicFile(generator, envelope, TEnvelopeMode::Invalidation, machine,
                                     clock)) {
                return false;
            }
            // Replaces the caller's list with one entry, and only after the envelope is written; a
            // failed call leaves the list as it was.
            result.assign(1, envelope);
            if (progress) progress->SetPosition(100);
            return true;
        });
}

bool GenerateFeedBackFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info,
                          std::vector<std::string>& result, const TEnvelopeMachine& machine,
                          const TDeclareClock& clock) {
    return framework::RunGuardedBool(
        generator.GetLastError().Get(), RequestOp("GenerateFeedBackFile"), [&]() -> bool {
            generator.FileList().clear();
            generator.SetDeclareInfo(info);
            IUlv_DeclareInfo& record = RecordOf(generator);
            auto agent = framework::GlobalVarsKjywrInfo();
            if (!agent) throw rtl::Exception("获取扣缴义务人信息失败。");
            // Escaped: a name with a quote or "&" would otherwise break the request.
            const auto attribute = [](const std::string& text) { return rtl::XmlEscape(text); };
            // The text says GBK in its declaration but is composed in the program's own encoding;
            // ToGbk below makes the bytes agree with it. The fixed "1.02" fills the sixth
            // placeholder, FILEVERSION.
            const std::string text = rtl::Format(
                "<?xml version=\"1.0\" encoding=\"GBK\"?><DZSBB>  <QQIDFK>    <BTXX "
                "KJYWRBM=\"%s\" KJYWRMC=\"%s\" SWDJZH=\"%s\" FFYF=\"%s\" QQRQ=\"%s\" WJLX=\"20\" "
                "FILEVERSION=\"%s\" />    <QQID></QQID>    <SLID></SLID>    <SBLX></SBLX>    "
                "<SBCS></SBCS>  </QQIDFK></DZSBB>",
                {attribute(agent->GetKJYWRBM()), attribute(agent->GetKJYWRMC()),
                 attribute(agent->GetSWDJZH()), attribute(record.GetSDYF()),
                 rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", clock()), "1.02"});
            // The unique text keeps requests written to the same folder apart.
            const std::string path =
                generator.TempPath() + "Request_6022_" + machine.NewUniqueText() + ".xml";
            rtl::ReplaceFileAtomically(path, rtl::ToGbk(text));
            result.assign(1, path);
            return true;
        });
}

bool GenerateQueryFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info, std::string& path,
                       const TEnvelopeMachine& machine) {
    return framework::RunGuardedBool(
        generator.GetLastError().Get(), RequestOp("GenerateQueryFile"), [&]() -> bool {
            generator.SetDeclareInfo(info);
            IUlv_DeclareInfo& record = RecordOf(generator);
            // The report is written as for a declaration but is no business file of one.
            const std::vector<std::string> kept = generator.FileList();
            const bool written = generator.DoGenerateYKYJ();
            // Put back before the result is tested, so a report that failed leaves the list
            // unchanged too.
            generator.FileList() = kept;
            if (!written) return false;

            auto funcs = framework::GetBaseFuncs();
            auto root = framework::GetGlobalVars();
            auto subApp = framework::GlobalVarsSubAppInfo();
            if (!funcs || !root || !subApp) throw rtl::Exception("获取系统配置信息失败。");
            // This has to be the name under which DoGenerateYKYJ writes the report; the call above
            // does not hand it over.
            const std::string report = generator.TempPath() + "TaxMLBd_A061005019.xml";
            const std::string archive = generator.TempPath() + machine.NewUniqueText() + ".dat";
            // CompressFiles is given its files as text with a newline after each name, here a list
            // of one.
            if (!funcs->CompressFiles(report + "\n", archive)) {
                generator.GetLastError()->SetError(ZipFailedCode, RequestZipFailedText);
                return false;
            }
            const std::string folder = subApp->GetQueryDataPath();
            rtl::CreatePrivateFolders(folder);
            // Folder and name are joined without a separator, so QueryDataPath must end in one.
            // The name depends on the record alone: viewing the same record again writes to the
            // same path.
            const std::string out = folder + record.GetWYSBH() + ".dat";
            if (!funcs->EncryptFile(archive, out, root->GetConfigFileKey(), 1)) {
                generator.GetLastError()->SetError(ZipFailedCode, EncryptFailedText);
                return false;
            }
            // Set only once the encrypted file exists, so after a failure the caller's path is
            // unchanged.
            path = out;
            return true;
        });
}

}  // namespace withholdcore
