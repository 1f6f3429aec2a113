// The declaration manager over a real database: the month's record made, loaded and written, the
// current month, the pre-declaration checks' answer and the entry checks of the operations on a
// declaration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DeclareTestEnv.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

using rtl::Currency;
using testenv::TDeclareDBEnv;

// Becomes the second part of the unique numbers the manager makes.
constexpr const char* AgentCode = "91110000MA00000001";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
// Expected when a given month is asked for and has no record; the tests that open a month for the
// first time check that it does not appear.
constexpr const char* NoMonthRecordText = "加载当前所得月份申报记录异常，请联系服务提供商。";

// A checker whose checks answer what a test sets; a failing check leaves its text.
class TFakeChecker : public rtl::TInterfacedObject<IYKYJDeclareDataChecker> {
public:
    // The same object is handed out every time. A passing check does not clear it, so its text
    // counts only right after a check that answered false.
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    bool CheckWage() override { return Run("CheckWage"); }
    bool CheckLabor() override { return Run("CheckLabor"); }
    bool CheckRoyalty() override { return Run("CheckRoyalty"); }
    bool CheckFranchise() override { return Run("CheckFranchise"); }
    bool DoCheckWYID() override { return Run("DoCheckWYID"); }
    bool CheckQNJ() override { return Run("CheckQNJ"); }
    bool CheckNJLQ() override { return Run("CheckNJLQ"); }

    // The failing checks with their texts.
    std::map<std::string, std::string> Fails;
    // A check that raises instead of answering.
    std::string Raises;
    // The names in the order of the calls. Nothing here empties it, so a test that runs the checks
    // several times must clear it itself.
    std::vector<std::string> Ran;

private:
    // Notes the call before it can raise or fail, so Ran also holds a check that did not answer.
    // Raises comes before Fails: a check named in both throws.
    bool Run(const std::string& check) {
        Ran.push_back(check);
        if (check == Raises) throw rtl::Exception("检查中断");
        auto fail = Fails.find(check);
        if (fail == Fails.end()) return true;
        FError->SetError(1, fail->second);
        return false;
    }
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

class DeclareManagerTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the database environment and the manager exist before
    // the agent code and the month are set. The tests rely on KJYF 201904 leading to the income
    // month 201903.
    DeclareManagerTest() {
        framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRBM(AgentCode);
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetKJYF("201904");
    }

    // Not a plain read: when the month has no record the manager makes one and writes its row. The
    // result is empty if the read or the write fails.
    rtl::Ref<IUlv_DeclareInfo> Current() {
        rtl::Ref<IUlv_DeclareInfo> info;
        FManager->GetCurDeclareInfo(info);
        return info;
    }
    // Loads a given month without making a record; empty when there is none.
    rtl::Ref<IYKYJDeclareInfo> Stored(const char* sdyf) {
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->LoadData(sdyf, info);
        return info;
    }
    // A record of the agent with the month, count and number given.
    rtl::Ref<IYKYJDeclareInfo> Record(const char* sdyf, int32_t sbcs, const char* wysbh,
                                      int32_t agent = TDeclareDBEnv::Agent) {
        // Only built in memory. No row exists until Save is called.
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->NewDeclareInfo(info);
        info->SetKJYWRID(agent);
        info->SetSDYF(sdyf);
        info->SetSBCS(sbcs);
        info->SetWYSBH(wysbh);
        return info;
    }
    // Gives the manager's own answer: 0 when written, -1 when refused.
    int32_t Save(const rtl::Ref<IYKYJDeclareInfo>& info) {
        return FManager->SaveDeclareInfo(info.Get());
    }
    // Counts the rows of all agents and months, so records saved for another agent are included.
    std::string Rows() { return FEnv.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBZB"); }
    std::string Error() { return FManager->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return FManager->GetLastError()->GetErrorCode(); }

    // Declared before the manager, so it is built earlier and destroyed later: the database
    // outlives the object that uses it.
    TDeclareDBEnv FEnv;
    // A fixed clock makes the generated numbers predictable. The 123 milliseconds show up in the
    // unique number but not in the stored SCSJ, which ends at the second.
    const rtl::TDateTime FNow = rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123);
    rtl::Ref<TFakeChecker> FChecker = rtl::MakeRef<TFakeChecker>();
    // The clock and the checker are passed as functions that read the fixture's members when
    // called, so a test can still change the checker's answers after the manager is built.
    rtl::Ref<TYKYJDeclareManager> FManager = rtl::MakeRef<TYKYJDeclareManager>(
        [this] { return FNow; },
        [this] { return rtl::Ref<IYKYJDeclareDataChecker>(FChecker.Get()); });
};

