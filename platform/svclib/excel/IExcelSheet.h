#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "excel/IExcelCell.h"
#include "rtl/Interface.h"

namespace svclib {

// A sheet of a workbook, and the table of a text file. Columns and rows count from 0; reading
// outside the used range gives empty cells, writing there extends it.
struct IExcelSheet : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A61ADCF0-AB0D-4996-9046-49053B6CB701}")
    virtual std::string GetName() = 0;
    // One past the last used column (of any row) and row.
    virtual int32_t GetColCount() = 0;
    virtual int32_t GetRowCount() = 0;
    // The shown text of a cell (see IExcelCell::GetText).
    virtual std::string GetCellText(int32_t col, int32_t row) = 0;
    virtual rtl::Ref<IExcelCell> GetCell(int32_t col, int32_t row) = 0;
    // True when no cell of the row shows more than blanks.
    virtual bool IsRowEmpty(int32_t row) = 0;
    // True when the file holds something in rows that the open left unread (see
    // IExcelService::OpenRows); the row count covers only the rows read.
    virtual bool HasMoreRows() = 0;
    virtual void WriteNumber(int32_t col, int32_t row, double value) = 0;
    virtual void WriteText(int32_t col, int32_t row, std::string_view text) = 0;
    // See IExcelCell::GetAsFloat.
    virtual double GetAsFloat(int32_t col, int32_t row) = 0;
    virtual void WriteInteger(int32_t col, int32_t row, int64_t value) = 0;
    // Inserts `count` empty rows before `row`; the rows from there move down. In a workbook
    // opened from an .xlsx file the new rows take the formats of the row above when saved.
    virtual bool InsertRows(int32_t row, int32_t count) = 0;
    // Merges the range; false when it overlaps another merge of the sheet (or in a text table).
    virtual bool MergeCells(int32_t firstCol, int32_t firstRow, int32_t lastCol,
                            int32_t lastRow) = 0;

protected:
    ~IExcelSheet() = default;
};

}  // namespace svclib
