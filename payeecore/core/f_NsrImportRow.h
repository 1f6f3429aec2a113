#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_ColumnInfoIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"

// The persons' rows of the two imports read from their cells: what each cell sets on the person,
// before the person is completed from the register and checked. The codes and the dictionary come
// from the caller, so the reading needs no service.
namespace payeecore {

// What the reading asks; empty when nothing matches.
class INsrImportLookup {
public:
    virtual std::string ZZLXCodeByName(std::string_view name) = 0;

protected:
    ~INsrImportLookup() = default;
};

// The codes and texts fixed for one import.
struct TNsrImportCodes {
    std::string SFZ, ZGHZ, China;
    // The document kinds of foreigners that have a Chinese name, as "|code|code|".
    std::string ForeignNameKinds;
    // Department cells holding the agent's own name set no department.
    std::string AgentName;
    // The text a blank leaving date gets.
    std::string NoLeavingDate;
};

// What a cell does to the person: nothing, set the text, or (the rule import's sex column)
// blank after trimming.
struct TNsrCellValue {
    enum TState : uint8_t { Skip, Set, Blank };
    TState State = Skip;
    std::string Text;
};

// Dates that do not convert are the row's failures; other texts that do not convert are left out.
bool IsNsrImportDateProp(std::string_view prop);
// "<caption>不是合法的日期格式。"
std::string NsrImportDateText(std::string_view caption);

// Whether a document kind is that of a person from abroad.
bool IsNsrAbroadKind(const TNsrImportCodes& codes, std::string_view zzlx);

// --- the template import: cells one per mapping entry

// The address groups of the mapping: province, city, district and the detail address.
inline constexpr size_t NsrAddressGroupCount = 3;
// Columns stored from the mapping before the person is completed from the register.
inline constexpr std::array<const char*, 4> NsrEarlyProps = {"GJ", "SFGY", "SFGD", "NSRZT"};

struct TNsrTemplatePlan {
    // The entry of a property (the first with it); -1 when the mapping has none or it is mapped
    // to no workbook column.
    int32_t ZZLXEntry = -1, ZZHMEntry = -1;
    // The workbook captions of the name and number: the heading row holds one of them.
    std::vector<std::string> HeadingTexts;
    std::array<int32_t, NsrEarlyProps.size()> EarlyEntries{};
    struct TAddress {
        std::array<const char*, 3> LevelProps;
        const char* DetailProp;
        std::array<int32_t, 3> Levels;
        int32_t Detail;
    };
    std::array<TAddress, NsrAddressGroupCount> Address{};
    // The workbook column of each entry's cell; -1 for an entry of no column.
    std::vector<int32_t> CellColumns;
    // Per entry: its property, and whether it is a person column.
    std::vector<std::string> Props;
    std::vector<bool> Known;
};

TNsrTemplatePlan MakeNsrTemplatePlan(const std::vector<TExcelColumnInfoRec>& mapping,
                                     framework::IColumnInfos& columns);

struct TNsrTemplateRow {
    std::string ZZLX, ZZHM;
    bool Abroad = false;
    std::array<TNsrCellValue, NsrEarlyProps.size()> Early;
    // The levels of each group (Skip for a level without an entry) and its detail text.
    std::array<std::array<TNsrCellValue, 3>, NsrAddressGroupCount> Levels;
    std::array<std::string, NsrAddressGroupCount> Details;
    // The group's cells are all blank: a registered person's detail address is cleared when the
    // register holds no level either.
    std::array<bool, NsrAddressGroupCount> AddressBlank{};
    // Per entry, what its cell sets; Skip for entries that are no person column.
    std::vector<TNsrCellValue> Values;
};

// Reads the row's cells (untrimmed, one per mapping entry) into `row`, kept by the caller from
// row to row.
void ParseNsrTemplateRow(const TNsrTemplatePlan& plan, std::span<const std::string> cells,
                         const TNsrImportCodes& codes, INsrImportLookup& lookup,
                         TNsrTemplateRow& row);

// --- the rule import: cells one per rule element (the file's columns in order)

struct TNsrRulePlan {
    struct TElement {
        std::string Caption;  // the element without "*"
        std::string Prop;     // empty when not a person column (or "不导入")
        bool Special = false;  // key and address columns: set before the others
    };
    std::vector<TElement> Elements;
    int32_t ZZLXElement = -1, ZZHMElement = -1;
    // The address elements in the order they are set.
    std::vector<int32_t> AddressElements;
};

TNsrRulePlan MakeNsrRulePlan(const std::vector<std::string>& elements,
                             framework::IColumnInfos& columns);

struct TNsrRuleRow {
    std::string ZZLXText, ZZHMText;  // trimmed
    // Per address element, its trimmed text.
    std::vector<std::string> Address;
    // Per element: Set with the trimmed text, Blank for a cell of blanks only.
    std::vector<TNsrCellValue> Values;
};

void ParseNsrRuleRow(const TNsrRulePlan& plan, std::span<const std::string> cells,
                     const TNsrImportCodes& codes, TNsrRuleRow& row);

}  // namespace payeecore