// --- the month's record

TEST_F(DeclareManagerTest, ANewMonthGetsItsFirstRecordWrittenAsMadeByTheManager) {
    auto info = Current();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetKJYWRID(), TDeclareDBEnv::Agent);
    EXPECT_EQ(info->GetSDYF(), "201903");
    EXPECT_EQ(info->GetKJYF(), "201904");
    EXPECT_EQ(info->GetSBCS(), 1);
    EXPECT_EQ(info->GetSBLX(), 0);
    EXPECT_EQ(info->GetZFBZ(), -2);
    EXPECT_EQ(info->GetSBBZ(), 0);
    // Traced: kind SB0701, the agent code, FNow as 20190410083015123, SBLX 0, and SBCS 1 padded to
    // 01.
    EXPECT_EQ(info->GetWYSBH(), std::string("SB0701_") + AgentCode + "_20190410083015123_0_01");
    // SCSJ belongs to the withholding record, so the common interface has to be queried for the
    // wider one first.
    EXPECT_EQ(rtl::Query<IYKYJDeclareInfo>(info)->GetSCSJ(), FNow);
    EXPECT_EQ(info->GetDeclareStateText(), "未申报");
    // A month's first open is no fault: one trace line says the month had no record, and
    // neither the answer nor any line reads as an error.
    EXPECT_NE(Error(), NoMonthRecordText);
    // The closing 0 is the size of the result set. The line has to be found among the traces and
    // must not be in the error log.
    const std::string none = "TYKYJDeclareManager.LoadData 记载申报信息异常，当前结果集：0。";
    EXPECT_FALSE(FEnv.LoggedError(none));
    EXPECT_FALSE(FEnv.LoggedError(NoMonthRecordText));
    const auto traces = FEnv.TraceLines();
    EXPECT_NE(std::find(traces.begin(), traces.end(), none), traces.end());
    for (const std::string& line : traces)
        EXPECT_EQ(line.find(NoMonthRecordText), std::string::npos) << line;

    // MARK is -1 on a row the manager made itself; a record given to SaveDeclareInfo by a test is
    // stored with 0.
    EXPECT_EQ(
        FEnv.Text("SELECT MARK || '|' || SBCS || '|' || ZFBZ || '|' || SCSJ || '|' || WYSBH "
                  "FROM Ulv_YKYJ_SBZB"),
        std::string("-1|1|-2|2019-04-10 08:30:15|SB0701_") + AgentCode + "_20190410083015123_0_01");
    // Held: the same record again, nothing more written.
    EXPECT_EQ(Current().Get(), info.Get());
    EXPECT_EQ(Rows(), "1");
}

