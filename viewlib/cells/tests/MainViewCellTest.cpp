/*
 * Checks what each ready-made cell kind contains and what a click on it asks of the host.
 * RecordingEnv installs a shared TCellEnv whose functions append their arguments to vectors; a
 * click runs the cell's handler, the handler calls the environment, and the test compares the
 * vectors. The environment is therefore created before the cell and outlives it. Shown supplies a
 * painted cell where real mouse clicks are needed, while other tests call the handlers directly.
 * Some kinds and tests exist only when SHELLVIEW_HOME_ADMINVIEW is defined.
 */
#include "viewlib/cells/f_MainViewCell.h"

#include <memory>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "viewlib/cells/f_MainViewData.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

// Records what the cells ask of the host; the menu manager's codes are the sub-application code
// followed by the groups, as in this system.
struct RecordingEnv {
    std::vector<std::string> opened, asked, switched, traces, errors;
    std::string payTaxModel;  // empty: not recorded
    // The reply Ask gives; a test sets it before triggering the click.
    bool answerYes = true;
    bool pensionVisible = false;
    int realNameFailed = 0, notSubmitted = 0;

    // The lambdas hold this and read the fields when they are called, so a test may change a count
    // or an answer after construction. For the same reason the object must stay where it was built
    // while it is installed.
    RecordingEnv() {
        TCellEnv env;
        env.SubAppCode = [] { return std::string("M9"); };
        env.OpenFunction = [this](const std::string& code) {
            opened.push_back(code);
            return true;
        };
        // Puts the sub-application code in front: "300-07-01-00-00" becomes "M9300-07-01-00-00".
        env.MenuFuncCode = [](const std::string& groups) { return "M9" + groups; };
        env.MenuListHas = [this](const std::string& code) {
            // A single menu entry can be switched on; every other code is reported as absent.
            return pensionVisible && code == "M9101-02-01-17-00";
        };
        env.RealNameFailedCount = [this] { return realNameFailed; };
        env.NotSubmittedCount = [this] { return notSubmitted; };
        env.UserConfig = [this](const std::string& key, const std::string& def) {
            // Any other key, or an empty payTaxModel, gives back the caller's own default, just as
            // if nothing had been configured.
            return key == "PayTaxModel" && !payTaxModel.empty() ? payTaxModel : def;
        };
        env.Ask = [this](const std::string& text) {
            asked.push_back(text);
            return answerYes;
        };
        env.SwitchLayout = [this](const std::string& code) {
            switched.push_back(code);
            return true;
        };
        env.Enter = [this](const std::string& n) { traces.push_back("enter " + n); };
        env.Leave = [this](const std::string& n) { traces.push_back("leave " + n); };
        env.LogError = [this](const std::string& t) { errors.push_back(t); };
        SetCellEnv(env);
    }
    // Replaces the environment with an empty one, since the installed lambdas would otherwise keep
    // pointing at a destroyed object.
    ~RecordingEnv() { SetCellEnv({}); }
};

// A cell shown in a grid-sized parent and painted once, so that its sub-items have HitRects.
struct Shown {
    // Takes a cell made without a parent and hands it to the parent widget, which deletes it. The
    // cell is attached before parent.show(), because showing a widget also shows the children it
    // has by then.
    explicit Shown(TFlowGridCell* c) : cell(c) {
        cell->setParent(&parent);
        parent.resize(900, 300);
        cell->setGeometry(0, 0, 300, 150);
        parent.show();
        cell->grab();
    }
    QWidget parent;
    TFlowGridCell* cell;
};

// One expected kind. A null line means the cell has no sub-items, while an empty string means it
// has at least one and the first has an empty caption.
struct KindCase {
    const char* name;
    // A factory rather than a widget, so the cell is created inside the test, once its environment
    // is installed.
    std::function<TFlowGridCell*()> make;
    const char* title;
    const char* line;   // the first sub-item's caption
    const char* opens;  // empty: a click opens nothing
};

