#pragma once

// One run of the real host over an installation that several stages share, each stage a
// process of its own, with the demo server keeping what it was told in the installation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../EmbeddedServer.h"
#include "../HostApp.h"
#include "../ShellPlatformManager.h"
#include "RoadDialogs.h"
#include "host/IPlatformPortal.h"
#include "host/install/BuiltParts.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "testing/ErrorChannel.h"
#include "testing/FixtureInstall.h"

namespace host::qttest {

// One run of the host over the shared installation, with its demo server reading and writing
// the installation's state file.
class TStageHost {
public:
    // `through`, when given, names the address the host is given for the demo server (a line
    // in front of it).
    TStageHost(const std::filesystem::path& root, const std::filesystem::path& userData,
               std::string companyNumber, const char* shotPrefix,
               const std::function<std::string(const TEmbeddedServer&)>& through = {})
        : Dialogs(shotPrefix), FRoot(root), FCompanyNumber(std::move(companyNumber)) {
        setenv("ULV_USER_DATA_DIR", userData.c_str(), 1);
        TInstallChoice choice;
        choice.DefaultCompany = false;
        LayOutDefaultInstall(root, BuiltPartsOfThisProgram(), choice);
        const TDemoServerKeys keys = ReadDemoServerKeys(root);
        FServer = std::make_unique<TEmbeddedServer>(InstallKey(root, "ConfigFileKey"),
                                                    ShippedDemoAccount, ShippedDemoPassword,
                                                    keys.ServerPrivateKeyPem,
                                                    keys.ClientPublicKeyPem,
                                                    DemoServerStateFile(root));
        EXPECT_EQ(FServer->StateError(), "");
        EXPECT_TRUE(FServer->Start()) << FServer->LastError();
        THostOptions options;
        options.InstallRoot = root;
        options.ServerUrl = through ? through(*FServer) : FServer->BaseUrl();
        options.CAFile = FServer->CertificateFile();
        FApp = std::make_unique<THostApp>(options);
        FApp->Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
    }
    ~TStageHost() {
        EXPECT_EQ(Dialogs.Unexpected, std::vector<std::string>{});
        EXPECT_EQ(Dialogs.ExpectedLeft(), "");
        if (FStarted) FApp->Finish();
        FApp.reset();
        EXPECT_EQ(FServer->StateError(), "");
        FServer.reset();
        unsetenv("ULV_USER_DATA_DIR");
    }

