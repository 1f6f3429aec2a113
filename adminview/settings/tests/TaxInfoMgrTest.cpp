// The earlier layout's tax-office information page driven through its widgets over a settings
// environment in memory: the medium file's checks, the refresh and its refusal, the rows, the
// lapsed-filing notice, the layout's menu rule and the list fetched at creation.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TaxInfoWorld.h"
#include "adminview/settings/f_TaxInfoMgr.h"
#include "hostlib/ParamString.h"
#include "rtl/DateTime.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview::settings {
namespace {

using Texts = std::vector<std::string>;
using testing::TTaxInfoWorld;
namespace tax = shellview::settings;

void ClickCenter(QAbstractButton* button) {
    // The click travels through Qt's event handling, so a test also proves that the page connected
    // the button to its handler. Calling the handler directly would not show that.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QString Cell(QTableWidget* grid, int row, int column) {
    auto* item = grid->item(row, column);
    // A cell that was never filled has no item; the empty text then fails the comparison instead
    // of crashing the test.
    return item ? item->text() : QString();
}

TEST(AdminTaxInfoPage, MediumFileChecksOnImport) {
    struct Case {
        const char* Chosen;  // a file of the fixture folder; "" chooses none
        bool Exists;
        std::string Message;  // "" when imported
        const char* Used;
    };
    // Every world already holds pair.dat.zip. Choosing pair.dat therefore ends with pair.dat.zip
    // as the file used, while hd.dat, which has no such neighbour, is refused with a message
    // naming hd.dat.zip. The name hd.ZIP is taken as it is, so the case of the extension must not
    // matter.
    const Case cases[] = {
        {"", false, tax::NoImportFileText, ""},
        {"gone.zip", false, tax::ImportFileMissingText, ""},
        {"hd.ZIP", true, "", "hd.ZIP"},
        {"hd.dat", true, "选定文件【{dir}hd.dat.zip】不存在。", ""},
        {"pair.dat", true, "", "pair.dat.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chosen);
        TTaxInfoWorld w;
        w.Touch("pair.dat.zip");
        // Joining an empty name leaves a separator at the end, so file names can simply be
        // appended.
        const std::string dir = (w.F.Dir / "").string();
        // Touch creates the file; for a case that must not exist only the path is put together.
        if (*c.Chosen) w.Chosen = c.Exists ? w.Touch(c.Chosen).string() : dir + c.Chosen;
        Tfrm_TaxInfoMgr page(w.F.Env);
        page.resize(900, 560);
        page.show();
        if (*c.Chosen) ClickCenter(page.sBtnSelectPzbFile);
        ClickCenter(page.btnSave);
        // The temporary folder's name is known only at run time, so the expected text carries
        // {dir} and is completed here on a copy.
        std::string message = c.Message;
        if (const auto at = message.find("{dir}"); at != std::string::npos)
            message.replace(at, 5, dir);
        if (message.empty()) {
            // The streamed part is evaluated only when the expectation fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(w.F.Messages.empty()) << w.F.Messages.front();
            // ASSERT leaves the test here on a wrong count, which protects the index in the next
            // line.
            ASSERT_EQ(w.Refreshes.size(), 1u);
            EXPECT_EQ(shellview::GetParamValue(w.Refreshes[0], "MediaFile"), dir + c.Used);
            EXPECT_EQ(w.Logs, Texts{tax::TaxInfoImportLog});
            EXPECT_EQ(page.VSTGrid->rowCount(), 9);
        } else {
            EXPECT_EQ(w.F.Messages, Texts{message});
            EXPECT_TRUE(w.Refreshes.empty());
        }
    }
}

TEST(AdminTaxInfoPage, UpdatesTwiceKeepingNineRows) {
    TTaxInfoWorld w;
    Tfrm_TaxInfoMgr page(w.F.Env);
    page.resize(900, 560);
    page.show();
    EXPECT_EQ(page.btnDownLoad->text(), QStringLiteral("更新"));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("设置中心"));
    ClickCenter(page.btnDownLoad);
    // An update by button passes empty parameters, where an import passes MediaFile.
    EXPECT_EQ(w.Refreshes, Texts{""});
    // The company manager's once-a-day rule must not skip an asked refresh.
    EXPECT_EQ(w.GXSJSeen, std::vector<rtl::TDateTime>{0});
    EXPECT_EQ(w.F.Messages, Texts{tax::TaxInfoUpdatedText});
    EXPECT_EQ(w.Logs, Texts{tax::TaxInfoDownloadLog});
    ASSERT_EQ(page.VSTGrid->rowCount(), 9);
    EXPECT_EQ(Cell(page.VSTGrid, 0, 1), QStringLiteral("所得信息"));
    EXPECT_EQ(Cell(page.VSTGrid, 8, 1), QStringLiteral("减免事项"));

    // The first update used the world's default time of 09:30:05. After the second, column 2 must
    // show that earlier time and column 3 the new 10:00:00. A count that stays at nine shows that
    // rows are replaced and not appended.
    w.NextGXSJ = rtl::EncodeDateTime(2026, 12, 15, 10, 0, 0);
    ClickCenter(page.btnDownLoad);
    ASSERT_EQ(page.VSTGrid->rowCount(), 9);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(Cell(page.VSTGrid, row, 2), QStringLiteral("2026-12-15 09:30:05"));
        EXPECT_EQ(Cell(page.VSTGrid, row, 3), QStringLiteral("2026-12-15 10:00:00"));
    }
}

