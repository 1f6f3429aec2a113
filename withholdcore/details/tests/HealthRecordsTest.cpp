// The health insurance schedule's records without persons: the row check with its code rule,
// fill states and totals, copies. What needs persons is in HealthManagerTest.cpp.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"
#include "withholdcore/details/tests/ImportPersonTable.h"

namespace withholdcore {
namespace {

// These tests check the health insurance row, the summary that groups rows under one total, and
// the import row, all in memory with no database or person manager. ValidRow builds a row that
// passes Verify, and Summary puts such rows under a given BXHJ; the tests then change a value and
// compare the outcome. The import tests give cell texts to ParseSYJKBXImportRow with a small
// person table, and MergeImportedRow puts a parsed row into a list. Each test builds its own
// objects, so none depends on the order they run in.
rtl::Currency Money(const char* text) { return rtl::Currency::Parse(text); }

constexpr const char* GoodCode = "201800000000000001";  // 18 characters, year 2018, ends in 1

// A row that passes every check: premiums 600.00 a year and 50.00 a month, 50.00 deducted.
rtl::Ref<IUlv_YKYJ_SYJKBXItem> ValidRow(const char* bqkcje = "50") {
    // Only the fields the row check needs are filled. No person is set, so Verify must pass
    // without one.
    auto row = rtl::Query<IUlv_YKYJ_SYJKBXItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>());
    row->SetSYSBM(GoodCode);
    row->SetBDSXRQ(rtl::EncodeDate(2019, 1, 1));
    row->SetNDBF(Money("600"));
    row->SetYDBF(Money("50"));
    row->SetBQKCJE(Money(bqkcje));
    return row;
}

// bxhj is the total the rows are compared with, and amounts gives one row per deduction. Nothing
// forces the two to agree, which is how the tests get every fill state.
rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> Summary(const char* bxhj, std::vector<const char*> amounts) {
    auto summary =
        rtl::Query<IUlv_YKYJ_SYJKBXSummaryItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItem>());
    summary->SetBXHJ(Money(bxhj));
    // Each added row carries GoodCode, so Add has to accept repeated codes. Only MergeImportedRow
    // keeps a code unique.
    for (const char* amount : amounts)
        summary->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(ValidRow(amount)));
    return summary;
}

