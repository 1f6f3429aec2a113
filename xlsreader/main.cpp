// The batch reader program: no window; started by the import with a list file, it writes batch
// files and a failed list beside it and ends after its final step, or when its parent ends.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "rtl/FileSafety.h"
#include "xlsreader/ReadExcelHelp.h"
#include "xlsreader/SfLog.h"
#include "xlsreader/contract/ReaderContract.h"

int main(int argc, char** argv) {
    // A reader whose client is gone has no one to read for; one the client ends publishes what
    // it has settled first. SIGTERM is blocked in every thread and taken by the run's own
    // thread, whatever the parent left ignored or blocked (both are inherited).
    ::signal(SIGTERM, SIG_DFL);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) return 0;
    const auto args = xlsreader::ParseReaderArgs(words);
    if (!args) {
        std::fprintf(stderr, "xlsreader: 参数错误\n");
        return 2;
    }
    // The client may have ended before the signal was asked for: then no signal comes.
    if (args->ParentPid && ::getppid() != pid_t(args->ParentPid)) return 0;
    try {
        const std::filesystem::path folder =
            args->LogDir.empty() ? args->ListPath.parent_path() : args->LogDir;
        rtl::CreatePrivateFolders(folder);
        xlsreader::TsfLog log(folder / "xlsreader.log");
        std::string line;
        for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
        log.Write("命令行：" + line);
        try {
            xlsreader::TReaderHooks hooks;
            hooks.CatchTerm = true;
            xlsreader::TReadExcelHelp help(*args, log, std::move(hooks));
            return help.Run();
        } catch (const std::exception& e) {
            log.Write(args->ListPath.string() + e.what());
            return 1;
        }
    } catch (const std::exception& e) {
        // Without its log the reader does not run: the import sees it end without a signal.
        std::fprintf(stderr, "xlsreader: %s\n", e.what());
        return 1;
    }
}
