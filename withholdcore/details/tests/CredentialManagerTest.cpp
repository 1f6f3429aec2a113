// The credential manager: the request body per certificate kind, the encryption of the identity
// file, the download against the local tax server through the client's JSON network manager,
// and the stored credential per company, month and kind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "svclib/ScriptedUIService.h"
#include "svclib/SilentProgressView.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakeNeighbours.h"
#include "testing/tests/DBTestEnv.h"
#include "withholdcore/details/tests/PlatformServers.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"
#include <nlohmann/json.hpp>

namespace withholdcore {
namespace {

namespace fs = std::filesystem;

constexpr const char* Djxh = "10013101000000000001";
constexpr const char* Nsrsbh = "91310101MA1FL0001X";
constexpr const char* CertNumber = "SN-0013";
constexpr const char* NetworkText = "网络异常，未收到局端反馈信息，请稍后重试。";

class TMonthDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    std::string GetSDYF() override { return SDYF; }
    std::string SDYF = "201903";
};

// Remembers how it was started and how often it was finished.
class TWatchedProgress : public svclib::TSilentProgressView {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        Started = std::string(title) + "|" + std::string(caption) + "|" + std::to_string(max);
        TSilentProgressView::Start(caption, max, title);
    }
    void Finish() override {
        ++Finished;
        TSilentProgressView::Finish();
    }
    std::string Started;
    int Finished = 0;
};

// Agent 7 with its registration and taxpayer numbers, income month 201903, the shared progress
// view, the USB-key manager's stand-in number, the manager; the local tax server on demand.
class CredentialManagerTest : public ::testing::Test {
protected:
    CredentialManagerTest() {
        Env.Factory().RegisterService(withholdcore::IUlv_YKYJ_CategoryManager::IID,
                                      rtl::Query<rtl::IInterface>(Category));
        // The category fake is also the item managers' income month, as the real one is.
        Env.Factory().RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                      rtl::Query<rtl::IInterface>(Category));
        Category->Declare = Declare;
        UI->SetProgressView(Shared);
        Env.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(UI));
        Env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        auto app = framework::GetGlobalVars()->GetDUDIAppInfo();
        EXPECT_TRUE(app->WriteSysConfigDat("SysConfig", "UseCA", "False"));
        EXPECT_TRUE(app->WriteSysConfigDat("SysConfig", "FakeCANumber", CertNumber));
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRID(7);
        agent->SetDJXH(Djxh);
        agent->SetKJYWRBM(Nsrsbh);
        Env.Platform().CryptType = "0006";
        auto ca = framework::GlobalVarsCAManager();
        ca->SetOnBeforeEncrypt([this](rtl::TObject*) { ++Before; });
        ca->SetOnAfterEncrypt([this](rtl::TObject*) { ++After; });
    }
    ~CredentialManagerTest() override {
        if (FStarted) Server.Stop();
    }

    // The tax server playing J059, and the client's JSON network manager sending to it.
    void StartServer() {
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"), Env.Root() / "Action.ini",
                      fs::copy_options::overwrite_existing);
        Platform.Attach(Server, RiskServer);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        FStarted = true;
        Env.Platform().HasHttpServer = true;
        Env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        auto net = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
    }

    std::string Error() { return Manager->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return Manager->GetLastError()->GetErrorCode(); }

    // The stored credential of the month and kind; empty without one.
    std::string Stored(int32_t kind) {
        rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> info;
        EXPECT_EQ(Manager->LoadCurSFPZInfo(kind, info), 0) << Error();
        return info ? info->GetSFPZ() : std::string();
    }
    std::string TempPath() { return framework::GlobalVarsSubAppInfo()->GetTempPath(); }
    // The identity files of the temporary folder.
    std::set<std::string> IdentityFiles() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(TempPath()))
            if (entry.path().filename().string().find("_SFPZ") != std::string::npos)
                names.insert(entry.path().string());
        return names;
    }

    testsupport::TDBTestEnv Env{"credential"};
    rtl::Ref<testsupport::TNullYKYJCategoryManager> Category =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
    rtl::Ref<TMonthDeclareManager> Declare = rtl::MakeRef<TMonthDeclareManager>();
    rtl::Ref<svclib::TScriptedUIService> UI = rtl::MakeRef<svclib::TScriptedUIService>();
    rtl::Ref<TWatchedProgress> Shared = rtl::MakeRef<TWatchedProgress>();
    rtl::Ref<TUlv_YKYJ_ZBXZDDKManager> Manager = rtl::MakeRef<TUlv_YKYJ_ZBXZDDKManager>();
    int Before = 0, After = 0;

    // Only the tax server is started here: the environment is not the platform tests' one.
    testenv::TPlatformServers Servers;
    taxsim::TJsonProtocol& Json = Servers.Json;
    taxsim::TInsurancePlatform& Platform = Servers.Platform;
    taxsim::TTaxServer& Server = Servers.Server;
    taxsim::TTaxServer& RiskServer = Servers.RiskServer;

