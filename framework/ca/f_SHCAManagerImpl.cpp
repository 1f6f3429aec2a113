#include "framework/ca/f_SHCAManagerImpl.h"

#include <array>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "dbgate/TransactionScope.h"
#include "framework/ca/f_CompanionExchange.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "svclib/IProgressView.h"
#include "svclib/IUIService.h"

namespace framework {

namespace {

namespace fs = std::filesystem;
namespace usbkey = vendors::usbkey;
using TParams = std::initializer_list<std::pair<const char*, dbgate::DBParam>>;

constexpr const char* TableName = "SHCAXXB";
constexpr const char* SelectKeyRow = "SELECT * FROM SHCAXXB WHERE KJYWRID=:KJYWRID";
constexpr const char* UpdateKeyRow =
    "UPDATE SHCAXXB SET KJYWRID=:KJYWRID,CAPSD=:CAPSD,CAXLH=:CAXLH WHERE KJYWRID=:KJYWRID";
constexpr const char* InsertKeyRow =
    "INSERT INTO SHCAXXB(KJYWRID,CAPSD, CAXLH) VALUES(:KJYWRID,:CAPSD, :CAXLH)";
constexpr const char* UpdateKeyPin = "UPDATE SHCAXXB SET CAPSD=:CAPSD WHERE KJYWRID=:KJYWRID";
// The rule sets that carry the tax authority's certificate.
constexpr const char* NewRuleKind = "shcaGz";
constexpr const char* OldRuleKind = "1030";
constexpr const char* SelectNewRule = "SELECT GZXX FROM PZB_new WHERE LxID=:LXID AND Kjywrid=:ID ";
constexpr const char* SelectOldRule =
    "SELECT Xmlwj FROM pzb WHERE LxID=:LXID AND Kjywrid=:ID AND Gxsj IN "
    "(SELECT MAX(Gxsj) FROM pzb WHERE LxID=:LXID AND Kjywrid=:ID)";
constexpr const char* SelectOldRuleRow =
    "SELECT * FROM pzb WHERE LxID=:LXID AND Kjywrid=:ID AND Gxsj IN "
    "(SELECT MAX(Gxsj) FROM pzb WHERE LxID=:LXID AND Kjywrid=:ID)";
// The engine's reader settings.
constexpr int32_t DevicePort = 10;
constexpr const char* DeviceName = "com1";
constexpr int32_t CertificateBufferSize = 2048;
constexpr const char* KeyProgressTitle = "进度";
constexpr const char* LineBreak = "\r\n";

bool IsWrongPin(int32_t code) {
    return code == usbkey::StatusWrongPin || code == usbkey::StatusBadPinForm;
}

rtl::Ref<ISysConfig> SysConfig() { return GetGlobalVars()->GetSysConfig(); }
std::string ClientPath() { return GetGlobalVars()->GetDUDIAppInfo()->GetPath(); }
fs::path RevenueCertFile() { return fs::path(ClientPath()) / TSHCAManager::RevenueCertEntry; }

bool KeyFileExists(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

rtl::Ref<dbgate::IDBQuery> OpenQuery(std::string_view sql, TParams params, bool& opened) {
    auto query = GetGlobalVars()->GetMainDB()->NewQuery();
    query->SetSQL(sql);
    for (const auto& [name, value] : params) query->SetParam(name, value);
    DebugWriteSQL(sql);
    opened = query->Open();
    return query;
}

bool ExecuteSQL(std::string_view sql, TParams params) {
    auto command = GetGlobalVars()->GetMainDB()->NewCommand();
    command->SetSQL(sql);
    for (const auto& [name, value] : params) command->SetParam(name, value);
    DebugWriteSQL(sql);
    return command->Execute();
}

// The company's row of SHCAXXB.
rtl::Ref<dbgate::IDBQuery> OpenKeyRow(int32_t id, bool& opened) {
    return OpenQuery(SelectKeyRow, {{"KJYWRID", id}}, opened);
}

// The PIN stored in the current row; empty when there is none or it cannot be decrypted.
std::string StoredPin(dbgate::IDBQuery* query) {
    std::string pin;
    if (!DecryptInstallSecret(query->GetRecord()->FieldByName("CAPSD")->AsString(), pin))
        DebugLogError("[TSHCAManager]上海CA信息表中的CA密码无法解密。");
    return pin;
}

// The certificate text of a rule set: "content" of the JSON object of the new rule table, or
// the "Certificate" child of the first child of "Record" in the XML of the old one.
std::string CertificateOfRule(std::string_view text, bool newRule) {
    if (newRule) {
        const auto json = rtl::ParseOutsideJson<nlohmann::json>(text);
        if (!json.is_object()) throw rtl::Exception("规则文件不是JSON。");
        return json.at("content").get<std::string>();
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) throw rtl::Exception("规则文件不是XML。");
    return doc.document_element()
        .child("Record")
        .first_child()
        .child("Certificate")
        .text()
        .as_string();
}

// Makes `agent` the current withholding agent for as long as the object lives.
class TAgentScope {
public:
    explicit TAgentScope(IKjywrInfo* agent)
        : FCurrent(GetGlobalVars()->GetKjywrInfo()), FKept(GetGlobalVars()->NewKjywrInfo()) {
        FKept->CopyFrom(FCurrent.Get());
        FCurrent->CopyFrom(agent);
    }
    ~TAgentScope() {
        try {
            FCurrent->CopyFrom(FKept.Get());
        } catch (const std::exception& e) {
            DebugLogError(std::string("[TSHCAManager]") + e.what());
        }
    }
    TAgentScope(const TAgentScope&) = delete;
    TAgentScope& operator=(const TAgentScope&) = delete;

private:
    rtl::Ref<IKjywrInfo> FCurrent;
    rtl::Ref<IKjywrInfo> FKept;
};

// Shows the progress view while the object lives.
class TProgressScope {
public:
    TProgressScope(svclib::IProgressView* view, std::string_view caption)
        : FView(ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view))) {
        FView->Start(caption, 100, KeyProgressTitle);
        FView->Show();
    }
    ~TProgressScope() { FView->Hide(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    rtl::Ref<svclib::IProgressView> FView;
};

// A PIN change in one transaction of the main connection: committed and announced to the host
// when `body` answers 0, rolled back otherwise (also when it throws or the commit is refused).
// When no transaction can begin (a busy database), `body` does not run.
template <class F>
int32_t InPinTransaction(IErrorInfo* err, F&& body) {
    auto db = GetGlobalVars()->GetMainDB();
    if (!db) throw rtl::Exception("连接代扣代缴数据库失败！");
    dbgate::TTransactionScope transaction(*db);
    // A busy database: nothing may be written outside the transaction.
    if (!transaction.Started()) {
        DebugLogError("[TSHCAManager]" + transaction.Error());
        err->SetError(1, "更新上海CA信息表失败。");
        return -1;
    }
    const int32_t result = body();
    if (result != 0) return result;
    if (!transaction.Commit()) {
        DebugLogError("[TSHCAManager]" + transaction.Error());
        err->SetError(1, "更新上海CA信息表失败。");
        return -1;
    }
    auto agent = GetGlobalVars()->GetKjywrInfo();
    GetPlatformManager()->NotifyDataChanged(TableName, agent->GetDJXH(), 0, "FULL",
                                            agent->GetSWDJZH(), rtl::IntToStr(agent->GetKJYWRID()));
    return 0;
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += LineBreak;
        text += line;
    }
    return text;
}

std::string LinkMessage(std::string_view text, std::string_view caption, std::string_view url) {
    return "url=" + std::string(text) + "hplSufix=" + std::string(caption) + "=" + std::string(url);
}

}  // namespace

TSHCAManager::TSHCAManager() : FErrorInfo(CreateErrorInfo()) {
    try {
        FUseCA = SysConfig()->GetUseCA();
    } catch (const std::exception& e) {
        // The checks stay on: a key that cannot be asked about is no key that may be skipped.
        DebugLogError(std::string("[TSHCAManager.Create]") + e.what());
    }
}

TSHCAManager::~TSHCAManager() { UnloadEngine(); }

void TSHCAManager::UnloadEngine() {
    if (FEngineLoaded && FClearSession) {
        try {
            FClearSession();
        } catch (...) {
            DebugLogError("[TSHCAManager.Destroy]");
        }
    }
    FEnvelope = nullptr;
    FInitialSession = nullptr;
    FGetSelfCertificate = nullptr;
    FSignData = nullptr;
    FClearSession = nullptr;
    FGetCertDetail = nullptr;
    FEngine.Unload();
    FEngineLoaded = false;
}

void TSHCAManager::StoreError(std::string_view text) { FErrorInfo->SetError(1, text); }

std::string TSHCAManager::LastCodeMessage(int32_t lastCode) {
    const std::string hotline = std::string("请拨打个税服务热线：") + ServiceHotline + "。";
    switch (lastCode) {
        case usbkey::StatusKeyDamaged:
        case usbkey::StatusNoDevice:
        case usbkey::StatusDeviceError:
            return LinkMessage(
                Lines({"CA证书初始化失败，请尝试以下解决方法：",
                       " 1、确认CA证书是否与电脑连接，若已连接请尝试更换一个USB接口；",
                       " 2、确认电脑上是否只连接了一个CA证书，若有多个请拔除多余的证书；",
                       " 3、请下载安装最新版本的证书驱动，点击下载；",
                       " 4、若以上方法还没有解决您的问题，" + hotline}),
                "点击下载", AidProgramUrl);
        case usbkey::StatusWrongPin:
        case usbkey::StatusBadPinForm:
            return Lines({"您输入的CA证书密码不正确，请尝试以下解决方法：",
                          " 1、确认密码是否正确，如大小写；",
                          " 2、确认插入的CA证书是否为当前企业的证书；",
                          " 3、若以上方法还没有解决您的问题，" + hotline});
        case NoDriverCode:
            return LinkMessage(Lines({"当前插入的CA未检测到驱动程序，请先安装CA驱动程序",
                                      "请您从上海市数字证书认证中心选择对应CA驱动下载。"}),
                               "上海市数字证书认证中心", DriverPageUrl);
        case usbkey::StatusPinLocked:
            return "密码输入错误次数超限，当前CA已锁定，请至上海CA中心办理解锁业务。";
        default:
            return LinkMessage(Lines({"CA证书初始化失败，请尝试以下解决方法：",
                                      " 1、请下载安装最新版本的证书驱动，点击下载；",
                                      " 2、2、若以上方法还没有解决您的问题，" + hotline}),
                               "点击下载", AidProgramUrl);
    }
}

int32_t TSHCAManager::Init(std::string_view enginePath) {
    return RunGuarded(nullptr, "TSHCAManager.Init", [&]() -> int32_t {
        FEnginePath = enginePath;
        FPassWord.clear();
        if (FEngineLoaded) return 0;
        const fs::path path(FEnginePath);
        if (!path.is_absolute() || !KeyFileExists(path)) {
            StoreError(FEnginePath + "文件不存在，请确认该文件是否缺失，或联系软件服务商。");
            return -1;
        }
        if (!FEngine.Load(path)) {
            StoreError("加载" + FEnginePath + "失败，请确认该文件是否损坏，或联系软件服务商。");
            return -1;
        }
        FEnvelope = FEngine.Proc<usbkey::TSEH_Unsupported>(usbkey::EnvelopeExport);
        FInitialSession = FEngine.Proc<usbkey::TSEH_InitialSession>(usbkey::InitialSessionExport);
        FGetSelfCertificate =
            FEngine.Proc<usbkey::TSEH_GetSelfCertificate>(usbkey::GetSelfCertificateExport);
        FSignData = FEngine.Proc<usbkey::TSEH_Unsupported>(usbkey::SignDataExport);
        FClearSession = FEngine.Proc<usbkey::TSEH_ClearSession>(usbkey::ClearSessionExport);
        FGetCertDetail = FEngine.Proc<usbkey::TSEH_Unsupported>(usbkey::GetCertDetailExport);
        if (!FInitialSession || !FGetSelfCertificate || !FClearSession || !FEnvelope ||
            !FGetCertDetail) {
            UnloadEngine();
            return -1;
        }
        FEngineLoaded = true;
        return 0;
    });
}

bool TSHCAManager::CheckSession() {
    if (!FUseCA) return true;
    if (!FEngineLoaded) {
        StoreError(fs::path(FEnginePath).filename().string() + "未加载。");
        return false;
    }
    try {
        return StartSession(GetPassWord());
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TSHCAManager.CheckSession]") + e.what());
    }
    return false;
}

