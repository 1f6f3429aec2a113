#include "excel/ExcelService.h"

#include <algorithm>
#include <filesystem>

#include "excel/Guard.h"
#include "workbook/Writer.h"

namespace svclib {

workbook::Limits ServiceLimits() {
    workbook::Limits limits;
    limits.MaxFileBytes = 256ull << 20;
    limits.MaxCells = 10'000'000;
    return limits;
}

TExcelService::TExcelService() : TExcelService(workbook::OpenOptions{ServiceLimits(), {}, {}}) {}

TExcelService::TExcelService(workbook::OpenOptions options)
    : FOptions(std::move(options)), FBook(TExcelWorkbook::NewEmpty()) {}

void TExcelService::Close() { FBook = TExcelWorkbook::NewEmpty(); }

bool TExcelService::Open(std::string_view fileName) { return OpenRows(fileName, 0); }

bool TExcelService::OpenRows(std::string_view fileName, int32_t rowLimit) {
    Close();
    return RunGuarded(*FLastError, fileName, "读取", [&] {
        FBook = TExcelWorkbook::Read(std::filesystem::path(fileName), FOptions,
                                     uint32_t(std::max(rowLimit, 0)), FLastError);
    });
}

bool TExcelService::SaveToFile(std::string_view fileName) {
    auto target = workbook::XlsxFileName(std::filesystem::path(fileName));
    bool ok = RunGuarded(*FLastError, target.string(), "写入", [&] { FBook->Save(target); });
    if (ok) {
        // The workbooks written hold persons' data: for the owner only.
        std::error_code ec;
        std::filesystem::permissions(
            target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
        FSavedFileName = target.string();
    }
    return ok;
}

const ServiceClass ExcelServiceClass{
    "TExcelService", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(rtl::MakeRef<TExcelService>().Get());
    }};

}  // namespace svclib
