/*
 * Buffers log lines in memory and writes them to the file in blocks from a thread of its own.
 * Write appends to the current one of two buffers under FWriteLock; Flush swaps the buffers under
 * that lock and writes the full one without it, so writers don't wait for the disk. FFlushLock
 * lets one flush run at a time.
 */
#include "xlsreader/SfLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "rtl/Thread.h"

namespace xlsreader {

namespace {

constexpr auto FlushEvery = std::chrono::milliseconds(500);
constexpr auto SleepStep = std::chrono::milliseconds(200);
constexpr const char* LineEnd = "\r\n";

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is repeated; any other failure drops the rest.
void WriteAll(int fd, const std::string& bytes) {
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        put += size_t(n);
    }
}

}  // namespace

std::string TsfLog::Stamp(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        at.time_since_epoch()).count() % 1000;
    char text[64];
    // Before 1970 the remainder is negative: -250 is shown as 750.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %03d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  int(ms < 0 ? ms + 1000 : ms));
    return text;
}

TsfLog::TsfLog(const std::filesystem::path& file, TClock clock)
    : FFileName(file), FClock(std::move(clock)) {
    if (rtl::Trim(file.string()).empty()) throw rtl::EFileError("Log FileName not \"\"");
    if (!FClock) FClock = [] { return std::chrono::system_clock::now(); };
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is not renamed; the open below refuses
    // it.
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        uint64_t(st.st_size) > MaxFileBytes) {
        std::filesystem::path older = file;
        older += ".1";
        ::rename(file.c_str(), older.c_str());
    }
    FFile = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFile < 0)
        throw rtl::EFileError("无法打开日志文件" + file.string() + "：" + std::strerror(errno));
    for (auto& b : FBuffers) b.reserve(BufferBytes);
    // Started last, when the file and both buffers are ready for it.
    FThread = rtl::StartThread([this] { Run(); });
}

TsfLog::~TsfLog() {
    {
        std::lock_guard<std::mutex> lock(FStopLock);
        FStop = true;
    }
    FStopSignal.notify_all();
    FThread.join();
    ::close(FFile);
}

void TsfLog::Write(std::string_view text) {
    std::string line = Stamp(FClock());
    line += text;
    line += LineEnd;
    std::lock_guard<std::mutex> lock(FWriteLock);
    FBuffers[FCurrent] += line;
}

void TsfLog::Flush() {
    // Held until the taken buffer is cleared, so the buffer swapped in is always empty.
    std::lock_guard<std::mutex> flushing(FFlushLock);
    int taken;
    {
        std::lock_guard<std::mutex> lock(FWriteLock);
        if (FBuffers[FCurrent].empty()) return;
        // The other buffer, emptied by the last flush, takes the lines from now on.
        taken = FCurrent;
        FCurrent = 1 - FCurrent;
    }
    std::string& full = FBuffers[taken];
    // The block that would pass the limit is dropped whole: with 8388000 bytes written, 1000 more
    // exceed 8388608, so only the note goes out. FWritten counts this run's bytes, not what the
    // file held before.
    if (!FCapped && FWritten + full.size() > MaxFileBytes) {
        FCapped = true;
        const std::string note = Stamp(FClock()) + "日志已达上限，此后的内容不再写入" + LineEnd;
        WriteAll(FFile, note);
    }
    if (!FCapped) {
        WriteAll(FFile, full);
        FWritten += full.size();
    }
    full.clear();
}

void TsfLog::Run() {
    auto last = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(FStopLock);
    while (!FStop) {
        if (std::chrono::steady_clock::now() - last < FlushEvery) {
            // With 200 ms steps the 500 ms are usually noticed at about 600; a stop ends the wait
            // at once.
            FStopSignal.wait_for(lock, SleepStep, [this] { return FStop; });
            continue;
        }
        // Released during the write, so that the destructor can set FStop meanwhile.
        lock.unlock();
        Flush();
        last = std::chrono::steady_clock::now();
        lock.lock();
    }
    lock.unlock();
    // Writes the lines that came in after the last regular flush.
    Flush();
}

}  // namespace xlsreader