private:
    bool FStarted = false;
};

TEST_F(CredentialManagerTest, TheBodyFollowsTheCertificateKind) {
    auto funcs = framework::GlobalVarsBaseFuncs();
    const std::string djxh64 = funcs->Base64Encode(Djxh);
    // The stand-in certificate copies the identity file: the encrypted file holds Base64(DJXH).
    const std::string file64 = funcs->Base64Encode(djxh64);
    struct Row {
        const char* Kind;
        int Encryptions;
        // The members after yblsh, djxh and nsrsbh, as "name=value", value "F" for the encrypted
        // file's Base64 and "D" for the registration number's.
        std::vector<std::string> Members;
    };
    const Row rows[] = {
        {"0006", 0, {"rzfs=0001", "sbmm=MD5HEX", "data=D"}},
        {"0017", 1, {"rzfs=0032", "data=D"}},
        {"0020", 1, {"rzfs=0032", "data=D"}},
        {"0013", 1, {"rzfs=0013", "data=F", std::string("caxlh=") + CertNumber}},
        {"0023", 1, {"rzfs=0023", "data=F"}},
        {"0014", 1, {"rzfs=0014", "cafile=F", "data=D"}},
        {"4402", 1, {"rzfs=4402", "cafile=F", "data=D"}},
        {"0004", 0, {"data=D"}},
        {"", 0, {"data=D"}},
    };
    std::set<std::string> serials;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Kind);
        Env.Platform().CryptType = r.Kind;
        Before = After = 0;
        const auto filesBefore = IdentityFiles();
        std::string body;
        ASSERT_EQ(Manager->BuildSFPZRequest("MD5HEX", body), 0) << Error();
        EXPECT_EQ(Before, r.Encryptions);
        EXPECT_EQ(After, r.Encryptions);

        const auto json = nlohmann::ordered_json::parse(body);
        std::vector<std::string> members;
        for (auto it = json.begin(); it != json.end(); ++it) {
            std::string value = it.value().get<std::string>();
            if (value == file64) value = "F";
            if (value == djxh64) value = "D";
            members.push_back(it.key() + "=" + value);
        }
        ASSERT_GE(members.size(), 3u);
        EXPECT_EQ(members[0].substr(0, 6), "yblsh=");
        EXPECT_TRUE(serials.insert(members[0]).second) << "a serial used twice";
        std::vector<std::string> expected{members[0], std::string("djxh=") + Djxh,
                                          std::string("nsrsbh=") + Nsrsbh};
        expected.insert(expected.end(), r.Members.begin(), r.Members.end());
        EXPECT_EQ(members, expected);

        // Each encryption leaves its identity file and the encrypted one, the user's alone.
        std::vector<std::string> made;
        for (const std::string& file : IdentityFiles())
            if (!filesBefore.count(file)) made.push_back(file);
        ASSERT_EQ(made.size(), 2u * r.Encryptions);
        for (const std::string& file : made) {
            const std::string name = fs::path(file).filename().string();
            EXPECT_EQ(name.rfind(std::string(Nsrsbh) + "_", 0), 0u) << name;
            EXPECT_TRUE(name.ends_with("_SFPZ.xml") || name.ends_with("_SFPZ_Encrpt.dat"))
                << name;
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << name;
        }
    }
}

