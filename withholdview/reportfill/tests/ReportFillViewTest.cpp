// The report fill view through the host's entry over the real item managers and the shared view
// fixture: items by code, the declared month, search and paging, in-grid editing, the error list,
// batch modify and the column set.
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "viewlib/tests/HeaderCaptions.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Summary.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "viewlib/views/f_FrmColumnSet.h"
#include "withholdview/reportfill/f_FrmEditCol.h"
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"
#include "withholdview/reportfill/f_YKYJPropertyEditLink.h"
#include "withholdview/reportfill/tests/ReportFillTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;
using testing::TReportFillEnv;

// Gathers the popup entries' keys in list order, so a test that compares the result with an
// expected vector checks the order as well as the presence of each entry. With visibleOnly set,
// hidden entries are left out.
std::vector<std::string> EntryKeys(const TFrm_YKYJView_ReportFill& view, bool visibleOnly) {
    std::vector<std::string> keys;
    for (const auto& item : view.PopItems)
        if (!visibleOnly || item.Rec.ItemVisible) keys.push_back(item.Rec.ItemName.toStdString());
    return keys;
}

// Asks the grid for the column's place at the moment of the call, so a test still finds a column
// after the column set has moved it. Tests compare the result with 0 to tell whether the field has
// a column.
int ColumnOf(const TFrm_YKYJView_ReportFill& view, const char* prop) {
    return view.Grid()->Columns.IndexOfFieldName(QString::fromUtf8(prop));
}

QString Footer(const TFrm_YKYJView_ReportFill& view, const char* prop) {
    const int c = ColumnOf(view, prop);
    const auto& values = view.Grid()->SummaryValues();
    return c >= 0 && c < int(values.size()) ? values[c] : QStringLiteral("<none>");
}

// Runs the whole table twice, once with region 310101 and once with an empty region, since the
// region decides whether the pension entry exists. Several codes share one item: 0400, 0401 and
// 0499 all open 劳务报酬所得.
TEST(ReportFillView, EveryCodeOpensItsItem) {
    const struct {
        const char* SDXM;
        const char* Title;
        bool Insurance;  // the two insurance entries shown
    } cases[] = {
        {"0101", "正常工资薪金所得", true},  {"0103", "全年一次性奖金收入", false},
        {"0110", "企业年金", false},         {"0400", "劳务报酬所得", true},
        {"0401", "劳务报酬所得", true},      {"0499", "劳务报酬所得", true},
        {"0500", "稿酬所得", false},         {"0501", "稿酬所得", false},
        {"0600", "特许权使用费所得", false}, {"0601", "特许权使用费所得", false},
    };
    for (const bool pension : {true, false}) {
        // A fresh environment for each pass; the region is set before the first view opens,
        // because the popup entries depend on it.
        TReportFillEnv env;
        env.Data.Env.Platform().CurrentXZQHDM = pension ? "310101" : "";
        for (const auto& c : cases) {
            TFrm_YKYJView_ReportFill* view = env.Open(c.SDXM);
            ASSERT_NE(view, nullptr) << c.SDXM;
            ASSERT_NE(view->Manager(), nullptr) << c.SDXM;
            EXPECT_EQ(view->windowTitle().toStdString(), c.Title) << c.SDXM;
            EXPECT_EQ(view->lblBBInfo->text().toStdString(), c.Title);
            EXPECT_EQ(view->lbl_NY->text(), QStringLiteral("2019年03月"));
            // The list is in popup order: eight fixed entries, then the insurance ones, then the
            // month deletion last. For 0400 that makes eleven entries with the region set and ten
            // without it; for 0103 it makes nine in both passes.
            std::vector<std::string> expected{"M_ImportFile", "M_ModuleDownload", "M_ExportCurPage",
                                              "M_ExportAll",  "M_Modify",         "M_Del",
                                              "M_DefCol",     "M_EditCol"};
            if (c.Insurance) expected.push_back("M_SYJKBX");
            if (c.Insurance && pension) expected.push_back("M_SYYLBX");
            expected.push_back("M_MonthDelete");
            // Only the visible entries are compared. For 0103 with the region set, the pension
            // entry exists but is hidden, so its existence is asked for separately. That lookup is
            // given a lower-case key and must still find M_SYYLBX.
            EXPECT_EQ(EntryKeys(*view, true), expected) << c.SDXM;
            // The pension entry exists only where the configuration allows it.
            EXPECT_EQ(view->PopItem("m_syylbx") != nullptr, pension) << c.SDXM;
            // isVisibleTo asks whether the button would show if the view were shown, so the result
            // does not hang on the window being on screen. The code is wrapped in a std::string so
            // that the text is compared and not the pointer.
            EXPECT_EQ(view->btnZXFJKCYT->isVisibleTo(view), std::string(c.SDXM) == "0101");
        }
    }
    // A code outside the items opens a view without a manager, which says so in the log.
    TReportFillEnv env;
    // 0402 lies between 0401 and 0499, which both open the labour item, so this also shows that a
    // code is not accepted by its first two digits alone.
    TFrm_YKYJView_ReportFill* none = env.Open("0402", false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Manager(), nullptr);
    // Called directly on the view without a manager: it has to come back without touching the null
    // pointer, and the log line is the sign that it took that branch.
    none->ShowTSLHZInfo();
    EXPECT_TRUE(
        env.Data.Env.Logged("[TFrm_YKYJView_ReportFill.ShowTSLHZInfo] FTaxItemManager = nil"));
}

// Each item's grid shows every caption whole: a column whose width from the column file would
// cut its caption is as wide as the caption; a wide enough one keeps its width.
TEST(ReportFillView, EveryItemsGridShowsItsCaptionsWhole) {
    TReportFillEnv env;
    // One code per item is enough here, as the first test already ties the remaining codes to the
    // same items.
    for (const char* sdxm : {"0101", "0103", "0110", "0400", "0500", "0600"}) {
        SCOPED_TRACE(sdxm);
        TFrm_YKYJView_ReportFill* view = env.Open(sdxm);
        ASSERT_NE(view, nullptr);
        // The header of the scrolling tree is measured, that is, the widths in use on screen and
        // not those held in the column descriptions.
        const QHeaderView& header = *view->Grid()->Frame().Main()->header();
        EXPECT_EQ(testsupport::CutCaptions(header), "");
        // The number column serves as the counter-check: its section must equal the width recorded
        // for it, which fails if columns are widened without need.
        const int number = ColumnOf(*view, "ZZHM");
        ASSERT_GE(number, 0);
        EXPECT_EQ(header.sectionSize(number), view->Grid()->Columns.GetColumn(number)->Width);
    }
}

// Opens the plain fixture month and checks what the view derives from it: labels, page texts,
// footer and the refresh of the main view. The expected income is worked out from the fixture's
// persons, so new amounts there need no change here.
TEST(ReportFillView, FixtureMonthWithTotalsFooterAndRefresh) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const auto& persons = testsupport::TViewFixture::Persons();
    // The wages are added as whole cents in an integer, which keeps the expected total exact.
    int64_t cents = 0;
    for (const auto& p : persons) cents += p.WageCents;
    EXPECT_EQ(view->Grid()->DataList.size(), persons.size());
    EXPECT_EQ(view->lblRS->text(), QString::number(persons.size()));
    // Cents are padded to two digits: 1234505 gives 12345 and 5, hence "12345.05"; without the
    // padding it would read "12345.5" and match nothing.
    const QString total =
        QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(view->lblSRZE->text(), total);
    EXPECT_EQ(view->lblMSSRHJ->text(), QStringLiteral("0.00"));
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("1/1"));
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共20条记录"));
    EXPECT_EQ(Footer(*view, "GH"), QStringLiteral("合计"));
    EXPECT_EQ(Footer(*view, "XM"), QStringLiteral("记录数：20"));
    // The footer may group its digits with commas while the label does not, so the commas are
    // taken out of the copy before both are held against the same total.
    EXPECT_EQ(Footer(*view, "SRE").remove(QLatin1Char(',')), total);
    EXPECT_TRUE(Footer(*view, "ZZHM").isEmpty()) << "other footer cells are empty";
    EXPECT_TRUE(Footer(*view, "QSRQ").isEmpty());
    EXPECT_GE(env.Main.Refreshes, 0);
    // The refresh is posted and not called on the spot, so the event queue has to run before the
    // count can be relied on.
    QApplication::processEvents();
    EXPECT_GE(env.Main.Refreshes, 2) << "the totals line posts to the main view";
    EXPECT_TRUE(env.Messages().empty()) << (env.Messages().empty() ? "" : env.Messages()[0]);
    EXPECT_TRUE(env.Dialogs.Seen.empty()) << "no failing rows, no error list";
    // Every money column right-aligned as a number; the check-box column first and fixed.
    const int sre = ColumnOf(*view, "SRE");
    EXPECT_EQ(view->Grid()->Columns.GetColumn(sre)->Alignment, 1);
    EXPECT_TRUE(view->Grid()->Columns.GetColumn(0)->Fixed);
    EXPECT_EQ(view->Grid()->Columns.GetColumn(0)->Width, 30);
    // A header click sorts nothing.
    const auto before = view->Grid()->Model().CellText(0, ColumnOf(*view, "XM"));
    view->Grid()->HeaderClicked(ColumnOf(*view, "XM"));
    EXPECT_EQ(view->Grid()->Model().CellText(0, ColumnOf(*view, "XM")), before);
    EXPECT_EQ(view->Grid()->SortColumn(), -1);
}

