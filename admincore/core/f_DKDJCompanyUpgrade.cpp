// The database upgrade and version of the company manager.
#include <filesystem>
#include <system_error>

#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "framework/f_BusinFuncsIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace admincore {

namespace fs = std::filesystem;

using framework::DebugLogError;

namespace {

constexpr const char* UpgradeFileName = "DUDIUpgrade.dat";
// Clients below this version never run the upgrade.
constexpr const char* FirstUpgradingVersion = "V3.1.000";
// The comparison with this is strict: statistics 30 days old are still kept, at 31 days they are
// renewed.
constexpr int32_t AnalyzeAfterDays = 30;
constexpr const char* StatisticsSection = "SysConfig";
constexpr const char* StatisticsKey = "LastFXTime";

// Removes the decrypted copy on every way out.
struct TTempFile {
    std::string Name;
    ~TTempFile() {
        // With an error code passed in, remove reports a failure instead of throwing, which a
        // destructor must not do while another exception is unwinding. An empty name means there
        // was no file to delete.
        std::error_code ec;
        if (!Name.empty()) fs::remove(Name, ec);
    }
};

// Answers from the row count alone. A query that does not open gives false, just as a table
// without the row does.
bool HasVersionRow() {
    auto query = framework::GlobalVarsMainDB("查询参数表失败。")->NewQuery();
    query->SetSQL("SELECT COUNT(*) FROM CSB WHERE CSLX = :CSLX");
    query->SetParam("CSLX", dbgate::DBParam("VERSION"));
    return query->Open() && !query->Eof() && query->GetRecord()->Field(0)->AsInteger() > 0;
}

}  // namespace

bool TDKDJCompanyManager::ExecuteDBUpgrade() {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.ExecuteDBUpgrade", [&]() -> bool {
            // The upgrade decides by the client's own version.
            auto client = framework::GlobalVarsSubAppInfo();
            const std::string version = client->GetVersion();
            const std::string file = client->GetDUDIUpgradePath() + UpgradeFileName;
            // The three conditions are tested in this order, so a client that is too old or has no
            // upgrade file skips the upgrade and goes on. Only an upgrade that was tried and
            // failed ends the method with false. The version stored in the database is not
            // compared here, so the file is handed over on every call for as long as it exists.
            if (CompareVersions(version, FirstUpgradingVersion) >= 0 && fs::is_regular_file(file) &&
                !DoExecuteDBUpgrade(file, version))
                return false;
            // A fresh installation's database has no version row yet: it gets the client's, so
            // that the next reading finds exactly one.
            if (!HasVersionRow()) {
                auto globals = framework::GetGlobalVars();
                auto app = globals->GetDUDIAppInfo();
                globals->GetBusinFuncs()->UpdateDKDJCSB(
                    "VERSION", app->GetProductCode(), version,
                    rtl::Format("[%s]版本号", {app->GetName()}));
            }
            // Read for the log.
            GetDUDIVersion();

            auto settings = framework::GlobalVarsUserConfig();
            // "0" stands for never analysed and is also the default for a missing entry, so the
            // first run always goes into the branch below.
            const std::string last = settings->ReadValue(StatisticsSection, StatisticsKey, "0");
            // Text that is no date falls back to the earliest date, which makes the statistics
            // overdue rather than stopping the start.
            const rtl::TDateTime lastDate = StrToDateTimeDefEx(last, rtl::MinDateTime);
            // Counted in whole days, so that the time of day of the start does not matter.
            if (last == "0" || rtl::Date() - lastDate > AnalyzeAfterDays) {
                // Fresh statistics only speed up queries: a failure changes nothing else.
                if (auto db = framework::GlobalVarsMainDB())
                    db->NewCommand()->ExecuteSQL("ANALYZE");
                // The result of ANALYZE is not looked at, so the day is noted even if the command
                // reported a failure, and the next try comes only after the interval has passed
                // again.
                settings->WriteValue(StatisticsSection, StatisticsKey,
                                     rtl::FormatDateTime("yyyy-mm-dd", rtl::Now()));
            }
            return true;
        });
}

// Decrypts the upgrade file into a temporary XML file, lets the upgrade service apply it to the
// main database and then records the version. The order matters: a failure in either of the first
// two steps returns before the version row is touched.
bool TDKDJCompanyManager::DoExecuteDBUpgrade(const std::string& fileName,
                                             const std::string& version) {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.DoExecuteDBUpgrade", [&]() -> bool {
            auto globals = framework::GetGlobalVars();
            auto funcs = globals->GetBaseFuncs();
            // Declared before the decryption, so that a partly written copy is removed as well
            // when DecryptFile fails.
            TTempFile temp{funcs->GetTempFileName(".xml")};
            if (!funcs->DecryptFile(fileName, temp.Name, globals->GetConfigFileKey(), 0)) {
                DebugLogError(fileName + "解密失败");
                return false;
            }
            auto service = GetDBUpgradeService();
            if (service->Upgrade(temp.Name, globals->GetMainDB().Get(), "") == -1) {
                DebugLogError(fileName + "升级失败" + service->GetLastError());
                return false;
            }
            auto client = globals->GetDUDIAppInfo();
            globals->GetBusinFuncs()->UpdateDKDJCSB("VERSION", client->GetProductCode(), version,
                                                    rtl::Format("[%s]版本号", {client->GetName()}));
            return true;
        });
}

// Returns the stored version without its leading letter, or "0" when it cannot be read. Failures
// go to FErrorInfo and the log, so a caller that needs the reason has to look there.
std::string TDKDJCompanyManager::GetDUDIVersion() {
    std::string version = "0";
    framework::RunGuarded(FErrorInfo.Get(), "TDKDJCompanyManager.GetDUDIVersion", [&] {
        auto query = framework::GlobalVarsMainDB("查询参数表失败。")->NewQuery();
        query->SetSQL("SELECT CSZ FROM CSB WHERE CSLX = :CSLX");
        query->SetParam("CSLX", dbgate::DBParam("VERSION"));
        if (!query->Open()) {
            FErrorInfo->SetError(1, "查询参数表失败。");
            DebugLogError("[TDKDJCompanyManager.ExecuteDBUpgrade]查询参数表失败 " +
                          query->GetLastError());
            return;
        }
        std::string text;
        int32_t rows = 0;
        // Reads to the end instead of stopping at the first row, because the count decides whether
        // the text may be used.
        for (; !query->Eof(); query->Next(), ++rows)
            text = query->GetRecord()->Field(0)->AsString();
        // No row is refused in the same way as two or more; the result then stays "0".
        if (rows != 1) {
            FErrorInfo->SetError(1, "CSZ 存在多个Version记录。");
            DebugLogError("[TDKDJCompanyManager.ExecuteDBUpgrade]CSZ 存在多个Version记录 " +
                          query->GetLastError());
            return;
        }
        // A stored "V3.1.000" is returned as "3.1.000".
        if (text.find_first_of("Vv") != std::string::npos) text.erase(0, 1);
        version = text;
    });
    return version;
}

}  // namespace admincore
