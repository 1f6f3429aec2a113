// Renders the report fill view (normal, declared, search open) and its dialogs into
// <build>/screens/withholdview_reportfill_*.png over the shared view fixture.
#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "viewlib/import/f_FrmShowExcelContent.h"
#include "viewlib/views/f_FrmColumnSet.h"
#include "withholdview/reportfill/f_FrmEditCol.h"
#include "withholdview/reportfill/f_FrmYJYKReportEdit.h"
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"
#include "withholdview/reportfill/tests/ReportFillTestEnv.h"

namespace withholdview {
namespace {

using testing::TReportFillEnv;

// Opens the view, its dialogs and the row editor in chosen states and saves a picture of each; the
// pictures are not compared with anything, so the tests fail only when a window cannot be built, a
// step is refused or a file cannot be saved. SaveShot shows the widget, lets pending events run so
// that it is laid out and painted, then grabs it; a later shot of the same name replaces the
// earlier one. Modal dialogs reach the environment's Handler instead of waiting for a user, so a
// handler has to be in place before the call that raises its dialog.
void SaveShot(QWidget& w, const char* name) {
    const auto dir = buildpaths::BuildPath("screens");
    std::filesystem::create_directories(dir);
    w.show();
    QApplication::processEvents();
    const QString file = QString::fromStdString((dir / name).string());
    EXPECT_TRUE(w.grab().save(file)) << name;
}

TEST(ReportFillScreens, ViewStates) {
    {
        // Each state has its own block so that one environment is gone before the next is built.
        // The environment's dialog runner registers itself globally and clears that registration
        // when destroyed, so overlapping environments would leave the newer one without a runner.
        TReportFillEnv env;
        // Two rows whose persons are gone, for the error list.
        env.Data.Env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES "
            "(7, 'X01', '201903', '0101', '2019-03-01', '2019-03-31', 8800.5), "
            "(7, 'X02', '201903', '0101', '2019-03-01', '2019-03-31', 12345.67)");
        // Set before Open, because Open already runs the view's start-up; a dialog raised there
        // without a handler would be refused without a picture.
        env.Dialogs.Handler = [](QDialog& d) {
            if (auto* list = dynamic_cast<Tfrm_ErrorTaxItemList*>(&d))
                SaveShot(*list, "withholdview_reportfill_error_list.png");
            return int(QDialog::Rejected);
        };
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        SaveShot(*view, "withholdview_reportfill.png");
        view->btnFindClick();
        SaveShot(*view, "withholdview_reportfill_search.png");
        // The selection is made before the batch dialog is built over the same grid; rows 0, 2 and
        // 3 leave a gap.
        view->Grid()->SelectRows({0, 2, 3});
        TFrm_EditCol edit(*view->Grid(), true);
        edit.CBoxCol->setCurrentIndex(edit.CBoxCol->findText(QStringLiteral("*本期收入")));
        // Setting the index in code is not a user's choice, for which Qt sends its activated
        // signal, so the selection handler is called directly to fit the inputs to the column.
        edit.CBoxColSelect();
        SaveShot(edit, "withholdview_reportfill_batch_modify.png");
        // The column set as the person view opens it, with its sum column.
        Tfrm_ColumnSet columns;
        // Replaces the error list's handler. The cast is to a reference, so any other dialog
        // arriving here throws instead of being saved under the wrong name.
        env.Dialogs.Handler = [&](QDialog& d) {
            auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
            dialog.VSTColumnSet->setCurrentItem(dialog.VSTColumnSet->topLevelItem(2));
            SaveShot(dialog, "withholdview_reportfill_column_set.png");
            return int(QDialog::Rejected);
        };
        columns.Execute(view->ColumnInfos.Get(), view->windowTitle().toStdString(), true,
                        view->ColumnInfos.Get());
    }
    {
        TReportFillEnv env;
        auto info = rtl::MakeRef<withholdcore::TYKYJDeclareInfo>();
        info->SetSBBZ(2);
        // The declaration info must be in place before Open, so that the view's start-up already
        // finds status 2.
        env.Declare->Info = rtl::Query<withholdcore::IUlv_DeclareInfo>(info);
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        SaveShot(*view, "withholdview_reportfill_declared.png");
    }
    {
        // The special deductions scrolled into view, with the amounts the wage editor's
        // screenshot shows, so that both show them under the same captions.
        TReportFillEnv env;
        // There is no WHERE, so every wage row carries these amounts and it does not matter which
        // one lands in row 0. The last value is the sum of the other four: 987.65 + 246.91 + 61.73
        // + 1234.57 = 2530.86; change them together.
        env.Data.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET JBYLAOBXF = 987.65, JBYLBXF = 246.91, "
                          "SYBXF = 61.73, ZFGJJ = 1234.57, BQZXKCHJ = 2530.86");
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        view->show();
        QApplication::processEvents();
        QTreeView* tree = view->Grid()->Frame().Main();
        const int pension = view->Grid()->Columns.IndexOfFieldName(QStringLiteral("BQZXKC.JBYLAOBXF"));
        // A missing column gives a negative index, which must not reach the scrolling below.
        ASSERT_GE(pension, 0);
        tree->scrollTo(tree->model()->index(0, pension), QAbstractItemView::PositionAtCenter);
        // The column's position is relative to the visible area, so adding the current scroll
        // value gives its place in the whole content; subtracting 200 leaves it 200 pixels from
        // the left edge. With position 500 and scroll value 900 the new value is 1200. The scroll
        // bar limits the value to its own range, so near the right end the column may stand
        // further right.
        tree->horizontalScrollBar()->setValue(tree->columnViewportPosition(pension) +
                                              tree->horizontalScrollBar()->value() - 200);
        SaveShot(*view, "withholdview_reportfill_deductions.png");
    }
    // This dialog is built after the last environment has been destroyed, so it must not depend on
    // the managers or a view.
    Tfrm_YKYJSelect range;
    range.rbfw2->setChecked(true);
    SaveShot(range, "withholdview_reportfill_prefill_range.png");
}

