#pragma once

#include <mutex>
#include <utility>

namespace rtl {

// Orders a posted hand-over (Qt's queued call from another thread): what the posting thread
// wrote before the post, and what the call reads. The post orders them already, where
// ThreadSanitizer does not see it; called on the posting thread before the post and first thing
// in the call, this lock of the program's says the same where it is seen. It is held for no work.
inline void PublishHandOver() {
    static std::mutex published;
    std::lock_guard<std::mutex> lock(published);
}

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
    THandOver() { PublishHandOver(); }
    THandOver(const THandOver&) = delete;
    THandOver& operator=(const THandOver&) = delete;

    // On the thread that does the work.
    template <class F>
    void Run(F&& work) {
        // The lock below was made on the waiting thread.
        PublishHandOver();
        std::lock_guard<std::mutex> lock(FLock);
        std::forward<F>(work)();
    }
    // On the waiting thread, once the call returned.
    void Done() { std::lock_guard<std::mutex> lock(FLock); }

private:
    std::mutex FLock;
};

}  // namespace rtl
