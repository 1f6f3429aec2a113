// The tax-deferred pension schedule's records: the row check in its order, fill states and
// totals, list copies, and the check of one import row. What needs a person is tested with the
// manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"
#include "withholdcore/details/tests/ImportPersonTable.h"

namespace withholdcore {
namespace {

// Amounts are written as text in these tests, so values such as 199.99 and 0.01 never pass through
// a floating-point literal.
rtl::Currency Money(const char* text) { return rtl::Currency::Parse(text); }

// A row that passes every check: 1200.00 a year, 100.00 a month, 100.00 deducted.
rtl::Ref<IUlv_YKYJ_SYYLBXItem> ValidRow(const char* bqkcje = "100", const char* account = "A1",
                                        const char* code = "1234") {
    // No person is set on the row. The "valid" case below passes with it as it stands, so the row
    // check does not ask for one.
    auto row = rtl::Query<IUlv_YKYJ_SYYLBXItem>(rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>());
    row->SetSYYLZHBH(account);
    row->SetBSJYM(code);
    // Months are six-digit texts, year then month. Several cases below move just one end of this
    // range, so it has to stay valid by itself.
    row->SetSBKCYF_Q("201901");
    row->SetSBKCYF_Z("201912");
    row->SetNDBF(Money("1200"));
    row->SetYDBF(Money("100"));
    row->SetBQKCJE(Money(bqkcje));
    return row;
}

// Builds a summary whose total BXHJ is given apart from its detail rows, one ValidRow per amount.
// The two may therefore disagree, which is what the fill states depend on. An empty list gives a
// summary without rows.
rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> Summary(const char* bxhj, std::vector<const char*> amounts) {
    auto summary =
        rtl::Query<IUlv_YKYJ_SYYLBXSummaryItem>(rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItem>());
    summary->SetBXHJ(Money(bxhj));
    for (const char* amount : amounts)
        summary->GetSYYLBXItems()->Add(rtl::Query<rtl::IInterface>(ValidRow(amount)));
    return summary;
}

// Each case changes a fresh valid row, so a refusal comes from that change alone. Verify reports
// one field and one message, those of the first check that fails.
TEST(PensionRecordsTest, RowCheckStopsAtTheFirstFailureInItsOrder) {
    struct Case {
        const char* Name;
        // A plain function pointer: the lambdas in the table convert to it only while they capture
        // nothing.
        void (*Change)(IUlv_YKYJ_SYYLBXItem&);
        const char* Field;
        // Empty for a row that must pass; the expected return code is derived from this too.
        const char* Message;
    };
    const Case cases[] = {
        {"valid", [](IUlv_YKYJ_SYYLBXItem&) {}, "", ""},
        {"no account", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSYYLZHBH(""); }, "SYYLZHBH",
         "【税延养老账户编码】不能为空。"},
        {"account of 51", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSYYLZHBH(std::string(51, 'A')); },
         "SYYLZHBH", "【税延养老账户编码】长度不能超过50。"},
        {"account of 50 characters, not bytes",
         [](IUlv_YKYJ_SYYLBXItem& r) {
             // The character takes three bytes in UTF-8, so this account is 150 bytes long and
             // still within the limit of 50, which counts characters.
             std::string text;
             for (int i = 0; i < 50; ++i) text += "账";
             r.SetSYYLZHBH(text);
         },
         "", ""},
        {"no code", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetBSJYM(""); }, "BSJYM",
         "【报税校验码】不能为空。"},
        {"code of 3", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetBSJYM("123"); }, "BSJYM",
         "【报税校验码】必须为四位数字。"},
        {"code of 5", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetBSJYM("12345"); }, "BSJYM",
         "【报税校验码】必须为四位数字。"},
        {"code with a letter", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetBSJYM("12a4"); }, "", ""},
        {"no monthly premium, others set",
         [](IUlv_YKYJ_SYYLBXItem& r) { r.SetYDBF(rtl::Currency()); }, "YDBF",
         "【月度保费】不能为空。"},
        {"negative monthly premium", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetYDBF(Money("-1")); }, "",
         ""},
        {"no deduction", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetBQKCJE(rtl::Currency()); }, "BQKCJE",
         "【本期扣除金额】不能为空。"},
        {"no first month", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSBKCYF_Q(""); }, "SBKCYF_Q",
         "【申报扣除月份起】不能为空。"},
        {"no last month", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSBKCYF_Z(""); }, "SBKCYF_Z",
         "【申报扣除月份止】不能为空。"},
        {"first month of 5", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSBKCYF_Q("20191"); }, "SBKCYF_Q",
         "【申报扣除月份起】格式不正确，请填写格式如：201801"},
        {"last month of 7", [](IUlv_YKYJ_SYYLBXItem& r) { r.SetSBKCYF_Z("2019120"); }, "SBKCYF_Z",
         "【申报扣除月份止】格式不正确，请填写格式如：201801"},
        {"December to January of the next year",
         [](IUlv_YKYJ_SYYLBXItem& r) {
             // The year has to count in the comparison: by month number alone, 12 to 1 would look
             // reversed, while 201812 is before 201901.
             r.SetSBKCYF_Q("201812");
             r.SetSBKCYF_Z("201901");
         },
         "", ""},
        {"February to January",
         [](IUlv_YKYJ_SYYLBXItem& r) {
             // Here 201902 is after 201901, and the refusal is reported on the first month's
             // field, not on the last month's.
             r.SetSBKCYF_Q("201902");
             r.SetSBKCYF_Z("201901");
         },
         "SBKCYF_Q", "【申报扣除月份起】不能大于【申报扣除月份止】。"},
        {"account checked before code",
         [](IUlv_YKYJ_SYYLBXItem& r) {
             // Both fields are faulty, but only the account's message is expected, which fixes the
             // order of these two checks.
             r.SetSYYLZHBH("");
             r.SetBSJYM("");
         },
         "SYYLZHBH", "【税延养老账户编码】不能为空。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto row = ValidRow();
        c.Change(*row);
        std::string field, message;
        // The result follows from the message: -1 where one is expected, 0 where it is empty.
        EXPECT_EQ(row->Verify(field, message, ""), *c.Message ? -1 : 0);
        EXPECT_EQ(field, c.Field);
        EXPECT_EQ(message, c.Message);
    }
}

