// The continuing-education list view's "导入文件" over a folder of workbooks filled from the
// shipped template, read by the real reader program and processed by the real sheets and
// managers: the summary's counts, the stored records, the hostile files set aside with their
// reasons, and the view reloaded when the run ends; a view closed meanwhile is told nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <thread>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "deductview/listviews/tests/DeductViewEnv.h"
#include "viewlib/controls/PopControl.h"
#include "testing/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/Cell.h"
#include "workbook/TemplateEditor.h"
#include "workbook/Writer.h"

namespace deductview {
namespace {

namespace fs = std::filesystem;
using testsupport::TViewFixture;
using TCells = std::vector<std::pair<std::string, std::string>>;

constexpr size_t JXJYSheetIndex = 3;

class ListImportTest : public ::testing::Test {
protected:
    ListImportTest() {
        ZXFJKCViewManager().Settings().ReaderProgram =
            testsupport::BuildPath(ULV_XLSREADER_PROGRAM);
        Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_JXJYZB");
    }
    ~ListImportTest() override { FreeZXFJKCViewManager(); }

    // The shipped template with the person's front page and the sheets' cells filled.
    void WriteBook(const fs::path& path, const std::string& number,
                   const std::vector<std::pair<size_t, TCells>>& sheets) {
        const auto shipped = testsupport::BuildPath(std::string("install/AppModules/UlvKHD/") +
                                                    DeductionTemplateFile);
        workbook::TemplateEditor editor(shipped);
        auto fill = [&](size_t sheet, const TCells& cells) {
            for (const auto& [cell, text] : cells) {
                const auto ref = workbook::ParseCellRef(cell);
                editor.SetText(sheet, ref->Col, ref->Row, text);
            }
        };
        fill(1, {{"D1", "2019"}, {"D2", "居民身份证"}, {"J2", number}, {"D6", "无"}});
        for (const auto& [sheet, cells] : sheets) fill(sheet, cells);
        editor.SaveAs(path);
    }
    // "导入" dropped down and its first entry "导入文件" clicked, the folder as the user's choice.
    void Import(TFrm_ZXFJKCList& view, const fs::path& folder) {
        Env.Env.UI().QueueText(folder.string());
        QTest::mouseClick(view.btn_Import, Qt::LeftButton);
        QWidget* list = view.btn_Import->PopupList();
        ASSERT_TRUE(list && list->isVisible());
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() / 2, 14));
        QApplication::processEvents();
    }
    // Until the run, its summary and its question are over.
    void WaitRunEnd() {
        QElapsedTimer timer;
        timer.start();
        while (ZXFJKCViewManager().Running() && timer.elapsed() < 300000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(ZXFJKCViewManager().Running());
        QApplication::processEvents();
    }
    int Rows(TFrm_ZXFJKCList& view) { return view.Grid()->Model().rowCount(); }
    int Stored() { return Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB"); }

    testenv::TDeductViewEnv Env;
    winapi::TRemoveGuard Temp{winapi::NewTempFolder("ulvlistimport")};
};

TEST_F(ListImportTest, AFolderWithoutWorkbooksOrNoFolderStartsNothing) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    const fs::path empty = Temp.Path() / "空目录";
    fs::create_directories(empty);
    std::ofstream(empty / "说明.txt") << "no workbook here";
    Import(*view, empty);
    EXPECT_EQ(Env.Messages().back(), "您选择的文件夹下没有Excel文件，请重新选择。");
    const size_t said = Env.Messages().size();
    // Cancelled, and a folder that does not exist: silently nothing.
    Import(*view, "");
    Import(*view, Temp.Path() / "不存在");
    EXPECT_EQ(Env.Messages().size(), said);
    EXPECT_FALSE(ZXFJKCViewManager().Running());
    size_t folderQuestions = 0;
    for (const auto& r : Env.Env.UI().Records())
        if (r.What == svclib::TScriptedUIService::Call::SelectFolder) {
            ++folderQuestions;
            EXPECT_EQ(r.Caption, "选择专项附加扣除信息文件夹");
        }
    EXPECT_EQ(folderQuestions, 3u);
}

TEST_F(ListImportTest, ThirtyWorkbooksImportedThroughTheViewThreeHostileSetAside) {
    const fs::path folder = Temp.Path() / "导入";
    fs::create_directories(folder);
    const auto& persons = TViewFixture::Persons();
    const TCells degree = {{"B4", "2018-09"}, {"C4", "2022-06"}, {"D4", "大学本科"}};
    // A degree for each of the nineteen persons in normal state; eight more front pages alone.
    for (size_t i = 0; i < 19; ++i)
        WriteBook(folder / (persons[i].Name + ".xls"), persons[i].Id, {{JXJYSheetIndex, degree}});
    for (size_t i = 0; i < 8; ++i)
        WriteBook(folder / ("空白" + std::to_string(i) + ".xls"), persons[i].Id, {});
    const std::vector<std::string> hostile = {"乱码.xls", "其他模板.xls", "截断.xls"};
    std::ofstream(folder / hostile[0]) << "not a workbook at all";
    {
        workbook::WorkbookWriter w(folder / hostile[1]);
        w.WriteText(w.AddSheet("工资表"), 0, 0, "姓名");
        w.Close();
    }
    {
        const fs::path whole = Temp.Path() / "whole.xls";
        WriteBook(whole, persons[0].Id, {{JXJYSheetIndex, degree}});
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(folder / hostile[2], std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }

    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Rows(*view), 0);
    Import(*view, folder);
    WaitRunEnd();

    const std::string summary = ZXFJKCViewManager().Summary();
    EXPECT_NE(summary.find("共读取[30]个Excel文件，其中[19]个文件导入成功"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("[3]个文件导入失败"), std::string::npos) << summary;
    // The user sees that summary in the result window titled "导入".
    size_t shown = 0;
    for (const auto& r : Env.Env.UI().Records())
        if (r.What == svclib::TScriptedUIService::Call::ShowResultWindow && r.Text == summary) {
            ++shown;
            EXPECT_EQ(r.Caption, "导入");
        }
    EXPECT_EQ(shown, 1u);
    EXPECT_NE(summary.find("[8]个文件无可导数据"), std::string::npos) << summary;
    for (const auto& h : hostile) {
        const std::string path = (folder / h).string();
        EXPECT_NE(summary.find("[" + path + "]文件导入失败:"), std::string::npos) << h;
        EXPECT_TRUE(fs::exists(folder / "无法导入的文件" / h)) << h;
    }
    EXPECT_EQ(Stored(), 19);
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE NSRID = 'V08' AND "
                            "JYJD = '20'"),
              1);
    // The view was told the run ended and shows the imported records.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 19; }));
    EXPECT_EQ(Rows(*view), 19);
}

TEST_F(ListImportTest, AViewClosedDuringTheRunIsToldNothing) {
    const fs::path folder = Temp.Path() / "单个";
    fs::create_directories(folder);
    const auto& person = TViewFixture::Persons()[2];
    WriteBook(folder / "一个.xls", person.Id,
              {{JXJYSheetIndex, {{"B4", "2018-09"}, {"C4", "2022-06"}, {"D4", "大学本科"}}}});
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    const host::THandle handle = view->Handle();
    Import(*view, folder);
    ASSERT_TRUE(ZXFJKCViewManager().Running());
    delete view;
    EXPECT_EQ(Env.Windows.FindWindow(handle), nullptr);
    WaitRunEnd();
    EXPECT_EQ(Stored(), 1) << "the run goes on without its view";
}

}  // namespace
}  // namespace deductview
