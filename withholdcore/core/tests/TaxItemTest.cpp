/*
 * Checks the income row: its field table, the link to a person, the tag string, the JSON error
 * list, verification, copying, the default deduction and the key column name. The fixture gives a
 * test a fresh service environment and resets the three lookup globals, through which
 * CountingLookup reports what a row asked and supplies the person it gets back. Verification is
 * driven by a table: one valid row is built, a case alters it, and the result code, the error
 * entries and their order are compared. Error texts go through Entries, which parses the JSON and
 * checks row id and type along the way.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"
#include "withholdcore/core/tests/TaxItemTestEnv.h"

namespace withholdcore {
namespace {

using Json = nlohmann::json;
using rtl::Currency;
using testenv::TRowTestEnv;

// The smallest step an amount can take, 0.0001, since an amount is held as a whole number of
// ten-thousandths. Adding it to a limit or negating it gives the nearest value on the wrong side
// of a check.
const Currency OneRaw = Currency::FromRaw(1);

// What the lookup procedure is asked and answers; a plain procedure can only reach globals.
int GLookupCalls = 0;
std::string GLookupNsrid;
rtl::Ref<payeecore::INsrItem> GLookupAnswer;

// Stands in for the person manager. The count shows whether a getter went to the lookup or used
// what the row already had, and the remembered NSRID shows which person was asked for. With
// GLookupAnswer left null it plays a lookup that finds nobody.
rtl::Ref<payeecore::INsrItem> CountingLookup(std::string_view nsrid) {
    ++GLookupCalls;
    GLookupNsrid = nsrid;
    return GLookupAnswer;
}

// The row with its protected helpers in reach.
class TExposedRow : public TUlv_YKYJ_TaxItem {
public:
    using Base = TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem>;
    using Base::AddIfAboveLimit;
    using Base::AddIfBelowZero;
    using Base::CopyAmountPath;
    using Base::DefaultFY;
};

// A row class reaches IBusinessObject through its class and through its interface.
IUlv_YKYJ_TaxItem& AsRow(TExposedRow& row) { return row; }

// GoogleTest builds a new fixture for each test, so FEnv is set up and torn down per test and a
// connection type changed in one test does not reach the next.
class TaxItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLookupCalls = 0;
        GLookupNsrid.clear();
        GLookupAnswer = nullptr;
    }
    // The global would otherwise keep its person beyond the test. TearDown runs before the
    // fixture's members are destroyed, so this reference is dropped while the services in FEnv
    // still exist.
    void TearDown() override { GLookupAnswer = nullptr; }

    static rtl::Ref<TExposedRow> NewRow() { return rtl::MakeRef<TExposedRow>(); }

    TRowTestEnv FEnv;
};

// The entries of ErrorMsg as (PropName, ErrorMsg), checking the other members on the way.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& errorMsg,
                                                         const std::string& rowId = "-1",
                                                         const std::string& type = "Error") {
    std::vector<std::pair<std::string, std::string>> out;
    // No entries are stored as an empty text, which is not valid JSON, so it has to be answered
    // before parsing.
    if (errorMsg.empty()) return out;
    const Json list = Json::parse(errorMsg);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. Malformed
    // text or a missing member throws from the JSON library instead, which also fails the test.
    EXPECT_TRUE(list.is_array()) << errorMsg;
    for (const Json& entry : list) {
        EXPECT_EQ(entry.at("RowId"), rowId);
        EXPECT_EQ(entry.at("Type"), type);
        out.emplace_back(entry.at("PropName"), entry.at("ErrorMsg"));
    }
    return out;
}

// --- the field table

TEST_F(TaxItemTest, PublishesTheTwentySixFieldsInOrder) {
    const std::vector<std::string> names = {
        "KJYWRID", "GXBZ", "NSRID",    "GH",           "XM",   "ZZLX",     "ZZHM",
        "GJ",      "QSRQ", "ZZRQ",     "SDXM",         "SDYF", "KJYF",     "SJLY",
        "SRE",     "MSSD", "KCJJCHJ",  "QTJE",         "JMSE", "ZYKCDJZE", "YKJSE",
        "BZ",      "Tag",  "ErrorMsg", "ExcelContent", "WYID"};
    auto row = NewRow();
    // Must be fatal: the loop indexes names by the row's own count, so a longer field table would
    // read past the end of the vector.
    ASSERT_EQ(row->PropCount(), static_cast<int32_t>(names.size()));
    for (int32_t i = 0; i < row->PropCount(); ++i) EXPECT_EQ(row->PropName(i), names[i]) << i;

    EXPECT_EQ(row->PropKindByName("KJYWRID"), framework::pkInteger);
    EXPECT_EQ(row->PropKindByName("NSRID"), framework::pkString);
    EXPECT_EQ(row->PropKindByName("QSRQ"), framework::pkDate);
    EXPECT_EQ(row->PropKindByName("SRE"), framework::pkCurrency);
    EXPECT_EQ(row->PropKindByName("KCJJCHJ"), framework::pkCurrency);
}

// GJ has a setter in code but is closed to writes by property name. Such a write is dropped
// silently and raises nothing, so 156 stays and the two amounts remain zero.
TEST_F(TaxItemTest, ReadOnlyPropertiesIgnoreTextWrites) {
    auto row = NewRow();
    row->SetGJ("156");
    row->SetPropTextByName("GJ", "344");
    row->SetPropTextByName("KCJJCHJ", "5");
    row->SetPropTextByName("QTJE", "5");
    EXPECT_EQ(row->GetGJ(), "156");
    EXPECT_EQ(row->GetKCJJCHJ(), Currency());
    EXPECT_EQ(row->GetQTJE(), Currency());
}

TEST_F(TaxItemTest, StartsEmpty) {
    auto row = NewRow();
    EXPECT_EQ(row->GetKJYWRID(), 0);
    EXPECT_EQ(row->GetGXBZ(), 0);
    EXPECT_EQ(row->GetQSRQ(), rtl::MinDateTime);
    EXPECT_EQ(row->GetSRE(), Currency());
    EXPECT_EQ(row->GetErrorMsg(), "");
    EXPECT_EQ(row->GetNsrLookup(), nullptr);
    EXPECT_EQ(row->GetNsrItem(), nullptr);
}

// Amount texts are refused beyond the Currency range instead of wrapping around.
TEST_F(TaxItemTest, AmountTextsBeyondTheRangeAreRefused) {
    auto row = NewRow();
    row->SetPropTextByName("SRE", "9999999999999.9999");
    EXPECT_EQ(row->GetSRE(), MaxTaxAmount);
    // The first text is one ten-thousandth above 922337203685477.5807, the largest amount a signed
    // 64-bit count of ten-thousandths can hold. A refused write leaves the previous amount in
    // place, which is why the row is first given a recognisable value.
    for (const char* text :
         {"922337203685477.5808", "99999999999999999999", "-922337203685478", "1E30"}) {
        EXPECT_THROW(row->SetPropTextByName("SRE", text), rtl::Exception) << text;
        EXPECT_EQ(row->GetSRE(), MaxTaxAmount) << text;
    }
}

// --- the person link

TEST_F(TaxItemTest, WithoutPersonTheRowAnswersItsOwnCopies) {
    auto row = NewRow();
    row->SetNSRID("N1");
    row->SetGH("007");
    row->SetXM("张三");
    row->SetZZLX("201");
    row->SetZZHM("110101199001011234");
    row->SetGJ("156");
    EXPECT_EQ(row->GetNSRID(), "N1");
    EXPECT_EQ(row->GetGH(), "007");
    EXPECT_EQ(row->GetXM(), "张三");
    EXPECT_EQ(row->GetZZLX(), "201");
    EXPECT_EQ(row->GetZZHM(), "110101199001011234");
    EXPECT_EQ(row->GetGJ(), "156");
    EXPECT_EQ(row->GetPropTextByName("XM"), "张三");

    row->SetSDXM("0401");
    row->SetSRE(Currency::FromInt(100));
    // Filling in the name and the certificate does not satisfy Verify: without a linked person the
    // XM entry is still reported, and it comes first.
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(
        Entries(row->GetErrorMsg()).front(),
        std::make_pair(std::string("XM"), std::string("纳税人信息不全，系统不能保存，请检查。")));
}

// A getter does not fall back to the row's copy when the person's value is empty. GH and GJ
// therefore read as empty although the row holds "own", and the same holds when reading through
// the property name.
TEST_F(TaxItemTest, LinkedPersonWinsEvenWithEmptyValues) {
    auto row = NewRow();
    row->SetGH("own");
    row->SetXM("own");
    row->SetGJ("own");
    row->SetNsrItem(TRowTestEnv::Person("P1", "", "李四"));
    EXPECT_EQ(row->GetNSRID(), "P1");
    EXPECT_EQ(row->GetGH(), "");
    EXPECT_EQ(row->GetXM(), "李四");
    EXPECT_EQ(row->GetGJ(), "");
    EXPECT_EQ(row->GetPropTextByName("NSRID"), "P1");
    // The writers change only the row's own copy.
    row->SetXM("王五");
    EXPECT_EQ(row->GetXM(), "李四");
}

// A lookup that finds nobody is remembered, so reading two fields of an unlinked row costs one
// call and not two. SetNsrItem(nullptr) lifts that memory even though no person was linked, and
// the next read asks again.
TEST_F(TaxItemTest, FailedLookupRunsOnceUntilReArmed) {
    auto row = NewRow();
    row->SetNSRID("N1");
    row->SetNsrLookup(&CountingLookup);
    EXPECT_EQ(row->GetNSRID(), "N1");
    EXPECT_EQ(row->GetXM(), "");
    EXPECT_EQ(GLookupCalls, 1);
    EXPECT_EQ(GLookupNsrid, "N1");

    row->SetNsrItem(nullptr);
    GLookupAnswer = TRowTestEnv::Person("N1", "9", "赵六");
    EXPECT_EQ(row->GetXM(), "赵六");
    EXPECT_EQ(GLookupCalls, 2);
    // The person found by the previous read is now linked, so GH comes from it and the count stays
    // at 2.
    EXPECT_EQ(row->GetGH(), "9");
    EXPECT_EQ(GLookupCalls, 2);
}

TEST_F(TaxItemTest, LookupFailureReachesTheCaller) {
    auto row = NewRow();
    row->SetNsrLookup(
        [](std::string_view) -> rtl::Ref<payeecore::INsrItem> { throw rtl::Exception("gone"); });
    EXPECT_THROW(row->GetNsrItem(), rtl::Exception);
}

// The new NSRID is compared with the person's without regard to case: "p1" keeps P1 linked and the
// lookup idle, while "P2" drops the link.
TEST_F(TaxItemTest, WritingNsridKeepsOrDropsThePerson) {
    struct Case {
        const char* Written;
        bool KeepsPerson;
    };
    for (const Case& c : {Case{"p1", true}, Case{"P1", true}, Case{"P2", false}}) {
        auto row = NewRow();
        row->SetNSRID("P1");
        auto person = TRowTestEnv::Person("P1");
        row->SetNsrItem(person);
        // Installing a lookup leaves the linked person in place, otherwise the two keeping cases
        // would reach the lookup.
        row->SetNsrLookup(&CountingLookup);
        GLookupCalls = 0;
        row->SetNSRID(c.Written);
        if (c.KeepsPerson) {
            EXPECT_EQ(row->GetNsrItem(), person) << c.Written;
            EXPECT_EQ(GLookupCalls, 0);
        } else {
            // Unlinked and re-armed: the next read asks the lookup for the new NSRID.
            EXPECT_EQ(row->GetNsrItem(), nullptr) << c.Written;
            // GLookupAnswer is null here, so the null result alone would not show that the lookup
            // ran; the count and the NSRID do.
            EXPECT_EQ(GLookupCalls, 1);
            EXPECT_EQ(GLookupNsrid, c.Written);
        }
    }
}

// The key parts are joined with underscores in a fixed order. Its NSRID part comes from the getter
// and not the stored copy, so linking a person changes the key from abc to ABC without a write to
// the row.
TEST_F(TaxItemTest, RowKeyJoinsAgentPersonMonthAndItem) {
    auto row = NewRow();
    row->SetKJYWRID(12);
    row->SetNSRID("abc");
    row->SetSDYF("201901");
    row->SetSDXM("0101");
    EXPECT_EQ(row->GetRowKey(), "12_abc_201901_0101");
    // The person's NSRID, read through the link, takes part.
    row->SetNsrItem(TRowTestEnv::Person("ABC"));
    EXPECT_EQ(row->GetRowKey(), "12_ABC_201901_0101");
}

// --- tag and reset

TEST_F(TaxItemTest, TagOperationsKeepAParameterString) {
    auto row = NewRow();
    row->SetTagValue("SAVETYPE", "INSERT");
    row->SetTagValue("COL_USERCHANGE", "BQZXKC.ZFGJJ");
    EXPECT_EQ(row->GetTagValue("SAVETYPE"), "INSERT");
    EXPECT_EQ(row->GetTagValue("COL_USERCHANGE"), "BQZXKC.ZFGJJ");
    // A name that is not in the tag reads as an empty value and raises nothing; FindTagName
    // answers 0 for it.
    EXPECT_EQ(row->GetTagValue("EDITSTATE"), "");
    EXPECT_EQ(row->FindTagName("SAVETYPE"), 1);
    EXPECT_EQ(row->FindTagName("EDITSTATE"), 0);

    row->DeleteTagName("COL_USERCHANGE");
    EXPECT_EQ(row->GetTagValue("COL_USERCHANGE"), "");
    EXPECT_EQ(row->FindTagName("COL_USERCHANGE"), 0);
    EXPECT_EQ(row->GetTagValue("SAVETYPE"), "INSERT");

    row->ClearTag();
    EXPECT_EQ(row->GetTag(), "");
}

// Reset clears four amounts, the income item, the error text and the lookup, yet keeps KJYWRID,
// SDYF and the amount ZYKCDJZE. The values differ and are not zero, so a field that was cleared or
// mixed up with another shows.
TEST_F(TaxItemTest, ResetClearsAmountsItemAndLookupOnly) {
    auto row = NewRow();
    row->SetKJYWRID(3);
    row->SetSDYF("201902");
    row->SetSDXM("0101");
    row->SetSRE(Currency::FromInt(1));
    row->SetMSSD(Currency::FromInt(2));
    row->SetJMSE(Currency::FromInt(3));
    row->SetYKJSE(Currency::FromInt(4));
    row->SetZYKCDJZE(Currency::FromInt(5));
    row->SetErrorMsg("[]");
    row->SetNsrLookup(&CountingLookup);
    row->Reset();
    EXPECT_EQ(row->GetErrorMsg(), "");
    EXPECT_EQ(row->GetSDXM(), "");
    EXPECT_EQ(row->GetSRE(), Currency());
    EXPECT_EQ(row->GetMSSD(), Currency());
    EXPECT_EQ(row->GetJMSE(), Currency());
    EXPECT_EQ(row->GetYKJSE(), Currency());
    EXPECT_EQ(row->GetNsrLookup(), nullptr);
    EXPECT_EQ(row->GetKJYWRID(), 3);
    EXPECT_EQ(row->GetSDYF(), "201902");
    EXPECT_EQ(row->GetZYKCDJZE(), Currency::FromInt(5));
}

// The counterpart of Reset: Clear empties fields but leaves both the linked person and the lookup,
// where Reset removes the lookup.
TEST_F(TaxItemTest, ClearEmptiesFieldsAndKeepsTheLink) {
    auto row = NewRow();
    auto person = TRowTestEnv::Person("P1");
    row->SetNsrItem(person);
    row->SetNsrLookup(&CountingLookup);
    row->SetSRE(Currency::FromInt(9));
    row->SetQSRQ(40000);
    row->Clear();
    EXPECT_EQ(row->GetSRE(), Currency());
    EXPECT_EQ(row->GetQSRQ(), rtl::MinDateTime);
    EXPECT_EQ(row->GetNsrItem(), person);
    EXPECT_EQ(row->GetNsrLookup(), &CountingLookup);
}

// --- error list

TEST_F(TaxItemTest, AddErrorAppendsEntriesAsCompactJson) {
    auto row = NewRow();
    row->AddError("SRE", "收入额不能小于零，请检查。", "3", false);
    row->AddError("SRE", "再次", "3", false);
    const std::string text = row->GetErrorMsg();
    EXPECT_NE(text.find("收入额"), std::string::npos) << "non-ASCII written as it is";
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Comparing parsed entries makes the test independent of the order in which the members are
    // written. The second AddError must extend the array, keeping the first entry, although both
    // name the same property.
    const Json list = Json::parse(text);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Json({{"PropName", "SRE"},
                             {"RowId", "3"},
                             {"ErrorMsg", "收入额不能小于零，请检查。"},
                             {"Type", "Error"}}));
    EXPECT_EQ(list[1].at("ErrorMsg"), "再次");
    EXPECT_TRUE(row->HasError());
}

// The list counts as an error only if it is a JSON array holding an object whose Type is exactly
// "Error". Unreadable text, a lone object, non-object entries and the lower-case "error" all
// answer false without throwing. In the last case an Error entry follows a run of nested arrays
// and is still not counted.
TEST_F(TaxItemTest, HasErrorNeedsAnEntryOfTypeError) {
    struct Case {
        const char* ErrorMsg;
        bool Expected;
    };
    const Case cases[] = {
        {"", false},
        {"not json", false},
        {"{\"Type\":\"Error\"}", false},
        {"[]", false},
        {"[{\"Type\":\"Hint\"},{\"Type\":\"Hint\"}]", false},
        {"[{\"Type\":\"Hint\"},{\"Type\":\"Error\"}]", true},
        {"[1,\"Error\",{\"Type\":\"error\"}]", false},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]"
         "]]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]],{\"Type\":\"Error\"}]",
         false},
    };
    for (const Case& c : cases) {
        auto row = NewRow();
        row->SetErrorMsg(c.ErrorMsg);
        EXPECT_EQ(row->HasError(), c.Expected) << c.ErrorMsg;
    }
}

// The last argument of AddError selects the type: true writes "Hint", false writes "Error".
// AddError stores an empty row id as it is, whereas Verify turns it into "-1".
TEST_F(TaxItemTest, HintsAloneAreNoError) {
    auto row = NewRow();
    row->AddError("BQQTKC.SYJKBX", "a", "", true);
    row->AddError("BQQTKC.SYYLBX", "b", "", true);
    EXPECT_FALSE(row->HasError());
    EXPECT_EQ(Entries(row->GetErrorMsg(), "", "Hint").size(), 2u);
}

// Text that parses but is not an array cannot be appended to, so it is replaced: the object
// disappears and the new entry stands alone.
TEST_F(TaxItemTest, AddErrorStartsAnewOverTextThatIsNoArray) {
    auto row = NewRow();
    row->SetErrorMsg("{\"a\":1}");
    row->AddError("SRE", "x", "1", false);
    EXPECT_EQ(Entries(row->GetErrorMsg(), "1").size(), 1u);
}

// --- verification

struct VerifyCase {
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture. They can still use
    // Max, Over and OneRaw because those live at namespace scope.
    void (*Prepare)(TUlv_YKYJ_TaxItem& row);
    int32_t Result;
    std::vector<std::pair<std::string, std::string>> Entries;
};

const Currency Max = MaxTaxAmount;
// One ten-thousandth above the limit, 10000000000000.0000. Amounts can hold values beyond
// MaxTaxAmount; it is Verify that reports them.
const Currency Over = MaxTaxAmount + OneRaw;

const VerifyCase GVerifyCases[] = {
    {"Valid", [](TUlv_YKYJ_TaxItem&) {}, 0, {}},
    {"NoPerson",
     [](TUlv_YKYJ_TaxItem& r) { r.SetNsrItem(nullptr); },
     -1,
     {{"XM", "纳税人信息不全，系统不能保存，请检查。"}}},
    {"EndBeforeStart",
     [](TUlv_YKYJ_TaxItem& r) { r.SetZZRQ(r.GetQSRQ() - 1); },
     -1,
     {{"QSRQ", "所得起始日期不能大于所得终止日期。"}}},
    {"IncomeAtTheLimit", [](TUlv_YKYJ_TaxItem& r) { r.SetSRE(Max); }, 0, {}},
    {"IncomeOverTheLimit",
     [](TUlv_YKYJ_TaxItem& r) { r.SetSRE(Over); },
     -1,
     {{"SRE", "项目[收入额]数据超过了最大范围，请检查！"}}},
    {"WageIncomeZero",
     [](TUlv_YKYJ_TaxItem& r) {
         r.SetSDXM("0101");
         r.SetSRE({});
     },
     0,
     {}},
    {"WageIncomeNegative",
     [](TUlv_YKYJ_TaxItem& r) {
         r.SetSDXM("0101");
         r.SetSRE(-OneRaw);
     },
     -1,
     {{"SRE", "收入额不能小于零，请检查。"}, {"MSSD", "免税所得不能大于收入额，请检查。"}}},
    {"OtherIncomeZero",
     [](TUlv_YKYJ_TaxItem& r) { r.SetSRE({}); },
     -1,
     {{"SRE", "收入额不能小于等于零，请检查。"}}},
    {"TaxFreeAboveIncomeOnly",
     [](TUlv_YKYJ_TaxItem& r) { r.SetMSSD(Over); },
     -1,
     {{"MSSD", "免税所得不能大于收入额，请检查。"}}},
    {"TaxFreeOverTheLimit",
     [](TUlv_YKYJ_TaxItem& r) {
         r.SetSRE(Over + OneRaw);
         r.SetMSSD(Over);
     },
     -1,
     {{"SRE", "项目[收入额]数据超过了最大范围，请检查！"},
      {"MSSD", "项目[免税所得]数据超过了最大范围，请检查！"}}},
    {"TaxFreeNegative",
     [](TUlv_YKYJ_TaxItem& r) { r.SetMSSD(-OneRaw); },
     -1,
     {{"MSSD", "项目[免税所得]不能小于零！"}}},
    {"ReductionOverTheLimit",
     [](TUlv_YKYJ_TaxItem& r) { r.SetJMSE(Over); },
     -1,
     {{"JMSE", "项目[减免税额]数据超过了最大范围，请检查！"}}},
    {"ReductionNegative",
     [](TUlv_YKYJ_TaxItem& r) { r.SetJMSE(-OneRaw); },
     -1,
     {{"JMSE", "项目[减免税额]不能小于零！"}}},
    {"WithheldOverTheLimit",
     [](TUlv_YKYJ_TaxItem& r) { r.SetYKJSE(Over); },
     -1,
     {{"YKJSE", "项目[已扣缴税额]数据超过了最大范围，请检查！"}}},
    {"WithheldNegative",
     [](TUlv_YKYJ_TaxItem& r) { r.SetYKJSE(-OneRaw); },
     -1,
     {{"YKJSE", "项目[已扣缴税额]不能小于零！"}}},
    {"LaterChecksStillRun",
     [](TUlv_YKYJ_TaxItem& r) {
         r.SetNsrItem(nullptr);
         r.SetZZRQ(r.GetQSRQ() - 1);
         r.SetJMSE(-OneRaw);
         r.SetYKJSE(Over);
     },
     -1,
     {{"XM", "纳税人信息不全，系统不能保存，请检查。"},
      {"QSRQ", "所得起始日期不能大于所得终止日期。"},
      {"JMSE", "项目[减免税额]不能小于零！"},
      {"YKJSE", "项目[已扣缴税额]数据超过了最大范围，请检查！"}}},
};

// Adds the parameter interface to the existing fixture. Deriving from TestWithParam as well would
// bring in a second Test base.
class TaxItemVerifyTest : public TaxItemTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(TaxItemVerifyTest, RunsTheBaseChecksInOrder) {
    const VerifyCase& c = GetParam();
    auto row = NewRow();
    row->SetNsrItem(TRowTestEnv::Person("P1"));
    row->SetSDXM("0401");
    row->SetQSRQ(43466);
    row->SetZZRQ(43496);
    row->SetSRE(Currency::FromInt(5000));
    // An old error without a RowId. Verify has to discard it first: left in the list it would make
    // Entries throw and the Valid case report an error.
    row->SetErrorMsg("[{\"Type\":\"Error\"}]");
    // Runs after the defaults are set, because a case may build on them: the EndBeforeStart case
    // takes the start 43466 and sets the end to 43465.
    c.Prepare(*row);
    EXPECT_EQ(row->Verify("12"), c.Result);
    EXPECT_EQ(Entries(row->GetErrorMsg(), "12"), c.Entries);
    EXPECT_EQ(row->HasError(), c.Result != 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxItemVerifyTest, ::testing::ValuesIn(GVerifyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Verify looks at the person already linked and does not fetch one. A matching person is ready in
// GLookupAnswer, so a started lookup would show in the count and remove the XM entry.
TEST_F(TaxItemTest, VerifyNeverStartsTheLookupAndUsesMinusOneForAnEmptyRowId) {
    auto row = NewRow();
    row->SetNsrLookup(&CountingLookup);
    GLookupAnswer = TRowTestEnv::Person("P1");
    row->SetSRE(Currency::FromInt(1));
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(GLookupCalls, 0);
    EXPECT_EQ(Entries(row->GetErrorMsg(), "-1").size(), 1u);
}

// A failing check ends the verification; what it found so far stays.
TEST(TaxItemVerifyFailureTest, KeepsTheEntriesAndLogsTheFailure) {
    // Needs an environment without the income-item dictionary, which the fixture does not build,
    // hence a plain TEST with its own.
    TRowTestEnv env(/*withSDXM=*/false);
    auto row = rtl::MakeRef<TUlv_YKYJ_TaxItem>();
    row->SetSRE(Over);
    // Must not be reported: the missing dictionary stops Verify after the income limit check and
    // before the reduction check. The caller sees -1, the two entries found so far stay, and the
    // reason goes to the log.
    row->SetJMSE(-OneRaw);
    EXPECT_EQ(row->Verify("2"), -1);
    EXPECT_EQ(Entries(row->GetErrorMsg(), "2"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"XM", "纳税人信息不全，系统不能保存，请检查。"},
                  {"SRE", "项目[收入额]数据超过了最大范围，请检查！"}}));
    EXPECT_TRUE(env.LoggedError("[TUlv_YKYJ_TaxItem.Verify]所得项目字典不可用。"));
}

