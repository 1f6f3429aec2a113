// The housing editors' rules without their windows: the lease cells written into a row and the
// validity derived from the lease, the loan form's values by tag, the loans' derived kind and
// validity, and the two radio pairs.
#include <gtest/gtest.h>

#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCZFDKEdit.h"
#include "deductview/editors/f_FrmZXFJKCZFZJEdit.h"
#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_ZFDKZCMXB;
using deductcore::IUlv_ZXFJKC_ZFZJZCMXB;
using testenv::TEditorEnv;

using testenv::D;

// Goes through the controller's own DateText, so dates are compared as the text the editor would
// give. The minimum date comes out as "", which is why cases without a date expect an empty
// string.
std::string Day(rtl::TDateTime date) { return TZXFJKCEditController::DateText(date).toStdString(); }

using testenv::Manager;

// The starting row for each Apply case. Its values decide which cases count as no change: type
// "0", start 2019-02-01 and rent 3000 are written again below and must return false, so a new
// value here means new expectations there.
rtl::Ref<IUlv_ZXFJKC_ZFZJZCMXB> Lease() {
    auto row = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(
        Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>()->NewSBMXB());
    row->SetCZFLX("0");
    row->SetCZFMC("王房东");
    row->SetCZFZZLX("201");
    row->SetZLRQQ(D(2019, 2, 1));
    row->SetZLRQZ(D(2019, 11, 30));
    row->SetZJJE(rtl::Currency::TryParse("3000").value());
    return row;
}

// A new house row carries two loan items, reached through GetGJJDKItem and GetSYDKItem; the tests
// write to one and check that the other stays as it was.
rtl::Ref<IUlv_ZXFJKC_ZFDKZCMXB> House() {
    return rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(
        Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>()->NewSBMXB());
}

class HousingRulesTest : public ::testing::Test {
protected:
    TEditorEnv Env;
};

// The start is the first day of the lease date's month and the end the last day, each held to the
// income year. An earlier lease moves the start to 1 January, a later one cuts the end to 31
// December. Only the year of the income month counts: 2024-07-09 with "202403" still gives July.
TEST_F(HousingRulesTest, LeaseValidityFromTheLeaseWithinTheIncomeYear) {
    const struct {
        rtl::TDateTime Lease;
        const char* Month;
        const char* From;
        const char* To;
    } cases[] = {
        {D(2018, 6, 15), "201903", "2019-01-01", "2018-06-30"},
        {D(2019, 3, 20), "201903", "2019-03-01", "2019-03-31"},
        {D(2019, 8, 10), "201903", "2019-08-01", "2019-08-31"},
        {D(2020, 5, 1), "201903", "2020-05-01", "2019-12-31"},
        // Before 2019 the year of the income month gives way to 2019.
        {D(2018, 3, 1), "201805", "2019-01-01", "2018-03-31"},
        {D(2024, 7, 9), "202403", "2024-07-01", "2024-07-31"},
        // No lease date, no validity.
        {rtl::MinDateTime, "201903", "", ""},
    };
    // The same date is fed to both functions, once as a lease start and once as a lease end, so a
    // pair of results is not one period. 2018-06-15 gives 2019-01-01 as start but 2018-06-30 as
    // end.
    for (const auto& c : cases) {
        EXPECT_EQ(Day(TZFZJCellRules::ValidFrom(c.Lease, c.Month)), c.From) << Day(c.Lease);
        EXPECT_EQ(Day(TZFZJCellRules::ValidTo(c.Lease, c.Month)), c.To) << Day(c.Lease);
    }
}