// Reads every value by name, as the footer did before its column readers.
class TByNameValues : public viewlib::IPropValueObject {
public:
    // Keeps only a reference, so the wrapped value object must outlive the wrapper. In the test
    // below it belongs to the grid, which lives longer.
    explicit TByNameValues(viewlib::IPropValueObject& values) : FValues(values) {}
    // Only this read is passed on. A summary given the wrapper therefore cannot reach a quicker
    // way of reading that the wrapped object may offer, which is what makes it a fit yardstick.
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        return FValues.GetValue(row, prop);
    }
    // Writes are dropped: a calculation through the wrapper has no business changing the rows that
    // the other calculation reads too.
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}

private:
    viewlib::IPropValueObject& FValues;
};

// Works out the footer twice over the same rows, once with the grid's own value object and once
// through the by-name wrapper, and demands equal results. No sum is written down here, so the test
// is about the two ways agreeing.
TEST(ReportFillView, FooterSumsAddTheAmountsAsShownInEveryColumn) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto* grid = view->Grid();
    // The loop below overwrites the first three rows, so fewer would mean an index past the end.
    ASSERT_GE(grid->DataList.size(), 3u);
    // Amounts of four decimals, shown with two: the row's own and its parts', halves both ways.
    struct Case {
        const char* prop;
        const char* amounts[3];
    };
    // The order of adding and rounding matters. In the last case the raw amounts add up to 0.015,
    // while three cells rounded to two decimals first give 0.03 or 0.00, depending on how halves
    // go. A way that adds first cannot agree with one that rounds first.
    const Case cases[] = {
        {"SRE", {"10000.005", "0.0049", "-2.005"}},
        {"BQZXKC.JBYLBXF", {"100.125", "0.015", "3.3333"}},
        // A second column of the same part: the columns of one part read it once per row.
        {"BQZXKC.ZFGJJ", {"7.005", "0.125", "1200"}},
        {"LJZXFJKC.ZNJYZC", {"1000.0050", "999.9949", "0"}},
        {"BQQTKC.NJ", {"0.005", "0.005", "0.005"}},
    };
    for (const Case& c : cases) {
        // The amounts go into the grid's own row objects, which both calculations read afterwards.
        // A dotted name such as BQZXKC.ZFGJJ reaches a field of one of the row's parts.
        for (size_t i = 0; i < 3; ++i) grid->DataList[i]->SetPropTextByName(c.prop, c.amounts[i]);
    }
    TByNameValues byName(grid->ValueObject());
    // Calculate yields the cells of the whole footer, so the comparison also covers the columns
    // that the cases do not touch.
    const auto cells =
        viewlib::TVSTDataSummary(grid->DataList, grid->Columns, grid->ValueObject()).Calculate();
    EXPECT_EQ(cells, viewlib::TVSTDataSummary(grid->DataList, grid->Columns, byName).Calculate());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        const QString prop = QString::fromUtf8(c.prop);
        // The single-column sum is checked as well, and the trace names the column at fault, which
        // the comparison of whole footers does not.
        EXPECT_EQ(viewlib::TVSTDataSummary(grid->DataList, grid->Columns, grid->ValueObject())
                      .DoSum(prop),
                  viewlib::TVSTDataSummary(grid->DataList, grid->Columns, byName).DoSum(prop));
    }
}

// A declared month must lock whatever changes the data and leave the rest usable. The test tries
// the lock at each level: popup entries, grid, cell flags, editor creation, and the columns as
// rebuilt by the column set.
TEST(ReportFillView, DeclaredMonthIsReadOnly) {
    TReportFillEnv env;
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetSBBZ(2);
    // Has to be in place before the view opens, because the message is expected as soon as Open
    // returns.
    env.Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"您本月[2019年03月]数据已经申报，不能修改明细数据！"});
    EXPECT_FALSE(view->btn_Add->isEnabled());
    // The entries that change rows, or lead to changing them, are locked; exports, the template
    // download and the column set are checked next to them as still open.
    for (const char* key :
         {"M_ImportFile", "M_Modify", "M_Del", "M_EditCol", "M_MonthDelete", "M_SYJKBX"})
        EXPECT_FALSE(view->PopItem(key)->ItemEnabled) << key;
    for (const char* key : {"M_ExportCurPage", "M_ExportAll", "M_DefCol", "M_ModuleDownload"})
        EXPECT_TRUE(view->PopItem(key)->ItemEnabled) << key;
    // No cell editor: grid editing off and the editor handler refuses.
    EXPECT_FALSE(view->Grid()->Editable);
    const int sre = ColumnOf(*view, "SRE");
    // The model's flags are what Qt consults before it starts an edit, so they are checked beside
    // the grid's own switch.
    EXPECT_FALSE(view->Grid()->Model().flags(view->Grid()->Model().index(0, sre)) &
                 Qt::ItemIsEditable);
    // Asked directly, past the flags, so that the handler's own refusal is tested and not just the
    // fact that Qt would not get this far.
    EXPECT_EQ(view->CreateCellEditor(view->Grid()->DataList[0].Get(), sre, view), nullptr);
    // The manager's shared descriptions stay editable.
    auto columns = view->Manager()->GetColumnInfos();
    // The lock belongs to this view's grid columns. If it were written into the manager's
    // descriptions, it would reach whoever else uses them, for example a view opened later on a
    // month that is not declared.
    EXPECT_TRUE(columns->GetItem(columns->IndexOfPropName("SRE"))->GetEditable());
    // Search and paging still work.
    view->btnFindClick();
    view->edtEdtXM->setText(QString::fromStdString(testsupport::TViewFixture::Persons()[1].Name));
    view->btnSearchClick();
    EXPECT_EQ(view->Grid()->DataList.size(), 1u);
    EXPECT_EQ(env.Messages().size(), 1u) << "the message only once";
    // The column set too; the rebuilt columns stay read-only.
    env.Dialogs.Handler = [&](QDialog& d) {
        // A cast to a reference throws when some other dialog appears, so the wrong dialog cannot
        // pass unnoticed.
        auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
        // Picture column 2 switches a column's visibility. Some change is needed, because OK on an
        // unchanged set does not count as accepted, as the end of the column set test shows.
        dialog.ClickPicture(3, 2);
        dialog.btnOKClick();
        return dialog.result();
    };
    view->DoColumnSet();
    // The rebuild starts from shared descriptions that still say editable, so the lock has to be
    // laid on the new columns again; that is why each one is looked at.
    for (int c = 0; c < view->Grid()->Columns.Count(); ++c)
        EXPECT_FALSE(view->Grid()->Columns.GetColumn(c)->Editable) << c;
    EXPECT_TRUE(columns->GetItem(columns->IndexOfPropName("SRE"))->GetEditable());
}

