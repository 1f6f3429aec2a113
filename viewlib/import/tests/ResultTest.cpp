// The result grids and the result window over income rows of the wage manager and person rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <string>

#include "buildpaths/BuildPaths.h"

#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_ItemsImpl.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "viewlib/controls/WindowPlace.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "viewlib/import/f_FrmShowExcelContent.h"
#include "viewlib/import/tests/ImportTestEnv.h"

namespace withholdview::import {
namespace {

// Drives the window that shows the rows of an import, split into correct and faulty ones, and the
// grid managers that supply its cells. The fixture makes rows with the workbook's cells as JSON,
// puts one manager over each list and gives the window three callbacks, for export, re-check and
// submit, which write what they received into the fixture. A test sets FaultText before it calls
// Window, since the text is built into the rows, and may change SubmitResult before a click. Each
// window is local to its test and so goes before the fixture its callbacks point to.
class ResultTest : public ::testing::Test {
protected:
    ResultTest() { EXPECT_EQ(Wage->Init(), 0); }

    // The descriptions of name, id and income.
    rtl::Ref<framework::IColumnInfos> Infos() {
        // The order of these properties fixes the grid columns used throughout: column 0 is "序号",
        // then 1 is the name, 2 the id and 3 the income.
        auto all = Wage->GetColumnInfos();
        rtl::Ref<framework::IColumnInfos> infos = rtl::MakeRef<framework::TColumnInfos>();
        for (const char* prop : {"XM", "ZZHM", "SRE"})
            infos->Add(all->GetItem(all->IndexOfPropName(prop)));
        return infos;
    }
    // `count` income rows; those from `faultyFrom` on carry an error on the income.
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItems> Rows(int count, bool faulty = false) {
        auto list = Wage->NewTaxItems();
        for (int i = 0; i < count; ++i) {
            rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> row;
            EXPECT_EQ(Wage->NewTaxItem(row, "0101"), 0);
            // The row ids start at 2, so the row at index i is named 张伟 followed by i + 2. The
            // first row of the third page has index 2000 and shows 张伟2002.
            const std::string n = std::to_string(i + 2);
            row->SetExcelContent(R"([{"RowId":)" + n + R"(,"ColId":0,"Value":"张伟)" + n +
                                 R"("},{"RowId":)" + n +
                                 R"(,"ColId":1,"Value":"110101198501010011"},{"RowId":)" + n +
                                 R"(,"ColId":2,"Value":"8500.25"}])");
            // The flag holds for the whole list: each row gets the error, or none does. The error
            // points at column 2 of the workbook, the income. FaultText goes into the JSON as it
            // is, so it must not contain quotes or backslashes.
            if (faulty)
                row->SetErrorMsg(R"([{"PropName":"SRE","RowId":)" + n +
                                 R"(,"ColId":2,"Value":"abc","ErrorMsg":")" + FaultText + R"("}])");
            list->Add(row);
        }
        return list;
    }
    // The manager comes back through the reference argument. It stays null for a list of an
    // unsupported kind, as the last test checks.
    rtl::Ref<IBaseVSTMgr> Manager(framework::IItems* rows) {
        rtl::Ref<IBaseVSTMgr> mgr;
        TBaseVSTMgrClass::CreateBaseVSTMgr(rows, Infos().Get(), mgr);
        return mgr;
    }
    std::unique_ptr<TfrmYKYJShowExcelContent> Window(int good, int bad) {
        auto window = std::make_unique<TfrmYKYJShowExcelContent>();
        window->resize(1000, 600);
        // Both managers are kept in the fixture too, so a test can reach the page data and the
        // rows behind the window.
        Success = Manager(Rows(good).Get());
        Failure = Manager(Rows(bad, true).Get());
        window->ShowForm("import.xlsx", Success, Failure, &Records,
                         [this](framework::IItems* items, framework::IColumnInfos*, int&) {
                             Exported = items->GetCount();
                         },
                         [this](const std::string& file, framework::IItems* good,
                                framework::IItems* bad, TExcelColumnInfoRecs&, int& result) {
                             ReChecked = file;
                             // The corrected file: every faulty row now passes.
                             while (bad->GetCount() > 0) {
                                 // The first row is taken each time, so deleting does not shift
                                 // the next index. Adding before deleting means the row is in one
                                 // of the lists throughout.
                                 good->Add(bad->GetItem(0));
                                 bad->Delete(0);
                             }
                             result = 0;
                         },
                         [this, w = window.get()](framework::IItems* items, int& result) {
                             // Stored before the result is decided, so a refused submit records
                             // its count as well.
                             Submitted = items->GetCount();
                             // A click while the rows are saved starts nothing.
                             EXPECT_FALSE(w->btnSaveData->isEnabled());
                             result = SubmitResult;
                         });
        // Shown before the tests look at it, because Qt reports a child as visible only while its
        // window is.
        window->show();
        QApplication::processEvents();
        return window;
    }

