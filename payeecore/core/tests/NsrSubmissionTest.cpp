#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "NsrDBTestEnv.h"
#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/api/f_CqwjrPzxxIntf.h"
#include "payeecore/core/f_CqwjrPzxx.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PersonSubmission.h"
#include "taxsim/TaxServer.h"
#include "testing/RefusedCharacters.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"

namespace payeecore {
namespace {

namespace fs = std::filesystem;
using taxsim::TFeedbackRow;
using taxsim::TPersonSubmission;
using taxsim::TRegisteredPerson;
using testenv::TNsrDBEnv;

constexpr const char* Djxh = "10013101000000012345";
constexpr const char* Number1 = "110105198501050011";
constexpr const char* Number2 = "E12345678";
constexpr const char* Number3 = "110105199002020023";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The identity manager as far as the submission asks it: whether and how the operator was
// verified, and the verified person's name.
class TFakeIdentity : public framework::TBusinessObjectImpl<admincore::IIdentityManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    bool GetVerified() override { return Verified; }
    int32_t GetVerifiedValue() override { return -1; }
    std::string GetZrrdah() override { return {}; }
    std::vector<std::string> GetCompanyList() override { return {}; }
    rtl::Ref<admincore::IIdentityParam> NewStaticIdentity() override { return {}; }
    rtl::Ref<admincore::IIdentityParam> NewQRCodeIdentity() override { return {}; }
    int32_t StaticIdentify(admincore::IIdentityParam*, svclib::IProgressView*) override {
        return -1;
    }
    int32_t CompanyAuthVerify(framework::IKjywrInfo*) override { return -1; }
    bool AcquireQRCode(rtl::Ref<admincore::IIdentityParam>&, svclib::IProgressView*) override {
        return false;
    }
    int32_t QueryQRCode(admincore::IIdentityParam*, svclib::IProgressView*) override { return -1; }
    int32_t GetLoginState() override { return 0; }
    uint8_t GetLoginType() override { return LoginType; }
    void SetLoginType(uint8_t value) override { LoginType = value; }
    std::string GetXM() override { return Verified ? XM : std::string(); }
    void ClearIdentity() override { Verified = false; }
    std::vector<uint8_t> GetQRCodeImage(int32_t& width) override {
        width = 0;
        return {};
    }

    bool Verified = false;
    uint8_t LoginType = 0;
    std::string XM;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The agent database with the person columns, the person manager, and the JSON network manager
// sending to the local tax server, which keeps the persons it registered.
class NsrSubmissionTest : public ::testing::Test {
public:
    void SetUp() override {
        const fs::path client = FEnv.Platform().SubApps.front().RootPath;
        const fs::path folder = client / "Configs/ColumnInfos";
        fs::create_directories(folder);
        fs::copy_file(buildpaths::BuildPath("install") / "AppModules/UlvKHD/Configs/ColumnInfos" /
                          NsrColumnFileName,
                      folder / NsrColumnFileName, fs::copy_options::overwrite_existing);
        FEnv.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                             &taxsim::TrustingClientClass);
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"), client / "Action.ini",
                      fs::copy_options::overwrite_existing);
        Persons.Attach(Server);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        FEnv.Platform().HasHttpServer = true;
        FEnv.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetDJXH(Djxh);
        agent->SetBMBH("B01");
        agent->SetZGSWSKFJ_DM("13101000000");
        agent->SetBSRXM("李办税");
        auto net = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
        std::string message;
        ASSERT_EQ(Manager()->Init(message, nullptr), 0) << ErrorText();
    }
    void TearDown() override { Server.Stop(); }

    rtl::Ref<ITaxNsrManager> Manager() { return payeecore::TaxNsrManager(); }
    std::string ErrorText() { return Manager()->GetErrorInfo()->GetErrorMsg(); }
    int32_t ErrorCode() { return Manager()->GetErrorInfo()->GetErrorCode(); }

    // Stores the persons; answers the manager's objects in the same order.
    rtl::Ref<INsrItems> Store(const std::vector<rtl::Ref<INsrItem>>& persons) {
        auto list = Manager()->NewNsrItems();
        for (const auto& p : persons) list->AddNsr(p);
        EXPECT_EQ(Manager()->SaveObjects(list.Get(), "SAVETYPE=INSERT;", false, nullptr), 0)
            << ErrorText();
        auto stored = Manager()->NewNsrItems();
        auto all = Manager()->GetAllNsrItems();
        for (const auto& p : persons) {
            auto found = all->GetNsrItem(all->IndexOfZZLXZZHM(p->GetZZLX(), p->GetZZHM()));
            EXPECT_TRUE(found) << p->GetZZHM();
            if (found) stored->AddNsr(found);
        }
        return stored;
    }

    static rtl::Ref<INsrItem> Resident(const char* number, const char* name) {
        auto p = testenv::NewPerson("201", number, name, "");
        p->SetGJ("156");
        p->SetXB(1);
        p->SetCSNY(rtl::EncodeDate(1985, 1, 5));
        p->SetSFGY(true);
        p->SetRZSGRQ(rtl::EncodeDate(2018, 6, 1));
        return p;
    }

