/*
 * Runs the QR login on a worker thread and reports to the window's thread through calls queued on
 * a QObject that lives there. Login starts or resumes the worker, Abort pauses it, and the
 * destructor stops and joins it. Execute fetches the code, then asks for its state until an answer
 * or the time limit ends the loop. FQuit and FPaused steer the worker, and FFinished lets Collect
 * join an ended thread before a new one starts.
 */
#include "shellview/login/QRCodeLogin.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <exception>
#include <future>

#include "rtl/HandOver.h"
#include "rtl/Thread.h"

namespace shellview::login {

// The receiver of the queued reports: when it goes, Qt drops what is still queued for it.
struct TQRCodeLogin::TContext {
    QObject Receiver;
};

TQRCodeLogin::TQRCodeLogin(QObject* context, TQRWorkerEnv env, TOnEvent onEvent, TOnBusy onBusy)
    : FContext(std::make_unique<TContext>()),
      FEnv(std::move(env)),
      FOnEvent(std::move(onEvent)),
      FOnBusy(std::move(onBusy)) {
    // Queued calls run on the receiver's thread, so it must belong to the context's.
    if (context) FContext->Receiver.moveToThread(context->thread());
}

TQRCodeLogin::~TQRCodeLogin() {
    {
        std::lock_guard guard(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    // Joined before the members go, as the worker uses them to its end.
    if (FThread.joinable()) FThread.join();
}

void TQRCodeLogin::Collect() {
    if (FThread.joinable() && FFinished) FThread.join();
}

void TQRCodeLogin::Login(rtl::Ref<admincore::IIdentityParam> code) {
    Collect();
    if (!FThread.joinable()) {
        FFinished = false;
        FPaused = false;
        FThread = rtl::StartThread([this, code] { Execute(code); });
        return;
    }
    {
        // When resuming, `code` is ignored: the worker goes on with the one it was started with.
        std::lock_guard guard(FLock);
        FPaused = false;
    }
    FWake.notify_all();
}

void TQRCodeLogin::Abort() {
    if (!Running()) return;
    std::lock_guard guard(FLock);
    FPaused = true;
}

void TQRCodeLogin::Post(std::function<void()> call) {
    auto posted = [call = std::move(call)] {
        rtl::PublishHandOver();
        call();
    };
    rtl::PublishHandOver();
    QMetaObject::invokeMethod(&FContext->Receiver, std::move(posted), Qt::QueuedConnection);
}

bool TQRCodeLogin::Send(int event) {
    // Shared, because the queued call may outlive this wait. The wait polls FQuit since the
    // destructor may be blocking the very thread that would run the report.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> handled = done->get_future();
    Post([this, event, done] {
        try {
            if (!FQuit) FOnEvent(event);
        } catch (...) {
        }
        done->set_value();
    });
    // The window may be going away meanwhile: the wait ends when the worker is stopped.
    while (handled.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (FQuit) return false;
    return !FQuit;
}

bool TQRCodeLogin::Pause(std::chrono::milliseconds interval) {
    std::unique_lock lock(FLock);
    // A timed wait that a stop or pause can cut short; the second wait then holds for as long as
    // the pause lasts.
    if (interval.count() > 0) FWake.wait_for(lock, interval, [this] { return FQuit || FPaused; });
    FWake.wait(lock, [this] { return FQuit || !FPaused; });
    return !FQuit;
}

void TQRCodeLogin::Execute(rtl::Ref<admincore::IIdentityParam> code) {
    bool confirmed = false;
    try {
        Post([this] {
            if (!FQuit) FOnBusy(true);
        });
        auto identity = FEnv.Identity();
        const bool acquired = identity && identity->AcquireQRCode(code, nullptr);
        Post([this] {
            if (!FQuit) FOnBusy(false);
        });
        if (!acquired) {
            Send(qeAcquireFailed);
        } else if (Send(qeAcquired)) {
            const rtl::TDateTime start = FEnv.Now();
            while (Pause(std::chrono::milliseconds(0))) {
                // TDateTime counts days, hence 86400. The start is fixed, so paused time counts
                // towards the limit too.
                if ((FEnv.Now() - start) * 86400.0 >= FEnv.LimitSeconds) {
                    Send(qeTimeout);
                    break;
                }
                const int32_t state = identity->QueryQRCode(code.Get(), nullptr);
                if (state == -1) {
                    Send(qeQueryFailed);
                    break;
                }
                if (state == 0) {
                    confirmed = true;
                    break;
                }
                if (state == 2 || state == 3) {
                    Send(state == 2 ? qeEnded : qeCancelled);
                    break;
                }
                if (!Pause(FEnv.Interval)) break;
            }
        }
    } catch (...) {
        Send(qeException);
    }
    // Set before the confirmation is queued, so Running() is already false when the window handles
    // it.
    FFinished = true;
    if (confirmed)
        Post([this] {
            if (!FQuit) FOnEvent(qeConfirmed);
        });
}

}  // namespace shellview::login
