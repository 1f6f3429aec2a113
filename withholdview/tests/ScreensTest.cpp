// Renders the withholding main view, its two choosers and the step buttons into
// <build>/screens/withholdview_*.png over the shared view fixture (scripts/screens).
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QLineEdit>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/tests/ReductionTestEnv.h"
#include "withholdview/UlvPanelBorderEx.h"
#include "withholdview/UlvTabControl.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_GuideButton.h"
#include "withholdview/schedules/f_FrmYKYJFuBFill_Ins.h"
#include "withholdview/schedules/f_FrmYKYJInsEdit.h"
#include "withholdview/reduction/f_FrmYKYJFuBFill_JMSE.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/reduction/f_FrmYKYJJMSEEdit.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "withholdview/reduction/tests/PolicyFake.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewDataEnv.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Joins the data environment, replaceable declaration and calculation managers and a host, so that
// the views can be filled with real rows before their pictures are taken. A test sets up data and
// manager answers first and creates the view afterwards.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        InstallManagers(Env, Declare);
        // The view asks for its calculation manager by interface id, so the registration has to be
        // in place before a view is created.
        Env.Env.Factory().RegisterService(IYKYJTaxCalcManager::IID,
                                          rtl::Query<rtl::IInterface>(Calc));
        // Saving an image does not create folders. An existing folder is no error here.
        std::filesystem::create_directories(Dir());
    }
    // As the plug-in's end does: the editors hold this fixture's services.
    ~ScreensTest() override {
        // The destructor body runs before the members are destroyed, so Env, Declare and Calc
        // still exist while the editors are freed.
        FreeInsEditInstances();
        FreeJMSEEditInstance();
    }
    static std::filesystem::path Dir() { return buildpaths::BuildPath("screens"); }
    void Save(QWidget& w, const char* name) {
        // Layout and paint work may still be queued after a change; handling it first puts the
        // final state into the picture. A failed save is reported but does not stop the remaining
        // pictures.
        QApplication::processEvents();
        const QString file = QString::fromStdString((Dir() / name).string());
        EXPECT_TRUE(w.grab().save(file)) << name;
    }

    testing::TViewDataEnv Env;
    // The fixture keeps its own references to the installed managers, so a test can change Info or
    // Uncalculated afterwards and the views see the new answers.
    rtl::Ref<testing::TDeclareManager> Declare = rtl::MakeRef<testing::TDeclareManager>();
    rtl::Ref<testing::TCalcManager> Calc = rtl::MakeRef<testing::TCalcManager>();
    testing::TViewHost Host;
};