bool TSHCAManager::StartSession(const std::string& pin) {
    return RunGuardedAs<bool>(FErrorInfo.Get(), "TSHCAManager.SEH_InitialSession", false, [&] {
        FCertificate.clear();
        FLastCode =
            FInitialSession(DevicePort, DeviceName, pin.c_str(), 0, DevicePort, DeviceName, "");
        if (FLastCode != usbkey::StatusOk) {
            StoreError(IsWrongPin(FLastCode) ? "CA密码不正确。" : "系统未检测到CA，请插入CA。");
            return false;
        }
        std::vector<unsigned char> buffer(CertificateBufferSize);
        int32_t length = CertificateBufferSize;
        FLastCode =
            FGetSelfCertificate(DevicePort, DeviceName, pin.c_str(), buffer.data(), &length);
        if (FLastCode == usbkey::StatusOk && length > 0 && length <= CertificateBufferSize)
            FCertificate.assign(buffer.begin(), buffer.begin() + length);
        if (FCertificate.empty()) {
            StoreError("获取本地证书失败");
            return false;
        }
        return true;
    });
}

std::string TSHCAManager::GetPassWord() {
    if (!FUseCA) return ReadInstallKey(DefaultCAPinName);
    try {
        bool opened = false;
        auto query = OpenKeyRow(GlobalVarsKJYWRID(), opened);
        if (opened) FPassWord = StoredPin(query.Get());
        return FPassWord;
    } catch (const std::exception& e) {
        GetUIService()->ShowMessage(e.what(), "", svclib::mkError);
    }
    return {};
}

