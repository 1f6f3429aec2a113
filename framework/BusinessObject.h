#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

// The base of every business object and manager: fields published by name through a static
// property table per class, read and written as text by generic code (rows, imports, exports,
// grids, copies) without knowing the class.
//
// Declaring the published fields of a class: one statement per property, base class entries
// come first, then these in order; the member is the name with an "F" in front:
//
//     class TNsrItem : public TBusinessObjectImpl<INsrItem> {
//     public:
//         std::string FXM;
//         int32_t FNSRID = 0;
//         rtl::Currency FSRE;
//         rtl::TDateTime FCSRQ = rtl::MinDateTime;
//         ...
//         ULV_PROPERTIES(TNsrItem, TBusinessObjectImpl<INsrItem>) {
//             ULV_PROP(XM, Str);
//             ULV_PROP(NSRID, Int);
//             ULV_PROP(SRE, Curr);
//             ULV_PROP(CSRQ, Date);
//             ULV_PROP_RO(ErrorMsg, Str);                  // no setter
//             ULV_PROP_ACC(NSRZT, Int, FNSRZT, SetNSRZT);  // any field or method pair
//             ULV_PROP_ACC_RO(Caption, Str, GetCaption);   // getter method, no setter
//         }
//     };
//
// Kinds (the second argument): Int (integers up to 32 bits; the field's type sets the range,
// uint8_t is a byte), Int64, Str, Float (double), Curr (rtl::Currency), Date, Time, DateTime
// (rtl::TDateTime), Enum (bool, TriState or an enumeration with ULV_ENUM_INFO), Set (TSet<E>),
// Obj (rtl::Ref<T> or T* of a TBusinessObject class), Intf (rtl::Ref<I>), Variant (TVariant),
// and the opaque Method, StaticArray, Record, DynArray (kind only; no text but a method's
// type name).
// ULV_PROPERTIES opens a public section and also defines ClassName(); a class with nothing to
// publish writes ULV_PROPERTIES(TFoo, TBase) {}.
namespace framework {

class TBusinessObject;

// The kind of a published property, as PropKind answers it. 7 is not used.
enum TPropKind : uint8_t {
    pkInteger = 0,
    pkString = 1,
    pkFloat = 2,
    pkCurrency = 3,
    pkDate = 4,
    pkTime = 5,
    pkDateTime = 6,
    pkEnumeration = 8,
    pkSet = 9,
    pkClass = 10,
    pkMethod = 11,
    pkStaticArray = 12,
    pkVariant = 13,
    pkRecord = 14,
    pkInterface = 15,
    pkInt64 = 16,
    pkDynArray = 17,
    pkUnknown = 255,
};

// The three-valued switch of the query and record fields: ALL does not restrict.
enum class TriState : int8_t { ALL = -1, NO = 0, YES = 1 };

// A value of a variant-typed property.
using TVariant = std::variant<std::monostate, int64_t, double, std::string>;

// A property's value in transit between a field and the text or copy rules: ordinals, set bits
// and integers as int64_t, all floating-point kinds (dates included) as double.
using TPropValue = std::variant<std::monostate, int64_t, double, rtl::Currency, std::string,
                                rtl::TObject*, rtl::Ref<rtl::IInterface>>;

// Names of the values of an enumeration, from the ordinal MinValue on.
struct TEnumInfo {
    std::string TypeName;
    int64_t MinValue = 0;
    std::vector<std::string> Names;