// The table depends on the build: three kinds without a click action and the person cell are
// common to both, and the pay-tax cell appears in both with a different title.
std::vector<KindCase> Kinds() {
    return {
        {"plain", [] { return new TPlainCell; }, "", nullptr, ""},
        {"title", [] { return new TTitleCell; }, "", nullptr, ""},
        {"single", [] { return new TSingleSubCell; }, "", "", ""},
        {"person", [] { return new TNaturalPersonCell; }, "人员信息采集",
         "自然人基础信息登记、报送和公安系统身份验证", "M9300-02-01-00-00"},
#ifndef SHELLVIEW_HOME_ADMINVIEW
        {"paytax", [] { return new TPayTaxCell; }, "税款缴纳", "个人所得税税款在线缴纳",
         "M9300-07-01-00-00"},
        {"deduction", [] { return new TDeductionCollectionCell; }, "专项附加扣除信息采集",
         "子女教育支出，住房租金支出等信息采集", "M9300-08-03-00-00"},
        {"nonresident", [] { return new TNonResidentDeclareCell; }, "非居民所得申报",
         "工资薪金、劳务报酬、稿酬、特许权使用费等月度申报", "M9300-09-01-00-00"},
        {"integrated", [] { return new TIntegratedDeclareCell; }, "综合所得申报",
         "工资薪金、劳务报酬、稿酬、特许权使用费等月度申报", "M9300-06-01-00-00"},
        {"classified", [] { return new TClassifiedDeclareCell; }, "分类所得申报",
         "利息股息红利、财产租赁、财产转让等月度申报", "M9300-05-01-00-00"},
#else
        {"paytax", [] { return new TPayTaxCell; }, "网上缴款", "个人所得税税款在线缴纳",
         "M9300-07-01-00-00"},
        {"incomequery", [] { return new TIncomeQueryCell; }, "扣缴报告表查询",
         "扣缴所得税报告表申报数据查询、导出、打印", "M9106-01-00-00-00"},
        {"reportfill", [] { return new TIncomeTaxReportFillCell; }, "扣缴所得税报告表填写",
         "工资薪金、劳务报酬、稿酬、利股红等所得项目申报数据填写", "M9101-02-01-00-00"},
        {"declare", [] { return new TDeclareCell; }, "申报表报送", "申报表一键报送和申报结果获取",
         "M9103-02-00-00-00"},
#endif
    };
}

TEST(MainViewCellTest, EachKindFillsItsCellAndItsClickOpensItsCode) {
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.name);
        // Declared before the shown cell, so it is destroyed after it.
        RecordingEnv env;
        Shown shown(k.make());
        IFlowCell& cell = *shown.cell->FlowCell();
        EXPECT_EQ(cell.GetTitle(), QString::fromUtf8(k.title));
        // Tests the pointer, not the text: the "single" kind has an empty line and still needs a
        // sub-item.
        if (k.line) {
            ASSERT_GE(cell.GetSubList()->GetCount(), 1);
            EXPECT_EQ(cell.GetSubList()->GetItem(0)->GetCaption(), QString::fromUtf8(k.line));
        } else {
            EXPECT_EQ(cell.GetSubList()->GetCount(), 0);
        }
        // The page assigns its own picture event.
        EXPECT_FALSE(cell.GetOnDrawIcon());
        // Lands at the middle of the 300 pixel width, near the top. For the kinds that open
        // something, the click belongs to the cell as a whole, so no caption has to be hit.
        QTest::mouseClick(shown.cell, Qt::LeftButton, {}, QPoint(150, 20));
        if (*k.opens) {
            // Comparing the whole vector also catches a click that opens its function twice.
            EXPECT_EQ(env.opened, std::vector<std::string>{k.opens});
            EXPECT_TRUE(cell.GetBordered());
            EXPECT_TRUE(cell.GetHandCursor());
            // Description lines are grey and draw no hover frame.
            EXPECT_EQ(cell.GetSubList()->GetItem(0)->GetColor(), 0x999999u);
            EXPECT_FALSE(cell.GetSubList()->GetItem(0)->GetHoverFrame());
        } else {
            EXPECT_TRUE(env.opened.empty());
            EXPECT_FALSE(cell.GetBordered());
            EXPECT_FALSE(cell.GetHandCursor());
        }
    }
}

TEST(MainViewCellTest, SingleSubCellHasOneDarkLineWithItsHoverFrame) {
    RecordingEnv env;
    TSingleSubCell cell;
    rtl::Ref<ISubElement> item = cell.FlowCell()->GetSubList()->GetItem(0);
    EXPECT_EQ(item->GetColor(), 0x333333u);
    EXPECT_TRUE(item->GetHoverFrame());
    EXPECT_EQ(item->GetCaption(), QString());
}