TEST(AdminTaxInfoPage, RefusedUpdateRestoresTheAgent) {
    TTaxInfoWorld w;
    w.F.Agent->SetFBMSBBABZ(1);
    w.NextFBMSBBABZ = 0;
    w.Refused = "J042：纳税人识别号不存在。";
    // The refresh overwrites the update time and sets the flag to 0 before it refuses. The page
    // must therefore bring back this time and the flag 1 from its own copies.
    const rtl::TDateTime before = w.F.Agent->GetGXSJ();
    Tfrm_TaxInfoMgr page(w.F.Env);
    page.resize(900, 560);
    page.show();
    // Building the page has already recorded its tax-office fetch; without this the list could not
    // be empty at the end.
    w.Calls.clear();
    ClickCenter(page.btnDownLoad);
    EXPECT_EQ(w.F.Agent->GetGXSJ(), before);
    EXPECT_EQ(w.F.Agent->GetFBMSBBABZ(), 1);
    EXPECT_EQ(w.F.Messages, Texts{w.Refused});
    EXPECT_EQ(page.VSTGrid->rowCount(), 0);
    EXPECT_TRUE(w.Calls.empty()) << w.Calls.front();
    EXPECT_TRUE(w.Logs.empty());
}

TEST(AdminTaxInfoPage, NoticeFillModesAndMenusAfterAnUpdate) {
    struct Case {
        int32_t Before, After, PeriodCount;
        bool Reduction;
        Texts Steps;
    };
    // The world's MenuCode puts 93 before the groups, so this is the code for groups
    // "101-02-01-15-00".
    const std::string red = "93101-02-01-15-00";
    // The notice is expected in the two rows where the flag changes and the period count is above
    // zero. In the third row the menu is hidden although the reduction answer is true, so that
    // answer alone does not decide. The fill modes come before the menu in all four rows.
    const Case cases[] = {
        {0, 0, 0, true, {"FillModes", "ShowMenu " + red}},
        {0, 1, 1, true, {"LapsedNotice", "FillModes", "ShowMenu " + red}},
        {1, 0, 2, true, {"LapsedNotice", "FillModes", "HideMenu " + red}},
        {1, 1, 0, false, {"FillModes", "HideMenu " + red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Before) + "->" + std::to_string(c.After) + " count " +
                     std::to_string(c.PeriodCount));
        TTaxInfoWorld w;
        w.F.Agent->SetFBMSBBABZ(c.Before);
        w.NextFBMSBBABZ = c.After;
        w.PeriodCount = c.PeriodCount;
        w.ReductionApplies = c.Reduction;
        Tfrm_TaxInfoMgr page(w.F.Env);
        page.resize(900, 560);
        page.show();
        w.Calls.clear();
        ClickCenter(page.btnDownLoad);
        // The lists are compared as a whole, so a changed order fails as well as a missing step.
        EXPECT_EQ(w.Steps(), c.Steps);
    }
}

