/*
 * Turns what is typed on the clerk, password and backup pages into calls on IRegisteEnv, and
 * shapes the tax values for display. Each SaveInfo runs its body through GuardedSave, so a
 * std::exception ends as a log entry and a bool answer instead of reaching the caller. The clerk
 * and password rules also set Focus, which a caller reads after a refusal to find the field at
 * fault; None means no single field is to blame. The backup rules compare host versions first,
 * because older hosts are not given the settings.
 */
#include "shellview/registration/DetailRules.h"

#include <cctype>
#include <exception>
#include <vector>

#include "rtl/Text.h"

namespace shellview::registration {

namespace {

// Runs a page's save with its traces; an exception is logged and answers `onThrow`.
template <class F>
bool GuardedSave(IRegisteEnv& env, const char* name, F&& body, const bool& onThrow) {
    // Built before the try, so the leave trace comes after a caught error has been logged.
    TEnvTrace trace(env, std::string(name) + ".SaveInfo");
    try {
        return body();
    } catch (const std::exception& e) {
        env.LogError(std::string("[") + name + ".SaveInfo]" + e.what());
    }
    // onThrow is a reference read only here, after the body has run, so it shows what the body
    // wrote before it threw. The backup save depends on that.
    return onThrow;
}

// Only digits and dots count, so "V3.0.181" gives 3, 0, 181. A current of -1 means that no digit
// has been seen since the last dot; such a part is stored as 0.
std::vector<int64_t> VersionNumbers(std::string_view text) {
    std::vector<int64_t> parts;
    int64_t current = -1;
    for (char ch : text) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            current = (current < 0 ? 0 : current) * 10 + (ch - '0');
            // Capped after each digit, so the next multiplication by ten cannot overflow. Two
            // parts above the cap compare as equal.
            if (current > 1'000'000'000) current = 1'000'000'000;
        } else if (ch == '.') {
            parts.push_back(current < 0 ? 0 : current);
            current = -1;
        }
    }
    // A trailing dot still adds a part ("V3." gives 3, 0), while a text with neither digit nor dot
    // gives an empty list.
    if (current >= 0 || !parts.empty()) parts.push_back(current < 0 ? 0 : current);
    return parts;
}

}  // namespace

