/*
 * Tests the menu manager against a fake host portal, a scratch folder and a made-up window tree.
 * Each test fills a fixture, builds the manager from it through callbacks, calls the manager and
 * compares its lists, its answers and what the portal was sent. The first tests follow function
 * codes from the host's list through the mode rules and the user's own hidden codes into a shown
 * and a hidden list. The later ones cover code formatting and the window search that decides
 * whether a function may be used.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "admincore/core/f_MenuMgrImpl.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakePlatformPortal.h"
#include "winapi/TempDir.h"

namespace admincore {
namespace {

using testsupport::TFakePlatformPortal;

// The common functions keep the parameter strings.
rtl::Ref<svclib::TBaseFuncs> Funcs() {
    static auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    return funcs;
}

// The client's sub-application code as the host lists its codes.
constexpr const char* SubApp = "03";

std::vector<std::string> Items(const rtl::TStringList& list) { return list.Items(); }

// A manager over a fake portal and settings the test sets before building it.
struct TMenuFixture {
    rtl::Ref<TFakePlatformPortal> Portal = rtl::MakeRef<TFakePlatformPortal>();
    // Made anew for each fixture, so an AuthDiff.dat written by one case is not seen by the next.
    std::filesystem::path Folder = winapi::NewTempFolder("menu");
    std::string Region = "3100";
    std::string StartType = "0";
    std::string UserHide;
    int32_t SBMS = 1;
    std::vector<std::string> Messages;
    // Window id -> class, caption and children; 1 is the host frame when present.
    struct TWindow {
        std::string Class, Caption;
        std::vector<uint64_t> Children;
    };
    std::map<uint64_t, TWindow> Windows;
    int FrameSearches = 0;

    // The callbacks point back to this fixture and read its fields when they are called, not when
    // the manager is built. A test may therefore change windows or settings after Make, but the
    // fixture must outlive the manager.
    rtl::Ref<TMenuManager> Make() {
        TMenuManagerEnv env;
        env.Portal = [this] { return rtl::Ref<host::IPlatformPortal>(Portal.Get()); };
        env.RegionCode = [this] { return Region; };
        env.StartType = [this] { return StartType; };
        env.SubAppCode = [] { return std::string(SubApp); };
        env.SubAppPath = [this] { return Folder.string() + "/"; };
        env.UserHideMenus = [this] { return UserHide; };
        env.SBMS = [this] { return SBMS; };
        env.ParamValue = [](std::string_view params, std::string_view name) {
            return Funcs()->GetParamValue(params, name);
        };
        env.ShowMessage = [this](std::string_view text) { Messages.emplace_back(text); };
        // Answers 1 only when window 1 exists and both its class and caption match; 0 stands for
        // not found. The search is counted either way.
        env.Windows.FindTop = [this](std::string_view cls, std::string_view caption) -> uint64_t {
            ++FrameSearches;
            auto it = Windows.find(1);
            return it != Windows.end() && it->second.Class == cls && it->second.Caption == caption
                       ? 1
                       : 0;
        };
        env.Windows.Children = [this](uint64_t w) {
            auto it = Windows.find(w);
            return it == Windows.end() ? std::vector<uint64_t>() : it->second.Children;
        };
        // The index operator adds an empty window for an unknown id, so its class and caption read
        // as empty strings.
        env.Windows.ClassName = [this](uint64_t w) { return Windows[w].Class; };
        env.Windows.Caption = [this](uint64_t w) { return Windows[w].Caption; };
        return rtl::MakeRef<TMenuManager>(std::move(env));
    }
    // Host frame 1 > panel 2 > view 3 > (home page 4 when `homeOpen`).
    void PortalWindows(bool homeOpen) {
        // Window 3 keeps its id in both shapes, so a later call with true gives the same view
        // window a child.
        Windows[1] = {"Tfrm_MainFrame", "Quistel", {2}};
        Windows[2] = {"TPanel", "", {3}};
        Windows[3] = {"TFrmView", "", {}};
        if (homeOpen) {
            Windows[3].Children = {4};
            Windows[4] = {"TfrmMainFrameNSGL", "纳税管理首页", {}};
        }
    }
    ~TMenuFixture() { std::filesystem::remove_all(Folder); }
};

// Runs one host list through several settings. In mode 00 the 93108 code is hidden in region 3100
// but shown in region 440300, and AuthDiff.dat takes 03107 away. Mode 99 shows the 03300 code
// ending in 99, but not the 03101 one. Both lists keep the host's order.
TEST(MenuManagerTest, ModeRulesSortEveryHostCode) {
    const std::vector<std::string> host = {"03101-02-01-00-00", "03101-02-01-00-01",
                                           "03107-00-00-00-00", "93108-08-00-00-00",
                                           "03300-01-00-00-99", "03101-02-01-00-99"};
    struct TCase {
        const char* Name;
        const char* Mode;
        const char* Region;
        bool AuthDiff;
        int32_t Result;
        std::vector<std::string> Shown;
        std::vector<std::string> Hidden;
    };
    const TCase cases[] = {
        {"00 outside 4403",
         "00",
         "3100",
         false,
         0,
         {"03101-02-01-00-00", "03107-00-00-00-00"},
         {"03101-02-01-00-01", "93108-08-00-00-00", "03300-01-00-00-99", "03101-02-01-00-99"}},
        {"00 in 4403",
         "00",
         "440300",
         false,
         0,
         {"03101-02-01-00-00", "03107-00-00-00-00", "93108-08-00-00-00"},
         {"03101-02-01-00-01", "03300-01-00-00-99", "03101-02-01-00-99"}},
        {"00 with AuthDiff.dat",
         "00",
         "3100",
         true,
         0,
         {"03101-02-01-00-00"},
         {"03101-02-01-00-01", "03107-00-00-00-00", "93108-08-00-00-00", "03300-01-00-00-99",
          "03101-02-01-00-99"}},
        {"99 in 4403",
         "99",
         "440300",
         false,
         0,
         {"03300-01-00-00-99"},
         {"03101-02-01-00-00", "03101-02-01-00-01", "03107-00-00-00-00", "93108-08-00-00-00",
          "03101-02-01-00-99"}},
        {"other mode", "01", "3100", false, -1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMenuFixture f;
        f.Portal->MenuCodes = host;
        f.Region = c.Region;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the manager looks in the SubAppPath folder.
        if (c.AuthDiff) std::ofstream(f.Folder / "AuthDiff.dat") << "x";
        auto m = f.Make();
        EXPECT_EQ(m->SetMenusState(c.Mode), c.Result);
        EXPECT_EQ(Items(m->GetShowMenus()), c.Shown);
        EXPECT_EQ(Items(m->GetHideMenus()), c.Hidden);
        // Shown pushed first, hidden last.
        ASSERT_EQ(f.Portal->MenuPushes.size(), 2u);
        EXPECT_TRUE(f.Portal->MenuPushes[0].Visible);
        EXPECT_EQ(f.Portal->MenuPushes[0].Codes, rtl::Join(c.Shown, ","));
        EXPECT_FALSE(f.Portal->MenuPushes[1].Visible);
        EXPECT_EQ(f.Portal->MenuPushes[1].Codes, rtl::Join(c.Hidden, ","));
    }
}

// The rule shows the first and third codes and hides the second. The user's choices go into the
// hidden list without a check for duplicates and leave the shown list alone, so the first code
// stands in both lists and the second twice in the hidden one.
TEST(MenuManagerTest, UserChoicesAndSingleFunctions) {
    TMenuFixture f;
    f.Portal->MenuCodes = {"03101-02-01-00-00", "03101-02-01-00-01", "03106-01-00-00-00"};
    // One the rule shows, one it hides as well.
    f.UserHide = "03101-02-01-00-00,03101-02-01-00-01";
    auto m = f.Make();
    ASSERT_EQ(m->SetMenusState("00"), 0);
    EXPECT_EQ(Items(m->GetShowMenus()),
              (std::vector<std::string>{"03101-02-01-00-00", "03106-01-00-00-00"}));
    EXPECT_EQ(
        Items(m->GetHideMenus()),
        (std::vector<std::string>{"03101-02-01-00-00", "03101-02-01-00-01", "03101-02-01-00-01"}));
    // Last push hides it, whatever the shown push held.
    EXPECT_NE(f.Portal->MenuPushes.back().Codes.find("03101-02-01-00-00"), std::string::npos);

    // Listed twice: showing removes the first only, it stays hidden.
    f.Portal->MenuPushes.clear();
    ASSERT_EQ(m->ShowMenu("03101-02-01-00-01"), 0);
    EXPECT_EQ(m->GetHideMenus().IndexOf("03101-02-01-00-01"), 1);
    // The shown list is rebuilt as the host's codes minus the hidden ones, so the first code drops
    // out here although ShowMenu was called for the second.
    EXPECT_EQ(Items(m->GetShowMenus()), (std::vector<std::string>{"03106-01-00-00-00"}));
    ASSERT_EQ(f.Portal->MenuPushes.size(), 2u);

    // Hiding a hidden code adds nothing but still pushes both lists.
    f.Portal->MenuPushes.clear();
    const int before = m->GetHideMenus().Count();
    ASSERT_EQ(m->HideMenu("03101-02-01-00-00"), 0);
    EXPECT_EQ(m->GetHideMenus().Count(), before);
    EXPECT_EQ(f.Portal->MenuPushes.size(), 2u);

    // Showing rebuilds the shown list from the host's list of Init, in its order.
    ASSERT_EQ(m->ShowMenu("03101-02-01-00-00"), 0);
    // The hidden list now holds only the second code, so the first and third remain.
    EXPECT_EQ(Items(m->GetShowMenus()),
              (std::vector<std::string>{"03101-02-01-00-00", "03106-01-00-00-00"}));
}

// Two ways to get -1 that differ in effect. An unsupported mode still pushes both lists, so the
// user's hidden code reaches the portal even though the host did not list it. Start type 1 pushes
// nothing.
TEST(MenuManagerTest, OtherModeAndStartType) {
    TMenuFixture f;
    f.Portal->MenuCodes = {"03101-02-01-00-00"};
    f.UserHide = "03106-01-00-00-00";
    auto m = f.Make();
    EXPECT_EQ(m->SetMenusState("01"), -1);
    ASSERT_EQ(f.Portal->MenuPushes.size(), 2u);
    EXPECT_EQ(f.Portal->MenuPushes[0].Codes, "");
    EXPECT_EQ(f.Portal->MenuPushes[1].Codes, "03106-01-00-00-00");

    TMenuFixture g;
    g.StartType = "1";
    g.Portal->MenuCodes = {"03101-02-01-00-00"};
    auto other = g.Make();
    EXPECT_EQ(other->SetMenusState("00"), -1);
    EXPECT_TRUE(g.Portal->MenuPushes.empty());
}

// A full code is the sub-application code 03 put before the rest. Shortening removes the text 03
// wherever it occurs, so it does not undo this for a code that has an 03 group.
TEST(MenuManagerTest, FunctionCodes) {
    TMenuFixture f;
    auto m = f.Make();
    EXPECT_EQ(m->GetFuncCode_300_02_01_00_00(), "03300-02-01-00-00");
    EXPECT_EQ(m->GetFuncCode_101_02_01_11_15(), "03101-02-01-11-15");
    EXPECT_EQ(m->GetFuncCode_301_04_06_00_00(), "03301-04-06-00-00");
    EXPECT_EQ(m->GetFuncCode_Empty(), "");
    EXPECT_EQ(m->GetFuncCodes_101_03(),
              "03101-03-00-00-00,03101-03-01-00-00,03101-03-02-00-00,03101-03-03-00-00,"
              "03101-03-04-00-00");
    EXPECT_EQ(m->GetFullFuncCode("106-01-00-00-00"), "03106-01-00-00-00");
    // Every occurrence goes, also inside the groups.
    EXPECT_EQ(m->GetShortFuncCode("03101-03-00-00-00"), "101--00-00-00");
    EXPECT_EQ(m->RefreshModeMenuByModeCode(), 0);
}

// A function is refused when the home page is open, SBMS is 1 and the parameters name a function
// that is not allowed. The last three cases each take one of these conditions away and expect use
// to be allowed.
TEST(MenuManagerTest, UseWhileTheTaxHomePageIsOpen) {
    struct TCase {
        const char* Name;
        bool HomeOpen;
        int32_t SBMS;
        const char* Params;
        bool Use;
    };
    const TCase cases[] = {
        {"declaration function", true, 1, "funccode=03103-02-00-00-00;", true},
        {"one of 101-03", true, 1, "funccode=03101-03-02-00-00;", true},
        {"other function", true, 1, "funccode=03101-02-01-00-00;", false},
        {"no funccode", true, 1, "x=1;", true},
        {"home page closed", false, 1, "funccode=03101-02-01-00-00;", true},
        {"other SBMS", true, 0, "funccode=03101-02-01-00-00;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMenuFixture f;
        f.PortalWindows(c.HomeOpen);
        f.SBMS = c.SBMS;
        auto m = f.Make();
        EXPECT_EQ(m->IsMenuUse(c.Params), c.Use);
        EXPECT_EQ(f.Messages.size(), c.Use ? 0u : 1u);
    }
}

// The first call goes from frame 1 through panel 2 to view 3, which costs one frame search; the
// second starts from the kept view. When window 4 appears under that view, the call succeeds and
// drops the kept id, so the next call raises the count to 2.
TEST(MenuManagerTest, PortalViewWindowIsRememberedUntilTheHomePageIsFound) {
    TMenuFixture f;
    f.PortalWindows(false);
    auto m = f.Make();
    EXPECT_FALSE(m->IsNSGLIsOpen());
    EXPECT_FALSE(m->IsNSGLIsOpen());
    // The view window is kept: no second search of the host frame.
    EXPECT_EQ(f.FrameSearches, 1);
    f.PortalWindows(true);
    EXPECT_TRUE(m->IsNSGLIsOpen());
    EXPECT_EQ(f.FrameSearches, 1);
    // Found once: forgotten, the next call searches again.
    EXPECT_TRUE(m->IsNSGLIsOpen());
    EXPECT_EQ(f.FrameSearches, 2);
}

}  // namespace
}  // namespace admincore
