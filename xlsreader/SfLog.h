#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The batch reader's log: any thread appends a line to a buffer in memory under a short lock; the
// log's own thread writes the buffered lines to the file about every half second, in one block,
// and once more when the log is released. Lines are "YYYY-MM-DD hh:mm:ss zzz " and the text.
namespace xlsreader {

class TsfLog {
public:
    using TClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr size_t BufferBytes = 1 << 20;
    // A log file that has grown past this when it is opened is kept as "<name>.1" and begun anew;
    // a run that writes more than this keeps only a note that it stopped.
    static constexpr uint64_t MaxFileBytes = 8ull << 20;

    // Opens `file` (mode 0600), appending to what it holds, and starts the writing thread.
    // Throws rtl::EFileError when the name is blank ("Log FileName not \"\"") or the file cannot
    // be opened. `clock` gives the lines' time (the local time of day by default).
    explicit TsfLog(const std::filesystem::path& file, TClock clock = {});
    // Stops the thread, which writes what is still buffered, then closes the file.
    ~TsfLog();
    TsfLog(const TsfLog&) = delete;
    TsfLog& operator=(const TsfLog&) = delete;

    // Appends one line; never waits for the file.
    void Write(std::string_view text);
    // Writes what is buffered now (the thread does this on its own every ~500 ms).
    void Flush();

    // "YYYY-MM-DD hh:mm:ss zzz " of `at` in local time.
    static std::string Stamp(std::chrono::system_clock::time_point at);

private:
    void Run();

    std::filesystem::path FFileName;
    int FFile = -1;
    TClock FClock;
    std::mutex FWriteLock;
    std::string FBuffers[2];
    int FCurrent = 0;
    // Only the flushing side touches these.
    std::mutex FFlushLock;
    uint64_t FWritten = 0;
    bool FCapped = false;
    std::mutex FStopLock;
    std::condition_variable FStopSignal;
    bool FStop = false;
    std::thread FThread;
};

}  // namespace xlsreader