TEST_F(ScreensTest, MainViewAndChoosers) {
    {
        // Without attention: no health amounts waiting, nothing to calculate, not declared.
        Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 0, JMSE = 0");
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_JMMXB");
        // Lives in its own block so that it is gone before the second main view is created.
        Tfrm_YKYJView_Main view;
        view.resize(1100, 560);
        view.show();
        EXPECT_TRUE(view.btnTXFB->TextEx().isEmpty());
        Save(view, "withholdview_main.png");
    }
    // Gives each person with a health amount a deduction in the income table, while the detail
    // table emptied above has nothing to match. The division drops the cents: 12050 becomes 120.
    for (const auto& p : testsupport::TViewFixture::Persons())
        if (p.HealthCents)
            Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = " +
                         std::to_string(p.HealthCents / 100) + " WHERE NSRID = '" + p.NSRID + "'");
    Calc->Uncalculated = {"V01", "V02"};
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    // SBBZ 2 with SBFKBZ 0 is one of the pairs that DeclareStateOf answers with 1, which puts the
    // attention text on step 4.
    info->SetSBBZ(2);
    info->SetSBFKBZ(0);
    Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    // Created only after the rows and manager answers are set, so that its first look already
    // carries the three attention texts.
    Tfrm_YKYJView_Main view;
    view.resize(1100, 560);
    view.show();
    EXPECT_EQ(view.btnTXFB->TextEx(), QStringLiteral("(有附表待完善)"));
    EXPECT_EQ(view.btnTaxCalc->TextEx(), QStringLiteral("(请重新计税)"));
    EXPECT_EQ(view.btnSBBBS->TextEx(), QStringLiteral("(请及时获取反馈)"));
    Save(view, "withholdview_main_attention.png");
    ASSERT_NE(SelectSDXMInstance(), nullptr);
    EXPECT_EQ(SelectSDXMInstance()->VSTMain->topLevelItemCount(), 6);
    // Every item by the dictionary's code and name: royalties and franchise fees by the codes
    // the report fill knows them by.
    const std::pair<const char*, const char*> items[] = {
        {"0103", "全年一次性奖金收入"}, {"0110", "企业年金"},         {"0401", "一般劳务报酬所得"},
        {"0500", "稿酬所得"},           {"0600", "特许权使用费所得"}};
    // Refers into the chooser itself, so it must not be used after btnTXFBClick below, which
    // replaces that chooser.
    const auto& rows = SelectSDXMInstance()->Rows;
    // Stops the test on a wrong count, because the loop reads rows[i + 1] up to the fifth listed
    // item. The first row is checked only for having a name.
    ASSERT_EQ(rows.size(), std::size(items) + 1);
    EXPECT_FALSE(rows[0].Name.isEmpty());
    for (size_t i = 0; i < std::size(items); ++i) {
        EXPECT_EQ(rows[i + 1].Code.toStdString(), items[i].first);
        EXPECT_EQ(rows[i + 1].Name.toStdString(), items[i].second);
    }
    // Neither a message box nor a log entry from the two loads may appear; with the tables
    // present, loading has to run through quietly.
    EXPECT_TRUE(Env.Env.UI().Records().empty());
    EXPECT_FALSE(Env.Env.Logged("[Tfrm_YKYJView_Main.InitYKYJData]"));
    EXPECT_FALSE(Env.Env.Logged("[Tfrm_SelectSDXM.InitNodeItems]"));
    Save(view, "withholdview_select_sdxm.png");
    view.btnTXFBClick();
    ASSERT_NE(SelectFuBInstance(), nullptr);
    EXPECT_EQ(SelectFuBInstance()->VSTMain->topLevelItemCount(), 3);
    Save(view, "withholdview_select_fub.png");
}

