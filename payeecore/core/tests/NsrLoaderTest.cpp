#include "payeecore/core/f_NsrLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "NsrDBTestEnv.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/DateTime.h"
#include "svclib/SilentProgressView.h"

namespace payeecore {
namespace {

using testenv::TNsrDBEnv;
using testenv::TTestNsrHost;

// A silent view that counts how often it was started.
class TCountingView : public svclib::TSilentProgressView {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        ++Starts;
        TSilentProgressView::Start(caption, max, title);
    }
    int32_t Starts = 0;
};

class NsrLoaderTest : public ::testing::Test {
protected:
    // A main row of the current company (and its open change row from `sdyf` unless empty),
    // each written earlier than the one before, so that loads keep the order of the calls.
    void AddPerson(const std::string& id, int32_t zzlx, const std::string& zzhm,
                   const std::string& sdyf = "201901", const std::string& extra = "") {
        const std::string gxsj = "2019-01-" + std::to_string(30 - FAdded++);
        Env.Exec("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, XB, CSNY, GXSJ" +
                 std::string(extra.empty() ? "" : ", GJ, SFJWRY") + ") VALUES (7, '" + id + "', " +
                 std::to_string(zzlx) + ", '" + zzhm + "', '" + id + "', 1, '1980-01-01', '" +
                 gxsj + "'" + extra + ")");
        if (!sdyf.empty()) AddRow(id, sdyf, "999999", 0);
    }
    void AddRow(const std::string& id, const std::string& sdyf, const std::string& bdyf,
                int32_t nsrzt) {
        Env.Exec("INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) VALUES (7, '" +
                 id + "', '" + sdyf + "', '" + bdyf + "', 1, " + std::to_string(nsrzt) + ")");
    }
    std::string Ids(INsrItems& list) {
        std::string ids;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            ids += (i ? "," : "") + list.GetNsrItem(i)->GetNSRID();
        return ids;
    }

    TNsrDBEnv Env;
    TTestNsrHost Host;
    TNsrLoader Loader{Host};
    int32_t FAdded = 0;
};

TEST_F(NsrLoaderTest, InitLoadsTheCompanysPersonsWithTheirRowsAndTheMonthList) {
    AddPerson("T10", 10, "Z10");
    AddPerson("R1", 201, "11010519491231002X");
    AddPerson("G50", 50, "HZSB0000000000");
    AddPerson("LEFT", 208, "E1", "");
    AddRow("LEFT", "201801", "201812", 0);
    AddPerson("W1", 208, "E2", "201902", ", '840', 1");
    Env.Exec(
        "INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW, CSD) VALUES (7, 'W1', '外', '纽约'), "
        "(7, 'R1', '不读', '不读')");
    Env.Exec("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM) VALUES (8, 'O1', 201, 'X')");
    // Rows of persons that are not loaded are skipped.
    AddRow("NOBODY", "201901", "999999", 0);

    ASSERT_EQ(Loader.DoInitNsrItems(nullptr), 0);
    EXPECT_EQ(Ids(*Host.All), "T10,R1,LEFT,W1");
    EXPECT_EQ(Ids(*Host.Current), "T10,R1,W1");
    EXPECT_EQ(Host.CounterWrites, 1);
    EXPECT_EQ(Host.CurrentCount, 3);

    auto abroad = Host.All->GetNsrItem(Host.All->IndexOfNsrID("W1"));
    EXPECT_TRUE(abroad->GetSFJWRY());
    EXPECT_EQ(abroad->GetXMZW() + abroad->GetCSD(), "外纽约");
    auto domestic = Host.All->GetNsrItem(Host.All->IndexOfNsrID("R1"));
    EXPECT_EQ(domestic->GetXMZW() + domestic->GetCSD(), "");
    EXPECT_EQ(domestic->GetCSNY(), rtl::EncodeDate(1980, 1, 1));
    EXPECT_EQ(domestic->GetSDYF() + "-" + domestic->GetBDYF(), "201901-999999");
}

TEST_F(NsrLoaderTest, AResidentWithoutSexOrBirthDateTakesThemFromTheNumber) {
    Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XB, CSNY) VALUES "
        "(7, 'A', 201, '11010519491231002X', -1, ''), (7, 'B', 208, 'E1', -1, '')");
    ASSERT_EQ(Loader.DoInitNsrItems(nullptr), 0);
    auto a = Host.All->GetNsrItem(Host.All->IndexOfNsrID("A"));
    EXPECT_EQ(a->GetCSNY(), rtl::EncodeDate(1949, 12, 31));
    EXPECT_EQ(a->GetXB(), 2);
    auto b = Host.All->GetNsrItem(Host.All->IndexOfNsrID("B"));
    EXPECT_EQ(b->GetCSNY(), rtl::MinDateTime);
    EXPECT_EQ(b->GetXB(), -1);
}

TEST_F(NsrLoaderTest, TheCallersViewIsShownFromAThousandPersonsOfTheFirstPass) {
    for (int32_t count : {999, 1000}) {
        Env.Exec("DELETE FROM NSRJCXXZB");
        Env.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(count) +
                 ") INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XB, CSNY) "
                 "SELECT 7, 'N' || i, 10, 'Z' || i, 1, '1980-01-01' FROM n");
        auto view = rtl::MakeRef<TCountingView>();
        ASSERT_EQ(Loader.DoInitNsrItems(view), 0);
        EXPECT_EQ(Host.All->GetCount(), count);
        EXPECT_EQ(view->Starts > 0, count >= 1000) << count;
    }
}

