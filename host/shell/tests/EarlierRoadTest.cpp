// The earlier layout through the real host: the current layout's switch starts adminview from
// the installation's "AppModules/ZEDUR", which logs in through the company module and shows its
// main window; its own switch brings the current layout back.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "BrowserStandIn.h"
#include "LoggedInHost.h"
#include "testing/ErrorChannel.h"
#include "../ShellPlatformManager.h"
#include "RoadDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "host/install/DefaultInstall.h"
#include "hostlib/HostLib.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "svclib/IServiceFactory.h"
#include "winapi/Rendezvous.h"
#include "hostlib/ParamString.h"
#include "rtl/IniFile.h"
#include "viewlib/views/RunningMarks.h"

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

rtl::Ref<dbgate::IDBMechanism> EarlierDatabase(qttest::TLoggedInHost& host) {
    return dbgate::MakeDBService()->OpenSQLite(
        "Probe", (host.Root() / EarlierLayoutEntry / "Data/ZEDUR.db").string());
}

std::string PageName(qttest::TLoggedInHost& host) {
    QWidget* page = host.Shown();
    return page ? page->objectName().toStdString() : std::string();
}

// The exports the settings centre lists, into `settings` when it shows; it is then closed.
void ExpectSettingsList(qttest::TDialogWatch& watch, std::vector<std::string>& settings) {
    watch.Expect("SettingsCentre", [&settings](QWidget* w) {
        settings.clear();
        auto* list = w->findChild<QListWidget*>();
        for (int i = 0; list && i < list->count(); ++i)
            settings.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
        qttest::Reject(w);
    });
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
    ExpectSettingsList(watch, settings);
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
    // Both layouts started and nothing failed: the log's error channel is empty.
    EXPECT_EQ(testsupport::ErrorChannelLines(host.LogFolder()), std::vector<std::string>{});
}

// The host ends after the switch has loaded the earlier layout and before the event loop starts
// it: the layout's end still ends what its load made (LeakSanitizer tells what it missed), and
// the library is unloaded with the host.
TEST(EarlierRoadTest, AHostEndedBeforeTheSwitchRunsEndsTheLayoutItLoaded) {
    std::filesystem::path earlier;
    {
        qttest::TLoggedInHost host;
        ASSERT_EQ(host.StartCode, -1);
        earlier = host.Root() / EarlierLayoutEntry / EarlierLayoutPlugin;
        ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }));
        auto switchToEarlier = LoadedExport<void (*)(intptr_t, intptr_t, char**)>(
            host.Root() / ClientEntry / "libshellview.so", "SwitchVersion");
        ASSERT_NE(switchToEarlier, nullptr);
        switchToEarlier(0, 0, nullptr);
        void* loaded = dlopen(earlier.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(loaded, nullptr);
        dlclose(loaded);
        EXPECT_EQ(host.App().Shell().CurSubAppCode(), "M9");
    }
    EXPECT_EQ(dlopen(earlier.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// From the home page through its switch until the earlier layout's main window shows.
testing::AssertionResult SwitchToEarlier(qttest::TLoggedInHost& host) {
    if (!WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }))
        return testing::AssertionFailure() << "no home page: " << PageName(host);
    auto switchVersion = LoadedExport<void (*)(intptr_t, intptr_t, char**)>(
        host.Root() / ClientEntry / "libshellview.so", "SwitchVersion");
    if (!switchVersion) return testing::AssertionFailure() << "no SwitchVersion";
    switchVersion(0, 0, nullptr);
    if (!WaitFor([&] { return PageName(host) == "Tfrm_MainViewer"; }, 20000))
        return testing::AssertionFailure() << "no main window: " << PageName(host);
    return testing::AssertionSuccess();
}

// Opens the frame's 系统 menu and clicks its entry `action`.
testing::AssertionResult ClickFrameAction(qttest::TLoggedInHost& host, const char* action) {
    return qttest::ClickFrameAction(host.App().Frame(), action);
}

constexpr const char* SecondCompanyCode = "91310115MA1H7XQ25K";
constexpr const char* SecondCompanyName = "上海明远信息科技有限公司";

// A second company in the client's database, and the client in multi-company mode.
void AddSecondCompanyInMultiMode(const std::filesystem::path& root) {
    auto db = dbgate::MakeDBService()->OpenSQLite("Prepare", (root / DatabaseEntry).string());
    ASSERT_TRUE(db);
    auto command = db->NewCommand();
    for (const std::string& sql :
         {std::string("INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, SWDJZH, KJYWRMC, SBMS, YXBZ, "
                      "REGISTETIME) VALUES (1, '") +
              SecondCompanyCode + "', '" + SecondCompanyCode + "', '" + SecondCompanyName +
              "', 0, 1, '2026-01-05 09:00:00')",
          std::string("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, SBMS, YXBZ) VALUES (1, '") +
              SecondCompanyCode + "', 0, 1)"})
        ASSERT_TRUE(command->ExecuteSQL(sql)) << sql;
    rtl::TIniFile ini((root / ClientEntry / "UserData" / "UserConfig.ini").string());
    ini.WriteString("SysConfig", "AppMode", "2");
    ini.WriteString(SecondCompanyCode, "cryptType", "0011");
    ini.UpdateFile();
}

