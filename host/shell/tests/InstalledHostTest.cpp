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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "winapi/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The entry plug-in's first window: the registration on an installation without a company, the
// welcome on one with the report program's company.
constexpr const char* EntryWindows[] = {"TFrmRegisteCompany", "frmDudiWelcome"};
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
    std::vector<std::string> Environment(const fs::path& marker, bool installDir = true,
                                         const fs::path& root = {}) const {
        std::vector<std::string> environment;
        const char* replaced[] = {"ULV_INSTALL_DIR=", "ULV_USER_DATA_DIR=", "QT_QPA_PLATFORM=",
                                  "ULV_START_MARKER=", "ULV_BUILD_DIR=", "ULV_SOURCE_DIR=",
                                  "ASAN_OPTIONS=", "LD_LIBRARY_PATH="};
        for (char** e = environ; *e; ++e) {
            bool keep = true;
            for (const char* name : replaced) keep = keep && std::strncmp(*e, name, std::strlen(name)) != 0;
            if (keep) environment.emplace_back(*e);
        }
        if (installDir)
            environment.push_back("ULV_INSTALL_DIR=" + (root.empty() ? Root : root).string());
        environment.push_back("ULV_USER_DATA_DIR=" + (Temp / "userdata").string());
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back("ULV_START_MARKER=" + marker.string());
        // What a process keeps at its end is no concern here.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        return environment;
    }

    // Starts `program` on `root` (Root when empty) and waits for the entry plug-in's first window
    // in its start marker; then ends it.
    THostRun RunHost(const fs::path& program, bool hidden, const fs::path& root = {}) {
        THostRun run;
        const fs::path marker = Temp / "marker", output = Temp / "host-output";
        fs::remove(marker);
        const pid_t pid = Start({program, {}, Environment(marker, true, root), output, hidden, Empty});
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
            // A message box before the first window is a start that failed.
            if (run.EntryWindow.empty() && painted.find(" QMessageBox\n") != std::string::npos)
                break;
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

    // Waits for `pid` at most StartLimit, then ends it; its exit status, or -1.
    static int Finish(pid_t pid) {
        if (pid <= 0) return -1;
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + StartLimit;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    // The report program of this build on `root`: it lays the installation out (again) and logs
    // its company in. Its exit status; its output in `output`.
    int RunReport(const fs::path& root, std::string& output) {
        const fs::path file = Temp / "report-output";
        const int status = Finish(Start({buildpaths::BuildPath(ULV_CLIENT_PROGRAM), {},
                                         Environment(Temp / "unused-marker", true, root), file,
                                         false, Empty}));
        output = ReadAll(file);
        return status;
    }

    // The gateway's C client, from outside the build, runs `requests` through the gateway of
    // `root`: the replies' lines ("1 <reply>" or "0 <reply>") and the files of the libraries it
    // loaded.
    struct TGatewayRun {
        int Status = -1;
        std::vector<std::string> Answers;
        std::vector<std::string> Loaded;
        std::string Output;
    };
    TGatewayRun RunGateway(const fs::path& root, const std::vector<json>& requests, bool hidden) {
        const fs::path cClient = Temp / "gateway_c_client";
        if (!fs::exists(cClient)) fs::copy_file(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT), cClient);
        const fs::path lines = Temp / "requests.txt", replies = Temp / "replies.txt";
        {
            std::ofstream out(lines, std::ios::trunc);
            for (const json& request : requests) out << "D " << request.dump() << "\n";
        }
        fs::remove(replies);
        TGatewayRun run;
        run.Status = Finish(Start({cClient,
                                   {(root / host::ClientEntry / "libsvcloader.so").string(),
                                    lines.string(), replies.string(), "keep"},
                                   Environment(Temp / "unused-marker", false),
                                   Temp / "client-output",
                                   hidden,
                                   Empty}));
        run.Output = ReadAll(Temp / "client-output");
        std::istringstream text(ReadAll(replies));
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("loaded ", 0) == 0)
                run.Loaded.push_back(line.substr(7));
            else
                run.Answers.push_back(line);
        }
        return run;
    }

    fs::path Temp;
    fs::path Root;
    fs::path Empty;
};

// A request of the gateway for the report program's company.
json ForTheCompany(json request) {
    request.update({{"nsrsbh", host::DefaultCompanyCode}, {"sdyf", "202612"}});
    return request;
}

// The files and links of an installation, relative to its root, without what runs leave behind:
// the logs, the temporary folders, the demo tax server's state and the database's journal.
std::set<std::string> InstalledFiles(const fs::path& root) {
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "log" || name == "Log" || name == "temp")) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (it->is_directory() || name.rfind("state.json", 0) == 0 || extension == ".db-wal" ||
            extension == ".db-shm")
            continue;
        files.insert(fs::relative(it->path(), root).generic_string());
    }
    return files;
}