TEST_F(ScreensTest, InsuranceSchedules) {
    // Only rows that already hold a health amount are changed, so the health and pension lists
    // show the same three persons.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 650.50, SRE = 10000 WHERE SYJKBX > 0");
    // Replaces the declaration info as a whole. It has to run before the view is created, so that
    // the view meets the right declaration state.
    auto month = [&](int sbbz) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetSDYF("201903");
        info->SetSBBZ(sbbz);
        Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    };
    // One pair of pictures: the list and its editor, for an insurance kind and a declaration
    // state. In the list below 0 is the open month and 2 the declared one.
    struct TShot {
        TInsKind Kind;
        int SBBZ;
        const char* View;
        const char* Editor;
    };
    const TShot shots[] = {
        {TInsKind::Health, 0, "withholdview_fub_syjkbx.png", "withholdview_syjkbx_edit.png"},
        {TInsKind::Health, 2, "withholdview_fub_syjkbx_declared.png",
         "withholdview_syjkbx_edit_declared.png"},
        {TInsKind::Pension, 0, "withholdview_fub_syylbx.png", "withholdview_syylbx_edit.png"},
        {TInsKind::Pension, 2, "withholdview_fub_syylbx_declared.png",
         "withholdview_syylbx_edit_declared.png"},
    };
    for (const TShot& shot : shots) {
        // Names the picture in each failure, since the same checks run four times.
        SCOPED_TRACE(shot.View);
        month(shot.SBBZ);
        Tfrm_YKYJFuBFill_Ins view(nullptr, shot.Kind);
        view.resize(1100, 420);
        view.show();
        // Runs the delayed loading directly instead of waiting for the timer. The list is empty
        // until then, and Summary(0) below needs a first row.
        view.tmrInitTimer();
        ASSERT_EQ(view.VSTMain->topLevelItemCount(), 3);
        Tfrm_YKYJInsEdit& edit = *InsEditInstance(shot.Kind);
        edit.Prepare(view.Ctrl.Model().Summary(0).Get(), {}, {});
        // Only the open month is filled in and saved; for a declared month the editor is shown as
        // Prepare leaves it.
        if (shot.SBBZ == 0) {
            TInsEditController& c = edit.Ctrl;
            if (shot.Kind == TInsKind::Health) {
                const char* texts[] = {"201812345678901231", "2019-01-01", "2400.00", "120.50",
                                       "120.50"};
                // Editor columns count from 1 and the texts from 0, so column 2 takes texts[1],
                // the date.
                for (int col = 1; col <= 5; ++col) c.EndEdit(0, col, texts[col - 1]);
                // Adds the second row, which the next loop fills as row 1. Its last two amounts
                // differ, 80.00 and 79.50, while those of the first row are equal.
                c.AddClicked();
                const char* second[] = {"201901234567890121", "2019-02-15", "960.00", "80.00",
                                        "79.50"};
                for (int col = 1; col <= 5; ++col) c.EndEdit(1, col, second[col - 1]);
            } else {
                // Pension rows have six columns against five for health. The last amount, 650.50,
                // equals the SYYLBX value written at the start of the test.
                const char* texts[] = {"Y10000000000000001", "201903", "1234", "8400.00",
                                       "700.00", "650.50"};
                for (int col = 1; col <= 6; ++col) c.EndEdit(0, col, texts[col - 1]);
            }
            // Has to succeed before the pictures are taken, otherwise they would show an unsaved
            // state.
            ASSERT_TRUE(c.SaveClicked());
            view.NotifyMainView();
        }
        Save(view, shot.View);
        edit.show();
        Save(edit, shot.Editor);
        if (shot.SBBZ == 0) {
            // A refused check: the cell's editor with the refusal as its balloon.
            edit.Ctrl.EndEdit(0, shot.Kind == TInsKind::Health ? 4 : 3,
                              shot.Kind == TInsKind::Health ? "3000.00" : "123");
            edit.activateWindow();
            // The values just entered are made to fail: for health 3000.00 in column 4 beside
            // 2400.00 in column 3, for pension the shortened "123" in column 3. -1 is the refusal,
            // and the balloon follows from it.
            EXPECT_EQ(edit.Ctrl.CheckSave(), -1);
            // Balloons are top-level windows and not children of the dialog, so they are searched
            // for among the application's windows. Hidden ones are skipped.
            const auto shownBalloons = [] {
                std::vector<viewlib::TControlMsgHint*> shown;
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* balloon = dynamic_cast<viewlib::TControlMsgHint*>(w);
                    if (balloon && balloon->isVisible()) shown.push_back(balloon);
                }
                return shown;
            };
            // On a loaded machine the balloon comes after more than one turn of the event loop.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !shownBalloons().empty(); }));
            // The balloons are windows of their own: laid over the dialog's picture.
            QImage img = edit.grab().toImage();
            // Paints straight into the grabbed image, so the dialog's picture and the balloon end
            // up in one file.
            QPainter p(&img);
            const auto balloons = shownBalloons();
            // A balloon's geometry is in screen coordinates and has to be turned into dialog
            // coordinates. With the dialog's corner at (100, 100), a balloon at (140, 160) is
            // drawn at (40, 60).
            for (viewlib::TControlMsgHint* balloon : balloons)
                p.drawPixmap(edit.mapFromGlobal(balloon->geometry().topLeft()), balloon->grab());
            // The painter has to let go of the image before it is saved.
            p.end();
            EXPECT_EQ(balloons.size(), 1u);
            const char* name = shot.Kind == TInsKind::Health
                                   ? "withholdview_syjkbx_edit_balloon.png"
                                   : "withholdview_syylbx_edit_balloon.png";
            EXPECT_TRUE(img.save(QString::fromStdString((Dir() / name).string())));
        }
        // The editor is not local to this loop; it is freed only in the fixture's destructor, so
        // it has to be hidden here or it would stay on screen into the next pass.
        edit.hide();
    }
}

