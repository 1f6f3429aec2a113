// The earlier layout through the real host: the current layout's switch starts adminview from
// the installation's "AppModules/ZEDUR", which logs in through the company module and shows its
// main window; its own switch brings the current layout back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "host/install/DefaultInstall.h"
#include "hostlib/ParamString.h"

namespace host {
namespace {

using qttest::WaitFor;

// An export of a plug-in the host has loaded: the library is looked up, never loaded here.
template <class F>
F LoadedExport(const std::filesystem::path& library, const char* name) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto* proc = reinterpret_cast<F>(dlsym(handle, name));
    dlclose(handle);
    return proc;
}

// A channel query through the plug-in's export: the reply its buffer carries back.
std::string ChannelReply(const std::filesystem::path& library, const char* name) {
    using TQuery = void (*)(intptr_t, intptr_t, char**);
    auto query = LoadedExport<TQuery>(library, name);
    if (!query) return "<no export>";
    std::vector<char> buffer(4096, '\0');
    char* address = buffer.data();
    query(0, 0, &address);
    return shellview::GetParamValue(buffer.data(), "ChannelCanVisible");
}

std::string PageName(qttest::TLoggedInHost& host) {
    QWidget* page = host.Shown();
    return page ? page->objectName().toStdString() : std::string();
}

TEST(EarlierRoadTest, SwitchesToTheEarlierLayoutAndBack) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-");
    const std::filesystem::path current = host.Root() / ClientEntry / "libshellview.so";
    const std::filesystem::path earlier = host.Root() / EarlierLayoutEntry / EarlierLayoutPlugin;
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }));

    // The home page offers the switch because the installation holds the earlier layout.
    EXPECT_EQ(ChannelReply(current, "CanSwitchVersionVisible"), "1");
    auto switchToEarlier = LoadedExport<void (*)(intptr_t, intptr_t, char**)>(current,
                                                                              "SwitchVersion");
    ASSERT_NE(switchToEarlier, nullptr);
    switchToEarlier(0, 0, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_MainViewer"; }, 20000))
        << PageName(host) << " " << watch.Unexpected.size();
    EXPECT_EQ(host.App().Shell().CurSubAppCode(), "93");
    auto* company = host.Shown()->findChild<QLabel*>("lblCompany");
    ASSERT_NE(company, nullptr);
    EXPECT_TRUE(company->text().contains(QString::fromUtf8(DefaultCompanyCode)))
        << company->text().toStdString();

    // The company module logged the host's company into the earlier layout's own database.
    {
        auto db = dbgate::MakeDBService()->OpenSQLite(
            "Probe", (host.Root() / EarlierLayoutEntry / "Data/ZEDUR.db").string());
        ASSERT_TRUE(db);
        auto q = db->NewQuery();
        ASSERT_TRUE(q->OpenSQL("SELECT KJYWRBM FROM KJYWRXX"));
        ASSERT_FALSE(q->Eof());
        EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), DefaultCompanyCode);
    }
    // The earlier layout's channel answers: the company has no business-income type, and the
    // current layout is installed.
    EXPECT_EQ(ChannelReply(earlier, "ShowSCJY_CL"), "0");
    EXPECT_EQ(ChannelReply(earlier, "CanSwitchVersionVisible"), "1");

    // The layout's settings centre hides the functions it names: never the declaration
    // settings, and the login password without a token on the command line.
    std::vector<std::string> settings{"<not shown>"};
    watch.Expect("SettingsCentre", [&](QWidget* w) {
        settings.clear();
        auto* list = w->findChild<QListWidget*>();
        for (int i = 0; list && i < list->count(); ++i)
            settings.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
        qttest::Reject(w);
    });
    auto showSettings = LoadedExport<void (*)(intptr_t, intptr_t, intptr_t)>(earlier,
                                                                              "ShowConfigInfoMgr");
    ASSERT_NE(showSettings, nullptr);
    showSettings(0, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return settings.empty() || settings[0] != "<not shown>"; }));
    for (const char* hidden : {"ShowDeclareSecuritySet", "ShowDeclareModeSet", "ShowLogPwdMgr"})
        EXPECT_EQ(std::find(settings.begin(), settings.end(), hidden), settings.end()) << hidden;
    // The layout's own pages: departments, application mode, payment mode, company, tax clerk.
    for (const char* own : {"ShowDeptSet", "ShowAppModeSet", "ShowPayTaxModeSet", "ShowCompanyInfo",
                            "ShowTaxorInfo"}) {
        EXPECT_NE(std::find(settings.begin(), settings.end(), own), settings.end()) << own;
        EXPECT_NE((LoadedExport<bool (*)(intptr_t, intptr_t, char**)>(earlier, own)), nullptr)
            << own;
    }
    using TMonths = bool (*)(intptr_t, intptr_t, int32_t, char*, int32_t);
    auto months = LoadedExport<TMonths>(earlier, "GetDataBusinessMonths");
    ASSERT_NE(months, nullptr);
    char buffer[256] = "untouched";
    EXPECT_TRUE(months(0, 0, 12, buffer, sizeof buffer));
    EXPECT_STRNE(buffer, "untouched");
    EXPECT_FALSE(months(0, 0, 12, buffer, 0));
    auto ready = LoadedExport<bool (*)(intptr_t, intptr_t, intptr_t, intptr_t)>(
        earlier, "InitKelCloudBackup");
    ASSERT_NE(ready, nullptr);
    EXPECT_TRUE(ready(0, 0, 0, 0));

    // Back in the current layout, its login greets the user as at the start.
    watch.Expect("frmDudiWelcome", [](QWidget*) {});
    auto switchBack = LoadedExport<void (*)(intptr_t, intptr_t, char**)>(earlier,
                                                                          "SwitchVersion");
    ASSERT_NE(switchBack, nullptr);
    switchBack(0, 0, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }, 20000))
        << PageName(host);
    EXPECT_EQ(host.App().Shell().CurSubAppCode(), "M9");
    EXPECT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); }));
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

}  // namespace
}  // namespace host
