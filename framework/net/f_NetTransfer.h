#pragma once

#include <functional>
#include <string>

#include "svclib/IHttpClient.h"
#include "svclib/IProgressView.h"

// One exchange with the tax authority's servers without freezing the window that asked for it:
// the transfer runs on a worker thread of its own, joined before the call returns, while the
// calling thread lets the interface's events run; the progress view's cancel ends the transfer.
namespace framework {

// Where the wait looks for a cancel and lets events run; the default takes the UI service's
// shared progress view, whose cancel counts only while it shows. A test sets its own.
struct TTransferWaitHooks {
    // Runs pending events and answers whether the user asked to stop.
    std::function<bool()> PollCancel;

    static TTransferWaitHooks Default();
    // The cancel of `view` (may be null: never) while it shows.
    static TTransferWaitHooks Of(svclib::IProgressView* view);
};

// What a request asked for while another one of the same thread waits is told; it is not sent.
inline constexpr const char* TransferBusyText = "上一个与税务局的通信尚未结束，本次请求未发送。";
// True while this thread waits for a transfer (and lets events run): a request asked for by
// one of those events must not begin, since the waiting one still uses the client's settings.
bool TransferWaiting();

// Runs `exchange` (a post of `client`) on a worker thread and waits for it, polling `hooks` a few
// times a second; a cancel ends the transfer through the client's cancel flag. True when the
// exchange answered true. Otherwise `failure` says why: the client's last error (hceCancelled
// after a cancel), or, for an exchange asked for while another one of this thread waits (from
// the events of that wait), that it was not sent.
bool RunTransfer(svclib::IHttpClient& client, const std::function<bool()>& exchange,
                 std::string& failure, const TTransferWaitHooks& hooks = TTransferWaitHooks::Default());

}  // namespace framework
