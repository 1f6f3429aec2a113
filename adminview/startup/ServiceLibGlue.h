#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IServiceFactory.h"
#include "winapi/Module.h"

// The earlier layout's own service world: the copy of the service library in the layout's folder,
// published under svclib::EarlierFactoryClassName unless another module did that first. One
// object per module; the module's framework is bound to the record it holds, so that its
// accessors never reach the host's world.
namespace adminview {

class TServiceLibGlue {
public:
    // `onRegisterFailure` gets the message when the class cannot be registered; it ends the
    // process (the plug-in asks the host to exit).
    explicit TServiceLibGlue(std::function<void(std::string_view)> onRegisterFailure = {});
    // Releases what this module owns.
    ~TServiceLibGlue();
    TServiceLibGlue(const TServiceLibGlue&) = delete;
    TServiceLibGlue& operator=(const TServiceLibGlue&) = delete;

    // Takes the record of the module that registered the class, without owning it. Nothing when
    // the class is not registered.
    void AttachServiceFactoryModule();
    // Takes the registered record when there is one; else loads `file` (absolute), resolves
    // "ServiceFactory" and "FreeServiceFactory", calls its "SetAppHandle_50F165E61988" when it has
    // one, and registers the class as its owner. False when the file is missing or cannot be
    // loaded; a second call with the name already loaded answers true.
    bool Loadsvclib(const std::filesystem::path& file);
    // Forgets the getter; when owned: withdraws the class, calls FreeServiceFactory and unloads.
    void ReleaseServiceFactoryModule();

    bool HasGetter() const { return FRecord.GetFactory != nullptr; }
    bool Owns() const { return FOwned; }
    // The factory of this world; empty without a getter.
    rtl::Ref<svclib::IServiceFactory> Factory() const;
    // Debugger output of load and release failures (tests read it).
    const std::string& LastDebugOutput() const { return FDebugOutput; }

private:
    void Bind();
    void DebugOutput(std::string text);

    std::function<void(std::string_view)> FOnRegisterFailure;
    svclib::FactoryRecord FRecord{nullptr, nullptr};
    winapi::TLibrary FLibrary;
    std::string FFileName;
    bool FOwned = false;
    std::string FDebugOutput;
};

}  // namespace adminview
