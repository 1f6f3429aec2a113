/*
 * Checks the calculation records, the list that holds them and the filter over that list. The
 * record tests make objects through New and use them by interface; the fixture's environment
 * supplies the current agent and the company's persons, so it has to exist before a record is
 * made. The list tests build on the same fixture, fill a list with records and then filter or page
 * it. Selections are compared by object identity: Positions turns a returned list back into places
 * in the source list, which shows both what was taken and in which order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CalcTestEnv.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/calc/f_YKYJCalcItems.h"

namespace withholdcore {
namespace {

using testenv::Money;
using testenv::TCalcEnv;
using testenv::TPerson;

// T is the concrete class, but the caller gets its IYKYJCalcItem interface. An instantiation can
// be stored as a plain function, which is how the table of classes below holds one maker per row.
template <class T>
rtl::Ref<IYKYJCalcItem> New() {
    return rtl::Query<IYKYJCalcItem>(rtl::MakeRef<T>());
}

class CalcRecordsTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so agent, persons and database do not carry
    // over from one test to the next.
    TCalcEnv Env;
};

TEST_F(CalcRecordsTest, EachClassStartsWithItsIncomeItemAndTheCurrentAgent) {
    struct Case {
        const char* Class;
        std::function<rtl::Ref<IYKYJCalcItem>()> Make;
        const char* SDXM;
    };
    const Case cases[] = {
        {"wage", New<TYKYJCalcItemWage>, "0100"},
        {"labour", New<TYKYJCalcItemLabor>, "0400"},
        {"manuscript", New<TYKYJCalcItemRoyalty>, "0500"},
        {"franchise", New<TYKYJCalcItemFranchise>, "0600"},
        {"annual bonus", New<TYKYJCalcItemQNJ>, "0103"},
        {"annuity", New<TYKYJCalcItemNJLQ>, "0110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        auto item = c.Make();
        // ASSERT leaves the test at once; the lines below would otherwise call through a null
        // reference.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetSDXM(), c.SDXM);
        // The number comes from the environment's current agent and not from the class, so it is
        // the same in each case.
        EXPECT_EQ(item->GetKJYWRID(), TCalcEnv::Agent);
        EXPECT_TRUE(item->GetLastError());
        EXPECT_EQ(item->GetSRE(), rtl::Currency());
        EXPECT_EQ(item->GetYBTSE(), rtl::Currency());
        EXPECT_EQ(item->GetFTYFS(), 0u);
        EXPECT_FALSE(item->GetNsrItem());
        // One object answers both record interfaces.
        EXPECT_TRUE(rtl::Query<IYKYJCalcBase>(item));
    }
}

TEST_F(CalcRecordsTest, PublishesItsFieldsInTheirOrder) {
    auto item = New<TYKYJCalcItemWage>();
    // The whole sequence is compared, so a field that is added, renamed or moved fails here as
    // well.
    const std::vector<std::string> expected = {"KJYWRID",  "SDYF",
                                               "NSRID",    "SDXM",
                                               "SDZM",     "SRE",
                                               "MSSR",     "JCFY",
                                               "ZXKC",     "QTKC",
                                               "ZXFJKC",   "KCXMHJ",
                                               "YNSSDE",   "SL",
                                               "SSKCS",    "YNSE",
                                               "JMSE",     "YINGKJSE",
                                               "YKJSE",    "YBTSE",
                                               "NJ",       "FY",
                                               "ZYKCDJZE", "DYGZ",
                                               "DYGZJCFY", "YGZXJSDYJCFYECE",
                                               "FTYFS",    "Status",
                                               "LastError"};
    std::vector<std::string> names;
    for (int32_t i = 0; i < item->PropCount(); ++i) names.push_back(item->PropName(i));
    EXPECT_EQ(names, expected);
}

TEST_F(CalcRecordsTest, PropertiesAreReadAndWrittenAsText) {
    auto item = New<TYKYJCalcItemLabor>();
    // Each text is converted to the type of its field: an amount, a string or an unsigned number.
    item->SetPropTextByName("SRE", "1234.5");
    item->SetPropTextByName("SDZM", "0402");
    item->SetPropTextByName("FTYFS", "12");
    item->SetPropTextByName("SDYF", "201905");
    EXPECT_EQ(item->GetSRE(), Money("1234.5"));
    EXPECT_EQ(item->GetSDZM(), "0402");
    EXPECT_EQ(item->GetFTYFS(), 12u);
    EXPECT_EQ(item->GetSDYF(), "201905");
    // An amount reads back with two decimals, so "1234.5" returns as "1234.50".
    EXPECT_EQ(item->GetPropTextByName("SRE"), "1234.50");
    EXPECT_EQ(item->GetPropTextByName("SDXM"), "0400");
}

TEST_F(CalcRecordsTest, WritingAnNsridAttachesTheCompanysPersonOrNone) {
    auto person = Env.AddPerson({.NSRID = "P1", .XM = "张三", .ZZLX = "201", .ZZHM = "110101"});
    auto item = New<TYKYJCalcItemWage>();

    // The person must already be among the company's persons, because the number is looked up
    // there.
    item->SetNSRID("P1");
    EXPECT_EQ(item->GetNsrItem().Get(), person.Get());
    EXPECT_EQ(item->GetNSRID(), "P1");
    EXPECT_EQ(item->GetXM(), "张三");
    EXPECT_EQ(item->GetZZLX(), "201");
    EXPECT_EQ(item->GetZZHM(), "110101");

    // Nobody has this NSRID: the record is left without a person.
    item->SetNSRID("P9");
    EXPECT_FALSE(item->GetNsrItem());
    // The unknown "P9" is not kept: without a person the number reads empty, like the name and the
    // document fields.
    EXPECT_EQ(item->GetNSRID(), "");
    EXPECT_EQ(item->GetXM(), "");
    EXPECT_EQ(item->GetZZLX(), "");
    EXPECT_EQ(item->GetZZHM(), "");

    // Loading by column name goes the same way.
    item->SetPropTextByName("NSRID", "P1");
    EXPECT_EQ(item->GetNsrItem().Get(), person.Get());
}

TEST_F(CalcRecordsTest, AssignFromCopiesTheAmountsAndThePersonButNotTheIncomeItem) {
    auto person = Env.AddPerson({.NSRID = "P1", .XM = "李四"});
    auto source = New<TYKYJCalcItemLabor>();
    source->SetNsrItem(person);
    source->SetSDYF("201905");
    source->SetSDZM("0401");
    source->SetSRE(Money("5000.25"));
    source->SetYBTSE(Money("12.34"));
    source->SetFTYFS(3);
    source->SetKJYWRID(99);

    // The target is of another class than the source, so a copied income item would show: the
    // labour record has "0400", while the wage record must still answer "0100".
    auto target = New<TYKYJCalcItemWage>();
    target->AssignFrom(source.Get());
    EXPECT_EQ(target->GetNsrItem().Get(), person.Get());
    EXPECT_EQ(target->GetSDYF(), "201905");
    EXPECT_EQ(target->GetSDZM(), "0401");
    EXPECT_EQ(target->GetSRE(), Money("5000.25"));
    EXPECT_EQ(target->GetYBTSE(), Money("12.34"));
    EXPECT_EQ(target->GetFTYFS(), 3u);
    EXPECT_EQ(target->GetKJYWRID(), 99);
    EXPECT_EQ(target->GetSDXM(), "0100");

    // A null source is accepted and changes nothing; the amount of the earlier copy stays.
    target->AssignFrom(nullptr);
    EXPECT_EQ(target->GetSRE(), Money("5000.25"));
}

// --- the list

class CalcItemsTest : public CalcRecordsTest {
protected:
    rtl::Ref<IYKYJCalcItems> List() { return rtl::MakeRef<TYKYJCalcItems>(); }

    // A record of the person, or of nobody for an empty NSRID.
    rtl::Ref<IYKYJCalcItem> Record(const TPerson& p) {
        auto item = New<TYKYJCalcItemWage>();
        // The person is attached directly, so no lookup by number takes part.
        if (!p.NSRID.empty()) item->SetNsrItem(Env.AddPerson(p));
        return item;
    }

    // Gives the place in source of each taken record, in the order of taken. Records are compared
    // by address, so a copy with equal fields would not be found and the result would be shorter.
    // Places without a record read as null and would match one another, so the lists compared this
    // way hold records only.
    static std::vector<int32_t> Positions(IYKYJCalcItems& source, IYKYJCalcItems* taken) {
        std::vector<int32_t> positions;
        if (!taken) return positions;
        for (int32_t i = 0; i < taken->GetCount(); ++i) {
            auto item = taken->GetCalcItem(i);
            for (int32_t j = 0; j < source.GetCount(); ++j) {
                if (source.GetCalcItem(j).Get() == item.Get()) positions.push_back(j);
            }
        }
        return positions;
    }
};

TEST_F(CalcItemsTest, HoldsRecordsAndTellsOtherEntriesApart) {
    auto list = List();
    auto first = New<TYKYJCalcItemWage>();
    EXPECT_EQ(list->AddCalcItem(first), 0);
    // An entry that is no calculation record takes a place but gives no record.
    EXPECT_EQ(list->Add(rtl::Query<rtl::IInterface>(rtl::MakeRef<TYKYJCalcFilter>())), 1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetCalcItem(0).Get(), first.Get());
    EXPECT_FALSE(list->GetCalcItem(1));
    // Reading outside the list gives null, both at the count and below zero.
    EXPECT_FALSE(list->GetCalcItem(2));
    EXPECT_FALSE(list->GetCalcItem(-1));
    EXPECT_FALSE(list->GetItem(2));

    auto second = New<TYKYJCalcItemLabor>();
    list->SetCalcItem(1, second);
    EXPECT_EQ(list->GetCalcItem(1).Get(), second.Get());
    // Writing is stricter than reading: with two entries, index 2 throws and the list is not
    // extended.
    EXPECT_THROW(list->SetCalcItem(2, second), rtl::EListError);
    list->Delete(0);
    // Deleting place 0 moves the later record down to it.
    EXPECT_EQ(list->GetCalcItem(0).Get(), second.Get());
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(CalcItemsTest, FilteTakesTheRecordsMatchingEveryTextInListOrder) {
    auto list = List();
    list->AddCalcItem(Record({.NSRID = "P0",
                              .XM = "张三丰",
                              .ZZLX = "201",
                              .ZZHM = "110101199001011234",
                              .GH = "A001"}));
    list->AddCalcItem(
        Record({.NSRID = "P1", .XM = "李四", .ZZLX = "A", .ZZHM = "E1234567", .GH = "A002"}));
    list->AddCalcItem(Record({}));  // no person
    list->AddCalcItem(
        Record({.NSRID = "P3", .XM = "张三", .ZZLX = "a", .ZZHM = "E7654321", .GH = "B001"}));

    struct TTexts {
        // The texts start empty, and an empty text sets no condition, so a case names just the
        // texts it tests.
        std::string XM{}, ZZLX{}, ZZHM{}, GH{};
    };
    struct Case {
        const char* Name;
        TTexts Filter;
        std::vector<int32_t> Taken;
    };
    // Position 2 has no person and is taken only when all texts are empty. "00" occurs in A001,
    // A002 and B001, hence 0, 1 and 3.
    const Case cases[] = {
        {"all empty: every record, also without a person", {}, {0, 1, 2, 3}},
        {"name as a substring", {.XM = "张三"}, {0, 3}},
        {"staff number as a substring", {.GH = "00"}, {0, 1, 3}},
        {"document type ignoring case", {.ZZLX = "A"}, {1, 3}},
        {"document type equal", {.ZZLX = "201"}, {0}},
        {"document type is not a substring", {.ZZLX = "20"}, {}},
        {"document number as a substring", {.ZZHM = "E"}, {1, 3}},
        {"every text must match", {.XM = "张", .ZZLX = "a", .ZZHM = "765", .GH = "B"}, {3}},
        {"nothing matches", {.XM = "王"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto filter = rtl::MakeRef<TYKYJCalcFilter>();
        filter->SetXM(c.Filter.XM);
        filter->SetZZLX(c.Filter.ZZLX);
        filter->SetZZHM(c.Filter.ZZHM);
        filter->SetGH(c.Filter.GH);
        rtl::Ref<IYKYJCalcItems> taken;
        list->Filte(filter.Get(), taken);
        ASSERT_TRUE(taken);
        // The result is a separate list even when every record passes.
        EXPECT_NE(taken.Get(), list.Get());
        EXPECT_EQ(Positions(*list, taken.Get()), c.Taken);
    }
}

TEST_F(CalcItemsTest, FilteWithoutAFilterGivesNothing) {
    auto list = List();
    list->AddCalcItem(Record({.NSRID = "P0", .XM = "张三"}));
    // Starts as the source list, so the null checked below can only come from Filte resetting the
    // reference.
    rtl::Ref<IYKYJCalcItems> taken = list;
    list->Filte(nullptr, taken);
    EXPECT_FALSE(taken);
}

TEST_F(CalcItemsTest, FilterClearEmptiesAllFourTexts) {
    auto filter = rtl::MakeRef<TYKYJCalcFilter>();
    filter->SetXM("张");
    filter->SetZZLX("201");
    filter->SetZZHM("1");
    filter->SetGH("A");
    filter->Clear();
    // The joined text is empty only if each of the four is.
    EXPECT_EQ(filter->GetXM() + filter->GetZZLX() + filter->GetZZHM() + filter->GetGH(), "");
}

TEST_F(CalcItemsTest, PageItemsCutsPagesFromOne) {
    auto list = List();
    // 25 records divide unevenly: pages of 10 hold 10, 10 and 5.
    for (int i = 0; i < 25; ++i) list->AddCalcItem(New<TYKYJCalcItemWage>());
    // The range is half open: from 20 to 25 gives positions 20 to 24.
    const auto range = [](int32_t from, int32_t to) {
        std::vector<int32_t> positions;
        for (int32_t i = from; i < to; ++i) positions.push_back(i);
        return positions;
    };
    enum TAnswer { Page, Itself, Nothing };
    struct Case {
        int32_t Size;
        int32_t No;
        TAnswer Answer;
        std::vector<int32_t> Positions;
    };
    // Page 0 counts as page 1. Size 0, or a size that reaches the count of 25, gives the list
    // itself whatever the page; size 24 is one short, so its page 2 holds just position 24. A page
    // past the last one gives null.
    const Case cases[] = {
        {10, 1, Page, range(0, 10)}, {10, 2, Page, range(10, 20)}, {10, 3, Page, range(20, 25)},
        {10, 4, Nothing, {}},        {10, 0, Page, range(0, 10)},  {1, 25, Page, {24}},
        {1, 26, Nothing, {}},        {0, 1, Itself, {}},           {0, 7, Itself, {}},
        {25, 1, Itself, {}},         {30, 1, Itself, {}},          {24, 2, Page, {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size << ", page " << c.No);
        rtl::Ref<IYKYJCalcItems> page;
        list->PageItems(c.Size, c.No, page);
        switch (c.Answer) {
            case Nothing:
                EXPECT_FALSE(page);
                break;
            case Itself:
                EXPECT_EQ(page.Get(), list.Get());
                break;
            case Page:
                ASSERT_TRUE(page);
                EXPECT_NE(page.Get(), list.Get());
                EXPECT_EQ(Positions(*list, page.Get()), c.Positions);
                break;
        }
    }
}

TEST_F(CalcItemsTest, PagingAnEmptyListGivesTheListItself) {
    auto list = List();
    rtl::Ref<IYKYJCalcItems> page;
    // Size 10 covers a count of 0, so the list comes back and not the null of a page past the end.
    list->PageItems(10, 1, page);
    EXPECT_EQ(page.Get(), list.Get());
}

}  // namespace
}  // namespace withholdcore
