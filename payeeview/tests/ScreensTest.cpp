// Renders the person view (both tabs with the search open), its notice and the person editor (at
// home, abroad, locked, with an error balloon and with a caption's help balloon) into
// <build>/screens/payeeview_*.png over the shared view fixture (scripts/screens).
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <fstream>
#include <filesystem>

#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeeview/f_FrmAddRyPzxx.h"
#include "payeeview/f_FrmAddSFZYCRYView.h"
#include "payeeview/f_FrmNsrEditView.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "viewlib/views/f_VertListPreload.h"
#include "payeeview/f_frmConfirmIncrementalTrans.h"
#include "payeeview/f_frmNsrPlxg.h"
#include "payeeview/f_frmPzxx.h"
#include "excel/ExcelService.h"
#include "viewlib/import/f_FrmShowExcelContent.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/ResultWindow.h"
#include "payeeview/tests/PayeeViewTestEnv.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FontLeakSuppression.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "host/window/HostWindows.h"
#include "viewlib/tests/QtTestApp.h"

namespace payeeview {
namespace {

// Each case drives the real windows. What opens modally comes back through Modal.Answer, which
// shows the dialog, fills it, shoots it and returns 0, so Answer must be set before the call that
// opens the dialog. The answers capture locals by reference, so one left over from an earlier call
// must not run again.
class ScreensTest : public ::testing::Test, protected testing::TPersonViewEnv {
protected:
    // The environment is a base class, so its database already holds the shared fixture when these
    // rows go in. Both inserts use the same KJYWRID and NSRID pairs (7 with W01 and W02); change
    // them together.
    ScreensTest() {
        std::filesystem::create_directories(Dir());
        // Two persons from abroad for the abroad tab.
        Env.Exec("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, SFJWRY, GXSJ) "
                 "VALUES (7, 'W01', 208, 'E12345678', 'John Smith', '840', 1, '1980-06-02', 1, "
                 "'2019-03-01 08:00:00'), (7, 'W02', 210, 'H12345678', '陈家豪', '344', 1, "
                 "'1988-11-20', 1, '2019-03-01 08:00:00')");
        Env.Exec("INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) VALUES "
                 "(7, 'W01', '201801', '999999', 1, 0), (7, 'W02', '201801', '999999', 1, 0)");
    }
    static std::filesystem::path Dir() { return buildpaths::BuildPath("screens"); }
    // The window with the balloons shown over it (windows of their own) drawn in.
    void Save(QWidget& w, const char* name) {
        // Runs the pending layout, show and paint events first, so that the shot has the settled
        // window and balloons opened just before.
        QApplication::processEvents();
        QPixmap shot = w.grab();
        QPainter painter(&shot);
        // A balloon is a top-level window, so grabbing the window leaves it out. Its screen
        // position is turned into window coordinates: with the window's origin at (100, 50), a
        // balloon at (140, 90) is drawn at (40, 40).
        for (QWidget* b : QApplication::topLevelWidgets())
            if (b != &w && b->isVisible() && b->windowType() == Qt::ToolTip)
                painter.drawPixmap(w.mapFromGlobal(b->geometry().topLeft()), b->grab());
        // The painter has to let go of the pixmap before it is saved.
        painter.end();
        const QString file = QString::fromStdString((Dir() / name).string());
        EXPECT_TRUE(shot.save(file)) << name;
    }
    // The editor for `person` (none: a new one) shot after `edit`.
    void ShootEditor(payeecore::INsrItem* person, int mode, const char* name,
                     std::function<void(TfrmNsrEditView&)> edit = {}) {
        // This answer runs inside ShowNsrEditView below, while the captured parameters are still
        // alive. It stays in Modal after the return, so the next modal dialog needs an answer of
        // its own. The cast throws if some other dialog opens instead of the editor.
        Modal.Answer = [&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmNsrEditView&>(d);
            dialog.resize(900, 680);
            dialog.show();
            // The timer's handler is called by hand instead of waiting for it to fire, and the
            // preloader, if there is one, is joined. The edit comes only after that, so the fill
            // cannot overwrite what it enters.
            dialog.tmrSetDataTimer();
            if (dialog.Preloader) dialog.Preloader->Join();
            QApplication::processEvents();
            if (edit) edit(dialog);
            Save(dialog, name);
            dialog.FCheckClose = false;
            return 0;
        };
        ShowNsrEditView(person, mode);
    }
};

TEST_F(ScreensTest, PersonViewNoticeAndEditor) {
    {
        TfrmNsrMgrView view;
        view.resize(1280, 720);
        view.show();
        // The form's init handler below opens the notice, so the answer has to be in place before
        // tmFormInitTimer is called.
        Modal.Answer = [&](QDialog& d) {
            d.show();
            Save(d, "payeeview_notice.png");
            return 0;
        };
        view.tmFormInitTimer();
        // Back to the default, which closes a dialog with 0. The view stays open for more shots,
        // and a further dialog must not overwrite the notice's picture.
        Modal.Answer = {};
        view.btnSearchClick();
        EXPECT_TRUE(view.SearchShown());
        Save(view, "payeeview_home.png");
        view.btnForeignerClick();
        Save(view, "payeeview_abroad.png");
        view.btnChineseClick();
    }
    ShootEditor(nullptr, 0, "payeeview_editor_home.png");
    auto month = payeecore::TaxNsrManager()->GetNsrItems();
    const auto& persons = testsupport::TViewFixture::Persons();
    auto person = month->GetNsrItem(month->IndexOfNsrID(persons[0].NSRID));
    // Set on the month's item in memory before the editor opens. The same item serves the next two
    // shots, so both have this state.
    person->SetRZZT(2);
    ShootEditor(person.Get(), 1, "payeeview_editor_locked.png");
    ShootEditor(person.Get(), 1, "payeeview_editor_balloon.png", [](TfrmNsrEditView& d) {
        // Seven digits where a mobile number has eleven. The check is called directly to bring up
        // its balloon, which Save then draws over the editor.
        d.edtEdtLXDH->setText("1391234");
        d.ValidateControl(d.edtEdtLXDH);
        d.activateWindow();
        d.edtEdtLXDH->setFocus();
        QApplication::processEvents();
    });

    // The editor call below has the same arguments as the one for the home picture, a null person
    // and mode 0. The query condition is what sets the two apart, so it must be set first.
    payeecore::TaxNsrManager()->GetQueryCondition()->SetOption5(1);
    ShootEditor(nullptr, 0, "payeeview_editor_abroad.png", [](TfrmNsrEditView& d) {
        d.cbbEdtZZLX->setCurrentText(QStringLiteral("外国护照"));
        d.edtEdtXM->setText(QStringLiteral("John Smith"));
        d.edtEdtXMZW->setText(QStringLiteral("约翰·史密斯"));
    });
}

// A caption's help text as the balloon tool tip of the editor.
TEST_F(ScreensTest, EditorHelpBalloon) {
    // The help dictionary is registered before Init runs, so that whatever Init reads from the
    // dictionary service comes from this one.
    Env.Factory().RegisterService(
        codedict::ICodeDictService::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<testing::TDictsWithHelp>()));
    std::string message;
    ASSERT_EQ(payeecore::TaxNsrManager()->Init(message, nullptr), 0);
    ShootEditor(nullptr, 0, "payeeview_editor_hint.png", [](TfrmNsrEditView& d) {
        QLabel* caption = nullptr;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("证照号码")) caption = l;
        // A failed assertion leaves only this lambda, not the test: the failure is recorded and
        // ShootEditor still saves a picture, without the balloon.
        ASSERT_TRUE(caption);
        // Stands in for the mouse resting on the caption. The event takes the point twice, in the
        // label's own coordinates and on the screen, where the tool tip is placed.
        QHelpEvent tip(QEvent::ToolTip, QPoint(10, 8), caption->mapToGlobal(QPoint(10, 8)));
        QApplication::sendEvent(caption, &tip);
    });
}

