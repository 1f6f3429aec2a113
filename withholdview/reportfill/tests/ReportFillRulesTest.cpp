// The report fill rules without windows: item codes, page sizes, entries, column looks, footers
// and the batch-modify checks.
#include <gtest/gtest.h>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "framework/BusinessObject.h"
#include "withholdview/reportfill/f_ReportFillRules.h"

namespace withholdview::reportfill {
namespace {

// Pins the rule functions of the report fill with fixed inputs and expected results, calling them
// directly, so neither a window nor a database takes part. Most tests walk a local table of cases
// and stream the case's key into the check, so a failure names its row. The checks are EXPECT, not
// ASSERT, so one wrong row does not hide the rows after it. No state passes between the tests, and
// they can run in any order.
TEST(ReportFillRules, ItemOfEveryCode) {
    // The table is judged against the default codes. It shows that the match is not by the first
    // two digits: "0401" and "0499" count as LWBC, but "0402" is None, and "101" without its
    // leading zero is None as well.
    const TItemCodes codes;
    const struct {
        const char* Code;
        TItemKind Kind;
    } cases[] = {
        {"0101", TItemKind::GZXJ},     {"0500", TItemKind::GCSD},     {"0501", TItemKind::GCSD},
        {"0400", TItemKind::LWBC},     {"0401", TItemKind::LWBC},     {"0499", TItemKind::LWBC},
        {"0600", TItemKind::TXQSYFSD}, {"0601", TItemKind::TXQSYFSD}, {"0103", TItemKind::QNJ},
        {"0110", TItemKind::NJLQ},     {"0402", TItemKind::None},     {"0100", TItemKind::None},
        {"", TItemKind::None},         {"101", TItemKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemOfSDXM(c.Code, codes), c.Kind) << c.Code;
    // Only the annuity's code is compared without regard to case.
    TItemCodes lettered;
    // The codes in the table above are all digits, which have no case, so codes with letters are
    // needed to show the difference.
    lettered.NJLQ = "01a0";
    lettered.QNJ = "01b3";
    EXPECT_EQ(ItemOfSDXM("01A0", lettered), TItemKind::NJLQ);
    EXPECT_EQ(ItemOfSDXM("01B3", lettered), TItemKind::None);
}

TEST(ReportFillRules, PageSizes) {
    const struct {
        const char* Text;
        bool Capped;
        int Size;
    } cases[] = {
        {"", false, 1000},      {"0", false, 1000},     {"-5", false, 1000},
        {"abc", false, 1000},   {"1", false, 1},        {"10000", false, 10000},
        {"10001", true, 10000}, {"20000", true, 10000}, {"99999999999999999999", true, 10000},
        {"2500", false, 2500}};
    // Two functions judge the same text. CapTypedPageSize reports only sizes above 10000 and hands
    // back the replacement text, while PageSizeOf always yields a usable size: 1000 for empty,
    // zero, negative or non-numeric text. The twenty-digit case exceeds a 64-bit integer and must
    // still count as too large (10000), not as unreadable (1000).
    for (const auto& c : cases) {
        QString capped;
        EXPECT_EQ(CapTypedPageSize(QString::fromUtf8(c.Text), capped), c.Capped) << c.Text;
        // The replacement text is compared only when capping was reported; what the string holds
        // otherwise is left open.
        if (c.Capped) EXPECT_EQ(capped, QStringLiteral("10000"));
        EXPECT_EQ(PageSizeOf(QString::fromUtf8(c.Text)), c.Size) << c.Text;
    }
    // The numeric counterpart follows the same limits: zero or less becomes 1000, anything above
    // 10000 becomes 10000, and 20 stays 20.
    EXPECT_EQ(ClampPageSize(0), 1000);
    EXPECT_EQ(ClampPageSize(-1), 1000);
    EXPECT_EQ(ClampPageSize(50000), 10000);
    EXPECT_EQ(ClampPageSize(20), 20);
}

TEST(ReportFillRules, EntriesByItemAndPensionSwitch) {
    // Flattens the entries to their keys, with "-" appended to a hidden one, so that a single
    // vector comparison covers presence, order and visibility.
    auto keys = [](const std::vector<TPopEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(std::string(e.Key) + (e.Visible ? "" : "-"));
        return out;
    };
    const std::vector<std::string> all{"M_ImportFile", "M_ModuleDownload", "M_ExportCurPage",
                                       "M_ExportAll",  "M_Modify",         "M_Del",
                                       "M_DefCol",     "M_EditCol",        "M_SYJKBX",
                                       "M_SYYLBX",     "M_MonthDelete"};
    EXPECT_EQ(keys(PopEntries(true, true)), all);
    std::vector<std::string> noPension = all;
    // Index 9 is M_SYYLBX. With the second argument false the entry is missing from the list
    // altogether, not merely hidden.
    noPension.erase(noPension.begin() + 9);
    EXPECT_EQ(keys(PopEntries(true, false)), noPension);
    std::vector<std::string> hidden = all;
    // With the first argument false, entries 8 and 9 (M_SYJKBX and M_SYYLBX) stay in the list but
    // are invisible, so the positions of the others do not shift.
    hidden[8] += "-";
    hidden[9] += "-";
    EXPECT_EQ(keys(PopEntries(false, true)), hidden);
    EXPECT_STREQ(PopEntries(false, false)[0].Caption, "导入数据");
    EXPECT_STREQ(PopEntries(false, false).back().Caption, "整月数据清除");
}

TEST(ReportFillRules, ColumnLooksAndFooters) {
    const struct {
        int Type, Alignment, DataType;
    } looks[] = {{0, 0, 0}, {12, 0, 0}, {10, 1, 1}, {1, 1, 1},  {2, 1, 1}, {3, 1, 1},
                 {6, 1, 2}, {7, 1, 2},  {8, 1, 2},  {11, 0, 3}, {5, 0, 0}};
    // Types 1, 2, 3 and 10 share one look and 6, 7 and 8 another; type 11 keeps alignment 0 but
    // has its own data type, and 0, 5 and 12 get zeros.
    for (const auto& l : looks) {
        EXPECT_EQ(LookOf(l.Type).Alignment, l.Alignment) << l.Type;
        EXPECT_EQ(LookOf(l.Type).DataType, l.DataType) << l.Type;
    }
    using K = TFooterKind;
    // The footer depends on property, type and tag together. A column of type 2 or 3 is summed
    // when its tag is empty or "1", and not when it is "0" or "-1". Some properties override this:
    // SSKCS and BQQTKC.JCFY have no footer despite an empty tag, and SL has none even with "1".
    const struct {
        const char* Prop;
        int Type;
        const char* Tag;
        K Kind;
    } footers[] = {
        {"GH", 0, "", K::TotalText}, {"XM", 0, "", K::RowCount}, {"SRE", 3, "", K::Sum},
        {"SRE", 3, "1", K::Sum},     {"SRE", 3, "0", K::None},   {"SRE", 3, "-1", K::None},
        {"MSSD", 2, "", K::Sum},     {"SSKCS", 3, "", K::None},  {"BQQTKC.JCFY", 3, "", K::None},
        {"SL", 2, "1", K::None},     {"ZZHM", 0, "1", K::None},  {"QSRQ", 6, "", K::None}};
    for (const auto& f : footers) EXPECT_EQ(FooterOf(f.Prop, f.Type, f.Tag), f.Kind) << f.Prop;
    // Six digits split into four for the year and two for the month; a text of another length,
    // such as "2019", comes back unchanged.
    EXPECT_EQ(MonthText("201903"), QStringLiteral("2019年03月"));
    EXPECT_EQ(MonthText("2019"), QStringLiteral("2019"));
}

TEST(ReportFillRules, BatchModifyChecks) {
    // An empty message means the input is accepted. A missing column is reported even though the
    // value "1" is fine. Zero is refused by value, so "0.00" fails like "0", but only for operator
    // 5 (division); multiplying by zero passes. The caption selects the date check, which rejects
    // "2019-13-45" although its shape is right.
    const struct {
        bool Chosen;
        const char* Caption;
        const char* Value;
        int Op;
        const char* Message;
    } cases[] = {
        {false, "收入额", "1", 1, "请选择需要编辑的列！"},
        {true, "收入额", "12.5", 2, ""},
        {true, "收入额", "abc", 1, "您输入的数值不符合要求，请重新输入！"},
        {true, "收入额", "", 1, "您输入的数值不符合要求，请重新输入！"},
        {true, "收入额", "0", 5, "除数不能为零，请重新输入！"},
        {true, "收入额", "0.00", 5, "除数不能为零，请重新输入！"},
        {true, "收入额", "0", 4, ""},
        {true, "起始日期", "2019-03-01", 1, ""},
        {true, "起始日期", "2019-13-45", 1, "您输入的日期不符合要求，请重新输入！"},
        {true, "起始日期", "x", 1, "您输入的日期不符合要求，请重新输入！"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            CheckEditCol(c.Chosen, QString::fromUtf8(c.Caption), QString::fromUtf8(c.Value), c.Op),
            QString::fromUtf8(c.Message))
            << c.Caption << " " << c.Value;
    // Operators as passed on: only "=" is ASCII.
    const char* texts[] = {"", "=", "＋", "－", "×", "÷", ""};
    // Operators run from 1 to 5; 0 and 6 lie just outside and must give an empty text.
    for (int op = 0; op <= 6; ++op) EXPECT_EQ(OperatorText(op), texts[op]) << op;
    // Inputs by column.
    const TValueInput date = InputOf("QSRQ", QStringLiteral("起始日期"));
    EXPECT_TRUE(date.OperatorFixed);
    EXPECT_TRUE(date.FreeText);
    EXPECT_EQ(date.MaxLength, 10);
    EXPECT_TRUE(date.Value.isEmpty());
    const TValueInput days = InputOf("TS", QStringLiteral("天数"));
    EXPECT_TRUE(days.OperatorFixed);
    EXPECT_EQ(days.Decimals, 0);
    EXPECT_EQ(days.MaxLength, 9);
    const TValueInput money = InputOf("SRE", QStringLiteral("收入额"));
    EXPECT_FALSE(money.OperatorFixed);
    EXPECT_EQ(money.Decimals, 2);
    EXPECT_EQ(money.MaxLength, 16);
    EXPECT_EQ(money.Value, QStringLiteral("0"));
    EXPECT_TRUE(InputOf("BQQTKC.JCFY", QStringLiteral("减除费用")).UseKCBZList);
    // A third decimal and a second point are refused.
    EXPECT_TRUE(ValueKeyAccepted(QStringLiteral("12.3"), 4, QLatin1Char('4')));
    EXPECT_FALSE(ValueKeyAccepted(QStringLiteral("12.34"), 5, QLatin1Char('5')));
    // The second argument is the caret position, and it matters: "5" typed at 1 gives "152.34",
    // still two decimals, while at 5 it would give "12.345".
    EXPECT_TRUE(ValueKeyAccepted(QStringLiteral("12.34"), 1, QLatin1Char('5')));
    EXPECT_FALSE(ValueKeyAccepted(QStringLiteral("12.3"), 4, QLatin1Char('.')));
    EXPECT_FALSE(ValueKeyAccepted(QStringLiteral("12"), 2, QLatin1Char('a')));
    // Character 8 is backspace; it must pass even when the decimals are full, or the text could
    // not be corrected.
    EXPECT_TRUE(ValueKeyAccepted(QStringLiteral("12.34"), 5, QChar(8)));
    // Region "54" offers four basic deductions, elsewhere one.
    EXPECT_EQ(KCBZItems(QStringLiteral("5000.00"), "540100").size(), 4);
    EXPECT_EQ(KCBZItems(QStringLiteral("5000.00"), "310100"),
              QStringList{QStringLiteral("5000.00")});
}

TEST(ReportFillRules, ColumnsOfferedForBatchModify) {
    // The second to fifth rows each change one value of the first, accepted row, so a failure
    // there points to a single condition. The later rows cover the item and pension switches:
    // BQQTKC.JCFY needs the wage flag, BQQTKC.SYYLBX is offered for wages only with the pension
    // flag on, and JCFY without its prefix is refused even with both.
    const struct {
        TEditColCandidate Column;
        bool Wage, Pension, Offered;
    } cases[] = {
        {{true, "收入额", false, false, "SRE", 1}, false, false, true},
        {{false, "收入额", false, false, "SRE", 1}, false, false, false},
        {{true, "", false, false, "SRE", 1}, false, false, false},
        {{true, "收入额", true, false, "SRE", 1}, false, false, false},
        {{true, "收入额", false, true, "SRE", 1}, false, false, false},
        {{true, "姓名", false, false, "XM", 0}, false, false, false},
        {{true, "起始日期", false, false, "QSRQ", 2}, false, false, true},
        {{true, "减除费用", false, false, "BQQTKC.JCFY", 1}, true, false, true},
        {{true, "减除费用", false, false, "BQQTKC.JCFY", 1}, false, false, false},
        {{true, "减除费用", false, false, "JCFY", 1}, true, true, false},
        {{true, "税延养老保险", false, false, "BQQTKC.SYYLBX", 1}, true, false, false},
        {{true, "税延养老保险", false, false, "BQQTKC.SYYLBX", 1}, true, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnOffered(c.Column, c.Wage, c.Pension), c.Offered)
            << c.Column.PropName.toStdString();
}

}  // namespace
}  // namespace withholdview::reportfill
