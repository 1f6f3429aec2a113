#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/DateTime.h"

class QObject;

// The QR-code login's worker: fetches a code (J071), then asks for its state (J072) once a
// second for at most 900 seconds and reports what happens to the login window on its thread.
namespace shellview::login {

// What the worker reports (the events of the window's QR message).
enum TQREvent : int {
    qeAcquired = 0,       // a code was fetched: draw it
    qeAcquireFailed = 1,  // fetching failed
    qeTimeout = 2,        // the time limit passed
    qeConfirmed = 3,      // the login was confirmed on the phone
    qeQueryFailed = 4,    // asking for the state failed
    qeException = 5,      // the worker failed
    qeEnded = 6,          // the server ended the code
    qeCancelled = 7,      // the user cancelled on the phone
};

struct TQRWorkerEnv {
    std::function<rtl::Ref<admincore::IIdentityManager>()> Identity;
    std::function<rtl::TDateTime()> Now;
    // The pause between two questions.
    std::chrono::milliseconds Interval{1000};
    int LimitSeconds = 900;
};

class TQRCodeLogin {
public:
    // Both run on the thread of `context`; `OnEvent` is awaited by the worker (except for
    // qeConfirmed, which is only queued), `OnBusy(true)` is only queued.
    using TOnEvent = std::function<void(int event)>;
    using TOnBusy = std::function<void(bool busy)>;

    TQRCodeLogin(QObject* context, TQRWorkerEnv env, TOnEvent onEvent, TOnBusy onBusy);
    // Stops the worker and waits for it; reports that were queued and not yet run are dropped.
    ~TQRCodeLogin();
    TQRCodeLogin(const TQRCodeLogin&) = delete;
    TQRCodeLogin& operator=(const TQRCodeLogin&) = delete;

    // Starts a worker for `code` when none runs (one that has ended is collected first);
    // resumes a paused one.
    void Login(rtl::Ref<admincore::IIdentityParam> code);
    // Pauses a running worker before its next question: no question is asked and nothing is
    // reported until Login resumes it.
    void Abort();
    // A worker exists and has not ended.
    bool Running() const { return FThread.joinable() && !FFinished; }
    bool Paused() const { return FPaused; }

private:
    void Execute(rtl::Ref<admincore::IIdentityParam> code);
    void Collect();
    // Runs the report on the context's thread and waits for it; false when stopped meanwhile.
    bool Send(int event);
    void Post(std::function<void()> call);
    // Waits `interval` or until paused or stopped; while paused, until resumed or stopped.
    // False when stopped.
    bool Pause(std::chrono::milliseconds interval);

    struct TContext;
    std::unique_ptr<TContext> FContext;
    TQRWorkerEnv FEnv;
    TOnEvent FOnEvent;
    TOnBusy FOnBusy;
    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<bool> FQuit{false};
    std::atomic<bool> FPaused{false};
    std::atomic<bool> FFinished{false};
};

}  // namespace shellview::login
