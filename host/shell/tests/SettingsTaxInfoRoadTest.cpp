// The tax-office information from the host's settings centre against the demo tax server: the
// first download fills the nine items with the times before and after it, a second keeps the
// nine and moves both times on.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <string>

#include "DemoHost.h"
#include "SettingsRoad.h"

namespace host {
namespace {

const char* const TaxInfoCompany = "91440300MA5G8QK31Y";

// The deduction entries the navigation shows.
std::vector<std::string> DeductionEntries(qttest::TDemoHost& host) {
    std::vector<std::string> shown;
    for (const char* code : {"M9300-08-01-00-00", "M9300-08-02-00-00", "M9300-08-03-00-00",
                             "M9300-08-04-00-00", "M9300-08-05-00-00", "M9300-08-06-00-00"})
        if (host.App().Frame().MenuVisible(code)) shown.emplace_back(code);
    return shown;
}

TEST(SettingsTaxInfoRoad, DownloadsTwiceThroughTheCentre) {
    qttest::TDemoHost host("4401", "taxinforoad_");
    ASSERT_NO_FATAL_FAILURE(host.Register(TaxInfoCompany));
    qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);

    qttest::ExpectSettingsChoice(host.Dialogs, "税务信息");
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, "01010-01-09", params);
    QWidget* page = nullptr;
    ASSERT_TRUE(qttest::WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_TaxInfoMgr";
    })) << (host.Shown() ? host.Shown()->objectName().toStdString() : "");
    EXPECT_EQ(page->windowTitle(), QStringLiteral("设置中心"));
    const std::vector<std::string> deductions = DeductionEntries(host);
    EXPECT_FALSE(deductions.empty());
    qttest::RefreshTaxInfoTwice(page, host.Boxes, "办税信息下载成功！");
    // The reduction schedule's menu rule leaves the deduction entries of the navigation alone.
    EXPECT_EQ(DeductionEntries(host), deductions);
}

}  // namespace
}  // namespace host
