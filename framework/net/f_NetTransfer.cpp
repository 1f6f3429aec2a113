#include "framework/net/f_NetTransfer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_MessagePump.h"
#include "rtl/Thread.h"
#include "svclib/IUIService.h"

namespace framework {

namespace {

// How long the calling thread sleeps between two looks at the events and the cancel.
constexpr std::chrono::milliseconds PollSlice{20};

// Set while this thread waits for a transfer: an event handled meanwhile that asks for another
// one must not start it (it would queue behind the first on the same client).
thread_local bool Waiting = false;

}  // namespace

bool TransferWaiting() { return Waiting; }

TTransferWaitHooks TTransferWaitHooks::Of(svclib::IProgressView* view) {
    TTransferWaitHooks hooks;
    rtl::Ref<svclib::IProgressView> kept(view);
    hooks.PollCancel = [kept] {
        ProcessMessages();
        if (!kept) return false;
        // The view's own poll lets the window's events run, its button among them.
        const bool asked = kept->GetCancelled();
        return asked && kept->GetVisible();
    };
    return hooks;
}

TTransferWaitHooks TTransferWaitHooks::Default() {
    rtl::Ref<svclib::IProgressView> view;
    try {
        if (auto ui = GetUIService()) view = ui->GetProgressView();
    } catch (const std::exception& e) {
        // No view: the transfer runs without a cancel.
        DebugLogError(std::string("[TTransferWaitHooks.Default]") + e.what());
    }
    return Of(view.Get());
}

bool RunTransfer(svclib::IHttpClient& client, const std::function<bool()>& exchange,
                 std::string& failure, const TTransferWaitHooks& hooks) {
    failure.clear();
    if (Waiting) {
        failure = TransferBusyText;
        return false;
    }
    struct TWaitingScope {
        TWaitingScope() { Waiting = true; }
        ~TWaitingScope() { Waiting = false; }
    } waiting;

    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, answered = false;
    std::string thrown;
    client.SetCancelFlag(&cancel);
    // The flag goes with this frame: the client must not keep it, whatever happens here.
    struct TFlagScope {
        svclib::IHttpClient& Client;
        ~TFlagScope() { Client.SetCancelFlag(nullptr); }
    } flag{client};
    std::thread worker = rtl::StartThread([&] {
        bool ok = false;
        std::string error;
        try {
            ok = exchange();
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "网络通信异常。";
        }
        std::lock_guard<std::mutex> guard(lock);
        answered = ok;
        thrown = std::move(error);
        done = true;
        ended.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            if (ended.wait_for(guard, PollSlice, [&] { return done; })) break;
        }
        // A cancel is passed on once; the worker then ends within the client's poll.
        if (cancel.load() || !hooks.PollCancel) continue;
        try {
            if (hooks.PollCancel()) cancel.store(true);
        } catch (const std::exception& e) {
            // The worker must be joined whatever an event did: the transfer ends as if cancelled.
            DebugLogError(std::string("[RunTransfer]") + e.what());
            cancel.store(true);
        }
    }
    worker.join();
    if (answered) return true;
    failure = thrown.empty() ? client.GetLastErrorText() : thrown;
    return false;
}

}  // namespace framework