    // The three persons of the registration document: a resident with every address group,
    // a person from abroad with a foreign passport, and a resident whose name holds a real
    // question mark and a character outside the common code page.
    std::vector<rtl::Ref<INsrItem>> ThreePersons() {
        auto p1 = testenv::FullPerson("201", Number1, "张三");
        p1->SetGH("G001");
        p1->SetHJSZD_QX("");  // an incomplete household group: only its street stays
        p1->SetNSRBZ("A&B <备注>");
        p1->SetGRGBZE(rtl::Currency::FromRaw(0));
        p1->SetSFCJLSGL(true);
        auto p2 = testenv::NewPerson("208", Number2, "John Smith", "G002");
        p2->SetXMZW("约翰");
        p2->SetGJ("840");
        p2->SetXB(1);
        p2->SetCSNY(rtl::EncodeDate(1980, 3, 4));
        p2->SetSCRJSJ(rtl::EncodeDate(2018, 1, 2));
        p2->SetYJLJSJ(rtl::EncodeDate(2020, 12, 31));
        p2->SetYJLJDD("Shanghai");
        p2->SetSFGY(true);
        p2->SetRZSGRQ(rtl::EncodeDate(2018, 1, 2));
        auto p3 = Resident(Number3, "王?𠮷");
        p3->SetXB(-1);
        return {p1, p2, p3};
    }

    int32_t Declare(INsrItems& persons) {
        return Manager()->DeclareNSRJCXX(&persons, "SBMM=123456;", nullptr);
    }

    // The report file the error info names, as text.
    std::string Report() {
        EXPECT_EQ(ErrorCode(), 2) << ErrorText();
        return rtl::FromGbk(ReadFile(ErrorText()));
    }
    // The serial of the last registration the tax server received.
    std::string LastSerial() {
        const auto sent = Persons.Submissions();
        return sent.empty() ? std::string() : sent.back().Yblsh;
    }
    // One person of the list by certificate number; empty when absent.
    rtl::Ref<INsrItem> Find(INsrItems& list, const std::string& number) {
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.GetNsrItem(i)->GetZZHM() == number) return list.GetNsrItem(i);
        }
        return {};
    }

    // A stored person's column.
    std::string Column(const char* column, const char* number) {
        return FEnv.Text(std::string("SELECT ") + column + " FROM NSRJCXXZB WHERE ZZHM = '" +
                         number + "'");
    }
    std::string RecordColumn(const char* column, const std::string& yblsh) {
        return FEnv.Text(std::string("SELECT ") + column + " FROM NSRJCXXSBB WHERE YBLSH = '" +
                         yblsh + "'");
    }

    TNsrDBEnv FEnv;
    taxsim::TJsonProtocol Json;
    TPersonSubmission Persons{Json};
    taxsim::TTaxServer Server;
};

// --- registration