// In the company manager, a click on the enter icon of the company `code`'s row.
void EnterCompany(QWidget* manager, const char* code) {
    auto* grid = manager->findChild<QTableWidget*>("VSTMain");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(WaitFor([&] { return grid->rowCount() > 0; }));
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 2) && grid->item(r, 2)->text() == QString::fromUtf8(code)) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(r, 8)).center());
            return;
        }
    ADD_FAILURE() << "no row for " << code;
}

// 系统 → 切换版本 to the earlier layout and back, twice, in single- and in multi-company mode:
// each layout goes on with the company the user works on without asking for it again, and the
// host runs on. In multi-company mode the company is chosen at the start, and entering the company
// already logged in through 多企业管理 goes on in it.
TEST(EarlierRoadTest, TheMenusSwitchGoesBothWaysWithTheCompanyInBothModes) {
    struct Case {
        const char* Name;
        bool Multi;
        const char* Code;
        const char* CompanyName;
    } cases[] = {
        {"single-company mode", false, DefaultCompanyCode, DefaultCompanyName},
        {"multi-company mode, the second company", true, SecondCompanyCode, SecondCompanyName},
        // The first company's id is that of the empty record before any login.
        {"multi-company mode, the first company", true, DefaultCompanyCode, DefaultCompanyName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool multi = c.Multi;
        qttest::TDialogWatch watch("switch-" + std::to_string(&c - cases) + "-");
        const char* code = c.Code;
        const char* name = c.CompanyName;
        // The start's login: in multi-company mode the manager asks which company.
        if (multi)
            watch.Expect("TFrmCompanyMgrView", [code](QWidget* d) {
                QTimer::singleShot(0, d, [d, code] { EnterCompany(d, code); });
            });
        watch.Expect("frmDudiWelcome", [](QWidget*) {});
        qttest::TLoggedInHost host(THostOptions().StartParams,
                                   multi ? AddSecondCompanyInMultiMode
                                         : std::function<void(const std::filesystem::path&)>());
        ASSERT_EQ(host.StartCode, -1) << testing::PrintToString(host.Boxes);
        ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }));
        ASSERT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); })) << watch.ExpectedLeft();
        EXPECT_NE(host.App().Frame().Caption().find(name), std::string::npos)
            << host.App().Frame().Caption();

        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_TRUE(ClickFrameAction(host, "SwitchVersion"));
            ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_MainViewer"; }, 20000))
                << PageName(host) << " " << testing::PrintToString(host.Boxes);
            EXPECT_EQ(host.App().Shell().CurSubAppCode(), "93");
            auto* company = host.Shown()->findChild<QLabel*>("lblCompany");
            ASSERT_NE(company, nullptr);
            EXPECT_TRUE(company->text().contains(QString::fromUtf8(code)))
                << company->text().toStdString();

            // Back: the current layout logs in the same company, the manager is not asked.
            watch.Expect("frmDudiWelcome", [](QWidget*) {});
            ASSERT_TRUE(ClickFrameAction(host, "SwitchVersion"));
            ASSERT_TRUE(WaitFor([&] {
                return PageName(host) == "Tfrm_UlvHomePage" &&
                       host.App().Shell().CurSubAppCode() == "M9";
            }, 20000)) << PageName(host) << " " << testing::PrintToString(host.Boxes);
            EXPECT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); }))
                << watch.ExpectedLeft();
            EXPECT_EQ(host.App().Shell().CurrentCompany().Code, code);
            EXPECT_NE(host.App().Frame().Caption().find(name), std::string::npos)
                << host.App().Frame().Caption();
        }
        if (multi) {
            // The company already logged in, entered again: the manager closes, nothing else.
            bool entered = false;
            watch.Expect("TFrmCompanyMgrView", [&](QWidget* d) {
                QTimer::singleShot(0, d, [&, d] {
                    EnterCompany(d, code);
                    entered = !d->isVisible();
                    if (d->isVisible()) qttest::Reject(d);
                });
            });
            ASSERT_TRUE(ClickFrameAction(host, "ShowMutilCompanyViewer"));
            EXPECT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); }));
            EXPECT_TRUE(WaitFor([&] { return entered; }));
            EXPECT_EQ(PageName(host), "Tfrm_UlvHomePage");
            EXPECT_NE(host.App().Frame().Caption().find(name), std::string::npos);
        }
        EXPECT_EQ(host.App().RequestedExit(), -1);
        EXPECT_TRUE(host.Boxes.empty()) << testing::PrintToString(host.Boxes);
        EXPECT_TRUE(watch.Unexpected.empty()) << testing::PrintToString(watch.Unexpected);
    }
}