TEST_F(NsrLoaderTest, ChangeRowsAreReadAgainNotAppended) {
    AddPerson("A", 208, "E1", "201901");
    AddRow("A", "201905", "999999", 1);
    Env.Exec("UPDATE NSRJCXXBDB SET BDYF = '201904' WHERE SDYF = '201901'");
    ASSERT_EQ(Loader.DoInitNsrItems(nullptr), 0);
    auto person = Host.All->GetNsrItem(0);
    for (int32_t pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(Loader.DoInitNsrBDInfo(*Host.All, TNsrDBEnv::Agent, nullptr), 0);
        EXPECT_EQ(person->GetNsrBDItems()->GetCount(), 2) << pass;
        ASSERT_EQ(Loader.DoInitNsrBDInfo(person.Get()), 0);
        EXPECT_EQ(person->GetNsrBDItems()->GetCount(), 2) << pass;
    }
    EXPECT_EQ(Loader.DoInitNsrBDInfo(nullptr), -1);
    EXPECT_TRUE(Env.Logged("TTaxNsrManager.DoInitNsrBDInfo 参数错误"));
}

TEST_F(NsrLoaderTest, TheMonthListComparesTheMonthWithTheRowOfTheCurrentMonth) {
    AddPerson("A", 208, "E1", "201901");
    AddRow("A", "201905", "999999", 1);
    Env.Exec("UPDATE NSRJCXXBDB SET BDYF = '201904' WHERE NSRID = 'A' AND SDYF = '201901'");
    AddPerson("B", 208, "E2", "201904");
    AddPerson("C", 208, "E3", "201906");
    ASSERT_EQ(Loader.DoInitNsrItems(nullptr), 0);
    struct Case {
        const char* Current;  // the system's income month
        const char* Month;    // the month listed
        const char* Ids;
        const char* RowOfA;  // SDYF-BDYF:NSRZT of A's month fields
    };
    const Case cases[] = {
        {"201903", "201812", "", "201901-201904:0"},
        {"201903", "201903", "A", "201901-201904:0"},
        // A's row of March ends before May; B and C have none in March.
        {"201903", "201905", "", "201901-201904:0"},
        {"201905", "201905", "A,B", "201905-999999:1"},
        {"201907", "201907", "A,B,C", "201905-999999:1"},
    };
    auto a = Host.All->GetNsrItem(Host.All->IndexOfNsrID("A"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Current) + " listing " + c.Month);
        testenv::TNsrTestEnv::SetSDYF(c.Current);
        ASSERT_EQ(Loader.ChangeSDYF(c.Month), 0);
        EXPECT_EQ(Ids(*Host.Current), c.Ids);
        EXPECT_EQ(a->GetSDYF() + "-" + a->GetBDYF() + ":" + std::to_string(a->GetNSRZT()),
                  c.RowOfA);
        EXPECT_EQ(Host.CurrentCount, Host.Current->GetCount());
    }
    // The month list finds its persons by every key, with hashing on again.
    EXPECT_TRUE(Host.Current->GetHashEnabled());
    EXPECT_EQ(Host.Current->IndexOfNsrID("C"), 2);
    EXPECT_EQ(Host.Current->IndexOfZZLXZZHM("208", "e2"), 1);
    EXPECT_EQ(Host.Current->IndexOfNsrID("Z"), -1);
}

TEST_F(NsrLoaderTest, APersonByIdentifierComesFromMemoryOrTheDatabase) {
    AddPerson("A", 208, "E1");
    ASSERT_EQ(Loader.DoInitNsrItems(nullptr), 0);
    EXPECT_EQ(Loader.GetNsrItemByNsrid("A").Get(), Host.All->GetNsrItem(0).Get());

    // Stored afterwards, another company's person too: loaded with its rows, in no list.
    Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM) VALUES "
        "(8, 'B', 208, 'E2', '乙')");
    AddRow("B", "201902", "999999", 0);
    auto b = Loader.GetNsrItemByNsrid("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetXM(), "乙");
    EXPECT_EQ(b->GetNsrBDItems()->GetCount(), 1);
    EXPECT_EQ(Host.All->IndexOfNsrID("B"), -1);

    EXPECT_FALSE(Loader.GetNsrItemByNsrid("NONE"));
    EXPECT_TRUE(Env.Logged("TTaxNsrManager.GetNsrItemByNsrid异常，一个ID查询到了0个或多个人员。"));
}

TEST_F(NsrLoaderTest, AFailingSelectEndsTheLoad) {
    AddPerson("A", 10, "Z1");
    Env.Exec("DROP TABLE NSRJCXXBDB");
    EXPECT_EQ(Loader.DoInitNsrItems(nullptr), -1);
    EXPECT_EQ(Ids(*Host.All), "A");
    EXPECT_EQ(Host.CounterWrites, 0);
}

}  // namespace
}  // namespace payeecore