    // Starts the host; a company already registered logs in with the demo account.
    void Start() {
        FStarted = true;
        ASSERT_EQ(FApp->Start(), -1) << ::testing::PrintToString(Boxes);
        auto portal = rtl::Query<IPlatformPortal>(FApp->PlatformManager());
        ASSERT_TRUE(portal);
        ASSERT_EQ(portal->GetCurrentCompanyKey(), FCompanyNumber);
    }
    void ExpectLogin() {
        Dialogs.Expect("frm_LoginViewer", [](QWidget* d) {
            TypeAndLeave(Child<QLineEdit>(d, "edtAccount"), ShippedDemoAccount);
            TypeAndLeave(Child<QLineEdit>(d, "edtPassword"), ShippedDemoPassword);
            Click(d, "btnStatic");
        });
        // The login's tip about the real-name login is read and closed; the welcome closes
        // itself.
        Dialogs.Expect("frm_LoginTips", Reject);
        Dialogs.Expect("frmDudiWelcome", [](QWidget*) {});
    }
    QWidget* Shown() {
        auto* stack = qobject_cast<QStackedWidget*>(FApp->Frame().Container());
        return stack ? stack->currentWidget() : nullptr;
    }
    QWidget* Open(const char* code, const char* view) {
        std::string params;
        EXPECT_TRUE(FApp->PlatformManager()->OpenFunction(0, code, params)) << params;
        QWidget* shown = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            shown = Shown();
            return shown && shown->objectName() == view;
        })) << (Shown() ? Shown()->objectName().toStdString() : "");
        return shown;
    }
    // The persons view takes no click until its first load has run on its timer.
    static bool WaitForFirstLoad(QWidget* persons) {
        return WaitFor([&] { return persons->isEnabled(); }, 60000);
    }
    // From the persons view, "下一步，报表填写" leads to the withholding main view.
    QWidget* MainView() {
        QWidget* persons = Open("M9300-02-01-00-00", "frmNsrMgrView");
        if (!persons) return nullptr;
        WaitFor([&] { return Dialogs.ExpectedLeft().empty(); }, 3000);
        EXPECT_TRUE(WaitForFirstLoad(persons));
        Click(persons, "btnSBBBS");
        QWidget* main = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            main = Shown();
            return main && main->objectName() == "frm_YKYJView_Main";
        }));
        return main;
    }

    // "添加" in the persons view, the editor filled as a user does and saved: a resident
    // employed since 2020; `look` sees the editor as it opened. False when the editor stayed open.
    bool AddPerson(QWidget* persons, const QString& name, const QString& id,
                   const std::function<void(QWidget*)>& look = {}) {
        bool saved = false;
        Dialogs.Expect("frmNsrEditView", [&](QWidget* d) {
            QTest::qWait(400);
            if (look) look(d);
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtXM"), name);
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtZZHM"), id);
            if (auto* employee = Child<QComboBox>(d, "cbbEdtSFGY"))
                employee->setCurrentText(QStringLiteral("是"));
            if (auto* since = Child<QWidget>(d, "dtpEdtRZSGRQ"))
                TypeAndLeave(since->findChild<QLineEdit*>(), QStringLiteral("2020-01-02"));
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtLXDH"), QStringLiteral("13912345678"));
            Click(d, "btnSave");
            saved = !d->isVisible();
            if (d->isVisible()) Reject(d);
        });
        Click(persons, "btnAdd");
        return saved;
    }

    // Step 4 of the main view: the declaration view.
    QWidget* DeclareView(QWidget* main) {
        Click(main, "btnSBBBS");
        QWidget* declare = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            declare = main->findChild<QWidget*>("frm_YKYJReportDeclare");
            return declare && declare->isVisible();
        })) << ::testing::PrintToString(Boxes);
        return declare;
    }

    THostApp& App() { return *FApp; }
    const TEmbeddedServer& Server() const { return *FServer; }

    TDialogWatch Dialogs;
    std::vector<std::string> Boxes;

private:
    std::filesystem::path FRoot;
    std::string FCompanyNumber;
    std::unique_ptr<TEmbeddedServer> FServer;
    std::unique_ptr<THostApp> FApp;
    bool FStarted = false;
};

// Whether the program's output holds a leak report whose every leak Qt made by itself: each
// allocation's stack, past the allocator, lies in Qt's libraries or in none known. Qt's D-Bus
// thread now and then leaves a connection request behind when a program ends under the xcb
// platform; a leak of ours has a frame of our code.
inline bool OnlyQtsOwnLeaks(const std::string& output) {
    const size_t report = output.find("ERROR: LeakSanitizer: detected memory leaks");
    if (report == std::string::npos) return false;
    const size_t end = output.find("SUMMARY: AddressSanitizer:", report);
    if (end == std::string::npos) return false;
    bool leaks = false;
    size_t at = report;
    while (at < end) {
        size_t next = output.find('\n', at);
        if (next == std::string::npos || next > end) next = end;
        const std::string line = output.substr(at, next - at);
        at = next + 1;
        if (line.find(" leak of ") != std::string::npos) leaks = true;
        // A frame past the allocator: "    #N 0x... [in function] (module+0x...)".
        const size_t hash = line.find('#');
        if (hash == std::string::npos || line.find_first_not_of(' ') != hash) continue;
        if (line.compare(hash, 3, "#0 ") == 0) continue;
        const bool qt = line.find("/libQt6") != std::string::npos;
        const bool unknown = line.find("(<unknown module>)") != std::string::npos;
        if (!qt && !unknown) return false;
    }
    return leaks;
}

// How a stage's process ended and what it wrote.
struct TStageRun {
    QProcess::ExitStatus Status = QProcess::NormalExit;
    // The exit code, or the signal that ended it.
    int Code = 0;
    std::string Output;
};

// Runs the test `filter` of this program in a process of its own, with `env` added to its
// environment. A stage that hangs is ended after ten minutes and reported with what it wrote.
inline TStageRun RunStage(const std::string& filter,
                          const std::vector<std::pair<std::string, std::string>>& env) {
    QProcess run;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        all.insert(QString::fromStdString(name), QString::fromStdString(value));
    run.setProcessEnvironment(all);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/proc/self/exe"),
              {QStringLiteral("--gtest_filter=") + QString::fromStdString(filter)});
    if (!run.waitForFinished(600000)) run.kill();
    run.waitForFinished();
    return {run.exitStatus(), run.exitCode(), run.readAll().toStdString()};
}

