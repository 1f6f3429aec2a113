/*
 * Exercises two ways of producing wage rows for the income month: copying an earlier month with
 * ImportFromPreMonth, and making zero-income rows with GenerateZeroSRObjects. The tests put source
 * rows in with plain SQL, call the manager, then compare the return value, the last error and the
 * table. A refusal of the whole call comes back as -1 with a message, while trouble with single
 * rows goes to a report file whose path is the last error's text under code 2. A copy without
 * failures leaves such a report too. The last error belongs to the manager, so it is read right
 * after the call it describes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

// The wage manager's copy of an earlier month and its zero-income rows, over the fixture agent
// database (agent 7, income month 201903) with the persons P1 (employee), P2 (no employee),
// P3 (abnormal) and P4 (no change row before 201905).
namespace withholdcore {
namespace {

using testenv::ExpectColumns;
using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TStoredRow;

// Stands in for the declaration check. A test flips Declared halfway through, so one test can see
// the month open first and declared afterwards.
class TDeclaredManager : public testenv::TTestDeclareManager {
public:
    bool IsDeclared() override { return Declared; }
    bool Declared = false;
};

constexpr const char* Rule = "===================================================";

class MgrGZXJCopyTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so Declare is put in place when Manager already
    // exists. The tests that set Declared therefore depend on the manager asking the category at
    // the time of a call, not at its construction.
    MgrGZXJCopyTest() { Env.Category->Declare = Declare; }

    IUlv_YKYJ_TaxItemManagerGZXJ& Intf() { return *Manager; }
    std::string LastError() { return Manager->GetLastError()->GetErrorMsg(); }
    int32_t LastCode() { return Manager->GetLastError()->GetErrorCode(); }

    // The report file named in the last error (code 2).
    std::string Report() {
        // Under code 2 the error text is a file path; under other codes it is a message. The early
        // return keeps a message from being opened as a file, and the caller's comparison then
        // fails against an empty string.
        EXPECT_EQ(LastCode(), 2) << LastError();
        if (LastCode() != 2) return {};
        // The report is written in GBK, so it is converted before it is compared with the literals
        // of this source.
        return rtl::FromGbk(framework::LoadStringFromFile(LastError()));
    }

    struct TSource {
        const char* NSRID;
        const char* SDYF;
        const char* Amounts;  // "column=value, ..." of the stored row
    };
    // Puts in one row for agent 7 and item 0101 that spans the whole month. GXBZ 0, YKJSE 99 and
    // WYID 'source' are chosen to differ from what a copy must hold (1, 0 and a new tag), so a
    // value carried over by mistake shows up. Amounts is applied afterwards and can override these
    // defaults, as "SRE=1, WYID='kept'" does.
    void Store(const TSource& row) {
        auto funcs = framework::GetBaseFuncs();
        const std::string first =
            rtl::FormatDateTime("yyyy-mm-dd", funcs->FirstDayOfMonth(row.SDYF));
        const std::string last = rtl::FormatDateTime("yyyy-mm-dd", funcs->LastDayOfMonth(row.SDYF));
        Env.Env.Exec(std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, "
                                 "ZZRQ, KJYF, GXBZ, YKJSE, WYID, SRE, JCFY) VALUES (7, '") +
                     row.NSRID + "', '" + row.SDYF + "', '0101', '" + first + "', '" + last +
                     "', '" + row.SDYF + "', 0, 99, 'source', 8000, 5000)");
        // With empty Amounts the UPDATE would have nothing after SET and would not parse, so it is
        // left out.
        if (*row.Amounts) {
            Env.Env.Exec(std::string("UPDATE Ulv_YKYJ_GZXJB SET ") + row.Amounts +
                         " WHERE NSRID='" + row.NSRID + "' AND SDYF='" + row.SDYF + "'");
        }
    }
    // Sorted by person, so index 0 is P1 in the tests that store P1, whatever the order of
    // insertion.
    std::vector<TStoredRow> Month(const char* sdyf) {
        return StoredRows(Env.Env.DB(), "SELECT * FROM Ulv_YKYJ_GZXJB WHERE SDYF=? ORDER BY NSRID",
                          {std::string(sdyf)});
    }
    // The environment's comprehensive parameters: the same caps for every month, none loaded
    // for the current one (so a cap of 0 reads as unchanged).
    static testenv::TFixedZHCSCodeDict& Parameters() {
        // The returned reference outlives this local Ref, so it relies on the service keeping the
        // dictionary. The cast to a reference throws std::bad_cast if another kind of dictionary
        // is installed, instead of giving a null to write through.
        auto dict = framework::GetCodeDictService()->GetZHCSCodeDict();
        return dynamic_cast<testenv::TFixedZHCSCodeDict&>(*dict.Get());
    }
    // Start of a report line about a person's existence, status or type, with the values in
    // brackets. Lines about caps use the colon form of PersonColon, so the two are not
    // interchangeable.
    std::string Person(const char* nsrid) {
        auto person = TItemMgrEnv::Person(nsrid);
        return rtl::Format("姓名[%s] 证照类型[居民身份证] 证照号码[%s]，",
                           {person->GetXM(), person->GetZZHM()});
    }
    std::string PersonColon(const char* nsrid) {
        auto person = TItemMgrEnv::Person(nsrid);
        return rtl::Format("姓名：%s 证照类型：居民身份证 证照号码：%s，",
                           {person->GetXM(), person->GetZZHM()});
    }
    // Top part of a copy report. It ends without a line break, so the block of failures, which
    // opens with Rule, follows directly on the counts. With no failures this is the whole report.
    static std::string Header(int copied, int failed) {
        return std::string(Rule) + "\r\n正常工资薪金所得 复制往月信息\r\n" + Rule + "\r\n" +
               rtl::Format("成功复制【%d】条，失败【%d】条", {copied, failed});
    }

    // Members are built in the order written and destroyed in reverse, so the environment is there
    // before the manager is made and is still there when it goes.
    TItemMgrEnv Env;
    rtl::Ref<TDeclaredManager> Declare = rtl::MakeRef<TDeclaredManager>();
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
};

TEST_F(MgrGZXJCopyTest, RefusedMonthsChangeNothing) {
    Store({"P1", "201903", ""});
    Store({"P1", "201904", ""});
    // The income month itself and a later month are both refused: a source has to lie before
    // 201903. The source row stored for each shows that the refusal is not for want of data.
    for (const char* source : {"201903", "201904"}) {
        EXPECT_EQ(Intf().ImportFromPreMonth(source, "", nullptr, nullptr), -1) << source;
        EXPECT_EQ(LastCode(), 2002026);
        EXPECT_EQ(LastError(), std::string("不支持从[") + source +
                                   "]所得月份数据生成[201903]所得月份明细数据。");
    }
    // From here on the source 201902 is an acceptable month, so the refusal that follows can only
    // come from the declaration.
    Declare->Declared = true;
    Store({"P1", "201902", ""});
    EXPECT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, nullptr), -1);
    EXPECT_EQ(LastCode(), 2002004);
    EXPECT_EQ(LastError(), "发放月份[201903]的数据已经正常申报，不能再重新生成数据！");
    ASSERT_EQ(Month("201903").size(), 1u);
    EXPECT_EQ(Month("201903")[0]["SRE"], "8000");
    // The three rows stored by the test and no more: neither of the refusals left a row behind.
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB"), 3);
}

TEST_F(MgrGZXJCopyTest, CopiesTheEmployeesAndReportsTheOthers) {
    Store({"P1", "201902", "BZ='备注', ZFGJJ=700"});
    Store({"P2", "201902", ""});
    Store({"P3", "201902", ""});
    Store({"P4", "201902", ""});
    // A person deleted since.
    Store({"P9", "201902", ""});
    // An older month with a different amount. The copy must show SRE 8000 from 201902; a 1 would
    // mean that the wrong month was read.
    Store({"P1", "201901", "SRE=1"});

    auto saved = Intf().NewTaxItems();
    // One copied row is enough for result 0, even though four others fail. The failures are
    // visible only in the report, so a caller that looks at the result alone does not learn of
    // them. P4 is reported as not existing because the check is made for 201903, before the first
    // change row.
    ASSERT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, saved.Get()), 0) << LastError();
    // Visited from the last row to the first.
    EXPECT_EQ(Report(), Header(1, 4) + Rule + "\r\n失败明细信息如下：" + Rule +
                            "姓名[] 证照类型[] 证照号码[]，该纳税人不存在。\r\n" + Person("P4") +
                            "该纳税人不存在。\r\n" + Person("P3") + "人员状态为[非正常]。\r\n" +
                            Person("P2") + "人员类型为[非雇员]。\r\n");

    auto copied = Month("201903");
    ASSERT_EQ(copied.size(), 1u);
    // Amounts and the remark come from the source row. The period moves to the whole of March and
    // KJYF is taken from the current business settings, while YKJSE drops from 99 to 0 and GXBZ
    // rises from 0 to 1, which marks the row as still to be calculated.
    ExpectColumns(copied[0], {{"NSRID", "P1"},
                              {"QSRQ", "2019-03-01"},
                              {"ZZRQ", "2019-03-31"},
                              {"KJYF", framework::GlobalVarsSystemBusinessInfo()->GetKJYF()},
                              {"SRE", "8000"},
                              {"ZFGJJ", "700"},
                              {"JCFY", "5000"},
                              {"BZ", "备注"},
                              {"GXBZ", "1"},
                              {"YKJSE", "0"}});
    // WYID is not copied along: the new row gets its own tag, made with the installation's salt.
    EXPECT_NE(copied[0]["WYID"], "source");
    EXPECT_TRUE(framework::GetBaseFuncs()->CheckRowTag(copied[0]["WYID"], WYIDSalt()));
    // The source month is as it was.
    EXPECT_EQ(Month("201902").size(), 5u);
    EXPECT_EQ(Month("201902")[0]["GXBZ"], "0");

    // The list passed as the last argument receives the rows that were saved, already carrying the
    // new month. The four failed persons do not appear in it.
    ASSERT_EQ(saved->GetCount(), 1);
    EXPECT_EQ(saved->GetTaxItem(0)->GetNSRID(), "P1");
    EXPECT_EQ(saved->GetTaxItem(0)->GetSDYF(), "201903");
}

TEST_F(MgrGZXJCopyTest, ExistingRowOfTheMonthIsUpdated) {
    // The stored row spans the same first and last day as the copy would, so both have the same
    // key. The copy must then overwrite the amounts (SRE 1 becomes 8000) and leave the existing
    // tag alone, instead of adding a second row.
    Store({"P1", "201903", "SRE=1, WYID='kept'"});
    Store({"P1", "201902", ""});
    ASSERT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, nullptr), 0) << LastError();
    EXPECT_EQ(Report(), Header(1, 0));
    auto rows = Month("201903");
    ASSERT_EQ(rows.size(), 1u);
    ExpectColumns(rows[0], {{"SRE", "8000"}, {"WYID", "kept"}, {"GXBZ", "1"}});
}

// The housing fund is checked only when its cap changed since the source month (the
// environment loads none for the current month, so any cap but 0 reads as changed); the annuity
// always; each against the current month's cap rounded to cents.
TEST_F(MgrGZXJCopyTest, CapsOfTheCurrentMonth) {
    struct TCase {
        const char* Name;
        int64_t HousingCap;
        const char* Amounts;
        const char* Refusal;  // empty: copied
    };
    // With a cap of 2000 against 0 for the other month, the fund counts as changed: 2000.01 is
    // refused and exactly 2000 passes. With a cap of 0 nothing changed, so even 2500 goes through
    // unchecked. The annuity pair does the same at 1500 and 1500.01, showing that the limit itself
    // is allowed.
    const TCase cases[] = {
        {"HousingAboveChangedCap", 2000, "ZFGJJ=2000.01",
         "住房公积金超过本地缴存上限[2000.00]，无法复制"},
        {"HousingAtChangedCap", 2000, "ZFGJJ=2000", ""},
        {"HousingAboveUnchangedCap", 0, "ZFGJJ=2500", ""},
        {"AnnuityAtCap", 2000, "NJ=1500", ""},
        {"AnnuityCentAboveCap", 2000, "NJ=1500.01", "年金超过本地缴存上限[1500.00]，无法复制"},
    };
    Parameters().NJCap = rtl::Currency::FromInt(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both months must be emptied. A copy left in 201903 would spoil the check for an empty
        // month, and the stored source row would collide with the next one of the same key.
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        Parameters().GJJCap = rtl::Currency::FromInt(c.HousingCap);
        Store({"P1", "201902", c.Amounts});
        const int32_t result = Intf().ImportFromPreMonth("201902", "", nullptr, nullptr);
        if (*c.Refusal) {
            // Result 6 means that rows were found but none could be copied. It differs from the -1
            // of a refused call, and the report is still written.
            EXPECT_EQ(result, 6) << LastError();
            EXPECT_EQ(Report(), Header(0, 1) + Rule + "\r\n失败明细信息如下：" + Rule +
                                    PersonColon("P1") + c.Refusal + "\r\n");
            EXPECT_TRUE(Month("201903").empty());
        } else {
            EXPECT_EQ(result, 0) << LastError();
            EXPECT_EQ(Report(), Header(1, 0));
            EXPECT_EQ(Month("201903").size(), 1u);
        }
    }
}

// Every month from 201710 on has the deduction of 5000; 201709 had another.
TEST_F(MgrGZXJCopyTest, BasicDeductionFollowsTheCurrentMonthWhenItChanged) {
    Store({"P1", "201709", "JCFY=3500"});
    // The row's 4000 differs from the 5000 in force, but 201902 and 201903 share the same
    // deduction, so the amount is kept. What counts is whether the deduction changed between the
    // two months, not whether the row agrees with it. From 201709 the 3500 is replaced by 5000.
    Store({"P1", "201902", "JCFY=4000"});

    ASSERT_EQ(Intf().ImportFromPreMonth("201709", "", nullptr, nullptr), 0) << LastError();
    ASSERT_EQ(Month("201903").size(), 1u);
    EXPECT_EQ(Month("201903")[0]["JCFY"], "5000");

    // Clears the first copy, so the second call inserts a fresh row and its 4000 cannot be
    // confused with the earlier 5000.
    Env.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE SDYF='201903'");
    ASSERT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, nullptr), 0) << LastError();
    ASSERT_EQ(Month("201903").size(), 1u);
    EXPECT_EQ(Month("201903")[0]["JCFY"], "4000");
}

TEST_F(MgrGZXJCopyTest, NothingToCopy) {
    // An earlier month passes the month check, so the call gets as far as looking for rows.
    // Finding none is an error with its own message, not a report with zero counts.
    EXPECT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, nullptr), -1);
    EXPECT_EQ(LastCode(), 2002011);
    EXPECT_EQ(LastError(), "没有可处理的数据！");
    EXPECT_TRUE(Month("201903").empty());
}

// A copy inside a caller's transaction leaves commit and rollback to the caller.
TEST_F(MgrGZXJCopyTest, CallersTransactionStaysOpen) {
    Store({"P1", "201902", ""});
    auto& db = Env.Env.DB();
    ASSERT_TRUE(db.StartTransaction());
    // The source row was stored before the transaction began. The copy is visible inside the
    // transaction and must vanish with the rollback; a commit inside the import would leave it in
    // the table.
    ASSERT_EQ(Intf().ImportFromPreMonth("201902", "", nullptr, nullptr), 0) << LastError();
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(Month("201903").size(), 1u);
    ASSERT_TRUE(db.Rollback());
    EXPECT_TRUE(Month("201903").empty());
}

TEST_F(MgrGZXJCopyTest, ZeroIncomeRowsForThePersonsWithout) {
    rtl::Ref<payeecore::INsrItems> persons;
    // Starts from a null reference and has the manager create the list. Of the four persons P1
    // alone is left, since P2 is no employee, P3 is abnormal and P4 does not exist in 201903 yet.
    ASSERT_EQ(Manager->DoLoadNsrZeroData(persons, true, "", nullptr, nullptr), 0) << LastError();
    ASSERT_TRUE(persons);
    EXPECT_EQ(testenv::Ids(*persons), std::vector<std::string>{"P1"});

    // The parameter text supplies fields of the new rows: SJLY=3 is found again in the stored row,
    // and SDXM names the income item.
    ASSERT_EQ(Intf().GenerateZeroSRObjects(persons.Get(), nullptr, nullptr, "SDXM=0101;SJLY=3;"), 0)
        << LastError();
    auto rows = Month("201903");
    ASSERT_EQ(rows.size(), 1u);
    ExpectColumns(rows[0], {{"NSRID", "P1"},
                            {"SDXM", "0101"},
                            {"SRE", "0"},
                            {"SJLY", "3"},
                            {"GXBZ", "1"},
                            {"QSRQ", "2019-03-01"}});
    EXPECT_TRUE(framework::GetBaseFuncs()->CheckRowTag(rows[0]["WYID"], WYIDSalt()));
    // Without a target list the rows join the manager's own.
    ASSERT_TRUE(Intf().GetAllTaxItems());
    EXPECT_EQ(Intf().GetAllTaxItems()->GetCount(), 1);

    // P1 has a row now: nobody is left.
    ASSERT_EQ(Manager->DoLoadNsrZeroData(persons, true, "", nullptr, nullptr), 0) << LastError();
    // The same variable is used again, so the count of 0 also shows that P1 from the first load
    // does not linger in it.
    EXPECT_EQ(persons->GetCount(), 0);
}

// A person list whose first entry has lost its person.
class TListWithoutFirstPerson : public payeecore::TNsrItems {
public:
    // Only the getter is changed; the entry still counts in the list, so a loop over the count
    // does meet the null at index 0.
    rtl::Ref<payeecore::INsrItem> GetNsrItem(int32_t index) override {
        return index == 0 ? nullptr : TNsrItems::GetNsrItem(index);
    }
};

TEST_F(MgrGZXJCopyTest, ZeroIncomeRowsWithErrorsAreReportedAndLeftOut) {
    // A row without its person does not pass the row's checks; the next one is kept.
    auto persons = rtl::MakeRef<TListWithoutFirstPerson>();
    // P2 merely fills index 0, which the list hides. P1 then sits at index 1 and must be saved
    // although the entry before it failed.
    persons->AddNsr(TItemMgrEnv::Person("P2"));
    persons->AddNsr(TItemMgrEnv::Person("P1"));
    auto target = Intf().NewTaxItems();
    // A bad row does not make the call fail: it returns 0 and puts the complaint in a report. That
    // report has no header with counts, unlike the one of a copy.
    ASSERT_EQ(Intf().GenerateZeroSRObjects(persons.Get(), target.Get(), nullptr, "SDXM=0101;"), 0)
        << LastError();
    EXPECT_EQ(Report(), "\r\n纳税人信息不全，系统不能保存，请检查。");
    ASSERT_EQ(Month("201903").size(), 1u);
    EXPECT_EQ(Month("201903")[0]["NSRID"], "P1");
    ASSERT_EQ(target->GetCount(), 1);
    EXPECT_EQ(target->GetTaxItem(0)->GetNSRID(), "P1");
}

TEST_F(MgrGZXJCopyTest, ZeroIncomeRowsRefusedInADeclaredMonth) {
    Declare->Declared = true;
    auto persons = payeecore::TaxNsrManager()->NewNsrItems();
    persons->AddNsr(TItemMgrEnv::Person("P1"));
    auto target = Intf().NewTaxItems();
    EXPECT_EQ(Intf().GenerateZeroSRObjects(persons.Get(), target.Get(), nullptr, "SDXM=0101;"), -1);
    EXPECT_EQ(LastCode(), 2002004);
    EXPECT_EQ(LastError(), "发放月份[201903]的数据已经正常申报，不能再重新生成数据！");
    // The refusal comes before the rows are handed out, so neither the caller's list nor the table
    // has gained one.
    EXPECT_EQ(target->GetCount(), 0);
    EXPECT_TRUE(Month("201903").empty());
}

TEST_F(MgrGZXJCopyTest, ZeroIncomeRowsOfAnotherItemAreRefused) {
    auto persons = payeecore::TaxNsrManager()->NewNsrItems();
    persons->AddNsr(TItemMgrEnv::Person("P1"));
    // The item is read from the parameter text, so a caller can ask the wage manager for another
    // item. It must refuse instead of storing the row under its own 0101.
    EXPECT_EQ(Intf().GenerateZeroSRObjects(persons.Get(), nullptr, nullptr, "SDXM=0400;"), -1);
    EXPECT_EQ(LastError(), "不支持的所得项目类型[0400]！");
    EXPECT_TRUE(Month("201903").empty());
}

}  // namespace
}  // namespace withholdcore
