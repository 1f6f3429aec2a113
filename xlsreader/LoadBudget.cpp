/*
 * Keeps one watcher thread that sleeps until armed, then until the deadline; Arm and Disarm change
 * the state under the lock and wake it to look again.
 */
#include "xlsreader/LoadBudget.h"

namespace xlsreader {

// FThread is declared last, so the lock, flags and condition exist before Watch uses them.
TLoadBudget::TLoadBudget() : FThread([this] { Watch(); }) {}

TLoadBudget::~TLoadBudget() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TLoadBudget::Arm(std::chrono::milliseconds budget) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FCancel.store(false);
        FArmed = true;
        FDeadline = std::chrono::steady_clock::now() + budget;
    }
    FChanged.notify_all();
}

void TLoadBudget::Disarm() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FArmed = false;
    }
    FChanged.notify_all();
}

void TLoadBudget::Watch() {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStop) {
        if (!FArmed) {
            FChanged.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() >= FDeadline) {
            FCancel.store(true);
            // Disarmed but not cleared: FCancel stays set for Overrun until the next Arm.
            FArmed = false;
            continue;
        }
        FChanged.wait_until(lock, FDeadline);
    }
}

}  // namespace xlsreader
