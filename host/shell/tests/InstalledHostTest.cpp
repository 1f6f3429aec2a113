// An installation as the host lays it out, standing without the build: ulvhost of this build lays
// it out and shows its first window; then, with the build folder out of sight (an empty folder
// mounted over it in a mount namespace of the started program's own), the host started from the
// installation shows its first window and, once the installation holds a company, the gateway's
// C client runs a request through the installation's gateway. Every library of both processes
// comes from the installation or the system, and every program and library of the installation
// finds its neighbours through $ORIGIN inside the installation. Where the machine allows no mount
// namespace the build stays in sight and those checks stand alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <elf.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "winapi/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The entry plug-in's first window on an installation without a company: the registration.
constexpr const char* EntryWindows[] = {"TFrmRegisteCompany"};
// Only a start that hangs gets near this.
constexpr auto StartLimit = std::chrono::minutes(5);

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Under(const fs::path& path, const fs::path& folder) {
    const std::string p = path.lexically_normal().string(), f = folder.lexically_normal().string();
    return p == f || p.rfind(f + "/", 0) == 0;
}

// Whether a file is a 64-bit ELF file, and the entries of its RUNPATH and RPATH.
struct TElf {
    bool IsElf = false;
    std::vector<std::string> SearchPaths;
};

TElf ReadElf(const fs::path& file) {
    TElf elf;
    std::ifstream in(file, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return elf;
    elf.IsElf = true;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    in.read(reinterpret_cast<char*>(sections.data()),
            static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr)));
    const auto bytes = [&](const Elf64_Shdr& section) {
        std::string data(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        return data;
    };
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNAMIC || section.sh_link >= sections.size()) continue;
        const std::string dynamic = bytes(section);
        const std::string strings = bytes(sections[section.sh_link]);
        for (size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.size(); at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            std::memcpy(&entry, dynamic.data() + at, sizeof entry);
            if ((entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH) ||
                entry.d_un.d_val >= strings.size())
                continue;
            std::stringstream list(strings.c_str() + entry.d_un.d_val);
            for (std::string path; std::getline(list, path, ':');) elf.SearchPaths.push_back(path);
        }
    }
    return elf;
}

// A program started with its output into a file; with `hidden`, in a mount namespace of its own
// where `empty` lies over the build folder.
struct TSpawn {
    fs::path Program;
    std::vector<std::string> Args;
    std::vector<std::string> Environment;
    fs::path Output;
    bool Hidden = false;
    fs::path Empty;
};

// The build folder out of sight in this (child) process: async-signal-safe calls only.
bool HideTheBuild(const char* empty, const char* build) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(empty, build, nullptr, MS_BIND, nullptr) == 0;
}

constexpr int CannotHide = 126;