    int64_t MaxValue() const { return MinValue + static_cast<int64_t>(Names.size()) - 1; }
    // nullptr for an ordinal without a name.
    const std::string* NameOf(int64_t ordinal) const;
    // The ordinal of a name (any case), empty when the enumeration has no such value.
    std::optional<int64_t> ValueOf(std::string_view name) const;
};

// Value names of bool ("False", "True") and TriState ("ALL", "NO", "YES"); found through
// UlvEnumInfo(E*) like those of any enumeration (see ULV_ENUM_INFO).
const TEnumInfo& UlvEnumInfo(bool*);
const TEnumInfo& UlvEnumInfo(TriState*);

template <class E>
const TEnumInfo& EnumInfoOf() {
    return UlvEnumInfo(static_cast<E*>(nullptr));
}

// Names the values of an enumeration whose ordinals run from 0. Use it in the enumeration's own
// namespace: ULV_ENUM_INFO(TFileKind, "fkText", "fkExcel")
#define ULV_ENUM_INFO(Enum, ...)                                                         \
    inline const ::framework::TEnumInfo& UlvEnumInfo(Enum*) {                            \
        static ::rtl::TPluginOwned<::framework::TEnumInfo> info;                         \
        return info.Get([] { return ::framework::TEnumInfo{#Enum, 0, {__VA_ARGS__}}; }); \
    }

// A set over an enumeration with ordinals 0..63.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr void Include(E e) { FBits |= Bit(e); }
    constexpr void Exclude(E e) { FBits &= ~Bit(e); }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint64_t Bits() const { return FBits; }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<int>(e); }
    uint64_t FBits = 0;
};

// One published property: how generic code sees a field.
struct TPropInfo {
    const char* Name = "";
    TPropKind Kind = pkUnknown;
    // Decides the text form of floating-point values and the rules of Boolean and TriState.
    std::string TypeName;
    // Allowed ordinals of integer and enumeration kinds.
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    // Value names of enumerations and sets.
    const TEnumInfo* Enum = nullptr;
    TPropValue (*Get)(TBusinessObject&) = nullptr;
    // nullptr: read-only. Takes the alternative that Get hands out, already range-checked.
    void (*Set)(TBusinessObject&, const TPropValue&) = nullptr;
};

using TPropList = std::vector<TPropInfo>;

// The published properties of one class, base class entries first.
class TPropTable {
public:
    // The parent's entries, then the ones that `declare` appends.
    TPropTable(std::string className, const TPropTable* parent, void (*declare)(TPropList&));

    const std::string& ClassName() const { return FClassName; }
    int Count() const { return static_cast<int>(FProps.size()); }
    // nullptr outside 0..Count()-1.
    const TPropInfo* At(int index) const;
    // The first property of that name (any case), -1 when there is none.
    int IndexOf(std::string_view name) const;
    const TPropInfo* Find(std::string_view name) const { return At(IndexOf(name)); }

    auto begin() const { return FProps.begin(); }
    auto end() const { return FProps.end(); }

private:
    std::string FClassName;
    TPropList FProps;
    std::unordered_map<std::string, int, rtl::TextHashNoCase, rtl::TextEqualNoCase> FIndex;
};

// The class name of a type without namespaces ("TNsrItem").
std::string ShortTypeName(const std::type_info& type);

// Generic access to the fields of any record. Every business interface of the system begins with
// these sixteen operations. Indexes count from 0; an index outside the list answers pkUnknown or
// an empty text, and setting it does nothing. Names compare without case; a name with "." goes
// through an object- or interface-typed property ("Owner.XM").
struct IBusinessObject : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{925E9B5F-73A0-40C5-BA2A-36DFC8282801}")
    virtual std::string GetObjectName() = 0;
    virtual int32_t GetRefCount() = 0;
    virtual TPropKind PropKind(int32_t index) = 0;
    // pkUnknown when there is no such property.
    virtual TPropKind PropKindByName(std::string_view name) = 0;
    virtual int32_t PropCount() = 0;
    virtual std::string PropName(int32_t index) = 0;
    virtual std::string GetPropText(int32_t index) = 0;
    // Empty for an unknown name.
    virtual std::string GetPropTextByName(std::string_view name) = 0;
    virtual void SetObjectName(std::string_view name) = 0;
    // Converts the text to the property's type. A read-only property is left alone.
    // Throws rtl::ERangeError for a value outside the type's range, else rtl::EConvertError,
    // rtl::EPropertyConvertError or rtl::Exception, each naming class, property and text.
    virtual void SetPropText(int32_t index, std::string_view text) = 0;
    // As SetPropText; an unknown name is ignored.
    // Throws as SetPropText.
    virtual void SetPropTextByName(std::string_view name, std::string_view text) = 0;
    // The implementing object; borrowed.
    virtual rtl::TObject* GetObject() = 0;
    // Copies every writable property that the source object also publishes (same name), except
    // object- and interface-typed ones, converting between types.
    // Throws as SetPropText when a value does not convert.
    virtual void CopyFrom(IBusinessObject* source) = 0;
    // Empties every writable property: numbers 0, texts and sets empty, Boolean false, TriState
    // ALL, dates rtl::MinDateTime. Other enumerations, objects and interfaces stay.
    virtual void Clear() = 0;
    virtual bool HasProp(std::string_view name) = 0;
    // -1 when there is no such property; no dotted paths.
    virtual int32_t IndexOfProp(std::string_view name) = 0;

protected:
    ~IBusinessObject() = default;
};

// Implements IBusinessObject over the class's property table, with an atomic reference count
// that is 0 after construction (the first Ref keeps the object alive, the last release destroys
// it). An object that is never referenced may live on the stack or as a member.
class TBusinessObject : public rtl::TObject, public IBusinessObject {
public:
    TBusinessObject() = default;
    TBusinessObject(const TBusinessObject&) = delete;
    TBusinessObject& operator=(const TBusinessObject&) = delete;
    ~TBusinessObject() override;

