// The import's windows under the host's own UI service, driven as a user does: the progress
// view moves and its "取消" button stops the run; the summary window shows and closes by "确定";
// the repair question is answered "否". Each is saved for scripts/screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "host/shell/HostProgressView.h"
#include "host/shell/HostUIService.h"
#include "host/window/HostWindows.h"
#include "buildpaths/BuildPaths.h"
#include "testing/Screenshot.h"
#include "winapi/TempDir.h"

using namespace deductview;
namespace fs = std::filesystem;

namespace {

// Compares the whole label and returns null when no button has it. The callers click the result
// directly, so the labels they pass must match the window's exactly.
QPushButton* ButtonOf(QWidget* window, const QString& text) {
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs the import with real windows. A modal window holds up the code that opened it, so the
// fixture answers from a timer, which keeps firing inside the window's own event loop.
class ImportScreensTest : public ::testing::Test {
protected:
    ImportScreensTest() {
        TZXFJKCImportSettings settings;
        settings.ReaderProgram = buildpaths::BuildPath(ULV_XLSREADER_STANDIN);
        // Long enough that the hanging reader is still being waited for when the progress view is
        // captured and its cancel button pressed; with a short limit the run could end by itself.
        settings.IdleTimeout = std::chrono::seconds(30);
        settings.ListenInterval = std::chrono::milliseconds(20);
        settings.UI = UI;
        settings.Windows = &Windows;
        Manager = std::make_unique<TZXFJKC_View_Manager>(settings);
        Manager->SetProcessWorkbook([](const xlsreader::TMyExcel& book, IZXFJKCImportRun& run) {
            auto& o = run.Outcomes();
            // Chosen by a word in the path, the partial case first. Neither folder name made by
            // Books holds one of these words.
            if (book.FileName.find("部分") != std::string::npos) {
                ++o.PartialCount;
                o.PartialList += (o.PartialList.empty() ? "" : "\r\n") + std::string("[") +
                                 book.FileName + "]文件部分导入成功:【住房租金】第3行：出租方名称不能为空。";
            } else if (book.FileName.find("空表") != std::string::npos) {
                ++o.NoDataCount;
                o.NoDataList += "[" + book.FileName + "]文件无法导入:没有可导入的数据";
            } else {
                ++o.SuccessCount;
            }
            return true;
        });
        // Each modal window, as it comes up, goes to the handler of its title.
        FModal.setInterval(50);
        QObject::connect(&FModal, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Forgotten once no modal window is up, so a later window that happens to get the same
            // address is handled as a new one.
            if (!modal) FHandled = nullptr;
            if (!modal || modal == FHandled) return;
            // Set before the handler runs, because a click or a screenshot can process events and
            // let the timer fire again for the same window.
            FHandled = modal;
            // Recorded even when no handler exists, so a test can also prove which windows did not
            // come.
            Titles.push_back(modal->windowTitle().toStdString());
            const auto found = Handlers.find(modal->windowTitle().toStdString());
            if (found != Handlers.end()) found->second(modal);
        });
        FModal.start();
    }

    std::vector<std::string> Books(const std::vector<std::string>& names) {
        const fs::path folder = Guard.Path() / "专项附加扣除" / "一月";
        fs::create_directories(folder);
        std::vector<std::string> paths;
        for (const auto& n : names) {
            std::ofstream(folder / n) << n;
            paths.push_back((folder / n).string());
        }
        return paths;
    }

    template <typename F>
    bool Until(F done) {
        // The same polling as a user's idle time: events are processed in short rounds until the
        // condition holds, and after 120 seconds the false return fails the test.
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 120000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    winapi::TRemoveGuard Guard{winapi::NewTempFolder("ulvimport")};
    std::vector<std::string> Boxes;
    rtl::Ref<host::THostUIService> UI =
        rtl::MakeRef<host::THostUIService>([this](const std::string& t) { Boxes.push_back(t); });
    host::THostWindows Windows;
    std::unique_ptr<TZXFJKC_View_Manager> Manager;
    // Keyed by window title. Windows that share a title share a handler, which then has to tell
    // them apart itself.
    std::map<std::string, std::function<void(QWidget*)>> Handlers;
    QTimer FModal;
    QWidget* FHandled = nullptr;
    std::vector<std::string> Titles;
};

}  // namespace

TEST_F(ImportScreensTest, TheProgressViewMovesAndItsCancelButtonStopsTheRun) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("员工" + std::to_string(i) + "的扣除信息.xlsx");
    // Twelve workbooks move the bar, and the thirteenth keeps the run alive so that there is still
    // something to cancel.
    names.push_back("hang.xlsx");
    const auto paths = Books(names);
    Handlers["导入"] = [&](QWidget* w) {
        testsupport::SaveScreenshot(*w, "deductview_import_summary_cancelled.png");
        QTest::mouseClick(ButtonOf(w, QStringLiteral("确定")), Qt::LeftButton);
    };
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, host::NoWindow));
    // The concrete host view is needed because the test works on its real window, bar and button.
    auto* progress = dynamic_cast<host::THostProgressView*>(UI->GetProgressView().Get());
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->Window(), nullptr);
    EXPECT_TRUE(progress->Window()->isVisible());
    EXPECT_EQ(progress->Window()->windowTitle(), QStringLiteral("进度"));
    auto* bar = progress->Window()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    const int start = bar->value();
    // Waits for at least three steps beyond the value at the start, so the capture shows a bar
    // that has moved.
    ASSERT_TRUE(Until([&] { return bar->value() > start + 2; }));
    testsupport::SaveScreenshot(*progress->Window(), "deductview_import_progress.png");

    QTest::mouseClick(ButtonOf(progress->Window(), QStringLiteral("取消")), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !Manager->Running(); }));
    EXPECT_FALSE(progress->Window()->isVisible());
    EXPECT_NE(Manager->Summary().find("用户终止操作"), std::string::npos);
    // The progress window is modal while it shows; besides it only the summary came.
    std::erase(Titles, "进度");
    // The repair question would carry the title "导入" too, so a single entry proves that only the
    // summary appeared.
    EXPECT_EQ(Titles, std::vector<std::string>{"导入"}) << "no repair question";
}

