#pragma once

#include <mutex>
#include <utility>

namespace rtl {

// Orders a blocking hand-over of work to another thread (Qt's blocking queued call): what the
// waiting thread wrote before the call, the work, and what it reads after. The call's own wait
// orders them already, but a library not built with ThreadSanitizer hides that wait from it, and
// each access is reported as a race; these locks say the same where it is seen.
//   rtl::THandOver handOver;
//   QMetaObject::invokeMethod(qApp, [&] { handOver.Run([&] { result = Work(); }); },
//                             Qt::BlockingQueuedConnection);
//   handOver.Done();
class THandOver {
public:
    // On the waiting thread, before the call.
    THandOver() { Publish(); }
    THandOver(const THandOver&) = delete;
    THandOver& operator=(const THandOver&) = delete;

    // On the thread that does the work.
    template <class F>
    void Run(F&& work) {
        Publish();
        std::lock_guard<std::mutex> lock(FLock);
        std::forward<F>(work)();
    }
    // On the waiting thread, once the call returned.
    void Done() { std::lock_guard<std::mutex> lock(FLock); }

private:
    // The lock of one hand-over is made on the waiting thread and first taken on the other: what
    // the waiting thread did before the call, the making of that lock included, passes through
    // this one, which lives as long as the program and is held for no work.
    static void Publish() {
        static std::mutex published;
        std::lock_guard<std::mutex> lock(published);
    }

    std::mutex FLock;
};

}  // namespace rtl
