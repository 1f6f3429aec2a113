/*
 * Makes a test's service factory reachable through a registered record and answers service
 * requests from memory. The scope publishes the record, whose getter hands out the current
 * factory; that factory looks services up in its own map or creates objects from a class list. The
 * list service is shared by all factories, while the service map, cache variables and counters
 * belong to one factory. Teardown runs in reverse: the record goes first, then the pointer, then
 * the services.
 */
#include "testing/FakeServiceFactory.h"

#include <cstdlib>

#include "rtl/Text.h"
#include "winapi/Rendezvous.h"

namespace testsupport {

namespace {

// Holds no reference of its own; the live scope's FFactory keeps the object alive while this is
// set.
TFakeServiceFactory* CurrentFactory = nullptr;

void GetCurrentFactory(svclib::IServiceFactory** factory) {
    *factory = CurrentFactory;
    // The pointer handed out carries a reference that the receiver must release. Outside a scope
    // it is null.
    if (CurrentFactory) CurrentFactory->AddRef();
}

void ReleaseCurrentFactory() {}

const svclib::FactoryRecord FakeRecord{&GetCurrentFactory, &ReleaseCurrentFactory};

rtl::Ref<TFakeListService> SharedListService() {
    // Created on first use and kept until the process ends, so list contents survive from one
    // factory to the next.
    static rtl::Ref<TFakeListService> service = rtl::MakeRef<TFakeListService>();
    return service;
}

}  // namespace

std::vector<std::string> TFakeDebugger::Texts(TDebugLine::TKind kind) const {
    std::vector<std::string> texts;
    std::lock_guard lock(FMutex);
    for (const auto& line : FLines) {
        if (line.Kind == kind) texts.push_back(line.Text);
    }
    return texts;
}

bool TFakeDebugger::LoggedError(std::string_view part) const {
    std::lock_guard lock(FMutex);
    for (const auto& line : FLines) {
        const bool error = line.Kind == TDebugLine::Error || line.Kind == TDebugLine::Exception;
        // The match is case-sensitive and looks at Text, not Detail. An empty part matches the
        // first error line.
        if (error && line.Text.find(part) != std::string::npos) return true;
    }
    return false;
}

int32_t TFakeNamedClassList::IndexOf(std::string_view name) {
    for (size_t i = 0; i < FItems.size(); ++i) {
        // AddClass accepts duplicate names, and the first one wins here: with the same name at 0
        // and 2 the answer is 0.
        if (FItems[i].first == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TFakeNamedStringList::Add(std::string_view name, std::string_view value) {
    int32_t index = IndexOf(name);
    // A known name gets the new value and keeps its index, so names stay unique in this list.
    if (index >= 0) {
        FItems[index].second = std::string(value);
        return index;
    }
    FItems.emplace_back(std::string(name), std::string(value));
    return GetCount() - 1;
}

int32_t TFakeNamedStringList::IndexOf(std::string_view name) {
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].first == name) return static_cast<int32_t>(i);
    }
    // GetValueByName passes this -1 on to GetValue, whose range check turns it into an empty
    // string.
    return -1;
}

rtl::Ref<svclib::INamedClassList> TFakeListService::GetNamedClassList(int32_t id) {
    auto& list = FClassLists[id];
    // Indexing the map inserts an empty reference for a new id; it is filled once, and later
    // requests share that list.
    if (!list) list = rtl::MakeRef<TFakeNamedClassList>();
    return list;
}

rtl::Ref<svclib::INamedStringList> TFakeListService::GetValueList(int32_t id) {
    auto& list = FValueLists[id];
    if (!list) list = rtl::MakeRef<TFakeNamedStringList>();
    return list;
}

TFakeServiceFactory::TFakeServiceFactory()
    : FDebugger(rtl::MakeRef<TFakeDebugger>()),
      FListService(SharedListService()),
      FParams(rtl::MakeRef<TFakeNamedStringList>()) {}

TFakeServiceFactory::~TFakeServiceFactory() { DropServices(); }

rtl::Ref<rtl::IInterface> TFakeServiceFactory::GetService(const rtl::Guid& iid) {
    return GetNamedService(iid, "Default");
}

rtl::Ref<rtl::IInterface> TFakeServiceFactory::GetNamedService(const rtl::Guid& iid,
                                                               std::string_view name) {
    // Misses count too. GetService counts once, because it only forwards to this method.
    ++GetServiceCalls;
    auto it = FServices.find({iid, rtl::UpperCase(name)});
    return it == FServices.end() ? nullptr : it->second;
}

void TFakeServiceFactory::RegisterService(const rtl::Guid& iid, rtl::Ref<rtl::IInterface> service) {
    RegisterNamedService(iid, "Default", std::move(service));
}

void TFakeServiceFactory::RegisterNamedService(const rtl::Guid& iid, std::string_view name,
                                               rtl::Ref<rtl::IInterface> service) {
    ++RegisterServiceCalls;
    // A second registration under the same GUID and name replaces the first; "default" and
    // "Default" are the same key.
    FServices[{iid, rtl::UpperCase(name)}] = std::move(service);
}

bool TFakeServiceFactory::CreateService(std::string_view guidText, const rtl::Guid& iid,
                                        rtl::Ref<rtl::IInterface>& out) {
    ++CreateServiceCalls;
    // Cleared up front, so each failure return below leaves the caller with null.
    out = nullptr;
    auto list = ClassList();
    int32_t index = list->IndexOf(guidText);
    const svclib::ServiceClass* cls = index >= 0 ? list->GetClass(index) : nullptr;
    if (!cls || !cls->Create) {
        FLastError = std::string(guidText) + " is not registered";
        return false;
    }
    auto obj = cls->Create();
    if (!obj) {
        FLastError = std::string(guidText) + " created nothing";
        return false;
    }
    void* intf = nullptr;
    if (obj->QueryInterface(iid, &intf) != rtl::S_OK || !intf) {
        FLastError = std::string(guidText) + " lacks the interface";
        return false;
    }
    // The query only checks that the interface is supported. Its reference is given back here,
    // since out takes its own from obj.
    static_cast<rtl::IInterface*>(intf)->Release();
    out = obj;
    return true;
}

bool TFakeServiceFactory::CreateNamedService(std::string_view guidText, const rtl::Guid& iid,
                                             rtl::Ref<rtl::IInterface>& out, std::string_view) {
    return CreateService(guidText, iid, out);
}

void TFakeServiceFactory::DropServices() {
    // Cache variables are nulled before the map lets go of the services, so none is left pointing
    // at an object destroyed below.
    for (void** var : FVars) *var = nullptr;
    FVars.clear();
    FServices.clear();
}

rtl::Ref<svclib::INamedClassList> TFakeServiceFactory::ClassList() {
    return FListService->GetNamedClassList(svclib::ServiceClassListId);
}

TFakeFactoryScope::TFakeFactoryScope() : FFactory(rtl::MakeRef<TFakeServiceFactory>()) {
    // There is one current pointer and one record, so a nested scope would replace the outer
    // factory; the process stops instead.
    if (CurrentFactory) std::abort();  // one scope at a time
    auto list = FFactory->ClassList();
    while (list->GetCount() > 0) list->Delete(0);
    // Set before the record is registered, so whoever finds the record gets a factory rather than
    // null.
    CurrentFactory = FFactory.Get();
    WinRegisterClass(svclib::FactoryClassName, &FakeRecord, &FakeRecord);
}

TFakeFactoryScope::~TFakeFactoryScope() {
    WinUnregisterClass(svclib::FactoryClassName, &FakeRecord);
    CurrentFactory = nullptr;
    // Done explicitly because code under test may still hold a reference to the factory, which
    // would delay its destructor.
    FFactory->DropServices();
}

}  // namespace testsupport