// Searches for one and the same person by number, by name and by id, then with empty fields, and
// checks how the search panel unfolds and folds.
TEST(ReportFillView, SearchByNumberNameAndId) {
    TReportFillEnv env;
    // Gives each person a number made from the id with its first character replaced: P12 becomes
    // E12. SQL counts characters from 1 and std::string from 0, so substr(NSRID, 2) here and
    // substr(1) below cut at the same place.
    env.Data.Env.Exec("UPDATE NSRJCXXZB SET GH = 'E' || substr(NSRID, 2)");
    std::string message;
    // The persons were changed by SQL behind the manager's back. It is shut down and initialised
    // again before the view opens, so that it reads the new numbers; Init answers 0 on success.
    payeecore::TaxNsrManager()->UnInit();
    ASSERT_EQ(payeecore::TaxNsrManager()->Init(message, nullptr), 0);
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    view->btnFindClick();
    EXPECT_TRUE(view->pnlSearchPanel->isVisibleTo(view));
    EXPECT_EQ(view->btnFind->text(), QStringLiteral("收折查询条件"));
    // 196 with the panel unfolded against 86 at the end of the test: the difference of 110 is the
    // search panel's share.
    EXPECT_EQ(view->pnl_Operater->height(), 110 + 36 + 50);
    const auto& p = testsupport::TViewFixture::Persons()[4];
    const struct {
        // Points at the view's own field, so the table can only be built once the view is open.
        viewlib::TUlvEdit* Field;
        std::string Text;
    } cases[] = {{view->edtEdtGH, "E" + p.NSRID.substr(1)},
                 {view->edtEdtXM, p.Name},
                 {view->edtEdtZZHM, p.Id}};
    for (const auto& c : cases) {
        // All three cases aim at the same person. Without clearing, the fields of the earlier
        // passes would stay filled, and a field that filters nothing would still seem to find its
        // row.
        view->btnClearClick();
        c.Field->setText(QString::fromStdString(c.Text));
        view->btnSearchClick();
        ASSERT_EQ(view->Grid()->DataList.size(), 1u) << c.Text;
        EXPECT_EQ(view->Grid()->DataList[0]->GetPropTextByName("NSRID"), p.NSRID);
        EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共1条记录"));
    }
    view->btnClearClick();
    EXPECT_TRUE(view->edtEdtGH->text().isEmpty() && view->edtEdtZZHM->text().isEmpty());
    // With all fields empty the search filters nothing, and the whole month of 20 rows is back.
    view->btnSearchClick();
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
    view->btnFindClick();
    EXPECT_EQ(view->btnFind->text(), QStringLiteral("展开查询条件"));
    EXPECT_EQ(view->pnl_Operater->height(), 36 + 50);
}

// Pages through a month too large for one page, then changes the page size by typing, by an
// emptied field and by a stored value out of range.
TEST(ReportFillView, PagesAndPageSize) {
    TReportFillEnv env;
    // 2480 more persons with a wage row each: 2500 rows in all.
    const char* seq =
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq "
        "WHERE i < 2480) ";
    // The ids P1 to P2480 tie the three inserts together, so each wage row finds its person; a
    // wage row without one would bring up the error list. printf pads the counter to four digits,
    // which keeps the id numbers equally long and distinct.
    env.Data.Env.Exec(std::string(seq) +
                      "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, GXSJ) "
                      "SELECT 7, 'P' || i, 201, '11010119900101' || printf('%04d', i), "
                      "'员工' || i, '156', 1, '1990-01-01', '2019-03-01 08:00:00' FROM seq");
    env.Data.Env.Exec(std::string(seq) +
                      "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
                      "SELECT 7, 'P' || i, '201801', '999999', 1, 0 FROM seq");
    env.Data.Env.Exec(std::string(seq) +
                      "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) "
                      "SELECT 7, 'P' || i, '201903', '0101', '2019-03-01', '2019-03-31', 1000.5 "
                      "FROM seq");
    std::string message;
    // The added persons are unknown to the manager until it is initialised again, so this comes
    // before the view opens.
    payeecore::TaxNsrManager()->UnInit();
    ASSERT_EQ(payeecore::TaxNsrManager()->Init(message, nullptr), 0);
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->edtPageNum->text(), QStringLiteral("1000"));
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共2500条记录"));
    // 2500 rows at 1000 a page make three pages: two full ones and a last one of 500.
    const QString pages[] = {QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3")};
    EXPECT_EQ(view->lblPageInfo->text(), pages[0]);
    EXPECT_FALSE(view->btnPagePre->isEnabled());
    EXPECT_EQ(view->Grid()->DataList.size(), 1000u);
    view->btnPageNextClick();
    EXPECT_EQ(view->lblPageInfo->text(), pages[1]);
    view->btnPageNextClick();
    EXPECT_EQ(view->lblPageInfo->text(), pages[2]);
    EXPECT_EQ(view->Grid()->DataList.size(), 500u);
    // The footer counts the rows of the page shown, 500 here, while the record label above gives
    // the 2500 of the whole month.
    EXPECT_EQ(Footer(*view, "XM"), QStringLiteral("记录数：500"));
    EXPECT_FALSE(view->btnPageNext->isEnabled());
    // From the last page back to the middle one, the only page of the three on which both buttons
    // are enabled.
    view->btnPagePrevClick();
    EXPECT_EQ(view->lblPageInfo->text(), pages[1]);
    EXPECT_TRUE(view->btnPagePre->isEnabled() && view->btnPageNext->isEnabled());

    // 20000 typed: capped with the message; the size applied and stored.
    auto stored = [] {
        // Asks the configuration afresh on each call, so a check sees what the last click stored
        // and not a value kept by the view.
        return framework::GetGlobalVars()->GetDUDIAppInfo()->ReadUserConfig("SysConfig", "PageSize",
                                                                            "");
    };
    view->edtPageNum->clear();
    // Typed key by key, because the cap works during typing: 2000 is still allowed, the fifth
    // digit makes 20000, and the field reads 10000 before any button is pressed.
    QTest::keyClicks(view->edtPageNum, "20000");
    EXPECT_EQ(view->edtPageNum->text(), QStringLiteral("10000"));
    EXPECT_EQ(env.Messages().back(), "每页最多显示10000条！");
    view->btnPageNumClick();
    // At 10000 a page the 2500 rows fit on one.
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("1/1"));
    EXPECT_EQ(view->Grid()->DataList.size(), 2500u);
    EXPECT_EQ(stored(), "10000");
    // An empty field stands for 1000.
    view->edtPageNum->clear();
    view->btnPageNumClick();
    EXPECT_EQ(view->edtPageNum->text(), QStringLiteral("1000"));
    EXPECT_EQ(stored(), "1000");
    EXPECT_EQ(view->lblPageInfo->text(), pages[0]);
    // A stored size out of range is brought back into 1..10000 when a view shows it.
    framework::GetGlobalVars()->GetDUDIAppInfo()->WriteUserConfig("SysConfig", "PageSize", "50000");
    // The size was written straight into the configuration, past the field and its cap, so only a
    // view opened afterwards can show how a stored value is treated.
    TFrm_YKYJView_ReportFill* second = env.Open("0101");
    EXPECT_EQ(second->edtPageNum->text(), QStringLiteral("10000"));
}

// Starts editing a cell the way a click does and answers the editor.
TPropertyEditLink_TaxBase* EditCell(TFrm_YKYJView_ReportFill& view, int row, int column) {
    // Works on the scrolling tree and calls Qt's own edit, then answers the widget laid over the
    // cell. The result is null when no editor opened or it is of another kind, so callers assert
    // on it before use.
    QTreeView* tree = view.Grid()->Frame().Main();
    const QModelIndex index = view.Grid()->Model().index(row, column);
    tree->setCurrentIndex(index);
    tree->edit(index);
    // Lets the work that was queued by opening the editor finish before the caller types into it.
    QApplication::processEvents();
    return dynamic_cast<TPropertyEditLink_TaxBase*>(tree->indexWidget(index));
}

