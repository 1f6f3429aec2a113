#include "workbook/TextTable.h"

#include <fstream>
#include <new>
#include <string_view>
#include <vector>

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

DelimitedCursor::DelimitedCursor(std::string_view text, char delimiter, const Limits& limits,
                                 std::string displayName)
    : FText(text), FDelimiter(delimiter), FLimits(limits), FName(std::move(displayName)) {}

bool DelimitedCursor::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (FPos >= FText.size()) return false;
    std::string field;
    auto endField = [&] {
        if (fields.size() >= FLimits.MaxColumns)
            FailLimit(FName, rtl::Format("列数超过%d列", {FLimits.MaxColumns}));
        // Every field costs a text even when empty: a file of separators must not pass.
        if (++FFields > FLimits.MaxCells)
            FailLimit(FName, rtl::Format("单元格数超过%d个", {FLimits.MaxCells}));
        fields.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        endField();
        detail::CheckCancel(FLimits.Cancel, FName);
        if (FRows >= FLimits.MaxRows)
            FailLimit(FName, rtl::Format("行数超过%d行", {FLimits.MaxRows}));
        ++FRows;
        return true;
    };
    size_t& i = FPos;
    while (i < FText.size()) {
        char c = FText[i];
        if (c == '"' && field.empty()) {
            // A quoted field; what follows the closing quote up to the delimiter is kept as is.
            ++i;
            while (i < FText.size()) {
                if (FText[i] == '"') {
                    if (i + 1 < FText.size() && FText[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(FText[i++]);
            }
            continue;
        }
        if (c == FDelimiter) {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            i += (c == '\r' && i + 1 < FText.size() && FText[i + 1] == '\n') ? 2 : 1;
            return endRow();
        } else {
            field.push_back(c);
            ++i;
        }
    }
    if (!field.empty() || !fields.empty()) return endRow();
    return false;
}

std::vector<std::vector<std::string>> ParseDelimited(std::string_view text, char delimiter,
                                                     const Limits& limits,
                                                     const std::string& displayName) {
    DelimitedCursor cursor(text, delimiter, limits, displayName);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    while (cursor.Next(row)) rows.push_back(std::move(row));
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

// Parses a row at a time out of the text, so that only the text and the current row are held.
class TextSheetReader : public SheetReader {
public:
    TextSheetReader(std::string_view text, char delimiter, const Limits& limits,
                    const std::string& name, uint32_t rowLimit)
        : FCursor(text, delimiter, limits, name), FLimit(rowLimit) {}
    bool NextRow(Row& row) override {
        if (FLimit && FNext >= FLimit) return false;
        if (!FCursor.Next(FFields)) return false;
        row.Index = uint32_t(FNext++);
        row.Cells.clear();
        for (size_t c = 0; c < FFields.size(); ++c) {
            if (FFields[c].empty()) continue;
            row.Cells.resize(c + 1);
            row.Cells[c].Type = CellType::Text;
            row.Cells[c].Text = std::move(FFields[c]);
        }
        return true;
    }

private:
    DelimitedCursor FCursor;
    std::vector<std::string> FFields;
    uint32_t FLimit;
    size_t FNext = 0;
};

// The bytes of the file up to the end of its `lines`-th line (all of them when 0, or when the
// text is UTF-16, whose line breaks are not single bytes), and whether anything but line breaks
// lies past them. Line ends are counted as the rows end: CR LF, a lone CR, a lone LF.
// Throws EWorkbookError.
std::string ReadLines(const std::filesystem::path& file, const std::string& name, uint64_t size,
                      uint32_t lines, bool& more) {
    more = false;
    std::ifstream in(file, std::ios::binary);
    if (!in) detail::FailIo(name, "无法打开文件");
    char head[2] = {};
    in.read(head, 2);
    const std::string_view bom(head, size_t(in.gcount()));
    in.clear();
    in.seekg(0);
    if (lines == 0 || bom == "\xFF\xFE" || bom == "\xFE\xFF") {
        std::string bytes(size_t(size), '\0');
        in.read(bytes.data(), std::streamsize(size));
        if (!in) detail::FailIo(name, "读取中断");
        return bytes;
    }
    std::string bytes;
    std::vector<char> chunk(size_t(1) << 16);
    uint32_t seen = 0;
    bool pendingCR = false;
    size_t cut = std::string::npos;
    while (cut == std::string::npos && in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const size_t n = size_t(in.gcount());
        const size_t base = bytes.size();
        bytes.append(chunk.data(), n);
        for (size_t i = base; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (pendingCR) {
                pendingCR = false;
                ++seen;
                if (seen >= lines) {
                    cut = c == '\n' ? i + 1 : i;
                    break;
                }
                if (c == '\n') continue;
            }
            if (c == '\r') {
                pendingCR = true;
            } else if (c == '\n' && ++seen >= lines) {
                cut = i + 1;
                break;
            }
        }
    }
    if (in.bad()) detail::FailIo(name, "读取中断");
    if (cut == std::string::npos) return bytes;
    // Past the lines only whether anything follows matters.
    for (size_t i = cut; i < bytes.size() && !more; ++i)
        more = bytes[i] != '\r' && bytes[i] != '\n';
    bytes.resize(cut);
    while (!more && in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const size_t n = size_t(in.gcount());
        for (size_t i = 0; i < n && !more; ++i) more = chunk[i] != '\r' && chunk[i] != '\n';
    }
    if (in.bad()) detail::FailIo(name, "读取中断");
    return bytes;
}

class TextWorkbookReader : public WorkbookReader {
public:
    TextWorkbookReader(const std::filesystem::path& file, const TextOptions& options,
                       const Limits& limits, uint32_t lines, bool& more)
        : FName(file.string()), FLimits(limits) {
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (ec) detail::FailNotFound(FName);
        if (size > limits.MaxFileBytes)
            FailLimit(FName, rtl::Format("文件大小超过%d字节", {limits.MaxFileBytes}));
        try {
            FText = DecodeOwned(ReadLines(file, FName, size, lines, more), options.Encoding);
        } catch (const std::bad_alloc&) {
            FailLimit(FName, "内存不足");
        }
        FDelimiter = options.Delimiter ? options.Delimiter : DetectDelimiter(FText);
        FSheetNames.push_back(file.stem().string());
    }
    FileFormat Format() const override { return FileFormat::Text; }
    std::unique_ptr<SheetReader> OpenSheet(size_t index, uint32_t rowLimit) override {
        if (index != 0)
            throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(index)}));
        return std::make_unique<TextSheetReader>(FText, FDelimiter, FLimits, FName, rowLimit);
    }

private:
    // UTF-8 text (the usual case) is kept in the buffer it was read into: a large file is held
    // once, not twice.
    std::string DecodeOwned(std::string bytes, TextEncoding encoding) {
        const std::string_view view(bytes);
        const bool utf16 = view.size() >= 2 && (view.substr(0, 2) == "\xFF\xFE" ||
                                                view.substr(0, 2) == "\xFE\xFF");
        if (view.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.erase(0, 3);
            return bytes;
        }
        if (!utf16 && encoding != TextEncoding::Gbk && rtl::IsValidUtf8(view)) return bytes;
        return DecodeText(view, encoding, FName);
    }

    std::string FName;
    Limits FLimits;
    std::string FText;
    char FDelimiter = ',';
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
    bool more = false;
    return std::make_unique<TextWorkbookReader>(file, text, limits, 0, more);
}

std::unique_ptr<WorkbookReader> OpenTextTable(const std::filesystem::path& file,
                                              const TextOptions& text, const Limits& limits,
                                              uint32_t lines, bool& more) {
    return std::make_unique<TextWorkbookReader>(file, text, limits, lines, more);
}

}  // namespace workbook