// The row editor of each item in add, edit and view mode; the wage editor also with balloons.
// The workbook import as the view runs it: the options dialog, the mapping dialog and the result
// window over the view, failures first, then the correct rows.
TEST(ReportFillScreens, WorkbookImport) {
    TReportFillEnv env;
    const auto& persons = testsupport::TViewFixture::Persons();
    // The rows are deleted before Open, so the view starts without them and the import does not
    // meet existing wage rows of these persons.
    testing::DropWageRows(env, {persons[3].NSRID, persons[4].NSRID, persons[5].NSRID});
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // Needs the opened view, since its constructor reads the template's name from the view's
    // manager to build the workbook header.
    testing::TWorkbookImport book(env, *view);
    // Called for each dialog once it is visible and before it is answered. Whatever is not the
    // options dialog is taken for the mapping dialog, just as the answering code does.
    book.Shown = [](QDialog& d) {
        SaveShot(d, dynamic_cast<import::TFrm_ImportConfig*>(&d)
                        ? "withholdview_reportfill_import_options.png"
                        : "withholdview_reportfill_import_mapping.png");
    };
    // Two readable amounts and one in words, "九千", give the result window both correct rows and a
    // failure to show.
    book.Import(*view, {{persons[3], "8650.35"}, {persons[4], "12000.08"}, {persons[5], "九千"}});
    ASSERT_NE(view->ExcelContentView(), nullptr);
    SaveShot(*view, "withholdview_reportfill_import_failures.png");
    view->ExcelContentView()->pnlSucc1Click();
    SaveShot(*view, "withholdview_reportfill_import_successes.png");
}