// The import's result window over the view: the faulty rows, then the correct ones.
TEST_F(ScreensTest, PersonImportResult) {
    Env.Factory().RegisterService(
        codedict::ICodeDictService::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<payeecore::testenv::TColumnDictService>()));
    // Has to come before the TPersonWorkbooks below, whose constructor already opens the template
    // through this service to read the header row.
    Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                        &svclib::ExcelServiceClass);
    using TBooks = testing::TPersonWorkbooks;
    TBooks books(Env.Platform().SubApps.front().RootPath);
    // Id appends the check character to the 17 digits. Raising the last of them (index 16) from 2
    // to 3 leaves a check character that no longer fits, as that digit counts twice in a sum
    // modulo 11. A 9 would go down to 8 to stay a digit.
    std::string faulty = TBooks::Id("31011519900315002");
    faulty[16] = faulty[16] == '9' ? '8' : char(faulty[16] + 1);
    const std::string file =
        books.Write({TBooks::Home("王晓明", TBooks::Id("31011519880102001")),
                     TBooks::Home("李芳", faulty),
                     TBooks::Home("赵建国", TBooks::Id("31011519790812003")),
                     TBooks::Abroad("John Smith", "E98765432")},
                    "persons.xlsx");
    TfrmNsrMgrView view;
    view.resize(1280, 720);
    view.show();
    view.tmFormInitTimer();
    // The queued text answers the file question of the import, so it must be waiting before the
    // menu item is triggered.
    Env.UI().QueueText(file);
    view.N_ImportFile->trigger();
    // Stops the case here if the import opened no result window, as the lines below use the
    // pointer.
    ASSERT_TRUE(view.ImportFlow.Window);
    Save(view, "payeeview_import_failures.png");
    view.ImportFlow.Window->pnlSucc1Click();
    Save(view, "payeeview_import_successes.png");
}

