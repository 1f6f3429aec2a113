/*
 * One store holds the SQLite connection and the current company's id, and the login, scan and
 * settings services work on it by reference. Upgrade has to come first because it opens the
 * database; Login then picks the company, and LoginCheck afterwards asks for an online account if
 * that login moved an existing company to a new number. Company settings are rows of USERPZB,
 * while user and system options are read from ini files in the store's folder.
 */
#include "outside/zedur/ZedurServices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "dbgate/DBService.h"
#include "outside/zedur/ZedurDeclares.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"

namespace zedur {

namespace fs = std::filesystem;

// Opens the database once and runs the upgrade scripts at every call. The connection is kept
// before the scripts run, so after a failed script the next call skips the opening and goes
// straight to the scripts again.
bool TZedurStore::Upgrade(std::string& error) {
    if (!FDB) {
        const fs::path file = FFolder / DatabaseEntry;
        std::error_code ec;
        // Just a directory created here is narrowed to its owner; one that already exists keeps
        // its permissions.
        if (!fs::is_directory(file.parent_path(), ec)) {
            fs::create_directories(file.parent_path(), ec);
            if (ec) {
                error = "创建数据目录失败：" + ec.message();
                return false;
            }
            ::chmod(file.parent_path().c_str(), 0700);
        }
        // Asked before the opening, which creates a missing file; afterwards a new database could
        // not be told from an old one, whose permissions are to stay as they are.
        const bool fresh = !fs::exists(file, ec);
        auto db = dbgate::MakeDBService()->OpenSQLite("ZEDURMainCon", file.string());
        if (!db) {
            error = "打开数据库失败：" + file.string();
            return false;
        }
        if (fresh) ::chmod(file.c_str(), 0600);
        FDB = db;
    }
    return dbupgrade::ApplyUpgradeSteps(FDB.Get(), ZedurScripts(), &error);
}

// Returns the company's id, adding the company if its number is unknown. The current company is
// dropped at the start, so a failed login leaves nobody logged in rather than the previous
// company.
int64_t TZedurStore::EnterCompany(std::string_view taxNumber, std::string_view name,
                                  std::string& error) {
    FCompanyId = 0;
    if (!FDB) {
        error = "数据库尚未打开。";
        return 0;
    }
    const std::string code = rtl::Trim(taxNumber);
    if (code.empty()) {
        error = "纳税人识别号为空。";
        return 0;
    }
    auto command = FDB->NewCommand();
    const dbgate::DBParam values[] = {code, std::string(name)};
    // With OR IGNORE a number that conflicts with an existing row adds nothing and that row keeps
    // its name. The id is therefore read back by number below, which works for old and new rows
    // alike.
    if (!command->ExecuteWith("INSERT OR IGNORE INTO KJYWRXX (KJYWRBM, KJYWRMC) VALUES (?, ?)",
                              values)) {
        error = command->GetLastError();
        return 0;
    }
    auto query = FDB->NewQuery();
    query->SetSQL("SELECT KJYWRID FROM KJYWRXX WHERE KJYWRBM = ?");
    query->SetParam(0, code);
    if (!query->Open() || query->Eof()) {
        error = query->GetLastError();
        return 0;
    }
    FCompanyId = query->GetRecord()->Field(0)->AsInt64();
    return FCompanyId;
}

std::string TZedurStore::CurrentDJZCLX() {
    if (!FDB || FCompanyId == 0) return {};
    auto query = FDB->NewQuery();
    query->SetSQL("SELECT DJZCLX FROM KJYWRXX WHERE KJYWRID = ?");
    query->SetParam(0, FCompanyId);
    if (!query->Open() || query->Eof()) return {};
    return query->GetRecord()->Field(0)->AsString();
}

// Accepts "202401" but neither "202413" nor "20241". The digit test comes before the conversions,
// so std::stoi never meets text it would throw on.
bool IsMonthText(std::string_view text) {
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(),
                                         [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // "000001" has six digits and a month, but no year: none before 1900 is a tax month here.
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(4)));
    return year >= 1900 && month >= 1 && month <= 12;
}

