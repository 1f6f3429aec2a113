#pragma once

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "framework/f_WorkbookImport.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

// The pieces of the health insurance import that read cell texts, kept free of services so that
// they read any text safely (fuzzed by fuzz/HealthRowFuzz.cpp).
namespace withholdcore::details {

// The headings of the import sheet's first row, columns 0 to 8.
inline constexpr std::array<std::string_view, 9> SYJKBXImportHeadings = {
    "工号",          "姓名",      "*证照类型", "*证照号码",    "*税优识别码",
    "*保单生效日期", "*年度保费", "*月度保费", "*本期扣除金额"};

// After line feeds are removed and blanks trimmed, digits and "." only; empty counts as decimal.
bool IsDecimalText(std::string_view text);

enum class TImportAmount { Ok, NotNumber, Negative };

// A money cell: empty gives 0; a text of digits and at most one "." gives its amount rounded to
// two decimals (an amount too large for the money type gives one just above the amount ceiling,
// so the row check refuses it with its range message, never a wrapped value); anything else is
// no number.
TImportAmount ParseImportAmount(std::string_view text, rtl::Currency& amount);

using TSYJKBXImportCells = std::array<std::string, SYJKBXImportHeadings.size()>;

// A row of the import sheet as the row check reads it; Person and ZZLXName are filled as far as
// the check got.
struct TSYJKBXImportRow {
    TJMImportPerson Person;
    // The document type as the sheet names it (trimmed).
    std::string ZZLXName;
    std::string SYSBM;
    // 0 when the cell holds no date.
    rtl::TDateTime BDSXRQ = 0;
    rtl::Currency NDBF;
    rtl::Currency YDBF;
    rtl::Currency BQKCJE;
    // The refusal rejects the person's later rows too.
    bool RejectsPerson = false;
};

// Checks the document, the person, the code and the three amounts in their order and stops at
// the first failure; a row of a person in `rejected` is refused once the person is known.
framework::TParsed<TSYJKBXImportRow> ParseSYJKBXImportRow(
    std::span<const std::string, SYJKBXImportHeadings.size()> cells, IImportPersonLookup& lookup,
    const std::set<std::string>& rejected);

// Puts an imported row into a person's rows: rows without a code are dropped, a row with the same
// code takes the new values, else the row is appended. A row without a code changes nothing.
void MergeImportedRow(IUlv_YKYJ_SYJKBXItems& rows, const rtl::Ref<IUlv_YKYJ_SYJKBXItem>& row);

}  // namespace withholdcore::details