TEST_F(CredentialManagerTest, AFailedEncryptionGivesTheCertificateManagersReason) {
    StartServer();
    // A stored credential that the failures must leave alone.
    Env.Platform().CryptType = "0006";
    ASSERT_EQ(Manager->DownLoadSFPZInfo("MD5", CredentialHealth, nullptr), 0) << Error();
    const std::string kept = Stored(CredentialHealth);
    ASSERT_FALSE(kept.empty());
    Server.ClearRequests();

    struct Row {
        const char* Message;  // the host's
        const char* Expected;
        const char* Logged;
    };
    const Row rows[] = {
        {"证书未插入", "证书未插入", "[TUlv_YKYJ_ZBXZDDKManager.GetCAEncryptFile]证书未插入"},
        // The host has told the user already: no text of its own comes back.
        {"NoErrorMsg", "系统异常，加密失败。",
         "[TUlv_YKYJ_ZBXZDDKManager.BuildSFPZRequest] 获取CA加密文件失败。"},
    };
    Env.Platform().CryptType = "0014";
    Env.Platform().CryptResult = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Message);
        Env.Platform().CryptMessage = r.Message;
        Before = After = 0;
        const int finished = Shared->Finished;
        EXPECT_EQ(Manager->DownLoadSFPZInfo("", CredentialHealth, nullptr), -1);
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Error(), r.Expected);
        EXPECT_TRUE(Env.Logged(r.Logged));
        EXPECT_TRUE(Env.Logged("[TUlv_YKYJ_ZBXZDDKManager.BuildSFPZRequest] 获取CA加密文件失败。"));
        // Started, not finished: no end-of-encryption notice.
        EXPECT_EQ(Before, 1);
        EXPECT_EQ(After, 0);
        EXPECT_EQ(Shared->Finished, finished + 1);
        EXPECT_TRUE(Server.Requests().empty());
        EXPECT_EQ(Stored(CredentialHealth), kept);
    }
    std::string body = "left";
    EXPECT_EQ(Manager->BuildSFPZRequest("", body), -1);
    EXPECT_EQ(Manager->GetCAEncryptFile(), "");
}

