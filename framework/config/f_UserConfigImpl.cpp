#include "framework/config/f_UserConfigImpl.h"

#include <exception>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_DateText.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace framework {

namespace {

constexpr const char* SysConfigSection = "SysConfig";
constexpr const char* ImportRuleSection = "DRXXGZ";
constexpr const char* PanelHideSection = "MorePanelHide";
constexpr const char* DateTimePattern = "yyyy-mm-dd hh:nn:ss";

rtl::Ref<ISubAppInfo> DudiAppInfo() { return GetGlobalVars()->GetDUDIAppInfo(); }

bool IsOn(std::string_view text) { return text == "1"; }
const char* OnOff(bool value) { return value ? "1" : "0"; }

// The latest date and time the class library could represent: what an unset time means.
std::string LatestDateTimeText() {
    return rtl::FormatDateTime(DateTimePattern, rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
}

// --- USERPZB

// One setting of the current withholding agent.
struct TUserDBSetting {
    const char* PZMC;
    const char* PZLX;
    const char* PZMS;
};
constexpr TUserDBSetting SettingSFJZSBMM{"SFJZSBMM", "0", "是否记住申报密码"};
constexpr TUserDBSetting SettingSBMMPWD{"SBMMPWD", "2", "申报密码"};
constexpr TUserDBSetting SettingSFSZSBMM{"SFSZSBMM", "3", "是否设置申报密码"};

constexpr const char* SelectSql =
    "SELECT PZVALUE FROM USERPZB WHERE KJYWRID = :KJYWRID AND PZMC = :PZMC AND PZLX = :PZLX"
    " AND YXBZ = 1";
constexpr const char* DeleteSql =
    "DELETE FROM USERPZB WHERE KJYWRID = :KJYWRID AND PZMC = :PZMC AND PZLX = :PZLX";
constexpr const char* InsertSql =
    "INSERT INTO USERPZB (KJYWRID, PZMC, PZMS, PZLX, PZVALUE, YXBZ)"
    " VALUES (:KJYWRID, :PZMC, :PZMS, :PZLX, :PZVALUE, 1)";

constexpr int32_t ErrorCodeSaveSetting = 2000024;
constexpr const char* SaveSettingFailedText =
    "处理扣缴义务人信息出错：保存扣缴义务人信息表数据出错！";

int32_t CurrentKjywrId() { return GetGlobalVars()->GetKjywrInfo()->GetKJYWRID(); }

std::string ReadSetting(IUserDBConfig& config, const TUserDBSetting& s, std::string_view def) {
    return config.GetConfigParam(CurrentKjywrId(), s.PZMC, s.PZLX, def);
}

void WriteSetting(IUserDBConfig& config, const TUserDBSetting& s, std::string_view value) {
    config.SetConfigParam(CurrentKjywrId(), s.PZMC, s.PZMS, s.PZLX, value);
}

}  // namespace

// --- TUserConfig

int32_t TUserConfig::Init() {
    TDebugScope scope("TUserConfig.Init");
    return 0;
}

std::string TUserConfig::Text(std::string_view key, std::string_view def) {
    return ReadValue(SysConfigSection, key, def);
}

void TUserConfig::SetText(std::string_view key, std::string_view value) {
    WriteValue(SysConfigSection, key, value);
}

rtl::TDateTime TUserConfig::DateTime(std::string_view key) {
    return StrToDateTimeEx(Text(key, LatestDateTimeText()));
}

void TUserConfig::SetDateTime(std::string_view key, rtl::TDateTime value) {
    SetText(key, rtl::FormatDateTime(DateTimePattern, value));
}

std::string TUserConfig::GetFirstYM() { return Text("FirstYM", ""); }
bool TUserConfig::GetHideNsr() { return IsOn(Text("HideNsr", "")); }
bool TUserConfig::GetUseAuth() { return IsOn(Text("UseAuth", "")); }
int32_t TUserConfig::GetSendMethod() { return rtl::StrToInt(Text("SendMethod", "0")); }
int32_t TUserConfig::GetBackMethod() { return rtl::StrToInt(Text("BackMethod", "0")); }
bool TUserConfig::GetTipShow() { return IsOn(Text("TipShow", "")); }
std::string TUserConfig::GetExpNsrType() { return Text("ExpNsrType", "1"); }
rtl::TDateTime TUserConfig::GetLastSBFKTime() { return DateTime("LastSBTime"); }
std::string TUserConfig::GetBackupPath() { return Text("BackupPath", ""); }
std::string TUserConfig::GetHideMenus() { return Text("HideMenus", ""); }
rtl::TDateTime TUserConfig::GetLastSMZCMXZTime() { return DateTime("LastSMZCMXZTime"); }
bool TUserConfig::GetHvk2MRQD() { return IsOn(Text("Hvk2MRQD", "0")); }
bool TUserConfig::GetHvk2ZDNSGL() { return IsOn(Text("Hvk2ZDNSGL", "1")); }

void TUserConfig::SetFirstYM(std::string_view value) { SetText("FirstYM", value); }
void TUserConfig::SetHideNsr(bool value) { SetText("HideNsr", OnOff(value)); }
void TUserConfig::SetUseAuth(bool value) { SetText("UseAuth", OnOff(value)); }
void TUserConfig::SetSendMethod(int32_t value) { SetText("SendMethod", rtl::IntToStr(value)); }
void TUserConfig::SetBackMethod(int32_t value) { SetText("BackMethod", rtl::IntToStr(value)); }
void TUserConfig::SetTipShow(bool value) { SetText("TipShow", OnOff(value)); }
void TUserConfig::SetExpNsrType(std::string_view value) { SetText("ExpNsrType", value); }
void TUserConfig::SetLastSBFKTime(rtl::TDateTime value) { SetDateTime("LastSBTime", value); }
void TUserConfig::SetBackupPath(std::string_view value) { SetText("BackupPath", value); }
void TUserConfig::SetHideMenus(std::string_view value) { SetText("HideMenus", value); }
void TUserConfig::SetLastSMZCMXZTime(rtl::TDateTime value) {
    SetDateTime("LastSMZCMXZTime", value);
}
void TUserConfig::SetHvk2MRQD(bool value) { SetText("Hvk2MRQD", OnOff(value)); }

std::string TUserConfig::GetImportRule(std::string_view key) {
    return ReadValue(ImportRuleSection, key, "");
}

std::string TUserConfig::GetImportExcelRule(std::string_view name) {
    return ReadValue(ImportRuleSection, std::string(name) + "EXCEL", "");
}

void TUserConfig::SetImportRule(std::string_view key, std::string_view value) {
    WriteValue(ImportRuleSection, key, value);
}

void TUserConfig::SetImportExcelRule(std::string_view name, std::string_view value) {
    WriteValue(ImportRuleSection, std::string(name) + "EXCEL", value);
}

bool TUserConfig::GetMorePanelHide(std::string_view key) {
    return IsOn(ReadValue(PanelHideSection, key, "0"));
}

void TUserConfig::SetMorePanelHide(std::string_view key, bool hide) {
    WriteValue(PanelHideSection, key, OnOff(hide));
}

std::string TUserConfig::GetNavBtnPosition() {
    return DudiAppInfo()->ReadSysConfigIni(SysConfigSection, "NavBtnPosition", "");
}

void TUserConfig::SetNavBtnPosition(std::string_view value) {
    DudiAppInfo()->WriteSysConfigIni(SysConfigSection, "NavBtnPosition", value);
}

std::string TUserConfig::ReadValue(std::string_view section, std::string_view key,
                                   std::string_view def) {
    return DudiAppInfo()->ReadUserConfig(section, key, def);
}

void TUserConfig::WriteValue(std::string_view section, std::string_view key,
                             std::string_view value) {
    DudiAppInfo()->WriteUserConfig(section, key, value);
}

void TUserConfig::EraseSection(std::string_view section) {
    DudiAppInfo()->EraseUserConfigSection(section);
}

bool TUserConfig::SectionExists(std::string_view section) {
    return DudiAppInfo()->UserConfigSectionExists(section);
}

// --- TUserDBConfig

int32_t TUserDBConfig::Init() {
    TDebugScope scope("TUserDBConfig.Init");
    return 0;
}

std::string TUserDBConfig::GetConfigParam(int32_t kjywrid, std::string_view pzmc,
                                          std::string_view pzlx, std::string_view def) {
    const std::string fallback(def);
    return RunGuardedAs<std::string>(nullptr, "TUserDBConfig.GetConfigParam", fallback, [&] {
        auto db = GetGlobalVars()->GetMainDB();
        if (!db) return fallback;
        auto query = db->NewQuery();
        query->SetSQL(SelectSql);
        query->SetParam("KJYWRID", kjywrid);
        query->SetParam("PZMC", pzmc);
        query->SetParam("PZLX", pzlx);
        if (!query->Open() || query->Eof()) return fallback;
        return query->GetRecord()->FieldByName("PZVALUE")->AsString();
    });
}

void TUserDBConfig::SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzms,
                                   std::string_view pzlx, std::string_view pzvalue) {
    TDebugScope scope("TUserDBConfig.SetConfigParam");
    try {
        auto db = GetGlobalVars()->GetMainDB();
        if (!db) throw rtl::Exception("连接代扣代缴数据库失败！");
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) throw rtl::Exception(transaction.Error());
        auto command = db->NewCommand();
        // Logs the statement (its text only, never the values) and reports the failure.
        auto run = [&](const char* sql, bool withValue) {
            command->ClearParams();
            command->SetSQL(sql);
            command->SetParam("KJYWRID", kjywrid);
            command->SetParam("PZMC", pzmc);
            command->SetParam("PZLX", pzlx);
            if (withValue) {
                command->SetParam("PZMS", pzms);
                command->SetParam("PZVALUE", pzvalue);
            }
            if (command->Execute()) return true;
            DebugLogFailedSQL("TUserDBConfig.SetConfigParam 执行SQL失败，原因：" +
                                  command->GetLastError(),
                              sql);
            GetErrorInfo()->SetError(ErrorCodeSaveSetting, SaveSettingFailedText);
            return false;
        };
        // Whatever is not committed is rolled back by the scope, a refused commit too.
        if (run(DeleteSql, false) && run(InsertSql, true) && !transaction.Commit()) {
            DebugLogError("[TUserDBConfig.SetConfigParam]" + transaction.Error());
            GetErrorInfo()->SetError(ErrorCodeSaveSetting, SaveSettingFailedText);
        }
    } catch (const std::exception& e) {
        ReportGuardedError(nullptr, "TUserDBConfig.SetConfigParam", e.what());
    }
}

