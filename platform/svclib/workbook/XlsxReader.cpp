// The streaming .xlsx reader: libzip for the package, expat for the parts. A sheet is parsed in
// pieces and the parser is suspended after every row, so memory stays flat whatever the sheet's
// size; only the shared strings and the date styles are held.
#include <expat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "workbook/CellText.h"
#include "workbook/Fail.h"
#include "workbook/NumberFormat.h"
#include "workbook/Reader.h"
#include "workbook/ZipPackage.h"

namespace workbook {

using detail::FailFormat;
using detail::FailLimit;

namespace {

constexpr size_t ChunkSize = 64 * 1024;

const char* LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const char* local, const char* name) { return std::strcmp(local, name) == 0; }

// What the direct scanner of the rows needs to know of a byte: the ASCII characters of XML
// names (others are left to expat), white space, and the bytes that text and attribute values
// take as they are.
enum : uint8_t { NameStart = 1, NameChar = 2, Space = 4, PlainText = 8, PlainValue = 16 };
constexpr std::array<uint8_t, 256> ByteClasses = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) {
        if (c != '&' && c != '<' && c != ']') t[size_t(c)] |= PlainText;
        if (c != '&' && c != '<') t[size_t(c)] |= PlainValue;
    }
    t['\t'] |= PlainText;
    t['\n'] |= PlainText;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        if (letter) t[size_t(c)] |= NameStart | NameChar;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') t[size_t(c)] |= NameChar;
    }
    for (char c : {' ', '\t', '\n', '\r'}) t[size_t(c)] |= Space;
    return t;
}();
bool Has(char c, uint8_t cls) { return ByteClasses[static_cast<unsigned char>(c)] & cls; }
bool IsNameChar(char c) { return Has(c, NameChar); }