TEST_F(CredentialManagerTest, DownloadsKeepOneCredentialPerMonthAndKindEncrypted) {
    StartServer();
    auto ca = framework::GlobalVarsCAManager();
    ca->SetAuxValue1(5);
    ca->SetAuxValue2(6);
    ASSERT_EQ(Manager->DownLoadSFPZInfo("0123456789abcdef0123456789abcdef", CredentialHealth,
                                        nullptr),
              0)
        << Error();
    // The shared progress view, started and finished; the certificate manager's values reset.
    EXPECT_EQ(Shared->Started, "进度|正在下载身份凭证信息，请稍等|100");
    EXPECT_EQ(Shared->Finished, 1);
    EXPECT_EQ(ca->GetAuxValue1(), 0);
    EXPECT_EQ(ca->GetAuxValue2(), 0);
    // Each step traced, the storing one included.
    for (const char* step : {"DownLoadSFPZInfo", "BuildSFPZRequest", "SaveSFPZInfo"})
        EXPECT_TRUE(Env.Logged(std::string("TUlv_YKYJ_ZBXZDDKManager.") + step)) << step;
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Path, "/dudi/service/J059");
    taxsim::TJsonRequest received;
    received.Raw = requests[0];
    EXPECT_EQ(received.Member("sbmm"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(received.Member("rzfs"), "0001");
    EXPECT_EQ(received.Member("nsrsbh"), Nsrsbh);

    // A given view is used instead; a second download of the month replaces the first, the
    // pension kind has a row of its own.
    auto given = rtl::MakeRef<TWatchedProgress>();
    ASSERT_EQ(Manager->DownLoadSFPZInfo("D", CredentialHealth, given.Get()), 0) << Error();
    EXPECT_EQ(given->Finished, 1);
    EXPECT_EQ(Shared->Finished, 1);
    ASSERT_EQ(Manager->DownLoadSFPZInfo("D", CredentialPension, nullptr), 0) << Error();
    const auto issued = Platform.Issued();
    ASSERT_EQ(issued.size(), 3u);
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB"), "2");
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB WHERE KJYWRID = 7 AND "
                       "SDYF = '201903' AND PZLX = 0 AND SFSC = 0 AND SCSJ = ''"),
              "1");
    // Never stored as it came.
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB WHERE SFPZ LIKE '%SFPZ-%'"),
              "0");

    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> info;
    ASSERT_EQ(Manager->LoadCurSFPZInfo(CredentialHealth, info), 0) << Error();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetSFPZ(), issued[1]);
    EXPECT_EQ(info->GetKJYWRID(), 7);
    EXPECT_EQ(info->GetSDYF(), "201903");
    EXPECT_EQ(info->GetPZLX(), CredentialHealth);
    EXPECT_EQ(info->GetSFSC(), 0);
    EXPECT_EQ(info->GetSCSJ(), "");
    EXPECT_EQ(Stored(CredentialPension), issued[2]);

    // After an upload the policy manager marks it used and stores it again.
    info->SetSFSC(1);
    info->SetSCSJ("2019-04-01 10:00:05");
    ASSERT_EQ(Manager->SaveSFPZInfo(info.Get()), 0) << Error();
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> again = Manager->NewSFPZInfo();
    ASSERT_EQ(Manager->LoadCurSFPZInfo(CredentialHealth, again), 0);
    EXPECT_EQ(again->GetSFSC(), 1);
    EXPECT_EQ(again->GetSCSJ(), "2019-04-01 10:00:05");
    EXPECT_EQ(again->GetSFPZ(), issued[1]);
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB"), "2");
}

TEST_F(CredentialManagerTest, FailedDownloadsKeepTheStoredCredential) {
    StartServer();
    ASSERT_EQ(Manager->DownLoadSFPZInfo("D", CredentialHealth, nullptr), 0) << Error();
    const std::string kept = Stored(CredentialHealth);
    ASSERT_FALSE(kept.empty());

    const auto answer = [this](std::string body) {
        taxsim::TAnswer a;
        a.Body = std::move(body);
        a.ContentType = "application/json";
        Server.QueueAnswer(taxsim::TRouteKey::ByAction("J059"), std::move(a));
    };
    struct Row {
        const char* Name;
        std::function<void()> Arrange;
        int32_t Code;
        std::string Message;
    };
    const Row rows[] = {
        {"the server refuses", [&] {
             Server.QueueAnswer(taxsim::TRouteKey::ByAction("J059"),
                                Json.BuildAnswer(taxsim::TJsonAnswer::Failure("19001", "系统繁忙")));
         },
         1, "系统繁忙"},
        // Nothing comes back: the code is the cleared error's.
        {"an empty answer", [&] { answer(""); }, 1, NetworkText},
        {"an answer that is no JSON", [&] { answer("<html/>"); }, 1, NetworkText},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        r.Arrange();
        EXPECT_EQ(Manager->DownLoadSFPZInfo("D", CredentialHealth, nullptr), -1);
        EXPECT_EQ(Code(), r.Code);
        EXPECT_EQ(Error(), r.Message);
        EXPECT_EQ(Stored(CredentialHealth), kept);
    }

    // An answer without a credential stores an empty one: the month's requests are then
    // refused here.
    Server.QueueAnswer(taxsim::TRouteKey::ByAction("J059"),
                       Json.BuildAnswer(taxsim::TJsonAnswer{}));
    EXPECT_EQ(Manager->DownLoadSFPZInfo("D", CredentialHealth, nullptr), 0) << Error();
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB"), "1");
    EXPECT_EQ(Stored(CredentialHealth), "");
    auto error = framework::CreateErrorInfo();
    EXPECT_FALSE(RequireSFPZInfo(*Manager, CredentialHealth, *error));
    EXPECT_EQ(error->GetErrorMsg(), NoCredentialText);

    // The server gone: nothing came back.
    Server.Stop();
    EXPECT_EQ(Manager->DownLoadSFPZInfo("D", CredentialPension, nullptr), -1);
    EXPECT_EQ(Error(), NetworkText);
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB"), "1");
}

