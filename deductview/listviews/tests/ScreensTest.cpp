// Renders the six deduction list views and the error list into <build>/screens/deductview_*.png
// over the shared view fixture (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include <QMessageBox>
#include <QPushButton>

#include "DeductViewEnv.h"
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"
#include "host/shell/HostProgressView.h"
#include "host/shell/HostUIService.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/controls/ResultWindow.h"
#include "viewlib/controls/ViewHelpers.h"

namespace deductview {
namespace {

// Turns live widgets into PNG pictures in the build's screens folder. Save lets pending events
// run, grabs the widget and writes the file, and the constructor makes the folder first. One test
// opens a list view per kind and catches the error list through the dialog hook while the view
// loads. The other puts up the action windows one by one and answers a modal question from a
// timer, since the call that asks it does not return until it is answered.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() { std::filesystem::create_directories(Dir()); }
    static std::filesystem::path Dir() { return buildpaths::BuildPath("screens"); }
    void Save(QWidget& w, const std::string& name) {
        QApplication::processEvents();
        const QString file = QString::fromStdString((Dir() / name).string());
        EXPECT_TRUE(w.grab().save(file)) << name;
    }
    testenv::TDeductViewEnv Env;
};

TEST_F(ScreensTest, ListViewsAndErrorList) {
    // Runs inside Env.Show, in place of a user at the modal dialog. The file name is fixed, so a
    // later kind's error list overwrites an earlier one's.
    Env.Dialogs.OnShow = [&](QDialog& dialog) {
        dialog.show();
        Save(dialog, "deductview_error_list.png");
        dialog.hide();
    };
    // Indexed by the numeric value of Kind, not by the position in KindTable, so the order must
    // follow the enum: value 2 gives deductview_znjy.png.
    const char* files[] = {"jxjy", "zfzj", "znjy", "dbyl", "zfdk", "sylr"};
    for (const TZXFJKCKindInfo& info : KindTable()) {
        SCOPED_TRACE(info.ClassName);
        TFrm_ZXFJKCList* view = Env.Show(info.Kind);
        ASSERT_NE(view, nullptr);
        view->resize(1280, 1100);
        QApplication::processEvents();
        EXPECT_EQ(view->Grid()->Model().rowCount(), 19);
        Save(*view, std::string("deductview_") + files[static_cast<int>(info.Kind)] + ".png");
        delete view;
    }
    EXPECT_FALSE(Env.Dialogs.Shown.empty());
}

// The windows of the actions under the host's own UI service: the report check's result, the
// download question (answered "否") and the export's progress.
TEST_F(ScreensTest, ActionWindows) {
    viewlib::TResultWindow result(
        QStringLiteral("结果"),
        QStringLiteral("姓名：张三 证照号码：110101198501010011 校验不通过：子女姓名不能为空。\n"
                       "姓名：李四 证照号码：110101198501010038 校验不通过：学历（学位）继续教育"
                       "入学时间不能为空。"),
        QStringLiteral("保存;关闭"));
    result.resize(620, 360);
    Save(result, "deductview_report_check_result.png");
    result.hide();

    std::vector<std::string> boxes;
    auto ui = rtl::MakeRef<host::THostUIService>([&](const std::string& t) { boxes.push_back(t); });
    bool asked = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before Save, which processes events: another tick there would take the same box
        // again.
        answer.stop();
        asked = true;
        Save(*box, "deductview_download_question.png");
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("否")) QTest::mouseClick(b, Qt::LeftButton);
    });
    answer.start();
    viewlib::TDownloadHintEnv hint{[] { return 2; }, [] { return 0; },
                                   [&](const QString& t) { boxes.push_back(t.toStdString()); },
                                   [&](const QString& q) {
                                       // Blocks in the box's own event loop, where the timer above
                                       // still fires.
                                       return ui->Confirm(q.toStdString(), "") == svclib::mrYes;
                                   }};
    EXPECT_FALSE(viewlib::ShowXiaZZXFJKCHint(hint));
    // Without this, a false result could also mean that the question never came up.
    EXPECT_TRUE(asked);

    auto progress = ui->GetProgressView();
    progress->Start("正在检查数据，请稍后...", 100, "进度");
    progress->SetPosition(40);
    auto* view = dynamic_cast<host::THostProgressView*>(progress.Get());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window(), nullptr);
    // Grabbed at 40 of 100 and before Finish, so the bar is partly filled.
    Save(*view->Window(), "deductview_export_progress.png");
    progress->Finish();
}

}  // namespace
}  // namespace deductview