// Prop is the property that Apply names for the later check, and Field is the one whose stored
// text is read back. They differ where a cell has a side effect: column 10 names ZLRQQ, but
// 2018-06-15 also moves KCYXQQ to 2019-01-01.
TEST_F(HousingRulesTest, LeaseCellsWrittenIntoTheRow) {
    const struct {
        int Column;
        const char* Value;
        bool Changed;
        const char* Prop;
        const char* Field;
        const char* Expected;
    } cases[] = {
        {2, "上海房产经纪有限公司", true, "CZFMC", "CZFMC", "上海房产经纪有限公司"},
        {2, "", true, "CZFMC", "CZFMC", ""},
        {1, "0", false, "CZFLX", "CZFZZLX", "201"},
        // An organisation has no document kind.
        {1, "1", true, "CZFLX", "CZFZZLX", ""},
        // The prompt goes to the check as it stands.
        {1, "－请选择－", true, "CZFLX", "CZFLX", "－请选择－"},
        {3, "208", true, "CZFZZLX", "CZFZZLX", "208"},
        {10, "2018-06-15", true, "ZLRQQ", "KCYXQQ", "2019-01-01"},
        {11, "2020-05-01", true, "ZLRQZ", "KCYXQZ", "2019-12-31"},
        {10, "2019-02-01", false, "ZLRQQ", "ZLRQQ", "2019-02-01"},
        // An emptied lease date holds the minimum date.
        {10, "", true, "ZLRQQ", "ZLRQQ", "0100-01-01"},
        {12, "3000.00", false, "ZJJE", "ZJJE", "3000"},
        {12, "2850.5", true, "ZJJE", "ZJJE", "2850.5"},
        // The house certificate's number and kind; the kind's prompt is no kind.
        {8, "京(2020)123号", true, "ZSHM", "ZSHM", "京(2020)123号"},
        {7, "02", true, "FWZSLX", "FWZSLX", "02"},
        {7, "－请选择－", false, "FWZSLX", "FWZSLX", ""},
    };
    for (const auto& c : cases) {
        // A fresh row for each case, since Changed is measured against the values of Lease() and
        // not against what the case before wrote.
        auto row = Lease();
        std::string prop;
        EXPECT_EQ(TZFZJCellRules::Apply(c.Column, QString::fromUtf8(c.Value), *row, prop,
                                        "201903"),
                  c.Changed)
            << c.Column << " " << c.Value;
        // The property name is expected even when Apply returns false, so a caller can check a
        // cell that was left as it was.
        EXPECT_EQ(prop, c.Prop) << c.Column;
        std::string value = row->GetPropTextByName(c.Field);
        // Amounts are compared as money and not as text, so "3000" and "3000.00" count as equal
        // whatever form the row gives back.
        if (std::string(c.Field) == "ZJJE") {
            EXPECT_EQ(rtl::Currency::TryParse(value), rtl::Currency::TryParse(c.Expected))
                << c.Value;
            continue;
        }
        // A date reads "yyyy-mm-dd" and maybe a time.
        if (value.size() > 10 && value[4] == '-') value = value.substr(0, 10);
        EXPECT_EQ(value, c.Expected) << c.Column << " " << c.Value;
    }
}

TEST_F(HousingRulesTest, LeaseColumnsThatOpenNoEditorAndThePromptRefusedByTheCheck) {
    EXPECT_TRUE(TZFZJCellRules::HasDocKindEditor("0"));
    EXPECT_TRUE(TZFZJCellRules::HasDocKindEditor(""));
    EXPECT_FALSE(TZFZJCellRules::HasDocKindEditor("1"));
    auto row = Lease();
    std::string prop;
    // Stops the test if the prompt is not taken over, because the check below needs the property
    // name that Apply leaves in prop.
    ASSERT_TRUE(TZFZJCellRules::Apply(1, QStringLiteral("－请选择－"), *row, prop, "202403"));
    std::string param;
    // Apply does not judge the value; it only reports the property. That name is handed to Verify
    // under VERIFY_PROP, and Verify refuses the prompt with a non-zero result and a message.
    framework::GetBaseFuncs()->SetParamValue(param, "VERIFY_PROP", prop);
    EXPECT_NE(row->Verify(param), 0);
    EXPECT_EQ(row->GetLastError()->GetErrorMsg(), "请选择出租方类型。");
    EXPECT_EQ(TZFZJCellRules::AmountText("2850.5"), "2850.50");
    EXPECT_EQ(TZFZJCellRules::AmountText(""), "");
}

