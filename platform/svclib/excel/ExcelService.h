#pragma once

#include <string>
#include <string_view>

#include "excel/ExcelWorkbook.h"
#include "excel/IExcelService.h"
#include "rtl/Interface.h"
#include "svclib/ServiceClass.h"
#include "workbook/Reader.h"

namespace svclib {

// What a file may make a service read. The services hold whole workbooks in memory, so a sheet is
// bounded to ten million cells and a file to 256 MB.
workbook::Limits ServiceLimits();

// IExcelService over the workbook library.
class TExcelService : public rtl::TInterfacedObject<IExcelService> {
public:
    TExcelService();
    // `options` bounds what a file may make the service read and how a workbook is converted.
    explicit TExcelService(workbook::OpenOptions options);
    std::string ClassName() const override { return "TExcelService"; }

    rtl::Ref<IExcelWorkbook> GetWorkbook() override { return FBook; }
    std::string GetLastError() override { return FLastError; }
    void Close() override;
    bool Open(std::string_view fileName) override;
    bool SaveToFile(std::string_view fileName) override;
    rtl::Ref<IExcelSheet> GetCells() override { return FBook->GetActiveSheet(); }
    std::string GetSavedFileName() override { return FSavedFileName; }

private:
    workbook::OpenOptions FOptions;
    rtl::Ref<TExcelWorkbook> FBook;
    std::string FLastError;
    std::string FSavedFileName;
};

// The class the service library registers under IExcelService's GUID.
extern const ServiceClass ExcelServiceClass;

}  // namespace svclib