// The installation's descriptor tells the earlier layout that the new client is here; the other
// road tests start without the offer. Without it, the first start on this 3.1 platform offers
// the new client.
TEST(EarlierRoadTest, WithoutTheClientsDescriptorTheStartOffersTheNewClient) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_TRUE(std::filesystem::is_regular_file(host.Root() / ClientDescriptorEntry));
    std::filesystem::remove(host.Root() / ClientDescriptorEntry);
    qttest::TDialogWatch watch("earlier-offer-");
    std::string button = "<not shown>";
    watch.Expect("TfrmUpgradeYKYJ", [&](QWidget* w) {
        auto* upgrade = w->findChild<QAbstractButton*>("btnUpgrade");
        button = upgrade ? upgrade->text().toStdString() : std::string("<no button>");
        qttest::Reject(w);
    });
    ASSERT_TRUE(SwitchToEarlier(host));
    EXPECT_TRUE(WaitFor([&] { return button != "<not shown>"; }, 20000));
    EXPECT_EQ(button, "下载升级");
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// The layout's start runs its repairs over its own world: an agent stored under id -1 moves to
// id 0, a company whose declaration password an earlier version kept in the user configuration
// gets it moved into the database, and the stale grid layouts go; the repairs that run once
// then mark themselves done.
TEST(EarlierRoadTest, StartRepairsTheEarlierLayoutsData) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-repairs-");
    const std::filesystem::path folder = host.Root() / EarlierLayoutEntry;
    {
        auto db = EarlierDatabase(host);
        ASSERT_TRUE(db);
        auto command = db->NewCommand();
        ASSERT_TRUE(command->ExecuteSQL(
            std::string("INSERT INTO KJYWRXX (KJYWRID, KJYWRBM, KJYWRMC) VALUES (7, '") +
            DefaultCompanyCode + "', '" + DefaultCompanyName + "')"));
        ASSERT_TRUE(command->ExecuteSQL(
            "INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (7, 'DJXH', '10113101000012345678')"));
        // An agent an earlier version stored under id -1, with a person of its own.
        for (const char* sql : {"INSERT INTO KJYWRXXBMFB (KJYWRID, YXBZ) VALUES (-1, 1)",
                                "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM) VALUES (-1, 'K1')",
                                "INSERT INTO NSRJCXXZB (KJYWRID, XM) VALUES (-1, '张三')",
                                "INSERT INTO NSRJCXXZB (KJYWRID, XM) VALUES (7, '李四')"})
            ASSERT_TRUE(command->ExecuteSQL(sql)) << sql;
    }
    std::string remember, password;
    ASSERT_TRUE(host.App().PlatformManager()->EncodeStoredText("1", remember));
    ASSERT_TRUE(host.App().PlatformManager()->EncodeStoredText("Pass1234", password));
    {
        rtl::TIniFile sys((folder / "SysConfig.ini").string());
        sys.WriteString("SysConfig", "SaveSBMM", "1");
        sys.UpdateFile();
        rtl::TIniFile user((folder / "UserConfig.ini").string());
        user.WriteString("CA7", "SAVEPWD", remember);
        user.WriteString("CA7", "CAPWD", password);
        user.WriteString("DUDI7", "NSRJCXXB_ZGJ", "XM,ZZHM");
        user.WriteString("NSRJCXXZB", "Width", "80");
        user.UpdateFile();
    }
    ASSERT_TRUE(SwitchToEarlier(host));

    std::vector<std::pair<std::string, std::string>> settings;
    {
        auto db = EarlierDatabase(host);
        ASSERT_TRUE(db);
        auto q = db->NewQuery();
        ASSERT_TRUE(q->OpenSQL("SELECT PZX, PZZ FROM USERPZB WHERE KJYWRID = 7 AND "
                               "PZX IN ('SFJZSBMM', 'SBMMPWD') ORDER BY PZX"));
        for (; !q->Eof(); q->Next())
            settings.emplace_back(q->GetRecord()->Field(0)->AsString(),
                                  q->GetRecord()->Field(1)->AsString());
    }
    auto scalar = [&](const char* sql) {
        auto q = EarlierDatabase(host)->NewQuery();
        if (!q->OpenSQL(sql) || q->Eof()) return std::string("<none>");
        return q->GetRecord()->Field(0)->AsString();
    };
    // The agent moved to id 0; the rows that still carried -1 are gone.
    EXPECT_EQ(scalar("SELECT group_concat(KJYWRID) FROM KJYWRXXB"), "0");
    EXPECT_EQ(scalar("SELECT group_concat(KJYWRID) FROM KJYWRXXBMFB"), "0");
    EXPECT_EQ(scalar("SELECT group_concat(XM) FROM NSRJCXXZB"), "李四");
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].first, "SBMMPWD");
    EXPECT_NE(settings[0].second, "Pass1234");
    std::string clear;
    EXPECT_TRUE(host.App().PlatformManager()->DecodeStoredText(settings[0].second, clear));
    EXPECT_EQ(clear, "Pass1234");
    EXPECT_EQ(settings[1], (std::pair<std::string, std::string>{"SFJZSBMM", "1"}));

    rtl::TIniFile user((folder / "UserConfig.ini").string());
    EXPECT_EQ(user.ReadString("CA7", "CAPWD", "<gone>"), "<gone>");
    EXPECT_EQ(user.ReadString("DUDI7", "NSRJCXXB_ZGJ", "<gone>"), "<gone>");
    EXPECT_FALSE(user.SectionExists("NSRJCXXZB"));
    EXPECT_EQ(user.ReadString("TransferSBMMs", "TransferSBMM", "0"), "1");
    EXPECT_EQ(user.ReadString("ClearNsrjcxxInUserConfig", "Clear", "0"), "1");
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// The company renumbered: the layout's database knows it under its old number with its online
// account, and the tax authority's record of its new number.
testing::AssertionResult StoreRenumberedCompany(qttest::TLoggedInHost& host) {
    auto db = EarlierDatabase(host);
    if (!db) return testing::AssertionFailure() << "no earlier database";
    auto command = db->NewCommand();
    for (const std::string& sql :
         {std::string("INSERT INTO KJYWRXX (KJYWRID, KJYWRBM, KJYWRMC) VALUES "
                      "(5, '110108000000001', '") + DefaultCompanyName + "')",
          std::string("INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (5, 'DZBSZH', "
                      "'110108000000001-01')"),
          std::string("INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (5, 'XNSRSBH', '") +
              DefaultCompanyCode + "')"})
        if (!command->ExecuteSQL(sql)) return testing::AssertionFailure() << sql;
    return testing::AssertionSuccess();
}

