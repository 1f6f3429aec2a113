/*
 * Checks the yearly deduction standards and the amount rows worked out from a person's deduction
 * records. The tests for amounts follow one path: make a record of a kind, give it its year with
 * SetND, attach detail rows through AddRow, then compare what AmountRows returns with hand-worked
 * rows. Those rows compare as whole vectors, so their order counts as well as their dates, amounts
 * and monthly or once flag. Nothing is shared between tests, and no database or service is set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStandards.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "rtl/DateTime.h"

namespace deductcore {
namespace {

// Takes whole yuan only; an amount with a fraction has to go through rtl::Currency::Parse, as the
// 3600.5 row below does.
rtl::Currency Yuan(int64_t units) { return rtl::Currency::FromInt(units); }

// The years sit on both sides of the step between 2022 and 2023, and 2018 and 2030 stand further
// out, so a lookup that knew only the years next to the step would fail. Loan, degree and
// qualification amounts must stay the same across that step.
TEST(ZXFJKCStandards, YearsPickTheirStandard) {
    struct Case {
        int32_t Year;
        int64_t Child, ElderOnly, ElderShare;
    };
    for (const Case& c : std::vector<Case>{{2018, 1000, 2000, 1000},
                                           {2019, 1000, 2000, 1000},
                                           {2022, 1000, 2000, 1000},
                                           {2023, 2000, 3000, 1500},
                                           {2030, 2000, 3000, 1500}}) {
        const TYearStandard& s = StandardOf(c.Year);
        EXPECT_EQ(s.ChildMonthly, Yuan(c.Child)) << c.Year;
        EXPECT_EQ(s.ElderOnlyChild, Yuan(c.ElderOnly)) << c.Year;
        EXPECT_EQ(s.ElderShareMax, Yuan(c.ElderShare)) << c.Year;
        EXPECT_EQ(s.LoanMonthly, Yuan(1000)) << c.Year;
        EXPECT_EQ(s.DegreeMonthly, Yuan(400)) << c.Year;
        EXPECT_EQ(s.QualificationOnce, Yuan(3600)) << c.Year;
    }
}

// A failed check of amount rows shows the rows, not their bytes.
TEST(ZXFJKCStandards, AnAmountRowPrintsAsItsValues) {
    // The last field of a row decides the closing word: 1 prints as monthly, 0 as once. Amounts
    // print with two decimals, so 3600.5 shows as 3600.50.
    EXPECT_EQ(::testing::PrintToString(TAmountRow{"2024-01-01", "2024-12-31", Yuan(1000), 1}),
              "{2024-01-01..2024-12-31 1000.00 monthly}");
    EXPECT_EQ(::testing::PrintToString(std::vector<TAmountRow>{
                  {"2024-03-01", "2024-12-31", rtl::Currency::Parse("3600.5"), 0}}),
              "{ {2024-03-01..2024-12-31 3600.50 once} }");
}

TEST(ZXFJKCStandards, ValidityIsCutToTheYear) {
    struct Case {
        rtl::TDateTime From, To;
        bool In;
        const char* First;
        const char* Last;
    };
    // A 0 leaves that side open, so the year's own first or last day stands in. A span reaching
    // past the year is cut on both sides, one inside it keeps its dates. The last two rows miss
    // 2024 by a single day at either end.
    const std::vector<Case> cases = {
        {0, 0, true, "2024-01-01", "2024-12-31"},
        {rtl::EncodeDate(2020, 5, 1), rtl::EncodeDate(2030, 1, 31), true, "2024-01-01",
         "2024-12-31"},
        {rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 8, 31), true, "2024-03-01",
         "2024-08-31"},
        {rtl::EncodeDate(2025, 1, 1), 0, false, "", ""},
        {0, rtl::EncodeDate(2023, 12, 31), false, "", ""},
    };
    for (const Case& c : cases) {
        std::string first, last;
        EXPECT_EQ(ValidityInYear(2024, c.From, c.To, first, last), c.In) << c.First;
        // Outside the year only the false result is checked; the table's blank dates are fillers,
        // and the content of first and last is not relied on.
        if (!c.In) continue;
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(last, c.Last);
    }
}

// Attaches the row before handing it back, so callers fill in fields on a row the record already
// holds. AmountRows must therefore run after the last setter, not straight after AddRow.
template <class Row>
rtl::Ref<Row> AddRow(IUlv_ZXFJKC_SBZB& record) {
    auto row = rtl::MakeRef<Row>();
    record.GetSBMXBs()->AddSBMXB(row);
    return row;
}

TEST(ZXFJKCStandards, AmountRowsPerKind) {
    // A child at half share in 2024 and one in 2022 at full share, one deleted.
    auto children = KindDef(TKind::ZNJY).NewRecord();
    children->SetND("2024");
    AddRow<TZNJYMXB>(*children)->SetFPBL(50);
    // At full share this row would bring 2000 for 2024. The single expected row of 1000, which is
    // 2000 at 50 %, shows that the deleted mark keeps it out.
    auto gone = AddRow<TZNJYMXB>(*children);
    gone->SetFPBL(100);
    gone->SetBGLX(BGLXDeleted);
    EXPECT_EQ(AmountRows(TKind::ZNJY, *children, nullptr),
              (std::vector<TAmountRow>{{"2024-01-01", "2024-12-31", Yuan(1000), 1}}));
    // The same record moved to another year must take that year's standard: 1000 at 50 % gives
    // 500, with the deleted row still left out.
    children->SetND("2022");
    EXPECT_EQ(AmountRows(TKind::ZNJY, *children, nullptr),
              (std::vector<TAmountRow>{{"2022-01-01", "2022-12-31", Yuan(500), 1}}));

    // Continuing education: degree monthly, a qualification once.
    auto study = KindDef(TKind::JXJY).NewRecord();
    study->SetND("2024");
    // The degree row is added first but expected second: the rows come back by start date, and the
    // once-only 3600 covers the whole year while the degree starts in September.
    auto degree = AddRow<TXLJYMXB>(*study);
    degree->SetKCYXQQ(rtl::EncodeDate(2024, 9, 1));
    AddRow<TFXLJYMXB>(*study);
    EXPECT_EQ(AmountRows(TKind::JXJY, *study, nullptr),
              (std::vector<TAmountRow>{{"2024-01-01", "2024-12-31", Yuan(3600), 0},
                                       {"2024-09-01", "2024-12-31", Yuan(400), 1}}));

    // Housing loan at 50 %, rent at the city's amount.
    auto loan = KindDef(TKind::ZFDK).NewRecord();
    loan->SetND("2024");
    AddRow<TZFDKZCMXB>(*loan)->SetKCBL(50);
    EXPECT_EQ(AmountRows(TKind::ZFDK, *loan, nullptr),
              (std::vector<TAmountRow>{{"2024-01-01", "2024-12-31", Yuan(500), 1}}));
    // A loan repaid from March 2004 over 240 months ends in February 2024.
    auto ending = KindDef(TKind::ZFDK).NewRecord();
    ending->SetND("2024");
    auto house = AddRow<TZFDKZCMXB>(*ending);
    // The loan's terms sit on a sub-item, and DKFS goes with the one that is filled: "1" with
    // GetGJJDKItem here, "2" with GetSYDKItem in the 240-month test.
    house->GetGJJDKItem()->SetDKFS("1");
    house->GetGJJDKItem()->SetSCHKRQ(rtl::EncodeDate(2004, 3, 20));
    house->GetGJJDKItem()->SetDKQX(240);
    EXPECT_EQ(AmountRows(TKind::ZFDK, *ending, nullptr),
              (std::vector<TAmountRow>{{"2024-01-01", "2024-02-29", Yuan(1000), 1}}));
    // Half the term moves the last repayment to February 2014, so nothing falls in 2024 and the
    // result is an empty list, not a row of zero.
    house->GetGJJDKItem()->SetDKQX(120);
    EXPECT_TRUE(AmountRows(TKind::ZFDK, *ending, nullptr).empty()) << "repaid in 2014";
    auto rent = KindDef(TKind::ZFZJ).NewRecord();
    rent->SetND("2024");
    AddRow<TZFZJZCMXB>(*rent)->SetGZCS("110100");
    // Only the rent kind is given a city lookup here; the other kinds pass nullptr. Any other city
    // code yields 0, so the expected 1500 proves that the row's GZCS reached the lookup.
    const TRentOfCity rentOf = [](std::string_view city) {
        return city == "110100" ? Yuan(1500) : Yuan(0);
    };
    EXPECT_EQ(AmountRows(TKind::ZFZJ, *rent, rentOf),
              (std::vector<TAmountRow>{{"2024-01-01", "2024-12-31", Yuan(1500), 1}}));
}

// A loan deducts for 240 months of repayment at most: a 360-month loan first repaid in March 2000
// deducts to February 2020 (its month 240), not in March 2020 (month 241), nor in 2024; also
// where a stored validity runs on to the last repayment.
TEST(ZXFJKCStandards, LoanDeductsForTwoHundredFortyMonthsAtMost) {
    struct Case {
        const char* Year;
        int32_t Term;
        rtl::TDateTime StoredEnd;  // the loan's own validity end, 0: none
        std::vector<TAmountRow> Expected;
    };
    const rtl::TDateTime lastRepayment = rtl::EncodeDate(2030, 2, 28);
    // Counting March 2000 as month 1, month 239 is January 2020 and month 240 is February 2020.
    // Terms of 241 and 360 thus end where 240 does, while 239 ends a month sooner. 2019 lies
    // wholly inside the limit and 2024 wholly beyond it.
    const std::vector<Case> cases = {
        {"2020", 360, 0, {{"2020-01-01", "2020-02-29", Yuan(1000), 1}}},
        {"2020", 360, lastRepayment, {{"2020-01-01", "2020-02-29", Yuan(1000), 1}}},
        {"2020", 240, 0, {{"2020-01-01", "2020-02-29", Yuan(1000), 1}}},
        {"2020", 241, 0, {{"2020-01-01", "2020-02-29", Yuan(1000), 1}}},
        {"2020", 239, 0, {{"2020-01-01", "2020-01-31", Yuan(1000), 1}}},
        {"2024", 360, 0, {}},
        {"2024", 360, lastRepayment, {}},
        {"2019", 360, 0, {{"2019-01-01", "2019-12-31", Yuan(1000), 1}}},
    };
    for (const Case& c : cases) {
        auto record = KindDef(TKind::ZFDK).NewRecord();
        record->SetND(c.Year);
        auto house = AddRow<TZFDKZCMXB>(*record);
        house->GetSYDKItem()->SetDKFS("2");
        house->GetSYDKItem()->SetSCHKRQ(rtl::EncodeDate(2000, 3, 15));
        house->GetSYDKItem()->SetDKQX(c.Term);
        // Set even when it is 0, which counts as no stored end. A stored end in 2030 must not
        // lengthen the deduction past month 240.
        house->GetSYDKItem()->SetKCYXQZ(c.StoredEnd);
        EXPECT_EQ(AmountRows(TKind::ZFDK, *record, nullptr), c.Expected)
            << c.Year << " term " << c.Term;
    }
    // The limit by itself: longer terms are cut to 240, shorter ones pass unchanged, and a term of
    // 0 stays 0.
    EXPECT_EQ(LoanDeductMonths(360), 240);
    EXPECT_EQ(LoanDeductMonths(240), 240);
    EXPECT_EQ(LoanDeductMonths(12), 12);
    EXPECT_EQ(LoanDeductMonths(0), 0);
}

TEST(ZXFJKCStandards, ElderlySupportOncePerRecordWithinTheLimit) {
    struct Case {
        const char* Name;
        const char* Year;
        const char* DSZN;
        int64_t Amount;
        int64_t Expected;
    };
    // With DSZN "10" the full standard applies although the record's own amount is 0. With "20"
    // the record's amount counts, up to the year's share limit: 2000 is cut to 1500 in 2024, and
    // 1500 to 1000 in 2022.
    for (const Case& c : std::vector<Case>{
             {"only child 2024 gets the full standard", "2024", "10", 0, 3000},
             {"only child 2022", "2022", "10", 0, 2000},
             {"a share within the limit", "2024", "20", 1200, 1200},
             {"a share above the limit is cut", "2024", "20", 2000, 1500},
             {"a share above the 2022 limit is cut", "2022", "20", 1500, 1000},
         }) {
        auto record = rtl::MakeRef<TSYLRZB>();
        record->SetND(c.Year);
        record->SetDSZN(c.DSZN);
        record->SetBNDYKCJE(Yuan(c.Amount));
        // Two parents, one supported from May: still one amount, over the whole year.
        AddRow<TSYLRMXB>(*record)->SetKCYXQQ(rtl::EncodeDate(2020, 5, 1));
        // This parent's validity starts in May of the tested year. If periods were taken from the
        // detail rows, the result would start in May or split in two.
        AddRow<TSYLRMXB>(*record)->SetKCYXQQ(rtl::EncodeDate(std::stoi(c.Year), 5, 1));
        const auto rows = AmountRows(TKind::SYLR, *record, nullptr);
        // An assertion that stops the test, because the checks below read rows[0], which must
        // exist.
        ASSERT_EQ(rows.size(), 1u) << c.Name;
        EXPECT_EQ(rows[0].KCYXQQ, std::string(c.Year) + "-01-01") << c.Name;
        EXPECT_EQ(rows[0].KCYXQZ, std::string(c.Year) + "-12-31") << c.Name;
        EXPECT_EQ(rows[0].KCJE, Yuan(c.Expected)) << c.Name;
        EXPECT_EQ(rows[0].YDBZ, 1) << c.Name;
    }
}

// Continuing education is a person's: 400 a month however many degree rows cover the month, a
// course at most 48 months from its start and not past its graduation; 3600 once in the year
// however many certificates.
TEST(ZXFJKCStandards, ContinuingEducationCountsEachMonthAndTheYearOnce) {
    const auto d = [](int y, int m, int day) { return rtl::EncodeDate(y, m, day); };
    struct TDegree {
        rtl::TDateTime From, To, Start, Graduation;  // 0: not set
    };
    struct Case {
        const char* Name;
        std::vector<TDegree> Degrees;
        int Qualifications;
        std::vector<TAmountRow> Expected;
    };
    // The 48 months include the starting one: September 2020 runs to August 2024, March 2021 to
    // February 2025 and so past the year, September 2019 only to August 2023. Validities ending on
    // March 10 and starting on March 20 join because whole months count, so March is paid once.
    // When both kinds start on the same day, the once-only row comes first.
    const std::vector<Case> cases = {
        {"two certificates in the year", {}, 2, {{"2024-01-01", "2024-12-31", Yuan(3600), 0}}},
        {"two degree rows over the year",
         {{0, 0, 0, 0}, {0, 0, 0, 0}},
         0,
         {{"2024-01-01", "2024-12-31", Yuan(400), 1}}},
        {"overlapping degree rows join",
         {{d(2024, 1, 1), d(2024, 6, 30), 0, 0}, {d(2024, 6, 1), d(2024, 9, 30), 0, 0}},
         0,
         {{"2024-01-01", "2024-09-30", Yuan(400), 1}}},
        {"rows sharing a month join",
         {{d(2024, 1, 1), d(2024, 3, 10), 0, 0}, {d(2024, 3, 20), d(2024, 4, 30), 0, 0}},
         0,
         {{"2024-01-01", "2024-04-30", Yuan(400), 1}}},
        {"apart they stay apart",
         {{d(2024, 9, 1), d(2024, 12, 31), 0, 0}, {d(2024, 1, 1), d(2024, 3, 31), 0, 0}},
         0,
         {{"2024-01-01", "2024-03-31", Yuan(400), 1}, {"2024-09-01", "2024-12-31", Yuan(400), 1}}},
        {"a course begun in September 2020 ends with its 48th month",
         {{0, 0, d(2020, 9, 15), d(2026, 6, 30)}},
         0,
         {{"2024-01-01", "2024-08-31", Yuan(400), 1}}},
        {"a course begun in March 2021 runs through 2024",
         {{0, 0, d(2021, 3, 1), d(2026, 6, 30)}},
         0,
         {{"2024-01-01", "2024-12-31", Yuan(400), 1}}},
        {"not past graduation",
         {{0, 0, d(2023, 9, 1), d(2024, 6, 30)}},
         0,
         {{"2024-01-01", "2024-06-30", Yuan(400), 1}}},
        {"a course over before the year", {{0, 0, d(2019, 9, 1), d(2025, 6, 30)}}, 0, {}},
        {"a degree and two certificates",
         {{0, 0, 0, 0}},
         2,
         {{"2024-01-01", "2024-12-31", Yuan(3600), 0}, {"2024-01-01", "2024-12-31", Yuan(400), 1}}},
    };
    for (const Case& c : cases) {
        auto study = KindDef(TKind::JXJY).NewRecord();
        study->SetND("2024");
        for (const TDegree& g : c.Degrees) {
            auto degree = AddRow<TXLJYMXB>(*study);
            // The table's 0 is written to the row as rtl::MinDateTime, the value that stands for
            // an unset date in these four fields.
            degree->SetKCYXQQ(g.From ? g.From : rtl::MinDateTime);
            degree->SetKCYXQZ(g.To ? g.To : rtl::MinDateTime);
            degree->SetRXSJ(g.Start ? g.Start : rtl::MinDateTime);
            degree->SetBYSJ(g.Graduation ? g.Graduation : rtl::MinDateTime);
        }
        for (int i = 0; i < c.Qualifications; ++i) AddRow<TFXLJYMXB>(*study);
        EXPECT_EQ(AmountRows(TKind::JXJY, *study, nullptr), c.Expected) << c.Name;
    }
}

// Serious illness deducts what a patient bore in the year beyond 15000, at most 80000.
TEST(ZXFJKCStandards, SeriousIllnessDeductsThePartAboveTheOwnPart) {
    struct TPatient {
        const char* Number;
        int64_t Bore;
    };
    struct Case {
        const char* Name;
        std::vector<TPatient> Rows;
        std::vector<int64_t> Expected;
    };
    // The own part of 15000 comes off per patient, not per row or per record. A's 10000 and 9000
    // add up to 19000 and leave 4000, though neither row alone passes 15000. A and B are reckoned
    // apart, giving 1000 and 15000; pooled they would give 31000. The limit applies after the
    // subtraction: 120000 leaves 105000, cut to 80000.
    const std::vector<Case> cases = {
        {"within the own part", {{"A", 15000}}, {}},
        {"above it", {{"A", 20000}}, {5000}},
        {"above the limit", {{"A", 120000}}, {80000}},
        {"one patient's rows add up", {{"A", 10000}, {"A", 9000}}, {4000}},
        {"two patients each", {{"A", 16000}, {"B", 30000}}, {1000, 15000}},
    };
    for (const Case& c : cases) {
        auto record = KindDef(TKind::DBYL).NewRecord();
        record->SetND("2024");
        for (const TPatient& p : c.Rows) {
            auto patient = AddRow<TDBYLMXB>(*record);
            // The document type is the same for all patients here, so the number alone tells them
            // apart.
            patient->SetZZLX("201");
            patient->SetZZHM(p.Number);
            patient->SetGRFDJE(Yuan(p.Bore));
        }
        // Each amount becomes a once-only row over the whole year, in the order the patients were
        // added. A patient who stays within the own part gets no row at all.
        std::vector<TAmountRow> expected;
        for (int64_t amount : c.Expected)
            expected.push_back({"2024-01-01", "2024-12-31", Yuan(amount), 0});
        EXPECT_EQ(AmountRows(TKind::DBYL, *record, nullptr), expected) << c.Name;
    }
}

}  // namespace
}  // namespace deductcore