// Where a month's record is asked for and there is none, or the read fails, that is the
// answer's error; a failed read is logged as one and makes no record.
TEST_F(DeclareManagerTest, AMissingRecordAskedForAndAFailedReadAreErrors) {
    // Current() would have made a record for an empty month; loading by month reports the lack of
    // one as an error instead.
    EXPECT_FALSE(Stored("201801"));
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(), NoMonthRecordText);

    // With the table renamed the statement itself fails, which differs from an empty result.
    // Renaming it back restores the table with its rows.
    FEnv.Exec("ALTER TABLE Ulv_YKYJ_SBZB RENAME TO SBZB_AWAY");
    EXPECT_FALSE(Current());
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(FEnv.LoggedError("LoadData"));
    FEnv.Exec("ALTER TABLE SBZB_AWAY RENAME TO Ulv_YKYJ_SBZB");
    EXPECT_EQ(Rows(), "0");
}

TEST_F(DeclareManagerTest, AStoredMonthIsLoadedNotMade) {
    // The number and SBBZ 2 differ from what a new record would get, so they prove that the stored
    // row was read.
    auto stored = Record("201903", 1, "SB_stored");
    stored->SetSBBZ(2);
    ASSERT_EQ(Save(stored), 0);
    auto info = Current();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetWYSBH(), "SB_stored");
    EXPECT_EQ(info->GetSBBZ(), 2);
    EXPECT_EQ(Rows(), "1");
    EXPECT_EQ(FEnv.Text("SELECT MARK FROM Ulv_YKYJ_SBZB"), "0");
}

// The five flags differ from one another, as do the five amounts and the five times, so two
// columns of a kind swapped in the statement or in the loading would show.
TEST_F(DeclareManagerTest, EveryFieldRoundTripsThroughTheTable) {
    auto info = Record("201903", 3, "SB0701_X_20190410083015123_1_03");
    info->SetKJYF("201905");
    info->SetSBRS(12);
    info->SetSBRC(15);
    info->SetSRE(Currency::FromRaw(1234567891234));  // 123456789.1234
    // FromRaw counts ten-thousandths: 10001 is 1.0001, 99999999 is 9999.9999, 5 is 0.0005 and
    // -1500 is -0.15. The smallest unit and the sign must survive storage.
    info->SetYNSE(Currency::FromRaw(10001));
    info->SetYINGKJSE(Currency::FromRaw(99999999));
    info->SetYKJSE(Currency::FromRaw(5));
    info->SetYBTSE(Currency::FromRaw(-1500));
    info->SetSBLX(1);
    info->SetSBBZ(2);
    info->SetSBSJ(rtl::EncodeDateTime(2019, 4, 11, 9, 1, 2));
    info->SetSBFKBZ(3);
    info->SetFKSJ(rtl::EncodeDateTime(2019, 4, 12, 23, 59, 59));
    // The quote would end a string literal early if the value were pasted into the statement's
    // text.
    info->SetSBFKXX("申报成功'；含引号");
    info->SetZFBZ(-1);
    info->SetZFPCH("PCH-1");
    info->SetKKFKBZ(4);
    info->SetKKFKXX("扣款已冻结");
    info->SetYZPZXH("YZ-9");
    info->SetYHDZSPHM("SP-8");
    info->SetMD5BM("ab12");
    info->SetSCSJ(rtl::EncodeDateTime(2019, 4, 1, 0, 0, 1));
    info->SetZFSJ(rtl::EncodeDateTime(2019, 4, 13, 7, 6, 5));
    info->SetTag(9);
    ASSERT_EQ(Save(info), 0) << Error();

    auto loaded = Stored("201903");
    ASSERT_TRUE(loaded) << Error();
    // The loop indexes both records by the same position, so the counts must agree first.
    ASSERT_EQ(loaded->PropCount(), info->PropCount());
    for (int32_t i = 0; i < info->PropCount(); ++i)
        EXPECT_EQ(loaded->GetPropText(i), info->GetPropText(i)) << info->PropName(i);
    // Compared once more as a number, independent of the text form used in the loop.
    EXPECT_EQ(loaded->GetSRE(), Currency::FromRaw(1234567891234));
    // The tag is the caller's own and not stored.
    EXPECT_EQ(loaded->GetTag(), 0);
}

