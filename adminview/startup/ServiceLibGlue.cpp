/*
 * Gives the module its layout's service world and binds the framework to it. A record comes either
 * from the class already registered or from loading the library and registering it here; both ways
 * fill FRecord and then call Bind, so the framework follows what the object holds. FOwned tells
 * the two apart: only the object that registered the class withdraws it, frees the factory and
 * unloads the library.
 */
#include "adminview/startup/ServiceLibGlue.h"

#include <cstdint>
#include <exception>

#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"
#include "winapi/Rendezvous.h"

namespace adminview {

namespace {

constexpr const char* TextRegisterFailed = "注册服务组件失败！";

// The result is cast without a check, so whatever is registered under this class name has to be a
// FactoryRecord.
const svclib::FactoryRecord* RegisteredRecord() {
    return static_cast<const svclib::FactoryRecord*>(
        WinLookupClass(svclib::EarlierFactoryClassName));
}

}  // namespace

TServiceLibGlue::TServiceLibGlue(std::function<void(std::string_view)> onRegisterFailure)
    : FOnRegisterFailure(std::move(onRegisterFailure)) {}

TServiceLibGlue::~TServiceLibGlue() { ReleaseServiceFactoryModule(); }

void TServiceLibGlue::Bind() { framework::BindServiceFactory(HasGetter() ? &FRecord : nullptr); }

void TServiceLibGlue::DebugOutput(std::string text) {
    FDebugOutput = text;
    framework::DebugLogError(text);
}

rtl::Ref<svclib::IServiceFactory> TServiceLibGlue::Factory() const {
    svclib::IServiceFactory* factory = nullptr;
    if (FRecord.GetFactory) FRecord.GetFactory(&factory);
    return rtl::Ref<svclib::IServiceFactory>::Adopt(factory);
}

void TServiceLibGlue::AttachServiceFactoryModule() {
    FRecord = {nullptr, nullptr};
    if (const auto* record = RegisteredRecord()) FRecord = *record;
    Bind();
}

bool TServiceLibGlue::Loadsvclib(const std::filesystem::path& file) {
    try {
        if (const auto* record = RegisteredRecord()) {
            // Ours, or another module's world: either way this module uses it as it is.
            FRecord = *record;
            Bind();
            return true;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return false;
        const std::string name = rtl::Trim(file.string());
        if (FLibrary.Loaded() && rtl::SameText(name, FFileName)) return true;
        if (!FLibrary.Load(name)) {
            DebugOutput("[Loadsvclib]" + FLibrary.LastError());
            return false;
        }
        FFileName = name;
        FRecord.GetFactory =
            FLibrary.Proc<void (*)(svclib::IServiceFactory**)>("ServiceFactory");
        FRecord.ReleaseFactory = FLibrary.Proc<void (*)()>("FreeServiceFactory");
        if (auto setApp = FLibrary.Proc<void (*)(intptr_t)>("SetAppHandle_50F165E61988"))
            setApp(framework::GetAppHandle());
        if (!WinRegisterClass(svclib::EarlierFactoryClassName, &FRecord, this)) {
            // Everything is undone before the callback, which may end the process. The pointers
            // are cleared first because they lead into the library about to be unloaded.
            FRecord = {nullptr, nullptr};
            FLibrary.Unload();
            FFileName.clear();
            if (FOnRegisterFailure) FOnRegisterFailure(TextRegisterFailed);
            return false;
        }
        FOwned = true;
        Bind();
        return true;
    } catch (const std::exception& e) {
        DebugOutput(std::string("[Loadsvclib]") + e.what());
    }
    return false;
}

void TServiceLibGlue::ReleaseServiceFactoryModule() {
    // Kept aside because FRecord is cleared before the owner calls it.
    const auto release = FRecord.ReleaseFactory;
    FRecord = {nullptr, nullptr};
    try {
        if (FOwned) {
            // Withdrawn first, so that no other module looks up a record whose code is about to
            // go. The release function lives in the library, so Unload has to come after it.
            WinUnregisterClass(svclib::EarlierFactoryClassName, this);
            if (release) release();
            FLibrary.Unload();
            FOwned = false;
        }
    } catch (const std::exception& e) {
        DebugOutput(std::string("[Unloadsvclib]") + e.what());
    }
    // The getter is gone by now, so this hands the framework null.
    Bind();
}

}  // namespace adminview
