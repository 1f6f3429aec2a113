// libCastorel.so: the stand-in of the earlier layout's company-management module. It logs in the
// company the host holds through the earlier layout's system manager and answers "ExecuteRet".
#include <cstdint>
#include <cstring>
#include <string>

#include "hostlib/HostLib.h"
#include "hostlib/ParamString.h"
#include "outside/zedur/IDKDJManager.h"
#include "svclib/IServiceFactory.h"
#include "winapi/Rendezvous.h"

namespace {

constexpr size_t BufferSize = 4096;

// Finds the factory through the record registered under the window class name, asks its manager
// service to log in, and returns what Login answers. A missing record, a null GetFactory, a null
// factory or a service that is not an IDKDJManager all end in false.
bool LoginHeldCompany() {
    auto* record = static_cast<const svclib::FactoryRecord*>(
        WinLookupClass(svclib::EarlierFactoryClassName));
    svclib::IServiceFactory* raw = nullptr;
    if (record && record->GetFactory) record->GetFactory(&raw);
    auto factory = rtl::Ref<svclib::IServiceFactory>::Adopt(raw);
    if (!factory) return false;
    auto manager = rtl::Query<zedur::IDKDJManager>(factory->GetService(zedur::IDKDJManager::IID).Get());
    if (!manager) return false;
    const hostlib::TCompanyInfo company = hostlib::GetCompanyInfoVO();
    return manager->Login(company.Code, company.Name);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ShowInitSubApp_CM(intptr_t, intptr_t,
                                                                         char** buffer) {
    if (!buffer || !*buffer) return;
    // No exception may leave this C entry point. If one is thrown before the copy, the caller's
    // text stays as it was, without a new "ExecuteRet".
    try {
        char* text = *buffer;
        std::string params(text, strnlen(text, BufferSize));
        params = shellview::SetParamValue(params, "ExecuteRet", LoginHeldCompany() ? "True" : "False");
        // One byte stays free for the terminator: of a 5000-byte result, 4095 bytes are copied.
        const size_t n = std::min(params.size(), BufferSize - 1);
        std::memcpy(text, params.data(), n);
        text[n] = '\0';
    } catch (...) {
    }
}
