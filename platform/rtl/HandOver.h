#pragma once

#include <mutex>
#include <utility>

namespace rtl {

// Orders a blocking hand-over of work to another thread (Qt's blocking queued call): what the
// waiting thread wrote before the call, the work, and what it reads after. The call's own wait
// orders them already, but a library not built with ThreadSanitizer hides that wait from it, and
// each access is reported as a race; this lock says the same where it is seen.
//   rtl::THandOver handOver;
//   QMetaObject::invokeMethod(qApp, [&] { handOver.Run([&] { result = Work(); }); },
//                             Qt::BlockingQueuedConnection);
//   handOver.Done();
class THandOver {
public:
    // On the waiting thread, before the call.
    THandOver() { std::lock_guard<std::mutex> lock(FLock); }
    THandOver(const THandOver&) = delete;
    THandOver& operator=(const THandOver&) = delete;

    // On the thread that does the work.
    template <class F>
    void Run(F&& work) {
        std::lock_guard<std::mutex> lock(FLock);
        std::forward<F>(work)();
    }
    // On the waiting thread, once the call returned.
    void Done() { std::lock_guard<std::mutex> lock(FLock); }

private:
    std::mutex FLock;
};

}  // namespace rtl
