/*
 * Turns the text cells of an imported row into values with a state, for two kinds of import: by
 * template and by rule. For each kind a Make function resolves properties and captions to cell
 * positions once, and the matching Parse function then uses that plan for row after row. Positions
 * in a plan are indexes into the cells passed to Parse, with -1 for an absent one. A result row
 * can be reused, because Parse resets the states; the Text of a skipped value may be left from an
 * earlier row, so State has to be read first.
 */
#include "payeecore/core/f_NsrImportRow.h"

#include "payeecore/core/f_NsrImportText.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

// A rule element with this caption keeps its place in the plan but gets no property, so its cell
// is skipped.
constexpr const char* NotImported = "不导入";

// The address columns the rule import stores before the other columns, in that order.
constexpr const char* RuleAddressProps[] = {"LXDZ_SHENG",  "LXDZ_SHI",  "LXDZ_QX",
                                            "HJSZD_SHENG", "HJSZD_SHI", "HJSZD_QX"};

// The empty levels and the -1 are filled in by MakeNsrTemplatePlan, which copies each group and
// looks up its entries.
constexpr TNsrTemplatePlan::TAddress AddressGroups[NsrAddressGroupCount] = {
    {{"LXDZ_SHENG", "LXDZ_SHI", "LXDZ_QX"}, "LXDZ", {}, -1},
    {{"HJSZD_SHENG", "HJSZD_SHI", "HJSZD_QX"}, "HJSZD_XXDZ", {}, -1},
    {{"NEWLXDZ_SHENG", "NEWLXDZ_SHI", "NEWLXDZ_QX"}, "NEWLXDZ_XXDZ", {}, -1},
};

bool IsRuleAddressProp(std::string_view prop) {
    for (const char* p : RuleAddressProps)
        if (rtl::SameText(p, prop)) return true;
    return false;
}

// The columns of the rule's special fields are found by property, so that their captions are
// those of the column list.
bool IsRuleSpecialProp(std::string_view prop) {
    return rtl::SameText(prop, "ZZLX") || rtl::SameText(prop, "ZZHM") ||
           rtl::SameText(prop, "SFJWRY") || IsRuleAddressProp(prop);
}

// "|code|" within a list of that form.
bool ListsKind(std::string_view list, std::string_view code) {
    // A hit counts only between two bars, and the search goes on after a false one. With "|12|2|"
    // and code "2", the hit inside 12 is rejected and the second one accepted.
    for (size_t at = list.find(code); at != std::string_view::npos; at = list.find(code, at + 1)) {
        if (at > 0 && list[at - 1] == '|' && at + code.size() < list.size() &&
            list[at + code.size()] == '|')
            return true;
    }
    return false;
}

// An index of -1 or one past the end of a short row gives an empty text, so callers need no check
// for absent columns. The view points into cells and lasts no longer than they do.
std::string_view CellOf(std::span<const std::string> cells, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < cells.size() ? std::string_view(cells[index])
                                                                   : std::string_view();
}

void SetValue(TNsrCellValue& value, std::string_view text) {
    value.State = TNsrCellValue::Set;
    value.Text.assign(text);
}

}  // namespace

// Covers just these three properties; other dates of the person record, such as YJLJSJ and SCRJSJ,
// give false here.
bool IsNsrImportDateProp(std::string_view prop) {
    return prop == "CSNY" || prop == "RZSGRQ" || prop == "LZRQ";
}

std::string NsrImportDateText(std::string_view caption) {
    return std::string(caption) + "不是合法的日期格式。";
}

// A kind counts as abroad by exclusion, so a code that is simply unknown counts too.
bool IsNsrAbroadKind(const TNsrImportCodes& codes, std::string_view zzlx) {
    return zzlx != codes.SFZ && zzlx != codes.ZGHZ;
}