TEST_F(DeclareManagerTest, TheHighestCountIsTheMonthsRecordAndTheListHoldsOnePerMonth) {
    // The last record has the highest count for March but belongs to another agent; without the
    // filter on the agent it would win over SB_2.
    for (auto& info :
         {Record("201903", 1, "SB_1"), Record("201903", 2, "SB_2"), Record("201901", 1, "SB_jan"),
          Record("201902", 1, "SB_feb"), Record("201903", 5, "SB_other", TDeclareDBEnv::Agent + 1)})
        ASSERT_EQ(Save(info), 0) << Error();

    auto month = Stored("201903");
    ASSERT_TRUE(month);
    EXPECT_EQ(month->GetSBCS(), 2);
    EXPECT_EQ(month->GetWYSBH(), "SB_2");

    rtl::Ref<IUlv_DeclareInfos> list;
    // The reference is empty here, so the manager has to supply the list.
    ASSERT_EQ(FManager->LoadData(0, list), 0);
    ASSERT_TRUE(list);
    std::vector<std::string> numbers;
    for (int32_t i = 0; i < list->GetCount(); ++i) numbers.push_back(list->Items(i)->GetWYSBH());
    // Newest month first, one record each: SB_1 is missing because SB_2 has the higher count in
    // the same month.
    EXPECT_EQ(numbers, (std::vector<std::string>{"SB_2", "SB_feb", "SB_jan"}));

    // A given list is emptied first; the integer plays no part.
    ASSERT_EQ(FManager->LoadData(-7, list), 0);
    // Appending to the old contents would have given 6.
    EXPECT_EQ(list->GetCount(), 3);
}

// The key is agent, month and count. The unique number is not part of it, so a record with a new
// number overwrites the old row instead of adding a second.
TEST_F(DeclareManagerTest, AWriteReplacesTheRowOfTheSameAgentMonthAndCount) {
    ASSERT_EQ(Save(Record("201903", 1, "SB_old")), 0);
    auto renewed = Record("201903", 1, "SB_new");
    renewed->SetSBBZ(1);
    ASSERT_EQ(Save(renewed), 0);
    EXPECT_EQ(Rows(), "1");
    EXPECT_EQ(FEnv.Text("SELECT WYSBH || '|' || SBBZ FROM Ulv_YKYJ_SBZB"), "SB_new|1");
}

TEST_F(DeclareManagerTest, OnlyWithholdingRecordsAreSaved) {
    auto common = rtl::MakeRef<TUlv_DeclareInfo>();
    common->SetKJYWRID(TDeclareDBEnv::Agent);
    common->SetSDYF("201903");
    // The casts give both elements one type, which the braced list needs; the common record is a
    // valid object that merely lacks the withholding interface.
    for (IUlv_DeclareInfo* info :
         {static_cast<IUlv_DeclareInfo*>(nullptr), static_cast<IUlv_DeclareInfo*>(common.Get())}) {
        EXPECT_EQ(FManager->SaveDeclareInfo(info), -1);
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Error(), "参数异常，非预扣预缴报表不可保存。");
    }
    EXPECT_TRUE(FEnv.LoggedError("TYKYJDeclareManager.SaveDeclareInfo AItem非预扣预缴类型。"));
    EXPECT_EQ(Rows(), "0");
}

// --- the current month