    static const TPropTable& StaticPropTable();
    virtual const TPropTable& PropTable() const { return StaticPropTable(); }
    std::string ClassName() const override;

    // IInterface
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // IBusinessObject
    std::string GetObjectName() override { return FObjectName; }
    int32_t GetRefCount() override { return FRefCount.load(); }
    TPropKind PropKind(int32_t index) override;
    TPropKind PropKindByName(std::string_view name) override;
    int32_t PropCount() override { return PropTable().Count(); }
    std::string PropName(int32_t index) override;
    std::string GetPropText(int32_t index) override;
    std::string GetPropTextByName(std::string_view name) override;
    void SetObjectName(std::string_view name) override { FObjectName = name; }
    void SetPropText(int32_t index, std::string_view text) override;
    void SetPropTextByName(std::string_view name, std::string_view text) override;
    rtl::TObject* GetObject() override { return this; }
    void CopyFrom(IBusinessObject* source) override;
    void Clear() override;
    bool HasProp(std::string_view name) override;
    int32_t IndexOfProp(std::string_view name) override { return PropTable().IndexOf(name); }

    // Sets one property of this object from text.
    // Throws as SetPropText.
    virtual void SetPropValueText(const TPropInfo& prop, std::string_view text);
    // The text form of one property of this object.
    std::string PropValueText(const TPropInfo& prop);

    // With the switch on, every AddRef and Release writes a trace line.
    bool GetTraceRefCount() const { return FTraceRefCount; }
    void SetTraceRefCount(bool on) { FTraceRefCount = on; }

protected:
    // Finds IBusinessObject and IInterface of this class itself.
    bool QueryOwnInterface(const rtl::Guid& iid, void** out);

private:
    std::atomic<int32_t> FRefCount{0};
    bool FTraceRefCount = false;
    std::string FObjectName;
};

// The base of a business class that implements further interfaces:
//     class TTaxNsrManager : public TBusinessObjectImpl<ITaxNsrManager>
// QueryInterface answers the listed interfaces, the ones they extend and IBusinessObject. The
// listed interfaces may begin with IBusinessObject's operations; they all reach TBusinessObject.
template <class... Intfs>
class TBusinessObjectImpl : public TBusinessObject, public Intfs... {
public:
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        if (!out) return rtl::E_NOINTERFACE;
        *out = nullptr;
        if ((rtl::detail::FindInterface<Intfs>(this, iid, out) || ...) ||
            QueryOwnInterface(iid, out) || QueryExtra(iid, out)) {
            AddRef();
            return rtl::S_OK;
        }
        return rtl::E_NOINTERFACE;
    }
    int32_t AddRef() override { return TBusinessObject::AddRef(); }
    int32_t Release() override { return TBusinessObject::Release(); }

    std::string GetObjectName() override { return TBusinessObject::GetObjectName(); }
    int32_t GetRefCount() override { return TBusinessObject::GetRefCount(); }
    TPropKind PropKind(int32_t index) override { return TBusinessObject::PropKind(index); }
    TPropKind PropKindByName(std::string_view name) override {
        return TBusinessObject::PropKindByName(name);
    }
    int32_t PropCount() override { return TBusinessObject::PropCount(); }
    std::string PropName(int32_t index) override { return TBusinessObject::PropName(index); }
    std::string GetPropText(int32_t index) override { return TBusinessObject::GetPropText(index); }
    std::string GetPropTextByName(std::string_view name) override {
        return TBusinessObject::GetPropTextByName(name);
    }
    void SetObjectName(std::string_view name) override { TBusinessObject::SetObjectName(name); }
    void SetPropText(int32_t index, std::string_view text) override {
        TBusinessObject::SetPropText(index, text);
    }
    void SetPropTextByName(std::string_view name, std::string_view text) override {
        TBusinessObject::SetPropTextByName(name, text);
    }
    rtl::TObject* GetObject() override { return TBusinessObject::GetObject(); }
    void CopyFrom(IBusinessObject* source) override { TBusinessObject::CopyFrom(source); }
    void Clear() override { TBusinessObject::Clear(); }
    bool HasProp(std::string_view name) override { return TBusinessObject::HasProp(name); }
    int32_t IndexOfProp(std::string_view name) override {
        return TBusinessObject::IndexOfProp(name);
    }

protected:
    // Lets a subclass answer identifiers beyond its interface list.
    virtual bool QueryExtra(const rtl::Guid&, void**) { return false; }
};

