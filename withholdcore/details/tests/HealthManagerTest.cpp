// The health insurance manager over a fixture agent database: loading against the income rows,
// the zero list, carrying policies forward, saving, the checks and the check before declaration.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HealthTestEnv.h"
#include "framework/f_FileText.h"
#include "rtl/Text.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore {
namespace {

using testenv::Code;
using testenv::Describe;
using testenv::THealthEnv;
using Strings = std::vector<std::string>;

rtl::Currency Money(const char* text) { return rtl::Currency::Parse(text); }

class HealthManagerTest : public ::testing::Test {
protected:
    // A valid policy row of the person in the current month.
    rtl::Ref<IUlv_YKYJ_SYJKBXItem> Row(const char* nsrid, int code, const char* bqkcje) {
        // NewSYJKBXItem already fills in the company, the month and its first and last day; the
        // lines below add what the row check also wants. The monthly premium of 200 stays below
        // the annual 2400, as a higher one is refused.
        auto row = E.Health->NewSYJKBXItem();
        row->SetNsrItem(details::CompanyPerson(nsrid));
        row->SetSYSBM(Code(code));
        row->SetBDSXRQ(rtl::EncodeDate(2019, 1, 1));
        row->SetNDBF(Money("2400"));
        row->SetYDBF(Money("200"));
        row->SetBQKCJE(Money(bqkcje));
        return row;
    }

    // The total bxhj is set on its own and not summed from the rows, so a test can make the two
    // disagree on purpose.
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> Summary(const char* nsrid, const char* bxhj,
                                                  std::vector<rtl::Ref<IUlv_YKYJ_SYJKBXItem>> rows) {
        auto summary = E.Health->NewSYJKBXSummaryItem();
        summary->SetNsrItem(details::CompanyPerson(nsrid));
        summary->SetBXHJ(Money(bxhj));
        // The list takes the base interface, hence the query for each row. The rows are added in
        // the order given, which fixes their position in messages such as SYSBM2.
        for (auto& row : rows) summary->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(row));
        return summary;
    }

    // GoogleTest builds a new fixture object for each test, so each one works on its own
    // THealthEnv.
    THealthEnv E;
};

TEST_F(HealthManagerTest, NewRowCarriesTheAgentAndTheMonth) {
    auto row = E.Health->NewSYJKBXItem();
    EXPECT_EQ(row->GetKJYWRID(), 7);
    EXPECT_EQ(row->GetSDYF(), "201903");
    // The period defaults to the whole current month, 1 to 31 March 2019.
    EXPECT_EQ(row->GetQSRQ(), rtl::EncodeDate(2019, 3, 1));
    EXPECT_EQ(row->GetZZRQ(), rtl::EncodeDate(2019, 3, 31));
    EXPECT_EQ(row->GetBQKCJE(), rtl::Currency());
    std::string field, message;
    // A fresh row is not valid yet: -1 is a refusal, and the missing code is the complaint
    // reported.
    EXPECT_EQ(row->Verify(field, message), -1);
    EXPECT_EQ(message, "税优识别码不能为空。");
    EXPECT_EQ(E.Health->NewSYJKBXSummaryItem()->GetKJYWRID(), 7);
}

