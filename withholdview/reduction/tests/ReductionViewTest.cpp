// The reduction schedule view, its row editor and the stale-detail list over the shared view
// fixture (agent 7, month 201903) with the real reduction manager, driven offscreen.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "testing/ViewFixture.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "buildpaths/BuildPaths.h"
#include "workbook/Writer.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/details/tests/ReductionTestEnv.h"
#include "withholdview/UlvTabControl.h"
#include "withholdview/reduction/f_FrmYKYJFuBFill_JMSE.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/reduction/f_FrmYKYJJMSEEdit.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewDataEnv.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Runs each modal dialog through the case's handler (which gives the result), recording titles.
class TDialogs : public viewlib::IModalRunner {
public:
    TDialogs() { viewlib::SetModalRunner(this); }
    ~TDialogs() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        Titles.push_back(dialog.windowTitle().toStdString());
        return Handler ? Handler(dialog) : QDialog::Rejected;
    }
    std::function<int(QDialog&)> Handler;
    std::vector<std::string> Titles;
};

// The fixture month: V05 and V14 carry reductions of 123.45, V02 (300.00) and V05 (500.00)
// exempt income; V14's stored detail is an exemption without exempt income (stale).
class ReductionViewTest : public ::testing::Test {
protected:
    ReductionViewTest() {
        Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET MSSD = 300 WHERE NSRID = 'V02'");
        Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET MSSD = 500 WHERE NSRID = 'V05'");
        Env.Category->Declare = Declare;
        Env.Category->JMXX = Env.Reduction;
        SetDeclared(false);
        viewlib::ResultInfoUi().MessageBox = [this](const QString& t) {
            Results.push_back(t.toStdString());
        };
        viewlib::ResultInfoUi().ResultView = [this](const QString&, const QString& t,
                                                    const QString&) {
            Results.push_back(t.toStdString());
        };
    }
    ~ReductionViewTest() override {
        // As the plug-in's end does: the editor holds this fixture's services.
        FreeJMSEEditInstance();
        // The process's own boxes again: a later case may show its refusals through them.
        viewlib::ResultInfoUi() = SavedResultUi;
    }

    void SetDeclared(bool declared) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetSDYF("201903");
        info->SetSBBZ(declared ? 2 : 0);
        Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Env.Env.UI().Records()) texts.push_back(r.Text);
        return texts;
    }
    bool Shown(const std::string& text) {
        for (const auto& m : Messages())
            if (m == text) return true;
        return false;
    }
    // The view shown and loaded; the stale list answered by `stale`.
    std::unique_ptr<Tfrm_YKYJFuBFill_JMSE> OpenView() {
        auto view = std::make_unique<Tfrm_YKYJFuBFill_JMSE>(nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->resize(1200, 600);
        view->show();
        view->tmrInitTimer();
        return view;
    }
    // "NSRID SDXM JMFS JMSX JMXZ JMJE(cents)" of every stored detail row, in insertion order.
    std::vector<std::string> StoredDetails() {
        auto query = Env.Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(
            "SELECT NSRID || ' ' || SDXM || ' ' || JMFS || ' ' || JMSX || ' ' || JMXZ || ' ' || "
            "CAST(round(JMJE * 100) AS INTEGER) FROM Ulv_YKYJ_JMMXB ORDER BY rowid"));
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next())
            rows.push_back(query->GetRecord()->Field(0)->AsString());
        return rows;
    }
    static QString Cell(QTreeWidget* grid, int row, int column) {
        QTreeWidgetItem* item = grid->topLevelItem(row);
        return item ? item->text(column) : QString();
    }

    testing::TViewDataEnv Env;
    rtl::Ref<testing::TDeclareManager> Declare = rtl::MakeRef<testing::TDeclareManager>();
    testing::TViewHost Host;
    TDialogs Dialogs;
    std::vector<std::string> Results;
    // Taken before the constructor's body replaces them.
    viewlib::TResultInfoUi SavedResultUi = viewlib::ResultInfoUi();
};