// --- property kinds: what each kind stores and how its type is described
namespace detail {
template <class M>
struct MemberClass;
template <class T, class C>
struct MemberClass<T C::*> {
    using type = C;
};

template <class T>
struct RefTarget {
    using type = void;
};
template <class T>
struct RefTarget<rtl::Ref<T>> {
    using type = T;
};
template <class T>
struct RefTarget<T*> {
    using type = T;
};

template <class E>
struct SetElement;
template <class E>
struct SetElement<TSet<E>> {
    using type = E;
};

std::string IntegerTypeName(bool isSigned, size_t size);
}  // namespace detail

namespace prop {

struct Int {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4,
                      "Int needs an integer field of at most 32 bits");
        p.Kind = pkInteger;
        p.TypeName = detail::IntegerTypeName(std::is_signed_v<T>, sizeof(T));
        p.MinValue = std::numeric_limits<T>::min();
        p.MaxValue = std::numeric_limits<T>::max();
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return static_cast<int64_t>(v);
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return static_cast<T>(std::get<int64_t>(v));
    }
};

struct Int64 : Int {
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_same_v<T, int64_t>, "Int64 needs an int64_t field");
        p.Kind = pkInt64;
        p.TypeName = "Int64";
        p.MinValue = std::numeric_limits<int64_t>::min();
        p.MaxValue = std::numeric_limits<int64_t>::max();
    }
};

struct Str {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, rtl::TCompactString>,
                      "Str needs a std::string or rtl::TCompactString field");
        p.Kind = pkString;
        p.TypeName = "WideString";
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return std::string(v);
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return T(std::get<std::string>(v));
    }
};

// Floating-point kinds: the type name decides kind and text form.
TPropKind FloatKindOf(std::string_view typeName);

template <const char* TypeName>
struct FloatOf {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_same_v<T, double>, "a floating-point kind needs a double field");
        p.TypeName = TypeName;
        p.Kind = FloatKindOf(TypeName);
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return static_cast<double>(v);
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return std::get<double>(v);
    }
};
inline constexpr char DoubleName[] = "Double";
inline constexpr char DateName[] = "TDate";
inline constexpr char TimeName[] = "TTime";
inline constexpr char DateTimeName[] = "TDateTime";
using Float = FloatOf<DoubleName>;
using Date = FloatOf<DateName>;
using Time = FloatOf<TimeName>;
using DateTime = FloatOf<DateTimeName>;

struct Curr {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_same_v<T, rtl::Currency>, "Curr needs an rtl::Currency field");
        p.TypeName = "Currency";
        p.Kind = FloatKindOf(p.TypeName);
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return v;
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return std::get<rtl::Currency>(v);
    }
};

struct Enum {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_enum_v<T> || std::is_same_v<T, bool>,
                      "Enum needs a bool or an enumeration field");
        const TEnumInfo& info = EnumInfoOf<T>();
        p.Kind = pkEnumeration;
        p.TypeName = info.TypeName;
        p.Enum = &info;
        p.MinValue = info.MinValue;
        p.MaxValue = info.MaxValue();
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return static_cast<int64_t>(v);
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return static_cast<T>(std::get<int64_t>(v));
    }
};

struct Set {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        using E = typename detail::SetElement<T>::type;
        const TEnumInfo& info = EnumInfoOf<E>();
        p.Kind = pkSet;
        p.TypeName = "set of " + info.TypeName;
        p.Enum = &info;
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return static_cast<int64_t>(v.Bits());
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        return T::FromBits(static_cast<uint64_t>(std::get<int64_t>(v)));
    }
};

// An object held by the record (rtl::Ref<T> or a borrowed T*).
struct Obj {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        using C = typename detail::RefTarget<T>::type;
        static_assert(std::is_base_of_v<rtl::TObject, C>, "Obj needs a Ref<T> or T* of an object");
        p.Kind = pkClass;
        p.TypeName = ShortTypeName(typeid(C));
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        if constexpr (std::is_pointer_v<T>) {
            return static_cast<rtl::TObject*>(v);
        } else {
            return static_cast<rtl::TObject*>(v.Get());
        }
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        using C = typename detail::RefTarget<T>::type;
        return T(dynamic_cast<C*>(std::get<rtl::TObject*>(v)));
    }
};

struct Intf {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        using I = typename detail::RefTarget<T>::type;
        static_assert(std::is_base_of_v<rtl::IInterface, I> && !std::is_pointer_v<T>,
                      "Intf needs an rtl::Ref of an interface");
        p.Kind = pkInterface;
        p.TypeName = ShortTypeName(typeid(I));
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return rtl::Ref<rtl::IInterface>(static_cast<rtl::IInterface*>(v.Get()));
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        using I = typename detail::RefTarget<T>::type;
        return rtl::Query<I>(std::get<rtl::Ref<rtl::IInterface>>(v));
    }
};

