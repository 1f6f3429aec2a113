#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The time one workbook may take to load: a watcher thread sets the cancel flag that the workbook
// readers check once the armed time has passed.
namespace xlsreader {

class TLoadBudget {
public:
    TLoadBudget();
    ~TLoadBudget();
    TLoadBudget(const TLoadBudget&) = delete;
    TLoadBudget& operator=(const TLoadBudget&) = delete;

    // Clears the flag and sets it again once `budget` has passed, unless disarmed before.
    void Arm(std::chrono::milliseconds budget);
    void Disarm();
    const std::atomic<bool>* Flag() const { return &FCancel; }
    bool Overrun() const { return FCancel.load(); }

private:
    void Watch();

    std::atomic<bool> FCancel{false};
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FArmed = false;
    bool FStop = false;
    std::chrono::steady_clock::time_point FDeadline;
    std::thread FThread;
};

}  // namespace xlsreader
