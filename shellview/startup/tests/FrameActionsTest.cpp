/*
 * Drives the frame's menu actions against a fake world that answers from public fields and records
 * side effects as lines of text. A test sets the fields or writes files below a fresh temporary
 * folder, calls an action of TFrameActions and compares the recorded lines. Channel queries answer
 * by changing a parameter string to hold ChannelCanVisible=0 or 1, while clicks are judged by the
 * programs, addresses, messages and copy data the world saw. The folder tree is real, so the
 * add-on's location and execute permission are tested against the actual file system.
 */
#include "shellview/startup/FrameActions.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "hostlib/ParamString.h"
#include "shellview/startup/Wrenox.h"
#include "winapi/TempDir.h"

namespace shellview {
namespace {

namespace fs = std::filesystem;

// An installation with the client's folder; answers are public fields, calls are recorded.
class TFakeFrameWorld : public IFrameActionWorld {
public:
    // The channel's folder has to exist before WriteStatus runs, because an ofstream creates a
    // file but not its folders.
    TFakeFrameWorld() : Root(winapi::NewTempFolder("frame")) {
        fs::create_directories(Root / "client/Startup/Wrenox");
    }
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the whole test program.
    ~TFakeFrameWorld() {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    std::string JJLX() override { return Jjlx; }
    std::string KJYWRBM() override { return Company; }
    std::string ClientPath() override { return (Root / "client").string() + "/"; }
    std::string ClientCode() override { return "M9"; }
    std::string AppFolder() override { return "/opt/ulv/"; }
    std::string InstallRoot() override { return Root.string() + "/"; }
    // Its first four characters, 3201, are the Areacode the expected command lines carry.
    std::string RegionCode() override { return "32010200"; }
    std::string AppVerTypeCode() override { return VerType; }
    // Keeps one line per start: the program's file name, its arguments, then "@" and the last part
    // of the working folder, as in "wrenox Areacode=3201 @bin".
    bool StartProgram(const fs::path& program, const std::vector<std::string>& args,
                      const fs::path& folder) override {
        std::string line = program.filename().string();
        for (const std::string& a : args) line += " " + a;
        // filename() of a path that ends in a slash is empty, so an expected "@Wrenox" also
        // requires the folder to be passed without one.
        Started.push_back(line + " @" + folder.filename().string());
        return true;
    }
    bool SetCustomNavMenuStyle(const std::string& navCode, const std::string& params) override {
        NavStyles.push_back(navCode + "|" + params);
        return true;
    }
    bool SwitchSubApp(const std::string& code, const std::string& taxNumber) override {
        Switched.push_back(code + "|" + taxNumber);
        return true;
    }
    void SendFrameCopyData(uintptr_t code, const std::string& text) override {
        CopyData.push_back(std::to_string(code) + "|" + text);
    }
    std::string ManualUrl() override { return Manual; }
    // The address is recorded even when the answer is false, so the case without a browser expects
    // both an opened address and a message.
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return HasBrowser;
    }
    bool CompanySelectorReady() override { return SelectorReady; }
    void ClearCompanyError() override { CompanyError.clear(); }
    // The company can change although the answer is false: a company entered through the
    // selector's add dialog is in force even when the selector itself is then cancelled.
    bool SelectCompany() override {
        CompanyError = SelectReason;
        if (!EnteredInSelector.empty()) Company = EnteredInSelector;
        return Chosen;
    }
    // The step's text depends on whether ClosePages was called earlier, so a login that runs too
    // soon shows up as "login before the close".
    bool LoginChosenCompany() override {
        Steps.push_back("login " + std::string(PagesClosed ? "after" : "before") + " the close");
        if (!LoginResult) CompanyError = "登录失败：企业信息校验未通过。";
        return LoginResult;
    }
    // Counts the attempt, refused ones included; that is why the refusing case still expects one
    // close.
    bool ClosePages() override {
        ++PagesClosed;
        return !PageRefuses;
    }
    void CheckCertType() override { Steps.push_back("security type"); }
    std::string CompanyErrorMessage() override { return CompanyError; }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void Log(const std::string& text) override { Logs.push_back(text); }
    void LogError(const std::string& text) override { Logs.push_back(text); }

