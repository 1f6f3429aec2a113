/*
 * Stands in for the host program so that forms can be tested without it. TFakeHost registers
 * itself as the process-wide host and window registry, and by default puts a TFakeFrame into that
 * registry as the main window. Messages sent to the frame end up in its list, which tests query by
 * number or by copy-data code. A message sent from a worker is first moved to the GUI thread, and
 * a main-thread call it carries is run there, with the result going back to the sender. Tests set
 * the public fields to decide what a form reads, and must destroy their forms before the host.
 */
#pragma once

// A host for the base forms' tests: a frame window in a window registry that records the
// messages it receives and runs the GUI-thread calls, and the skin and texts the forms read.
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <string>
#include <vector>

#include "host/window/HostWindows.h"
#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "rtl/HandOver.h"
#include "viewlib/forms/ViewEmbedding.h"

namespace shellview::forms::testhost {

// One received message. The text is a copy, because the sender's buffer need not outlive the send.
struct TFrameMessage {
    uint32_t Msg = 0;
    uintptr_t Code = 0;  // copy data only
    std::string Text;    // copy data only
    bool OnGuiThread = true;
};

class TFakeFrame : public QWidget {
public:
    std::vector<TFrameMessage> Messages;
    // Counts over the frame's whole life, so a test with several steps sees running totals.
    int Count(uint32_t msg) const {
        int n = 0;
        for (const auto& m : Messages) n += m.Msg == msg;
        return n;
    }
    // Keeps the order of arrival, so tests can compare sequences such as "max" and then "reset".
    std::vector<std::string> CopyTexts(uintptr_t code) const {
        std::vector<std::string> out;
        for (const auto& m : Messages)
            if (m.Msg == hostlib::WM_COPYDATA && m.Code == code) out.push_back(m.Text);
        return out;
    }

protected:
    bool event(QEvent* e) override {
        // Ordinary Qt events go on to QWidget; only messages from the window registry are
        // recorded.
        if (e->type() != host::TWindowMessageEvent::EventType()) return QWidget::event(e);
        auto* m = static_cast<host::TWindowMessageEvent*>(e);
        TFrameMessage rec{m->Msg, 0, {}, QThread::currentThread() == qApp->thread()};
        if (m->Msg == hostlib::WM_COPYDATA && m->LParam) {
            const auto* data = reinterpret_cast<const hostlib::TCopyData*>(m->LParam);
            rec.Code = data->Code;
            // The last byte counted by the size is left out of the text: a size of 4 gives 3
            // characters. A size of 0 gives an empty text instead of a negative length.
            rec.Text.assign(data->Data, data->Size > 0 ? data->Size - 1 : 0);
            m->Result = 1;
        } else if (m->Msg == hostlib::MsgCallInMainThread) {
            const auto* call = reinterpret_cast<const hostlib::TMainThreadCall*>(m->WParam);
            // A null pointer or an empty function answers -1, the same value a sender gets for an
            // unknown window.
            m->Result = call && *call ? (*call)() : -1;
        }
        // Recorded after the call has run, so messages sent from inside a call are listed before
        // the call itself.
        Messages.push_back(std::move(rec));
        return true;
    }
};

class TFakeHost : public hostlib::IHostShell {
public:
    // Declared before the frame and therefore destroyed after it, so the registry outlives the
    // window registered in it.
    host::THostWindows Windows;
    TFakeFrame Frame;
    // -1 means no main frame. SendWindowMessage then fails its window check and returns -1.
    hostlib::THandle FrameHandle = -1;
    hostlib::TSkin SkinValue;
    std::string AppPathValue = "/opt/ulv/";
    std::string FuncCode = "M0101";
    std::vector<std::string> Balloons;
    int BalloonCloses = 0;

    // `withFrame` false: a host without a main frame.
    explicit TFakeHost(bool withFrame = true) {
        if (withFrame) FrameHandle = Windows.RegisterWindow(&Frame);
        // Both registrations are global and the destructor resets them to null, so hosts must not
        // overlap: the first to go would leave the other unregistered.
        hostlib::RegisterHost(this);
        viewlib::SetHostWindows(&Windows);
    }
    ~TFakeHost() {
        hostlib::RegisterHost(nullptr);
        viewlib::SetHostWindows(nullptr);
    }

    void SplashStatus(std::string_view) override {}
    void StopSplashStatus() override {}
    void CloseSplash() override {}
    void InfoMsgBox(std::string_view) override {}
    void PopupBalloon(hostlib::THandle, std::string_view text,
                      hostlib::TBalloonPlacement) override {
        Balloons.emplace_back(text);
    }
    void CloseBalloons() override { ++BalloonCloses; }
    hostlib::THandle MainFrameHandle() override { return FrameHandle; }
    bool ShowModuleForm(hostlib::THandle, QWidget*, std::string_view) override { return false; }
    bool CloseOtherForms() override { return true; }
    bool PostWindowMessage(hostlib::THandle w, uint32_t msg, intptr_t wp, intptr_t lp) override {
        return Windows.PostMessage(w, msg, wp, lp);
    }
    // From another thread the message is handled on the GUI thread while the sender waits.
    intptr_t SendWindowMessage(hostlib::THandle w, uint32_t msg, intptr_t wp,
                               intptr_t lp) override {
        if (!Windows.IsWindow(w)) return -1;
        // A blocking call queued to the caller's own thread would wait for itself, so the GUI
        // thread sends directly.
        if (QThread::currentThread() == qApp->thread()) return Windows.SendMessage(w, msg, wp, lp);
        intptr_t result = -1;
        rtl::THandOver handOver;
        // The sender is blocked until the GUI thread has run this, which is why the lambda may
        // refer to its local variables. The GUI thread must be handling events meanwhile, or the
        // sender waits forever.
        QMetaObject::invokeMethod(
            qApp, [&] { handOver.Run([&] { result = Windows.SendMessage(w, msg, wp, lp); }); },
            Qt::BlockingQueuedConnection);
        handOver.Done();
        return result;
    }
    void RequestExit(int) override {}
    std::string AppPath() override { return AppPathValue; }
    std::string CurSubAppCode() override { return "ZRRKJ"; }
    std::string CurFuncCode() override { return FuncCode; }
    std::string SubAppPath(std::string_view) override { return AppPathValue + "ZRRKJ/"; }
    // No parameter is stored, so forms run with the defaults they ask for.
    std::string UserConfigParam(std::string_view, std::string_view, std::string_view def) override {
        return std::string(def);
    }
    std::string AppVerTypeCode() override { return "10"; }
    // Any class name finds the main frame, or -1 when the host has none.
    hostlib::THandle FindWindowByClass(std::string_view) override { return FrameHandle; }
    std::string TakeNamedReply(std::string_view, bool& found) override {
        found = false;
        return {};
    }
    std::string ModuleSubAppCode(std::string_view) override { return "ZRRKJ"; }
    std::vector<std::string> ProductCodes() override { return {}; }
    std::string SubAppCommonUserConfigFile(std::string_view) override { return {}; }
    void SetSubAppCommonUserConfigParam(std::string_view, std::string_view, std::string_view,
                                        std::string_view) override {}
    // Returned by value: a form sees later changes to SkinValue only when it asks again.
    hostlib::TSkin Skin() override { return SkinValue; }
    hostlib::TCompanyInfo CurrentCompany() override {
        return {"91310000MA1FL8XQ3K", "上海澄川信息科技有限公司", "1"};
    }
    void SwitchCompanyContext(const hostlib::TCompanyInfo&) override {}
    void SetAutoDBSaveRestore(std::string_view) override {}
};

}  // namespace shellview::forms::testhost