TEST_F(CredentialManagerTest, LoadingAndSavingTheRecord) {
    // A month without a credential: 0, and the record as it was.
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> none;
    ASSERT_EQ(Manager->LoadCurSFPZInfo(CredentialPension, none), 0) << Error();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetSFPZ(), "");
    EXPECT_EQ(none->GetKJYWRID(), 0);
    EXPECT_EQ(none->GetPZLX(), 0);
    auto error = framework::CreateErrorInfo();
    EXPECT_FALSE(RequireSFPZInfo(*Manager, CredentialPension, *error));
    EXPECT_EQ(error->GetErrorCode(), 1);
    EXPECT_EQ(error->GetErrorMsg(), NoCredentialText);

    // The published fields, in their order.
    const std::vector<std::string> names{"KJYWRID", "SDYF", "SFPZ", "PZLX", "SFSC", "SCSJ"};
    std::vector<std::string> published;
    for (int32_t i = 0; i < none->PropCount(); ++i) published.push_back(none->PropName(i));
    EXPECT_EQ(published, names);

    auto record = Manager->NewSFPZInfo();
    record->SetKJYWRID(7);
    record->SetSDYF("201903");
    record->SetSFPZ("PZ-1");
    record->SetPZLX(CredentialPension);
    ASSERT_EQ(Manager->SaveSFPZInfo(record.Get()), 0) << Error();
    auto found = RequireSFPZInfo(*Manager, CredentialPension, *error);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetSFPZ(), "PZ-1");
    // Another month has none.
    Declare->SDYF = "201904";
    EXPECT_EQ(Stored(CredentialPension), "");
    Declare->SDYF = "201903";

    // A failing insert keeps the stored one.
    Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_ZBXSFPZXXB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    record->SetSFPZ("PZ-2");
    EXPECT_EQ(Manager->SaveSFPZInfo(record.Get()), -1);
    EXPECT_EQ(Code(), 1000002);
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_ZBXZDDKManager.SaveSFPZInfo] SQL ERROR:"));
    // The statement goes to the trace, never to the error channel.
    EXPECT_TRUE(Env.Logged("INSERT INTO"));
    EXPECT_FALSE(Env.LoggedError("INSERT INTO"));
    EXPECT_EQ(Stored(CredentialPension), "PZ-1");
    EXPECT_EQ(Manager->SaveSFPZInfo(nullptr), -1);
    EXPECT_EQ(Code(), 1000001);

    // A credential this installation cannot read is refused, the record left as it was.
    Env.Exec("UPDATE Ulv_YKYJ_ZBXSFPZXXB SET SFPZ = 'not ours'");
    auto kept = Manager->NewSFPZInfo();
    kept->SetSFPZ("mine");
    EXPECT_EQ(Manager->LoadCurSFPZInfo(CredentialPension, kept), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(kept->GetSFPZ(), "mine");
    EXPECT_FALSE(RequireSFPZInfo(*Manager, CredentialPension, *error));
    EXPECT_EQ(error->GetErrorMsg(), Error());

    // The table gone: the statement's failure.
    Env.Exec("DROP TABLE Ulv_YKYJ_ZBXSFPZXXB");
    EXPECT_EQ(Manager->LoadCurSFPZInfo(CredentialPension, kept), -1);
    EXPECT_EQ(Code(), 1000002);
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_ZBXZDDKManager.LoadCurSFPZInfo] SQL Error:"));
    EXPECT_FALSE(Env.LoggedError("SELECT"));
}

}  // namespace
}  // namespace withholdcore
