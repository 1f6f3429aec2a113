#include <dlfcn.h>

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "framework/f_GlobalVarsGetters.h"
#include "buildpaths/BuildPaths.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using testing::TViewTestEnv;

// What the host's entry does with each code: opens the main view or a report fill view (named by
// its object name), or answers -1 (the schedule views land with their own units; the router's
// codes never open from the host).
struct TCenterCase {
    const char* Code;
    const char* Opens;  // nullptr: nothing
};

constexpr const char* MainName = "frm_YKYJView_Main";
constexpr const char* FillName = "frm_YKYJView_ReportFill";

const TCenterCase CenterCases[] = {
    {"06-01-00-00", MainName}, {"06-02-01-00", FillName}, {"06-02-01-01", FillName},
    {"06-02-01-02", FillName}, {"06-02-02-00", FillName}, {"06-02-03-00", FillName},
    {"06-02-04-00", FillName}, {"06-03-02-00", nullptr},
    {"06-03-03-00", nullptr},  {"06-02-00-00", nullptr},  {"06-03-00-00", nullptr},
    {"06-04-00-00", nullptr},  {"06-05-00-00", nullptr},  {"", nullptr},
    {"06-01-00-0", nullptr},   {"06-01-00-00 ", nullptr},
};

TEST(ViewCodes, TableTakesEachCodeAtItsOwnEntry) {
    EXPECT_EQ(FindViewCode(TViewEntry::Center, "06-02-01-02")->Action, TViewAction::ReportFill);
    EXPECT_EQ(FindViewCode(TViewEntry::Center, "06-03-02-00")->Action,
              TViewAction::ScheduleSYJKBX);
    EXPECT_EQ(FindViewCode(TViewEntry::Router, "06-03-02-00")->Action, TViewAction::HostByCode);
    EXPECT_EQ(FindViewCode(TViewEntry::Router, "06-02-01-00")->Action,
              TViewAction::HostByNbFuncCode);
    EXPECT_EQ(FindViewCode(TViewEntry::Center, "06-04-00-00"), nullptr);
    EXPECT_EQ(FindViewCode(TViewEntry::Center, "06-05-00-00"), nullptr);
    EXPECT_EQ(FindViewCode(TViewEntry::Router, "06-01-00-00"), nullptr);
    EXPECT_EQ(FindViewCode(TViewEntry::Router, "06-02-01-01"), nullptr);
}

class ViewCenterCase : public ::testing::TestWithParam<TCenterCase> {};

TEST_P(ViewCenterCase, InProcess) {
    TViewTestEnv env;
    const TCenterCase& c = GetParam();
    const int32_t h = InternalViewCenter(7, c.Code, "");
    if (!c.Opens) {
        EXPECT_EQ(h, -1);
        return;
    }
    ASSERT_GT(h, 0);
    QPointer<QWidget> w = env.Windows.FindWindow(h);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName().toStdString(), c.Opens);
    if (c.Opens == FillName) {
        // Without "SDXM" the view has no item, and says so only when it loads.
        EXPECT_FALSE(w->isVisible());
        delete w.data();
        return;
    }
    auto* main = qobject_cast<Tfrm_YKYJView_Main*>(w.data());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->HostValue, 7);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->parentWidget(), nullptr);
    delete w.data();
}

INSTANTIATE_TEST_SUITE_P(Codes, ViewCenterCase, ::testing::ValuesIn(CenterCases));

// The built plug-in loaded as the host loads it: the framework exports and InternalViewCenter by
// name, the host's registry handed over as the application handle.
TEST(ViewCenterPlugin, LoadedPluginAnswersEveryCode) {
    TViewTestEnv env;
    const std::string path = buildpaths::BuildPath(ULV_WITHHOLDVIEW_SO);
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"GetServiceClass_50F165E61988", "ServicesInit_50F165E61988",
                             "ServicesFinal_50F165E61988", "SetAppHandle_50F165E61988",
                             "SetServiceFactory_50F165E61988", "InternalViewCenter"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    using TSetApp = void (*)(intptr_t);
    using TCenter = int32_t (*)(int32_t, const char*, const char*);
    auto setApp = reinterpret_cast<TSetApp>(dlsym(lib, "SetAppHandle_50F165E61988"));
    auto center = reinterpret_cast<TCenter>(dlsym(lib, "InternalViewCenter"));
    ASSERT_TRUE(setApp && center);
    setApp(reinterpret_cast<intptr_t>(static_cast<host::IHostWindows*>(&env.Windows)));
    for (const TCenterCase& c : CenterCases) {
        const int32_t h = center(3, c.Code, "");
        if (!c.Opens) {
            EXPECT_EQ(h, -1) << c.Code;
            continue;
        }
        ASSERT_GT(h, 0) << c.Code;
        QWidget* w = env.Windows.FindWindow(h);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName().toStdString(), c.Opens);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), nullptr);
        delete w;
    }
    // The view classes live in the plug-in: none may outlive it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // As the host ends a view plug-in: its free ends what it keeps, before the services go.
    auto final = reinterpret_cast<void (*)()>(dlsym(lib, "ServicesFinal_50F165E61988"));
    ASSERT_TRUE(final);
    final();
    // As the service library does before it unloads a plug-in: the accessors' cache variables
    // (the report fill view's dictionary access left one in the plug-in) are cleared first.
    env.DB().Factory().DropServices();
    dlclose(lib);
}