TEST_F(NsrSubmissionTest, TheRegistrationDocumentAndItsEnvelopeAreSentAndTheStatesKept) {
    auto stored = Store(ThreePersons());
    ASSERT_EQ(stored->GetCount(), 3);
    ASSERT_EQ(Declare(*stored), 0) << ErrorText();

    const auto submissions = Persons.Submissions();
    ASSERT_EQ(submissions.size(), 1u);
    const taxsim::TReceivedSubmission& sent = submissions.front();
    EXPECT_EQ(sent.ArchiveName, "TaxMLBw_GSGL_SB_00380.xml");
    std::smatch id;
    ASSERT_TRUE(
        std::regex_match(sent.Envelope, id,
                         std::regex(R"re(\{"jywysbh": "(GDDS\.ZJNB\.GSQD_[^"]+)","data": ")re"
                                    R"re([A-Za-z0-9+/=]+"\})re")))
        << sent.Envelope.substr(0, 200);
    EXPECT_EQ(id[1].str(), sent.Jywysbh);

    // The golden document, with the request's own identifier and today's date put in.
    const std::string today = rtl::FormatDateTime("yyyy-MM-dd", rtl::Date());
    std::string golden = ReadFile(
        buildpaths::SourcePath("payeecore/core/tests/data/registration-three-persons.xml"));
    golden = rtl::ReplaceAll(golden, "@JYWYSBH@", sent.Jywysbh);
    golden = rtl::ReplaceAll(golden, "@TODAY@", today);
    golden = rtl::ReplaceAll(golden, "@TAXML_NS@", rtl::TaxMLNamespace);
    EXPECT_EQ(sent.Document, golden);

    // Every person awaits the feedback of this submission, recorded in the same transaction.
    for (const char* number : {Number1, Number2, Number3}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Column("SBZT", number), "1");
        EXPECT_EQ(Column("WYSBH", number), sent.Yblsh);
    }
    EXPECT_EQ(RecordColumn("SBZT", sent.Yblsh), "1");
    EXPECT_EQ(RecordColumn("WYSBH", sent.Yblsh), sent.Jywysbh);
    EXPECT_EQ(RecordColumn("KJYWRID", sent.Yblsh), "7");
    EXPECT_EQ(RecordColumn("FKXX", sent.Yblsh), "");
    EXPECT_EQ(stored->GetNsrItem(0)->GetSBZT(), 1);

    // The handling person: the operator verified by QR code, else the clerk, else "无".
    auto identity = rtl::MakeRef<TFakeIdentity>();
    FEnv.Factory().RegisterService(admincore::IIdentityManager::IID,
                                   rtl::Query<rtl::IInterface>(identity));
    identity->Verified = true;
    identity->LoginType = 2;
    identity->XM = "扫码人";
    ASSERT_EQ(Declare(*Store({Resident("110105198501050091", "甲一")})), 0) << ErrorText();
    EXPECT_NE(Persons.Submissions().back().Document.find("<jbrxm>扫码人</jbrxm>"),
              std::string::npos);
    identity->Verified = false;
    framework::GetGlobalVars()->GetKjywrInfo()->SetBSRXM("");
    ASSERT_EQ(Declare(*Store({Resident("110105198501050092", "甲二")})), 0) << ErrorText();
    EXPECT_NE(Persons.Submissions().back().Document.find("<jbrxm>无</jbrxm>"), std::string::npos);
}

TEST_F(NsrSubmissionTest, RefusedChecksFailedRecordsAndFailedPostsLeaveTheRightStates) {
    // Two problems of one person: the file lists both, nothing is sent or written.
    {
        auto p = Resident("110105850105001", "钱七");
        p->SetSFCJLSGL(true);
        auto stored = Store({p});
        ASSERT_EQ(stored->GetCount(), 1);
        EXPECT_EQ(Declare(*stored), -1);
        const std::string report = Report();
        EXPECT_NE(
            report.find("姓名：钱七 证照类型： 居民身份证 证照号码： 110105850105001 校验不通过："
                        "需要勾选[是否残疾]、[是否烈属]、[是否孤老]。"),
            std::string::npos)
            << report;
        EXPECT_NE(report.find("身份证件号码必须为18位"), std::string::npos) << report;
        EXPECT_TRUE(Persons.Submissions().empty());
        EXPECT_EQ(Column("SBZT", "110105850105001"), "0");
    }
    // The record cannot be written: the persons' new states are undone with it, in the table
    // and in the lists, and nothing is sent.
    {
        auto stored = Store({Resident("110105198501050031", "孙八")});
        const std::string serialBefore = Column("WYSBH", "110105198501050031");
        FEnv.Exec("ALTER TABLE NSRJCXXSBB RENAME TO NSRJCXXSBB_AWAY");
        EXPECT_EQ(Declare(*stored), -1);
        FEnv.Exec("ALTER TABLE NSRJCXXSBB_AWAY RENAME TO NSRJCXXSBB");
        EXPECT_EQ(ErrorCode(), 1000002);
        EXPECT_EQ(Column("SBZT", "110105198501050031"), "0");
        EXPECT_EQ(Column("WYSBH", "110105198501050031"), serialBefore);
        EXPECT_EQ(stored->GetNsrItem(0)->GetSBZT(), 0);
        EXPECT_EQ(FEnv.Count("SELECT COUNT(*) FROM NSRJCXXSBB"), 0);
        EXPECT_TRUE(Persons.Submissions().empty());
    }
    // The post fails after the commit: persons and record stay pending for the feedback.
    {
        auto stored = Store({Resident("110105198501050041", "周九")});
        Server.QueueAnswer(taxsim::TRouteKey::ByAction("J063"),
                           Json.BuildAnswer(taxsim::TJsonAnswer::Failure("19001", "系统繁忙")));
        EXPECT_EQ(Declare(*stored), -1);
        EXPECT_EQ(ErrorText(), "系统繁忙");
        const std::string serial = Column("WYSBH", "110105198501050041");
        EXPECT_EQ(Column("SBZT", "110105198501050041"), "1");
        EXPECT_EQ(RecordColumn("SBZT", serial), "1");
    }
    // The post is cut on its way: the clerk learns that the batch waits for the feedback, and
    // the feedback says the server never got it, not that it refused it; the person may be
    // sent again.
    {
        auto stored = Store({Resident("110105198501050051", "郑十")});
        taxsim::TAnswer cut;
        cut.Reset = true;
        Server.QueueAnswer(taxsim::TRouteKey::ByAction("J063"), cut);
        EXPECT_EQ(Declare(*stored), -1);
        const std::string said = ErrorText();
        EXPECT_EQ(said.rfind("人员信息报送未完成：", 0), 0u) << said;
        EXPECT_NE(said.find("网络通信失败："), std::string::npos) << said;
        EXPECT_NE(said.find("\r\n该批次人员已转为等待反馈，请稍后点击【获取反馈】查看税务机关是否收到；"
                            "未收到的，获取反馈后可重新报送。"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Column("SBZT", "110105198501050051"), "1");
        EXPECT_EQ(Manager()->FeedBackNSRJCXX(nullptr), -1);
        EXPECT_EQ(ErrorText(), TPersonSubmission::NotReceivedText);
        EXPECT_EQ(Column("SBZT", "110105198501050051"), "0");
    }
}

// --- feedback

// One feedback case: how the tax server answers the submission of two persons (a resident and
// a person from abroad), and what the persons, the record and the result become.
struct TFeedbackCase {
    const char* Name;
    std::function<void(NsrSubmissionTest&, const std::string& serial, const std::string& number1,
                       const std::string& number2)>
        Answer;
    int32_t SBZT1, SBZT2;
    int32_t RZZT1, RZZT2;
    const char* FKXX1;
    int32_t RecordState;
    int32_t Code;
    // The error text (code 1) or a piece of the report (code 2).
    std::string Text;
};

TEST_F(NsrSubmissionTest, FeedbackAnswersSetThePersonsAndTheRecord) {
    const std::string dtdj =
        "该证件号码已被不同姓名的人员使用，如确认填写无误，请纳税人前往办税大厅做自然人关键信息变更"
        "，"
        "再通过【更多操作】的【身份异常处理】进行姓名更新";
    const std::vector<TFeedbackCase> cases = {
        {"registered",
         [](NsrSubmissionTest&, const std::string&, const std::string&, const std::string&) {}, 2,
         2, 1, 4, "", 3, 2,
         "本次反馈共有[2]位人员，其中报送成功[2]位，报送失败[0]位，并有[0]位身份信息验证不通过，"
         "明细如下：\r\n"},
        {"pending",
         [](NsrSubmissionTest& t, const std::string& serial, const std::string&,
            const std::string&) { t.Persons.SetPending(serial, 1); },
         1, 1, 0, 0, "", 1, 1, taxsim::TJsonProtocol::PendingText},
        {"refused",
         [](NsrSubmissionTest& t, const std::string& serial, const std::string&,
            const std::string&) { t.Persons.SetRefused(serial); },
         0, 0, 0, 0, "", 4, 1, TPersonSubmission::RefusedText},
        {"failed post of another code",
         [](NsrSubmissionTest& t, const std::string&, const std::string&, const std::string&) {
             t.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J064"),
                 t.Json.BuildAnswer(taxsim::TJsonAnswer::Failure("19001", "系统繁忙")));
         },
         1, 1, 0, 0, "", 1, 1, "系统繁忙"},
        {"no data",
         [](NsrSubmissionTest& t, const std::string&, const std::string&, const std::string&) {
             t.Server.QueueAnswer(taxsim::TRouteKey::ByAction("J064"),
                                  t.Json.BuildAnswer(taxsim::TJsonAnswer{}));
         },
         1, 1, 0, 0, "", 1, 1, "没有找到人员信息反馈报文"},
        {"rejected as a whole",
         [](NsrSubmissionTest& t, const std::string&, const std::string&, const std::string&) {
             t.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J064"),
                 t.Persons.FeedbackAnswer(TPersonSubmission::ResultDocument("2", "整批退回", {})));
         },
         1, 1, 0, 0, "", 1, 2, "整批退回"},
        {"archive entry outside the folder",
         [](NsrSubmissionTest& t, const std::string&, const std::string& number1,
            const std::string&) {
             const std::vector<TFeedbackRow> rows = {
                 {"201", number1, "D9", "A9", "S9", "1", "", "00", "", "1"}};
             t.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J064"),
                 t.Persons.FeedbackAnswer(TPersonSubmission::ResultDocument("1", "", rows),
                                          "../result.xml"));
         },
         1, 1, 0, 0, "", 1, 2001005, "文件解压缩出错！"},
        {"no person list",
         [](NsrSubmissionTest& t, const std::string&, const std::string&, const std::string&) {
             t.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J064"),
                 t.Persons.FeedbackAnswer(TPersonSubmission::ResultDocument("1", "", {}, false)));
         },
         0, 0, 0, 0, "", 4, 2, "没有返回人员信息明细数据。"},
        {"rows refused and failing the check, one of another person",
         [](NsrSubmissionTest& t, const std::string&, const std::string& number1,
            const std::string& number2) {
             const std::vector<TFeedbackRow> rows = {
                 {"201", number1, "D51", "A51", "S51", "0", "证件号码有误", "", "", "1"},
                 {"208", number2, "D52", "A52", "S52", "1", "",
                  "NC_BUSINESS_VALID_ERROR_DATA_DTDJ1077", "其他", ""},
                 {"201", "110105198501050099", "D99", "A99", "S99", "1", "", "00", "", "1"}};
             t.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J064"),
                 t.Persons.FeedbackAnswer(TPersonSubmission::ResultDocument("1", "", rows)));
         },
         3, 3, 0, 0, "证件号码有误", 3, 2,
         "本次反馈共有[3]位人员，其中报送成功[0]位，报送失败[3]位"},
    };
    // A person of the company outside every submission.
    auto outsider = Store({Resident("110105198501050099", "局外人")});
    int n = 0;
    for (const TFeedbackCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        const std::string number1 = "1101051985010500" + std::to_string(50 + n) + "";
        const std::string number1Fixed = number1.substr(0, 18);
        const std::string number2 = "E5" + std::to_string(100000 + n);
        auto p2 = testenv::NewPerson("208", number2, "Anna Lee", "");
        p2->SetXMZW("安娜");
        p2->SetGJ("840");
        p2->SetSFGY(true);
        p2->SetRZSGRQ(rtl::EncodeDate(2018, 6, 1));
        auto stored = Store({Resident(number1Fixed.c_str(), "吴十"), p2});
        ASSERT_EQ(stored->GetCount(), 2);
        ASSERT_EQ(Declare(*stored), 0) << ErrorText();
        const std::string serial = LastSerial();
        if (std::string(c.Name).rfind("registered", 0) == 0) {
            taxsim::TRegisteredPerson known{"201", number1Fixed, "吴十", "156",
                                            "D1",  "A1",         "S1",   "0"};
            Persons.AddPerson(known);
            Persons.SetResultRow({"201", number1Fixed, "D1", "A1", "S1", "1", "", "00", "", "0"});
        }
        c.Answer(*this, serial, number1Fixed, number2);
        EXPECT_EQ(Manager()->FeedBackNSRJCXX(nullptr), -1);
        EXPECT_EQ(ErrorCode(), c.Code) << ErrorText();
        if (c.Code == 2) {
            const std::string report = Report();
            EXPECT_NE(report.find(rtl::ReplaceAll(c.Text, "\\r\\n", "\r\n")), std::string::npos)
                << report;
        } else {
            EXPECT_EQ(ErrorText(), c.Text);
        }
        EXPECT_EQ(Column("SBZT", number1Fixed.c_str()), std::to_string(c.SBZT1));
        EXPECT_EQ(Column("SBZT", number2.c_str()), std::to_string(c.SBZT2));
        EXPECT_EQ(Column("RZZT", number1Fixed.c_str()), std::to_string(c.RZZT1));
        EXPECT_EQ(Column("RZZT", number2.c_str()), std::to_string(c.RZZT2));
        EXPECT_EQ(Column("FKXX", number1Fixed.c_str()), c.FKXX1);
        EXPECT_EQ(RecordColumn("SBZT", serial), std::to_string(c.RecordState));
        // The memory lists follow the table.
        auto all = Manager()->GetAllNsrItems();
        EXPECT_EQ(Find(*all, number1Fixed)->GetSBZT(), c.SBZT1);
        if (c.SBZT1 == 2) {
            EXPECT_EQ(Column("ZZRDJXH", number1Fixed.c_str()), "D1");
            EXPECT_EQ(Column("NSRSBH", number1Fixed.c_str()), "S1");
        }
        if (c.SBZT2 == 3) {
            EXPECT_EQ(Column("FKXX", number2.c_str()), dtdj);
            // A refused person keeps its former numbers.
            EXPECT_EQ(Column("ZZRDJXH", number2.c_str()), "");
        }
        // The person of no submission never changes.
        EXPECT_EQ(Column("SBZT", "110105198501050099"), "0");
        EXPECT_EQ(Column("ZZRDJXH", "110105198501050099"), "");
        // What is still pending is not asked about by the next case.
        FEnv.Exec("UPDATE NSRJCXXSBB SET SBZT = 9 WHERE SBZT = 1");
    }
    EXPECT_EQ(outsider->GetCount(), 1);
}

