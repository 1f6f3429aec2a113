/*
 * Turns the help list file into four lists of items, refusing input beyond fixed limits.
 * LoadOnLineHelps checks the size and reads the bytes; ParseOnLineHelps settles the encoding,
 * brings the text into a form the XML parser accepts and reads the lists in turn with one shared
 * item count. Refusals leave through Fail as an exception, so a caller gets the complete result or
 * none.
 */
#include "admincore/core/f_OnLineHelps.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

constexpr std::string_view ErrorPrefix = "在线帮助文件";

[[noreturn]] void Fail(std::string_view reason) {
    throw rtl::Exception(std::string(ErrorPrefix) + std::string(reason));
}

// The encoding that the declaration names, lower case; empty when it names none.
std::string DeclaredEncoding(std::string_view bytes) {
    // A byte order mark would otherwise hide the declaration from the next test.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return {};
    // A declaration is short; looking further would only read the document.
    const std::string_view decl = bytes.substr(0, bytes.find("?>", 0) == std::string_view::npos
                                                      ? 0
                                                      : std::min<size_t>(bytes.find("?>"), 256));
    size_t pos = decl.find("encoding");
    if (pos == std::string_view::npos) return {};
    pos = decl.find_first_not_of(" \t\r\n", pos + 8);
    if (pos == std::string_view::npos || decl[pos] != '=') return {};
    pos = decl.find_first_not_of(" \t\r\n", pos + 1);
    if (pos == std::string_view::npos || (decl[pos] != '"' && decl[pos] != '\'')) return {};
    // The closing quote must be the same character as the opening one: encoding = 'GBK' gives gbk.
    const size_t end = decl.find(decl[pos], pos + 1);
    if (end == std::string_view::npos) return {};
    return rtl::LowerCase(decl.substr(pos + 1, end - pos - 1));
}

bool HasUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::string ChildText(const pugi::xml_node& item, const char* name) {
    std::string text = item.child(name).child_value();
    // Counted in bytes of UTF-8, so a Chinese character usually takes three.
    if (text.size() > OnLineHelpsMaxText) Fail(std::string("中的") + name + "过长。");
    return text;
}

void ReadList(const pugi::xml_node& root, const char* name, std::vector<TXMLItemType>& out,
              size_t& total) {
    for (auto item : root.child(name).children("Item")) {
        // The count runs across the four lists: item 20000 is still accepted, the next one fails.
        if (++total > OnLineHelpsMaxItems) Fail("中的条目过多。");
        out.push_back({ChildText(item, "Display"), ChildText(item, "Key"), ChildText(item, "Value"),
                       ChildText(item, "Remark")});
    }
}

}  // namespace

TXMLOnLineHelpsType ParseOnLineHelps(std::string_view bytes) {
    if (bytes.size() > OnLineHelpsMaxBytes) Fail("过大。");
    std::string text;
    // Named explicitly because converted GBK text still carries a declaration saying GBK, which
    // must not steer the parser.
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    if (HasUtf16Bom(bytes)) {
        // The parser takes the byte order from the mark.
        encoding = pugi::encoding_auto;
        text.assign(bytes);
    } else {
        const std::string declared = DeclaredEncoding(bytes);
        if (declared == "gbk" || declared == "gb2312" || declared == "gb18030") {
            text = rtl::FromGbk(bytes);
        } else if (declared.empty() || declared == "utf-8" || declared == "utf8") {
            text.assign(bytes);
            // pugixml does not validate UTF-8 itself, so broken bytes would end up in the items.
            if (!rtl::IsValidUtf8(text)) Fail("不是有效的UTF-8文本。");
        } else {
            Fail("的编码" + declared + "不受支持。");
        }
    }
    pugi::xml_document doc;
    const auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, encoding);
    if (!result)
        Fail(std::string("不是有效的XML：") + result.description() + "（位置" +
             rtl::IntToStr(result.offset) + "）");
    const auto root = doc.document_element();
    if (std::string_view(root.name()) != "OnLineHelps") Fail("缺少OnLineHelps根元素。");
    TXMLOnLineHelpsType helps;
    size_t total = 0;
    ReadList(root, "OLYWZYList", helps.OLYWZYList, total);
    ReadList(root, "OLCJWTLIst", helps.OLCJWTLIst, total);
    ReadList(root, "OLHelpList", helps.OLHelpList, total);
    ReadList(root, "KeyValueList", helps.KeyValueList, total);
    return helps;
}

TXMLOnLineHelpsType LoadOnLineHelps(const std::filesystem::path& fileName) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) Fail("无法读取：" + fileName.string());
    // Tested before the buffer is allocated; ParseOnLineHelps repeats the test for callers that
    // bring their own bytes.
    if (size > OnLineHelpsMaxBytes) Fail("过大。");
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // A file that has shrunk since its size was taken sets the fail state and is refused.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        Fail("无法读取：" + fileName.string());
    return ParseOnLineHelps(bytes);
}

}  // namespace admincore