TEST_F(ReductionViewTest, LoadCountsPersonsOnceAndColoursRowsAndShowsTheStaleList) {
    auto view = OpenView();
    EXPECT_EQ(view->lbl_NY->text(), QStringLiteral("2019年03月"));
    EXPECT_EQ(view->lblRC->text(), QStringLiteral("3")) << "V05 has both and counts once";
    EXPECT_EQ(view->lblJSJE->text(), QStringLiteral("246.90"));
    EXPECT_EQ(view->lblMSSR->text(), QStringLiteral("800.00"));
    ASSERT_EQ(view->VSTJS->topLevelItemCount(), 2);
    ASSERT_EQ(view->VSTMS->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(view->VSTJS, 0, 1), QStringLiteral("陈静"));
    EXPECT_EQ(Cell(view->VSTJS, 0, 5), QStringLiteral("123.45"));
    EXPECT_EQ(Cell(view->VSTJS, 0, 6), QStringLiteral("未填写"));
    EXPECT_EQ(view->VSTJS->topLevelItem(0)->background(0).color(), QColor(0xFC, 0xEC, 0xCB));
    EXPECT_EQ(view->VSTJS->topLevelItem(0)->textAlignment(5) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(view->pnlJS->isVisibleTo(view.get()));
    ASSERT_EQ(Dialogs.Titles.size(), 1u);
    EXPECT_EQ(Dialogs.Titles[0], "个人所得税减免事项报告表_错误提示");
    EXPECT_TRUE(
        Shown("尊敬的扣缴义务人：\r\n    鉴于您已填写减免税额，如果您已在税务机关办理相应的减免税"
              "备案，请忽略该提示；如果未在税务机关办理过相关备案，需要您前往相应的税务机关办"
              "理税收减免备案，但不影响您本次申报。"));
}

TEST_F(ReductionViewTest, ExemptionsOnlyOpensOnTheExemptionTab) {
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET JMSE = 0");
    auto view = OpenView();
    EXPECT_EQ(view->VSTJS->topLevelItemCount(), 0);
    EXPECT_TRUE(view->btnMS->Active());
    EXPECT_TRUE(view->pnlMS->isVisibleTo(view.get()));
    EXPECT_FALSE(view->pnlJS->isVisibleTo(view.get()));
}

TEST_F(ReductionViewTest, SearchByNameAndFillState) {
    auto view = OpenView();
    view->edtXM->setText(QStringLiteral("朱"));
    view->btnSearchClick();
    ASSERT_EQ(view->VSTJS->topLevelItemCount(), 1);
    EXPECT_EQ(Cell(view->VSTJS, 0, 1), QStringLiteral("朱琳"));
    view->btnClearClick();
    EXPECT_EQ(view->VSTJS->topLevelItemCount(), 2);
    view->btnMSClick();
    view->cbxTXZT->setCurrentText(QStringLiteral("待完善"));
    view->btnSearchClick();
    ASSERT_EQ(view->VSTMS->topLevelItemCount(), 1) << "V05's exemption detail differs";
    EXPECT_EQ(Cell(view->VSTMS, 0, 1), QStringLiteral("陈静"));
}

TEST_F(ReductionViewTest, EditorChoosesFromTheDictionaryAndSaves) {
    auto view = OpenView();
    view->VSTJS->setCurrentItem(view->VSTJS->topLevelItem(1));  // 朱琳, 123.45, no details
    Dialogs.Handler = [&](QDialog& d) {
        auto* edit = dynamic_cast<Tfrm_YKYJJMSEEdit*>(&d);
        if (!edit) return int(QDialog::Rejected);
        auto& c = edit->Ctrl;
        EXPECT_EQ(edit->windowTitle(), QStringLiteral("减免税额明细编辑"));
        EXPECT_EQ(edit->lblValueXM->text(), QStringLiteral("朱琳"));
        EXPECT_EQ(edit->lblValueJMSE->text(), QStringLiteral("123.45"));
        EXPECT_EQ(edit->VSTEdit->topLevelItemCount(), 1) << "the empty row";
        EXPECT_FALSE(c.Modified);
        int current = -1;
        const auto items = c.Choices(0, 1, current);
        EXPECT_EQ(items, (std::vector<std::string>{"－请选择－", "残疾减征"}));
        EXPECT_EQ(current, 0);
        EXPECT_TRUE(c.EndEdit(0, 1, "残疾减征"));
        const auto natures = c.Choices(0, 2, current);
        EXPECT_EQ(natures, (std::vector<std::string>{"－请选择－", "性质一", "性质三"}));
        EXPECT_TRUE(c.EndEdit(0, 2, "性质三"));
        EXPECT_TRUE(c.EndEdit(0, 3, "123.45"));
        EXPECT_TRUE(c.Modified);
        edit->btnSaveClick();
        EXPECT_FALSE(c.Modified);
        EXPECT_EQ(Cell(edit->VSTEdit, 0, 2), QStringLiteral("性质三"));
        EXPECT_EQ(Cell(edit->VSTEdit, 0, 3), QStringLiteral("123.45"));
        return int(QDialog::Accepted);
    };
    view->btnEditClick();
    EXPECT_TRUE(Shown("保存成功。"));
    const auto stored = StoredDetails();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "V14 0101 0 A01 X3 12345"), stored.end());
    EXPECT_EQ(Cell(view->VSTJS, 1, 6), QStringLiteral("已填写"));
}