    // Replaces the whole file. The section name equals the default Company, so the status is found
    // for the taxpayer the world reports.
    void WriteStatus(const std::string& enable, const std::string& filename) {
        std::ofstream(Root / "client/Startup/Wrenox/status.ini")
            << "[91320102MA1XK3NB4T]\nEnable=" << enable << "\nFilename=" << filename << "\n";
    }
    // Makes a small script with exactly the given mode. The default 0700 can be executed; 0600
    // gives a file that exists but cannot run.
    fs::path Program(const fs::path& path, mode_t mode = 0700) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), mode);
        return path;
    }

    fs::path Root;
    std::string Jjlx, VerType, Manual = "https://download.kelmora.com/uploads/manual.doc";
    std::string SelectReason, CompanyError, Company = "91320102MA1XK3NB4T";
    // A company the selector's own add dialog registered and entered.
    std::string EnteredInSelector;
    // The defaults describe the smooth course, so a case sets just the answers that differ from
    // it.
    bool SelectorReady = true, Chosen = true, LoginResult = true, PageRefuses = false;
    bool HasBrowser = true;
    int PagesClosed = 0;
    std::vector<std::string> Steps, Started, NavStyles, Switched, CopyData, Opened, Messages, Logs;
};

// The line SetCustomNavMenuStyle is expected to record for one icon set. For "WrenoxInstalled" the
// normal picture is /opt/ulv/Images/Navbar/WrenoxInstalled/btn_Wrenox1.png; the focused and
// selected ones end in 2 and 3.
std::string Icons(const char* set) {
    const std::string f = std::string("/opt/ulv/Images/Navbar/") + set + "/btn_Wrenox";
    return "M9_Wrenox|AppCode=M9;NormalIcoImg=" + f + "1.png;FocusIcoImg=" + f +
           "2.png;SelectedIcoImg=" + f + "3.png";
}

