// Renders the six deduction list views and the error list into <build>/screens/deductview_*.png
// over the shared view fixture (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "DeductViewEnv.h"
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"
#include "testing/BuildPaths.h"

namespace deductview {
namespace {

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() { std::filesystem::create_directories(Dir()); }
    static std::filesystem::path Dir() { return testsupport::BuildPath("screens"); }
    void Save(QWidget& w, const std::string& name) {
        QApplication::processEvents();
        const QString file = QString::fromStdString((Dir() / name).string());
        EXPECT_TRUE(w.grab().save(file)) << name;
    }
    testenv::TDeductViewEnv Env;
};

TEST_F(ScreensTest, ListViewsAndErrorList) {
    Env.Dialogs.OnShow = [&](QDialog& dialog) {
        dialog.show();
        Save(dialog, "deductview_error_list.png");
        dialog.hide();
    };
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

}  // namespace
}  // namespace deductview