TEST_F(ReductionViewTest, EditorRefusals) {
    auto view = OpenView();
    auto summary = view->Ctrl.JSItems->GetSummaryItem(1);
    struct Case {
        const char* Name;
        std::function<void(rtl::Ref<IUlv_YKYJ_JMItem>)> Fill;
        std::string Message;
    };
    const Case cases[] = {
        {"no amount",
         [](auto r) {
             r->SetJMSX("A01");
             r->SetJMXZ("X1");
         },
         "请先填写完整信息。"},
        {"no nature",
         [](auto r) {
             r->SetJMSX("A01");
             r->SetJMJE(rtl::Currency::Parse("123.45"));
         },
         "请先填写完整信息。"},
        {"unknown item",
         [](auto r) {
             r->SetJMSX("Z99");
             r->SetJMXZ("X1");
             r->SetJMJE(rtl::Currency::Parse("123.45"));
         },
         "请填写的减免事项不正确。"},
        {"unknown nature",
         [](auto r) {
             r->SetJMSX("A01");
             r->SetJMXZ("X9");
             r->SetJMJE(rtl::Currency::Parse("123.45"));
         },
         "请填写的减免性质不正确。"},
        {"sum differs",
         [](auto r) {
             r->SetJMSX("A01");
             r->SetJMXZ("X1");
             r->SetJMJE(rtl::Currency::Parse("100.00"));
         },
         "明细减免事项的汇总减免税额与总减免税额不一致，请检查。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Env.Env.UI().Clear();
        Results.clear();
        Tfrm_YKYJJMSEEdit* edit = JMSEEditInstance();
        edit->Prepare(summary, true, {}, {});
        auto row = edit->Ctrl.Working->GetJMItems()->GetJMItem(0);
        c.Fill(row);
        row->SetTag("");
        EXPECT_FALSE(edit->Ctrl.DoSave());
        std::vector<std::string> said = Messages();
        said.insert(said.end(), Results.begin(), Results.end());
        EXPECT_NE(std::find(said.begin(), said.end(), c.Message), said.end());
        EXPECT_TRUE(StoredDetails().size() == 2u) << "nothing stored";
    }
    // "－请选择－" clears the item: the row then is incomplete.
    Tfrm_YKYJJMSEEdit* edit = JMSEEditInstance();
    edit->Prepare(summary, true, {}, {});
    EXPECT_TRUE(edit->Ctrl.EndEdit(0, 1, "残疾减征"));
    EXPECT_TRUE(edit->Ctrl.EndEdit(0, 1, "－请选择－"));
    EXPECT_TRUE(edit->Ctrl.Working->GetJMItems()->GetJMItem(0)->GetJMSX().empty());
}

TEST_F(ReductionViewTest, AddDeleteAndTheSaveQuestion) {
    auto view = OpenView();
    view->VSTJS->setCurrentItem(view->VSTJS->topLevelItem(0));
    Tfrm_YKYJJMSEEdit* edit = JMSEEditInstance();
    edit->Prepare(view->Ctrl.JSItems->GetSummaryItem(0), true, {},
                  [&](bool forward) { return view->NavigateRow(forward); });
    auto& c = edit->Ctrl;
    ASSERT_EQ(c.RowCount(), 1);
    Env.Env.UI().Clear();
    c.AddClicked();
    EXPECT_EQ(c.RowCount(), 1) << "no add while the last row is incomplete";
    EXPECT_TRUE(Shown("请先填写完整信息。"));
    c.DeleteClicked(0);
    EXPECT_EQ(c.RowCount(), 1) << "deleting the last row adds an empty one";
    EXPECT_TRUE(c.Modified) << "a deletion is a change";
    Env.Env.UI().QueueResult(3);  // 取消
    EXPECT_FALSE(c.Navigate(true));
    ASSERT_FALSE(Env.Env.UI().Records().empty());
    EXPECT_EQ(Env.Env.UI().Records().back().Text, "您的数据尚未保存,是否保存?");
    EXPECT_EQ(Env.Env.UI().Records().back().Filter, "保存;不保存;取消");
    Env.Env.UI().QueueResult(2);  // 不保存
    EXPECT_TRUE(c.Navigate(true));
    EXPECT_FALSE(c.NextEnabled) << "the last row";
    EXPECT_TRUE(c.PrevEnabled);
    EXPECT_TRUE(c.Navigate(false));
    EXPECT_FALSE(c.PrevEnabled) << "the first row";
}

TEST_F(ReductionViewTest, DeclaredMonthIsReadOnlyAndKeepsStaleDetails) {
    SetDeclared(true);
    bool clearEnabled = true;
    Dialogs.Handler = [&](QDialog& d) {
        if (auto* list = dynamic_cast<Tfrm_ErrorJMSXItemList*>(&d)) {
            clearEnabled = list->btnClear->isEnabled();
            list->btnClearClick();
        }
        return int(QDialog::Rejected);
    };
    auto view = OpenView();
    EXPECT_FALSE(clearEnabled);
    EXPECT_EQ(StoredDetails().size(), 2u) << "nothing deleted";
    EXPECT_FALSE(view->btnEdit->isEnabled());
    EXPECT_FALSE(view->pcImport->isEnabled());
    EXPECT_TRUE(view->btnExport->isEnabled());
    Tfrm_YKYJJMSEEdit* edit = JMSEEditInstance();
    edit->Prepare(view->Ctrl.JSItems->GetSummaryItem(1), false, {}, {});
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("减免税额明细查看"));
    EXPECT_FALSE(edit->btnSave->isEnabled());
    EXPECT_EQ(edit->Ctrl.RowCount(), 0) << "no empty row in a declared month";
    edit->Ctrl.AddClicked();
    edit->Ctrl.DeleteClicked(0);
    EXPECT_TRUE(Shown("本月已经申报，不能进行增加！"));
    EXPECT_TRUE(Shown("本月已经申报，不能进行删除！"));
    EXPECT_FALSE(
        Shown("尊敬的扣缴义务人：\r\n    鉴于您已填写减免税额，如果您已在税务机关办理相应的"
              "减免税备案，请忽略该提示；如果未在税务机关办理过相关备案，需要您前往相应的税"
              "务机关办理税收减免备案，但不影响您本次申报。"));
}

