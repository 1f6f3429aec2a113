#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBCursorSource.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBStoredValue.h"
#include "dbgate/IDBValue.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/FloatText.h"
#include "rtl/Format.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "rtl/Thread.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/declare/f_YKYJDeclareTexts.h"
#include "withholdcore/declare/f_YKYJTechnicFile.h"

namespace withholdcore {

namespace {

constexpr const char* ReportCls = "TReportFileGenerator.";
constexpr const char* ReportFileName = "TaxMLBd_A061005019.xml";
constexpr const char* XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr const char* ReportDBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* NoPersonText = "组织申报文件失败，明细数据中查询不到对应的人员信息。";
constexpr const char* BadRateText =
    "系统检测到您本次申报数据中存在税率非法的异常数据，无法完成申报。请联系服务商或主管税务机关处理。";
constexpr int32_t DataErrorCode = 1;
// Rows written per page, so memory never holds more than one page of row texts.
constexpr int32_t PageSize = 1000;
constexpr const char* LabourCode = "0400";
constexpr const char* LabourReportCode = "0401";

std::string ReportOp(std::string_view name) { return std::string(ReportCls) + std::string(name); }

// The shortest decimal text of an amount: no trailing zeros, no point for whole amounts.
std::string ShortAmount(rtl::Currency value) {
    std::string text = value.ToString(4);
    const auto point = text.find('.');
    if (point == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// The root start tag; the main report has two blanks before xmlns, the schedules one.
std::string RootTag(std::string_view type, std::string_view schema, std::string_view xmlnsGap) {
    return rtl::Format(
        "<taxML xsi:type=\"%s\" bbh=\"String\" xmlbh=\"String\" xmlmc=\"String\" "
        "xsi:schemaLocation=\"%s %s\"%sxmlns=\"%s\" xmlns:xsi=\"%s\">",
        {std::string(type), rtl::TaxMLNamespace, std::string(schema), std::string(xmlnsGap),
         rtl::TaxMLNamespace, XsiNamespace});
}

// A page's text, written straight into: it grows without filling the new room first.
class TPageText {
public:
    TPageText() = default;
    explicit TPageText(std::string_view text) { *this += text; }
    TPageText(TPageText&& other) noexcept { *this = std::move(other); }
    TPageText& operator=(TPageText&& other) noexcept {
        FData = std::move(other.FData);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
        return *this;
    }

    // `n` more bytes at the end, to be written by the caller.
    char* Extend(size_t n) {
        if (n > FCapacity - FSize) Grow(FSize + n);
        char* at = FData.get() + FSize;
        FSize += n;
        return at;
    }
    // Gives back the room after `end` that an Extend took but did not use.
    void EndAt(const char* end) { FSize = static_cast<size_t>(end - FData.get()); }
    TPageText& operator+=(std::string_view text) {
        if (!text.empty()) std::memcpy(Extend(text.size()), text.data(), text.size());
        return *this;
    }
    std::string_view View() const { return {FData.get(), FSize}; }
    void clear() { FSize = 0; }

private:
    void Grow(size_t need) {
        const size_t capacity = std::max({need, FCapacity * 2, size_t{1} << 16});
        std::unique_ptr<char[]> data(new char[capacity]);
        if (FSize > 0) std::memcpy(data.get(), FData.get(), FSize);
        FData = std::move(data);
        FCapacity = capacity;
    }

    std::unique_ptr<char[]> FData;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

char* Extend(std::string& out, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    return out.data() + at;
}
char* Extend(TPageText& out, size_t n) { return out.Extend(n); }
void EndAt(std::string& out, const char* end) { out.resize(static_cast<size_t>(end - out.data())); }
void EndAt(TPageText& out, const char* end) { out.EndAt(end); }

// The start and end tags of an element of the row tables, made when the program is compiled:
// each goes in with one move of a fixed size instead of a copy of the name's length, which cost
// about as much as the value's text for the fifty elements of a row.
struct TTags {
    static constexpr size_t Room = 24;
    std::array<char, Room> Open{};
    std::array<char, Room> Close{};
    uint8_t OpenSize = 0;
    uint8_t CloseSize = 0;

    constexpr TTags() = default;
    // The tables list names; one longer than the room does not compile.
    constexpr TTags(const char* name) : TTags(std::string_view(name)) {}  // NOLINT: listed names
    constexpr TTags(std::string_view name) {  // NOLINT: listed names
        if (name.size() + 3 > Room) throw std::length_error("element name too long");
        size_t o = 0;
        size_t c = 0;
        Open[o++] = '<';
        Close[c++] = '<';
        Close[c++] = '/';
        for (const char ch : name) {
            Open[o++] = ch;
            Close[c++] = ch;
        }
        Open[o++] = '>';
        Close[c++] = '>';
        OpenSize = static_cast<uint8_t>(o);
        CloseSize = static_cast<uint8_t>(c);
    }
    constexpr bool Empty() const { return OpenSize == 0; }
};

// The room an element's two tags take: a name's exact bytes; TTags's fixed moves.
size_t TagsRoom(std::string_view name) { return 2 * name.size() + 5; }
size_t TagsRoom(const TTags&) { return 2 * TTags::Room; }

char* OpenTag(char* p, std::string_view name) {
    *p++ = '<';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '>';
    return p;
}
char* CloseTag(char* p, std::string_view name) {
    *p++ = '<';
    *p++ = '/';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '>';
    return p;
}
// A name written out at the call.
size_t TagsRoom(const char* name) { return TagsRoom(std::string_view(name)); }
char* OpenTag(char* p, const char* name) { return OpenTag(p, std::string_view(name)); }
char* CloseTag(char* p, const char* name) { return CloseTag(p, std::string_view(name)); }
char* OpenTag(char* p, const TTags& tags) {
    std::memcpy(p, tags.Open.data(), TTags::Room);
    return p + tags.OpenSize;
}
char* CloseTag(char* p, const TTags& tags) {
    std::memcpy(p, tags.Close.data(), TTags::Room);
    return p + tags.CloseSize;
}

// Appends <name>text</name> as it stands, in one piece: the appends of its parts cost more
// than the bytes. `Name` is a name (std::string_view) or its TTags.
template <class Out, class Name>
void RawElement(Out& out, const Name& name, std::string_view text) {
    char* p = OpenTag(Extend(out, TagsRoom(name) + text.size()), name);
    p = std::copy(text.begin(), text.end(), p);
    EndAt(out, CloseTag(p, name));
}

// Appends <name>escaped text</name>; most texts (the amounts) hold no markup character and go
// in as they are.
template <class Out, class Name>
void Element(Out& out, const Name& name, std::string_view text) {
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == '<' || c == '>' || c == '&' || c == '"' || c == '\'';
    });
    if (plain) RawElement(out, name, text);
    else RawElement(out, name, rtl::XmlEscape(text));
}

// <name>n</name> of an integer.
template <class Out, class Name>
void IntElement(Out& out, const Name& name, int64_t n) {
    char* p = OpenTag(Extend(out, TagsRoom(name) + 24), name);
    p = std::to_chars(p, p + 24, n).ptr;
    EndAt(out, CloseTag(p, name));
}

// <name>value</name> of a stored value, with the text the value's AsText gives; a number is
// written without making its text first.
template <class Out, class Name>
void ValueElement(Out& out, const Name& name, const dbgate::TCell& value) {
    using K = dbgate::TCell::Type;
    if (value.Kind == K::Int) return IntElement(out, name, value.Int);
    if (value.Kind != K::Float) return Element(out, name, value.Bytes);
    char* p = OpenTag(Extend(out, TagsRoom(name) + rtl::FloatToCharsRoom), name);
    p = rtl::FloatToChars(value.Float, p);
    EndAt(out, CloseTag(p, name));
}

std::string Day(rtl::TDateTime date) { return rtl::FormatDateTime("yyyy-mm-dd", date); }

// "YYYYMM" -> "YYYY-MM" by characters; an empty text gives "-".
std::string MonthText(std::string_view yyyymm) {
    return std::string(yyyymm.substr(0, 4)) + "-" +
           std::string(yyyymm.size() > 4 ? yyyymm.substr(4, 2) : std::string_view());
}

// The dictionaries the rows read, fetched once per file.
struct TDicts {
    rtl::Ref<codedict::ISDXMCodeDict> Items;
    rtl::Ref<codedict::IZZLXCodeDict> Certificates;
    rtl::Ref<codedict::IGJDQCodeDict> Countries;
    rtl::Ref<codedict::IJMXXYHCodeDict> Reductions;

    TDicts() {
        auto service = framework::GetCodeDictService();
        Items = service->GetSDXMCodeDict();
        Certificates = service->GetZZLXCodeDict();
        Countries = service->GetGJDQCodeDict();
        if (!Items || !Certificates || !Countries)
            throw rtl::Exception("创建代码字典接口失败！");
    }
    std::string ItemCode(std::string_view sdxm) const { return Items->GetSdxmNewCode(sdxm); }
    std::string ItemName(std::string_view sdxm) const { return Items->GetNameByCode(sdxm); }

    // Two texts of the code last looked up: rows mostly repeat the codes of the row before.
    struct TLast {
        std::string Code;
        std::string First;
        std::string Second;
        bool Known = false;
    };
    // An item's new code and name.
    const TLast& Item(std::string_view sdxm) const {
        return Last(FItem, sdxm, [&](TLast& l) {
            l.First = ItemCode(sdxm);
            l.Second = ItemName(sdxm);
        });
    }
    // A certificate type's new code and name.
    const TLast& Certificate(std::string_view zzlx) const {
        return Last(FCertificate, zzlx, [&](TLast& l) {
            l.First = Certificates->GetNewCodeByCode(zzlx);
            l.Second = Certificates->GetNameByCode(zzlx);
        });
    }
    const TLast& Country(std::string_view gj) const {
        return Last(FCountry, gj, [&](TLast& l) { l.First = Countries->GetNameByCode(gj); });
    }
    rtl::Ref<codedict::IJMXXYHCodeDict> ReductionDict() {
        if (!Reductions) Reductions = framework::GetCodeDictService()->GetJMXXYHCodeDict();
        if (!Reductions) throw rtl::Exception("创建减免事项字典接口失败！");
        return Reductions;
    }

private:
    template <class F>
    static const TLast& Last(TLast& last, std::string_view code, F&& fill) {
        if (!last.Known || last.Code != code) {
            last.Known = false;
            last.Code = code;
            fill(last);
            last.Known = true;
        }
        return last;
    }
    mutable TLast FItem, FCertificate, FCountry;
};

// The person elements every row carries after its number: name, certificate, country, numbers.
// `nameElement` is "nsrxm" in the main report and "xm" in the schedules.
template <class Out>
void PersonElements(Out& out, const TDicts& dicts, payeecore::INsrItem& person,
                    std::string_view nameElement, payeecore::INsrItem* namedPerson = nullptr) {
    // Texts are UTF-8 throughout, so a name outside the code page needs no placeholder.
    const std::string name = (namedPerson ? *namedPerson : person).GetXM();
    Element(out, nameElement, rtl::TrimView(name));
    const auto& certificate = dicts.Certificate(person.GetZZLX());
    Element(out, "sfzjlxdm", certificate.First);
    Element(out, "sfzjlxmc", certificate.Second);
    Element(out, "sfzjhm", person.GetZZHM());
    const std::string gj = person.GetGJ();
    Element(out, "gjhdqszdm", gj);
    Element(out, "gjhdqmc", dicts.Country(gj).First);
    Element(out, "djxh", person.GetZZRDJXH());
    Element(out, "zrrdah", person.GetZZRDZDAH());
}

// The 40 totals of the detail list, in the order of their elements.
constexpr std::array<std::string_view, 40> TotalNames = {
    "hjBqsre",      "hjLjsre",      "hjFy",         "hjBqmssr",     "hjLjmssr",
    "hjLjjbjcfy",   "hjJbylbxf",    "hjJbyilbxf",   "hjSybxf",      "hjZfgjj",
    "hjBqzxkcHj",   "hjLjzxkcHj",   "hjNj",         "hjSyjkbx",     "hjSyylbx",
    "hjQtje",       "hjBqqtkcHj",   "hjLjqtkcHj",   "hjZnjyzc",     "hjSylrzc",
    "hjZfdklxzc",   "hjZfzjzc",     "hjJxjyzc",     "hjBqzxfjkcHj", "hjLjznjyzc",
    "hjLjsylrzc",   "hjLjzfdklxzc", "hjLjzfzjzc",   "hjLjjxjyzc",   "hjLjzxfjkcHj",
    "hjBqzykcdjze", "hjLjzykcdjze", "hjLjynssde",   "hjLjynse",     "hjBqjmse",
    "hjLjjmse",     "hjLjyingkjse", "hjBqyiyujse",  "hjLjyiyujse",  "hjYbtse"};

// Which column of a wage row and of any other row adds to each total; nullptr adds nothing.
struct TTotalSource {
    const char* Wage;
    const char* Other;
};
constexpr std::array<TTotalSource, 40> TotalSources = {{
    {"BQSRE", "SRE"},           {"LJSRE", "SRE"},           {nullptr, "FY"},
    {"BQMSSR", "MSSD"},         {"LJMSSR", "MSSD"},         {"JCFY", nullptr},
    {"JBYLAOBXF", nullptr},     {"JBYLBXF", nullptr},       {"SYBXF", nullptr},
    {"ZFGJJ", nullptr},         {"BQZXKCHJ", nullptr},      {"ZXKC", nullptr},
    {"NJ", "NJ"},               {"SYJKBX", "SYJKBX"},       {"SYYLBX", "SYYLBX"},
    {"QTJE", "QTJE"},           {"BQQTKCHJ", "BQQTKCHJ"},   {"QTKC", "BQQTKCHJ"},
    {"ZNJYZC", nullptr},        {"SYLRZC", nullptr},        {"ZFDKLXZC", nullptr},
    {"ZFZJZC", nullptr},        {"JXJYZC", nullptr},        {"BQZXFJKCHJ", nullptr},
    {"ZNJYZCLJ", nullptr},      {"SYLRZCLJ", nullptr},      {"ZFDKLXZCLJ", nullptr},
    {"ZFZJZCLJ", nullptr},      {"JXJYZCLJ", nullptr},      {"ZXFJKCHJLJ", nullptr},
    {"ZYKCDJZE", "ZYKCDJZE"},   {"ZYKCDJZELJ", "ZYKCDJZELJ"}, {"YNSSDE", "YNSSDE"},
    {"YNSE", "YNSE"},           {"BQJMSE", "JMSE"},         {"LJJMSE", "JMSE"},
    {"YINGKJSE", "YINGKJSE"},   {"BQYKJSE", "YKJSE"},       {"LJYKJSE", "YKJSE"},
    {"YBTSE", "YBTSE"},
}};

// How an element of a detail row is filled from the section's result row.
enum class TSource : uint8_t {
    Text,       // the column's text
    TextOrZero, // the column's text, "0" when NULL
    TextOrEmpty,
    Zero,       // the constant "0"
    Empty,
    Integer,    // the column as a decimal integer
};
struct TCell {
    TSource Source;
    const char* Column;
};

// Elements 13-56 of a detail row (after the person, income item and before the rate split at
// sl1), for wage rows and for the other sections; {element, wage cell, labour cell, bonus cell}.
struct TDetailElement {
    TTags Name;
    TCell Wage;
    TCell Labour;
    TCell Bonus;
};
constexpr TCell T(const char* c) { return {TSource::Text, c}; }
constexpr TCell TZ(const char* c) { return {TSource::TextOrZero, c}; }
constexpr TCell TE(const char* c) { return {TSource::TextOrEmpty, c}; }
constexpr TCell Z{TSource::Zero, nullptr};
constexpr TCell E{TSource::Empty, nullptr};

constexpr std::array<TDetailElement, 33> AmountsBeforeRate = {{
    {"bqsre", TZ("BQSRE"), T("SRE"), T("SRE")},
    {"ljsre", T("LJSRE"), T("SRE"), T("SRE")},
    {"bqfy", E, TE("FY"), E},
    {"bqmssr", TZ("BQMSSR"), T("MSSD"), T("MSSD")},
    {"ljmssr", T("LJMSSR"), T("MSSD"), T("MSSD")},
    {"yjbjcfy", TZ("BQJCFY"), Z, T("JCFY")},
    {"ljjbjcfy", T("JCFY"), Z, Z},
    {"jbylbxf", TZ("JBYLAOBXF"), Z, Z},
    {"jbyilbxf", TZ("JBYLBXF"), Z, Z},
    {"sybxf", TZ("SYBXF"), Z, Z},
    {"zfgjj", TZ("ZFGJJ"), Z, Z},
    {"bqzxkcHj", TZ("BQZXKCHJ"), Z, Z},
    {"ljzxkcHj", T("ZXKC"), Z, Z},
    {"nj", TZ("NJ"), T("NJ"), T("NJ")},
    {"syjkbx", TZ("SYJKBX"), T("SYJKBX"), T("SYJKBX")},
    {"syylbx", TZ("SYYLBX"), T("SYYLBX"), T("SYYLBX")},
    {"qtje", TZ("QTJE"), T("QTJE"), T("QTJE")},
    {"bqqtkcHj", TZ("BQQTKCHJ"), T("BQQTKCHJ"), T("BQQTKCHJ")},
    {"ljqtkcHj", T("QTKC"), T("BQQTKCHJ"), T("BQQTKCHJ")},
    {"znjyzc", TZ("ZNJYZC"), Z, Z},
    {"sylrzc", TZ("SYLRZC"), Z, Z},
    {"zfdklxzc", TZ("ZFDKLXZC"), Z, Z},
    {"zfzjzc", TZ("ZFZJZC"), Z, Z},
    {"jxjyzc", TZ("JXJYZC"), Z, Z},
    {"bqzxfjkcHj", TZ("BQZXFJKCHJ"), Z, Z},
    {"ljznjyzc", TZ("ZNJYZCLJ"), Z, Z},
    {"ljsylrzc", TZ("SYLRZCLJ"), Z, Z},
    {"ljzfdklxzc", TZ("ZFDKLXZCLJ"), Z, Z},
    {"ljzfzjzc", TZ("ZFZJZCLJ"), Z, Z},
    {"ljjxjyzc", TZ("JXJYZCLJ"), Z, Z},
    {"ljzxfjkcHj", TZ("ZXFJKCHJLJ"), Z, Z},
    {"bqzykcdjze", TE("ZYKCDJZE"), TE("ZYKCDJZE"), TE("ZYKCDJZE")},
    {"ljzykcdjze", TE("ZYKCDJZELJ"), TE("ZYKCDJZELJ"), TE("ZYKCDJZELJ")},
}};
constexpr std::array<TDetailElement, 10> AmountsFromRate = {{
    {"ljynssde", T("YNSSDE"), T("YNSSDE"), T("YNSSDE")},
    {{}, E, E, E},  // sl1, the rate text
    {"sskcs", T("SSKCS"), T("SSKCS"), T("SSKCS")},
    {"ljynse", T("YNSE"), T("YNSE"), T("YNSE")},
    {"bqjmse", TZ("BQJMSE"), T("JMSE"), T("JMSE")},
    {"ljjmse", T("LJJMSE"), T("JMSE"), T("JMSE")},
    {"ljyingkjse", T("YINGKJSE"), T("YINGKJSE"), T("YINGKJSE")},
    {"bqyiyujse", TZ("BQYKJSE"), T("YKJSE"), T("YKJSE")},
    {"ljyiyujse", TZ("LJYKJSE"), T("YKJSE"), T("YKJSE")},
    {"ybtse", T("YBTSE"), T("YBTSE"), T("YBTSE")},
}};

enum class TSection : uint8_t { Wage, Labour, Bonus };

// Column names to positions, looked up without making a text of the name.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using TColumnIndex = std::unordered_map<std::string, int32_t, TNameHash, std::equal_to<>>;

// The columns by the address of their name's literal once found by its text (-1: not in the
// page): hashing the names of about 60 cells a row took a tenth of the file's time.
using TColumnCache = std::unordered_map<const char*, int32_t>;

// A field of a page with its stored value, where the field hands that out.
struct TField {
    dbgate::IDBValue* Value = nullptr;
    dbgate::IDBStoredValue* Stored = nullptr;

    dbgate::TCell Cell() const {
        if (Stored) return Stored->AsCell();
        if (!Value || Value->IsNull()) return {};
        return {dbgate::TCell::Type::Text, 0, 0, Value->AsText()};
    }
};

// The current result row with its columns found by name through an index built once per page.
// The page's fields follow the cursor, so each is fetched once a page, not once a cell.
struct TRow {
    dbgate::IDBRecord& Record;
    std::span<const rtl::Ref<dbgate::IDBValue>> Fields;
    std::span<const rtl::Ref<dbgate::IDBStoredValue>> Stored;
    const TColumnIndex& Columns;
    TColumnCache& Known;

    TField FieldAt(size_t index) const {
        return {Fields[index].Get(), Stored[index].Get()};
    }
    TField Field(const char* name) const {
        const int32_t index = IndexOf(name);
        return index < 0 ? TField{} : FieldAt(static_cast<size_t>(index));
    }
    dbgate::IDBValue* FieldByName(const char* name) const {
        const int32_t index = IndexOf(name);
        return index < 0 ? nullptr : Fields[static_cast<size_t>(index)].Get();
    }

private:
    int32_t IndexOf(const char* name) const {
        auto known = Known.find(name);
        if (known == Known.end()) {
            int32_t index = -1;
            if (const auto it = Columns.find(std::string_view(name)); it != Columns.end()) {
                index = it->second;
            } else if (auto other = Record.FieldByName(name)) {
                for (size_t f = 0; f < Fields.size(); ++f)
                    if (Fields[f].Get() == other.Get()) index = static_cast<int32_t>(f);
            }
            known = Known.emplace(name, index).first;
        }
        return known->second;
    }
};

// <name>cell</name> of the current result row; `value` is the cell's field (nullptr: the
// result has no such column, which reads as NULL).
template <class Out, class Name>
void CellElement(Out& out, const Name& name, const TCell& cell, const TField& value) {
    switch (cell.Source) {
        case TSource::Zero: return RawElement(out, name, "0");
        case TSource::Empty: return RawElement(out, name, {});
        default: break;
    }
    const dbgate::TCell stored = value.Cell();
    if (stored.Kind == dbgate::TCell::Type::Null)
        return RawElement(out, name, cell.Source == TSource::TextOrZero ? "0" : "");
    if (cell.Source == TSource::Integer) return IntElement(out, name, value.Value->AsInteger());
    ValueElement(out, name, stored);
}

rtl::Currency Amount(dbgate::IDBValue* value) {
    // NULL reads as zero.
    return value ? value->AsCurrency() : rtl::Currency();
}

const TCell& SectionCell(TSection section, const TDetailElement& e) {
    return section == TSection::Wage ? e.Wage : section == TSection::Labour ? e.Labour : e.Bonus;
}

// The fields of a detail page, found once a page: the cursor moves them along.
struct TDetailFields {
    std::array<TField, AmountsBeforeRate.size()> Before{};
    std::array<TField, AmountsFromRate.size()> FromRate{};
    std::array<dbgate::IDBValue*, TotalSources.size()> Totals{};
    dbgate::IDBValue* Sdxm = nullptr;
    dbgate::IDBValue* Sl = nullptr;
    TField Bz;
    TField Sbsjbz;
};

// The elements of a summary row after its item; no name: sl1, the rate text; no column: the
// sixth column of the select, whatever its name.
struct TSummaryElement {
    TTags Name;
    TCell Cell;
};
constexpr std::array<TSummaryElement, 16> SummaryCells = {{
    {"ljsre", T("SRE")},
    {"fy", TZ("FY")},
    {"ljmssr", T("MSSR")},
    {"ljjbjcfy", T("JCFY")},
    {"ljzxkcHj", TE(nullptr)},
    {"ljqtkcHj", T("QTKC")},
    {"ljzxfjkcHj", T("ZXFJKC")},
    {"ljzykcdjze", TZ("ZYKCDJZE")},
    {"ljynssde", T("YNSSDE")},
    {{}, E},
    {"sskcs", T("SSKCS")},
    {"ljynse", T("YNSE")},
    {"ljjmse", T("JMSE")},
    {"ljyingkjse", T("YINGKJSE")},
    {"ljyiyujse", T("YKJSE")},
    {"ybtse", T("YBTSE")},
}};

struct TSummaryFields {
    std::array<TField, SummaryCells.size()> Cells{};
    dbgate::IDBValue* Sdxm = nullptr;
    dbgate::IDBValue* Sl = nullptr;
};

// The detail sections: wage split rows joined with the wage income rows, then the labour,
// royalty and franchise results, the annual bonus and the annuity results with their income
// rows. Values bound: ?1 agent, ?2 month. Each section is read in one pass, in an order that is
// unique, so the row numbers follow the rows.
constexpr const char* DetailOrder = " ORDER BY A.NSRID, A.SDXM, B.QSRQ, B.ZZRQ";

// The wage rows in the order of the split rows' keys and then the wage rows' periods, which the
// tables' keys give without a sort. Where every row's key (the columns of DetailOrder) is above
// the one before, these are the rows of DetailOrder in its order.
constexpr const char* SplitRowOrder = " ORDER BY A.NSRID, A.SDXM, A.QSRQ, A.ZZRQ, B.QSRQ, B.ZZRQ";
// The columns of DetailOrder in the wage rows' select.
constexpr const char* WageKeys[] = {"NSRID", "SDXM", "WAGEQSRQ", "WAGEZZRQ"};

// A split row without a wage row (a month without pay) declares the cumulative special
// additional deduction the calculation carried, as its summary row does.
std::string WageDetailSQL(bool sorted) {
    return rtl::Format(
        "SELECT A.NSRID, A.SDXM, B.SRE AS BQSRE, A.SRE AS LJSRE, B.MSSD AS BQMSSR, A.MSSR AS "
        "LJMSSR, A.JCFY, B.JBYLAOBXF, JBYLBXF, SYBXF,ZFGJJ, BQZXKCHJ, ZXKC, NJ, SYJKBX, SYYLBX, "
        "QTJE, BQQTKCHJ, QTKC, B.ZNJYZC,B.DBYLZC, B.SYLRZC, B.ZFDKLXZC, B.ZFZJZC, BQZXFJKCHJ, "
        "ZXFJKC, YNSSDE, SL, SSKCS,YNSE, B.JMSE AS BQJMSE, A.JMSE AS LJJMSE, YINGKJSE, B.YKJSE "
        "AS BQYKJSE, A.YKJSE AS LJYKJSE, YBTSE, BZ, SBSJBZ,B.JCFY AS BQJCFY, "
        "B.JXJYZC,B.ZYKCDJZE,B.DBYLZCLJ, B.SYLRZCLJ, B.ZFDKLXZCLJ, B.ZFZJZCLJ, B.JXJYZCLJ, "
        "B.ZNJYZCLJ, COALESCE(B.ZXFJKCHJLJ, A.ZXFJKC) AS ZXFJKCHJLJ,A.ZYKCDJZE AS ZYKCDJZELJ, "
        "B.QSRQ AS WAGEQSRQ, B.ZZRQ AS WAGEZZRQ FROM %s A LEFT JOIN %s B ON "
        "A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND  A.SDXM = B.SDXM  "
        "%s WHERE A.KJYWRID = ?1 AND A.SDYF = ?2%s",
        {SplitTable, GZXJTableName, SplitRowOfWageRow, sorted ? DetailOrder : SplitRowOrder});
}
std::string LabourDetailSQL() {
    return rtl::Format(
        "SELECT A.NSRID, A.SDXM, SRE, MSSD, NJ, SYJKBX, SYYLBX, QTJE, BQQTKCHJ,YNSSDE, SL, "
        "SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, BZ,B.FY, B.ZYKCDJZE, A.ZYKCDJZE AS "
        "ZYKCDJZELJ FROM %s A, %s B WHERE A.KJYWRID = ?1 AND A.SDYF = ?2 AND A.KJYWRID = "
        "B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND A.SDXM = B.SDXM%s",
        {NonWageResultTable, FGZXJTableName, DetailOrder});
}
std::string BonusDetailSQL(const char* results, const char* rows) {
    return rtl::Format(
        "SELECT A.NSRID, A.SDXM, SRE, MSSD, NJ, SYJKBX, SYYLBX, QTJE, BQQTKCHJ,YNSSDE, SL, "
        "SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, BZ,0.00 AS FY, B.ZYKCDJZE, A.ZYKCDJZE AS "
        "ZYKCDJZELJ, A.JCFY FROM %s A, %s B WHERE A.KJYWRID = ?1 AND A.SDYF = ?2 AND "
        "A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND A.SDXM = B.SDXM%s",
        {results, rows, DetailOrder});
}

// The summary blocks: wages, labour and bonus results together, then the annuity results.
// Values bound: ?1 agent, ?2 month, ?3 wage group code (first block only). The period dates
// only tell apart rows that are otherwise the same.
std::string FirstSummarySQL() {
    return rtl::Format(
        "SELECT NSRID, ?3 AS SDXM, SRE, MSSR, JCFY, ZXKC, QTKC, ZXFJKC,YNSSDE, SL, SSKCS, "
        "YNSE, JMSE, YINGKJSE, YKJSE, YBTSE,ZYKCDJZE,0.0 as FY, '' AS PAGEQSRQ, '' AS "
        "PAGEZZRQ FROM %s WHERE KJYWRID = ?1 AND SDYF = ?2 UNION ALL SELECT A.NSRID, "
        "A.SDXM, SRE, MSSD AS MSSR, 0.0 AS JCFY, 0.0 AS ZXJC, BQQTKCHJ AS QTKC,0.0 AS ZXFJKC, "
        "YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, A.ZYKCDJZE, B.FY, B.QSRQ, "
        "B.ZZRQ FROM %s A, %s B WHERE A.KJYWRID = ?1 AND A.SDYF = ?2 AND A.KJYWRID = "
        "B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND A.SDXM = B.SDXM  UNION "
        "ALL SELECT A.NSRID, A.SDXM, SRE, MSSD AS MSSR, A.JCFY, 0.0 AS ZXJC, BQQTKCHJ AS "
        "QTKC,0.0 AS ZXFJKC, YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, "
        "A.ZYKCDJZE, 0.0 as FY, B.QSRQ, B.ZZRQ FROM %s A, %s B WHERE A.KJYWRID = ?1 AND "
        "A.SDYF = ?2 AND A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND "
        "A.SDXM = B.SDXM ORDER BY 1, 2, 18, 19, 20",
        {WageResultTable, NonWageResultTable, FGZXJTableName, QNJResultTable, QNJTableName});
}
std::string AnnuitySummarySQL() {
    return rtl::Format(
        "SELECT A.NSRID, A.SDXM, SRE, MSSD AS MSSR, 0.0 AS JCFY, 0.0 AS ZXJC, BQQTKCHJ AS "
        "QTKC,0.0 AS ZXFJKC, YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, "
        "A.ZYKCDJZE, 0.0 AS FY FROM %s A, %s B WHERE A.KJYWRID = B.KJYWRID AND A.SDYF = "
        "B.SDYF AND A.NSRID = B.NSRID  AND A.SDXM = B.SDXM AND A.KJYWRID = ?1 AND A.SDYF = "
        "?2%s",
        {NJLQResultTable, NJLQTableName, DetailOrder});
}

// A failure of the data: the code and text go into the error info, the writer stops.
struct TDataError {
    std::string Text;
};

// The wage rows read without their sort are not in its order, or fail: the file is written
// again with the sort, which also finds the failure the sorted order meets first.
struct TSortNeeded {};

// Whether rows come with their keys strictly rising as SQLite sorts them: NULL first, then
// texts by their bytes. A key value of another kind is not judged and counts as out of order.
class TRisingKeys {
public:
    void Reset(std::vector<TField> fields) {
        FFields = std::move(fields);
        FLast.assign(FFields.size(), {});
        FFirst = true;
    }
    // Takes the current row's key; false when it is not above the key before.
    bool Take() {
        using K = dbgate::TCell::Type;
        bool above = FFirst;
        for (size_t i = 0; i < FFields.size(); ++i) {
            const dbgate::TCell cell = FFields[i].Cell();
            if (cell.Kind != K::Null && cell.Kind != K::Text) return false;
            auto& last = FLast[i];
            if (!above) {
                const int order = cell.Kind == K::Null ? (last.Null ? 0 : -1)
                                  : last.Null          ? 1
                                                       : cell.Bytes.compare(last.Text);
                if (order < 0) return false;
                above = order > 0;
            }
            last.Null = cell.Kind == K::Null;
            last.Text.assign(cell.Bytes);
        }
        FFirst = false;
        return above;
    }

private:
    struct TKeyValue {
        bool Null = true;
        std::string Text;
    };
    std::vector<TField> FFields;
    std::vector<TKeyValue> FLast;
    bool FFirst = true;
};

// The file being written: the report or one schedule. Opened with its start, closed always.
// A thread of its own writes each page while the next is read and formatted, one page ahead at
// most; a failed write shows at the next Write or at Close.
class TOutFile {
public:
    explicit TOutFile(const std::string& path)
        : FStream(Private(path), std::ios::binary | std::ios::trunc) {
        if (!FStream) throw rtl::Exception(rtl::Format("创建文件【%s】失败。", {path}));
        FWriter = rtl::StartThread([this] { WritePages(); });
    }
    ~TOutFile() { Stop(); }
    TOutFile(const TOutFile&) = delete;
    TOutFile& operator=(const TOutFile&) = delete;

    void Write(std::string_view bytes) {
        TPageText page(bytes);
        WritePage(page);
    }
    // Hands `page` to the writer; it comes back empty, with the room of a page written.
    void WritePage(TPageText& page) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return !FPending || FFailed; });
        if (FFailed) throw rtl::Exception("写入申报文件失败。");
        FPending = std::move(page);
        page = std::move(FSpare);
        page.clear();
        FChanged.notify_all();
    }
    void Close() {
        const bool failed = Stop();
        FStream.close();
        if (failed || FStream.fail()) throw rtl::Exception("写入申报文件失败。");
    }

private:
    // The file holds the persons' data: it is the user's alone before a byte is written.
    static const std::string& Private(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw rtl::Exception(rtl::Format("创建文件【%s】失败。", {path}));
        ::close(fd);
        try {
            rtl::MakeFilePrivate(path);
        } catch (const std::exception&) {
            throw rtl::Exception(rtl::Format("创建文件【%s】失败。", {path}));
        }
        return path;
    }