// Reads the field from the database and not from the grid, so a test sees what was really saved.
// The condition names person and month but no item, so it counts on one wage row per person in
// that month.
std::string StoredText(TReportFillEnv& env, const std::string& field, const std::string& nsrid) {
    return env.Data.Env.Text("SELECT " + field + " FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + nsrid +
                             "' AND SDYF = '201903'");
}

// Follows an edit from the keyboard to the database, the cell, the footer, the totals line and the
// main view, then checks where Enter goes next, and ends with a value that the row's check
// refuses.
TEST(ReportFillView, CellEditSavesAndWalks) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // Runs the refreshes that opening the view has posted, so that the later rise of the count is
    // owed to the edit.
    QApplication::processEvents();
    const int refreshes = env.Main.Refreshes;
    const int sre = ColumnOf(*view, "SRE");
    const std::string nsrid = view->Grid()->DataList[0]->GetPropTextByName("NSRID");
    const QString totalBefore = view->lblSRZE->text();
    const QString footerBefore = Footer(*view, "SRE");
    TPropertyEditLink_TaxBase* link = EditCell(*view, 0, sre);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->PropName, QStringLiteral("SRE"));
    // Selects the old text so that the typed amount replaces it.
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), "12345.67");
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    // Parsed into a Currency before comparing, so the test does not depend on how many decimals
    // the stored text carries.
    EXPECT_EQ(rtl::Currency::Parse(StoredText(env, "SRE", nsrid)).ToString(), "12345.67");
    EXPECT_EQ(view->Grid()->Model().CellText(0, sre).remove(QLatin1Char(',')),
              QStringLiteral("12345.67"));
    EXPECT_NE(Footer(*view, "SRE"), footerBefore);
    EXPECT_NE(view->lblSRZE->text(), totalBefore);
    EXPECT_GT(env.Main.Refreshes, refreshes);
    // Enter moved on to the next editable cell of the row.
    QTreeView* tree = view->Grid()->Frame().Main();
    const int next = tree->currentIndex().column();
    EXPECT_GT(next, sre);
    EXPECT_TRUE(view->Grid()->Columns.GetColumn(next)->Editable);
    EXPECT_NE(tree->indexWidget(tree->currentIndex()), nullptr) << "the next cell is edited";

    // Enter on the last editable cell goes to the first editable cell of the next row.
    int last = -1;
    // Keeps overwriting its result, so the highest editable column is left at the end. It must be
    // above 0, as column 0 holds the check boxes.
    for (int c = 0; c < view->Grid()->Columns.Count(); ++c)
        if (view->Grid()->Columns.GetColumn(c)->Editable) last = c;
    ASSERT_GT(last, 0);
    link = EditCell(*view, 0, last);
    ASSERT_NE(link, nullptr);
    // Nothing was typed: Enter on an unchanged cell has to walk on just the same.
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tree->currentIndex().row(), 1);

    // A refused value keeps the editor open with the row's error.
    env.Data.Env.UI().Clear();
    const int mssd = ColumnOf(*view, "MSSD");
    link = EditCell(*view, 1, mssd);
    ASSERT_NE(link, nullptr);
    // Tax-free income may not exceed the row's income, so the amount is chosen far above it.
    link->Edit()->setText(QStringLiteral("999999.00"));
    // Ends the edit by a direct call to get its answer: false means that the value was refused and
    // the editor must stay.
    EXPECT_FALSE(link->EndEditTax());
    EXPECT_EQ(env.Messages(), std::vector<std::string>{
                                  "【本期免税收入】编辑错误:免税所得不能大于收入额，请检查。"});
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(rtl::Currency::Parse(
                  StoredText(env, "MSSD", view->Grid()->DataList[1]->GetPropTextByName("NSRID"))),
              rtl::Currency())
        << "nothing stored";
}

// Checks what the row editor asks of the view: stepping to the neighbouring row, with flags for
// the two ends, and the refresh after a saved row.
TEST(ReportFillView, RowEditorNavigationAndChangeCallbacks) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const auto& rows = view->Grid()->DataList;
    // Both flags start as true, so the false values checked below must have been set by the call.
    bool noNext = true, noPrev = true;
    view->Grid()->SelectRows({0});
    view->Grid()->Frame().Main()->setCurrentIndex(view->Grid()->Model().index(0, 1));
    // The first argument is a direction and not a row number: 1 steps forward and 0 back, counted
    // from the current row. From row 0 this lands on row 1, and further down the same argument
    // leads from row 18 to row 19.
    auto row = view->MoveToRow(1, noNext, noPrev);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetNSRID(), rows[1]->GetPropTextByName("NSRID"));
    EXPECT_FALSE(noNext);
    EXPECT_FALSE(noPrev);
    row = view->MoveToRow(0, noNext, noPrev);
    EXPECT_EQ(row->GetNSRID(), rows[0]->GetPropTextByName("NSRID"));
    EXPECT_TRUE(noPrev) << "the first row has none before it";
    // Row 18 is the last but one of the 20, so one step forward reaches the end and must raise the
    // flag.
    view->Grid()->Frame().Main()->setCurrentIndex(view->Grid()->Model().index(18, 1));
    row = view->MoveToRow(1, noNext, noPrev);
    EXPECT_EQ(row->GetNSRID(), rows[19]->GetPropTextByName("NSRID"));
    EXPECT_TRUE(noNext) << "the last row has none after it";
    // An insert shows the page again and tells the main view.
    QApplication::processEvents();
    // Taken after the queue has run, so nothing left over from opening is counted. The two calls
    // below, with 0 and with 1, must then add exactly one refresh each.
    const int refreshes = env.Main.Refreshes;
    view->AfterRowSaved(0);
    QApplication::processEvents();
    EXPECT_EQ(env.Main.Refreshes, refreshes + 1);
    view->AfterRowSaved(1);
    QApplication::processEvents();
    EXPECT_EQ(env.Main.Refreshes, refreshes + 2);
}

TEST(ReportFillView, CaseOnlyTextEditIsSaved) {
    TReportFillEnv env;
    // Done before the view opens, so the rows are loaded with this remark.
    env.Data.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET BZ = 'abc'");
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const int bz = ColumnOf(*view, "BZ");
    ASSERT_GE(bz, 0);
    const std::string nsrid = view->Grid()->DataList[2]->GetPropTextByName("NSRID");
    TPropertyEditLink_TaxBase* link = EditCell(*view, 2, bz);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("abc"));
    // Differs from the old text in case only. If the edit compared the two without regard to case,
    // it would take the cell for unchanged and the database would keep abc.
    link->Edit()->setText(QStringLiteral("ABC"));
    EXPECT_TRUE(link->EndEditTax());
    EXPECT_EQ(StoredText(env, "BZ", nsrid), "ABC");
    // Unchanged text saves nothing (and answers true).
    link = EditCell(*view, 3, bz);
    ASSERT_NE(link, nullptr);
    // Changes the remark in the database behind the open editor, which still holds abc. If ending
    // the unchanged edit wrote anything, abc would replace db, so a surviving db proves that
    // nothing was saved.
    env.Data.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET BZ = 'db' WHERE NSRID = '" +
                      view->Grid()->DataList[3]->GetPropTextByName("NSRID") + "'");
    EXPECT_TRUE(link->EndEditTax());
    EXPECT_EQ(StoredText(env, "BZ", view->Grid()->DataList[3]->GetPropTextByName("NSRID")), "db");
}