pid_t Start(const TSpawn& spawn) {
    const std::string program = spawn.Program.string(), output = spawn.Output.string();
    const std::string build = buildpaths::BuildDir().string(), empty = spawn.Empty.string();
    std::vector<std::string> args{program};
    args.insert(args.end(), spawn.Args.begin(), spawn.Args.end());
    std::vector<char*> argv, envp;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : spawn.Environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (spawn.Hidden && !HideTheBuild(empty.c_str(), build.c_str())) _exit(CannotHide);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Whether this machine lets a process hide the build (root, or a mount namespace allowed).
bool CanHideTheBuild(const fs::path& empty) {
    const std::string build = buildpaths::BuildDir().string(), folder = empty.string();
    const pid_t pid = fork();
    if (pid == 0) _exit(HideTheBuild(folder.c_str(), build.c_str()) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct THostRun {
    std::string EntryWindow;
    // The files of the libraries the host had mapped when its first window was painted.
    std::set<std::string> Mapped;
    std::string Output;
    std::string Failure;
};

std::set<std::string> MappedLibraries(pid_t pid) {
    std::set<std::string> libraries;
    std::istringstream maps(ReadAll("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return libraries;
}

class InstalledHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Temp = fs::canonical(winapi::NewTempFolder("installed-host"));
        Root = Temp / "install";
        Empty = Temp / "empty";
        fs::create_directories(Empty);
        fs::create_directories(Temp / "userdata");
        ASSERT_FALSE(Under(Temp, buildpaths::BuildDir())) << "the test's folder lies in the build";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Temp, ec);
    }

    // This process's environment for a started program: offscreen, the installation (an outside
    // program names none: the gateway finds it from its own place), its own user data folder, the
    // start marker; nothing that names the build.
    std::vector<std::string> Environment(const fs::path& marker, bool installDir = true) const {
        std::vector<std::string> environment;
        const char* replaced[] = {"ULV_INSTALL_DIR=", "ULV_USER_DATA_DIR=", "QT_QPA_PLATFORM=",
                                  "ULV_START_MARKER=", "ULV_BUILD_DIR=", "ULV_SOURCE_DIR=",
                                  "ASAN_OPTIONS=", "LD_LIBRARY_PATH="};
        for (char** e = environ; *e; ++e) {
            bool keep = true;
            for (const char* name : replaced) keep = keep && std::strncmp(*e, name, std::strlen(name)) != 0;
            if (keep) environment.emplace_back(*e);
        }
        if (installDir) environment.push_back("ULV_INSTALL_DIR=" + Root.string());
        environment.push_back("ULV_USER_DATA_DIR=" + (Temp / "userdata").string());
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("ULV_START_MARKER=" + marker.string());
        // What a process keeps at its end is no concern here.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        return environment;
    }

    // Starts `program` and waits for the entry plug-in's first window in its start marker; then
    // ends it.
    THostRun RunHost(const fs::path& program, bool hidden) {
        THostRun run;
        const fs::path marker = Temp / "marker", output = Temp / "host-output";
        fs::remove(marker);
        const pid_t pid = Start({program, {}, Environment(marker), output, hidden, Empty});
        if (pid <= 0) {
            run.Failure = "the host did not start";
            return run;
        }
        bool running = true;
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + StartLimit;
        while (running && run.EntryWindow.empty() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string painted = ReadAll(marker);
            for (const char* window : EntryWindows)
                if (painted.find(std::string(" ") + window + "\n") != std::string::npos)
                    run.EntryWindow = window;
            if (!run.EntryWindow.empty()) run.Mapped = MappedLibraries(pid);
            if (waitpid(pid, &status, WNOHANG) == pid) running = false;
        }
        if (running) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
        }
        run.Output = ReadAll(output);
        if (run.EntryWindow.empty())
            run.Failure = "no first window; status " + std::to_string(status) + ", painted: " +
                          ReadAll(marker) + ", output: " + run.Output.substr(0, 4000);
        return run;
    }

    fs::path Temp;
    fs::path Root;
    fs::path Empty;
};

TEST_F(InstalledHostTest, TheHostsInstallationStandsWithoutTheBuild) {
    // The files the build ships (what runs beside this test may add more later: left out).
    const fs::path shipped = buildpaths::BuildPath("install");
    std::vector<fs::path> shippedFiles;
    for (auto it = fs::recursive_directory_iterator(shipped); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "temp" || name == "log")) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && it->path() != shipped / "Common/Security.ini") {
            shippedFiles.push_back(fs::relative(it->path(), shipped));
        }
    }

    // The build's host lays out the installation as scripts/run does.
    const THostRun laid = RunHost(buildpaths::BuildPath(ULV_HOST_PROGRAM), false);
    ASSERT_TRUE(laid.Failure.empty()) << laid.Failure;

    // One installation, whichever program lays it: the host lays the gateway too, and each folder
    // of libraries holds the shared libraries they need.
    const fs::path root = fs::canonical(Root);
    const fs::path client = root / host::ClientEntry, earlier = root / host::EarlierLayoutEntry;
    for (const fs::path& file :
         {client / "libsvcloader.so", client / "libwinrendezvous.so", client / "libulvhostlib.so",
          client / "ulvhost", client / "libshellview.so", root / "Common/libwinrendezvous.so",
          earlier / "libadminview.so", earlier / "libulvhostlib.so",
          earlier / "libwinrendezvous.so"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;

    // Every file the build ships lies in it (scripts/run builds the host alone).
    EXPECT_FALSE(shippedFiles.empty());
    for (const fs::path& relative : shippedFiles)
        EXPECT_TRUE(fs::is_regular_file(root / relative)) << relative;

    // Every program and library of the installation searches only folders of the installation,
    // named from its own place.
    int elfFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const TElf elf = ReadElf(entry.path());
        if (!elf.IsElf) continue;
        ++elfFiles;
        for (const std::string& path : elf.SearchPaths) {
            SCOPED_TRACE(entry.path().string() + " searches " + path);
            ASSERT_EQ(path.rfind("$ORIGIN", 0), 0u);
            const fs::path folder = entry.path().parent_path().string() + path.substr(7);
            EXPECT_TRUE(Under(folder, root));
        }
    }
    EXPECT_GE(elfFiles, 20);

    const bool hidden = CanHideTheBuild(Empty);
    if (!hidden)
        std::cerr << "note: this machine allows no mount namespace here: the build stays in "
                     "sight, the libraries' places are checked alone\n";
    const fs::path build = buildpaths::BuildDir();
    // The gateway's C client, an outside program, from outside the build.
    const fs::path cClient = Temp / "gateway_c_client";
    fs::copy_file(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT), cClient);

    // The host started from the installation shows its first window.
    const THostRun installed = RunHost(client / "ulvhost", hidden);
    ASSERT_TRUE(installed.Failure.empty()) << installed.Failure;
    EXPECT_TRUE(installed.Mapped.count((client / "libshellview.so").string()))
        << "the entry plug-in is not loaded from the installation";
    EXPECT_TRUE(installed.Mapped.count((client / "libulvhostlib.so").string()));
    for (const std::string& library : installed.Mapped)
        EXPECT_FALSE(Under(library, build)) << library;
    EXPECT_NE(installed.Output.find("ulvhost: installation " + root.string() + ","),
              std::string::npos)
        << installed.Output;

    // The company the gateway's request is for, laid down as the report program does (with the
    // same core plug-ins, nothing more).
    host::TInstallChoice choice;
    choice.PluginFolder = host::ClientEntry;
    host::LayOutDefaultInstall(Root, host::BuiltPartsOfThisProgram(), choice);

    // The C client runs a request through the installation's gateway.
    const fs::path requests = Temp / "requests.txt", replies = Temp / "replies.txt";
    std::ofstream(requests) << "D "
                            << json{{"khdId", 1},
                                    {"nsrsbh", host::DefaultCompanyCode},
                                    {"sdyf", "202612"}}
                                   .dump()
                            << "\n";
    const pid_t pid = Start({cClient,
                             {(client / "libsvcloader.so").string(), requests.string(),
                              replies.string(), "keep"},
                             Environment(Temp / "unused-marker", false),
                             Temp / "client-output",
                             hidden,
                             Empty});
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << ": " << ReadAll(Temp / "client-output");
    std::istringstream lines(ReadAll(replies));
    std::vector<std::string> answers, loaded;
    for (std::string line; std::getline(lines, line);)
        (line.rfind("loaded ", 0) == 0 ? loaded : answers).push_back(line);
    ASSERT_EQ(answers.size(), 1u) << ReadAll(replies);
    ASSERT_EQ(answers[0].rfind("1 ", 0), 0u) << answers[0];
    const json reply = json::parse(answers[0].substr(2), nullptr, false);
    EXPECT_EQ(reply.value("data", json::object()).value("employeeList", json()), json::array())
        << reply;
    std::set<std::string> gatewayParts;
    for (const std::string& line : loaded) {
        const std::string library = line.substr(7);
        EXPECT_FALSE(Under(library, build)) << library;
        if (Under(library, root)) gatewayParts.insert(fs::path(library).filename().string());
    }
    for (const char* part : {"libsvcloader.so", "libwinrendezvous.so", "libsvclib.so",
                             "libpayeecore.so"})
        EXPECT_TRUE(gatewayParts.count(part)) << part << " not loaded from the installation";
}

}  // namespace