    void WritePages() {
        std::unique_lock lock(FLock);
        for (;;) {
            FChanged.wait(lock, [this] { return FPending || FEnd; });
            if (!FPending) return;
            TPageText page = std::move(*FPending);
            lock.unlock();
            const std::string_view bytes = page.View();
            const bool written =
                !FFailed &&
                FStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).good();
            lock.lock();
            FPending.reset();
            FSpare = std::move(page);
            FFailed = FFailed || !written;
            FChanged.notify_all();
        }
    }
    // Waits for the pages handed over; whether one failed.
    bool Stop() {
        {
            std::lock_guard lock(FLock);
            FEnd = true;
            FChanged.notify_all();
        }
        if (FWriter.joinable()) FWriter.join();
        return FFailed;
    }

    std::ofstream FStream;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::optional<TPageText> FPending;
    TPageText FSpare;
    bool FEnd = false;
    bool FFailed = false;
    std::thread FWriter;
};

}  // namespace

// The state of one report file: the open query, the persons, the dictionaries and the totals.
struct TReportWriter {
    TReportWriter(TReportFileGenerator& owner, TOutFile& file, bool sortWageRows)
        : Owner(owner),
          File(file),
          Agent(framework::GlobalVarsKjywrInfo()),
          SortWageRows(sortWageRows) {
        auto manager = payeecore::TaxNsrManager();
        if (!manager) throw rtl::Exception("创建人员管理接口失败！");
        Persons = manager->GetAllNsrItems();
        if (!Persons) throw rtl::Exception("取人员列表失败！");
        // Each section is read once, in order: its values are read straight from the statement.
        auto source =
            rtl::Query<dbgate::IDBCursorSource>(framework::GlobalVarsMainDB(ReportDBFailedText));
        Cursor = source ? source->NewCursor() : nullptr;
        if (!Cursor) throw rtl::Exception(ReportDBFailedText);
        Month = owner.DeclareInfo()->GetSDYF();
        AgentID = owner.DeclareInfo()->GetKJYWRID();
        Totals.fill(rtl::Currency());
    }

