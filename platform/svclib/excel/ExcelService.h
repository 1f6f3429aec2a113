#pragma once

#include <string>
#include <string_view>

#include "excel/ExcelWorkbook.h"
#include "excel/IExcelService.h"
#include "rtl/Interface.h"
#include "svclib/ServiceClass.h"
#include "workbook/Reader.h"

namespace svclib {

// IExcelService over the workbook library.
class TExcelService : public rtl::TInterfacedObject<IExcelService> {
public:
    // `options` bounds what a file may make the service read and how a workbook is converted.
    explicit TExcelService(workbook::OpenOptions options = {});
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
