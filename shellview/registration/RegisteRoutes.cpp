/*
 * Checks what the user typed, turns it into a registration request and carries the new company
 * through to the login. SaveInfo guards RunSave, which begins with RegisterOnly; a route supplies
 * CheckInput and FillRequest and may add steps in AfterRegistered and BeforeLogin. FLastFailure is
 * rewritten by each RegisterOnly call and tells RunSave whether the input or the company manager
 * stopped the registration. Length limits count the text as typed, while the requests carry
 * trimmed copies.
 */
#include "shellview/registration/RegisteRoutes.h"

#include <exception>

#include "rtl/Text.h"

namespace shellview::registration {

namespace {

TCheckResult Fail(const char* message, TRegField field) { return TCheckFailure{message, field}; }

// Empty after trimming, or still showing its placeholder.
bool Blank(const std::string& text, const char* placeholder = nullptr) {
    // The placeholder is compared with the untrimmed text, so only an exact match counts as empty.
    return rtl::Trim(text).empty() || (placeholder && text == placeholder);
}

}  // namespace

std::string DeriveNumberFromAccount(std::string_view account) {
    const size_t dash = account.find('-');
    // "3101-02" gives "3101", "3101" stays whole, and an account starting with the dash gives an
    // empty number.
    return std::string(dash == std::string_view::npos ? account : account.substr(0, dash));
}

// Values other than 0, 1 and 2 leave both panels visible and media unselected, as 0 does on a host
// other than "M7". 1 hides the media panel on every host; 2 selects media and hides the net panel.
TModeChoice ModeForZCMS(int32_t zcms, std::string_view systemCode) {
    TModeChoice m;
    switch (zcms) {
        case 0:
            m.HideMediaPanel = systemCode == "M7";
            break;
        case 1:
            m.HideMediaPanel = true;
            break;
        case 2:
            m.Media = true;
            m.HideNetPanel = true;
            break;
        default:
            break;
    }
    return m;
}

TCheckResult TRegisteRoute::CheckNumber(const std::string& number, const char* placeholder) {
    // Emptiness goes first so that a placeholder left in the field is reported as a missing
    // number, not as a wrong format.
    if (Blank(number, placeholder)) return Fail(TextNumberEmpty, TRegField::Number);
    if (!FEnv.IsDigitsAndLetters(rtl::Trim(number)))
        return Fail(TextNumberFormat, TRegField::Number);
    // Counts the blanks too: 20 digits and one trailing blank make 21 bytes and are refused,
    // although the trimmed number would fit.
    if (rtl::GbkLength(number) > MaxNumberBytes) return Fail(TextNumberLength, TRegField::Number);
    return std::nullopt;
}

TCheckResult TRegisteRoute::CheckName(const std::string& name) {
    // GBK takes two bytes for a Chinese character, so 100 of them reach the limit. Length is
    // tested before emptiness: 201 blanks are reported as too long.
    if (rtl::GbkLength(name) > MaxNameBytes) return Fail(TextNameLength, TRegField::Name);
    if (Blank(name)) return Fail(TextNameEmpty, TRegField::Name);
    return std::nullopt;
}

bool TRegisteRoute::SaveInfo(const TRegisteInput& in) {
    TEnvTrace trace(FEnv, FClassName + ".SaveInfo");
    bool registered = false;
    try {
        // The flag goes by reference because a throw loses the return value. If a step after the
        // registration throws, the error is logged and the caller still gets true, so it won't
        // register the same company again.
        return RunSave(in, registered);
    } catch (const std::exception& e) {
        FEnv.LogError("[" + FClassName + ".SaveInfo]" + e.what());
    }
    return registered;
}

rtl::Ref<framework::IKjywrInfo> TRegisteRoute::RegisterOnly(const TRegisteInput& in) {
    // Assigned on every call, so a success also clears the failure of an earlier attempt.
    FLastFailure = CheckInput(in);
    if (FLastFailure) {
        FEnv.ShowMessage(FLastFailure->Message);
        return nullptr;
    }
    auto request = FEnv.NewRegisteInfo();
    FillRequest(*request, in);
    auto company = FEnv.RegisteCompany(request.Get());
    // FLastFailure stays empty here. An empty company with no failure therefore means that the
    // manager refused a request whose input had passed.
    if (!company) FEnv.ShowMessage(FEnv.CompanyError());
    return company;
}

bool TRegisteRoute::RunSave(const TRegisteInput& in, bool& registered) {
    auto company = RegisterOnly(in);
    if (!company) {
        // Only a refusal by the company manager leads to the upgrade check; a mistyped field does
        // not.
        if (!FLastFailure) FEnv.CheckUpgrade();
        return false;
    }
    // Must stand before the steps below: any of them may throw, and SaveInfo then returns this
    // flag.
    registered = true;
    FEnv.MakeCurrent(company.Get());
    AfterRegistered(*company, in);
    if (OnRegistered) OnRegistered(company);
    BeforeLogin(*company, in);
    if (!FEnv.Login(company.Get())) FEnv.ShowMessage(FEnv.CompanyError());
    return true;
}

// --- STD

TCheckResult TRegisteRouteSTD::CheckInput(const TRegisteInput& in) {
    if (auto failure = CheckNumber(in.Number)) return failure;
    // Both sides are trimmed, so a stray blank at either end is not a difference.
    if (rtl::Trim(in.Confirm) != rtl::Trim(in.Number))
        return Fail(TextConfirmDiffers, TRegField::Confirm);
    if (Media) return CheckName(in.Name);
    return std::nullopt;
}

void TRegisteRouteSTD::FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) {
    request.SetKJYWRBM(rtl::Trim(in.Number));
    request.SetKJYWRMC(rtl::Trim(in.Name));
    // Media registrations send 0, the others 1; only in media mode has CheckName run on the name.
    request.SetSBMS(Media ? 0 : 1);
    request.SetRegisteType(0);
}