// The first line of a sanitizer's report in `output`, a leak report Qt's alone aside; empty
// when there is none.
inline std::string SanitizerReport(const std::string& output) {
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:",
                             "WARNING: ThreadSanitizer", "ERROR: LeakSanitizer"}) {
        const size_t at = output.find(mark);
        if (at == std::string::npos) continue;
        if (std::string_view(mark) == "ERROR: LeakSanitizer" && OnlyQtsOwnLeaks(output)) continue;
        const size_t line = output.rfind('\n', at);
        const size_t begin = line == std::string::npos ? 0 : line + 1;
        return output.substr(begin, output.find('\n', at) - begin);
    }
    return {};
}

// A stage of a road: a test of this program named `suite`.`Name`.
struct TStage {
    std::string Name;
    // 0: the stage ends by itself, its test passed; else the signal its own end sends.
    int EndSignal = 0;
    // Runs after the stage, with the installation's root.
    std::function<void(const std::filesystem::path& root)> After;
};

// Runs each stage in a process of its own over the installation `root` and the user data
// folder `userData`, handed over in the two variables; each must end as it says. Stops at the
// first failure, or with `goOn` at the first stage that did not end as it says (a stage whose
// checks failed has done its work, and the next may find more).
inline void RunStagesIn(const std::filesystem::path& root, const std::filesystem::path& userData,
                        const char* suite, const std::vector<TStage>& stages,
                        const char* installVariable, const char* userDataVariable,
                        bool goOn = false) {
    const std::filesystem::path stateFile = DemoServerStateFile(root);
    // Whether a stage before failed its checks and the road went on.
    bool failedChecks = false;
    const auto failed = [&] { return ::testing::Test::HasFailure() && !failedChecks; };
    for (const TStage& stage : stages) {
        SCOPED_TRACE(stage.Name);
        const TStageRun run = RunStage(std::string(suite) + "." + stage.Name,
                                       {{installVariable, root.string()},
                                        {userDataVariable, userData.string()}});
        const std::string& output = run.Output;
        if (stage.EndSignal != 0) {
            EXPECT_EQ(run.Status, QProcess::CrashExit) << output;
            EXPECT_EQ(run.Code, stage.EndSignal) << output;
            EXPECT_EQ(SanitizerReport(output), "") << output;
        } else {
            EXPECT_EQ(run.Status, QProcess::NormalExit) << output;
            if (run.Code != 0 && OnlyQtsOwnLeaks(output))
                std::cerr << stage.Name << ": Qt's own leak report, not ours:\n" << output << "\n";
            else
                EXPECT_EQ(run.Code, 0) << output;
            EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
            if (goOn && run.Status == QProcess::NormalExit &&
                output.find("[  FAILED  ] 1 test") != std::string::npos) {
                failedChecks = true;
                continue;
            }
        }
        if (failed()) return;
        // What the server was told lies in the installation, for its owner only.
        EXPECT_TRUE(std::filesystem::exists(stateFile));
        EXPECT_EQ(std::filesystem::status(stateFile).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (stage.After) stage.After(root);
        if (failed()) return;
    }
}

// Runs each stage, ending by itself, over one new installation. Returns the lines the stages
// wrote on the log's error channel.
inline std::vector<std::string> RunStages(const char* suite, const std::vector<TStage>& stages,
                                          const char* installVariable,
                                          const char* userDataVariable, bool goOn = false) {
    testsupport::TFixtureInstall install;
    RunStagesIn(install.Root() / "kept", install.UserDataDir(), suite, stages, installVariable,
                userDataVariable, goOn);
    if (::testing::Test::HasFailure()) return {};
    return testsupport::ErrorChannelLines(install.UserDataDir() / "log");
}

inline std::vector<std::string> RunStages(const char* suite, const std::vector<const char*>& names,
                                          const char* installVariable,
                                          const char* userDataVariable, bool goOn = false) {
    std::vector<TStage> stages;
    for (const char* name : names) stages.push_back({name, 0, {}});
    return RunStages(suite, stages, installVariable, userDataVariable, goOn);
}

}  // namespace host::qttest