// Two wage rows without a person must be listed once the view has loaded, and clearing the list
// must delete those two and leave the other 20 alone.
TEST(ReportFillView, ErrorListAfterLoadClearsExactlyThoseRows) {
    TReportFillEnv env;
    // Two rows whose persons are not in the register.
    env.Data.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) "
        "VALUES (7, 'GONE1', '201903', '0101', '2019-03-01', '2019-03-31', 100), "
        "(7, 'GONE2', '201903', '0101', '2019-03-01', '2019-03-31', 200)");
    int listed = -1;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto* list = dynamic_cast<Tfrm_ErrorTaxItemList*>(&d);
        // Other dialogs are turned away. The cast to int gives both returns of the lambda the same
        // type, which its deduced return type requires.
        if (!list) return int(QDialog::Rejected);
        listed = int(list->Grid()->DataList.size());
        EXPECT_EQ(list->windowTitle(), QStringLiteral("正常工资薪金所得_纳税基础信息校验结果"));
        // The clearing asks for confirmation, so the answer has to be queued before the click.
        env.Data.Env.UI().QueueResult(svclib::mrYes);
        list->btnClearClick();
        return list->result();
    };
    // The list appears while the view opens, so the handler runs inside this call and had to be
    // set beforehand. The start value of -1 tells a list that did not appear from one that was
    // empty.
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(listed, 2);
    ASSERT_FALSE(env.Dialogs.Seen.empty());
    EXPECT_EQ(env.Dialogs.Seen[0], "frm_ErrorTaxItemList");
    // Remembered for the last check: a call with an empty list must leave the number of dialogs as
    // it is.
    const size_t seen = env.Dialogs.Seen.size();
    EXPECT_EQ(env.Data.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE NSRID LIKE 'GONE%'"),
              "0");
    EXPECT_EQ(env.Data.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB"), "20");
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
    // An empty list shows no dialog.
    ShowErrorTaxItemList(QStringLiteral("x"), view->Manager(),
                         view->Manager()->NewTaxItems().Get());
    EXPECT_EQ(env.Dialogs.Seen.size(), seen);
}

// Runs the dialog for choosing the prefill range three times: confirmed with each range, and
// cancelled. A result of 1 means confirmed and 2 cancelled.
TEST(ReportFillView, PrefillRangeDialog) {
    testing::TDialogRunner runner;
    const struct {
        int In;
        bool Tick, Confirm;
        int Result, Range;
    } cases[] = {{1, true, true, 1, 1}, {2, true, true, 1, 2}, {2, false, false, 2, 2}};
    for (const auto& c : cases) {
        // Starts as true, so the false expected below also proves that the handler has run.
        bool enabledBefore = true;
        runner.Handler = [&](QDialog& d) {
            auto& dialog = dynamic_cast<Tfrm_YKYJSelect&>(d);
            enabledBefore = dialog.btnEnter->isEnabled();
            // The range handed in decides which choice is set at the start: 2 checks rbfw2, and 1
            // leaves it unchecked.
            EXPECT_EQ(dialog.rbfw2->isChecked(), c.In == 2);
            if (c.Tick) {
                // setChecked does not emit Qt's clicked signal, so the click handler is called by
                // hand afterwards.
                dialog.cbEnter->setChecked(true);
                dialog.cbEnterClick();
            }
            if (c.Confirm)
                dialog.btnEnterClick();
            else
                dialog.btnCanleClick();
            return dialog.result();
        };
        // The flag and the message start with values that show a change: the flag must turn to 1
        // on confirmation only, and a cancel must empty the message. In the cancelled case the
        // range goes in as 2 and comes back as 2.
        int range = c.In, flag = 0;
        QString message = QStringLiteral("x");
        EXPECT_EQ(SelectPrefillRange(range, flag, message), c.Result);
        EXPECT_FALSE(enabledBefore) << "确认 waits for the tick";
        EXPECT_EQ(range, c.Range);
        EXPECT_EQ(flag, c.Result == 1 ? 1 : 0);
        if (c.Result == 2) EXPECT_TRUE(message.isEmpty());
    }
    // A dialog of its own shows that the button follows the tick both ways and is locked again
    // when the tick is removed.
    Tfrm_YKYJSelect dialog;
    dialog.cbEnter->setChecked(true);
    dialog.cbEnterClick();
    EXPECT_TRUE(dialog.btnEnter->isEnabled());
    dialog.cbEnter->setChecked(false);
    dialog.cbEnterClick();
    EXPECT_FALSE(dialog.btnEnter->isEnabled());
}

TEST(ReportFillView, BatchModifyAddsToTheSelectedRows) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // With two rows selected, the dialog is expected to start with the choice for selected rows;
    // with one or none it starts with the current page, as the rules test checks.
    view->Grid()->SelectRows({0, 1});
    const std::string a = view->Grid()->DataList[0]->GetPropTextByName("NSRID");
    const std::string b = view->Grid()->DataList[1]->GetPropTextByName("NSRID");
    const std::string c = view->Grid()->DataList[2]->GetPropTextByName("NSRID");
    // Despite its name it reads the database on each call. The values taken before the change are
    // therefore kept in sa, sb and sc, and the calls at the end give the new ones.
    const auto before = [&](const std::string& id) {
        return rtl::Currency::Parse(StoredText(env, "SRE", id));
    };
    const rtl::Currency sa = before(a), sb = before(b), sc = before(c);
    bool selectedScope = false;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto* edit = dynamic_cast<TFrm_EditCol*>(&d);
        if (!edit) return int(QDialog::Accepted);  // the manager's result
        auto& dialog = *edit;
        selectedScope = dialog.rbOnlySelect->isChecked();
        // The column is chosen by its caption, as the user sees it, so the test does not depend on
        // its place in the list.
        dialog.CBoxCol->setCurrentIndex(dialog.CBoxCol->findText(QStringLiteral("*本期收入")));
        dialog.CBoxColSelect();
        EXPECT_TRUE(dialog.BtnOperater->isEnabled());
        // Operator 2 adds the value to what is there, which the sums at the end confirm.
        dialog.N1Click(2);
        dialog.EditValue->setText(QStringLiteral("100.50"));
        dialog.btnOkClick();
        return dialog.result();
    };
    QString title;
    // The hooks are shared by the whole program, so a copy is kept and put back after the run. The
    // replacements below hold references to this test's locals and must not outlive it.
    const viewlib::TResultInfoUi keep = viewlib::ResultInfoUi();
    viewlib::ResultInfoUi().ResultView = [&](const QString& t, const QString&, const QString&) {
        title = t;
    };
    // The other way of reporting leaves a title of its own, so the check of the title also tells
    // which of the two ways was taken.
    viewlib::ResultInfoUi().MessageBox = [&](const QString&) { title = QStringLiteral("<box>"); };
    view->DoBatchModify();
    viewlib::ResultInfoUi() = keep;
    EXPECT_TRUE(selectedScope);
    EXPECT_EQ(title, QStringLiteral("正常工资薪金所得"));
    EXPECT_EQ(before(a), sa + rtl::Currency::Parse("100.50"));
    EXPECT_EQ(before(b), sb + rtl::Currency::Parse("100.50"));
    // The third row was not selected, and its unchanged amount shows that the change stopped at
    // the selection.
    EXPECT_EQ(before(c), sc);
}

// A grid of a few described columns, as the batch-modify dialog reads it.
struct TEditColGrid {
    TEditColGrid() : Grid(&Parent) {
        // The data type steers the dialog: type 0 is not offered, 1 takes numbers and 2 takes
        // dates. 已申报 is a number too, but read-only, which leaves it out of the list.
        const struct {
            const char* Caption;
            const char* Prop;
            uint8_t DataType;
            bool ReadOnly;
        } columns[] = {{"姓名", "XM", 0, false},       {"*本期收入", "SRE", 1, false},
                       {"出生日期", "CSRQ", 2, false}, {"减除费用", "BQQTKC.JCFY", 1, false},
                       {"工作天数", "TS", 1, false},   {"已申报", "YSB", 1, true}};
        // A fixed column without a caption comes first, in the place that the check boxes have in
        // the view's grid.
        Grid.Columns.Add()->SetFixed(true);
        for (const auto& c : columns) {
            viewlib::TVSTColumn* col = Grid.Columns.Add();
            col->SetCaption(QString::fromUtf8(c.Caption));
            col->SetPropName(QString::fromUtf8(c.Prop));
            col->SetDataType(c.DataType);
            col->SetReadOnly(c.ReadOnly);
        }
        Grid.BuildColumns();
    }
    // Declared before Grid, because members are built in this order and the grid is given the
    // parent's address. They go in reverse order, so the grid is gone before its parent.
    QWidget Parent;
    viewlib::TVSTGridViewer Grid;
};

