/*
 * Checks the declaration, feedback, salary, risk, code-parameter and health-scan services against
 * a real database in a temporary folder. The fixture opens one store, enters two companies and
 * leaves the second one entered as the current company. Tests put rows in with plain SQL and read
 * them back through the services, so both the reading and the limit to one company are exercised.
 * The system month comes from a member that a test may change at will. Several tests end by
 * closing the store, after which the same services must answer with errors, empty lists or null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "outside/zedur/ZedurDeclares.h"
#include "winapi/TempDir.h"

namespace zedur {
namespace {

namespace fs = std::filesystem;

// A layout database with two companies; the first is logged in and the system month is 201901.
class ZedurDeclaresTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = winapi::NewTempFolder("zedurdecl");
        Store = std::make_unique<TZedurStore>(Root / "AppModules" / "ZEDUR");
        // The clock reads the member at each call, so a test moves the system month just by
        // assigning Month.
        Store->SetClock([this] { return Month; });
        std::string error;
        ASSERT_TRUE(Store->Upgrade(error)) << error;
        // The order matters: EnterCompany makes the company it returns the current one, so Company
        // has to be entered last.
        Other = Store->EnterCompany("91110000OTHER00001", "另一单位", error);
        Company = Store->EnterCompany("91110108MA0000000X", "示例扣缴单位", error);
        ASSERT_GT(Company, 0) << error;
    }
    // The store goes first, so that its database is closed before the folder is removed. The
    // error_code form keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        Store.reset();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    // A failed assertion here leaves only this helper: the test that called it is marked as failed
    // but runs on.
    void Exec(const std::string& sql) {
        auto command = Store->DB()->NewCommand();
        ASSERT_TRUE(command->ExecuteSQL(sql)) << command->GetLastError() << "\n" << sql;
    }
    // A declaration of the logged-in company (or `company`).
    void Declare(const std::string& sdyf, const std::string& kind, int mark, int state,
                 int pay = 0, const std::string& tax = "0.00", int awaits = 0,
                 int64_t company = 0) {
        // The WYSBH text is built from month and kind alone, for example "W201812SB0603", so two
        // companies with the same month and kind get the same one. A `company` of 0 stands for the
        // logged-in company.
        Exec("INSERT INTO SBZB (KJYWRID, SDYF, BBLB, WYSBH, SBBZ, CLZT, JKZT, YBTSE, DDFK) VALUES (" +
             std::to_string(company ? company : Company) + ", '" + sdyf + "', '" + kind +
             "', 'W" + sdyf + kind + "', " + std::to_string(mark) + ", " +
             std::to_string(state) + ", " + std::to_string(pay) + ", '" + tax + "', " +
             std::to_string(awaits) + ")");
    }
    // Joins month and kind of each record in list order, such as "201811SB0603", so that one
    // comparison checks both which records are there and how they are ordered.
    std::vector<std::string> Months(IDeclareInfos& list) {
        std::vector<std::string> months;
        for (int32_t i = 0; i < list.Count(); ++i)
            months.push_back(list.Item(i)->SDYF() + list.Item(i)->Kind());
        return months;
    }

    fs::path Root;
    std::string Month = "201901";
    std::unique_ptr<TZedurStore> Store;
    int64_t Company = 0, Other = 0;
};

// Without a stored choice the current month is the one before the system month, which for 201901
// means going back into the previous year: 201812.
TEST_F(ZedurDeclaresTest, TheCurrentIncomeMonthFollowsTheClockUntilAMonthIsChosen) {
    auto info = rtl::MakeRef<TSBInfo>(*Store);
    struct Case {
        const char* System;
        const char* Current;
    } cases[] = {{"201901", "201812"}, {"201803", "201802"}, {"202012", "202011"}};
    for (const Case& c : cases) {
        Month = c.System;
        EXPECT_EQ(info->SystemMonth(), c.System);
        EXPECT_EQ(info->CurrentSDYF(), c.Current) << c.System;
    }

    Month = "201901";
    // With this record present, choosing 201811 needs nothing added, while 201810 has no record
    // and makes CheckSDYF return true.
    Declare("201811", KindWithholding, 2, 3);
    auto manager = rtl::MakeRef<TDKDJManager>(*Store);
    // Chosen months: true when the kind's record must be added first.
    struct Choice {
        const char* Month;
        bool AddFirst;
        bool Accepted;
    } choices[] = {
        {"201811", false, true}, {"201810", true, true}, {"2018-1", false, false},
        {"201813", false, false}, {"", false, false},
    };
    for (const Choice& c : choices) {
        // Read before the call, because a refused month must leave the current one as it was.
        const std::string before = info->CurrentSDYF();
        EXPECT_EQ(manager->CheckSDYF(c.Month, KindWithholding), c.AddFirst) << c.Month;
        // CheckSDYF returns false both for a month that already has its record and for a refused
        // month; only the error text tells the two apart.
        EXPECT_EQ(manager->GetErrorMsg().empty(), c.Accepted) << c.Month;
        EXPECT_EQ(info->CurrentSDYF(), c.Accepted ? c.Month : before) << c.Month;
    }
    // The chosen month is the company's own.
    std::string error;
    // Entering the other company switches to it. The last accepted choice, 201810, was stored for
    // the first company, so this one falls back to the default 201812.
    Store->EnterCompany("91110000OTHER00001", "", error);
    EXPECT_EQ(info->CurrentSDYF(), "201812");
    Store->Close();
    EXPECT_FALSE(manager->CheckSDYF("201811", KindWithholding));
    EXPECT_EQ(manager->GetErrorMsg(), TextNoLogin);
}

TEST_F(ZedurDeclaresTest, RecordsCarryTheirStateAndBelongToTheCompany) {
    Declare("201812", KindWithholding, 2, 3, 1, "1234.50", 1);
    Declare("201812", KindSpecificIndustry, 0, 0);
    Declare("201811", KindWithholding, 2, 5);
    // Same month and kind as the first record but another company: if the company were left out of
    // a query, its 9.00 or an extra list entry would show up below.
    Declare("201812", KindWithholding, 2, 3, 0, "9.00", 0, Other);
    // The record ids are given by the database, so the dependent rows pick them up with a SELECT
    // instead of assuming numbers.
    Exec("INSERT INTO ZFXX (SBID, ZFZT) SELECT SBID, 2 FROM SBZB WHERE SDYF = '201811'");
    // The company condition is needed here, since the other company also has an SB0603 record for
    // 201812 that would get a detail row too.
    Exec("INSERT INTO SBCB (SBID, SDXM) SELECT SBID, '0101' FROM SBZB "
         "WHERE SDYF = '201812' AND BBLB = 'SB0603' AND KJYWRID = " + std::to_string(Company));

    auto info = rtl::MakeRef<TSBInfo>(*Store);
    // The system month 201901 makes 201812 current. Of its two records, the withholding one is
    // returned.
    auto current = info->CurrentDeclare();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Kind(), "SB0603");
    EXPECT_EQ(current->SDYF(), "201812");
    EXPECT_EQ(current->WYSBH(), "W201812SB0603");
    EXPECT_EQ(current->SubmitMark(), 2);
    EXPECT_EQ(current->ProcessState(), 3);
    EXPECT_EQ(current->PayState(), 1);
    EXPECT_EQ(current->TaxToPay(), rtl::Currency::Parse("1234.50"));
    EXPECT_TRUE(current->AwaitsFeedback());
    EXPECT_EQ(current->DetailCount(), 1);
    // A record without a ZFXX row still gives an object, with state 0; the 201811 record has such
    // a row and gives its state 2.
    EXPECT_EQ(current->InvalidInfo()->State(), 0);
    EXPECT_EQ(info->FindDeclare("201811", KindWithholding)->InvalidInfo()->State(), 2);
    // A month or kind without a record gives a null reference, not an empty record.
    EXPECT_FALSE(info->FindDeclare("201810", KindWithholding));
    EXPECT_FALSE(info->FindDeclare("201812", KindRestrictedShares));
    EXPECT_EQ(info->CountValue(), 2);

    auto all = rtl::MakeRef<TDatabaseAccessService>(*Store)->AllDeclares();
    EXPECT_EQ(Months(*all), (std::vector<std::string>{"201811SB0603", "201812SB0603",
                                                      "201812SB0611"}));
    EXPECT_TRUE(all->Sort("SDYF", true));
    // Latest month first; records of one month keep their order.
    EXPECT_EQ(Months(*all), (std::vector<std::string>{"201812SB0603", "201812SB0611",
                                                      "201811SB0603"}));
    // Sorting by this column is refused with false, although the table has it.
    EXPECT_FALSE(all->Sort("SBBZ", false));
    // Valid indexes run from 0 to Count() - 1. With three records, 3 and -1 both give null.
    EXPECT_FALSE(all->Item(3));
    EXPECT_FALSE(all->Item(-1));

    auto fresh = info->NewDeclareInfos();
    EXPECT_EQ(fresh->Count(), 0);
    fresh->Add(all->Item(0));
    // Adding a null reference is ignored, so the count stays at 1.
    fresh->Add({});
    EXPECT_EQ(fresh->Count(), 1);
    fresh->Clear();
    EXPECT_EQ(fresh->Count(), 0);

    Store->Close();
    // After closing, the list is still an object, only empty, whereas the single record is null.
    // Callers can use the list without a null check but not the record.
    EXPECT_EQ(info->AllDeclares()->Count(), 0);
    EXPECT_FALSE(info->CurrentDeclare());
}

// A month and kind may be stored once per company, and the rule holds for both ways in:
// CreateDeclare and SaveDeclare.
TEST_F(ZedurDeclaresTest, AMonthsRecordIsCreatedOncePerKind) {
    auto info = rtl::MakeRef<TSBInfo>(*Store);
    // A record of the other company must not count as a duplicate, so the first case below still
    // succeeds.
    Declare("201812", KindWithholding, 0, 0, 0, "0.00", 0, Other);
    struct Case {
        const char* Month;
        const char* Kind;
        int Type;
        bool Created;
    } cases[] = {
        {"201812", KindWithholding, 0, true},  {"201812", KindWithholding, 0, false},
        {"201812", KindSpecificIndustry, 3, true}, {"201812", KindRestrictedShares, 1, false},
        {"20181", KindWithholding, 0, false},  {"201800", KindWithholding, 0, false},
        {"201811", "", 0, false},
    };
    for (const Case& c : cases) {
        // CreateDeclare returns 0 on success. The refusals are a repeated month and kind, the
        // restricted-shares kind, a month of five digits, month 00 and an empty kind; each must
        // also leave an error text.
        EXPECT_EQ(info->CreateDeclare(c.Month, c.Kind, c.Type) == 0, c.Created)
            << c.Month << c.Kind << c.Type;
        EXPECT_EQ(info->GetErrorMsg().empty(), c.Created) << c.Month << c.Kind << c.Type;
    }
    EXPECT_EQ(Months(*info->AllDeclares()),
              (std::vector<std::string>{"201812SB0603", "201812SB0611"}));
    EXPECT_EQ(info->FindDeclare("201812", KindSpecificIndustry)->DeclareType(), 3);

    // Through a new list: the record is stored once, as it was made.
    auto list = info->NewDeclareInfos();
    // AddNew only puts the record into the list. Its id of 0 shows that it is not stored yet;
    // SaveDeclare does that.
    auto fresh = list->AddNew("201811", KindWithholding);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(fresh->Id(), 0);
    EXPECT_EQ(fresh->SubmitMark(), 0);
    ASSERT_EQ(info->SaveDeclare(*fresh), 0) << info->GetErrorMsg();
    // The second save is refused because the month and kind are now taken, and so is saving the
    // record as read back from the database. The count of 3 is the two records created above plus
    // this one.
    EXPECT_NE(info->SaveDeclare(*fresh), 0);
    EXPECT_NE(info->SaveDeclare(*info->FindDeclare("201811", KindWithholding)), 0);
    EXPECT_EQ(info->AllDeclares()->Count(), 3);

    Store->Close();
    EXPECT_NE(info->CreateDeclare("201810", KindWithholding, 0), 0);
    EXPECT_EQ(info->GetErrorMsg(), TextNoLogin);
}

// A record is answered when its submit mark is 2 and its state is 2 (failed) or 3 (succeeded).
// States 0, 1 and 5 stay waiting, and so does mark 0 even with state 3.
TEST_F(ZedurDeclaresTest, FeedbackAnswersTheRecordsThatAreNoLongerInProcess) {
    struct Case {
        const char* Month;
        int Mark, State;
        bool Answered;
    } cases[] = {
        {"201801", 2, 3, true}, {"201802", 2, 2, true}, {"201803", 2, 0, false},
        {"201804", 2, 1, false}, {"201805", 2, 5, false}, {"201806", 0, 3, false},
    };
    // Each record starts out awaiting feedback, so a flag that is off afterwards was cleared by
    // the fetch.
    for (const Case& c : cases) Declare(c.Month, KindWithholding, c.Mark, c.State, 0, "0.00", 1);
    auto data = rtl::MakeRef<TDatabaseAccessService>(*Store);
    auto asked = data->AllDeclares();
    auto results = rtl::MakeRef<TDeclareInfos>();
    auto feedback = data->Feedback();
    ASSERT_EQ(feedback->Fetch(*results, *asked, nullptr), 0) << feedback->LastResult();
    EXPECT_EQ(Months(*results), (std::vector<std::string>{"201801SB0603", "201802SB0603"}));
    // The result text has one line for each answered record: kind, month and outcome, each line
    // ended by a line feed.
    EXPECT_EQ(feedback->LastResult(), "SB0603 201801 申报成功\nSB0603 201802 申报失败\n");
    EXPECT_FALSE(feedback->LastResultIsFile());
    // The records are read anew to see what was stored. The cases are in ascending month order, as
    // the list is, so one index serves both.
    auto now = data->AllDeclares();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(now->Item(static_cast<int32_t>(i))->AwaitsFeedback(), !cases[i].Answered)
            << cases[i].Month;

    // A result set by the test: the fetch fails and changes nothing.
    data->FeedbackObject().SetAnswer(3, "网络连接失败");
    results->Clear();
    EXPECT_EQ(feedback->Fetch(*results, *asked, nullptr), 3);
    EXPECT_EQ(feedback->LastResult(), "网络连接失败");
    EXPECT_EQ(results->Count(), 0);
    // Back to the normal answer, so that the failure below comes from the closed store alone.
    data->FeedbackObject().SetAnswer(0, "");
    Store->Close();
    EXPECT_NE(feedback->Fetch(*results, *asked, nullptr), 0);
    EXPECT_EQ(feedback->LastResult(), TextNoLogin);
}

// Follows one salary row from being counted under the old rule, through loading and changing, to
// being saved and no longer counted.
TEST_F(ZedurDeclaresTest, SalaryRowsOfTheOldRuleAreCountedAndRewritten) {
    const std::string company = std::to_string(Company);
    // The salary rows below refer to this person as NSRID 1, which relies on it being the first
    // row in a fresh table.
    Exec("INSERT INTO NSRXX (KJYWRID, XM) VALUES (" + company + ", '张三')");
    struct Row {
        const char* Item;
        const char* Month;
        const char* Deduction;
    } rows[] = {
        {"0101", "201809", "3500.00"}, {"0101", "201809", "4800.00"}, {"0101", "201809", "3500.01"},
        {"0102", "201809", "4800"},    {"0400", "201809", "3500.00"}, {"0101", "201808", "3500.00"},
    };
    for (const Row& r : rows)
        Exec(std::string("INSERT INTO SRMX (KJYWRID, NSRID, SDYF, SDXM, SRE, JCFY) VALUES (") +
             company + ", 1, '" + r.Month + "', '" + r.Item + "', '8000.00', '" + r.Deduction +
             "')");
    auto service = rtl::MakeRef<TReportManageService>(*Store);
    int32_t count = -1;
    ASSERT_EQ(service->OldRuleCount("201809", count), 0);
    // Five of the six rows belong to 201809, but only three of them count.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(service->OldRuleCount("201810", count), 0);
    EXPECT_EQ(count, 0);

    auto managers = service->ItemManagers();
    ASSERT_EQ(managers.size(), 3u);
    EXPECT_EQ(managers[0]->ItemCode(), "0101");
    EXPECT_EQ(managers[0]->TableName(), "SRMX");
    ASSERT_EQ(managers[0]->Load("201809"), 0) << managers[0]->ErrorText();
    auto loaded = managers[0]->Rows();
    // Load takes one month and one item code: the three 0101 rows of 201809, in the order they
    // were inserted. The 3500.01 row is loaded as well, so loading does not depend on the old-rule
    // amounts.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1]->Deduction(), rtl::Currency::FromInt(4800));
    EXPECT_EQ(loaded[1]->Income(), rtl::Currency::FromInt(8000));
    // A new value is written by Save only if Update is called on the row after it is set.
    loaded[1]->SetDeduction(rtl::Currency::FromInt(5000));
    loaded[1]->Update();
    // A change without the follow-up update is not saved.
    loaded[0]->SetDeduction(rtl::Currency::FromInt(5000));
    ASSERT_EQ(managers[0]->Save("SAVETYPE=UPDATE;"), 0) << managers[0]->ErrorText();
    ASSERT_EQ(service->OldRuleCount("201809", count), 0);
    // Only the row that went from 4800.00 to 5000 leaves the count: 3 - 1 = 2.
    EXPECT_EQ(count, 2);
    // The managers are kept until reset.
    EXPECT_EQ(service->ItemManagers()[0].Get(), managers[0].Get());
    service->Reset();
    // The local list still holds the old managers, so a new one cannot land at the same address
    // and the comparison of pointers is sound.
    EXPECT_NE(service->ItemManagers()[0].Get(), managers[0].Get());

    Store->Close();
    EXPECT_NE(service->OldRuleCount("201809", count), 0);
    EXPECT_NE(managers[0]->Load("201809"), 0);
    EXPECT_EQ(managers[0]->ErrorText(), TextNoLogin);
    EXPECT_EQ(managers[0]->Save(""), -1);
}

TEST_F(ZedurDeclaresTest, AgentsRisksAndCodeParameters) {
    Exec("UPDATE KJYWRXX SET ZGSWJGDM = '11101080000', ZGSWJGMC = '海淀税务局', HYDM = '6510' "
         "WHERE KJYWRID = " + std::to_string(Company));
    // The list holds both companies, not just the logged-in one; columns that were not filled come
    // back as empty text.
    const auto list = rtl::MakeRef<TKjywrInfoManager>(*Store)->CompanyList();
    EXPECT_EQ(list, (std::vector<TKjywrEntry>{
                        {"91110000OTHER00001", "另一单位", "", "", ""},
                        {"91110108MA0000000X", "示例扣缴单位", "11101080000", "海淀税务局", "6510"}}));

    auto risks = rtl::MakeRef<TFXTSManager>(*Store);
    EXPECT_TRUE(risks->Entries().empty());
    EXPECT_EQ(risks->Address(), "");
    // Of these three rows only the first may come out: the second has YDBZ 1 and the third belongs
    // to the other company.
    Exec("INSERT INTO FXTSXX (KJYWRID, TSBT, YDBZ) VALUES (" + std::to_string(Company) +
         ", '个税风险提示', 0), (" + std::to_string(Company) + ", '已读', 1), (" +
         std::to_string(Other) + ", '别家', 0)");
    Exec("INSERT INTO DMCS (CSMC, CSZ) VALUES ('FXTSDZ', 'https://fxts.example/notice')");
    EXPECT_EQ(risks->Entries(), std::vector<std::string>{"个税风险提示"});
    EXPECT_EQ(risks->Address(), "https://fxts.example/notice");

    auto dict = rtl::MakeRef<TZedurCodeDict>(*Store);
    // The new amount starts with 201810: 201809 still gives 3500, 201810 gives 5000. Text that is
    // not a month counts as the old rule and gives 3500.
    struct Month {
        const char* Sdyf;
        bool New;
        int Amount;
    } months[] = {{"201809", false, 3500}, {"201810", true, 5000}, {"201901", true, 5000},
                  {"2018", false, 3500},   {"", false, 3500}};
    for (const Month& m : months) {
        EXPECT_EQ(dict->IsNewDeductionMonth(m.Sdyf), m.New) << m.Sdyf;
        EXPECT_EQ(dict->DeductionAmount(m.Sdyf), rtl::Currency::FromInt(m.Amount)) << m.Sdyf;
    }
    // Without an entry of its own, the deadline is the 15th of the system month, here 201901.
    EXPECT_EQ(dict->Deadline(KindWithholding), "2019-01-15");
    // The parameter name carries kind and system month, so this entry moves the deadline of one
    // kind only and the other stays on the 15th.
    Exec("INSERT INTO DMCS (CSMC, CSZ) VALUES ('SBQX_SB0603_201901', '2019-01-21'), "
         "('CDBZ', '1')");
    EXPECT_EQ(dict->Deadline(KindWithholding), "2019-01-21");
    EXPECT_EQ(dict->Deadline(KindSpecificIndustry), "2019-01-15");
    EXPECT_TRUE(dict->MenuFlag());
}

TEST_F(ZedurDeclaresTest, TheHealthScanMarksAFailedDeclaration) {
    auto scan = rtl::MakeRef<THealthScanManager>(*Store);
    Declare("201811", KindWithholding, 2, 3);
    // State 4 alone is not enough: with submit mark 0 the declaration was never submitted, so the
    // scan must leave its state at 0.
    Declare("201812", KindWithholding, 0, 4);
    scan->Scan(0);
    EXPECT_EQ(scan->State(), 0);
    // Mark 2 together with state 4 is what the scan looks for, so the state becomes 1.
    Declare("201812", KindSpecificIndustry, 2, 4);
    scan->Scan(0);
    EXPECT_EQ(scan->State(), 1);
}

}  // namespace
}  // namespace zedur
