/*
 * Turns the rows of an imported sheet into income values in two stages. MakeIncomeImportPlan goes
 * through the column mapping and settles which entries hold the certificate type, its number and
 * the income item, and how the other cells are stored. ParseIncomeRow applies that plan to one
 * row's cells, and UnsupportedSDXMText words a refusal from what parsing left in the row. The
 * mapping, the plan's columns, the cells and the row's values all share one index.
 */
#include "withholdcore/core/f_Ulv_YKYJ_IncomeImportRow.h"

#include <optional>

#include "rtl/Currency.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

namespace {

// The per-share prices of an equity incentive keep four decimals; other amounts two.
constexpr std::string_view PricePropNames[] = {"GPQQXQGPMGJG", "GPQQZFMGSQJG", "GPZZXQRGPJG",
                                               "GPZZSQRGPJG",  "XZXGPDJRJG",   "XZXGPJJZJG"};

bool IsPriceProp(std::string_view prop) {
    for (std::string_view name : PricePropNames) {
        if (name == prop) return true;
    }
    return false;
}

// A caption without its required-column marks.
std::string PlainCaption(std::string_view caption) {
    // Asterisks go wherever they stand, and the trim comes after, so "* 证照类型" matches "证照类型".
    std::string text;
    for (char c : caption) {
        if (c != '*') text += c;
    }
    return rtl::Trim(text);
}

// entry is a position in the mapping, not a sheet column. A negative entry or a row that is too
// short reads as a blank cell. The result is a view, so the cells must outlive it.
std::string_view CellOf(std::span<const std::string> cells, int32_t entry) {
    return entry >= 0 && static_cast<size_t>(entry) < cells.size() ? rtl::TrimView(cells[entry])
                                                                  : std::string_view();
}

}  // namespace

TIncomeImportPlan MakeIncomeImportPlan(const std::vector<TExcelColumnInfoRec>& mapping,
                                       framework::IColumnInfos& columns,
                                       const TIncomeImportKinds& kinds) {
    TIncomeImportPlan plan;
    // An unmapped key entry counts as missing: without it every row would be dropped.
    int32_t zzlxCol = -1, zzhmCol = -1;
    // The key columns need a pass of their own: the next loop must know them before it plans any
    // entry, since another entry may be mapped to the same sheet column. If a caption is mapped
    // twice, the later entry wins.
    for (size_t i = 0; i < mapping.size(); ++i) {
        const TExcelColumnInfoRec& entry = mapping[i];
        if (entry.ExcelColIndex < 0) continue;
        const std::string caption = PlainCaption(entry.Caption);
        const int32_t at = static_cast<int32_t>(i);
        if (caption == "证照类型") {
            plan.ZZLXEntry = at;
            zzlxCol = entry.ExcelColIndex;
            plan.ZZLXCaption = rtl::Trim(entry.ExcelCaption);
        } else if (caption == "证照号码") {
            plan.ZZHMEntry = at;
            zzhmCol = entry.ExcelColIndex;
            plan.ZZHMCaption = rtl::Trim(entry.ExcelCaption);
        } else if (caption == "所得项目" || caption == "年金类型") {
            // No sheet column is remembered for the item, so unlike the two keys it can also be
            // stored as an ordinary column below.
            plan.SDXMEntry = at;
            plan.SDXMCaption = rtl::Trim(entry.ExcelCaption);
        }
    }

    plan.Columns.resize(mapping.size());
    for (size_t i = 0; i < mapping.size(); ++i) {
        const TExcelColumnInfoRec& entry = mapping[i];
        // Added ahead of the skips, so CellColumns keeps one number for each mapping entry,
        // negative for an unmapped one.
        plan.CellColumns.push_back(entry.ExcelColIndex);
        if (entry.ExcelColIndex < 0) continue;
        if (entry.ExcelColIndex == zzlxCol || entry.ExcelColIndex == zzhmCol) continue;
        const int32_t index = columns.IndexOfCaption(entry.Caption);
        if (index < 0) continue;
        auto column = columns.GetItem(index);
        TIncomeImportColumn& planned = plan.Columns[i];
        planned.Stored = true;
        planned.Prop = column->GetPropName();
        planned.Caption = column->GetCaption();
        // Looked up again by the column's own caption, which may lead to another column than index
        // does; Plain below requires that both have the same property.
        planned.Index = columns.IndexOfCaption(planned.Caption);
        planned.Number = IsNumberColumn(column->GetColumnType());
        planned.Digits = kinds.Equity && IsPriceProp(planned.Prop) ? 4 : 2;
        auto target = planned.Index < 0 ? nullptr : columns.GetItem(planned.Index);
        planned.Plain = !planned.Caption.empty() && target &&
                        target->GetPropName() == planned.Prop &&
                        IsPlainTextColumn(planned.Prop, target->GetColumnType());
    }

    // The normal wage manager and the managers of one item take no item from the cells; the
    // wage group and labour managers read it, an empty or unknown one being their own kind.
    const bool labour = kinds.Own == kinds.Labour;
    const bool wageGroup = kinds.Own == kinds.WageGroup;
    // The labour and wageGroup tests count only when Own is not the normal wage item.
    plan.SDXMFromCell = kinds.Own != kinds.NormalWage && (labour || wageGroup);
    plan.DefaultSDXM =
        !plan.SDXMFromCell ? kinds.Own : (labour ? kinds.OwnRow : kinds.NormalWage);
    plan.TerminationSDXM = kinds.Termination;
    return plan;
}

