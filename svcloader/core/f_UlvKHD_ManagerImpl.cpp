#include "svcloader/core/f_UlvKHD_ManagerImpl.h"

#include <unistd.h>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "framework/f_Debug.h"
#include "rtl/NoDestructor.h"
#include "rtl/TryLockFor.h"
#include "svcloader/include/ulvkhd_gateway.h"

namespace svcloader {

namespace {

// The C header's identifier is the interface's.
constexpr UlvKHD_GUID HeaderIID = ULVKHD_IID_MANAGER_INIT;
static_assert(HeaderIID.Data1 == IUlv_KHD_Manager::IID.D1 &&
              HeaderIID.Data2 == IUlv_KHD_Manager::IID.D2 &&
              HeaderIID.Data3 == IUlv_KHD_Manager::IID.D3 &&
              HeaderIID.Data4[0] == IUlv_KHD_Manager::IID.D4[0] &&
              HeaderIID.Data4[7] == IUlv_KHD_Manager::IID.D4[7]);
static_assert(TRequestGate::MaxEndWait == std::chrono::seconds(ULVKHD_END_WAIT_SECONDS));

using TDataBaseOperation = bool (IDataBaseOptions::*)(const TJson&, std::string&);

// The operations over the database by "khdId"; null for an id they do not serve.
TDataBaseOperation DataBaseOperation(int32_t khdId) {
    switch (khdId) {
        case 1: return &IDataBaseOptions::QueryPersonInfos;
        case 2: return &IDataBaseOptions::UpdatePersonInfos;
        case 3: return &IDataBaseOptions::AddPersonInfos;
        case 4: return &IDataBaseOptions::VerifyPersonInfos;
        case 5: return &IDataBaseOptions::AddZXFJKCInfos;
        default: return nullptr;
    }
}

constexpr const char* NotJsonObjectText = "请求报文不是有效的JSON对象，或超过8MB、嵌套超过32层。";
constexpr const char* OtherKhdIdText = "khdId不是此操作处理的请求。";

bool RefuseRequest(std::string& reply, const char* reason) {
    reply = FailureReply(SystemParamCode, SystemParamText, reason);
    return false;
}

}  // namespace

void TRequestGate::lock() {
    for (;;) {
        FLock.lock();
        if (FState.load() == Open) {
            FHolder.store(std::this_thread::get_id());
            return;
        }
        // The end has begun: the lock is the end's, however often a caller asks again.
        FLock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TRequestGate::CloseForEnd() {
    int state = Open;
    if (FState.compare_exchange_strong(state, Closing)) {
        state = rtl::TryLockFor(FLock, MaxEndWait) ? Closed : Abandoned;
        FState.store(state);
    }
    // Another thread closes it now: its answer, within the same bound.
    while ((state = FState.load()) == Closing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return state == Closed;
}

namespace {

// Nothing of ours goes at the program's end (every object at namespace or function scope is
// trivially destructible or never destroyed; the services stop only at the gateway's unload).
// What still goes under a request in flight is what outside libraries end by exit handlers of
// their own, registered when a request first uses them: OpenSSL's cleanup (libcurl's and the
// cipher's first use) and Qt's global objects. So the end's handler closes the request gate
// before theirs run: exit handlers run newest first, and the end's handler is registered again
// after steps that may register handlers of outside libraries (the process's first requests, the
// first request of each kind, a start of the services), a bounded number of times: the list of
// exit handlers does not grow with the requests. The older registrations stay (their call finds
// the gate closed) until the library unloads, which withdraws them all: withdrawing one while
// another thread may be exiting would race with the exit's own walk of the list.
constexpr int MaxEndHandlers = 128;
constexpr int AfterEveryRequestUpTo = 64;
std::atomic<int> EndHandlers{0};
// Under a handle of the gateway's own: the C++ runtime's unload of the library (which finalizes
// the library's handle) does not run it, the program's exit does.
char EndHandle;
std::atomic<bool> Withdrawing{false};
// Plain data: usable by exit handlers of any order.
std::mutex EndHandlerLock;

// A request that outlasts the wait is cut off with the process before the outside libraries'
// handlers run under it. No interface tells an exit handler the status given to exit: the
// process ends with the header's status of a cut-off end.
void CutOff() {
    // Written at once and whole: the process ends without flushing anything.
    static constexpr char Line[] = "[TUlv_KHD_Manager.End]程序结束时请求仍在进行，已中止。\n";
    [[maybe_unused]] const ssize_t written = write(2, Line, sizeof Line - 1);
    _exit(ULVKHD_CUT_OFF_STATUS);
}

void AtProgramEnd(void*) {
    if (Withdrawing.load()) return;
    // The end came on the thread inside a request (a signal's handler): it cannot wait for it.
    if (RequestGate().HeldByThisThread() || !RequestGate().CloseForEnd()) CutOff();
}

void RegisterEndHandler() {
    std::lock_guard guard(EndHandlerLock);
    // Once the end has begun, its handler has run or runs now.
    if (!RequestGate().IsOpen() || Withdrawing.load() || EndHandlers >= MaxEndHandlers) return;
    if (abi::__cxa_atexit(&AtProgramEnd, nullptr, &EndHandle) == 0) ++EndHandlers;
}

// Whether no request of this "khdId" (beyond 62: the last) ran in the process before.
bool FirstOfKind(int32_t khdId) {
    static std::atomic<uint64_t> seen{0};
    const uint64_t bit = uint64_t{1} << (khdId >= 0 && khdId < 63 ? khdId : 63);
    return (seen.fetch_or(bit) & bit) == 0;
}

}  // namespace

void KeepEndHandlerFirst() { RegisterEndHandler(); }

bool CloseForUnload() {
    {
        std::lock_guard guard(EndHandlerLock);
        // The program's end closed the gate: nothing of the gateway goes.
        if (!RequestGate().IsOpen() || Withdrawing.load()) return false;
        Withdrawing.store(true);
    }
    abi::__cxa_finalize(&EndHandle);
    // The caller unloads the library only while none of its threads is inside a request.
    return RequestGate().CloseForEnd();
}

TRequestGate& RequestGate() {
    // Never destroyed: exit handlers of any order may still ask it.
    static rtl::NoDestructor<TRequestGate> gate;
    return *gate;
}

char* NewReplyText(std::string_view text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return nullptr;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void FreeReplyText(char* text) { std::free(text); }

TUlv_KHD_Manager::TUlv_KHD_Manager(TManagerOptions options) : FOptions(std::move(options)) {}

TUlv_KHD_Manager::~TUlv_KHD_Manager() {
    if (!FOption) return;
    try {
        FOption->FinalDUDIEnvironment();
    } catch (...) {
    }
}

bool TUlv_KHD_Manager::DUDIEventNoDataBase(const char* request, char** reply) {
    return CallWithText(request, reply, &TUlv_KHD_Manager::NoDataBase);
}

bool TUlv_KHD_Manager::DUDIEventWithDataBase(const char* request, char** reply) {
    return CallWithText(request, reply, &TUlv_KHD_Manager::WithDataBase);
}

bool TUlv_KHD_Manager::CallWithText(const char* request, char** reply, TTextOperation operation) {
    // Nothing runs without a place for the reply: the caller could never free it.
    if (!reply) return false;
    *reply = nullptr;
    std::string text;
    bool ok = false;
    try {
        ok = (this->*operation)(request ? std::string_view(request) : std::string_view(), text);
    } catch (...) {
        ok = false;
    }
    *reply = NewReplyText(text);
    return ok && *reply != nullptr;
}

bool TUlv_KHD_Manager::NoDataBase(std::string_view request, std::string& reply) {
    return Run(request, reply, &TUlv_KHD_Manager::RunNoDataBase);
}

bool TUlv_KHD_Manager::WithDataBase(std::string_view request, std::string& reply) {
    return Run(request, reply, &TUlv_KHD_Manager::RunWithDataBase);
}

bool TUlv_KHD_Manager::Run(std::string_view request, std::string& reply, TRequestStep step) {
    reply.clear();
    std::lock_guard lock(FLock);
    std::lock_guard running(RequestGate());
    // Before the gate opens again: the exit handlers of what the first requests made outside
    // libraries register run after the end's.
    struct TEndFirstAgain {
        const TJson* Request;
        ~TEndFirstAgain() {
            if (FirstOfKind(RequestKhdId(*Request)) || EndHandlers.load() < AfterEveryRequestUpTo)
                KeepEndHandlerFirst();
        }
    } endFirstAgain{&FRequest};
    framework::TDebugScope trace(TraceName);
    const std::string errorTag = std::string("[") + TraceName + "]";
    try {
        if (!ParseRequest(request, FRequest)) {
            // The request's content may name persons: only that it was refused is logged.
            framework::DebugLogError(errorTag + NotJsonObjectText);
            return RefuseRequest(reply, NotJsonObjectText);
        }
        return (this->*step)(reply);
    } catch (const std::exception& e) {
        framework::DebugLogError(errorTag + e.what());
    } catch (...) {
        framework::DebugLogError(errorTag);
    }
    return false;
}

bool TUlv_KHD_Manager::RunNoDataBase(std::string& reply) {
    if (RequestKhdId(FRequest) != HttpPostId) return RefuseRequest(reply, OtherKhdIdText);
    auto option = FOptions.NewNoDataBaseOptions();
    return option->HttpPost(FRequest, reply);
}

bool TUlv_KHD_Manager::RunWithDataBase(std::string& reply) {
    if (!FOption) {
        // Only an environment that started and entered its company is kept: after a failure
        // the next request starts again, and no operation runs over missing services.
        auto option = FOptions.NewDataBaseOptions();
        if (!option->InitDUDIEnvironment(FRequest, reply)) return false;
        if (!option->EnterCompany(FRequest, reply)) return false;
        FOption = std::move(option);
    }
    const TDataBaseOperation operation = DataBaseOperation(RequestKhdId(FRequest));
    if (!operation) return RefuseRequest(reply, OtherKhdIdText);
    return ((*FOption).*operation)(FRequest, reply);
}

}  // namespace svcloader
