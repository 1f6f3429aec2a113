/*
 * Saves rows through SaveObjects against a real database and checks what remains: the stored rows,
 * the tags on the row objects, the report file and the declaration summary. A test has the manager
 * make the rows, wraps them in a list and names the kind of save in the SAVETYPE parameter;
 * deletions of a whole month pass a null list. The outcome is read back through the manager's last
 * error, which after a finished save of rows holds code 2 and the report's file name, and through
 * SQL. Triggers created inside the tests make chosen rows fail, with RAISE variants that differ in
 * how much the database undoes. The last test sends the wage manager's rows through the same steps
 * in an environment of its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "MgrRowsTestEnv.h"
#include "dbgate/DBService.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

namespace withholdcore {
namespace {

using testenv::TRowsEnv;
using testenv::TSavingItemManager;

// Parentheses matter here: they ask for 51 copies of the character, where braces would make a
// string of two characters. Reports are compared in full, so the length has to match the rule
// lines in the file.
const std::string Separator(51, '=');

// Records the positions a save reports.
class TRecordingProgress : public framework::TDefaultProgressView {
public:
    // Keeps repeated positions as well, so a test can tell the number of calls from the list and
    // not just how far the bar moved.
    void SetPosition(int32_t position) override { Positions.push_back(position); }
    void SetCaption(std::string_view caption) override { Captions.emplace_back(caption); }
    std::vector<int32_t> Positions;
    std::vector<std::string> Captions;
};

// A manager of the labour table (codes "0400" and "0401") over the fixture database with the
// persons P1 to P3 (agent 7, income month 201903) and the real declaration summary.
class MgrSaveTest : public ::testing::Test {
protected:
    IUlv_YKYJ_TaxItemManagerLWBC& Intf() { return *Manager; }
    // A result of 0 from SaveObjects does not mean an empty last error: a finished save of rows
    // leaves code 2 here and the report's path in the message. Check the result first, then read
    // these two.
    int32_t Code() { return Manager->GetLastError()->GetErrorCode(); }
    std::string Message() { return Manager->GetLastError()->GetErrorMsg(); }
    dbgate::IDBMechanism& DB() { return Env.DB(); }
    std::vector<std::string> Stored() { return Env.Stored(); }
    std::string Summary(std::string_view sdyf = "201903") { return Env.Summary(sdyf); }

    // A row of the person in the current income month.
    rtl::Ref<IUlv_YKYJ_TaxItem> Row(const char* nsrid, const char* sre, const char* mssd = "0") {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // row. The failure is recorded with EXPECT instead, and the null reference is handed back
        // before a setter would use it.
        EXPECT_EQ(Intf().NewTaxItem(row, "0400"), 0) << Message();
        if (!row) return row;
        row->SetNSRID(nsrid);
        // Amounts come in as text and are parsed, so that values such as 1000.5 or 0.01 reach the
        // row as exact decimals and not through a double.
        row->SetSRE(rtl::Currency::Parse(sre));
        row->SetMSSD(rtl::Currency::Parse(mssd));
        return row;
    }
    rtl::Ref<IUlv_YKYJ_TaxItems> List(std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows) {
        auto list = Intf().NewTaxItems();
        for (auto& row : rows) list->AddTaxItem(row);
        return list;
    }
    int32_t Save(std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows, std::string_view params) {
        // The list is a temporary, but it lives until the end of this full expression and so
        // outlasts the call that receives its raw pointer. The caller's own references keep the
        // rows usable afterwards for tag checks.
        return Intf().SaveObjects(List(std::move(rows)).Get(), params, nullptr);
    }
    void Store(const char* nsrid, const char* sdyf, int64_t sre, int32_t sjly = 0,
               const char* sdxm = "0400", int32_t agent = 7, const char* day = "01",
               int64_t rowid = 0) {
        // The ASSERT inside the environment's Store leaves only that function. A failed insert
        // marks the test as failed, but the test body runs on.
        Env.Store(nsrid, sdyf, sre, sjly, sdxm, agent, day, rowid);
    }

    // The report file named by the last error (code 2), in UTF-8.
    std::string Report() {
        // The message is a path only when the code is 2, so the code is checked first; with
        // another code the message would be an error text and the load would be pointless. The
        // file holds GBK, while the literals it is compared with are UTF-8.
        EXPECT_EQ(Code(), 2) << Message();
        return rtl::FromGbk(framework::LoadStringFromFile(Message()));
    }
    // The three counts need not add up to the total: a row that failed is in the total alone. Four
    // rows of which two were stored give Summed(4, 2, 0, 0).
    static std::string Summed(int total, int added, int changed, int deleted) {
        return rtl::Format("共处理[%d]条信息，其中新增[%d]条，修改[%d]条，删除[%d]条。",
                           {total, added, changed, deleted});
    }

    // Members are destroyed in reverse order, so with this order the manager is also released
    // before the environment whose database it works on.
    TRowsEnv Env;
    // After the environment: the manager asks for the income month when it is made.
    rtl::Ref<TSavingItemManager> Manager = rtl::MakeRef<TSavingItemManager>();
};

TEST_F(MgrSaveTest, AnInsertOfAStoredRowUpdatesItAndTheReportCountsBoth) {
    // Puts P1 into the table so that the second save meets one stored and one new person under the
    // same SAVETYPE=INSERT.
    ASSERT_EQ(Save({Row("P1", "1000")}, "SAVETYPE=INSERT;"), 0) << Message();
    auto again = Row("P1", "1500", "100");
    auto fresh = Row("P2", "2000", "50");
    auto progress = rtl::MakeRef<TRecordingProgress>();
    ASSERT_EQ(Intf().SaveObjects(List({again, fresh}).Get(), "SAVETYPE=INSERT;", progress.Get()), 0)
        << Message();
    std::vector<std::string> saving;
    // Filtered by prefix because other steps of the save report captions to the same view; the
    // test fixes the wording and number of these two kinds only.
    for (const auto& caption : progress->Captions)
        if (caption.starts_with("正在保存")) saving.push_back(caption);
    EXPECT_EQ(saving, (std::vector<std::string>{"正在保存[1/2]，请稍等", "正在保存[2/2]，请稍等"}));
    std::vector<std::string> filtering;
    for (const auto& caption : progress->Captions)
        if (caption.starts_with("正在加载保存过滤器")) filtering.push_back(caption);
    EXPECT_EQ(filtering, std::vector<std::string>{"正在加载保存过滤器[1/1]"});

    // P1 still stands first in rowid order with the new amount, and there is no second row for it:
    // the stored row was changed in place.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1 201903 1500", "P2 201903 2000"}));
    EXPECT_EQ(Report(), Separator + "\r\n劳务报酬所得 保存信息\r\n" + Separator + "\r\n\r\n" +
                            Separator + "\r\n" + Summed(2, 1, 1, 0) + "\r\n" + Separator + "\r\n");
    for (auto& row : {again, fresh}) {
        EXPECT_EQ(row->GetTagValue("SAVERESULT"), "1");
        EXPECT_EQ(row->GetTagValue("STATE"), "0");
        EXPECT_EQ(row->GetTagValue("EDITSTATE"), "0");
    }
    // The save rewrites the tag to what was really done with the row, so P1 says UPDATE although
    // the parameter asked for INSERT.
    EXPECT_EQ(again->GetTagValue("SAVETYPE"), "UPDATE");
    EXPECT_EQ(fresh->GetTagValue("SAVETYPE"), "INSERT");
    EXPECT_FALSE(DB().InTransaction());
    EXPECT_TRUE(
        Env.Env.Logged("所得月份[201903]所得项目[劳务报酬所得]：共导入[2]条]信息，其中新增[1]"
                       "条，修改[1]条，删除[0]条。"));
}

TEST_F(MgrSaveTest, TheSummaryRowIsRebuiltFromTheMonthsRowsOfTheItem) {
    // Two periods of P3 count as two rows of one person; both codes of the manager count;
    // another month, another item and another agent do not.
    Store("P3", "201903", 100, 0, "0400", 7, "01");
    Store("P3", "201903", 200, 0, "0401", 7, "16");
    Store("P1", "201902", 7000);
    Store("P2", "201903", 8000, 0, "0500");
    Store("P2", "201903", 9000, 0, "0400", 8);
    ASSERT_EQ(Save({Row("P1", "1000.5", "10"), Row("P2", "2000.25", "20")}, "SAVETYPE=INSERT;"), 0)
        << Message();
    // Four rows (P3 twice, P1, P2) of three persons. 100 + 200 + 1000.5 + 2000.25 = 3300.75 gives
    // 330075 cents, and 10 + 20 gives 3000 cents of MSSD. The "0401" row of P3 is included
    // although the summary row is stored under "0400".
    EXPECT_EQ(Summary(), "4 3 330075 3000 201903 1");
    // The manager's cached summary is read again after the save.
    EXPECT_EQ(Intf().GetSummarySBRC(), 4);
    EXPECT_EQ(Intf().GetSummarySBRS(), 3);

    // After the rows are gone the row holds zeros.
    Env.Env.Exec("DELETE FROM Ulv_YKYJ_FGZXJB WHERE SDYF = '201903' AND KJYWRID = 7");
    // The rows were removed by plain SQL, which leaves the summary as it was. The month deletion
    // finds nothing to delete, yet still rewrites the summary row, and with zeros instead of
    // removing it.
    ASSERT_EQ(Intf().SaveObjects(nullptr, "SAVETYPE=DELFFYF;", nullptr), 0) << Message();
    EXPECT_EQ(Summary(), "0 0 0 0 201903 1");
}

// The steps run in order on one table, each starting from what the one before left. After each the
// summary row is compared with a fresh count by SQL, and SummaryRecounts tells whether the manager
// got there by counting the month or by applying the changes of its rows.
TEST_F(MgrSaveTest, TheSummaryChangedBySavesEqualsAFullCount) {
    // Out of the summary: another month, another item, another agent.
    Store("P1", "201902", 7000);
    Store("P2", "201903", 8000, 0, "0500");
    Store("P2", "201903", 9000, 0, "0400", 8);
    Store("P3", "201903", 100, 0, "0400", 7, "01");
    Store("P3", "201903", 200, 0, "0401", 7, "16");
    // The reference count uses total() and not sum(): SQLite's sum() is NULL when there is nothing
    // to add, and one NULL operand turns the whole || chain into NULL. Amounts become whole cents
    // so that the text does not depend on how a fraction is printed.
    const std::string counted =
        std::string(
            "SELECT count(*) || ' ' || count(DISTINCT NSRID) || ' ' || "
            "CAST(round(total(SRE) * 100) AS INTEGER) || ' ' || "
            "CAST(round(total(MSSD) * 100) AS INTEGER) || ' ' || "
            "CAST(round(total(KCJJCHJ) * 100) AS INTEGER) FROM ") +
        TRowsEnv::Table + " WHERE KJYWRID = 7 AND SDYF = '201903' AND SDXM IN ('0400', '0401')";
    // Has the same five values in the same order as the count above, so the two results can be
    // compared as plain text.
    const std::string stored =
        "SELECT SBRC || ' ' || SBRS || ' ' || CAST(round(SRE * 100) AS INTEGER) || ' ' || "
        "CAST(round(MSSD * 100) AS INTEGER) || ' ' || CAST(round(KCJJCHJ * 100) AS INTEGER) "
        "FROM Ulv_YKYJ_SBCB WHERE KJYWRID = 7 AND SDXM = '0400' AND SDYF = '201903'";
    // Row creates items with the code "0400"; the code is set afterwards so that a step can also
    // write the manager's second one, "0401".
    auto row = [&](const char* nsrid, const char* sre, const char* mssd, const char* sdxm) {
        auto r = Row(nsrid, sre, mssd);
        if (r) r->SetSDXM(sdxm);
        return r;
    };
    struct Step {
        const char* what;
        std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows;
        const char* saveType;
        // Whether the save counts the month again (the first, and after a write of others).
        bool recounts;
        // Rows, persons, SRE, MSSD and KCJJCHJ, amounts in cents. In the second step P1 goes from
        // 1000.5 to 1500 and its MSSD from 10 to 0, so 330075 becomes 380025 and 3001 becomes 2001
        // while the counts stay 4 and 3.
        const char* summary;
        // Runs right before the step's save, to change the table behind the manager's back. It is
        // empty in the other steps, and an empty std::function tests as false.
        std::function<void()> before;
    };
    std::vector<Step> steps;
    steps.push_back({"two new persons",
                     {row("P1", "1000.5", "10", "0400"), row("P2", "2000.25", "20.01", "0400")},
                     "SAVETYPE=INSERT;",
                     true,
                     "4 3 330075 3001 0",
                     {}});
    steps.push_back({"a stored row inserted again is updated",
                     {row("P1", "1500", "0", "0400")},
                     "SAVETYPE=INSERT;",
                     false,
                     "4 3 380025 2001 0",
                     {}});
    steps.push_back({"an update",
                     {row("P2", "2222.22", "5.55", "0400")},
                     "SAVETYPE=UPDATE;",
                     false,
                     "4 3 402222 555 0",
                     {}});
    steps.push_back({"a new person and a second item of one",
                     {row("P4", "0.01", "0", "0401"), row("P1", "3.33", "1", "0401")},
                     "SAVETYPE=INSERT;",
                     false,
                     "6 4 402556 655 0",
                     {}});
    // P3 keeps its "0401" row of 200, so the rows fall from 6 to 5 while the persons stay at 4.
    // The amount taken off is the stored 100, not the 0 of the row passed in.
    steps.push_back({"one of a person's two rows goes",
                     {row("P3", "0", "0", "0400")},
                     "SAVETYPE=DELETE;",
                     false,
                     "5 4 392556 655 0",
                     {}});
    // P4 had no other row, so here the person count falls too, from 4 to 3. P5 was not in the
    // table, and deleting it must not lower any figure.
    steps.push_back({"a person's last row goes, and one that was never stored",
                     {row("P4", "0", "0", "0401"), row("P5", "0", "0", "0400")},
                     "SAVETYPE=DELETE;",
                     false,
                     "4 3 392555 655 0",
                     {}});
    steps.push_back({"a row that cannot be written beside one that is",
                     {row("BAD", "5", "0", "0400"), row("P3", "7.77", "0", "0400")},
                     "SAVETYPE=INSERT;",
                     false,
                     "5 3 393332 655 0",
                     {}});
    // The outside update adds 1 to P1's 1500 and sets KCJJCHJ to 2. Had the manager applied just
    // the change of P2 to its old figures, both would be lost; the recount gives 1501 + 3.33 + 1 +
    // 200 + 7.77 = 1713.10.
    steps.push_back({"rows written by others meanwhile are counted",
                     {row("P2", "1", "0", "0400")},
                     "SAVETYPE=UPDATE;",
                     true,
                     "5 3 171310 100 200",
                     [&] {
                         Env.Env.Exec(std::string("UPDATE ") + TRowsEnv::Table +
                                      " SET SRE = SRE + 1, KCJJCHJ = 2 WHERE NSRID = 'P1' AND "
                                      "SDXM = '0400'");
                     }});
    steps.push_back({"all of a person's rows in one save",
                     {row("P1", "0", "0", "0400"), row("P1", "0", "0", "0401")},
                     "SAVETYPE=DELETE;",
                     false,
                     "3 2 20877 0 0",
                     {}});
    int32_t recounts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before();
        ASSERT_EQ(Save(step.rows, step.saveType), 0) << Message();
        // The manager's counter runs on over all steps, so the expected value is a running total
        // too: one after the first step and two after the outside update.
        recounts += step.recounts ? 1 : 0;
        EXPECT_EQ(Manager->SummaryRecounts(), recounts);
        EXPECT_EQ(Env.Env.Text(stored), Env.Env.Text(counted));
        // The fixed text guards against an error shared by both sides: the comparison above would
        // also pass if the rows themselves had been stored wrongly.
        EXPECT_EQ(Env.Env.Text(stored), step.summary);
    }

    // A save in a transaction of the caller's that is rolled back leaves nothing to go on.
    ASSERT_TRUE(DB().StartTransaction());
    ASSERT_EQ(Save({row("P2", "50", "0", "0400")}, "SAVETYPE=UPDATE;"), 0) << Message();
    // The save inside the caller's transaction may still work from the remembered figures, as
    // nothing else has written since.
    EXPECT_EQ(Manager->SummaryRecounts(), recounts);
    ASSERT_TRUE(DB().Rollback());
    ASSERT_EQ(Save({row("P3", "8", "0", "0400")}, "SAVETYPE=UPDATE;"), 0) << Message();
    // The rollback takes P2 back from 50 to 1, so the figures remembered from that save no longer
    // fit the table and the month is counted again: 1 + 200 + 8 = 209, or 20900 cents.
    EXPECT_EQ(Manager->SummaryRecounts(), recounts + 1);
    EXPECT_EQ(Env.Env.Text(stored), Env.Env.Text(counted));
    EXPECT_EQ(Env.Env.Text(stored), "3 2 20900 0 0");
}

TEST_F(MgrSaveTest, AFailingRowIsListedAndTheOthersAreCommitted) {
    // The refused row writes to a log table before it is refused: nothing of it stays.
    Env.Env.Exec("CREATE TABLE ROWLOG (NSRID TEXT)");
    Env.Env.Exec(
        "CREATE TRIGGER logrow AFTER INSERT ON Ulv_YKYJ_FGZXJB BEGIN "
        "INSERT INTO ROWLOG VALUES (NEW.NSRID); END");
    // RAISE(ABORT) undoes what the current statement did, trigger writes included, but keeps the
    // transaction open, so the other rows can go on and be committed.
    Env.Env.Exec(
        "CREATE TRIGGER refuse AFTER INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = 'P2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto refused = Row("P2", "2000");
    auto unwritable = Row("BAD", "5");
    ASSERT_EQ(Save({Row("P1", "1000"), refused, unwritable, Row("P3", "3000")}, "SAVETYPE=INSERT;"),
              0)
        << Message();

    // One row is refused by the database and one gets no statement from DoGetSQL. Neither stops
    // P3, which comes after both, and SaveObjects still returns 0.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1 201903 1000", "P3 201903 3000"}));
    EXPECT_EQ(Env.Env.Text("SELECT group_concat(NSRID) FROM ROWLOG"), "P1,P3");
    EXPECT_EQ(refused->GetTagValue("SAVERESULT"), "");
    EXPECT_EQ(unwritable->GetTagValue("SAVERESULT"), "");
    // Both failures are listed in the order of the rows. P2 appears by name; BAD is not among the
    // environment's persons, so its brackets are empty. The total stays 4 and the added count is
    // 2.
    EXPECT_EQ(Report(),
              Separator + "\r\n劳务报酬所得 保存信息\r\n" + Separator +
                  "\r\n\r\n纳税人[人员P2]：新增出错:refused\r\n纳税人[]：无法生成语句。\r\n" +
                  Separator + "\r\n" + Summed(4, 2, 0, 0) + "\r\n" + Separator + "\r\n");
    EXPECT_EQ(Summary(), "2 2 400000 0 201903 1");
}

// Plain inserts run many rows to a statement; a row that fails there is kept or listed exactly
// as when it runs on its own, wherever it stands in the run of 200 rows (90 to a statement of
// this table), and the rows around it are stored once each.
TEST_F(MgrSaveTest, AFailingRowAmongManyInsertsEndsAsOnItsOwn) {
    struct TCase {
        const char* Trigger;
        int Failing;
    };
    // With 90 rows to a statement the runs are rows 0 to 89, 90 to 179 and 180 to 199. The cases
    // fail in the middle of a run (150), on the first row of the first and second run (0 and 90)
    // and on the very last row (199). With FAIL at 150, rows 90 to 149 are already written when
    // the statement stops, and they must not end up stored or counted twice.
    const TCase cases[] = {
        {"AFTER INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = '%s' BEGIN SELECT RAISE(ABORT, 'refused')",
         150},
        // A failing statement keeps what it wrote before the failure.
        {"BEFORE INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = '%s' BEGIN SELECT RAISE(FAIL, 'refused')",
         150},
        {"BEFORE INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = '%s' BEGIN SELECT RAISE(FAIL, 'refused')",
         0},
        {"BEFORE INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = '%s' BEGIN SELECT RAISE(FAIL, 'refused')",
         90},
        {"BEFORE INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = '%s' BEGIN SELECT RAISE(FAIL, 'refused')",
         199},
    };
    const auto nsrid = [](int i) { return rtl::Format("N%03d", {i}); };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::Format("%s at %d", {c.Trigger, c.Failing}));
        // All cases share one fixture, so the rows and the trigger of the case before are removed
        // first; leftover rows would turn the inserts into updates.
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_FGZXJB");
        Env.Env.Exec("DROP TRIGGER IF EXISTS refuse");
        // The texts in the table stop before the trigger's closing part, which is added here once
        // the NSRID of the failing row has replaced %s.
        Env.Env.Exec("CREATE TRIGGER refuse " + rtl::Format(c.Trigger, {nsrid(c.Failing)}) +
                     "; END");
        std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows;
        std::vector<std::string> expected;
        for (int i = 0; i < 200; ++i) {
            const std::string id = nsrid(i);
            // Gives a different amount to each row, from 1 to 200, so a row stored with its
            // neighbour's values would show up in the comparison.
            const std::string sre = rtl::IntToStr(i + 1);
            rows.push_back(Row(id.c_str(), sre.c_str()));
            if (i != c.Failing) expected.push_back(id + " 201903 " + sre);
        }
        ASSERT_EQ(Save(rows, "SAVETYPE=INSERT;"), 0) << Message();
        // Stored reads in rowid order, so this also requires that the rows keep the order of the
        // list after the failing one is left out.
        EXPECT_EQ(Stored(), expected);
        EXPECT_EQ(Report(), Separator + "\r\n劳务报酬所得 保存信息\r\n" + Separator +
                                "\r\n\r\n纳税人[]：新增出错:refused\r\n" + Separator + "\r\n" +
                                Summed(200, 199, 0, 0) + "\r\n" + Separator + "\r\n");
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(rows[i]->GetTagValue("SAVERESULT"), i == c.Failing ? "" : "1") << i;
        }
        EXPECT_FALSE(DB().InTransaction());
    }
}

// A row whose failure makes the database end the whole transaction stops the save: the rows
// after it are not written outside of it.
TEST_F(MgrSaveTest, ARowThatEndsTheTransactionStopsTheSave) {
    // RAISE(ROLLBACK) ends the surrounding transaction, unlike ABORT, which undoes one statement.
    // A save that went on would write P3 outside a transaction, where it would be committed at
    // once by itself.
    Env.Env.Exec(
        "CREATE TRIGGER abandon AFTER INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = 'P2' "
        "BEGIN SELECT RAISE(ROLLBACK, 'abandoned'); END");
    auto rows = std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>{Row("P1", "1000"), Row("P2", "2000"),
                                                         Row("P3", "3000")};
    EXPECT_EQ(Save(rows, "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_NE(Message().find("abandoned"), std::string::npos) << Message();
    EXPECT_FALSE(DB().InTransaction());
    // P1 was accepted before P2 failed, but it went with the transaction, so it must not carry a
    // SAVERESULT either.
    EXPECT_TRUE(Stored().empty());
    for (const auto& row : rows) EXPECT_EQ(row->GetTagValue("SAVERESULT"), "");
    EXPECT_EQ(Summary(), "<none>");
}

TEST_F(MgrSaveTest, ARefusedCommitRollsTheWholeSaveBack) {
    Store("P1", "201903", 100);
    // A row of P2 leaves a reference that the database checks only at COMMIT.
    Env.Env.Exec("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
    // A deferred reference lets the insert into CHILD succeed and fails at COMMIT, since PARENT
    // has no row 99. SQLite checks this only on connections with foreign keys switched on, which
    // the expected failure depends on.
    Env.Env.Exec(
        "CREATE TABLE CHILD (PARENT_ID INTEGER REFERENCES PARENT (ID) DEFERRABLE INITIALLY "
        "DEFERRED)");
    Env.Env.Exec(
        "CREATE TRIGGER orphan AFTER INSERT ON Ulv_YKYJ_FGZXJB WHEN NEW.NSRID = 'P2' BEGIN "
        "INSERT INTO CHILD VALUES (99); END");
    // Rows as a view holds them after an edit.
    auto p2 = Row("P2", "2000");
    auto p3 = Row("P3", "3000");
    // A successful save sets both tags to "0". Starting from other values makes it visible if the
    // save resets them before the commit has gone through.
    for (const auto& row : {p2, p3}) {
        row->SetTagValue("STATE", "1");
        row->SetTagValue("EDITSTATE", "3");
    }
    EXPECT_EQ(Save({p2, p3}, "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_FALSE(DB().InTransaction());
    // Nothing was kept, so no row says it was saved: a view saves them again.
    for (const auto& row : {p2, p3}) {
        EXPECT_EQ(row->GetTagValue("SAVERESULT"), "");
        EXPECT_EQ(row->GetTagValue("STATE"), "1");
        EXPECT_EQ(row->GetTagValue("EDITSTATE"), "3");
    }

    // Counted from a second connection: only what was really committed.
    std::string file = DB().GetConnectionString();
    // Takes everything after the key as the path, so the path has to be the last entry of the
    // connection string.
    file = file.substr(file.find("Data Source=") + std::string("Data Source=").size());
    auto other = dbgate::MakeDBService()->OpenSQLite("Other", file);
    ASSERT_TRUE(other);
    auto query = other->NewQuery();
    ASSERT_TRUE(
        query->OpenSQL("SELECT group_concat(NSRID), (SELECT count(*) FROM Ulv_YKYJ_SBCB) "
                       "FROM Ulv_YKYJ_FGZXJB"))
        << query->GetLastError();
    // The stored P1 was committed before the save began and is the one row the second connection
    // finds; the summary table is empty, so the summary was rolled back along with the rows.
    EXPECT_EQ(query->GetRecord()->Field(0)->AsString(), "P1");
    EXPECT_EQ(query->GetRecord()->Field(1)->AsInteger(), 0);
}

TEST_F(MgrSaveTest, ACallersTransactionIsJoinedAndLeftOpen) {
    ASSERT_TRUE(DB().StartTransaction());
    ASSERT_EQ(Save({Row("P1", "1000")}, "SAVETYPE=INSERT;"), 0) << Message();
    EXPECT_TRUE(DB().InTransaction());
    // Read on the same connection, which sees its own uncommitted row. The rollback below then
    // takes back row and summary together, which shows that the save did not commit by itself.
    EXPECT_EQ(Stored().size(), 1u);
    ASSERT_TRUE(DB().Rollback());
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Summary(), "<none>");

    // A save that fails inside the caller's transaction takes back only its own writes.
    ASSERT_TRUE(DB().StartTransaction());
    Store("P3", "201903", 400);
    // Without its table the summary step fails, and the whole save fails with it. SQLite rolls
    // back table changes as well, so the last Rollback restores the table.
    Env.Env.Exec("DROP TABLE Ulv_YKYJ_SBCB");
    EXPECT_EQ(Save({Row("P1", "1000")}, "SAVETYPE=INSERT;"), -1);
    EXPECT_TRUE(DB().InTransaction());
    // P3 was written by the caller in the same transaction before the save and has to survive its
    // failure, while P1 from the failed save is gone.
    EXPECT_EQ(Stored(), std::vector<std::string>{"P3 201903 400"});
    ASSERT_TRUE(DB().Rollback());
}

TEST_F(MgrSaveTest, UpdatesAndDeletesOfRows) {
    auto first = Row("P1", "1000");
    auto second = Row("P2", "2000");
    ASSERT_EQ(Save({first, second}, "SAVETYPE=INSERT;"), 0) << Message();

    // The same row object is saved again. The update finds the stored row by KJYWRID, NSRID, SDYF
    // and SDXM, none of which changes here; SRE is just a value it writes.
    first->SetSRE(rtl::Currency::FromInt(1100));
    ASSERT_EQ(Save({first}, "SAVETYPE=UPDATE;"), 0) << Message();
    EXPECT_NE(Report().find(Summed(1, 0, 1, 0)), std::string::npos);
    EXPECT_EQ(first->GetTagValue("SAVETYPE"), "UPDATE");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"P1 201903 1100", "P2 201903 2000"}));

    ASSERT_EQ(Save({second}, "SAVETYPE=DELETE;"), 0) << Message();
    EXPECT_NE(Report().find(Summed(1, 0, 0, 1)), std::string::npos);
    EXPECT_EQ(Stored(), std::vector<std::string>{"P1 201903 1100"});
    EXPECT_EQ(Summary(), "1 1 110000 0 201903 1");
}

TEST_F(MgrSaveTest, RefusedSavesChangeNothing) {
    Store("P1", "201903", 100);
    // An empty list gives 6 and an unknown kind gives -1, so a caller can tell having nothing to
    // do from a wrong parameter.
    struct TCase {
        const char* What;
        const char* Params;
        bool Empty;
        int32_t Result;
        int32_t Code;
        const char* Message;
    };
    const TCase cases[] = {
        {"unknown kind", "SAVETYPE=COPY;", false, -1, 2002009,
         "设置保存数据集出错，不支持的保存类型参数[COPY]！"},
        {"no kind", "", false, -1, 2002009, "设置保存数据集出错，不支持的保存类型参数[]！"},
        {"a row's import mark is no kind of save", "SAVETYPE=IMPORT_EXCEL;", false, -1, 2002009,
         "设置保存数据集出错，不支持的保存类型参数[IMPORT_EXCEL]！"},
        {"empty update", "SAVETYPE=UPDATE;", true, 6, 2002011, "没有可处理的数据！"},
        {"empty insert", "SAVETYPE=INSERT;", true, 6, 2002011, "没有可处理的数据！"},
        {"empty delete", "SAVETYPE=DELETE;", true, 6, 2002011, "没有可处理的数据！"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows;
        // The unknown kinds get a real row of P2, so that they are refused for the kind and not
        // for an empty list; had it been written, P2 would appear in the table.
        if (!c.Empty) rows.push_back(Row("P2", "2000"));
        EXPECT_EQ(Save(rows, c.Params), c.Result);
        EXPECT_EQ(Code(), c.Code);
        EXPECT_EQ(Message(), c.Message);
        EXPECT_FALSE(DB().InTransaction());
        EXPECT_EQ(Stored(), std::vector<std::string>{"P1 201903 100"});
        // P1 was stored by plain SQL, which makes no summary row. If one existed now, the refused
        // save would have run its summary step.
        EXPECT_EQ(Summary(), "<none>");
    }
}

TEST_F(MgrSaveTest, AMonthIsDeletedInSlicesOfTheBlockSize) {
    // The block size is a span of rowids, not a number of rows: four rows spread over 1 to 4500
    // still need three slices.
    framework::GlobalVarsSysConfig()->SetBlockSize(2000);
    // 2001 lies on the bound shared by the first two slices, 2002 just behind it, and 4500 in the
    // last slice well short of its end. A bound that left out its own key on both sides would
    // leave row 2001 behind.
    for (int64_t rowid : {1, 2001, 2002, 4500}) {
        Store(rtl::IntToStr(rowid).c_str(), "201903", 1, 0, rowid == 2002 ? "0401" : "0400", 7,
              "01", rowid);
    }
    // Kept: another month, another item and another agent, all between the month's keys.
    Store("M", "201902", 2, 0, "0400", 7, "01", 3000);
    Store("I", "201903", 3, 0, "0500", 7, "01", 3001);
    Store("A", "201903", 4, 0, "0400", 8, "01", 3002);

    auto progress = rtl::MakeRef<TRecordingProgress>();
    ASSERT_EQ(Intf().SaveObjects(nullptr, "SAVETYPE=DELFFYF;", progress.Get()), 0) << Message();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"M 201902 2", "I 201903 3", "A 201903 4"}));
    // Start, after the bounds, before each of the three slices 0-2001, 2001-4001, 4001-6001,
    // and at the end.
    EXPECT_EQ(progress->Positions, (std::vector<int32_t>{0, 10, 10, 40, 70, 100}));
    EXPECT_TRUE(Env.Env.Logged("所得月份[201903]所得项目[劳务报酬所得]：删除整月数据。"));
    EXPECT_EQ(Summary(), "0 0 0 0 201903 1");
}

TEST_F(MgrSaveTest, MonthDeletionsByMonthAndDataSource) {
    // All rows in rowid order, as Stored lists them. The refused cases expect exactly this list
    // back.
    const std::vector<std::string> all = {"P1 201902 1", "P2 201902 2", "P1 201903 3",
                                          "P2 201903 2", "P3 201903 1", "P2 201903 4"};
    struct TCase {
        const char* What;
        const char* Params;
        int32_t Result;
        const char* Message;
        std::vector<std::string> Kept;
    };
    // DELSJLY is a range with both ends included, so "2,3" removes sources 2 and 3 and "1,1" just
    // source 1, with blanks around the value accepted. Without DELSDYF the range applies to the
    // current month, which is why the source 2 row of 201902 is kept.
    const std::vector<TCase> cases = {
        {"the current month without DELSDYF",
         "SAVETYPE=DELFFYF;",
         0,
         "",
         {"P1 201902 1", "P2 201902 2"}},
        {"the month named",
         "SAVETYPE=DELFFYF;DELSDYF=201902;",
         0,
         "",
         {"P1 201903 3", "P2 201903 2", "P3 201903 1", "P2 201903 4"}},
        {"data sources 2 to 3",
         "SAVETYPE=DELETEBySJLY;DELSJLY=2,3;",
         0,
         "",
         {"P1 201902 1", "P2 201902 2", "P3 201903 1", "P2 201903 4"}},
        {"data sources of a named month",
         "SAVETYPE=DELETEBySJLY;DELSDYF=201902;DELSJLY= 1,1 ;",
         0,
         "",
         {"P2 201902 2", "P1 201903 3", "P2 201903 2", "P3 201903 1", "P2 201903 4"}},
        {"a data source that is no integer", "SAVETYPE=DELETEBySJLY;DELSJLY=2,x;", -1,
         "数据来源不是整数！", all},
        {"a range without its end", "SAVETYPE=DELETEBySJLY;DELSJLY=2;", -1, "数据来源不是整数！",
         all},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_FGZXJB");
        // SRE holds the data source.
        Store("P1", "201902", 1, 1);
        Store("P2", "201902", 2, 2);
        Store("P1", "201903", 3, 3);
        Store("P2", "201903", 2, 2);
        Store("P3", "201903", 1, 1);
        // Carries the manager's second code, so deleting the whole month must take it as well,
        // while its source 4 lies outside the range 2 to 3.
        Store("P2", "201903", 4, 4, "0401");
        EXPECT_EQ(Intf().SaveObjects(nullptr, c.Params, nullptr), c.Result);
        if (c.Result != 0) {
            EXPECT_EQ(Code(), 1);
            EXPECT_EQ(Message(), c.Message);
        }
        EXPECT_EQ(Stored(), c.Kept);
        EXPECT_FALSE(DB().InTransaction());
    }
}

TEST_F(MgrSaveTest, AMonthWithoutRowsOrABlockSizeOfZero) {
    // Nothing to delete: no slices and no log line, whatever the block size.
    framework::GlobalVarsSysConfig()->SetBlockSize(0);
    // The empty month is settled before the block size is looked at; otherwise this call would be
    // refused like the one below.
    ASSERT_EQ(Intf().SaveObjects(nullptr, "SAVETYPE=DELFFYF;", nullptr), 0) << Message();
    EXPECT_FALSE(Env.Env.Logged("删除整月数据"));

    // Rows to delete and a block size of 0: refused before anything is deleted.
    Store("P1", "201903", 1);
    // Slices of width 0 would not move on through the keys, so the value is refused, and the
    // message quotes it in brackets.
    EXPECT_EQ(Intf().SaveObjects(nullptr, "SAVETYPE=DELFFYF;", nullptr), -1);
    EXPECT_EQ(Code(), 1000001);
    EXPECT_NE(Message().find("[0]"), std::string::npos) << Message();
    EXPECT_EQ(Stored(), std::vector<std::string>{"P1 201903 1"});
    EXPECT_FALSE(DB().InTransaction());
}

TEST_F(MgrSaveTest, VerifyObjectAnswersTheRowsOwnCheck) {
    auto checked = Row("P1", "1000");
    auto same = Row("P1", "1000");
    // Two rows with equal content are checked, one through the manager and one directly. Using a
    // single row for both would let the second check overwrite the message of the first.
    EXPECT_EQ(Intf().VerifyObject(checked.Get(), "1"), same->Verify("1"));
    EXPECT_EQ(checked->GetErrorMsg(), same->GetErrorMsg());

    auto bad = Row("NOBODY", "-1");
    EXPECT_EQ(Intf().VerifyObject(bad.Get(), "2"), -1);
    // The number passed to VerifyObject comes back in the row's JSON message as RowId, which ties
    // the error to a line of the caller's list.
    EXPECT_NE(bad->GetErrorMsg().find("\"RowId\":\"2\""), std::string::npos) << bad->GetErrorMsg();
    // A null row is answered with -1 and is not dereferenced.
    EXPECT_EQ(Intf().VerifyObject(nullptr, "3"), -1);
}

// The wage manager's own statements and its step after the rows run inside the same pipeline.
TEST(MgrSaveWageTest, TheWageManagersStatementsRunInThePipeline) {
    testenv::TItemMgrEnv env;
    // The summary manager is registered before the wage manager is made, the order the labour
    // table's fixture keeps as well.
    env.Env.Factory().RegisterService(
        IUlv_YKYJ_SBCBManager::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
    auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    IUlv_YKYJ_TaxItemManagerGZXJ& intf = *manager;
    auto row = [&](const char* nsrid, const char* sre) {
        auto r = testenv::TItemMgrEnv::NewRow(*manager, "0101", nsrid);
        if (r) testenv::Fill(*r, {{"SRE", sre}, {"BQQTKC.JCFY", "5000"}});
        return r;
    };
    auto save = [&](std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> rows, const char* params) {
        auto list = intf.NewTaxItems();
        for (auto& r : rows) list->AddTaxItem(r);
        return intf.SaveObjects(list.Get(), params, nullptr);
    };
    auto stored = [&] {
        // The inner query sorts by rowid so that the joined text lists the rows in the order they
        // were inserted.
        return env.Env.Text(
            "SELECT group_concat(NSRID || ' ' || SRE || ' ' || GXBZ, ', ') FROM (SELECT * FROM "
            "Ulv_YKYJ_GZXJB ORDER BY rowid)");
    };

    ASSERT_EQ(save({row("P1", "10000")}, "SAVETYPE=INSERT;"), 0)
        << intf.GetLastError()->GetErrorMsg();
    // Kept from the insert for comparison after the update; the check that it is not empty stops
    // two empty values from passing as equal.
    const std::string tag = env.Env.Text("SELECT WYID FROM Ulv_YKYJ_GZXJB WHERE NSRID = 'P1'");
    EXPECT_FALSE(tag.empty());
    auto first = row("P1", "15000");
    ASSERT_EQ(save({first, row("P2", "20000")}, "SAVETYPE=INSERT;"), 0)
        << intf.GetLastError()->GetErrorMsg();
    EXPECT_EQ(intf.GetLastError()->GetErrorCode(), 2);
    EXPECT_NE(rtl::FromGbk(framework::LoadStringFromFile(intf.GetLastError()->GetErrorMsg()))
                  .find("共处理[2]条信息，其中新增[1]条，修改[1]条，删除[0]条。"),
              std::string::npos);
    EXPECT_EQ(stored(), "P1 15000 1, P2 20000 1");
    // The update kept the tag of the insert.
    EXPECT_EQ(env.Env.Text("SELECT WYID FROM Ulv_YKYJ_GZXJB WHERE NSRID = 'P1'"), tag);

    // A stored row of the month with other period dates is not updated by a row it was taken
    // for: the row is listed as failed instead of counted as changed.
    auto otherPeriod = row("P2", "99");
    // Person, month and item still match the stored row of P2, so the insert is taken for an
    // update, but the start date now differs and the wage manager's update finds no row with that
    // period.
    otherPeriod->SetQSRQ(rtl::EncodeDate(2019, 3, 2));
    ASSERT_EQ(save({otherPeriod}, "SAVETYPE=INSERT;"), 0) << intf.GetLastError()->GetErrorMsg();
    const std::string report =
        rtl::FromGbk(framework::LoadStringFromFile(intf.GetLastError()->GetErrorMsg()));
    EXPECT_NE(report.find("没有找到所得期间相同的已保存数据，未修改。"), std::string::npos) << report;
    EXPECT_NE(report.find("共处理[1]条信息，其中新增[0]条，修改[0]条，删除[0]条。"),
              std::string::npos)
        << report;
    EXPECT_EQ(stored(), "P1 15000 1, P2 20000 1");

    // Deleting a row of P1 marks P1's other row of the month for calculation.
    env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, GXBZ) "
        "VALUES (7, 'P1', '201903', '0101', '2019-03-16', '2019-03-31', 300, 0)");
    // Clears the mark on all rows, so that a 1 seen after the deletion can come only from the
    // deletion itself.
    env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 0");
    ASSERT_EQ(save({first}, "SAVETYPE=DELETE;"), 0) << intf.GetLastError()->GetErrorMsg();
    // P1's row of 300 for the second half of the month stays and is marked, so the deletion went
    // by the period as well as the person. P2 keeps its 0, since nothing of P2 was deleted.
    EXPECT_EQ(stored(), "P2 20000 0, P1 300 1");
    EXPECT_EQ(env.Env.Text("SELECT SBRC || ' ' || SBRS FROM Ulv_YKYJ_SBCB WHERE SDXM = '0101'"),
              "2 2");
}

}  // namespace
}  // namespace withholdcore
