// A clerk imports and then closes the client by the title bar of its main window, under a real
// window manager: for each kind of import, a process of its own that imports, closes and ends.
// What the import left behind in the plug-ins must go while the services it points to are
// still there: the process ends with 0 and the sanitizers have nothing to report.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "StageHost.h"

#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/ViewFixture.h"
#include "workbook/Cell.h"
#include "workbook/TemplateEditor.h"

namespace host {
namespace {

using namespace qttest;
namespace fs = std::filesystem;

constexpr const char* InstallVariable = "ULV_CLOSE_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_CLOSE_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01CLS07X";

// The clerk, whose records the imports bring; her resident id ends in its check character.
const char* const ClerkName = "孙丽娜";
std::string ClerkId() {
    const std::string first17 = "11010519860412001";
    return first17 + testsupport::IdCheckChar(first17);
}

// The client's income month: the month before today's; its year is the deduction year.
std::string Year() { return QDate::currentDate().addMonths(-1).toString("yyyy").toStdString(); }

// A file or folder dialog of the host answered with `path`, as a user types it and accepts.
std::function<void(QWidget*)> Choose(const fs::path& path) {
    return [path](QWidget* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr) << TDialogWatch::Describe(d);
        const QString text = QString::fromStdString(path.string());
        files->selectFile(text);
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText(text);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

// A drop-down button's entry clicked as a user does: the button, then the entry of its list.
void Pick(QWidget* button, int entry) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* entries = button->findChild<QWidget*>("FrmPopMenuControl");
    ASSERT_TRUE(entries && entries->isVisible());
    QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, 14 + 26 * entry));
}

class CloseStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of CloseRoad";
        Root = root;
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "closeroad_");
    }
    void TearDown() override { Host.reset(); }

    // The main window closed as its title bar's close button does: the window manager asks the
    // window to close.
    void CloseByTitleBar() {
        QWindow* window = Host->App().Frame().windowHandle();
        ASSERT_NE(window, nullptr);
        window->close();
        EXPECT_TRUE(WaitFor([&] { return !Host->App().Frame().isVisible(); }, 10000))
            << ::testing::PrintToString(Host->Boxes);
    }

    fs::path Root;
    std::unique_ptr<TStageHost> Host;
};

TEST_F(CloseStage, RegisterWithAPerson) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(Host->AddPerson(persons, QString::fromUtf8(ClerkName),
                                QString::fromStdString(ClerkId())))
        << ::testing::PrintToString(Host->Boxes);
    CloseByTitleBar();
}

// The deduction list's "导入" → "导入文件" over a folder holding the clerk's workbook, filled from
// the shipped template: read by the batch reader, the summary shown and closed.
TEST_F(CloseStage, DeductionWorkbookThenClose) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    const fs::path folder = Root / "扣除导入";
    fs::create_directories(folder);
    {
        workbook::TemplateEditor editor(Root / ClientEntry /
                                        "Help/zy/专项附加扣除信息导入模版.xls");
        auto fill = [&](size_t sheet, std::initializer_list<std::pair<const char*, std::string>>
                                          cells) {
            for (const auto& [cell, text] : cells) {
                const auto ref = workbook::ParseCellRef(cell);
                editor.SetText(sheet, ref->Col, ref->Row, text);
            }
        };
        fill(1, {{"D1", Year()}, {"D2", "居民身份证"}, {"J2", ClerkId()}, {"D6", "无"}});
        // A degree studied through the deduction year, on the continuing-education sheet.
        const int year = std::stoi(Year());
        fill(3, {{"B4", std::to_string(year - 1) + "-09"},
                 {"C4", std::to_string(year + 2) + "-06"},
                 {"D4", "大学本科"}});
        editor.SaveAs(folder / (std::string(ClerkName) + ".xls"));
    }
    QWidget* list = Host->Open("M9300-08-03-00-00", "TFrm_ZXFJKCZNJY");
    ASSERT_NE(list, nullptr);
    Host->Dialogs.Expect("选择专项附加扣除信息文件夹", Choose(folder));
    Host->Dialogs.Expect("其中[1]个文件导入成功", Reject);
    Pick(Child<QWidget>(list, "btn_Import"), 0);
    EXPECT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 120000))
        << Host->Dialogs.ExpectedLeft() << ::testing::PrintToString(Host->Dialogs.Unexpected);
    CloseByTitleBar();
}

TEST(CloseRoad, EachImportThenTheTitleBarsCloseEndsTheHostCleanly) {
    // The close is the window manager's: offscreen there is none.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs under scripts/with-x11";
    EXPECT_EQ(RunStages("CloseStage", {"RegisterWithAPerson", "DeductionWorkbookThenClose"},
                        InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
