#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "NsrDBTestEnv.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PersonSubmission.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "testing/BuildPaths.h"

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

// The agent database with the person columns, the person manager, and the JSON network manager
// sending to the local tax server, which keeps the persons it registered.
class NsrSubmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path client = FEnv.Platform().SubApps.front().RootPath;
        const fs::path folder = client / "Configs/ColumnInfos";
        fs::create_directories(folder);
        fs::copy_file(testsupport::BuildPath("install") / "AppModules/UlvKHD/Configs/ColumnInfos" /
                          NsrColumnFileName,
                      folder / NsrColumnFileName, fs::copy_options::overwrite_existing);
        FEnv.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                             &taxsim::TrustingClientClass);
        fs::copy_file(testsupport::SourcePath("data/Action.ini"), client / "Action.ini",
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

    rtl::Ref<ITaxNsrManager> Manager() { return framework::TaxNsrManager(); }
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
    ASSERT_TRUE(std::regex_match(sent.Envelope, id,
                                 std::regex(R"re(\{"jywysbh": "(GDDS\.ZJNB\.GSQD_[^"]+)","data": ")re"
                                            R"re([A-Za-z0-9+/=]+"\})re")))
        << sent.Envelope.substr(0, 200);
    EXPECT_EQ(id[1].str(), sent.Jywysbh);

    // The golden document, with the request's own identifier and today's date put in.
    const std::string today = rtl::FormatDateTime("yyyy-MM-dd", rtl::Date());
    std::string golden = ReadFile(testsupport::SourcePath(
        "payeecore/core/tests/data/registration-three-persons.xml"));
    golden = rtl::ReplaceAll(golden, "@JYWYSBH@", sent.Jywysbh);
    golden = rtl::ReplaceAll(golden, "@TODAY@", today);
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
}

}  // namespace
}  // namespace payeecore
