// The continuing-education list view's "导入文件" over a folder of workbooks filled from the
// shipped template, read by the real reader program and processed by the real sheets and
// managers: the summary's counts, the stored records, the hostile files set aside with their
// reasons, and the view reloaded when the run ends; a view closed meanwhile is told nothing;
// the persons exported through the view and imported back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <thread>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "deductview/listviews/f_ZXFJKCListActions.h"
#include "deductview/listviews/tests/DeductViewEnv.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/grid/GridFrame.h"
#include "buildpaths/BuildPaths.h"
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
            buildpaths::BuildPath(ULV_XLSREADER_PROGRAM);
        Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_JXJYZB");
    }
    ~ListImportTest() override { FreeZXFJKCViewManager(); }

    // The shipped template with the person's front page and the sheets' cells filled.
    void WriteBook(const fs::path& path, const std::string& number,
                   const std::vector<std::pair<size_t, TCells>>& sheets) {
        const auto shipped = buildpaths::BuildPath(std::string("install/AppModules/UlvKHD/") +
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
    // The stored degrees, but their write stamps.
    std::string Degrees() {
        return Env.Env.Text(
            "SELECT group_concat(T, ';') FROM (SELECT NSRID || '|' || MXXH || '|' || JYJD || '|' || "
            "RXSJ || '|' || BYSJ || '|' || KCYXQQ || '|' || KCYXQZ || '|' || SBZT || '|' || CJLY AS T "
            "FROM Ulv_ZXFJKC_XLJYMXB ORDER BY T)");
    }
    // The entry of a drop-down button, clicked as the user does.
    void Pick(viewlib::TPopControl& button, int entry) {
        QTest::mouseClick(&button, Qt::LeftButton);
        QWidget* list = button.PopupList();
        ASSERT_TRUE(list && list->isVisible());
        QTest::mouseClick(list, Qt::LeftButton, {},
                          QPoint(list->width() / 2, entry * button.ItemHeight + 14));
        QApplication::processEvents();
    }
    // Chooses the rows (by grid position) as a user does: a click, then control-clicks.
    void Choose(TFrm_ZXFJKCList& view, const std::vector<int>& rows) {
        auto& grid = *view.Grid();
        QTreeView& main = *grid.Frame().Main();
        const int column = grid.Columns.IndexOfFieldName(QStringLiteral("XM"));
        bool first = true;
        for (int row : rows) {
            const QModelIndex index = grid.Model().index(row, column);
            main.scrollTo(index);
            QTest::mouseClick(main.viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              main.visualRect(index).center());
            first = false;
        }
    }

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

// The host keeps its pages in a stack and brings an open page back when its navigation entry is
// clicked: a list hidden while the import of another kind's list ran shows the imported rows
// when it comes back, without 查询.
TEST_F(ListImportTest, AListBroughtBackAfterAnotherListsImportShowsTheStoresRows) {
    const fs::path folder = Temp.Path() / "单个";
    fs::create_directories(folder);
    WriteBook(folder / "一个.xls", TViewFixture::Persons()[2].Id,
              {{JXJYSheetIndex, {{"B4", "2018-09"}, {"C4", "2022-06"}, {"D4", "大学本科"}}}});
    QStackedWidget pages;
    pages.resize(1500, 700);
    TFrm_ZXFJKCList* education = Env.Show(TZXFJKCKind::JXJY);
    TFrm_ZXFJKCList* children = Env.Show(TZXFJKCKind::ZNJY);
    ASSERT_TRUE(education && children);
    pages.addWidget(education);
    pages.addWidget(children);
    pages.setCurrentWidget(education);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    Env.WaitLoaded(*education);
    ASSERT_EQ(Rows(*education), 0);

    pages.setCurrentWidget(children);
    Env.WaitLoaded(*children);
    Import(*children, folder);
    WaitRunEnd();
    ASSERT_EQ(Stored(), 1);

    pages.setCurrentWidget(education);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*education) == 1; }));
    EXPECT_EQ(testenv::ColumnTexts(*education->Grid(), "XM"),
              std::vector<std::string>{TViewFixture::Persons()[2].Name});
}