TEST_F(DeclareManagerTest, SetSDYFReplacesTheRecordOnlyForAnotherMonth) {
    ASSERT_EQ(Save(Record("201902", 1, "SB_feb")), 0);
    auto march = Current();
    ASSERT_TRUE(march);

    FManager->SetSDYF("201903");
    // The same object, not just equal contents: setting the month already held must not drop the
    // record with its unsaved changes.
    EXPECT_EQ(Current().Get(), march.Get());

    FManager->SetSDYF("201902");
    EXPECT_EQ(FManager->GetSDYF(), "201902");
    auto february = Current();
    ASSERT_TRUE(february);
    EXPECT_EQ(february->GetWYSBH(), "SB_feb");

    // A month without a record leaves none held, which is no fault; the next request makes it.
    FManager->SetSDYF("201812");
    EXPECT_FALSE(FManager->CanFeedBack());
    EXPECT_NE(Error(), NoMonthRecordText);
    EXPECT_FALSE(FEnv.LoggedError(NoMonthRecordText));
    // Only February, saved above, and March, made by the first request. Setting December has
    // written nothing yet.
    EXPECT_EQ(Rows(), "2");
    auto december = Current();
    ASSERT_TRUE(december);
    EXPECT_EQ(december->GetSDYF(), "201812");
    EXPECT_EQ(Rows(), "3");
}

TEST_F(DeclareManagerTest, ClearingMakesTheNextRequestReadTheSystemsMonthAgain) {
    auto business = framework::GetGlobalVars()->GetSystemBusinessInfo();
    ASSERT_TRUE(Current());
    // On a manager that is not initialised the month set is replaced at the next request.
    FManager->ClearCurDeclareInfo();
    FManager->SetSDYF("201811");
    business->SetSDYF("201904");
    auto april = Current();
    ASSERT_TRUE(april);
    EXPECT_EQ(april->GetSDYF(), "201904");
    EXPECT_EQ(FManager->GetSDYF(), "201904");
    // No row for 201811 appears: the month set after the clearing was replaced before any record
    // was made for it.
    EXPECT_EQ(FEnv.Text("SELECT group_concat(SDYF) FROM Ulv_YKYJ_SBZB"), "201903,201904");
}

TEST_F(DeclareManagerTest, AFailedReadOrWriteHoldsNoRecordAndTheNextRequestTriesAgain) {
    FEnv.Exec("ALTER TABLE Ulv_YKYJ_SBZB RENAME TO SBZB_AWAY");
    EXPECT_FALSE(Current());
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(), DBFailedText);
    EXPECT_TRUE(FEnv.LoggedError("TYKYJDeclareManager.LoadData 执行SQL"));
    // No value is logged with the statement.
    EXPECT_FALSE(FEnv.LoggedError("201903"));
    FEnv.Exec("ALTER TABLE SBZB_AWAY RENAME TO Ulv_YKYJ_SBZB");

    // Reads still work with this trigger, so the request finds no record, makes one and fails only
    // at the insert. That exercises the write's error path apart from the read's.
    FEnv.Exec(
        "CREATE TRIGGER NoInsert BEFORE INSERT ON Ulv_YKYJ_SBZB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(Current());
    EXPECT_EQ(Error(), DBFailedText);
    EXPECT_TRUE(FEnv.LoggedError("TYKYJDeclareManager.SaveDeclareInfo 执行SQL失败，原因："));
    EXPECT_FALSE(FEnv.LoggedError("INSERT OR REPLACE"));  // the statement is a trace line
    EXPECT_FALSE(FManager->CanFeedBack());
    FEnv.Exec("DROP TRIGGER NoInsert");

    // The failure was not remembered: the same call now succeeds and leaves exactly one row.
    ASSERT_TRUE(Current());
    EXPECT_EQ(Rows(), "1");
}

TEST_F(DeclareManagerTest, FeedbackIsPossibleOnlyForAHeldDeclaredRecord) {
    // Nothing is held yet, and the question does not load or make a record.
    EXPECT_FALSE(FManager->CanFeedBack());
    auto info = Current();
    ASSERT_TRUE(info);
    EXPECT_FALSE(FManager->CanFeedBack());
    // Current() hands out the manager's own object, so these changes are seen by the next call
    // without saving. SBBZ 2 with SBFKBZ 5 allows daFeedback.
    info->SetSBBZ(2);
    info->SetSBFKBZ(5);
    EXPECT_TRUE(FManager->CanFeedBack());
}

