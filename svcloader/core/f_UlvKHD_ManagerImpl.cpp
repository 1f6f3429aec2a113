#include "svcloader/core/f_UlvKHD_ManagerImpl.h"

#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include "framework/f_Debug.h"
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
        if (FState.load() == Open) return;
        // The end has begun: the lock is the end's, however often a caller asks again.
        FLock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TRequestGate::CloseForEnd() {
    int state = Open;
    if (FState.compare_exchange_strong(state, Closing)) {
        state = FLock.try_lock_for(MaxEndWait) ? Closed : Abandoned;
        FState.store(state);
    }
    // Another thread closes it now: its answer, within the same bound.
    while ((state = FState.load()) == Closing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return state == Closed;
}

namespace {

// The C library's registration of a thread's ends (run at the thread's end, and for the main
// thread when the program ends, before every exit handler).
extern "C" int __cxa_thread_atexit_impl(void (*end)(void*), void* object, void* library);

// An exit handler of a plug-in's static object made by a request registers after the gateway's
// own end, so the program's end would destroy it while a request on another thread still uses
// it. The end of the program on its main thread runs that thread's ends first: two of them, C
// library functions that stay callable after the gateway unloads, wake the watcher and wait
// until it has closed the request gate. The watcher waits up to the gate's bound.
struct TEndSignals {
    sem_t Ending;  // posted when the main thread ends
    sem_t Closed;  // posted by the watcher once no request runs, or when it is stopped
};

void WaitFor(sem_t& signal) {
    while (sem_wait(&signal) == -1 && errno == EINTR) {
    }
}

class TEndWatcher {
public:
    // On the main thread only: another thread's end is not the program's.
    void WatchFromMainThread() {
        if (FWatching.load() || gettid() != getpid()) return;
        std::lock_guard guard(FLock);
        if (FWatching.load()) return;
        // Never freed: the main thread's ends use the signals after the gateway has gone. A page
        // of its own, not the heap's: nothing of the gateway points to it then.
        void* page = mmap(nullptr, sizeof(TEndSignals), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        auto* signals = new (page) TEndSignals;
        sem_init(&signals->Ending, 0, 0);
        sem_init(&signals->Closed, 0, 0);
        // The ends run last registered first. A C library function called with one argument
        // through this type, as the ends of thread_local objects are.
        // Registered as the C library's own ends, so that they keep no other library loaded.
        using TEnd = void (*)(void*);
        const auto wait = reinterpret_cast<TEnd>(&sem_wait);
        const auto post = reinterpret_cast<TEnd>(&sem_post);
        if (__cxa_thread_atexit_impl(wait, &signals->Closed, reinterpret_cast<void*>(wait)) != 0 ||
            __cxa_thread_atexit_impl(post, &signals->Ending, reinterpret_cast<void*>(post)) != 0) {
            return;
        }
        FSignals = signals;
        FThread = new std::thread([this] {
            WaitFor(FSignals->Ending);
            if (!FStopping.load()) RequestGate().CloseForEnd();
            sem_post(&FSignals->Closed);
        });
        // A child of fork() inherits the main thread's ends but not the watcher.
        pthread_atfork(nullptr, nullptr, &ForgetWatcherInChild);
        FWatching.store(true);
    }

    // The gateway's unload (or the exit handlers after the main thread's end).
    ~TEndWatcher() {
        std::lock_guard guard(FLock);
        if (!FThread || FForked) return;
        FStopping.store(true);
        sem_post(&FSignals->Ending);
        FThread->join();
        delete FThread;
    }

private:
    // In the child the main thread's end goes on at once, and nothing waits for the thread.
    static void ForgetWatcherInChild();

    std::mutex FLock;
    std::atomic<bool> FWatching{false};
    std::atomic<bool> FStopping{false};
    TEndSignals* FSignals = nullptr;
    std::thread* FThread = nullptr;
    bool FForked = false;
};

// Made when the library loads: it goes after every exit handler registered later.
TEndWatcher EndWatcher;

void TEndWatcher::ForgetWatcherInChild() {
    EndWatcher.FForked = true;
    if (EndWatcher.FSignals) sem_post(&EndWatcher.FSignals->Closed);
}

// The end's exit handler is registered again after steps that may register handlers of their
// own (the process's first requests, the first request of each kind, a start of the services),
// a bounded number of times: the list of exit handlers does not grow with the requests. The
// older registrations stay (their call finds the gate closed) until the library unloads, which
// withdraws them all: withdrawing one while another thread may be exiting would race with the
// exit's own walk of the list.
constexpr int MaxEndHandlers = 128;
constexpr int AfterEveryRequestUpTo = 64;
std::atomic<int> EndHandlers{0};
char EndHandle;
bool Withdrawing = false;
// Plain data: usable by exit handlers of any order.
std::mutex EndHandlerLock;

// Called by the C library with the program's exit status.
void AtProgramEnd(void*, int status) {
    if (Withdrawing) return;
    if (!RequestGate().CloseForEnd()) _exit(status);
}

void RegisterEndHandler() {
    std::lock_guard guard(EndHandlerLock);
    // Once the end has begun, its handler has run or runs now.
    if (!RequestGate().IsOpen() || EndHandlers >= MaxEndHandlers) return;
    // The C library calls a handler with the exit status after its argument.
    const auto end = reinterpret_cast<void (*)(void*)>(&AtProgramEnd);
    if (abi::__cxa_atexit(end, nullptr, &EndHandle) == 0) ++EndHandlers;
}

// The first registration when the library loads; at its unload nothing of it may stay in the
// list of exit handlers.
struct TEndHandler {
    TEndHandler() { RegisterEndHandler(); }
    ~TEndHandler() {
        std::lock_guard guard(EndHandlerLock);
        Withdrawing = true;
        abi::__cxa_finalize(&EndHandle);
    }
} EndHandler;

// Whether no request of this "khdId" (beyond 62: the last) ran in the process before.
bool FirstOfKind(int32_t khdId) {
    static std::atomic<uint64_t> seen{0};
    const uint64_t bit = uint64_t{1} << (khdId >= 0 && khdId < 63 ? khdId : 63);
    return (seen.fetch_or(bit) & bit) == 0;
}

}  // namespace

void KeepEndHandlerFirst() {
    EndWatcher.WatchFromMainThread();
    RegisterEndHandler();
}

TRequestGate& RequestGate() {
    // Never destroyed: exit handlers of any order may still ask it.
    alignas(TRequestGate) static unsigned char storage[sizeof(TRequestGate)];
    static TRequestGate* gate = new (storage) TRequestGate;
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
    EndWatcher.WatchFromMainThread();
    std::lock_guard lock(FLock);
    std::lock_guard running(RequestGate());
    // Before the gate opens again: what the first requests made (the objects of their first
    // use) goes after the end's first step.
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