// The layout's dialogs on their roads: the login finds the company's taxpayer number changed and
// asks for its online account (the proposal keeps the old suffix); a month without data in the
// main window's picker offers to add it.
TEST(EarlierRoadTest, AsksForTheNewAccountAndAddsAMonth) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-dialogs-");
    ASSERT_TRUE(StoreRenumberedCompany(host));
    std::string proposed = "<not shown>";
    watch.Expect("TfrmEditWSBS", [&](QWidget* d) {
        if (auto* edit = qttest::Child<QLineEdit>(d, "edtWSBSZH")) proposed = edit->text().toStdString();
        QTimer::singleShot(0, d, [d] { qttest::Click(d, "btnSave"); });
    });
    ASSERT_TRUE(SwitchToEarlier(host)) << watch.ExpectedLeft();
    EXPECT_EQ(proposed, std::string(DefaultCompanyCode) + "-01");
    EXPECT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); })) << watch.ExpectedLeft();
    auto scalar = [&](const std::string& sql) {
        auto q = EarlierDatabase(host)->NewQuery();
        if (!q->OpenSQL(sql) || q->Eof()) return std::string("<none>");
        return q->GetRecord()->Field(0)->AsString();
    };
    // The company keeps its id under the new number, with the account saved.
    EXPECT_EQ(scalar("SELECT KJYWRBM FROM KJYWRXX WHERE KJYWRID = 5"), DefaultCompanyCode);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KJYWRXX"), "1");
    EXPECT_EQ(scalar("SELECT PZZ FROM USERPZB WHERE KJYWRID = 5 AND PZX = 'DZBSZH'"),
              std::string(DefaultCompanyCode) + "-01");

    // A month of the shown year without data: the first, or the second when January is shown.
    auto* date = host.Shown()->findChild<QPushButton*>("dtSDYF");
    ASSERT_NE(date, nullptr);
    const QString shown = date->text();  // "YYYY年MM月"
    const int year = shown.left(4).toInt();
    const int month = shown.mid(5, 2).toInt() == 1 ? 2 : 1;
    const std::string chosen = QString("%1%2").arg(year).arg(month, 2, 10, QChar('0')).toStdString();
    watch.Expect("Tfrm_AddWSB", [](QWidget* d) {
        QTimer::singleShot(0, d, [d] { qttest::Click(d, "BtnConfirm"); });
    });
    QTest::mouseClick(date, Qt::LeftButton);
    QWidget* label = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = w->findChild<QLabel*>(QString("lbl%1YF").arg(month)); l && l->isVisible())
                label = l;
        return label != nullptr;
    }));
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); })) << watch.ExpectedLeft();
    EXPECT_TRUE(WaitFor([&] {
        return scalar("SELECT COUNT(*) FROM SBZB WHERE KJYWRID = 5 AND BBLB = 'SB0603' AND "
                      "SDYF = '" + chosen + "'") == "1";
    }));
    EXPECT_EQ(scalar("SELECT PZZ FROM USERPZB WHERE KJYWRID = 5 AND PZX = 'BLSDYF'"), chosen);
    EXPECT_EQ(date->text(), QString("%1年%2月").arg(year).arg(month, 2, 10, QChar('0')));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"修改成功"});
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// An account the business manager refuses: its reason shows and the dialog stays for another
// account, which is saved.
TEST(EarlierRoadTest, ARefusedOnlineAccountShowsWhyAndTheDialogStays) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-refused-");
    ASSERT_TRUE(StoreRenumberedCompany(host));
    std::vector<std::string> boxesAfterRefusal{"<not clicked>"};
    watch.Expect("TfrmEditWSBS", [&](QWidget* d) {
        QTimer::singleShot(0, d, [&, d] {
            auto* edit = qttest::Child<QLineEdit>(d, "edtWSBSZH");
            // The old number's account belongs to no company any more.
            qttest::TypeAndLeave(edit, QStringLiteral("110108000000001-01"));
            qttest::Click(d, "btnSave");
            boxesAfterRefusal = host.Boxes;
            EXPECT_TRUE(d->isVisible());
            qttest::TypeAndLeave(edit, QString::fromUtf8(DefaultCompanyCode) + "-02");
            qttest::Click(d, "btnSave");
        });
    });
    ASSERT_TRUE(SwitchToEarlier(host)) << watch.ExpectedLeft();
    EXPECT_TRUE(WaitFor([&] { return watch.ExpectedLeft().empty(); })) << watch.ExpectedLeft();
    EXPECT_EQ(boxesAfterRefusal,
              std::vector<std::string>{"网上报税账号与纳税人识别号不一致，请核实后重新填写。"});
    EXPECT_EQ(host.Boxes.back(), "修改成功");
    auto q = EarlierDatabase(host)->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT PZZ FROM USERPZB WHERE KJYWRID = 5 AND PZX = 'DZBSZH'"));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), std::string(DefaultCompanyCode) + "-02");
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// A start with a ticket in Beijing: the layout's settings centre leaves out the login password
// and the payment mode besides the company page.
TEST(EarlierRoadTest, ATicketStartInBeijingHidesTheTicketsSettings) {
    // Outside Beijing a ticket start names the company it logs in.
    qttest::TLoggedInHost host(std::string("STARTTYPE=1;TICKET=demo;nsrsbh=") + DefaultCompanyCode +
                               ";");
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-ticket-");
    ASSERT_TRUE(SwitchToEarlier(host));
    {
        rtl::TIniFile settings((host.Root() / TShellPlatformManager::HostSettingsEntry).string());
        settings.WriteString("Host", "XZQHDM", "110101");
        settings.UpdateFile();
    }
    std::vector<std::string> settings{"<not shown>"};
    ExpectSettingsList(watch, settings);
    auto showSettings = LoadedExport<void (*)(intptr_t, intptr_t, intptr_t)>(
        host.Root() / EarlierLayoutEntry / EarlierLayoutPlugin, "ShowConfigInfoMgr");
    ASSERT_NE(showSettings, nullptr);
    showSettings(0, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return settings.empty() || settings[0] != "<not shown>"; }));
    for (const char* hidden : {"ShowLogPwdMgr", "ShowPayTaxModeSet", "ShowCompanyInfo"})
        EXPECT_EQ(std::find(settings.begin(), settings.end(), hidden), settings.end()) << hidden;
    EXPECT_NE(std::find(settings.begin(), settings.end(), "ShowTaxorInfo"), settings.end());
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// Sets an environment variable for a scope and puts the old value back.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const std::string& value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~TScopedEnv() {
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The host's person manager, from the host's service world as the earlier layout reaches it.
rtl::Ref<payeecore::ITaxNsrManager> HostPersons() {
    auto* record =
        static_cast<const svclib::FactoryRecord*>(WinLookupClass(svclib::FactoryClassName));
    svclib::IServiceFactory* raw = nullptr;
    if (record && record->GetFactory) record->GetFactory(&raw);
    auto factory = rtl::Ref<svclib::IServiceFactory>::Adopt(raw);
    return factory ? rtl::Query<payeecore::ITaxNsrManager>(
                         factory->GetService(payeecore::ITaxNsrManager::IID).Get())
                   : nullptr;
}

