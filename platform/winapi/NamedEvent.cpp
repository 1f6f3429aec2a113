#include "winapi/NamedEvent.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace winapi {

namespace {

// Set once the creator has initialised the object. Its value marks creators that hold the lock,
// so that an object of a build that did not is never taken for a dead one.
constexpr uint32_t ReadyMark = 0x55564E4C;

bool PlainName(std::string_view s, size_t max) {
    if (s.empty() || s.size() > max) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

timespec Deadline(std::chrono::milliseconds timeout) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = timeout.count() < 0 ? 0 : timeout.count();
    long long ns = now.tv_nsec + (ms % 1000) * 1000000LL;
    timespec at{};
    at.tv_sec = now.tv_sec + time_t(ms / 1000) + time_t(ns / 1000000000LL);
    at.tv_nsec = long(ns % 1000000000LL);
    return at;
}

}  // namespace

struct TNamedEvent::TShared {
    std::atomic<uint32_t> Ready;
    pthread_mutex_t Mutex;
    pthread_cond_t Cond;
    int Signalled;
};

namespace {

// A robust mutex: a process that dies holding it leaves it usable by the other side.
void Lock(pthread_mutex_t* m) {
    if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

}  // namespace

bool TNamedEvent::ValidRunId(std::string_view runId) { return PlainName(runId, 32); }

namespace {

std::string UserPrefix() { return "ulv-" + std::to_string(::getuid()) + "-"; }

}  // namespace

std::string TNamedEvent::ObjectName(std::string_view name, std::string_view runId) {
    if (!PlainName(name, 64) || !ValidRunId(runId)) return {};
    return "/" + UserPrefix() + std::string(runId) + "-" + std::string(name);
}

TNamedEvent::TNamedEvent(TShared* shared, std::string objectName, bool owner, int lockFd)
    : FShared(shared), FObjectName(std::move(objectName)), FOwner(owner), FLockFd(lockFd) {}

TNamedEvent::~TNamedEvent() {
    ::munmap(FShared, sizeof(TShared));
    if (FOwner) ::shm_unlink(FObjectName.c_str());
    if (FLockFd >= 0) ::close(FLockFd);
}

int TNamedEvent::RemoveDeadEvents() {
    // The objects live as files of /dev/shm; their names are "ulv-<uid>-<run>-<event>".
    DIR* dir = ::opendir("/dev/shm");
    if (dir == nullptr) return 0;
    const std::string prefix = UserPrefix();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        const std::string object = "/" + name;
        const int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
        if (fd < 0) continue;
        struct stat st {};
        uint32_t ready = 0;
        // A creator locks before it marks the object ready and keeps the lock until it goes:
        // a ready object whose lock is free has lost its creator. One not ready yet is being made.
        const bool dead = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() &&
                          st.st_size == off_t(sizeof(TShared)) &&
                          ::pread(fd, &ready, sizeof ready, 0) == ssize_t(sizeof ready) &&
                          ready == ReadyMark && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (dead && ::shm_unlink(object.c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

std::unique_ptr<TNamedEvent> TNamedEvent::Create(std::string_view name, std::string_view runId) {
    const std::string object = ObjectName(name, runId);
    if (object.empty()) return nullptr;
    RemoveDeadEvents();
    ::shm_unlink(object.c_str());
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, sizeof(TShared)) == 0)
        memory = ::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        ::shm_unlink(object.c_str());
        return nullptr;
    }
    auto* shared = static_cast<TShared*>(memory);
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&shared->Mutex, &ma);
    pthread_mutexattr_destroy(&ma);
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&shared->Cond, &ca);
    pthread_condattr_destroy(&ca);
    shared->Signalled = 0;
    shared->Ready.store(ReadyMark, std::memory_order_release);
    return std::unique_ptr<TNamedEvent>(new TNamedEvent(shared, object, true, fd));
}

std::unique_ptr<TNamedEvent> TNamedEvent::Open(std::string_view name, std::string_view runId) {
    const std::string object = ObjectName(name, runId);
    if (object.empty()) return nullptr;
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* memory = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0 &&
        st.st_size == off_t(sizeof(TShared)))
        memory = ::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* shared = static_cast<TShared*>(memory);
    if (shared->Ready.load(std::memory_order_acquire) != ReadyMark) {
        ::munmap(memory, sizeof(TShared));
        return nullptr;
    }
    return std::unique_ptr<TNamedEvent>(new TNamedEvent(shared, object, false, -1));
}

void TNamedEvent::Set() {
    Lock(&FShared->Mutex);
    FShared->Signalled = 1;
    pthread_cond_broadcast(&FShared->Cond);
    pthread_mutex_unlock(&FShared->Mutex);
}

void TNamedEvent::Reset() {
    Lock(&FShared->Mutex);
    FShared->Signalled = 0;
    pthread_mutex_unlock(&FShared->Mutex);
}

bool TNamedEvent::IsSet() const {
    Lock(&FShared->Mutex);
    const bool set = FShared->Signalled != 0;
    pthread_mutex_unlock(&FShared->Mutex);
    return set;
}

bool TNamedEvent::Wait(std::chrono::milliseconds timeout) {
    const timespec at = Deadline(timeout);
    Lock(&FShared->Mutex);
    while (FShared->Signalled == 0) {
        const int rc = pthread_cond_timedwait(&FShared->Cond, &FShared->Mutex, &at);
        if (rc == EOWNERDEAD) pthread_mutex_consistent(&FShared->Mutex);
        if (rc == ETIMEDOUT) break;
    }
    const bool set = FShared->Signalled != 0;
    pthread_mutex_unlock(&FShared->Mutex);
    return set;
}

}  // namespace winapi