// The rule has three parts: 18 bytes once encoded as GBK, a leading four-digit year of at least
// 2015, and a final 1. What stands between is free, so Chinese characters there are accepted if
// the byte count fits.
TEST(HealthRecordsTest, CodeRuleCountsGbkBytesYearAndLastCharacter) {
    struct Case {
        std::string Code;
        bool Valid;
    };
    // With 中文 the length is 4 + 2*2 + 10 = 18 in GBK, although the UTF-8 string has 20 bytes; one
    // more digit makes 19 and fails. The literal with \xeb is split because the hex escape would
    // otherwise swallow the digits after it.
    const Case cases[] = {
        {"201500000000000001", true},
        {"209900000000000001", true},
        {"201400000000000001", false},   // year before 2015
        {"20180000000000001", false},    // 17 characters
        {"2018000000000000001", false},  // 19 characters
        {"201800000000000002", false},   // does not end in 1
        {"A01800000000000001", false},   // no number in front
        {"2018中文0000000001", true},  // two characters of two GBK bytes each: 18 bytes
        {"2018中文00000000001", false},
        {"", false},
        {"2018\xeb" "000000000000001", false},  // no valid UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidSYSBM(c.Code), c.Valid) << c.Code;
}

// Verify returns -1 and reports one field with one message, even when the row breaks several
// rules. An annual premium of 0 also lies below the monthly 50, yet the expected message is the
// one about 0, so the comparison of both premiums has to come later.
TEST(HealthRecordsTest, VerifyStopsAtTheFirstFailingCheck) {
    const std::string illegal =
        "税优识别码不能包含特殊字符'（','’','‘','<','>','&','\"','）','；','''等。";
    struct Case {
        const char* Name;
        // A plain function pointer is enough here, because the lambdas capture nothing. A case
        // that needs a local variable would need another type.
        void (*Change)(IUlv_YKYJ_SYJKBXItem&);
        const char* Field;
        std::string Message;
    };
    // The codes with a forbidden character still satisfy the code rule, or the rule's message
    // would come first. "2018（000000000001" has 4 + 2 + 12 = 18 GBK bytes, starts with 2018 and
    // ends in 1, so only the character check can refuse it.
    const Case cases[] = {
        {"empty code", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetSYSBM(""); }, "SYSBM",
         "税优识别码不能为空。"},
        {"code rule", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetSYSBM("201400000000000001"); },
         "SYSBM", "税优识别码不符合规则，请修改。"},
        {"angle bracket", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetSYSBM("2018000<0000000001"); },
         "SYSBM", illegal},
        {"full-width parenthesis",
         [](IUlv_YKYJ_SYJKBXItem& r) { r.SetSYSBM("2018（000000000001"); }, "SYSBM", illegal},
        {"no effective date", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetBDSXRQ(0); }, "BDSXRQ",
         "保单生效日期不能为空，请补充。"},
        {"annual 0", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetNDBF({}); }, "NDBF",
         "项目[年度保费]不能小于等于0！"},
        {"annual over the ceiling",
         [](IUlv_YKYJ_SYJKBXItem& r) { r.SetNDBF(rtl::Currency::FromRaw(100000000000000000)); },
         "NDBF", "项目[年度保费]数据超过了最大范围，请检查！"},
        {"monthly 0", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetYDBF({}); }, "YDBF",
         "项目[月度保费]不能小于等于0！"},
        {"deduction 0", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetBQKCJE({}); }, "BQKCJE",
         "项目[本期扣除金额]不能小于等于0！"},
        {"deduction over the ceiling",
         [](IUlv_YKYJ_SYJKBXItem& r) { r.SetBQKCJE(rtl::Currency::FromRaw(100000000000000000)); },
         "BQKCJE", "项目[本期扣除金额]数据超过了最大范围，请检查！"},
        {"monthly above annual", [](IUlv_YKYJ_SYJKBXItem& r) { r.SetYDBF(Money("700")); },
         "YDBF", "月度保费不能大于年度保费，请修改。"},
    };
    for (const auto& c : cases) {
        // A new row for each case keeps one change from spilling into the next.
        auto row = ValidRow();
        c.Change(*row);
        std::string field, message;
        EXPECT_EQ(row->Verify(field, message), -1) << c.Name;
        EXPECT_EQ(field, c.Field) << c.Name;
        EXPECT_EQ(message, c.Message) << c.Name;
    }
}

// On success Verify returns 0 and must not touch field or message, so a caller can't take an empty
// message as the sign of a pass.
TEST(HealthRecordsTest, VerifyPassesValidRowsAndLeavesTheOutputs) {
    const std::vector<void (*)(IUlv_YKYJ_SYJKBXItem&)> passing = {
        [](IUlv_YKYJ_SYJKBXItem&) {},
        [](IUlv_YKYJ_SYJKBXItem& r) { r.SetYDBF(Money("600")); },       // equal premiums
        [](IUlv_YKYJ_SYJKBXItem& r) { r.SetBQKCJE(Money("-10")); },     // only 0 is refused
        [](IUlv_YKYJ_SYJKBXItem& r) {                                    // exactly the ceiling
            // The ceiling itself is allowed: this raw value passes, and the next one,
            // 100000000000000000, is refused in the test above.
            r.SetNDBF(rtl::Currency::FromRaw(99999999999999999));
        },
    };
    for (size_t i = 0; i < passing.size(); ++i) {
        auto row = ValidRow();
        passing[i](*row);
        // The marker text makes any write visible, even one that only clears the strings.
        std::string field = "kept", message = "kept";
        EXPECT_EQ(row->Verify(field, message), 0) << i;
        EXPECT_EQ(field, "kept");
        EXPECT_EQ(message, "kept");
    }
}

