#pragma once

#include <string>

#include "viewlib/settings/SettingsEnv.h"

// The rules of the payment mode page (the agent's "PayTaxModel" and the payment menus that
// follow it) and of the company information page (the few fields saved through the company
// manager).
namespace shellview::settings {

inline constexpr const char* PayTaxModelKey = "PayTaxModel";
inline constexpr const char* PayBySFXY = "SFXY";
inline constexpr const char* PayByYHD = "YHD";
inline constexpr const char* PayModeSavedText = "修改成功！";
inline constexpr const char* PrintedUnpaidText =
    "你已打印了《银行端查询缴税凭证》而未前往银行缴税，变更缴税方式将无法获取欠税信息，确定要"
    "变更吗？";
inline constexpr const char* DeptNumberMissingText = "请输入部门编号。";
inline constexpr const char* CompanySavedText = "保存成功。";

class TPayTaxModel {
public:
    // `earlier`: the earlier layout's menu table and its check of printed unpaid vouchers.
    TPayTaxModel(const TSettingsEnv& env, bool earlier = false) : FEnv(env), FEarlier(earlier) {}

    // Reads the stored mode ("SFXY" when none) and keeps it.
    std::string Load();
    // Stores the chosen mode and switches the payment menus; false when the user kept the
    // stored mode at the question.
    bool Save(bool sfxy);
    // A voucher of the current month printed for the bank counter and not yet paid.
    std::function<bool()> HasPrintedUnpaidVoucher = [] { return false; };

private:
    const TSettingsEnv& FEnv;
    bool FEarlier;
    std::string FMode;
};

// The capital as the page shows it: two decimals.
std::string CapitalText(framework::IKjywrInfo& agent);

class TCompanyInfo {
public:
    explicit TCompanyInfo(const TSettingsEnv& env) : FEnv(env) {}

    // Saves the department number of the agent; the stored department name and switch stay.
    // False (told why) when it was not saved.
    bool SaveDeptNumber(const std::string& number);
    // The earlier layout's editable fields: e-mail, listed company ("是"/"否" as `listed`) and
    // capital, as typed. Nothing is saved or shown when all three equal the stored values (the
    // capital compared as the page shows it, with two decimals).
    bool SaveEarlierFields(const std::string& email, bool listed, const std::string& capital);

private:
    // SaveCompany with the values; its refusal or "保存成功。" shown.
    bool Store(framework::IKjywrInfo& agent, const std::string& params);

    const TSettingsEnv& FEnv;
};

}  // namespace shellview::settings