TEST_F(HealthManagerTest, InitSummarisesTheIncomeRowsAndListsRowsWithoutAmount) {
    // P1 has 100 of wages and 50 of bonus, which must come out as one total of 150. P2 has 0 in
    // March, as its 30 belongs to February, and P3 belongs to company 8, so neither may appear in
    // the summaries.
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    E.StoreIncome(THealthEnv::Bonus, "P1", "50");
    E.StoreIncome(THealthEnv::Wage, "P2", "0");
    E.StoreIncome(THealthEnv::Wage, "P2", "30", "201902");     // another month
    E.StoreIncome(THealthEnv::Wage, "P3", "40", "201903", 8);  // another company
    E.StoreDetail("P1", Code(1), "150");
    E.StoreDetail("P2", Code(2), "30");
    E.StoreDetail("P2", Code(3), "30", "201902");
    E.StoreDetail("P3", Code(4), "40", "201903", 8);

    ASSERT_EQ(E.Health->Init("201903", 0, false), 0) << E.Health->GetLastError()->GetErrorMsg();
    EXPECT_EQ(Describe(*E.Health->GetSYJKBXSummarys()), Strings({"P1 150.00 [150.00]"}));
    // P2 still has a March row of 30 but no amount in the income rows, which puts it on the zero
    // list and not among the summaries.
    EXPECT_EQ(Describe(*E.Health->GetZeroList()), Strings({"P2 0.00 [30.00]"}));
    auto row = E.Health->GetSYJKBXSummarys()->GetSummaryItem(0)->GetSYJKBXItems()->GetSYJKBXItem(0);
    // The stored start of September 2018 differs from the default of a new row, 2019-03-01, so
    // this shows that the database value replaces the default.
    EXPECT_EQ(row->GetQSRQ(), rtl::EncodeDate(2018, 9, 1));
    EXPECT_EQ(row->GetBDSXRQ(), rtl::EncodeDate(2019, 1, 1));
    EXPECT_EQ(row->GetLSID(), "L9");
    EXPECT_EQ(row->GetSJLY(), 2);
    EXPECT_EQ(row->GetBZ(), "备注");
    EXPECT_EQ(row->GetXM(), "人员P1");

    // A second load lists the leftovers once.
    ASSERT_EQ(E.Health->Init("201903", 0, false), 0);
    EXPECT_EQ(Describe(*E.Health->GetZeroList()), Strings({"P2 0.00 [30.00]"}));

    ASSERT_EQ(E.Health->ClearZeroList(), 0);
    EXPECT_EQ(E.Health->GetZeroList()->GetCount(), 0);
    // Each line gives company, person, month, code, start, end and the amount in hundredths, so
    // 150 shows as 15000. Only P2's row for March is gone; its February row and the row of company
    // 8 must survive the clearing.
    EXPECT_EQ(E.Stored(), Strings({"7 P1 201903 " + Code(1) + " 2018-09-01 2018-09-30 15000",
                                   "7 P2 201902 " + Code(3) + " 2018-09-01 2018-09-30 3000",
                                   "8 P3 201903 " + Code(4) + " 2018-09-01 2018-09-30 4000"}));
    EXPECT_EQ(E.Health->ClearZeroList(), 0);  // nothing left to delete
}

TEST_F(HealthManagerTest, CarryForwardTakesTheLatestMonthOfTheElevenBefore) {
    // Each person has income in March but no policy row of that month, which leaves room for a
    // copy.
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    E.StoreIncome(THealthEnv::Wage, "P2", "100");
    E.StoreIncome(THealthEnv::Wage, "P3", "100");
    // P1: September and July of the year before; the latest is taken.
    E.StoreDetail("P1", Code(1), "100", "201809");
    // For 201903 the eleven months before run from 201804 to 201902, so both of P1's rows are in
    // reach and 201809 wins. P2's 201803 falls just outside.
    E.StoreDetail("P1", Code(2), "100", "201807");
    // P2: only twelve months back.
    E.StoreDetail("P2", Code(3), "100", "201803");
    // P3: a copy that fails the row check (monthly premium above the annual one) is not stored.
    E.StoreDetail("P3", Code(4), "100", "201812", 7, "50");

    // The last argument asks for policies to be carried forward. P2 and P3 get no copy but keep
    // their summaries, with an empty row list.
    ASSERT_EQ(E.Health->Init("201903", 0, true), 0) << E.Health->GetLastError()->GetErrorMsg();
    EXPECT_EQ(Describe(*E.Health->GetSYJKBXSummarys()),
              Strings({"P1 100.00 [100.00]", "P2 100.00 []", "P3 100.00 []"}));
    const Strings stored = E.Stored();
    // The copy takes the start and end of the new month, not those of the row it came from.
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        "7 P1 201903 " + Code(1) + " 2019-03-01 2019-03-31 10000"),
              stored.end());
    // Four rows were stored above and one copy was added, so the sources are kept.
    EXPECT_EQ(stored.size(), 5u);
    auto copy = E.Health->GetSYJKBXSummarys()->GetSummaryItem(0)->GetSYJKBXItems()->GetSYJKBXItem(0);
    EXPECT_EQ(copy->GetSDYF(), "201903");
    EXPECT_EQ(copy->GetLSID(), "L9");  // the rest of the row stays as it was

    // Without carrying forward nothing is added.
    E.StoreIncome(THealthEnv::Wage, "P2", "5", "201904");
    // The declaration month is moved along with the month given to Init.
    E.Declare->SDYF = "201904";
    ASSERT_EQ(E.Health->Init("201904", 0, false), 0);
    EXPECT_EQ(E.Stored().size(), 5u);
    // Goes back one full year: the month stays and only the year changes.
    EXPECT_EQ(TUlv_YKYJ_SYJKBXManager::PrevYearMonth("201905"), "201805");
}

