#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "excel/IExcelCell.h"
#include "excel/IExcelSheet.h"
#include "rtl/Interface.h"
#include "workbook/Cell.h"
#include "workbook/Reader.h"

namespace svclib {

// A sheet held in memory: the cells read from a file or written since, the merges and column
// widths for a new workbook, and the list of edits to replay on the template it came from. Only
// cells that hold something are kept, so a far cell costs no more than a near one.
class TExcelSheet : public rtl::TInterfacedObject<IExcelSheet> {
public:
    // What a save into the source template repeats, in order.
    struct Edit {
        enum class Kind { Text, Number, Clear, InsertRows, Merge } What;
        uint32_t Col = 0, Row = 0;
        uint32_t LastCol = 0, LastRow = 0;  // the far corner of a merge
        uint32_t Count = 0;                 // rows inserted
        double Number = 0;
        std::string Text;
    };
    struct Range {
        uint32_t FirstCol, FirstRow, LastCol, LastRow;
    };
    // The cells of a row that hold something, by column.
    using RowCells = std::vector<std::pair<uint32_t, workbook::Cell>>;

    // `canMerge` is false for the table of a text file.
    explicit TExcelSheet(std::string name, bool canMerge = true);
    std::string ClassName() const override { return "TExcelSheet"; }

    // Takes every row the reader gives before row `rowLimit` (0: no limit); a row that holds
    // something from there on is left unread and makes HasMoreRows true.
    void Load(workbook::SheetReader& reader, uint32_t rowLimit = 0);
    // The file goes on past what a bounded read took (HasMoreRows).
    void MarkMoreRows() { FMoreRows = true; }
    // The cell at (col, row), nullptr when the sheet has none there.
    const workbook::Cell* CellAt(uint32_t col, uint32_t row) const;
    // The rows that hold something, by row.
    const std::map<uint32_t, RowCells>& Rows() const { return FRows; }
    const std::vector<Edit>& Edits() const { return FEdits; }
    const std::vector<Range>& Merges() const { return FMerges; }
    const std::map<uint32_t, double>& Widths() const { return FWidths; }
    // Fits a column's width to its longest shown text.
    void FitColumn(uint32_t col);

    // IExcelSheet
    std::string GetName() override { return FName; }
    int32_t GetColCount() override { return int32_t(FColCount); }
    int32_t GetRowCount() override { return int32_t(FRowCount); }
    std::string GetCellText(int32_t col, int32_t row) override;
    rtl::Ref<IExcelCell> GetCell(int32_t col, int32_t row) override;
    bool IsRowEmpty(int32_t row) override;
    bool HasMoreRows() override { return FMoreRows; }
    void WriteNumber(int32_t col, int32_t row, double value) override;
    void WriteText(int32_t col, int32_t row, std::string_view text) override;
    double GetAsFloat(int32_t col, int32_t row) override;
    void WriteInteger(int32_t col, int32_t row, int64_t value) override;
    bool InsertRows(int32_t row, int32_t count) override;
    bool MergeCells(int32_t firstCol, int32_t firstRow, int32_t lastCol, int32_t lastRow) override;

private:
    // The cell at (col, row), made empty, extending the used range; nullptr outside a sheet.
    workbook::Cell* Slot(int32_t col, int32_t row);
    const RowCells* RowAt(uint32_t row) const;

    std::string FName;
    bool FCanMerge;
    std::map<uint32_t, RowCells> FRows;
    uint32_t FRowCount = 0;
    uint32_t FColCount = 0;
    bool FMoreRows = false;
    // The row found last: the imports read a row's cells one after another.
    mutable uint32_t FLastRow = 0;
    mutable const RowCells* FLastCells = nullptr;
    std::vector<Edit> FEdits;
    std::vector<Range> FMerges;
    std::map<uint32_t, double> FWidths;
};

// The cell object the sheets hand out: it reads its sheet when asked.
class TExcelCell : public rtl::TInterfacedObject<IExcelCell> {
public:
    TExcelCell(rtl::Ref<TExcelSheet> sheet, uint32_t col, uint32_t row)
        : FSheet(std::move(sheet)), FCol(col), FRow(row) {}
    std::string ClassName() const override { return "TExcelCell"; }
    std::string GetText() override;
    double GetAsFloat() override;
    int32_t GetCellType() override;

private:
    rtl::Ref<TExcelSheet> FSheet;
    uint32_t FCol, FRow;
};

}  // namespace svclib
