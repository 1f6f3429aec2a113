// The lock's stored values come from a user configuration anyone can edit: any wait, moment
// and check are read without a fault, and a lock that resumes never exceeds five minutes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "viewlib/settings/LoginLock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Three values split at the first two newlines: wait, moment, check.
    const size_t a = text.find('\n');
    const size_t b = a == std::string::npos ? std::string::npos : text.find('\n', a + 1);
    const std::string wait = text.substr(0, a);
    const std::string last = a == std::string::npos ? "" : text.substr(a + 1, b - a - 1);
    const std::string check = b == std::string::npos ? "" : text.substr(b + 1);
    shellview::login::TLockStore store;
    store.Read = [&](std::string_view key, std::string_view def) -> std::string {
        if (key == shellview::login::LockWaitKey) return wait;
        if (key == shellview::login::LockLastKey) return last;
        if (key == shellview::login::LockCheckKey) return check;
        return std::string(def);
    };
    store.Write = [](std::string_view, std::string_view) {};
    store.Encode = [](std::string_view t, std::string& s) {
        s = "s:" + std::string(t);
        return true;
    };
    store.Decode = [](std::string_view s, std::string& t) {
        if (s.substr(0, 2) != "s:") return false;
        t = std::string(s.substr(2));
        return true;
    };
    shellview::login::TLoginLock lock(store, [] { return rtl::EncodeDate(2026, 3, 5) + 0.5; });
    if (lock.Resume() && (lock.Remaining() < 1 || lock.Remaining() > shellview::login::LockSeconds))
        std::abort();
    return 0;
}
