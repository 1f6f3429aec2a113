/*
 * Tests the list of tax rows: its positions and change notices, its lookups by row key and by
 * person, and its sorting. Rows are built by Row, put into a list by ListOf and read back as text
 * by Column, so that a test can compare an order as plain strings. The lookups rest on indexes
 * that moves and replacements mark as dirty and that a later lookup brings up to date, which is
 * why several tests ask IndexesDirty before they look anything up. The fixture keeps one
 * environment object alive for the length of a test.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemsImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"
#include "withholdcore/core/f_Ulv_YKYJ_KCParts.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"
#include "withholdcore/core/tests/TaxItemTestEnv.h"

namespace withholdcore {
namespace {

using rtl::Currency;
using testenv::TRowTestEnv;

// A row with a Boolean property, a kind the sort cannot compare.
class TFlagRow : public TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem> {
public:
    bool FFlag = false;
    // The property is declared on top of the base row's own, so NSRID can still be read by name
    // from such a row.
    ULV_PROPERTIES(TFlagRow, TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem>) { ULV_PROP(Flag, Enum); }
};

class TaxItemsTest : public ::testing::Test {
protected:
    // The defaults give a row the key 7_<nsrid>_201903_0101, the text the row key lookups below
    // spell out. Two rows with the same NSRID and SDXM therefore share a key, whatever their
    // amounts.
    static rtl::Ref<IUlv_YKYJ_TaxItem> Row(std::string_view nsrid, std::string_view sdxm = "0101",
                                           int64_t sre = 0) {
        auto row = rtl::MakeRef<TUlv_YKYJ_TaxItem>();
        row->SetKJYWRID(7);
        row->SetNSRID(nsrid);
        row->SetSDYF("201903");
        row->SetSDXM(sdxm);
        row->SetSRE(Currency::FromInt(sre));
        return rtl::Ref<IUlv_YKYJ_TaxItem>(row.Get());
    }
    // The list with one row per NSRID.
    static rtl::Ref<TUlv_YKYJ_TaxItems> ListOf(const std::vector<std::string>& nsrids) {
        // A row's position is its place in the vector, since AddTaxItem appends.
        auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
        for (const auto& nsrid : nsrids) list->AddTaxItem(Row(nsrid));
        return list;
    }
    // Reads one property of the rows in list order. The list must hold no null row, because the
    // row is used without a check.
    static std::vector<std::string> Column(IUlv_YKYJ_TaxItems& list, std::string_view prop) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetTaxItem(i)->GetPropTextByName(prop));
        return out;
    }

    // GoogleTest builds a new fixture for each test, so errors logged in one test are not found
    // through the environment of another.
    TRowTestEnv FEnv;
};

// --- positions

TEST_F(TaxItemsTest, PositionsOutsideTheListRaise) {
    auto list = ListOf({"A", "B"});
    // GetItem answers null for a position outside the list, while GetTaxItem raises for the same
    // position.
    EXPECT_EQ(list->GetItem(-1), nullptr);
    EXPECT_EQ(list->GetItem(2), nullptr);
    EXPECT_NE(list->GetItem(1), nullptr);
    EXPECT_THROW(list->GetTaxItem(2), rtl::EListError);
    EXPECT_THROW(list->GetTaxItem(-1), rtl::EListError);
    EXPECT_THROW(list->SetTaxItem(2, Row("C")), rtl::EListError);
    EXPECT_THROW(list->Delete(2), rtl::EListError);
    EXPECT_THROW(list->Exchange(0, 2), rtl::EListError);
    EXPECT_THROW(list->Exchange(-1, 0), rtl::EListError);
    EXPECT_THROW(list->InsertTaxItem(3, Row("C")), rtl::EListError);
    EXPECT_THROW(list->InsertTaxItem(-1, Row("C")), rtl::EListError);
    // The refused calls must leave the list as it was, with both rows still in their places.
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->IndexOfNSRID("B"), 1);

    // An insert may name the position just behind the last row: with two rows, 2 appends and 3
    // raises.
    list->InsertTaxItem(2, Row("C"));
    EXPECT_EQ(Column(*list, "NSRID"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TaxItemsTest, OnlyRowsEnterThroughTheItemOperations) {
    auto list = ListOf({"A"});
    rtl::Ref<framework::IItems> items(list.Get());
    // This object offers the general interface but is no tax row, so the untyped operations have
    // to refuse it and keep the count at 1.
    auto part = rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_BQQTKC>());
    EXPECT_THROW(items->Add(part), rtl::EConvertError);
    EXPECT_THROW(items->SetItem(0, part), rtl::EConvertError);
    EXPECT_EQ(items->GetCount(), 1);

    // Add returns the position of the new row, here 1 behind the row already present.
    EXPECT_EQ(items->Add(rtl::Query<rtl::IInterface>(Row("B"))), 1);
    items->SetItem(0, rtl::Query<rtl::IInterface>(Row("C")));
    EXPECT_EQ(Column(*list, "NSRID"), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(items->GetObject(), list.Get());
}

TEST_F(TaxItemsTest, ChangesAreReported) {
    auto list = ListOf({});
    std::vector<framework::TListNotification> actions;
    list->SetOnChange(
        [&](void*, framework::TListNotification action) { actions.push_back(action); });
    ASSERT_TRUE(list->GetOnChange());
    list->AddTaxItem(Row("A"));
    list->InsertTaxItem(0, Row("B"));
    list->Delete(0);
    list->AddTaxItem(Row("C"));
    // Clear reports one deletion per row. B was inserted at 0 and deleted again, so A and C are
    // left and the list of actions ends with two lnDeleted.
    list->Clear();
    EXPECT_EQ(actions, (std::vector<framework::TListNotification>{
                           framework::lnAdded, framework::lnAdded, framework::lnDeleted,
                           framework::lnAdded, framework::lnDeleted, framework::lnDeleted}));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->IndexOfNSRID("A"), -1);
}

// A throwing handler leaves each entry whole: key and row stay together.
TEST_F(TaxItemsTest, ThrowingHandlerKeepsKeysAndRowsTogether) {
    auto list = ListOf({"A"});
    list->SetOnChange([](void*, framework::TListNotification) { throw rtl::Exception("no"); });
    // The handler runs when the change is already made, so the exception does not undo it. B is in
    // the list although AddTaxItem raised, and A is gone although Delete raised, which leaves B
    // alone at position 0.
    EXPECT_THROW(list->AddTaxItem(Row("B")), rtl::Exception);
    EXPECT_THROW(list->Delete(0), rtl::Exception);
    list->SetOnChange(nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->IndexOfRowKey("7_B_201903_0101"), 0);
    EXPECT_EQ(list->IndexOfNSRID("B"), 0);
    EXPECT_EQ(list->IndexOfRowKey("7_A_201903_0101"), -1);
}

TEST_F(TaxItemsTest, TableNameIsKept) {
    auto list = ListOf({});
    EXPECT_EQ(list->GetTableName(), "");
    list->SetTableName("Ulv_YKYJ_GZXJB");
    EXPECT_EQ(list->GetTableName(), "Ulv_YKYJ_GZXJB");
}

// --- indexes

TEST_F(TaxItemsTest, RowKeyAndPersonLookupsIgnoreCase) {
    auto list = ListOf({"abc", "Def"});
    EXPECT_EQ(list->IndexOfRowKey("7_abc_201903_0101"), 0);
    EXPECT_EQ(list->IndexOfRowKey("7_ABC_201903_0101"), 0);
    EXPECT_EQ(list->IndexOfRowKey("7_def_201903_0101"), 1);
    // The whole key has to match apart from case: another SDXM finds nothing, and neither does
    // "de", the mere beginning of a person's ID.
    EXPECT_EQ(list->IndexOfRowKey("7_abc_201903_0102"), -1);
    EXPECT_EQ(list->IndexOfNSRID("DEF"), 1);
    EXPECT_EQ(list->IndexOfNSRID("de"), -1);
    // Appending rows and looking them up leaves the indexes clean; it takes a move or a
    // replacement to mark them.
    EXPECT_FALSE(list->IndexesDirty());
}

TEST_F(TaxItemsTest, SharedPersonAnswersTheLaterPositionAlsoAfterExchange) {
    auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
    auto first = Row("P", "0101");
    list->AddTaxItem(first);
    list->AddTaxItem(Row("Q"));
    list->AddTaxItem(Row("p", "0400"));
    // P at 0 and p at 2 are the same person to the index, and the later position wins.
    EXPECT_EQ(list->IndexOfNSRID("P"), 2);

    // The row with 0101 goes to 2 and the one with 0400 to 0. The person still answers 2, now for
    // a different row, while the row keys follow their rows.
    list->Exchange(0, 2);
    EXPECT_TRUE(list->IndexesDirty());
    EXPECT_EQ(list->IndexOfNSRID("P"), 2);
    EXPECT_EQ(list->GetTaxItem(2), first);
    EXPECT_EQ(list->IndexOfRowKey("7_P_201903_0101"), 2);
    EXPECT_EQ(list->IndexOfRowKey("7_p_201903_0400"), 0);
    EXPECT_FALSE(list->IndexesDirty());

    // With the later row gone, the person's remaining row at 0 has to be found again, and the
    // deleted row's key must not linger.
    list->Delete(2);
    EXPECT_EQ(list->IndexOfNSRID("P"), 0);
    EXPECT_EQ(list->IndexOfRowKey("7_P_201903_0101"), -1);
}

TEST_F(TaxItemsTest, AddingAfterAMoveStillFindsEveryRow) {
    auto list = ListOf({"A", "B"});
    // The exchange leaves stale indexes behind, and the following add must not hide that. The
    // order is B, A, C, so A has to answer 1 and not its old position 0.
    list->Exchange(0, 1);
    list->AddTaxItem(Row("C"));
    EXPECT_EQ(list->IndexOfNSRID("A"), 1);
    EXPECT_EQ(list->IndexOfNSRID("B"), 0);
    EXPECT_EQ(list->IndexOfNSRID("C"), 2);
}

// The entry keeps the key it was made with; the person index follows the row put in.
TEST_F(TaxItemsTest, SetTaxItemReindexesThePersonButKeepsTheStoredKey) {
    auto list = ListOf({"A", "B"});
    // This lookup makes sure the index knows A before the row is replaced. Otherwise the -1 for A
    // further down would not show that a stale entry was dropped.
    ASSERT_EQ(list->IndexOfNSRID("A"), 0);
    list->SetTaxItem(0, Row("C"));
    EXPECT_TRUE(list->IndexesDirty());
    EXPECT_EQ(list->IndexOfNSRID("C"), 0);
    EXPECT_EQ(list->IndexOfNSRID("A"), -1);
    EXPECT_EQ(list->IndexOfRowKey("7_A_201903_0101"), 0);
    EXPECT_EQ(list->IndexOfRowKey("7_C_201903_0101"), -1);
}

TEST_F(TaxItemsTest, RowsReachedThroughTheirPersonAreIndexedByIt) {
    auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
    auto row = Row("own");
    // Once a person is attached, the row answers that person's ID instead of its own "own". It is
    // attached before the row is added, so the stored key is built from PERSON too.
    row->SetNsrItem(TRowTestEnv::Person("PERSON"));
    list->AddTaxItem(row);
    EXPECT_EQ(list->IndexOfNSRID("person"), 0);
    EXPECT_EQ(list->IndexOfNSRID("own"), -1);
    EXPECT_EQ(list->IndexOfRowKey("7_PERSON_201903_0101"), 0);
}

TEST_F(TaxItemsTest, InsertTaxItemSkipsAPresentKey) {
    auto list = ListOf({"A", "B"});
    // The key 7_a_201903_0101 equals A's key apart from case, so nothing is inserted and no error
    // is raised. The indexes are marked dirty all the same.
    list->InsertTaxItem(0, Row("a"));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(list->IndexesDirty());

    // Another SDXM makes another key, so the same person may enter again. The row takes position 1
    // and pushes B to 2.
    list->InsertTaxItem(1, Row("A", "0400"));
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->IndexOfRowKey("7_A_201903_0400"), 1);
    EXPECT_EQ(list->IndexOfRowKey("7_B_201903_0101"), 2);
}

TEST_F(TaxItemsTest, IndexOfTaxItemAndRemove) {
    auto list = ListOf({"A", "B"});
    auto row = list->GetTaxItem(1);
    // AddTaxItem accepts a null row, and the person lookup below has to cope with it. Searching
    // for null still answers -1, although such an entry exists at position 2.
    list->AddTaxItem(nullptr);
    EXPECT_EQ(list->IndexOfTaxItem(row.Get()), 1);
    EXPECT_EQ(list->IndexOfTaxItem(nullptr), -1);
    // The search goes by identity: a new row with the same key as B is not the row in the list.
    EXPECT_EQ(list->IndexOfTaxItem(Row("B").Get()), -1);
    EXPECT_EQ(list->IndexOfNSRID("B"), 1);

    // Removal returns the position the row had, and -1 once it is gone. The null row moves up from
    // 2 to 1.
    EXPECT_EQ(list->RemoveTaxItem(row.Get()), 1);
    EXPECT_EQ(list->RemoveTaxItem(row.Get()), -1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->IndexOfNSRID("B"), -1);
    EXPECT_EQ(list->GetTaxItem(1), nullptr);
}

TEST_F(TaxItemsTest, NthRowOfAnItemOrOfAPersonAndItem) {
    auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
    list->AddTaxItem(Row("A", "0101"));
    list->AddTaxItem(Row("B", "0400"));
    list->AddTaxItem(Row("a", "0101"));
    list->AddTaxItem(Row("A", "0400"));
    list->AddTaxItem(Row("B", "0101"));
    struct Case {
        const char* Nsrid;  // empty: by item only
        const char* Sdxm;
        // Counts from 0. SDXM 0101 stands at positions 0, 2 and 4, so occurrence 1 answers 2 and
        // occurrence 3 answers -1. With person A only 0 and 2 are left, as the ID is compared
        // without case.
        int32_t Occurrence;
        int32_t Expected;
    };
    const Case cases[] = {
        {"", "0101", 0, 0},  {"", "0101", 1, 2},   {"", "0101", 2, 4},  {"", "0101", 3, -1},
        {"", "0400", 1, 3},  {"", "0999", 0, -1},  {"A", "0101", 0, 0}, {"A", "0101", 1, 2},
        {"a", "0400", 0, 3}, {"A", "0400", 1, -1}, {"B", "0101", 0, 4}, {"C", "0101", 0, -1},
    };
    for (const Case& c : cases) {
        const int32_t found = *c.Nsrid ? list->IndexOfNSRIDAndSDXM(c.Nsrid, c.Sdxm, c.Occurrence)
                                       : list->IndexOfSDXM(c.Sdxm, c.Occurrence);
        EXPECT_EQ(found, c.Expected) << c.Nsrid << "/" << c.Sdxm << "/" << c.Occurrence;
    }
}

// --- sorting

TEST_F(TaxItemsTest, SortByRefusesWithoutSortingAndMarksTheIndexes) {
    struct Case {
        bool Empty;
        const char* Prop;
        const char* Prop2;
    };
    // The refusals are an empty list, an empty or blank name, an unknown name, and an unknown
    // second name beside a good first one.
    for (const Case& c : {Case{true, "SRE", ""}, Case{false, "", ""}, Case{false, "  ", ""},
                          Case{false, "NOSUCH", ""}, Case{false, "SRE", "NOSUCH"}}) {
        auto list = c.Empty ? ListOf({}) : ListOf({"C", "A", "B"});
        EXPECT_EQ(list->SortBy(c.Prop, c.Prop2, true, false), -1) << c.Prop << "/" << c.Prop2;
        // The mark is set even though no row has moved, so a caller cannot take a dirty index as a
        // sign that the order changed.
        EXPECT_TRUE(list->IndexesDirty());
        if (!c.Empty) {
            EXPECT_EQ(Column(*list, "NSRID"), (std::vector<std::string>{"C", "A", "B"}));
        }
    }
}

TEST_F(TaxItemsTest, SortByEachKind) {
    struct Case {
        const char* Prop;
        bool Ascending;
        std::vector<std::string> Values;  // set on the rows in this order
        std::vector<std::string> Sorted;
    };
    // As text, "100.00" would come before "9.50", so the amounts tell a comparison by value from
    // one by text. For GH, A2 comes before a10 because the letters are equal apart from case and 2
    // is less than 10.
    const Case cases[] = {
        // Amounts by value, not by text.
        {"SRE", true, {"100.00", "9.50", "1000.00", "0.00"}, {"0.00", "9.50", "100.00", "1000.00"}},
        {"SRE",
         false,
         {"100.00", "9.50", "1000.00", "0.00"},
         {"1000.00", "100.00", "9.50", "0.00"}},
        {"KJYWRID", true, {"10", "9", "100", "-1"}, {"-1", "9", "10", "100"}},
        {"QSRQ",
         true,
         {"2019-03-01", "2018-12-31", "2019-01-15"},
         {"2018-12-31", "2019-01-15", "2019-03-01"}},
        // Texts fold ASCII case; staff numbers compare their digit runs by value.
        {"NSRID", true, {"b", "C", "a"}, {"a", "b", "C"}},
        {"GH", true, {"A2", "10", "9", "a10"}, {"9", "10", "A2", "a10"}},
        {"GH", false, {"A2", "10", "9", "a10"}, {"a10", "A2", "10", "9"}},
    };
    for (const Case& c : cases) {
        auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
        for (const auto& value : c.Values) {
            auto row = Row("P");
            // Setting the property by its name lets one loop serve the different kinds. The
            // expected texts must be in the form the row gives back, such as two decimals for an
            // amount.
            row->SetPropTextByName(c.Prop, value);
            list->AddTaxItem(row);
        }
        EXPECT_EQ(list->SortBy(c.Prop, "", c.Ascending, false), 0) << c.Prop;
        EXPECT_EQ(Column(*list, c.Prop), c.Sorted) << c.Prop << " " << c.Ascending;
    }
}

TEST_F(TaxItemsTest, SortByTrimsNamesAndOnlyChecksTheSecond) {
    auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
    // The three rows share one key, which AddTaxItem allows. The key lookup at the end answers the
    // last of them, position 2.
    for (int64_t sre : {3, 1, 2}) list->AddTaxItem(Row("P", "0101", sre));
    EXPECT_EQ(list->SortBy(" SRE ", " NSRID ", true, true), 0);
    EXPECT_EQ(Column(*list, "SRE"), (std::vector<std::string>{"1.00", "2.00", "3.00"}));
    EXPECT_EQ(list->IndexOfRowKey("7_P_201903_0101"), 2);
}

TEST_F(TaxItemsTest, SortsLargeListsWithDuplicates) {
    // The fixed seed repeats the same values on each run. 2000 rows share 300 possible amounts, so
    // some amount must occur at least seven times.
    std::mt19937 random(42);
    for (bool ascending : {true, false}) {
        auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
        std::vector<int64_t> values;
        for (int i = 0; i < 2000; ++i) {
            values.push_back(static_cast<int64_t>(random() % 300));
            list->AddTaxItem(Row("N" + std::to_string(i), "0101", values.back()));
        }
        ASSERT_EQ(list->SortBy("SRE", "", ascending, false), 0);
        std::sort(values.begin(), values.end());
        if (!ascending) std::reverse(values.begin(), values.end());
        // Amounts are compared and not rows, since the order among rows of equal amount is left
        // open.
        for (int32_t i = 0; i < list->GetCount(); ++i)
            ASSERT_EQ(list->GetTaxItem(i)->GetSRE(), Currency::FromInt(values[i])) << i;
        // The position the person index gives must be the one an identity search finds for that
        // row. A person missing from the index would give -1, and GetTaxItem would raise.
        EXPECT_EQ(list->IndexOfNSRID("N1999"),
                  list->IndexOfTaxItem(list->GetTaxItem(list->IndexOfNSRID("N1999")).Get()));
    }
}

// A kind that does not compare keeps every row inside the list (checked by the sanitizer) and
// the sort ends.
TEST_F(TaxItemsTest, SortByAKindThatDoesNotCompareStaysInsideTheList) {
    for (bool ascending : {true, false}) {
        auto list = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
        for (int i = 0; i < 500; ++i) {
            auto row = rtl::MakeRef<TFlagRow>();
            // The distinct IDs show whether the sort lost a row or doubled one, while the flag
            // alternates between neighbours.
            row->SetNSRID("N" + std::to_string(i));
            row->FFlag = i % 2 == 0;
            list->AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>(row.Get()));
        }
        EXPECT_EQ(list->SortBy("Flag", "", ascending, false), 0);
        auto ids = Column(*list, "NSRID");
        std::sort(ids.begin(), ids.end());
        // std::unique compares neighbours only, hence the sort before it. It returns the end when
        // there is no duplicate.
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(ids.size(), 500u);
    }
}

TEST_F(TaxItemsTest, SortByReportsAFailureAsMinusOne) {
    auto list = ListOf({"B", "A"});
    auto row = list->GetTaxItem(1);
    // With the person taken away, reading the NSRID goes to this lookup, which raises in the
    // middle of the sort. SortBy must turn that into -1, log the text and keep both rows.
    row->SetNsrLookup(
        [](std::string_view) -> rtl::Ref<payeecore::INsrItem> { throw rtl::Exception("gone"); });
    row->SetNsrItem(nullptr);
    EXPECT_EQ(list->SortBy("NSRID", "", true, false), -1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(FEnv.LoggedError("[TTaxItems.SortBy]gone"));
}

}  // namespace
}  // namespace withholdcore
