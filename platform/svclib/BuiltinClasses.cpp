#include "svclib/BuiltinClasses.h"

#include <mutex>
#include <utility>
#include <vector>

#include "rtl/PluginOwned.h"
#include "svclib/BaseFuncs.h"
#include "svclib/Debugger.h"
#include "svclib/HttpClient.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"
#include "svclib/IUIService.h"
#include "svclib/UIService.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "excel/TextService.h"

namespace svclib {

namespace {

template <class T>
rtl::Ref<rtl::IInterface> AsInterface(rtl::Ref<T> obj) {
    return rtl::Query<rtl::IInterface>(obj.Get());
}

struct Registry {
    std::mutex Lock;
    std::vector<std::pair<rtl::Guid, const ServiceClass*>> Classes{
        {IBaseFuncs::IID, &BaseFuncsClass},
        {IUIService::IID, &LogUIServiceClass},
        {IHttpClient::IID, &HttpClientClass},
        {IExcelService::IID, &ExcelServiceClass},
        {ITextService::IID, &TextServiceClass},
    };
};

Registry& TheRegistry() {
    static rtl::TPluginOwned<Registry> registry;
    return registry.Get();
}

}  // namespace

const ServiceClass BaseFuncsClass{"TBaseFuncs",
                                  []() { return AsInterface(rtl::MakeRef<TBaseFuncs>()); }};

const ServiceClass LogUIServiceClass{
    "TLogUIService", []() { return AsInterface(rtl::MakeRef<TLogUIService>(ProcessDebugger())); }};

void AddBuiltinClass(const rtl::Guid& iid, const ServiceClass* cls) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    for (auto& entry : r.Classes) {
        if (entry.first == iid) {
            entry.second = cls;
            return;
        }
    }
    r.Classes.emplace_back(iid, cls);
}

void EnterBuiltinClasses(INamedClassList& list) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.Lock);
    for (const auto& [iid, cls] : r.Classes) {
        std::string name = iid.ToString();
        int32_t index = list.IndexOf(name);
        if (index < 0) {
            list.AddClass(name, cls);
        } else {
            list.SetClass(index, cls);
        }
    }
}

}  // namespace svclib