std::string FormatValidity(std::string_view text) {
    std::string digits;
    for (char ch : text)
        if (std::isdigit(static_cast<unsigned char>(ch)))
            digits += ch;
        else if (ch != '-' && ch != '/' && ch != ' ' && ch != ':')
            return std::string(text);
    // Too few digits to cut by position: "2024-3-5" has six and comes back unchanged.
    if (digits.size() < 8) return std::string(text);
    // Digits after the eighth are dropped, so "2024/03/15 10:30" becomes "2024-03-15".
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

TTaxInfoShown TaxInfoShown(IRegisteEnv& env) {
    const TTaxInfoValues v = env.TaxInfo();
    TTaxInfoShown s;
    s.RegionName = v.RegionName;
    s.AnnualWage = v.AnnualWage;
    s.MonthlyWage = v.MonthlyWage;
    s.ShowFundLimit = env.CheckZFGJJSX();
    // Left empty when the limit is hidden, so the text and the flag agree.
    if (s.ShowFundLimit) s.FundLimit = v.FundLimit;
    s.ValidFrom = FormatValidity(v.ValidFrom);
    // "99999999" leaves ValidTo without a value. An empty source text is different: it gives a set
    // value holding an empty text.
    if (v.ValidTo != "99999999") s.ValidTo = FormatValidity(v.ValidTo);
    return s;
}

// Compares part by part as numbers: "V3.0.99" sorts before "V3.0.181" because 99 < 181, where a
// plain text comparison would say the opposite.
int CompareHostVersion(std::string_view a, std::string_view b) {
    // Settled before parsing, since an empty text has no parts and would otherwise equal "V0".
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const auto x = VersionNumbers(a), y = VersionNumbers(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const int64_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

// --- tax clerk

std::string TTaxorCollectRules::PostNames() { return FEnv.Operators()->GetGWNameList(); }

// The constant false lets a check show its text, mark the field and refuse in one return
// statement.
bool TTaxorCollectRules::Fail(const char* text, TClerkField field) {
    FEnv.ShowMessage(text);
    Focus = field;
    return false;
}

bool TTaxorCollectRules::CheckInput(const TClerkInput& in) {
    // Clears the field left by an earlier attempt. The checks below stop at the first failure, so
    // one message appears at a time.
    Focus = TClerkField::None;
    if (rtl::Trim(in.Name).empty()) return Fail(TextClerkNameEmpty, TClerkField::Name);
    const std::string mobile = rtl::Trim(in.Mobile);
    if (mobile.empty()) return Fail(TextClerkMobileEmpty, TClerkField::Mobile);
    if (!FEnv.CheckMobile(mobile)) return Fail(TextClerkMobileWrong, TClerkField::Mobile);
    if (rtl::Trim(in.Post).empty()) return Fail(TextClerkPostEmpty, TClerkField::Post);
    return true;
}

bool TTaxorCollectRules::SaveInfo(const TClerkInput& in) {
    return GuardedSave(
        FEnv, "TframeTaxorCollect", [&] { return RunSave(in); }, false);
}

// The operator is saved before the portal clerk is touched, so a refusal from the portal step
// leaves the operator's data already stored.
bool TTaxorCollectRules::RunSave(const TClerkInput& in) {
    if (!CheckInput(in)) return false;
    auto operators = FEnv.Operators();
    const std::string name = rtl::Trim(in.Name), mobile = rtl::Trim(in.Mobile),
                      address = rtl::Trim(in.Address);
    operators->SetXM(name);
    operators->SetSJ(mobile);
    operators->SetGDDH(rtl::Trim(in.Phone));
    operators->SetGW(rtl::Trim(in.Post));
    operators->SetLXDZ(address);
    // Set before SaveUserInfo so that the mark is part of what gets saved.
    operators->SetGXBZ(1);
    std::string field;
    if (operators->VerifyUserInfo(field) != 0) {
        // The manager names the refused field by its own code; "SJ", for example, moves the focus
        // to the mobile number. A code not listed here still shows the error but focuses nothing.
        Focus = field == "SJ"   ? TClerkField::Mobile
                : field == "XM" ? TClerkField::Name
                : field == "GW" ? TClerkField::Post
                                : TClerkField::None;
        FEnv.ShowMessage(operators->GetLastError()->GetErrorMsg());
        return false;
    }
    if (operators->SaveUserInfo() == -1) {
        FEnv.ShowMessage(operators->GetLastError()->GetErrorMsg());
        return false;
    }
    TPortalClerk clerk;
    FEnv.GetBsyUser(clerk);
    // An existing portal user is updated under its own name; only without one is a new user added.
    if (!clerk.User.empty()) {
        FEnv.UpdateBsyUser(clerk.User, mobile, name, address, "SyncType=2;VerifyMobile=2");
        return true;
    }
    // A nonzero result refuses the page, but an exception is only logged and the page still
    // succeeds. Without this inner try GuardedSave would answer false.
    try {
        std::string user;
        if (FEnv.AddBsyUser(mobile, name, address, std::to_string(FEnv.CurrentKJYWRID()), user,
                            "SyncType=2") != 0) {
            FEnv.ShowMessage(TextClerkAddFailed);
            return false;
        }
    } catch (const std::exception& e) {
        FEnv.LogError(std::string(TextClerkAddRaised) + e.what());
    }
    return true;
}

// --- login password

bool TPWDSetRules::SaveInfo(bool enabled, const std::string& password, const std::string& confirm) {
    return GuardedSave(
        FEnv, "TframePWDSet", [&] { return RunSave(enabled, password, confirm); }, false);
}

bool TPWDSetRules::RunSave(bool enabled, const std::string& password, const std::string& confirm) {
    Focus = TPasswordField::None;
    auto operators = FEnv.Operators();
    operators->SetSFQY(enabled);
    // Switching the password off needs no texts, so the checks below are skipped.
    if (!enabled) return true;
    if (rtl::Trim(password).empty()) {
        FEnv.ShowMessage(TextPasswordEmpty);
        Focus = TPasswordField::Password;
        return false;
    }
    // Compared as typed: a trailing blank makes them differ.
    if (confirm != password) {
        FEnv.ShowMessage(TextPasswordDiffers);
        Focus = TPasswordField::Confirm;
        return false;
    }
    // Both texts are equal here, so trimming either gives the same result: " ab1 " typed twice is
    // checked and stored as "ab1".
    const std::string chosen = rtl::Trim(confirm);
    // The order matters: the first -1 stops the chain, so a password that breaks the rule never
    // reaches SavePassword.
    if (operators->CheckPasswordRule(chosen) == -1 || operators->SavePassword(chosen) == -1 ||
        operators->SaveUserInfo() == -1) {
        FEnv.ShowMessage(operators->GetLastError()->GetErrorMsg());
        return false;
    }
    return true;
}

// --- backup

bool TDBBackupRules::DefaultBackupTip() {
    const std::string code = FEnv.RegionCode();
    // substr from 0 accepts short codes, so an empty code gives false and "33" alone gives true.
    // "3301" gives true, "3302" false.
    return code.substr(0, 2) == "33" && code.substr(0, 4) != "3302";
}

std::string TDBBackupRules::DefaultPath() { return FEnv.BackupFolder(); }

// With the default flags and count and the path "D:/bak" this gives
// "Enable=1;HintWhenBak=0;BackupPath=D:/bak;AutoDelete=1;SaveLastCnt=10".
std::string TDBBackupRules::ParamText(const TBackupInput& in) {
    auto flag = [](bool on) { return on ? "1" : "0"; };
    return std::string("Enable=") + flag(in.AutoBackup) + ";HintWhenBak=" + flag(in.BackupTip) +
           ";BackupPath=" + in.Path + ";AutoDelete=" + flag(in.AutoDel) +
           ";SaveLastCnt=" + in.Count;
}

bool TDBBackupRules::SaveInfo(const TBackupInput& in) {
    // Declared outside the lambda because GuardedSave answers it after an exception: if the host
    // accepted and only WriteUserConfig threw, the save still counts as done.
    bool accepted = false;
    return GuardedSave(
        FEnv, "TframeDBBackup",
        [&] {
            std::string params = ParamText(in);
            const std::string version = FEnv.HostVersion();
            // An unknown or older version is accepted without asking the host: "V3.0.180" compares
            // as -1 and stops there. "V3.0.181" compares as 0, so the host gets the settings and
            // may refuse them.
            accepted = version.empty() || CompareHostVersion(version, BackupHostVersion) < 0 ||
                       FEnv.SetAutoDBSaveRestoreEx(params);
            if (accepted) FEnv.WriteUserConfig("SysConfig", "DBBackupTip", "1");
            return accepted;
        },
        accepted);
}

}  // namespace shellview::registration