// The router inside the main view.
struct TRouterCase {
    const char* Name;
    std::string Params;  // built with the common functions in the case
    const char* NbFuncCode;
    int OpenedCalls;     // host calls expected
    const char* OpenedCode;  // the view code handed to the host
    bool NotOffered;     // "该功能暂未提供。" shown
    bool InPanel = false;  // a view opens in the panel
};

TEST(Router, OpensInPanelOrHandsToHost) {
    const TRouterCase cases[] = {
        {"SelectSDXM", "06-02-00-00", "", 0, "", false, true},
        {"SelectFuB", "06-03-00-00", "", 0, "", false, true},
        {"CalcTax", "06-04-00-00", "", 0, "", false, true},
        {"Declare", "06-05-00-00", "", 0, "", false, true},
        {"ReportFill", "06-02-01-00", "06-02-01-02", 1, "06-02-01-02", false},
        {"JMSE", "06-03-01-00", "", 1, "06-03-01-00", false},
        {"SYJKBX", "06-03-02-00", "", 1, "06-03-02-00", false},
        {"SYYLBX", "06-03-03-00", "", 1, "06-03-03-00", false},
        {"Unknown", "06-01-00-00", "", 0, "", false},
        {"NoCode", "", "", 0, "", false},
    };
    for (const TRouterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TViewTestEnv env;
        QWidget main;
        QWidget* panel = new QWidget(&main);
        std::string params;
        if (!c.Params.empty()) SetParamValue(params, "Code", c.Params);
        if (*c.NbFuncCode) SetParamValue(params, "NbFuncCode", c.NbFuncCode);
        const int32_t h = OpenYKYJView(5, panel, params);
        if (c.InPanel) {
            ASSERT_GT(h, 0);
            QWidget* view = env.Windows.FindWindow(h);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->parentWidget(), panel);
            EXPECT_TRUE(view->isVisibleTo(&main));
        } else {
            EXPECT_EQ(h, -1);
        }
        ASSERT_EQ(static_cast<int>(env.Opened.size()), c.OpenedCalls);
        if (c.OpenedCalls) {
            const std::string full = env.Opened[0].FuncCode;
            const std::string tail = std::string("300-") + c.OpenedCode;
            EXPECT_GT(full.size(), tail.size()) << "the sub-application code comes first";
            EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
            EXPECT_EQ(env.Opened[0].First, "");
            EXPECT_EQ(env.Opened[0].Params, params);
        }
        const auto shown = env.Messages();
        EXPECT_EQ(shown, c.NotOffered ? std::vector<std::string>{"该功能暂未提供。"}
                                      : std::vector<std::string>{});
    }
}

TEST(Router, WithoutPanelLogsAndAnswersMinusOne) {
    TViewTestEnv env;
    std::string params;
    SetParamValue(params, "Code", "06-03-01-00");
    EXPECT_EQ(OpenYKYJView(1, nullptr, params), -1);
    EXPECT_TRUE(env.DB().Logged("主界面不存在"));
    EXPECT_TRUE(env.Opened.empty());
}

TEST(ExecuteFunction, RefusalShowsTheHostsReplyAndFailuresOnlyLog) {
    TViewTestEnv env;
    env.HostAnswer = false;
    env.HostReply = "功能未授权;请联系管理员";
    ExecuteYKYJFunction::CallFunc("06-03-02-00", "Code=06-03-02-00;");
    ASSERT_EQ(env.Opened.size(), 1u);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"功能未授权;请联系管理员"});

    // The default operation: the platform manager's open-function, its refusal shown.
    SetOpenFunction({});
    env.UI().Clear();
    env.DB().Platform().OpenResult = false;
    ExecuteYKYJFunction::CallFunc("06-03-02-00", "Code=06-03-02-00;");
    ASSERT_EQ(env.DB().Platform().OpenedFunctions.size(), 1u);
    EXPECT_TRUE(std::string_view(env.DB().Platform().OpenedFunctions[0])
                    .ends_with("300-06-03-02-00|Code=06-03-02-00;"))
        << env.DB().Platform().OpenedFunctions[0];
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"该功能暂未提供。"});
}

TEST(ParamTexts, WindowHandlesAndRefreshPosting) {
    TViewTestEnv env;
    struct {
        const char* Value;
        host::THandle Handle;
    } cases[] = {{"", 0}, {"abc", 0}, {"12x", 0}, {"12", 12}, {"-3", -3}, {"99999999999", 0}};
    for (const auto& c : cases) {
        std::string params;
        if (*c.Value) SetParamValue(params, "FYKYJMainForm", c.Value);
        EXPECT_EQ(ParamHandle(params, "FYKYJMainForm"), c.Handle) << c.Value;
    }
    EXPECT_FALSE(PostRefreshMain(0));
    EXPECT_FALSE(PostRefreshMain(4711)) << "an unknown window drops the message";
}

}  // namespace
}  // namespace withholdview
