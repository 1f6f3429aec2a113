// Declaring over a fixture agent database with persons and the real item managers: the record locked while it is sent, the request 6012
// with its header, parameters and envelope, the month's totals stored, and the record unlocked
// again when a step fails. The network manager is a recording one that answers what a test sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetInfoImpl.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "svclib/HttpClient.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "winapi/TempDir.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/declare/f_YKYJTechnicFile.h"
#include "withholdcore/declare/tests/TestNetManager.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::ForceCryptShared;
// Drives Declare and DoSendRequest with a fixed clock, a network manager that records instead of
// sending, and a report maker that writes one small business file and wraps it in the real
// envelope. A test normally stores a record with Record, sets what the network or the report maker
// shall answer, and calls the manager. It then compares three places: FNet->Sent for what went
// out, Stored for the row read back from the table, and the manager's last error. The caller's own
// record object is checked too where a failure or success must show in it.
constexpr int32_t Agent = 7;
constexpr const char* Month = "201903";

// What one request carried when it was sent.
struct TSent {
    std::string Action, WYSBH, ZipName, TAG, ZFPCH, ZYXX;
    std::vector<std::string> Names;
    // Stays empty when the request has no file or its first path does not exist, so a test sees a
    // failed search rather than a read error.
    std::string FirstFile;
    // The request's own option, and whether the shared list had the flag while it was sent.
    bool ForceCrypt = false;
    bool SharedForceCrypt = false;
};

// Copies each request at the moment of sending and then answers from the fields below, which a
// test may change between two calls.
class TRecordingNetManager : public testenv::TTestNetManager {
public:
    // The values are read while the manager is still inside its call, because the shared cipher
    // flag could be different once the send is over.
    int32_t HttpPost(framework::INetInfo* info) override {
        auto head = info->GetRequestHead();
        TSent sent;
        sent.Action = head->GetACTION_CODE();
        sent.WYSBH = head->GetWYSBH();
        sent.ZipName = head->GetZIPFILENAME();
        sent.TAG = head->GetTAG();
        sent.ZFPCH = head->GetZFPCH();
        sent.ZYXX = head->GetZYXX();
        auto files = info->GetRequestFiles();
        for (int32_t i = 0; i < files->GetCount(); ++i) {
            auto item = files->GetNetItem(i);
            sent.Names.push_back(item->GetFileName());
            if (i == 0 && fs::exists(item->GetFilePath()))
                sent.FirstFile = framework::LoadStringFromFile(item->GetFilePath());
        }
        sent.ForceCrypt = info->GetForceCrypt();
        sent.SharedForceCrypt = ForceCryptShared();
        // Stored before the hook runs, so the request is already counted when OnPost makes a
        // nested call.
        Sent.push_back(sent);
        if (OnPost) OnPost();
        // A taken request can still carry a message: with Result 0 and a text in Said the error
        // code is 1, yet the return value stays 0. With Said empty the code is 0 and any earlier
        // error is overwritten.
        if (Result == 0) {
            FError->SetError(Said.empty() ? 0 : 1, Said);
        } else {
            FError->SetError(Result, Text);
        }
        // A refused request gets no answer files, whatever Answers holds.
        if (Result == 0) AddAnswerFiles(*info, Answers);
        return Result;
    }

    // Both the return value and, unless it is 0, the error code that goes with Text.
    int32_t Result = 0;
    std::string Text;
    // What the answer of a taken request says, if anything.
    std::string Said;
    // Paths only; the tests do not create files at them.
    std::vector<std::string> Answers;
    // Runs inside the post, before the outer Declare has returned, which gives a test a way to act
    // in the middle of a send.
    std::function<void()> OnPost;
    std::vector<TSent> Sent;
};