TEST_F(ReductionViewTest, StaleListClearsInAnOpenMonth) {
    Dialogs.Handler = [&](QDialog& d) {
        if (auto* list = dynamic_cast<Tfrm_ErrorJMSXItemList*>(&d)) {
            EXPECT_EQ(list->Grid->DataList.size(), 1u);
            Env.Env.UI().QueueResult(svclib::mrYes);
            list->btnClearClick();
            return list->result();
        }
        return int(QDialog::Rejected);
    };
    auto view = OpenView();
    const auto stored = StoredDetails();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], "V05 0101 1 A01 X1 12345");
    EXPECT_TRUE(Shown("确定清除校验结果数据吗"));
}

TEST_F(ReductionViewTest, ExportOfAnEmptyMonthNamesTheMonth) {
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET JMSE = 0, MSSD = 0");
    Env.Env.Exec("DELETE FROM Ulv_YKYJ_JMMXB");
    auto view = OpenView();
    view->btnExportClick();
    EXPECT_TRUE(Shown("您2019年03月无减免事项和税收协定记录。"));
}

}  // namespace
}  // namespace withholdview

namespace withholdview {
namespace {

// Through the host's entry: the fill picture opens the editor, the cells are edited with the
// mouse and the keyboard, and "保存" stores the detail.
TEST_F(ReductionViewTest, ThroughTheHostWithMouseAndKeyboard) {
    const int32_t handle = InternalViewCenter(0, "06-03-01-00", "FYKYJMainForm=0;");
    ASSERT_GT(handle, 0);
    auto* view = dynamic_cast<Tfrm_YKYJFuBFill_JMSE*>(Host.Windows.FindWindow(handle));
    ASSERT_NE(view, nullptr);
    view->resize(1200, 600);
    view->show();
    ASSERT_TRUE(view->tmrInit->isActive()) << "the load waits for the one-shot timer";
    view->tmrInitTimer();
    ASSERT_EQ(view->VSTJS->topLevelItemCount(), 2);
    bool saved = false;
    Dialogs.Handler = [&](QDialog& d) {
        auto* edit = dynamic_cast<Tfrm_YKYJJMSEEdit*>(&d);
        if (!edit) return int(QDialog::Rejected);
        edit->show();
        QApplication::processEvents();
        auto clickCell = [&](int column) {
            // Closed editors go first, so that only the new one is found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QRect r = edit->VSTEdit->visualRect(edit->VSTEdit->model()->index(0, column));
            QTest::mouseClick(edit->VSTEdit->viewport(), Qt::LeftButton, {}, r.center());
            QApplication::processEvents();
        };
        auto combo = [&]() {
            return edit->VSTEdit->viewport()->findChild<viewlib::TUlvComboBox*>();
        };
        clickCell(1);
        if (auto* c = combo()) {
            c->setCurrentIndex(c->findText(QStringLiteral("残疾减征")));
            QTest::keyClick(c, Qt::Key_Return);
        }
        QApplication::processEvents();
        clickCell(2);
        if (auto* c = combo()) {
            c->setCurrentIndex(c->findText(QStringLiteral("性质一")));
            QTest::keyClick(c, Qt::Key_Return);
        }
        QApplication::processEvents();
        clickCell(3);
        if (auto* editor = edit->VSTEdit->viewport()->findChild<viewlib::TUlvEdit*>()) {
            editor->selectAll();
            QTest::keyClicks(editor, "123.45");
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QApplication::processEvents();
        EXPECT_EQ(Cell(edit->VSTEdit, 0, 1), QStringLiteral("残疾减征"));
        EXPECT_EQ(Cell(edit->VSTEdit, 0, 2), QStringLiteral("性质一"));
        EXPECT_EQ(Cell(edit->VSTEdit, 0, 3), QStringLiteral("123.45"));
        QTest::mouseClick(edit->btnSave, Qt::LeftButton);
        saved = !edit->Ctrl.Modified;
        edit->hide();
        return int(QDialog::Accepted);
    };
    view->VSTJS->setCurrentItem(view->VSTJS->topLevelItem(1));
    const QRect cell = view->VSTJS->visualRect(view->VSTJS->model()->index(1, 7));
    QTest::mouseClick(view->VSTJS->viewport(), Qt::LeftButton, {},
                      Tfrm_YKYJFuBFill_JMSE::FillRect(cell).center());
    QApplication::processEvents();  // the click opens the editor once the release is handled
    EXPECT_TRUE(saved);
    const auto stored = StoredDetails();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "V14 0101 0 A01 X1 12345"), stored.end());
    EXPECT_EQ(Cell(view->VSTJS, 1, 6), QStringLiteral("已填写"));
    view->close();
}

// 保存 clicked while a cell's editor is still open, its value changed and not ended: the edit
// is ended first; a value the cell takes is saved, one it refuses saves nothing and is told.
// The click goes through the window, as the clerk's does, also with the drop-down list open.
TEST_F(ReductionViewTest, SaveEndsTheEditStillOpen) {
    struct Case {
        const char* Name;
        int Column;  // the cell left open
        std::function<void(QWidget* control)> Change;
        std::string Stored;  // the detail row stored, empty for none
        std::string Told;
    };
    auto choose = [](const char* text, bool listOpen) {
        return [text, listOpen](QWidget* control) {
            auto* combo = qobject_cast<QComboBox*>(control);
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
            if (listOpen) combo->showPopup();
        };
    };
    auto type = [](const char* text) {
        return [text](QWidget* control) {
            auto* edit = qobject_cast<QLineEdit*>(control);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        };
    };
    const Case cases[] = {
        {"nature chosen", 2, choose("性质一", false), "V14 0101 0 A01 X1 12345", "保存成功。"},
        {"nature chosen, list open", 2, choose("性质三", true), "V14 0101 0 A01 X3 12345",
         "保存成功。"},
        {"amount typed", 3, type("123.45"), "V14 0101 0 A01 X1 12345", "保存成功。"},
        {"amount refused", 3, type("-5"), "", "项目[减免税额]不能小于零！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_JMMXB WHERE NSRID = 'V14'");
        Env.Env.UI().Clear();
        auto view = OpenView();
        Dialogs.Handler = [&](QDialog& d) {
            auto* edit = dynamic_cast<Tfrm_YKYJJMSEEdit*>(&d);
            if (!edit) return int(QDialog::Rejected);
            edit->show();
            QApplication::processEvents();
            auto openCell = [&](int column) -> QWidget* {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const QRect r = edit->VSTEdit->visualRect(edit->VSTEdit->model()->index(0, column));
                QTest::mouseClick(edit->VSTEdit->viewport(), Qt::LeftButton, {}, r.center());
                QApplication::processEvents();
                auto* link = edit->VSTEdit->viewport()->findChild<viewlib::TPropertyEditLink*>();
                return link ? link->Control() : nullptr;
            };
            // The other cells filled and ended by Enter.
            const std::pair<int, std::function<void(QWidget*)>> fill[] = {
                {1, choose("残疾减征", false)}, {2, choose("性质一", false)}, {3, type("123.45")}};
            for (const auto& [column, change] : fill) {
                if (column == c.Column) continue;
                QWidget* control = openCell(column);
                if (!control) return int(QDialog::Rejected);
                change(control);
                QTest::keyClick(control, Qt::Key_Return);
                QApplication::processEvents();
            }
            QWidget* control = openCell(c.Column);
            EXPECT_NE(control, nullptr);
            if (!control) return int(QDialog::Rejected);
            c.Change(control);
            QTest::mouseClick(edit->windowHandle(), Qt::LeftButton, {},
                              edit->btnSave->mapTo(edit, edit->btnSave->rect().center()));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(edit->Ctrl.Modified, c.Stored.empty()) << "what was refused stays to save";
            edit->hide();
            return int(QDialog::Accepted);
        };
        view->VSTJS->setCurrentItem(view->VSTJS->topLevelItem(1));  // 朱琳, 123.45
        view->btnEditClick();
        std::vector<std::string> v14;
        for (const std::string& row : StoredDetails())
            if (row.rfind("V14 ", 0) == 0) v14.push_back(row);
        if (c.Stored.empty())
            EXPECT_TRUE(v14.empty());
        else
            EXPECT_EQ(v14, std::vector<std::string>{c.Stored});
        EXPECT_TRUE(Shown(c.Told)) << ::testing::PrintToString(Messages());
        view->close();
    }
}

}  // namespace
}  // namespace withholdview

