/*
 * Runs the services of the ZEDUR layout on a SQLite database and two ini files in the store's
 * folder. TZedurStore holds the connection and the current company id; TDKDJManager turns its
 * results into return codes and a kept error text, while TDudiSystemInfo reads paths and settings.
 * Upgrade has to come first, since EnterCompany refuses to work without a connection, and Close
 * drops both the connection and the company.
 */
#include "outside/zedur/ZedurServices.h"

#include <sys/stat.h>

#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"

namespace zedur {

namespace fs = std::filesystem;

bool TZedurStore::Upgrade(std::string& error) {
    // The database is opened once; a later call reuses the connection and goes straight to the
    // upgrade steps.
    if (!FDB) {
        const fs::path file = FFolder / DatabaseEntry;
        std::error_code ec;
        if (!fs::is_directory(file.parent_path(), ec)) {
            fs::create_directories(file.parent_path(), ec);
            if (ec) {
                error = "创建数据目录失败：" + ec.message();
                return false;
            }
            ::chmod(file.parent_path().c_str(), 0700);
        }
        // Must be read before OpenSQLite, which creates a missing file. A database that already
        // existed keeps its permissions.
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

int64_t TZedurStore::EnterCompany(std::string_view taxNumber, std::string_view name,
                                  std::string& error) {
    // Cleared first, so a failure below leaves no company logged in, even if one was before.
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
    // A number already in the table is ignored, so its row keeps its id and first name. The id is
    // then read back by number, which serves new and old rows alike.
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

// The id goes with the connection: after this, EnterCompany fails until Upgrade has opened the
// database again.
void TZedurStore::Close() {
    FCompanyId = 0;
    FDB = nullptr;
}

bool TDKDJManager::ExecuteDBUpgrade() {
    FError.clear();
    return FStore.Upgrade(FError);
}

bool TDKDJManager::Login(std::string_view taxNumber, std::string_view name) {
    FError.clear();
    return FStore.EnterCompany(taxNumber, name, FError) != 0;
}

// Looks only at the id held in the store and runs no query: 0 when a company is logged in,
// otherwise 1 with the message set.
int32_t TDKDJManager::LoginCheck(svclib::IProgressView*) {
    if (FStore.CurrentCompanyId() != 0) return 0;
    FError = TextNoLogin;
    return 1;
}

void TRDCJManager::RecordTiming(std::string_view name, std::string_view value, int) {
    FTimings.push_back(std::string(name) + "=" + std::string(value));
}

// Takes the parent twice, so /r/AppModules/ZEDUR gives /r/. The folder must not end in a slash,
// because the first step would then remove only that slash.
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

// Only an empty value has an effect, and it ends the login as well; any other value is ignored.
void TDudiSystemInfo::ResetMainDatabase(std::string_view value) {
    if (value.empty()) FStore.Close();
}

// A missing key counts as "0". Blanks are trimmed, so " 1 " is true, but "true" is not.
bool TDudiSystemInfo::Flag(std::string_view key) {
    return rtl::Trim(rtl::TIniFile((FStore.Folder() / SysConfigFile).string())
                         .ReadString("SysConfig", key, "0")) == "1";
}

void RegisterServices(svclib::IServiceFactory& factory, TZedurStore& store) {
    // The temporary Ref from MakeRef keeps the new object alive until the whole statement has
    // ended, so Get() stays valid during the registration.
    factory.RegisterService(IDKDJManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDKDJManager>(store).Get()));
    factory.RegisterService(IRDCJManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TRDCJManager>().Get()));
    factory.RegisterService(IHealthScanManager::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<THealthScanManager>().Get()));
    factory.RegisterService(IDudiSystemInfo::IID,
                            rtl::Query<rtl::IInterface>(rtl::MakeRef<TDudiSystemInfo>(store).Get()));
}

}  // namespace zedur
