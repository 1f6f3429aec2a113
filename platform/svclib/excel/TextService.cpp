#include "excel/TextService.h"

#include <algorithm>

#include "excel/ExcelService.h"
#include "excel/Guard.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"
#include "workbook/CellText.h"
#include "workbook/TextTable.h"

namespace svclib {

TTextService::TTextService() : TTextService(ServiceLimits()) {}

TTextService::TTextService(workbook::Limits limits)
    : FLimits(limits), FTable(rtl::MakeRef<TExcelSheet>("", false)) {}

void TTextService::Close() { FTable = rtl::MakeRef<TExcelSheet>("", false); }

bool TTextService::Open(std::string_view fileName) { return OpenRows(fileName, 0); }

bool TTextService::OpenRows(std::string_view fileName, int32_t rowLimit) {
    Close();
    return RunGuarded(FLastError, fileName, "读取", [&] {
        std::filesystem::path path(fileName);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw workbook::EWorkbookError(workbook::EWorkbookError::Kind::NotFound,
                                           rtl::Format("文件[%s]不存在！", {fileName}));
        // A bounded read takes the lines up to the limit's row, no more of the file.
        const uint32_t limit = uint32_t(std::max(rowLimit, 0));
        bool more = false;
        auto reader = workbook::OpenTextTable(path, {}, FLimits, limit ? limit + 1 : 0, more);
        auto table = rtl::MakeRef<TExcelSheet>(reader->SheetNames().front(), false);
        table->Load(*reader->OpenSheet(0), limit);
        if (more) table->MarkMoreRows();
        FTable = table;
    });
}

bool TTextService::Save(std::string_view fileName) {
    return RunGuarded(FLastError, fileName, "写入", [&] {
        std::filesystem::path path(fileName);
        bool csv = rtl::SameText(path.extension().string(), ".csv");
        std::vector<std::vector<std::string>> rows(size_t(FTable->GetRowCount()));
        for (const auto& [r, cells] : FTable->Rows()) {
            auto& row = rows[r];
            if (!cells.empty()) row.resize(cells.back().first + 1);
            for (const auto& [c, cell] : cells) row[c] = workbook::DisplayText(cell);
        }
        workbook::WriteTextTable(path, rows, csv ? ',' : '\t', workbook::TextEncoding::Utf8, csv);
        // The tables written hold persons' data: for the owner only.
        rtl::MakeFilePrivate(path);
    });
}

const ServiceClass TextServiceClass{
    "TTextService", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(rtl::MakeRef<TTextService>().Get());
    }};

}  // namespace svclib
