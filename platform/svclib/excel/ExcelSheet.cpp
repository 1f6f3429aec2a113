#include "excel/ExcelSheet.h"

#include <algorithm>
#include <iterator>

#include "rtl/Text.h"
#include "workbook/CellText.h"
#include "workbook/Writer.h"

namespace svclib {

namespace {

// The largest sheet a workbook can have; writes beyond it are ignored.
constexpr int32_t MaxRows = 1048576;
constexpr int32_t MaxCols = 16384;

bool InSheet(int32_t col, int32_t row) {
    return col >= 0 && row >= 0 && col < MaxCols && row < MaxRows;
}

double NumberOf(const workbook::Cell* cell) {
    if (!cell) return 0;
    switch (cell->Type) {
        case workbook::CellType::Number:
        case workbook::CellType::Date:
        case workbook::CellType::Bool:
            return cell->Number;
        case workbook::CellType::Text:
            return rtl::StrToFloatDef(rtl::Trim(cell->Text), 0);
        default:
            return 0;
    }
}

// Where column `col` is or goes in a row's cells.
template <class Cells>
auto ColumnPlace(Cells& cells, uint32_t col) {
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const auto& entry, uint32_t c) { return entry.first < c; });
}

}  // namespace

TExcelSheet::TExcelSheet(std::string name, bool canMerge)
    : FName(std::move(name)), FCanMerge(canMerge) {}

void TExcelSheet::Load(workbook::SheetReader& reader, uint32_t rowLimit) {
    FLastCells = nullptr;
    workbook::Row row;
    while (reader.NextRow(row)) {
        // Counted first so the row's cells are placed in one allocation. A cell of empty text
        // shows nothing and is not held: a sheet of such cells costs no more than a blank one.
        size_t filled = 0;
        for (auto& cell : row.Cells) {
            if (cell.Type == workbook::CellType::Text && cell.Text.empty()) cell.Clear();
            filled += !cell.IsEmpty();
        }
        if (filled == 0) continue;
        if (rowLimit && row.Index >= rowLimit) {
            FMoreRows = true;
            return;
        }
        RowCells cells;
        cells.reserve(filled);
        for (uint32_t c = 0; c < row.Cells.size(); ++c)
            if (!row.Cells[c].IsEmpty()) cells.emplace_back(c, std::move(row.Cells[c]));
        FRowCount = std::max(FRowCount, row.Index + 1);
        FColCount = std::max(FColCount, uint32_t(row.Cells.size()));
        // The reader hands rows in ascending order: each goes at the end without a search.
        if (FRows.empty() || std::prev(FRows.end())->first < row.Index)
            FRows.emplace_hint(FRows.end(), row.Index, std::move(cells));
        else
            FRows[row.Index] = std::move(cells);
    }
}

const TExcelSheet::RowCells* TExcelSheet::RowAt(uint32_t row) const {
    if (FLastCells && FLastRow == row) return FLastCells;
    auto it = FRows.find(row);
    if (it == FRows.end()) return nullptr;
    FLastRow = row;
    FLastCells = &it->second;
    return FLastCells;
}

const workbook::Cell* TExcelSheet::CellAt(uint32_t col, uint32_t row) const {
    const auto* cells = RowAt(row);
    if (!cells) return nullptr;
    auto it = ColumnPlace(*cells, col);
    return it != cells->end() && it->first == col ? &it->second : nullptr;
}

workbook::Cell* TExcelSheet::Slot(int32_t col, int32_t row) {
    if (!InSheet(col, row)) return nullptr;
    FLastCells = nullptr;
    FRowCount = std::max(FRowCount, uint32_t(row) + 1);
    FColCount = std::max(FColCount, uint32_t(col) + 1);
    auto& cells = FRows[uint32_t(row)];
    auto it = ColumnPlace(cells, uint32_t(col));
    // A cleared cell stays as an empty one: the used range it made stays too.
    if (it == cells.end() || it->first != uint32_t(col))
        it = cells.emplace(it, uint32_t(col), workbook::Cell());
    it->second.Clear();
    return &it->second;
}

std::string TExcelSheet::GetCellText(int32_t col, int32_t row) {
    if (col < 0 || row < 0) return {};
    const auto* cell = CellAt(uint32_t(col), uint32_t(row));
    return cell ? workbook::DisplayText(*cell) : std::string();
}

rtl::Ref<IExcelCell> TExcelSheet::GetCell(int32_t col, int32_t row) {
    if (col < 0 || row < 0) return {};
    return rtl::MakeRef<TExcelCell>(rtl::Ref<TExcelSheet>(this), uint32_t(col), uint32_t(row));
}