// The batch edit per input kind: staff numbers, a state with its leaving date, a date, a list.
TEST_F(ScreensTest, PersonBatchEdit) {
    Env.Factory().RegisterService(
        codedict::ICodeDictService::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<testing::TDictsWithChoices>()));
    // The view loads the month and the person columns.
    TfrmNsrMgrView view;
    view.show();
    view.tmFormInitTimer();
    auto manager = payeecore::TaxNsrManager();
    auto selection = manager->NewNsrItems();
    // The rows exist only after the init handler above has run. The selection holds the first
    // three persons shown.
    for (int r = 0; r < 3; ++r) selection->AddNsr(view.PersonAt(r));
    const std::pair<const char*, std::function<void(TfrmNsrPlxg&)>> shots[] = {
        {"payeeview_batch_number.png",
         [](TfrmNsrPlxg& d) {
             d.edtProp->setText("RD");
             d.edtProp2->setText("0001");
         }},
        {"payeeview_batch_state.png",
         [](TfrmNsrPlxg& d) {
             // The change handler is called explicitly after the choice, before the leaving date
             // that goes with the state is entered.
             d.cbxProp->setCurrentIndex(1);
             d.cbxPropChange();
             d.dtpEdtLZRQ->SetDate(QDate(2019, 3, 31));
         }},
        {"payeeview_batch_date.png",
         [](TfrmNsrPlxg& d) { d.dtpEdtProp->SetDate(QDate(2019, 3, 1)); }},
        {"payeeview_batch_list.png", [](TfrmNsrPlxg& d) { d.cbxProp->setCurrentIndex(1); }},
    };
    // Paired with the shots by index: the second shot edits NSRZT, for example. The loop runs over
    // the shots, so a new shot needs its property at the same place here.
    const char* props[] = {"GH", "NSRZT", "RZSGRQ", "KHYH"};
    for (size_t i = 0; i < std::size(shots); ++i) {
        Modal.Answer = [&](QDialog& dialog) {
            auto& d = static_cast<TfrmNsrPlxg&>(dialog);
            d.show();
            std::string name, caption;
            // GetPropName reports on the current entry, so each entry is selected in turn until
            // the name matches. Without a match the last entry stays selected and the shot shows
            // the wrong property without failing.
            for (int k = 0; k < d.cbxEditProp->count(); ++k) {
                d.cbxEditProp->setCurrentIndex(k);
                if (d.GetPropName(name, caption) && name == props[i]) break;
            }
            d.cbxEditPropChange();
            shots[i].second(d);
            Save(d, shots[i].first);
            return 0;
        };
        TfrmNsrPlxg dialog;
        std::string p, v, f;
        // Opens the dialog through the modal script, so the answer above runs within this call,
        // while i and the arrays it refers to still hold this round's values. The three strings
        // are not looked at afterwards.
        dialog.Execute(manager.Get(), selection.Get(), p, v, f);
    }
}

// The special-situation entry: the first situation, step 2 of the second, the name update with
// its pick list open.
TEST_F(ScreensTest, SpecialSituationPages) {
    Env.Factory().RegisterService(
        codedict::ICodeDictService::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<testing::TDictsWithSexes>()));
    TfrmNsrMgrView view;
    view.show();
    view.tmFormInitTimer();
    // All three pictures come from one run of the dialog, so each step starts from what the one
    // before left in the fields.
    Modal.Answer = [&](QDialog& dialog) {
        auto& d = static_cast<TfrmAddSFZYCRYView&>(dialog);
        d.show();
        d.edtXM->setText(QStringLiteral("王秀英"));
        d.edtSFZ->setText("110105194912310021");
        d.edtLXDH->setText("13912345678");
        d.dtpEdtRZSGRQ->SetDate(QDate(2019, 1, 2));
        Save(d, "payeeview_special_first.png");
        // Goes over to the second situation. The name is then replaced, and step 2 is opened
        // before its own fields are filled.
        d.rbNSRSBHClick();
        d.edtEdtNSRSBH->setText("S620000000000001");
        d.edtXM->setText(QStringLiteral("Tom Lee"));
        d.cbbEdtGJ->SetText(QStringLiteral("美利坚合众国"));
        d.ShowStep2();
        d.cbbEdtXB->setCurrentIndex(1);
        d.dtpEdtCSNY->SetDate(QDate(1985, 1, 5));
        d.cbbEdtCSD->SetText(QStringLiteral("美利坚合众国"));
        d.dtpEdtSCRJSJ->SetDate(QDate(2018, 9, 1));
        d.dtpEdtYJLJSJ->SetDate(QDate(2021, 8, 31));
        Save(d, "payeeview_special_step2.png");
        d.pgControl->setCurrentWidget(d.tsUpdate);
        d.FillPickList(d.edtEdtXM);
        // Rows count from 0, so this marks the third entry; the list must have been filled by the
        // line above.
        d.lstNsr->setCurrentRow(2);
        Save(d, "payeeview_special_picklist.png");
        return 0;
    };
    ShowAddSFZYCRYView();
}