struct Variant {
    static constexpr bool Settable = true;
    template <class T>
    static void Describe(TPropInfo& p) {
        static_assert(std::is_same_v<T, TVariant>, "Variant needs a TVariant field");
        p.Kind = pkVariant;
        p.TypeName = "Variant";
    }
    template <class T>
    static TPropValue ToValue(const T& v) {
        return std::visit([](const auto& x) -> TPropValue { return x; }, v);
    }
    template <class T>
    static T FromValue(const TPropValue& v) {
        if (auto* i = std::get_if<int64_t>(&v)) return *i;
        if (auto* d = std::get_if<double>(&v)) return *d;
        if (auto* c = std::get_if<rtl::Currency>(&v)) return c->ToDouble();
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return {};
    }
};

// Kinds generic code only reports: no value, no text (a method gives its type name).
template <TPropKind K>
struct Opaque {
    static constexpr bool Settable = false;
    template <class T>
    static void Describe(TPropInfo& p) {
        p.Kind = K;
        p.TypeName = ShortTypeName(typeid(T));
    }
    template <class T>
    static TPropValue ToValue(const T&) {
        return {};
    }
};
using Method = Opaque<pkMethod>;
using StaticArray = Opaque<pkStaticArray>;
using Record = Opaque<pkRecord>;
using DynArray = Opaque<pkDynArray>;

}  // namespace prop

// One table entry: Read and Write are pointers to a field or a method of the class (or of a
// base); Write is nullptr for a read-only property.
template <class Kind, auto Read, auto Write>
TPropInfo MakeProp(const char* name) {
    using RC = typename detail::MemberClass<decltype(Read)>::type;
    using T = std::remove_cvref_t<std::invoke_result_t<decltype(Read), RC&>>;
    TPropInfo p;
    p.Name = name;
    Kind::template Describe<T>(p);
    p.Get = [](TBusinessObject& obj) -> TPropValue {
        return Kind::template ToValue<T>(std::invoke(Read, static_cast<RC&>(obj)));
    };
    if constexpr (!std::is_null_pointer_v<decltype(Write)> && Kind::Settable) {
        p.Set = [](TBusinessObject& obj, const TPropValue& v) {
            using WC = typename detail::MemberClass<decltype(Write)>::type;
            auto& self = static_cast<WC&>(obj);
            if constexpr (std::is_member_function_pointer_v<decltype(Write)>) {
                std::invoke(Write, self, Kind::template FromValue<T>(v));
            } else {
                std::invoke(Write, self) = Kind::template FromValue<T>(v);
            }
        };
    }
    return p;
}

}  // namespace framework

#define ULV_PROPERTIES(Self, ...)                                                           \
public:                                                                                     \
    using UlvSelf = Self;                                                                   \
    static const ::framework::TPropTable& StaticPropTable() {                               \
        static ::rtl::TPluginOwned<::framework::TPropTable> table;                          \
        return table.Get([] {                                                               \
            return ::framework::TPropTable(#Self, &__VA_ARGS__::StaticPropTable(),          \
                                           &Self::UlvDeclareProperties);                    \
        });                                                                                 \
    }                                                                                       \
    const ::framework::TPropTable& PropTable() const override { return StaticPropTable(); } \
    std::string ClassName() const override {                                                \
        return typeid(*this) == typeid(Self) ? std::string(#Self)                           \
                                             : ::framework::ShortTypeName(typeid(*this));   \
    }                                                                                       \
    static void UlvDeclareProperties([[maybe_unused]] ::framework::TPropList& props)

#define ULV_PROP(Name, Kind)                                                                  \
    props.push_back(                                                                          \
        ::framework::MakeProp<::framework::prop::Kind, &UlvSelf::F##Name, &UlvSelf::F##Name>( \
            #Name))
#define ULV_PROP_RO(Name, Kind) \
    props.push_back(            \
        ::framework::MakeProp<::framework::prop::Kind, &UlvSelf::F##Name, nullptr>(#Name))
#define ULV_PROP_ACC(Name, Kind, Read, Write) \
    props.push_back(                          \
        ::framework::MakeProp<::framework::prop::Kind, &UlvSelf::Read, &UlvSelf::Write>(#Name))
#define ULV_PROP_ACC_RO(Name, Kind, Read) \
    props.push_back(::framework::MakeProp<::framework::prop::Kind, &UlvSelf::Read, nullptr>(#Name))