const char* FindAttr(const char** atts, const char* local) {
    for (; *atts; atts += 2)
        if (Is(LocalName(atts[0]), local)) return atts[1];
    return nullptr;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ParseUInt(std::string_view s, uint64_t& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& out) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// "_xHHHH_" at s[i], the UTF-16 unit it escapes; -1 when s[i] starts no escape.
int EscapeAt(const std::string& s, size_t i) {
    if (s[i] != '_' || i + 6 >= s.size() || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    int v = 0;
    for (size_t k = 2; k < 6; ++k) {
        int d = HexDigit(s[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Texts in a package write characters that XML cannot carry as "_xHHHH_" (UTF-16 units; a lone
// surrogate becomes U+FFFD).
void DecodeEscapes(std::string& s) {
    if (s.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        int unit = EscapeAt(s, i);
        if (unit < 0) {
            out.push_back(s[i++]);
            continue;
        }
        i += 7;
        uint32_t cp = uint32_t(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF && i < s.size()) {
            int low = EscapeAt(s, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
                i += 7;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    s.swap(out);
}

// "2019-01-31T08:30:00" or "2019-01-31" as a package's date cells store them.
std::optional<rtl::TDateTime> ParseIsoDate(std::string_view s) {
    auto num = [&](size_t pos, size_t len, int& v) { return FixedDigits(s, pos, len, v); };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (s.size() < 10 || !num(0, 4, y) || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' ||
        !num(8, 2, d))
        return std::nullopt;
    if (s.size() > 10) {
        if (s[10] != 'T' || !num(11, 2, h) || s.size() < 16 || s[13] != ':' || !num(14, 2, mi))
            return std::nullopt;
        if (s.size() >= 19 && (s[16] != ':' || !num(17, 2, sec))) return std::nullopt;
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    }
    auto date = rtl::TryEncodeDate(y, mo, d);
    if (!date) return std::nullopt;
    return *date + (h * 3600 + mi * 60 + sec) / 86400.0;
}

// The direct scanner met something it leaves to expat.
struct LeaveToExpat {};

// Expat with the reader's rules: no document type (so no entity can expand), element and
// attribute names without their prefix.
class XmlParser {
public:
    XmlParser(const ZipPackage& pkg, std::string part) : FPkg(pkg), FPart(std::move(part)) {
        Create();
    }
    virtual ~XmlParser() { XML_ParserFree(FParser); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Feeds one piece of the part; false once parsing has ended (at the end, or stopped).
    bool Feed(std::string_view data, bool final) {
        if (XML_Parse(FParser, data.data(), int(data.size()), final) != XML_STATUS_OK) {
            CheckAbort();
            return false;
        }
        return !final;
    }
    // Parses a whole part held in memory.
    void ParseAll(std::string_view data) {
        size_t pos = 0;
        for (;;) {
            size_t n = std::min(data.size() - pos, size_t(1) << 30);
            if (!Feed(data.substr(pos, n), pos + n == data.size())) return;
            pos += n;
        }
    }

protected:
    virtual void OnStart(const char* local, const char** atts) = 0;
    virtual void OnEnd(const char* local) = 0;
    virtual void OnText(const char*, int) {}

    // Ends parsing on purpose; the parse call then returns without an error.
    void Finish() {
        FFinished = true;
        XML_StopParser(FParser, XML_FALSE);
    }
    [[noreturn]] void Fail(std::string_view what) {
        if (FDirect) throw LeaveToExpat{};  // expat knows the line
        const uint64_t line = XML_GetCurrentLineNumber(FParser);
        // Where a clerk finds it (a sheet's row and column) when the part knows, the part's own
        // line after it for whoever looks into the file.
        if (const std::string place = Place(); !place.empty())
            FailFormat(FPkg.DisplayName(),
                       rtl::Format("%s%s（部件[%s]XML第%d行）", {place, what, FPart, line}));
        FailFormat(FPkg.DisplayName(), rtl::Format("部件[%s]第%d行%s", {FPart, line, what}));
    }
    // The place in the workbook a failure lies at, as a clerk sees it; empty where the part has
    // none of its own.
    virtual std::string Place() const { return {}; }
    // A new parser for the part read again from its start.
    void Recreate() {
        XML_ParserFree(FParser);
        FParser = nullptr;
        FFinished = false;
        FDoctype = false;
        FDepth = 0;
        Create();
    }
    // After a parse call that did not return OK: fine when we stopped it, else a damaged part.
    void CheckAbort() {
        if (FFinished) return;
        if (FDoctype) Fail("含有不允许的文档类型声明");
        Fail("XML格式错误");
    }

    // The direct scanner of an element's content. Expat reads up to the element's start tag
    // (pieces of the part go through FBuf, FBufStart their place in the part); OnStart calls
    // ScanAfterThisTag, EnterDirect takes over after the parse call, and Scan reads tokens and
    // makes the calls expat would make until ScanPaused. Anything it leaves to expat throws
    // LeaveToExpat: the part is then read again with expat alone (LeaveDirect).
    bool ScanAfterThisTag();
    bool EnterDirect(size_t pieceBytes);
    void Scan();
    virtual bool ScanPaused() const { return FRootClosed; }
    bool OnlySpaceLeft();
    void LeaveDirect();

    const ZipPackage& FPkg;
    std::string FPart;
    XML_Parser FParser;
    bool FFinished = false;
    bool FDoctype = false;
    int64_t FDepth = 0;  // elements open in expat (the one starting counts)
    PartStream* FScanStream = nullptr;
    bool FDirect = false;
    bool FRootClosed = false;  // the scanned element has ended
    int64_t FDirectFrom = -1;  // where its content starts in the part
    std::string FBuf;          // the part from FBufStart on; FBuf[FPos, FEnd) not scanned yet
    uint64_t FBufStart = 0;
    size_t FPos = 0;
    size_t FEnd = 0;

private:
    bool ReadMore();
    size_t ScanText(size_t pos);
    size_t ScanStartTag(size_t pos);
    size_t ScanEndTag(size_t pos);
    size_t AppendValue(size_t pos, size_t end, std::string& out);
    size_t Reference(size_t pos, size_t end, std::string& out);

    bool FAtEnd = false;
    std::string FRootName;
    std::string FNames;  // the open elements' names, each ended by a NUL
    std::vector<size_t> FOpen;
    std::string FTag;  // the element's name and its attributes, each ended by a NUL
    std::vector<size_t> FAttrAt;
    std::vector<const char*> FAtts;
    std::string FRefText;

    void Create() {
        FParser = XML_ParserCreate("UTF-8");
        if (!FParser) throw std::bad_alloc();
        XML_SetUserData(FParser, this);
        XML_SetElementHandler(FParser, &StartThunk, &EndThunk);
        XML_SetCharacterDataHandler(FParser, &TextThunk);
        XML_SetStartDoctypeDeclHandler(FParser, &DoctypeThunk);
    }
    static void XMLCALL StartThunk(void* self, const XML_Char* name, const XML_Char** atts) {
        auto* p = static_cast<XmlParser*>(self);
        ++p->FDepth;
        p->OnStart(LocalName(name), atts);
    }
    static void XMLCALL EndThunk(void* self, const XML_Char* name) {
        auto* p = static_cast<XmlParser*>(self);
        --p->FDepth;
        p->OnEnd(LocalName(name));
    }
    static void XMLCALL TextThunk(void* self, const XML_Char* s, int len) {
        static_cast<XmlParser*>(self)->OnText(s, len);
    }
    static void XMLCALL DoctypeThunk(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                     int) {
        auto* p = static_cast<XmlParser*>(self);
        p->FDoctype = true;
        XML_StopParser(p->FParser, XML_FALSE);
    }
};

// The direct scanner: one token at a time from FBuf; a token cut by the end of the buffer is
// scanned again once more of the part is read.

void XmlParser::Scan() {
    while (!ScanPaused()) {
        if (FPos == FEnd && !ReadMore()) throw LeaveToExpat{};
        size_t next;
        if (FBuf[FPos] != '<')
            next = ScanText(FPos);
        else if (FPos + 1 >= FEnd)
            next = 0;
        else if (FBuf[FPos + 1] == '/')
            next = ScanEndTag(FPos);
        else
            next = ScanStartTag(FPos);
        if (next == 0) {
            if (!ReadMore()) throw LeaveToExpat{};
            continue;
        }
        FPos = next;
    }
}

// Keeps what is not scanned yet and reads the next piece of the part behind it; false at the
// end of the part. A token longer than MaxToken is left to expat.
bool XmlParser::ReadMore() {
    constexpr size_t MaxToken = 256 << 10;
    if (FAtEnd) return false;
    if (FPos > 0) {
        std::memmove(FBuf.data(), FBuf.data() + FPos, FEnd - FPos);
        FEnd -= FPos;
        FPos = 0;
    }
    if (FEnd >= MaxToken) throw LeaveToExpat{};
    if (FBuf.size() < FEnd + ChunkSize) FBuf.resize(FEnd + ChunkSize);
    const size_t n = FScanStream->Read(FBuf.data() + FEnd, ChunkSize);
    FEnd += n;
    FAtEnd = n == 0;
    return n > 0;
}

namespace {

bool IsNameStart(char c) { return Has(c, NameStart); }
bool IsSpace(char c) { return Has(c, Space); }

// The length of the valid UTF-8 sequence of an XML character at s (s < end, *s >= 0x80); 0 for
// anything else, and for U+FFxx, which is left to expat.
size_t Utf8Char(const unsigned char* s, const unsigned char* end) {
    auto cont = [&](size_t i, unsigned char lo, unsigned char hi) {
        return s + i < end && s[i] >= lo && s[i] <= hi;
    };
    const unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xEF) return cont(1, 0x80, 0xBE) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

}  // namespace

// "&...;" at pos (within [pos, end)): its character appended to out and the position after it;
// 0 when the buffer ends first. Entities other than the predefined ones are left to expat.
size_t XmlParser::Reference(size_t pos, size_t end, std::string& out) {
    constexpr size_t MaxReference = 12;
    size_t semi = pos + 1;
    while (semi < end && FBuf[semi] != ';') {
        if (semi - pos > MaxReference) throw LeaveToExpat{};
        ++semi;
    }
    if (semi >= end) return 0;
    std::string_view name(FBuf.data() + pos + 1, semi - pos - 1);
    if (name == "lt") {
        out.push_back('<');
    } else if (name == "gt") {
        out.push_back('>');
    } else if (name == "amp") {
        out.push_back('&');
    } else if (name == "quot") {
        out.push_back('"');
    } else if (name == "apos") {
        out.push_back('\'');
    } else if (name.size() >= 2 && name[0] == '#') {
        uint32_t cp = 0;
        const bool hex = name[1] == 'x';
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7) throw LeaveToExpat{};
        for (char c : digits) {
            const int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (d < 0) throw LeaveToExpat{};
            cp = cp * (hex ? 16 : 10) + uint32_t(d);
        }
        const bool ok = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                        (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!ok) throw LeaveToExpat{};
        AppendUtf8(out, cp);
    } else {
        throw LeaveToExpat{};
    }
    return semi + 1;
}

// Character data up to the next "<": handed to OnText as expat would (references replaced);
// 0 when no "<" follows in the buffer yet.
size_t XmlParser::ScanText(size_t pos) {
    const char* base = FBuf.data();
    const void* lt = std::memchr(base + pos, '<', FEnd - pos);
    if (!lt) return 0;
    const size_t end = size_t(static_cast<const char*>(lt) - base);
    size_t run = pos;  // start of the plain run not yet handed out
    size_t i = pos;
    FRefText.clear();
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(base[i]);
        if (ByteClasses[c] & PlainText) {
            ++i;
        } else if (c == ']') {
            if (i + 2 < end && base[i + 1] == ']' && base[i + 2] == '>') throw LeaveToExpat{};
            ++i;
        } else if (c == '&') {
            if (i > run) FRefText.append(base + run, i - run);
            i = Reference(i, end, FRefText);
            if (i == 0) throw LeaveToExpat{};  // "&" without ";" before "<"
            run = i;
        } else if (c >= 0x80) {
            const size_t n =
                Utf8Char(reinterpret_cast<const unsigned char*>(base) + i,
                         reinterpret_cast<const unsigned char*>(base) + end);
            if (n == 0) throw LeaveToExpat{};
            i += n;
        } else {
            throw LeaveToExpat{};  // "\r" (expat turns line ends into "\n") or a control
        }
    }
    if (FRefText.empty()) {
        OnText(base + pos, int(end - pos));
    } else {
        if (end > run) FRefText.append(base + run, end - run);
        OnText(FRefText.data(), int(FRefText.size()));
    }
    return end;
}

// An attribute's value in [pos, end) appended to out as expat gives it; white space other than
// " " and markup are left to expat.
size_t XmlParser::AppendValue(size_t pos, size_t end, std::string& out) {
    const char* base = FBuf.data();
    size_t run = pos;
    size_t i = pos;
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(base[i]);
        if (ByteClasses[c] & PlainValue) {
            ++i;
        } else if (c == '&') {
            out.append(base + run, i - run);
            i = Reference(i, end, out);
            if (i == 0) throw LeaveToExpat{};
            run = i;
        } else if (c >= 0x80) {
            const size_t n = Utf8Char(reinterpret_cast<const unsigned char*>(base) + i,
                                      reinterpret_cast<const unsigned char*>(base) + end);
            if (n == 0) throw LeaveToExpat{};
            i += n;
        } else {
            throw LeaveToExpat{};
        }
    }
    out.append(base + run, end - run);
    return end;
}

// "<name attr="value" ...>" or "<name .../>": OnStart (and OnEnd) with the local name and the
// attributes as expat hands them; 0 when the tag does not end in the buffer yet.
size_t XmlParser::ScanStartTag(size_t pos) {
    constexpr size_t MaxDepth = 256, MaxAttributes = 64;
    const char* base = FBuf.data();
    size_t i = pos + 1;
    if (!IsNameStart(base[i])) throw LeaveToExpat{};
    while (i < FEnd && IsNameChar(base[i])) ++i;
    if (i >= FEnd) return 0;
    const size_t nameLength = i - pos - 1;
    FTag.clear();
    FTag.append(base + pos + 1, nameLength);
    FTag.push_back('\0');
    FAttrAt.clear();
    bool empty = false;
    for (;;) {
        const size_t gap = i;
        while (i < FEnd && IsSpace(base[i])) ++i;
        if (i >= FEnd) return 0;
        if (base[i] == '>') {
            ++i;
            break;
        }
        if (base[i] == '/') {
            if (i + 1 >= FEnd) return 0;
            if (base[i + 1] != '>') throw LeaveToExpat{};
            i += 2;
            empty = true;
            break;
        }
        if (i == gap || !IsNameStart(base[i]) || FAttrAt.size() >= 3 * MaxAttributes)
            throw LeaveToExpat{};
        const size_t nameAt = i;
        while (i < FEnd && IsNameChar(base[i])) ++i;
        const size_t nameEnd = i;
        while (i < FEnd && IsSpace(base[i])) ++i;
        if (i >= FEnd) return 0;
        if (base[i] != '=') throw LeaveToExpat{};
        ++i;
        while (i < FEnd && IsSpace(base[i])) ++i;
        if (i >= FEnd) return 0;
        const char quote = base[i];
        if (quote != '"' && quote != '\'') throw LeaveToExpat{};
        const void* close = std::memchr(base + i + 1, quote, FEnd - i - 1);
        if (!close) return 0;
        const size_t valueEnd = size_t(static_cast<const char*>(close) - base);
        const std::string_view name(base + nameAt, nameEnd - nameAt);
        for (size_t k = 0; k < FAttrAt.size(); k += 3)
            if (name == std::string_view(FTag.data() + FAttrAt[k])) throw LeaveToExpat{};
        // The name, where its local part starts (all the handlers look at), the value.
        FAttrAt.push_back(FTag.size());
        FAttrAt.push_back(FTag.size() + name.rfind(':') + 1);
        FTag.append(name);
        FTag.push_back('\0');
        FAttrAt.push_back(FTag.size());
        AppendValue(i + 1, valueEnd, FTag);
        FTag.push_back('\0');
        i = valueEnd + 1;
    }
    FAtts.clear();
    for (size_t k = 0; k < FAttrAt.size(); k += 3) {
        FAtts.push_back(FTag.data() + FAttrAt[k + 1]);
        FAtts.push_back(FTag.data() + FAttrAt[k + 2]);
    }
    FAtts.push_back(nullptr);
    if (!empty) {
        if (FOpen.size() >= MaxDepth) throw LeaveToExpat{};
        FOpen.push_back(FNames.size());
        FNames.append(FTag.data(), nameLength + 1);
    }
    const std::string_view qname(FTag.data(), nameLength);
    const char* local = FTag.data() + (qname.rfind(':') + 1);
    OnStart(local, FAtts.data());
    if (empty) OnEnd(local);
    return i;
}

// "</name>": OnEnd when it closes the open element (the one expat opened when none is).
size_t XmlParser::ScanEndTag(size_t pos) {
    const char* base = FBuf.data();
    size_t i = pos + 2;
    if (i >= FEnd) return 0;
    if (!IsNameStart(base[i])) throw LeaveToExpat{};
    while (i < FEnd && IsNameChar(base[i])) ++i;
    const std::string_view name(base + pos + 2, i - pos - 2);
    while (i < FEnd && IsSpace(base[i])) ++i;
    if (i >= FEnd) return 0;
    if (base[i] != '>') throw LeaveToExpat{};
    const bool root = FOpen.empty();
    const std::string_view open =
        root ? std::string_view(FRootName) : std::string_view(FNames.data() + FOpen.back());
    if (name != open) throw LeaveToExpat{};
    OnEnd(LocalName(open.data()));  // the stored name, ended by a NUL
    if (!root) {
        FNames.resize(FOpen.back());
        FOpen.pop_back();
    }
    FRootClosed = root;
    return i + 1;
}

// Called from OnStart of the element whose content is to be scanned directly: expat stops after
// its start tag. False when the tag began in an earlier piece than the one expat was just given.
bool XmlParser::ScanAfterThisTag() {
    const int64_t at = XML_GetCurrentByteIndex(FParser);
    const int64_t end = at + XML_GetCurrentByteCount(FParser);
    if (at < int64_t(FBufStart)) return false;
    // An empty element has no content; expat goes on.
    if (FBuf[size_t(end - int64_t(FBufStart)) - 2] == '/') return false;
    const size_t from = size_t(at - int64_t(FBufStart)) + 1;
    size_t n = 0;
    while (from + n < FBuf.size() && IsNameChar(FBuf[from + n])) ++n;
    FRootName.assign(FBuf, from, n);
    FDirectFrom = end;
    Finish();
    return true;
}

// After a parse call on the piece at FBufStart: whether expat stopped for the direct scanner,
// which then goes on from there.
bool XmlParser::EnterDirect(size_t pieceBytes) {
    if (FDirectFrom < 0) return false;
    FDirect = true;
    FPos = size_t(FDirectFrom - int64_t(FBufStart));
    FEnd = pieceBytes;
    return true;
}

// Only white space may follow the root element's end: what expat would accept there.
bool XmlParser::OnlySpaceLeft() {
    for (;;) {
        for (; FPos < FEnd; ++FPos)
            if (!IsSpace(FBuf[FPos])) return false;
        if (!ReadMore()) return true;
    }
}

// Forgets the direct scan, for reading the part again with expat alone.
void XmlParser::LeaveDirect() {
    Recreate();
    FDirect = false;
    FDirectFrom = -1;
    FRootClosed = false;
    FAtEnd = false;
    FBufStart = 0;
    FPos = FEnd = 0;
    FOpen.clear();
    FNames.clear();
    std::string().swap(FBuf);  // a long token may have grown it
}

struct Relationship {
    std::string Type;
    std::string Target;  // resolved part name; empty for external targets
};

class RelsParser : public XmlParser {
public:
    RelsParser(const ZipPackage& pkg, const std::string& relsPart, std::string sourcePart)
        : XmlParser(pkg, relsPart), FSource(std::move(sourcePart)) {}
    std::unordered_map<std::string, Relationship> Rels;

protected:
    void OnStart(const char* local, const char** atts) override {
        if (!Is(local, "Relationship")) return;
        const char* id = FindAttr(atts, "Id");
        const char* type = FindAttr(atts, "Type");
        const char* target = FindAttr(atts, "Target");
        const char* mode = FindAttr(atts, "TargetMode");
        if (!id || !target) return;
        Relationship rel;
        rel.Type = type ? type : "";
        if (!(mode && Is(mode, "External"))) {
            auto resolved = ResolvePartName(FSource, target);
            if (!resolved) detail::FailUnsafe(FPkg.DisplayName(), target);
            rel.Target = *resolved;
        }
        Rels.emplace(id, std::move(rel));
    }
    void OnEnd(const char*) override {}

private:
    std::string FSource;
};

std::unordered_map<std::string, Relationship> ReadRels(ZipPackage& pkg,
                                                       const std::string& sourcePart) {
    std::string relsPart = RelsPartName(sourcePart);
    if (!pkg.Has(relsPart)) return {};
    RelsParser p(pkg, relsPart, sourcePart);
    p.ParseAll(pkg.ReadAll(relsPart));
    return std::move(p.Rels);
}

struct SheetEntry {
    std::string Name;
    std::string RelId;
};

class WorkbookPartParser : public XmlParser {
public:
    using XmlParser::XmlParser;
    std::vector<SheetEntry> Sheets;
    bool Date1904 = false;

protected:
    void OnStart(const char* local, const char** atts) override {
        if (Is(local, "workbookPr")) {
            const char* v = FindAttr(atts, "date1904");
            Date1904 = v && (Is(v, "1") || Is(v, "true"));
        } else if (Is(local, "sheet")) {
            const char* name = FindAttr(atts, "name");
            const char* id = FindAttr(atts, "id");
            Sheets.push_back({name ? name : "", id ? id : ""});
        }
    }
    void OnEnd(const char* local) override {
        if (Is(local, "sheets")) Finish();
    }
};

// The shared strings in one buffer, each item found by where it ends: a table of many short
// items costs a few bytes an item, not a string object each.
struct SharedStrings {
    std::string Text;
    std::vector<uint32_t> Ends;

    std::optional<std::string_view> At(uint64_t i) const {
        if (i >= Ends.size()) return std::nullopt;
        const size_t begin = i == 0 ? 0 : Ends[size_t(i) - 1];
        return std::string_view(Text).substr(begin, Ends[size_t(i)] - begin);
    }
};

// How many shared strings and how many bytes of them a package may hold: the reader's limits,
// and no more than a package of its size can reasonably carry (an item costs at least a byte of
// the file, its text is packed no denser than 64 to 1). A part of millions of empty items
// compresses to almost nothing.
struct SharedStringBounds {
    uint64_t Count, Bytes;
};
SharedStringBounds BoundsFor(const ZipPackage& pkg) {
    const Limits& limits = pkg.GetLimits();
    const uint64_t file = pkg.FileBytes();
    return {std::min<uint64_t>(limits.MaxSharedStrings, file + 65536),
            std::min<uint64_t>({limits.MaxSharedStringBytes, 64 * file + (1 << 20),
                                std::numeric_limits<uint32_t>::max()})};
}

// <si> items: the text of every <t>, rich-text runs joined, phonetic runs (<rPh>) left out.
class SharedStringsParser : public XmlParser {
public:
    SharedStringsParser(const ZipPackage& pkg, std::string part, SharedStrings& out)
        : XmlParser(pkg, std::move(part)), FOut(out), FBounds(BoundsFor(pkg)) {}

    // Expat reads up to <sst>, the items are scanned directly; when the scanner leaves something
    // to expat, the part is read again with expat alone.
    void Read(PartStream& stream, bool direct) {
        FTryDirect = direct;
        FScanStream = &stream;
        try {
            if (ParsePieces(stream)) {
                Scan();
                if (!OnlySpaceLeft()) throw LeaveToExpat{};
            }
            return;
        } catch (const LeaveToExpat&) {
        }
        stream.Restart();
        LeaveDirect();
        FTryDirect = false;
        FOut.Text.clear();
        FOut.Ends.clear();
        FText.clear();
        FInItem = FInText = false;
        FPhonetic = 0;
        ParsePieces(stream);
    }

protected:
    void OnStart(const char* local, const char** atts) override {
        if (Is(local, "si")) {
            FInItem = true;
            FText.clear();
        } else if (Is(local, "t")) {
            FInText = FInItem && FPhonetic == 0;
        } else if (Is(local, "rPh")) {
            ++FPhonetic;
        } else if (Is(local, "sst")) {
            uint64_t n = 0;
            const char* count = FindAttr(atts, "uniqueCount");
            // A hint only: never reserve more than the bounds allow.
            if (count && ParseUInt(count, n))
                FOut.Ends.reserve(size_t(std::min<uint64_t>({n, FBounds.Count, 1 << 20})));
            // Only the root's end is followed by nothing but white space.
            if (FTryDirect && !FDirect && FDepth == 1) ScanAfterThisTag();
        }
    }
    void OnEnd(const char* local) override {
        if (Is(local, "t")) {
            FInText = false;
        } else if (Is(local, "rPh")) {
            if (FPhonetic > 0) --FPhonetic;
        } else if (Is(local, "si")) {
            FInItem = false;
            detail::CheckCancel(FPkg.GetLimits().Cancel, FPkg.DisplayName());
            if (FOut.Ends.size() >= FBounds.Count)
                FailLimit(FPkg.DisplayName(), rtl::Format("共享字符串超过%d个", {FBounds.Count}));
            DecodeEscapes(FText);
            FOut.Text += FText;
            FOut.Ends.push_back(uint32_t(FOut.Text.size()));
            FText.clear();
        }
    }
    void OnText(const char* s, int len) override {
        if (!FInText) return;
        if (FOut.Text.size() + FText.size() + size_t(len) > FBounds.Bytes)
            FailLimit(FPkg.DisplayName(), rtl::Format("共享字符串超过%d字节", {FBounds.Bytes}));
        FText.append(s, size_t(len));
    }

private:
    // Feeds expat the part piece by piece; true when it stopped for the direct scanner.
    bool ParsePieces(PartStream& stream) {
        for (;;) {
            if (FBuf.size() < ChunkSize) FBuf.resize(ChunkSize);
            const size_t n = stream.Read(FBuf.data(), ChunkSize);
            const bool more = Feed(std::string_view(FBuf.data(), n), n == 0);
            if (EnterDirect(n)) return true;
            if (!more) return false;
            FBufStart += n;
        }
    }

    SharedStrings& FOut;
    SharedStringBounds FBounds;
    bool FTryDirect = false;
    std::string FText;
    bool FInItem = false;
    bool FInText = false;
    int FPhonetic = 0;
};

// Which cell formats (<cellXfs>) show dates.
class StylesParser : public XmlParser {
public:
    StylesParser(const ZipPackage& pkg, std::string part, std::vector<uint8_t>& out)
        : XmlParser(pkg, std::move(part)), FOut(out) {}

protected:
    void OnStart(const char* local, const char** atts) override {
        if (Is(local, "numFmt")) {
            const char* id = FindAttr(atts, "numFmtId");
            const char* code = FindAttr(atts, "formatCode");
            uint64_t n;
            if (id && code && ParseUInt(id, n)) FCustom[n] = IsDateFormatCode(code);
        } else if (Is(local, "cellXfs")) {
            FInXfs = true;
        } else if (FInXfs && Is(local, "xf")) {
            const char* id = FindAttr(atts, "numFmtId");
            uint64_t n = 0;
            bool date = false;
            if (id && ParseUInt(id, n)) {
                auto it = FCustom.find(n);
                date = it != FCustom.end() ? it->second
                                           : (n <= 0xFFFF && IsBuiltInDateFormat(uint32_t(n)));
            }
            FOut.push_back(date ? 1 : 0);
        }
    }
    void OnEnd(const char* local) override {
        if (Is(local, "cellXfs")) Finish();
    }

private:
    std::vector<uint8_t>& FOut;
    std::unordered_map<uint64_t, bool> FCustom;
    bool FInXfs = false;
};

class XlsxWorkbookReader;

std::atomic<bool> DirectXmlScan{true};

// Pulls one row at a time out of a sheet part. Expat reads the part up to <sheetData>; the rows
// are then read by a direct scanner that knows the plain XML sheets are written in (elements,
// attributes, the predefined and character references, UTF-8 text) and makes the same calls as
// expat would. Anything else (comments, CDATA, instructions, odd white space, malformed or
// oversized tokens, a cell an error names by its line) makes the sheet start again with expat
// alone, which skips the rows already handed out: the rows and errors are expat's either way.
class XlsxSheetReader : public SheetReader, private XmlParser {
public:
    XlsxSheetReader(XlsxWorkbookReader& book, const std::string& part, std::string name,
                    uint32_t rowLimit);
    bool NextRow(Row& row) override;

private:
    enum class ValueKind : uint8_t { Number, Shared, Inline, Str, Bool, Error, Date };

    void OnStart(const char* local, const char** atts) override;
    void OnEnd(const char* local) override;
    void OnText(const char* s, int len) override;
    void StartRow(const char** atts);
    void StartCell(const char** atts);
    void EndCell();
    void AfterParse(XML_Status status);
    void CheckDate(const Cell& cell);
    void ParseWithExpat();
    void RestartWithExpat();
    bool ScanPaused() const override { return FRowReady || FDone; }
    std::string Place() const override;

    XlsxWorkbookReader& FBook;
    const Limits& FLimits;
    std::string FName;
    std::unique_ptr<PartStream> FStream;
    uint32_t FRowLimit;
    Row* FOut = nullptr;
    bool FRowReady = false;
    bool FSuspended = false;
    bool FFinalFed = false;
    bool FDone = false;
    bool FInSheetData = false;
    bool FInRow = false;
    bool FInCell = false;
    bool FCapture = false;
    bool FInInline = false;
    int FPhonetic = 0;
    bool FFormula = false;
    ValueKind FKind = ValueKind::Number;
    uint32_t FStyle = 0;
    uint32_t FCol = 0;
    bool FColKnown = false;  // FCol is the current cell's
    uint32_t FNextCol = 0;
    uint32_t FWidth = 0;  // cells of the current row so far
    int64_t FRowIndex = -1;
    std::string FValue;

    // Rows handed out, rows to pass over after starting again, cells this sheet counted.
    uint64_t FRowsOut = 0;
    uint64_t FSkip = 0;
    uint64_t FSheetCells = 0;
    bool FTryDirect;
};

class XlsxWorkbookReader : public WorkbookReader {
public:
    explicit XlsxWorkbookReader(std::unique_ptr<ZipPackage> pkg) : FPkg(std::move(pkg)) { Load(); }
    FileFormat Format() const override { return FileFormat::Xlsx; }

    std::unique_ptr<SheetReader> OpenSheet(size_t index, uint32_t rowLimit) override {
        if (index >= FSheetParts.size())
            throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(index)}));
        if (FSheetParts[index].empty() || !FPkg->Has(FSheetParts[index]))
            FailFormat(FPkg->DisplayName(),
                       rtl::Format("缺少工作表[%s]的部件", {FSheetNames[index]}));
        LoadSharedAndStyles();
        return std::make_unique<XlsxSheetReader>(*this, FSheetParts[index], FSheetNames[index],
                                                 rowLimit);
    }

    ZipPackage& Package() { return *FPkg; }
    // The cells handed out by every sheet of the workbook so far.
    uint64_t& Cells() { return FCells; }
    std::optional<std::string_view> Shared(uint64_t i) const { return FShared.At(i); }
    bool IsDateStyle(uint32_t xf) const { return xf < FDateXf.size() && FDateXf[xf]; }

private:
    void Load() {
        std::string bookPart = "xl/workbook.xml";
        for (auto& [id, rel] : ReadRels(*FPkg, "")) {
            if (EndsWith(rel.Type, "/officeDocument") && !rel.Target.empty()) {
                bookPart = rel.Target;
                break;
            }
        }
        if (!FPkg->Has(bookPart)) FailFormat(FPkg->DisplayName(), "缺少工作簿部件");
        WorkbookPartParser wp(*FPkg, bookPart);
        wp.ParseAll(FPkg->ReadAll(bookPart));
        FDate1904 = wp.Date1904;
        auto rels = ReadRels(*FPkg, bookPart);
        for (auto& s : wp.Sheets) {
            FSheetNames.push_back(s.Name);
            auto it = rels.find(s.RelId);
            FSheetParts.push_back(it == rels.end() ? std::string() : it->second.Target);
        }
        for (auto& [id, rel] : rels) {
            if (EndsWith(rel.Type, "/sharedStrings")) FSharedPart = rel.Target;
            if (EndsWith(rel.Type, "/styles")) FStylesPart = rel.Target;
        }
    }

    void LoadSharedAndStyles() {
        if (FLoaded) return;
        FLoaded = true;
        if (!FSharedPart.empty() && FPkg->Has(FSharedPart)) {
            SharedStringsParser p(*FPkg, FSharedPart, FShared);
            p.Read(*FPkg->Open(FSharedPart), DirectXmlScan.load());
        }
        if (!FStylesPart.empty() && FPkg->Has(FStylesPart)) {
            StylesParser p(*FPkg, FStylesPart, FDateXf);
            p.ParseAll(FPkg->ReadAll(FStylesPart));
        }
    }

    std::unique_ptr<ZipPackage> FPkg;
    std::vector<std::string> FSheetParts;
    std::string FSharedPart;
    std::string FStylesPart;
    bool FLoaded = false;
    uint64_t FCells = 0;
    SharedStrings FShared;
    std::vector<uint8_t> FDateXf;
};

XlsxSheetReader::XlsxSheetReader(XlsxWorkbookReader& book, const std::string& part,
                                 std::string name, uint32_t rowLimit)
    : XmlParser(book.Package(), part),
      FBook(book),
      FLimits(book.Package().GetLimits()),
      FName(std::move(name)),
      FStream(book.Package().Open(part)),
      FRowLimit(rowLimit),
      FTryDirect(DirectXmlScan.load()) {
    FScanStream = FStream.get();
    FValue.reserve(64);
}

bool XlsxSheetReader::NextRow(Row& row) {
    if (FDone) return false;
    FOut = &row;
    FRowReady = false;
    if (FDirect) {
        try {
            Scan();
            return FRowReady;
        } catch (const LeaveToExpat&) {
            RestartWithExpat();
        }
    }
    ParseWithExpat();
    if (FDirect && !FRowReady && !FDone) {
        try {
            Scan();
        } catch (const LeaveToExpat&) {
            RestartWithExpat();
            ParseWithExpat();
        }
    }
    return FRowReady;
}

void XlsxSheetReader::ParseWithExpat() {
    if (FSuspended) {
        FSuspended = false;
        AfterParse(XML_ResumeParser(FParser));
        if (FRowReady || FDone) return;
        if (FFinalFed) {
            FDone = true;
            return;
        }
    }
    while (!FRowReady && !FDone) {
        if (FBuf.size() < ChunkSize) FBuf.resize(ChunkSize);
        const size_t n = FStream->Read(FBuf.data(), ChunkSize);
        FFinalFed = n == 0;
        AfterParse(XML_Parse(FParser, FBuf.data(), int(n), FFinalFed));
        if (EnterDirect(n)) return;
        FBufStart += n;
        if (FFinalFed && !FSuspended) FDone = true;
    }
}

// Reads the part again from its start with expat alone; the rows handed out are passed over
// and their cells no longer count twice.
void XlsxSheetReader::RestartWithExpat() {
    FStream->Restart();
    LeaveDirect();
    FBook.Cells() -= FSheetCells;
    FSheetCells = 0;
    FSkip = FRowsOut;
    FRowsOut = 0;
    FTryDirect = false;
    FSuspended = FFinalFed = FDone = false;
    FInSheetData = FInRow = FInCell = FCapture = FInInline = FFormula = false;
    FPhonetic = 0;
    FRowIndex = -1;
    FRowReady = false;
}

void XlsxSheetReader::AfterParse(XML_Status status) {
    if (status == XML_STATUS_SUSPENDED) {
        FSuspended = true;
    } else if (status == XML_STATUS_ERROR) {
        FDone = FDirectFrom < 0;
        CheckAbort();
    }
}

void XlsxSheetReader::OnStart(const char* local, const char** atts) {
    if (FInCell) {
        switch (local[0]) {
            case 'v':
                if (!local[1] && !FInInline) {
                    FCapture = true;
                    FValue.clear();
                }
                return;
            case 'f':
                if (!local[1]) FFormula = true;
                return;
            case 'i':
                if (Is(local, "is")) {
                    FInInline = true;
                    FKind = ValueKind::Inline;
                    FValue.clear();
                }
                return;
            case 't':
                if (!local[1] && FInInline && FPhonetic == 0) FCapture = true;
                return;
            case 'r':
                if (Is(local, "rPh")) ++FPhonetic;
                return;
            default:
                return;
        }
    }
    if (!FInSheetData) {
        if (Is(local, "sheetData")) {
            FInSheetData = true;
            // The rows are scanned directly.
            if (FTryDirect && !FDirect) ScanAfterThisTag();
        }
        return;
    }
    if (local[0] == 'c' && !local[1] && FInRow) {
        StartCell(atts);
    } else if (Is(local, "row")) {
        StartRow(atts);
    }
}

void XlsxSheetReader::StartRow(const char** atts) {
    const char* r = FindAttr(atts, "r");
    uint64_t index;
    if (r && ParseUInt(r, index) && index > 0) {
        index -= 1;
    } else {
        index = uint64_t(FRowIndex + 1);
    }
    if (FRowLimit && index >= FRowLimit) {
        FDone = true;
        if (!FDirect) Finish();
        return;
    }
    if (index >= FLimits.MaxRows)
        FailLimit(FPkg.DisplayName(), rtl::Format("行数超过%d行", {FLimits.MaxRows}));
    detail::CheckCancel(FLimits.Cancel, FPkg.DisplayName());
    FRowIndex = int64_t(index);
    FInRow = true;
    FNextCol = 0;
    FOut->Index = uint32_t(index);
    FColKnown = false;
    // The cells of the previous row are reused (their texts keep their buffers); EndCell clears
    // what this row does not overwrite and the end of the row cuts the rest.
    FWidth = 0;
}

void XlsxSheetReader::StartCell(const char** atts) {
    FInCell = true;
    FFormula = false;
    FInInline = false;
    FCapture = false;
    FPhonetic = 0;
    FKind = ValueKind::Number;
    FStyle = 0;
    FValue.clear();
    FCol = FNextCol;
    FColKnown = false;
    for (; *atts; atts += 2) {
        const char* name = LocalName(atts[0]);
        const char* v = atts[1];
        if (name[1]) continue;
        if (name[0] == 'r') {
            size_t n = 0;
            while (v[n] &&
                   ((v[n] >= 'A' && v[n] <= 'Z') || (v[n] >= 'a' && v[n] <= 'z') || v[n] == '$'))
                ++n;
            std::string_view letters(v, n);
            if (!letters.empty() && letters.front() == '$') letters.remove_prefix(1);
            if (!letters.empty() && letters.back() == '$') letters.remove_suffix(1);
            auto col = ColumnIndex(letters);
            if (!col) Fail("单元格位置无效");
            FCol = *col;
        } else if (name[0] == 's') {
            uint64_t s;
            if (ParseUInt(v, s) && s <= 0xFFFFFFFFu) FStyle = uint32_t(s);
        } else if (name[0] == 't') {
            if (Is(v, "s"))
                FKind = ValueKind::Shared;
            else if (Is(v, "inlineStr"))
                FKind = ValueKind::Inline;
            else if (Is(v, "str"))
                FKind = ValueKind::Str;
            else if (Is(v, "b"))
                FKind = ValueKind::Bool;
            else if (Is(v, "e"))
                FKind = ValueKind::Error;
            else if (Is(v, "d"))
                FKind = ValueKind::Date;
        }
    }
    if (FCol >= FLimits.MaxColumns)
        FailLimit(FPkg.DisplayName(), rtl::Format("列数超过%d列", {FLimits.MaxColumns}));
    FNextCol = FCol + 1;
    FColKnown = true;
}

std::string XlsxSheetReader::Place() const {
    std::string place = rtl::Format("工作表[%s]", {FName});
    if (FRowIndex < 0) return place;
    place += rtl::Format("第%d行", {uint64_t(FRowIndex) + 1});
    if (FColKnown) place += ColumnName(FCol) + "列";
    return place;
}

void XlsxSheetReader::EndCell() {
    FInCell = false;
    FCapture = false;
    auto& cells = FOut->Cells;
    bool hasValue = !FValue.empty() || FKind == ValueKind::Inline || FKind == ValueKind::Str;
    if (!hasValue) {
        if (FCol < FWidth) cells[FCol].Clear();
        return;
    }
    if (FBook.Cells() + FCol + 1 > FLimits.MaxCells)
        FailLimit(FPkg.DisplayName(), rtl::Format("单元格数超过%d个", {FLimits.MaxCells}));
    if (FCol >= cells.size()) cells.resize(FCol + 1);
    for (uint32_t c = FWidth; c < FCol; ++c) cells[c].Clear();
    FWidth = std::max(FWidth, FCol + 1);
    Cell& cell = cells[FCol];
    cell.Clear();
    cell.IsFormula = FFormula;
    switch (FKind) {
        case ValueKind::Shared: {
            uint64_t i;
            const auto s = ParseUInt(FValue, i) ? FBook.Shared(i) : std::nullopt;
            if (!s) Fail("共享字符串序号无效");
            cell.Type = CellType::Text;
            cell.Text = *s;
            break;
        }
        case ValueKind::Inline:
        case ValueKind::Str:
            DecodeEscapes(FValue);
            cell.Type = CellType::Text;
            cell.Text = FValue;
            break;
        case ValueKind::Bool:
            cell.Type = CellType::Bool;
            cell.Number = (FValue == "1" || FValue == "true") ? 1 : 0;
            cell.Text = FValue;
            break;
        case ValueKind::Error:
            cell.Type = CellType::Error;
            cell.Text = FValue;
            break;
        case ValueKind::Date:
            if (auto dt = ParseIsoDate(FValue)) {
                cell.Type = CellType::Date;
                cell.Number = *dt;
                CheckDate(cell);
            } else {
                cell.Type = CellType::Text;
            }
            cell.Text = FValue;
            break;
        case ValueKind::Number: {
            double v;
            if (!ParseDouble(FValue, v)) {
                cell.Type = CellType::Text;
            } else if (FBook.IsDateStyle(FStyle)) {
                cell.Type = CellType::Date;
                cell.Number = SerialToDateTime(v, FBook.Date1904());
                CheckDate(cell);
            } else {
                cell.Type = CellType::Number;
                cell.Number = v;
            }
            cell.Text = FValue;
            break;
        }
    }
}

// A date the texts cannot show is refused here, where its place is known.
void XlsxSheetReader::CheckDate(const Cell& cell) {
    if (!IsShowableDate(cell.Number))
        detail::FailDate(FPkg.DisplayName(), FName, FOut->Index, FCol);
}

void XlsxSheetReader::OnEnd(const char* local) {
    if (FInCell) {
        switch (local[0]) {
            case 'c':
                if (!local[1]) {
                    EndCell();
                    FColKnown = false;
                }
                return;
            case 'v':
                if (!local[1] && !FInInline) FCapture = false;
                return;
            case 't':
                if (!local[1]) FCapture = false;
                return;
            case 'r':
                if (Is(local, "rPh") && FPhonetic > 0) --FPhonetic;
                return;
            case 'i':
                if (Is(local, "is")) FInInline = false;
                return;
            default:
                return;
        }
    }
    if (!FInSheetData) return;
    if (Is(local, "row")) {
        if (!FInRow) return;
        FInRow = false;
        FOut->Cells.resize(FWidth);
        FBook.Cells() += FWidth;
        FSheetCells += FWidth;
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        ++FRowsOut;
        FRowReady = true;
        if (!FDirect) XML_StopParser(FParser, XML_TRUE);
    } else if (Is(local, "sheetData")) {
        FInSheetData = false;
        FDirectFrom = -1;
        if (!FRowReady) {
            FDone = true;
            if (!FDirect) Finish();
        }
    }
}

void XlsxSheetReader::OnText(const char* s, int len) {
    if (FCapture) FValue.append(s, size_t(len));
}

}  // namespace

namespace detail {
void SetDirectXmlScan(bool on) { DirectXmlScan = on; }
}  // namespace detail

std::unique_ptr<WorkbookReader> OpenXlsx(const std::filesystem::path& file, const Limits& limits) {
    return std::make_unique<XlsxWorkbookReader>(ZipPackage::OpenFile(file, limits));
}

std::unique_ptr<WorkbookReader> OpenXlsxData(std::string data, const Limits& limits,
                                             std::string displayName) {
    return std::make_unique<XlsxWorkbookReader>(
        ZipPackage::OpenData(std::move(data), limits, std::move(displayName)));
}

}  // namespace workbook