TEST_F(DeclareManagerTest, IsDeclaredReadsTheStoredRecordWithoutMakingOne) {
    EXPECT_FALSE(FManager->IsDeclared());
    EXPECT_EQ(Rows(), "0");
    auto declared = Record("201903", 1, "SB_1");
    declared->SetSBBZ(2);
    ASSERT_EQ(Save(declared), 0);
    EXPECT_TRUE(FManager->IsDeclared());
}

// Another agent's month, as the company list asks: the latest count's record, none for a month
// without records, never one made; the current agent's records are not taken for it.
TEST_F(DeclareManagerTest, LoadAgentDataReadsAnyAgentsStoredRecord) {
    const int32_t other = TDeclareDBEnv::Agent + 1;
    rtl::Ref<IYKYJDeclareInfo> info;
    // Having no record is a success here: the answer is 0 with an empty reference, so a caller
    // must test the reference as well as the code.
    EXPECT_EQ(FManager->LoadAgentData(other, "201903", info), 0);
    EXPECT_FALSE(info);
    ASSERT_EQ(Save(Record("201903", 1, "SB_9")), 0);
    EXPECT_EQ(FManager->LoadAgentData(other, "201903", info), 0);
    EXPECT_FALSE(info) << "the current agent's record is not the other's";
    auto first = Record("201903", 1, "SB_1", other);
    auto second = Record("201903", 2, "SB_2", other);
    second->SetSBBZ(2);
    second->SetSBFKBZ(3);
    ASSERT_EQ(Save(first), 0);
    ASSERT_EQ(Save(second), 0);
    EXPECT_EQ(FManager->LoadAgentData(other, "201903", info), 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetWYSBH(), "SB_2");
    EXPECT_EQ(info->GetSBBZ(), 2);
    // The text is derived from the flags, so it agrees only if those were all loaded.
    EXPECT_EQ(info->GetDeclareStateText(), second->GetDeclareStateText());
    EXPECT_EQ(Rows(), "3");
}

// --- the pre-declaration checks

struct TCanDeclareCase {
    const char* Name;
    std::map<std::string, std::string> Fails;
    const char* Raises;
    bool Expected;
    // Compared as exact text, so the order and the case of the keys count too.
    const char* Json;
};

// CheckWage and DoCheckWYID share the key wage. The fingerprint check runs later, so its text
// replaces the wage text when both fail.
TEST_F(DeclareManagerTest, CanDeclareCollectsTheFailedChecksTextsByKey) {
    const TCanDeclareCase cases[] = {
        {"all pass", {}, "", true, "{}"},
        {"fingerprints only", {{"DoCheckWYID", "指纹不符"}}, "", false, R"({"wage":"指纹不符"})"},
        {"fingerprints replace the wage text",
         {{"CheckWage", "未计算"}, {"DoCheckWYID", "指纹不符"}},
         "",
         false,
         R"({"wage":"指纹不符"})"},
        {"every key",
         {{"CheckWage", "w"},
          {"CheckLabor", "l"},
          {"CheckRoyalty", "r"},
          {"CheckFranchise", "f"},
          {"CheckQNJ", "q"},
          {"CheckNJLQ", "n"}},
         "",
         false,
         R"({"wage":"w","labor":"l","Royalty":"r","Franchise":"f","qnj":"q","njlq":"n"})"},
        {"a check that could not run",
         {{"CheckLabor", "执行数据库操作失败，请联系服务商。"}},
         "",
         false,
         R"({"labor":"执行数据库操作失败，请联系服务商。"})"},
    };
    for (const TCanDeclareCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FChecker->Fails = c.Fails;
        FChecker->Raises = c.Raises;
        // The checker is shared by all cases and only appends to this list.
        FChecker->Ran.clear();
        EXPECT_EQ(FManager->CanDeclare(), c.Expected);
        // The code is 1 even when all checks pass and the text is {}, so callers must go by the
        // returned value, not by the code.
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Error(), c.Json);
        // All seven run in this order in every case; an early failure does not stop the later
        // ones.
        EXPECT_EQ(FChecker->Ran, (std::vector<std::string>{
                                     "CheckWage", "CheckLabor", "CheckRoyalty", "CheckFranchise",
                                     "DoCheckWYID", "CheckQNJ", "CheckNJLQ"}));
    }
}

