// The roads a clerk clicks in the real host that lead to a view or to a reason, never to
// nowhere: the navigation's 申报表报送 shows the declaration step of the withholding main view
// (also when that view is open at another step), 税款缴纳 and the home page's cells of the
// functions this system does not offer say why in words; closing the login window ends the
// host quietly. Each stage is a process of its own over one installation.
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "DemoHost.h"
#include "RoadDialogs.h"
#include "StageHost.h"

#include <QListWidget>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "../FunctionTable.h"

namespace host {
namespace {

using namespace qttest;

constexpr const char* InstallVariable = "ULV_NAVIGATION_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_NAVIGATION_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01NAV07Q";

// The home page's cells after its title, empty and single-line cells, in their order.
enum THomeCell { IntegratedCell = 5, ClassifiedCell, NonResidentCell, PayTaxCell };

class NavigationStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of NavigationRoad";
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "navigationroad_");
    }
    void TearDown() override { Host.reset(); }

    QListWidget* Navigation() {
        return Host->App().Frame().findChild<QListWidget*>("Navigation");
    }
    QListWidgetItem* Entry(const char* name) {
        QListWidget* nav = Navigation();
        for (int i = 0; nav && i < nav->count(); ++i)
            if (nav->item(i)->text() == QString::fromUtf8(name)) return nav->item(i);
        ADD_FAILURE() << "no navigation entry " << name;
        return nullptr;
    }
    void ClickEntry(const char* name) {
        QListWidget* nav = Navigation();
        if (QListWidgetItem* item = Entry(name))
            QTest::mouseClick(nav->viewport(), Qt::LeftButton, {},
                              nav->visualItemRect(item).center());
    }
    std::string Marked() {
        QListWidgetItem* item = Navigation()->currentItem();
        return item ? item->text().toStdString() : std::string();
    }
    // The declaration view shown in the withholding main view shown.
    QWidget* DeclarationShown() {
        QWidget* main = Host->Shown();
        if (!main || main->objectName() != "frm_YKYJView_Main") return nullptr;
        QWidget* declare = main->findChild<QWidget*>("frm_YKYJReportDeclare");
        return declare && declare->isVisible() ? declare : nullptr;
    }
    // Clicks the home page's cell; the message box it answered with, empty for none.
    std::string ClickHomeCell(int cell) {
        ClickEntry("首页");
        EXPECT_TRUE(WaitFor([&] {
            return Host->Shown() && Host->Shown()->objectName() == "Tfrm_UlvHomePage";
        }));
        auto* grid = Host->Shown()->findChild<QWidget*>("grdViewers");
        if (!grid) return "(no grid)";
        const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (cells.size() <= cell) return "(no cell)";
        const size_t boxes = Host->Boxes.size();
        QTest::mouseClick(cells[cell], Qt::LeftButton, {}, QPoint(20, 20));
        WaitFor([&] { return Host->Boxes.size() > boxes; }, 2000);
        return Host->Boxes.size() > boxes ? Host->Boxes.back() : std::string();
    }

    std::unique_ptr<TStageHost> Host;
};

TEST_F(NavigationStage, RegisterThenEveryEntryLeadsToItsViewOrItsReason) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());

    // 申报表报送: the main view at its fourth step, the entry marked.
    ClickEntry("申报表报送");
    ASSERT_TRUE(WaitFor([&] { return DeclarationShown() != nullptr; }))
        << ::testing::PrintToString(Host->Boxes);
    QWidget* main = Host->Shown();
    EXPECT_EQ(Marked(), "申报表报送");
    // 综合所得申报 is the same page as it stands; 申报表报送 again opens the fourth step in that
    // one page.
    ClickEntry("综合所得申报");
    ASSERT_TRUE(WaitFor([&] { return Marked() == "综合所得申报"; }));
    EXPECT_EQ(Host->Shown(), main);
    ClickEntry("申报表报送");
    EXPECT_TRUE(WaitFor([&] { return DeclarationShown() != nullptr; }));
    EXPECT_EQ(Host->Shown(), main);
    int mainViews = 0;
    for (const auto& [handle, code] : Host->App().Frame().Pages())
        if (QWidget* page = Host->App().Windows().FindWindow(handle);
            page && page->objectName() == "frm_YKYJView_Main")
            ++mainViews;
    EXPECT_EQ(mainViews, 1);

    // 税款缴纳: the reason in words; the page stays.
    const size_t boxes = Host->Boxes.size();
    ClickEntry("税款缴纳");
    ASSERT_TRUE(WaitFor([&] { return Host->Boxes.size() > boxes; }));
    EXPECT_EQ(Host->Boxes.back(), PaymentNotOfferedText);
    EXPECT_EQ(Host->Shown(), main);

    // The home page's cells: the declaration cell shows the main view, the three functions
    // not offered say why.
    EXPECT_EQ(ClickHomeCell(IntegratedCell), "");
    EXPECT_TRUE(WaitFor([&] { return Host->Shown() == main; }));
    EXPECT_EQ(ClickHomeCell(ClassifiedCell), ClassifiedNotOfferedText);
    EXPECT_EQ(ClickHomeCell(NonResidentCell), NonResidentNotOfferedText);
    EXPECT_EQ(ClickHomeCell(PayTaxCell), PaymentNotOfferedText);
    for (const std::string& box : Host->Boxes) EXPECT_NE(box, NotProvidedText);
}

// Closing the login window is the clerk's choice: no box, and the host ends with 0.
TEST_F(NavigationStage, ClosingTheLoginEndsTheHostQuietly) {
    bool shown = false;
    // The tip about the real-name login is read and closed first.
    Host->Dialogs.Expect("frm_LoginTips", Reject);
    Host->Dialogs.Expect("frm_LoginViewer", [&](QWidget* login) {
        shown = true;
        login->close();
    });
    EXPECT_EQ(Host->App().Start(), 0) << ::testing::PrintToString(Host->Boxes);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{});
}

TEST(NavigationRoad, EveryEntryLeadsSomewhereAndAClosedLoginEndsQuietly) {
    // No stage writes an error: no view failed to open, no login ended as a fault.
    EXPECT_EQ(RunStages("NavigationStage",
                        std::vector<const char*>{"RegisterThenEveryEntryLeadsToItsViewOrItsReason",
                                                 "ClosingTheLoginEndsTheHostQuietly"},
                        InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