// --- SBMM

TCheckResult TRegisteRouteSBMM::CheckInput(const TRegisteInput& in) {
    if (auto failure = CheckNumber(in.Number, SBMMNumberPlaceholder)) return failure;
    if (Blank(in.Password, SBMMPasswordPlaceholder))
        return Fail(TextSBMMEmpty, TRegField::Password);
    if (rtl::GbkLength(in.Password) > MaxNumberBytes)
        return Fail(TextSBMMLength, TRegField::Password);
    return std::nullopt;
}

void TRegisteRouteSBMM::FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) {
    request.SetKJYWRBM(rtl::Trim(in.Number));
    request.SetPassWord(rtl::Trim(in.Password));
    request.SetSBMS(1);
    request.SetRegisteType(0);
}

// --- SH

TCheckResult TRegisteRouteSH::CheckInput(const TRegisteInput& in) {
    if (Route == TSHRoute::Cert) {
        if (Blank(in.Account)) return Fail(TextAccountEmpty, TRegField::Account);
        // The Cert checks work on the number taken from the account, not on the Number field: "
        // 3101-02 " is trimmed, cut at the dash and checked as "3101". What follows the dash
        // doesn't count towards the 20 bytes.
        const std::string number = DeriveNumberFromAccount(rtl::Trim(in.Account));
        // The number field may be disabled here: the focus request then does nothing.
        if (!FEnv.IsDigitsAndLetters(number)) return Fail(TextAccountFormat, TRegField::Number);
        if (rtl::GbkLength(number) > MaxNumberBytes)
            return Fail(TextAccountLength, TRegField::Number);
        if (Blank(in.Password)) return Fail(TextPrivateKeyEmpty, TRegField::PrivateKey);
        // A temporary record that carries the number and account to the key check; it is not the
        // company being registered.
        auto agent = FEnv.NewKjywrInfo();
        agent->SetKJYWRBM(number);
        agent->SetDZBSZH(rtl::Trim(in.Account));
        agent->SetSWDJZH(number);
        // Comes last because it leaves the field texts and calls the key manager, so the cheaper
        // checks have all passed by then. Anything but 0 is a failure, whose text comes from
        // KeyError; no field is named for the focus.
        if (FEnv.SecurityCheckWhenRegiste(agent.Get(), rtl::Trim(in.Password)) != 0) {
            TCheckFailure failure{FEnv.KeyError(), TRegField::None};
            return failure;
        }
        return std::nullopt;
    }
    if (auto failure = CheckNumber(in.Number)) return failure;
    if (rtl::Trim(in.Confirm) != rtl::Trim(in.Number))
        return Fail(TextConfirmDiffers, TRegField::Confirm);
    if (Route == TSHRoute::Media) {
        if (auto failure = CheckName(in.Name)) return failure;
    }
    const std::string number = rtl::Trim(in.Number);
    // "12345678901234W" has 15 characters and is refused; the same 14 digits without the letter
    // pass. The size test comes first and keeps index 14 in range. Cert has returned before this
    // point.
    if (number.size() == 15 && (number[14] == 'W' || number[14] == 'w'))
        return Fail(TextForeignProject, TRegField::Number);
    return std::nullopt;
}

