/*
 * Stands in for everything the registration routes and pages ask of their surroundings. A test
 * sets the answer fields of TFakeRegisteEnv, drives a route or page, and then compares the
 * recorded strings, requests and messages with what it expects. The environment hands out the
 * other two fakes: a fresh TRequest for every registration, kept in LastRequest, and one
 * TFakeOperators in Ops. A request must have been created before RegisteCompany is called, because
 * the answer is built from LastRequest. The defaults describe a run in which everything succeeds,
 * so a test changes just the answers it is about.
 */
#pragma once

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/config/f_KjywrInfoImpl.h"
#include "framework/f_CommonIntf.h"
#include "shellview/registration/RegisteEnv.h"

// A recording world for the registration views: configuration and host answers are fields, the
// calls land in `Calls` in order, messages in `Messages`.
namespace shellview::registration::testenv {

// Plain storage for what a route fills in. Verify accepts every request and leaves its string
// argument alone, so a refusal seen in a test comes from the route's own checks or from the
// environment, not from here.
class TRequest : public rtl::TInterfacedObject<admincore::IDKDJRegisteInfo> {
public:
    std::string GetKJYWRBM() override { return KJYWRBM; }
    std::string GetKJYWRMC() override { return KJYWRMC; }
    std::string GetPassWord() override { return PassWord; }
    uint8_t GetSBMS() override { return SBMS; }
    uint8_t GetRegisteType() override { return RegisteType; }
    std::string GetLoginParam() override { return LoginParam; }
    void SetKJYWRBM(std::string_view v) override { KJYWRBM = v; }
    void SetKJYWRMC(std::string_view v) override { KJYWRMC = v; }
    void SetPassWord(std::string_view v) override { PassWord = v; }
    void SetSBMS(uint8_t v) override { SBMS = v; }
    void SetRegisteType(uint8_t v) override { RegisteType = v; }
    void SetLoginParam(std::string_view v) override { LoginParam = v; }
    // Does nothing, so values written before a Clear stay readable in the test.
    void Clear() override {}
    bool Verify(std::string&) override { return true; }
    // Public, so a test reads the values through LastRequest exactly as the route set them, blanks
    // included.
    std::string KJYWRBM, KJYWRMC, PassWord, LoginParam;
    // SBMS starts at 1, so a 0 found by a test was written by the route. RegisteType starts at 0,
    // so the same holds for a 2.
    uint8_t SBMS = 1, RegisteType = 0;
};

// The operator: fields kept, refusals scripted.
class TFakeOperators : public framework::TBusinessObjectImpl<admincore::ICZYManager> {
public:
    std::string GetXM() override { return XM; }
    std::string GetSJ() override { return SJ; }
    std::string GetGDDH() override { return GDDH; }
    std::string GetGW() override { return GW; }
    std::string GetLXDZ() override { return LXDZ; }
    // Stays empty even after SavePassword; the saved text is found in Password.
    std::string GetMM() override { return {}; }
    bool GetSFQY() override { return SFQY; }
    void SetXM(std::string_view v) override { XM = v; }
    void SetSJ(std::string_view v) override { SJ = v; }
    void SetGDDH(std::string_view v) override { GDDH = v; }
    void SetGW(std::string_view v) override { GW = v; }
    void SetLXDZ(std::string_view v) override { LXDZ = v; }
    void SetSFQY(bool v) override { SFQY = v; }
    bool GetSFJZMM() override { return false; }
    void SetSFJZMM(bool) override {}
    std::string GetRememberedPassword() override { return {}; }
    void SetRememberedPassword(std::string_view) override {}
    int32_t GetGXBZ() override { return GXBZ; }
    rtl::TDateTime GetGXSJ() override { return 0; }
    void SetGXBZ(int32_t v) override { GXBZ = v; }
    void SetGXSJ(rtl::TDateTime) override {}
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return Error; }
    std::string GetGWCodeList() override { return {}; }
    std::string GetGWCode(std::string_view) override { return {}; }
    // One name per line, separated by CR LF with none after the last, so splitting on the pair
    // gives three entries.
    std::string GetGWNameList() override { return "办税人员\r\n财务负责人\r\n法定代表人"; }
    // The password is stored before the answer is chosen, so Password holds the attempted value
    // even when Refuse makes the call return -1.
    int32_t SavePassword(std::string_view p) override {
        Calls.push_back("SavePassword");
        Password = p;
        return Answer("SavePassword");
    }
    // The text is not looked at. Whether the rule is met depends on Refuse alone, so a test can
    // have any password turned down.
    int32_t CheckPasswordRule(std::string_view) override {
        Calls.push_back("CheckPasswordRule");
        return Answer("CheckPasswordRule");
    }
    int32_t SaveUserInfo() override {
        Calls.push_back("SaveUserInfo");
        return Answer("SaveUserInfo");
    }
    // Scripted through VerifyField instead of Refuse: a non-empty value is handed back as the
    // field at fault together with -1. An empty one gives 0 and also empties the caller's string.
    // Error is not touched here.
    int32_t VerifyUserInfo(std::string& field) override {
        Calls.push_back("VerifyUserInfo");
        field = VerifyField;
        return VerifyField.empty() ? 0 : -1;
    }
    int32_t CheckPassword(std::string_view) override { return 0; }
    std::string GetWYSBH() override { return {}; }
    void SetWYSBH(std::string_view) override {}
    std::string GetYHM() override { return {}; }
    void SetYHM(std::string_view) override {}
    ULV_PROPERTIES(TFakeOperators, framework::TBusinessObjectImpl<admincore::ICZYManager>) {}