TEST(ReportFillView, BatchModifyDialogRules) {
    TReportFillEnv env;
    TEditColGrid fixture;
    // Operator 5 divides, hence the refusal of 0 and also of 0.00, which is the same amount
    // written differently. Where OperatorOpen is false the operator is fixed, and Op is not put to
    // use.
    const struct {
        const char* Column;
        int Op;
        const char* Value;
        bool OperatorOpen;
        const char* Message;  // nullptr: accepted
    } cases[] = {
        {"*本期收入", 5, "0", true, "除数不能为零，请重新输入！"},
        {"*本期收入", 5, "0.00", true, "除数不能为零，请重新输入！"},
        {"*本期收入", 4, "1.5", true, nullptr},
        {"*本期收入", 1, "abc", true, "您输入的数值不符合要求，请重新输入！"},
        {"出生日期", 1, "2019-13-40", false, "您输入的日期不符合要求，请重新输入！"},
        {"出生日期", 1, "2019-03-05", false, nullptr},
        {"工作天数", 1, "12", false, nullptr},
        {"－请选择－", 1, "1", true, "请选择需要编辑的列！"},
    };
    for (const auto& c : cases) {
        env.Data.Env.UI().Clear();
        // Each case gets a dialog of its own, so no column, operator or result is carried over
        // from the case before.
        TFrm_EditCol dialog(fixture.Grid, true);
        const int at = dialog.CBoxCol->findText(QString::fromUtf8(c.Column));
        ASSERT_GE(at, 0) << c.Column;
        dialog.CBoxCol->setCurrentIndex(at);
        dialog.CBoxColSelect();
        // Entry 0 is the prompt and not a column, so the state of the operator button is checked
        // for real columns only.
        if (at > 0) EXPECT_EQ(dialog.BtnOperater->isEnabled(), c.OperatorOpen) << c.Column;
        if (c.OperatorOpen) dialog.N1Click(c.Op);
        dialog.EditValue->setText(QString::fromUtf8(c.Value));
        dialog.btnOkClick();
        if (c.Message) {
            EXPECT_EQ(env.Messages(), std::vector<std::string>{c.Message}) << c.Value;
            // A refusal must leave the dialog unaccepted, or the caller would go on with the
            // refused value.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(env.Messages().empty()) << c.Value;
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // With a fixed operator the dialog has to answer 1, whatever the case's Op says.
            EXPECT_EQ(dialog.Result().Operator, c.OperatorOpen ? c.Op : 1);
        }
    }
    // Text and importless columns are not offered.
    TFrm_EditCol offered(fixture.Grid, true);
    // findText gives -1 for a caption that is not in the list.
    EXPECT_LT(offered.CBoxCol->findText(QStringLiteral("姓名")), 0);
    EXPECT_LT(offered.CBoxCol->findText(QStringLiteral("已申报")), 0);
    // The basic deduction: four amounts in region "54", one elsewhere; its operator fixed.
    for (const char* region : {"540100", "310100"}) {
        // Set before the dialog is built, since the amounts offered depend on the region.
        env.Data.Env.Platform().CurrentXZQHDM = region;
        TFrm_EditCol dialog(fixture.Grid, true);
        EXPECT_EQ(dialog.cbxKCBZ->count(), std::string(region) == "540100" ? 4 : 1);
        const int at = dialog.CBoxCol->findText(QStringLiteral("减除费用"));
        ASSERT_GT(at, 0);
        dialog.CBoxCol->setCurrentIndex(at);
        dialog.CBoxColSelect();
        EXPECT_FALSE(dialog.BtnOperater->isEnabled());
        EXPECT_TRUE(dialog.cbxKCBZ->isVisibleTo(&dialog));
        // Choosing the column already puts the first amount into the value field, so confirming at
        // once has a value to work with.
        EXPECT_EQ(dialog.EditValue->text(), dialog.cbxKCBZ->itemText(0));
    }
    // Not offered outside the wage item; a third decimal refused.
    TFrm_EditCol labour(fixture.Grid, false);
    EXPECT_LT(labour.CBoxCol->findText(QStringLiteral("减除费用")), 0);
    labour.CBoxCol->setCurrentIndex(labour.CBoxCol->findText(QStringLiteral("*本期收入")));
    labour.CBoxColSelect();
    labour.EditValue->clear();
    // Typed key by key, because the limit acts on what is typed. The third decimal is dropped and
    // not rounded in: the field reads 12.34 and not 12.35.
    QTest::keyClicks(labour.EditValue, "12.345");
    EXPECT_EQ(labour.EditValue->text(), QStringLiteral("12.34"));
    EXPECT_TRUE(labour.rbOnlyCurrPage->isChecked()) << "one or no row selected";
}

// Saves choices in the dialog and opens new views to see them kept: a hidden column, a moved one
// and one taken out of the sums. Then it resets them. The views share one environment, so each
// stage builds on what the one before has saved.
TEST(ReportFillView, ColumnSetHidesSumsMovesResetsAndIsKept) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // Finds an entry by caption in the dialog's present order, so it has to be asked again after a
    // move; an unknown caption gives -1.
    auto rowOf = [](Tfrm_ColumnSet& d, const char* caption) {
        for (int i = 0; i < int(d.Items.size()); ++i)
            if (d.Items[i]->GetCaption() == caption) return i;
        return -1;
    };
    // Hide 所得项目, try to hide the mandatory *姓名, move 备注 up, save.
    std::string above;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
        EXPECT_TRUE(dialog.VSTColumnSet->isColumnHidden(3)) << "no sum column from the view";
        dialog.ClickPicture(rowOf(dialog, "所得项目"), 2);
        const int name = rowOf(dialog, "*姓名");
        dialog.ClickPicture(name, 2);
        EXPECT_TRUE(dialog.Items[name]->GetIsVisible()) << "a shown mandatory column stays";
        // The box acts on all columns at once: unticking hides those that may be hidden, and
        // ticking shows them again. This undoes the hiding of 所得项目 done above, which is why that
        // entry is clicked once more afterwards.
        dialog.chkSFXS->setChecked(false);
        dialog.chkSFXSMouseUp();
        EXPECT_TRUE(dialog.Items[name]->GetIsVisible());
        dialog.chkSFXS->setChecked(true);
        dialog.chkSFXSMouseUp();
        dialog.ClickPicture(rowOf(dialog, "所得项目"), 2);
        const int remark = rowOf(dialog, "备注");
        // The neighbour is remembered by field name and not by position, since positions differ
        // between the dialog and the grids compared later.
        above = dialog.Items[remark - 1]->GetFieldName();
        // The move button works on the current entry, so the remark is made current first.
        dialog.VSTColumnSet->setCurrentItem(dialog.VSTColumnSet->topLevelItem(remark));
        dialog.BtnUPClick();
        EXPECT_EQ(rowOf(dialog, "备注"), remark - 1);
        dialog.btnOKClick();
        return dialog.result();
    };
    view->DoColumnSet();
    EXPECT_EQ(env.Messages().back(), "显示列设定保存成功。");
    const int sdxm = ColumnOf(*view, "SDXM");
    ASSERT_GE(sdxm, 0);
    // A hidden column stays in the grid with Visible off, which is why its index can still be
    // looked up.
    EXPECT_FALSE(view->Grid()->Columns.GetColumn(sdxm)->Visible);
    // A new view keeps the choices.
    env.Dialogs.Handler = nullptr;
    TFrm_YKYJView_ReportFill* again = env.Open("0101");
    const int hidden = ColumnOf(*again, "SDXM");
    ASSERT_GE(hidden, 0);
    EXPECT_FALSE(again->Grid()->Columns.GetColumn(hidden)->Visible);
    ASSERT_FALSE(above.empty());
    EXPECT_LT(ColumnOf(*again, "BZ"), ColumnOf(*again, above.c_str())) << above;
    EXPECT_LT(ColumnOf(*view, "BZ"), ColumnOf(*view, above.c_str())) << "rebuilt at once";

    // The sum choice, through the dialog with its sum column: SRE unsummed, its footer empty.
    auto columns = rtl::Ref<framework::IColumnInfos>(again->ColumnInfos);
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
        EXPECT_FALSE(dialog.VSTColumnSet->isColumnHidden(3));
        // Picture column 3 switches the sum, as column 2 switches visibility.
        dialog.ClickPicture(rowOf(dialog, "*本期收入"), 3);
        dialog.btnOKClick();
        return dialog.result();
    };
    // The view's own call leaves the sum column out, so the dialog is run directly here, with the
    // third argument asking for it.
    Tfrm_ColumnSet sums;
    EXPECT_TRUE(
        sums.Execute(columns.Get(), again->windowTitle().toStdString(), true, columns.Get()));
    // A new view is opened because this dialog was run apart from any view, and so the open ones
    // were not rebuilt.
    TFrm_YKYJView_ReportFill* third = env.Open("0101");
    EXPECT_TRUE(Footer(*third, "SRE").isEmpty()) << Footer(*third, "SRE").toStdString();

    // Reset brings the defaults back (saved on OK); "确认" without a change ends without OK.
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
        // The reset asks first, so the answer is queued before the click.
        env.Data.Env.UI().QueueResult(svclib::mrYes);
        dialog.btnReSetClick();
        EXPECT_TRUE(dialog.Items[rowOf(dialog, "所得项目")]->GetIsVisible());
        dialog.btnOKClick();
        return dialog.result();
    };
    third->DoColumnSet();
    // Read from the same view: after OK its columns have been rebuilt, and the column hidden at
    // the start of the test shows again.
    EXPECT_TRUE(third->Grid()->Columns.GetColumn(ColumnOf(*third, "SDXM"))->Visible);
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrm_ColumnSet&>(d);
        dialog.btnOKClick();
        return dialog.result();
    };
    Tfrm_ColumnSet unchanged;
    // OK was pressed without a change, so Execute answers false and its caller has nothing to
    // rebuild.
    EXPECT_FALSE(unchanged.Execute(columns.Get(), "x", false, columns.Get()));
}