// A person from abroad that passes the person manager's checks, not yet submitted.
rtl::Ref<payeecore::INsrItem> NewAbroadPerson(payeecore::ITaxNsrManager& persons,
                                              std::string_view number, std::string_view name) {
    auto p = persons.NewNsrItem();
    p->SetZZLX("208");
    p->SetZZHM(number);
    p->SetXM(name);
    p->SetGJ("840");
    p->SetCSNY(rtl::EncodeDate(1980, 1, 1));
    p->SetXB(1);
    p->SetLXDH("13800138000");
    p->SetRZSGRQ(rtl::EncodeDate(2019, 1, 1));
    p->SetCSD("840");
    p->SetSCRJSJ(rtl::EncodeDate(2018, 1, 1));
    p->SetYJLJSJ(rtl::EncodeDate(2020, 1, 1));
    return p;
}

// Two persons from abroad saved through the host's person manager.
testing::AssertionResult SaveTwoAbroadPersons(const char* first, const char* second) {
    auto persons = HostPersons();
    if (!persons) return testing::AssertionFailure() << "no person manager";
    auto list = persons->NewNsrItems();
    list->AddNsr(NewAbroadPerson(*persons, first, "约翰"));
    list->AddNsr(NewAbroadPerson(*persons, second, "玛丽"));
    if (persons->SaveObjects(list.Get(), "SAVETYPE=INSERT;", false, nullptr) != 0)
        return testing::AssertionFailure() << persons->GetErrorInfo()->GetErrorMsg();
    return testing::AssertionSuccess();
}