TEST(AdminTaxInfoPage, FetchesTheTaxOfficeListAtCreation) {
    TTaxInfoWorld w;
    {
        // The scope ends this page before the failing fetch is set up, so the calls recorded later
        // belong to the second page alone.
        Tfrm_TaxInfoMgr page(w.F.Env);
        EXPECT_EQ(w.Calls, (Texts{"Progress 正在获取税务局信息，请稍等", "Fetch 1 ''", "Hide",
                                  "Result 结果显示 已获取税务局信息。 关闭"}));
        // No row without its texts before the first update.
        EXPECT_EQ(page.VSTGrid->rowCount(), 0);
        EXPECT_TRUE(w.F.Errors.empty());
    }
    w.Calls.clear();
    // With a throwing fetch the progress view must still be hidden, no result is shown, and the
    // constructor finishes with a log entry, leaving a usable page.
    w.FetchThrows = true;
    Tfrm_TaxInfoMgr page(w.F.Env);
    EXPECT_EQ(w.Calls, (Texts{"Progress 正在获取税务局信息，请稍等", "Fetch 1 ''", "Hide"}));
    EXPECT_EQ(w.F.Errors, Texts{"[Tfrm_ConfigInfoMgr.LoadInitData]网络中断"});
    EXPECT_EQ(page.btnDownLoad->text(), QStringLiteral("更新"));
}

TEST(AdminTaxInfoPage, FailingChoiceIsLoggedNotThrown) {
    TTaxInfoWorld w;
    // Replaced before the page is built, so it holds even if the page keeps its own copy of the
    // environment. The exception has to end inside the click handler, because Qt does not support
    // exceptions passing through its event delivery.
    w.F.Env.SelectRevenueFile = [](std::string&, std::string&, std::string&) -> bool {
        throw std::runtime_error("证书管理接口不可用");
    };
    Tfrm_TaxInfoMgr page(w.F.Env);
    page.resize(900, 560);
    page.show();
    ClickCenter(page.sBtnSelectPzbFile);
    EXPECT_EQ(w.F.Errors, Texts{"[Tfrm_TaxInfoMgr.sBtnSelectPzbFileClick]证书管理接口不可用"});
    EXPECT_TRUE(page.edtPZBFileName->text().isEmpty());
}

// The layout's own lapsed-filing notice is the one its environment shows.
class TModalRecorder : public viewlib::IModalRunner {
public:
    // The runner is set for the whole process, so the destructor takes it away again; otherwise a
    // later dialog would reach a destroyed object.
    TModalRecorder() { viewlib::SetModalRunner(this); }
    ~TModalRecorder() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        // The dialog is noted by object name and never opened, so no test waits for input. The 0
        // returned equals QDialog::Rejected.
        Shown.push_back(dialog.objectName().toStdString());
        return 0;
    }
    Texts Shown;
};

TEST(AdminTaxInfoPage, LapsedNoticeIsTheLayoutsOwnDialog) {
    // Must exist before the notice is asked for, because the default environment used here brings
    // up the layout's real dialog and not the fake's record.
    TModalRecorder modal;
    DefaultAdminSettingsEnv().ShowLapsedNotice();
    EXPECT_EQ(modal.Shown, Texts{"TFrmFBMBACancelHint"});
}

}  // namespace
}  // namespace adminview::settings
