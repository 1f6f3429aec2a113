#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Interface.h"
#include "rtl/StringList.h"
#include "svclib/IListService.h"

namespace svclib {

// Each list guards itself with a mutex: the shared lists are reached from every library, and
// nothing stops a worker thread from reading the parameters.

class TNamedClassList : public rtl::TInterfacedObject<INamedClassList> {
public:
    int32_t GetCount() override;
    std::string GetName(int32_t index) override;
    const ServiceClass* GetClass(int32_t index) override;
    void SetClass(int32_t index, const ServiceClass* cls) override;
    int32_t AddClass(std::string_view name, const ServiceClass* cls) override;
    int32_t IndexOf(std::string_view name) override;
    void Delete(int32_t index) override;
    std::string ClassName() const override { return "TNamedClassList"; }

private:
    struct Entry {
        std::string Name;
        const ServiceClass* Class;
    };
    bool Valid(int32_t index) const;

    std::mutex FLock;
    std::vector<Entry> FItems;
};

class TNamedStringList : public rtl::TInterfacedObject<INamedStringList> {
public:
    int32_t GetCount() override;
    std::string GetName(int32_t index) override;
    std::string GetValue(int32_t index) override;
    std::string GetValueByName(std::string_view name) override;
    int32_t Add(std::string_view name, std::string_view value) override;
    int32_t IndexOf(std::string_view name) override;
    void Delete(int32_t index) override;
    void Clear() override;
    std::string ClassName() const override { return "TNamedStringList"; }

private:
    struct Entry {
        std::string Name, Value;
    };
    bool Valid(int32_t index) const;
    int32_t Find(std::string_view name) const;

    std::mutex FLock;
    std::vector<Entry> FItems;
};

// IStringList over the class library's string list.
class TStringListIntf : public rtl::TInterfacedObject<IStringList> {
public:
    TStringListIntf();
    int32_t GetCount() override;
    std::string GetString(int32_t index) override;
    void SetString(int32_t index, std::string_view s) override;
    int32_t Add(std::string_view s) override;
    void Delete(int32_t index) override;
    void Clear() override;
    int32_t IndexOf(std::string_view s) override;
    char GetDelimiter() override;
    void SetDelimiter(char d) override;
    std::string GetDelimitedText() override;
    void SetDelimitedText(std::string_view text) override;
    std::string GetText() override;
    void SetText(std::string_view text) override;
    std::string GetValue(std::string_view name) override;
    void SetValue(std::string_view name, std::string_view value) override;
    std::string ClassName() const override { return "TStringListIntf"; }

private:
    bool Valid(int32_t index) const { return index >= 0 && index < FList.Count(); }

    std::mutex FLock;
    rtl::TStringList FList;
};

// The lists by identifier: the first request creates a list, later requests share it.
class TListService : public rtl::TInterfacedObject<IListService> {
public:
    rtl::Ref<INamedClassList> GetNamedClassList(int32_t id) override;
    rtl::Ref<INamedStringList> GetValueList(int32_t id) override;
    rtl::Ref<IStringList> NewStringList() override;
    std::string ClassName() const override { return "TListService"; }

private:
    std::mutex FLock;
    std::map<int32_t, rtl::Ref<INamedClassList>> FClassLists;
    std::map<int32_t, rtl::Ref<INamedStringList>> FValueLists;
};

}  // namespace svclib