TEST(ReportFillScreens, RowEditor) {
    // Six items in three modes give eighteen pictures, plus one with balloons. Tag goes into the
    // file name and Code into NewTaxItem.
    const struct {
        const char* SDXM;
        const char* Tag;
        const char* Code;
    } items[] = {{"0101", "gzxj", "0101"},   {"0401", "lwbc", "0401"}, {"0500", "gcsd", "0500"},
                 {"0600", "txqsyf", "0600"}, {"0103", "qnj", "0103"},  {"0110", "njlq", "0110"}};
    TReportFillEnv env;
    env.Data.Env.Platform().CurrentXZQHDM = "310101";
    for (const auto& item : items) {
        TFrm_YKYJView_ReportFill* view = env.Open(item.SDXM);
        ASSERT_NE(view, nullptr);
        auto* manager = view->Manager();
        // Items other than wages offer only the persons their rules admit; the fixture's
        // employees then come from the person manager.
        auto persons = manager->GetNsrItems();
        if (persons->GetCount() == 0) persons = payeecore::TaxNsrManager()->GetAllNsrItems();
        // Person 3 is used below, so at least four are required.
        ASSERT_GT(persons->GetCount(), 3);
        rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> row;
        ASSERT_EQ(manager->NewTaxItem(row, item.Code), 0);
        row->SetNsrItem(persons->GetNsrItem(3));
        row->SetSDYF("201903");
        // All six items get the same list of texts. The four BQZXKC amounts equal those of the
        // deductions picture above and have to be changed along with them; their total is not set
        // here.
        for (const auto& [prop, text] :
             std::vector<std::pair<std::string, std::string>>{{"SRE", "12345.67"},
                                                              {"MSSD", "120.50"},
                                                              {"BQZXKC.JBYLAOBXF", "987.65"},
                                                              {"BQZXKC.JBYLBXF", "246.91"},
                                                              {"BQZXKC.SYBXF", "61.73"},
                                                              {"BQZXKC.ZFGJJ", "1234.57"},
                                                              {"BQQTKC.SYJKBX", "200.00"},
                                                              {"BQQTKC.QT", "35.20"},
                                                              {"JMSE", "10.00"},
                                                              {"YWSJFE", "3000.00"},
                                                              {"QBJFE", "6000.00"},
                                                              {"BZ", "三月"}})
            manager->SetTextByPropName(row.Get(), prop, text);
        // Recalculates once all inputs are in, so that the edit and view forms open on a row with
        // its derived amounts up to date.
        row->Calc("");
        for (const int mode : {reportedit::ModeAdd, reportedit::ModeEdit, reportedit::ModeView}) {
            // Add mode gets no row and starts blank; edit and view modes are both given the filled
            // one.
            TFrm_YJYKReportEdit form(manager, mode == reportedit::ModeAdd ? nullptr : row.Get(),
                                     mode, nullptr, nullptr);
            ASSERT_TRUE(form.InitObj());
            ASSERT_TRUE(form.InitForm());
            const char* suffix = mode == reportedit::ModeAdd    ? "add"
                                 : mode == reportedit::ModeEdit ? "edit"
                                                                : "view";
            const std::string name =
                std::string("withholdview_row_editor_") + item.Tag + "_" + suffix + ".png";
            SaveShot(form, name.c_str());
            // Comes after the plain edit picture, so the balloons do not appear in it.
            if (mode == reportedit::ModeEdit && std::string(item.Tag) == "gzxj") {
                // The messages are a JSON array naming a property, a text and a type for each.
                // They are only stored here; DoSetVerifyInfos then brings them onto the form, so
                // it has to run before the second shot.
                form.EditCopy()->SetErrorMsg(
                    R"([{"PropName":"SRE","ErrorMsg":"本期收入不能小于免税收入与专项扣除之和","Type":"Error"},)"
                    R"({"PropName":"BQZXKC.ZFGJJ","ErrorMsg":"住房公积金超过可扣除上限","Type":"Error"}])");
                form.DoSetVerifyInfos();
                SaveShot(form, "withholdview_row_editor_gzxj_balloons.png");
            }
        }
    }
}

}  // namespace
}  // namespace withholdview
