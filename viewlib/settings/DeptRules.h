#pragma once

#include <string>

#include <QColor>

#include "svclib/IBaseFuncs.h"

// The department number and name of a company that declares by departments: the rules every
// department dialog and page checks them by.
namespace shellview::company {

inline constexpr const char* HintBMBH = "请输入3位以内数字，如: 1，101";
inline constexpr const char* HintBMMC = "请输入10位以内汉字、数字、字母";
inline constexpr const char* TextBMBHUsed = "当前部门编号已被本企业使用，请输入其他部门编号。";
// The light and dark greys of the department edits.
inline const QColor DeptHintColor(206, 206, 206);
inline const QColor DeptTextColor(102, 102, 102);

// The input check of the department number and name: their hints are the rules. Empty when
// both pass, else the hint of the first failing field (`numberFailed` tells which).
std::string CheckBranchInput(const std::string& number, const std::string& name,
                             bool& numberFailed);

// The department parameter text (BMBH, BMMC, FBMSBSFQY) through the common functions.
std::string BranchParams(svclib::IBaseFuncs& funcs, const std::string& number,
                         const std::string& name, const std::string& enabled);

inline constexpr const char* TextBMBHDigits = "部门编号只能为三位以内的数字";

// The common functions' number check of a department number: one to three digits.
bool IsDeptNumber(svclib::IBaseFuncs& funcs, const std::string& number);

}  // namespace shellview::company