TEST_F(HealthManagerTest, SaveReplacesThePersonsRowsOfTheMonth) {
    E.StoreIncome(THealthEnv::Wage, "P1", "150");
    // The March row with code 9 is not in the summary saved below and must disappear, while the
    // same code in February must stay.
    E.StoreDetail("P1", Code(9), "1");
    E.StoreDetail("P1", Code(9), "1", "201902");
    ASSERT_EQ(E.Health->Init("201903", 0, false), 0);

    auto summary = Summary("P1", "150", {Row("P1", 1, "100"), Row("P1", 2, "50")});
    ASSERT_EQ(E.Health->SaveObject(summary.Get(), nullptr), 0)
        << E.Health->GetLastError()->GetErrorMsg();
    EXPECT_EQ(E.Stored(), Strings({"7 P1 201902 " + Code(9) + " 2018-09-01 2018-09-30 100",
                                   "7 P1 201903 " + Code(1) + " 2019-03-01 2019-03-31 10000",
                                   "7 P1 201903 " + Code(2) + " 2019-03-01 2019-03-31 5000"}));
    // The manager's own list already shows the new rows after the save, without another Init.
    EXPECT_EQ(Describe(*E.Health->GetSYJKBXSummarys()), Strings({"P1 150.00 [100.00 50.00]"}));

    // Saved rows load back as they were written.
    ASSERT_EQ(E.Health->Init("201903", 0, false), 0);
    // Init runs again first, so these rows come from the database and not from the objects that
    // were saved.
    auto loaded = E.Health->GetSYJKBXSummarys()->GetSummaryItem(0)->GetSYJKBXItems();
    ASSERT_EQ(loaded->GetCount(), 2);
    EXPECT_EQ(loaded->GetSYJKBXItem(0)->GetNDBF(), Money("2400"));
    EXPECT_EQ(loaded->GetSYJKBXItem(0)->GetBDSXRQ(), rtl::EncodeDate(2019, 1, 1));

    // A summary without rows deletes the person's rows of the month.
    ASSERT_EQ(E.Health->SaveObject(Summary("P1", "150", {}).Get(), nullptr), 0);
    EXPECT_EQ(E.Stored(), Strings({"7 P1 201902 " + Code(9) + " 2018-09-01 2018-09-30 100"}));
}

TEST_F(HealthManagerTest, SaveObjectsIsAllOrNothing) {
    auto list = E.Health->NewSYJKBXSummaryItems();
    // The valid summary stands before the failing one, so anything written for P1 has to be undone
    // when the second fails.
    list->Add(rtl::Query<rtl::IInterface>(Summary("P1", "100", {Row("P1", 1, "100")})));
    auto orphan = E.Health->NewSYJKBXSummaryItem();  // no person: its save fails
    list->Add(rtl::Query<rtl::IInterface>(orphan));
    EXPECT_EQ(E.Health->SaveObjects(list.Get(), 0, nullptr), -1);
    // The caller gets the code and text of the batch as a whole, not those of the single summary
    // that failed.
    EXPECT_EQ(E.Health->GetLastError()->GetErrorCode(), 1000001);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "批量修改商业健康保险保存时失败。");
    EXPECT_TRUE(E.Stored().empty());
    // The list in memory must stay as it was too, otherwise it would show a P1 that the database
    // does not have.
    EXPECT_EQ(E.Health->GetSYJKBXSummarys()->GetCount(), 0);

    // Indexes start at 0, so this removes the summary without a person. The same list then saves,
    // which shows that the failed attempt left nothing behind that blocks a retry.
    list->Delete(1);
    ASSERT_EQ(E.Health->SaveObjects(list.Get(), 0, nullptr), 0);
    EXPECT_EQ(E.Stored().size(), 1u);
    EXPECT_EQ(Describe(*E.Health->GetSYJKBXSummarys()), Strings({"P1 100.00 [100.00]"}));
}

