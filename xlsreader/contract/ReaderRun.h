#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "xlsreader/contract/ExcelRecord.h"
#include "xlsreader/contract/ListFiles.h"

// The client's side of the batch reader, on which the import's launcher is built: the paths go
// to reader processes 1000 at a time through list files in a private run folder; the run waits on
// the reader's events, collects its batch files and failed lists, and ends a reader that goes idle
// or dies. The path such a reader was loading is failed and the rest handed to a new reader, so
// that every path ends either in a record or in the failed list with a reason.
namespace xlsreader {

struct TReaderRunOptions {
    // The reader program.
    std::filesystem::path Program;
    // The folder of the run's list files and output; empty: a new private folder, removed after.
    std::filesystem::path RunFolder;
    // The reader's log folder; empty: the run folder.
    std::filesystem::path LogFolder;
    bool RepairMode = false;
    // A reader that signals nothing for this long is ended.
    std::chrono::milliseconds IdleTimeout{200000};
    // Passed on to the reader; 0: the reader's own.
    uint32_t LoadBudgetMs = 0;
    uint32_t GroupSize = 0;
    // The number of the first list file ("Files" n ".txt").
    int FirstListNumber = 1;
    // An empty path list still starts one reader on an empty list file.
    bool RunEmptyList = false;
    // When given, what a reader leaves is handed over here as it is collected (each batch file,
    // each failed list, each path a hung or dead reader was on) instead of into the result.
    // Called on the thread of Read.
    std::function<void(std::vector<TMyExcel>&& records, std::vector<TFailedPath>&& failed)>
        OnOutput;
    // Polled while a reader runs; true ends the reader and leaves the paths not yet settled in
    // the result's Unread.
    std::function<bool()> StopRequested;
};

struct TReaderRunResult {
    std::vector<TMyExcel> Records;
    std::vector<TFailedPath> Failed;
    // Reader processes started, and those ended for going idle or that died.
    int Readers = 0;
    int ReadersEnded = 0;
    // Paths neither read nor failed because the run was stopped.
    std::vector<std::string> Unread;
};

class TReaderRun {
public:
    explicit TReaderRun(TReaderRunOptions options);

    // Reads `paths` to the end. `onProgress`, when given, is called once per progress signal of
    // a reader, on the calling thread. Never throws: a reader that cannot be started fails the
    // paths it was to read.
    TReaderRunResult Read(const std::vector<std::string>& paths,
                          const std::function<void()>& onProgress = {});

private:
    TReaderRunOptions FOptions;
};

}  // namespace xlsreader
