#pragma once

#include <string>

#include "adminview/settings/AdminSettingsEnv.h"

// The rules of the department page: department declaration switched on or off for the current
// company, with its department number and name. Nothing changes until every check passed.
namespace adminview::settings {

inline constexpr const char* DeptNumberMissing = "请输入部门编号。";
inline constexpr const char* DeptNameMissing = "请输入部门名称。";
inline constexpr const char* DeptOffRefused =
    "已存在同税号未分部门申报的企业，请勿取消当前企业的分部门申报功能。";
inline constexpr const char* DeptNotFiled = "当前企业未备案分部门申报，不能修改部门设置。";
inline constexpr const char* DeptSaved = "保存成功。";
inline constexpr const char* DeptSwitchHint =
    "适用于每月需分批次进行多次扣缴申报的单位，同一自然人（人员）请勿在同税号的不同部门中重复"
    "添加或申报。";

struct TDeptState {
    bool Checked = false;
    bool SwitchEnabled = true;
    bool NumberReadOnly = true;
    bool NameReadOnly = true;
    std::string Number, Name;
};

struct TDeptOutcome {
    bool Ok = false;
    // "BMBH", "BMMC", "FBMSBSFQY" or empty: where the refusal sends the focus.
    std::string Field;
    std::string Message;
};

// The company's caption in the host: name, department name and number when it declares by
// departments.
std::string CompanyDisplayText(framework::IKjywrInfo& agent);

class TDeptSet {
public:
    explicit TDeptSet(const TAdminSettingsEnv& env) : FEnv(env) {}

    TDeptState Load() const;
    // The save button: `number` and `name` trimmed, empty when the edit shows its placeholder.
    TDeptOutcome Save(bool checked, const std::string& number, const std::string& name);
    // Checks the department data against the rules and the other companies of the tax number,
    // then stores it through the company manager.
    TDeptOutcome DealBMXX(framework::IKjywrInfo* agent, bool checked, const std::string& number,
                          const std::string& name);

private:
    const TAdminSettingsEnv& FEnv;
};

}  // namespace adminview::settings