TNsrTemplatePlan MakeNsrTemplatePlan(const std::vector<TExcelColumnInfoRec>& mapping,
                                     framework::IColumnInfos& columns) {
    TNsrTemplatePlan plan;
    // The first entry of the property, when it has a workbook column.
    auto entryOf = [&](std::string_view prop) {
        for (size_t i = 0; i < mapping.size(); ++i) {
            // The search ends at the first entry with the name, mapped or not. If a property is
            // listed twice with columns -1 and 4, the answer is -1. What comes back is the
            // position in mapping, not the workbook column.
            if (mapping[i].PropName == prop)
                return mapping[i].ExcelColIndex < 0 ? -1 : static_cast<int32_t>(i);
        }
        return -1;
    };
    plan.ZZLXEntry = entryOf("ZZLX");
    plan.ZZHMEntry = entryOf("ZZHM");
    for (const char* prop : {"XM", "ZZHM"}) {
        // Takes the caption of the first entry even when it has no workbook column; a blank
        // caption is left out of the list.
        for (const TExcelColumnInfoRec& entry : mapping) {
            if (entry.PropName != prop) continue;
            const std::string text = rtl::Trim(entry.ExcelCaption);
            if (!text.empty()) plan.HeadingTexts.push_back(text);
            break;
        }
    }
    for (size_t i = 0; i < NsrEarlyProps.size(); ++i) plan.EarlyEntries[i] = entryOf(NsrEarlyProps[i]);
    for (size_t g = 0; g < NsrAddressGroupCount; ++g) {
        plan.Address[g] = AddressGroups[g];
        for (size_t l = 0; l < 3; ++l) plan.Address[g].Levels[l] = entryOf(AddressGroups[g].LevelProps[l]);
        plan.Address[g].Detail = entryOf(AddressGroups[g].DetailProp);
    }
    // Builds three lists of equal length, one item per mapping entry. ParseNsrTemplateRow expects
    // the cells in this same order, with CellColumns telling which workbook column each comes
    // from.
    for (const TExcelColumnInfoRec& entry : mapping) {
        plan.CellColumns.push_back(entry.ExcelColIndex);
        plan.Props.push_back(entry.PropName);
        plan.Known.push_back(columns.IndexOfPropName(entry.PropName) >= 0);
    }
    return plan;
}

// The document kind is resolved first because Abroad and the rules for CSNY and XMZW depend on it.
void ParseNsrTemplateRow(const TNsrTemplatePlan& plan, std::span<const std::string> cells,
                         const TNsrImportCodes& codes, INsrImportLookup& lookup,
                         TNsrTemplateRow& row) {
    row.ZZLX = lookup.ZZLXCodeByName(rtl::TrimView(CellOf(cells, plan.ZZLXEntry)));
    row.ZZHM.assign(rtl::TrimView(CellOf(cells, plan.ZZHMEntry)));
    row.Abroad = IsNsrAbroadKind(codes, row.ZZLX);
    for (size_t i = 0; i < NsrEarlyProps.size(); ++i) {
        const std::string_view text = rtl::TrimView(CellOf(cells, plan.EarlyEntries[i]));
        row.Early[i].State = TNsrCellValue::Skip;
        if (plan.EarlyEntries[i] >= 0 && !text.empty()) SetValue(row.Early[i], text);
    }
    for (size_t g = 0; g < NsrAddressGroupCount; ++g) {
        const TNsrTemplatePlan::TAddress& group = plan.Address[g];
        row.Details[g].assign(rtl::TrimView(CellOf(cells, group.Detail)));
        // A group is blank only if its detail and all three levels are empty after trimming; one
        // filled part is enough to make it false.
        bool blank = row.Details[g].empty();
        for (size_t l = 0; l < 3; ++l) {
            const std::string_view text = rtl::TrimView(CellOf(cells, group.Levels[l]));
            blank = blank && text.empty();
            row.Levels[g][l].State = TNsrCellValue::Skip;
            // Unlike the early values, a level whose column exists is set even when its cell is
            // empty, so State tells whether the column is there and not whether it has text.
            if (group.Levels[l] >= 0) SetValue(row.Levels[g][l], text);
        }
        row.AddressBlank[g] = blank;
    }

    row.Values.resize(plan.Props.size());
    const bool sfz = row.ZZLX == codes.SFZ;
    for (size_t j = 0; j < plan.Props.size(); ++j) {
        TNsrCellValue& value = row.Values[j];
        value.State = TNsrCellValue::Skip;
        if (!plan.Known[j]) continue;
        const std::string& prop = plan.Props[j];
        std::string_view text = CellOf(cells, static_cast<int32_t>(j));
        if (prop == "BMID" && text == codes.AgentName) continue;
        if (prop == "CSNY" && sfz) continue;
        // Comes before the empty check below, which would otherwise skip the cell: a blank leaving
        // date is replaced by the NoLeavingDate text and stored as a normal value.
        if (prop == "LZRQ" && rtl::TrimView(text).empty()) text = codes.NoLeavingDate;
        if (prop == "XMZW" && !ListsKind(codes.ForeignNameKinds, row.ZZLX)) continue;
        // Only a cell with no characters is skipped. The general values are kept untrimmed, so a
        // cell of blanks is stored as it is.
        if (text.empty()) continue;
        SetValue(value, text);
        // Applies to the value in this list; row.ZZHM keeps the case of the cell. A cell "12x"
        // gives "12X" here and "12x" there.
        if (prop == "ZZHM") value.Text = rtl::UpperCase(value.Text);
    }
}

