// A stand-in for the batch reader in the client's tests: it takes the reader's arguments, names
// each path in its loading file as the reader does, hangs on a path whose name holds "hang",
// dies on one whose name holds "crash", and otherwise keeps a one-sheet record whose A1 is the
// path; at its end it writes one batch and signals the end.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "winapi/NamedEvent.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

using namespace xlsreader;

int main(int argc, char** argv) {
    const auto args = ParseReaderArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!args) return 2;
    std::vector<std::string> paths;
    std::string error;
    if (!ReadListFile(args->ListPath, paths, error)) return 2;
    const auto folder = args->ListPath.parent_path() / OutputFolderName;
    std::filesystem::create_directories(folder);
    const std::string name = ListNameOf(args->ListPath);
    std::vector<TMyExcel> records;
    for (const auto& p : paths) {
        detail::WritePrivateFile(folder / (name + LoadingFileExtension), p + "\n", error);
        if (auto e = winapi::TNamedEvent::Open(EventProgress, args->RunId)) e->Set();
        if (p.find("hang") != std::string::npos) ::pause();
        if (p.find("crash") != std::string::npos) ::kill(::getpid(), SIGKILL);
        TMyExcel r;
        r.FileName = p;
        r.SheetCount = 1;
        r.SheetNames[0] = "S";
        r.Sheets.resize(1);
        r.Sheets[0].At(0, 0) = p;
        records.push_back(std::move(r));
    }
    WriteBatchFile(folder, name, 1, records, error);
    if (auto e = winapi::TNamedEvent::Open(EventDataRead, args->RunId)) e->Set();
    if (auto e = winapi::TNamedEvent::Open(EventFinishAll, args->RunId)) e->Set();
    return 0;
}