    void Head() {
        auto info = Owner.DeclareInfo();
        auto funcs = framework::GetBaseFuncs();
        const std::string today = Day(Owner.FClock());
        std::string out = "<head>";
        Element(out, "sblxDm", std::to_string(info->GetSBLX()));
        Element(out, "kjywrlx", "2");
        Element(out, "kjywrtyshxydm", Agent ? Agent->GetKJYWRBM() : "");
        Element(out, "kjywrmc", Agent ? Agent->GetKJYWRMC() : "");
        Element(out, "kjywrdjxh", Agent ? Agent->GetDJXH() : "");
        Element(out, "skssqq", Day(funcs->FirstDayOfMonth(Month)));
        Element(out, "skssqz", Day(funcs->LastDayOfMonth(Month)));
        Element(out, "tbrq1", today);
        Element(out, "sffbmsb", Agent && Agent->GetFBMSBSFQY() ? "Y" : "N");
        Element(out, "bmbh", Agent ? Agent->GetBMBH() : "");
        Element(out, "bmmc", Agent ? Agent->GetBMMC() : "");
        Element(out, "fddbrfzrxm", Agent ? Agent->GetFRDB() : "");
        const std::string bsrxm = Agent ? Agent->GetBSRXM() : "";
        Element(out, "jbrxm", bsrxm.empty() ? "无" : bsrxm);
        Element(out, "dljgr", "");
        Element(out, "dljgjbrxm", "");
        Element(out, "dljgjbrzyzjhm", "");
        Element(out, "dlsbrq", today);
        Element(out, "zgswjgDm", Agent ? Agent->GetZGSWSKFJ_DM() : "");
        Element(out, "zgswjgMc", Agent ? Agent->GetZGSWSKFJ_MC() : "");
        Element(out, "slrDm", "99999999999");
        Element(out, "slrxm", "受理人");
        Element(out, "slrq", today);
        Element(out, "jdxzDm", Agent ? Agent->GetJDXZDM() : "");
        out += "</head>";
        File.Write(out);
    }

