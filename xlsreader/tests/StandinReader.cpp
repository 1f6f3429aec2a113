// A stand-in for the batch reader in the client's tests: it takes the reader's arguments, names
// each path in its loading file as the reader does, hangs on a path whose name holds "hang",
// dies on one whose name holds "crash", exits early without its end signal on one holding
// "exit", lists one holding "fail" as unreadable, and otherwise keeps a one-sheet record whose A1
// is the path. It publishes a batch after every ten records and the rest at its end, then signals
// the end. Ended by SIGTERM while it hangs, it publishes what it kept first, as the reader does.
// With ULV_STANDIN_LOG set it appends "<list name> <path count>" to that file when it
// starts; with ULV_STANDIN_GATE set it waits on an empty list until that file exists.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "winapi/NamedEvent.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

using namespace xlsreader;

namespace {

constexpr size_t BatchEvery = 10;

void Signal(const char* event, const std::string& runId) {
    if (auto e = winapi::TNamedEvent::Open(event, runId)) e->Set();
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = ParseReaderArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!args) return 2;
    std::vector<std::string> paths;
    std::string error;
    if (!ReadListFile(args->ListPath, paths, error)) return 2;
    const auto folder = args->ListPath.parent_path() / OutputFolderName;
    std::filesystem::create_directories(folder);
    const std::string name = ListNameOf(args->ListPath);
    if (const char* log = std::getenv("ULV_STANDIN_LOG"))
        std::ofstream(log, std::ios::app) << name << ' ' << paths.size() << '\n';
    if (const char* gate = std::getenv("ULV_STANDIN_GATE"); gate && paths.empty())
        while (!std::filesystem::exists(gate))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<TMyExcel> records;
    int batch = 0, failList = 0;
    auto publish = [&] {
        if (records.empty()) return;
        WriteBatchFile(folder, name, ++batch, records, error);
        records.clear();
        Signal(EventDataRead, args->RunId);
    };
    for (const auto& p : paths) {
        detail::WritePrivateFile(folder / (name + LoadingFileExtension), p + "\n", error);
        Signal(EventProgress, args->RunId);
        if (p.find("hang") != std::string::npos) {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &term, nullptr);
            int got = 0;
            ::sigwait(&term, &got);
            publish();
            return ExitTerminated;
        }
        if (p.find("crash") != std::string::npos) ::kill(::getpid(), SIGKILL);
        if (p.find("exit") != std::string::npos) {
            publish();
            return 0;
        }
        if (p.find("fail") != std::string::npos) {
            WriteFailList(folder, name + "_" + FailListName(++failList), {{p, ReasonLoadFailed}},
                          error);
            Signal(EventDataRead, args->RunId);
            continue;
        }
        TMyExcel r;
        r.FileName = p;
        r.SheetCount = 1;
        r.SheetNames[0] = "S";
        r.Sheets.resize(1);
        r.Sheets[0].At(0, 0) = p;
        records.push_back(std::move(r));
        if (records.size() >= BatchEvery) publish();
    }
    publish();
    Signal(EventFinishAll, args->RunId);
    return 0;
}
