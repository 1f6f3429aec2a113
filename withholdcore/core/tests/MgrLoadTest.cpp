/*
 * Loads stored rows through a manager and compares which ones arrive under different conditions.
 * The fixture's constructor fills the database with rows whose amounts differ, so a result can be
 * written as a list of amounts. LoadObjects turns a condition into a statement and links the rows
 * read to their persons, while QueryObjects filters a list already in memory. Further tests cover
 * rejected rows, failing queries, looking up one stored row and clearing the manager's lists. The
 * tests depend on the order of set-up: environment, manager, then stored rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MgrRowsTestEnv.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"

namespace withholdcore {
namespace {

using testenv::TRowsEnv;
using testenv::TSavingItemManager;
using TCondition = IUlv_YKYJ_TaxQueryCondition;

// A manager of the labour table (codes "0400" and "0401") over the fixture database with the
// persons P1 (resident), P2 (from abroad) and P3 (abnormal since 201902), agent 7, income month
// 201903. Each stored row's SRE tells it apart.
class MgrLoadTest : public ::testing::Test {
protected:
    MgrLoadTest() {
        // The keys of the two group pseudo-persons come from the code dictionary, so the rows
        // below are stored under the ids the manager itself looks for.
        auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
        NCXYS = dict->GetNCXYSPersonKey();
        XX = dict->GetXXPersonKey();
        Env.Store("P1", "201903", 100);
        Env.Store("P2", "201903", 200, 0, "0401");
        Env.Store("P3", "201903", 300);
        Env.Store(NCXYS, "201903", 400);
        Env.Store(XX, "201903", 500);
        // This row and the next two must stay out of a default load: 600 belongs to another month,
        // 700 to another item and 800 to agent 8. The row 900 belongs in it, as a second row of P1
        // that starts on the 16th.
        Env.Store("P1", "201902", 600);
        Env.Store("P1", "201903", 700, 0, "0500");
        Env.Store("P1", "201903", 800, 0, "0400", 8);
        Env.Store("P1", "201903", 900, 0, "0400", 7, "16");
    }

    // Calls go through the interface where possible. DoGetLoadSQL and Fields are reached on the
    // concrete manager instead.
    IUlv_YKYJ_TaxItemManagerLWBC& Intf() { return *Manager; }
    int32_t Code() { return Manager->GetLastError()->GetErrorCode(); }
    std::string Message() { return Manager->GetLastError()->GetErrorMsg(); }

    // The SRE (whole units) of each row of a list, in order.
    static std::vector<int64_t> Ids(IUlv_YKYJ_TaxItems& rows) {
        std::vector<int64_t> ids;
        for (int32_t i = 0; i < rows.GetCount(); ++i) {
            // Raw amounts count ten-thousandths: 100 is held as 1000000, and the division gives
            // 100 again.
            ids.push_back(rows.GetTaxItem(i)->GetSRE().Raw() / 10000);
        }
        return ids;
    }
    // The rows a new condition, changed by `change`, loads.
    std::vector<int64_t> Loaded(const std::function<void(TCondition&)>& change) {
        auto condition = Intf().NewQueryCondition();
        change(*condition);
        // The reference starts out empty, so LoadObjects has to create the list itself.
        rtl::Ref<IUlv_YKYJ_TaxItems> rows;
        // A fatal assertion cannot be used in a function that returns a value. A failed load is
        // therefore recorded here and the helper still returns what it has.
        EXPECT_EQ(Intf().LoadObjects(rows, true, false, condition.Get(), nullptr, nullptr), 0)
            << Message();
        return rows ? Ids(*rows) : std::vector<int64_t>{};
    }
    static rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid) {
        auto all = payeecore::TaxNsrManager()->GetAllNsrItems();
        // This is the person object from the shared list, not a copy. A test that changes it
        // changes what the rows linked to that person see.
        return all->GetNsrItem(all->IndexOfNsrID(nsrid));
    }

    // Members are built in the order they are declared and destroyed in reverse, so Env also
    // outlives the manager.
    TRowsEnv Env;
    // After the environment: the manager asks for the income month when it is made.
    rtl::Ref<TSavingItemManager> Manager = rtl::MakeRef<TSavingItemManager>();
    std::string NCXYS, XX;
};

TEST_F(MgrLoadTest, EachConditionSelectsItsRows) {
    struct TCase {
        const char* What;
        std::function<void(TCondition&)> Change;
        std::vector<int64_t> Rows;
    };
    // Expected twice: for an unchanged condition, and for a lower income limit of 1000. That limit
    // lies above all these rows, yet the load returns them, because amounts are tested by the
    // in-memory query and not by the statement.
    const std::vector<int64_t> month = {100, 200, 300, 400, 500, 900};
    const std::vector<TCase> cases = {
        {"the month's rows of the manager's codes", [](TCondition&) {}, month},
        {"one person", [](TCondition& c) { c.SetNSRID("P1"); }, {100, 900}},
        {"a range of months",
         [](TCondition& c) {
             // Only the lower end moves, the upper end stays at the default 201903. The range now
             // takes in 600 as well, which stands before 900 because rows come in the order they
             // were stored.
             c.SetNSRID("P1");
             c.SetSDYF_Q("201902");
         },
         {100, 600, 900}},
        {"an income item of another manager", [](TCondition& c) { c.SetSDXM("0500"); }, {}},
        {"one of the manager's codes", [](TCondition& c) { c.SetSDXM("0401"); }, {200}},
        {"a name, precise",
         [](TCondition& c) {
             // A precise query compares the whole name. Both rows of the month that belong to P1
             // match.
             c.SetXM("人员P1");
             c.SetPreciseQuery(true);
         },
         {100, 900}},
        {"part of a name", [](TCondition& c) { c.SetXM("员P"); }, {100, 200, 300, 900}},
        {"part of the listed-company group's name", [](TCondition& c) { c.SetXM("股东"); }, {500}},
        {"part of the rural credit cooperatives' name",
         [](TCondition& c) { c.SetXM("信用"); },
         {400}},
        {"the special certificate type", [](TCondition& c) { c.SetZZLX("50"); }, {400, 500}},
        {"a certificate type", [](TCondition& c) { c.SetZZLX("208"); }, {200}},
        {"the rural credit cooperatives' number",
         [](TCondition& c) {
             // A group has a placeholder number, by which its row can be found like that of a
             // person.
             c.SetZZHM("NCXYS0000000000");
             c.SetPreciseQuery(true);
         },
         {400}},
        {"part of a certificate number", [](TCondition& c) { c.SetZZHM("0000002"); }, {200}},
        {"persons from abroad", [](TCondition& c) { c.SetOption5(1); }, {200}},
        {"domestic persons and the groups",
         [](TCondition& c) { c.SetOption5(0); },
         {100, 300, 400, 500, 900}},
        {"a country", [](TCondition& c) { c.SetGJ("156"); }, {100, 200, 300, 900}},
        {"a staff number nobody has", [](TCondition& c) { c.SetGH("G"); }, {}},
        {"a first day", [](TCondition& c) { c.SetQSRQ(rtl::EncodeDate(2019, 3, 16)); }, {900}},
        {"a last day",
         [](TCondition& c) { c.SetZZRQ(rtl::EncodeDate(2019, 3, 1)); },
         {100, 200, 300, 400, 500}},
        {"the income range is not part of the statement",
         [](TCondition& c) { c.SetSRE_Q(rtl::Currency::FromInt(1000)); }, month},
        {"a value with a quote stays a value",
         [](TCondition& c) { c.SetNSRID("P1' OR '1'='1"); },
         {}},
    };
    for (const TCase& c : cases) {
        // Adds the description of the case to a failure message, since the line number is the same
        // for all cases.
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Loaded(c.Change), c.Rows);
    }
}

TEST_F(MgrLoadTest, TheStatementJoinsThePersonsOnlyForPersonColumns) {
    auto condition = Intf().NewQueryCondition();
    // One chosen code gives a simple comparison on SDXM, which keeps the expected statement short.
    condition->SetSDXM("0400");
    TYKYJSQL statement;
    ASSERT_EQ(Manager->DoGetLoadSQL(statement, "", condition.Get()), 0);
    // The text is compared exactly, double blanks included. Person columns are not asked for, so
    // there is no join.
    EXPECT_EQ(statement.SQL,
              "SELECT t.* FROM Ulv_YKYJ_FGZXJB t  WHERE t.KJYWRID=?  AND t.SDYF>=?  AND "
              "t.SDYF<=?  AND SDXM = ? order by t.rowid asc");
    // The size is checked fatally because the lines below index the vector. The parameters must
    // stand in the order of the question marks: agent, first month, last month, item.
    ASSERT_EQ(statement.Params.size(), 4u);
    EXPECT_EQ(statement.Params[0].Int(), 7);
    EXPECT_EQ(statement.Params[1].Text(), "201903");
    EXPECT_EQ(statement.Params[2].Text(), "201903");
    EXPECT_EQ(statement.Params[3].Text(), "0400");

    condition->SetGJ("156");
    // The same statement object is filled again, so the call has to replace the earlier text and
    // not add to it.
    ASSERT_EQ(Manager->DoGetLoadSQL(statement, "", condition.Get()), 0);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the text and leaves the conditions after it open.
    EXPECT_EQ(statement.SQL.rfind("SELECT t.* FROM Ulv_YKYJ_FGZXJB t LEFT JOIN NSRJCXXZB n ON "
                                  "t.KJYWRID=n.KJYWRID and t.NSRID=n.NSRID WHERE t.KJYWRID=? ",
                                  0),
              0u)
        << statement.SQL;
}

TEST_F(MgrLoadTest, LoadedRowsCarryTheirColumnsAndPersons) {
    rtl::Ref<IUlv_YKYJ_TaxItems> rows;
    ASSERT_EQ(Intf().LoadObjects(rows, true, false, nullptr, nullptr, nullptr), 0) << Message();
    ASSERT_EQ(Ids(*rows), (std::vector<int64_t>{100, 200, 300, 400, 500, 900}));
    auto first = rows->GetTaxItem(0);
    EXPECT_EQ(first->GetNSRID(), "P1");
    // Equal addresses show that the row is linked to the shared person object and holds no copy of
    // it.
    EXPECT_EQ(first->GetNsrItem().Get(), Person("P1").Get());
    EXPECT_EQ(first->GetSDXM(), "0400");
    EXPECT_EQ(rows->GetTaxItem(1)->GetSDXM(), "0401");
    // Index 5 is the row 900, the one stored with day 16.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", rows->GetTaxItem(5)->GetQSRQ()), "2019-03-16");
    // A group's row finds its pseudo-person when it is asked for.
    EXPECT_EQ(rows->GetTaxItem(3)->GetXM(), "农村信用社");
    // Every column but NSRID reached the manager's field step.
    EXPECT_NE(std::find(Manager->Fields.begin(), Manager->Fields.end(), "SRE"),
              Manager->Fields.end());
    EXPECT_EQ(std::find(Manager->Fields.begin(), Manager->Fields.end(), "NSRID"),
              Manager->Fields.end());

    // Without the clear flag the rows are appended.
    auto condition = Intf().NewQueryCondition();
    condition->SetNSRID("P2");
    ASSERT_EQ(Intf().LoadObjects(rows, false, false, condition.Get(), nullptr, nullptr), 0);
    // P2's row is now in the list twice: appending does not look for rows that are already there.
    EXPECT_EQ(Ids(*rows), (std::vector<int64_t>{100, 200, 300, 400, 500, 900, 200}));
    ASSERT_EQ(Intf().LoadObjects(rows, true, false, condition.Get(), nullptr, nullptr), 0);
    // With the clear flag the same list is emptied first, so only the new result remains.
    EXPECT_EQ(Ids(*rows), std::vector<int64_t>{200});
}

TEST_F(MgrLoadTest, RefreshedPersonsRejectRowsWhosePersonDoesNotMatch) {
    // No person has this id. The row lies in the queried month, so it is read and has to be dealt
    // with.
    Env.Store("NOBODY", "201903", 1000);
    rtl::Ref<IUlv_YKYJ_TaxItems> rows;
    auto rejected = Intf().NewTaxItems();
    ASSERT_EQ(Intf().LoadObjects(rows, true, true, nullptr, nullptr, rejected.Get()), 0)
        << Message();
    EXPECT_EQ(Ids(*rows), (std::vector<int64_t>{100, 200, 900}));
    // Rejected are the abnormal person P3 with 300, both groups with 400 and 500, and the unknown
    // person with 1000. The load still returns 0, so a caller learns of them only from this list.
    EXPECT_EQ(Ids(*rejected), (std::vector<int64_t>{300, 400, 500, 1000}));
    // The abnormal person's row says why on XM, the unknown person's on ZZHM.
    EXPECT_NE(rejected->GetTaxItem(0)->GetErrorMsg().find("\"PropName\":\"XM\""), std::string::npos)
        << rejected->GetTaxItem(0)->GetErrorMsg();
    EXPECT_NE(rejected->GetTaxItem(3)->GetErrorMsg().find("\"PropName\":\"ZZHM\""),
              std::string::npos)
        << rejected->GetTaxItem(3)->GetErrorMsg();
    // Each keeps its stored person id, by which it can be deleted.
    EXPECT_EQ(rejected->GetTaxItem(3)->GetNSRID(), "NOBODY");

    // Without a list for them the rejected rows are only left out.
    ASSERT_EQ(Intf().LoadObjects(rows, true, true, nullptr, nullptr, nullptr), 0) << Message();
    EXPECT_EQ(Ids(*rows), (std::vector<int64_t>{100, 200, 900}));
}

TEST_F(MgrLoadTest, RowsOfAnotherItemAreSkippedAndAFailedQueryIsReported) {
    auto condition = Intf().NewQueryCondition();
    condition->SetSDXM("0500");
    rtl::Ref<IUlv_YKYJ_TaxItems> rows;
    // The row of "0500" is read but the manager makes no row of that item.
    ASSERT_EQ(Intf().LoadObjects(rows, true, false, condition.Get(), nullptr, nullptr), 0);
    EXPECT_EQ(rows->GetCount(), 0);

    // Without its table the query really fails in the database. Nothing can be loaded afterwards,
    // so this comes last.
    Env.Env.Exec("DROP TABLE Ulv_YKYJ_FGZXJB");
    EXPECT_EQ(Intf().LoadObjects(rows, true, false, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Code(), 2002007);
    EXPECT_EQ(Message(), "查询数据库信息失败！");
}

TEST_F(MgrLoadTest, LoadExistDataCopiesTheStoredRow) {
    rtl::Ref<IUlv_YKYJ_TaxItem> row;
    ASSERT_EQ(Intf().NewTaxItem(row, "0400"), 0);
    // Person, month and item pick the stored row. The new row already has the month and item, so
    // only the person is missing.
    row->SetNSRID("P1");
    bool found = false;
    ASSERT_EQ(Intf().LoadExistData(row.Get(), found), 0) << Message();
    EXPECT_TRUE(found);
    // P1 has two rows of this item in the month, 100 and 900. The amount shows that the first one
    // was copied.
    EXPECT_EQ(row->GetSRE(), rtl::Currency::FromInt(100));
    EXPECT_EQ(row->GetNsrItem().Get(), Person("P1").Get());

    rtl::Ref<IUlv_YKYJ_TaxItem> none;
    ASSERT_EQ(Intf().NewTaxItem(none, "0400"), 0);
    none->SetNSRID("P2");
    // P2's stored row has item "0401", so none exists for "0400". That is no error: the call
    // returns 0 and must overwrite the true left in found by the first lookup.
    ASSERT_EQ(Intf().LoadExistData(none.Get(), found), 0) << Message();
    EXPECT_FALSE(found);

    Env.Env.Exec("DROP TABLE Ulv_YKYJ_FGZXJB");
    // The row still belongs to P1, whose name and certificate number go into the error message
    // along with the name of the item.
    EXPECT_EQ(Intf().LoadExistData(row.Get(), found), -1);
    EXPECT_FALSE(found);
    EXPECT_EQ(Code(), 2002035);
    EXPECT_EQ(Message(),
              "查询纳税人[人员P1]证照号码[110101198501010011]的[劳务报酬所得]相关信息出错。");
}

TEST_F(MgrLoadTest, TheInMemoryQueryTestsEveryRowOfTheSource) {
    // The persons' rows of the month; P1 turns 60 today, P2 turned 61 today and is no employee.
    rtl::Ref<IUlv_YKYJ_TaxItems> source;
    auto persons = Intf().NewQueryCondition();
    // Asking for a country leaves out the two groups, so the source holds rows of real persons
    // only.
    persons->SetGJ("156");
    ASSERT_EQ(Intf().LoadObjects(source, true, false, persons.Get(), nullptr, nullptr), 0);
    ASSERT_EQ(Ids(*source), (std::vector<int64_t>{100, 200, 300, 900}));
    // 60 times 12 months back from today makes P1 exactly 60, the upper limit of the age case, and
    // P2 falls just outside it. Dates relative to today keep the ages right whenever the test
    // runs.
    Person("P1")->SetCSNY(rtl::IncMonth(rtl::Date(), -60 * 12));
    Person("P2")->SetCSNY(rtl::IncMonth(rtl::Date(), -61 * 12));
    // The source was loaded before these changes. Its rows still see them because they point at
    // the same person objects.
    Person("P2")->SetSFGY(false);
    Person("P1")->SetSFGY(true);
    Person("P3")->SetSFGY(true);

    struct TCase {
        const char* What;
        std::function<void(TCondition&)> Change;
        std::vector<int64_t> Rows;
    };
    const std::vector<int64_t> all = {100, 200, 300, 900};
    const std::vector<TCase> cases = {
        {"no condition", [](TCondition&) {}, all},
        {"one person", [](TCondition& c) { c.SetNSRID("P1"); }, {100, 900}},
        {"part of a name, letters without case", [](TCondition& c) { c.SetXM("员p"); }, all},
        {"a name, precise without case",
         [](TCondition& c) {
             // The precise comparison also ignores case, so "p1" finds P1.
             c.SetXM("人员p1");
             c.SetPreciseQuery(true);
         },
         {100, 900}},
        {"part of a name, precise",
         [](TCondition& c) {
             // "P1" is only a part of the name "人员P1", and a precise query wants the whole name,
             // so nothing is found.
             c.SetXM("P1");
             c.SetPreciseQuery(true);
         },
         {}},
        {"a certificate type", [](TCondition& c) { c.SetZZLX("208"); }, {200}},
        {"part of a certificate number", [](TCondition& c) { c.SetZZHM("0011"); }, {100, 900}},
        {"a country", [](TCondition& c) { c.SetGJ("840"); }, {}},
        {"employees", [](TCondition& c) { c.SetOption3(1); }, {100, 300, 900}},
        {"no employees", [](TCondition& c) { c.SetOption3(0); }, {200}},
        {"from abroad", [](TCondition& c) { c.SetOption5(1); }, {200}},
        {"not from abroad", [](TCondition& c) { c.SetOption5(7); }, {100, 300, 900}},
        {"a sex", [](TCondition& c) { c.SetXB(2); }, {}},
        {"aged 18 to 60",
         [](TCondition& c) {
             // Both limits count as inside: P1 is 60 today and stays, while P2 at 61 drops out.
             c.SetAGE_Q(18);
             c.SetAGE_Z(60);
         },
         {100, 300, 900}},
        {"an item", [](TCondition& c) { c.SetSDXM("0401"); }, {200}},
        {"a first day", [](TCondition& c) { c.SetQSRQ(rtl::EncodeDate(2019, 3, 16)); }, {900}},
        {"a later month", [](TCondition& c) { c.SetSDYF_Q("201904"); }, {}},
        {"an earlier month",
         [](TCondition& c) {
             // The database does hold a row of 201902, the 600. It is not found because the query
             // looks at the source list alone.
             c.SetSDYF_Q("201902");
             c.SetSDYF_Z("201902");
         },
         {}},
        {"an income range",
         [](TCondition& c) {
             // Here the amounts are tested. The row 300 lies exactly on the upper limit and is
             // included, while 100 and 900 fall outside.
             c.SetSRE_Q(rtl::Currency::FromInt(150));
             c.SetSRE_Z(rtl::Currency::FromInt(300));
         },
         {200, 300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new condition for each case keeps the settings of one from leaking into the next.
        auto condition = Intf().NewQueryCondition();
        c.Change(*condition);
        rtl::Ref<IUlv_YKYJ_TaxItems> found;
        ASSERT_EQ(Intf().QueryObjects(found, source.Get(), false, false, condition.Get(), nullptr),
                  0);
        EXPECT_EQ(Ids(*found), c.Rows);
        // Matching rows are added to the result without being taken out of the source, so the next
        // case starts from the same four rows.
        EXPECT_EQ(source->GetCount(), 4);
    }
}

TEST_F(MgrLoadTest, ResetQueryAndClearMemItems) {
    // Never initialised: nothing changes.
    Intf().GetQueryCondition()->SetNSRID("P1");
    Intf().ResetQuery();
    EXPECT_EQ(Intf().GetQueryCondition()->GetNSRID(), "P1");

    ASSERT_EQ(Intf().Init(), 0) << Message();
    auto condition = Intf().GetQueryCondition();
    condition->SetSDXM("0401");
    condition->SetNSRID("P1");
    condition->SetSDYF_Q("201901");
    // This is the manager's own list, and loading into it fills the page list too, as the count
    // below shows.
    rtl::Ref<IUlv_YKYJ_TaxItems> all = Intf().GetAllTaxItems();
    // The null condition does not mean the manager's own one. That asks for P1 with item "0401",
    // which no stored row matches, and the page would stay empty.
    ASSERT_EQ(Intf().LoadObjects(all, true, false, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(Intf().GetPageTaxItems()->GetCount(), 0);
    Intf().Clear();
    // Clear resets the condition in place, so the reference taken earlier sees the change. As with
    // ResetConditions(false), the income item is kept.
    EXPECT_EQ(condition->GetSDXM(), "0401");
    EXPECT_EQ(condition->GetNSRID(), "");
    EXPECT_EQ(condition->GetSDYF_Q(), "201903");
    EXPECT_EQ(Intf().GetAllTaxItems()->GetCount(), 0);
    EXPECT_EQ(Intf().GetPageInfo()->GetPageIndex(), 0);

    // The lists are filled again first, because ClearMemItems would prove nothing on lists that
    // Clear has already emptied.
    ASSERT_EQ(Intf().LoadObjects(all, true, false, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(Intf().GetPageTaxItems()->GetCount(), 0);
    EXPECT_EQ(Intf().ClearMemItems(), 0);
    EXPECT_EQ(Intf().GetAllTaxItems()->GetCount(), 0);
    // Both lists must be emptied: a page left filled would go on showing rows that the full list
    // no longer has.
    EXPECT_EQ(Intf().GetPageTaxItems()->GetCount(), 0);
}

}  // namespace
}  // namespace withholdcore