    // Reads one section in one pass; `page` finds the fields once, `row` formats the current
    // result row into the buffer, which goes to the file every PageSize rows.
    template <class P, class F>
    void Rows(const std::string& sql, const std::vector<dbgate::DBParam>& params,
              std::string_view opName, int32_t& xh, P&& page, F&& row) {
        const auto failed = [&] {
            DataFailure(rtl::Format("%s 执行SQL异常，原因：%s。",
                                    {ReportOp(opName), Cursor->GetLastError()}),
                        ReportDBFailedText, sql);
        };
        Cursor->ClearParams();
        Cursor->SetSQL(sql);
        int32_t i = 0;
        for (const auto& p : params) Cursor->SetParam(i++, p);
        if (!Cursor->Open()) failed();
        TColumnIndex columns;
        auto record = Cursor->GetRecord();
        std::vector<rtl::Ref<dbgate::IDBValue>> fields;
        std::vector<rtl::Ref<dbgate::IDBStoredValue>> stored;
        for (int32_t f = 0; f < Cursor->GetFieldCount(); ++f) {
            columns.emplace(Cursor->GetFieldName(f), f);
            fields.push_back(record->Field(f));
            stored.push_back(rtl::Query<dbgate::IDBStoredValue>(fields.back()));
        }
        TColumnCache known;
        const TRow current{*record, fields, stored, columns, known};
        page(current);
        if (Unsorted) {
            std::vector<TField> keys;
            for (const char* key : WageKeys) keys.push_back(current.Field(key));
            Keys.Reset(std::move(keys));
        }
        auto* nsridField = current.FieldByName("NSRID");
        Buffer.clear();
        for (int32_t rows = 1; !Cursor->Eof(); ++rows) {
            const std::string_view nsrid = nsridField->AsText();
            const int32_t index = Persons->IndexOfNsrID(nsrid);
            auto person = index >= 0 ? Persons->GetNsrItem(index) : nullptr;
            if (Unsorted && !Keys.Take()) throw TSortNeeded{};
            if (!person) {
                // The id points into the statement, which Close ends.
                const std::string log = rtl::Format("%s 纳税人ID【%s】无对应的人员信息。",
                                                    {ReportOp(opName), std::string(nsrid)});
                Cursor->Close();
                DataFailure(log, NoPersonText);
            }
            ++xh;
            row(Buffer, *person, xh);
            if (rows % PageSize == 0) File.WritePage(Buffer);
            if (!Cursor->Next()) failed();
        }
        File.WritePage(Buffer);
    }

