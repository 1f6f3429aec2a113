#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_ColumnInfoIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"

// One income row of a workbook read from its cells: the income item it is made of, the person's
// document and the text each mapped column gets, before any row object exists. The dictionaries
// come from the caller, so the reading needs no service; the manager makes the row from the
// result (the person, the checks).
namespace withholdcore {

using payeecore::TExcelColumnInfoRec;

// What the row reading asks; empty answers when nothing matches.
class IIncomeImportLookup {
public:
    virtual std::string SDXMCodeByName(std::string_view name) = 0;
    virtual std::string SDXMNameByCode(std::string_view code) = 0;
    virtual std::string ZZLXCodeByName(std::string_view name) = 0;

protected:
    ~IIncomeImportLookup() = default;
};

// What a mapping entry's cell becomes.
struct TIncomeImportColumn {
    bool Stored = false;  // a column of the manager, not a key column, mapped to a workbook column
    std::string Prop;
    std::string Caption;  // the manager's column caption
    int32_t Index = -1;   // the manager's column of that caption
    bool Number = false;
    int32_t Digits = 2;
    // The cell's text goes to the property as it is (the manager's column at Index has no
    // conversion for it and names Prop).
    bool Plain = false;
};

// The reading of one import: fixed for all its rows. Cells are one per mapping entry.
struct TIncomeImportPlan {
    std::vector<TIncomeImportColumn> Columns;
    // The workbook column of each entry's cell; -1 for an entry of no column.
    std::vector<int32_t> CellColumns;
    // The entries of the key cells; -1 when not mapped.
    int32_t ZZLXEntry = -1, ZZHMEntry = -1, SDXMEntry = -1;
    // The workbook captions of the key columns, by which the heading row is found.
    std::string ZZLXCaption, ZZHMCaption, SDXMCaption;
    // The item of every row, or the item of a row whose item cell is empty or names none.
    std::string DefaultSDXM;
    // Whether the item cell names the row's item (the wage group and labour managers).
    bool SDXMFromCell = false;
    // A blank tax-free amount of this item is 0, not left as it is.
    std::string TerminationSDXM;
};

// The manager's item kinds that decide a plan.
struct TIncomeImportKinds {
    std::string Own;            // the manager's code
    std::string OwnRow;         // its rows' code (the labour manager's: general labour)
    std::string WageGroup;      // GZXJ
    std::string NormalWage;     // ZCGZXJ
    std::string Labour;         // LWBC
    std::string Termination;    // JCLDHTBCJ
    bool Equity = false;        // the manager takes equity incentive rows
};

// The plan of a mapping over the manager's columns (found by the entry's caption).
TIncomeImportPlan MakeIncomeImportPlan(const std::vector<TExcelColumnInfoRec>& mapping,
                                       framework::IColumnInfos& columns,
                                       const TIncomeImportKinds& kinds);

// A mapped column's value: the text to set, or a text that is no plain number.
struct TIncomeImportValue {
    enum TState : uint8_t { Skip, Set, BadNumber };
    TState State = Skip;
    std::string Text;
};

inline constexpr const char* IncomeBadNumberText = "数据格式不正确";
inline constexpr const char* IncomeEmptyZZHMText = "证照号码不能为空。";

// A row read; kept by the caller from row to row so that its texts keep their buffers.
struct TIncomeImportRow {
    std::string SDXM;
    // The item cell's text when it names no item (for the reason of the row).
    std::string UnknownSDXM;
    std::string ZZLX, ZZHM;
    // One per plan column, in the mapping's order.
    std::vector<TIncomeImportValue> Values;
};

// Reads the row's cells (untrimmed, one per mapping entry) into `row`.
void ParseIncomeRow(const TIncomeImportPlan& plan, std::span<const std::string> cells,
                    IIncomeImportLookup& lookup, TIncomeImportRow& row);

// The reason of a row whose item the manager does not take.
std::string UnsupportedSDXMText(const TIncomeImportRow& row, IIncomeImportLookup& lookup);

}  // namespace withholdcore