int32_t TSHCAManager::SavePassWord() {
    return RunGuarded(nullptr, "TSHCAManager.SavePassWord", [&]() -> int32_t {
        return InPinTransaction(FErrorInfo.Get(), [&]() -> int32_t {
            if (!FUseCA) return 0;
            if (FPassWord.empty()) {
                StoreError("CA密码为空。");
                return -1;
            }
            const int32_t id = GlobalVarsKJYWRID();
            bool opened = false;
            auto query = OpenKeyRow(id, opened);
            if (!opened) {
                StoreError("SHCAXXB查询失败。");
                return -1;
            }
            const std::string sql = query->Eof() ? InsertKeyRow : UpdateKeyRow;
            if (!ExecuteSQL(sql, {{"KJYWRID", id},
                                  {"CAPSD", EncryptInstallSecret(FPassWord)},
                                  {"CAXLH", GetCANumber()}})) {
                StoreError("更新上海CA信息表失败。");
                return -1;
            }
            return 0;
        });
    });
}

int32_t TSHCAManager::ResetPassWord(std::string_view oldPin, std::string_view newPin) {
    return RunGuarded(nullptr, "TSHCAManager.ResetPassWord", [&]() -> int32_t {
        const int32_t id = GlobalVarsKJYWRID();
        bool opened = false;
        auto query = OpenKeyRow(id, opened);
        if (!opened) return -1;
        return InPinTransaction(FErrorInfo.Get(), [&]() -> int32_t {
            if (query->Eof()) {
                StoreError("数据库里当前企业的CA密码不存在。");
                return -1;
            }
            if (StoredPin(query.Get()) != oldPin) {
                StoreError("旧密码和数据库中的不匹配。");
                return -1;
            }
            if (VeryPassWord(newPin) != 0) {
                StoreError("新密码CA校验不通过。");
                return -1;
            }
            if (!ExecuteSQL(UpdateKeyPin,
                            {{"CAPSD", EncryptInstallSecret(newPin)}, {"KJYWRID", id}})) {
                StoreError("更新上海CA信息表失败!");
                return -1;
            }
            FPassWord = newPin;
            return 0;
        });
    });
}