// The getters that read from the person return empty texts when the row has none, so a caller can
// show such a row without testing for the person first.
TEST(PensionRecordsTest, PersonTextsAreEmptyWithoutAPerson) {
    auto row = ValidRow();
    EXPECT_EQ(row->GetXM(), "");
    EXPECT_EQ(row->GetGH(), "");
    EXPECT_EQ(row->GetZZHM(), "");
    EXPECT_EQ(row->GetZZLX(), "");
}

TEST(PensionRecordsTest, ListCopiesAreNewObjectsAndANilSourceEmpties) {
    auto rows = rtl::MakeRef<TUlv_YKYJ_SYYLBXItems>();
    rows->Add(rtl::Query<rtl::IInterface>(ValidRow("1")));
    rows->Add(rtl::Query<rtl::IInterface>(ValidRow("2")));
    // This reference keeps the old object alive past the assignment. Without it a new row could be
    // allocated at the freed address, and the comparison of pointers below would prove nothing.
    auto first = rows->GetSYYLBXItem(0);
    // A list assigned from itself keeps its rows as new objects.
    rows->AssignItems(rows.Get());
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_NE(rows->GetSYYLBXItem(0).Get(), first.Get());
    EXPECT_EQ(rows->GetSYYLBXItem(1)->GetBQKCJE(), Money("2"));
    // An index past the end gives a null reference, not an error.
    EXPECT_FALSE(rows->GetSYYLBXItem(2));
    rows->AssignItems(nullptr);
    EXPECT_EQ(rows->GetCount(), 0);
}

TEST(PensionRecordsTest, SummaryAndListFillStates) {
    // Without rows the state is 1 even when the total is 0, so an empty sum that happens to equal
    // the total does not count as complete.
    EXPECT_EQ(Summary("0", {})->GetFillState(), 1);
    EXPECT_EQ(Summary("300", {"100", "200"})->GetFillState(), 2);
    // 100 + 199.99 = 299.99 falls one cent short of 300, and that is enough for state 3.
    EXPECT_EQ(Summary("300", {"100", "199.99"})->GetFillState(), 3);

    auto list = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItems>();
    // State 4 belongs to a list without summaries, as distinct from state 1, where there are
    // summaries but none has rows.
    EXPECT_EQ(list->GetFillState(), 4);
    list->Add(rtl::Query<rtl::IInterface>(Summary("300", {"100", "200"})));
    EXPECT_EQ(list->GetFillState(), 2);
    list->Add(rtl::Query<rtl::IInterface>(Summary("50", {})));
    EXPECT_EQ(list->GetFillState(), 3);  // one complete, one unfilled
    list->Add(rtl::Query<rtl::IInterface>(Summary("10", {"0.01", "0.02"})));
    // Filled means having rows, not being complete: the summary with 0.03 of 10 counts, the one of
    // 50 without rows does not. The total adds the detail rows, 300 + 0 + 0.03, and not the
    // summaries' own BXHJ.
    EXPECT_EQ(list->GetFilledCount(), 2);
    EXPECT_EQ(list->GetDetailTotal(), Money("300.03"));

    auto unfilled = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItems>();
    unfilled->Add(rtl::Query<rtl::IInterface>(Summary("1", {})));
    unfilled->Add(rtl::Query<rtl::IInterface>(Summary("2", {})));
    EXPECT_EQ(unfilled->GetFillState(), 1);
}

