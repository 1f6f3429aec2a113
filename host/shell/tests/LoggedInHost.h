#pragma once

// The real host logged in on the default installation this build lays out (one company), with
// the build's plug-ins in the client's folder; message boxes are collected.
#include <QMetaType>
#include <QStackedWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../HostApp.h"
#include "host/install/BuiltParts.h"
#include "testing/FixtureInstall.h"

namespace host::qttest {

class TLoggedInHost {
public:
    // `startParams`: what the host was started with; `prepare` changes the installation before
    // the host starts.
    explicit TLoggedInHost(
        std::string startParams = THostOptions().StartParams,
        const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        LayOutDefaultInstall(FInstall.Root(), BuiltPartsOfThisProgram());
        if (prepare) prepare(FInstall.Root());
        THostOptions options;
        options.InstallRoot = FInstall.Root();
        options.StartParams = std::move(startParams);
        FApp = std::make_unique<THostApp>(options);
        FApp->Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
        StartCode = FApp->Start();
    }
    ~TLoggedInHost() {
        FApp->Finish();
        FApp.reset();
        unsetenv("ULV_USER_DATA_DIR");
    }
    TLoggedInHost(const TLoggedInHost&) = delete;
    TLoggedInHost& operator=(const TLoggedInHost&) = delete;

    THostApp& App() { return *FApp; }
    const std::filesystem::path& Root() const { return FInstall.Root(); }
    std::filesystem::path LogFolder() const { return FInstall.UserDataDir() / "log"; }
    // The page the container shows.
    QWidget* Shown() {
        auto* stack = qobject_cast<QStackedWidget*>(FApp->Frame().Container());
        return stack ? stack->currentWidget() : nullptr;
    }

    int StartCode = 0;
    std::vector<std::string> Boxes;

private:
    testsupport::TFixtureInstall FInstall;
    std::unique_ptr<THostApp> FApp;
};

// The types in Qt's type table beyond Qt's own that were registered from a library of the
// installation at `root`: such an entry dangles once the host unloads the library, and the next
// lookup of the type (by any module) crashes.
inline std::vector<std::string> TypesRegisteredFromPlugIns(const std::filesystem::path& root) {
    std::vector<std::string> found;
    const std::string prefix = root.string() + "/";
    // Qt numbers the types it registers one after another from User + 1.
    for (int id = QMetaType::User + 1; id <= QMetaType::User + 4096; ++id) {
        const QMetaType type(id);
        if (!type.isValid()) continue;
        Dl_info info{};
        if (dladdr(type.iface(), &info) && info.dli_fname &&
            std::string(info.dli_fname).rfind(prefix, 0) == 0)
            found.push_back(std::string(type.name()) + " from " + info.dli_fname);
    }
    return found;
}

}  // namespace host::qttest