// Connects the manager to its replaceable parts in the constructor; the lambdas capture the
// fixture, so they see the field values at the time of the call.
class DeclareSendTest : public ::testing::Test {
protected:
    DeclareSendTest() {
        // The number, tax code and registration number set here come back in the log line that the
        // first test expects.
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRBM("91310000MA1FL0001X");
        agent->SetDJXH("10013101000012345678");
        agent->SetKJYWRID(Agent);
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDYF(Month);
        fs::create_directories(framework::GetGlobalVars()->GetDUDIAppInfo()->GetTempPath());
        // Registered under the default name, so the sequence id set by the envelope code ends up
        // in this very object and can be read from it.
        FEnv.Env.Factory().RegisterNamedService(svclib::IHttpClient::IID,
                                                framework::DefaultServiceName,
                                                rtl::Query<rtl::IInterface>(FClient));
        // Each call makes a new reference to the same object, so all sends of the manager are
        // collected in one FNet.
        FManager->SetNetManagerSource(
            [this] { return rtl::Ref<framework::INetManager>(FNet.Get()); });
        // The report files themselves have their own tests; here one business file and the
        // real envelope around it.
        FManager->SetReportMaker([this](IUlv_DeclareInfo& info, std::vector<std::string>& files,
                                        std::string& summary, framework::IErrorInfo& error,
                                        svclib::IProgressView*) {
            // The slash is needed because file names are appended to the folder as plain text.
            const std::string folder = FFolder.Path().string() + "/";
            framework::SaveStringToFile("<taxML/>", folder + "TaxMLBd_A061005019.xml");
            TEnvelopeMachine machine = DefaultEnvelopeMachine();
            // A fixed text instead of a unique one lets the tests compare the sequence id exactly.
            machine.NewUniqueText = [] { return std::string("U"); };
            // An empty list of business files is what makes the envelope writer fail when
            // FEnvelopeFails is set.
            const TEnvelopeInput input{
                FEnvelopeFails ? std::vector<std::string>{}
                               : std::vector<std::string>{folder + "TaxMLBd_A061005019.xml"},
                &info, folder};
            std::string envelope;
            if (!WriteTechnicFile(input, error, envelope, TEnvelopeMode::Declaration, machine,
                                  [this] { return FNow; }))
                return false;
            // Replaces whatever the list held: the request carries the envelope alone, not the
            // business file it was made from.
            files.assign(1, envelope);
            summary = Summary;
            return true;
        });
    }

    // Saves a first declaration of the month and returns the same object, so a test can change it
    // further before declaring. The state fields are left as NewDeclareInfo gives them.
    rtl::Ref<IYKYJDeclareInfo> Record(int32_t sblx = 0) {
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->NewDeclareInfo(info);
        info->SetKJYWRID(Agent);
        info->SetSDYF(Month);
        info->SetSBCS(1);
        info->SetWYSBH("SB0701_7_201903_01");
        info->SetSBLX(sblx);
        // Stale totals that the declaration replaces with those of the report.
        info->SetSRE(rtl::Currency::Parse("5"));
        info->SetSBRS(9);
        EXPECT_EQ(FManager->SaveDeclareInfo(info.Get()), 0);
        return info;
    }
    // The result of LoadData is dropped, so a caller that reads several fields should assert the
    // reference first.
    rtl::Ref<IYKYJDeclareInfo> Stored() {
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->LoadData(Month, info);
        return info;
    }
    std::string Error() { return FManager->GetLastError()->GetErrorMsg(); }
    // The state after a failed step: the status is 1, the feedback mark is 0, the send time is
    // back at 0001-01-01 and declaring is offered again. The ASSERT inside only leaves this
    // helper, not the test that called it.
    void ExpectUnlocked() {
        auto stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetSBBZ(), 1);
        EXPECT_EQ(stored->GetSBFKBZ(), 0);
        EXPECT_EQ(stored->GetSBSJ(), rtl::EncodeDate(1, 1, 1));
        EXPECT_TRUE(stored->GetDeclareActions().Contains(TDeclareAction::daDeclare));
        EXPECT_FALSE(ForceCryptShared());
    }

    // Declared first, so it is built before the managers and the client and outlives them.
    testenv::TItemMgrEnv FEnv;
    // Has to stand before FManager, since members are built in this order and the manager's clock
    // reads it. The envelope uses the same time.
    const rtl::TDateTime FNow = rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123);
    rtl::Ref<TYKYJDeclareManager> FManager =
        rtl::MakeRef<TYKYJDeclareManager>([this] { return FNow; });
    rtl::Ref<TRecordingNetManager> FNet = rtl::MakeRef<TRecordingNetManager>();
    // The shared client the envelope hands its sequence id to.
    rtl::Ref<svclib::THttpClient> FClient = rtl::MakeRef<svclib::THttpClient>();
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("declaresend")};
    // Read when the report maker runs, so a test can set it after the fixture is built. The same
    // holds for Summary.
    bool FEnvelopeFails = false;
    // Amounts are given as texts and the two counts as numbers. The figures agree with each other:
    // 30 still to pay plus 6.02 makes 36.02. None equals the stale 5 and 9 of Record, so a total
    // that was not replaced shows up.
    std::string Summary = R"({"sre":"1200.50","ynse":"36","yingkjse":"36.02","ybtse":"30",)"
                          R"("ykjse":"6.02","sbrs":2,"sbrc":3})";
};