std::string TSHCAManager::KeyMaterial() const {
    return TCompanionExchange::SetParamValue("", "UserPIN", FPassWord);
}

bool TSHCAManager::RunCommand(int32_t command, std::string_view init, std::string_view input,
                              std::string& output) {
    TCompanionExchange exchange(TCompanionExchange::ClientFolder(), usbkey::CompanionProgramName);
    if (exchange.Execute(command, init, input, output)) return true;
    // No answer from the vendor's side at all: as good as no driver.
    if (exchange.LastRunCode() == rfMissing) FLastCode = NoDriverCode;
    const std::string message = TCompanionExchange::GetParamValue(output, "ResultMsgStr");
    if (!message.empty()) {
        DebugLogError(message);
        StoreError(message);
    }
    return false;
}

int32_t TSHCAManager::VeryPassWord(std::string_view pin) {
    return RunGuarded(FErrorInfo.Get(), "TSHCAManager.VeryPassWord", [&]() -> int32_t {
        // Without keys there is no PIN to check: registration and the PIN reset go on.
        if (!FUseCA) return 0;
        FPassWord = pin;
        FLastCode = usbkey::StatusOk;
        std::string output;
        if (RunCommand(TCompanionExchange::CmdVerifyPin, KeyMaterial(), "", output)) return 0;
        if (FLastCode != NoDriverCode) {
            // The vendor writes its unsigned codes either way; the low 32 bits are the code.
            const std::string code = TCompanionExchange::GetParamValue(output, "LastCode");
            FLastCode = static_cast<int32_t>(
                static_cast<uint32_t>(rtl::StrToInt64Def(rtl::Trim(code), -1)));
        }
        if (FLastCode == NoDriverCode ||
            TCompanionExchange::GetParamValue(output, "ResultMsgStr").empty())
            FailWithLastCodeMessage();
        return -1;
    });
}

