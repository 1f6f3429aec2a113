#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "payeecore/core/f_NsrBDImpl.h"

namespace payeecore {
namespace {

using testenv::TNsrTestEnv;

// A row as the tests write it: range, state and the shareholder flag (the other flags keep
// their defaults).
struct TRow {
    std::string SDYF, BDYF;
    int32_t NSRZT = 0;
    bool SFGD = false;

    bool operator==(const TRow&) const = default;
};

void PrintTo(const TRow& row, std::ostream* os) {
    *os << row.SDYF << ".." << row.BDYF << " (" << row.NSRZT << (row.SFGD ? ", SFGD" : "") << ")";
}

class NsrBDItemsTest : public ::testing::Test {
protected:
    rtl::Ref<INsrBDItem> NewRow(const TRow& row) {
        auto item = FRows->NewNsrBDItem();
        item->SetSDYF(row.SDYF);
        item->SetBDYF(row.BDYF);
        item->SetNSRZT(row.NSRZT);
        item->SetSFGD(row.SFGD);
        return item;
    }
    void Fill(const std::vector<TRow>& rows) {
        for (const TRow& row : rows) FRows->AddNsrBDItem(NewRow(row));
    }
    std::vector<TRow> Rows() {
        std::vector<TRow> rows;
        for (int32_t i = 0; i < FRows->GetCount(); ++i) {
            auto item = FRows->GetNsrBDItem(i);
            rows.push_back({item->GetSDYF(), item->GetBDYF(), item->GetNSRZT(), item->GetSFGD()});
        }
        return rows;
    }