TEST_F(DeclareSendTest, ADeclarationLocksTheRecordSends6012AndStoresTheTotals) {
    FNet->Answers = {"/answer/SB_HEAD.xml"};
    auto info = Record();
    ASSERT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();

    ASSERT_EQ(FNet->Sent.size(), 1u);
    const TSent& sent = FNet->Sent[0];
    EXPECT_EQ(sent.Action, "6012");
    EXPECT_EQ(sent.WYSBH, "SB0701_7_201903_01");
    EXPECT_EQ(sent.ZipName, "SB0701_7_201903_01.zip");
    // The month 201903 is turned into its first and last day; the closing semicolon is part of the
    // text.
    EXPECT_EQ(sent.TAG, "QSRQ=20190301;ZZRQ=20190331;BBLB=SB0603;sblxDm=0;");
    EXPECT_EQ(sent.ZFPCH, "");
    EXPECT_EQ(sent.ZYXX, "");
    EXPECT_EQ(sent.Names, std::vector<std::string>{"technic_file_YKYJ.xml"});
    EXPECT_NE(sent.FirstFile.find("<jywysbh>SB0701_7_201903_01</jywysbh>"), std::string::npos);
    // The eight spaces between the two elements belong to the envelope's layout, so this search
    // also fails when the layout changes.
    EXPECT_NE(sent.FirstFile.find("<name>sequenceid</name>        <value>U</value>"),
              std::string::npos);
    EXPECT_EQ(FClient->GetCurrentSerial(), "U");
    // Encrypted with the file cipher as an option of this request, never through the shared list.
    EXPECT_TRUE(sent.ForceCrypt);
    EXPECT_FALSE(sent.SharedForceCrypt);
    EXPECT_FALSE(ForceCryptShared());

    auto stored = Stored();
    ASSERT_TRUE(stored);
    // Status 2 with feedback mark 5 is the state of a record that was sent and waits for its
    // result.
    EXPECT_EQ(stored->GetSBBZ(), 2);
    EXPECT_EQ(stored->GetSBFKBZ(), 5);
    // Compared to the second, because the clock also carries 123 milliseconds.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", stored->GetSBSJ()),
              "2019-04-10 08:30:15");
    EXPECT_EQ(stored->GetSRE(), rtl::Currency::Parse("1200.5"));
    EXPECT_EQ(stored->GetYNSE(), rtl::Currency::Parse("36"));
    EXPECT_EQ(stored->GetYINGKJSE(), rtl::Currency::Parse("36.02"));
    EXPECT_EQ(stored->GetYBTSE(), rtl::Currency::Parse("30"));
    EXPECT_EQ(stored->GetYKJSE(), rtl::Currency::Parse("6.02"));
    EXPECT_EQ(stored->GetSBRS(), 2);
    EXPECT_EQ(stored->GetSBRC(), 3);
    // The caller's object must follow the table, or a screen that still holds it would show the
    // old state.
    EXPECT_EQ(info->GetSBBZ(), 2);
    EXPECT_EQ(info->GetSRE(), rtl::Currency::Parse("1200.5"));
    EXPECT_TRUE(stored->GetDeclareActions().Contains(TDeclareAction::daFeedback));
    EXPECT_TRUE(
        FEnv.Env.Logged("ID[7]税号[91310000MA1FL0001X]登记序号[10013101000012345678]"
                        "所得月份[201903]报表类别[综合所得预扣预缴]：发送申报。"));
}

