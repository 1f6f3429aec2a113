#pragma once

// A program of the build run as a user runs it, on an installation of the test's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Text.h"

extern char** environ;

namespace testsupport {

struct TProgramRun {
    // The exit status; -1 when the program did not start or did not exit by itself.
    int Status = -1;
    // The output's lines that are not empty.
    std::vector<std::string> Lines;
    std::string Errors;
};

// Runs `program` with ULV_INSTALL_DIR = `install` and ULV_USER_DATA_DIR = `userData` (the rest of
// this process's environment kept) and waits for it; its output goes through files in `folder`.
inline TProgramRun RunOnInstallation(const std::filesystem::path& program,
                                     const std::filesystem::path& install,
                                     const std::filesystem::path& userData,
                                     const std::filesystem::path& folder) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("ULV_INSTALL_DIR=") || entry.starts_with("ULV_USER_DATA_DIR="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("ULV_INSTALL_DIR=" + install.string());
    env.push_back("ULV_USER_DATA_DIR=" + userData.string());
    std::vector<std::string> args{program.string()};
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> p;
        for (std::string& t : texts) p.push_back(t.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    const std::filesystem::path out = folder / "out.txt", err = folder / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    TProgramRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    auto readAll = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const std::string& line : rtl::Split(readAll(out), "\n"))
        if (!line.empty()) run.Lines.push_back(line);
    run.Errors = readAll(err);
    return run;
}

}  // namespace testsupport
