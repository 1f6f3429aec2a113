#include "svclib/ServiceHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "svclib/Debugger.h"
#include "svclib/InstallDir.h"
#include "svclib/ServiceConfig.h"
#include "winapi/ProcessEnd.h"
#include "winapi/Rendezvous.h"

namespace svclib {

namespace {

using RecursiveLock = std::lock_guard<std::recursive_mutex>;

constexpr std::string_view ProductCodeKey = "PRODUCTCODE";

// The product code in the buffer: "PRODUCTCODE=xxx;" or the bare code ("UlvKHD").
std::string ProductCodeOf(std::string_view text) {
    TBaseFuncs funcs;
    if (funcs.HasParam(text, ProductCodeKey)) return funcs.GetParamValue(text, ProductCodeKey);
    return text.find('=') == std::string_view::npos ? rtl::Trim(text) : std::string();
}

std::string BufferText(const char* buffer) {
    return std::string(buffer, strnlen(buffer, TServiceHost::BufferLimit - 1));
}

}  // namespace

void CopyToBuffer(std::string_view text, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    size_t n = std::min(text.size(), size - 1);
    // Never end inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, size - n);
}

TServiceHost& TServiceHost::Instance() {
    // Never destroyed by the process's end: another thread may still ask it for the factory.
    static rtl::NoDestructor<TServiceHost> host;
    return *host;
}

namespace {

// The library's unload (not the process's end) lets go of a factory nobody stopped.
// Priority 101: after the module's static destructors, which may still ask for it.
[[gnu::destructor(101)]] void ReleaseAtUnload() {
    if (!winapi::ProcessEnding()) TServiceHost::Instance().ReleaseAtUnload();
}

}  // namespace

void TServiceHost::ReleaseAtUnload() {
    std::lock_guard lock(FLock);
    FFactory = nullptr;
}

const FactoryRecord& TServiceHost::Record() {
    // Lives as long as the library: the rendezvous keeps only its address.
    static const FactoryRecord record{&TServiceHost::GetFactoryProc,
                                      &TServiceHost::ReleaseFactoryProc};
    return record;
}

void TServiceHost::GetFactoryProc(IServiceFactory** factory) {
    if (factory == nullptr) return;
    rtl::Ref<IServiceFactory> f = Instance().Factory();
    *factory = f.Detach();
}

void TServiceHost::ReleaseFactoryProc() {
    // A library may call this while its own code runs: drop the services, keep the libraries.
    if (auto f = Instance().Factory()) f->DropServices();
}

bool TServiceHost::Started() const {
    std::lock_guard lock(FLock);
    return static_cast<bool>(FFactory);
}

rtl::Ref<TServiceFactory> TServiceHost::Factory() const {
    std::lock_guard lock(FLock);
    return FFactory;
}

rtl::Ref<TServiceFactory> TServiceHost::UnpublishedFactory() {
    RecursiveLock run(FRunLock);
    rtl::Ref<IDebugger> debugger = ProcessDebugger();
    std::lock_guard lock(FLock);
    if (!FFactory) FFactory = rtl::MakeRef<TServiceFactory>(debugger);
    return FFactory;
}

bool TServiceHost::Start(std::string_view productCode, const std::filesystem::path& installDir,
                         std::string& error) {
    RecursiveLock run(FRunLock);
    if (Started()) return true;
    rtl::Ref<IDebugger> debugger = ProcessDebugger();
    if (!WinRegisterClass(FactoryClassName, &Record(), &Record())) {
        error = rtl::Format("注册服务工厂失败：%s已被其他模块注册", {FactoryClassName});
        debugger->WriteError("[InitServiceFactory]" + error, "", 0);
        return false;
    }
    // Published before any library loads: their load and init code looks the factory up.
    const rtl::Ref<TServiceFactory> factory = rtl::MakeRef<TServiceFactory>(debugger);
    {
        std::lock_guard lock(FLock);
        FFactory = factory;
    }

    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(installDir, ec).lexically_normal();
    std::filesystem::path configPath = folder / TServiceConfig::FileName;
    std::string code = rtl::Trim(productCode);
    bool ok = true;
    if (!std::filesystem::exists(configPath, ec)) {
        // A caller may still load a configuration itself through IServiceConfig.
        debugger->WriteLine("服务配置文件不存在：" + configPath.string(), "", 0);
        factory->SelectProfile(code.empty() ? TServiceFactory::DefaultName : code);
    } else {
        TServiceConfig config;
        ok = TServiceConfig::LoadFile(configPath, config, error);
        if (ok) {
            std::string profile = config.ProfileFor(code);
            factory->SetConfig(std::move(config));
            ok = factory->SelectProfile(profile);
            if (!ok) error = factory->GetLastError();
        }
    }
    if (!ok) {
        debugger->WriteError("[InitServiceFactory]" + error, "", 0);
        Stop();
        return false;
    }
    debugger->WriteLine("服务工厂已启动，方案：" + factory->GetProfileName(), "", 0);
    return true;
}

void TServiceHost::Stop() {
    RecursiveLock run(FRunLock);
    const rtl::Ref<TServiceFactory> factory = Factory();
    if (!factory) return;
    // The libraries unload while the factory is still published: their unload code may log. The
    // lock of the factory's pointer is not held meanwhile: a library's end takes locks of its own
    // (a dictionary's) that another of its threads holds while it asks for the factory.
    factory->Shutdown();
    WinUnregisterClass(FactoryClassName, &Record());
    std::lock_guard lock(FLock);
    FFactory = nullptr;
}

bool TServiceHost::InitFromBuffer(char* buffer, const std::filesystem::path& modulePath) {
    try {
        std::string text = buffer != nullptr ? BufferText(buffer) : std::string();
        std::string error;
        bool ok = Start(ProductCodeOf(text), InstallDirFor(modulePath), error);
        TBaseFuncs funcs;
        std::string reply;
        funcs.SetParamValue(reply, "RESULT", ok ? "True" : "False");
        if (ok) {
            funcs.SetParamValue(reply, "PROFILE", Factory()->GetProfileName());
        } else {
            funcs.SetParamValue(reply, "ERROR", error);
        }
        CopyToBuffer(reply, buffer, BufferLimit);
        return ok;
    } catch (const std::exception& e) {
        ProcessDebugger()->WriteException(std::string("[InitServiceFactory]") + e.what(), "", 0);
        CopyToBuffer("RESULT=False;", buffer, BufferLimit);
        return false;
    }
}

bool TServiceHost::UnFromBuffer(char* buffer) {
    try {
        Stop();
        CopyToBuffer("RESULT=True;", buffer, BufferLimit);
        return true;
    } catch (const std::exception& e) {
        ProcessDebugger()->WriteException(std::string("[UnServiceFactory]") + e.what(), "", 0);
        CopyToBuffer("RESULT=False;", buffer, BufferLimit);
        return false;
    }
}

}  // namespace svclib
