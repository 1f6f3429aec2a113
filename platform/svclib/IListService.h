#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/ServiceClass.h"

namespace svclib {

// Name -> class reference list shared by every library of the process (identifier 389 holds the
// service-class registry). Names compare exactly. An index outside the list reads as empty and
// changes nothing.
struct INamedClassList : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7C1A6E52-3F0B-4A8E-9D2C-5B1E0A9F4C11}")
    virtual int32_t GetCount() = 0;
    virtual std::string GetName(int32_t index) = 0;
    // nullptr for an index outside the list.
    virtual const ServiceClass* GetClass(int32_t index) = 0;
    virtual void SetClass(int32_t index, const ServiceClass* cls) = 0;
    // Appends and returns the index.
    virtual int32_t AddClass(std::string_view name, const ServiceClass* cls) = 0;
    // -1 when absent.
    virtual int32_t IndexOf(std::string_view name) = 0;
    virtual void Delete(int32_t index) = 0;

protected:
    ~INamedClassList() = default;
};

// Named texts: the shared request parameters and other value lists. Names compare without regard
// to ASCII case. An index outside the list reads as empty and changes nothing.
struct INamedStringList : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{2E9B4C07-61D8-4F3A-B0A5-8C7D2E1F9A32}")
    virtual int32_t GetCount() = 0;
    virtual std::string GetName(int32_t index) = 0;
    virtual std::string GetValue(int32_t index) = 0;
    // Value of `name`, empty when absent.
    virtual std::string GetValueByName(std::string_view name) = 0;
    // Adds the pair, or replaces the value when the name exists; returns the index.
    virtual int32_t Add(std::string_view name, std::string_view value) = 0;
    virtual int32_t IndexOf(std::string_view name) = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void Clear() = 0;

protected:
    ~INamedStringList() = default;
};

// A counted string list. Name=value access compares names without regard to ASCII case; the
// delimited text follows the class library's rules (blanks also separate, quotes keep them). An
// index outside the list reads as empty and changes nothing.
struct IStringList : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5F3D8A21-C94E-4B67-A1D0-3E6F7B2C8D43}")
    virtual int32_t GetCount() = 0;
    virtual std::string GetString(int32_t index) = 0;
    virtual void SetString(int32_t index, std::string_view s) = 0;
    virtual int32_t Add(std::string_view s) = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void Clear() = 0;
    // -1 when absent; compares exactly.
    virtual int32_t IndexOf(std::string_view s) = 0;
    virtual char GetDelimiter() = 0;
    virtual void SetDelimiter(char d) = 0;
    virtual std::string GetDelimitedText() = 0;
    virtual void SetDelimitedText(std::string_view text) = 0;
    virtual std::string GetText() = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual std::string GetValue(std::string_view name) = 0;
    virtual void SetValue(std::string_view name, std::string_view value) = 0;

protected:
    ~IStringList() = default;
};

struct IListService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{9A4E2B16-7D3C-4F85-8E19-0C6B5D4A3F54}")
    // The list with this identifier, created on first request and shared by every caller.
    virtual rtl::Ref<INamedClassList> GetNamedClassList(int32_t id) = 0;
    virtual rtl::Ref<INamedStringList> GetValueList(int32_t id) = 0;
    virtual rtl::Ref<IStringList> NewStringList() = 0;

protected:
    ~IListService() = default;
};

// Identifier of the shared service-class registry.
constexpr int32_t ServiceClassListId = 389;

}  // namespace svclib
