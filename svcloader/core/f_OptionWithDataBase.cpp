/*
 * Carries out requests on a company's persons and deductions through the framework's services and
 * the main database. The start runs once, in a fixed order: service library, global variables,
 * database upgrade. EnterCompany then selects company and month, and each later operation goes
 * through RunOperation, which holds the request against that company, follows a change of month,
 * turns exceptions into failed replies and leaves no transaction open. Persons are changed as
 * copies or built as new items, checked, and saved together in one transaction. FRequest carries
 * the current request between the steps, FLastError the reason when a step of the start fails.
 */
#include "svcloader/core/f_OptionWithDataBase.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <system_error>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "framework/config/f_IncomeMonth.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "payeecore/api/f_NsrBatchChecks.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "svclib/IServiceConfig.h"
#include "svcloader/core/f_OptionWithNoDataBase.h"
#include "svcloader/core/f_PlatformProxyImpl.h"
#include "svcloader/core/f_publicfunc.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "winapi/TempDir.h"

namespace svcloader {

namespace {

namespace fs = std::filesystem;

constexpr const char* ClassTag = "TOptionWithDataBase.";
constexpr size_t FullBufferSize = 4096;
constexpr const char* DeviceTypeEntry = "AppComs/Main/ZrStatic.cfg";
constexpr const char* InsertParams = "SAVETYPE=INSERT;";

std::string Qualified(const char* step) { return std::string(ClassTag) + step; }
// The head of a log line: the step "DoEnterCompany" gives "[TOptionWithDataBase.DoEnterCompany]",
// while the trace scopes use the same name without brackets.
std::string ErrorTag(const char* step) { return "[" + Qualified(step) + "]"; }

// Builds a fresh object, so assigning it to a reply throws away all that was filled in before.
// Where members such as "data" must stay, SetFailure is the one to use.
TJson FailedReply(std::string_view code, std::string_view message) {
    TJson reply = TJson::object();
    reply["success"] = false;
    reply["messageCode"] = std::string(code);
    reply["message"] = std::string(message);
    return reply;
}

// Overwrites the three result members and leaves the others. DoUpdatePersonInfos relies on it to
// send the entries of refused persons along with a failed save.
void SetFailure(TJson& reply, std::string_view code, std::string_view message) {
    reply["success"] = false;
    reply["messageCode"] = std::string(code);
    reply["message"] = std::string(message);
}

// Counts characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx.
// "共2家" has 3 + 1 + 3 = 7 bytes and gives 3.
size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Every text inside `value` within MaxMemberCharacters.
bool TextsWithin(const TJson& value) {
    // A text is measured in characters and not bytes, so Chinese text gets the same room as Latin.
    // Numbers, booleans and null fall through to the end and pass.
    if (value.is_string()) return CharacterCount(value.get_ref<const std::string&>()) <=
                                   MaxMemberCharacters;
    // Covers arrays and objects alike, but for an object this loop visits only the values; that is
    // why the member names are measured by themselves below.
    if (value.is_structured())
        for (const auto& item : value)
            if (!TextsWithin(item)) return false;
    if (value.is_object())
        for (const auto& [key, item] : value.items())
            if (CharacterCount(key) > MaxMemberCharacters) return false;
    return true;
}

rtl::Ref<admincore::IDKDJCompanyManager> CompanyManager() {
    return framework::AccessService<admincore::IDKDJCompanyManager, framework::TAccessorKind::Plain>(
        "创建代扣代缴系统管理接口失败！");
}

// Throws instead of returning null, so callers use the result unchecked. The exception ends in the
// catch of the operation frame or of InitDUDIBusinessInfo, and the request gets a failed reply.
rtl::Ref<payeecore::ITaxNsrManager> PersonManager() {
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    return manager;
}

// Follows the same rule as PersonManager: a missing dictionary ends the operation by an exception.
rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict() {
    auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

// Rolls back what an interrupted operation left open on the main connection.
void RollBackOpen() {
    // Loops because a rollback may end only one of several nested levels, and breaks off when a
    // rollback is refused, since the loop would otherwise never end. Exceptions are swallowed
    // here: the function is called from catch blocks, where a second one would hide the reply to
    // the caller.
    try {
        if (auto db = framework::GetGlobalVars()->GetMainDB())
            while (db->InTransaction())
                if (!db->Rollback()) break;
    } catch (...) {
    }
}

// The end of every operation: no transaction stays open, so other programs on the database
// (the host) read and write between requests. The connection itself stays: opening it for each
// request (its schema read again, and at its close a checkpoint and the log file made anew,
// five syncs of the disk) cost a single-person add several times the add itself. It closes with
// the services.
void EndOperation() {
    // A transaction found open at this point was not ended by the operation that began it. It is
    // logged and rolled back, never committed. Errors are only logged, so that the finished reply
    // still goes out.
    try {
        if (auto db = framework::GetGlobalVars()->GetMainDB()) {
            if (db->InTransaction()) {
                framework::DebugLogError(ErrorTag("EndOperation") + "未结束的事务已回滚。");
                RollBackOpen();
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("EndOperation") + e.what());
    }
}

// --- persons

std::string Flag(bool value) { return value ? "1" : "0"; }

// The first non-empty of the address parts, from the street up.
std::string FirstCode(payeecore::INsrItem& person, const char* group) {
    // Goes from the finest part to the coarsest: with LXDZ_JD empty and LXDZ_QX "110105" the
    // result is "110105". When all four are empty the result is too, and the query then leaves the
    // member out.
    for (const char* part : {"_JD", "_QX", "_SHI", "_SHENG"}) {
        std::string code = person.GetPropTextByName(std::string(group) + part);
        if (!code.empty()) return code;
    }
    return {};
}

// Applies the members of one request element to the copy of a stored person and notes what really
// changed. Changed decides whether the person is saved at all, ChangedProps which properties are
// checked when the full check is skipped, and Params carries the mark of an edited work number. It
// holds references only, so it must not outlive the pass of the loop that made it.
struct TPersonEdit {
    payeecore::ITaxNsrManager& Manager;
    payeecore::INsrItem& Person;
    const TJson& Element;
    bool Changed = false;
    std::string Params;
    // The properties written, in order.
    std::vector<std::string> ChangedProps = {};

    // An empty text counts as not given. A request can therefore replace a stored value through
    // Plain, but not clear it.
    std::string Text(const char* member) const { return RequestText(Element, member); }
    bool Given(const char* member) const { return !Text(member).empty(); }

    void Mark(const char* prop) {
        Changed = true;
        ChangedProps.emplace_back(prop);
    }
    // Writing only on a difference keeps Changed honest: a request that repeats the stored values
    // leaves the person unsaved and its SBZT untouched.
    void SetText(const char* prop, const std::string& value) {
        if (Person.GetPropTextByName(prop) == value) return;
        Person.SetPropTextByName(prop, value);
        Mark(prop);
    }
    // Set when given and different.
    void Plain(const char* member, const char* prop) {
        if (Given(member)) SetText(prop, Text(member));
    }
    // Set when given and the stored value is empty.
    void Once(const char* member, const char* prop) {
        // A value once stored is never replaced; a different one in the request is passed over
        // without an error.
        if (Given(member) && Person.GetPropTextByName(prop).empty()) SetText(prop, Text(member));
    }
    // Only "1" means true, and any other non-empty text means false. The getter and setter come as
    // member pointers, so the one rule serves each of the flags.
    void BoolFlag(const char* member, const char* prop, bool (payeecore::INsrItem::*get)(),
                  void (payeecore::INsrItem::*set)(bool)) {
        if (!Given(member)) return;
        const bool value = Text(member) == "1";
        if ((Person.*get)() == value) return;
        (Person.*set)(value);
        Mark(prop);
    }
    // The text rule: a given text that differs from the display text is stored through the
    // manager. False when the manager refuses the text.
    bool TextRule(const char* member, const char* prop) {
        // Of the three cases that end early with true, none marks a change: nothing given, the
        // text the manager already displays, and the mask. A client may therefore send back
        // unchanged what a query gave it.
        const std::string text = Text(member);
        if (text.empty()) return true;
        if (text == Manager.GetCaptionText(&Person, prop)) return true;
        // The mask stands for an amount that the client was not shown; stored as a value it would
        // destroy the real amount.
        if (text == MaskedAmount) return true;
        // Compared as a string_view, because == on two char pointers compares addresses. The mark
        // is set only once the number is known to differ, and leads to the check of the number
        // later.
        if (std::string_view(member) == "employeeNo")
            framework::GetBaseFuncs()->SetParamValue(Params, "EDITGH", "1");
        // On a refusal the reason stays in the manager's error info, from where the caller takes
        // it for the entry.
        if (Manager.SetCaptionText(&Person, prop, text) != 0) return false;
        Mark(prop);
        return true;
    }
    // The code rule of the update for one address group.
    void CodeRule(const char* member, const std::string& group) {
        // Splits a code into the four levels. "110105001" gives province "110000", city "110100",
        // district "110105", and the whole code as the street.
        const std::string code = Text(member);
        if (code.empty()) return;
        // With the same district the three upper parts are left alone; only the street below may
        // still change.
        if (Person.GetPropTextByName(group + "_QX") != code.substr(0, 6)) {
            SetText((group + "_SHENG").c_str(), code.substr(0, 2) + "0000");
            SetText((group + "_SHI").c_str(), code.substr(0, 4) + "00");
            SetText((group + "_QX").c_str(), code.substr(0, 6));
        }
        // A code of six characters or fewer names no street, so a stored one is cleared: it could
        // belong to another district.
        if (CharacterCount(code) < 7)
            SetText((group + "_JD").c_str(), "");
        else
            SetText((group + "_JD").c_str(), code);
    }
};

// The code rule of the add.
void AddCodes(payeecore::INsrItem& person, const TJson& element, const char* member,
              const std::string& group, const char* partMember) {
    // Splits the code as CodeRule does, but writes without comparing or marking, since a new
    // person has nothing stored to compare with.
    const std::string code = RequestText(element, member);
    if (!code.empty()) {
        person.SetPropTextByName(group + "_SHENG", code.substr(0, 2) + "0000");
        person.SetPropTextByName(group + "_SHI", code.substr(0, 4) + "00");
        person.SetPropTextByName(group + "_QX", code.substr(0, 6));
        // A short code leaves the street unset; there is no older one to clear as in the update.
        if (CharacterCount(code) > 6) person.SetPropTextByName(group + "_JD", code);
    }
    // Single parts come after the split code and win over it. For the address, "addressCode2"
    // replaces the city derived from "addressCode"; parts not given keep the derived value.
    const char* parts[] = {"_SHENG", "_SHI", "_QX", "_JD"};
    for (int i = 0; i < 4; ++i) {
        const std::string part = RequestText(element, std::string(partMember) + char('1' + i));
        if (!part.empty()) person.SetPropTextByName(group + parts[i], part);
    }
}

// Without the client's checks of a person, each property written still passes the person's own
// rules for it (lengths, codes): what is stored stays what the client could have stored. The
// error text of the first that does not; empty when all do.
std::string FirstRefusedProp(payeecore::INsrItem& person, const std::vector<std::string>& props,
                             const std::string& params) {
    // One call for each property, in the order written, with the name added to the common
    // parameters, such as "EDITSTATE=3;VERIFY_PROP=LXDH;". It stops at the first refusal, so a
    // person gets one reason and not a list.
    for (const std::string& prop : props) {
        std::string name = prop;
        if (person.Vieify(name, params + "VERIFY_PROP=" + prop + ";") == -1)
            return ReadErrorText(person.GetLastError().Get());
    }
    return {};
}

// Repeats the three members as the request gave them and not as stored, so the sender can find the
// person in its own list.
TJson ErrorEntry(const TJson& element, const std::string& error) {
    TJson entry = TJson::object();
    for (const char* member : {"name", "identificationType", "identificationNo"})
        entry[member] = RequestText(element, member);
    entry["error"] = error;
    return entry;
}

// The persons of one request are saved together: a work number is unique among them too. True,
// with the person's entry added to `errors`, when another person of `saved` holds its number.
bool GHTakenInRequest(payeecore::INsrItems& saved, payeecore::INsrItem& person,
                      const TJson& element, TJson& errors) {
    // Both callers ask before they add the person to `saved`, so it is held against the persons
    // accepted before it. The later of two with the same number is the one refused.
    if (!payeecore::BatchHolderOfGH(saved, person)) return false;
    errors.push_back(ErrorEntry(element, rtl::Format(payeecore::GHExistsFormat, {person.GetGH()})));
    return true;
}

// Empty or unreadable text gives the default amount instead of an error, so a wrong amount does
// not by itself refuse the person here.
rtl::Currency AmountOf(const std::string& text) {
    return rtl::Currency::TryParse(rtl::Trim(text)).value_or(rtl::Currency());
}

// The persons saved in one transaction on the main connection. The save itself puts them into
// the manager's lists, so later requests see them without loading every person again (which
// grows with the company). False: rolled back, the reason logged, and the manager loads again,
// since its lists may hold what the database no longer does.
bool SaveAndReload(payeecore::ITaxNsrManager& manager, payeecore::INsrItems& persons,
                   const char* step) {
    // Saves the whole list or nothing, for updates as well as for new persons.
    auto db = framework::GetGlobalVars()->GetMainDB();
    bool saved = false;
    {
        // The inner block ends the transaction scope before anything else happens, so that the
        // reload after a failure reads the database without the abandoned changes.
        dbgate::TTransactionScope transaction(*db);
        // Each step runs only when the one before succeeded: no save outside a transaction, and no
        // commit after a refused save.
        saved = transaction.Started() &&
                manager.SaveObjects(&persons, InsertParams, false, nullptr) == 0 &&
                transaction.Commit();
    }
    if (saved) return true;
    // The reason is read before the manager is reset below, which could replace its error info.
    framework::DebugLogError(ErrorTag(step) + ReadErrorText(manager.GetErrorInfo().Get()));
    manager.UnInit();
    std::string message;
    manager.Init(message, nullptr);
    return false;
}

// "employeeList" within its bounds; otherwise the reply refuses the request.
bool PersonListReadable(const TJson& request, TJson& reply, const char* step) {
    // Called first in each operation on persons: the loops behind it take for granted that
    // "employeeList" is an array of objects. Besides the general text, the reply names the
    // concrete problem in "reason".
    std::string problem;
    if (CheckPersonList(request, "employeeList", problem)) return true;
    framework::DebugLogError(ErrorTag(step) + problem);
    reply = FailedReply(SystemParamCode, SystemParamText);
    reply["reason"] = problem;
    return false;
}

}  // namespace

// --- pure parts

std::string ReadErrorText(framework::IErrorInfo* error) {
    // Gives the text of an error, or an empty one when there is no error info. With code 2 the
    // message is not the text but the name of a report file; any other code carries the text
    // itself.
    if (!error) return {};
    if (error->GetErrorCode() != 2) return error->GetErrorMsg();
    // Reports are files of the process's private folder; a name elsewhere is not touched.
    std::error_code ec;
    // Both paths are resolved before they are compared, since a name with ".." or a link in it
    // could begin with the folder and still lead out of it.
    const fs::path file = fs::weakly_canonical(fs::path(error->GetErrorMsg()), ec);
    const fs::path folder = fs::weakly_canonical(winapi::PrivateTempDir(), ec);
    // Compares component by component: the folder is a parent only if all its parts are used up. A
    // neighbour whose name merely starts the same, "/tmp/ab" against "/tmp/a", fails, which a
    // comparison of plain text would let through.
    const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (ec || end != folder.end() || !fs::is_regular_file(file, ec)) return {};
    const std::string report = framework::LoadReportText(file.string(), MaxErrorFileSize);
    // The report is used up by reading: asking again for the same error gives an empty text, so a
    // caller that needs the text twice has to keep it.
    fs::remove(file, ec);
    std::string text;
    if (report.empty()) return text;
    // Brings all line ends to CR LF. "a\nb\n" splits into "a", "b" and an empty part; each gets a
    // line end, and the one of the empty part is taken off again, which leaves "a\r\nb\r\n".
    for (std::string line : rtl::Split(report, "\n")) {
        // A report that already has CR LF would otherwise end up with two CRs for each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\r\n";
    }
    // The split gives an empty last part after a final line break.
    if (!report.empty() && report.back() == '\n') text.resize(text.size() - 2);
    return text;
}

// An absent list is an error here, unlike the deduction list. An empty array passes, and so does
// one of exactly MaxListElements. The first problem found ends the check and is put into
// `problem`, which is empty after a success.
bool CheckPersonList(const TJson& request, std::string_view member, std::string& problem) {
    problem.clear();
    const auto found = request.find(member);
    if (found == request.end() || !found->is_array()) {
        problem = std::string(member) + "不是数组。";
        return false;
    }
    if (found->size() > MaxListElements) {
        problem = std::string(member) + "元素过多。";
        return false;
    }
    for (const auto& element : *found) {
        if (!element.is_object()) {
            problem = std::string(member) + "的元素不是对象。";
            return false;
        }
        if (!TextsWithin(element)) {
            problem = std::string(member) + "的文本过长。";
            return false;
        }
    }
    return true;
}

// The list may be left out or null. Its elements need not be objects, as their form is judged by
// the deduction manager; only the number of elements and the length of the texts are bounded.
bool CheckDeductionList(const TJson& request, std::string& problem) {
    problem.clear();
    const auto found = request.find("zxfjkcList");
    if (found == request.end() || found->is_null()) return true;
    if (found->is_array() && found->size() > MaxListElements) {
        problem = "zxfjkcList元素过多。";
        return false;
    }
    if (found->is_structured() && !TextsWithin(*found)) {
        problem = "zxfjkcList的文本过长。";
        return false;
    }
    return true;
}

// An empty code is never domestic. VerifyNewPersons therefore asks only when the document type was
// recognised; otherwise an unknown type would be reported as a person from abroad.
bool IsDomesticKind(std::string_view code, const std::vector<std::string>& domestic) {
    return !code.empty() && std::find(domestic.begin(), domestic.end(), code) != domestic.end();
}

// Accepts only the ten-character form: "2019-03-07" passes, "2019-3-7" fails by its length, and
// "2019-02-30" has the right form but is no day of the calendar. `date` is written only on
// success, so a caller's default survives a refusal.
bool StrictDate(std::string_view text, rtl::TDateTime& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    // Relies on the digit check above; it does no checking of its own.
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const auto encoded = rtl::TryEncodeDate(number(0, 4), number(5, 2), number(8, 2));
    if (!encoded) return false;
    date = *encoded;
    return true;
}

TDataBaseContext TDataBaseContext::FromProcess() {
    TDataBaseContext context;
    context.GatewayFolder = GetDllPath();
    // The clock is kept as a function and asked at each use, so a process that runs into a new
    // month judges the months by the current day and not by the day it started.
    context.Now = [] { return rtl::Now(); };
    return context;
}

// FRoot is worked out from FContext because `context` has already been moved from. This needs
// FContext to be declared before FRoot in the class, since members are made in the order of
// declaration.
TOptionWithDataBase::TOptionWithDataBase(TDataBaseContext context)
    : FContext(std::move(context)), FRoot(InstallRootOf(FContext.GatewayFolder)) {}

// --- start

bool TOptionWithDataBase::InitDUDIEnvironment(const TJson& request, std::string& reply) {
    framework::TDebugScope trace(Qualified("InitDUDIEnvironment"));
    // Anything but an object becomes an empty one, so that later lookups find no member instead of
    // meeting a value without members.
    FRequest = request.is_object() ? request : TJson::object();
    if (FStarted) return true;
    // The order is needed: the globals come from the loaded services, and the upgrade needs the
    // company manager. A failed step stops the chain and leaves FStarted false, so the next
    // request tries again from the first step; steps that find their part already in place pass
    // over it.
    FStarted = InitDUDIServiceLib() && InitDUDIBasicFrame() && UpgradeDUDIDataBase();
    // The start first used outside libraries: their exit handlers go after the end's.
    KeepEndHandlerFirst();
    if (FStarted) return true;
    reply = WriteReplyText(FailedReply(StartFailedCode, FLastError));
    return false;
}

bool TOptionWithDataBase::InitDUDIServiceLib() {
    framework::TDebugScope trace(Qualified("InitDUDIServiceLib"));
    try {
        // Read before StartServiceLibrary, because afterwards there is a factory in either case
        // and it could no longer be told who made it.
        const bool running = static_cast<bool>(framework::GetServiceFactory());
        // Running covers both a factory that was there and one just started. Without a library and
        // without a working start the two texts differ, so the reply tells which of them failed.
        switch (StartServiceLibrary(FRoot, FullBufferSize, host::ProductCode)) {
            case TServiceStart::Running: break;
            case TServiceStart::NotLoaded: FLastError = LoadServiceText; return false;
            case TServiceStart::NoExport:
            case TServiceStart::Failed: FLastError = InitServiceText; return false;
        }
        auto factory = framework::GetServiceFactory();
        auto config = rtl::Query<svclib::IServiceConfig>(factory.Get());
        // A factory of our own loads the installation's configuration and its profile; a
        // running one keeps what its owner chose.
        if (!running && config) {
            // The default profile follows the configuration file, and the product's own profile
            // comes only at the end of the function.
            if (!config->LoadConfigFile((FRoot / host::ServiceConfigEntry).string(), 0)) {
                FLastError = factory->GetLastError();
                framework::DebugWriteLog(FLastError);
                return false;
            }
            config->SelectProfile("Default");
        }
        // A platform manager already held stays: accessors may point at it.
        if (!factory->GetNamedService(host::IPlatformManager::IID, framework::DefaultServiceName)) {
            auto platform = rtl::MakeRef<TPlatformProxyManager>(FRoot);
            factory->RegisterNamedService(
                host::IPlatformManager::IID, framework::DefaultServiceName,
                rtl::Ref<rtl::IInterface>(rtl::Query<rtl::IInterface>(
                    static_cast<host::IPlatformManager*>(platform.Get()))));
        }
        // Chosen after the registration above, so whatever the profile brings in already finds a
        // platform manager in the factory. For a running factory neither profile is touched.
        if (!running && config && !config->SelectProfile(host::ProductCode)) {
            FLastError = factory->GetLastError();
            framework::DebugWriteLog(FLastError);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitDUDIServiceLib") + e.what());
        return false;
    }
}

bool TOptionWithDataBase::InitDUDIBasicFrame() {
    framework::TDebugScope trace(Qualified("InitDUDIBasicFrame"));
    try {
        auto globals = framework::GetGlobalVars();
        if (!globals) throw rtl::Exception(GlobalVarsText);
        // Globals that are ready, from an earlier attempt or from the owner of a running factory,
        // are used as they are; a second Init could disturb those who already work with them.
        if (globals->IsInited()) return true;
        // Any result but 0 is a failure. The reply gets the reason of the globals themselves,
        // while the log gets the general text.
        if (globals->Init("STARTTYPE=1") != 0) {
            FLastError = globals->GetErrorInfo()->GetErrorMsg();
            framework::DebugLogError(Qualified("InitDUDIBasicFrame") + " " + GlobalVarsText);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitDUDIBasicFrame") + e.what());
        FLastError = GlobalVarsText;
        return false;
    }
}

bool TOptionWithDataBase::UpgradeDUDIDataBase() {
    try {
        // The upgrade runs at the start, before any company is entered, so the operations find the
        // tables in their current form.
        if (CompanyManager()->ExecuteDBUpgrade()) return true;
        FLastError = UpgradeText;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("UpgradeDUDIDataBase") + e.what());
    }
    return false;
}

// Releases nothing and leaves FStarted set, so a later InitDUDIEnvironment on the same object
// returns at once with the services still in place.
void TOptionWithDataBase::FinalDUDIEnvironment() {
    framework::TDebugScope trace(Qualified("FinalDUDIEnvironment"));
    // The factory stays until the library unloads (as the light environment's does): the
    // accessors' cached services would otherwise point at released objects.
}

// --- company

bool TOptionWithDataBase::EnterCompany(const TJson& request, std::string& reply) {
    // Does not go through RunOperation, because that frame demands a company already entered, and
    // this is the request that enters it. It closes the operation in the same way: no open
    // transaction, then the reply.
    framework::TDebugScope trace(Qualified("EnterCompany"));
    FRequest = request.is_object() ? request : TJson::object();
    TJson answer = TJson::object();
    answer["success"] = false;
    const bool ok = DoEnterCompany(answer);
    EndOperation();
    KeepEndHandlerFirst();
    reply = WriteReplyText(answer);
    return ok;
}

// Checks the plain arguments first, then finds the company among the valid ones, brings its data
// up to date if asked, and makes it current together with the month. Each failure has its own code
// in `reply`.
bool TOptionWithDataBase::DoEnterCompany(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoEnterCompany"));
    try {
        const std::string nsrsbh = RequestText(FRequest, "nsrsbh");
        const std::string sdyf = RequestText(FRequest, "sdyf");
        if (nsrsbh.empty()) {
            SetFailure(reply, TaxNumberCode, TaxNumberText);
            return false;
        }
        if (!IsWorkableMonth(sdyf)) {
            SetFailure(reply, IncomeMonthCode, IncomeMonthText);
            return false;
        }
        auto companies = CompanyManager();
        if (auto all = companies->GetAllCompanies()) all->Clear();
        auto valid = companies->GetValidCompanies();
        // -1 stands both for an unknown company and for a list that could not be had; the two get
        // the same answer.
        const int32_t at = valid ? valid->IndexOfKJYWRBM(nsrsbh) : -1;
        if (at < 0) {
            // The device type changes only the wording and the code of the refusal, not whether
            // the company is accepted.
            if (HasExecDeviceType())
                SetFailure(reply, NotRegisteredWithDeviceCode, NotRegisteredWithDeviceText);
            else
                SetFailure(reply, NotRegisteredCode, NotRegisteredText);
            return false;
        }
        auto company = valid->GetInfo(at);
        // The update is made only when the request asks for it; without the member the stored
        // company data are used.
        if (RequestBool(FRequest, "updateQyxx")) {
            const int32_t updated = companies->UpdateCompanyInfo(company.Get(), "", nullptr);
            // 0 updated and 1 (the code changed with the downloaded data) go on; a failure
            // or a company without any assessed data does not.
            if (updated != 0 && updated != 1) {
                framework::DebugLogError(ErrorTag("DoEnterCompany") +
                                         ReadErrorText(companies->GetErrorInfo().Get()));
                SetFailure(reply, UpdateCompanyCode,
                           rtl::Format(UpdateCompanyText, {rtl::ShownText(nsrsbh)}));
                return false;
            }
        }
        // Set before InitDUDIBusinessInfo, because the month and the persons loaded there belong
        // to the current company.
        framework::GetGlobalVars()->SetKjywrInfo(company);
        if (!InitDUDIBusinessInfo(sdyf, RequestText(FRequest, "needResetNsrManager"))) {
            SetFailure(reply, BusinessInfoCode, BusinessInfoText);
            return false;
        }
        // Set as the last step, from the company's own record and not from the request.
        // FollowRequestCompany compares each later request with it.
        FCompany = company->GetKJYWRBM();
        reply["success"] = true;
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("DoEnterCompany") + e.what());
        RollBackOpen();
        SetFailure(reply, ComponentCode, ComponentText);
        return false;
    }
}

// The first allowed month comes from the system configuration, the last follows from the clock of
// the context.
bool TOptionWithDataBase::IsWorkableMonth(std::string_view sdyf) const {
    const std::string first = framework::GetGlobalVars()->GetSysConfig()->GetXTZXKYNY();
    return framework::IsWorkableSDYF(sdyf, first, FContext.Now());
}

// A missing file means the same as an empty entry: no device type. Any other value counts,
// whatever it says.
bool TOptionWithDataBase::HasExecDeviceType() const {
    const fs::path file = FRoot / DeviceTypeEntry;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    rtl::TIniFile ini(file.string());
    return !ini.ReadString("StaticInfo", "EXECDEVICETYPE", "").empty();
}

// Brings the process to the month: switches if needed, makes sure the declarations can be had,
// updates the code dictionaries and reloads the persons. Used when a company is entered and when a
// later request names another month.
bool TOptionWithDataBase::InitDUDIBusinessInfo(const std::string& month, const std::string& reset) {
    framework::TDebugScope trace(Qualified("InitDUDIBusinessInfo"));
    try {
        auto globals = framework::GetGlobalVars();
        auto business = globals->GetSystemBusinessInfo();
        // The same month is not switched again, so a request that stays in its month is spared
        // that work.
        if (business->GetSDYF() != month && !business->SwitchSDYF(month, nullptr)) {
            FLastError = SwitchMonthText + ReadErrorText(business->GetErrorInfo().Get());
            framework::DebugLogError(ErrorTag("InitDUDIBusinessInfo") + FLastError);
            return false;
        }
        // The month's declaration is only looked for: asking for the current one would write a
        // record of the month, and a request that only reads writes nothing.
        auto category = withholdcore::Ulv_YKYJ_CategoryManager();
        rtl::Ref<withholdcore::IYKYJDeclareManager> declare;
        if (category) category->GetDeclareManager(declare);
        if (!declare) {
            FLastError = DeclareInfoText;
            framework::DebugLogError(ErrorTag("InitDUDIBusinessInfo") + FLastError);
            return false;
        }
        framework::GetCodeDictService()->UpdateAllDict(0);
        // Only the text "0" keeps the persons already loaded. An absent member gives an empty text
        // and so leads to the reload, which takes longer but shows what another program has stored
        // since.
        if (reset == "0") return true;
        auto persons = PersonManager();
        // The lists are dropped first, so that Init loads from the database and does not go on
        // with the old ones.
        persons->UnInit();
        std::string message;
        if (persons->Init(message, nullptr) == 0) return true;
        // The reason is taken from the manager's error info; `message` is only there because Init
        // asks for it.
        FLastError = ReadErrorText(persons->GetErrorInfo().Get());
        framework::DebugLogError(ErrorTag("InitDUDIBusinessInfo") + FLastError);
        return false;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitDUDIBusinessInfo") + e.what());
        return false;
    }
}

// --- the operation frame

bool TOptionWithDataBase::RunOperation(const char* name, const TJson& request, std::string& reply,
                                       TDoOperation operation) {
    // The common frame of all operations on an entered company. `operation` fills the answer and
    // reports success; neither it nor FollowRequestCompany needs to care for exceptions or for
    // transactions left open.
    framework::TDebugScope trace(Qualified(name));
    FRequest = request.is_object() ? request : TJson::object();
    TJson answer = TJson::object();
    bool ok = false;
    try {
        // The operation runs only when company and month fit. If they do not, the refusal is
        // already in `answer`, and the operation never sees the request.
        ok = FollowRequestCompany(answer) && (this->*operation)(answer);
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag(name) + e.what());
        RollBackOpen();
        // Replaces the answer as a whole, so a half-filled list from before the exception does not
        // go out.
        answer = FailedReply(ComponentCode, ComponentText);
        ok = false;
    }
    // Runs after successes as well as after failures, and before the reply is written.
    EndOperation();
    reply = WriteReplyText(answer);
    return ok;
}

bool TOptionWithDataBase::FollowRequestCompany(TJson& reply) {
    // Every request names its company: an operation never runs over another one.
    const std::string nsrsbh = RequestText(FRequest, "nsrsbh");
    // The comparison ignores upper and lower case. Before a company has been entered FCompany is
    // empty, and as the request's number is not, the request is refused.
    if (nsrsbh.empty() || !rtl::SameText(nsrsbh, FCompany)) {
        reply = FailedReply(TaxNumberCode, TaxNumberText);
        return false;
    }
    const std::string sdyf = RequestText(FRequest, "sdyf");
    if (!IsWorkableMonth(sdyf)) {
        reply = FailedReply(IncomeMonthCode, IncomeMonthText);
        return false;
    }
    // The usual case ends here, without loading anything. With another month the whole switch
    // runs, and whether the persons are loaded again depends on the request's
    // "needResetNsrManager".
    if (framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF() == sdyf) return true;
    if (InitDUDIBusinessInfo(sdyf, RequestText(FRequest, "needResetNsrManager"))) return true;
    reply = FailedReply(BusinessInfoCode, BusinessInfoText);
    return false;
}

bool TOptionWithDataBase::QueryPersonInfos(const TJson& request, std::string& reply) {
    return RunOperation("QueryPersonInfos", request, reply,
                        &TOptionWithDataBase::DoQueryPersonInfos);
}
bool TOptionWithDataBase::UpdatePersonInfos(const TJson& request, std::string& reply) {
    return RunOperation("UpdatePersonInfos", request, reply,
                        &TOptionWithDataBase::DoUpdatePersonInfos);
}
bool TOptionWithDataBase::AddPersonInfos(const TJson& request, std::string& reply) {
    return RunOperation("AddPersonInfos", request, reply, &TOptionWithDataBase::DoAddPersonInfos);
}
bool TOptionWithDataBase::VerifyPersonInfos(const TJson& request, std::string& reply) {
    return RunOperation("VerifyPersonInfos", request, reply,
                        &TOptionWithDataBase::DoVerifyPersonInfos);
}
bool TOptionWithDataBase::AddZXFJKCInfos(const TJson& request, std::string& reply) {
    return RunOperation("AddZXFJKCInfos", request, reply, &TOptionWithDataBase::DoAddZXFJKCInfos);
}

// --- persons

bool TOptionWithDataBase::DoQueryPersonInfos(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoQueryPersonInfos"));
    reply["success"] = false;
    // The three filters use "1" and "2" or "1" and "0". An empty or any other text filters
    // nothing.
    const std::string employStatus = RequestText(FRequest, "employStatus");
    const std::string overseas = RequestText(FRequest, "overseas");
    const std::string hired = RequestText(FRequest, "hired");
    auto manager = PersonManager();
    auto dict = ZZLXDict();
    auto persons = manager->GetNsrItems();
    TJson list = TJson::array();
    const int32_t count = persons ? persons->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto person = persons->GetNsrItem(i);
        if (!person) continue;
        // The request's "1" stands for persons whose NSRZT is not 1, its "2" for those whose NSRZT
        // is not 0. The same pairing returns in the reply and in the update: "1" is 0, "2" is 1.
        if (employStatus == "1" && person->GetNSRZT() == 1) continue;
        if (employStatus == "2" && person->GetNSRZT() == 0) continue;
        if (overseas == "1" && !person->GetSFJWRY()) continue;
        if (overseas == "0" && person->GetSFJWRY()) continue;
        if (hired == "1" && !person->GetSFGY()) continue;
        if (hired == "0" && person->GetSFGY()) continue;
        // The displayed text and not the stored value. TextRule compares with the same text, so an
        // entry sent back to the update unchanged counts as no change.
        auto caption = [&](const char* prop) { return manager->GetCaptionText(person.Get(), prop); };
        TJson item = TJson::object();
        item["name"] = caption("XM");
        // Stored codes are turned into the interface's codes; the update and the add turn them
        // back with GetCodeByNewCode.
        item["identificationType"] = dict->GetNewCodeByCode(person->GetZZLX());
        item["identificationNo"] = caption("ZZHM");
        const int32_t xb = person->GetXB();
        // Stored 1 goes out as "1" and stored 2 as "0"; any other value gives an empty text.
        // Update and add map the opposite way.
        item["sex"] = xb == 1 ? "1" : xb == 2 ? "0" : "";
        item["employeeNo"] = caption("GH");
        item["dateOfBirth"] = caption("CSNY");
        item["nation"] = person->GetGJ();
        item["mobile"] = caption("LXDH");
        item["address"] = caption("LXDZ");
        // Left out when the request filtered by it, as the sender then knows the value. The
        // employment status follows the same rule.
        if (overseas.empty()) item["overseas"] = Flag(person->GetSFJWRY());
        if (employStatus != "1" && employStatus != "2")
            item["employStatus"] = person->GetNSRZT() != 0 ? "2" : "1";
        item["entranceTime"] = caption("RZSGRQ");
        item["departureTime"] = caption("LZRQ");
        item["educationCode"] = person->GetXL();
        item["disabilityNo"] = caption("CJZH");
        item["martyrNo"] = caption("LSZH");
        item["disabilityFlag"] = Flag(person->GetSFCJ());
        item["martyrFlag"] = Flag(person->GetSFLS());
        item["aloneFlag"] = Flag(person->GetSFGL());
        // The member is absent, not empty, when no part of the address is stored. FirstCode gives
        // the finest part there is.
        if (std::string code = FirstCode(*person, "LXDZ"); !code.empty()) item["addressCode"] = code;
        if (std::string code = FirstCode(*person, "HJSZD"); !code.empty())
            item["householdAddressCode"] = code;
        item["householdAddress"] = caption("HJSZD_XXDZ");
        item["email"] = caption("DZYX");
        item["bankName"] = person->GetKHYH();
        item["salaryAccount"] = caption("YHZH");
        item["hired"] = Flag(person->GetSFGY());
        item["personalInvestment"] = caption("GRGBZE");
        item["personalInvestmentRate"] = caption("GRTZBL");
        item["deductDjxh"] = person->GetZZRDJXH();
        item["decuctRecordNum"] = person->GetZZRDZDAH();
        item["declareStatus"] = std::to_string(person->GetSBZT());
        list.push_back(std::move(item));
    }
    reply["success"] = true;
    reply["data"] = TJson{{"employeeList", std::move(list)}};
    return true;
}

bool TOptionWithDataBase::DoUpdatePersonInfos(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoUpdatePersonInfos"));
    reply["success"] = false;
    // Must come first: the loop below takes the elements of "employeeList" without looking at
    // their kind.
    if (!PersonListReadable(FRequest, reply, "DoUpdatePersonInfos")) return false;
    auto manager = PersonManager();
    auto dict = ZZLXDict();
    auto funcs = framework::GetBaseFuncs();
    auto all = manager->GetAllNsrItems();
    // Collects the changed persons; nothing reaches the database until the whole list has been
    // gone through.
    auto save = manager->NewNsrItems();
    TJson errors = TJson::array();
    const bool skipVerify = RequestBool(FRequest, "skipVerify");

    for (const TJson& element : FRequest["employeeList"]) {
        const std::string zzlx = dict->GetCodeByNewCode(RequestText(element, "identificationType"));
        const int32_t at = all->IndexOfZZLXZZHM(zzlx, RequestText(element, "identificationNo"));
        // An unknown person ends the whole request, and nothing is saved, not even the persons
        // before it. A refused change is milder: it gives an entry, and the other persons go on.
        if (at < 0) {
            framework::DebugLogError(
                ErrorTag("DoUpdatePersonInfos") +
                rtl::Format(UnknownPersonText, {rtl::ShownText(RequestText(element, "name"))}));
            reply = FailedReply(PersonsAddCode, PersonsAddText);
            return false;
        }
        auto person = manager->NewNsrItem();
        // The work is done on a copy. A person refused halfway leaves the one in the manager's
        // list as it was.
        person->CopyFrom(all->GetNsrItem(at).Get());
        TPersonEdit edit{*manager, *person, element, false, {}, {}};

        // "1" is stored as 0 and "2" as 1. Other texts are ignored and do not count as errors.
        if (const std::string status = edit.Text("employStatus"); status == "1" || status == "2") {
            const int32_t value = status == "1" ? 0 : 1;
            if (person->GetNSRZT() != value) {
                person->SetNSRZT(value);
                edit.Mark("NSRZT");
            }
        }
        edit.BoolFlag("hired", "SFGY", &payeecore::INsrItem::GetSFGY, &payeecore::INsrItem::SetSFGY);
        if (const std::string sex = edit.Text("sex"); sex == "1" || sex == "0") {
            const int32_t value = sex == "1" ? 1 : 2;
            if (person->GetXB() != value) {
                person->SetXB(value);
                edit.Mark("XB");
            }
        }
        edit.BoolFlag("disabilityFlag", "SFCJ", &payeecore::INsrItem::GetSFCJ, &payeecore::INsrItem::SetSFCJ);
        edit.BoolFlag("martyrFlag", "SFLS", &payeecore::INsrItem::GetSFLS, &payeecore::INsrItem::SetSFLS);
        edit.BoolFlag("aloneFlag", "SFGL", &payeecore::INsrItem::GetSFGL, &payeecore::INsrItem::SetSFGL);
        edit.BoolFlag("shareholder", "SFGD", &payeecore::INsrItem::GetSFGD, &payeecore::INsrItem::SetSFGD);
        edit.BoolFlag("overseas", "SFJWRY", &payeecore::INsrItem::GetSFJWRY, &payeecore::INsrItem::SetSFJWRY);
        // The whole codes come before the numbered parts further down, so a part given singly,
        // such as "addressCode3", overrides what the code rule derived for that level.
        edit.CodeRule("addressCode", "LXDZ");
        edit.CodeRule("householdAddressCode", "HJSZD");
        edit.Plain("nation", "GJ");
        edit.Plain("professionCode", "ZW");
        edit.Plain("educationCode", "XL");
        edit.Plain("bankName", "KHYH");
        const char* parts[] = {"_SHENG", "_SHI", "_QX", "_JD"};
        for (int i = 0; i < 4; ++i) {
            const std::string n(1, char('1' + i));
            edit.Plain(("addressCode" + n).c_str(), (std::string("LXDZ") + parts[i]).c_str());
        }
        for (int i = 0; i < 4; ++i) {
            const std::string n(1, char('1' + i));
            edit.Plain(("householdAddressCode" + n).c_str(),
                       (std::string("HJSZD") + parts[i]).c_str());
        }
        // Unlike the Plain members, these two are filled only while nothing is stored.
        edit.Once("deductDjxh", "ZZRDJXH");
        edit.Once("decuctRecordNum", "ZZRDZDAH");
        bool readable = true;
        static constexpr std::pair<const char*, const char*> TextMembers[] = {
            {"salaryAccount", "YHZH"},   {"mobile", "LXDH"},          {"address", "LXDZ"},
            {"dateOfBirth", "CSNY"},     {"disabilityNo", "CJZH"},    {"martyrNo", "LSZH"},
            {"remark", "NSRBZ"},         {"householdAddress", "HJSZD_XXDZ"},
            {"email", "DZYX"},           {"entranceTime", "RZSGRQ"},  {"departureTime", "LZRQ"},
            {"employeeNo", "GH"},        {"personalInvestment", "GRGBZE"},
            {"personalInvestmentRate", "GRTZBL"}};
        // The call stands to the left of &&, so the remaining members are tried even after one was
        // refused. The person is refused all the same if one of them fails.
        for (const auto& [member, prop] : TextMembers) readable = edit.TextRule(member, prop) && readable;

        // Who has left keeps a leaving date after the start; who works has none.
        if (person->GetNSRZT() != 0 && person->GetRZSGRQ() > person->GetLZRQ())
            person->SetLZRQ(FContext.Now());
        else if (person->GetNSRZT() == 0)
            person->SetLZRQ(rtl::MinDateTime);

        // Read before the name rule below can change it. With "skipVerify" the name is not applied
        // at all, and the comparison further down then finds no difference.
        const std::string oldName = person->GetXM();
        if (!skipVerify) readable = edit.TextRule("name", "XM") && readable;
        // The copy is dropped and the reason goes into the entry; the loop continues with the next
        // person.
        if (!readable) {
            errors.push_back(ErrorEntry(element, ReadErrorText(manager->GetErrorInfo().Get())));
            continue;
        }
        person->RefreshData("");
        // Neither saved nor reported: a person sent with its stored values costs no write and
        // keeps its SBZT.
        if (!edit.Changed) continue;

        std::string params = "EDITSTATE=3;";
        // Passes the mark from TextRule on to the checks, which need to know that the work number
        // was edited.
        if (!funcs->GetParamValue(edit.Params, "EDITGH").empty())
            funcs->SetParamValue(params, "EDITGH", "1");
        // Any real change puts SBZT back to 0. RZZT goes from 3 to 0 only when the name changed;
        // other changes leave it.
        person->SetSBZT(0);
        if (person->GetRZZT() == 3 && person->GetXM() != oldName) person->SetRZZT(0);
        if (!skipVerify) {
            std::string caption;
            // -1 is the refusal; other results let the person through. The full check covers the
            // person as it would be stored and not just the changed properties.
            if (manager->VerifyObject(person.Get(), caption, params) == -1) {
                errors.push_back(ErrorEntry(element, ReadErrorText(manager->GetErrorInfo().Get())));
                continue;
            }
            // As in the add; a person whose number stays as stored is not asked again.
            if (!funcs->GetParamValue(params, "EDITGH").empty() &&
                GHTakenInRequest(*save, *person, element, errors))
                continue;
        } else if (const std::string refusal = FirstRefusedProp(*person, edit.ChangedProps, params);
                   !refusal.empty()) {
            errors.push_back(ErrorEntry(element, refusal));
            continue;
        }
        // Only here does a person count as accepted, so the check for a number taken within the
        // request sees no refused ones.
        save->AddNsr(person);
    }

    // The entries go out with a successful reply too. A sender has to look at "data" to learn that
    // some of its persons were refused, since "success" speaks only of the others.
    if (!errors.empty()) reply["data"] = TJson{{"employeeList", errors}};
    // Nothing to save is a success, whether all persons were unchanged or all were refused.
    if (save->GetCount() == 0) {
        reply["success"] = true;
        return true;
    }
    if (SaveAndReload(*manager, *save, "DoUpdatePersonInfos")) {
        reply["success"] = true;
        return true;
    }
    // Keeps the "data" set above, so the refused persons are still named when the save of the
    // others fails.
    SetFailure(reply, PersonsAddCode, PersonsAddText);
    return false;
}

namespace {

// The new persons of a list checked as the add saves them; refused ones get an entry. True when
// none was refused.
bool VerifyNewPersons(const TJson& list, payeecore::ITaxNsrManager& manager,
                      payeecore::INsrItems& items, TJson& errors) {
    auto dict = ZZLXDict();
    // The document types that count as domestic. A recognised type outside this list marks the
    // person as from abroad, which the add refuses.
    const std::vector<std::string> domestic = {dict->GetSFZCode(), dict->GetZGHZCode(),
                                               dict->GetKind30Code(), dict->GetKind40Code(),
                                               dict->GetKind203Code()};
    auto funcs = framework::GetBaseFuncs();
    auto all = manager.GetAllNsrItems();
    for (const TJson& element : list) {
        // Started anew for each person; otherwise the mark of an edited work number would carry
        // over to the next one.
        std::string params = InsertParams;
        const std::string zzlx = dict->GetCodeByNewCode(RequestText(element, "identificationType"));
        // Type and number together identify a person. An element already known is passed over
        // without an entry, so sending the same add twice succeeds the second time and saves
        // nothing.
        const std::string zzhm = RequestText(element, "identificationNo");
        // Known: stored, or taken earlier in this request.
        if (all->IndexOfZZLXZZHM(zzlx, zzhm) >= 0 || items.IndexOfZZLXZZHM(zzlx, zzhm) >= 0)
            continue;
        auto text = [&](const char* member) { return RequestText(element, member); };

        auto person = manager.NewNsrItem();
        person->SetXM(text("name"));
        person->SetZZLX(zzlx);
        person->SetZZHM(zzhm);
        person->SetGJ(text("nation"));
        rtl::TDateTime date = rtl::MinDateTime;
        // A date of birth that cannot be read becomes "none" without an entry at this point. The
        // entrance date is treated differently: there a given but unreadable text refuses the
        // person.
        person->SetCSNY(StrictDate(text("dateOfBirth"), date) ? date : rtl::MinDateTime);
        person->SetLXDH(text("mobile"));
        const std::string entrance = text("entranceTime");
        bool entranceOk = true;
        if (!entrance.empty()) {
            entranceOk = StrictDate(entrance, date);
            if (entranceOk) person->SetRZSGRQ(date);
        }
        const std::string sex = text("sex");
        // -1 marks a sex that was not given or not understood, so the later checks can tell it
        // from the two real values.
        person->SetXB(sex == "0" ? 2 : sex == "1" ? 1 : -1);
        if (!text("employeeNo").empty()) {
            person->SetGH(text("employeeNo"));
            // Set only with a number given, so a person without one is not checked as if it had
            // been entered.
            funcs->SetParamValue(params, "EDITGH", "1");
        }
        person->SetNSRZT(text("employStatus") == "2" ? 1 : 0);
        // The default is the other way round here: without the member a person counts as hired,
        // while the flags around it need an explicit "1".
        person->SetSFGY(text("hired") != "0");
        person->SetSFGD(text("shareholder") == "1");
        person->SetSFCJLSGL(text("martyr") == "1");
        person->SetXL(text("educationCode"));
        person->SetCJZH(text("disabilityNo"));
        person->SetLSZH(text("martyrNo"));
        person->SetSFCJ(text("disabilityFlag") == "1");
        person->SetSFLS(text("martyrFlag") == "1");
        person->SetSFGL(text("aloneFlag") == "1");
        // The member's name serves twice: "addressCode" holds the whole code, and "addressCode1"
        // to "addressCode4" hold single parts that override it.
        AddCodes(*person, element, "addressCode", "LXDZ", "addressCode");
        person->SetLXDZ(text("address"));
        AddCodes(*person, element, "householdAddressCode", "HJSZD", "householdAddressCode");
        person->SetHJSZD_XXDZ(text("householdAddress"));
        person->SetDZYX(text("email"));
        person->SetKHYH(text("bankName"));
        person->SetYHZH(text("salaryAccount"));
        person->SetNSRBZ(text("remark"));
        // One masked amount is enough to give up both. A new person has no stored amount that the
        // mask could stand for.
        const bool masked =
            text("personalInvestment") == MaskedAmount || text("personalInvestmentRate") == MaskedAmount;
        person->SetGRGBZE(masked ? rtl::Currency() : AmountOf(text("personalInvestment")));
        person->SetGRTZBL(masked ? rtl::Currency() : AmountOf(text("personalInvestmentRate")));
        person->SetZZRDJXH(text("deductDjxh"));
        person->SetZZRDZDAH(text("decuctRecordNum"));
        int32_t sbzt = 0;
        // Empty or unreadable text counts as 0.
        if (!rtl::TryStrToInt(text("declareStatus"), sbzt)) sbzt = 0;
        person->SetSBZT(sbzt);

        // Ends the person before the checks of the services, so the entry names the unreadable
        // date and not some later problem.
        if (!entranceOk) {
            errors.push_back(
                ErrorEntry(element, rtl::Format(EntranceDateText, {rtl::ShownText(entrance)})));
            continue;
        }
        // An unrecognised type gives an empty code. Whether the person is from abroad cannot be
        // decided then, and the checks below have to judge the type.
        if (!zzlx.empty()) {
            person->SetSFJWRY(!IsDomesticKind(zzlx, domestic));
            if (person->GetSFJWRY()) {
                errors.push_back(ErrorEntry(element, ForeignPersonText));
                continue;
            }
        }
        // Done before the checks, as in the update, so that they see the values RefreshData
        // derives from the fields set above.
        person->RefreshData("");
        std::string prop = "ZZHM";
        // The number is checked alone before the person as a whole, and its reason comes from the
        // person, not from the manager.
        if (person->Vieify(prop, "SAVETYPE=INSERT;VERIFY_PROP=ZZHM;") == -1) {
            errors.push_back(ErrorEntry(element, ReadErrorText(person->GetLastError().Get())));
            continue;
        }
        std::string caption;
        if (manager.VerifyObject(person.Get(), caption, params) == -1) {
            errors.push_back(ErrorEntry(element, ReadErrorText(manager.GetErrorInfo().Get())));
            continue;
        }
        // Comes last, so that a work number is held only against persons that passed all checks.
        if (GHTakenInRequest(items, *person, element, errors)) continue;
        // From here on the later elements find this person in `items`, both as a known one and as
        // the holder of its work number.
        items.AddNsr(person);
    }
    return errors.empty();
}

}  // namespace

bool TOptionWithDataBase::DoAddPersonInfos(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoAddPersonInfos"));
    if (!PersonListReadable(FRequest, reply, "DoAddPersonInfos")) return false;
    auto manager = PersonManager();
    auto items = manager->NewNsrItems();
    TJson errors = TJson::array();
    // All or nothing, unlike the update: one refused person keeps the whole list from being saved,
    // and the entries tell which ones to correct.
    if (!VerifyNewPersons(FRequest["employeeList"], *manager, *items, errors)) {
        // Nothing is saved when one person is refused, and that is a failure.
        reply = FailedReply(PersonsAddCode, PersonsAddText);
        reply["data"] = TJson{{"employeeList", errors}};
        return false;
    }
    // Happens when the list is empty or each of its persons is already known; no transaction is
    // opened for it.
    if (items->GetCount() == 0) {
        reply["success"] = true;
        return true;
    }
    // `items` holds only persons that passed the checks, so a failure here comes from the save and
    // has no entries to report.
    if (SaveAndReload(*manager, *items, "DoAddPersonInfos")) {
        reply["success"] = true;
        return true;
    }
    reply = FailedReply(PersonsAddCode, PersonsAddText);
    return false;
}

bool TOptionWithDataBase::DoVerifyPersonInfos(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoVerifyPersonInfos"));
    if (!PersonListReadable(FRequest, reply, "DoVerifyPersonInfos")) return false;
    auto manager = PersonManager();
    auto items = manager->NewNsrItems();
    TJson errors = TJson::array();
    // The result is left unused on purpose: this operation answers whether the check ran, and the
    // refused persons stand in "data". The items built on the way are dropped unsaved.
    VerifyNewPersons(FRequest["employeeList"], *manager, *items, errors);
    reply["success"] = true;
    if (!errors.empty()) reply["data"] = TJson{{"employeeList", errors}};
    return true;
}

// --- deduction lists

bool TOptionWithDataBase::DoAddZXFJKCInfos(TJson& reply) {
    framework::TDebugScope trace(Qualified("DoAddZXFJKCInfos"));
    std::string problem;
    // Checked before the list is turned into text, so a list beyond the bounds is not written out
    // at all.
    if (!CheckDeductionList(FRequest, problem)) {
        framework::DebugLogError(ErrorTag("DoAddZXFJKCInfos") + problem);
        reply = FailedReply(SystemParamCode, SystemParamText);
        reply["reason"] = problem;
        return false;
    }
    std::string list;
    if (const auto found = FRequest.find("zxfjkcList"); found != FRequest.end()) {
        // The manager takes text. A string is handed on as it came, any other value is written as
        // compact JSON, and null or an absent member leaves the text empty, which is handed on as
        // well. Replacing invalid UTF-8 keeps dump from throwing on such bytes.
        if (found->is_string())
            list = found->get<std::string>();
        else if (!found->is_null())
            list = found->dump(-1, ' ', false, TJson::error_handler_t::replace);
    }
    constexpr const char* MissingText = "创建专项附加扣除管理接口失败！";
    auto category =
        framework::AccessService<deductcore::IUlv_ZXFJKC_CategoryManager,
                                 framework::TAccessorKind::Guarded>(MissingText,
                                                                    "[Ulv_ZXFJKC_CategoryManager]");
    // A missing service gets a reply of its own here, with a text of its own, instead of the
    // general one that an exception would lead to.
    if (!category) {
        reply = FailedReply(DeductionRefusedCode, MissingText);
        return false;
    }
    // 0 means that the list was taken over; with anything else the manager's own reason goes into
    // the reply.
    if (category->TakeDeductionList(list) == 0) {
        reply["success"] = true;
        return true;
    }
    reply = FailedReply(DeductionRefusedCode, ReadErrorText(category->GetErrorInfo().Get()));
    return false;
}

}  // namespace svcloader

namespace svcloader {

// Holds functions that make the objects and not the objects themselves: nothing is built until one
// of them is called, and each call gives the caller a new object of its own.
TManagerOptions TManagerOptions::Default() {
    TManagerOptions options;
    options.NewDataBaseOptions = [] { return std::make_unique<TOptionWithDataBase>(); };
    options.NewNoDataBaseOptions = [] { return std::make_unique<TOptionWithNoDataBase>(); };
    return options;
}

}  // namespace svcloader
