// The earlier layout through the real host: the current layout's switch starts adminview from
// the installation's "AppModules/ZEDUR", which logs in through the company module and shows its
// main window; its own switch brings the current layout back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "host/install/DefaultInstall.h"
#include "hostlib/ParamString.h"
#include "rtl/IniFile.h"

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

// The layout's dialogs on their roads: the login finds the company's taxpayer number changed and
// asks for its online account (the proposal keeps the old suffix); a month without data in the
// main window's picker offers to add it.
TEST(EarlierRoadTest, AsksForTheNewAccountAndAddsAMonth) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    qttest::TDialogWatch watch("earlier-dialogs-");
    {
        auto db = EarlierDatabase(host);
        ASSERT_TRUE(db);
        auto command = db->NewCommand();
        ASSERT_TRUE(command->ExecuteSQL(
            std::string("INSERT INTO KJYWRXX (KJYWRID, KJYWRBM, KJYWRMC) VALUES "
                        "(5, '110108000000001', '") + DefaultCompanyName + "')"));
        ASSERT_TRUE(command->ExecuteSQL(
            "INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (5, 'DZBSZH', '110108000000001-01')"));
        // The tax authority's record of the company's new number.
        ASSERT_TRUE(command->ExecuteSQL(
            std::string("INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (5, 'XNSRSBH', '") +
            DefaultCompanyCode + "')"));
    }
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
        return scalar("SELECT COUNT(*) FROM SBZB WHERE KJYWRID = 5 AND BBLX = 'SB0603' AND "
                      "SDYF = '" + chosen + "'") == "1";
    }));
    EXPECT_EQ(scalar("SELECT PZZ FROM USERPZB WHERE KJYWRID = 5 AND PZX = 'BLSDYF'"), chosen);
    EXPECT_EQ(date->text(), QString("%1年%2月").arg(year).arg(month, 2, 10, QChar('0')));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"修改成功"});
    EXPECT_TRUE(watch.Unexpected.empty()) << watch.Unexpected.front();
}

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

}  // namespace
}  // namespace host