// Properties are reached by index, so their order is part of what is checked. A property added,
// removed or moved in the record needs the same change here.
TEST(PensionRecordsTest, PublishedPropertiesInTheirOrder) {
    auto row = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
    std::vector<std::string> names;
    for (int32_t i = 0; i < row->PropCount(); ++i) names.push_back(row->PropName(i));
    EXPECT_EQ(names,
              (std::vector<std::string>{"KJYWRID", "SDYF", "SYYLZHBH", "SBKCYF_Q", "SBKCYF_Z",
                                        "BSJYM", "NDBF", "YDBF", "BQKCJE", "SJLY"}));
    auto summary = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItem>();
    names.clear();
    for (int32_t i = 0; i < summary->PropCount(); ++i) names.push_back(summary->PropName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"KJYWRID", "SDYF", "BXHJ", "SRE"}));
    auto condition = rtl::MakeRef<TUlv_YKYJ_SYYLBXQueryCondition>();
    EXPECT_EQ(condition->GetSDYF(), "");
    EXPECT_EQ(condition->GetKJYWRID(), 0);
}

// --- one import row

using TTableLookup = TImportPersonTable;

TEST(PensionRecordsTest, ImportRowChecksInTheirOrder) {
    // The certificate type has blanks around it on purpose: the row is accepted below, so they do
    // not hinder the match.
    const details::TSYYLBXImportCells good = {"G1",     "张三",   " 居民身份证 ", "N1",
                                              "ACC-1",  "201901", "201912",       "0012",
                                              "1200.5", "100",    "12.5"};
    struct Case {
        // Zero-based position in the cells above: 3 is the certificate number, 7 the check code,
        // 10 the deduction.
        size_t Col;
        const char* Text;
        const char* Message;
    };
    // Most messages start with the label of name and certificate number, built from the changed
    // cells, hence N9 and BAD in it. Amounts take digits with a decimal point, without blanks,
    // separators, sign or exponent. The code "123" is all digits, so it gets past the import's own
    // check and is refused by the row check, whose message then follows the label.
    const Case cases[] = {
        {3, " ", "【张三:】【证照号码】为空，无法导入。"},
        {2, "", "【张三:N1】【证照类型】为空，无法导入。"},
        {2, "护照", "【张三:N1】证照类型不符合校验规则，请检查。"},
        {3, "N9", "【张三:N9】在系统中不存在，无法导入"},
        {3, "BAD", "【张三:BAD】为【非正常】状态，无法导入"},
        {4, "", "【张三:N1】【税延养老账号编号】为空，无法导入。"},
        {5, "", "【张三:N1】【申报扣除月份起】为空，无法导入。"},
        {6, "", "【张三:N1】【申报扣除月份止】为空，无法导入。"},
        {7, "", "【张三:N1】【报税校验码】为空，无法导入。"},
        {7, "12a4", "【张三:N1】【报税校验码】必须都为数字，无法导入。"},
        {10, " 12.5", "【张三:N1】本期扣除金额必须是数字。"},
        {10, "1,000", "【张三:N1】本期扣除金额必须是数字。"},
        {10, "-5", "【张三:N1】本期扣除金额必须是数字。"},
        {10, "1.2.3", "【张三:N1】本期扣除金额必须是数字。"},
        {10, "99999999999999999999", "【张三:N1】本期扣除金额必须是数字。"},  // no wrap-around
        {10, "", "【张三:N1】【本期扣除金额】不能为空。"},  // 0 then fails the row check
        {8, "12a", "【张三:N1】年度保费必须是数字。"},
        {9, "1e3", "【张三:N1】月度保费必须是数字。"},
        {9, "0", "【张三:N1】【月度保费】不能为空。"},
        {7, "123", "【张三:N1】【报税校验码】必须为四位数字。"},
        {5, "202001", "【张三:N1】【申报扣除月份起】不能大于【申报扣除月份止】。"},
    };
    TTableLookup lookup;
    for (const auto& c : cases) {
        // A copy for each case, so that one case's change does not carry over into the next.
        auto cells = good;
        cells[c.Col] = c.Text;
        EXPECT_EQ(details::CheckSYYLBXImportRow(cells, lookup).Message, c.Message)
            << c.Col << " " << c.Text;
    }
    // The accepted row carries the person found and the parsed values: "1200.5" becomes 1200.50,
    // while the code stays text and keeps the leading zeros of "0012".
    const auto row = details::CheckSYYLBXImportRow(good, lookup);
    EXPECT_EQ(row.Message, "");
    EXPECT_EQ(row.Person.NSRID, "N1");
    EXPECT_EQ(row.SYYLZHBH, "ACC-1");
    EXPECT_EQ(row.BSJYM, "0012");
    EXPECT_EQ(row.NDBF, Money("1200.50"));
    EXPECT_EQ(row.YDBF, Money("100"));
    EXPECT_EQ(row.BQKCJE, Money("12.50"));

    // A row that names nobody says only what is missing; the row's label names it.
    auto nobody = good;
    // A blank name counts as missing. With the number empty as well, the label is dropped
    // altogether, whereas a name alone still gives "张三:" in the first case above.
    nobody[1] = " ";
    nobody[3] = "";
    EXPECT_EQ(details::CheckSYYLBXImportRow(nobody, lookup).Message,
              "【证照号码】为空，无法导入。");
}

}  // namespace
}  // namespace withholdcore