// For one summary, state 1 means no rows, 2 means the rows add up to BXHJ and 3 means they don't.
// A list gives 2 or 1 when all its summaries do, 3 for a mixture or a mismatch, and 4 when it is
// empty.
TEST(HealthRecordsTest, FillStatesAndTotals) {
    struct Case {
        const char* Total;
        std::vector<const char*> Rows;
        int32_t State;
    };
    // 100 + 50 = 150 matches the first total. The total 150.0001 gives state 3, so the comparison
    // is exact and does not round to cents.
    const Case cases[] = {
        {"150", {}, 1},
        {"150", {"100", "50"}, 2},
        {"200", {"100", "50"}, 3},
        {"150.0001", {"100", "50"}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(c.Total, c.Rows)->GetFillState(), c.State) << c.Total;

    struct ListCase {
        std::vector<rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem>> Summaries;
        int32_t State, Filled;
        const char* Total;
    };
    // A summary counts as filled once it has rows, even if they don't reach its BXHJ. In the last
    // case 100 of 150 and 20 of 20 give a filled count of 2 and a detail total of 100 + 20 = 120,
    // but state 3.
    const ListCase lists[] = {
        {{}, 4, 0, "0"},
        {{Summary("150", {"100", "50"}), Summary("20", {"20"})}, 2, 2, "170"},
        {{Summary("150", {}), Summary("20", {"20"})}, 3, 1, "20"},
        {{Summary("150", {}), Summary("20", {})}, 1, 0, "0"},
        {{Summary("150", {"100"}), Summary("20", {"20"})}, 3, 2, "120"},
    };
    for (const auto& c : lists) {
        auto list = rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItems>();
        for (const auto& s : c.Summaries) list->Add(rtl::Query<rtl::IInterface>(s));
        EXPECT_EQ(list->GetFillState(), c.State) << c.Summaries.size();
        EXPECT_EQ(list->GetFilledCount(), c.Filled);
        EXPECT_EQ(list->GetDetailTotal(), Money(c.Total));
    }
}

TEST(HealthRecordsTest, AssignCopiesRowsAsNewObjects) {
    auto source = Summary("150", {"100", "50"});
    source->SetKJYWRID(7);
    auto copy =
        rtl::Query<IUlv_YKYJ_SYJKBXSummaryItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItem>());
    // The target starts with a row of its own. The count of 2 after Assign shows that the rows are
    // replaced, not appended, which would give 3.
    copy->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(ValidRow("1")));
    copy->Assign(source.Get());
    EXPECT_EQ(copy->GetKJYWRID(), 7);
    EXPECT_EQ(copy->GetBXHJ(), Money("150"));
    ASSERT_EQ(copy->GetSYJKBXItems()->GetCount(), 2);
    EXPECT_NE(copy->GetSYJKBXItems()->GetSYJKBXItem(0).Get(),
              source->GetSYJKBXItems()->GetSYJKBXItem(0).Get());
    // A change to the copied row must not reach the source, which still holds 100.
    copy->GetSYJKBXItems()->GetSYJKBXItem(0)->SetBQKCJE(Money("1"));
    EXPECT_EQ(source->GetSYJKBXItems()->GetSYJKBXItem(0)->GetBQKCJE(), Money("100"));

    copy->Assign(nullptr);  // nothing happens
    EXPECT_EQ(copy->GetSYJKBXItems()->GetCount(), 2);

    // A list assigned from itself keeps its rows.
    auto rows = copy->GetSYJKBXItems();
    // Clearing the target before reading the source would lose the rows here, since both are the
    // same list.
    rows->AssignItems(rows.Get());
    EXPECT_EQ(rows->GetCount(), 2);
    // A null source empties the list, whereas Assign on the summary ignores null and keeps its
    // rows.
    rows->AssignItems(nullptr);
    EXPECT_EQ(rows->GetCount(), 0);
}

// --- the import row

