/*
 * Sends paths to reader processes and sorts what comes back into records, failures and unread
 * paths. Read first fails the paths no list file can carry, then loops: it takes a chunk off the
 * front of the pending paths, writes it as a list, starts a child on it and waits on the run's
 * events. Collect empties the output folder through a sink that marks paths of the chunk as
 * settled before passing the output on. How the child ended then decides whether the unsettled
 * paths are failed, left unread or put back for the next child, so the last Collect has to come
 * before that decision.
 */
#include "xlsreader/contract/ReaderRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "rtl/FileSafety.h"
#include "winapi/NamedEvent.h"
#include "winapi/TempDir.h"
#include "winapi/TrackedChild.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {

namespace fs = std::filesystem;

namespace {

// The longest single wait in the loop of Read: an exit, a stop request or an idle reader is
// noticed about this soon even when no signal comes.
constexpr auto Slice = std::chrono::milliseconds(100);
// How long a reader that signalled its end may take to exit by itself.
constexpr auto ExitGrace = std::chrono::seconds(10);

// Sixteen hex digits carry 64 random bits, so that two runs at the same time do not meet under the
// same event names.
std::string NewRunId() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) id += digits[random() % 16];
    return id;
}

// What one reader left in its output folder, one batch file or failed list at a time.
using TSink = std::function<void(std::vector<TMyExcel>&&, std::vector<TFailedPath>&&)>;

// Takes every published batch and failed list out of `folder`.
void Collect(const fs::path& folder, const TSink& sink) {
    // With an error code given, a folder that cannot be opened yields an empty range, and nothing
    // is collected.
    std::error_code ec;
    std::vector<fs::path> batches, lists;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Only the two published extensions are taken: a batch still under its work name is passed
        // over and found by a later call once it has its final name.
        const auto ext = entry.path().extension().string();
        if (ext == BatchExtension) batches.push_back(entry.path());
        else if (ext == FailListExtension) lists.push_back(entry.path());
    }
    // Batches in the order the reader numbered them.
    auto number = [](const fs::path& p) {
        // Compared as numbers, "Files1_10" comes after "Files1_9"; sorted as text it would come
        // before. A name without an underscore counts as 0.
        const std::string stem = p.stem().string();
        const size_t at = stem.rfind('_');
        return at == std::string::npos ? 0L : std::strtol(stem.c_str() + at + 1, nullptr, 10);
    };
    std::sort(batches.begin(), batches.end(),
              [&](const fs::path& a, const fs::path& b) { return number(a) < number(b); });
    for (const auto& b : batches) {
        std::vector<TMyExcel> records;
        std::string error;
        // A damaged batch is dropped: its paths are found missing and read again.
        const bool read = ReadBatchFile(b, records, error);
        // Removed whether or not it could be read, since Collect runs several times over the same
        // folder and would otherwise hand out the same records again.
        fs::remove(b, ec);
        if (read && !records.empty()) sink(std::move(records), {});
    }
    for (const auto& l : lists) {
        std::vector<TFailedPath> failed;
        std::string error;
        const bool read = ReadFailList(l, failed, error);
        fs::remove(l, ec);
        if (read && !failed.empty()) sink({}, std::move(failed));
    }
}

std::string ReadLoading(const fs::path& file) {
    // The bound is one byte above the longest path, for the line end after it. A file that cannot
    // be read gives an empty text, which the caller takes as no path to blame.
    std::string text, error;
    if (!detail::ReadBoundedFile(file, MaxPathBytes + 1, text, error)) return {};
    return text.substr(0, text.find('\n'));
}

}  // namespace

TReaderRun::TReaderRun(TReaderRunOptions options) : FOptions(std::move(options)) {}