void TRegisteRouteSH::FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) {
    request.SetKJYWRBM(rtl::Trim(in.Number));
    request.SetKJYWRMC(rtl::Trim(in.Name));
    // The key's PIN stays with the key manager, which keeps it encrypted: the request never
    // carries it.
    request.SetSBMS(Route == TSHRoute::Media ? 0 : 1);
    request.SetRegisteType(0);
    request.SetLoginParam(rtl::Trim(in.Account));
}

// Works on the company passed in, not on the current one, so that RunRouteSteps can call it for a
// company that was never made current. The type is set in the platform and also stored under the
// company's number.
void TRegisteRouteSH::AfterRegistered(framework::IKjywrInfo& company, const TRegisteInput&) {
    const char* type = Route == TSHRoute::SBMM ? "0006" : "0013";
    FEnv.SetCryptType(type);
    FEnv.WriteUserConfig(company.GetKJYWRBM(), "cryptType", type);
    if (Route == TSHRoute::Cert) FEnv.SaveKeyPassWord();
    // The key is built per company: id 12 gives "SHCARember12". Its spelling is part of the stored
    // setting, so changing it would lose the values already written.
    FEnv.WriteUserConfig("SysConfig", "SHCARember" + std::to_string(company.GetKJYWRID()), "1");
}

void TRegisteRouteSH::BeforeLogin(framework::IKjywrInfo& company, const TRegisteInput&) {
    // A value already present is kept, so a further registration doesn't replace the first one's
    // number.
    if (!FEnv.HasSharedParam("System_Logined"))
        FEnv.SetSharedParam("System_Logined", company.GetKJYWRBM());
}

// --- ZJ

TCheckResult TRegisteRouteZJ::CheckInput(const TRegisteInput& in) {
    if (Blank(in.UserName, ZJUserPlaceholder)) return Fail(TextZJUserEmpty, TRegField::UserName);
    if (rtl::GbkLength(in.UserName) > MaxZJBytes)
        return Fail(TextZJUserLength, TRegField::UserName);
    if (Blank(in.Password, ZJPasswordPlaceholder))
        return Fail(TextZJPasswordEmpty, TRegField::Password);
    if (rtl::GbkLength(in.Password) > MaxZJBytes)
        return Fail(TextZJPasswordLength, TRegField::Password);
    return std::nullopt;
}

void TRegisteRouteZJ::FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) {
    request.SetPassWord(rtl::Trim(in.Password));
    request.SetSBMS(1);
    // ZJ sends type 2 where the other routes send 0, and sets no number: the user name in the
    // login parameter takes its place.
    request.SetRegisteType(2);
    request.SetLoginParam(rtl::Trim(in.UserName));
}

// RunRouteSteps doesn't reach this step. The request got the trimmed name, so the two can differ
// by their outer blanks.
void TRegisteRouteZJ::BeforeLogin(framework::IKjywrInfo& company, const TRegisteInput& in) {
    // The name as typed, blanks included.
    FEnv.WriteUserConfig("NetTaxSystemUserName", std::to_string(company.GetKJYWRID()), in.UserName);
}

}  // namespace shellview::registration