TEST(HealthRecordsTest, ImportRowChecksInTheirOrder) {
    // The cells follow the order of the sheet's columns, and the cases address them by index: 2
    // and 3 are the certificate type and number, 4 the code, 5 the date, 6 to 8 the amounts. The
    // blanks around some texts must be gone from the parsed values below.
    const details::TSYJKBXImportCells good = {
        "G1", "张三", " 居民身份证 ", " N1 ", " " + std::string(GoodCode) + " ",
        "2019-01-01", "600", "50.005", "50"};
    struct Case {
        size_t Col;
        const char* Text;
        const char* Reason;
        // True where an amount of a known person can't be read. A missing certificate, an unknown
        // person or an empty code refuses only the row itself.
        bool RejectsPerson;
    };
    const Case cases[] = {
        {2, " ", "证照类型[或证照号码]为空，请检查。", false},
        {3, "", "证照类型[或证照号码]为空，请检查。", false},
        {2, "护照", "证照类型不符合校验规则，请检查。", false},
        {3, "N9", "不存在当前纳税人[N9]，请检查。", false},
        {4, "  ", "税优识别码为空，请检查。", false},
        // The deduction is read first, then the annual and the monthly premium.
        {8, "5O", "本期扣除金额必须是数字。", true},
        {6, "-1", "年度保费必须是数字。", true},
        {7, "1.2.3", "月度保费必须是数字。", true},
        {7, ".", "月度保费必须是数字。", true},
    };
    // The table knows N1 but not N9. The set named none stands for an import in which nobody has
    // been rejected yet.
    TImportPersonTable lookup;
    const std::set<std::string> none;
    for (const auto& c : cases) {
        auto cells = good;
        cells[c.Col] = c.Text;
        const auto parsed = details::ParseSYJKBXImportRow(cells, lookup, none);
        EXPECT_EQ(parsed.Reason, c.Reason) << c.Col << " " << c.Text;
        EXPECT_EQ(parsed.Value.RejectsPerson, c.RejectsPerson) << c.Col << " " << c.Text;
        EXPECT_FALSE(parsed.Skipped);
    }

    const auto parsed = details::ParseSYJKBXImportRow(good, lookup, none);
    ASSERT_TRUE(parsed.Accepted()) << parsed.Reason;
    EXPECT_EQ(parsed.Value.Person.NSRID, "N1");
    EXPECT_EQ(parsed.Value.ZZLXName, "居民身份证");
    EXPECT_EQ(parsed.Value.SYSBM, GoodCode);
    EXPECT_EQ(parsed.Value.BDSXRQ, rtl::EncodeDate(2019, 1, 1));
    EXPECT_EQ(parsed.Value.NDBF, Money("600"));
    EXPECT_EQ(parsed.Value.YDBF, Money("50.01"));
    EXPECT_EQ(parsed.Value.BQKCJE, Money("50"));

    // No date gives 0; the row is still read.
    auto undated = good;
    // The parser accepts a text that is no date and leaves 0. It is Verify that later refuses the
    // row for its missing effective date.
    undated[5] = "下月";
    EXPECT_EQ(details::ParseSYJKBXImportRow(undated, lookup, none).Value.BDSXRQ, 0.0);

    // A rejected person's later rows are refused once the person is known, bad or not, and keep
    // the person for the report's line.
    auto bad = good;
    bad[8] = "x";
    // The deduction "x" would give its own message, but the check against the rejected persons
    // comes before the amounts are read. The set holds NSRID values.
    const auto refused = details::ParseSYJKBXImportRow(bad, lookup, {"N1"});
    EXPECT_FALSE(refused.Skipped);
    EXPECT_EQ(refused.Reason, "该纳税人已有明细未能导入，本行未导入，请检查。");
    EXPECT_EQ(refused.Value.Person.NSRID, "N1");
    // An unknown person can't be looked up in the set, so the lookup's message wins even in a bad
    // row.
    bad[3] = "N9";
    EXPECT_EQ(details::ParseSYJKBXImportRow(bad, lookup, {"N1"}).Reason,
              "不存在当前纳税人[N9]，请检查。");
}