// Two pending submissions answered in one feedback: one report keeps the lines of both, the
// last record's summary first; then nothing is pending any more.
TEST_F(NsrSubmissionTest, OneFeedbackReportKeepsTheLinesOfEveryRecord) {
    auto first = Store({Resident("110105198501050081", "冯一")});
    ASSERT_EQ(Declare(*first), 0) << ErrorText();
    auto second =
        Store({Resident("110105198501050082", "冯二"), Resident("110105198501050083", "冯三")});
    ASSERT_EQ(Declare(*second), 0) << ErrorText();
    EXPECT_EQ(Manager()->FeedBackNSRJCXX(nullptr), -1);
    const std::string report = Report();
    EXPECT_EQ(report.rfind("本次反馈共有[2]位人员，其中报送成功[2]位", 0), 0u) << report;
    for (const char* name : {"冯一", "冯二", "冯三"}) {
        EXPECT_NE(report.find(std::string("姓名：") + name + " 证照类型： 居民身份证"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(FEnv.Count("SELECT COUNT(*) FROM NSRJCXXSBB WHERE SBZT = 3"), 2);
    EXPECT_EQ(Manager()->FeedBackNSRJCXX(nullptr), -1);
    EXPECT_EQ(ErrorText(), "系统未检测到有待反馈的人员，无需获取反馈。");
}

TEST_F(NsrSubmissionTest, WithoutPendingRecordsTheFeedbackAsksNothing) {
    EXPECT_EQ(Manager()->FeedBackNSRJCXX(nullptr), -1);
    EXPECT_EQ(ErrorCode(), 1);
    EXPECT_EQ(ErrorText(), "系统未检测到有待反馈的人员，无需获取反馈。");
    EXPECT_TRUE(Json.Received().empty());
    // Nothing to fetch is no fault: a trace line only.
    EXPECT_TRUE(FEnv.Logged("LNsrSBItems.Count = 0"));
    EXPECT_FALSE(FEnv.LoggedError("LNsrSBItems.Count = 0"));
}

// --- lookups

TEST_F(NsrSubmissionTest, LookupsByCertificateByTaxpayerNumberAndByRegistrationNumber) {
    Persons.AddPerson({"201", "110105198501050061", "郑一", "156", "D61", "A61", "S61", "1"});
    Persons.AddPerson(
        {"201", "110105198501050068", "阿依古丽·买买提", "156", "D68", "A68", "S68", "1"});
    // Known under the taxpayer number S62 with the resident card and with a foreign passport.
    Persons.AddPerson({"201", "110105198501050062", "Tom Lee", "840", "D62", "A62", "S62", "1"});
    Persons.AddPerson({"208", "P6200001", "Tom Lee", "840", "D63", "A63", "S62", "1"});
    // Only the resident card under S64.
    Persons.AddPerson({"201", "110105198501050064", "Ann Wu", "840", "D64", "A64", "S64", "1"});
    // Two persons under one registration number.
    Persons.AddPerson({"201", "110105198501050065", "甲", "156", "D65", "A65", "S65", "1"});
    Persons.AddPerson({"201", "110105198501050066", "乙", "156", "D65", "A66", "S66", "1"});

    auto list = [&](std::vector<rtl::Ref<INsrItem>> persons) {
        auto out = Manager()->NewNsrItems();
        for (auto& p : persons) out->AddNsr(p);
        return out;
    };
    // Mode 1: by name and certificate; a person the authority lacks is named with its reason.
    {
        auto found = Resident("110105198501050061", "郑一");
        auto missing = Resident("110105198501050069", "无名");
        auto persons = list({found, missing});
        EXPECT_EQ(Manager()->VerifySFZYCRYInfo(1, persons.Get(), nullptr), -1);
        EXPECT_EQ(found->GetTagValue("sfbmd"), "Y");
        EXPECT_EQ(missing->GetTagValue("sfbmd"), "");
        EXPECT_EQ(ErrorText(),
                  "姓名：【无名】，证照号码：【110105198501050069】，验证信息:"
                  "未查询到该纳税人的信息。\r\n");
        EXPECT_EQ(Manager()->VerifySFZYCRYInfo(1, list({found}).Get(), nullptr), 0);
        // The name is asked for as the authority keeps it, whatever separator was typed.
        auto typed = Resident("110105198501050068", "阿依古丽 ．买买提");
        EXPECT_EQ(Manager()->VerifySFZYCRYInfo(1, list({typed}).Get(), nullptr), 0) << ErrorText();
        EXPECT_EQ(typed->GetTagValue("sfbmd"), "Y");
        EXPECT_EQ(typed->GetXM(), "阿依古丽 ．买买提");
    }
    // Mode 2: by taxpayer number; the resident card is passed over for the foreign passport.
    {
        auto tom = Resident("110105198501050062", "Tom Lee");
        tom->SetGJ("840");
        tom->SetNSRSBH("S62");
        auto ann = Resident("110105198501050064", "Ann Wu");
        ann->SetGJ("840");
        ann->SetNSRSBH("S64");
        EXPECT_EQ(Manager()->VerifySFZYCRYInfo(2, list({tom, ann}).Get(), nullptr), -1);
        EXPECT_EQ(tom->GetZZLX(), "208");
        EXPECT_EQ(tom->GetZZHM(), "P6200001");
        EXPECT_EQ(tom->GetTagValue("sfbmd"), "Y");
        EXPECT_EQ(ann->GetZZLX(), "201");
        EXPECT_EQ(ErrorText(),
                  "姓名：【Ann Wu】，验证信息:未查询到该人员的采集信息，请核对纳税人识别号、"
                  "姓名和国籍是否填写正确。\r\n");
    }
    // By registration number: one answer is taken over, two change nothing.
    {
        auto one = Resident("110105198501050061", "旧名");
        one->SetZZRDJXH("D61");
        one->SetSBZT(2);
        EXPECT_EQ(Manager()->SearchNSRInfo(one.Get(), "", nullptr), 0) << ErrorText();
        EXPECT_EQ(one->GetXM(), "郑一");
        EXPECT_EQ(one->GetNSRSBH(), "S61");
        EXPECT_EQ(one->GetZZRDZDAH(), "A61");
        EXPECT_EQ(one->GetRZZT(), 2);
        auto two = Resident("110105198501050065", "甲");
        two->SetZZRDJXH("D65");
        EXPECT_EQ(Manager()->SearchNSRInfo(two.Get(), "", nullptr), -1);
        EXPECT_EQ(ErrorText(), "未从局端查询到该人员的采集信息，请尝试在申报成功后再查询。");
        EXPECT_EQ(two->GetNSRSBH(), "");
        auto unnamed = Resident("110105198501050067", "");
        EXPECT_EQ(Manager()->SearchNSRInfo(unnamed.Get(), "", nullptr), -1);
        EXPECT_EQ(ErrorText(), "查询人员的姓名不能为空！");
    }
}

// The verification results come in batches of at most 20000 persons; only the persons asked
// about take them, and a result without a person list is a failure.
TEST_F(NsrSubmissionTest, IdentityResultsInBatchesForThePersonsAskedAbout) {
    auto a = Resident("110105198501050071", "王甲");
    auto b = Resident("110105198501050072", "王乙");
    auto stored = Store({a, b});
    ASSERT_EQ(stored->GetCount(), 2);
    stored->GetNsrItem(0)->SetZZRDJXH("D71");
    stored->GetNsrItem(1)->SetZZRDJXH("D72");
    stored->GetNsrItem(1)->SetNSRSBH("OLD72");
    // D72's answer has no taxpayer number: the stored one is cleared.
    Persons.AddPerson({"201", "110105198501050071", "王甲", "156", "D71", "A71", "S71", "1"});
    Persons.AddPerson({"201", "110105198501050072", "王乙", "156", "D72", "A72", "", "7"});

    // One list grows from 20000 to 20001 persons.
    auto persons = Manager()->NewNsrItems();
    persons->AddNsr(stored->GetNsrItem(0));
    persons->AddNsr(stored->GetNsrItem(1));
    for (const int32_t count : {20000, 20001}) {
        SCOPED_TRACE(count);
        for (int32_t i = persons->GetCount(); i < count; ++i) {
            // Each of its own certificate: the list keeps one person per certificate.
            auto other = rtl::MakeRef<TNsrItem>();
            other->SetZZLX("208");
            other->SetZZHM("X" + std::to_string(i));
            other->SetZZRDJXH("X" + std::to_string(i));
            persons->AddNsr(other);
        }
        ASSERT_EQ(persons->GetCount(), count);
        ASSERT_EQ(Manager()->GetIdentityVerifyResult(persons.Get(), nullptr), 0) << ErrorText();
        const auto batches = Persons.VerifyBatches().back();
        ASSERT_EQ(batches.size(), count == 20000 ? 1u : 2u);
        EXPECT_EQ(batches[0].size(), 20000u);
        EXPECT_EQ(batches[0][0], "D71");
        if (count == 20001) {
            ASSERT_EQ(batches[1].size(), 1u);
            EXPECT_EQ(batches[1][0], "X20000");
        }
    }
    EXPECT_EQ(Column("RZZT", "110105198501050071"), "2");
    EXPECT_EQ(Column("NSRSBH", "110105198501050071"), "S71");
    EXPECT_EQ(Column("ZZRDZDAH", "110105198501050071"), "A71");
    EXPECT_EQ(Column("RZZT", "110105198501050072"), "3");
    EXPECT_EQ(Column("NSRSBH", "110105198501050072"), "");

    // A person of the company not asked about keeps its state.
    auto c = Store({Resident("110105198501050073", "王丙")});
    Persons.AddPerson({"201", "110105198501050073", "王丙", "156", "D73", "A73", "S73", "1"});
    auto onlyA = Manager()->NewNsrItems();
    onlyA->AddNsr(stored->GetNsrItem(0));
    Server.QueueAnswer(taxsim::TRouteKey::ByAction("J075"), Json.BuildAnswer([&] {
        taxsim::TJsonAnswer answer;
        svclib::TBaseFuncs funcs;
        answer.Extra =
            "{\"data\":[{\"xh\":\"1\",\"fkmx\":\"" +
            funcs.Base64Encode(TPersonSubmission::IdentityDocument(
                {{"201", "110105198501050073", "王丙", "156", "D73", "A73", "S73", "1"}})) +
            "\"}]}";
        return answer;
    }()));
    EXPECT_EQ(Manager()->GetIdentityVerifyResult(onlyA.Get(), nullptr), 0) << ErrorText();
    EXPECT_EQ(Column("RZZT", "110105198501050073"), "0");

    // No person list in the result.
    Server.QueueAnswer(taxsim::TRouteKey::ByAction("J075"), Json.BuildAnswer([&] {
        taxsim::TJsonAnswer answer;
        svclib::TBaseFuncs funcs;
        answer.Extra = "{\"data\":[{\"xh\":\"1\",\"fkmx\":\"" +
                       funcs.Base64Encode("<taxML></taxML>") + "\"}]}";
        return answer;
    }()));
    EXPECT_EQ(Manager()->GetIdentityVerifyResult(onlyA.Get(), nullptr), -1);
    EXPECT_EQ(ErrorText(), "人员身份验证结果反馈报文格式不正确，缺少人员信息列表。");
    EXPECT_EQ(c->GetCount(), 1);
}

// A text the authority sends holding a control character or a bidirectional mark is refused with
// the words of every other road, and nothing of it is taken.
TEST_F(NsrSubmissionTest, DownloadedTextsWithHiddenCharactersAreRefused) {
    Persons.AddPerson({"201", "110105198501050081", "郑\u202E二", "156", "D81", "A81", "S81", "1"});
    auto one = Resident("110105198501050081", "旧名");
    one->SetZZRDJXH("D81");
    EXPECT_EQ(Manager()->SearchNSRInfo(one.Get(), "", nullptr), -1);
    EXPECT_EQ(ErrorText(), "人员[姓名]含有不能显示的字符。第2个字符U+202E看不见，请删除。");
    EXPECT_EQ(one->GetXM(), "旧名");
    EXPECT_EQ(one->GetNSRSBH(), "");

    auto stored = Store({Resident("110105198501050082", "王丁")});
    ASSERT_EQ(stored->GetCount(), 1);
    stored->GetNsrItem(0)->SetZZRDJXH("D82");
    const std::string state = Column("RZZT", "110105198501050082");
    Persons.AddPerson({"201", "110105198501050082", "王丁", "156", "D82", "A82", "S\u008582", "1"});
    EXPECT_EQ(Manager()->GetIdentityVerifyResult(stored.Get(), nullptr), -1);
    EXPECT_EQ(ErrorText(), "人员[纳税人识别号]含有不能显示的字符。第2个字符U+0085看不见，请删除。");
    EXPECT_EQ(Column("NSRSBH", "110105198501050082"), "");
    EXPECT_EQ(Column("RZZT", "110105198501050082"), state);
}

// A name the authority sends holding a character that shows nothing or that GBK cannot write is
// refused in the words a control character gets, and the person keeps the name it had.
TEST_F(NsrSubmissionTest, DownloadedNamesWithInvisibleOrUnwritableCharactersAreRefused) {
    int n = 10;
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        SCOPED_TRACE(c.What);
        const std::string number = "1101051985010501" + std::to_string(++n);
        const std::string djxh = "D" + std::to_string(n);
        Persons.AddPerson(
            {"201", number, std::string("郑") + c.Text + "三", "156", djxh, "A", "S", "1"});
        auto one = Resident(number.c_str(), "旧名");
        one->SetZZRDJXH(djxh);
        EXPECT_EQ(Manager()->SearchNSRInfo(one.Get(), "", nullptr), -1);
        EXPECT_EQ(ErrorText(), "人员[姓名]含有不能显示的字符。" + testsupport::RefusalNote(c, 2));
        EXPECT_EQ(one->GetXM(), "旧名");
        EXPECT_EQ(one->GetNSRSBH(), "");
    }
}

// --- images and vouchers of persons from abroad

TEST_F(NsrSubmissionTest, ImagesAndVouchersOfPersonsFromAbroad) {
    auto foreigner = [](const char* number, const char* name) {
        auto p = testenv::NewPerson("208", number, name, "");
        p->SetGJ("840");
        p->SetSFGY(true);
        p->SetRZSGRQ(rtl::EncodeDate(2018, 6, 1));
        return p;
    };
    auto left = foreigner("P9000003", "Left Early");
    left->SetNSRZT(1);
    auto stored = Store({foreigner("P9000001", "John Smith"), foreigner("P9000002", "张伟"), left});
    ASSERT_EQ(stored->GetCount(), 3);
    auto john = stored->GetNsrItem(0);
    auto manager = CqwjrPzxxManager();

    // No row yet: an empty list under the person's identifier.
    rtl::Ref<ICqwjrRyxxItem> images;
    ASSERT_EQ(manager->LoadObject(john.Get(), images, ""), 0);
    EXPECT_EQ(images->GetNsrID(), john->GetNSRID());
    EXPECT_EQ(images->GetPzxxItems()->GetCount(), 0);
    EXPECT_EQ(manager->SaveObject(images.Get()), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "保存失败，不存在人员影像凭证。");

    // A file the user chose is uploaded and, saved twice, kept in one row.
    const fs::path folder = FEnv.Platform().SubApps.front().RootPath;
    const fs::path chosen = folder / "passport.jpg";
    { std::ofstream(chosen, std::ios::binary) << "IMAGE"; }
    auto file = manager->NewPzxxItem();
    EXPECT_FALSE(file->GetGLDH().empty());
    EXPECT_NE(file->GetGLDH(), manager->NewPzxxItem()->GetGLDH());
    file->SetFilePath(chosen.string());
    file->SetFileName("passport.jpg");
    file->SetWJDX("5");
    ASSERT_EQ(manager->Upload(john.Get(), file.Get(), ""), 0)
        << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(file->GetSCZT(), 1);
    EXPECT_EQ(file->GetSCSJ(), rtl::FormatDateTime("yyyy-MM-dd", rtl::Date()));
    const auto uploads = Persons.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Zjlxdm, "208");
    EXPECT_EQ(uploads[0].Zjhm, "P9000001");
    EXPECT_EQ(uploads[0].FileName, "passport.jpg");
    EXPECT_EQ(uploads[0].Gldh, file->GetGLDH());
    EXPECT_EQ(uploads[0].Kjywrdjxh, Djxh);
    EXPECT_EQ(uploads[0].ContentBytes, 5u);
    images->GetPzxxItems()->AddPzxxItem(file);
    ASSERT_EQ(manager->SaveObject(images.Get()), 0);
    auto visa = manager->NewPzxxItem();
    visa->SetFileName("visa.jpg");
    visa->SetFilePath((folder / "visa.jpg").string());
    images->GetPzxxItems()->AddPzxxItem(visa);
    ASSERT_EQ(manager->SaveObject(images.Get()), 0);
    EXPECT_EQ(FEnv.Count("SELECT COUNT(*) FROM CQWJR_RYPZXXB"), 1);
    rtl::Ref<ICqwjrRyxxItem> loaded;
    ASSERT_EQ(manager->LoadObject(john.Get(), loaded, ""), 0);
    ASSERT_EQ(loaded->GetPzxxItems()->GetCount(), 2);
    EXPECT_EQ(loaded->GetPzxxItems()->GetPzxxItem(0)->GetSCZT(), 1);
    EXPECT_EQ(loaded->GetPzxxItems()->GetPzxxItem(0)->GetGLDH(), file->GetGLDH());
    EXPECT_EQ(loaded->GetPzxxItems()->IndexOfFileName("visa.jpg"), 1);
    EXPECT_EQ(loaded->GetPzxxItems()->IndexOfFileName("VISA.jpg"), -1);
    EXPECT_EQ(FEnv.Text("SELECT PZXX FROM CQWJR_RYPZXXB").rfind("{\"PzxxLb\":[{\"FilePath\":", 0),
              0u);

    // What the table says is no choice of the user: a path outside the data folder, read back,
    // is not uploaded; nor is a file above the size bound.
    const fs::path outside = folder / "outside.txt";
    { std::ofstream(outside, std::ios::binary) << "secret"; }
    ASSERT_EQ(FEnv.Count("SELECT COUNT(*) FROM CQWJR_RYPZXXB"), 1);
    loaded->GetPzxxItems()->GetPzxxItem(1)->SetFilePath(outside.string());
    ASSERT_EQ(manager->SaveObject(loaded.Get()), 0);
    rtl::Ref<ICqwjrRyxxItem> again;
    ASSERT_EQ(manager->LoadObject(john.Get(), again, ""), 0);
    EXPECT_EQ(manager->Upload(john.Get(), again->GetPzxxItems()->GetPzxxItem(1).Get(), ""), -1);
    EXPECT_NE(manager->GetErrorInfo()->GetErrorMsg().find("不是本次选择的文件"), std::string::npos);
    const fs::path large = folder / "large.pdf";
    { std::ofstream(large, std::ios::binary) << "x"; }
    fs::resize_file(large, TCqwjrPzxxManager::MaxUploadBytes + 1);
    auto big = manager->NewPzxxItem();
    big->SetFilePath(large.string());
    big->SetFileName("large.pdf");
    EXPECT_EQ(manager->Upload(john.Get(), big.Get(), ""), -1);
    EXPECT_NE(manager->GetErrorInfo()->GetErrorMsg().find("文件超过20MB"), std::string::npos);
    EXPECT_EQ(Persons.Uploads().size(), 1u);
    // A refusing tax server: its message.
    Server.QueueAnswer(taxsim::TRouteKey::ByAction("J055"),
                       Json.BuildAnswer(taxsim::TJsonAnswer::Failure("19002", "文件格式不支持")));
    EXPECT_EQ(manager->Upload(john.Get(), file.Get(), ""), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "文件格式不支持");

    // Vouchers: one row per person and month.
    auto vouchers = manager->NewMspzItem();
    vouchers->SetNsrID(john->GetNSRID());
    EXPECT_EQ(manager->SaveObject(vouchers.Get()), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "保存失败，不存在免税凭证信息。");
    vouchers->GetPzxxItems()->AddPzxxItem(file);
    for (const char* month : {"201903", "201904", "201904"}) {
        vouchers->SetSDYF(month);
        ASSERT_EQ(manager->SaveObject(vouchers.Get()), 0) << month;
    }
    EXPECT_EQ(FEnv.Count("SELECT COUNT(*) FROM CQWJR_MSPZXXB"), 2);

    // Of the month's persons from abroad, only the one with a Chinese name and no images is
    // listed; the one who left is not.
    EXPECT_EQ(manager->VerifyNsr(), -1);
    const std::string text = manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_NE(text.find("以下【1】位人员未满足采集要求，请及时修正：\r\n姓名 【张伟】 证照号码 "
                        "【P9000002】\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Left Early"), std::string::npos);
    EXPECT_EQ(text.find("John Smith"), std::string::npos);
}

}  // namespace
}  // namespace payeecore
