/*
 * Checks the list of persons, which keeps an order of positions and beside it indexes for lookups
 * by id, certificate, staff number and other keys. Adding a person keeps the indexes up to date,
 * while operations that move positions, such as deleting and sorting, mark them as stale, and the
 * next lookup rebuilds them. The list is not told when a key changes on a person it already holds,
 * so that needs a merge or an explicit mark. The tests go from adding and finding to merging,
 * intersecting, sorting and the general list interface, and share one list per test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/DateTime.h"

namespace payeecore {
namespace {

using testenv::NewPerson;
using testenv::TNsrTestEnv;

class NsrItemsTest : public ::testing::Test {
protected:
    // Persons with resident numbers, names and staff numbers, added in order.
    void AddPersons(const std::vector<std::vector<std::string>>& persons) {
        // The result of AddNsr is not looked at here. A certificate number used twice would add
        // nothing and shift the positions a test counts on, so the numbers in one call must
        // differ.
        for (const auto& p : persons) FList->AddNsr(NewPerson("201", p[0], p[1], p[2]));
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < FList->GetCount(); ++i)
            names.push_back(FList->GetNsrItem(i)->GetXM());
        return names;
    }

    // Declared before the list, so the environment is there when the list is made and still there
    // when it goes.
    TNsrTestEnv FEnv;
    rtl::Ref<INsrItems> FList = rtl::MakeRef<TNsrItems>();
};

// For a person already listed, AddNsr returns that person's position and adds nothing, so the
// result alone does not tell whether the list grew. Numbers are compared in their long form and
// without regard to case: 440301850101123 becomes 440301198501011236 and meets the second person
// at 1. The type is part of the key, so the same number under 208 is a new person at 2.
TEST_F(NsrItemsTest, ASecondPersonWithTheSameCertificateIsRefused) {
    auto first = NewPerson("201", "11010519491231002X", "甲");
    ASSERT_EQ(FList->AddNsr(first), 0);
    ASSERT_EQ(FList->AddNsr(NewPerson("201", "440301198501011236", "乙")), 1);
    struct Case {
        const char* What;
        const char* ZZLX;
        const char* ZZHM;
        int32_t Result;
    };
    const Case cases[] = {
        {"same number", "201", "11010519491231002X", 0},
        {"lower-case check character", "201", "11010519491231002x", 0},
        {"15-digit form", "201", "110105491231002", 0},
        {"15-digit form of the second", "201", "440301850101123", 1},
        {"same number, other type", "208", "11010519491231002X", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FList->AddNsr(NewPerson(c.ZZLX, c.ZZHM)), c.Result) << c.What;
        EXPECT_EQ(FList->IndexOfZZLXZZHM(c.ZZLX, c.ZZHM), c.Result) << c.What;
    }
    EXPECT_EQ(FList->GetCount(), 3);
    // The person listed first stays in place; the refused ones do not replace the object.
    EXPECT_EQ(FList->GetNsrItem(0)->GetObject(), first->GetObject());

    // The 15-digit person first: the 18-digit form is refused the same way.
    rtl::Ref<INsrItems> other = rtl::MakeRef<TNsrItems>();
    ASSERT_EQ(other->AddNsr(NewPerson("201", "110105491231002")), 0);
    EXPECT_EQ(other->AddNsr(NewPerson("201", "11010519491231002X")), 0);
    EXPECT_EQ(other->GetCount(), 1);

    // Without hashing there is no check.
    FList->SetHashEnabled(false);
    // The check for repeats uses the index, so with hashing off the same certificate is appended
    // at position 3.
    EXPECT_EQ(FList->AddNsr(NewPerson("201", "110105491231002")), 3);
    EXPECT_EQ(FList->GetCount(), 4);
}

TEST_F(NsrItemsTest, LookupsIgnoreTheCaseOfLatinLettersOnly) {
    auto person = NewPerson("208", "E1234567", "Smith", "ab01");
    person->SetZZRDJXH("djxh9a");
    person->SetZZRDZDAH("Dz7");
    FList->AddNsr(NewPerson("201", "11010519491231002X", "甲", "X1"));
    FList->AddNsr(person);
    struct Case {
        const char* Key;
        bool Found;
    };
    // A key has to match in full. A leading blank is not trimmed, a shorter key finds nothing, and
    // an empty key finds nobody. Both lookups by staff number must agree on all of these.
    for (const Case& c : {Case{"AB01", true}, Case{"ab01", true}, Case{"Ab01", true},
                          Case{" ab01", false}, Case{"ab0", false}, Case{"", false}}) {
        EXPECT_EQ(bool(FList->GetNsrItemByGH(c.Key)), c.Found) << "[" << c.Key << "]";
        EXPECT_EQ(bool(FList->FindNsrItemByGH(c.Key)), c.Found) << "[" << c.Key << "]";
    }
    EXPECT_EQ(FList->GetNsrItemByDJXH("DJXH9A")->GetObject(), person->GetObject());
    EXPECT_EQ(FList->GetNsrItemByDZDAH("dZ7")->GetObject(), person->GetObject());
    EXPECT_FALSE(FList->GetNsrItemByDZDAH(""));
    EXPECT_EQ(FList->IndexOfNsrID(rtl::UpperCase(person->GetNSRID())), 1);
    EXPECT_EQ(FList->IndexOfNsrID(rtl::LowerCase(person->GetNSRID())), 1);
    EXPECT_EQ(FList->IndexOfZZLXZZHM("208", "e1234567"), 1);
}

// A work number typed in full-width letters or digits is the number typed in ASCII, whichever of
// the two is stored; other full-width characters and other keys keep their width.
TEST_F(NsrItemsTest, WorkNumbersCompareFullWidthLettersAndDigitsAsAscii) {
    auto wide = NewPerson("201", "11010519491231002X", "甲", "ＲＤ０１");
    auto narrow = NewPerson("201", "440301198501011236", "乙", "rd-7");
    wide->SetZZRDJXH("ＤＪ１");
    FList->AddNsr(wide);
    FList->AddNsr(narrow);
    // Letters and digits are narrowed before comparing, so the full-width form of RD with a plain
    // hyphen and 7 finds "rd-7". The full-width hyphen is not narrowed, and that key finds
    // nothing. The last key narrows to "RD0", which nobody holds.
    struct Case {
        const char* Key;
        INsrItem* Found;
    } cases[] = {
        {"RD01", wide.Get()},   {"rd01", wide.Get()},     {"ＲＤ０１", wide.Get()},
        {"ｒｄ01", wide.Get()}, {"ＲＤ-7", narrow.Get()}, {"ｒｄ－７", nullptr},
        {"RD０", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        auto found = FList->GetNsrItemByGH(c.Key);
        EXPECT_EQ(found ? found->GetObject() : nullptr, c.Found ? c.Found->GetObject() : nullptr);
    }
    // Only the staff number is narrowed. This person's DJXH is stored in full width, so the ASCII
    // form does not find it.
    EXPECT_FALSE(FList->GetNsrItemByDJXH("DJ1"));
}

TEST_F(NsrItemsTest, NamesWhoseGbkBytesDifferOnlyInALetterByteStayApart) {
    // 癆 is B0 41 and 癮 is B0 61 in GBK: folding those bytes would make them one key.
    auto first = NewPerson("201", "11010519491231002X", "甲", "癆");
    auto second = NewPerson("201", "440301198501011236", "乙", "癮");
    FList->AddNsr(first);
    FList->AddNsr(second);
    EXPECT_EQ(FList->GetNsrItemByGH("癆")->GetObject(), first->GetObject());
    EXPECT_EQ(FList->GetNsrItemByGH("癮")->GetObject(), second->GetObject());
    // Keys are made once on adding and again on a rebuild. Marking the list forces the second way,
    // which has to keep the two characters apart as well.
    FList->SetNeedReHash(true);
    EXPECT_EQ(FList->GetNsrItemByGH("癆")->GetObject(), first->GetObject());
}

// Staff numbers may repeat, unlike certificates. Three persons share G1 and the last one added, C,
// is found. After C is deleted, the rebuild gives G1 to B, the highest position left.
TEST_F(NsrItemsTest, AmongEqualKeysTheLastAddedOrTheHighestPositionWins) {
    AddPersons({{"11010519491231002X", "A", "G1"},
                {"440301198501011236", "B", "G1"},
                {"440301198501011252", "C", "G1"},
                {"440301198501011279", "D", "G2"}});
    EXPECT_EQ(FList->GetNsrItemByGH("G1")->GetXM(), "C");
    FList->Delete(2);
    // Delete only sets the mark. The lookup in the next line does the rebuild and clears it, so a
    // run of deletions costs a single rebuild.
    EXPECT_TRUE(FList->GetNeedReHash());
    EXPECT_EQ(FList->GetNsrItemByGH("G1")->GetXM(), "B");
    EXPECT_FALSE(FList->GetNeedReHash());
    // Moving positions is followed by the indexes.
    FList->Exchange(0, 2);
    EXPECT_EQ(FList->GetNsrItemByGH("G2")->GetXM(), "D");
    EXPECT_EQ(FList->GetNsrItemByGH("G1")->GetXM(), "A");
    EXPECT_EQ(FList->IndexOfZZLXZZHM("201", "11010519491231002X"), 2);
}

TEST_F(NsrItemsTest, AChangedKeyIsFollowedOnlyByARebuild) {
    AddPersons({{"11010519491231002X", "A", "G1"}, {"440301198501011236", "B", "G2"}});
    // The setter of a person does not reach the list. Until the list is marked, the old number
    // still finds the person and the new one finds nobody, so code that changes a key on a listed
    // person has to call SetNeedReHash.
    FList->GetNsrItem(0)->SetGH("G3");
    EXPECT_EQ(FList->GetNsrItemByGH("G1")->GetXM(), "A");
    EXPECT_FALSE(FList->GetNsrItemByGH("G3"));
    FList->SetNeedReHash(true);
    EXPECT_FALSE(FList->GetNsrItemByGH("G1"));
    EXPECT_EQ(FList->GetNsrItemByGH("g3")->GetXM(), "A");
    EXPECT_EQ(FList->GetNsrItemByGH("G2")->GetXM(), "B");
}

// Both persons get the same name, country, sex and birth date and differ only in the certificate
// type. The lookup can therefore only return the one of type 208 if the other was kept out of this
// index.
TEST_F(NsrItemsTest, OnlyPersonsFromAbroadHaveTheCompositeKey) {
    const rtl::TDateTime born = rtl::EncodeDate(1980, 2, 29);
    auto domestic = NewPerson("201", "11010519491231002X", "Lee");
    auto abroad = NewPerson("208", "P1", "Lee");
    for (const auto& person : {domestic, abroad}) {
        person->SetGJ("840");
        person->SetXB(1);
        person->SetCSNY(born);
        FList->AddNsr(person);
    }
    EXPECT_EQ(FList->GetNsrItemByXMGJXBCSNY("Lee", "840", 1, born)->GetObject(),
              abroad->GetObject());
    // The name within the composite key is compared without regard to case. Sex and birth date
    // have to match exactly, as the next two lookups show.
    EXPECT_EQ(FList->GetNsrItemByXMGJXBCSNY("LEE", "840", 1, born)->GetObject(),
              abroad->GetObject());
    EXPECT_FALSE(FList->GetNsrItemByXMGJXBCSNY("Lee", "840", 2, born));
    EXPECT_FALSE(FList->GetNsrItemByXMGJXBCSNY("Lee", "840", 1, born + 1));
    FList->RemoveNsrItem(abroad.Get());
    EXPECT_FALSE(FList->GetNsrItemByXMGJXBCSNY("Lee", "840", 1, born));
}

// Persons added while hashing is off are in the list but not in its indexes. Switching hashing on
// again does not make up for it, and lookups go on missing them until the list is marked for a
// rebuild.
TEST_F(NsrItemsTest, WithoutHashingNothingIsFoundUntilARebuild) {
    FList->SetHashEnabled(false);
    AddPersons({{"11010519491231002X", "A", "G1"}});
    auto person = FList->GetNsrItem(0);
    EXPECT_EQ(FList->IndexOfNsrID(person->GetNSRID()), -1);
    EXPECT_EQ(FList->IndexOfZZLXZZHM("201", "11010519491231002X"), -1);
    EXPECT_FALSE(FList->GetNsrItemByGH("G1"));
    EXPECT_FALSE(FList->GetNsrItemByDJXH(""));

    FList->SetHashEnabled(true);
    EXPECT_FALSE(FList->GetNsrItemByGH("G1"));
    FList->SetNeedReHash(true);
    EXPECT_TRUE(FList->GetNsrItemByGH("G1"));
    EXPECT_EQ(FList->IndexOfNsrID(person->GetNSRID()), 0);
}

// IndexOfXM tells two misses apart: -1 when nobody has the name and -2 when several do, as with
// "Wang" and "WANG". A caller that only tests for -1 would take -2 for a position.
TEST_F(NsrItemsTest, ScansForNameAndNumber) {
    AddPersons({{"11010519491231002X", "Wang", "1"},
                {"440301198501011236", "WANG", "2"},
                {"440301198501011252", "张三", "3"}});
    EXPECT_EQ(FList->IndexOfXM("wang"), -2);
    EXPECT_EQ(FList->IndexOfXM("张三"), 2);
    EXPECT_EQ(FList->IndexOfXM("李四"), -1);
    EXPECT_EQ(FList->IndexOfZZHM("11010519491231002x"), 0);
    // Unlike the lookup by type and number, this scan does not widen the 15-digit form, so the
    // same person is not found by it.
    EXPECT_EQ(FList->IndexOfZZHM("110105491231002"), -1);
    // A person is looked for as an object here. Another object with the same certificate is not in
    // the list.
    EXPECT_EQ(FList->IndexOfNsrItem(NewPerson("201", "11010519491231002X").Get()), -1);
    EXPECT_EQ(FList->IndexOfNsrItem(FList->GetNsrItem(1).Get()), 1);
    // Position -1 gives an empty reference, while one past the end throws. The result of a failed
    // search can thus be passed on and tested afterwards.
    EXPECT_FALSE(FList->GetNsrItem(-1));
    EXPECT_THROW(FList->GetNsrItem(3), rtl::EListError);
}

// Persons are marked through the STATE value of their tag. Resetting turns "1" into "0" and leaves
// "2" alone; deleting removes those marked "1". The two calls at the start make sure that an empty
// list is accepted.
TEST_F(NsrItemsTest, StateMarks) {
    FList->DeleteStateItems();
    FList->ResetStateItems();
    EXPECT_EQ(FList->GetCount(), 0);

    AddPersons({{"11010519491231002X", "A", "1"},
                {"440301198501011236", "B", "2"},
                {"440301198501011252", "C", "3"}});
    FList->GetNsrItem(0)->SetTagValue("STATE", "1");
    FList->GetNsrItem(1)->SetTagValue("STATE", "2");
    FList->GetNsrItem(2)->SetTagValue("STATE", "1");
    FList->ResetStateItems();
    EXPECT_EQ(FList->GetNsrItem(0)->GetTagValue("STATE"), "0");
    EXPECT_EQ(FList->GetNsrItem(1)->GetTagValue("STATE"), "2");
    // The marks sit on the first and the last person, so a loop that loses its place after a
    // deletion would be noticed.
    FList->GetNsrItem(0)->SetTagValue("STATE", "1");
    FList->GetNsrItem(2)->SetTagValue("STATE", "1");
    FList->DeleteStateItems();
    EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
}

TEST_F(NsrItemsTest, MergingChangedPersons) {
    AddPersons({{"11010519491231002X", "A", "1"}, {"440301198501011236", "B", "2"}});
    auto existing = FList->GetNsrItem(1);

    rtl::Ref<INsrItems> changes = rtl::MakeRef<TNsrItems>();
    auto changed = NewPerson("201", "440301198501011236", "B2", "2");
    // A new person has an id of its own, so the id of the listed one is copied to make this a
    // change to B and not another person.
    changed->SetNSRID(existing->GetNSRID());
    changed->SetTagValue("STATE", "2");
    auto row = changed->GetNsrBDItems()->NewNsrBDItem();
    changed->GetNsrBDItems()->AddNsrBDItem(row);
    auto added = NewPerson("201", "440301198501011252", "C", "3");
    added->SetTagValue("STATE", "2");
    auto untouched = NewPerson("201", "440301198501011279", "D", "4");
    for (const auto& p : {changed, added, untouched}) changes->AddNsr(p);

    // Only persons marked "2" are taken, so D stays out. For B the new data is copied into the
    // object already listed, which keeps references held elsewhere valid. C is not listed yet and
    // is appended as the very object from the changes.
    FList->MergeStateItems(changes.Get());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B2", "C"}));
    EXPECT_EQ(FList->GetNsrItem(1)->GetObject(), existing->GetObject());
    EXPECT_EQ(existing->GetNsrBDItems()->GetCount(), 1);
    EXPECT_EQ(FList->GetNsrItem(2)->GetObject(), added->GetObject());
    EXPECT_EQ(FList->GetNsrItemByGH("3")->GetXM(), "C");
}

// A save merges its persons into both the month's list and the list of all persons, which hold
// the same person objects: each list follows the changed keys of its own positions, without a
// rebuild, and finds what a rebuild finds.
TEST_F(NsrItemsTest, MergedChangesAreFollowedWithoutARebuild) {
    AddPersons({{"11010519491231002X", "A", "G1"},
                {"440301198501011236", "B", "G2"},
                {"440301198501011252", "C", "G3"}});
    // The month's list holds the same objects at other positions: C is at 2 in one list and at 0
    // in the other.
    rtl::Ref<INsrItems> month = rtl::MakeRef<TNsrItems>();
    month->AddNsr(FList->GetNsrItem(2));
    month->AddNsr(FList->GetNsrItem(1));

    // B gives up G2 for G9, and D, who is new, takes G2 in the same merge. The old entry for B
    // must go without taking D's entry with it.
    auto changed = NewPerson("201", "440301198501011236", "B", "G9");
    changed->SetNSRID(FList->GetNsrItem(1)->GetNSRID());
    changed->SetZZRDJXH("D1");
    changed->SetTagValue("STATE", "2");
    auto added = NewPerson("201", "440301198501011279", "D", "G2");
    added->SetTagValue("STATE", "2");
    rtl::Ref<INsrItems> changes = rtl::MakeRef<TNsrItems>();
    changes->AddNsr(changed);
    changes->AddNsr(added);
    // The month's list merges first and thereby changes the shared object of B. When the second
    // list merges, B already carries G9, so its former number can no longer be read from the
    // person.
    for (const auto& list : {month, FList}) {
        list->MergeStateItems(changes.Get());
        EXPECT_FALSE(list->GetNeedReHash());
    }

    struct Case {
        const char* GH;
        const char* Month;  // name found in the month's list, "" none
        const char* All;
    };
    const Case cases[] = {
        {"G1", "", "A"}, {"G2", "D", "D"}, {"G3", "C", "C"}, {"G9", "B", "B"}, {"g9", "B", "B"}};
    // The first round asks the indexes as the merge left them. The marks at the end of the loop
    // force a rebuild, and the second round expects the same answers from it.
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
        for (const Case& c : cases) {
            for (const auto& [list, name] : {std::pair{month, c.Month}, std::pair{FList, c.All}}) {
                auto found = list->GetNsrItemByGH(c.GH);
                EXPECT_EQ(found ? found->GetXM() : "", name) << c.GH << " rebuilt " << rebuilt;
            }
        }
        EXPECT_EQ(month->GetNsrItemByDJXH("D1")->GetXM(), "B");
        EXPECT_EQ(FList->GetNsrItemByDJXH("d1")->GetXM(), "B");
        EXPECT_EQ(FList->IndexOfZZLXZZHM("201", "440301198501011279"), 3);
        month->SetNeedReHash(true);
        FList->SetNeedReHash(true);
    }

    // A staff number two persons hold is followed by a rebuild once one of them gives it up.
    auto again = NewPerson("201", "440301198501011236", "B", "G2");
    again->SetNSRID(changed->GetNSRID());
    again->SetTagValue("STATE", "2");
    auto leaving = NewPerson("201", "440301198501011279", "D", "G7");
    leaving->SetNSRID(added->GetNSRID());
    leaving->SetTagValue("STATE", "2");
    // The changes still hold persons with these two certificates. Without emptying the list,
    // AddNsr would refuse the new objects and the merge would see the old data.
    changes->Clear();
    changes->AddNsr(leaving);
    // D goes from G2 to G7 and B from G9 to G2. Afterwards G2 must lead to B, and G9 to nobody.
    changes->AddNsr(again);
    FList->MergeStateItems(changes.Get());
    EXPECT_EQ(FList->GetNsrItemByGH("G2")->GetXM(), "B");
    EXPECT_EQ(FList->GetNsrItemByGH("G7")->GetXM(), "D");
    EXPECT_FALSE(FList->GetNsrItemByGH("G9"));
}

// The list keeps only the objects that the other list holds too, and takes over that list's order.
// The other list has C, a stranger D, A and a double of B, so A, B, C becomes C, A.
TEST_F(NsrItemsTest, IntersectionKeepsTheOtherListsOrder) {
    AddPersons({{"11010519491231002X", "A", "1"},
                {"440301198501011236", "B", "2"},
                {"440301198501011252", "C", "3"}});
    rtl::Ref<INsrItems> other = rtl::MakeRef<TNsrItems>();
    other->AddNsr(FList->GetNsrItem(2));
    other->AddNsr(NewPerson("201", "440301198501011279", "D", "4"));
    other->AddNsr(FList->GetNsrItem(0));
    // The same person as another object is not in both lists.
    other->SetHashEnabled(false);
    other->AddNsr(NewPerson("201", "440301198501011236", "B", "2"));

    EXPECT_EQ(FList->GetIntersection(other.Get()), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(FList->GetNsrItemByGH("1")->GetXM(), "A");

    // Against itself nothing may change. Emptying the list before reading the other one would lose
    // everybody here.
    EXPECT_EQ(FList->GetIntersection(FList.Get()), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A"}));
}

TEST_F(NsrItemsTest, SortingByOneProperty) {
    AddPersons({{"11010519491231002X", "B", "10"},
                {"440301198501011236", "C", "9"},
                {"440301198501011252", "A", "100"},
                {"440301198501011279", "D", "9a"}});
    FList->GetNsrItem(0)->SetXB(2);
    FList->GetNsrItem(1)->SetXB(1);
    FList->GetNsrItem(2)->SetXB(1);
    FList->GetNsrItem(3)->SetXB(2);
    struct Case {
        const char* Prop;
        const char* Second;
        bool Ascending;
        int32_t Result;
        std::vector<std::string> Order;
    };
    // The cases build on each other, since they sort one list: a failed sort leaves the order of
    // the case before, so these rows cannot be reordered. Staff numbers compare digits by value,
    // giving 9, 9a, 10, 100, where plain text would put 10 and 100 first. Property names are
    // trimmed. An unknown name, in either place, an empty one, or a property that holds an object
    // gives -1.
    const Case cases[] = {
        {"GH", "", false, 0, {"A", "B", "D", "C"}},
        {"GH", "", true, 0, {"C", "D", "B", "A"}},
        {" XM ", "", true, 0, {"A", "B", "C", "D"}},
        {"XM", "XB", false, 0, {"D", "C", "B", "A"}},
        {"XM", "NOSUCH", true, -1, {"D", "C", "B", "A"}},
        {"NOSUCH", "", true, -1, {"D", "C", "B", "A"}},
        {"", "", true, -1, {"D", "C", "B", "A"}},
        {"LastError", "", true, -1, {"D", "C", "B", "A"}},
        // Not a stable sort: equal values end up as the passes leave them.
        {"XB", "", true, 0, {"A", "C", "D", "B"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FList->SortBy(c.Prop, c.Second, c.Ascending, 1), c.Result) << c.Prop;
        EXPECT_EQ(Names(), c.Order) << c.Prop << (c.Ascending ? " up" : " down");
        // Nothing in the loop looks up by key, so the mark set by the first sort is still there
        // after the sorts that fail.
        EXPECT_TRUE(FList->GetNeedReHash());
    }
    EXPECT_TRUE(FEnv.LoggedError("[TNsrItems.SortBy]"));
    EXPECT_EQ(FList->GetNsrItemByGH("100")->GetXM(), "A");

    rtl::Ref<INsrItems> empty = rtl::MakeRef<TNsrItems>();
    // A valid property does not help an empty list, which reports -1 just as a wrong name does.
    EXPECT_EQ(empty->SortBy("GH", "", true, 1), -1);
}

TEST_F(NsrItemsTest, SortingByDatesAndMoney) {
    AddPersons({{"11010519491231002X", "A", "1"},
                {"440301198501011236", "B", "2"},
                {"440301198501011252", "C", "3"}});
    const rtl::TDateTime dates[] = {rtl::EncodeDate(2001, 1, 1), rtl::EncodeDate(1999, 12, 31),
                                    rtl::EncodeDate(2000, 6, 1)};
    // As numbers these order as 5, 20, 100, as text they would order as 100, 20, 5, so a sort by
    // text would fail both checks on money.
    const int64_t amounts[] = {5, 100, 20};
    for (int32_t i = 0; i < 3; ++i) {
        FList->GetNsrItem(i)->SetCSNY(dates[i]);
        FList->GetNsrItem(i)->SetGRGBZE(rtl::Currency::FromInt(amounts[i]));
    }
    ASSERT_EQ(FList->SortBy("CSNY", "", true, 1), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
    ASSERT_EQ(FList->SortBy("GRGBZE", "", false, 1), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
    ASSERT_EQ(FList->SortBy("GRGBZE", "", true, 1), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B"}));
}

// The same list is used through its own interface and through the general one, which hands over
// plain interface references. Both have to respect the ban on repeated certificates and keep the
// indexes in step with the positions.
TEST_F(NsrItemsTest, PositionChangesThroughTheGeneralListOperations) {
    AddPersons({{"11010519491231002X", "A", "1"}, {"440301198501011236", "B", "2"}});
    rtl::Ref<framework::IItems> items = FList;

    // Add goes through AddNsr: a listed certificate is refused.
    EXPECT_EQ(items->Add(rtl::Query<rtl::IInterface>(NewPerson("201", "110105491231002"))), 0);
    EXPECT_EQ(
        items->Add(rtl::Query<rtl::IInterface>(NewPerson("201", "440301198501011252", "C", "3"))),
        2);
    EXPECT_EQ(items->GetCount(), 3);

    // Replacing position 0 removes A, which frees A's certificate for the insertion further down.
    items->SetItem(0,
                   rtl::Query<rtl::IInterface>(NewPerson("201", "440301198501011279", "D", "1")));
    EXPECT_TRUE(FList->GetNeedReHash());
    EXPECT_EQ(FList->GetNsrItemByGH("1")->GetXM(), "D");

    // B is still listed, so this insertion is refused and the count stays at 3.
    FList->Insert(1, NewPerson("201", "440301198501011236", "B again"));
    EXPECT_EQ(items->GetCount(), 3);
    FList->Insert(1, NewPerson("201", "11010519491231002X", "A", "0"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(FList->GetNsrItemByGH("2")->GetXM(), "B");
    // Position 9 lies past the end. Insert logs an error and changes nothing, and Delete below
    // does the same for 4; neither throws, in contrast to GetNsrItem.
    FList->Insert(9, NewPerson("201", "440301198501011295", "E"));
    EXPECT_EQ(items->GetCount(), 4);
    EXPECT_TRUE(FEnv.LoggedError("[TNsrItems.Insert]"));

    items->Delete(4);
    EXPECT_EQ(items->GetCount(), 4);
    EXPECT_TRUE(FEnv.LoggedError("[TNsrItems.Delete]"));
    EXPECT_EQ(FList->RemoveNsrItem(FList->GetNsrItem(0).Get()), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    items->Clear();
    // After clearing, a lookup must not return a person from the old indexes.
    EXPECT_EQ(items->GetCount(), 0);
    EXPECT_FALSE(FList->GetNsrItemByGH("2"));
}

TEST_F(NsrItemsTest, ChangesAreAnnouncedToTheListsHandler) {
    int changes = 0;
    FList->SetOnChange([&](void*, framework::TListNotification) { ++changes; });
    AddPersons({{"11010519491231002X", "A", "1"}, {"440301198501011236", "B", "2"}});
    FList->Delete(0);
    // Two additions and one deletion make three calls, so each change is announced once.
    EXPECT_EQ(changes, 3);
    // The handler refers to a local variable of this test, while the list belongs to the fixture
    // and outlives it. Left in place, it could be called during teardown, when the variable is
    // gone.
    FList->SetOnChange({});
}

}  // namespace
}  // namespace payeecore
