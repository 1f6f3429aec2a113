#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Interface.h"
#include "svclib/IDebugger.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"

// An in-process service factory for unit tests: shared lists, a recording debugger, services by
// GUID and name, class creation from the shared class list 389, and call counters.
namespace testsupport {

struct TDebugLine {
    enum TKind { Separator, Enter, Leave, Line, Error, Exception };
    TKind Kind;
    std::string Text;
    std::string Detail;
    int32_t Level;
};

class TFakeDebugger : public rtl::TInterfacedObject<svclib::IDebugger> {
public:
    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool enabled) override { FEnabled = enabled; }
    void WriteSeparator() override { Add(TDebugLine::Separator, "", "", 0); }
    void EnterProc(std::string_view name, std::string_view detail) override {
        Add(TDebugLine::Enter, name, detail, 0);
    }
    void LeaveProc(std::string_view name, std::string_view detail) override {
        Add(TDebugLine::Leave, name, detail, 0);
    }
    void WriteLine(std::string_view text, std::string_view detail, int32_t level) override {
        Add(TDebugLine::Line, text, detail, level);
    }
    void WriteError(std::string_view text, std::string_view detail, int32_t level) override {
        Add(TDebugLine::Error, text, detail, level);
    }
    void WriteException(std::string_view text, std::string_view detail, int32_t level) override {
        Add(TDebugLine::Exception, text, detail, level);
    }

    // A copy: worker threads of the services under test (dictionary refreshes) log too.
    std::vector<TDebugLine> Lines() const {
        std::lock_guard lock(FMutex);
        return FLines;
    }
    // The texts of the lines of one kind, in order.
    std::vector<std::string> Texts(TDebugLine::TKind kind) const;
    // Whether an error or exception line holds `part`.
    bool LoggedError(std::string_view part) const;
    void Clear() {
        std::lock_guard lock(FMutex);
        FLines.clear();
    }
    // While set, every write raises std::bad_alloc, as a debugger does when memory has run out.
    void SetFailing(bool failing) { FFailing = failing; }

private:
    void Add(TDebugLine::TKind kind, std::string_view text, std::string_view detail,
             int32_t level) {
        if (FFailing) throw std::bad_alloc();
        std::lock_guard lock(FMutex);
        FLines.push_back({kind, std::string(text), std::string(detail), level});
    }

    std::atomic<bool> FFailing{false};
    bool FEnabled = true;
    mutable std::mutex FMutex;
    std::vector<TDebugLine> FLines;
};

class TFakeNamedClassList : public rtl::TInterfacedObject<svclib::INamedClassList> {
public:
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    std::string GetName(int32_t index) override { return Valid(index) ? FItems[index].first : ""; }
    const svclib::ServiceClass* GetClass(int32_t index) override {
        return Valid(index) ? FItems[index].second : nullptr;
    }
    void SetClass(int32_t index, const svclib::ServiceClass* cls) override {
        if (Valid(index)) FItems[index].second = cls;
    }
    int32_t AddClass(std::string_view name, const svclib::ServiceClass* cls) override {
        FItems.emplace_back(std::string(name), cls);
        return GetCount() - 1;
    }
    int32_t IndexOf(std::string_view name) override;
    void Delete(int32_t index) override {
        if (Valid(index)) FItems.erase(FItems.begin() + index);
    }

private:
    bool Valid(int32_t index) const { return index >= 0 && index < int32_t(FItems.size()); }
    std::vector<std::pair<std::string, const svclib::ServiceClass*>> FItems;
};

class TFakeNamedStringList : public rtl::TInterfacedObject<svclib::INamedStringList> {
public:
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    std::string GetName(int32_t index) override { return Valid(index) ? FItems[index].first : ""; }
    std::string GetValue(int32_t index) override {
        return Valid(index) ? FItems[index].second : "";
    }
    std::string GetValueByName(std::string_view name) override { return GetValue(IndexOf(name)); }
    int32_t Add(std::string_view name, std::string_view value) override;
    int32_t IndexOf(std::string_view name) override;
    void Delete(int32_t index) override {
        if (Valid(index)) FItems.erase(FItems.begin() + index);
    }
    void Clear() override { FItems.clear(); }

private:
    bool Valid(int32_t index) const { return index >= 0 && index < int32_t(FItems.size()); }
    std::vector<std::pair<std::string, std::string>> FItems;
};