// What the report program's login of its company writes beside the layout.
constexpr const char* CompanyLoginFile = "Common/ZEDURCompany.ini";

std::string Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::string text;
    for (const std::string& file : a)
        if (!b.count(file)) text += "\n  only in the first: " + file;
    for (const std::string& file : b)
        if (!a.count(file)) text += "\n  only in the second: " + file;
    return text;
}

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
    host::LayOutDefaultInstall(Root, host::BuiltPartsOfThisProgram());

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

TEST_F(InstalledHostTest, OneInstallationWhicheverProgramLaysIt) {
    const fs::path byReport = Temp / "by-report", byHost = Temp / "by-host";
    std::string output;
    ASSERT_EQ(RunReport(byReport, output), 0) << output;
    const THostRun hostLaid = RunHost(buildpaths::BuildPath(ULV_HOST_PROGRAM), false, byHost);
    ASSERT_TRUE(hostLaid.Failure.empty()) << hostLaid.Failure;
    const std::set<std::string> laidByReport = InstalledFiles(byReport);
    const std::set<std::string> laidByHost = InstalledFiles(byHost);
    std::set<std::string> withCompany = laidByHost;
    withCompany.insert(CompanyLoginFile);
    EXPECT_EQ(laidByReport, withCompany) << Difference(laidByReport, withCompany);

    // Each plug-in lies once: the one copy every program loads.
    std::map<std::string, std::vector<std::string>> places;
    for (const std::string& file : laidByHost) {
        const fs::path path(file);
        if (path.extension() == ".so") places[path.filename().string()].push_back(file);
    }
    for (const char* plugin : {"libglobalsvc.so", "libpayeecore.so", "libwithholdcore.so",
                               "libadmincore.so", "libdeductcore.so", "libshellview.so"})
        EXPECT_EQ(places[plugin], std::vector<std::string>{std::string(host::ClientEntry) + "/" +
                                                           plugin})
            << plugin;

    // The installed host runs on the report program's installation as it stands, and the
    // build's host lays it again without a new file.
    const THostRun installed = RunHost(byReport / host::ClientEntry / "ulvhost", false, byReport);
    ASSERT_TRUE(installed.Failure.empty()) << installed.Failure;
    EXPECT_EQ(installed.EntryWindow, "frmDudiWelcome");
    const THostRun again = RunHost(buildpaths::BuildPath(ULV_HOST_PROGRAM), false, byReport);
    ASSERT_TRUE(again.Failure.empty()) << again.Failure;
    EXPECT_EQ(InstalledFiles(byReport), laidByReport)
        << Difference(InstalledFiles(byReport), laidByReport);

    // The report program runs on the host's installation and lays it again: no new file but
    // what its company's login writes.
    ASSERT_EQ(RunReport(byHost, output), 0) << output;
    EXPECT_EQ(InstalledFiles(byHost), withCompany) << Difference(InstalledFiles(byHost), withCompany);

    // Outside programs add a person and find it through either installation's gateway.
    const std::string first17 = "11010119900101123";
    const json person = {{"name", "张一"},
                         {"identificationType", "201"},
                         {"identificationNo", first17 + testsupport::IdCheckChar(first17)},
                         {"nation", "156"},
                         {"entranceTime", "2020-01-01"},
                         {"employStatus", "1"},
                         {"hired", "1"},
                         {"mobile", "13800000001"}};
    for (const fs::path& root : {byReport, byHost}) {
        SCOPED_TRACE(root.filename().string());
        const TGatewayRun run = RunGateway(
            root,
            {ForTheCompany({{"khdId", 3}, {"employeeList", json::array({person})}}),
             ForTheCompany({{"khdId", 1}})},
            false);
        EXPECT_EQ(run.Status, 0) << run.Output;
        ASSERT_EQ(run.Answers.size(), 2u) << run.Output;
        EXPECT_EQ(run.Answers[0], R"(1 {"success":true})");
        ASSERT_EQ(run.Answers[1].rfind("1 ", 0), 0u) << run.Answers[1];
        const json found = json::parse(run.Answers[1].substr(2), nullptr, false)
                               .value("data", json::object())
                               .value("employeeList", json::array());
        ASSERT_EQ(found.size(), 1u) << run.Answers[1];
        EXPECT_EQ(found[0].value("name", ""), "张一");
        for (const std::string& library : run.Loaded)
            if (fs::path(library).filename() == "libpayeecore.so")
                EXPECT_EQ(library, (root / host::ClientEntry / "libpayeecore.so").string());
    }
}

}  // namespace
