/*
 * Tests how help requests turn into a start of the learning-centre program or a call to the host.
 * The fixture lays out a scratch installation with a help file, and its callbacks record starts
 * and errors. A request looks up its key in one of the lists from the help file; the address found
 * goes to the program as an argument or to the portal as a page. Other tests cover host
 * parameters, where the program may lie, a missing help file and a real start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admincore/core/f_OnlineHelpMgrImpl.h"
#include "testing/FakePlatformPortal.h"
#include "winapi/TempDir.h"

namespace admincore {
namespace {

namespace fs = std::filesystem;

// Holds the lookup edge cases: RY stands twice among the guides and once among the questions,
// entry 2 has an empty value, and the first character of entry 3 has the code of | as its second
// byte in GBK.
constexpr const char* HelpXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OnLineHelps>"
    "<OLYWZYList><Item><Key>RY</Key><Value>http://h/g?a=1|b=2|c=3</Value></Item>"
    "<Item><Key>RY</Key><Value>second</Value></Item></OLYWZYList>"
    "<OLCJWTLIst><Item><Key>RY</Key><Value>http://h/q</Value></Item></OLCJWTLIst>"
    "<OLHelpList><Item><Key>M9100-01-00-00-00</Key><Value>http://h/m?x=1|y=2</Value></Item>"
    "<Item><Key>03101</Key><Value>http://h/p</Value></Item></OLHelpList>"
    "<KeyValueList><Item><Key>1</Key><Value>http://h/v</Value><Remark>r</Remark></Item>"
    "<Item><Key>2</Key><Value></Value></Item>"
    "<Item><Key>3</Key><Value>貄|人</Value></Item></KeyValueList></OnLineHelps>";

struct TStart {
    std::string Program;
    std::vector<std::string> Args;
};

// An installation with its configuration folder and the learning-centre program.
struct THelpFixture {
    fs::path Root = winapi::NewTempFolder("install");
    // Initialised from Root, so it has to be declared after it.
    winapi::TRemoveGuard Guard{Root};
    rtl::Ref<testsupport::TFakePlatformPortal> Portal =
        rtl::MakeRef<testsupport::TFakePlatformPortal>();
    std::vector<TStart> Starts;
    std::vector<std::string> Errors;
    std::string Program;  // empty: the installation's own
    bool WithFile = true;

    THelpFixture() {
        fs::create_directories(Root / "Configs");
        std::ofstream(Root / "KelmoraClassroom.exe") << "#!/bin/sh\n";
    }
    // Writes the help file before the manager is built, so WithFile and Program must be set before
    // this call. The callbacks point back to the fixture, which must outlive the manager.
    rtl::Ref<TOnlineHelpMgr> Make() {
        if (WithFile) std::ofstream(Root / "Configs" / "OnLineHelps.xml") << HelpXml;
        TOnlineHelpEnv env;
        env.ConfigsPath = [this] { return (Root / "Configs").string() + "/"; };
        env.ProductCode = [] { return std::string("P01"); };
        env.AgentCode = [] { return std::string("91440300MA5XXXXX1A"); };
        env.RegionCode = [] { return std::string("4403"); };
        env.InstallRoot = [this] { return Root.string() + "/"; };
        // With ProgramPath unset the manager uses KelmoraClassroom.exe in the installation root.
        if (!Program.empty()) env.ProgramPath = [this] { return Program; };
        env.Portal = [this] { return rtl::Ref<host::IPlatformPortal>(Portal.Get()); };
        env.ShowError = [this](std::string_view text) { Errors.emplace_back(text); };
        // Replaces the real spawn: it records the program with its arguments and reports success.
        env.Start = [this](const fs::path& program, const std::vector<std::string>& args) {
            Starts.push_back({program.string(), args});
            return true;
        };
        return rtl::MakeRef<TOnlineHelpMgr>(std::move(env));
    }
    // The arguments in the order a list entry sends them. OpenClassroomByParam puts cp before sh,
    // so its test builds its own list.
    std::vector<std::string> Args(const char* type, const char* url) const {
        return {"act=2",     "sh=91440300MA5XXXXX1A",     "cp=P01",
                "area=4403", std::string("type=") + type, std::string("bstInnerURL=") + url};
    }
};

// The first entry of a key wins, keys are compared with their letter case, and each | in a value
// becomes &, so a=1|b=2|c=3 arrives as a=1&b=2&c=3. An unlisted key or an empty value starts
// nothing and shows no error.
TEST(OnlineHelpManagerTest, GuidesQuestionsAndCentreEntriesStartTheProgram) {
    struct TCase {
        const char* Name;
        std::function<void(TOnlineHelpMgr&)> Call;
        std::vector<std::string> Args;  // empty: nothing started
    };
    THelpFixture shape;
    std::string ref = "keep";
    const TCase cases[] = {
        {"guide, first of a key, every | replaced",
         [&](TOnlineHelpMgr& m) { m.ShowYWZY("RY", ref); },
         shape.Args("content", "http://h/g?a=1&b=2&c=3")},
        {"frequent question", [&](TOnlineHelpMgr& m) { m.ShowCJWT("RY", ref); },
         shape.Args("content", "http://h/q")},
        {"unknown screen key", [&](TOnlineHelpMgr& m) { m.ShowYWZY("ry", ref); }, {}},
        {"centre entry as video", [](TOnlineHelpMgr& m) { m.OpenCenterStudy("1"); },
         shape.Args("video", "http://h/v")},
        {"centre entry as content", [](TOnlineHelpMgr& m) { m.OpenCenterStudyContent("1"); },
         shape.Args("content", "http://h/v")},
        {"centre entry with empty value", [](TOnlineHelpMgr& m) { m.OpenCenterStudy("2"); }, {}},
        {"centre entry not listed", [](TOnlineHelpMgr& m) { m.OpenCenterStudy("9"); }, {}},
        {"| replaced on the Unicode text", [](TOnlineHelpMgr& m) { m.OpenCenterStudy("3"); },
         shape.Args("video", "貄&人")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THelpFixture f;
        auto m = f.Make();
        c.Call(*m);
        if (c.Args.empty()) {
            EXPECT_TRUE(f.Starts.empty());
        } else {
            ASSERT_EQ(f.Starts.size(), 1u);
            EXPECT_EQ(f.Starts[0].Program, (f.Root / "KelmoraClassroom.exe").string());
            EXPECT_EQ(f.Starts[0].Args, c.Args);
        }
        EXPECT_TRUE(f.Errors.empty());
        EXPECT_EQ(ref, "keep");
    }
}

// An empty key falls back to the entry M9100-01-00-00-00, a listed key gives its own page and an
// unknown key makes no call, so three requests leave two calls. The reference text is handed on
// with each page.
TEST(OnlineHelpManagerTest, AssistantPagesGoToTheHost) {
    THelpFixture f;
    auto m = f.Make();
    std::string ref = "r1";
    m->ShowOnlineHelps("", ref);
    m->ShowOnlineHelps("03101", ref);
    m->ShowOnlineHelps("unknown", ref);
    EXPECT_EQ(f.Portal->Calls, (std::vector<std::string>{"ShowOnlineHelps|http://h/m?x=1&y=2|r1",
                                                         "ShowOnlineHelps|http://h/p|r1"}));
    m->CloseOnlineHelps(ref);
    EXPECT_EQ(ref, "r1");
    EXPECT_TRUE(f.Starts.empty());
}

// FunCode has to be present; the pairs before it follow the four fixed arguments, and FunCode
// itself is not passed on. A pair is split at its first =, so bstInnerURL keeps the = inside its
// value. One malformed pair refuses the whole start instead of being dropped.
TEST(OnlineHelpManagerTest, ClassroomByHostParameters) {
    struct TCase {
        const char* Name;
        const char* Params;
        bool Started;
        std::vector<std::string> Extra;
    };
    const TCase cases[] = {
        {"no FunCode", "type=video;bstInnerURL=x;", false, {}},
        {"FunCode first", "FunCode=1", true, {}},
        {"pairs before FunCode",
         "type=video;bstInnerURL=http://h/a?b=1;FunCode=2",
         true,
         {"type=video", "bstInnerURL=http://h/a?b=1"}},
        {"pair without =", "type;FunCode=2", false, {}},
        {"name with a blank", "my type=video;FunCode=2", false, {}},
        {"value with a line break", "type=vi\ndeo;FunCode=2", false, {}},
        {"name starting with -", "-x=1;FunCode=2", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THelpFixture f;
        auto m = f.Make();
        EXPECT_EQ(m->OpenClassroomByParam(c.Params), c.Started);
        if (!c.Started) {
            EXPECT_TRUE(f.Starts.empty());
            continue;
        }
        ASSERT_EQ(f.Starts.size(), 1u);
        std::vector<std::string> args = {"act=2", "cp=P01", "sh=91440300MA5XXXXX1A", "area=4403"};
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        EXPECT_EQ(f.Starts[0].Args, args);
    }
}

// What counts is where the program really lies, not how its path is spelled. The outside copy
// exists, so it is refused for its place and not for being absent. Each refusal shows the same
// single message.
TEST(OnlineHelpManagerTest, ProgramMustLieInsideTheInstallation) {
    const fs::path outside = winapi::NewTempFolder("outside");
    winapi::TRemoveGuard outsideGuard(outside);
    std::ofstream(outside / "KelmoraClassroom.exe") << "x";
    struct TCase {
        const char* Name;
        std::function<std::string(const fs::path& root)> Program;
        bool Started;
    };
    const TCase cases[] = {
        {"the installation's own", [](const fs::path&) { return std::string(); }, true},
        {"missing", [](const fs::path& r) { return (r / "none.exe").string(); }, false},
        {"outside", [&](const fs::path&) { return (outside / "KelmoraClassroom.exe").string(); },
         false},
        {"relative", [](const fs::path&) { return std::string("KelmoraClassroom.exe"); }, false},
        {"climbing out",
         [&](const fs::path& r) {
             // Begins with the installation's path and then leaves it through .., so comparing the
             // start of the raw text would not be enough.
             return (r / ".." / outside.filename() / "KelmoraClassroom.exe").string();
         },
         false},
        {"link to outside",
         [&](const fs::path& r) {
             // The link lies in the installation but its target does not, so it has to be followed
             // before the check.
             fs::create_symlink(outside / "KelmoraClassroom.exe", r / "link.exe");
             return (r / "link.exe").string();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THelpFixture f;
        f.Program = c.Program(f.Root);
        auto m = f.Make();
        EXPECT_EQ(m->OpenClassroomByParam("FunCode=1"), c.Started);
        EXPECT_EQ(f.Starts.size(), c.Started ? 1u : 0u);
        EXPECT_EQ(f.Errors, c.Started ? std::vector<std::string>{}
                                      : std::vector<std::string>{"学习中心浏览器组件文件不存在！"});
    }
}

// A missing help file is no error for the manager: its lists exist with a count of 0, and requests
// end without a host call or a start.
TEST(OnlineHelpManagerTest, MissingFileLeavesEveryListEmpty) {
    THelpFixture f;
    f.WithFile = false;
    auto m = f.Make();
    EXPECT_EQ(m->BusinessGuides()->GetCount(), 0);
    EXPECT_EQ(m->CentreEntries()->GetCount(), 0);
    std::string ref;
    m->ShowOnlineHelps("", ref);
    m->OpenCenterStudy("1");
    EXPECT_TRUE(f.Portal->Calls.empty());
    EXPECT_TRUE(f.Starts.empty());
}

// Start is left unset here, which makes the manager use its own way of running the program.
TEST(OnlineHelpManagerTest, DefaultStartRunsTheProgramWithItsArguments) {
    // The real spawn: a script writes its arguments, one a line, beside itself.
    const fs::path root = winapi::NewTempFolder("spawn");
    winapi::TRemoveGuard guard(root);
    const fs::path script = root / "KelmoraClassroom.exe";
    // The script writes to a .tmp file and renames it when done, so the .args file appears only
    // with its full content.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.tmp\"; mv "
                             "\"$0.tmp\" \"$0.args\"\n";
    fs::permissions(script, fs::perms::owner_all);
    TOnlineHelpEnv env;
    env.ConfigsPath = [&] { return root.string() + "/"; };
    env.ProductCode = [] { return std::string("P01"); };
    // A shell would act on the semicolon, the blank and the $(x) if the arguments passed through
    // one.
    env.AgentCode = [] { return std::string("A;B $(x)"); };
    env.RegionCode = [] { return std::string("4403"); };
    env.InstallRoot = [&] { return root.string() + "/"; };
    env.ShowError = [](std::string_view) { ADD_FAILURE() << "error box"; };
    auto m = rtl::MakeRef<TOnlineHelpMgr>(std::move(env));
    ASSERT_TRUE(m->OpenClassroomByParam("type=video;FunCode=1"));
    const fs::path out = root / "KelmoraClassroom.exe.args";
    // The script runs as its own process, so the test polls up to 1000 times 10 ms, about ten
    // seconds. If the file never appears, the text read is empty and the comparison fails.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) usleep(10000);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each pair one argument, shell characters as they are.
    EXPECT_EQ(all, "act=2\ncp=P01\nsh=A;B $(x)\narea=4403\ntype=video\n");
}

}  // namespace
}  // namespace admincore