std::string TSHCAManager::GetCANumber() {
    return RunGuardedAs<std::string>(nullptr, "TSHCAManager.GetCANumber", "", [&] {
        if (!FUseCA) return SysConfig()->GetFakeCANumber();
        std::string output;
        if (!RunCommand(TCompanionExchange::CmdCertNumber, KeyMaterial(), "", output))
            return std::string();
        return TCompanionExchange::GetParamValue(output, "CAXLH");
    });
}

bool TSHCAManager::Encrypt(const std::string& source, const std::string& target) {
    return RunGuardedAs<bool>(nullptr, "TSHCAManager.Encrypt", false, [&] {
        std::string init =
            TCompanionExchange::SetParamValue("", "RevenueEncCertFile", GetRevenueEncCertFile());
        init = TCompanionExchange::SetParamValue(init, "UserPIN", FPassWord);
        std::string input = TCompanionExchange::SetParamValue("", "SourceFile", source);
        input = TCompanionExchange::SetParamValue(input, "TargetFile", target);
        std::string output;
        return RunCommand(TCompanionExchange::CmdEncrypt, init, input, output);
    });
}

std::string TSHCAManager::GetOverDate() {
    return RunGuardedAs<std::string>(nullptr, "TSHCAManager.GetOverDate", "", [&] {
        if (!FUseCA || GetGlobalVars()->GetKjywrInfo()->GetSBMS() != 1) return std::string();
        std::string output;
        if (!RunCommand(TCompanionExchange::CmdExpiry, KeyMaterial(), "", output))
            return std::string();
        std::string date = TCompanionExchange::GetParamValue(output, "CADate");
        if (!date.empty()) date.pop_back();
        return date;
    });
}

bool TSHCAManager::IsOverDate() {
    if (!FUseCA) return false;
    try {
        if (GetGlobalVars()->GetKjywrInfo()->GetSBMS() == 0) return true;
        const std::string date = GetOverDate();
        const auto part = [&](size_t from, size_t length) {
            return from < date.size() ? rtl::StrToIntDef(date.substr(from, length), 0) : 0;
        };
        const std::array<int, 6> fields = {part(0, 4), part(4, 2),  part(6, 2),
                                           part(8, 2), part(10, 2), part(12, 2)};
        if (fields == std::array<int, 6>{}) return false;
        const rtl::TDateTime end =
            rtl::EncodeDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
        return end < rtl::Now();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TSHCAManager.IsOverDate]") + e.what());
        GetUIService()->ShowMessage("证书过期提醒出错。", "", svclib::mkError);
    }
    return false;
}