    // The operation that answers -1 with ErrorText.
    int32_t Answer(const std::string& name) {
        // One operation at a time can be refused, by its exact method name. With Refuse =
        // "SaveUserInfo", SavePassword still answers 0. The empty default matches none of the
        // names passed in.
        if (name != Refuse) return 0;
        // The text must be in place before -1 is returned, since the caller fetches it afterwards
        // through GetLastError. A later success does not reset it.
        Error->SetError(1, ErrorText);
        return -1;
    }
    std::string XM, SJ, GDDH, GW, LXDZ, Password, VerifyField, Refuse, ErrorText;
    bool SFQY = false;
    int32_t GXBZ = 0;
    // Separate from the environment's Calls, so the order between an operator call and a host call
    // cannot be read from the two lists.
    std::vector<std::string> Calls;
    // Created with the fake and kept for its lifetime; GetLastError hands out this same object
    // each time.
    rtl::Ref<framework::IErrorInfo> Error = framework::CreateErrorInfo();
};

// Each recorded entry is the method name, a space where arguments follow, and the arguments joined
// by commas. Tests compare whole strings and whole lists, so a changed format or an additional
// Call breaks their expectations.
class TFakeRegisteEnv : public IRegisteEnv {
public:
    // --- configuration
    bool IsLogInByMorvel() override { return LogInByMorvel; }
    bool IsRegCheckSBMM() override { return RegCheckSBMM; }
    bool SFQYZDBF() override { return ZDBF; }
    int32_t ZCMS() override { return Zcms; }
    bool CheckZFGJJSX() override { return ShowFund; }
    void WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override {
        // Section and key are joined by a slash: section "SysConfig" with key "SHCARember3" is
        // found under "SysConfig/SHCARember3". A second write to the same pair replaces the value.
        Config[std::string(section) + "/" + std::string(key)] = value;
        // The value is left out of the entry; a test that cares about it reads Config.
        Call("WriteUserConfig " + std::string(section) + "/" + std::string(key));
    }
    // --- host
    std::string RegionCode() override { return Region; }
    std::vector<std::string> HostCodeList() override { return HostCodes; }
    std::string CurrentSystemCode() override { return SystemCode; }
    std::string SubAppName(std::string_view) override { return "明税通"; }
    void ShowNetConfig() override { Call("ShowNetConfig"); }
    void CloseSplash() override { Call("CloseSplash"); }
    std::string ImagesPath() override { return Images; }
    void CheckUpgrade() override { Call("CheckUpgrade"); }
    void SetCryptType(std::string_view type) override { Call("SetCryptType " + std::string(type)); }
    std::string HostVersion() override { return Version; }
    // The parameter string is copied and handed back unchanged. The call is recorded whether or
    // not BackupAccepted lets it succeed.
    bool SetAutoDBSaveRestoreEx(std::string& params) override {
        BackupParams = params;
        Call("SetAutoDBSaveRestoreEx");
        return BackupAccepted;
    }
    // Succeeds even when PortalUser is empty, so "no portal user yet" is expressed by an empty
    // User and not by false. The clerk's other fields are left as they came.
    bool GetBsyUser(TPortalClerk& clerk) override {
        clerk.User = PortalUser;
        return true;
    }
    int32_t UpdateBsyUser(const std::string& user, const std::string& mobile,
                          const std::string& name, const std::string& address,
                          const std::string& params) override {
        // Empty arguments keep their commas, so the position of each value in the entry is fixed.
        Call("UpdateBsyUser " + user + "," + mobile + "," + name + "," + address + "," + params);
        return 0;
    }
    int32_t AddBsyUser(const std::string& mobile, const std::string& name,
                       const std::string& address, const std::string& kjywrid, std::string& user,
                       const std::string& params) override {
        Call("AddBsyUser " + mobile + "," + name + "," + address + "," + kjywrid + "," + params);
        // Thrown after the call is recorded and before user is assigned: the test sees the
        // attempt, and the caller's user keeps its old value.
        if (AddRaises) throw std::runtime_error("门户不可用");
        // Assigned even when AddAnswer is set to a failure, so the return value is what tells the
        // two apart.
        user = "u1";
        return AddAnswer;
    }
    std::string BackupFolder() override { return "/opt/ulvkhd/Data/Backup"; }
    // --- company manager
    rtl::Ref<admincore::IDKDJRegisteInfo> NewRegisteInfo() override {
        LastRequest = rtl::MakeRef<TRequest>();
        return LastRequest;
    }
    // The argument is ignored and LastRequest is read instead, so NewRegisteInfo has to come
    // first; before that LastRequest is null. A refusal is a null company, recorded like a
    // success.
    rtl::Ref<framework::IKjywrInfo> RegisteCompany(admincore::IDKDJRegisteInfo*) override {
        Call("RegisteCompany");
        if (!RegisteSucceeds) return nullptr;
        auto company = rtl::MakeRef<framework::TKjywrInfo>();
        // The same id that CurrentKJYWRID answers. It turns up in configuration keys such as
        // "NetTaxSystemUserName/3".
        company->SetKJYWRID(3);
        // A route that registers without a number still needs a company that has one, so an empty
        // request number yields this fixed one.
        company->SetKJYWRBM(LastRequest->KJYWRBM.empty() ? "91330100MA2B3C4D5E"
                                                         : LastRequest->KJYWRBM);
        // Fixed, whatever name was requested; the requested name is checked through LastRequest.
        company->SetKJYWRMC("杭州明远科技有限公司");
        return company;
    }
    bool Login(framework::IKjywrInfo*) override {
        Call("Login");
        return LoginSucceeds;
    }
    // One text serves both a refused registration and a failed login, so a test sets it anew
    // before the step it wants to see fail.
    std::string CompanyError() override { return CompanyErrorText; }
    void MakeCurrent(framework::IKjywrInfo* company) override {
        Call("MakeCurrent " + company->GetKJYWRBM());
    }
    rtl::Ref<framework::IKjywrInfo> NewKjywrInfo() override {
        return rtl::MakeRef<framework::TKjywrInfo>(true);
    }
    int32_t CurrentKJYWRID() override { return 3; }
    bool HasSharedParam(std::string_view name) override { return Shared.count(std::string(name)); }
    void SetSharedParam(std::string_view name, std::string_view value) override {
        Shared[std::string(name)] = value;
        Call("SetSharedParam " + std::string(name));
    }
    // --- key
    int32_t SecurityCheckWhenRegiste(framework::IKjywrInfo* agent, std::string_view pin) override {
        // Records the number, the whole account and the tax registration number, in that order.
        // The PIN is not in the entry; it shows only in the result, 0 for an exact match with
        // RightPin and -1 otherwise.
        Call("SecurityCheckWhenRegiste " + agent->GetKJYWRBM() + "," + agent->GetDZBSZH() + "," +
             agent->GetSWDJZH());
        return pin == RightPin ? 0 : -1;
    }
    int32_t SaveKeyPassWord() override {
        Call("SaveKeyPassWord");
        return 0;
    }
    std::string KeyError() override { return "证书密码错误，请重新输入。"; }
    rtl::Ref<admincore::ICZYManager> Operators() override { return Ops; }
    // --- dictionaries
    TTaxInfoValues TaxInfo() override { return Tax; }
    // Empty text is refused, so a caller that wants its own message for an empty field has to test
    // for that first.
    bool IsDigitsAndLetters(std::string_view text) override {
        if (text.empty()) return false;
        // The cast in the test below is needed because bytes of Chinese text can be negative as
        // char, and std::isalnum is undefined for such values.
        for (char c : text)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        return true;
    }
    // Eleven digits starting with 1. The length is compared first, which keeps text[0] from being
    // read on an empty view.
    bool CheckMobile(std::string_view text) override {
        return text.size() == 11 && text[0] == '1' &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    }
    // --- dialogs
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    // The question lands in the same list as plain messages, in the order shown, so
    // Messages.back() may be a question or a folder caption.
    bool Confirm(std::string_view text) override {
        Messages.emplace_back(text);
        return ConfirmAnswer;
    }
    std::string SelectFolder(std::string_view caption, std::string_view) override {
        Messages.emplace_back(caption);
        return ChosenFolder;
    }
    void ClearClipboard() override { ++ClipboardClears; }
    // Traces have a list of their own, which keeps them out of the exact comparisons of Calls.
    void Enter(std::string_view name) override { Traces.push_back("> " + std::string(name)); }
    void Leave(std::string_view name) override { Traces.push_back("< " + std::string(name)); }
    void LogError(std::string_view text) override { Errors.emplace_back(text); }

