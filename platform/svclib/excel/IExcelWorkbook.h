#pragma once

#include <cstdint>

#include "excel/IExcelSheet.h"
#include "rtl/Interface.h"

namespace svclib {

// The workbook an Excel service holds: its sheets and the sheet that the service's cells
// operations address (the first one until another is selected).
struct IExcelWorkbook : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{9B7DE5FD-76F5-4D0E-A843-7E6A3B50C62D}")
    virtual int32_t GetSheetCount() = 0;
    // Empty outside 0 .. count-1.
    virtual rtl::Ref<IExcelSheet> GetSheet(int32_t index) = 0;
    virtual rtl::Ref<IExcelSheet> GetFirstSheet() = 0;
    // False (nothing changed) outside 0 .. count-1.
    virtual bool SelectSheet(int32_t index) = 0;
    virtual rtl::Ref<IExcelSheet> GetActiveSheet() = 0;
    // Fits a column of the selected sheet to its longest text when the workbook is saved as a
    // new workbook (a workbook opened from an .xlsx file keeps its widths).
    virtual void AutoFitColumn(int32_t col) = 0;

protected:
    ~IExcelWorkbook() = default;
};

}  // namespace svclib