TEST(MainViewCellTest, PersonCellCountersFollowThePersonManager) {
    RecordingEnv env;
    TNaturalPersonCell cell;
    ISubList& list = *cell.FlowCell()->GetSubList();
    // Index 0 is the description line, 1 and 2 are the counters; the checks below rely on that
    // order.
    ASSERT_EQ(list.GetCount(), 3);
    // New: empty counter captions and a hidden description line.
    EXPECT_FALSE(list.GetItem(0)->GetVisible());
    EXPECT_FALSE(list.GetItem(0)->GetOnGetText());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(list.GetItem(i)->GetCaption(), QString());
        EXPECT_EQ(list.GetItem(i)->GetIconIndex(), 1);
        EXPECT_TRUE(list.GetItem(i)->GetOnGetText());
    }
    // Changed after the cell was built, which shows that the counts are fetched when a text is
    // asked for.
    env.realNameFailed = 2;
    env.notSubmitted = 13;
    struct {
        int index;
        const char* expected;
    } cases[] = {{1, "2人实名认证未通过"},
                 {2, "13人未报送"},
                 {0, "unchanged"},
                 {3, "unchanged"},
                 {-1, "unchanged"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QString text = QStringLiteral("unchanged");
        // The counters use their own templates. The other indices get a usable "%d人", so a wrongly
        // filled text would differ from "unchanged".
        const QString tmpl = c.index >= 1 && c.index <= 2 ? list.GetItem(c.index)->GetTemplate()
                                                          : QString::fromUtf8("%d人");
        // Only indices 1 and 2 write to text; the description line, one past the end and a
        // negative index leave it as it was.
        cell.GetCounterText(c.index, tmpl, text);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

TEST(MainViewCellTest, PersonCellClickIsTraced) {
    RecordingEnv env;
    TNaturalPersonCell cell;
    cell.OnClerkCellClick(&cell);
    EXPECT_EQ(env.traces, (std::vector<std::string>{"enter TNaturalPersonCell.OnClerkCellClick",
                                                    "leave TNaturalPersonCell.OnClerkCellClick"}));
    // A failing host is logged under the handler's name and does not escape.
    SetCellEnv([&] {
        // Starts from the installed environment, so LogError still records while OpenFunction
        // alone is replaced.
        TCellEnv e = CellEnv();
        // The explicit bool is needed: a body that only throws would deduce void, which does not
        // fit the function's type.
        e.OpenFunction = [](const std::string&) -> bool { throw std::runtime_error("断开"); };
        return e;
    }());
    // An exception getting out of the handler would fail the test here, before the log is
    // compared.
    cell.OnClerkCellClick(&cell);
    EXPECT_EQ(env.errors, std::vector<std::string>{"[TNaturalPersonCell.OnClerkCellClick]断开"});
}

#ifdef SHELLVIEW_HOME_ADMINVIEW

// The payment mode is compared with regard to case: "YHD" opens the second function, while "yhd",
// "SFXY" and no setting at all open the usual one.
TEST(MainViewCellTest, AdminPayTaxCellOpensByPaymentMode) {
    struct {
        const char* mode;
        const char* opens;
    } cases[] = {{"", "M9300-07-01-00-00"},
                 {"SFXY", "M9300-07-01-00-00"},
                 {"YHD", "M9104-04-03-00-00"},
                 {"yhd", "M9300-07-01-00-00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingEnv env;
        env.payTaxModel = c.mode;
        TPayTaxCell cell;
        // Calls the stored handler directly, so the cell needs neither a window nor a paint.
        cell.FlowCell()->GetOnClick()(&cell);
        EXPECT_EQ(env.opened, std::vector<std::string>{c.opens});
    }
}

TEST(MainViewCellTest, SuffixCellLinksOpenTheirSchedules) {
    for (bool pension : {false, true}) {
        SCOPED_TRACE(pension);
        RecordingEnv env;
        // Set before the cell is created, because the number of lines depends on it: two without
        // the pension entry, three with it.
        env.pensionVisible = pension;
        Shown shown(new TSuffixReportFillCell);
        IFlowCell& cell = *shown.cell->FlowCell();
        // A handler on the cell would take every click and the links would never get theirs.
        EXPECT_FALSE(cell.GetOnClick());
        EXPECT_FALSE(cell.GetHandCursor());
        ISubList& list = *cell.GetSubList();
        std::vector<std::string> expected = {"M9101-02-01-16-00"};
        // The optional entry belongs between the other two, and expected follows the order of the
        // lines because they are clicked from top to bottom.
        if (pension) expected.push_back("M9101-02-01-17-00");
        expected.push_back("M9101-02-01-15-00");
        ASSERT_EQ(list.GetCount(), int(expected.size()));
        for (int i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(list.GetItem(i)->GetFontStyleKind(), 1);
            EXPECT_TRUE(list.GetItem(i)->GetHoverFrame());
            const TRectI r = list.GetItem(i)->GetHitRect();
            ASSERT_GT(r.Right, r.Left);
            QTest::mouseClick(shown.cell, Qt::LeftButton, {}, r.ToQRect().center());
        }
        EXPECT_EQ(env.opened, expected);
        // Beside the text of the first line nothing opens.
        const TRectI first = list.GetItem(0)->GetHitRect();
        // Still level with the first line but 20 pixels past its right edge: only the text is a
        // link, not the full row.
        QTest::mouseClick(shown.cell, Qt::LeftButton, {}, QPoint(first.Right + 20, first.Top + 2));
        EXPECT_EQ(env.opened.size(), expected.size());
    }
}

// The question is asked exactly once in both runs. Only a yes reaches SwitchLayout, which receives
// the sub-application code "M9"; a no leaves the list empty, and neither answer opens a function.
TEST(MainViewCellTest, SwitchVersionCellAsksFirst) {
    for (bool yes : {false, true}) {
        RecordingEnv env;
        env.answerYes = yes;
        TSwitchVersionCell cell;
        EXPECT_EQ(cell.FlowCell()->GetTitleColor(), 0x0000FFu);
        cell.FlowCell()->GetOnClick()(&cell);
        EXPECT_EQ(env.asked, std::vector<std::string>{TextSwitchQuestion});
        EXPECT_EQ(env.switched, yes ? std::vector<std::string>{"M9"} : std::vector<std::string>{});
        EXPECT_TRUE(env.opened.empty());
    }
}

#endif

}  // namespace
}  // namespace shellview::home
