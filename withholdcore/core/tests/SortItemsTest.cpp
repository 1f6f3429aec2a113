/*
 * Checks the sorting of a list of business objects by one or two named properties, and the
 * pairwise comparison beneath it. Rows are built from plain values and given short object names,
 * so a sorted list can be read back as a sequence of names and compared with the expected order.
 * SortBy is judged by its return value, the resulting order and what it writes to the debugger
 * log, which the fixture shares with a base-functions service that counts its calls. CompareItem
 * is also called directly, where its results -1, 0, 1 and -2 can be seen without a list around
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_Accessors.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakeServiceFactory.h"
#include "withholdcore/core/f_SortItems.h"

namespace withholdcore {
namespace {

using framework::IBusinessObject;
using testsupport::TDebugLine;

// A person's row with one property of each kind the sort meets.
class TRow : public framework::TBusinessObject {
public:
    std::string FGH, FXM;
    int32_t FNL = 0;
    double FBL = 0;
    rtl::Currency FSRE;
    rtl::TDateTime FCSRQ = rtl::MinDateTime;
    bool FSFGD = false;

    // The property names leave out the F of the members, and the kind given here is what the sort
    // compares by. SFGD holds a bool under the kind Enum, which is the kind the sort refuses.
    ULV_PROPERTIES(TRow, framework::TBusinessObject) {
        ULV_PROP(GH, Str);
        ULV_PROP(XM, Str);
        ULV_PROP(NL, Int);
        ULV_PROP(BL, Float);
        ULV_PROP(SRE, Curr);
        ULV_PROP(CSRQ, Date);
        ULV_PROP(SFGD, Enum);
    }
};

// Another kind of row: no NL, and amounts held as texts.
class TTextRow : public framework::TBusinessObject {
public:
    // BL and SRE are strings here so that a test can store texts such as "abc" or "x", which the
    // double and Currency members of TRow could not hold.
    std::string FGH, FXM, FBL, FSRE;

    ULV_PROPERTIES(TTextRow, framework::TBusinessObject) {
        ULV_PROP(GH, Str);
        ULV_PROP(XM, Str);
        ULV_PROP(BL, Str);
        ULV_PROP(SRE, Str);
    }
};

// The common functions as the service library has them, counting the staff-number comparisons.
class TCountingBaseFuncs : public svclib::TBaseFuncs {
public:
    // Passes the comparison on unchanged after counting it, so the order stays that of the real
    // service while a test can tell whether a sort used it.
    int32_t CompareStr(std::string_view a, std::string_view b) override {
        ++Calls;
        return TBaseFuncs::CompareStr(a, b);
    }
    int Calls = 0;
};

struct TRowValues {
    const char* Name;
    const char* GH;
    const char* XM;
    int32_t NL;
    const char* SRE;
};

// BL and CSRQ are derived from NL, so one number feeds three properties. NL 100 gives BL 25 and
// the date 1990-05-01 (100 % 30 = 10, 100 % 12 = 4), while NL 10 gives 2.5 and 1990-11-01. By date
// the row with 100 therefore comes before the row with 10, the reverse of their order by NL.
rtl::Ref<IBusinessObject> NewRow(const TRowValues& values) {
    auto row = rtl::MakeRef<TRow>();
    row->SetObjectName(values.Name);
    row->FGH = values.GH;
    row->FXM = values.XM;
    row->FNL = values.NL;
    row->FSRE = rtl::Currency::Parse(values.SRE);
    row->FBL = row->FNL / 4.0;
    row->FCSRQ = rtl::EncodeDate(1980 + values.NL % 30, 1 + values.NL % 12, 1);
    return rtl::Ref<IBusinessObject>(row.Get());
}

// The counting service is registered under the default service name before a test body runs.
// FFuncs is initialised by its member initialiser, so it already exists when the constructor body
// hands it to the factory.
class SortItemsTest : public testing::Test {
protected:
    SortItemsTest() {
        FScope.Factory().RegisterNamedService(svclib::IBaseFuncs::IID,
                                              framework::DefaultServiceName,
                                              rtl::Query<rtl::IInterface>(FFuncs));
    }

    rtl::Ref<ISortItems> ListOf(const std::vector<TRowValues>& rows) {
        auto list = NewSortItems();
        for (const TRowValues& values : rows) list->Add(rtl::Query<rtl::IInterface>(NewRow(values)));
        return list;
    }

    // An entry that is no business object appears as "-", so its position can be checked along
    // with those of the named rows.
    static std::vector<std::string> Names(ISortItems& list) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            auto item = list.GetBusinessObject(i);
            names.push_back(item ? item->GetObjectName() : "-");
        }
        return names;
    }

    std::vector<std::string> Logged(TDebugLine::TKind kind) {
        return FScope.Debugger().Texts(kind);
    }

    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<TCountingBaseFuncs> FFuncs = rtl::MakeRef<TCountingBaseFuncs>();
};

using Order = std::vector<std::string>;

// Names, staff numbers, ages and incomes that each order differently by text and by value.
const std::vector<TRowValues> People = {
    {"a", "A10", "bob", 10, "300.50"}, {"b", "a9", "Alice", 9, "1000"},
    {"c", "A2", "张三", 100, "20"},    {"d", "A100", "李四", 45, "-5"},
    {"e", "B1", "王五", 7, "0"},
};

// Each case sorts a fresh list, so no order carries over from the case before. For SRE the values
// -5, 0, 20, 300.50 and 1000 give d, e, c, a, b; sorted as text, 1000 would come before 20. For GH
// the order is A2, a9, A10, A100, B1.
TEST_F(SortItemsTest, OneProperty) {
    struct Case {
        const char* Prop;
        bool Ascending;
        Order Expected;
    };
    const Case cases[] = {
        // Staff numbers by the common functions: runs of digits by value, case ignored.
        {"GH", true, {"c", "b", "a", "d", "e"}},
        {"GH", false, {"e", "d", "a", "b", "c"}},
        {"gh", true, {"c", "b", "a", "d", "e"}},
        // Names without regard to case, Chinese ones in the order of their GBK bytes (pinyin).
        {"XM", true, {"b", "a", "d", "e", "c"}},
        {"XM", false, {"c", "e", "d", "a", "b"}},
        {"NL", true, {"e", "b", "a", "d", "c"}},
        {"NL", false, {"c", "d", "a", "b", "e"}},
        {"BL", true, {"e", "b", "a", "d", "c"}},
        {"SRE", true, {"d", "e", "c", "a", "b"}},
        {"SRE", false, {"b", "a", "c", "e", "d"}},
        {"CSRQ", true, {"e", "b", "c", "a", "d"}},
        // Names are trimmed and compare without case.
        {" sre ", false, {"b", "a", "c", "e", "d"}},
        // A Boolean cannot be compared: nothing moves, and nothing is read past the list.
        {"SFGD", true, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        // The starting order a to e is also the expected result of the Boolean case, which still
        // returns 0: a property that exists but cannot be compared is no failure of SortBy.
        auto list = ListOf(People);
        EXPECT_EQ(list->SortBy(c.Prop, "", c.Ascending, true), 0) << c.Prop;
        EXPECT_EQ(Names(*list), c.Expected) << c.Prop << (c.Ascending ? " up" : " down");
    }
}

TEST_F(SortItemsTest, StaffNumbersGoThroughTheCommonFunctions) {
    auto list = ListOf(People);
    ASSERT_EQ(list->SortBy("GH", "", true, true), 0);
    // An exchange sort of five compares every pair once.
    EXPECT_EQ(FFuncs->Calls, 10);
    // The counter is reset so that the second sort is measured alone; names must be compared
    // without calling CompareStr of the service.
    FFuncs->Calls = 0;
    ASSERT_EQ(list->SortBy("XM", "", true, true), 0);
    EXPECT_EQ(FFuncs->Calls, 0);

    const auto entered = Logged(TDebugLine::Enter);
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "TSortItems.SortBy"), 2);
    // Both sorts are in the log, with 10 comparisons each, whichever way the values were compared.
    // The equal number of Leave lines shows that each logged entry into CompareItem was also left.
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "CompareItem"), 20);
    const auto left = Logged(TDebugLine::Leave);
    EXPECT_EQ(std::count(left.begin(), left.end(), "CompareItem"), 20);
}

// The second property decides only between rows equal in the first, and each has its own
// direction. With names up and ages down, the x rows come as 50, 30, 20 and then the y rows as 40,
// 25. The five ages are all different, so each case has exactly one correct order.
TEST_F(SortItemsTest, TwoProperties) {
    // Two names, ages within them.
    const std::vector<TRowValues> rows = {
        {"x1", "D2", "x", 30, "0"}, {"y1", "D1", "y", 40, "0"}, {"x2", "D2", "x", 20, "0"},
        {"y2", "D1", "y", 25, "0"}, {"x3", "D2", "x", 50, "0"},
    };
    struct Case {
        bool Ascending1, Ascending2;
        Order Expected;
    };
    const Case cases[] = {
        {true, true, {"x2", "x1", "x3", "y2", "y1"}},
        {true, false, {"x3", "x1", "x2", "y1", "y2"}},
        {false, true, {"y2", "y1", "x2", "x1", "x3"}},
        {false, false, {"y1", "y2", "x3", "x1", "x2"}},
    };
    for (const Case& c : cases) {
        auto list = ListOf(rows);
        EXPECT_EQ(list->SortBy("XM", "NL", c.Ascending1, c.Ascending2), 0);
        EXPECT_EQ(Names(*list), c.Expected) << c.Ascending1 << c.Ascending2;
    }
}

TEST_F(SortItemsTest, NothingSorted) {
    struct Case {
        const char* What;
        std::vector<TRowValues> Rows;
        const char* Prop1;
        const char* Prop2;
        const char* Logged;
    };
    // Blank names and an empty list give -1 without a log entry, while a property the rows lack
    // gives -1 and an error line. A null Logged stands for no error line at all. The blank first
    // name wins even though the second name, NL, is valid.
    const Case cases[] = {
        {"an empty name", People, "", "", nullptr},
        {"a blank name", People, "  ", "NL", nullptr},
        {"an empty list", {}, "XM", "", nullptr},
        {"an unknown first property", People, "SDXM", "", "要排序的属性不存在"},
        {"an unknown second property", People, "XM", "SDXM", "要排序的属性不存在"},
    };
    for (const Case& c : cases) {
        // The log is shared by the whole test, so it is emptied per case; otherwise the error of
        // one case would be counted in the next.
        FScope.Debugger().Clear();
        auto list = ListOf(c.Rows);
        const Order before = Names(*list);
        // Sorting People by XM downwards would move rows, so the unchanged order shows that an
        // unknown second property is noticed before any exchange.
        EXPECT_EQ(list->SortBy(c.Prop1, c.Prop2, false, false), -1) << c.What;
        EXPECT_EQ(Names(*list), before) << c.What;
        const auto errors = Logged(TDebugLine::Error);
        if (c.Logged) {
            EXPECT_EQ(errors, std::vector<std::string>{c.Logged}) << c.What;
        } else {
            EXPECT_TRUE(errors.empty()) << c.What;
        }
    }
}

TEST_F(SortItemsTest, FirstItemNoBusinessObject) {
    auto list = NewSortItems();
    // A sort list serves as an entry that has an interface but is no business object. SortBy turns
    // this failure into -1 and a logged exception instead of letting it reach the caller, and the
    // message counts entries from 1.
    list->Add(rtl::Query<rtl::IInterface>(NewSortItems()));
    list->Add(rtl::Query<rtl::IInterface>(NewRow(People[0])));
    EXPECT_EQ(list->SortBy("XM", "", true, true), -1);
    EXPECT_EQ(Logged(TDebugLine::Exception),
              std::vector<std::string>{
                  "[TSortItems.SortBy]出现异常：列表中第1个元素不能被转变为可排序的对象"});
}

TEST_F(SortItemsTest, OneItemAndLaterEntriesThatAreNoBusinessObjects) {
    auto list = ListOf({People[1]});
    EXPECT_EQ(list->SortBy("NL", "XM", true, true), 0);
    EXPECT_EQ(Names(*list), Order{"b"});

    // An entry that is no business object keeps its place; the others are sorted around it.
    list = ListOf({People[0], People[1]});
    // The ages are 10, 9, none and 7. The result places 7, 9 and 10 in positions 0, 1 and 3, and
    // position 2 keeps the entry that cannot be compared.
    list->Add(rtl::Query<rtl::IInterface>(NewSortItems()));
    list->Add(rtl::Query<rtl::IInterface>(NewRow(People[4])));
    EXPECT_EQ(list->SortBy("NL", "", true, true), 0);
    EXPECT_EQ(Names(*list), (Order{"e", "b", "-", "a"}));
}

// Unlike a first entry of the wrong type, a failed conversion during the comparison leaves SortBy
// as an exception, so callers must be ready for both.
TEST_F(SortItemsTest, IntegerTextThatIsNoNumberRaises) {
    auto list = ListOf({People[0], People[1]});
    auto other = rtl::MakeRef<TTextRow>();
    list->Add(rtl::Query<rtl::IInterface>(other));
    // The third row has no NL: its text is empty.
    EXPECT_THROW(list->SortBy("NL", "", true, true), rtl::EConvertError);
}

// The result -2 means that the two cannot be compared and must be kept apart from -1, which means
// smaller. Integer text is strict, but float and Currency texts that are no number count as 0. In
// the case on the first item's kind, an empty text is compared as text and comes first; compared
// as Currency, both sides would be 0.
TEST_F(SortItemsTest, CompareItem) {
    auto row = [](const char* gh, const char* xm, int32_t nl, const char* sre) {
        return NewRow({"", gh, xm, nl, sre});
    };
    auto text = [](const char* bl, const char* sre) {
        auto r = rtl::MakeRef<TTextRow>();
        r->FBL = bl;
        r->FSRE = sre;
        return rtl::Ref<IBusinessObject>(r.Get());
    };
    struct Case {
        const char* What;
        rtl::Ref<IBusinessObject> A, B;
        const char* Prop;
        int32_t Expected;
    };
    const Case cases[] = {
        {"integers by value", row("", "", 9, "0"), row("", "", 10, "0"), "NL", -1},
        {"equal integers", row("", "", 10, "0"), row("", "", 10, "0"), "NL", 0},
        {"Currency by value", row("", "", 0, "1000"), row("", "", 0, "300.5"), "SRE", 1},
        {"a Currency text that is no number counts as 0", row("", "", 0, "0"), text("", "abc"),
         "SRE", 0},
        {"so does a float text", row("", "", 0, "0"), text("x", ""), "BL", 0},
        {"a float against a number text", row("", "", 2, "0"), text("0.75", ""), "BL", -1},
        {"names without case", row("", "ALICE", 0, "0"), row("", "alice", 0, "0"), "XM", 0},
        {"names by their GBK bytes", row("", "李四", 0, "0"), row("", "张三", 0, "0"), "XM", -1},
        {"a prefix first", row("", "Al", 0, "0"), row("", "Alice", 0, "0"), "XM", -1},
        {"staff numbers by the common functions", row("A10", "", 0, "0"), row("a9", "", 0, "0"),
         "GH", 1},
        {"the kind of the first item decides", text("", ""), row("", "", 0, "0"), "SRE", -1},
        {"a Boolean cannot be compared", row("", "", 0, "0"), row("", "", 0, "0"), "SFGD", -2},
        {"neither can an unknown property", row("", "", 0, "0"), row("", "", 0, "0"), "SDXM", -2},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareItem(*c.A, *c.B, c.Prop), c.Expected) << c.What;
}

TEST_F(SortItemsTest, IsAnItemList) {
    auto list = ListOf(People);
    rtl::Ref<framework::IItems> items = list;
    EXPECT_EQ(rtl::Query<ISortItems>(items).Get(), list.Get());
    EXPECT_EQ(rtl::Query<framework::IItems>(list)->GetCount(), 5);
    // Positions just outside the list, 5 and -1 for five rows, give null instead of raising.
    EXPECT_EQ(list->GetBusinessObject(5), nullptr);
    EXPECT_EQ(list->GetBusinessObject(-1), nullptr);
    EXPECT_EQ(list->GetObject()->ClassName(), "TSortItems");
    list->Exchange(0, 4);
    EXPECT_EQ(Names(*list), (Order{"e", "b", "c", "d", "a"}));
    list->Delete(0);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
}  // namespace withholdcore
