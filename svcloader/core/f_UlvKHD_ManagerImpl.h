#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "svcloader/core/f_UlvKHD_ManagerIntf.h"
#include "svcloader/core/f_UlvKHD_Reply.h"

namespace svcloader {

// The full environment as the manager drives it: started and entered with the first request
// over the database, then asked for one operation per request. Each operation writes its reply
// text and answers whether it succeeded; none throws.
class IDataBaseOptions {
public:
    virtual ~IDataBaseOptions() = default;
    virtual bool InitDUDIEnvironment(const TJson& request, std::string& reply) = 0;
    virtual bool EnterCompany(const TJson& request, std::string& reply) = 0;
    virtual bool QueryPersonInfos(const TJson& request, std::string& reply) = 0;
    virtual bool UpdatePersonInfos(const TJson& request, std::string& reply) = 0;
    virtual bool AddPersonInfos(const TJson& request, std::string& reply) = 0;
    virtual bool VerifyPersonInfos(const TJson& request, std::string& reply) = 0;
    virtual bool AddZXFJKCInfos(const TJson& request, std::string& reply) = 0;
    // Runs when the manager goes.
    virtual void FinalDUDIEnvironment() = 0;
};

// The pass-through, made for each request.
class INoDataBaseOptions {
public:
    virtual ~INoDataBaseOptions() = default;
    virtual bool HttpPost(const TJson& request, std::string& reply) = 0;
};

// What the manager makes its environments with.
struct TManagerOptions {
    std::function<std::unique_ptr<IDataBaseOptions>()> NewDataBaseOptions;
    std::function<std::unique_ptr<INoDataBaseOptions>()> NewNoDataBaseOptions;

    // The environments this build offers: the pass-through to the tax server and the full
    // environment over the client's services. Defined with the full environment
    // (svcloader_database).
    static TManagerOptions Default();
};

// Requests and the end of the process: a running request holds the gate. The end (the exit
// handlers, or the library's unload) closes it for good, waiting up to MaxEndWait for a
// request that runs on another thread, so that no request runs while the services go.
class TRequestGate {
public:
    static constexpr std::chrono::seconds MaxEndWait{10};

    // Held while a request runs; once the close has begun, a request waits until the process
    // has gone.
    void lock();
    void unlock() {
        FHolder.store(std::thread::id());
        FLock.unlock();
    }
    // Whether the calling thread runs a request now (the end came on it, by a signal's handler).
    bool HeldByThisThread() const { return FHolder.load() == std::this_thread::get_id(); }
    // True when no request runs now or later; false when one still ran after MaxEndWait.
    // Later calls, also while the first still waits, answer as the first did.
    bool CloseForEnd();
    bool IsOpen() const { return FState.load() == Open; }

private:
    enum TState : int { Open, Closing, Closed, Abandoned };
    std::mutex FLock;
    std::atomic<int> FState{Open};
    std::atomic<std::thread::id> FHolder{};
};

// The library's one gate; it outlives every static object of the library.
TRequestGate& RequestGate();

// The program's end, on whichever thread and however it comes (exit, a return from main): the
// end's exit handler closes the request gate before the handlers that outside libraries
// registered during requests end what a request in flight uses. A request still running after
// MaxEndWait is cut off with the process, which ends at once with ULVKHD_CUT_OFF_STATUS; the
// database rolls back what it had not committed. Exit handlers run newest first, so the end's
// handler is registered again after steps that may register handlers of their own (a start of
// the services, the first requests, the first request of each kind).
void KeepEndHandlerFirst();

// The library's unload: withdraws the end's handlers and closes the gate. False when the
// program's end has begun (then nothing of the gateway may go) or a request still ran after
// MaxEndWait.
bool CloseForUnload();

// The gateway's manager. One request runs at a time: a call waits for the one before it.
class TUlv_KHD_Manager : public rtl::TInterfacedObject<IUlv_KHD_Manager> {
public:
    static constexpr const char* TraceName = "TUlv_KHD_Manager.DUDIEvent";
    static constexpr int32_t HttpPostId = 20;

    explicit TUlv_KHD_Manager(TManagerOptions options = TManagerOptions::Default());
    // Runs the environment's final step when one was made.
    ~TUlv_KHD_Manager() override;

    bool DUDIEventNoDataBase(const char* request, char** reply) override;
    bool DUDIEventWithDataBase(const char* request, char** reply) override;

    // The same on texts, for callers inside the library.
    bool NoDataBase(std::string_view request, std::string& reply);
    bool WithDataBase(std::string_view request, std::string& reply);

    std::string ClassName() const override { return "TUlv_KHD_Manager"; }

private:
    using TTextOperation = bool (TUlv_KHD_Manager::*)(std::string_view, std::string&);
    using TRequestStep = bool (TUlv_KHD_Manager::*)(std::string&);
    bool CallWithText(const char* request, char** reply, TTextOperation operation);
    // Parses the request into FRequest under the lock, then runs `step`; the guard of both.
    bool Run(std::string_view request, std::string& reply, TRequestStep step);
    bool RunNoDataBase(std::string& reply);
    bool RunWithDataBase(std::string& reply);

    TManagerOptions FOptions;
    std::mutex FLock;
    TJson FRequest;
    std::unique_ptr<IDataBaseOptions> FOption;
};

// A copy of `text` in memory that FreeReplyText releases; null when none can be had.
char* NewReplyText(std::string_view text);
void FreeReplyText(char* text);

}  // namespace svcloader
