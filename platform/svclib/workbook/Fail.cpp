#include "workbook/Fail.h"

#include "rtl/Format.h"
#include "workbook/Cell.h"
#include "workbook/Errors.h"

namespace workbook::detail {

using Kind = EWorkbookError::Kind;

void FailNotFound(const std::string& file) {
    throw EWorkbookError(Kind::NotFound, rtl::Format("文件[%s]不存在！", {file}));
}

void FailFormat(const std::string& file, std::string_view detail) {
    throw EWorkbookError(Kind::Format,
                         rtl::Format("文件[%s]已损坏或不是可读取的表格文件：%s。", {file, detail}));
}

void FailDate(const std::string& file, const std::string& sheet, uint32_t row, uint32_t col) {
    FailFormat(file, rtl::Format("工作表[%s]第%d行%s列的日期值超出范围",
                                 {sheet, uint64_t(row) + 1, ColumnName(col)}));
}

void FailLimit(const std::string& file, std::string_view detail) {
    throw EWorkbookError(Kind::Limit, rtl::Format("文件[%s]超出读取限制：%s。", {file, detail}));
}

void FailCancelled(const std::string& file) {
    throw EWorkbookError(Kind::Cancelled, rtl::Format("文件[%s]的读取已取消。", {file}));
}

void FailUnsafe(const std::string& file, std::string_view entry) {
    throw EWorkbookError(Kind::Unsafe,
                         rtl::Format("文件[%s]包含不安全的路径[%s]，拒绝读取。", {file, entry}));
}

void FailIo(const std::string& file, std::string_view detail) {
    throw EWorkbookError(Kind::Io, rtl::Format("读取文件[%s]出错：%s。", {file, detail}));
}

void FailWrite(const std::string& file, std::string_view detail) {
    throw EWorkbookError(Kind::Io, rtl::Format("写入文件[%s]出错：%s。", {file, detail}));
}

}  // namespace workbook::detail