bool TUserDBConfig::GetSFJZSBMM() { return IsOn(ReadSetting(*this, SettingSFJZSBMM, "0")); }

void TUserDBConfig::SetSFJZSBMM(bool value) { WriteSetting(*this, SettingSFJZSBMM, OnOff(value)); }

// Stored encrypted with the installation's secret key; a value that does not decrypt (plain
// text of an earlier version, another installation's) reads as none.
std::string TUserDBConfig::GetSBMMPWD() {
    return RunGuardedAs<std::string>(nullptr, "TUserDBConfig.GetSBMMPWD", "", [&] {
        std::string plain;
        if (!DecryptInstallSecret(ReadSetting(*this, SettingSBMMPWD, ""), plain)) plain.clear();
        return plain;
    });
}

void TUserDBConfig::SetSBMMPWD(std::string_view value) {
    RunGuardedAs<bool>(nullptr, "TUserDBConfig.SetSBMMPWD", false, [&] {
        WriteSetting(*this, SettingSBMMPWD, EncryptInstallSecret(value));
        return true;
    });
}

bool TUserDBConfig::GetSFSZSBMM() { return IsOn(ReadSetting(*this, SettingSFSZSBMM, "0")); }

void TUserDBConfig::SetSFSZSBMM(bool value) { WriteSetting(*this, SettingSFSZSBMM, OnOff(value)); }

}  // namespace framework