    TNsrTestEnv FEnv;
    rtl::Ref<INsrBDItems> FRows = rtl::MakeRef<TNsrBDItems>();
};

TEST_F(NsrBDItemsTest, RefreshMergesTheRowOfTheCurrentMonthIntoTheChain) {
    struct Case {
        const char* What;
        std::vector<TRow> Before;
        const char* Month;
        TRow Flags;  // only NSRZT and SFGD count
        std::vector<TRow> After;
    };
    const Case cases[] = {
        {"first row", {}, "201903", {"", "", 0}, {{"201903", "999999", 0}}},
        {"leaves inside an open range",
         {{"201901", "999999", 0}},
         "201903",
         {"", "", 1},
         {{"201901", "201902", 0}, {"201903", "999999", 1}}},
        {"leaves inside a closed range followed by another",
         {{"201901", "201904", 0}, {"201905", "999999", 0, true}},
         "201903",
         {"", "", 1},
         {{"201901", "201902", 0},
          {"201903", "201903", 1},
          {"201904", "201904", 0},
          {"201905", "999999", 0, true}}},
        {"same flags change nothing",
         {{"201901", "999999", 0}},
         "201903",
         {"", "", 0},
         {{"201901", "999999", 0}}},
        {"a single month takes the flags",
         {{"201901", "201902", 0}, {"201903", "201903", 0, true}, {"201904", "999999", 0}},
         "201903",
         {"", "", 1},
         {{"201901", "201902", 0}, {"201903", "201903", 1}, {"201904", "999999", 0}}},
        {"before the first row",
         {{"201901", "999999", 0, true}},
         "201812",
         {"", "", 0},
         {{"201812", "201812", 0}, {"201901", "999999", 0, true}}},
        {"first month of an open range",
         {{"201901", "201902", 1}, {"201903", "999999", 0}},
         "201903",
         {"", "", 0, true},
         {{"201901", "201902", 1}, {"201903", "999999", 0, true}}},
        {"first month of a closed range",
         {{"201903", "201906", 0}, {"201907", "999999", 1}},
         "201903",
         {"", "", 0, true},
         {{"201903", "201903", 0, true}, {"201904", "201906", 0}, {"201907", "999999", 1}}},
        {"last month of a closed range",
         {{"201901", "201903", 0}, {"201904", "999999", 1}},
         "201903",
         {"", "", 1},
         {{"201901", "201902", 0}, {"201903", "999999", 1}}},
        {"two months, the first",
         {{"201903", "201904", 0}, {"201905", "999999", 1}},
         "201903",
         {"", "", 0, true},
         {{"201903", "201903", 0, true}, {"201904", "201904", 0}, {"201905", "999999", 1}}},
        {"two months, the last",
         {{"201902", "201903", 0}, {"201904", "999999", 0, true}},
         "201903",
         {"", "", 1},
         {{"201902", "201902", 0}, {"201903", "201903", 1}, {"201904", "999999", 0, true}}},
        {"across a year end",
         {{"201801", "999999", 0}},
         "201901",
         {"", "", 1},
         {{"201801", "201812", 0}, {"201901", "999999", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        FRows->Clear();
        Fill(c.Before);
        TNsrTestEnv::SetSDYF(c.Month);
        auto row = FRows->NewNsrBDItem();
        row->SetNSRZT(c.Flags.NSRZT);
        row->SetSFGD(c.Flags.SFGD);
        EXPECT_EQ(FRows->RefreshNsrBDItems(row), 0);
        EXPECT_EQ(Rows(), c.After);
        EXPECT_EQ(row->GetSDYF(), c.Month);
    }
}

TEST_F(NsrBDItemsTest, TheRowOfTheMonthIsTheGivenObjectOnlyOnce) {
    Fill({{"201901", "201905", 0}});
    auto row = FRows->NewNsrBDItem();
    row->SetNSRZT(1);
    ASSERT_EQ(FRows->RefreshNsrBDItems(row), 0);
    ASSERT_EQ(FRows->GetCount(), 3);
    EXPECT_EQ(FRows->IndexOfNsrBDItem(row.Get()), 1);
    EXPECT_NE(FRows->GetNsrBDItem(2)->GetObject(), row->GetObject());
    EXPECT_EQ(FRows->GetNsrBDItemBySDYF("201903")->GetObject(), row->GetObject());
}

TEST_F(NsrBDItemsTest, RefreshPutsLoadedRowsInCanonicalForm) {
    // As a loader may append them: out of order, a repeated start, neighbours with equal flags.
    Fill({{"201905", "201906", 0},
          {"201901", "201901", 0},
          {"201901", "201903", 1},
          {"201902", "201904", 0},
          {"201907", "201912", 0}});
    auto row = FRows->NewNsrBDItem();
    row->SetNSRZT(0);
    TNsrTestEnv::SetSDYF("202001");
    ASSERT_EQ(FRows->RefreshNsrBDItems(row), 0);
    EXPECT_EQ(Rows(), (std::vector<TRow>{{"201901", "999999", 0}}));
}

TEST_F(NsrBDItemsTest, OnlyAChainOfSeveralRowsGetsItsEndsRewritten) {
    // A closed row before the month: the row of the month joins it, and the two merge.
    Fill({{"201901", "201902", 0}});
    ASSERT_EQ(FRows->RefreshNsrBDItems(FRows->NewNsrBDItem()), 0);
    EXPECT_EQ(Rows(), (std::vector<TRow>{{"201901", "999999", 0}}));

    // A closed row covering the month with the same flags stays alone and keeps its end.
    FRows->Clear();
    Fill({{"201903", "201905", 0}});
    ASSERT_EQ(FRows->RefreshNsrBDItems(FRows->NewNsrBDItem()), 0);
    EXPECT_EQ(Rows(), (std::vector<TRow>{{"201903", "201905", 0}}));
}

TEST_F(NsrBDItemsTest, MonthAmount) {
    struct Case {
        const char* SDYF;
        const char* BDYF;
        int32_t Expected;
    };
    const Case cases[] = {
        {"201911", "202002", 4},     {"202002", "201911", 1}, {"201903", "201903", 1},
        {"201901", "999999", 95859}, {"2019", "2019", 1},     {"20a901", "20b901", 1},
    };
    for (const Case& c : cases) {
        auto row = NewRow({c.SDYF, c.BDYF});
        EXPECT_EQ(row->GetMonthAmount(), c.Expected) << c.SDYF << ".." << c.BDYF;
    }
    EXPECT_TRUE(FEnv.LoggedError("[TNsrBDItem.GetMonthAmount]"));
}

TEST_F(NsrBDItemsTest, FindingTheRowOfAMonth) {
    Fill({{"201901", "201904", 0}, {"201905", "999999", 1}});
    struct Case {
        const char* Month;
        int32_t Expected;
    };
    const Case cases[] = {
        {"201905", 1}, {"201901", 0}, {"201904", 0}, {"203012", 1}, {"201812", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FRows->IndexOfSDYF(c.Month), c.Expected) << c.Month;
        auto row = FRows->GetNsrBDItemBySDYF(c.Month);
        EXPECT_EQ(bool(row), c.Expected >= 0) << c.Month;
    }
}

TEST_F(NsrBDItemsTest, NewRowsAndCopies) {
    auto row = FRows->NewNsrBDItem();
    EXPECT_EQ(row->GetSDYF(), TNsrTestEnv::Month);
    EXPECT_EQ(row->GetBDYF(), "999999");
    EXPECT_TRUE(row->GetSFGY());
    EXPECT_FALSE(row->GetSFGD());
    EXPECT_FALSE(row->GetSFCJLSGL());
    EXPECT_EQ(row->GetNSRZT(), 0);
    EXPECT_EQ(FRows->GetCount(), 0);
    const std::vector<std::string> names = {"NSRZT", "SFGY", "SFGD", "SFCJLSGL", "SDYF", "BDYF"};
    ASSERT_EQ(row->PropCount(), int32_t(names.size()));
    for (int32_t i = 0; i < row->PropCount(); ++i) EXPECT_EQ(row->PropName(i), names[i]);

    Fill({{"201901", "201902", 0}, {"201903", "999999", 1, true}});
    rtl::Ref<INsrBDItems> copy = rtl::MakeRef<TNsrBDItems>();
    copy->AddNsrBDItem(NewRow({"209901", "999999"}));
    copy->AssignNsrBDItems(FRows.Get());
    ASSERT_EQ(copy->GetCount(), 2);
    copy->GetNsrBDItem(1)->SetNSRZT(0);
    EXPECT_EQ(FRows->GetNsrBDItem(1)->GetNSRZT(), 1);
    EXPECT_TRUE(copy->GetNsrBDItem(1)->GetSFGD());
    EXPECT_EQ(copy->GetNsrBDItem(0)->GetSDYF(), "201901");
}

TEST_F(NsrBDItemsTest, RemovingByIdentity) {
    Fill({{"201901", "201902", 0}, {"201903", "999999", 1}});
    auto lookalike = NewRow({"201901", "201902", 0});
    EXPECT_EQ(FRows->IndexOfNsrBDItem(lookalike.Get()), -1);
    EXPECT_EQ(FRows->RemoveNsrBDItem(lookalike.Get()), -1);
    auto second = FRows->GetNsrBDItem(1);
    EXPECT_EQ(FRows->RemoveNsrBDItem(second.Get()), 1);
    EXPECT_EQ(FRows->GetCount(), 1);
    EXPECT_THROW(FRows->GetNsrBDItem(1), rtl::EListError);
}

}  // namespace
}  // namespace payeecore
