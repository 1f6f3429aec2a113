#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

// One row of the tax-deferred pension import sheet, checked cell by cell before it becomes a
// policy row. The lookups come from the caller, so that the check itself needs no service and
// reads any text safely.
namespace withholdcore::details {

// The columns of the import sheet, headings as the template's first row holds them.
inline constexpr std::array<std::string_view, 11> SYYLBXImportHeadings = {"工号",
                                                                          "姓名",
                                                                          "*证照类型",
                                                                          "*证照号码",
                                                                          "*税延养老账号编号",
                                                                          "*申报扣除月份起",
                                                                          "*申报扣除月份止",
                                                                          "*报税校验码",
                                                                          "*年度保费",
                                                                          "*月度保费",
                                                                          "*本期扣除金额"};
using TSYYLBXImportCells = std::array<std::string, SYYLBXImportHeadings.size()>;

// What the row check asks: the person lookups only.
using ISYYLBXImportLookup = IImportPersonLookup;

struct TSYYLBXImportRow {
    // Empty when the row passed; else the first failing check's message, led by the person's
    // tag as the sheet names the person (none when the row names nobody).
    std::string Message;
    TJMImportPerson Person;
    std::string SYYLZHBH;
    std::string SBKCYF_Q;
    std::string SBKCYF_Z;
    std::string BSJYM;
    // Rounded to two decimals.
    rtl::Currency NDBF;
    rtl::Currency YDBF;
    rtl::Currency BQKCJE;
};

// Runs the checks in their order and stops at the first failure; the row's own field checks
// come last. A row is checked on its own, whatever became of the person's other rows.
TSYYLBXImportRow CheckSYYLBXImportRow(
    std::span<const std::string, SYYLBXImportHeadings.size()> cells, ISYYLBXImportLookup& lookup);

}  // namespace withholdcore::details