TEST_F(HealthManagerTest, RowCheckWarnsAboveTheCeilingAndRefusesCodesOfOthers) {
    std::string message, field;
    // The ceiling itself is allowed: 200 gives 0, and 200.01 gives 1. A result of 1 is a warning
    // to confirm, -1 a refusal.
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 1, "200").Get(), message, true, field), 0);
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 1, "200.01").Get(), message, true, field), 1);
    EXPECT_EQ(message,
              "姓名：人员P1  证照类型：居民身份证  证照号码：110101198501010011 "
              "你填写的【商业健康保险费】超过上限[200.00]元，请确认是否已正确填写？");

    // The code stored for P2 in another company, P2 being in normal state there.
    E.Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, GXSJ) VALUES "
        "(8, 'Q1', 201, '110101198501010099', '他人', '156', 1, '1985-01-05', '2019-03-01')");
    // NSRZT 0 makes Q1 count as a current holder of the code; the update to 1 further down takes
    // that away.
    E.Env.Exec("INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) VALUES "
               "(8, 'Q1', '201801', '999999', 1, 0)");
    E.StoreDetail("Q1", Code(5), "10", "201903", 8);
    // Emptied so that the warning text from the check above cannot be mistaken for the result of
    // the next one.
    message.clear();
    field.clear();
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 5, "10").Get(), message, true, field), -1);
    EXPECT_EQ(message, "税优识别码[" + Code(5) + "]已经被姓名[他人]使用，不允许重复添加，请修改。");
    // With false as the fourth argument the same row passes, so the search for other holders of
    // the code is skipped.
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 5, "10").Get(), message, false, field), 0);
    // Another month, or the person's own code, is no duplicate.
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 6, "10").Get(), message, true, field), 0);
    E.Env.Exec("UPDATE NSRJCXXBDB SET NSRZT = 1 WHERE NSRID = 'Q1'");
    // Q1's row with code 5 is still stored; only the holder's state has changed, and that alone
    // lifts the refusal.
    EXPECT_EQ(E.Health->VerifyObject(Row("P1", 5, "10").Get(), message, true, field), 0);
}

TEST_F(HealthManagerTest, SummaryCheck) {
    // Field is the expected name of the faulty field. For a fault in one row it ends in the row's
    // position counted from 1, so SYSBM2 is the code of the second row.
    struct Case {
        const char* Name;
        rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> Summary;
        int32_t Result;
        const char* Field;
        std::string Message;
    };
    auto badSecond = Row("P1", 2, "50");
    badSecond->SetSYSBM("201400000000000001");
    // The amounts sit close to the limits. 100 + 49.99 = 149.99 misses the total of 150 by one
    // hundredth and is refused. 150 + 100 = 250 matches its total but exceeds 200, which only
    // warns. 150 + 50 = 200 meets the limit exactly and passes.
    const Case cases[] = {
        {"no rows", Summary("P1", "100", {}), -1, "",
         "商业健康保险附表未填写完整，请补充完整后再进行申报。"},
        {"second row's code", Summary("P1", "150", {Row("P1", 1, "100"), badSecond}), -1,
         "SYSBM2", "税优识别码不符合规则，请修改。"},
        {"same code twice", Summary("P1", "150", {Row("P1", 1, "100"), Row("P1", 1, "50")}), -1,
         "SYSBM2", "税优识别码【" + Code(1) + "】已存在，不允许重复添加。"},
        {"total differs", Summary("P1", "150", {Row("P1", 1, "100"), Row("P1", 2, "49.99")}), -1,
         "BQKCJE", "总商业健康保险费与商业健康保险附表中本期扣除总金额不一致，请修改。"},
        {"above 200", Summary("P1", "250", {Row("P1", 1, "150"), Row("P1", 2, "100")}), 1,
         "BQKCJE", "当前月份商业保险之和超过200.00，请注意。"},
        {"valid", Summary("P1", "200", {Row("P1", 1, "150"), Row("P1", 2, "50")}), 0, "", ""},
    };
    for (const auto& c : cases) {
        // The message is read from the manager's last error, which outlives a call; without
        // clearing it, the valid case could see the text of the case before it.
        E.Health->GetLastError()->Clear();
        // A leftover value shows that the check resets the field name, also when it has no field
        // to name.
        std::string field = "old";
        EXPECT_EQ(E.Health->VerifyObject(c.Summary.Get(), field, true), c.Result) << c.Name;
        EXPECT_EQ(field, c.Field) << c.Name;
        EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), c.Message) << c.Name;
    }
}

