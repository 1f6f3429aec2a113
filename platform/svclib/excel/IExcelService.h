#pragma once

#include <string>
#include <string_view>

#include "excel/IExcelWorkbook.h"
#include "rtl/Interface.h"

namespace svclib {

// Reads and writes workbooks: .xlsx, .xls and text tables (.csv, tab-separated .txt) are read;
// a workbook that cannot be read directly is converted by LibreOffice when it is installed.
// Saving writes .xlsx: a workbook opened from an .xlsx file (a template) keeps everything it held
// and gets the edits; any other is written anew. The cells of a workbook are bounded together
// (ServiceLimits). No operation throws: a failure answers false and leaves its text in
// GetLastError.
struct IExcelService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{580C2705-B3F5-4ACA-9D8E-9A870658781E}")
    // The workbook held: the one opened, or a new empty one with one sheet after Close (and at
    // the start).
    virtual rtl::Ref<IExcelWorkbook> GetWorkbook() = 0;
    // The text of the last failure, empty after a success.
    virtual std::string GetLastError() = 0;
    virtual void Close() = 0;
    // Replaces the workbook held by the file's; false when it cannot be read. The first sheet is
    // read at once, any other when it is first asked for (a sheet that cannot be read then is
    // not given, and its text is the last error).
    virtual bool Open(std::string_view fileName) = 0;
    // As Open, but each sheet is read only up to row `rowLimit` (from 0, exclusive; 0 or less:
    // all): an import that takes a bounded number of rows asks for no more (HasMoreRows).
    virtual bool OpenRows(std::string_view fileName, int32_t rowLimit) = 0;
    // Writes the workbook; a name ending in ".xls" is written as ".xlsx" (see GetSavedFileName).
    virtual bool SaveToFile(std::string_view fileName) = 0;
    // The selected sheet of the workbook held (its cells).
    virtual rtl::Ref<IExcelSheet> GetCells() = 0;
    // The file that the last successful save wrote.
    virtual std::string GetSavedFileName() = 0;

protected:
    ~IExcelService() = default;
};

}  // namespace svclib