TEST_F(ImportScreensTest, TheSummaryShowsEveryListAndTheRepairQuestionFollows) {
    // Two workbooks are imported, one is partial, one has no data and two fail, which is why the
    // question below is expected for 2 files.
    const auto paths = Books({"张三.xlsx", "李四部分.xlsx", "王五空表.xlsx", "赵六fail.xlsx",
                              "钱七fail.xls", "孙八.xlsx"});
    bool summaryShown = false, asked = false;
    // The question carries the caption of the import too; after the summary it is the next one.
    Handlers["导入"] = [&, first = true](QWidget* w) mutable {
        // The flag lives in the closure kept in Handlers, and the timer calls that stored closure
        // itself, so the change is still there for the second window.
        if (first) {
            first = false;
            summaryShown = true;
            testsupport::SaveScreenshot(*w, "deductview_import_summary.png");
            QTest::mouseClick(ButtonOf(w, QStringLiteral("确定")), Qt::LeftButton);
            return;
        }
        asked = true;
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), RepairQuestion(2));
        testsupport::SaveScreenshot(*w, "deductview_import_repair_question.png");
        // The answer that must leave repair mode off and let the run end without a second one.
        QTest::mouseClick(ButtonOf(w, QStringLiteral("否")), Qt::LeftButton);
    };
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, host::NoWindow));
    ASSERT_TRUE(Until([&] { return !Manager->Running(); }));
    // Checks inside a handler run only if its window appears, so these flags prove that both
    // windows did.
    EXPECT_TRUE(summaryShown);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(Manager->RepairMode()) << "answered no";
}
