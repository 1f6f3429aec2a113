#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"

// The lock of the local login password: five wrong passwords block the login for 300 seconds,
// across restarts. The seconds still to wait and the moment the window closed during a lock are
// kept in the user configuration with a check under the installation's secret, so that editing
// them by hand does not lift the lock.
namespace shellview::login {

inline constexpr const char* LockSection = "PassWordWait";
inline constexpr const char* LockWaitKey = "LoginWaitSecond";
inline constexpr const char* LockLastKey = "LastWrongTime";
// The stored form (EncodeStoredText) of "<wait>|<last>".
inline constexpr const char* LockCheckKey = "LockCheck";
inline constexpr int LockSeconds = 300;
inline constexpr int LoginTries = 5;
inline constexpr const char* TextLoginLocked =
    "抱歉，您的登录密码已输错5次，系统登录将锁定，请5分钟后重试";
inline constexpr const char* TextLoginCaption = "登录";

// "密码错误！您还有" + tries + "次机会。"
std::string WrongPasswordText(int triesLeft);
// (remaining div 60) + "分" + (remaining mod 60) + "秒后重新登录"
std::string CountdownCaption(int remaining);

// The keys the lock keeps its values under and the texts it answers with; the login's by
// default. The declaration password's lock keeps its values per agent under keys of its own.
struct TLockProfile {
    std::string WaitKey = LockWaitKey;
    std::string LastKey = LockLastKey;
    std::string CheckKey = LockCheckKey;
    // Followed by the tries left and "次机会。".
    std::string WrongPrefix = "密码错误！您还有";
    std::string LockedText = TextLoginLocked;
};

// Where the lock keeps its values: the section LockSection of the user configuration and the
// platform manager's stored-text encoding.
struct TLockStore {
    std::function<std::string(std::string_view key, std::string_view def)> Read;
    std::function<void(std::string_view key, std::string_view value)> Write;
    std::function<bool(std::string_view text, std::string& stored)> Encode;
    std::function<bool(std::string_view stored, std::string& text)> Decode;
};

class TLoginLock {
public:
    TLoginLock(TLockStore store, std::function<rtl::TDateTime()> now,
               TLockProfile profile = {})
        : FStore(std::move(store)), FNow(std::move(now)), FProfile(std::move(profile)) {}

    // Reads the stored lock when the local password page shows. A stored lock whose check fails
    // counts as a full lock. True when the login is locked (the countdown runs).
    bool Resume();
    // A wrong password: one try less; after the last one the lock starts. The message to show.
    std::string WrongPassword();
    // One second of the countdown; the caption of the login button. When it reaches 0 the lock
    // ends ("登录"), the stored wait becomes 0 and the tries start again.
    std::string Tick();
    // The window closes (or the page is left) during the countdown: the remaining seconds and
    // the moment are stored, and the countdown stops. Nothing happens without a countdown.
    void Suspend();
    // The password was accepted: the tries start again and the stored wait becomes 0.
    void Reset();

    bool Locked() const { return FLocked; }
    int Remaining() const { return FRemaining; }
    int TriesLeft() const { return FTries; }

private:
    void Store(const std::string& wait, const std::string& last);
    // The stored seconds still to wait: the stored wait less the time passed since it was
    // stored; LockSeconds when the stored values fail their check.
    int StoredRemaining();

    TLockStore FStore;
    std::function<rtl::TDateTime()> FNow;
    TLockProfile FProfile;
    int FRemaining = LockSeconds;
    int FTries = LoginTries;
    bool FLocked = false;
};

}  // namespace shellview::login