// The helpers return true exactly when they added an entry. The path goes into PropName and the
// label into the message, so a nested amount such as BQZXKC.ZFGJJ can be reported under its full
// path.
TEST_F(TaxItemTest, LimitHelpersNameTheLabelAndPath) {
    auto row = NewRow();
    EXPECT_FALSE(row->AddIfAboveLimit(Max, "住房公积金", "BQZXKC.ZFGJJ", "1"));
    EXPECT_FALSE(row->AddIfBelowZero({}, "住房公积金", "BQZXKC.ZFGJJ", "1"));
    EXPECT_TRUE(row->AddIfAboveLimit(Over, "住房公积金", "BQZXKC.ZFGJJ", "1"));
    EXPECT_TRUE(row->AddIfBelowZero(-OneRaw, "年金", "BQQTKC.NJ", "1"));
    EXPECT_EQ(Entries(row->GetErrorMsg(), "1"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"BQZXKC.ZFGJJ", "项目[住房公积金]数据超过了最大范围，请检查！"},
                  {"BQQTKC.NJ", "项目[年金]不能小于零！"}}));
}

// --- copying

TEST_F(TaxItemTest, CopyTakesTheFieldsAndTheSourcesPerson) {
    auto source = NewRow();
    source->SetKJYWRID(5);
    source->SetNSRID("P1");
    source->SetSDXM("0101");
    source->SetSRE(Currency::FromRaw(12345678));
    source->SetBZ("备注");
    source->SetNsrLookup(&CountingLookup);
    GLookupAnswer = TRowTestEnv::Person("P1");

    auto target = NewRow();
    // Finds nobody and differs from CountingLookup, so the checks below can tell whether the
    // person came through the source and whether the target kept its own procedure.
    const NsrLookupProc ownLookup = [](std::string_view) -> rtl::Ref<payeecore::INsrItem> {
        return {};
    };
    target->SetNsrLookup(ownLookup);
    // Through the business-object operation, as generic code copies.
    framework::IBusinessObject* asObject = static_cast<IUlv_YKYJ_TaxItem*>(target.Get());
    // The cast names the interface path, because the conversion from the class to IBusinessObject
    // would be ambiguous.
    asObject->CopyFrom(static_cast<IUlv_YKYJ_TaxItem*>(source.Get()));

    EXPECT_EQ(target->GetKJYWRID(), 5);
    EXPECT_EQ(target->GetSDXM(), "0101");
    EXPECT_EQ(target->GetSRE(), Currency::FromRaw(12345678));
    EXPECT_EQ(target->GetBZ(), "备注");
    EXPECT_EQ(GLookupCalls, 1) << "the source's lookup found the person";
    EXPECT_EQ(target->GetNsrItem(), GLookupAnswer);
    EXPECT_EQ(target->GetNsrLookup(), ownLookup);
}

