/*
 * Keeps the countdown that blocks the login after too many wrong passwords and carries it over a
 * restart through three stored values. Resume comes first and sets the state from the store;
 * WrongPassword then uses up tries until it starts the lock, and Tick is to be called once a
 * second to run it down. Suspend saves a running countdown for the next Resume, while Reset and
 * the last Tick store a wait of 0.
 */
#include "viewlib/settings/LoginLock.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace shellview::login {

namespace {

constexpr const char* StampPattern = "yyyy-mm-dd hh:nn:ss";

// The integer of a stored text; `def` when it is none.
int ToInt(std::string_view text, int def) {
    // The whole text must be a number: "12a" or an overflowing value gives `def`.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return def;
    return value;
}

std::string CheckText(std::string_view wait, std::string_view last) {
    return std::string(wait) + "|" + std::string(last);
}

}  // namespace

std::string WrongPasswordText(int triesLeft) {
    return TLockProfile{}.WrongPrefix + std::to_string(triesLeft) + "次机会。";
}

std::string CountdownCaption(int remaining) {
    return std::to_string(remaining / 60) + "分" + std::to_string(remaining % 60) + "秒后重新登录";
}

int TLoginLock::StoredRemaining() {
    const std::string wait = FStore.Read(FProfile.WaitKey, "");
    const std::string last = FStore.Read(FProfile.LastKey, "");
    if (wait.empty() && last.empty()) return 0;
    std::string checked;
    if (!FStore.Decode(FStore.Read(FProfile.CheckKey, ""), checked) || checked != CheckText(wait, last))
        return LockSeconds;
    const int64_t seconds = ToInt(wait, 0);
    const rtl::TDateTime now = FNow();
    // An unreadable moment counts as now, so no time has passed and the full stored wait remains.
    const rtl::TDateTime stored = rtl::TryParseTolerantDateTime(last).value_or(now);
    // A moment in the future (a clock set back) ends the lock at once.
    if (now < stored) return 0;
    const double passed = std::round((now - stored) * 86400.0);
    // Tested before the cast to an integer; a NaN fails the comparison too and gives 0.
    if (!(passed < static_cast<double>(INT_MAX))) return 0;
    // A stored wait of 200 with 50 seconds passed leaves 150; with 500 passed, -300 is raised to
    // -1, which Resume treats as unlocked.
    return static_cast<int>(
        std::clamp<int64_t>(seconds - static_cast<int64_t>(passed), -1, LockSeconds));
}

bool TLoginLock::Resume() {
    const int remaining = StoredRemaining();
    if (remaining < 1) {
        FRemaining = LockSeconds;
        FTries = LoginTries;
        FLocked = false;
        return false;
    }
    FRemaining = std::min(remaining, LockSeconds);
    FLocked = true;
    return true;
}

std::string TLoginLock::WrongPassword() {
    if (FLocked) return FProfile.LockedText;
    FTries = std::max(0, FTries - 1);
    if (FTries > 0) return FProfile.WrongPrefix + std::to_string(FTries) + "次机会。";
    FRemaining = LockSeconds;
    FLocked = true;
    return FProfile.LockedText;
}

std::string TLoginLock::Tick() {
    if (!FLocked) return TextLoginCaption;
    --FRemaining;
    if (FRemaining > 0) return CountdownCaption(FRemaining);
    FLocked = false;
    FRemaining = LockSeconds;
    FTries = LoginTries;
    Store("0", FStore.Read(FProfile.LastKey, ""));
    return TextLoginCaption;
}

void TLoginLock::Reset() {
    FLocked = false;
    FRemaining = LockSeconds;
    FTries = LoginTries;
    Store("0", FStore.Read(FProfile.LastKey, ""));
}

void TLoginLock::Suspend() {
    // A second call finds FLocked off and so keeps the first stored moment.
    if (!FLocked) return;
    Store(std::to_string(FRemaining), rtl::FormatDateTime(StampPattern, FNow()));
    FLocked = false;
}

void TLoginLock::Store(const std::string& wait, const std::string& last) {
    // The check spans both values, so all three keys are written together; changing one alone
    // would make StoredRemaining answer LockSeconds.
    std::string stored;
    if (!FStore.Encode(CheckText(wait, last), stored)) stored.clear();
    FStore.Write(FProfile.WaitKey, wait);
    FStore.Write(FProfile.LastKey, last);
    FStore.Write(FProfile.CheckKey, stored);
}

}  // namespace shellview::login