TEST_F(DeclareSendTest, ASentDeclarationHandsItsNewsToTheUserInAResultFile) {
    const char* lost = "当前网络不稳定，请检查网络后，点击【获取反馈】按钮，获取申报结果。";
    const struct {
        const char* Said;
        const char* Shown;
    } cases[] = {{"", "申报表发送成功，请稍后获取反馈。"},
                 // The answer was lost on the way; the feedback will tell.
                 {lost, lost}};
    // In the first round the network says nothing and the standard text is shown; in the second
    // its message comes with code 1 and return value 0, and replaces the standard text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        FNet->Said = c.Said;
        auto info = Record();
        ASSERT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
        EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), 2) << Error();
        // After a successful send the error message is the path of a file, marked by code 2, and
        // the text for the user is inside that file.
        const std::string file = Error();
        EXPECT_EQ(framework::LoadReportText(file, 4096), c.Shown);
        // The overload with an error code does not throw when the removal fails.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        EXPECT_EQ(Stored()->GetSBFKBZ(), 5);
    }
}

TEST_F(DeclareSendTest, ALockTheTableRefusesLeavesTheRecordAsItWasAndSendsNothing) {
    // A refused declaration, declared again.
    auto info = Record();
    // Differs from the fixture's clock, so a send time written by the failed lock would be
    // noticed.
    const rtl::TDateTime first = rtl::EncodeDateTime(2019, 4, 1, 9, 0, 0, 0);
    info->SetSBBZ(1);
    info->SetSBFKBZ(4);
    info->SetSBSJ(first);
    ASSERT_EQ(FManager->SaveDeclareInfo(info.Get()), 0);
    // The trigger stops only rows with status 2. The row saved above with status 1 is already in
    // the table, so just the locking write fails.
    FEnv.Env.Exec(
        "CREATE TRIGGER NoLock BEFORE INSERT ON Ulv_YKYJ_SBZB WHEN NEW.SBBZ = 2 "
        "BEGIN SELECT RAISE(ABORT, 'locked out'); END");

    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), -1);
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(FNet->Sent.empty());
    // The object in memory is checked along with the row: a lock the table refused must not remain
    // in the object either.
    for (const auto& record : {info, Stored()}) {
        ASSERT_TRUE(record);
        EXPECT_EQ(record->GetSBBZ(), 1);
        EXPECT_EQ(record->GetSBFKBZ(), 4);
        EXPECT_EQ(record->GetSBSJ(), first);
        EXPECT_EQ(record->GetDeclareStateText(), "申报失败");
        EXPECT_TRUE(record->GetDeclareActions().Contains(TDeclareAction::daDeclare));
    }
    EXPECT_FALSE(FEnv.Env.Logged("：发送申报。"));

    // Once the table takes the lock, the same record is declared.
    FEnv.Env.Exec("DROP TRIGGER NoLock");
    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(FNet->Sent.size(), 1u);
    EXPECT_EQ(Stored()->GetDeclareStateText(), "申报处理中");
}

TEST_F(DeclareSendTest, AnAmendmentSendsItsTypeInTheParameters) {
    auto info = Record(1);
    // Set on the object only; the row is not saved again before the call.
    info->SetSBBZ(1);
    ASSERT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(FNet->Sent.size(), 1u);
    EXPECT_EQ(FNet->Sent[0].TAG, "QSRQ=20190301;ZZRQ=20190331;BBLB=SB0603;sblxDm=1;");
}

