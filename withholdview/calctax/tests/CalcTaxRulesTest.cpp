// The rules of the calculation and declaration steps without a window.
#include <gtest/gtest.h>

#include "viewlib/grid/Columns.h"
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"

namespace withholdview::calctax {
namespace {

// Counts, Visible and First all use the tab positions of CalcTabs(). FirstTab is fed the expected
// c.Visible rather than the result of VisibleTabs, so a mistake in one function does not also fail
// the other's check.
TEST(CalcTaxRules, TabsShowByTheItemsCountsAndTheFirstOneFollowsItsOwnOrder) {
    struct {
        std::array<int32_t, TabCount> Counts;
        std::array<bool, TabCount> Visible;
        int First;
    } cases[] = {
        // An empty month still shows the wage tab.
        {{0, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}, 0},
        {{3, 1, 0, 0, 2, 0}, {true, true, false, false, true, false}, 0},
        // Franchise before royalty before labour, although laid out the other way round.
        {{0, 1, 1, 1, 0, 0}, {false, true, true, true, false, false}, 3},
        {{0, 1, 1, 0, 0, 0}, {false, true, true, false, false, false}, 2},
        {{0, 0, 0, 0, 0, 4}, {false, false, false, false, false, true}, 5},
        {{0, 0, 0, 0, 1, 4}, {false, false, false, false, true, true}, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleTabs(c.Counts), c.Visible);
        EXPECT_EQ(FirstTab(c.Visible), c.First);
    }
    // With no tab visible there is no first one, and -1 says so. The month of all zero counts does
    // not lead here, because its wage tab stays visible and gives 0.
    EXPECT_EQ(FirstTab({}), -1);
    // The result is a position in CalcTabs(), not a count. "0101" belongs to wages but is not the
    // code of a tab, so it is answered with -1 like an unknown code.
    EXPECT_EQ(TabOfCode("0600"), 3);
    EXPECT_EQ(TabOfCode("0101"), -1);
    // Caption and ColumnFile are C strings; the STREQ form compares their characters, where
    // EXPECT_EQ would compare addresses.
    EXPECT_STREQ(CalcTabs()[5].Caption, "企业年金");
    EXPECT_STREQ(CalcTabs()[2].ColumnFile, "Ulv_YKYJ_CalcTax_FGZXJ.dat");
}

TEST(CalcTaxRules, EarlierMonthsAreDownloadedOnlyForWagePersonsOnceAndNotInJanuary) {
    // The arguments are the number of wage persons, whether the download was already done, and the
    // month. The next two lines each change one of them and turn the answer to false; the last
    // shows that zero persons rule the download out even in December.
    EXPECT_TRUE(NeedsDownload(3, false, 2));
    EXPECT_FALSE(NeedsDownload(3, false, 1));
    EXPECT_FALSE(NeedsDownload(3, true, 2));
    EXPECT_FALSE(NeedsDownload(0, false, 12));
}

TEST(CalcTaxRules, ColumnsAndFootersFollowTheirTypeAndProperty) {
    // The property counts as well as the type: XM and GH are both type 0, yet their CompareType is
    // 1 and 2.
    struct {
        int32_t Type;
        const char* Prop;
        int Alignment, Compare, Data;
    } looks[] = {{0, "XM", 0, 1, 0},   {0, "GH", 0, 2, 0},  {12, "ZZHM", 0, 1, 0},
                 {10, "SL", 1, 2, 1},  {3, "SRE", 1, 0, 1}, {7, "SBRQ", 1, 0, 2},
                 {11, "SFGY", 0, 1, 3}};
    for (const auto& l : looks) {
        const TColumnLook look = ColumnLookOf(l.Type, l.Prop);
        // Set is checked in each row, because an unset look would otherwise pass wherever the
        // expected numbers equal its defaults.
        EXPECT_TRUE(look.Set);
        EXPECT_EQ(look.Alignment, l.Alignment) << l.Prop;
        EXPECT_EQ(look.CompareType, l.Compare) << l.Prop;
        EXPECT_EQ(look.DataType, l.Data) << l.Prop;
    }
    // A type without a rule leaves Set false, which tells the caller that the other members carry
    // no decision.
    EXPECT_FALSE(ColumnLookOf(5, "X").Set);

    // Type, property and tag decide together. SRE and BQQTKC.JCFY are both type 3 with an empty
    // tag, but only SRE is summed; YBTSE of type 2 is summed with tag "1" and left blank with tag
    // "0".
    struct {
        const char* Prop;
        int32_t Type;
        const char* Tag;
        uint8_t Summary;
        const char* Format;
    } footers[] = {
        {"SL", 10, "", viewlib::stCount, "--"},
        {"SSKCS", 3, "", viewlib::stCount, "--"},
        {"GH", 0, "", viewlib::stCount, "合计"},
        {"XM", 0, "", viewlib::stCount, "记录数：0"},
        {"SRE", 3, "", viewlib::stSum, "#,##0.00;-#,##0.00"},
        {"YBTSE", 2, "1", viewlib::stSum, "#,##0.00;-#,##0.00"},
        {"YBTSE", 2, "0", viewlib::stNone, ""},
        {"BQQTKC.JCFY", 3, "", viewlib::stNone, ""},
        {"ZZHM", 0, "", viewlib::stNone, ""},
    };
    for (const auto& f : footers) {
        const TFooterRule rule = FooterRuleOf(f.Prop, f.Type, f.Tag);
        EXPECT_EQ(rule.Summary, f.Summary) << f.Prop << " " << f.Tag;
        EXPECT_EQ(rule.Format, QString::fromUtf8(f.Format)) << f.Prop;
    }
}

TEST(CalcTaxRules, SearchTextsMatchInsideTheFieldsWithCaseAndBlanks) {
    // The first three arguments are the row's work number, name and identity number, the last
    // three the texts searched for in the same order. An empty search text restricts nothing.
    EXPECT_TRUE(RowMatches("A0012", "张三丰", "110101198501010011", "", "", ""));
    // Filled search texts must all be found, each in its own field: "001" lies inside A0012, and
    // "0101" inside the identity number.
    EXPECT_TRUE(RowMatches("A0012", "张三丰", "110101198501010011", "001", "三", "0101"));
    // The search text is taken as typed: "a001" misses A0012 by its case, and on the next line the
    // leading blank in " 三" is not trimmed away.
    EXPECT_FALSE(RowMatches("A0012", "张三丰", "110101198501010011", "a001", "", ""));
    EXPECT_FALSE(RowMatches("A0012", "张三丰", "110101198501010011", "", " 三", ""));
    // An empty field fails a filled search text, so a person without a work number drops out once
    // one is searched for.
    EXPECT_FALSE(RowMatches("", "张三丰", "X", "1", "", ""));
}

TEST(CalcTaxRules, PagingMovesThroughTheFilteredRows) {
    // Page counts from 1 and First from 0. Page 9 of 25 rows at size 10 is pulled back to page 3,
    // with First 20 and 5 rows left. Size 0 works as 1, so page 2 starts at row 1 of 25 pages. No
    // rows give page 1 of 0.
    struct {
        int Count, Size, Page;
        int First, Rows, ShownPage, Pages;
        bool Prev, Next;
        const char* Info;
    } cases[] = {
        {0, 10, 1, 0, 0, 1, 0, false, false, "1/0"},  {25, 10, 1, 0, 10, 1, 3, false, true, "1/3"},
        {25, 10, 3, 20, 5, 3, 3, true, false, "3/3"}, {25, 10, 9, 20, 5, 3, 3, true, false, "3/3"},
        {25, 0, 2, 1, 1, 2, 25, true, true, "2/25"},
    };
    for (const auto& c : cases) {
        const TPaging p = PagingOf(c.Count, c.Size, c.Page);
        EXPECT_EQ(p.First, c.First) << c.Count << "/" << c.Size << "/" << c.Page;
        EXPECT_EQ(p.Rows, c.Rows);
        EXPECT_EQ(p.Page, c.ShownPage);
        EXPECT_EQ(p.Pages, c.Pages);
        EXPECT_EQ(p.Prev, c.Prev);
        EXPECT_EQ(p.Next, c.Next);
        EXPECT_EQ(p.Info, QString::fromUtf8(c.Info));
        // The record count covers the whole filtered list, not the rows of the page shown.
        EXPECT_EQ(p.RecCount, QStringLiteral("共%1条记录").arg(c.Count));
    }
    // PageSizeOf turns whatever text it gets into a usable size: text that is no number and zero
    // become 1, blanks around a number are ignored, and too large a number is cut to MaxPageSize.
    EXPECT_EQ(PageSizeOf(QStringLiteral("abc")), 1);
    EXPECT_EQ(PageSizeOf(QStringLiteral(" 50 ")), 50);
    EXPECT_EQ(PageSizeOf(QStringLiteral("0")), 1);
    EXPECT_EQ(PageSizeOf(QStringLiteral("20000")), MaxPageSize);
    // PageSizeAccepted judges the text instead of mending it, so "0" is refused here although
    // PageSizeOf makes 1 of it.
    EXPECT_TRUE(PageSizeAccepted(QStringLiteral("10000")));
    EXPECT_FALSE(PageSizeAccepted(QStringLiteral("10001")));
    EXPECT_FALSE(PageSizeAccepted(QStringLiteral("0")));
    EXPECT_FALSE(PageSizeAccepted(QStringLiteral("")));
}

TEST(CalcTaxRules, ExportNamesEndInXlsAndAmountsAndRatesHaveTheirPatterns) {
    // The name says the format written (.xlsx), whatever was typed.
    EXPECT_EQ(ExportFileName(" /tmp/a.XLSX "), "/tmp/a.XLSX");
    EXPECT_EQ(ExportFileName("/tmp/a.xlsx"), "/tmp/a.xlsx");
    // Only .xlsx counts as the right ending, in either case; .xls is kept as part of the name and
    // the ending is added after it.
    EXPECT_EQ(ExportFileName("/tmp/a.xls"), "/tmp/a.xls.xlsx");
    EXPECT_EQ(ExportFileName("/tmp/a"), "/tmp/a.xlsx");
    // The half cent is rounded up to .13, where rounding to the even digit would give .12. There
    // are no thousands separators, unlike in the footer's format.
    EXPECT_EQ(Amount(rtl::Currency::Parse("1234567.125")), QStringLiteral("1234567.13"));
    EXPECT_EQ(Amount(rtl::Currency::Parse("-0.5")), QStringLiteral("-0.50"));
    EXPECT_EQ(Amount({}), QStringLiteral("0.00"));
    // The rate is already a percentage: 20 means 20%, not 0.20.
    EXPECT_EQ(Rate(rtl::Currency::Parse("20")), QStringLiteral("20%"));
    EXPECT_EQ(Rate(rtl::Currency::Parse("3")), QStringLiteral("3%"));
    // The wage tab's code is translated for the summary, while "0400" passes through unchanged.
    EXPECT_EQ(SummaryCodeOf("0100"), "0101");
    EXPECT_EQ(SummaryCodeOf("0400"), "0400");
}

TEST(CalcTaxRules, TheRecordsStateOffersItsActions) {
    // An empty tag means that the button is hidden. With Sblx 1 the amendment's pair is expected
    // although Sbbz and Sbfkbz would otherwise ask for something else. Under 0, 2, 3 the last
    // value decides: 0 and 1 offer InvalidDeclare and StartAmend, -1 and 2 only FeedBack. The last
    // row, with Sbfkbz 7, offers nothing.
    struct {
        int32_t Sblx, Sbbz, Sbfkbz, Zfbz;
        const char *One, *Two;
    } cases[] = {
        {1, 1, 3, 0, "Declare", "RevokeAmend"},
        {0, 2, 4, 0, "", "Declare"},
        {0, 0, 0, 0, "", "Declare"},
        {0, 1, 0, 0, "", "Declare"},
        {0, 2, 5, 0, "", "FeedBack"},
        {0, 2, 3, -1, "", "FeedBack"},
        {0, 2, 3, 2, "", "FeedBack"},
        {0, 2, 3, 0, "InvalidDeclare", "StartAmend"},
        {0, 2, 3, 1, "InvalidDeclare", "StartAmend"},
        {0, 2, 0, 0, "", "FeedBack"},
        {0, 2, 7, 0, "", ""},
    };
    for (const auto& c : cases) {
        const TActionButtons b = ActionButtonsOf(c.Sblx, c.Sbbz, c.Sbfkbz, c.Zfbz);
        SCOPED_TRACE(testing::Message() << c.Sblx << c.Sbbz << c.Sbfkbz << c.Zfbz);
        // The first character is compared with the terminating zero, so this asks whether the
        // expected tag is non-empty.
        EXPECT_EQ(b.One.Visible, *c.One != 0);
        EXPECT_EQ(b.One.Tag, QString::fromUtf8(c.One));
        EXPECT_EQ(b.Two.Visible, *c.Two != 0);
        EXPECT_EQ(b.Two.Tag, QString::fromUtf8(c.Two));
    }
    const TActionButtons confirmed = ActionButtonsOf(0, 2, 3, 0);
    EXPECT_EQ(confirmed.One.Caption, QStringLiteral("作废申报"));
    EXPECT_EQ(confirmed.Two.Caption, QStringLiteral("更正申报"));
    EXPECT_EQ(ActionButtonsOf(1, 0, 0, 0).Two.Caption, QStringLiteral("撤销更正"));
    EXPECT_EQ(ActionButtonsOf(0, 2, 5, 0).Two.Caption, QStringLiteral("获取反馈"));
    EXPECT_EQ(ActionButtonsOf(0, 0, 0, 0).Two.Caption, QStringLiteral("发送申报"));
}

TEST(CalcTaxRules, TheDataChecksRefusalClearsItsFlags) {
    // The message is a JSON object from a check's name to its complaint, and an empty complaint
    // counts as passed. Text that is not JSON becomes the line itself.
    struct {
        const char* Message;
        bool Wage, Labor, Bonus, Annuity, Report;
        std::vector<std::string> Lines;
    } cases[] = {
        {R"({"wage":"工资有误","labor":""})", false, true, true, true, false, {"工资有误"}},
        {R"({"qnj":"奖金有误"})", true, true, false, true, false, {"奖金有误"}},
        {R"({"njlq":"年金有误","Royalty":"稿酬有误"})",
         true,
         true,
         true,
         false,
         false,
         {"稿酬有误", "年金有误"}},
        // An unknown failing check blocks as well.
        {R"({"other":"另一项有误"})", true, true, true, true, false, {"另一项有误"}},
        // A refusal naming nothing still refuses.
        {R"({"wage":""})", true, true, true, true, false, {"预扣预缴报告表校验不通过。"}},
        {"", true, true, true, true, false, {"预扣预缴报告表校验不通过。"}},
        {"不是JSON", true, true, true, true, false, {"不是JSON"}},
    };
    for (const auto& c : cases) {
        // Flags and lines start fresh in each case, so nothing cleared by an earlier message
        // carries over.
        TCheckFlags flags;
        std::vector<std::string> lines;
        ApplyCanDeclareRefusal(c.Message, flags, lines);
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(flags.WageValid, c.Wage);
        EXPECT_EQ(flags.LaborValid, c.Labor);
        EXPECT_EQ(flags.BonusValid, c.Bonus);
        EXPECT_EQ(flags.AnnuityValid, c.Annuity);
        EXPECT_EQ(flags.ReportValid, c.Report);
        // The order is part of the check: njlq stands before Royalty in its message, yet 稿酬有误 is
        // expected first.
        EXPECT_EQ(lines, c.Lines);
        // None of these messages may touch the three schedule flags.
        EXPECT_TRUE(flags.JMSXValid && flags.SYJKValid && flags.SYYLValid);
    }
}

}  // namespace
}  // namespace withholdview::calctax