TReaderRunResult TReaderRun::Read(const std::vector<std::string>& paths,
                                  const std::function<void()>& onProgress) {
    TReaderRunResult result;
    // Everything a reader settles goes out here: to the caller's hook or into the result.
    auto output = [&](std::vector<TMyExcel>&& records, std::vector<TFailedPath>&& failed) {
        // With a hook set, Records and Failed of the result stay empty; the counts and Unread are
        // filled either way.
        if (FOptions.OnOutput) {
            FOptions.OnOutput(std::move(records), std::move(failed));
            return;
        }
        for (auto& r : records) result.Records.push_back(std::move(r));
        for (auto& f : failed) result.Failed.push_back(std::move(f));
    };
    std::vector<std::string> pending;
    std::vector<TFailedPath> unlistable;
    for (const auto& p : paths) {
        // The list holds one path a line, so a path with a line break in it would reach the reader
        // as two. Such paths fail here, before a list is written.
        if (const char* why = UnlistableReason(p)) unlistable.push_back({p, why});
        else pending.push_back(p);
    }
    if (!unlistable.empty()) output({}, std::move(unlistable));
    // True only when the caller gave no paths at all; a call whose paths were all unlistable
    // starts no reader.
    bool runEmpty = FOptions.RunEmptyList && paths.empty();
    if (pending.empty() && !runEmpty) return result;

    fs::path folder = FOptions.RunFolder;
    std::unique_ptr<winapi::TRemoveGuard> guard;
    std::error_code ec;
    try {
        if (folder.empty()) {
            folder = winapi::NewTempFolder("ulvread");
            // The guard lives until Read returns, whichever way that is. A folder named by the
            // caller gets no guard and stays.
            guard = std::make_unique<winapi::TRemoveGuard>(folder);
        } else {
            rtl::CreatePrivateFolders(folder);
        }
    } catch (const std::exception& e) {
        std::vector<TFailedPath> failed;
        // Without a run folder no list can be written, so each pending path fails with the text of
        // the exception.
        for (const auto& p : pending) failed.push_back({p, std::string("无法读取：") + e.what()});
        output({}, std::move(failed));
        return result;
    }
    const fs::path outputFolder = folder / OutputFolderName;
    const std::string runId = NewRunId();
    auto progress = winapi::TNamedEvent::Create(EventProgress, runId);
    auto dataRead = winapi::TNamedEvent::Create(EventDataRead, runId);
    auto finish = winapi::TNamedEvent::Create(EventFinishAll, runId);
    auto stopRequested = [&] { return FOptions.StopRequested && FOptions.StopRequested(); };

    // The number is raised just before use: a first number of 1 gives "Files1.txt", and the next
    // round, be it new paths or handed back ones, gets "Files2.txt".
    int listNumber = FOptions.FirstListNumber - 1;
    while (!pending.empty() || runEmpty) {
        // Cleared at once, so that an empty path list gets one round and not an endless row of
        // them.
        runEmpty = false;
        if (stopRequested()) {
            result.Unread.insert(result.Unread.end(), pending.begin(), pending.end());
            break;
        }
        // 2500 paths go out as 1000, 1000 and 500 when no reader hands any back; the round for an
        // empty list takes 0.
        const size_t take = std::min<size_t>(pending.size(), MaxListLines);
        std::vector<std::string> chunk(pending.begin(), pending.begin() + long(take));
        pending.erase(pending.begin(), pending.begin() + long(take));

        const fs::path list = folder / ListFileName(++listNumber);
        std::string error;
        fs::create_directories(outputFolder, ec);
        TReaderArgs args;
        args.ListPath = list;
        args.RepairMode = FOptions.RepairMode;
        // The reader gets the id only when all three events exist. Without it the reader signals
        // nothing, and the loop below ends by the child's exit, a stop request or the idle limit.
        args.RunId = progress && dataRead && finish ? runId : "";
        args.LogDir = FOptions.LogFolder.empty() ? folder : FOptions.LogFolder;
        args.LoadBudgetMs = FOptions.LoadBudgetMs;
        args.GroupSize = FOptions.GroupSize;
        args.ParentPid = uint32_t(::getpid());
        // The reader's own limit lies 60 seconds above this side's, 260 against the default 200,
        // so that the client acts first and can still hand on the rest. The floor of 1 keeps a
        // negative timeout from wrapping round in the unsigned value.
        args.IdleSeconds = uint32_t(std::max<int64_t>(
            1, std::chrono::duration_cast<std::chrono::seconds>(FOptions.IdleTimeout).count() + 60));
        winapi::TTrackedChild child;
        if (!WriteListFile(list, chunk, error) || !child.Start(FOptions.Program, BuildReaderArgs(args))) {
            // An error text comes from writing the list; when there is none, the start of the
            // program is what failed. Only this chunk fails, and the loop goes on with the next.
            const std::string reason = error.empty() ? "无法启动读取程序" : error;
            std::vector<TFailedPath> failed;
            for (const auto& p : chunk) failed.push_back({p, reason});
            output({}, std::move(failed));
            continue;
        }
        ++result.Readers;
        if (progress) progress->Reset();
        if (finish) finish->Reset();
        if (dataRead) dataRead->Reset();

        // Which of the chunk's paths came back: records carry the path cut to its bound, so a
        // record settles the first unsettled path of that cut name.
        std::vector<bool> settled(chunk.size(), false);
        // Paths given twice, or alike up to the cut, share one key. Equal keys keep their order of
        // insertion, so two records of that name settle two entries, the earlier one first.
        std::multimap<std::string, size_t> byName;
        for (size_t i = 0; i < chunk.size(); ++i) byName.emplace(CutUtf8(chunk[i], MaxFileNameBytes), i);
        auto settle = [&](const std::string& name) {
            auto [from, to] = byName.equal_range(name);
            for (auto it = from; it != to; ++it)
                if (!settled[it->second]) {
                    settled[it->second] = true;
                    return;
                }
        };
        const TSink settleAndOutput = [&](std::vector<TMyExcel>&& records, std::vector<TFailedPath>&& failed) {
            for (const auto& r : records) settle(r.FileName);
            // A failed list carries the whole path, so it is compared uncut. One entry settles one
            // place in the chunk, and a path given twice needs two.
            for (const auto& f : failed)
                for (size_t i = 0; i < chunk.size(); ++i)
                    if (!settled[i] && chunk[i] == f.Path) {
                        settled[i] = true;
                        break;
                    }
            // The settling above reads the names, so it has to come before the move.
            output(std::move(records), std::move(failed));
        };

        bool finished = false, hung = false, stopped = false;
        auto lastActivity = std::chrono::steady_clock::now();
        for (;;) {
            if (progress && progress->Wait(Slice)) {
                progress->Reset();
                lastActivity = std::chrono::steady_clock::now();
                if (onProgress) onProgress();
            } else if (!progress) {
                // Without a progress event this wait paces the loop, which would otherwise spin.
                child.WaitExit(Slice);
            }
            if (dataRead && dataRead->IsSet()) {
                // Reset before collecting: a batch published while Collect runs sets the event
                // again and is picked up in the next pass.
                dataRead->Reset();
                lastActivity = std::chrono::steady_clock::now();
                Collect(outputFolder, settleAndOutput);
            }
            // Looked at before the exit check below, so that a reader that has signalled its end
            // and is already gone counts as finished.
            if (finish && finish->IsSet()) {
                finish->Reset();
                finished = true;
                if (!child.WaitExit(ExitGrace)) child.Stop();
                break;
            }
            if (child.WaitExit(std::chrono::milliseconds(0))) break;
            if (stopRequested()) {
                stopped = true;
                child.Stop();
                break;
            }
            // Both a progress step and a published file restart this clock, so a long list is no
            // reason to end a reader that keeps signalling.
            if (std::chrono::steady_clock::now() - lastActivity > FOptions.IdleTimeout) {
                hung = true;
                child.Stop();
                break;
            }
        }
        // Takes what was published after the last signal. It must run once the child has ended and
        // before the settled marks are read, or paths already dealt with would be read again or
        // failed.
        Collect(outputFolder, settleAndOutput);
        // For "Files3.txt" this is "Files3.loading". It is read before the removal below, and
        // after the child has ended, when its text no longer changes.
        const std::string loading =
            ReadLoading(outputFolder / (ListNameOf(list) + LoadingFileExtension));
        fs::remove(outputFolder / (ListNameOf(list) + LoadingFileExtension), ec);
        fs::remove(list, ec);

        if (stopped) {
            ++result.ReadersEnded;
            // A stop blames nobody: even the path being loaded goes to Unread, followed by the
            // paths no reader was given.
            for (size_t i = 0; i < chunk.size(); ++i)
                if (!settled[i]) result.Unread.push_back(chunk[i]);
            result.Unread.insert(result.Unread.end(), pending.begin(), pending.end());
            break;
        }
        std::vector<TFailedPath> lost;
        std::vector<std::string> rest;
        // A reader ended by a signal does not pass WIFEXITED, even if it had announced its end;
        // its open paths take the way further down.
        if (finished && !hung && WIFEXITED(child.LastStatus())) {
            // A reader that ended in order has dealt with every path; one it lost is failed,
            // with the reason its exit code gives.
            const int code = WEXITSTATUS(child.LastStatus());
            for (size_t i = 0; i < chunk.size(); ++i)
                if (!settled[i]) lost.push_back({chunk[i], ExitReason(code)});
            if (!lost.empty()) output({}, std::move(lost));
            continue;
        }
        ++result.ReadersEnded;
        bool blamed = false;
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (settled[i]) continue;
            // Say the chunk is a, b, c, d, with a settled and b being loaded: b fails, c and d go
            // to the rest. The flag lets one entry take the blame, so a second b in the chunk
            // would be handed on.
            if (!blamed && !loading.empty() && chunk[i] == loading) {
                blamed = true;
                lost.push_back({chunk[i], hung ? ReasonReaderHung : ReasonReaderCrashed});
            } else {
                rest.push_back(chunk[i]);
            }
        }
        // A reader that died naming no path and settling none would die again on the same list:
        // its paths fail. One that got somewhere hands the rest to the next reader.
        const bool progressed =
            std::find(settled.begin(), settled.end(), true) != settled.end();
        // This keeps the outer loop finite: a round that hands paths back has blamed or settled at
        // least one, so fewer come back than went out.
        if (!blamed && !progressed) {
            for (const auto& p : rest)
                lost.push_back({p, hung ? ReasonReaderHung : ReasonReaderCrashed});
            rest.clear();
        }
        if (!lost.empty()) output({}, std::move(lost));
        // Put in front to keep the caller's order. The next list is filled up from behind: 400
        // handed back with 1500 waiting make a list of those 400 and 600 new ones.
        pending.insert(pending.begin(), rest.begin(), rest.end());
    }
    return result;
}

}  // namespace xlsreader