namespace withholdview {
namespace {

// The template as "模板下载" writes it, its headings filled in by the workbook writer with 朱琳's
// reduction (V14, 123.45 under A01/X1).
std::string FilledTemplate(const std::filesystem::path& downloaded,
                           const std::filesystem::path& folder) {
    auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    EXPECT_TRUE(excel->Open(downloaded.string())) << excel->GetLastError();
    auto template_ = excel->GetWorkbook()->GetSheet(0);
    const std::filesystem::path file = folder / "减免事项.xlsx";
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet();
    const std::vector<std::string> row{
        "朱琳",         "居民身份证", testsupport::TViewFixture::Persons()[13].Id,
        "正常工资薪金", "减免税额",   "A01",
        "X1",           "123.45"};
    for (uint32_t c = 0; c < row.size(); ++c) {
        book.WriteText(sheet, 0, c, template_->GetCellText(static_cast<int32_t>(c), 0));
        book.WriteText(sheet, 1, c, row[c]);
    }
    book.Close();
    return file.string();
}

// "模板下载" writes the shipped template, filled and imported it is saved only after "继续导入";
// the export then writes the month's reductions into the shipped export workbook, and an
// exemptions-only month still gets its workbook.
TEST_F(ReductionViewTest, TemplateFilledImportedAfterContinueAndExported) {
    namespace fs = std::filesystem;
    Env.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                            &svclib::ExcelServiceClass);
    const fs::path client = Env.Env.Platform().SubApps.front().RootPath;
    const fs::path shipped = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
    for (const char* file : {"Help/zy/减免事项导入.xls", "Misc/Template/减免信息导出.xls"}) {
        fs::create_directories((client / file).parent_path());
        fs::copy_file(shipped / file, client / file, fs::copy_options::overwrite_existing);
    }
    auto agent = framework::GlobalVarsKjywrInfo();
    agent->SetKJYWRMC(testsupport::TViewFixture::CompanyName);
    agent->SetKJYWRBM(testsupport::TViewFixture::CompanyTaxNumber);
    auto view = OpenView();