TEST_F(DeclareManagerTest, ACheckThatRaisesOrNoCheckerRefusesTheDeclaration) {
    // An exception ends the checks and replaces the JSON answer: the code becomes
    // ErrorCodeException and the text names the method before the message.
    FChecker->Raises = "CheckRoyalty";
    EXPECT_FALSE(FManager->CanDeclare());
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    EXPECT_EQ(Error(), "[TYKYJDeclareManager.CanDeclare]检查中断");

    // A factory that gives no checker must refuse the declaration, not count as having passed the
    // checks.
    auto without = rtl::MakeRef<TYKYJDeclareManager>(
        [this] { return FNow; }, [] { return rtl::Ref<IYKYJDeclareDataChecker>(); });
    EXPECT_FALSE(without->CanDeclare());
    EXPECT_EQ(without->GetLastError()->GetErrorCode(), framework::ErrorCodeException);
}

// --- the operations on a declaration

using TOperation = int32_t (IYKYJDeclareManager::*)(IUlv_DeclareInfo*, svclib::IProgressView*);

struct TOperationCase {
    const char* Name;
    TOperation Run;
    const char* MissingText;
    const char* MissingLog;
    // Flags of a record the operation refuses and of one it accepts: SBBZ, SBFKBZ, KKFKBZ, SBLX.
    int32_t Refused[4];
    // ZFBZ is not among the four, so these rows do not line up with the five members of TFlags in
    // the record's own tests. Example: InvalidDeclare refuses {2, 3, 1, 0}, already deducted, and
    // accepts {2, 3, 3, 0}, where no deduction is needed.
    int32_t Accepted[4];
    const char* RefusalText;
};