    // Logs a failure of the data (the failed statement `sql` as a trace line) and stops the file
    // with its text; while the wage rows are read without their sort, the sorted reading tells
    // it instead.
    [[noreturn]] void DataFailure(const std::string& log, const char* text,
                                  std::string_view sql = {}) {
        if (Unsorted) throw TSortNeeded{};
        if (sql.empty())
            framework::DebugLogError(log);
        else
            framework::DebugLogFailedSQL(log, sql);
        throw TDataError{text};
    }

    // The rate as a share (20 -> 0.2); a rate that is or rounds to zero stops the file.
    std::string RateText(dbgate::IDBValue* sl, payeecore::INsrItem& person) {
        const std::string rate = ShortAmount(Amount(sl).Div(100));
        if (rate == "0") {
            DataFailure(
                rtl::Format("姓名：%s，证照类型：%s，证照号码：%s人员存在税率为：%s的异常数据。",
                            {person.GetXM(), person.GetZZLX(), person.GetZZHM(), rate}),
                BadRateText);
        }
        return rate;
    }

    // The fields of a detail page, in the order of the element tables.
    void FindDetailFields(TSection section, const TRow& record) {
        const auto field = [&](const TCell& c) {
            return c.Column ? record.Field(c.Column) : TField{};
        };
        for (size_t i = 0; i < AmountsBeforeRate.size(); ++i)
            Detail.Before[i] = field(SectionCell(section, AmountsBeforeRate[i]));
        for (size_t i = 0; i < AmountsFromRate.size(); ++i)
            Detail.FromRate[i] = field(SectionCell(section, AmountsFromRate[i]));
        const bool wage = section == TSection::Wage;
        for (size_t i = 0; i < TotalSources.size(); ++i) {
            const char* column = wage ? TotalSources[i].Wage : TotalSources[i].Other;
            Detail.Totals[i] = column ? record.FieldByName(column) : nullptr;
        }
        Detail.Sdxm = record.FieldByName("SDXM");
        Detail.Sl = record.FieldByName("SL");
        Detail.Bz = record.Field("BZ");
        Detail.Sbsjbz = record.Field("SBSJBZ");
    }

