// The serious-illness and elderly-support rules without their windows: the patient columns, the
// supported persons' birth dates and validity, the co-supporters' nationality, the only-child
// header and the year's standards.
#include <gtest/gtest.h>

#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"
#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "rtl/DateTime.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_DBYLMXB;
using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using deductcore::IUlv_ZXFJKC_SYLRMXB;
using deductcore::IUlv_ZXFJKC_SYLRZB;
using testenv::ResidentId;
using testenv::TEditorEnv;

using testenv::Manager;

// Dates are compared as text, so a mismatch prints readable values. A date that was not set comes
// out as an empty string, which is how the tables below say that it stays unfilled.
std::string DayText(rtl::TDateTime d) { return TZXFJKCEditController::DateText(d).toStdString(); }

// googletest builds a new fixture object for each test, so every test starts with its own
// TEditorEnv.
class IllnessElderRulesTest : public ::testing::Test {
protected:
    TEditorEnv Env;
};

// --- serious illness

struct TPatientCase {
    const char* Name;
    // May be empty. It puts the row into the state the edit has to react to, before Apply runs.
    std::function<void(IUlv_ZXFJKC_DBYLMXB&)> Before;
    int Column;
    const char* Value;
    // The result expected from Apply. It also decides whether AfterVerify runs, so an edit that
    // counts as no change gets no follow-up filling.
    bool Changed;
    // When set, it runs for unchanged rows too, so a refused value can be checked against the row.
    std::function<void(IUlv_ZXFJKC_DBYLMXB&)> Expect;
};

// Each case takes a new row, puts the text through Apply and, after a change, through AfterVerify,
// which receives the person whose data relationship "0" copies. Amounts are compared by value and
// not by spelling: "1234.5000" over a stored 1234.5 is no change.
TEST_F(IllnessElderRulesTest, PatientColumnRules) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    auto person = Env.Person("P1");
    // Returns a check to be run later. The captured code points to a string literal, so it is
    // still valid when the case runs. The flag is true for kind "208", where the nationality is
    // left empty and its cell has an editor.
    const auto nationality = [](const char* code, bool editor) {
        return [code, editor](IUlv_ZXFJKC_DBYLMXB& r) {
            EXPECT_EQ(r.GetGJDQ(), code);
            EXPECT_EQ(TDBYLCellRules::HasNationalityEditor(r.GetZZLX()), editor);
        };
    };
    // Starting from "156" shows that the foreign passport clears an existing value, which a new
    // row with an empty nationality could not prove.
    const auto withChina = [](IUlv_ZXFJKC_DBYLMXB& r) { r.SetGJDQ("156"); };
    const TPatientCase cases[] = {
        {"the person himself fills the patient", {}, 1, "0", true,
         [&](IUlv_ZXFJKC_DBYLMXB& r) {
             EXPECT_EQ(r.GetXM(), "张三");
             EXPECT_EQ(r.GetZZLX(), person->GetZZLX());
             EXPECT_EQ(r.GetZZHM(), person->GetZZHM());
             EXPECT_EQ(r.GetGJDQ(), person->GetGJ());
             // Without this check two empty nationalities would satisfy the comparison above.
             EXPECT_FALSE(r.GetGJDQ().empty());
         }},
        {"a spouse fills nothing", {}, 1, "1", true,
         [](IUlv_ZXFJKC_DBYLMXB& r) { EXPECT_EQ(r.GetXM(), ""); }},
        {"resident id", {}, 3, "201", true, nationality("156", false)},
        {"Chinese passport", {}, 3, "227", true, nationality("156", false)},
        {"Taiwan permit", {}, 3, "213", true, nationality("158", false)},
        {"Taiwan residence permit", {}, 3, "238", true, nationality("158", false)},
        {"foreign passport empties it", withChina, 3, "208", true, nationality("", true)},
        {"the same kind is no change", [](IUlv_ZXFJKC_DBYLMXB& r) { r.SetZZLX("208"); }, 3, "208",
         false, {}},
        {"an amount with one decimal", {}, 6, "1234.5", true,
         [](IUlv_ZXFJKC_DBYLMXB& r) {
             EXPECT_EQ(TDBYLCellRules::AmountText(r.GetGRFDJE()).toStdString(), "1234.50");
         }},
        {"the same amount written longer",
         [](IUlv_ZXFJKC_DBYLMXB& r) { r.SetYLZCZJE(rtl::Currency::Parse("1234.5")); }, 7,
         "1234.5000", false, {}},
        {"no number", {}, 7, "abc", false,
         [](IUlv_ZXFJKC_DBYLMXB& r) { EXPECT_EQ(r.GetYLZCZJE(), rtl::Currency()); }},
        {"a name", {}, 2, "王小明", true,
         [](IUlv_ZXFJKC_DBYLMXB& r) { EXPECT_EQ(r.GetXM(), "王小明"); }},
    };
    for (const TPatientCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto row = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(manager->NewSBMXB());
        ASSERT_TRUE(row);
        // Calling an empty std::function throws, so the optional steps are tested before they are
        // called.
        if (c.Before) c.Before(*row);
        std::string prop;
        EXPECT_EQ(TDBYLCellRules::Apply(c.Column, QString::fromUtf8(c.Value), *row, prop),
                  c.Changed);
        if (c.Changed) TDBYLCellRules::AfterVerify(c.Column, *row, person.Get());
        if (c.Expect) c.Expect(*row);
    }
    // Two decimals are kept: .891 becomes .89, a result that rounding and cutting off would both
    // give.
    EXPECT_EQ(TDBYLCellRules::AmountText(rtl::Currency::Parse("1234567.891")).toStdString(),
              "1234567.89")
        << "no grouping";
}

