#include "framework/f_FileText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace framework {

namespace {

// The system's reason in words a clerk can act on; the rarer ones in the system's own words.
std::string FileErrorReason(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EROFS:
            return "磁盘为只读";
        case EACCES:
        case EPERM:
            return "没有访问权限";
        case ENOENT:
            return "文件或文件夹不存在";
        case EISDIR:
            return "这是一个文件夹";
        default:
            return std::strerror(code);
    }
}

// `what` names the action ("写入", "读取"...); the text names the file and the reason.
[[noreturn]] void RaiseFileError(const char* what, const std::string& fileName) {
    const int code = errno;
    throw EFileAccessError(
        rtl::Format("%s文件[%s]失败：%s。", {what, fileName, FileErrorReason(code)}));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The length of `text` without a UTF-8 character that the reading bound cut in two.
size_t WithoutCutCharacter(std::string_view text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

void SaveStringToFile(std::string_view text, const std::string& fileName) {
    FileHandle file(std::fopen(fileName.c_str(), "wb"));
    if (!file) RaiseFileError("创建", fileName);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
        RaiseFileError("写入", fileName);
    }
    if (std::fclose(file.release()) != 0) RaiseFileError("写入", fileName);
}

std::string LoadStringFromFile(const std::string& fileName) {
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) RaiseFileError("打开", fileName);
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    if (std::ferror(file.get())) RaiseFileError("读取", fileName);
    return text;
}

std::string SaveReportToTempFile(std::string_view text) {
    const std::string path = GetBaseFuncs()->GetTempFileName(".~tmp");
    SaveStringToFile(rtl::ToGbk(text), path);
    return path;
}

std::string LoadReportText(const std::string& fileName, size_t maxBytes) {
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) return {};
    std::string text;
    char buffer[65536];
    size_t n;
    while (text.size() < maxBytes &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, maxBytes - text.size()),
                           file.get())) > 0) {
        text.append(buffer, n);
    }
    if (rtl::IsValidUtf8(text)) return text;
    // A UTF-8 report the bound cut inside a character is still UTF-8, not an 8-bit text.
    if (text.size() >= maxBytes) {
        const std::string_view whole(text.data(), WithoutCutCharacter(text));
        if (whole.size() < text.size() && rtl::IsValidUtf8(whole)) return std::string(whole);
    }
    try {
        return rtl::FromGbk(text);
    } catch (const std::exception&) {
        // A cut multi-byte character at the bound, or a damaged file: keep what decodes.
        std::string kept;
        for (size_t i = 0; i < text.size();) {
            const size_t len = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
            try {
                kept += rtl::FromGbk(std::string_view(text).substr(i, len));
            } catch (const std::exception&) {
            }
            i += len;
        }
        return kept;
    }
}

std::string ReportBanner(std::string_view title) {
    std::string text(ReportRule);
    text += "\r\n";
    text += title;
    text += "\r\n";
    text += ReportRule;
    text += "\r\n";
    return text;
}

}  // namespace framework