TEST_F(DeclareSendTest, ARefusedSendLeavesTheRecordDeclarableWithTheNetworksError) {
    // Declare returns -1 for each of them, while the network's own code is kept in the last error:
    // 8001 gives -1 and error code 8001.
    for (int32_t result : {-1, 8001, 9001, 9002, 9999}) {
        SCOPED_TRACE(result);
        FNet->Result = result;
        FNet->Text = "服务器拒绝";
        auto info = Record();
        EXPECT_EQ(FManager->Declare(info.Get(), nullptr), -1);
        EXPECT_EQ(Error(), "服务器拒绝");
        EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), result);
        ExpectUnlocked();
    }
    // The next attempt goes through.
    FNet->Result = 0;
    // Goes on from the row in the table instead of an object left from a failed attempt.
    auto info = Stored();
    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(Stored()->GetSBBZ(), 2);
}

TEST_F(DeclareSendTest, AFailedEnvelopeUnlocksTheRecordAndSendsNothing) {
    FEnvelopeFails = true;
    auto info = Record();
    // The envelope writer's message reaches the caller, under code 1000001.
    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), -1);
    EXPECT_EQ(Error(), "组织申报文件失败。原因：没有业务报文。");
    EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), 1000001);
    EXPECT_TRUE(FNet->Sent.empty());
    ExpectUnlocked();
}

TEST_F(DeclareSendTest, ASummaryThatIsNotJsonOrHoldsNoNumberIsNotSent) {
    // The first text cannot be parsed at all. The second is valid JSON, but its first amount is
    // not a number.
    for (const char* summary : {"{", R"({"sre":"abc","ynse":"0","yingkjse":"0","ybtse":"0",)"
                                     R"("ykjse":"0","sbrs":0,"sbrc":0})"}) {
        SCOPED_TRACE(summary);
        Summary = summary;
        auto info = Record();
        EXPECT_EQ(FManager->Declare(info.Get(), nullptr), -1);
        EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), 1000001);
        EXPECT_TRUE(FNet->Sent.empty());
        ExpectUnlocked();
        // The old total is still there, so nothing of a bad summary reaches the row, although the
        // other amounts of the second text are readable.
        EXPECT_EQ(Stored()->GetSRE(), rtl::Currency::Parse("5"));
    }
}

TEST_F(DeclareSendTest, ASecondDeclarationWhileOneIsSentIsRefused) {
    auto info = Record();
    int32_t inner = 0;
    // The inner call has to be refused before it reaches the network, because a second post would
    // run this hook again and nest without end.
    FNet->OnPost = [&] { inner = FManager->Declare(info.Get(), nullptr); };
    EXPECT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(FNet->Sent.size(), 1u);
}

TEST_F(DeclareSendTest, AnAnswerReplacesTheFileListWithTheAnswerFiles) {
    FNet->Answers = {"/a/SB_HEAD.xml", "/a/fk.xml"};
    auto info = Record();
    // The list goes both ways: it names the files to send and comes back holding the answer files.
    // This path does not exist, so only its name is recorded.
    std::vector<std::string> files = {"/req/technic_file_YKYJ.xml"};
    ASSERT_TRUE(FManager->DoSendRequest(*info, "6022", nullptr, files)) << Error();
    EXPECT_EQ(files, FNet->Answers);
    // A feedback request of a record without invalidation and digest.
    EXPECT_EQ(FNet->Sent.at(0).ZFPCH, "N");
    EXPECT_EQ(FNet->Sent.at(0).ZYXX, "123");
    EXPECT_EQ(FNet->Sent.at(0).Names, std::vector<std::string>{"technic_file_YKYJ.xml"});
    // A feedback request is sent plain; an invalidation under the file cipher.
    EXPECT_FALSE(FNet->Sent.at(0).ForceCrypt);
    // The list now holds the answer paths of the first call, and they go out as the files of this
    // one.
    ASSERT_TRUE(FManager->DoSendRequest(*info, "6047", nullptr, files)) << Error();
    EXPECT_TRUE(FNet->Sent.at(1).ForceCrypt);
    EXPECT_FALSE(FNet->Sent.at(1).SharedForceCrypt);
}

}  // namespace
}  // namespace withholdcore