TEST_F(HousingRulesTest, LoanValuesByTag) {
    // Blanks around the number are ignored, while an empty text or one with other characters gives
    // 0: "12个月" is not read as 12.
    EXPECT_EQ(TZFDKFormRules::TermOf(QStringLiteral(" 240 ")), 240);
    EXPECT_EQ(TZFDKFormRules::TermOf(QString()), 0);
    EXPECT_EQ(TZFDKFormRules::TermOf(QStringLiteral("12个月")), 0);
    const struct {
        const char* Tag;
        const char* Value;
        bool Changed;
    } cases[] = {
        {"FWZLDZ_XXDZ", "  3号楼1201室 ", true},  {"FWZSBH", "沪(2020)000123", true},
        {"FWZSLX", "－请选择－", true},          {"GJJ_DKHTBH", "GJJ-001", true},
        {"SYD_JRJGMC", "中国工商银行", true},    {"GJJ_DKQX", "240", true},
        {"SYD_DKQX", "", false},                 {"SYD_DKQX", "abc", false},
        {"GJJ_SCHKRQ", "2020-05-20", true},      {"SYD_SCHKRQ", "", false},
        {"XM", "张三", false},                   {"CJSJ", "2024-01-01", false},
    };
    for (const auto& c : cases) {
        auto house = House();
        // Write returns true only for a tag it handles and a value that differs from the row's. On
        // a new house an empty or unreadable term changes nothing, and tags such as XM and CJSJ
        // are refused with false.
        EXPECT_EQ(TZFDKFormRules::Write(*house, c.Tag, QString::fromUtf8(c.Value)), c.Changed)
            << c.Tag << " " << c.Value;
    }
    // One house is kept for the following writes, because clearing the term counts as a change
    // only after 240 has been stored.
    auto house = House();
    TZFDKFormRules::Write(*house, "FWZLDZ_XXDZ", QStringLiteral("  3号楼1201室 "));
    EXPECT_EQ(house->GetFWZLDZ_XXDZ(), "3号楼1201室");
    TZFDKFormRules::Write(*house, "GJJ_DKQX", QStringLiteral("240"));
    EXPECT_EQ(house->GetGJJDKItem()->GetDKQX(), 240);
    // An emptied term stores 0.
    EXPECT_TRUE(TZFDKFormRules::Write(*house, "GJJ_DKQX", QString()));
    EXPECT_EQ(house->GetGJJDKItem()->GetDKQX(), 0);
    TZFDKFormRules::Write(*house, "SYD_SCHKRQ", QStringLiteral("2021-03-15"));
    EXPECT_EQ(Day(house->GetSYDKItem()->GetSCHKRQ()), "2021-03-15");
    EXPECT_EQ(Day(house->GetGJJDKItem()->GetSCHKRQ()), "");
}

// Contract number, first repayment date or term: one of them is enough to give the loan its kind.
// The start needs the date, the end needs date and term. From 2020-05-20 with 240 months the
// period begins on 2020-05-01 and ends on 2040-04-30, the last day of the 240th month.
TEST_F(HousingRulesTest, LoanKindAndValidityDerived) {
    const struct {
        const char* Contract;
        rtl::TDateTime First;
        int32_t Term;
        const char* Kind;
        const char* From;
        const char* To;
    } cases[] = {
        {"", rtl::MinDateTime, 0, "", "", ""},
        {"HT-1", rtl::MinDateTime, 0, "1", "", ""},
        {"HT-1", D(2020, 5, 20), 0, "1", "2020-05-01", ""},
        {"HT-1", D(2020, 5, 20), 240, "1", "2020-05-01", "2040-04-30"},
        {"", D(2023, 12, 31), 1, "1", "2023-12-01", "2023-12-31"},
        {"", rtl::MinDateTime, 12, "1", "", ""},
    };
    for (const auto& c : cases) {
        auto loan = House()->GetGJJDKItem();
        loan->SetDKHTBH(c.Contract);
        loan->SetSCHKRQ(c.First);
        loan->SetDKQX(c.Term);
        // The kind is given by the caller and stored only if the loan holds some data; the
        // all-empty case leaves DKFS empty although "1" is passed.
        TZFDKFormRules::DeriveLoan(*loan, "1");
        EXPECT_EQ(loan->GetDKFS(), c.Kind) << c.Contract << Day(c.First) << c.Term;
        EXPECT_EQ(Day(loan->GetKCYXQQ()), c.From) << Day(c.First);
        EXPECT_EQ(Day(loan->GetKCYXQZ()), c.To) << Day(c.First) << c.Term;
    }
}

TEST_F(HousingRulesTest, RadioPairsWriteOnlyAChange) {
    auto house = House();
    house->SetHQST(0);
    house->SetKCBL(100);
    house->SetJKR(1);
    // The steps run on one house, so each row expects the state left by the row before and their
    // order matters. Choosing the first home sets HQST to 1 and KCBL to 50, the opposite choice
    // sets 0 and 100; the borrower choice touches JKR alone.
    const struct {
        bool FirstHome;
        bool Yes;
        bool Changed;
        int32_t HQST, KCBL, JKR;
    } steps[] = {
        {true, false, false, 0, 100, 1}, {true, true, true, 1, 50, 1},
        {true, true, false, 1, 50, 1},   {true, false, true, 0, 100, 1},
        {false, true, false, 0, 100, 1}, {false, false, true, 0, 100, 0},
    };
    for (const auto& s : steps) {
        const bool changed = s.FirstHome ? TZFDKFormRules::ChooseFirstHome(*house, s.Yes)
                                         : TZFDKFormRules::ChooseBorrower(*house, s.Yes);
        EXPECT_EQ(changed, s.Changed);
        EXPECT_EQ(house->GetHQST(), s.HQST);
        EXPECT_EQ(house->GetKCBL(), s.KCBL);
        EXPECT_EQ(house->GetJKR(), s.JKR);
    }
}

}  // namespace
}  // namespace deductview
