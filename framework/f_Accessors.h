#pragma once

#include <string>
#include <string_view>

#include "framework/f_NeighbourIntf.h"
#include "rtl/Guid.h"
#include "rtl/Interface.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"

namespace svclib {
struct IExcelService;
struct ITextService;
struct IHttpClient;
}  // namespace svclib
namespace host {
struct IPlatformManager;
}  // namespace host

namespace framework {
struct IGlobalVars;
struct ISHCAManager;
}  // namespace framework

// Accessors: free functions that hand out the process-wide instance of one service, taken from
// the service factory (or created by it) on first use and cached for the plug-in.
namespace framework {

// Named: the service library's services, held under the name "Default"; raises the failure text.
// Plain: this system's services; raises the failure text.
// Guarded: logs the tag followed by the message and answers empty instead of raising.
// Optional: a service of a module an installation may lack; its absence is logged once, as a
// trace line with the tag, and answered empty.
enum class TAccessorKind { Named, Plain, Guarded, Optional };

// The name under which the factory holds the service library's own services.
inline constexpr const char* DefaultServiceName = "Default";

// The untyped body of every accessor. `cache` holds the raw interface pointer for `iid` (the one
// QueryInterface gives). Returns that pointer without adding a reference; the factory keeps the
// service alive. The guarded kind logs `logTag` + message and returns nullptr.
// Throws rtl::Exception(failureText) for the named and plain kinds.
void* AcquireService(void** cache, const rtl::Guid& iid, TAccessorKind kind,
                     const char* failureText, const char* logTag);

// One accessor: `return AccessService<IMyService, TAccessorKind::Plain>("...失败！");`
template <class I, TAccessorKind Kind>
rtl::Ref<I> AccessService(const char* failureText, const char* logTag = "") {
    // Holds no counted reference: the factory owns the service and sets this variable to null
    // (AddServiceVar) when it drops its services, so the plug-in never keeps one alive past that.
    static void* cache = nullptr;
    return rtl::Ref<I>(static_cast<I*>(AcquireService(&cache, I::IID, Kind, failureText, logTag)));
}

// --- the accessors of the global services
rtl::Ref<svclib::IUIService> GetUIService();
rtl::Ref<svclib::IExcelService> GetExcelService();
rtl::Ref<svclib::ITextService> GetTextService();
rtl::Ref<svclib::IBaseFuncs> GetBaseFuncs();
// A declaration password as requests carry it: the lower-case hexadecimal MD5 of its GBK bytes,
// by the common functions.
// Throws rtl::EConvertError for text that is not valid UTF-8.
std::string SbmmDigest(std::string_view password);
// The same by the given common functions (another service world's).
std::string SbmmDigest(svclib::IBaseFuncs& funcs, std::string_view password);
rtl::Ref<svclib::IHttpClient> GetHttpClient();
rtl::Ref<host::IPlatformManager> GetPlatformManager();
// The root of global state (f_VarConstIntf.h).
rtl::Ref<IGlobalVars> GetGlobalVars();
// Guarded: empty when no loaded library provides the service.
rtl::Ref<INsrMonthFollower> NsrMonthFollower();
rtl::Ref<IYKYJCategoryReset> YKYJCategoryReset();
// Optional: the other two sub-applications' modules lie outside; empty without them.
rtl::Ref<ICategoryManager> CategoryManager();
rtl::Ref<IUlv_FJM_CategoryManager> Ulv_FJM_CategoryManager();
// The USB-key certificate manager (framework/ca/f_SHCAManagerIntf.h).
rtl::Ref<ISHCAManager> SHCAManager();

}  // namespace framework