// A workbook with a child and a patient without the amount the patient bears, imported through
// the children's list: the patient's sheet is refused naming that amount, and no leftover trace
// line of the child's share is written.
TEST_F(ListImportTest, ChildImportedThroughItsListAndAPatientWithoutTheBorneAmountRefused) {
    constexpr size_t ZNJYSheetIndex = 2, DBYLSheetIndex = 7;
    const fs::path folder = Temp.Path() / "子女";
    fs::create_directories(folder);
    WriteBook(folder / "一个.xls", TViewFixture::Persons()[2].Id,
              {{ZNJYSheetIndex,
                {{"C3", "小明"}, {"D3", "居民身份证"}, {"E3", "110101201501010019"},
                 {"F3", "2015-01-01"}, {"G3", "中国"}, {"H3", "义务教育"}, {"I3", "2018-09"},
                 {"L3", "中国"}, {"M3", "第一小学"}, {"N3", "100%"}}},
               {DBYLSheetIndex,
                {{"B3", "李梅"}, {"C3", "配偶"}, {"D3", "居民身份证"},
                 {"E3", "110101198601010027"}, {"F3", "中国"}, {"H3", "50000"}}}});
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_ZNJYZB");
    TFrm_ZXFJKCList* children = Env.Show(TZXFJKCKind::ZNJY);
    ASSERT_NE(children, nullptr);
    Import(*children, folder);
    WaitRunEnd();
    const std::string summary = ZXFJKCViewManager().Summary();
    EXPECT_NE(summary.find("【明细行1】的【个人负担金额】未填写，请检查"), std::string::npos)
        << summary;
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE ZNXM = '小明'"), 0)
        << "a workbook with a refused sheet is not imported";
    EXPECT_FALSE(Env.Env.Logged("11111111111"));
}

// "导出" through the view: "全部人员" writes a workbook for every person with a record into the
// dated folder, "选中人员" one for each chosen row; the folder of all imported back through the
// view's "导入文件" gives the same records and no new rows.
TEST_F(ListImportTest, PersonsExportedThroughTheViewImportBackIntoTheSameRecords) {
    const fs::path folder = Temp.Path() / "导入";
    fs::create_directories(folder);
    const auto& persons = TViewFixture::Persons();
    for (size_t i = 0; i < 4; ++i)
        WriteBook(folder / (persons[i].Name + ".xls"), persons[i].Id,
                  {{JXJYSheetIndex,
                    {{"B4", "2018-09"}, {"C4", "2022-06"}, {"D4", "大学本科"}}}});
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    Import(*view, folder);
    WaitRunEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 4; }));
    const std::string stored = Degrees();
    ASSERT_EQ(Stored(), 4);

    // The client's template where the export takes it from.
    const fs::path own = ZXFJKCActionEnv().TemplateFile();
    fs::create_directories(own.parent_path());
    fs::copy_file(buildpaths::BuildPath(std::string("install/AppModules/UlvKHD/") +
                                         DeductionTemplateFile),
                  own, fs::copy_options::overwrite_existing);

    // The results the view shows, by title and text.
    std::vector<std::string> results;
    const TZXFJKCActionEnv saved = ZXFJKCActionEnv();
    struct TRestore {
        const TZXFJKCActionEnv& Saved;
        ~TRestore() { ZXFJKCActionEnv() = Saved; }
    } restore{saved};
    ZXFJKCActionEnv().ShowResultInfo = [&](const QString& title, framework::IErrorInfo* error,
                                           const QString&) {
        results.push_back(title.toStdString() + " " + (error ? error->GetErrorMsg() : ""));
    };

    // "全部人员" and "选中人员" (two rows chosen), each into a folder of its own.
    const fs::path all = Temp.Path() / "全部", chosen = Temp.Path() / "选中";
    fs::create_directories(all);
    fs::create_directories(chosen);
    Env.Env.UI().QueueText(all.string());
    Pick(*view->btn_Exp, 1);
    Choose(*view, {0, 2});
    Env.Env.UI().QueueText(chosen.string());
    Pick(*view->btn_Exp, 0);
    const std::vector<std::string> expectedResults = {
        "专项附加扣除_继续教育支出管理导出成功 导出完成，共导出4个人员的专项附加扣除信息。",
        "专项附加扣除_继续教育支出管理导出成功 导出完成，共导出2个人员的专项附加扣除信息。"};
    EXPECT_EQ(results, expectedResults);
    auto filesIn = [](const fs::path& parent) {
        std::vector<fs::path> files;
        for (const auto& dated : fs::directory_iterator(parent))
            for (const auto& file : fs::directory_iterator(dated.path())) {
                EXPECT_EQ(fs::status(file.path()).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write);
                files.push_back(file.path());
            }
        return files;
    };
    EXPECT_EQ(filesIn(chosen).size(), 2u);
    const auto files = filesIn(all);
    ASSERT_EQ(files.size(), 4u);

    Import(*view, files.front().parent_path());
    WaitRunEnd();
    const std::string summary = ZXFJKCViewManager().Summary();
    EXPECT_NE(summary.find("共读取[4]个Excel文件，其中[4]个文件导入成功"), std::string::npos)
        << summary;
    EXPECT_EQ(Stored(), 4);
    EXPECT_EQ(Degrees(), stored);
    EXPECT_EQ(Rows(*view), 4);
}

}  // namespace
}  // namespace deductview