// What the earlier layout's cells the host does not serve answer.
constexpr const char* EarlierNotOfferedText =
    "早期版面的该功能用于2018年及以前的所属期，本系统不办理2018年及以前所属期的申报；"
    "2019年及之后的所属期请切换到当前版面办理。";

// What a cell shows (its accessible text).
QString CellText(QWidget* page, const char* name) {
    auto* cell = page->findChild<QWidget*>(name);
    return cell ? cell->accessibleName() : QStringLiteral("<no cell>");
}

// The earlier layout's main window as a new user meets it: the period bar with the month, the
// cells, the four tax notices; a notice opens in the browser; persons added in the host show in
// the person cell's counters at the next count refresh (0x414).
TEST(EarlierRoadTest, TheMainWindowShowsCellsNoticesAndFreshCounters) {
    // The marks live in the user's folders, which other host tests running at the same time write
    // too: this test gets folders of its own.
    QTemporaryDir config, runtime;
    ASSERT_TRUE(config.isValid() && runtime.isValid());
    TScopedEnv configHome("XDG_CONFIG_HOME", config.path().toStdString());
    TScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().toStdString());
    // What an earlier run left is gone: the start writes both again.
    std::filesystem::remove(shellview::DkdjInfoFile());
    std::filesystem::remove(shellview::NamedEventFile(shellview::RunEventName));
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-main-");
    TBrowserStandIn browser;
    ASSERT_TRUE(SwitchToEarlier(host));
    QWidget* page = host.Shown();
    auto* month = page->findChild<QPushButton*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    // The month shows once the window has read the layout's period.
    ASSERT_TRUE(WaitFor([&] { return month->isVisible(); }, 20000));
    EXPECT_TRUE(month->text().contains(QStringLiteral("年"))) << month->text().toStdString();
    // Outside programs find the running client: its process id with the layout's version, and the
    // event it set (the start runs once the window has appeared).
    auto info = [](const char* key) {
        return rtl::TIniFile(shellview::DkdjInfoFile()).ReadString("info", key, "");
    };
    EXPECT_TRUE(WaitFor([&] { return info("ver") == "2018"; })) << info("ver");
    EXPECT_EQ(info("pid"), std::to_string(::getpid()));
    EXPECT_TRUE(std::filesystem::exists(shellview::NamedEventFile(shellview::RunEventName)));
    // The current layout is installed: its hint shows, and the cells offer the switch.
    auto* hint = page->findChild<QLabel*>("lblWXTS");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    for (const char* cell : {"Clerk", "IncomeFill", "Suffix", "Declare", "SwitchVersion"})
        EXPECT_NE(page->findChild<QWidget*>(cell), nullptr) << cell;
    EXPECT_EQ(page->findChild<QWidget*>("IncomeQuery"), nullptr);
    EXPECT_TRUE(WaitFor([&] { return CellText(page, "NoticeTitle") == "税务通知"; }));
    const char* notices[] = {"Notice0", "Notice1", "Notice2", "Notice3"};
    for (const char* notice : notices) {
        auto* cell = page->findChild<QWidget*>(notice);
        ASSERT_NE(cell, nullptr) << notice;
        EXPECT_TRUE(cell->isVisible()) << notice;
        EXPECT_TRUE(cell->accessibleName().startsWith(QStringLiteral("关于"))) << notice;
    }

    // The installation names no notice page: a click on the first notice's text (it fills most
    // of the line) says so and opens nothing outside.
    auto* first = page->findChild<QWidget*>("Notice0");
    const QPoint onText = first->rect().center();
    QTest::mouseMove(first, onText);
    QTest::mouseClick(first, Qt::LeftButton, {}, onText);
    ASSERT_TRUE(WaitFor([&] { return !host.Boxes.empty(); }));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"本安装未设置该通知的网页地址。"});
    EXPECT_TRUE(browser.Urls.empty()) << browser.Urls.front();
    host.Boxes.clear();

    // No person yet: the person cell shows its description.
    EXPECT_TRUE(WaitFor([&] { return CellText(page, "Clerk").contains(QStringLiteral("自然人基础信息")); }))
        << CellText(page, "Clerk").toStdString();
    ASSERT_TRUE(SaveTwoAbroadPersons("E9000001", "E9000002"));
    hostlib::PostMessageTo(hostlib::FindWindowByClass("Tfrm_MainViewer"), 0x414, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return CellText(page, "Clerk").contains(QStringLiteral("2人未报送")); }))
        << CellText(page, "Clerk").toStdString();
    EXPECT_FALSE(CellText(page, "Clerk").contains(QStringLiteral("自然人基础信息")));
    // The host's reset (0xD01) reloads the services: the persons are read again and still count.
    const hostlib::THandle window = hostlib::FindWindowByClass("Tfrm_MainViewer");
    hostlib::PostMessageTo(window, 0xD01, 0, 0);
    hostlib::PostMessageTo(window, 0x414, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(CellText(page, "Clerk").contains(QStringLiteral("2人未报送")))
        << CellText(page, "Clerk").toStdString();
    EXPECT_TRUE(host.App().Frame().isEnabled());
    // The reset closes the other pages only: the main window stays the frame's page.
    EXPECT_EQ(PageName(host), "Tfrm_MainViewer");
    EXPECT_EQ(host.App().Frame().Pages().count(window), 1u);

    // The reduction schedule that the "减免事项附表" link opens is not offered by the host yet: it
    // says so, and no other view (never a deduction view) takes its place.
    EXPECT_TRUE(CellText(page, "Suffix").contains(QStringLiteral("减免事项附表")));
    std::string params;
    EXPECT_FALSE(host.App().PlatformManager()->OpenFunction(0, "93101-02-01-15-00", params));
    EXPECT_EQ(shellview::GetParamValue(params, "ExecuteMsg"), "该功能暂未提供。");
    EXPECT_EQ(PageName(host), "Tfrm_MainViewer");
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();

    // The report fill of the layout's periods (2018 and earlier) is not the host's: a click on
    // its cell says so and the current layout's report fill does not open in its place.
    auto* fill = page->findChild<QWidget*>("IncomeFill");
    ASSERT_NE(fill, nullptr);
    QTest::mouseMove(fill, fill->rect().center());
    QTest::mouseClick(fill, Qt::LeftButton, {}, fill->rect().center());
    ASSERT_TRUE(WaitFor([&] { return !host.Boxes.empty(); }));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{EarlierNotOfferedText});
    EXPECT_EQ(PageName(host), "Tfrm_MainViewer");
    host.Boxes.clear();
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// December 2018 chosen on the current layout's month picker as a clerk does (the year stepped
// back with the picker's arrow): the layout offers the switch its hint speaks of, the earlier
// layout opens, and its declaration cell says that the system declares no month of 2018 and
// before, sending only the months from 2019 back.
TEST(EarlierRoadTest, AMonthOf2018GoesToTheEarlierLayoutWhichSaysNeitherDeclaresIt) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-2018-");
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_UlvHomePage"; }));
    QWidget* home = host.Shown();
    QLabel* hint = nullptr;
    for (auto* label : home->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("切换版面"))) hint = label;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("2018年及之前的业务请在导航栏中切换版面申报")))
        << hint->text().toStdString();

    auto* month = home->findChild<QWidget*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(WaitFor([&] { return month->isVisible(); }));
    QTest::mouseClick(month, Qt::LeftButton);
    auto* december = home->findChild<QLabel*>("lblYF12");
    ASSERT_NE(december, nullptr);
    ASSERT_TRUE(WaitFor([&] { return december->isVisible(); }));
    // The picker's header: the arrow back at its left, the year beside it.
    QWidget* picker = december->parentWidget();
    auto* year = qobject_cast<QLabel*>(picker->childAt(76, 12));
    QWidget* back = picker->childAt(12, 12);
    ASSERT_NE(year, nullptr);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 40 && year->text().trimmed() != QStringLiteral("2018"); ++i)
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    ASSERT_EQ(year->text().trimmed(), QStringLiteral("2018"));

    bool asked = false;
    watch.Expect("当前版面只用于办理2019年及之后的业务，是否需要切换版面？", [&](QWidget* w) {
        asked = true;
        qttest::Answer(w, QMessageBox::Yes);
    });
    QTest::mouseClick(december, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_MainViewer"; }, 20000))
        << PageName(host) << " " << ::testing::PrintToString(host.Boxes) << " "
        << ::testing::PrintToString(watch.Unexpected);
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.App().Shell().CurSubAppCode(), "93");
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();

    QWidget* page = host.Shown();
    auto* declare = page->findChild<QWidget*>("Declare");
    ASSERT_NE(declare, nullptr);
    ASSERT_TRUE(WaitFor([&] { return declare->isVisible(); }, 20000));
    QTest::mouseMove(declare, declare->rect().center());
    QTest::mouseClick(declare, Qt::LeftButton, {}, declare->rect().center());
    ASSERT_TRUE(WaitFor([&] { return !host.Boxes.empty(); }));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{EarlierNotOfferedText});
    EXPECT_EQ(PageName(host), "Tfrm_MainViewer");
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// The tax clerk saved from the earlier layout's settings centre as a user does: the page reaches
// the host's operator manager (the layout's own world holds none), and the host's store keeps
// what was typed.

