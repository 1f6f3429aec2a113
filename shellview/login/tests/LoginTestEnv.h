#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/tests/CompanyFlowEnv.h"
#include "rtl/DateTime.h"
#include "shellview/login/f_LoginViewer.h"
#include "viewlib/forms/DlgBase.h"

// The login and company windows' world: the company manager, the identity manager and the
// operator manager of the company plug-in over a fixture database, the local tax server, a
// scripted UI service and a clock the test moves.
namespace shellview::testenv {

// Lets the event loop run until `done` holds, at most 10 s; false when it never did. (QTest's
// waiting macros report to QTest's own log, which a gtest program does not read.)
inline bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Answers modal dialogs through a callback; the dialogs shown, by object name.
class TRecordingRunner : public viewlib::IModalRunner {
public:
    TRecordingRunner() { viewlib::SetModalRunner(this); }
    ~TRecordingRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        Shown.push_back(dialog.objectName().toStdString());
        if (OnExec) return OnExec(dialog);
        return QDialog::Rejected;
    }
    std::function<int(QDialog&)> OnExec;
    std::vector<std::string> Shown;
};

class TLoginTestEnv {
public:
    static constexpr const char* Account = "zhangsan";
    static constexpr const char* AccountPassword = "Pw-12345";

    TLoginTestEnv() {
        F.Persons.Attach(F.Server);
        F.Persons.AddAccount(Account, AccountPassword, Zhang);
        F.Manager();
    }

    rtl::Ref<admincore::IIdentityManager> Identity() { return admincore::GetIdentityManager(); }
    rtl::Ref<admincore::ICZYManager> Operator() { return admincore::GetCZYManager(); }

    login::TLoginEnv Env() {
        login::TLoginEnv env = login::DefaultLoginEnv();
        env.UI = [this] { return rtl::Ref<svclib::IUIService>(F.UI.Get()); };
        env.Now = [this] { return Now.load(); };
        env.QRCode.IdentifyURL = [this] { return IdentifyURL; };
        env.OpenUrl = [this](const std::string& url) {
            Opened.push_back(url);
            return true;
        };
        env.ShowNetConfig = [this] { ++NetConfigShown; };
        env.CloseSplash = [] {};
        env.PollInterval = std::chrono::milliseconds(1);
        return env;
    }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& r : F.UI->Records())
            if (r.What == svclib::TScriptedUIService::Call::ShowMessage) out.push_back(r.Text);
        return out;
    }
    std::string LastMessage() const {
        const auto all = Messages();
        return all.empty() ? std::string() : all.back();
    }
    void Pass(double seconds) { Now = Now.load() + seconds / 86400.0; }
    size_t Sent(const std::string& action) const {
        size_t n = 0;
        for (const auto& r : F.Persons.Requests())
            if (r.Action == action) ++n;
        return n;
    }

    admincore::testenv::TCompanyFlowEnv F;
    const taxsim::TIdentityPerson Zhang{"ZR0001", "张三", {"DJ1"}};
    std::atomic<double> Now{rtl::EncodeDateTime(2026, 3, 5, 9, 30, 0)};
    std::string IdentifyURL = "https://etax.example";
    std::vector<std::string> Opened;
    int NetConfigShown = 0;
};

}  // namespace shellview::testenv