TEST_F(ScreensTest, StepButtonStyles) {
    QWidget panel;
    // Gives 790 by 158 pixels: three columns of buttons, and two rows for up and down plus a third
    // for the narrow button.
    panel.resize(3 * 250 + 40, 3 * 46 + 20);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);
    for (int style = 0; style < 3; ++style) {
        for (int down = 0; down < 2; ++down) {
            // The panel owns the buttons and deletes them when it leaves scope.
            auto* b = new TGuideButton(&panel, QStringLiteral("btn%1%2").arg(style).arg(down));
            b->SetGuideStyleIndex(style);
            b->SetText(QStringLiteral("3 附表填写"));
            b->SetTextEx(style == 0 ? QStringLiteral("(有附表待完善)") : QString());
            b->SetDown(down == 1);
            // Columns are 260 pixels apart and rows 46. The last button, style 2 and down, starts
            // at (530, 56) and ends at 770, inside the panel.
            b->setGeometry(10 + style * 260, 10 + down * 46, 240, 36);
        }
    }
    // Too narrow for one line: the attention text goes under the main text.
    auto* narrow = new TGuideButton(&panel, QStringLiteral("btnNarrow"));
    narrow->SetGuideStyleIndex(0);
    narrow->SetText(QStringLiteral("4 申报表报送"));
    narrow->SetTextEx(QStringLiteral("(请及时获取反馈)"));
    // Sits in the third row at y = 102. With 160 pixels the two texts cannot share a line, which
    // the check on TwoLines confirms before the picture is taken.
    narrow->setGeometry(10, 10 + 2 * 46, 160, 36);
    EXPECT_TRUE(narrow->PlaceTexts().TwoLines);
    panel.show();
    Save(panel, "withholdview_guide_buttons.png");
}

TEST_F(ScreensTest, TabControls) {
    QWidget panel;
    panel.resize(4 * 90 + 20, 51);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);
    const char* captions[] = {"正常工资", "全年奖", "劳务报酬", "稿酬所得"};
    std::vector<TUlvTabControl*> tabs;
    for (int i = 0; i < 4; ++i) {
        auto* tab = new TUlvTabControl(&panel);
        // A common group makes the tabs exclude one another, so activating the second leaves
        // exactly one active in the picture.
        tab->SetGroup(1);
        tab->SetCaption(QString::fromUtf8(captions[i]));
        // Tabs are 80 wide at steps of 90, which leaves gaps of 10; the fourth ends at 360 of the
        // panel's 380.
        tab->setGeometry(10 + i * 90, 10, 80, 31);
        tabs.push_back(tab);
    }
    tabs[1]->SetActive(true);
    panel.show();
    Save(panel, "withholdview_tab_controls.png");
}

TEST_F(ScreensTest, PointerPanel) {
    QWidget back;
    back.resize(260, 200);
    QPalette pal = back.palette();
    pal.setColor(QPalette::Window, Qt::white);
    back.setPalette(pal);
    back.setAutoFillBackground(true);
    auto* panel = new TUlvPanelBorderEx(&back);
    panel->setGeometry(10, 10, 240, 180);
    // Asks for the border on all four sides; the pointer stays on its default side.
    panel->SetBorderSides(bsTop | bsLeft | bsRight | bsBottom);
    back.show();
    Save(back, "withholdview_pointer_panel.png");
}

// Grabs each modal dialog once it is laid out, then closes it.
class TGrabDialogs : public viewlib::IModalRunner {
public:
    // Installs itself as the global modal runner, so dialogs opened while it lives come to Exec.
    // It must therefore be created before the code that may open one.
    explicit TGrabDialogs(std::function<void(QDialog&)> grab) : FGrab(std::move(grab)) {
        viewlib::SetModalRunner(this);
    }
    // Resets the runner to null and does not bring back an earlier one, so two of these must not
    // overlap.
    ~TGrabDialogs() { viewlib::SetModalRunner(nullptr); }
    // Takes the place of the blocking modal loop, which would wait for a user. The caller gets
    // Rejected, as if the dialog had been cancelled.
    int Exec(QDialog& dialog) override {
        dialog.show();
        FGrab(dialog);
        dialog.hide();
        return QDialog::Rejected;
    }

private:
    std::function<void(QDialog&)> FGrab;
};

