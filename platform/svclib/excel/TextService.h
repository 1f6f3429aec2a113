#pragma once

#include <string>
#include <string_view>

#include "excel/ExcelSheet.h"
#include "excel/ITextService.h"
#include "rtl/Interface.h"
#include "svclib/ServiceClass.h"
#include "workbook/Limits.h"

namespace svclib {

// ITextService over the workbook library's text tables.
class TTextService : public rtl::TInterfacedObject<ITextService> {
public:
    TTextService();
    explicit TTextService(workbook::Limits limits);
    std::string ClassName() const override { return "TTextService"; }

    std::string GetLastError() override { return FLastError; }
    rtl::Ref<IExcelSheet> GetTable() override { return FTable; }
    bool Open(std::string_view fileName) override;
    bool Save(std::string_view fileName) override;
    void Close() override;
    bool OpenRows(std::string_view fileName, int32_t rowLimit) override;

private:
    workbook::Limits FLimits;
    rtl::Ref<TExcelSheet> FTable;
    std::string FLastError;
};

// The class the service library registers under ITextService's GUID.
extern const ServiceClass TextServiceClass;

}  // namespace svclib
