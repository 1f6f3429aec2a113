#include "workbook/Writer.h"

#include <xlsxwriter.h>

#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"
#include "workbook/Cell.h"
#include "workbook/Fail.h"

namespace workbook {

namespace {
constexpr size_t MaxSheetNameChars = 31;
constexpr size_t MaxCellChars = 32767;
constexpr double MaxWidth = 255;

// The first `count` characters of a UTF-8 text.
std::string_view CutChars(std::string_view s, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            if (chars == count) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}
}  // namespace

std::filesystem::path XlsxFileName(const std::filesystem::path& file) {
    if (rtl::SameText(file.extension().string(), ".xls")) {
        auto out = file;
        out.replace_extension(".xlsx");
        return out;
    }
    return file;
}

double FitWidth(std::string_view text) {
    double width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = uint8_t(text[i]);
        if (b < 0x80)
            width += 1;
        else if ((b & 0xC0) != 0x80)
            width += 2;
    }
    return std::min(width + 2, MaxWidth);
}

WorkbookWriter::WorkbookWriter(const std::filesystem::path& file, bool constantMemory)
    : FFile(file), FTmpDir(winapi::PrivateTempDir().string()) {
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = FTmpDir.data();
    options.use_zip64 = LXW_TRUE;
    FBook = workbook_new_opt(FFile.c_str(), &options);
    if (!FBook) detail::FailWrite(FFile.string(), "无法创建工作簿");
}

WorkbookWriter::~WorkbookWriter() {
    // Not closed: drop what was built without writing a file.
    if (FBook) lxw_workbook_free(FBook);
}

void WorkbookWriter::Check(int error, std::string_view what) {
    if (error != LXW_NO_ERROR)
        detail::FailWrite(FFile.string(),
                          rtl::Format("%s（%s）", {what, lxw_strerror(lxw_error(error))}));
}

lxw_worksheet* WorkbookWriter::Sheet(size_t index) {
    if (index >= FSheets.size())
        throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(index)}));
    return FSheets[index];
}

size_t WorkbookWriter::AddSheet(std::string_view name) {
    std::string clean;
    if (name.empty()) {
        clean = "Sheet" + std::to_string(FSheets.size() + 1);
    } else {
        for (char c : CutChars(name, MaxSheetNameChars)) {
            bool bad =
                c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\';
            clean += bad ? '_' : c;
        }
    }
    lxw_worksheet* ws = workbook_add_worksheet(FBook, clean.c_str());
    if (!ws) detail::FailWrite(FFile.string(), rtl::Format("无法添加工作表[%s]", {clean}));
    FSheets.push_back(ws);
    return FSheets.size() - 1;
}

void WorkbookWriter::WriteNumber(size_t sheet, uint32_t row, uint32_t col, double value) {
    Check(worksheet_write_number(Sheet(sheet), row, lxw_col_t(col), value, nullptr),
          "写入数值失败");
}

void WorkbookWriter::WriteText(size_t sheet, uint32_t row, uint32_t col, std::string_view text) {
    std::string s(CutChars(text, MaxCellChars));
    Check(worksheet_write_string(Sheet(sheet), row, lxw_col_t(col), s.c_str(), nullptr),
          "写入文本失败");
}

void WorkbookWriter::WriteBool(size_t sheet, uint32_t row, uint32_t col, bool value) {
    Check(worksheet_write_boolean(Sheet(sheet), row, lxw_col_t(col), value ? 1 : 0, nullptr),
          "写入逻辑值失败");
}

void WorkbookWriter::WriteDate(size_t sheet, uint32_t row, uint32_t col, rtl::TDateTime value,
                               std::string_view numberFormat) {
    auto it = FFormats.find(numberFormat);
    if (it == FFormats.end()) {
        lxw_format* f = workbook_add_format(FBook);
        std::string code(numberFormat);
        format_set_num_format(f, code.c_str());
        it = FFormats.emplace(code, f).first;
    }
    Check(worksheet_write_number(Sheet(sheet), row, lxw_col_t(col), DateTimeToSerial(value, false),
                                 it->second),
          "写入日期失败");
}

void WorkbookWriter::SetColumnWidth(size_t sheet, uint32_t col, double width) {
    Check(worksheet_set_column(Sheet(sheet), lxw_col_t(col), lxw_col_t(col), width, nullptr),
          "设置列宽失败");
}

void WorkbookWriter::MergeRange(size_t sheet, uint32_t firstCol, uint32_t firstRow,
                                uint32_t lastCol, uint32_t lastRow) {
    Check(worksheet_merge_range(Sheet(sheet), firstRow, lxw_col_t(firstCol), lastRow,
                                lxw_col_t(lastCol), "", nullptr),
          "合并单元格失败");
}

void WorkbookWriter::Close() {
    if (FSheets.empty()) AddSheet();
    lxw_workbook* book = std::exchange(FBook, nullptr);
    Check(workbook_close(book), "保存工作簿失败");
}

}  // namespace workbook