    void DetailRow(TPageText& out, TSection section, payeecore::INsrItem& person, int32_t xh) {
        const std::string rate = RateText(Detail.Sl, person);
        const std::string_view sdxm = Detail.Sdxm->AsText();
        const auto& item = Dicts.Item(sdxm);
        const std::string_view code = section == TSection::Labour && sdxm == LabourCode
                                          ? std::string_view(LabourReportCode)
                                          : std::string_view(item.First);
        out += "<zhsdykyjbgbLjMx>";
        IntElement(out, "xh", xh);
        RawElement(out, "sfmxsb", "1");
        PersonElements(out, Dicts, person, "nsrxm");
        Element(out, "sdxmdm", code);
        Element(out, "sdxmmc", item.Second);
        for (size_t i = 0; i < AmountsBeforeRate.size(); ++i) {
            const auto& e = AmountsBeforeRate[i];
            CellElement(out, e.Name, SectionCell(section, e), Detail.Before[i]);
        }
        for (size_t i = 0; i < AmountsFromRate.size(); ++i) {
            const auto& e = AmountsFromRate[i];
            if (!e.Name.Empty())
                CellElement(out, e.Name, SectionCell(section, e), Detail.FromRate[i]);
            else Element(out, "sl1", rate);
        }
        CellElement(out, "bz", T("BZ"), Detail.Bz);
        if (section == TSection::Wage)
            CellElement(out, "bqsbsjbz", {TSource::Integer, "SBSJBZ"}, Detail.Sbsjbz);
        else
            RawElement(out, "bqsbsjbz", "0");
        out += "</zhsdykyjbgbLjMx>";
        for (size_t i = 0; i < TotalSources.size(); ++i)
            if (Detail.Totals[i]) Totals[i] += Amount(Detail.Totals[i]);
    }

    // The fields of a summary page.
    void FindSummaryFields(const TRow& record) {
        Summary.Sdxm = record.FieldByName("SDXM");
        Summary.Sl = record.FieldByName("SL");
        for (size_t i = 0; i < SummaryCells.size(); ++i) {
            const auto& e = SummaryCells[i];
            if (e.Cell.Column) Summary.Cells[i] = record.Field(e.Cell.Column);
            else if (!e.Name.Empty() && record.Fields.size() > 5)
                Summary.Cells[i] = record.FieldAt(5);
            else Summary.Cells[i] = TField{};
        }
    }

    void SummaryRow(TPageText& out, payeecore::INsrItem& person, int32_t xh) {
        const std::string rate = RateText(Summary.Sl, person);
        const std::string_view sdxm = Summary.Sdxm->AsText();
        const auto& item = Dicts.Item(sdxm);
        std::string_view code = item.First;
        if (sdxm == WageGroupCode) code = WageGroupCode;
        else if (sdxm == LabourCode) code = LabourReportCode;
        out += "<zhsdykyjbgbLjHzMx>";
        IntElement(out, "xh", xh);
        PersonElements(out, Dicts, person, "nsrxm");
        Element(out, "sdxmdm", code);
        Element(out, "sdxmmc", item.Second);
        for (size_t i = 0; i < SummaryCells.size(); ++i) {
            const auto& e = SummaryCells[i];
            if (e.Name.Empty()) Element(out, "sl1", rate);
            else CellElement(out, e.Name, e.Cell, Summary.Cells[i]);
        }
        out += "</zhsdykyjbgbLjHzMx>";
    }

    void Body() {
        File.Write("<body><zhsdykyjbgbLjMxLb>");
        int32_t xh = 0;
        const std::vector<dbgate::DBParam> monthParams{AgentID, Month};
        const std::pair<std::string, TSection> sections[] = {
            {WageDetailSQL(SortWageRows), TSection::Wage},
            {LabourDetailSQL(), TSection::Labour},
            {BonusDetailSQL(QNJResultTable, QNJTableName), TSection::Bonus},
            {BonusDetailSQL(NJLQResultTable, NJLQTableName), TSection::Bonus}};
        for (const auto& [sql, section] : sections) {
            Unsorted = section == TSection::Wage && !SortWageRows;
            Rows(
                sql, monthParams, "DoGenerateYKYJSDXMDetail", xh,
                [&, s = section](const TRow& record) { FindDetailFields(s, record); },
                [&, s = section](TPageText& out, payeecore::INsrItem& person, int32_t n) {
                    DetailRow(out, s, person, n);
                });
        }
        Unsorted = false;
        File.Write("</zhsdykyjbgbLjMxLb><zhsdykyjbgbLjHzMxLb>");
        WageGroupCode = Dicts.Items->GetGZXJCode();
        const auto summaryPage = [&](const TRow& record) { FindSummaryFields(record); };
        const auto summaryRow = [&](TPageText& out, payeecore::INsrItem& person, int32_t n) {
            SummaryRow(out, person, n);
        };
        const std::string first = FirstSummarySQL();
        framework::DebugWriteSQL("DoGenerateYKYJSDXMSummary SQL: " + first);
        xh = 0;
        Rows(first, {AgentID, Month, WageGroupCode}, "DoGenerateYKYJSDXMSummary", xh, summaryPage,
             summaryRow);
        const std::string annuity = AnnuitySummarySQL();
        framework::DebugWriteSQL("DoGenerateYKYJSDXMSummary SQL: " + annuity);
        xh = 0;
        Rows(annuity, monthParams, "DoGenerateYKYJSDXMSummary", xh, summaryPage, summaryRow);
        std::string out = "</zhsdykyjbgbLjHzMxLb><zhsdykyjbgbLjMxHj>";
        for (size_t i = 0; i < TotalNames.size(); ++i)
            Element(out, TotalNames[i], Totals[i].ToString(2));
        Owner.FTotals = Totals;
        out += "</zhsdykyjbgbLjMxHj></body>";
        File.Write(out);
    }