// EndCellEdit lets the callback change a copy, so a refusal leaves the real row as it was. The
// relationship stays "1" after the prompt text and becomes "2" after a valid choice, which also
// shows that a refusal does not block the next edit.
TEST_F(IllnessElderRulesTest, PromptAsRelationshipIsRefusedByTheRowAndTheCellKeepsItsValue) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    const TEditorTexts texts{" 大病医疗支出信息", "大病医疗支出信息保存失败", "TTfrm_ZXFJKCDBYLEdit",
                             false};
    TZXFJKCEditController editor(texts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager),
                                 TEditorEnv::Month);
    editor.Open(nullptr, nullptr, {}, {});
    ASSERT_TRUE(editor.ChoosePerson(Env.Person("P1").Get()));
    ASSERT_TRUE(editor.AddRow(manager->NewSBMXB()));
    // This pointer is kept across both edits. An accepted edit is written into this same row
    // object, as the last check confirms.
    IUlv_ZXFJKC_SBMXB* row = editor.Working()->GetSBMXBs()->GetSBMXB(0).Get();
    rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row)->SetGX("1");
    // Every attempt hands over a new blank row to serve as the copy, so nothing from a refused
    // attempt carries over to the next.
    const auto edit = [&](const char* value) {
        return editor.EndCellEdit(row, manager->NewSBMXB(),
                                  [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
                                      return TDBYLCellRules::Apply(
                                          1, QString::fromUtf8(value),
                                          *rtl::Query<IUlv_ZXFJKC_DBYLMXB>(&copy), prop);
                                  });
    };
    // The message list is compared as a whole below, so anything reported during the set-up has to
    // be cleared first.
    Env.UI().Clear();
    EXPECT_FALSE(edit("－请选择－"));
    EXPECT_EQ(rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row)->GetGX(), "1");
    EXPECT_EQ(Env.Messages(), std::vector<std::string>{"请选择与纳税人关系。"});
    EXPECT_TRUE(edit("2"));
    EXPECT_EQ(rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row)->GetGX(), "2");
}

// --- elderly support

TEST_F(IllnessElderRulesTest, ValidityFromTheSixtiethBirthdayWithinTheYear) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    // The start is the later of 1 January and the sixtieth birthday; the end is 31 December. Born
    // 1963-08-15 gives 2023-08-15, while born 1950-05-01 turned sixty in 2010 and gives
    // 2023-01-01. A birthday after the year is not pulled back: born 1964-02-29 starts on
    // 2024-02-29, past the end. An unset birth date counts from 1 January.
    struct Case {
        // Year and month together; the expected dates depend on the year alone.
        const char* Month;
        rtl::TDateTime Born;
        const char* From;
        const char* To;
    } const cases[] = {
        {"202303", rtl::EncodeDate(1963, 8, 15), "2023-08-15", "2023-12-31"},
        {"202303", rtl::EncodeDate(1950, 5, 1), "2023-01-01", "2023-12-31"},
        {"202303", rtl::EncodeDate(1964, 2, 29), "2024-02-29", "2023-12-31"},
        {"201905", rtl::EncodeDate(1940, 1, 1), "2019-01-01", "2019-12-31"},
        {"202403", rtl::MinDateTime, "2024-01-01", "2024-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Month) + " " + DayText(c.Born));
        auto row = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(manager->NewSBMXB());
        // The birth date has to be on the row first, because the validity is worked out from it.
        row->SetCSRQ(c.Born);
        TSYLRRules::SetKCYXQByCSNY(*row, c.Month);
        EXPECT_EQ(DayText(row->GetKCYXQQ()), c.From);
        EXPECT_EQ(DayText(row->GetKCYXQZ()), c.To);
    }
}