bool TExcelSheet::IsRowEmpty(int32_t row) {
    const auto* cells = row < 0 ? nullptr : RowAt(uint32_t(row));
    if (!cells) return true;
    for (const auto& [col, cell] : *cells)
        if (!rtl::Trim(workbook::DisplayText(cell)).empty()) return false;
    return true;
}

void TExcelSheet::WriteNumber(int32_t col, int32_t row, double value) {
    auto* cell = Slot(col, row);
    if (!cell) return;
    cell->Type = workbook::CellType::Number;
    cell->Number = value;
    FEdits.push_back({Edit::Kind::Number, uint32_t(col), uint32_t(row), 0, 0, 0, value, {}});
}

void TExcelSheet::WriteText(int32_t col, int32_t row, std::string_view text) {
    auto* cell = Slot(col, row);
    if (!cell) return;
    if (text.empty()) {
        FEdits.push_back({Edit::Kind::Clear, uint32_t(col), uint32_t(row), 0, 0, 0, 0, {}});
        return;
    }
    cell->Type = workbook::CellType::Text;
    cell->Text = text;
    FEdits.push_back(
        {Edit::Kind::Text, uint32_t(col), uint32_t(row), 0, 0, 0, 0, std::string(text)});
}

double TExcelSheet::GetAsFloat(int32_t col, int32_t row) {
    if (col < 0 || row < 0) return 0;
    return NumberOf(CellAt(uint32_t(col), uint32_t(row)));
}

void TExcelSheet::WriteInteger(int32_t col, int32_t row, int64_t value) {
    WriteNumber(col, row, double(value));
}

bool TExcelSheet::InsertRows(int32_t row, int32_t count) {
    if (row < 0 || count <= 0 || row >= MaxRows || int64_t(FRowCount) + count > MaxRows)
        return false;
    if (uint32_t(row) < FRowCount) {
        FLastCells = nullptr;
        // The rows from `row` on move down, the last first: each lands after the rows still to
        // move and before those moved already.
        auto moving = std::distance(FRows.lower_bound(uint32_t(row)), FRows.end());
        for (auto it = FRows.end(); moving-- > 0;) {
            auto node = FRows.extract(std::prev(it));
            node.key() += uint32_t(count);
            it = FRows.insert(std::move(node)).position;
        }
        FRowCount += uint32_t(count);
    }
    for (auto& m : FMerges) {
        if (m.FirstRow >= uint32_t(row)) m.FirstRow += uint32_t(count);
        if (m.LastRow >= uint32_t(row)) m.LastRow += uint32_t(count);
    }
    FEdits.push_back({Edit::Kind::InsertRows, 0, uint32_t(row), 0, 0, uint32_t(count), 0, {}});
    return true;
}

bool TExcelSheet::MergeCells(int32_t firstCol, int32_t firstRow, int32_t lastCol, int32_t lastRow) {
    if (!FCanMerge || !InSheet(firstCol, firstRow) || !InSheet(lastCol, lastRow)) return false;
    Range r{uint32_t(std::min(firstCol, lastCol)), uint32_t(std::min(firstRow, lastRow)),
            uint32_t(std::max(firstCol, lastCol)), uint32_t(std::max(firstRow, lastRow))};
    for (const auto& m : FMerges) {
        bool apart = m.LastCol < r.FirstCol || m.FirstCol > r.LastCol || m.LastRow < r.FirstRow ||
                     m.FirstRow > r.LastRow;
        if (!apart) return false;
    }
    FMerges.push_back(r);
    FEdits.push_back({Edit::Kind::Merge, r.FirstCol, r.FirstRow, r.LastCol, r.LastRow, 0, 0, {}});
    return true;
}

void TExcelSheet::FitColumn(uint32_t col) {
    double width = 0;
    for (const auto& [index, cells] : FRows)
        if (const auto* cell = CellAt(col, index))
            width = std::max(width, workbook::FitWidth(workbook::DisplayText(*cell)));
    FWidths[col] = std::max(width, 8.43);
}

std::string TExcelCell::GetText() { return FSheet->GetCellText(int32_t(FCol), int32_t(FRow)); }

double TExcelCell::GetAsFloat() { return FSheet->GetAsFloat(int32_t(FCol), int32_t(FRow)); }

int32_t TExcelCell::GetCellType() {
    const auto* cell = FSheet->CellAt(FCol, FRow);
    return cell ? int32_t(cell->Type) : 0;
}

}  // namespace svclib