    TReportFileGenerator& Owner;
    TOutFile& File;
    rtl::Ref<framework::IKjywrInfo> Agent;
    rtl::Ref<payeecore::INsrItems> Persons;
    rtl::Ref<dbgate::IDBCursor> Cursor;
    TDicts Dicts;
    std::string Month;
    int32_t AgentID = 0;
    std::string WageGroupCode;
    std::array<rtl::Currency, 40> Totals{};
    // One page's text, its room kept from page to page.
    TPageText Buffer;
    TDetailFields Detail;
    TSummaryFields Summary;
    // Whether the wage rows are read with their sort; while they are read without it, each
    // row's key is checked against the row before.
    bool SortWageRows;
    bool Unsorted = false;
    TRisingKeys Keys;
};

TReportFileGenerator::TReportFileGenerator(TDeclareClock clock)
    : FLastError(framework::CreateErrorInfo()),
      FTechnicWriter(DeclarationEnvelopeWriter()),
      FClock(std::move(clock)) {}

std::string TReportFileGenerator::TempPath() const {
    if (!FTempPath.empty()) return FTempPath;
    return framework::GlobalVarsSubAppInfo()->GetTempPath();
}

bool TReportFileGenerator::GenerateReportFile(IUlv_DeclareInfo* info,
                                              std::vector<std::string>& result,
                                              std::string& summary, int32_t /*ignored*/,
                                              svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("GenerateReportFile"), [&]() -> bool {
        FFileList.clear();
        SetDeclareInfo(info);
        if (!HeadTextsPass(*FLastError)) return false;
        if (!GenerateBusinessReportFile(progress)) return false;
        std::string envelope;
        if (!FTechnicWriter(*this, envelope)) return false;
        result.assign(1, envelope);
        OrganiseSummaryString(summary);
        if (progress) progress->SetPosition(90);
        return true;
    });
}

bool TReportFileGenerator::GenerateBusinessReportFile(svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("GenerateBusinessReportFile"),
                                     [&]() -> bool {
        const std::pair<bool (TReportFileGenerator::*)(), int32_t> steps[] = {
            {&TReportFileGenerator::DoGenerateYKYJ, 20},
            {&TReportFileGenerator::DoGenerateJMSX, 40},
            {&TReportFileGenerator::DoGenerateSYJKBX, 60},
            {&TReportFileGenerator::DoGenerateSYYLBX, 70}};
        for (const auto& [step, position] : steps) {
            if (!(this->*step)()) return false;
            if (progress) progress->SetPosition(position);
        }
        if (progress) progress->SetPosition(80);
        return true;
    });
}

bool TReportFileGenerator::DoGenerateYKYJ() {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("DoGenerateYKYJ"), [&]() -> bool {
        if (!FDeclareInfo) throw rtl::Exception("申报记录为空！");
        const std::string path = TempPath() + ReportFileName;
        const auto write = [&](bool sortWageRows) {
            TOutFile file(path);
            try {
                file.Write(XmlDeclaration);
                file.Write(RootTag("zhsdykyjbgbYwbw", "TaxMLBd_A061005019_v1.1.xsd", "  "));
                TReportWriter writer(*this, file, sortWageRows);
                writer.Head();
                writer.Body();
                file.Write("<bodyAffix>text</bodyAffix></taxML>");
            } catch (const TDataError& e) {
                FLastError->SetError(DataErrorCode, e.Text);
                return false;
            }
            file.Close();
            FFileList.push_back(path);
            return true;
        };
        // The sort of the wage rows costs about a fifth of the file; most months need none.
        try {
            return write(false);
        } catch (const TSortNeeded&) {
            return write(true);
        }
    });
}

// The schedules: one layout, three sources of rows.
namespace {

struct TScheduleLayout {
    const char* FileName;
    const char* Type;
    const char* Schema;
    const char* List;
};
constexpr TScheduleLayout JMSXLayout = {"TaxMLBd_A061001054.xml", "jmssxbgbYwbw",
                                        "TaxMLBd_A061001054_v1.1.xsd", "jmsxxlb"};
constexpr TScheduleLayout SYJKBXLayout = {"TaxMLBd_BDA0610855.xml", "syjkbxYwbw",
                                          "TaxMLBd_BDA0610855_v1.1.xsd", "syjkbxmxlb"};
constexpr TScheduleLayout SYYLBXLayout = {"TaxMLBd_A061001051.xml", "syylbxYwbw",
                                          "TaxMLBd_A061001051_v1.1.xsd", "syylbxmxlb"};

// Writes a schedule: rows come from `rows`, which calls its argument once per formatted row.
// Rows go out in blocks of 1000. Without rows, `endWhenEmpty` decides whether the file is
// finished and listed.
template <class F>
bool WriteScheduleFile(const std::string& path, const TScheduleLayout& layout, bool endWhenEmpty,
                       std::vector<std::string>& fileList, F&& rows) {
    TOutFile file(path);
    file.Write(XmlDeclaration);
    file.Write(RootTag(layout.Type, layout.Schema, " ") + "<" + layout.List + ">");
    std::string buffer;
    int32_t count = 0;
    rows([&](std::string_view row) {
        buffer += row;
        if (++count % PageSize == 0) {
            file.Write(buffer);
            buffer.clear();
        }
    });
    if (count == 0 && !endWhenEmpty) {
        file.Close();
        return true;
    }
    buffer += std::string("</") + layout.List + "></taxML>";
    file.Write(buffer);
    file.Close();
    fileList.push_back(path);
    return true;
}

std::string Month(IYKYJDeclareManager* manager) {
    if (!manager) throw rtl::Exception("创建申报管理接口失败！");
    return manager->GetSDYF();
}

rtl::Ref<IUlv_YKYJ_CategoryManager> ReportCategories() {
    auto category = GetYKYJCategoryManager();
    if (!category) throw rtl::Exception("创建代扣代缴管理接口失败！");
    return category;
}

std::string CurrentMonth() {
    rtl::Ref<IYKYJDeclareManager> declare;
    ReportCategories()->GetDeclareManager(declare);
    return Month(declare.Get());
}

// Calls `row` with the summary's person, the row's person and the row, for every detail row of
// every summary in list order.
template <class List, class Rows, class At, class F>
void EachSummaryRow(List* list, Rows rowsOf, At rowAt, F&& row) {
    const int32_t n = list ? list->GetCount() : 0;
    for (int32_t s = 0; s < n; ++s) {
        auto summary = list->GetSummaryItem(s);
        if (!summary) continue;
        auto owner = summary->GetNsrItem();
        auto items = rowsOf(*summary);
        const int32_t m = items ? items->GetCount() : 0;
        for (int32_t r = 0; r < m; ++r) {
            auto detail = rowAt(*items, r);
            auto person = detail ? detail->GetNsrItem() : nullptr;
            if (!person || !owner) throw rtl::Exception(NoPersonText);
            row(*owner, *person, *detail);
        }
    }
}

// The start of an insurance row: its number, the summary person's name, the row person's data.
std::string InsuranceRowStart(std::string_view tag, const TDicts& dicts,
                              payeecore::INsrItem& owner, payeecore::INsrItem& person,
                              int32_t xh) {
    std::string out(1, '<');
    out.append(tag).push_back('>');
    Element(out, "mxxh", std::to_string(xh));
    PersonElements(out, dicts, person, "xm", &owner);
    return out;
}

}  // namespace