void ParseIncomeRow(const TIncomeImportPlan& plan, std::span<const std::string> cells,
                    IIncomeImportLookup& lookup, TIncomeImportRow& row) {
    // The caller may reuse the row, and the code below relies on both being empty: SDXM is tested
    // for it, and UnknownSDXM is written only when a name is not found.
    row.SDXM.clear();
    row.UnknownSDXM.clear();
    if (plan.SDXMFromCell) {
        const std::string_view text = CellOf(cells, plan.SDXMEntry);
        if (!text.empty()) row.SDXM = lookup.SDXMCodeByName(text);
        // A text that names no item at all is kept for the row's reason.
        if (!text.empty() && row.SDXM.empty()) row.UnknownSDXM.assign(text);
    }
    // A row with an unknown item text gets the default as well; only UnknownSDXM tells it from a
    // row with a blank cell.
    if (row.SDXM.empty()) row.SDXM = plan.DefaultSDXM;

    row.ZZLX = lookup.ZZLXCodeByName(CellOf(cells, plan.ZZLXEntry));
    row.ZZHM.assign(CellOf(cells, plan.ZZHMEntry));

    row.Values.resize(plan.Columns.size());
    for (size_t i = 0; i < plan.Columns.size(); ++i) {
        const TIncomeImportColumn& column = plan.Columns[i];
        TIncomeImportValue& value = row.Values[i];
        // Skip and BadNumber leave Text as it was, so State must be looked at first.
        value.State = TIncomeImportValue::Skip;
        if (!column.Stored) continue;
        const std::string_view text = CellOf(cells, static_cast<int32_t>(i));
        // A blank cell is skipped, except MSSD on a termination row, which is set even when blank,
        // to zero if its column is numeric.
        if (text.empty() && !(row.SDXM == plan.TerminationSDXM && column.Prop == "MSSD")) continue;
        if (!column.Number) {
            value.State = TIncomeImportValue::Set;
            value.Text.assign(text);
            continue;
        }
        // A plain number only: "1,000" or "￥12" is not one (blank counts as 0).
        double plain = 0;
        // TryStrToFloat serves only as a gate and its double is dropped; the amount is parsed from
        // the text itself, so it takes on no binary rounding.
        const auto amount = text.empty() || rtl::TryStrToFloat(text, plain)
                                ? rtl::Currency::TryParse(text)
                                : std::nullopt;
        // Marks this value alone; the row's other columns are still parsed.
        if (!amount) {
            value.State = TIncomeImportValue::BadNumber;
            continue;
        }
        // Four decimals are the amount's own: only two are rounded.
        const rtl::Currency rounded = column.Digits >= 4 ? *amount : amount->Round(column.Digits);
        value.State = TIncomeImportValue::Set;
        value.Text = rounded.ToString(column.Digits);
    }
}

std::string UnsupportedSDXMText(const TIncomeImportRow& row, IIncomeImportLookup& lookup) {
    // The cell's own text comes first, because SDXM then holds the default and would name an item
    // the user did not enter. A code without a name is shown as the code.
    const std::string shown =
        row.UnknownSDXM.empty() ? lookup.SDXMNameByCode(row.SDXM) : row.UnknownSDXM;
    return rtl::Format("[%s]为不支持的所得项目。", {shown.empty() ? row.SDXM : shown});
}

}  // namespace withholdcore
