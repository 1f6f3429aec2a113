// .xls through FreeXL. FreeXL loads the whole workbook when it opens it; the reader then walks
// the cells of the selected sheet, adding what FreeXL leaves out (XlsRecords.h).
#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <new>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "workbook/CellText.h"
#include "workbook/Fail.h"
#include "workbook/Reader.h"
#include "workbook/XlsRecords.h"

namespace workbook {

using detail::FailFormat;
using detail::FailLimit;

namespace {

// FreeXL's date texts: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS".
std::optional<rtl::TDateTime> ParseFreeXlDate(std::string_view s) {
    int y, mo, d, h = 0, mi = 0, sec = 0;
    rtl::TDateTime date = 0;
    std::string_view time = s;
    if (s.size() >= 10 && s[4] == '-') {
        if (!FixedDigits(s, 0, 4, y) || !FixedDigits(s, 5, 2, mo) || s[7] != '-' ||
            !FixedDigits(s, 8, 2, d))
            return std::nullopt;
        auto dt = rtl::TryEncodeDate(y, mo, d);
        if (!dt) return std::nullopt;
        date = *dt;
        time = s.size() > 11 ? s.substr(11) : std::string_view();
    }
    if (!time.empty()) {
        if (!FixedDigits(time, 0, 2, h) || time.size() < 8 || time[2] != ':' ||
            !FixedDigits(time, 3, 2, mi) || time[5] != ':' || !FixedDigits(time, 6, 2, sec))
            return std::nullopt;
    }
    return date + (h * 3600 + mi * 60 + sec) / 86400.0;
}

std::string ShortestText(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

class XlsSheetReader : public SheetReader {
public:
    // `records`: the cells FreeXL leaves out or mistypes, sorted by row and column.
    // `cells` counts what every sheet of the workbook has handed out.
    XlsSheetReader(const void* handle, unsigned short index, uint32_t rows, uint32_t cols,
                   uint32_t rowLimit, const std::vector<XlsRecordCell>* records,
                   const Limits& limits, const std::string& name, std::string sheet,
                   uint64_t& cells)
        : FLimits(limits),
          FName(name),
          FSheet(std::move(sheet)),
          FCells(cells),
          FHandle(handle),
          FIndex(index),
          FRows(rowLimit ? std::min(rows, rowLimit) : rows),
          FCols(cols),
          FRecords(records) {}

    bool NextRow(Row& row) override {
        // Another reader of the same workbook may have selected its own sheet meanwhile.
        freexl_select_active_worksheet(FHandle, FIndex);
        while (FNext < FRows) {
            detail::CheckCancel(FLimits.Cancel, FName);
            uint32_t r = FNext++;
            row.Index = r;
            row.Cells.clear();
            for (uint32_t c = 0; c < FCols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(FHandle, r, static_cast<unsigned short>(c), &v) !=
                    FREEXL_OK)
                    continue;
                Cell cell;
                if (!Convert(v, cell)) continue;
                row.Cells.resize(c + 1);
                row.Cells[c] = std::move(cell);
            }
            for (; FRecords && FNextRecord < FRecords->size(); ++FNextRecord) {
                const auto& rc = (*FRecords)[FNextRecord];
                if (rc.Row > r) break;
                if (rc.Row < r || rc.Col >= FCols) continue;
                if (rc.Col >= row.Cells.size()) row.Cells.resize(rc.Col + 1);
                row.Cells[rc.Col] = rc.Value;
            }
            if (row.Cells.empty()) continue;
            for (uint32_t c = 0; c < row.Cells.size(); ++c)
                if (row.Cells[c].Type == CellType::Date && !IsShowableDate(row.Cells[c].Number))
                    detail::FailDate(FName, FSheet, r, c);
            FCells += row.Cells.size();
            if (FCells > FLimits.MaxCells)
                FailLimit(FName, rtl::Format("单元格数超过%d个", {FLimits.MaxCells}));
            return true;
        }
        return false;
    }

private:
    static bool Convert(const FreeXL_CellValue& v, Cell& cell) {
        switch (v.type) {
            case FREEXL_CELL_INT:
                cell.Type = CellType::Number;
                cell.Number = v.value.int_value;
                cell.Text = std::to_string(v.value.int_value);
                return true;
            case FREEXL_CELL_DOUBLE:
                cell.Type = CellType::Number;
                cell.Number = v.value.double_value;
                cell.Text = ShortestText(v.value.double_value);
                return true;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.Type = CellType::Text;
                cell.Text = v.value.text_value ? v.value.text_value : "";
                return true;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                std::string text = v.value.text_value ? v.value.text_value : "";
                auto dt = ParseFreeXlDate(text);
                cell.Type = dt ? CellType::Date : CellType::Text;
                cell.Number = dt.value_or(0);
                cell.Text = std::move(text);
                return true;
            }
            default:
                return false;
        }
    }

