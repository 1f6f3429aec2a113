// The earlier layout's tax-office information from the host's settings centre against the demo
// tax server: after the switch to the earlier layout, the first update fills the nine items with
// the times before and after it, a second keeps the nine and moves both times on.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../FunctionTable.h"
#include "DemoHost.h"
#include "SettingsRoad.h"
#include "host/InstallLayout.h"
#include "vendors/cryptlib/UlvCryptApi.h"

namespace host {
namespace {

const char* const EarlierTaxInfoCompany = "91440300MA5G8QK31Y";

std::string ShownName(qttest::TDemoHost& host) {
    QWidget* page = host.Shown();
    return page ? page->objectName().toStdString() : std::string();
}

TEST(EarlierTaxInfoRoad, UpdatesTwiceThroughTheLayoutsCentre) {
    qttest::TDemoHost host("4401", "earliertaxinfo_");
    ASSERT_NO_FATAL_FAILURE(host.Register(EarlierTaxInfoCompany));
    qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(qttest::WaitFor([&] { return ShownName(host) == "Tfrm_UlvHomePage"; }))
        << ShownName(host);

    // The switch the home page offers.
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode,
                                                           EarlierTaxInfoCompany));
    ASSERT_TRUE(qttest::WaitFor([&] { return ShownName(host) == "Tfrm_MainViewer"; }, 20000))
        << ShownName(host);

    qttest::ExpectSettingsChoice(host.Dialogs, "税务信息");
    host.Boxes.clear();
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, SettingsCentreCode, params);
    QWidget* page = nullptr;
    ASSERT_TRUE(qttest::WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_TaxInfoMgr";
    })) << ShownName(host);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("设置中心"));
    auto* update = qttest::Child<QToolButton>(page, "btnDownLoad");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text(), QStringLiteral("更新"));
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    qttest::RefreshTaxInfoTwice(page, host.Boxes, "办税信息更新成功！");

    // A medium file through the vendor's choice: its ".ZIP" is taken as it stands, and an
    // import says nothing when it succeeds.
    const std::filesystem::path medium = host.Root() / "medium";
    std::filesystem::create_directories(medium);
    std::ofstream(medium / "HDXX.ZIP") << "PK";
    setenv(vendors::MediaFolderEnv, medium.c_str(), 1);
    auto* grid = qttest::Child<QTableWidget>(page, "VSTGrid");
    const QString latest = qttest::GridCell(grid, 0, 3);
    host.Boxes.clear();
    qttest::Click(page, "sBtnSelectPzbFile");
    EXPECT_EQ(qttest::Child<QLineEdit>(page, "edtPZBFileName")->text(), QStringLiteral("HDXX.ZIP"));
    qttest::Click(page, "btnSave");
    unsetenv(vendors::MediaFolderEnv);
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(qttest::GridCell(grid, 8, 2), latest);
}

}  // namespace
}  // namespace host