bool TReportFileGenerator::DoGenerateJMSX() {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("DoGenerateJMSX"), [&]() -> bool {
        rtl::Ref<IUlv_YKYJ_JMXXManager> manager;
        ReportCategories()->GetJMXXManager(manager);
        if (!manager) throw rtl::Exception("创建减免事项管理接口失败！");
        if (manager->Init(CurrentMonth()) != 0) {
            FLastError->Assign(manager->GetLastError().Get());
            return false;
        }
        TDicts dicts;
        auto reductions = dicts.ReductionDict();
        auto list = manager->GetJSSummarys();
        return WriteScheduleFile(
            TempPath() + JMSXLayout.FileName, JMSXLayout, false, FFileList, [&](auto&& add) {
                int32_t xh = 0;
                EachSummaryRow(
                    list.Get(), [](IUlv_YKYJ_JMSummary& sum) { return sum.GetJMItems(); },
                    [](IUlv_YKYJ_JMItems& items, int32_t r) { return items.GetJMItem(r); },
                    [&](payeecore::INsrItem&, payeecore::INsrItem& person, IUlv_YKYJ_JMItem& item) {
                        const std::string sdxm = item.GetSDXM();
                        const std::string jmsx = item.GetJMSX();
                        const std::string jmxz = item.GetJMXZ();
                        std::string out = "<jmssxMx>";
                        Element(out, "xh", std::to_string(++xh));
                        PersonElements(out, dicts, person, "xm");
                        Element(out, "ssyhlx", "1");
                        Element(out, "sdxmdm", dicts.ItemCode(sdxm));
                        Element(out, "sdxmmc", dicts.ItemName(sdxm));
                        Element(out, "jmsxDm", jmsx);
                        Element(out, "jmsxmc", reductions->GetJMSXMCByDM(jmsx));
                        Element(out, "jmxzDm", jmxz);
                        Element(out, "jmxzmc",
                                reductions->GetJMXZMCByDM(item.GetJMFS(), sdxm, jmsx, jmxz));
                        Element(out, "jmse", ShortAmount(item.GetJMJE()));
                        out += "</jmssxMx>";
                        add(out);
                    });
            });
    });
}

bool TReportFileGenerator::DoGenerateSYJKBX() {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("DoGenerateSYJKBX"), [&]() -> bool {
        rtl::Ref<IUlv_YKYJ_SYJKBXManager> manager;
        ReportCategories()->GetSYJKBXManager(manager);
        if (!manager) throw rtl::Exception("创建商业健康保险管理接口失败！");
        if (manager->Init(CurrentMonth(), 0, true) != 0) {
            FLastError->Assign(manager->GetLastError().Get());
            return false;
        }
        auto list = manager->GetSYJKBXSummarys();
        if (!list || list->GetCount() == 0) return true;
        TDicts dicts;
        return WriteScheduleFile(
            TempPath() + SYJKBXLayout.FileName, SYJKBXLayout, true, FFileList, [&](auto&& add) {
                int32_t xh = 0;
                EachSummaryRow(
                    list.Get(),
                    [](IUlv_YKYJ_SYJKBXSummaryItem& sum) { return sum.GetSYJKBXItems(); },
                    [](IUlv_YKYJ_SYJKBXItems& items, int32_t r) { return items.GetSYJKBXItem(r); },
                    [&](payeecore::INsrItem& owner, payeecore::INsrItem& person,
                        IUlv_YKYJ_SYJKBXItem& item) {
                        std::string out = InsuranceRowStart("syjkbxmx", dicts, owner, person, ++xh);
                        Element(out, "sysbh", item.GetSYSBM());
                        Element(out, "ndbf", ShortAmount(item.GetNDBF()));
                        Element(out, "ydbf", ShortAmount(item.GetYDBF()));
                        Element(out, "bdsxrq", Day(item.GetBDSXRQ()));
                        Element(out, "bqkcje", ShortAmount(item.GetBQKCJE()));
                        out += "</syjkbxmx>";
                        add(out);
                    });
            });
    });
}

bool TReportFileGenerator::DoGenerateSYYLBX() {
    return framework::RunGuardedBool(FLastError.Get(), ReportOp("DoGenerateSYYLBX"), [&]() -> bool {
        rtl::Ref<IUlv_YKYJ_SYYLBXManager> manager;
        ReportCategories()->GetSYYLBXManager(manager);
        if (!manager) throw rtl::Exception("创建税延养老保险管理接口失败！");
        if (manager->Init(CurrentMonth(), 1) != 0) {
            FLastError->Assign(manager->GetLastError().Get());
            return false;
        }
        auto list = manager->GetSYYLBXSummarys();
        TDicts dicts;
        return WriteScheduleFile(
            TempPath() + SYYLBXLayout.FileName, SYYLBXLayout, false, FFileList, [&](auto&& add) {
                int32_t xh = 0;
                EachSummaryRow(
                    list.Get(),
                    [](IUlv_YKYJ_SYYLBXSummaryItem& sum) { return sum.GetSYYLBXItems(); },
                    [](IUlv_YKYJ_SYYLBXItems& items, int32_t r) { return items.GetSYYLBXItem(r); },
                    [&](payeecore::INsrItem& owner, payeecore::INsrItem& person,
                        IUlv_YKYJ_SYYLBXItem& item) {
                        std::string out = InsuranceRowStart("syylbxmx", dicts, owner, person, ++xh);
                        Element(out, "syylzhbh", item.GetSYYLZHBH());
                        Element(out, "sbkcyfq", MonthText(item.GetSBKCYF_Q()));
                        Element(out, "sbkcyfz", MonthText(item.GetSBKCYF_Z()));
                        Element(out, "bsjym", item.GetBSJYM());
                        Element(out, "ndbf", ShortAmount(item.GetNDBF()));
                        Element(out, "ydbf", ShortAmount(item.GetYDBF()));
                        Element(out, "bqkcje", ShortAmount(item.GetBQKCJE()));
                        out += "</syylbxmx>";
                        add(out);
                    });
            });
    });
}

void TReportFileGenerator::OrganiseSummaryString(std::string& summary) {
    framework::TDebugScope scope(ReportOp("OrganiseSummaryString"));
    auto json = nlohmann::ordered_json::object();
    try {
        // The totals of the last report file written.
        json["sre"] = ShortAmount(FTotals[1]);
        json["ynse"] = ShortAmount(FTotals[33]);
        json["yingkjse"] = ShortAmount(FTotals[36]);
        json["ybtse"] = ShortAmount(FTotals[39]);
        json["ykjse"] = ShortAmount(FTotals[38]);
        int32_t sbrc = 0;
        auto category = ReportCategories();
        using K = TYKYJItemKind;
        for (const auto& manager :
             YKYJItemManagers(*category, {K::GZXJ, K::LWBC, K::GCSD, K::TXQSYFSD})) {
            if (manager) sbrc += manager->GetSummarySBRC();
        }
        json["sbrc"] = sbrc;
        const std::string count = rtl::Format(
            "SELECT COUNT(*) AS NSRS FROM (SELECT DISTINCT NSRID AS NSRID FROM %s WHERE KJYWRID = "
            "? AND SDYF = ? UNION SELECT DISTINCT NSRID AS NSRID FROM %s WHERE KJYWRID = ? AND "
            "SDYF = ?)",
            {GZXJTableName, FGZXJTableName});
        auto query = framework::GlobalVarsMainDB(ReportDBFailedText)->NewQuery();
        query->SetSQL(count);
        const int32_t agent = FDeclareInfo ? FDeclareInfo->GetKJYWRID() : 0;
        const std::string month = FDeclareInfo ? FDeclareInfo->GetSDYF() : "";
        query->SetParam(0, agent);
        query->SetParam(1, month);
        query->SetParam(2, agent);
        query->SetParam(3, month);
        if (query->Open()) {
            json["sbrs"] = query->Eof() ? 0 : query->GetRecord()->Field(0)->AsInteger();
        } else {
            framework::DebugLogFailedSQL(
                rtl::Format("TReportFileGenerator.OrganiseSummaryString 执行SQL异常，原因：%s。",
                            {query->GetLastError()}),
                count);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("TReportFileGenerator.OrganiseSummaryString ") +
                                 e.what());
    }
    summary = json.dump();
}

}  // namespace withholdcore