std::string TSHCAManager::GetRevenueEncCertFile() {
    return RunGuardedAs<std::string>(nullptr, "TSHCAManager.GetRevenueEncCertFile", "", [&] {
        const int32_t id = GlobalVarsKJYWRID();
        const bool newRule = GetCodeDictService()->HasNewConfig();
        const char* kind = newRule ? NewRuleKind : OldRuleKind;
        bool opened = false;
        auto query = OpenQuery(newRule ? SelectNewRule : SelectOldRule,
                               {{"LXID", kind}, {"ID", id}}, opened);
        const fs::path file = RevenueCertFile();
        if (!opened) {
            DebugLogError(
                rtl::Format("查询企业[%d]的[%s]类型信息出错，请检查！", {id, OldRuleKind}));
            return std::string();
        }
        if (query->Eof()) {
            if (KeyFileExists(file)) return file.string();
            DebugLogError(rtl::Format("企业[%d]的[%s]类型信息不存在，请检查！", {id, kind}));
            return std::string();
        }
        const std::string text = query->GetRecord()->Field(0)->AsString();
        fs::create_directories(file.parent_path());
        SaveStringToFile(CertificateOfRule(text, newRule), file.string());
        return file.string();
    });
}

bool TSHCAManager::RuleSetHasCertificate() {
    return RunGuardedAs<bool>(nullptr, "PZB_CAExist", false, [&] {
        const int32_t id = GlobalVarsKJYWRID();
        const bool newRule = GetCodeDictService()->HasNewConfig();
        const char* kind = newRule ? NewRuleKind : OldRuleKind;
        bool opened = false;
        auto query = OpenQuery(newRule ? SelectNewRule : SelectOldRuleRow,
                               {{"LXID", kind}, {"ID", id}}, opened);
        if (!opened) {
            DebugLogError(
                rtl::Format("PZB_CAExist 查询企业[%d]的[%s]类型信息出错，请检查！", {id, kind}));
            return false;
        }
        return !query->Eof() || KeyFileExists(RevenueCertFile());
    });
}

bool TSHCAManager::GetSHCARember() {
    return RunGuardedAs<bool>(nullptr, "TSHCAManager.GetSHCARember", false, [&] {
        auto agent = GetGlobalVars()->GetKjywrInfo();
        auto config = GetGlobalVars()->GetUserConfig();
        const std::string byId =
            config->ReadValue("SysConfig", "SHCARember" + rtl::IntToStr(agent->GetKJYWRID()), "9");
        if (byId != "9") return byId == "1";
        return config->ReadValue("SysConfig", "SHCARember" + agent->GetDZBSZH(), "0") == "1";
    });
}

bool TSHCAManager::GetDebugModel() {
    return RunGuardedAs<bool>(nullptr, "TSHCAManager.GetDebugModel", false, [&] {
        const fs::path file =
            fs::path(GetGlobalVars()->GetDUDIAppInfo()->GetUserDataPath()) / "Test.ini";
        const rtl::TIniFile ini(file);
        return rtl::LowerCase(ini.ReadString("CAFuncs", "Encrypt", "true")) != "true";
    });
}

bool TSHCAManager::IdentifyVerify(IKjywrInfo* agent, svclib::IProgressView* progress) {
    return RunGuardedAs<bool>(FErrorInfo.Get(), "TSHCAManager.IdentifyVerify", false, [&] {
        FIdentityVerified = false;
        if (!SysConfig()->GetNeedIdentityVerify()) {
            FIdentityVerified = true;
            return true;
        }
        if (!agent) throw rtl::Exception("参数传入异常。");
        auto net = GetGlobalVars()->GetNetManagerJson();
        auto info = net->NewNetInfo("J043");
        if (!info) {
            FErrorInfo->Assign(net->GetErrorInfo().Get());
            return false;
        }
        nlohmann::json request = {{"nsrsbh", agent->GetKJYWRBM()},
                                  {"dzbszhh", agent->GetDZBSZH()},
                                  {"caxlh", GetCANumber()}};
        info->SetRequestText(request.dump());
        int32_t posted = -1;
        {
            TProgressScope shown(progress, "正在进行身份验证，请稍候...");
            posted = net->HttpPost(info.Get());
        }
        if (posted == -1) {
            FErrorInfo->Assign(net->GetErrorInfo().Get());
            return false;
        }
        const auto answer = rtl::ParseOutsideJson<nlohmann::json>(info->GetResponseText());
        const bool ok = answer.is_object() && answer.value("type", "") == "SUCCESS";
        FIdentityVerified = ok;
        if (ok) FVerifiedCANumber = GetCANumber();
        return ok;
    });
}