TEST(HealthRecordsTest, ImportAmountRoundsToCentsAndNeverWraps) {
    struct Case {
        const char* Text;
        details::TImportAmount Result;
        const char* Amount;
    };
    const Case cases[] = {
        {"", details::TImportAmount::Ok, "0"},
        {" 12 ", details::TImportAmount::Ok, "12"},
        {"1\n2.5", details::TImportAmount::Ok, "12.50"},  // line feeds of a wrapped cell go
        {"0.125", details::TImportAmount::Ok, "0.13"},     // half away from zero
        {"0.124", details::TImportAmount::Ok, "0.12"},
        {".5", details::TImportAmount::Ok, "0.50"},
        {"7.", details::TImportAmount::Ok, "7"},
        {"0000000000000001", details::TImportAmount::Ok, "1"},  // leading zeros are no digits
        {".", details::TImportAmount::NotNumber, "0"},
        {"1.2.3", details::TImportAmount::NotNumber, "0"},
        {"-5", details::TImportAmount::NotNumber, "0"},
        {"1,000", details::TImportAmount::NotNumber, "0"},
        {"1e3", details::TImportAmount::NotNumber, "0"},
    };
    for (const auto& c : cases) {
        // The start value of 99 shows that the amount is always written: a text that is not a
        // number leaves 0, not the old value.
        rtl::Currency amount = Money("99");
        EXPECT_EQ(details::ParseImportAmount(c.Text, amount), c.Result) << c.Text;
        EXPECT_EQ(amount, Money(c.Amount)) << c.Text;
    }
    // Beyond 13 whole digits: just above the ceiling, so the row check refuses it.
    rtl::Currency huge;
    // Too many digits still count as a number. The result stops one raw unit above MaxTaxAmount
    // instead of overflowing, so Verify can report the amount as out of range.
    EXPECT_EQ(details::ParseImportAmount("99999999999999999999", huge), details::TImportAmount::Ok);
    EXPECT_EQ(huge, rtl::Currency::FromRaw(MaxTaxAmount.Raw() + 1));
}

// Merging keeps one row per code: the imported row takes the place of the row with its code or is
// appended, and rows without a code are removed on the way.
TEST(HealthRecordsTest, ImportedRowReplacesTheSameCodeAndDropsRowsWithoutOne) {
    // Codes such as "A" break the code rule on purpose. The merge compares codes only and does not
    // run Verify.
    const auto row = [](const char* code, const char* amount) {
        auto r = ValidRow(amount);
        r->SetSYSBM(code);
        return r;
    };
    const auto codes = [](IUlv_YKYJ_SYJKBXItems& rows) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < rows.GetCount(); ++i)
            out.push_back(rows.GetSYJKBXItem(i)->GetSYSBM() + "=" +
                          rows.GetSYJKBXItem(i)->GetBQKCJE().ToString());
        return out;
    };
    // The summary is a temporary that is released after this statement; rows keeps its own
    // reference to the list.
    auto rows = Summary("100", {})->GetSYJKBXItems();
    rows->Add(rtl::Query<rtl::IInterface>(row("A", "10")));
    rows->Add(rtl::Query<rtl::IInterface>(row("", "20")));
    // A=10 becomes A=30 and the row without a code disappears, so one row is left of two.
    details::MergeImportedRow(*rows, row("A", "30"));
    EXPECT_EQ(codes(*rows), (std::vector<std::string>{"A=30.00"}));
    details::MergeImportedRow(*rows, row("B", "40"));
    EXPECT_EQ(codes(*rows), (std::vector<std::string>{"A=30.00", "B=40.00"}));
    // A row without a code, or none, changes nothing.
    details::MergeImportedRow(*rows, row("", "50"));
    details::MergeImportedRow(*rows, nullptr);
    EXPECT_EQ(codes(*rows), (std::vector<std::string>{"A=30.00", "B=40.00"}));
}

}  // namespace
}  // namespace withholdcore
