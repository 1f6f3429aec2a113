// Renders the report fill view (normal, declared, search open) and its dialogs into
// <build>/screens/withholdview_reportfill_*.png over the shared view fixture.
#include <QApplication>
#include <QTreeWidget>
#include <filesystem>

#include "testing/BuildPaths.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdview/reportfill/f_FrmColumnSet.h"
#include "withholdview/reportfill/f_FrmEditCol.h"
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"
#include "withholdview/reportfill/tests/ReportFillTestEnv.h"

namespace withholdview {
namespace {

using testing::TReportFillEnv;

void Save(QWidget& w, const char* name) {
    const auto dir = testsupport::BuildPath("screens");
    std::filesystem::create_directories(dir);
    w.show();
    QApplication::processEvents();
    const QString file = QString::fromStdString((dir / name).string());
    EXPECT_TRUE(w.grab().save(file)) << name;
}

TEST(ReportFillScreens, ViewStates) {
    {
        TReportFillEnv env;
        // Two rows whose persons are gone, for the error list.
        env.Data.Env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES "
            "(7, 'X01', '201903', '0101', '2019-03-01', '2019-03-31', 8800.5), "
            "(7, 'X02', '201903', '0101', '2019-03-01', '2019-03-31', 12345.67)");
        env.Dialogs.Handler = [](QDialog& d) {
            if (auto* list = dynamic_cast<Tfrm_ErrorTaxItemList*>(&d))
                Save(*list, "withholdview_reportfill_error_list.png");
            return int(QDialog::Rejected);
        };
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        Save(*view, "withholdview_reportfill.png");
        view->btnFindClick();
        Save(*view, "withholdview_reportfill_search.png");
        view->Grid()->SelectRows({0, 2, 3});
        TFrm_EditCol edit(*view->Grid(), true);
        edit.CBoxCol->setCurrentIndex(edit.CBoxCol->findText(QStringLiteral("*本期收入")));
        edit.CBoxColSelect();
        Save(edit, "withholdview_reportfill_batch_modify.png");
        // The column set as the person view opens it, with its sum column.
        Tfrm_ColumnSet columns;
        env.Dialogs.Handler = [&](QDialog& d) {
            auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
            dialog.VSTColumnSet->setCurrentItem(dialog.VSTColumnSet->topLevelItem(2));
            Save(dialog, "withholdview_reportfill_column_set.png");
            return int(QDialog::Rejected);
        };
        columns.Execute(view->ColumnInfos.Get(), view->windowTitle().toStdString(), true,
                        view->ColumnInfos.Get());
    }
    {
        TReportFillEnv env;
        auto info = rtl::MakeRef<withholdcore::TYKYJDeclareInfo>();
        info->SetSBBZ(2);
        env.Declare->Info = rtl::Query<withholdcore::IUlv_DeclareInfo>(info);
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        Save(*view, "withholdview_reportfill_declared.png");
    }
    Tfrm_YKYJSelect range;
    range.rbfw2->setChecked(true);
    Save(range, "withholdview_reportfill_prefill_range.png");
}

}  // namespace
}  // namespace withholdview