// The tax clerk saved from the earlier layout's settings centre as a user does: the page reaches
// the host's operator manager (the layout's own world holds none), and the host's store keeps
// what was typed.
TEST(EarlierRoadTest, SavesTheTaxClerkThroughItsSettingsCentre) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-clerk-");
    ASSERT_TRUE(SwitchToEarlier(host));
    watch.Expect("SettingsCentre", [](QWidget* centre) {
        auto* list = centre->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(QStringLiteral("办税人员信息"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect at = list->visualItemRect(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::keyClick(list, Qt::Key_Return);
        centre->close();
    });
    auto showSettings = LoadedExport<void (*)(intptr_t, intptr_t, intptr_t)>(
        host.Root() / EarlierLayoutEntry / EarlierLayoutPlugin, "ShowConfigInfoMgr");
    ASSERT_NE(showSettings, nullptr);
    showSettings(0, 0, 0);
    QWidget* page = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_TaxDeclarerInfoMgr";
    })) << PageName(host);

    // A post is chosen by keyboard; letters never reach the mobile number.
    auto* post = qttest::Child<QComboBox>(page, "cbbJob");
    ASSERT_NE(post, nullptr);
    ASSERT_GT(post->count(), 0) << "the host's operator manager lists the posts";
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtName"), QStringLiteral("周海燕"));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtMobilePhone"),
                         QStringLiteral("139a00218888"));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtAddress"),
                         QStringLiteral("上海市浦东新区张杨路500号"));
    post->setFocus();
    post->setCurrentIndex(-1);
    QTest::keyClick(post, Qt::Key_Down);
    ASSERT_GE(post->currentIndex(), 0);
    host.Boxes.clear();
    qttest::Click(page, "btnSave");
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"保存成功。"});

    auto db = dbgate::MakeDBService()->OpenSQLite("Probe", (host.Root() / DatabaseEntry).string());
    ASSERT_TRUE(db);
    auto q = db->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT XM, SJ, LXDZ FROM CZYXXB"));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), "周海燕");
    EXPECT_EQ(q->GetRecord()->Field(1)->AsString(), "13900218888");
    EXPECT_EQ(q->GetRecord()->Field(2)->AsString(), "上海市浦东新区张杨路500号");
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

