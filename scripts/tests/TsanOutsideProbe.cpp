// Runs under ThreadSanitizer with scripts/tsan-outside.supp. ROAD "timer" and "queued" each plant
// a race in a lambda that Qt runs (a timer's; one posted from a worker), which must be reported;
// "handovers" hands work to the main thread and back as the views do (blocking calls ordered by
// rtl::THandOver, posted lambdas carrying copies), where Qt's own waits order everything and
// nothing may be reported.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "rtl/HandOver.h"

namespace {

int Shared = 0;

void Timer(QCoreApplication& app, std::thread& worker) {
    worker = std::thread([] { Shared = 1; });
    QTimer::singleShot(20, &app, [&] {
        Shared = 2;
        worker.join();
        app.quit();
    });
}

// The worker's write follows its post and nothing of the worker's follows it until the lambda
// ran (a relaxed flag orders nothing): no post of Qt's may order it before the lambda's.
void Queued(QCoreApplication& app, std::thread& worker) {
    static std::atomic<bool> ran{false};
    worker = std::thread([&] {
        QMetaObject::invokeMethod(
            &app,
            [] {
                Shared = 1;
                ran.store(true, std::memory_order_relaxed);
            },
            Qt::QueuedConnection);
        Shared = 2;
        while (!ran.load(std::memory_order_relaxed)) std::this_thread::yield();
        QMetaObject::invokeMethod(
            &app, [&] { app.quit(); }, Qt::QueuedConnection);
    });
}

void HandOvers(QCoreApplication& app, std::thread& worker) {
    static std::atomic<int> seen{0};
    worker = std::thread([&] {
        int total = 0;
        for (int i = 0; i < 300; ++i) {
            int result = 0;
            rtl::THandOver handOver;
            QMetaObject::invokeMethod(
                &app, [&] { handOver.Run([&] { result = i; }); }, Qt::BlockingQueuedConnection);
            handOver.Done();
            total += result;
            const QString text = QString::number(i);
            QMetaObject::invokeMethod(
                &app, [i, text] { seen += text.toInt() == i; }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            &app, [&] { app.quit(); }, Qt::QueuedConnection);
        std::printf("handed over %d\n", total);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* road = argc > 1 ? argv[1] : "";
    std::thread worker;
    if (std::strcmp(road, "timer") == 0)
        Timer(app, worker);
    else if (std::strcmp(road, "queued") == 0)
        Queued(app, worker);
    else if (std::strcmp(road, "handovers") == 0)
        HandOvers(app, worker);
    else {
        std::fprintf(stderr, "usage: %s timer|queued|handovers\n", argv[0]);
        return 2;
    }
    app.exec();
    if (worker.joinable()) worker.join();
    return 0;
}
