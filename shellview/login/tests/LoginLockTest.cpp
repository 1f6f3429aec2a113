/*
 * Runs TLoginLock through wrong passwords, ticks, suspends and resumes without waiting in real
 * time. Locks from the same test share one map and one clock, so making a second lock stands for
 * opening the window again. Tick moves the countdown without the clock, while Resume works from
 * the stored wait, the stored moment and the clock. Tests therefore call Tick for an open window
 * and move the clock for a closed one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rtl/DateTime.h"
#include "viewlib/settings/LoginLock.h"

// The local password's lock on an injected clock over a user configuration in memory.
namespace shellview::login {
namespace {

class LoginLockTest : public ::testing::Test {
protected:
    TLockStore Store() {
        TLockStore store;
        store.Read = [this](std::string_view key, std::string_view def) {
            auto it = Values.find(std::string(key));
            return it == Values.end() ? std::string(def) : it->second;
        };
        store.Write = [this](std::string_view key, std::string_view value) {
            Values[std::string(key)] = std::string(value);
        };
        // The seven-character prefix is what Decode checks and strips. A stored "xx" lacks it and
        // fails to decode, which gives the damaged check in EditedStoredValuesLock.
        store.Encode = [](std::string_view text, std::string& stored) {
            stored = "sealed:" + std::string(text);
            return true;
        };
        store.Decode = [](std::string_view stored, std::string& text) {
            if (stored.substr(0, 7) != "sealed:") return false;
            text = std::string(stored.substr(7));
            return true;
        };
        return store;
    }
    TLoginLock Make() {
        return TLoginLock(Store(), [this] { return Now; });
    }
    // TDateTime counts in days, so seconds are divided by 86400; a negative count sets the clock
    // back.
    void Pass(int seconds) { Now += seconds / 86400.0; }
    // Five wrong passwords; the messages shown.
    std::vector<std::string> FiveWrong(TLoginLock& lock) {
        std::vector<std::string> shown;
        for (int i = 0; i < LoginTries; ++i) shown.push_back(lock.WrongPassword());
        return shown;
    }

    std::map<std::string, std::string> Values;
    rtl::TDateTime Now = rtl::EncodeDateTime(2026, 3, 5, 9, 30, 0);
};

TEST_F(LoginLockTest, FiveWrongPasswordsLockForFiveMinutes) {
    TLoginLock lock = Make();
    EXPECT_FALSE(lock.Resume());
    EXPECT_EQ(FiveWrong(lock),
              (std::vector<std::string>{"密码错误！您还有4次机会。", "密码错误！您还有3次机会。",
                                        "密码错误！您还有2次机会。", "密码错误！您还有1次机会。",
                                        TextLoginLocked}));
    EXPECT_TRUE(lock.Locked());
    EXPECT_EQ(lock.Remaining(), 300);
    EXPECT_EQ(lock.Tick(), "4分59秒后重新登录");
    // The first Tick left 299; 238 more leave 61, and the next shows 60 as one minute flat. After
    // 59 further ticks one second remains, so the lock must still hold until the 300th.
    for (int i = 0; i < 238; ++i) lock.Tick();
    EXPECT_EQ(lock.Tick(), "1分0秒后重新登录");
    for (int i = 0; i < 59; ++i) {
        lock.Tick();
        EXPECT_TRUE(lock.Locked());
    }
    EXPECT_EQ(lock.Tick(), "登录");
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(lock.TriesLeft(), 5);
    // This zero comes from the lock itself and does not lock again, unlike the zero put in by hand
    // in EditedStoredValuesLock.
    EXPECT_EQ(Values[LockWaitKey], "0");
    // The ended lock stays ended at the next showing.
    EXPECT_FALSE(Make().Resume());
}

TEST_F(LoginLockTest, ClosingDuringTheLockResumesWithWhatRemains) {
    TLoginLock lock = Make();
    FiveWrong(lock);
    lock.Suspend();
    EXPECT_EQ(Values[LockWaitKey], "300");
    EXPECT_EQ(Values[LockLastKey], "2026-03-05 09:30:00");

    // What remains is 300 less the seconds since closing: 299 later leaves 1, and 300 later leaves
    // no lock. Without a lock Remaining reads the full 300, so it has meaning only together with
    // Resume's answer.
    struct TCase {
        const char* Name;
        int Later;
        bool Locked;
        int Remaining;
    } cases[] = {
        {"at once", 0, true, 300},           {"100 seconds later", 100, true, 200},
        {"299 seconds later", 299, true, 1}, {"300 seconds later", 300, false, 300},
        {"a day later", 86400, false, 300},  {"the clock set back", -60, false, 300},
    };
    // Each case counts from this moment; otherwise the offsets would add up.
    const rtl::TDateTime closed = Now;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Now = closed;
        Pass(c.Later);
        TLoginLock reopened = Make();
        EXPECT_EQ(reopened.Resume(), c.Locked);
        EXPECT_EQ(reopened.Remaining(), c.Remaining);
        EXPECT_EQ(reopened.TriesLeft(), 5);
    }
}

TEST_F(LoginLockTest, TriesAreCountedPerWindow) {
    TLoginLock lock = Make();
    lock.WrongPassword();
    lock.WrongPassword();
    lock.WrongPassword();
    lock.Suspend();  // no countdown: nothing stored
    EXPECT_TRUE(Values.empty());
    TLoginLock reopened = Make();
    EXPECT_FALSE(reopened.Resume());
    // Had the three earlier mistakes carried over, this fourth one would leave one try, not four.
    EXPECT_EQ(reopened.WrongPassword(), "密码错误！您还有4次机会。");
}

TEST_F(LoginLockTest, EditedStoredValuesLock) {
    TLoginLock lock = Make();
    FiveWrong(lock);
    for (int i = 0; i < 250; ++i) lock.Tick();
    lock.Suspend();
    ASSERT_EQ(Values[LockWaitKey], "50");
    const auto stored = Values;

    // Each edit breaks the agreement between wait, moment and check, and the answer is a full 300
    // seconds rather than the 50 that were left.
    struct TCase {
        const char* Name;
        const char* Key;
        std::string Value;
        bool Erase;
    } cases[] = {
        {"wait lowered", LockWaitKey, "1", false},
        {"wait set to 0", LockWaitKey, "0", false},
        {"moment moved back", LockLastKey, "2020-01-01 00:00:00", false},
        {"check removed", LockCheckKey, "", true},
        {"check damaged", LockCheckKey, "xx", false},
        {"wait removed", LockWaitKey, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting again from the untouched copy keeps each case to a single edit.
        Values = stored;
        if (c.Erase)
            Values.erase(c.Key);
        else
            Values[c.Key] = c.Value;
        TLoginLock reopened = Make();
        EXPECT_TRUE(reopened.Resume());
        EXPECT_EQ(reopened.Remaining(), 300);
    }
    // Untouched, it resumes at what remained.
    Values = stored;
    // The clock has not moved since Suspend, so all 50 seconds are still due.
    TLoginLock reopened = Make();
    EXPECT_TRUE(reopened.Resume());
    EXPECT_EQ(reopened.Remaining(), 50);
}

TEST(LoginLockTextTest, Captions) {
    EXPECT_EQ(CountdownCaption(300), "5分0秒后重新登录");
    EXPECT_EQ(CountdownCaption(61), "1分1秒后重新登录");
    EXPECT_EQ(CountdownCaption(9), "0分9秒后重新登录");
    EXPECT_EQ(WrongPasswordText(1), "密码错误！您还有1次机会。");
}

}  // namespace
}  // namespace shellview::login