TEST(FrameActionsTest, ChannelQueries) {
    struct Case {
        const char* name;
        std::function<void(TFakeFrameWorld&, TFrameActions&, std::string&)> run;
        std::string params, expected;
    };
    // Each case arranges its world and calls one query, which edits the parameter string in place.
    // Pairs already there must survive: "Code=M9" becomes "Code=M9;ChannelCanVisible=1".
    const Case cases[] = {
        {"business income 41",
         [](auto& w, auto& a, auto& p) {
             w.Jjlx = "41";
             a.ShowSCJY_CL(p);
         },
         "", "ChannelCanVisible=0"},
        {"business income 410",
         [](auto& w, auto& a, auto& p) {
             // 41 hides the channel and 410 shows it, so a comparison by the leading "41" would
             // fail one of the two cases.
             w.Jjlx = "410";
             a.ShowSCJY_CL(p);
         },
         "", "ChannelCanVisible=1"},
        {"business income 390, pairs kept",
         [](auto& w, auto& a, auto& p) {
             w.Jjlx = "390";
             a.ShowSCJY_CL(p);
         },
         "Code=M9", "Code=M9;ChannelCanVisible=1"},
        {"business income empty",
         [](auto& w, auto& a, auto& p) {
             w.Jjlx = "";
             a.ShowSCJY_CL(p);
         },
         "", "ChannelCanVisible=0"},
        {"multi-company 10",
         [](auto& w, auto& a, auto& p) {
             w.VerType = "10";
             a.IsShowMutiCompany(p);
         },
         "", "ChannelCanVisible=0"},
        {"multi-company 11",
         [](auto& w, auto& a, auto& p) {
             // The string already holds the key, so its value must be replaced and no second pair
             // added; the closing semicolon stays.
             w.VerType = "11";
             a.IsShowMutiCompany(p);
         },
         "ChannelCanVisible=0;", "ChannelCanVisible=1;"},
        {"earlier layout missing", [](auto&, auto& a, auto& p) { a.CanSwitchVersionVisible(p); },
         "", "ChannelCanVisible=0"},
        {"earlier layout folder",
         [](auto& w, auto& a, auto& p) {
             fs::create_directories(w.Root / "AppModules/ZEDUR");
             a.CanSwitchVersionVisible(p);
         },
         "", "ChannelCanVisible=1"},
        {"earlier layout as a file",
         [](auto& w, auto& a, auto& p) {
             // A plain file with the layout's name must not count: the query needs a folder there.
             fs::create_directories(w.Root / "AppModules");
             std::ofstream(w.Root / "AppModules/ZEDUR") << "x";
             a.CanSwitchVersionVisible(p);
         },
         "", "ChannelCanVisible=0"},
        {"add-on without status", [](auto&, auto& a, auto& p) { a.IsShowWrenox_CL(p); }, "",
         "ChannelCanVisible=0"},
        {"add-on status too large",
         [](auto& w, auto& a, auto& p) {
             // The file name alone is as long as the limit, so the section and key names push the
             // file over it. Enable=1 then goes unread and the channel stays hidden.
             w.WriteStatus("1", std::string(MaxWrenoxStatusBytes, 'x'));
             a.IsShowWrenox_CL(p);
         },
         "", "ChannelCanVisible=0"},
        {"add-on enabled",
         [](auto& w, auto& a, auto& p) {
             w.WriteStatus("1", "");
             a.IsShowWrenox_CL(p);
         },
         "", "ChannelCanVisible=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case keeps files apart; the ZEDUR folder made by one case would
        // otherwise change the answer of the next.
        TFakeFrameWorld world;
        TFrameActions actions(world);
        std::string params = c.params;
        c.run(world, actions, params);
        EXPECT_EQ(params, c.expected);
    }
}

TEST(FrameActionsTest, AddOnChannelIconsAndPrograms) {
    TFakeFrameWorld world;
    TFrameActions actions(world);
    // Enabled without a program: shown, not-installed icons, the install notice runs.
    world.WriteStatus("1", "");
    std::string params;
    // Asking whether the channel shows also has side effects here: it starts the notice program
    // and sets the icons.
    actions.IsShowWrenox_CL(params);
    EXPECT_EQ(world.Started,
              std::vector<std::string>{
                  "installNotice.exe Areacode=3201;nsrsbh=91320102MA1XK3NB4T @Wrenox"});
    EXPECT_EQ(world.NavStyles, std::vector<std::string>{Icons("WrenoxNotInstall")});

    // A program outside the installation is never started.
    const fs::path outside = world.Program(world.Root / "elsewhere/addon.sh");
    // This program exists and can be executed, so its place outside the channel's folder is the
    // only ground for refusing it.
    world.WriteStatus("1", outside.string());
    world.Started.clear();
    world.NavStyles.clear();
    // A click is expected to start the notice twice: first with the same arguments as the query
    // above, then with Action=notice added.
    actions.DoWrenoxClick();
    EXPECT_EQ(
        world.Started,
        (std::vector<std::string>{
            "installNotice.exe Areacode=3201;nsrsbh=91320102MA1XK3NB4T @Wrenox",
            "installNotice.exe Areacode=3201;Action=notice;nsrsbh=91320102MA1XK3NB4T @Wrenox"}));
    EXPECT_EQ(world.NavStyles, std::vector<std::string>{Icons("WrenoxNotInstall")});

    // Nor one that climbs out of the folder, nor one that cannot run.
    for (const fs::path& bad :
         {world.Root / "client/Startup/Wrenox/../../elsewhere/addon.sh",
          world.Program(world.Root / "client/Startup/Wrenox/plain.txt", 0600)}) {
        // The first path begins inside the channel's folder but its ".." parts lead to the outside
        // program of the step before; the second lies inside but has mode 0600.
        world.WriteStatus("1", bad.string());
        world.Started.clear();
        actions.DoWrenoxClick();
        EXPECT_EQ(world.Started.size(), 2u);
        // rfind with position 0 tests for a beginning: the second start must again be the notice,
        // not the named program.
        EXPECT_EQ(world.Started[1].rfind("installNotice.exe", 0), 0u);
    }

    // The installed add-on: started in its folder with the area code, installed icons.
    const fs::path addOn = world.Program(world.Root / "client/Startup/Wrenox/bin/wrenox");
    world.WriteStatus("1", addOn.string());
    world.Started.clear();
    world.NavStyles.clear();
    actions.DoWrenoxClick();
    // The program lies one level below the channel's folder, which still counts as inside, and it
    // is started in its own parent folder, hence "@bin".
    EXPECT_EQ(world.Started.back(), "wrenox Areacode=3201 @bin");
    EXPECT_EQ(world.NavStyles, std::vector<std::string>{Icons("WrenoxInstalled")});
}

// The pages of the company left close before another company is entered (an edit they hold
// can't be saved under the new one); a cancel keeps them, and a page that refuses to close
// keeps the company.
TEST(FrameActionsTest, MultiCompanyViewer) {
    struct Case {
        const char* name;
        bool ready, chosen, login;
        std::string reason, entered;
        std::vector<std::string> messages;
        int closed;
        bool refuses = false;
    } cases[] = {
        {"no selector", false, false, true, "", "", {TextSystemError}, 0},
        {"chosen and logged in", true, true, true, "", "", {}, 1},
        {"login fails", true, true, false, "", "", {"登录失败：企业信息校验未通过。"}, 1},
        {"plain cancel", true, false, true, "", "", {}, 0},
        {"selector's reason", true, false, true, "没有可用的企业。", "", {"没有可用的企业。"}, 0},
        {"a company added and entered", true, false, true, "", "91310115MA1H7XQ25K", {}, 1},
        {"a page refuses to close", true, true, true, "", "", {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeFrameWorld world;
        world.SelectorReady = c.ready;
        world.Chosen = c.chosen;
        world.LoginResult = c.login;
        world.SelectReason = c.reason;
        world.EnteredInSelector = c.entered;
        world.PageRefuses = c.refuses;
        TFrameActions(world).ShowMutilCompanyViewer();
        // Expected in each case, even without a selector or after a cancel, so sending this copy
        // data must not depend on the outcome.
        EXPECT_EQ(world.CopyData, std::vector<std::string>{"1316|"});
        EXPECT_EQ(world.Messages, c.messages);
        EXPECT_EQ(world.PagesClosed, c.closed);
        // A company entered is asked for its security type once it is entered, never before.
        std::vector<std::string> steps;
        // In the added-company case chosen is false, so no login step is expected: the selector
        // has already entered the company. The pages still close and the security type is still
        // asked.
        if (c.chosen && c.ready && !c.refuses) steps.push_back("login after the close");
        if (c.closed && c.login && !c.refuses) steps.push_back("security type");
        EXPECT_EQ(world.Steps, steps);
    }
}

TEST(FrameActionsTest, ManualAndLayoutSwitch) {
    const std::string manual = "https://download.kelmora.com/uploads/manual.doc";
    const struct {
        std::string Url;
        bool HasBrowser;
        std::vector<std::string> Opened, Messages;
    } cases[] = {
        {manual, true, {manual}, {}},
        // Without a browser the clerk is told the address.
        {manual, false, {manual}, {ManualNotOpenedText + manual}},
        // Only an https address goes to the browser; the clerk hears why nothing opens.
        {"http://download.kelmora.com/uploads/manual.doc", true, {}, {ManualAddressInvalidText}},
        {"file:///etc/passwd", true, {}, {ManualAddressInvalidText}},
        {"", true, {}, {ManualAddressInvalidText}},
    };
    // Opened and Messages are compared together, so a refused address must both stay away from the
    // browser and be explained to the clerk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url + (c.HasBrowser ? "" : " without a browser"));
        TFakeFrameWorld world;
        world.Manual = c.Url;
        world.HasBrowser = c.HasBrowser;
        TFrameActions(world).OperationClick();
        EXPECT_EQ(world.Opened, c.Opened);
        EXPECT_EQ(world.Messages, c.Messages);
    }
    TFakeFrameWorld world;
    TFrameActions(world).SwitchVersion();
    // The recorded pair is the code of the application switched to and the current company's tax
    // number.
    EXPECT_EQ(world.Switched, std::vector<std::string>{"93|91320102MA1XK3NB4T"});
}

}  // namespace
}  // namespace shellview
