#include "framework/BusinessObject.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "framework/f_DateText.h"
#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"

namespace framework {

namespace {

constexpr const char* kRangeErrorFmt = "给[%s]属性赋值异常，[%s]数据过大或者过小。";
constexpr const char* kFormatErrorFmt = "给[%s]属性赋值异常，[%s]不是正确的%s数据格式。";

bool IsBooleanType(const TPropInfo& p) {
    return p.Kind == pkEnumeration && rtl::SameText(p.TypeName, "Boolean");
}
bool IsTriStateType(const TPropInfo& p) {
    return p.Kind == pkEnumeration && rtl::SameText(p.TypeName, "TriState");
}
bool IsDateKind(TPropKind k) { return k == pkDate || k == pkTime || k == pkDateTime; }
bool IsFloatKind(TPropKind k) { return k == pkFloat || IsDateKind(k); }

// The word that names the expected data in a conversion message.
const char* KindLabel(const TPropInfo& p) {
    switch (p.Kind) {
        case pkInteger:
        case pkInt64:
            return "整型";
        case pkString:
            return "文本";
        case pkEnumeration:
            if (IsBooleanType(p)) return "布尔";
            if (IsTriStateType(p)) return "三态";
            return "枚举";
        case pkDateTime:
            return "日期/时间";
        case pkDate:
            return "日期";
        case pkTime:
            return "时间";
        case pkFloat:
        case pkCurrency:
            return "金额";
        default:
            return "";
    }
}

// A whole number from text. A decimal text is taken only when it holds no fraction ("12.0"):
// a fraction is refused, never rounded. Throws EConvertError for text that is no whole number,
// ERangeError beyond 64 bits.
int64_t ParseWholeNumber(std::string_view text) {
    int64_t v = 0;
    if (rtl::TryStrToInt64(text, v)) return v;
    double d = 0;
    const auto notWhole = [&] {
        return rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    if (!rtl::TryStrToFloat(text, d) || std::trunc(d) != d) throw notWhole();
    // A fraction too small for a double to hold still makes no whole number.
    const size_t point = text.find('.');
    if (point != std::string_view::npos && text.find_first_of("eE") == std::string_view::npos &&
        text.find_first_not_of("0 \t\r\n", point + 1) != std::string_view::npos)
        throw notWhole();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        throw rtl::ERangeError("integer value out of range");
    return static_cast<int64_t>(d);
}

int64_t CheckRange(const TPropInfo& p, int64_t v) {
    if (v < p.MinValue || v > p.MaxValue) throw rtl::ERangeError("value out of range");
    return v;
}

// The ordinal that a text names for an enumeration property.
int64_t ParseOrdinal(const TPropInfo& p, std::string_view text) {
    if (IsBooleanType(p)) {
        if (text == "1" || rtl::SameText(text, "TRUE")) return 1;
        if (text == "0" || rtl::SameText(text, "FALSE")) return 0;
        return CheckRange(p, ParseWholeNumber(text));
    }
    if (IsTriStateType(p)) {
        if (rtl::SameText(text, "ALL")) return -1;
        if (rtl::SameText(text, "NO")) return 0;
        if (rtl::SameText(text, "YES")) return 1;
        return CheckRange(p, ParseWholeNumber(text));
    }
    int64_t v = 0;
    if (rtl::TryStrToInt64(text, v)) return CheckRange(p, v);
    // A name the enumeration lacks is an ordinal outside its range.
    if (auto byName = p.Enum ? p.Enum->ValueOf(rtl::Trim(text)) : std::nullopt) return *byName;
    throw rtl::ERangeError("no such enumeration value");
}

// The text of a set: member names joined by commas.
std::string SetText(const TPropInfo& p, uint64_t bits) {
    std::vector<std::string> names;
    if (p.Enum) {
        for (int64_t ord = std::max<int64_t>(p.Enum->MinValue, 0);
             ord <= p.Enum->MaxValue() && ord < 64; ++ord) {
            if (bits & (uint64_t(1) << ord)) names.push_back(*p.Enum->NameOf(ord));
        }
    }
    return rtl::Join(names, ",");
}

// The bits of a set named by a comma-separated text (as CopyFrom hands sets over).
uint64_t SetBits(const TPropInfo& p, std::string_view text) {
    uint64_t bits = 0;
    for (const std::string& part : rtl::Split(text, ",")) {
        std::string name = rtl::Trim(part);
        if (name.empty()) continue;
        auto ord = p.Enum ? p.Enum->ValueOf(name) : std::nullopt;
        if (!ord || *ord < 0 || *ord >= 64)
            throw rtl::EPropertyConvertError("Invalid property element: " + name);
        bits |= uint64_t(1) << *ord;
    }
    return bits;
}

std::string DateText(TPropKind kind, double v) {
    switch (kind) {
        case pkDateTime:
            return rtl::FormatDateTime("yyyy-MM-dd hh:mm:ss", v);
        case pkDate:
            return rtl::FormatDateTime("yyyy-MM-dd", v);
        default:
            return rtl::FormatDateTime("hh:mm:ss", v);
    }
}

std::string VariantText(const TPropValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return rtl::IntToStr(*i);
    if (auto* d = std::get_if<double>(&v)) return rtl::FloatToStr(*d);
    if (auto* c = std::get_if<rtl::Currency>(&v)) return rtl::FloatToStr(c->ToDouble());
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return "";
}

// The text of a value of property p.
std::string ValueText(const TPropInfo& p, const TPropValue& v) {
    switch (p.Kind) {
        case pkInteger:
        case pkInt64:
            return rtl::IntToStr(std::get<int64_t>(v));
        case pkString:
            return std::get<std::string>(v);
        case pkEnumeration: {
            int64_t ord = std::get<int64_t>(v);
            if (IsBooleanType(p)) return ord ? "1" : "0";
            const std::string* name = p.Enum ? p.Enum->NameOf(ord) : nullptr;
            return name ? *name : rtl::IntToStr(ord);
        }
        case pkFloat:
            return rtl::FloatToFixed(std::get<double>(v), 2);
        case pkCurrency:
            return std::get<rtl::Currency>(v).ToString();
        case pkDate:
        case pkTime:
        case pkDateTime:
            return DateText(p.Kind, std::get<double>(v));
        case pkSet:
            return SetText(p, static_cast<uint64_t>(std::get<int64_t>(v)));
        case pkClass:
            return std::to_string(reinterpret_cast<uintptr_t>(std::get<rtl::TObject*>(v)));
        case pkMethod:
            return p.TypeName;
        case pkVariant:
            return VariantText(v);
        default:
            return "";
    }
}

// The value that a text gives property p (without the error wrapping of SetPropValueText).
// Empty for the kinds that text does not set.
std::optional<TPropValue> ParseValue(const TPropInfo& p, std::string_view text) {
    switch (p.Kind) {
        case pkInteger:
        case pkInt64:
            return CheckRange(p, ParseWholeNumber(text));
        case pkString:
            return std::string(text);
        case pkEnumeration:
            return ParseOrdinal(p, text);
        case pkDateTime:
            return StrToDateTimeEx(text);
        case pkDate:
            return StrToDateTimeOf(text);
        case pkTime:
            return StrToTimeOf(text);
        case pkFloat:
            return rtl::Currency::Parse(text).ToDouble();
        case pkCurrency:
            return rtl::Currency::Parse(text);
        default:
            return std::nullopt;
    }
}

// The value that property p takes directly from a source value in CopyFrom: floating-point
// values keep their precision and variants take anything. Empty: the value goes by its text.
std::optional<TPropValue> DirectValue(const TPropInfo& p, const TPropInfo& src,
                                      const TPropValue& v) {
    if (IsFloatKind(p.Kind)) {
        if (auto* d = std::get_if<double>(&v)) return *d;
        if (auto* c = std::get_if<rtl::Currency>(&v)) return c->ToDouble();
    }
    if (p.Kind == pkCurrency) {
        if (auto* c = std::get_if<rtl::Currency>(&v)) return *c;
        if (auto* d = std::get_if<double>(&v)) return rtl::Currency::FromDouble(*d);
    }
    if (p.Kind == pkVariant) {
        if (src.Kind == pkEnumeration || src.Kind == pkSet) return ValueText(src, v);
        return v;
    }
    // A record's number copied into a whole-number field is rounded half to even, as the class
    // library's copies did; only a text from outside is refused for its fraction.
    if (p.Kind == pkInteger || p.Kind == pkInt64) {
        std::optional<double> d;
        if (auto* f = std::get_if<double>(&v)) d = *f;
        if (auto* c = std::get_if<rtl::Currency>(&v)) d = c->ToDouble();
        if (d) {
            const double r = std::nearbyint(*d);
            if (r >= -9223372036854775808.0 && r < 9223372036854775808.0 &&
                int64_t(r) >= p.MinValue && int64_t(r) <= p.MaxValue)
                return int64_t(r);
        }
    }
    return std::nullopt;
}

// The text by which a source value travels in CopyFrom: enumerations and sets by name, dates in
// their text form, anything else as its variant text.
std::string CopyText(const TPropInfo& src, const TPropValue& v) {
    if (src.Kind == pkEnumeration || src.Kind == pkSet || IsDateKind(src.Kind))
        return ValueText(src, v);
    return VariantText(v);
}

// Splits "Head.Rest" at the first dot and finds the business object behind Head. Obj is null
// when Head is no object- or interface-typed property or holds nil.
struct TPathTarget {
    IBusinessObject* Obj = nullptr;
    rtl::Ref<IBusinessObject> Hold;  // keeps an interface-typed target alive during the call
    std::string_view Rest;
};

TPathTarget ResolvePath(TBusinessObject& self, std::string_view name) {
    TPathTarget t;
    size_t dot = name.find('.');
    t.Rest = name.substr(dot + 1);
    const TPropInfo* head = self.PropTable().Find(name.substr(0, dot));
    if (!head || !head->Get) return t;
    TPropValue v = head->Get(self);
    if (head->Kind == pkClass) {
        // Object-typed properties hold plain object references: no counted reference is taken,
        // so an object that was never referenced is not destroyed by the lookup.
        if (auto* obj = dynamic_cast<TBusinessObject*>(std::get<rtl::TObject*>(v)))
            t.Obj = static_cast<IBusinessObject*>(obj);
    } else if (head->Kind == pkInterface) {
        t.Hold = rtl::Query<IBusinessObject>(std::get<rtl::Ref<rtl::IInterface>>(v));
        t.Obj = t.Hold.Get();
    }
    return t;
}

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

}  // namespace

// --- enumeration names

const std::string* TEnumInfo::NameOf(int64_t ordinal) const {
    if (ordinal < MinValue || ordinal > MaxValue()) return nullptr;
    return &Names[static_cast<size_t>(ordinal - MinValue)];
}

std::optional<int64_t> TEnumInfo::ValueOf(std::string_view name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (rtl::SameText(Names[i], name)) return MinValue + static_cast<int64_t>(i);
    return std::nullopt;
}

const TEnumInfo& UlvEnumInfo(bool*) {
    static rtl::TPluginOwned<TEnumInfo> info;
    return info.Get([] { return TEnumInfo{"Boolean", 0, {"False", "True"}}; });
}

const TEnumInfo& UlvEnumInfo(TriState*) {
    static rtl::TPluginOwned<TEnumInfo> info;
    return info.Get([] { return TEnumInfo{"TriState", -1, {"ALL", "NO", "YES"}}; });
}

// --- tables

TPropTable::TPropTable(std::string className, const TPropTable* parent, void (*declare)(TPropList&))
    : FClassName(std::move(className)) {
    if (parent) FProps = parent->FProps;
    if (declare) declare(FProps);
    for (int i = 0; i < Count(); ++i) FIndex.emplace(FProps[i].Name, i);  // first name wins
}

const TPropInfo* TPropTable::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &FProps[static_cast<size_t>(index)];
}

int TPropTable::IndexOf(std::string_view name) const {
    auto it = FIndex.find(name);
    return it == FIndex.end() ? -1 : it->second;
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop the namespaces of the outermost name, not those inside template arguments.
    size_t end = name.find('<');
    size_t colon = name.rfind("::", end);
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

namespace detail {
std::string IntegerTypeName(bool isSigned, size_t size) {
    switch (size) {
        case 1:
            return isSigned ? "ShortInt" : "Byte";
        case 2:
            return isSigned ? "SmallInt" : "Word";
        default:
            return isSigned ? "Integer" : "Cardinal";
    }
}
}  // namespace detail

namespace prop {
TPropKind FloatKindOf(std::string_view typeName) {
    if (rtl::SameText(typeName, "Currency")) return pkCurrency;
    if (rtl::SameText(typeName, "TDate")) return pkDate;
    if (rtl::SameText(typeName, "TTime")) return pkTime;
    if (rtl::SameText(typeName, "TDateTime")) return pkDateTime;
    return pkFloat;
}
}  // namespace prop

// --- TBusinessObject

const TPropTable& TBusinessObject::StaticPropTable() {
    static rtl::TPluginOwned<TPropTable> table;
    return table.Get([] { return TPropTable("TBusinessObject", nullptr, nullptr); });
}

TBusinessObject::~TBusinessObject() {
    // Destroying an object that is still referenced leaves dangling references behind.
    if (FRefCount.load() != 0) std::abort();
}

std::string TBusinessObject::ClassName() const { return ShortTypeName(typeid(*this)); }

bool TBusinessObject::QueryOwnInterface(const rtl::Guid& iid, void** out) {
    if (iid == IBusinessObject::IID || iid == rtl::IInterface::IID) {
        *out = static_cast<IBusinessObject*>(this);
        return true;
    }
    return false;
}

int32_t TBusinessObject::QueryInterface(const rtl::Guid& iid, void** out) {
    if (!out) return rtl::E_NOINTERFACE;
    *out = nullptr;
    if (!QueryOwnInterface(iid, out)) return rtl::E_NOINTERFACE;
    AddRef();
    return rtl::S_OK;
}

int32_t TBusinessObject::AddRef() {
    int32_t before = FRefCount.fetch_add(1);
    if (FTraceRefCount)
        DebugWriteLogFmt("对象[%s]的引用计数[%d]加1，现在为[%d]",
                         {ClassName(), before, before + 1});
    return before + 1;
}

int32_t TBusinessObject::Release() {
    int32_t before = FRefCount.fetch_sub(1);
    if (before <= 0) std::abort();  // released more often than referenced: memory is corrupt
    if (FTraceRefCount)
        DebugWriteLogFmt("对象[%s]的引用计数[%d]减1，现在为[%d]",
                         {ClassName(), before, before - 1});
    if (before == 1) delete this;
    return before - 1;
}

TPropKind TBusinessObject::PropKind(int32_t index) {
    const TPropInfo* p = PropTable().At(index);
    return p ? p->Kind : pkUnknown;
}

TPropKind TBusinessObject::PropKindByName(std::string_view name) {
    if (HasDot(name)) {
        TPathTarget t = ResolvePath(*this, name);
        return t.Obj ? t.Obj->PropKindByName(t.Rest) : pkUnknown;
    }
    const TPropInfo* p = PropTable().Find(name);
    return p ? p->Kind : pkUnknown;
}

std::string TBusinessObject::PropName(int32_t index) {
    const TPropInfo* p = PropTable().At(index);
    return p ? p->Name : "";
}

std::string TBusinessObject::PropValueText(const TPropInfo& prop) {
    if (!prop.Get) return "";
    return ValueText(prop, prop.Get(*this));
}

std::string TBusinessObject::GetPropText(int32_t index) {
    const TPropInfo* p = PropTable().At(index);
    return p ? PropValueText(*p) : "";
}

std::string TBusinessObject::GetPropTextByName(std::string_view name) {
    if (HasDot(name)) {
        TPathTarget t = ResolvePath(*this, name);
        return t.Obj ? t.Obj->GetPropTextByName(t.Rest) : "";
    }
    const TPropInfo* p = PropTable().Find(name);
    return p ? PropValueText(*p) : "";
}

void TBusinessObject::SetPropValueText(const TPropInfo& prop, std::string_view text) {
    if (!prop.Set) return;
    // The class name is demangled only for a message: a load sets millions of properties.
    auto name = [&] { return ClassName() + "." + prop.Name; };
    auto formatError = [&] {
        return rtl::Format(kFormatErrorFmt, {name(), rtl::ShownText(text), KindLabel(prop)});
    };
    try {
        if (auto v = ParseValue(prop, text)) prop.Set(*this, *v);
    } catch (const rtl::ERangeError&) {
        throw rtl::ERangeError(rtl::Format(kRangeErrorFmt, {name(), rtl::ShownText(text)}));
    } catch (const rtl::EPropertyConvertError&) {
        throw rtl::EPropertyConvertError(formatError());
    } catch (const rtl::EConvertError&) {
        throw rtl::EConvertError(formatError());
    } catch (const std::exception&) {
        throw rtl::Exception(formatError());
    }
}

void TBusinessObject::SetPropText(int32_t index, std::string_view text) {
    if (const TPropInfo* p = PropTable().At(index)) SetPropValueText(*p, text);
}

void TBusinessObject::SetPropTextByName(std::string_view name, std::string_view text) {
    if (HasDot(name)) {
        TPathTarget t = ResolvePath(*this, name);
        if (t.Obj) t.Obj->SetPropTextByName(t.Rest, text);
        return;
    }
    if (const TPropInfo* p = PropTable().Find(name)) SetPropValueText(*p, text);
}

bool TBusinessObject::HasProp(std::string_view name) {
    if (HasDot(name)) {
        TPathTarget t = ResolvePath(*this, name);
        return t.Obj && t.Obj->HasProp(t.Rest);
    }
    return PropTable().IndexOf(name) >= 0;
}

void TBusinessObject::CopyFrom(IBusinessObject* source) {
    if (!source) return;
    auto* src = dynamic_cast<TBusinessObject*>(source->GetObject());
    if (!src) return;
    const TPropTable& srcTable = src->PropTable();
    // A record of the same class: each property is its own source, and a text or whole number
    // goes over as it is (its text would be read back to the same value).
    const bool sameTable = &srcTable == &PropTable();
    for (const TPropInfo& p : PropTable()) {
        if (!p.Set) continue;
        const TPropInfo* s = sameTable ? &p : srcTable.Find(p.Name);
        if (!s || !s->Get || s->Kind == pkClass || s->Kind == pkInterface) continue;
        TPropValue v = s->Get(*src);
        if (sameTable && p.Kind == pkString && std::holds_alternative<std::string>(v))
            p.Set(*this, std::move(v));
        else if (sameTable && (p.Kind == pkInteger || p.Kind == pkInt64) &&
                 std::holds_alternative<int64_t>(v) && std::get<int64_t>(v) >= p.MinValue &&
                 std::get<int64_t>(v) <= p.MaxValue)
            p.Set(*this, std::move(v));
        else if (auto direct = DirectValue(p, *s, v))
            p.Set(*this, *direct);
        else if (p.Kind == pkSet)
            p.Set(*this, static_cast<int64_t>(SetBits(p, CopyText(*s, v))));
        else
            SetPropValueText(p, CopyText(*s, v));
    }
}

void TBusinessObject::Clear() {
    for (const TPropInfo& p : PropTable()) {
        if (!p.Set) continue;
        switch (p.Kind) {
            case pkInteger:
            case pkInt64:
            case pkSet:
                p.Set(*this, int64_t(0));
                break;
            case pkString:
                p.Set(*this, std::string());
                break;
            case pkEnumeration:
                if (IsBooleanType(p)) p.Set(*this, int64_t(0));
                if (IsTriStateType(p)) p.Set(*this, *p.Enum->ValueOf("ALL"));
                break;
            case pkFloat:
                p.Set(*this, 0.0);
                break;
            case pkCurrency:
                p.Set(*this, rtl::Currency());
                break;
            case pkDate:
            case pkTime:
            case pkDateTime:
                p.Set(*this, rtl::MinDateTime);
                break;
            default:
                break;
        }
    }
}

}  // namespace framework