    Env.Env.UI().QueueText((client / "减免事项附表").string());
    view->pcImportPopSelect(QStringLiteral("pmDownload"));
    EXPECT_TRUE(Shown("导出成功。"));
    // The file chosen holds the template, with no second workbook beside it.
    const fs::path downloaded = client / "减免事项附表.xls";
    ASSERT_TRUE(fs::is_regular_file(downloaded));
    EXPECT_FALSE(fs::exists(workbook::XlsxFileName(downloaded)));
    const std::string file = FilledTemplate(downloaded, client);

    const size_t before = StoredDetails().size();
    struct Case {
        const char* Name;
        int Answer;
        size_t Added;
    };
    for (const Case& c : {Case{"取消", 2, 0}, Case{"继续导入", 1, 1}}) {
        SCOPED_TRACE(c.Name);
        Env.Env.UI().Clear();
        Env.Env.UI().QueueText(file);
        Env.Env.UI().QueueResult(c.Answer);
        view->pcImportPopSelect(QStringLiteral("pmImportFile"));
        EXPECT_EQ(StoredDetails().size(), before + c.Added);
    }
    EXPECT_TRUE(Shown("导入成功"));
    EXPECT_EQ(Cell(view->VSTJS, 1, 6), QStringLiteral("已填写"));

