// The shell of globalsvc: the framework exports, the value-object exports and the module-load
// line. Everything else lives in the framework library.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_Exports.h"
#include "framework/f_QueryCondition.h"
#include "rtl/Format.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

template <class I>
void HandOut(rtl::Ref<I> obj, void** out) {
    if (out) *out = obj.Detach();
}

// Written when the library is loaded, as a plain line (a load is no error); without a reachable
// factory nothing is written.
__attribute__((constructor)) void WriteModuleLoadLine() {
    try {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<const void*>(&WriteModuleLoadLine), &info)) return;
        std::string fileName = info.dli_fname ? info.dli_fname : "";
        if (fileName.size() > 251) fileName.resize(251);
        framework::DebugWriteLog(rtl::Format(
            "加载模块：%s 基址：%s",
            {fileName, rtl::Format("%.2x", {reinterpret_cast<uintptr_t>(info.dli_fbase)})}));
    } catch (...) {
    }
}

}  // namespace

// Each fills *out with a new object holding one reference for the caller.
ULV_EXPORT void NewErrorInfo(void** out) {
    try {
        HandOut(framework::NewErrorInfoObject(), out);
    } catch (...) {
    }
}

ULV_EXPORT void NewQueryCondition(void** out) {
    try {
        HandOut(framework::NewQueryConditionObject(), out);
    } catch (...) {
    }
}

ULV_EXPORT void NewPrintInfo(void** out) {
    try {
        HandOut(framework::NewPrintInfoObject(), out);
    } catch (...) {
    }
}