    void Call(std::string text) { Calls.push_back(std::move(text)); }

    bool LogInByMorvel = false, RegCheckSBMM = false, ZDBF = true, ShowFund = true;
    int32_t Zcms = 0;
    std::string Region = "4403", SystemCode = "M9", Images, Version = "V3.0.200";
    std::vector<std::string> HostCodes;
    bool BackupAccepted = true, RegisteSucceeds = true, LoginSucceeds = true, ConfirmAnswer = true;
    bool AddRaises = false;
    int32_t AddAnswer = 0;
    std::string PortalUser, CompanyErrorText = "未下载到企业信息。", RightPin = "12345678";
    std::string ChosenFolder, BackupParams;
    TTaxInfoValues Tax{"深圳市", "125672.00", "10472.67", "2617.00", "20240701", "20250630"};
    rtl::Ref<TRequest> LastRequest;
    rtl::Ref<TFakeOperators> Ops = rtl::MakeRef<TFakeOperators>();
    std::map<std::string, std::string> Config, Shared;
    std::vector<std::string> Calls, Messages, Traces, Errors;
    int ClipboardClears = 0;
};

// The standard page's number typed twice.
template <class Page>
void TypeNumberTwice(Page* page, const char* number = "91310115MA1H7XQ25K") {
    // Both fields get the same text, so the comparison of number and confirmation holds and a test
    // can go on to what it is about.
    page->edtNSRSBH->setText(number);
    page->edtQRNSRSBH->setText(number);
}

}  // namespace shellview::registration::testenv