TEST_F(ScreensTest, ReductionScheduleEditorAndStaleList) {
    // Exempt income for two persons beside the fixture's reductions; V14's stored exemption
    // detail then has no amount behind it.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET MSSD = 300.5 WHERE NSRID = 'V02'");
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET MSSD = 1250 WHERE NSRID = 'V05'");
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetSDYF("201903");
    info->SetSBBZ(0);
    Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    int stale = 0;
    // Counts and saves only the stale list. Other dialogs are still shown, hidden and rejected,
    // but leave no picture.
    TGrabDialogs grab([&](QDialog& d) {
        if (dynamic_cast<Tfrm_ErrorJMSXItemList*>(&d)) {
            d.resize(1060, 360);
            Save(d, "withholdview_reduction_stale.png");
            ++stale;
        }
    });
    Tfrm_YKYJFuBFill_JMSE view(nullptr);
    // The view is a local variable; deletion on close would delete an object that was not created
    // with new.
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.resize(1200, 520);
    view.show();
    view.tmrInitTimer();
    // Loading has to report the leftover detail exactly once.
    EXPECT_EQ(stale, 1);
    view.btnFindClick();
    Save(view, "withholdview_reduction_js.png");
    view.btnMSClick();
    Save(view, "withholdview_reduction_ms.png");

    Tfrm_YKYJJMSEEdit* edit = JMSEEditInstance();
    // Opens the second summary row of the reduction list for editing; the true and the false
    // further down select the editable and the read-only form.
    edit->Prepare(view.Ctrl.JSItems->GetSummaryItem(1), true, {}, {});
    edit->Ctrl.EndEdit(0, 1, "残疾减征");
    edit->Ctrl.EndEdit(0, 2, "性质一");
    edit->Ctrl.EndEdit(0, 3, "100.00");
    // The values went straight to the controller, past the grid, so the refill is called by hand
    // before the picture.
    edit->Ctrl.OnRefill();
    edit->show();
    Save(*edit, "withholdview_reduction_edit.png");
    edit->hide();
    // Reuses the same editor for an exemption row; Prepare replaces the reduction contents, which
    // is why the first picture has to be saved before.
    edit->Prepare(view.Ctrl.MSItems->GetSummaryItem(1), false, {}, {});
    edit->show();
    Save(*edit, "withholdview_reduction_edit_readonly.png");
    edit->hide();
}

TEST_F(ScreensTest, PolicyListsAndPasswordPrompt) {
    // Shared by the fake policy sources of both passes.
    auto log = std::make_shared<TRecordingPolicies::TLog>();
    const std::vector<rtl::Ref<framework::IBusinessObject>> policies{
        Policy(testsupport::TViewFixture::Persons()[3], "201810310000000011", "0", "156"),
        Policy(testsupport::TViewFixture::Persons()[5], "201904150000000021", "1", "156"),
        Policy(testsupport::TViewFixture::Persons()[7], "201905200000000031", "0", "156")};
    const std::vector<rtl::Ref<framework::IBusinessObject>> vouchers{
        Voucher(testsupport::TViewFixture::Persons()[1], "YL3101150000123456", "0"),
        Voucher(testsupport::TViewFixture::Persons()[9], "YL3101150000654321", "1")};
    // Rows points to one of the two vectors above, which live until the end of the test, so the
    // pointers stay valid through the loop.
    struct TCase {
        TZBXKind Kind;
        const std::vector<rtl::Ref<framework::IBusinessObject>>* Rows;
        const char* File;
    };
    for (const TCase& c : {TCase{TZBXKind::Health, &policies, "withholdview_policy_health.png"},
                           TCase{TZBXKind::Pension, &vouchers, "withholdview_policy_pension.png"}}) {
        auto ctrl = std::make_unique<TZBXListController>(
            c.Kind, std::make_unique<TRecordingPolicies>(log, *c.Rows),
            rtl::Ref<IUlv_YKYJ_ZBXZDDKManager>());
        // Takes over the controller; ctrl is empty from here on.
        TTfrmZBXInsurance list(c.Kind, std::move(ctrl));
        list.show();
        // Marks the first row, so the picture also shows a selected one.
        list.Grid->SelectRows({0});
        Save(list, c.File);
        // The query conditions opened, one filled.
        list.btnQuery->click();
        list.edtXM->setText(QStringLiteral("杨磊"));
        Save(list, c.Kind == TZBXKind::Health ? "withholdview_policy_health_query.png"
                                              : "withholdview_policy_pension_query.png");
    }
    TFrm_SBMMEdit prompt;
    // Shown without a modal loop, so the text can be set and the picture taken right away.
    prompt.show();
    prompt.edtSbmm->setText(QStringLiteral("abc123"));
    Save(prompt, "withholdview_password_prompt.png");
}

}  // namespace
}  // namespace withholdview