// Each operation meets three obstacles in turn: no record, a record without the withholding
// interface, and a withholding record whose flags forbid the action. Each answers -1 with its own
// text, and the progress view stays null throughout.
TEST_F(DeclareManagerTest, TheOperationsCheckTheirRecordBeforeTheirWork) {
    const TOperationCase cases[] = {
        {"Declare",
         &IYKYJDeclareManager::Declare,
         "参数异常。",
         "TYKYJDeclareManager.Declare ADeclareInfo = nil，提示：参数异常。",
         {2, 5, 0, 0},
         {0, 0, 0, 0},
         "当前申报记录不可执行申报操作。"},
        {"FeedBack",
         &IYKYJDeclareManager::FeedBack,
         "参数异常。",
         "TYKYJDeclareManager.FeedBack 参数ADeclareInfo = nil。",
         {0, 0, 0, 0},
         {2, 5, 0, 0},
         "当前申报记录不能执行获取反馈操作。"},
        {"InvalidDeclare",
         &IYKYJDeclareManager::InvalidDeclare,
         "作废申报参数异常。",
         "TYKYJDeclareManager.InvalidDeclare ADeclareInfo = nil，提示：作废申报参数异常。",
         {2, 3, 1, 0},
         {2, 3, 3, 0},
         "当前申报记录不可执行作废操作。"},
        {"StartAmend",
         &IYKYJDeclareManager::StartAmend,
         "启动更正参数异常，请联系服务提供商。",
         "TYKYJDeclareManager.StartAmend ADeclareInfo = "
         "nil，提示：启动更正参数异常，请联系服务提供商。",
         {2, 5, 0, 0},
         {2, 3, 1, 0},
         "当前申报记录不可执行更正操作。"},
        {"RevokeAmend",
         &IYKYJDeclareManager::RevokeAmend,
         "撤销更正参数异常，请联系服务提供商。",
         "TYKYJDeclareManager.RevokeAmend ADeclareInfo = "
         "nil，提示：撤销更正参数异常，请联系服务提供商。",
         {1, 0, 0, 0},
         {1, 0, 0, 1},
         "当前所得月份申报数据不可执行撤销更正操作。"},
    };
    // Takes the array by reference with its size, so a row of another length would not compile.
    // Every call builds a new record, so one operation cannot affect the record of the next.
    auto flagged = [this](const int32_t(&f)[4]) {
        auto info = Record("201903", 1, "SB0701_X_1_0_01");
        info->SetSBBZ(f[0]);
        info->SetSBFKBZ(f[1]);
        info->SetKKFKBZ(f[2]);
        info->SetSBLX(f[3]);
        return info;
    };
    IYKYJDeclareManager& manager = *FManager;
    for (const TOperationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ((manager.*c.Run)(nullptr, nullptr), -1);
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Error(), c.MissingText);
        EXPECT_TRUE(FEnv.LoggedError(c.MissingLog));

        auto common = rtl::MakeRef<TUlv_DeclareInfo>();
        EXPECT_EQ((manager.*c.Run)(common.Get(), nullptr), -1);
        // This text is the same for all five operations, even those whose text for a null record
        // is their own.
        EXPECT_EQ(Error(), "参数异常。");

        // The temporary reference lives until the end of the full expression, so the raw pointer
        // stays valid during the call.
        EXPECT_EQ((manager.*c.Run)(flagged(c.Refused).Get(), nullptr), -1);
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Error(), c.RefusalText);

        // The work of each has its own tests; here only the two that store nothing without
        // a network or a backup show that the checks let an allowed record through.
        if (c.Run != &IYKYJDeclareManager::FeedBack && c.Run != &IYKYJDeclareManager::RevokeAmend)
            continue;
        EXPECT_EQ((manager.*c.Run)(flagged(c.Accepted).Get(), nullptr), -1);
        // The call still ends with -1, so only the changed text shows that the flag check was
        // passed and a later step failed.
        EXPECT_NE(Error(), c.RefusalText);
    }
    EXPECT_TRUE(FEnv.LoggedError(
        "TYKYJDeclareManager.Declare ADeclareInfo ADeclareInfo未实现预扣预缴申报信息类型。"));
    EXPECT_EQ(Rows(), "0");
}

// SBBZ 2 with SBFKBZ 5 is a sent declaration, for which daFeedback is the sole action allowed; the
// log must show it beside the refused daDeclare.
TEST_F(DeclareManagerTest, ARefusalLogNamesTheRecordTheRefusedAndTheAllowedActions) {
    auto info = Record("201903", 1, "SB_sent");
    info->SetSBBZ(2);
    info->SetSBFKBZ(5);
    info->SetZFBZ(-2);
    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), -1);
    EXPECT_TRUE(FEnv.LoggedError(
        "申报记录：唯一识别号【SB_sent】、申报标志【2】、申报反馈标志【5】、扣款反馈标志【0】、"
        "作废标志【-2】不可执行【daDeclare】操作，当前可操作【daFeedback】"));
}

TEST_F(DeclareManagerTest, AQueryFileThatCannotBeWrittenKeepsTheGeneratorsError) {
    // Without the person manager the report cannot be written; the generator's error is kept.
    std::string path;
    EXPECT_FALSE(FManager->GenerateQueryFile(Current().Get(), path));
    EXPECT_EQ(path, "");
    // Only the presence of an error is checked, since its code and text come from the generator.
    EXPECT_NE(Code(), 0);
    EXPECT_FALSE(Error().empty());
    // No record: nothing is tried.
    EXPECT_FALSE(FManager->GenerateQueryFile(nullptr, path));
}

}  // namespace
}  // namespace withholdcore