void TSHCAManager::FailWithLastCodeMessage() { StoreError(LastCodeMessage(FLastCode)); }

bool TSHCAManager::CAVerify(IKjywrInfo* agent, svclib::IProgressView* progress) {
    return RunGuardedAs<bool>(FErrorInfo.Get(), "TSHCAManager.CAVerify", false, [&] {
        if (!FUseCA || !SysConfig()->GetNeedCheckCA()) return true;
        if (!RuleSetHasCertificate()) {
            StoreError("请在申报设置信息获取中获取最新规则文件。");
            return false;
        }
        if (!FViewer) {
            StoreError("系统错误，CA校验未初始化，请联系服务提供商。");
            DebugLogError("TSHCAManager.CAVerify FViewer = nil，提示：" +
                          FErrorInfo->GetErrorMsg());
            return false;
        }
        std::string pin;
        if (GetSHCARember()) {
            bool opened = false;
            auto query = OpenKeyRow(GlobalVarsKJYWRID(), opened);
            if (opened && !query->Eof()) pin = StoredPin(query.Get());
        }
        if (FViewer->ShowViewer(agent, pin) == -1) {
            FErrorInfo->Clear();
            return false;
        }
        int32_t verified = -1;
        {
            TProgressScope shown(progress, "正在进行CA校验，请稍后...");
            verified = VeryPassWord(pin);
        }
        if (verified != 0) {
            FailWithLastCodeMessage();
            return false;
        }
        return SavePassWord() == 0;
    });
}

int32_t TSHCAManager::SecurityCheck(IKjywrInfo* agent, svclib::IProgressView* progress) {
    return RunGuarded(FErrorInfo.Get(), "TSHCAManager.SecurityCheck", [&]() -> int32_t {
        if (!agent) {
            DebugLogError("TSHCAManager.SecurityCheck AKJYWR = nil，提示：" +
                          FErrorInfo->GetErrorMsg());
            StoreError("参数传入异常。");
            return -1;
        }
        TAgentScope current(agent);
        if (!CAVerify(agent, progress)) return -1;
        SavePassWord();
        return IdentifyVerify(agent, progress) ? 0 : 1;
    });
}

int32_t TSHCAManager::SecurityCheckWhenRegiste(IKjywrInfo* agent, std::string_view pin,
                                               svclib::IProgressView* progress) {
    return RunGuarded(FErrorInfo.Get(), "TSHCAManager.SecurityCheckWhenRegiste", [&]() -> int32_t {
        if (!agent || pin.empty()) {
            StoreError("参数异常。");
            // The PIN itself is never written to the log.
            DebugLogError(
                rtl::Format("TSHCAManager.SecurityCheckWhenRegiste "
                            "AKJYWR为空【%s】或APrivateKey【%s】，提示：%s",
                            {agent ? "False" : "True", pin.empty() ? "" : "******",
                             FErrorInfo->GetErrorMsg()}));
            return -1;
        }
        TAgentScope current(agent);
        TProgressScope shown(progress, "正在校验CA密码，请稍候...");
        const int32_t verified = VeryPassWord(pin);
        if (verified != 0) {
            FailWithLastCodeMessage();
            return verified;
        }
        return IdentifyVerify(GetGlobalVars()->GetKjywrInfo().Get(), progress) ? 0 : 1;
    });
}

// --- registration

ULV_SERVICE_CLASS(TSHCAManager);

namespace {

void SHCAManagerInit() { RegisterServiceClass(ISHCAManager::IID, &TSHCAManager_Class); }
void SHCAManagerFinal() { UnRegisterServiceClass(ISHCAManager::IID); }

const TUnitRegistration SHCAManagerRegistration(SHCAManagerInit, SHCAManagerFinal);

}  // namespace

}  // namespace framework