    testenv::TImportEnv Env;
    rtl::Ref<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ> Wage =
        rtl::MakeRef<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ>();
    rtl::Ref<IBaseVSTMgr> Success, Failure;
    TExcelColumnInfoRecs Records;
    // The value -1 means that the callback never ran, which differs from a call with no rows.
    int Exported = -1, Submitted = -1, SubmitResult = 0;
    std::string ReChecked;
    std::string FaultText = "本期收入必须是数字";
};

TEST_F(ResultTest, PagesOfAThousand) {
    auto window = Window(2500, 0);
    auto* viewer = window->SuccessViewer();
    EXPECT_FALSE(window->ShowingFailures());
    std::vector<int> shown;
    // The row count is taken before the click, so the three values belong to pages 1 to 3. The
    // third click finds no further page and stays at 3/3.
    for (int page = 0; page < 3; ++page) {
        shown.push_back(viewer->Model().rowCount());
        window->btnPageNext->click();
    }
    EXPECT_EQ(shown, (std::vector<int>{1000, 1000, 500}));
    EXPECT_EQ(window->lblPageInfo->text(), QStringLiteral("3/3"));
    EXPECT_EQ(window->lblPageRecCount->text(), QStringLiteral("共2500条记录"));
    // The page line: "序号" counts on the page, the cells show the workbook's texts.
    EXPECT_EQ(viewer->Model().data(viewer->Model().index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(viewer->Model().data(viewer->Model().index(0, 1), Qt::DisplayRole).toString(),
              QStringLiteral("张伟2002"));
    EXPECT_EQ(viewer->Model().data(viewer->Model().index(0, 3), Qt::DisplayRole).toString(),
              QStringLiteral("8500.25"));

    // Zero, letters and an empty text leave the size at 1000, and 99999 is cut to 10000. The
    // accepted 50 stands before the last case, so that case shows a real change of size.
    struct TCase {
        const char* Typed;
        int Size;
    } cases[] = {{"0", 1000}, {"abc", 1000}, {"", 1000}, {"50", 50}, {"99999", 10000}};
    for (const auto& c : cases) {
        window->edtPageNum->setText(QString::fromUtf8(c.Typed));
        window->btnPageNum->click();
        EXPECT_EQ(Success->GetPageInfo()->GetPageSize(), c.Size) << c.Typed;
        // The size applies to both lists, though only one is on view, and the box is rewritten
        // with the size in force.
        EXPECT_EQ(Failure->GetPageInfo()->GetPageSize(), c.Size) << c.Typed;
        EXPECT_EQ(window->edtPageNum->text(), QString::number(c.Size)) << c.Typed;
    }
}

TEST_F(ResultTest, FailuresFirstWithMarkedCells) {
    auto window = Window(1200, 30);
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1230】条信息,其中【1200】信息正确,【30】条信息有误"));
    EXPECT_TRUE(window->ShowingFailures());
    EXPECT_TRUE(window->pnlFail->isVisible());
    EXPECT_FALSE(window->pnlSucc->isVisible());
    // pnlSucc1 is the tab and stays visible beside the failures; pnlSucc is the page behind it and
    // is hidden until the tab is chosen.
    EXPECT_TRUE(window->pnlSucc1->isVisible());
    EXPECT_LT(window->pnlFail1->x(), window->pnlSucc1->x());
    EXPECT_TRUE(window->pnlFail1->Underline->isVisible());
    EXPECT_EQ(window->pnlFail1->Count->text(), QStringLiteral("(30)"));
    EXPECT_EQ(window->pnlFail1->width(), 104 + 8 * 2);
    EXPECT_EQ(window->lblPageInfo->text(), QStringLiteral("1/1"));
    EXPECT_EQ(window->lblPageRecCount->text(), QStringLiteral("共30条记录"));
    EXPECT_TRUE(window->btnExportExcel->isVisible());
    EXPECT_TRUE(window->btnReLoad->isVisible());
    EXPECT_FALSE(window->btnSaveData->isVisible());

    auto* viewer = window->FailureViewer();
    auto& model = viewer->Model();
    // The error cell: its text after two blanks; the row's own cells plain.
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("  8500.25"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("张伟2"));
    // Income rows whose errors all name properties count "序号" on the page.
    EXPECT_EQ(model.data(model.index(4, 0), Qt::DisplayRole).toString(), QStringLiteral("5"));
    // Pink behind the error cell, the picture at its left edge.
    QTreeView* view = viewer->Frame().Main();
    const QRect cell = view->visualRect(model.index(0, 3));
    // The picture is taken of the viewport, so the cell rectangles from visualRect can be used on
    // it directly.
    const QImage image = view->viewport()->grab().toImage();
    // Sampled close to the right edge, away from the text and the picture, where only the
    // background shows. The next check samples the left edge and must meet something other than
    // the background.
    EXPECT_EQ(QColor(image.pixel(cell.right() - 3, cell.top() + 2)), ErrorCellColor);
    EXPECT_NE(QColor(image.pixel(cell.left() + 8, cell.center().y())), ErrorCellColor);
    const QRect plain = view->visualRect(model.index(0, 1));
    EXPECT_NE(QColor(image.pixel(plain.right() - 3, plain.top() + 2)), ErrorCellColor);
    // Hovering the cell shows the message in the balloon; elsewhere it closes.
    auto* mgr = static_cast<TBaseVSTMgr*>(Failure.Get());
    // MouseMove expects a position in the window's coordinates, so the centre of the cell is
    // mapped from the viewport first.
    mgr->MouseMove(view->viewport()->mapTo(view->window(), cell.center()));
    ASSERT_TRUE(mgr->Balloon());
    EXPECT_EQ(mgr->Balloon()->text(), QStringLiteral("本期收入必须是数字"));
    mgr->MouseMove(view->viewport()->mapTo(view->window(), plain.center()));
    EXPECT_FALSE(mgr->Balloon());

    window->btnExportExcel->click();
    EXPECT_EQ(Exported, 30);
}

// The balloon of an error cell lies on the screen whole, wherever the cell is: a long message
// (as the checks of an annuity import give) wraps to the screen's width, a cell at the right
// edge has its balloon moved in, and one at the bottom has it above the cell.
TEST_F(ResultTest, ErrorBalloonsStayOnTheScreen) {
    // Set before the window is made, because the rows copy the text into their errors. It is long
    // enough to need wrapping.
    FaultText =
        "企业年金：姓名【张伟2】证照类型【居民身份证】证照号码【110101198501010011】"
        "的本期企业年金个人缴费部分超过了本人缴费工资计税基数的4%，"
        "超过部分应并入当期工资薪金所得计税，请修改后重新导入。";
    auto window = Window(0, 40);
    const QRect screen = window->screen()->availableGeometry();
    auto* mgr = static_cast<TBaseVSTMgr*>(Failure.Get());
    auto* viewer = window->FailureViewer();
    QTreeView* view = viewer->Frame().Main();
    // A Row of -1 stands for the last row that is wholly in view; it is worked out after the
    // window has its size.
    struct TCase {
        const char* Name;
        Qt::Alignment Corner;  // where on the screen the window lies
        int Row;
    } cases[] = {{"right edge", Qt::AlignRight | Qt::AlignTop, 0},
                 {"right bottom", Qt::AlignRight | Qt::AlignBottom, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Limited to the screen, so that the window itself fits on a small display.
        window->resize(std::min(900, screen.width()), std::min(500, screen.height()));
        const QSize size = window->frameGeometry().size();
        // The right edge of a QRect is its left plus its width minus 1, hence the + 1. On a screen
        // from 0 to 1919, a frame 900 wide goes to x = 1020 and ends exactly at the edge. The
        // frame's size is used because move places the frame, not the inner area.
        window->move(screen.right() + 1 - size.width(), c.Corner & Qt::AlignBottom
                                                            ? screen.bottom() + 1 - size.height()
                                                            : screen.top());
        QApplication::processEvents();
        // The last row shown whole, for a cell near the screen's bottom.
        int row = c.Row;
        if (row < 0) {
            row = 0;
            // Moves on while the next row still ends above the viewport's lower edge, so a row
            // that is cut off is not chosen.
            while (row + 1 < viewer->Model().rowCount() &&
                   view->visualRect(viewer->Model().index(row + 1, 3)).bottom() <
                       view->viewport()->height())
                ++row;
        }
        const QRect cell = view->visualRect(viewer->Model().index(row, 3));
        ASSERT_TRUE(cell.isValid());
        // Sends the move through the view, unlike the test before, which calls the manager
        // directly. This also covers the way from the view's mouse events to the balloon.
        QTest::mouseMove(view->viewport(), cell.center());
        QApplication::processEvents();
        QLabel* balloon = mgr->Balloon();
        ASSERT_TRUE(balloon && balloon->isVisible());
        EXPECT_EQ(balloon->text().toStdString(), FaultText);
        const QRect shown = balloon->geometry();
        EXPECT_TRUE(screen.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        // Every line of the message inside the balloon (its padding is 10 by 6).
        const QRect text = QFontMetrics(balloon->font())
                               .boundingRect(QRect(0, 0, shown.width() - 20, 100000),
                                             Qt::TextWordWrap, balloon->text());
        // The message is measured with the width left inside the padding, 10 on either side. The
        // width therefore gets 20 added back, and the height 12 for 6 above and below.
        EXPECT_LE(text.width() + 20, shown.width());
        EXPECT_LE(text.height() + 12, shown.height());
        // The balloon's geometry is in screen coordinates, so the cell is brought there too before
        // the two are compared.
        const QRect onScreen(viewlib::PointOnScreen(view->viewport(), cell.topLeft()), cell.size());
        EXPECT_FALSE(shown.intersects(onScreen)) << "the balloon leaves its cell in sight";

        // What the clerk sees: the window with the balloon over it.
        QImage desk(screen.size(), QImage::Format_RGB32);
        desk.fill(QColor(0x3a, 0x6e, 0xa5));
        {
            // The painter has its own block so that it has finished with the image before the
            // image is saved.
            QPainter p(&desk);
            // The screen's corner is subtracted because it need not lie at 0,0, for instance with
            // several monitors or a panel at the edge. The image itself starts at 0,0.
            p.drawPixmap(window->geometry().topLeft() - screen.topLeft(), window->grab());
            p.drawPixmap(shown.topLeft() - screen.topLeft(), balloon->grab());
        }
        const std::filesystem::path dir = buildpaths::BuildPath("screens");
        std::filesystem::create_directories(dir);
        desk.save(QString::fromStdString(
            (dir / (std::string("import_error_balloon_") + (row == 0 ? "top" : "bottom") + ".png"))
                .string()));
        // Closes the balloon so that the next case has to show its own.
        mgr->HideHint();
    }
}

TEST_F(ResultTest, SubmitCompletionAndRecheck) {
    auto window = Window(1200, 30);
    // With faulty rows present the window opens on them, and the save button is visible only on
    // the page of correct rows.
    window->pnlSucc1Click();
    EXPECT_TRUE(window->pnlSucc->isVisible());
    EXPECT_TRUE(window->btnSaveData->isVisible());
    EXPECT_FALSE(window->btnExportExcel->isVisible());
    // A refused submit leaves the window as it was.
    SubmitResult = -1;
    window->btnSaveData->click();
    EXPECT_FALSE(window->Submitted());
    SubmitResult = 0;
    window->btnSaveData->click();
    EXPECT_EQ(Submitted, 1200);
    EXPECT_TRUE(window->Submitted());
    EXPECT_TRUE(window->pnlOver->isVisible());
    EXPECT_FALSE(window->pnlResult->isVisible());
    // "完成" goes back to the failures.
    window->btnFinish->click();
    // The 30 faulty rows are still there, so the finish button returns to them and does not close
    // the window.
    EXPECT_TRUE(window->ShowingFailures());
    EXPECT_TRUE(window->pnlResult->isVisible());
    EXPECT_FALSE(window->pnlOver->isVisible());
    // Re-checking the corrected file moves the rows.
    window->btnReLoad->click();
    // The callback moves the 30 rows to the correct list, which still holds the 1200 submitted
    // ones, hence 1230 and 0 in the title.
    EXPECT_EQ(ReChecked, "import.xlsx");
    EXPECT_FALSE(window->ShowingFailures());
    EXPECT_FALSE(window->pnlFail1->isVisible());
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1230】条信息,其中【1230】信息正确,【0】条信息有误"));
    // Nothing faulty left: export and re-check do nothing, "完成" closes.
    window->btnReLoadClick();
    // The handlers are called directly here and not through their buttons, so the check is on the
    // handlers themselves. Exported stays at -1, which shows that the export callback was never
    // reached.
    window->btnExportExcelClick();
    EXPECT_EQ(Exported, -1);
    window->btnSaveData->click();
    window->btnFinish->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ResultTest, OnlyCorrectRows) {
    auto window = Window(3, 0);
    EXPECT_FALSE(window->pnlFail1->isVisible());
    EXPECT_TRUE(window->pnlSucc1->isVisible());
    EXPECT_TRUE(window->btnSaveData->isVisible());
    // Empties the list without the window's help, so the page info has to be rebuilt to match
    // before the click. With no rows the submit callback must not run.
    Success->GetItems()->Clear();
    Success->GetPageInfo()->Rebuild();
    window->btnSaveData->click();
    EXPECT_EQ(Submitted, -1);
}

TEST_F(ResultTest, PersonRowsAndOtherLists) {
    auto persons = rtl::MakeRef<payeecore::TNsrItems>();
    int id = 0;
    // Three persons: an error on a property, an error on the row as a whole with an empty property
    // name, and no error. The keys begin with small letters here and with capitals in the income
    // rows, and both are read.
    for (const char* errors :
         {R"([{"propName":"ZZHM","rowId":7,"colId":1,"value":"1","errorMsg":"证照号码有误"}])",
          R"([{"propName":"","rowId":9,"errorMsg":"重复的人员"}])", ""}) {
        auto person = rtl::MakeRef<payeecore::TNsrItem>();
        person->SetNSRID("N" + std::to_string(++id));
        person->SetZZLX("201");
        person->SetZZHM("11010119850101001" + std::to_string(id));
        person->SetErrorMsg(errors);
        person->SetExcelContent(R"([{"rowId":7,"colId":0,"value":"李娜"}])");
        persons->Add(rtl::Query<rtl::IInterface>(person));
    }
    auto mgr = Manager(persons.Get());
    ASSERT_TRUE(mgr);
    auto* base = static_cast<TBaseVSTMgr*>(mgr.Get());
    std::vector<QString> numbers;
    for (int i = 0; i < 3; ++i)
        numbers.push_back(base->CellText(
            rtl::Query<framework::IBusinessObject>(persons->GetItem(i)).Get(), 0));
    // Person rows show the row id of their error instead of a count. The error without a property
    // marks the number cell itself, so its 9 gets the two blanks of an error cell. Without an
    // error the number is 0, although the row's Excel content names row 7.
    EXPECT_EQ(numbers, (std::vector<QString>{QStringLiteral("7"), QStringLiteral("  9"),
                                             QStringLiteral("0")}));
    // The person has no name set, so the text can only come from the Excel content.
    EXPECT_EQ(base->CellText(rtl::Query<framework::IBusinessObject>(persons->GetItem(2)).Get(), 1),
              QStringLiteral("李娜"));
    // A row without Excel content shows empty cells.
    EXPECT_EQ(base->CellText(Rows(1)->GetTaxItem(0).Get(), 1), QString());

    rtl::Ref<IBaseVSTMgr> none;
    // A plain list holds neither income rows nor persons, so no manager is made and the reference
    // stays null.
    TBaseVSTMgrClass::CreateBaseVSTMgr(rtl::MakeRef<framework::TItems>().Get(), Infos().Get(),
                                       none);
    EXPECT_FALSE(none);
}

}  // namespace
}  // namespace withholdview::import