    const Limits& FLimits;
    const std::string& FName;
    std::string FSheet;
    uint64_t& FCells;
    const void* FHandle;
    unsigned short FIndex;
    uint32_t FRows;
    uint32_t FCols;
    uint32_t FNext = 0;
    const std::vector<XlsRecordCell>* FRecords;
    size_t FNextRecord = 0;
};

class XlsWorkbookReader : public WorkbookReader {
public:
    XlsWorkbookReader(const std::filesystem::path& file, const Limits& limits)
        : FName(file.string()), FLimits(limits) {
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (ec) detail::FailNotFound(FName);
        if (size > limits.MaxFileBytes)
            FailLimit(FName, rtl::Format("文件大小超过%d字节", {limits.MaxFileBytes}));
        int rc = freexl_open(FName.c_str(), &FHandle.P);
        if (rc != FREEXL_OK) {
            if (rc == FREEXL_FILE_NOT_FOUND) detail::FailIo(FName, "无法打开文件");
            if (rc == FREEXL_INSUFFICIENT_MEMORY) FailLimit(FName, "内存不足");
            FailFormat(FName, rtl::Format("无法解析工作簿（%d）", {rc}));
        }
        unsigned int info = 0;
        if (freexl_get_info(FHandle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED)
            FailFormat(FName, "工作簿已加密");
        if (freexl_get_info(FHandle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
            FDate1904 = info == FREEXL_BIFF_DATEMODE_1904;
        // FreeXL gives no booleans, errors or formula results; those come from the records.
        try {
            std::ifstream in(file, std::ios::binary);
            std::string bytes(size_t(size), '\0');
            in.read(bytes.data(), std::streamsize(size));
            if (in) FRecords = ReadXlsRecordCells(bytes);
        } catch (const std::bad_alloc&) {
            FailLimit(FName, "内存不足");
        }
        for (auto& [name, cells] : FRecords)
            std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
            });
        unsigned int count = 0;
        freexl_get_info(FHandle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(FHandle, static_cast<unsigned short>(i), &name);
            FSheetNames.push_back(name ? name : "");
        }
    }
    FileFormat Format() const override { return FileFormat::Xls; }

    std::unique_ptr<SheetReader> OpenSheet(size_t index, uint32_t rowLimit) override {
        if (index >= FSheetNames.size())
            throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(index)}));
        auto sheet = static_cast<unsigned short>(index);
        if (freexl_select_active_worksheet(FHandle, sheet) != FREEXL_OK)
            FailFormat(FName, rtl::Format("无法读取工作表[%s]", {FSheetNames[index]}));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(FHandle, &rows, &cols) != FREEXL_OK)
            FailFormat(FName, rtl::Format("无法读取工作表[%s]", {FSheetNames[index]}));
        if (rows > FLimits.MaxRows)
            FailLimit(FName, rtl::Format("行数超过%d行", {FLimits.MaxRows}));
        if (cols > FLimits.MaxColumns)
            FailLimit(FName, rtl::Format("列数超过%d列", {FLimits.MaxColumns}));
        auto records = FRecords.find(FSheetNames[index]);
        return std::make_unique<XlsSheetReader>(
            FHandle, sheet, rows, cols, rowLimit,
            records == FRecords.end() ? nullptr : &records->second, FLimits, FName,
            FSheetNames[index], FCells);
    }

private:
    std::string FName;
    Limits FLimits;
    uint64_t FCells = 0;
    std::map<std::string, std::vector<XlsRecordCell>> FRecords;
    // Closed also when the constructor fails half-way.
    struct Handle {
        const void* P = nullptr;
        ~Handle() {
            if (P) freexl_close(P);
        }
        operator const void*() const { return P; }
    } FHandle;
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXls(const std::filesystem::path& file, const Limits& limits) {
    return std::make_unique<XlsWorkbookReader>(file, limits);
}

}  // namespace workbook