// The upload dialog with three files and the preview of a picture.
TEST_F(ScreensTest, CertificateUploadAndPreview) {
    namespace fs = std::filesystem;
    auto month = payeecore::TaxNsrManager()->GetNsrItems();
    // No view has been opened in this case, so the month may still be empty, and GetNsrItem(0)
    // needs a person.
    if (month->GetCount() == 0) {
        std::string message;
        payeecore::TaxNsrManager()->Init(message, nullptr);
    }
    auto person = month->GetNsrItem(0);
    rtl::Ref<payeecore::ICqwjrRyxxItem> images;
    ASSERT_EQ(payeecore::CqwjrPzxxManager()->LoadObject(person.Get(), images, ""), 0);
    const fs::path folder = Dir() / "pictures";
    fs::create_directories(folder);
    const std::pair<const char*, uintmax_t> files[] = {
        {"passport.jpg", 245760}, {"visa.png", 1000000}, {"work_permit.jpg", 1234567}};
    // The dialog needs files of a given size, not real pictures. The inner block closes the stream
    // before the resize, so that its buffered byte is written first. 245760 bytes, for instance,
    // are 240 KB.
    for (const auto& [name, bytes] : files) {
        { std::ofstream(folder / name, std::ios::binary) << "x"; }
        fs::resize_file(folder / name, bytes);
        Env.UI().QueueText((folder / name).string());
    }
    Modal.Answer = [&](QDialog& dialog) {
        auto& d = static_cast<TfrmAddRyPzxx&>(dialog);
        d.show();
        // One click for each queued path, in the order of the files.
        for (size_t i = 0; i < std::size(files); ++i) d.btnAddClick();
        Save(d, "payeeview_certificate_upload.png");
        return 0;
    };
    ShowAddRyPzxx(images.Get(), person.Get());
    // A passport page drawn as a picture.
    QImage picture(420, 280, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so the background is filled before anything is
    // drawn.
    picture.fill(QColor(236, 242, 248));
    {
        QPainter p(&picture);
        p.setPen(QColor(32, 132, 183));
        p.drawRect(10, 10, 399, 259);
        p.drawText(QRect(10, 10, 400, 260), Qt::AlignCenter, QStringLiteral("护照 PASSPORT\nJohn Smith"));
    }
    const fs::path file = folder / "preview.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    Modal.Answer = [&](QDialog& d) {
        d.show();
        Save(d, "payeeview_certificate_preview.png");
        return 0;
    };
    ShowPzxxPreview(QString::fromStdString(file.string()));
}

TEST_F(ScreensTest, ClerkTransferConfirmation) {
    Modal.Answer = [&](QDialog& d) {
        d.show();
        Save(d, "payeeview_transfer_confirm.png");
        return 0;
    };
    // The answer's 0 counts as a refusal, hence the expected false. The script notes a dialog's
    // object name before it calls the answer, so the last entry names the dialog just closed.
    EXPECT_FALSE(ConfirmClerkTrans(nullptr));
    EXPECT_EQ(Modal.Shown.back(), "frm_ClerkTransConfirm");
}

// The result window of a submission's feedback with its two buttons.
TEST_F(ScreensTest, SubmissionResultWindow) {
    const auto& persons = testsupport::TViewFixture::Persons();
    QString text;
    // At most three persons, fewer if the fixture has fewer, each on a line of its own.
    for (size_t i = 0; i < 3 && i < persons.size(); ++i)
        text += QString::fromStdString("姓名：" + persons[i].Name + " 证照类型： 居民身份证 证照号码： " +
                                       persons[i].Id +
                                       " 登记失败：身份证件号码与姓名不一致，请核实后重新报送。\r\n");
    viewlib::TResultWindow window(QStringLiteral("人员信息反馈结果"), text,
                                  QStringLiteral("保存;关闭"));
    window.show();
    // The semicolon in the caption text separates the buttons, so two captions must give two
    // buttons. This window is shown directly and does not pass through the modal script.
    ASSERT_EQ(window.Buttons().size(), 2u);
    Save(window, "payeeview_submission_result.png");
}

}  // namespace
}  // namespace payeeview
