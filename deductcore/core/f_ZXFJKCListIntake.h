#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/f_CommonIntf.h"

// The deduction list an outside program hands over (README, "The deduction list"): every element
// is one person's deductions of one kind, written into the deduction workbook's layout and read
// by the workbook's own sheets, so the list takes the same row readings and checks as an
// imported workbook. Nothing is stored unless every element is accepted.
namespace deductcore {

inline constexpr size_t MaxDeductionListBytes = 8 * 1024 * 1024;
inline constexpr size_t MaxDeductionListElements = 10000;
// A refusal longer than this goes to a report file (error code 2).
inline constexpr size_t MaxRefusalInMessage = 1024;

// Takes the list: 0 when every element was accepted and stored in one transaction; else -1 with
// the refusals (each naming its element and field) in `error`, and nothing stored. Never throws.
int32_t TakeDeductionListText(const std::string& text, framework::IErrorInfo& error);

}  // namespace deductcore