// Lists by identifier, created on first request. NewStringList is not offered (empty).
// One instance serves every fake factory of the process, as the framework caches list 389.
class TFakeListService : public rtl::TInterfacedObject<svclib::IListService> {
public:
    rtl::Ref<svclib::INamedClassList> GetNamedClassList(int32_t id) override;
    rtl::Ref<svclib::INamedStringList> GetValueList(int32_t id) override;
    rtl::Ref<svclib::IStringList> NewStringList() override { return {}; }

private:
    std::map<int32_t, rtl::Ref<svclib::INamedClassList>> FClassLists;
    std::map<int32_t, rtl::Ref<svclib::INamedStringList>> FValueLists;
};

class TFakeServiceFactory : public rtl::TInterfacedObject<svclib::IServiceFactory> {
public:
    TFakeServiceFactory();
    ~TFakeServiceFactory() override;

    rtl::Ref<svclib::INamedStringList> GetParams() override { return FParams; }
    rtl::Ref<svclib::IListService> GetListService() override { return FListService; }
    rtl::Ref<svclib::IDebugger> GetDebugger() override { return FDebugger; }
    std::string GetProfileName() override { return "TEST"; }
    // As the service library: GetService is GetNamedService under "Default"; names ignore case.
    rtl::Ref<rtl::IInterface> GetService(const rtl::Guid& iid) override;
    rtl::Ref<rtl::IInterface> GetNamedService(const rtl::Guid& iid, std::string_view name) override;
    void RegisterService(const rtl::Guid& iid, rtl::Ref<rtl::IInterface> service) override;
    void RegisterNamedService(const rtl::Guid& iid, std::string_view name,
                              rtl::Ref<rtl::IInterface> service) override;
    void AddServiceVar(void** var) override { FVars.insert(var); }
    bool HasServiceVar(void** var) override { return FVars.count(var) != 0; }
    // Creates from the class registered under `guidText` in the shared list 389.
    bool CreateService(std::string_view guidText, const rtl::Guid& iid,
                       rtl::Ref<rtl::IInterface>& out) override;
    bool CreateNamedService(std::string_view guidText, const rtl::Guid& iid,
                            rtl::Ref<rtl::IInterface>& out, std::string_view name) override;
    void* GetExportProc(std::string_view) override { return nullptr; }
    std::string GetLastError() override { return FLastError; }

    // Sets every remembered cache variable to null and releases the services, as the service
    // library does when it unloads.
    void DropServices();

    TFakeDebugger& Debugger() { return *FDebugger; }
    rtl::Ref<svclib::INamedClassList> ClassList();

    int GetServiceCalls = 0;     // GetService and GetNamedService
    int CreateServiceCalls = 0;  // CreateService and CreateNamedService
    int RegisterServiceCalls = 0;

private:
    std::map<std::pair<rtl::Guid, std::string>, rtl::Ref<rtl::IInterface>> FServices;
    std::set<void**> FVars;
    rtl::Ref<TFakeDebugger> FDebugger;
    rtl::Ref<TFakeListService> FListService;
    rtl::Ref<TFakeNamedStringList> FParams;
    std::string FLastError;
};

// Publishes a new fake factory under the factory's rendezvous name while the scope lives; at
// its end the services are dropped and the factory is no longer reachable. The scope starts with
// an empty class list 389 (the list is shared by the process). One scope at a time.
class TFakeFactoryScope {
public:
    TFakeFactoryScope();
    ~TFakeFactoryScope();
    TFakeFactoryScope(const TFakeFactoryScope&) = delete;
    TFakeFactoryScope& operator=(const TFakeFactoryScope&) = delete;

    TFakeServiceFactory& Factory() { return *FFactory; }
    TFakeDebugger& Debugger() { return FFactory->Debugger(); }

private:
    rtl::Ref<TFakeServiceFactory> FFactory;
};

}  // namespace testsupport
