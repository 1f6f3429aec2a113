// The earlier layout's tax-office information from the host's settings centre against the demo
// tax server: after the switch to the earlier layout, the first update fills the nine items with
// the times before and after it, a second keeps the nine and moves both times on.
#include <gtest/gtest.h>

#include <QToolButton>
#include <string>

#include "../FunctionTable.h"
#include "DemoHost.h"
#include "SettingsRoad.h"
#include "host/InstallLayout.h"

namespace host {
namespace {

using namespace qttest;

const char* const EarlierTaxInfoCompany = "91440300MA5G8QK31Y";

std::string ShownName(TDemoHost& host) {
    QWidget* page = host.Shown();
    return page ? page->objectName().toStdString() : std::string();
}

TEST(EarlierTaxInfoRoad, UpdatesTwiceThroughTheLayoutsCentre) {
    TDemoHost host("4401", "earliertaxinfo_");
    ASSERT_NO_FATAL_FAILURE(host.Register(EarlierTaxInfoCompany));
    WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(WaitFor([&] { return ShownName(host) == "Tfrm_UlvHomePage"; })) << ShownName(host);

    // The switch the home page offers.
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode,
                                                           EarlierTaxInfoCompany));
    ASSERT_TRUE(WaitFor([&] { return ShownName(host) == "Tfrm_MainViewer"; }, 20000))
        << ShownName(host);

    ExpectSettingsChoice(host.Dialogs, "税务信息");
    host.Boxes.clear();
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, SettingsCentreCode, params);
    QWidget* page = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_TaxInfoMgr";
    })) << ShownName(host);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("设置中心"));
    auto* update = Child<QToolButton>(page, "btnDownLoad");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text(), QStringLiteral("更新"));
    EXPECT_TRUE(host.Boxes.empty()) << host.Boxes.front();
    RefreshTaxInfoTwice(page, host.Boxes, "办税信息更新成功！");
}

}  // namespace
}  // namespace host