TEST_F(HealthManagerTest, CanDeclareReportsEveryInvalidSummary) {
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    E.StoreDetail("P3", Code(7), "1", "201904");
    E.StoreDetail("P3", Code(8), "1", "201903", 8);
    EXPECT_FALSE(E.Health->CheckSYJKBXExist());  // only other months or companies
    E.StoreDetail("P1", Code(1), "100");
    E.Health->GetLastError()->SetError(5, "kept");
    // P1's income of 100 is matched by its one row of 100. The test does not call Init itself, so
    // the check has to get at the stored rows on its own.
    EXPECT_TRUE(E.Health->GetCanDeclare());
    EXPECT_TRUE(E.Health->CheckSYJKBXExist());

    // P2 now has income but no policy row, which is enough to block the declaration.
    E.StoreIncome(THealthEnv::Wage, "P2", "80");
    EXPECT_FALSE(E.Health->GetCanDeclare());
    auto error = E.Health->GetLastError();
    // With code 2 the message is the path of a report file. The assertion stops the test on
    // another code, as the lines below would otherwise read and delete whatever the message
    // happens to name.
    ASSERT_EQ(error->GetErrorCode(), 2);
    // The report is written in GBK and has to be converted before it can be compared with the
    // literals here. It is read before the file is removed.
    const std::string text = rtl::FromGbk(framework::LoadStringFromFile(error->GetErrorMsg()));
    std::filesystem::remove(error->GetErrorMsg());
    EXPECT_NE(text.find("商业健康保险数据校验失败，详细错误信息如下："), std::string::npos);
    EXPECT_NE(text.find("证照类型【居民身份证】证照号码【110101198501010012】 姓名【人员P2】："
                        "商业健康保险附表未填写完整，请补充完整后再进行申报。"),
              std::string::npos);
    // P1's summary is valid and must not be listed.
    EXPECT_EQ(text.find("人员P1"), std::string::npos);
}

TEST_F(HealthManagerTest, RowsReadThePersonAndCopiesShareIt) {
    auto row = E.Health->NewSYJKBXItem();
    // Without a person the row answers with empty text instead of failing.
    EXPECT_EQ(row->GetXM(), "");
    EXPECT_EQ(row->GetZZLX(), "");
    auto person = details::CompanyPerson("P1");
    row->SetNsrItem(person);
    EXPECT_EQ(row->GetXM(), "人员P1");
    EXPECT_EQ(row->GetZZHM(), THealthEnv::Id1);
    EXPECT_EQ(row->GetZZLX(), "201");
    auto copy = E.Health->NewSYJKBXItem();
    copy->Assign(row.Get());
    // Compares the pointers: Assign shares the person object and does not clone it, so a change
    // made to the person through one row is seen through the other.
    EXPECT_EQ(copy->GetNsrItem().Get(), person.Get());

    auto summary = Summary("P1", "10", {row});
    auto summaryCopy = E.Health->NewSYJKBXSummaryItem();
    summaryCopy->Assign(summary.Get());
    EXPECT_EQ(summaryCopy->GetNsrItem().Get(), person.Get());
}

TEST_F(HealthManagerTest, FindByNSRIDGivesTheFirstMatch) {
    auto list = E.Health->NewSYJKBXSummaryItems();
    auto first = Summary("P1", "10", {});
    // P2 comes first and a second P1 last, so neither the first entry nor the last match can pass
    // for the right answer.
    list->Add(rtl::Query<rtl::IInterface>(Summary("P2", "5", {})));
    list->Add(rtl::Query<rtl::IInterface>(first));
    list->Add(rtl::Query<rtl::IInterface>(Summary("P1", "20", {})));
    EXPECT_EQ(list->FindByNSRID("P1").Get(), first.Get());
    EXPECT_EQ(list->FindByNSRID("P9").Get(), nullptr);
    EXPECT_EQ(list->FindByNSRID("p1").Get(), nullptr);  // compared exactly
    // Three entries have indexes 0 to 2; one past the end gives null instead of an error.
    EXPECT_EQ(list->GetSummaryItem(3).Get(), nullptr);
}

TEST_F(HealthManagerTest, CategoryManagerHandsOutOneRegisteredManager) {
    TUlv_YKYJ_CategoryManager categories;
    rtl::Ref<IUlv_YKYJ_SYJKBXManager> first, second;
    categories.GetSYJKBXManager(first);
    categories.GetSYJKBXManager(second);
    // Stops here on null, since the lines below call through the pointer.
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetObject()->ClassName(), "TUlv_YKYJ_SYJKBXManager");
    // The managers are reached here without the local categories object, so they do not depend on
    // its lifetime. Releasing them keeps this test's manager from being handed to a later one.
    YKYJManagers().Release();
}

}  // namespace
}  // namespace withholdcore