namespace {

// "YYYYMM" of the month before.
std::string PreviousMonth(std::string_view month) {
    int year = std::stoi(std::string(month.substr(0, 4)));
    int m = std::stoi(std::string(month.substr(4))) - 1;
    if (m == 0) {
        m = 12;
        --year;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", year, m);
    return text;
}

}  // namespace

std::string TZedurStore::SystemMonth() const {
    // A clock that was set replaces the system time, and its text is returned unchecked.
    if (FClock) return FClock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    // tm_year counts from 1900 and tm_mon from 0: March 2024 is held as 124 and 2 and gives
    // "202403".
    std::snprintf(text, sizeof text, "%04d%02d", local.tm_year + 1900, local.tm_mon + 1);
    return text;
}

// The month stored for the company wins. With no company, no stored row or stored text that is no
// month, it is the month before the system month: "202403" gives "202402".
std::string TZedurStore::CurrentSDYF() {
    if (FDB && FCompanyId != 0) {
        auto query = FDB->NewQuery();
        query->SetSQL("SELECT PZZ FROM USERPZB WHERE KJYWRID = ? AND PZX = 'DQSDYF'");
        query->SetParam(0, FCompanyId);
        if (query->Open() && !query->Eof()) {
            std::string stored = query->GetRecord()->Field(0)->AsString();
            if (IsMonthText(stored)) return stored;
        }
    }
    const std::string system = SystemMonth();
    // The set clock may return any text, so it is checked before PreviousMonth takes it apart;
    // other text is passed on as it is.
    return IsMonthText(system) ? PreviousMonth(system) : system;
}

bool TZedurStore::SetCurrentSDYF(std::string_view sdyf, std::string& error) {
    if (!FDB || FCompanyId == 0) {
        error = TextNoLogin;
        return false;
    }
    if (!IsMonthText(sdyf)) {
        error = "所得月份格式不正确：" + std::string(sdyf);
        return false;
    }
    auto command = FDB->NewCommand();
    const dbgate::DBParam values[] = {FCompanyId, std::string(sdyf)};
    if (!command->ExecuteWith(
            "INSERT OR REPLACE INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (?, 'DQSDYF', ?)", values)) {
        error = command->GetLastError();
        return false;
    }
    return true;
}

// Ends the login together with the connection, as an id is of no use without its database. Upgrade
// opens the database again, and a new login is needed after it.
void TZedurStore::Close() {
    FCompanyId = 0;
    FDB = nullptr;
}

bool TDKDJManager::ExecuteDBUpgrade() {
    FError.clear();
    return FStore.Upgrade(FError);
}

// Moves a company whose XNSRSBH setting holds this number to the number itself and returns its id,
// or 0 if nothing was moved. A number that already has a row in KJYWRXX is left alone.
int64_t TDKDJManager::Renumber(const std::string& taxNumber) {
    auto* db = FStore.DB();
    if (!db || taxNumber.empty()) return 0;
    auto query = db->NewQuery();
    // ?1 stands twice in the statement but is one parameter, so a single SetParam fills both
    // places.
    query->SetSQL("SELECT KJYWRID FROM USERPZB WHERE PZX = 'XNSRSBH' AND PZZ = ?1 AND NOT EXISTS "
                  "(SELECT 1 FROM KJYWRXX WHERE KJYWRBM = ?1)");
    query->SetParam(0, taxNumber);
    if (!query->Open() || query->Eof()) return 0;
    const int64_t id = query->GetRecord()->Field(0)->AsInt64();
    query->Next();
    if (!query->Eof()) return 0;  // two companies claim the number: neither is taken
    // The new number and the removal of the setting belong together: with the setting left behind,
    // the company would still claim a number it already has.
    dbgate::TTransactionScope transaction(*db);
    auto command = db->NewCommand();
    const dbgate::DBParam values[] = {taxNumber, id};
    const dbgate::DBParam ids[] = {id};
    if (!command->ExecuteWith("UPDATE KJYWRXX SET KJYWRBM = ? WHERE KJYWRID = ?", values) ||
        !command->ExecuteWith("DELETE FROM USERPZB WHERE KJYWRID = ? AND PZX = 'XNSRSBH'", ids) ||
        !transaction.Commit())
        return 0;
    return id;
}

bool TDKDJManager::Login(std::string_view taxNumber, std::string_view name) {
    FError.clear();
    // Only the company just logged in can be asked for.
    FRenumbered = Renumber(rtl::Trim(taxNumber));
    return FStore.EnterCompany(taxNumber, name, FError) != 0;
}

// The account has to begin with the company's number: for "123", "12301" passes and "12401" does
// not. An empty number is refused first, since every account begins with empty text.
bool TDKDJManager::VerifyAgent(IZedurAgentInfo& agent) {
    FError.clear();
    const std::string code = agent.KJYWRBM();
    const std::string account = agent.DZBSZH();
    if (!code.empty() && account.compare(0, code.size(), code) == 0) return true;
    FError = "网上报税账号与纳税人识别号不一致，请核实后重新填写。";
    return false;
}

void TDKDJManager::AskOnlineAccount(int64_t id) {
    auto* db = FStore.DB();
    if (!db) return;
    auto query = db->NewQuery();
    query->SetSQL("SELECT K.KJYWRBM, (SELECT PZZ FROM USERPZB WHERE KJYWRID = K.KJYWRID AND "
                  "PZX = 'DZBSZH') FROM KJYWRXX K WHERE K.KJYWRID = ?");
    query->SetParam(0, id);
    if (!query->Open() || query->Eof()) return;
    auto record = query->GetRecord();
    auto agent = rtl::MakeRef<TAgentInfo>(record->Field(0)->AsString(),
                                          record->Field(1)->AsString());
    // The callback gets the agent filled with the stored account, and the account is read back
    // from the same object. A non-zero answer leaves the stored setting untouched.
    if (FOnlineAccount(agent.Get()) != 0) return;
    const dbgate::DBParam values[] = {id, agent->DZBSZH()};
    db->NewCommand()->ExecuteWith(
        "INSERT OR REPLACE INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (?, 'DZBSZH', ?)", values);
}

// True if the month has no record of this kind yet. The month becomes the company's current one
// before the records are read, so it stays chosen even when an existing record makes the answer
// false.
bool TDKDJManager::CheckSDYF(std::string_view sdyf, std::string_view kind) {
    FError.clear();
    if (!FStore.SetCurrentSDYF(sdyf, FError)) return false;
    return ReadDeclares(FStore, sdyf, kind)->Count() == 0;
}

// Returns 0 with a company logged in and 1 without one.
int32_t TDKDJManager::LoginCheck(svclib::IProgressView*) {
    if (FStore.CurrentCompanyId() != 0) {
        if (FRenumbered != 0 && FOnlineAccount) {
            // The id is cleared before the callback runs, so the account is asked for once per
            // login, whatever the answer.
            const int64_t id = std::exchange(FRenumbered, 0);
            AskOnlineAccount(id);
        }
        return 0;
    }
    FError = TextNoLogin;
    return 1;
}

// Rebuilds the state from all records of the company: one record with submit mark 2 and processing
// state 2 or 4 is enough for 1. Without such a record, or without a company, it is 0.
void THealthScanManager::Scan(int32_t) {
    FState = 0;
    auto list = ReadDeclares(FStore);
    for (int32_t i = 0; i < list->Count(); ++i) {
        const int32_t state = list->Item(i)->ProcessState();
        if (list->Item(i)->SubmitMark() == 2 && (state == 2 || state == 4)) FState = 1;
    }
}

void TRDCJManager::RecordTiming(std::string_view name, std::string_view value, int) {
    FTimings.push_back(std::string(name) + "=" + std::string(value));
}

// Going up twice needs a folder without a trailing slash: "/a/AppModules/ZEDUR" gives "/a/", but
// with a slash at its end the first step would remove just that slash.
std::string TDudiSystemInfo::DUDIPath() {
    // The layout lies in <root>/AppModules/ZEDUR.
    return FStore.Folder().parent_path().parent_path().string() + "/";
}

std::string TDudiSystemInfo::HelpPath() { return (FStore.Folder() / "Help").string() + "/"; }

std::string TDudiSystemInfo::ReadUserConfig(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) {
    return rtl::TIniFile((FStore.Folder() / UserConfigFile).string())
        .ReadString(section, key, defaultValue);
}

// Only an empty value acts, and it also ends the login, because Close forgets the company.
void TDudiSystemInfo::ResetMainDatabase(std::string_view value) {
    if (value.empty()) FStore.Close();
}

bool TDudiSystemInfo::Flag(std::string_view key) {
    return rtl::Trim(rtl::TIniFile((FStore.Folder() / SysConfigFile).string())
                         .ReadString("SysConfig", key, "0")) == "1";
}

std::string TDudiGlobalVars::DUDIPath() {
    // The layout lies in <root>/AppModules/ZEDUR.
    return FStore.Folder().parent_path().parent_path().string() + "/";
}

// Unlike the reader in TDudiSystemInfo, this one catches a failing read, keeps its message in
// FError and answers with the default.
std::string TDudiGlobalVars::ReadUserConfigValue(std::string_view section, std::string_view key,
                                                 std::string_view defaultValue) {
    try {
        return rtl::TIniFile((FStore.Folder() / UserConfigFile).string())
            .ReadString(section, key, defaultValue);
    } catch (const std::exception& e) {
        FError = e.what();
        return std::string(defaultValue);
    }
}

// Writing and deleting share this frame: load the file, apply the change, write it back. An
// exception from any of these steps becomes false with its text in FError.
template <class F>
bool TDudiGlobalVars::ChangeUserConfig(F&& change) {
    const fs::path file = FStore.Folder() / UserConfigFile;
    try {
        std::error_code ec;
        const bool fresh = !fs::exists(file, ec);
        rtl::TIniFile ini(file.string());
        change(ini);
        ini.UpdateFile();
        // The file's permissions can be set only after UpdateFile has written it.
        if (fresh) ::chmod(file.c_str(), 0600);
        return true;
    } catch (const std::exception& e) {
        FError = e.what();
        return false;
    }
}

bool TDudiGlobalVars::WriteUserConfigValue(std::string_view section, std::string_view key,
                                           std::string_view value) {
    return ChangeUserConfig([&](rtl::TIniFile& ini) { ini.WriteString(section, key, value); });
}

bool TDudiGlobalVars::DeleteUserConfigValue(std::string_view section, std::string_view key) {
    return ChangeUserConfig([&](rtl::TIniFile& ini) { ini.DeleteKey(section, key); });
}

bool TDudiGlobalVars::SaveSBMM() {
    try {
        return rtl::Trim(rtl::TIniFile((FStore.Folder() / SysConfigFile).string())
                             .ReadString("SysConfig", "SaveSBMM", "0")) == "1";
    } catch (const std::exception& e) {
        FError = e.what();
        return false;
    }
}

// Works for any company id, not just the current one, and checks neither name nor value. A wrong
// month stored this way as DQSDYF is passed over when CurrentSDYF reads it.
bool TDudiGlobalVars::SetConfigParam(int64_t kjywrid, std::string_view name,
                                     std::string_view value) {
    auto* db = FStore.DB();
    if (!db) {
        FError = "数据库尚未打开。";
        return false;
    }
    auto command = db->NewCommand();
    const dbgate::DBParam values[] = {kjywrid, std::string(name), std::string(value)};
    if (!command->ExecuteWith("INSERT OR REPLACE INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (?, ?, ?)",
                              values)) {
        FError = command->GetLastError();
        return false;
    }
    return true;
}

// The services made here keep a reference to the store, so it has to outlive them in the factory.
void RegisterServices(svclib::IServiceFactory& factory, TZedurStore& store) {
    factory.RegisterService(IDKDJManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDKDJManager>(store).Get()));
    factory.RegisterService(IRDCJManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TRDCJManager>().Get()));
    factory.RegisterService(IHealthScanManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<THealthScanManager>(store).Get()));
    factory.RegisterService(IDudiSystemInfo::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDudiSystemInfo>(store).Get()));
    // The layout's global variables answer under the framework's GUID in this world only.
    factory.RegisterService(framework::IGlobalVars::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDudiGlobalVars>(store).Get()));
    RegisterDeclareServices(factory, store);
}

}  // namespace zedur