// The amount travels as text with two decimals: 1234.5678 becomes 1234.57. At the limit
// 9999999999999.9999 rounds up to 10000000000000.00, so a copy can exceed MaxTaxAmount although
// its source did not.
TEST_F(TaxItemTest, AmountPathCopyKeepsTwoDecimals) {
    auto source = NewRow();
    source->SetSRE(Currency::FromRaw(12345678));
    auto target = NewRow();
    target->CopyAmountPath(AsRow(*source), "SRE");
    EXPECT_EQ(target->GetSRE(), Currency::FromRaw(12345700));

    // The text form rounds half away from zero, also at the limit.
    source->SetSRE(Max);
    target->CopyAmountPath(AsRow(*source), "SRE");
    EXPECT_EQ(target->GetSRE(), Currency::FromInt(10000000000000));
}

TEST_F(TaxItemTest, AmountPathCopyRefusesTextThatIsNoAmount) {
    auto source = NewRow();
    source->SetBZ("abc");
    auto target = NewRow();
    EXPECT_THROW(target->CopyAmountPath(AsRow(*source), "BZ"), rtl::EConvertError);
}

// Zero income gives no deduction. Otherwise the result is 800 up to 4000 and 20 percent above
// that, rounded to two decimals: 12345.6789 gives 2469.13578, hence 2469.14. At 4000.0001 the 20
// percent is 800.00002, which rounds back to 800. A negative income also gets 800.
TEST_F(TaxItemTest, DefaultExpenseDeduction) {
    struct Case {
        Currency Income;
        Currency Expected;
    };
    const Case cases[] = {
        {Currency(), Currency()},
        {-OneRaw, Currency::FromInt(800)},
        {Currency::FromInt(1), Currency::FromInt(800)},
        {Currency::FromInt(4000), Currency::FromInt(800)},
        {Currency::FromRaw(40000001), Currency::FromInt(800)},
        {Currency::FromInt(10000), Currency::FromInt(2000)},
        {Currency::FromRaw(123456789), Currency::FromRaw(24691400)},
    };
    for (const Case& c : cases) {
        auto row = NewRow();
        row->SetSRE(c.Income);
        EXPECT_EQ(row->DefaultFY(), c.Expected) << c.Income.ToString(4);
    }
}

// --- the key column

TEST_F(TaxItemTest, KeyFieldNameFollowsTheDatabase) {
    struct Case {
        const char* DBType;
        bool HasID;
        const char* Expected;
    };
    for (const Case& c : {Case{"SQLITE", false, "ROWID"}, Case{"sqlite", false, "ROWID"},
                          Case{"ORACLE", true, "ID"}, Case{"ORACLE", false, ""}}) {
        FEnv.Connection().DBType = c.DBType;
        FEnv.Connection().Fields.clear();
        if (c.HasID) FEnv.Connection().Fields.insert("ULV_YKYJ_GZXJB.ID");
        EXPECT_EQ(GetKeyFieldName("Ulv_YKYJ_GZXJB"), c.Expected) << c.DBType << c.HasID;
    }
}

}  // namespace
}  // namespace withholdcore
