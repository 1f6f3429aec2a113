/*
 * Runs GoogleTest cases against five kinds of income row, held as a TRow that pairs the row with
 * its deductions part. NewRow picks the concrete class for a TKind and ValidRow fills it with
 * consistent values, so a table-driven test can change a few fields, call Calc, CopyFrom, Reset or
 * Verify, and compare amounts or recorded entries. The later tests use a derived fixture that puts
 * fake managers into the environment's category object before a bonus row is asked to look for
 * wages or earlier bonuses. The fakes are shared by reference, so a test can alter their answers
 * after setup and inspect what the row asked for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include "ItemRowTestEnv.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBValue.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemQNJ.h"

namespace withholdcore {
namespace {

using testenv::Entries;
using testenv::EntryProps;
using testenv::Money;
using testenv::TEntry;

// Tags a row class in the case tables. A new value also needs a branch in KindName and in NewRow
// and an entry in AllKinds; a forgotten AllKinds entry gives no compile error, the loops just skip
// that kind.
enum class TKind { LWBC, GCSD, TXQSYFSD, QNJ, NJLQ };

// Used for failure messages. The empty string after the switch is reached only by a value outside
// the enumeration.
const char* KindName(TKind kind) {
    switch (kind) {
        case TKind::LWBC:
            return "LWBC";
        case TKind::GCSD:
            return "GCSD";
        case TKind::TXQSYFSD:
            return "TXQSYFSD";
        case TKind::QNJ:
            return "QNJ";
        case TKind::NJLQ:
            return "NJLQ";
    }
    return "";
}

// One of the five rows, with its other-deductions part.
struct TRow {
    rtl::Ref<IUlv_YKYJ_TaxItem> Row;
    // Taken from the same object as Row, so a change made here shows up in the sums and checks of
    // that row.
    rtl::Ref<IUlv_YKYJ_BQQTKC> Part;
    // Lets tests write row-> for the row interface, while row.Part-> reaches the deductions. An
    // empty TRow yields a null pointer here.
    IUlv_YKYJ_TaxItem* operator->() const { return Row.Get(); }
};

// T has to be a concrete row class that offers GetBQQTKC. The second reference is built from the
// raw pointer while the local one still holds the object, so the object stays alive when the local
// reference goes away.
template <class T>
TRow Made() {
    auto row = rtl::MakeRef<T>();
    return {rtl::Ref<IUlv_YKYJ_TaxItem>(row.Get()), row->GetBQQTKC()};
}

// Returns a row with its default values. The empty TRow after the switch has no Row or Part and
// must not be dereferenced.
TRow NewRow(TKind kind) {
    switch (kind) {
        case TKind::LWBC:
            return Made<TUlv_YKYJ_TaxItemLWBC>();
        case TKind::GCSD:
            return Made<TUlv_YKYJ_TaxItemGCSD>();
        case TKind::TXQSYFSD:
            return Made<TUlv_YKYJ_TaxItemTXQSYFSD>();
        case TKind::QNJ:
            return Made<TUlv_YKYJ_TaxItemQNJ>();
        case TKind::NJLQ:
            return Made<TUlv_YKYJ_TaxItemNJLQ>();
    }
    return {};
}

// An amount property's value itself, not its two-decimal text.
rtl::Currency ExactAmount(IUlv_YKYJ_TaxItem& row, std::string_view name) {
    auto* object = dynamic_cast<framework::TBusinessObject*>(row.GetObject());
    const framework::TPropInfo* prop = object ? object->PropTable().Find(name) : nullptr;
    // Money -1 marks an object that is no TBusinessObject or a property name that is not found.
    // The comparison in the test then fails with a readable value instead of crashing on a null
    // pointer.
    if (!prop) return Money("-1");
    // std::get throws std::bad_variant_access if the property holds something other than a
    // Currency, so this helper is for amount fields only.
    return std::get<rtl::Currency>(prop->Get(*object));
}

const TKind AllKinds[] = {TKind::LWBC, TKind::GCSD, TKind::TXQSYFSD, TKind::QNJ, TKind::NJLQ};

// GoogleTest builds a new fixture for each test, so log lines, manager settings and stored rows in
// Env do not carry over from one test to the next.
class TaxItemOthersTest : public ::testing::Test {
protected:
    // A row that passes the checks of its item: a linked person, December 2019, an income of
    // 10000 with its default expenses, and for annuities contributions and one month.
    TRow ValidRow(TKind kind) {
        TRow row = NewRow(kind);
        row->SetNSRID("N1");
        row->SetNsrItem(testenv::TItemRowEnv::Person("N1"));
        row->SetSDXM("0400");
        row->SetSDYF("201912");
        row->SetSRE(Money("10000"));
        // 2000 is 20 % of the income of 10000, the value the expense check expects. FY, QBJFE and
        // FTYFS are set on all kinds, though a labour row has no QBJFE and an annuity row no FY;
        // this relies on a name the row lacks being tolerated.
        row->SetPropTextByName("FY", "2000");
        row->SetPropTextByName("QBJFE", "5000");
        row->SetPropTextByName("FTYFS", "1");
        return row;
    }

    testenv::TItemRowEnv Env;
};

// --- the rows and their derived amounts

TEST_F(TaxItemOthersTest, RowsPublishTheirFieldsAfterTheIncomeRow) {
    struct TCase {
        TKind Kind;
        const char* ClassName;
        std::vector<std::string> Added;
        // Expected GetTJJCFY: whether JCFY enters the deduction total. It agrees with
        // SumsOfEachItem, where the kinds marked true total 31 and the others 15.
        bool CountsJCFY;
    };
    const TCase cases[] = {
        {TKind::LWBC, "TUlv_YKYJ_TaxItemLWBC", {"BQQTKC", "FY"}, true},
        {TKind::GCSD, "TUlv_YKYJ_TaxItemGCSD", {"BQQTKC", "FY"}, true},
        {TKind::TXQSYFSD, "TUlv_YKYJ_TaxItemTXQSYFSD", {"BQQTKC", "FY"}, true},
        {TKind::QNJ,
         "TUlv_YKYJ_TaxItemQNJ",
         {"BQQTKC", "DYGZ", "DYGZJCFY", "YGZXJSDYJCFYECE"},
         false},
        {TKind::NJLQ,
         "TUlv_YKYJ_TaxItemNJLQ",
         {"YWSJFE", "QBJFE", "FTYFS", "SFYCXLQ", "BQQTKC"},
         false},
    };
    for (const TCase& c : cases) {
        TRow row = NewRow(c.Kind);
        EXPECT_EQ(row.Row->GetObject()->ClassName(), c.ClassName);
        std::vector<std::string> added;
        // Indexes 0 to 25 belong to the common income row, so the fields of the item start at 26.
        // A property added to the common row shifts them and breaks every case here; the order of
        // publication is compared too.
        for (int32_t i = 26; i < row->PropCount(); ++i) added.push_back(row->PropName(i));
        EXPECT_EQ(added, c.Added) << c.ClassName;
        EXPECT_EQ(row.Part->GetTJJCFY(), c.CountsJCFY) << c.ClassName;
        EXPECT_EQ(row.Part->GetJCFY(), Money("0")) << c.ClassName;
        EXPECT_EQ(row->PropKindByName("BQQTKC"), framework::pkInterface);
    }
    TRow annuity = NewRow(TKind::NJLQ);
    annuity->SetPropTextByName("SFYCXLQ", "1");
    annuity->SetPropTextByName("FTYFS", "12");
    // The typed interface shows that text written by property name reaches the real boolean and
    // integer fields.
    auto typed = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(annuity.Row);
    EXPECT_TRUE(typed->GetSFYCXLQ());
    EXPECT_EQ(typed->GetFTYFS(), 12);
}

// The five inputs are powers of two, so each total tells which parts went into it. KCJJCHJ 31 is
// all five and 15 leaves out JCFY; QTJE 24 is QT plus JCFY and 8 is QT alone. The bonus row thus
// leaves JCFY out of the first sum but keeps it in the second, while the annuity row leaves it out
// of both.
TEST_F(TaxItemOthersTest, SumsOfEachItem) {
    struct TCase {
        TKind Kind;
        const char* KCJJCHJ;
        const char* QTJE;
    };
    // NJ 1, SYJKBX 2, SYYLBX 4, QT 8, JCFY 16.
    const TCase cases[] = {
        {TKind::LWBC, "31", "24"}, {TKind::GCSD, "31", "24"}, {TKind::TXQSYFSD, "31", "24"},
        {TKind::QNJ, "15", "24"},  {TKind::NJLQ, "15", "8"},
    };
    for (const TCase& c : cases) {
        TRow row = NewRow(c.Kind);
        row.Part->SetNJ(Money("1"));
        row.Part->SetSYJKBX(Money("2"));
        row.Part->SetSYYLBX(Money("4"));
        row.Part->SetQT(Money("8"));
        row.Part->SetJCFY(Money("16"));
        EXPECT_EQ(row->GetKCJJCHJ(), Money(c.KCJJCHJ)) << KindName(c.Kind);
        EXPECT_EQ(row->GetQTJE(), Money(c.QTJE)) << KindName(c.Kind);
        // The text form has to agree with the getter, so the derived amount is also checked
        // through the property table.
        EXPECT_EQ(row->GetPropTextByName("QTJE"), Money(c.QTJE).ToString()) << KindName(c.Kind);
    }
}

TEST_F(TaxItemOthersTest, ResetClearsTheDeductionsExceptOnAnnuityRows) {
    for (TKind kind : AllKinds) {
        TRow row = ValidRow(kind);
        // A dotted path goes through the row's BQQTKC property to a field of the deductions part.
        for (const char* path : {"BQQTKC.NJ", "BQQTKC.SYJKBX", "BQQTKC.SYYLBX", "BQQTKC.QT"})
            row->SetPropTextByName(path, "5");
        row.Part->SetJCFY(Money("7"));
        row->Reset();
        // Annuity rows keep these four deductions through Reset. JCFY survives on all five kinds,
        // which is why it gets its own value of 7, while the row's own SRE and SDXM are cleared
        // everywhere.
        const rtl::Currency kept = kind == TKind::NJLQ ? Money("5") : Money("0");
        EXPECT_EQ(row.Part->GetNJ(), kept) << KindName(kind);
        EXPECT_EQ(row.Part->GetSYJKBX(), kept) << KindName(kind);
        EXPECT_EQ(row.Part->GetSYYLBX(), kept) << KindName(kind);
        EXPECT_EQ(row.Part->GetQT(), kept) << KindName(kind);
        EXPECT_EQ(row.Part->GetJCFY(), Money("7")) << KindName(kind);
        EXPECT_EQ(row->GetSRE(), Money("0")) << KindName(kind);
        EXPECT_EQ(row->GetSDXM(), "") << KindName(kind);
    }
}

TEST_F(TaxItemOthersTest, CopyRoundsTheDeductionsAndKeepsTheItemFieldsExact) {
    struct TCase {
        TKind Kind;
        std::vector<const char*> ItemFields;
        // Not the same as counting JCFY in the total: an annuity row leaves it out of its sum but
        // still copies it, and only the bonus row drops it on copying.
        bool CopiesJCFY;
    };
    const TCase cases[] = {
        {TKind::LWBC, {"FY"}, true},
        {TKind::GCSD, {"FY"}, true},
        {TKind::TXQSYFSD, {"FY"}, true},
        {TKind::QNJ, {"DYGZ", "DYGZJCFY", "YGZXJSDYJCFYECE"}, false},
        {TKind::NJLQ, {"YWSJFE", "QBJFE"}, true},
    };
    for (const TCase& c : cases) {
        TRow source = ValidRow(c.Kind);
        // Four decimals make the two ways of copying visible: the deductions arrive as 1234.57,
        // the item's own amounts as 1234.5678.
        for (const char* path :
             {"BQQTKC.NJ", "BQQTKC.SYJKBX", "BQQTKC.SYYLBX", "BQQTKC.QT", "BQQTKC.JCFY"})
            source->SetPropTextByName(path, "1234.5678");
        for (const char* field : c.ItemFields) source->SetPropTextByName(field, "1234.5678");
        TRow copy = NewRow(c.Kind);
        copy->CopyFrom(source.Row.Get());

        EXPECT_EQ(copy.Part->GetNJ(), Money("1234.57")) << KindName(c.Kind);
        EXPECT_EQ(copy.Part->GetSYJKBX(), Money("1234.57")) << KindName(c.Kind);
        EXPECT_EQ(copy.Part->GetSYYLBX(), Money("1234.57")) << KindName(c.Kind);
        EXPECT_EQ(copy.Part->GetQT(), Money("1234.57")) << KindName(c.Kind);
        EXPECT_EQ(copy.Part->GetJCFY(), c.CopiesJCFY ? Money("1234.57") : Money("0"))
            << KindName(c.Kind);
        // Read through ExactAmount because the property text has two decimals and would hide a
        // rounding of the copied value.
        for (const char* field : c.ItemFields)
            EXPECT_EQ(ExactAmount(*copy.Row, field), Money("1234.5678")) << field;
        // Compares pointers: source and copy share one person object, it is not cloned.
        EXPECT_EQ(copy->GetNsrItem().Get(), source->GetNsrItem().Get()) << KindName(c.Kind);
    }
}

// --- the expense deduction

TEST_F(TaxItemOthersTest, ExpenseDeductionIs800UpTo4000And20PercentAbove) {
    struct TCase {
        const char* SRE;
        const char* FY;
    };
    // Only an income of exactly 0 gives 0; a negative income such as -5 still gets 800. Above 4000
    // the product is rounded once, at the end: 10000.03 x 20 % = 2000.006 becomes 2000.01. For
    // 4000.0249 the product is 800.00498; a first rounding to 800.0050 would turn the result into
    // 800.01.
    const TCase cases[] = {
        {"0", "0"},        {"4000", "800"},         {"4000.01", "800.00"},
        {"5000", "1000"},  {"-5", "800"},           {"3999.99", "800"},
        {"10000", "2000"}, {"10000.03", "2000.01"}, {"10000.02", "2000"},  // 2000.004
        {"4000.0249", "800.00"},  // 800.00498: no rounding to four decimals on the way
    };
    for (TKind kind : {TKind::LWBC, TKind::GCSD, TKind::TXQSYFSD}) {
        for (const TCase& c : cases) {
            TRow row = NewRow(kind);
            row->SetSRE(Money(c.SRE));
            // A leftover value shows that Calc overwrites FY, also with 0 when there is no income.
            row->SetPropTextByName("FY", "123");
            row->Calc("");
            EXPECT_EQ(Money(row->GetPropTextByName("FY")), Money(c.FY))
                << KindName(kind) << " " << c.SRE;
        }
    }
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Line, "TUlv_YKYJ_TaxItemLWBC.Calc Enter"));
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Line, "TUlv_YKYJ_TaxItemTXQSYFSD.Calc Leave"));
}

// Calc sets FY first and then, for an Excel import only, lifts MSSD to its minimum: (10000 - 2000)
// x 30 % = 2400. A larger share such as 3000 stays as it is, and with other save types, or none,
// MSSD is left alone.
TEST_F(TaxItemOthersTest, RoyaltyImportRaisesTheTaxFreeShareToItsMinimum) {
    struct TCase {
        const char* Params;
        const char* MSSD;
        const char* Expected;
    };
    const TCase cases[] = {
        {"SAVETYPE=IMPORT_EXCEL;", "0", "2400"},
        {"SAVETYPE=IMPORT_EXCEL;", "3000", "3000"},
        {"", "0", "0"},
        {"SAVETYPE=INSERT;", "0", "0"},
    };
    for (const TCase& c : cases) {
        auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemGCSD>();
        row->SetSRE(Money("10000"));
        row->SetMSSD(Money(c.MSSD));
        row->Calc(c.Params);
        EXPECT_EQ(row->GetFY(), Money("2000")) << c.Params;
        EXPECT_EQ(row->GetMSSD(), Money(c.Expected)) << c.Params << " " << c.MSSD;
    }
    // (SRE - FY) x 30 %, rounded to two decimals as the exact share, never below 0.
    struct TShare {
        const char* SRE;
        const char* Minimum;
    };
    // As with FY, rounding takes place once. (800.0165 - 800) x 30 % = 0.00495 gives 0, whereas
    // going through 0.0050 would give 0.01. An income of 500 lies below the expenses, and the
    // negative result is raised to 0.
    const TShare shares[] = {
        {"4000.05", "960.02"},  // 960.015
        {"800.0165", "0"},      // 0.00495
        {"800.0167", "0.01"},   // 0.00501
        {"500", "0"},
    };
    for (const TShare& c : shares) {
        auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemGCSD>();
        row->SetSRE(Money(c.SRE));
        // FY is set by hand and Calc is not called, so the minimum is seen to come from the stored
        // expenses.
        row->SetFY(Money("800"));
        EXPECT_EQ(row->MinMSSD(), Money(c.Minimum)) << c.SRE;
    }
}

// The refusal has to come before the target is touched: NSRID is still N1 after the exception.
TEST_F(TaxItemOthersTest, CopyFromSomethingThatIsNoRowIsRefused) {
    auto person = testenv::TItemRowEnv::Person("N9");
    TRow row = ValidRow(TKind::LWBC);
    EXPECT_THROW(row->CopyFrom(person.Get()), rtl::EConvertError);
    EXPECT_EQ(row->GetNSRID(), "N1");
    // Every item row has the other deductions, so any of them can be the source.
    TRow bonus = ValidRow(TKind::QNJ);
    bonus.Part->SetSYJKBX(Money("12.345"));
    row->CopyFrom(bonus.Row.Get());
    EXPECT_EQ(row.Part->GetSYJKBX(), Money("12.35"));
}

// --- verification

// The checks of each item, in their order, on one row that fails all of them it has.
TEST_F(TaxItemOthersTest, EachItemRunsItsChecksInItsOrder) {
    struct TCase {
        TKind Kind;
        std::vector<std::string> Props;
    };
    const TCase cases[] = {
        // A; H (hint); P (hint); F; M; SYYLBX below 0 cannot happen with P, so JCFY; B.
        {TKind::LWBC, {"SRE", "BQQTKC.SYJKBX", "BQQTKC.SYYLBX", "FY", "MSSD", "BQQTKC.JCFY", "BZ"}},
        // A; F; the royalty minimum (30 % of SRE - FY, so never together with M); M; B.
        {TKind::GCSD, {"SRE", "FY", "MSSD", "BZ"}},
        {TKind::TXQSYFSD, {"SRE", "FY", "MSSD", "BQQTKC.JCFY", "BZ"}},
        {TKind::QNJ, {"SRE", "BQQTKC.JCFY", "BZ"}},
        {TKind::NJLQ, {"SRE", "BZ"}},
    };
    for (const TCase& c : cases) {
        // With SRE 5000 the deductions come to 5500, or 5501 where JCFY is not counted, so the
        // income check fails for each kind. FY should be 1000, and MSSD 4400 exceeds 5000 - 700 =
        // 4300 while staying above the royalty minimum of 1290. QT without a remark triggers BZ,
        // and JCFY of -1 is reported by three of the five kinds.
        TRow row = ValidRow(c.Kind);
        row->SetSRE(Money("5000"));
        row->SetPropTextByName("FY", "700");
        row.Part->SetSYJKBX(Money("2500"));
        row.Part->SetSYYLBX(Money("3000"));
        row.Part->SetQT(Money("1"));
        row.Part->SetJCFY(Money("-1"));
        row->SetMSSD(Money("4400"));  // above SRE - FY, below SRE
        row->SetPropTextByName("QBJFE", "5000");
        EXPECT_EQ(row->Verify(""), -1) << KindName(c.Kind);
        // The vectors are compared in order, so moving a check inside Verify breaks this test even
        // if the same entries are recorded.
        EXPECT_EQ(EntryProps(*row.Row), c.Props) << KindName(c.Kind);
        EXPECT_TRUE(row->HasError());
    }
}

TEST_F(TaxItemOthersTest, CheckTextsOfTheOtherItems) {
    const std::string otherAboveIncome = "本期其他扣除不能大于收入额，请检查。";
    const std::string expenses =
        "当本期收入小于4000时，费用等于800，本期收入大于4000时，费用等于本期收入的20%。";
    const std::string taxFree =
        "本期免税收入不能大于（本期收入-费用），其中当本期收入小于4000时，费用等于800，本期收入"
        "大于4000时，费用等于本期收入的20%。";
    const std::string remark = "根据政策要求，填写【其他】项，需在备注中写明具体扣除项目名称。";
    struct TCase {
        TKind Kind;
        // Applied to a fresh ValidRow, so the expected entries come from this change alone.
        std::function<void(TRow&)> Change;
        // A lone hint on the insurances still yields -1 here, unlike the annuity hint for 12
        // months, which yields 1.
        int32_t Result;
        std::vector<TEntry> Expected;
    };
    // Limits are tested on both sides: MSSD 8000 equals 10000 - 2000 and passes, 8000.01 fails;
    // SYJKBX 200 passes, 200.01 gives a hint. A negative insurance amount is an error rather than
    // a hint.
    const TCase cases[] = {
        {TKind::LWBC, [](TRow&) {}, 0, {}},
        {TKind::LWBC,
         [](TRow& r) { r.Part->SetNJ(Money("10000.01")); },
         -1,
         {{"SRE", otherAboveIncome, "Error", "-1"}}},
        {TKind::LWBC,
         [](TRow& r) { r->SetPropTextByName("FY", "2000.01"); },
         -1,
         {{"FY", expenses, "Error", "-1"}}},
        // FY 700 with SRE 3000 is wrong; the tax-free share is measured against it.
        {TKind::LWBC,
         [](TRow& r) {
             // The expected expenses for 3000 are 800. MSSD stays 0, which is within 3000 - 700,
             // so FY is the only entry.
             r->SetSRE(Money("3000"));
             r->SetPropTextByName("FY", "700");
         },
         -1,
         {{"FY", expenses, "Error", "-1"}}},
        {TKind::TXQSYFSD, [](TRow& r) { r->SetMSSD(Money("8000")); }, 0, {}},
        {TKind::TXQSYFSD,
         [](TRow& r) { r->SetMSSD(Money("8000.01")); },
         -1,
         {{"MSSD", taxFree, "Error", "-1"}}},
        {TKind::QNJ,
         [](TRow& r) { r.Part->SetQT(Money("1")); },
         -1,
         {{"BZ", remark, "Error", "-1"}}},
        {TKind::QNJ,
         [](TRow& r) {
             r.Part->SetQT(Money("1"));
             r->SetBZ("工会会费");
         },
         0,
         {}},
        // A bonus row does not count JCFY against its income.
        {TKind::QNJ, [](TRow& r) { r.Part->SetJCFY(Money("20000")); }, 0, {}},
        {TKind::LWBC, [](TRow& r) { r.Part->SetSYJKBX(Money("200")); }, 0, {}},
        {TKind::LWBC,
         [](TRow& r) { r.Part->SetSYJKBX(Money("200.01")); },
         -1,
         {{"BQQTKC.SYJKBX", "填写的[商业健康保险费]超过上限[200.00]元，请确认是否已正确填写？",
           "Hint", "-1"}}},
        {TKind::LWBC,
         [](TRow& r) { r.Part->SetSYYLBX(Money("1000.01")); },
         -1,
         {{"BQQTKC.SYYLBX", "税延养老保险费每月最多允许扣除1000.00元，您填写的值已超上限，请注意。",
           "Hint", "-1"}}},
        {TKind::LWBC,
         [](TRow& r) { r.Part->SetSYYLBX(Money("-1")); },
         -1,
         {{"BQQTKC.SYYLBX", "项目[税延养老保险费]不能小于零！", "Error", "-1"}}},
        {TKind::LWBC,
         [](TRow& r) { r.Part->SetSYJKBX(Money("-1")); },
         -1,
         {{"BQQTKC.SYJKBX", "项目[商业健康保险费]不能小于零！", "Error", "-1"}}},
        {TKind::TXQSYFSD,
         [](TRow& r) { r.Part->SetJCFY(Money("-0.01")); },
         -1,
         {{"BQQTKC.JCFY", "项目[减除费用]不能小于零！", "Error", "-1"}}},
        // Only the labour row checks the insurances.
        {TKind::GCSD, [](TRow& r) { r.Part->SetSYJKBX(Money("300")); }, 0, {}},
    };
    for (const TCase& c : cases) {
        TRow row = ValidRow(c.Kind);
        // ValidRow leaves MSSD unset, which is below the royalty minimum of (10000 - 2000) x 30 %
        // = 2400 and would add an entry of its own.
        if (c.Kind == TKind::GCSD) row->SetMSSD(Money("2400"));
        c.Change(row);
        EXPECT_EQ(row->Verify(""), c.Result) << KindName(c.Kind) << " " << row->GetErrorMsg();
        EXPECT_EQ(Entries(*row.Row), c.Expected) << KindName(c.Kind);
    }
}

// Both ends of the permitted range are inclusive: 2400 is the minimum and 8000, income less
// expenses, the maximum.
TEST_F(TaxItemOthersTest, RoyaltyTaxFreeShareMayNotFallBelowItsMinimum) {
    auto row = ValidRow(TKind::GCSD);
    row->SetMSSD(Money("2399.99"));
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(
        Entries(*row.Row),
        (std::vector<TEntry>{{"MSSD", "本期免税收入不允许小于默认值2400.00", "Error", "-1"}}));
    // The same row is verified again, so the result 0 also shows that an earlier failure does not
    // stick.
    row->SetMSSD(Money("2400"));
    EXPECT_EQ(row->Verify(""), 0);
    row->SetMSSD(Money("8000"));
    EXPECT_EQ(row->Verify(""), 0);
}

// A lump sum allows 1 or 12 months, and 12 gives only a hint with result 1. Without a lump sum, 1
// to 12 pass silently. The wording of the entry depends on the lump-sum flag, as the two cases
// with 0 months show.
TEST_F(TaxItemOthersTest, AnnuityContributionsAndSpreading) {
    const std::string lumpSum =
        "当选择一次性领取余额时，分摊月份数只能填写1或者12。“分摊月份数”为12仅适用于个人出国定居"
        "或死亡后继承的情形。";
    const std::string months = "分摊月份数只能填1至12的数字。";
    struct TCase {
        bool LumpSum;
        int32_t FTYFS;
        int32_t Result;
        std::vector<TEntry> Expected;
    };
    std::vector<TCase> cases = {
        {true, 1, 0, {}},
        {true, 12, 1, {{"FTYFS", lumpSum, "Hint", "-1"}}},
        {true, 6, -1, {{"FTYFS", lumpSum, "Error", "-1"}}},
        {true, 0, -1, {{"FTYFS", lumpSum, "Error", "-1"}}},
        {false, 0, -1, {{"FTYFS", months, "Error", "-1"}}},
        {false, 13, -1, {{"FTYFS", months, "Error", "-1"}}},
    };
    // Adds the permitted months one by one; this is why the cases are in a vector and not a
    // constant array.
    for (int32_t m = 1; m <= 12; ++m) cases.push_back({false, m, 0, {}});
    for (const TCase& c : cases) {
        TRow row = ValidRow(TKind::NJLQ);
        row->SetPropTextByName("SFYCXLQ", c.LumpSum ? "1" : "0");
        row->SetPropTextByName("FTYFS", std::to_string(c.FTYFS));
        EXPECT_EQ(row->Verify(""), c.Result) << c.LumpSum << " " << c.FTYFS;
        EXPECT_EQ(Entries(*row.Row), c.Expected) << c.LumpSum << " " << c.FTYFS;
    }

    struct TAmounts {
        const char* SRE;
        const char* YWSJFE;
        const char* QBJFE;
        std::vector<TEntry> Expected;
    };
    // Paid-up contributions may equal the total, as 5000 and 5000 show, but not exceed it. With
    // both at 0 only the total is reported. An income of 0 gives two entries on SRE, one from the
    // general income check and then one from the annuity's own.
    const TAmounts amounts[] = {
        {"10000", "5000", "5000", {}},
        {"10000",
         "5000.01",
         "5000",
         {{"YWSJFE", "已完税缴费额不能大于全部缴费额。", "Error", "-1"}}},
        {"10000", "0", "0", {{"QBJFE", "全部缴费额不能小于等于0。", "Error", "-1"}}},
        {"0",
         "0",
         "1",
         {{"SRE", "收入额不能小于等于零，请检查。", "Error", "-1"},
          {"SRE", "年金领取收入额不能小于等于0。", "Error", "-1"}}},
    };
    for (const TAmounts& a : amounts) {
        TRow row = ValidRow(TKind::NJLQ);
        row->SetSRE(Money(a.SRE));
        row->SetPropTextByName("YWSJFE", a.YWSJFE);
        row->SetPropTextByName("QBJFE", a.QBJFE);
        EXPECT_EQ(row->Verify(""), a.Expected.empty() ? 0 : -1) << a.YWSJFE << " " << a.QBJFE;
        EXPECT_EQ(Entries(*row.Row), a.Expected) << a.YWSJFE << " " << a.QBJFE;
    }
}

// Without the manager a row with no pension amount still verifies. Once SYYLBX is 10 the missing
// manager makes Verify log an error and return -1. The entry recorded earlier for SYJKBX stays,
// but the run ends there.
TEST_F(TaxItemOthersTest, LabourRowNeedsThePensionManagerOnlyForAPensionAmount) {
    Env.Category().SYYLBX = nullptr;
    TRow row = ValidRow(TKind::LWBC);
    EXPECT_EQ(row->Verify(""), 0);

    row.Part->SetSYJKBX(Money("-1"));
    row.Part->SetSYYLBX(Money("10"));
    // QT without a remark would normally add a BZ entry. Its absence from the result proves that
    // the later checks were not reached.
    row.Part->SetQT(Money("1"));
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(EntryProps(*row.Row), std::vector<std::string>{"BQQTKC.SYJKBX"});
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_TaxItemLWBC.Verify]"));
}

// --- the bonus row's checks against the wage and bonus managers

class TFakeDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    int32_t Init() override { return 0; }
    // The same month that most bonus tests give their row.
    std::string GetSDYF() override { return "201912"; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return {}; }
    void SetSDYF(std::string_view) override {}
    void ClearCurDeclareInfo() override {}
    bool IsDeclared() override { return false; }
};

// An item manager of the base class with a table a test names.
template <class I>
class TFakeItemManager : public TUlv_YKYJ_TaxItemManagerOf<I> {
public:
    explicit TFakeItemManager(std::string table) : Table(std::move(table)) {}
    // Public and read anew by both getters, so a test can change the table name after the manager
    // has been handed out.
    std::string Table;
    std::string GetTableName() override { return Table; }
    std::string GetBBGTableName() override { return Table + "BBG"; }
    void DoSetFieldValue(std::string_view, dbgate::IDBValue&, IUlv_YKYJ_TaxItem&) override {}
};

// The wage manager's load as the bonus row uses it: records the condition and finds Rows rows,
// or fails with FailWith.
class TFakeWageManager : public TFakeItemManager<IUlv_YKYJ_TaxItemManagerGZXJ> {
public:
    TFakeWageManager() : TFakeItemManager("Ulv_YKYJ_GZXJB") {}
    // Number of rows a successful load adds; ignored while FailWith is not empty.
    int32_t Rows = 0;
    std::string FailWith;
    std::vector<std::string> Conditions;  // "NSRID|SDXM|precise|SDYF_Q|SDYF_Z" per load

    // This and the next three overrides do nothing and return 0; LoadObjects is where this fake
    // has behaviour.
    int32_t GetHistorySBYFList(std::string&) override { return 0; }
    int32_t GenerateZeroSRObjects(payeecore::INsrItems*, IUlv_YKYJ_TaxItems*,
                                  svclib::IProgressView*, std::string_view) override {
        return 0;
    }
    int32_t ImportFromPreMonth(std::string_view, std::string_view, svclib::IProgressView*,
                               IUlv_YKYJ_TaxItems*) override {
        return 0;
    }
    int32_t AutoFillZXFJKC(payeecore::INsrItems*, std::string_view,
                           svclib::IProgressView*) override {
        return 0;
    }
    // Adds to the caller's list, which must already exist when Rows is above 0. The condition is
    // recorded before the failure branch, so a failing load can be inspected too.
    int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool, bool,
                        IUlv_YKYJ_TaxQueryCondition* condition, svclib::IProgressView*,
                        IUlv_YKYJ_TaxItems*) override {
        Conditions.push_back(condition->GetNSRID() + "|" + condition->GetSDXM() + "|" +
                             (condition->GetPreciseQuery() ? "1" : "0") + "|" +
                             condition->GetSDYF_Q() + "|" + condition->GetSDYF_Z());
        if (!FailWith.empty()) {
            // The text goes into the manager's last error, from where the wage check takes its
            // message.
            FLastError->SetError(2002007, FailWith);
            return -1;
        }
        for (int32_t i = 0; i < Rows; ++i) {
            // An annuity row serves as filler: the list takes the common row interface, and the
            // wage check passes on finding rows of this class. The index as SDXM keeps the rows
            // distinct.
            auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemNJLQ>();
            row->SetNSRID(condition->GetNSRID());
            row->SetSDXM(std::to_string(i));
            items->AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>(row.Get()));
        }
        return 0;
    }
};

class TFakeBonusManager : public TFakeItemManager<IUlv_YKYJ_TaxItemManagerQNJ> {
public:
    TFakeBonusManager() : TFakeItemManager("Ulv_YKYJ_QNJMXB") {}
    std::string GetSDXMName() override { return "全年一次性奖金收入"; }
};

class BonusChecksTest : public TaxItemOthersTest {
protected:
    // The base fixture has built Env by now. The person manager must be registered before the
    // MakeRef calls below, and the category gets the same Wage and Bonus objects that the tests
    // keep.
    BonusChecksTest() {
        // The managers ask the person manager for their person list when they are made.
        Env.Factory().RegisterService(
            payeecore::ITaxNsrManager::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<testsupport::TFakeTaxNsrManager>()));
        Wage = rtl::MakeRef<TFakeWageManager>();
        Bonus = rtl::MakeRef<TFakeBonusManager>();
        Env.Category().Declare = rtl::MakeRef<TFakeDeclareManager>();
        Env.Category().GZXJ = Wage;
        Env.Category().QNJ = Bonus;
    }

    // Fills in only the person and the month, which is enough for the two checks called directly
    // on the row.
    rtl::Ref<TUlv_YKYJ_TaxItemQNJ> Row(std::string_view nsrid, std::string_view sdyf) {
        auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemQNJ>();
        row->SetNSRID(nsrid);
        row->SetSDYF(sdyf);
        return row;
    }

    // A stored bonus row of a company, person and month.
    void AddBonus(int32_t agent, std::string_view nsrid, std::string_view sdyf) {
        auto cmd = Env.DB().NewCommand();
        // Named parameters carry the values, and :M fills both SDYF and KJYF.
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID, NSRID, SDYF, SDXM, KJYF) "
            "VALUES (:A, :N, :M, '0103', :M)");
        cmd->SetParam("A", agent);
        cmd->SetParam("N", nsrid);
        cmd->SetParam("M", sdyf);
        // A fatal assertion leaves only this helper. The test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // Typed references to the objects installed in the category, so Rows, FailWith or Table can be
    // set without a cast.
    rtl::Ref<TFakeWageManager> Wage;
    rtl::Ref<TFakeBonusManager> Bonus;
};

TEST_F(BonusChecksTest, WageCheckAsksForThePersonsOrdinaryWageOfTheCurrentMonth) {
    // A leftover text shows that the check empties the message on success.
    std::string message = "old";
    Wage->Rows = 2;
    EXPECT_EQ(Row("N1", "201912")->CheckGzxjExist(message), 0);
    EXPECT_EQ(message, "");
    // One load, for this person, item 0101, as a precise query, with the same month at both ends
    // of the range.
    EXPECT_EQ(Wage->Conditions, std::vector<std::string>{"N1|0101|1|201912|201912"});
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Enter, "TUlv_YKYJ_TaxItemQNJ.CheckGzxjExist"));

    Wage->Rows = 0;
    EXPECT_EQ(Row("N1", "201912")->CheckGzxjExist(message), -1);
    EXPECT_EQ(message, "检测到该人员不存在工资薪金数据，请先填写。");

    // Rows is still 0, yet the load's own error text must win over the prompt to enter wages
    // first.
    Wage->FailWith = "查询数据库信息失败！";
    EXPECT_EQ(Row("N1", "201912")->CheckGzxjExist(message), -1);
    EXPECT_EQ(message, "查询数据库信息失败！");

    // With no wage manager the result is still -1, but the message stays empty and the cause
    // appears only in the error log.
    Env.Category().GZXJ = nullptr;
    EXPECT_EQ(Row("N1", "201912")->CheckGzxjExist(message), -1);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_TaxItemQNJ.CheckGzxjExist]"));
}

TEST_F(BonusChecksTest, YearCheckFindsABonusOfAnotherMonthOfTheSameYear) {
    // The real bonus manager names its table and its item.
    Env.Category().QNJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>();
    AddBonus(Env.Agent, "N1", "201903");
    std::string message;
    EXPECT_EQ(Row("N1", "201912")->CheckQnjExist(message), -1);
    // Year and month are cut from the stored 201903, not from the row's own 201912.
    EXPECT_EQ(message, "人员在[2019]年[03]月已填写[全年一次性奖金收入]信息。");
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Enter, "TUlv_YKYJ_TaxItemQNJ.CheckQnjExist"));

    // The same month, another year, another person and another company do not count.
    struct TCase {
        const char* NSRID;
        const char* SDYF;
    };
    // The month being checked does not clash with itself, so a stored bonus can be verified again.
    // The ID with a quote has to be treated as plain data: pasted into the statement, it could cut
    // the condition short after N1 and match the stored row.
    for (const TCase& c : {TCase{"N1", "201903"}, TCase{"N1", "202003"}, TCase{"N2", "201912"},
                           TCase{"N1'--", "201912"}}) {
        message = "old";
        EXPECT_EQ(Row(c.NSRID, c.SDYF)->CheckQnjExist(message), 0) << c.NSRID << " " << c.SDYF;
        EXPECT_EQ(message, "");
    }
    // Another company's bonus in the same year for the same person is no conflict, because the
    // search is also bound to the company.
    AddBonus(Env.Agent + 1, "N3", "201901");
    EXPECT_EQ(Row("N3", "201912")->CheckQnjExist(message), 0);
    // December 2018 and January 2019 are neighbouring months, but the check goes by calendar year
    // and finds nothing.
    AddBonus(Env.Agent, "N3", "201812");
    EXPECT_EQ(Row("N3", "201901")->CheckQnjExist(message), 0);
}

TEST_F(BonusChecksTest, YearCheckFailsCleanlyOnABadTable) {
    std::string message;
    // The name has a valid form but no table behind it, so the query itself fails and the caller
    // gets a text. The rejected name further down gives an empty message and a log entry instead.
    Bonus->Table = "Ulv_YKYJ_NOSUCHTABLE";
    EXPECT_EQ(Row("N1", "201912")->CheckQnjExist(message), -1);
    EXPECT_EQ(message, "查询数据库信息失败。");

    // A name that is no plain identifier never reaches the statement.
    Bonus->Table = "Ulv_YKYJ_QNJMXB; DROP TABLE Ulv_YKYJ_QNJMXB";
    message = "old";
    EXPECT_EQ(Row("N1", "201912")->CheckQnjExist(message), -1);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_TaxItemQNJ.CheckQnjExist]"));
    // Confirms that the second half of the name was not run as a statement.
    EXPECT_TRUE(Env.DB().TableExists("Ulv_YKYJ_QNJMXB"));
}

}  // namespace
}  // namespace withholdcore