// Back on the earlier layout's main window by 首页 after another page: the host asks it to run
// its show again, so what the other page changed (persons added there) shows in its cells at
// once, without reopening it.
TEST(EarlierRoadTest, BackOnTheMainWindowItShowsWhatTheOtherPageChanged) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-back-");
    ASSERT_TRUE(SwitchToEarlier(host));
    QWidget* page = host.Shown();
    auto* month = page->findChild<QPushButton*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(WaitFor([&] { return month->isVisible(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return CellText(page, "Clerk").contains(QStringLiteral("自然人基础信息")); }))
        << CellText(page, "Clerk").toStdString();

    // The person cell opens the person register as a page of its own; its notice is read and
    // closed.
    watch.Expect("【人员信息采集】功能说明", qttest::Reject);
    auto* clerk = page->findChild<QWidget*>("Clerk");
    ASSERT_NE(clerk, nullptr);
    QTest::mouseClick(clerk, Qt::LeftButton, {}, QPoint(clerk->width() / 2, 20));
    ASSERT_TRUE(WaitFor([&] { return PageName(host) != "Tfrm_MainViewer"; }, 20000))
        << testing::PrintToString(host.Boxes);
    // Persons come in meanwhile.
    ASSERT_TRUE(SaveTwoAbroadPersons("E9000011", "E9000012"));

    // 首页 in the navigation brings the main window back.
    auto* navigation = host.App().Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(navigation, nullptr);
    const auto homes = navigation->findItems(QStringLiteral("首页"), Qt::MatchExactly);
    ASSERT_FALSE(homes.isEmpty());
    QTest::mouseClick(navigation->viewport(), Qt::LeftButton, {},
                      navigation->visualItemRect(homes.front()).center());
    ASSERT_TRUE(WaitFor([&] { return PageName(host) == "Tfrm_MainViewer"; }));
    EXPECT_TRUE(WaitFor([&] { return CellText(page, "Clerk").contains(QStringLiteral("2人未报送")); }))
        << CellText(page, "Clerk").toStdString();
    EXPECT_TRUE(host.Boxes.empty()) << testing::PrintToString(host.Boxes);
    EXPECT_TRUE(watch.Unexpected.empty()) << testing::PrintToString(watch.Unexpected);
}

}  // namespace
}  // namespace host