    const auto exported = [&](const char* name) {
        Env.Env.UI().Clear();
        Env.Env.UI().QueueText((client / name).string());
        view->btnExportClick();
        EXPECT_TRUE(Shown("导出成功。")) << name;
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        EXPECT_TRUE(
            excel->Open(workbook::XlsxFileName(client / (std::string(name) + ".xls")).string()))
            << excel->GetLastError();
        return excel->GetWorkbook()->GetSheet(0);
    };
    auto sheet = exported("减免信息");
    EXPECT_EQ(
        Env.Env.UI().Records().front().Text,
        std::string(testsupport::TViewFixture::CompanyName) + "_2019年03月_综合所得减免事项附表")
        << "the proposed name";
    EXPECT_EQ(sheet->GetCellText(0, 1), "所属期：  2019年03月01日 至 2019年03月31日");
    EXPECT_EQ(sheet->GetCellText(2, 2), testsupport::TViewFixture::CompanyName);
    EXPECT_EQ(sheet->GetCellText(1, 5), "朱琳");
    EXPECT_EQ(sheet->GetCellText(5, 5), "残疾减征");
    EXPECT_EQ(sheet->GetCellText(7, 5), "123.45");
    EXPECT_EQ(sheet->GetCellText(1, 6), "") << "陈静's reduction has no details yet";

    // Exemptions only: the workbook with the month and no rows.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET JMSE = 0");
    view = OpenView();
    ASSERT_EQ(view->VSTJS->topLevelItemCount(), 0);
    sheet = exported("免税信息");
    EXPECT_EQ(sheet->GetCellText(0, 1), "所属期：  2019年03月01日 至 2019年03月31日");
    EXPECT_EQ(sheet->GetCellText(1, 5), "");
}

}  // namespace
}  // namespace withholdview
