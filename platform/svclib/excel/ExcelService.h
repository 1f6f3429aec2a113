#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "excel/ExcelWorkbook.h"
#include "excel/IExcelService.h"
#include "rtl/Interface.h"
#include "svclib/ServiceClass.h"
#include "workbook/Reader.h"

namespace svclib {

// What a file may make a service read. The services hold what they read in memory, so a
// workbook's cells together are bounded to ten million (counting the empty ones up to each row's
// last value, which the reading costs) and a file to 256 MB.
workbook::Limits ServiceLimits();

// IExcelService over the workbook library.
class TExcelService : public rtl::TInterfacedObject<IExcelService> {
public:
    TExcelService();
    // `options` bounds what a file may make the service read and how a workbook is converted.
    explicit TExcelService(workbook::OpenOptions options);
    std::string ClassName() const override { return "TExcelService"; }

    rtl::Ref<IExcelWorkbook> GetWorkbook() override { return FBook; }
    std::string GetLastError() override { return *FLastError; }
    void Close() override;
    bool Open(std::string_view fileName) override;
    bool OpenRows(std::string_view fileName, int32_t rowLimit) override;
    bool SaveToFile(std::string_view fileName) override;
    rtl::Ref<IExcelSheet> GetCells() override { return FBook->GetActiveSheet(); }
    std::string GetSavedFileName() override { return FSavedFileName; }

private:
    workbook::OpenOptions FOptions;
    rtl::Ref<TExcelWorkbook> FBook;
    // Shared with the workbook, which reads its other sheets later.
    std::shared_ptr<std::string> FLastError = std::make_shared<std::string>();
    std::string FSavedFileName;
};

// The class the service library registers under IExcelService's GUID.
extern const ServiceClass ExcelServiceClass;

}  // namespace svclib
