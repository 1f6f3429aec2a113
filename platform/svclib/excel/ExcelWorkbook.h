#pragma once

#include <filesystem>
#include <vector>

#include "excel/ExcelSheet.h"
#include "excel/IExcelWorkbook.h"
#include "rtl/Interface.h"

namespace svclib {

// The workbook an Excel service holds: its sheets in order and, for a workbook read from an .xlsx
// file, that file, into which a save writes the edits.
class TExcelWorkbook : public rtl::TInterfacedObject<IExcelWorkbook> {
public:
    // A new workbook with one empty sheet "Sheet1".
    static rtl::Ref<TExcelWorkbook> NewEmpty();
    // Reads every sheet of the file.
    // Throws workbook::EWorkbookError.
    static rtl::Ref<TExcelWorkbook> Read(const std::filesystem::path& file,
                                         const workbook::OpenOptions& options);
    std::string ClassName() const override { return "TExcelWorkbook"; }

    const std::vector<rtl::Ref<TExcelSheet>>& Sheets() const { return FSheets; }
    const std::filesystem::path& Template() const { return FTemplate; }
    // Writes the workbook to `file` (an .xlsx name).
    // Throws workbook::EWorkbookError.
    void Save(const std::filesystem::path& file);

    // IExcelWorkbook
    int32_t GetSheetCount() override { return int32_t(FSheets.size()); }
    rtl::Ref<IExcelSheet> GetSheet(int32_t index) override;
    rtl::Ref<IExcelSheet> GetFirstSheet() override { return GetSheet(0); }
    bool SelectSheet(int32_t index) override;
    rtl::Ref<IExcelSheet> GetActiveSheet() override { return GetSheet(FActive); }
    void AutoFitColumn(int32_t col) override;

private:
    void SaveIntoTemplate(const std::filesystem::path& file);
    void SaveNew(const std::filesystem::path& file);

    std::vector<rtl::Ref<TExcelSheet>> FSheets;
    int32_t FActive = 0;
    std::filesystem::path FTemplate;
};

}  // namespace svclib
