#pragma once

// The real host over a fresh installation of this build (no company yet) with the embedded demo
// tax server, for the roads a new user takes: the registration wizard's answers, then what the
// road opens. Message boxes are collected; other dialogs go through a watcher.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStackedWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../EmbeddedServer.h"
#include "../HostApp.h"
#include "../ShellPlatformManager.h"
#include "RoadDialogs.h"
#include "host/IPlatformPortal.h"
#include "host/install/BuiltParts.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "testing/FixtureInstall.h"

namespace host::qttest {

// The wizard registers the company `number` by the standard route; the welcome closes itself and
// the certificate type asked once is `certType` (shown text): the certificate by default, whose
// security check the demo server answers, or "申报密码" for the password's own roads. With
// `sbmm` the route is the password page's (where the configuration asks for a password there).
// `firstStep`, when given, takes the wizard's first step (the company's number and 下一步).
inline void ExpectRegistration(TDialogWatch& dialogs, const char* number,
                               const char* certType = "数字证书（CA）", const char* sbmm = nullptr,
                               std::function<void(QWidget*)> firstStep = {}) {
    dialogs.Expect("TFrmRegisteCompany", [number, sbmm, firstStep](QWidget* wizard) {
        auto type = [&](const char* name, const char* text) {
            if (auto* edit = Child<QLineEdit>(wizard, name)) edit->setText(text);
        };
        auto next = [&] { Click(wizard, "btnNext"); };
        if (firstStep) {
            firstStep(wizard);
        } else {
            type("edtNSRSBH", number);
            if (sbmm)
                type("edtSBMM", sbmm);
            else
                type("edtQRNSRSBH", number);
            next();
        }
        next();
        type("edt_XM", "张伟");
        type("edt_SJ", "13800138000");
        next();
        type("edt_PassWord", "abc12345");
        type("edt_QRPassWord", "abc12345");
        next();
        next();
        EXPECT_FALSE(wizard->isVisible()) << TDialogWatch::Describe(wizard);
        if (wizard->isVisible()) static_cast<QDialog*>(wizard)->done(2);
    });
    dialogs.Expect("frmDudiWelcome", [](QWidget*) {});
    dialogs.Expect("申报安全类型选择", [certType](QWidget* d) {
        auto* types = Child<QComboBox>(d, "cbxCertType");
        if (!types) return Reject(d);
        const int index = types->findText(QString::fromUtf8(certType));
        EXPECT_GE(index, 0);
        types->setCurrentIndex(index);
        Click(d, "btnSave");
        EXPECT_FALSE(d->isVisible());
        if (d->isVisible()) Reject(d);
    });
}

class TDemoHost {
public:
    // `region`: the host's region code ("" keeps the installation's own).
    TDemoHost(const std::string& region, std::string shotPrefix) : Dialogs(std::move(shotPrefix)) {
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        TInstallChoice choice;
        choice.DefaultCompany = false;
        LayOutDefaultInstall(Root(), BuiltPartsOfThisProgram(), choice);
        if (!region.empty()) SetRegion(region);
        const TDemoServerKeys keys = ReadDemoServerKeys(Root());
        FServer = std::make_unique<TEmbeddedServer>(InstallKey(Root(), "ConfigFileKey"),
                                                    ShippedDemoAccount, ShippedDemoPassword,
                                                    keys.ServerPrivateKeyPem,
                                                    keys.ClientPublicKeyPem);
        EXPECT_TRUE(FServer->Start()) << FServer->LastError();
        THostOptions options;
        options.InstallRoot = Root();
        options.ServerUrl = FServer->BaseUrl();
        options.CAFile = FServer->CertificateFile();
        FApp = std::make_unique<THostApp>(options);
        FApp->Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
    }
    ~TDemoHost() {
        EXPECT_EQ(Dialogs.Unexpected, std::vector<std::string>{});
        EXPECT_EQ(Dialogs.ExpectedLeft(), "");
        if (FStarted) FApp->Finish();
        FApp.reset();
        FServer.reset();
        unsetenv("ULV_USER_DATA_DIR");
    }
    TDemoHost(const TDemoHost&) = delete;
    TDemoHost& operator=(const TDemoHost&) = delete;

    // A first start: the company `number` registers and is the current one.
    void Register(const char* number, const char* certType = "数字证书（CA）",
                  const char* sbmm = nullptr, std::function<void(QWidget*)> firstStep = {}) {
        ExpectRegistration(Dialogs, number, certType, sbmm, std::move(firstStep));
        FStarted = true;
        ASSERT_EQ(FApp->Start(), -1) << ::testing::PrintToString(Boxes);
        auto portal = rtl::Query<IPlatformPortal>(FApp->PlatformManager());
        ASSERT_TRUE(portal);
        ASSERT_EQ(portal->GetCurrentCompanyKey(), number);
    }

    // The host's region code, as the host's settings hold it.
    void SetRegion(const std::string& region) {
        std::ofstream host(Root() / TShellPlatformManager::HostSettingsEntry);
        host << "[Host]\nXZQHDM=" << region << "\n";
    }

    THostApp& App() { return *FApp; }
    const std::filesystem::path& Root() const { return FInstall.Root(); }
    // The page the container shows.
    QWidget* Shown() {
        auto* stack = qobject_cast<QStackedWidget*>(FApp->Frame().Container());
        return stack ? stack->currentWidget() : nullptr;
    }

    TDialogWatch Dialogs;
    std::vector<std::string> Boxes;

private:
    testsupport::TFixtureInstall FInstall;
    std::unique_ptr<TEmbeddedServer> FServer;
    std::unique_ptr<THostApp> FApp;
    bool FStarted = false;
};

}  // namespace host::qttest