TEST_F(IllnessElderRulesTest, SupportedPersonColumnRules) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    struct Case {
        const char* Name;
        const char* Kind;  // set before the edit
        int Column;
        // A std::string, so that the case owns the generated resident number.
        std::string Value;
        bool Changed;
        // This and the next three fields are compared in every case, so an empty text asserts that
        // the edit left that column unfilled.
        const char* Born;
        const char* Relation;
        const char* From;
        const char* Nationality;
    } const cases[] = {
        {"a resident's number fills birth, parents, validity", "201", 3,
         ResidentId("19630815"), true, "1963-08-15", "5", "2023-08-15", ""},
        {"a foreign number fills nothing", "208", 3, "E1234567", true, "", "", "", ""},
        {"to resident id with a number: the birth date follows", "", 2, "201", true, "", "", "",
         "156"},
        {"to Taiwan permit", "", 2, "213", true, "", "", "", "158"},
        {"to foreign passport", "", 2, "208", true, "", "", "", ""},
        {"a birth date sets the validity", "208", 6, "1950-05-01", true, "1950-05-01", "",
         "2023-01-01", ""},
        {"an emptied validity start", "208", 7, "", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto row = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(manager->NewSBMXB());
        // The kind decides how a number is read: under "201" it yields the birth date, relation
        // "5" and validity, under "208" nothing. In the cases that choose a kind the row has no
        // number yet, so no birth date appears.
        row->SetZZLX(c.Kind);
        std::string prop;
        EXPECT_EQ(TSYLRRules::Apply(c.Column, QString::fromStdString(c.Value), *row, prop, "202303"),
                  c.Changed);
        if (c.Changed) TSYLRRules::AfterVerify(c.Column, *row, "202303");
        EXPECT_EQ(DayText(row->GetCSRQ()), c.Born);
        EXPECT_EQ(row->GetYNSRGX(), c.Relation);
        EXPECT_EQ(DayText(row->GetKCYXQQ()), c.From);
        EXPECT_EQ(row->GetGJDQ(), c.Nationality);
    }
    // A resident's kind chosen after the number: the birth date comes with the kind.
    auto row = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(manager->NewSBMXB());
    row->SetZZHM(ResidentId("19630815"));
    std::string prop;
    // AfterVerify is not called here, so the birth date must come from Apply itself. The reported
    // property is still the edited kind, not the birth date filled along with it.
    ASSERT_TRUE(TSYLRRules::Apply(2, "201", *row, prop, "202303"));
    EXPECT_EQ(prop, "ZZLX");
    EXPECT_EQ(DayText(row->GetCSRQ()), "1963-08-15");
}

TEST_F(IllnessElderRulesTest, CoSupporterKindSetsTheNationality) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    // One row serves all cases, so each kind replaces the nationality of the one before: "208" has
    // to clear the "158" left by "238".
    auto row = manager->NewGTSYR();
    const struct {
        const char* Kind;
        const char* Nationality;
    } cases[] = {{"201", "156"}, {"238", "158"}, {"208", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_TRUE(TSYLRRules::ApplyCoSupporter(1, c.Kind, *row));
        EXPECT_EQ(row->GetGJDQ(), c.Nationality);
    }
    // The loop ended on "208", so choosing it again changes nothing.
    EXPECT_FALSE(TSYLRRules::ApplyCoSupporter(1, "208", *row)) << "the same kind";
    EXPECT_TRUE(TSYLRRules::ApplyCoSupporter(0, "李明", *row));
    EXPECT_EQ(row->GetXM(), "李明");
}

TEST_F(IllnessElderRulesTest, OnlyChildHeaderAndTheYearsStandards) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    // The standard rises from 2023 on, from 2000 to 3000 for an only child; the limit for the
    // others is half of it, 1000 and then 1500.
    const struct {
        const char* Year;
        const char* OnlyChild;
        const char* Share;
    } standards[] = {{"2019", "2000", "1000"}, {"2022", "2000", "1000"},
                     {"2023", "3000", "1500"}, {"2024", "3000", "1500"}};
    for (const auto& s : standards) {
        SCOPED_TRACE(s.Year);
        EXPECT_EQ(manager->GetElderStandard(s.Year, true).ToString(0), s.OnlyChild);
        EXPECT_EQ(manager->GetElderStandard(s.Year, false).ToString(0), s.Share);
    }
    EXPECT_EQ(TSYLRRules::LimitTip(rtl::Currency::FromInt(1000)).toStdString(),
              "2.非独生子女的，本年度月扣除金额不得超过1000元。");

    auto record = rtl::Query<IUlv_ZXFJKC_SYLRZB>(manager->NewSBZB());
    ASSERT_TRUE(record);
    // An only child gets the full standard as the monthly amount and "-1" as the sharing method,
    // which HeaderError accepts as filled.
    TSYLRRules::ChooseOnlyChild(*record, true, rtl::Currency::FromInt(3000));
    EXPECT_EQ(record->GetDSZN(), "10");
    EXPECT_EQ(record->GetFTFS(), "-1");
    EXPECT_EQ(record->GetBNDYKCJE().ToString(), "3000.00");
    EXPECT_EQ(TSYLRRules::HeaderError(*record).toStdString(), "");
    // Switching back must undo the only-child values: the amount is reset although 3000 is passed
    // in, and the sharing method is emptied, so the header is refused until one is chosen.
    TSYLRRules::ChooseOnlyChild(*record, false, rtl::Currency::FromInt(3000));
    EXPECT_EQ(record->GetDSZN(), "20");
    EXPECT_EQ(record->GetFTFS(), "");
    EXPECT_EQ(record->GetBNDYKCJE(), rtl::Currency());
    EXPECT_EQ(TSYLRRules::HeaderError(*record).toStdString(), "分摊方式不能为空。");
    record->SetFTFS("2");
    EXPECT_EQ(TSYLRRules::HeaderError(*record).toStdString(), "");
}

}  // namespace
}  // namespace deductview