// --- every way a cell edit ends, through the widgets

struct TCellEditFixture {
    TCellEditFixture() {
        // The month was calculated: no row asks for a calculation.
        env.Data.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 0");
        // Opened after the update above, so the rows are loaded with the mark at 0 and a later 1
        // can only come from an edit.
        view = env.Open("0101");
        // Qt gives the keyboard focus to a widget of the active window. ClickAndType checks the
        // focus widget and types into it, so the window is activated and waited for first.
        view->activateWindow();
        (void)QTest::qWaitForWindowActive(view);
        sre = ColumnOf(*view, "SRE");
        nsrid = view->Grid()->DataList[0]->GetPropTextByName("NSRID");
        // Brought into the form that Stored gives for SRE, so the two texts can be compared
        // directly.
        before = rtl::Currency::Parse(StoredText(env, "SRE", nsrid)).ToString();
    }
    QTreeView* Main() const { return view->Grid()->Frame().Main(); }
    // visualRect gives viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the tree. A cell outside the visible part has to be scrolled to first.
    QPoint CellCentre(int row, int column) const {
        return Main()->visualRect(view->Grid()->Model().index(row, column)).center();
    }
    // A click on a cell opens its editor with the focus and the cell text selected: what is
    // typed replaces it (never "0.00" followed by the typed digits).
    TPropertyEditLink_TaxBase* ClickAndType(int row, const char* text) {
        // Unlike EditCell, this goes through a real mouse click, so the way the editor opens and
        // takes the focus is tested too.
        QTest::mouseClick(Main()->viewport(), Qt::LeftButton, {}, CellCentre(row, sre));
        QApplication::processEvents();
        QApplication::processEvents();
        auto* link = dynamic_cast<TPropertyEditLink_TaxBase*>(view->Grid()->Frame().Editing());
        // Answers null and leaves the assertion to the caller, because the ASSERT macros only work
        // in functions that return nothing.
        if (!link) return nullptr;
        EXPECT_EQ(QApplication::focusWidget(), link->Edit());
        // Needed beside the next check: an empty text with an empty selection would pass that one.
        EXPECT_FALSE(link->Edit()->text().isEmpty());
        EXPECT_EQ(link->Edit()->selectedText(), link->Edit()->text());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
        return link;
    }
    std::string Stored(const char* field) {
        // Money is brought into one form through Currency; other fields, such as GXBZ, come back
        // as the database gives them.
        const std::string text = StoredText(env, field, nsrid);
        return std::string(field) == "SRE" ? rtl::Currency::Parse(text).ToString() : text;
    }

    // Declared before the view pointer and destroyed after it. Stored reads through this
    // environment, so the database can still be asked once the view has closed.
    TReportFillEnv env;
    // Gone once "closing the view" has closed it.
    QPointer<TFrm_YKYJView_ReportFill> view;
    int sre = -1;
    std::string nsrid, before;
};

