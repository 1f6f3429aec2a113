#include "workbook/TextTable.h"

#include <fstream>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "workbook/Fail.h"

namespace workbook {

using detail::FailFormat;
using detail::FailLimit;

std::string DecodeText(std::string_view bytes, TextEncoding encoding,
                       const std::string& displayName) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.size() >= 2 &&
        (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        bool little = bytes[0] == '\xFF';
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto lo = uint8_t(bytes[little ? i : i + 1]), hi = uint8_t(bytes[little ? i + 1 : i]);
            units.push_back(char16_t(lo | (hi << 8)));
        }
        try {
            return rtl::Utf16ToUtf8(units);
        } catch (const rtl::Exception&) {
            FailFormat(displayName, "文本编码无效");
        }
    }
    if (encoding == TextEncoding::Utf8 ||
        (encoding == TextEncoding::Auto && rtl::IsValidUtf8(bytes))) {
        if (!rtl::IsValidUtf8(bytes)) FailFormat(displayName, "文本不是有效的UTF-8编码");
        return std::string(bytes);
    }
    try {
        return rtl::FromGbk(bytes);
    } catch (const rtl::Exception&) {
        FailFormat(displayName, "文本不是有效的UTF-8或GBK编码");
    }
}

char DetectDelimiter(std::string_view utf8) {
    size_t end = utf8.find_first_of("\r\n");
    std::string_view first = utf8.substr(0, end);
    return first.find('\t') != std::string_view::npos ? '\t' : ',';
}

std::vector<std::vector<std::string>> ParseDelimited(std::string_view text, char delimiter,
                                                     const Limits& limits,
                                                     const std::string& displayName) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    uint64_t fields = 0;
    auto endField = [&] {
        if (row.size() >= limits.MaxColumns)
            FailLimit(displayName, rtl::Format("列数超过%d列", {limits.MaxColumns}));
        // Every field costs a text even when empty: a file of separators must not pass.
        if (++fields > limits.MaxCells)
            FailLimit(displayName, rtl::Format("单元格数超过%d个", {limits.MaxCells}));
        row.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        endField();
        if (rows.size() >= limits.MaxRows)
            FailLimit(displayName, rtl::Format("行数超过%d行", {limits.MaxRows}));
        rows.push_back(std::move(row));
        row.clear();
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '"' && field.empty()) {
            // A quoted field; what follows the closing quote up to the delimiter is kept as is.
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(text[i++]);
            }
            continue;
        }
        if (c == delimiter) {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRow();
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            field.push_back(c);
            ++i;
        }
    }
    if (!field.empty() || !row.empty()) endRow();
    return rows;
}

namespace {

std::string QuoteField(const std::string& f, char delimiter) {
    if (f.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string::npos) return f;
    std::string out = "\"";
    for (char c : f) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

class TextSheetReader : public SheetReader {
public:
    TextSheetReader(const std::vector<std::vector<std::string>>& rows, uint32_t rowLimit)
        : FRows(rows), FLimit(rowLimit) {}
    bool NextRow(Row& row) override {
        while (FNext < FRows.size() && !(FLimit && FNext >= FLimit)) {
            const auto& src = FRows[FNext];
            row.Index = uint32_t(FNext++);
            row.Cells.clear();
            for (size_t c = 0; c < src.size(); ++c) {
                if (src[c].empty()) continue;
                row.Cells.resize(c + 1);
                row.Cells[c].Type = CellType::Text;
                row.Cells[c].Text = src[c];
            }
            return true;
        }
        return false;
    }

private:
    const std::vector<std::vector<std::string>>& FRows;
    uint32_t FLimit;
    size_t FNext = 0;
};

class TextWorkbookReader : public WorkbookReader {
public:
    TextWorkbookReader(const std::filesystem::path& file, const TextOptions& options,
                       const Limits& limits) {
        std::string name = file.string();
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (ec) detail::FailNotFound(name);
        if (size > limits.MaxFileBytes)
            FailLimit(name, rtl::Format("文件大小超过%d字节", {limits.MaxFileBytes}));
        std::ifstream in(file, std::ios::binary);
        if (!in) detail::FailIo(name, "无法打开文件");
        std::string bytes(size_t(size), '\0');
        in.read(bytes.data(), std::streamsize(size));
        if (!in) detail::FailIo(name, "读取中断");
        std::string text = DecodeText(bytes, options.Encoding, name);
        char delim = options.Delimiter ? options.Delimiter : DetectDelimiter(text);
        FRows = ParseDelimited(text, delim, limits, name);
        FSheetNames.push_back(file.stem().string());
    }
    FileFormat Format() const override { return FileFormat::Text; }
    std::unique_ptr<SheetReader> OpenSheet(size_t index, uint32_t rowLimit) override {
        if (index != 0)
            throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(index)}));
        return std::make_unique<TextSheetReader>(FRows, rowLimit);
    }

private:
    std::vector<std::vector<std::string>> FRows;
};

}  // namespace

void WriteTextTable(const std::filesystem::path& file,
                    const std::vector<std::vector<std::string>>& rows, char delimiter,
                    TextEncoding encoding, bool byteOrderMark) {
    std::string out;
    if (byteOrderMark && encoding != TextEncoding::Gbk) out = "\xEF\xBB\xBF";
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out += delimiter;
            out += QuoteField(row[c], delimiter);
        }
        out += "\r\n";
    }
    if (encoding == TextEncoding::Gbk) {
        try {
            out = rtl::ToGbk(out);
        } catch (const rtl::Exception&) {
            detail::FailWrite(file.string(), "文本不是有效的UTF-8编码");
        }
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) detail::FailWrite(file.string(), "无法创建文件");
    f.write(out.data(), std::streamsize(out.size()));
    f.close();
    if (!f) detail::FailWrite(file.string(), "写入中断");
}

std::unique_ptr<WorkbookReader> OpenTextTable(const std::filesystem::path& file,
                                              const TextOptions& text, const Limits& limits) {
    return std::make_unique<TextWorkbookReader>(file, text, limits);
}

}  // namespace workbook