TNsrRulePlan MakeNsrRulePlan(const std::vector<std::string>& elements,
                             framework::IColumnInfos& columns) {
    TNsrRulePlan plan;
    // Elements keep the order and number of the rule's columns, unknown captions included, because
    // the position of an element is also the index of its cell.
    for (size_t i = 0; i < elements.size(); ++i) {
        TNsrRulePlan::TElement element;
        element.Caption = RuleCaption(elements[i]);
        if (element.Caption != NotImported) {
            const int32_t index = columns.IndexOfCaption(element.Caption);
            if (index >= 0) element.Prop = columns.GetItem(index)->GetPropName();
        }
        // Special elements are left out of the general values by ParseNsrRuleRow. Kind, number and
        // address texts have their own places in the row.
        element.Special = !element.Prop.empty() && IsRuleSpecialProp(element.Prop);
        // There is no early exit, so when two elements lead to the same property the later one is
        // used.
        if (rtl::SameText(element.Prop, "ZZLX")) plan.ZZLXElement = static_cast<int32_t>(i);
        if (rtl::SameText(element.Prop, "ZZHM")) plan.ZZHMElement = static_cast<int32_t>(i);
        plan.Elements.push_back(std::move(element));
    }
    // The outer loop runs over the properties, so the result follows their order and not that of
    // the columns: HJSZD_SHENG in element 2 and LXDZ_SHENG in element 5 give 5, 2.
    for (const char* prop : RuleAddressProps) {
        for (size_t i = 0; i < plan.Elements.size(); ++i) {
            if (!plan.Elements[i].Prop.empty() && rtl::SameText(plan.Elements[i].Prop, prop))
                plan.AddressElements.push_back(static_cast<int32_t>(i));
        }
    }
    return plan;
}

void ParseNsrRuleRow(const TNsrRulePlan& plan, std::span<const std::string> cells,
                     const TNsrImportCodes& codes, TNsrRuleRow& row) {
    row.ZZLXText.assign(rtl::TrimView(CellOf(cells, plan.ZZLXElement)));
    row.ZZHMText.assign(rtl::TrimView(CellOf(cells, plan.ZZHMElement)));
    // Runs parallel to plan.AddressElements, so item k belongs to the element that list names at
    // k.
    row.Address.resize(plan.AddressElements.size());
    for (size_t k = 0; k < plan.AddressElements.size(); ++k)
        row.Address[k].assign(rtl::TrimView(CellOf(cells, plan.AddressElements[k])));
    row.Values.resize(plan.Elements.size());
    for (size_t i = 0; i < plan.Elements.size(); ++i) {
        const TNsrRulePlan::TElement& element = plan.Elements[i];
        TNsrCellValue& value = row.Values[i];
        value.State = TNsrCellValue::Skip;
        const std::string_view raw = CellOf(cells, static_cast<int32_t>(i));
        // Tells an empty cell from one holding blanks: "" is skipped, "  " becomes Blank, and " a
        // " is set as "a".
        if (raw.empty() || element.Prop.empty() || element.Special) continue;
        const std::string_view text = rtl::TrimView(raw);
        if (text.empty()) {
            value.State = TNsrCellValue::Blank;
            continue;
        }
        if (element.Prop == "BMID" && text == codes.AgentName) continue;
        SetValue(value, text);
    }
}

}  // namespace payeecore
