#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "excel/ExcelSheet.h"
#include "excel/IExcelWorkbook.h"
#include "rtl/Interface.h"
#include "workbook/Reader.h"

namespace svclib {

// The workbook an Excel service holds: its sheets in order and, for a workbook read from an .xlsx
// file, that file, into which a save writes the edits. A sheet of a file is read when it is first
// asked for (the first one at once); the file's reader stays open until then, and its limits
// bound the cells of all the sheets together.
class TExcelWorkbook : public rtl::TInterfacedObject<IExcelWorkbook> {
public:
    // A new workbook with one empty sheet "Sheet1".
    static rtl::Ref<TExcelWorkbook> NewEmpty();
    // Opens the file and reads its first sheet. `rowLimit`: see TExcelSheet::Load. A sheet read
    // later that cannot be read leaves its text in `errors`.
    // Throws workbook::EWorkbookError.
    static rtl::Ref<TExcelWorkbook> Read(const std::filesystem::path& file,
                                         const workbook::OpenOptions& options,
                                         uint32_t rowLimit = 0,
                                         std::shared_ptr<std::string> errors = {});
    // The same over an open reader; `templateFile` is the package saves write into (empty: a
    // save writes a new workbook).
    // Throws workbook::EWorkbookError.
    static rtl::Ref<TExcelWorkbook> FromReader(std::unique_ptr<workbook::WorkbookReader> reader,
                                               std::filesystem::path templateFile,
                                               uint32_t rowLimit,
                                               std::shared_ptr<std::string> errors);
    std::string ClassName() const override { return "TExcelWorkbook"; }

    const std::filesystem::path& Template() const { return FTemplate; }
    // Sheet `index` (below the sheet count), read now when it has not been read yet.
    // Throws workbook::EWorkbookError.
    TExcelSheet& ReadSheet(size_t index);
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
    // ReadSheet without throwing: empty, with the text in FErrors, when it cannot be read.
    rtl::Ref<TExcelSheet> TrySheet(size_t index);

    // Empty entries are the sheets not read yet.
    std::vector<rtl::Ref<TExcelSheet>> FSheets;
    std::vector<std::string> FNames;
    std::unique_ptr<workbook::WorkbookReader> FReader;
    uint32_t FRowLimit = 0;
    std::shared_ptr<std::string> FErrors = std::make_shared<std::string>();
    int32_t FActive = 0;
    std::filesystem::path FTemplate;
};

}  // namespace svclib