// Types the same amount and then leaves the cell in seven ways. Each must save the amount and mark
// the row for calculation, whichever event ended the edit.
TEST(ReportFillView, EveryWayAnEditEndsSavesTheCell) {
    const struct {
        const char* Way;
        std::function<void(TCellEditFixture&, TPropertyEditLink_TaxBase*)> End;
    } cases[] = {
        {"Enter", [](auto&, auto* l) { QTest::keyClick(l->Edit(), Qt::Key_Return); }},
        {"Tab", [](auto&, auto* l) { QTest::keyClick(l->Edit(), Qt::Key_Tab); }},
        {"arrow down", [](auto&, auto* l) { QTest::keyClick(l->Edit(), Qt::Key_Down); }},
        {"click on a scrolling cell",
         [](auto& f, auto*) {
             // Goes to another row of the same column, so the click ends one edit and may begin
             // another.
             QTest::mouseClick(f.Main()->viewport(), Qt::LeftButton, {}, f.CellCentre(2, f.sre));
         }},
        {"click on a frozen cell",
         [](auto& f, auto*) {
             // The fixed columns are a tree of their own with its own viewport, so this click
             // arrives at a different widget from the one that holds the editor.
             QTreeView* fixed = f.view->Grid()->Frame().Fixed();
             const QRect cell = fixed->visualRect(f.view->Grid()->Model().index(2, 0));
             QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"focus out",
         [](auto& f, auto*) { QTest::mouseClick(f.view->edtPageNum, Qt::LeftButton); }},
        {"closing the view", [](auto& f, auto*) { f.view->btnBack->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        // A new fixture for each way: the edit changes the stored row, and the last way closes the
        // view.
        TCellEditFixture f;
        ASSERT_NE(f.view, nullptr);
        // If the amount were already stored, finding it afterwards would prove nothing.
        ASSERT_NE(f.before, "12345.67");
        TPropertyEditLink_TaxBase* link = f.ClickAndType(0, "12345.67");
        ASSERT_NE(link, nullptr);
        c.End(f, link);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(f.Stored("SRE"), "12345.67");
        // The fixture has set this mark to 0 for all rows, so the 1 comes from saving the edit.
        EXPECT_EQ(f.Stored("GXBZ"), "1") << "the changed row is calculated anew";
        // After closing, the pointer may be null; then only the database is left to check.
        if (f.view)
            EXPECT_EQ(f.view->Grid()->Model().CellText(0, f.sre).remove(QLatin1Char(',')),
                      QStringLiteral("12345.67"));
    }
}

TEST(ReportFillView, DoubleClickSavesTheCellBeforeTheRowEditor) {
    TCellEditFixture f;
    ASSERT_NE(f.view, nullptr);
    TPropertyEditLink_TaxBase* link = f.ClickAndType(0, "2222.22");
    ASSERT_NE(link, nullptr);
    std::string storedWhenOpened, shownWhenOpened;
    f.env.Dialogs.Handler = [&](QDialog& d) {
        // Read at the moment the row editor appears, which shows the order: the cell was saved
        // before the dialog came up and not at some point after it.
        storedWhenOpened = f.Stored("SRE");
        // The field is found by its object name. Its text shows that the row editor was filled
        // with the new amount and not with the one from before the edit.
        if (auto* edit = d.findChild<QLineEdit*>("edtSRE"))
            shownWhenOpened = edit->text().toStdString();
        // Rejected, so the row editor adds no saving of its own and the stored amount is owed to
        // the cell edit alone.
        return int(QDialog::Rejected);
    };
    QTest::mouseDClick(link->Edit(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(f.env.Dialogs.Seen, std::vector<std::string>{"Frm_YJYKReportEdit"});
    EXPECT_EQ(storedWhenOpened, "2222.22");
    EXPECT_EQ(shownWhenOpened, "2222.22");
    EXPECT_EQ(f.Stored("GXBZ"), "1");
}

// A typed amount the field cannot hold is refused as typed, with its message; the click on
// another cell goes nowhere and the editor stays open with the user's text.
TEST(ReportFillView, RefusedTypedAmountKeepsTheEditorOnAClickElsewhere) {
    const struct {
        const char* Typed;
        const char* Message;
    } cases[] = {
        {"-5000", "【*本期收入】编辑错误:项目[本期收入]不能小于零！"},
        {"99999999999999999", "【*本期收入】编辑错误:项目[本期收入]数据超过了最大范围，请检查！"},
        // Not a two-decimal amount: never saved rounded to 0.00.
        {"0.0015", "【*本期收入】编辑错误:项目[本期收入]不是正确的金额！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TCellEditFixture f;
        ASSERT_NE(f.view, nullptr);
        TPropertyEditLink_TaxBase* link = f.ClickAndType(0, c.Typed);
        ASSERT_NE(link, nullptr);
        // The field itself must not cut or block the text: the refusal comes when the edit ends,
        // with a message about what the user really typed.
        EXPECT_EQ(link->Edit()->text(), QString::fromLatin1(c.Typed)) << "taken as typed";
        // Emptied just before the click, so the comparison below covers this refusal and nothing
        // older.
        f.env.Data.Env.UI().Clear();
        QTest::mouseClick(f.Main()->viewport(), Qt::LeftButton, {}, f.CellCentre(3, f.sre));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(f.env.Messages(), std::vector<std::string>{c.Message});
        // The same editor object and not a new one opened on the row clicked, so the user's text
        // is kept with it.
        EXPECT_EQ(f.view->Grid()->Frame().Editing(), link) << "the editor stays open";
        EXPECT_TRUE(link->Edit()->text().startsWith(QString::fromLatin1(c.Typed)))
            << link->Edit()->text().toStdString();
        EXPECT_EQ(f.Main()->currentIndex().row(), 0);
        EXPECT_EQ(f.Stored("SRE"), f.before);
        // A refused edit must not ask for a calculation either, so the mark stays at the fixture's
        // 0.
        EXPECT_EQ(f.Stored("GXBZ"), "0");
    }
}

// An income typed below the row's tax-free income fails the check of the tax-free column: the
// box names that column, not the one edited, and nothing is stored.
TEST(ReportFillView, ARefusalOnAnotherColumnNamesThatColumn) {
    TCellEditFixture f;
    ASSERT_NE(f.view, nullptr);
    const int mssd = ColumnOf(*f.view, "MSSD");
    ASSERT_GE(mssd, 0);
    // Scrolls to the cell, clicks it, types and presses Enter. It answers the editor that was
    // opened, which Enter may already have ended, so after an accepted value the pointer is good
    // for a null check only.
    const auto typeInto = [&](int column, const char* text) {
        // The column may lie right of what the grid shows: brought into view as by its scroll bar.
        f.Main()->scrollTo(f.view->Grid()->Model().index(0, column));
        QApplication::processEvents();
        QTest::mouseClick(f.Main()->viewport(), Qt::LeftButton, {}, f.CellCentre(0, column));
        QApplication::processEvents();
        QApplication::processEvents();
        auto* link = dynamic_cast<TPropertyEditLink_TaxBase*>(f.view->Grid()->Frame().Editing());
        EXPECT_NE(link, nullptr) << column;
        // A failed EXPECT does not stop the lambda, so this return keeps the null pointer from
        // being used below.
        if (!link) return link;
        EXPECT_EQ(QApplication::focusWidget(), link->Edit());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        return link;
    };
    f.env.Data.Env.UI().Clear();
    // The first step is valid and sets the stage: tax-free income of 1.00 is stored while the
    // row's income is still higher.
    ASSERT_NE(typeInto(mssd, "1.00"), nullptr);
    ASSERT_TRUE(f.env.Messages().empty()) << f.env.Messages().front();
    ASSERT_EQ(rtl::Currency::Parse(f.Stored("MSSD")).ToString(), "1.00");

    // 0.50 is a proper amount in itself, but it is less than the 1.00 of tax-free income just
    // stored. The check therefore fails on MSSD although SRE is the cell being edited.
    TPropertyEditLink_TaxBase* link = typeInto(f.sre, "0.50");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(f.env.Messages(), std::vector<std::string>{
                                    "【本期免税收入】编辑错误:免税所得不能大于收入额，请检查。"});
    EXPECT_EQ(f.view->Grid()->Frame().Editing(), link) << "the editor stays open";
    EXPECT_EQ(f.Stored("SRE"), f.before);
}

// In an open cell Ctrl+A selects the text; after a refusal the refused text is selected, so
// that what is typed next replaces it (never "0.0015" followed by the new digits).
TEST(ReportFillView, TypingAfterCtrlAOrARefusalReplacesTheCellText) {
    // One editor goes through it all: a first text, its replacement after Ctrl+A, the refusal of
    // that, and a second replacement typed without selecting anything.
    TCellEditFixture f;
    ASSERT_NE(f.view, nullptr);
    TPropertyEditLink_TaxBase* link = f.ClickAndType(0, "123");
    ASSERT_NE(link, nullptr);
    QTest::keyClick(link->Edit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(link->Edit()->selectedText(), QStringLiteral("123"));
    // Typed over the selection; had Ctrl+A not selected the text, the field would hold 1230.0015.
    QTest::keyClicks(link->Edit(), QStringLiteral("0.0015"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("0.0015"));
    f.env.Data.Env.UI().Clear();
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.env.Messages(),
              std::vector<std::string>{"【*本期收入】编辑错误:项目[本期收入]不是正确的金额！"});
    ASSERT_EQ(f.view->Grid()->Frame().Editing(), link) << "the editor stays open";
    EXPECT_EQ(QApplication::focusWidget(), link->Edit());
    // Typed straight after the refusal with no selecting in between, so this passes only if the
    // view has selected the refused text itself.
    QTest::keyClicks(link->Edit(), QStringLiteral("20000"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("20000"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    // The expected amount takes the same way through Currency as the stored one, so both have the
    // same number of decimals.
    EXPECT_EQ(f.Stored("SRE"), rtl::Currency::Parse("20000").ToString());
}

// An exception out of an action reaches the user as a message; the view goes on.
TEST(ReportFillView, ExceptionOfAnActionIsShownNotFatal) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const size_t rows = view->Grid()->DataList.size();
    // The hooks outlive the test, so the original is kept and put back once the action has run.
    // EXPECT_NO_THROW catches what it reports, so the restoring is reached even when the check
    // fails.
    auto& hooks = ReportFillHooks();
    const auto keep = hooks.ShowSYJKBX;
    hooks.ShowSYJKBX = [](const std::string&) { throw rtl::Exception("保单列表不可用。"); };
    env.Data.Env.UI().Clear();
    viewlib::TPopRec entry;
    entry.ItemName = QStringLiteral("M_SYJKBX");
    // Calls the popup's handler as if the entry had been chosen. The exception has to be caught
    // inside it, shown to the user and logged with the name of the handler.
    EXPECT_NO_THROW(view->pc_Advance->OnPopSelect(view->pc_Advance, entry));
    hooks.ShowSYJKBX = keep;
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"保单列表不可用。"});
    EXPECT_TRUE(env.Data.Env.Logged("[pc_AdvancePopSelect]保单列表不可用。"));
    EXPECT_EQ(view->Grid()->DataList.size(), rows) << "the rows are loaded again all the same";
}

}  // namespace
}  // namespace withholdview
