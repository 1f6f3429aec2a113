// The feedback, the invalidation and a whole month against the local tax server: persons and
// their wage rows, the month calculated, declared with the real report files and envelope,
// and the answers the server gives from what it accepted fetched by the global network manager.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetManagerImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "svclib/HttpClient.h"
#include "taxsim/DeclareFeedback.h"
#include "taxsim/Declarations.h"
#include "taxsim/FileProtocol.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/tests/FormulaFile.h"
#include "withholdcore/calc/tests/TaxSimLink.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::TItemMgrEnv;
using testenv::TTaxSimLink;

class DeclareFeedbackTaxSimTest : public ::testing::Test {
protected:
    DeclareFeedbackTaxSimTest() {
        auto& env = items.Env;
        // The shipped actions, each answered at once and sent plain unless the declaration
        // asks for the file cipher.
        const fs::path client = env.Platform().SubApps.front().RootPath;
        std::string actions = framework::LoadStringFromFile((client / "Action.ini").string());
        actions = rtl::ReplaceAll(rtl::ReplaceAll(actions, "YBFKSJ=5", "YBFKSJ=0"), "IsCrypt=1",
                                  "IsCrypt=0");
        framework::SaveStringToFile(actions, (client / "Action.ini").string());
        declarations.Attach(sim.Server);
        feedback.Attach(sim.Server);

        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        agent->SetKJYWRMC("测试公司");
        fs::create_directories(framework::GlobalVarsSubAppInfo()->GetTempPath());
        items.Category->JMXX = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
        items.Category->SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        items.Category->SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
        testenv::WriteShippedFormulaFile(client);
        env.Factory().RegisterService(IYKYJPreviousTaxManager::IID,
                                      rtl::Query<rtl::IInterface>(previous));
    }

    // The month's wage rows saved through the wage manager and the month calculated.
    void WagesCalculated() {
        auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        auto rows = manager->NewTaxItems();
        for (const auto& [nsrid, sre] : {std::pair{"P1", "30000"}, std::pair{"P3", "12000.50"}}) {
            auto row = TItemMgrEnv::NewRow(*manager, "0101", nsrid);
            ASSERT_TRUE(row);
            testenv::Fill(*row, {{"SRE", sre}, {"BQZXKC.JBYLAOBXF", "800"}});
            row->Calc("");
            rows->AddTaxItem(row);
        }
        ASSERT_EQ(manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << manager->GetLastError()->GetErrorMsg();
        rtl::Ref<IYKYJPreviousTaxItems> previousRows;
        ASSERT_EQ(previous->Download("", previousRows, nullptr), 0)
            << previous->GetErrorInfo()->GetErrorMsg();
        ASSERT_EQ(calc->CalcTax(nullptr), 0) << calc->GetErrorInfo()->GetErrorMsg();
    }
    rtl::Ref<IYKYJDeclareInfo> Current() {
        rtl::Ref<IUlv_DeclareInfo> info;
        manager->GetCurDeclareInfo(info);
        return rtl::Query<IYKYJDeclareInfo>(info.Get());
    }
    // The report of the last feedback.
    std::string Report() {
        auto error = manager->GetLastError();
        if (error->GetErrorCode() != 2) return "<no report: " + error->GetErrorMsg() + ">";
        return rtl::FromGbk(framework::LoadStringFromFile(error->GetErrorMsg()));
    }
    std::string Error() { return manager->GetLastError()->GetErrorMsg(); }
    // Feedback while the month waits for it, a declaration while it is declarable, until the
    // month is declared (at most a few rounds): the month's state text at the end.
    std::string DeclaredToTheEnd() {
        for (int round = 0; round < 4; ++round) {
            auto info = Current();
            if (!info) return "<no record: " + Error() + ">";
            const std::string state = info->GetDeclareStateText();
            if (state.rfind("申报成功", 0) == 0) return state;
            const TDeclareActions actions = info->GetDeclareActions();
            if (actions.Contains(TDeclareAction::daFeedback)) {
                EXPECT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
            } else if (actions.Contains(TDeclareAction::daDeclare)) {
                EXPECT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
            } else {
                return "<stuck at " + state + ">";
            }
        }
        return "<not declared: " + Current()->GetDeclareStateText() + ">";
    }

    TItemMgrEnv items;
    TTaxSimLink sim{items.Env};
    taxsim::TFileProtocol files{{"", "", framework::GetGlobalVars()->GetConfigFileKey()}};
    taxsim::TDeclarations declarations{files, sim.Previous};
    taxsim::TDeclareFeedback feedback{files, declarations};
    rtl::Ref<TYKYJPreviousTaxManager> previous = rtl::MakeRef<TYKYJPreviousTaxManager>();
    rtl::Ref<TYKYJTaxCalcManager> calc = rtl::MakeRef<TYKYJTaxCalcManager>();
    rtl::Ref<TYKYJDeclareManager> manager = rtl::MakeRef<TYKYJDeclareManager>(
        [] { return rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123); });
};

// One month from the persons' wages to the tax server's answers, then on through what the
// server may answer next: an invalidation refused and then taken, the month declared again and
// refused, and declared once more and paid. One test: each step starts where the last ended.
TEST_F(DeclareFeedbackTaxSimTest, AMonthCalculatedDeclaredAndAnsweredMovesByTheServersAnswers) {
    WagesCalculated();
    auto info = Current();
    ASSERT_TRUE(info) << Error();
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(declarations.LastError(), "");
    const std::string declared = info->GetWYSBH();
    ASSERT_TRUE(declarations.FindByWysbh(declared).has_value());
    EXPECT_EQ(info->GetDeclareStateText(), "申报处理中");

    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("申报反馈信息：申报成功"), std::string::npos) << Report();
    rtl::Ref<IYKYJDeclareInfo> stored;
    manager->LoadData("201903", stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetDeclareStateText(), "申报成功,未扣款");
    EXPECT_EQ(stored->GetMD5BM(), taxsim::TDeclareFeedback::Digest);
    EXPECT_GT(stored->GetSRE(), rtl::Currency{});
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Confirmed);

    // The server refuses the first invalidation and takes the second.
    feedback.RefuseInvalidations("已扣款，不能作废");
    ASSERT_EQ(manager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(feedback.InvalidationBatch(declared), info->GetZFPCH());
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("作废反馈信息：已扣款，不能作废"), std::string::npos) << Report();
    EXPECT_EQ(info->GetDeclareStateText(), "申报成功,作废失败");
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Confirmed);

    feedback.RefuseInvalidations("");
    ASSERT_EQ(manager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(info->GetDeclareStateText(), "未申报") << Report();
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Invalidated);

    // Declared again under the renewed number and refused: declarable again, numbered anew.
    feedback.RefuseDeclarations("错误36661014");
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    const std::string refused = info->GetWYSBH();
    EXPECT_NE(refused, declared);
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("该税款所属期已申报，请不要重复申报"), std::string::npos);
    EXPECT_EQ(info->GetDeclareStateText(), "申报失败");
    EXPECT_NE(info->GetWYSBH(), refused);
    EXPECT_EQ(declarations.State(refused), taxsim::TDeclarationState::Rejected);

    // Accepted with its deduction.
    feedback.RefuseDeclarations("");
    feedback.SetDeduction("1", "450", "450");
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(info->GetDeclareStateText(), "申报成功,扣款成功") << Report();
    EXPECT_EQ(info->GetYKJSE(), rtl::Currency::Parse("450"));
    EXPECT_EQ(info->GetDeclareActions(), TDeclareActions{TDeclareAction::daStartAmend});
    manager->LoadData("201903", stored);
    EXPECT_EQ(stored->GetDeclareStateText(), "申报成功,扣款成功");
}

// The moments at which the process that declares the month is killed (kill -9).
enum class TCutAt { Locked, FileMade, Sent, Answered, FeedbackStored };

struct TCutCase {
    const char* Name;
    TCutAt At;
};

class DeclareCutOffTest : public DeclareFeedbackTaxSimTest,
                          public ::testing::WithParamInterface<TCutCase> {};

// The declaring process dies at each step of sending the month; a new one, started on the same
// store and server, brings the month to declared, and the server holds it once.
TEST_P(DeclareCutOffTest, AMonthWhoseSenderIsKilledEndsDeclaredExactlyOnce) {
    WagesCalculated();
    const TCutAt at = GetParam().At;
    std::atomic<pid_t> child{0};
    if (at == TCutAt::Sent) {
        // Killed while its post is on the server: the declaration is taken, never answered.
        sim.Server.Guard(taxsim::TRouteKey::ByAction("6012"),
                         [&](const taxsim::TRequest& r) -> std::optional<taxsim::TAnswer> {
                             if (r.Header("YBFK") != "N") return std::nullopt;
                             // The post may come before the parent has learnt its child's id.
                             for (int i = 0; i < 5000 && child.load() == 0; ++i)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             if (child.load() > 0) ::kill(child.load(), SIGKILL);
                             return std::nullopt;
                         });
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (at == TCutAt::Locked) {
            manager->SetReportMaker([](auto&&...) -> bool {
                std::raise(SIGKILL);
                return false;
            });
        } else if (at == TCutAt::FileMade) {
            manager->SetNetManagerSource([]() -> rtl::Ref<framework::INetManager> {
                std::raise(SIGKILL);
                return {};
            });
        }
        auto info = Current();
        if (info && manager->Declare(info.Get(), nullptr) == 0 && at == TCutAt::FeedbackStored)
            manager->FeedBack(info.Get(), nullptr);
        if (at == TCutAt::Answered || at == TCutAt::FeedbackStored) std::raise(SIGKILL);
        ::_exit(3);
    }
    child = pid;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    sim.Server.Guard(taxsim::TRouteKey::ByAction("6012"), {});
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the declaring process ended otherwise: " << status;

    // The process started again on what the first one left.
    manager = rtl::MakeRef<TYKYJDeclareManager>(
        [] { return rtl::EncodeDateTime(2019, 4, 10, 9, 0, 0, 0); });
    EXPECT_EQ(DeclaredToTheEnd().rfind("申报成功", 0), 0u) << Report();
    EXPECT_EQ(declarations.All().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachStep, DeclareCutOffTest,
                         ::testing::Values(TCutCase{"Locked", TCutAt::Locked},
                                           TCutCase{"FileMade", TCutAt::FileMade},
                                           TCutCase{"Sent", TCutAt::Sent},
                                           TCutCase{"Answered", TCutAt::Answered},
                                           TCutCase{"FeedbackStored", TCutAt::FeedbackStored}),
                         [](const auto& info) { return std::string(info.param.Name); });

// What befalls the polls of a declaration the server took.
struct TLostAnswerCase {
    const char* Name;
    std::function<void(taxsim::TAnswer&)> Fault;  // empty: the clerk cancels between the posts
};

class DeclareAnswerLostTest : public DeclareFeedbackTaxSimTest,
                              public ::testing::WithParamInterface<TLostAnswerCase> {};

// The server takes the month's declaration and its answer never comes: the month waits for its
// feedback and is not offered for declaring again; the clerk is told it was sent.
TEST_P(DeclareAnswerLostTest, ATakenDeclarationWhoseAnswerIsLostWaitsForItsFeedback) {
    WagesCalculated();
    const auto& fault = GetParam().Fault;
    rtl::Ref<framework::TNetManager> net;
    if (fault) {
        taxsim::TAnswer failed;
        fault(failed);
        items.Env.Platform().HttpServer.Timeout = 1;
        sim.Server.Guard(taxsim::TRouteKey::ByAction("6012"),
                         [failed](const taxsim::TRequest& r) -> std::optional<taxsim::TAnswer> {
                             if (r.Header("YBFK") != "Y") return std::nullopt;
                             return failed;
                         });
    } else {
        // A wait between the posts that the clerk ends; its clock moves only while it waits.
        const fs::path actions =
            fs::path(items.Env.Platform().SubApps.front().RootPath) / "Action.ini";
        std::string text = framework::LoadStringFromFile(actions.string());
        text = rtl::ReplaceAll(text, "YBFKSJ=0\nYBQQCS=3", "YBFKSJ=1\nYBQQCS=3");
        framework::SaveStringToFile(text, actions.string());
        net = rtl::MakeRef<framework::TNetManager>();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
        auto now = std::make_shared<framework::TNetWaitHooks::TClock::time_point>();
        auto waited = std::make_shared<bool>(false);
        framework::TNetWaitHooks hooks;
        hooks.Now = [now] { return *now; };
        hooks.Pump = [now, waited](std::chrono::milliseconds limit) {
            *waited = true;
            *now += limit;
        };
        net->SetWaitHooks(hooks);
        net->SetTransferHooks({[waited] { return *waited; }});
        manager->SetNetManagerSource([net] { return rtl::Ref<framework::INetManager>(net.Get()); });
    }
    auto info = Current();
    ASSERT_TRUE(info) << Error();
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    const std::string told = Report();
    EXPECT_NE(told.find("申报表已送达税务局受理服务器，但未能及时取得申报结果"), std::string::npos)
        << told;
    EXPECT_NE(told.find("请不要重复申报"), std::string::npos) << told;
    EXPECT_EQ(Current()->GetDeclareStateText(), "申报处理中");
    EXPECT_FALSE(Current()->GetDeclareActions().Contains(TDeclareAction::daDeclare));
    EXPECT_EQ(declarations.All().size(), 1u);

    // The line is good again: the feedback tells the result, and the month went out once.
    sim.Server.Guard(taxsim::TRouteKey::ByAction("6012"), {});
    manager->SetNetManagerSource({});
    EXPECT_EQ(DeclaredToTheEnd(), "申报成功,未扣款") << Report();
    EXPECT_EQ(declarations.All().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, DeclareAnswerLostTest,
    ::testing::Values(
        TLostAnswerCase{"Stall", [](taxsim::TAnswer& a) { a.Delay = std::chrono::seconds(4); }},
        TLostAnswerCase{"Reset", [](taxsim::TAnswer& a) { a.Reset = true; }},
        TLostAnswerCase{"ServerError",
                        [](taxsim::TAnswer& a) { a = taxsim::TAnswer::Text(500, "boom"); }},
        TLostAnswerCase{"Cancel", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// What befalls the first post of a declaration: the line before it reaches the server, or the
// server reads it whole, takes it or not, and breaks its answer.
struct TFirstPostCase {
    enum TLine { Open, Refused, Untrusted };
    const char* Name;
    TLine Line = Open;
    std::function<void(taxsim::TAnswer&)> Fault;
    bool Take = true;
};

class DeclareFirstPostLostTest : public DeclareFeedbackTaxSimTest,
                                 public ::testing::WithParamInterface<TFirstPostCase> {
public:
    // The shared client of the network managers.
    static svclib::THttpClient& Client() {
        auto* client = dynamic_cast<svclib::THttpClient*>(framework::GetHttpClient().Get());
        EXPECT_TRUE(client);
        return *client;
    }
    // The server takes the first post of `action` as it would, or not at all (`take` false),
    // and answers as `fault` makes it. An answer held back is held past the client's time-out:
    // its clock shows that passed once the server holds the answer.
    void BreakTheAnswer(const char* action, bool take,
                        std::function<void(taxsim::TAnswer&)> fault) {
        taxsim::TAnswer probe;
        fault(probe);
        if (probe.Delay.count() > 0) {
            Client().SetClock([this] {
                return std::chrono::steady_clock::time_point{} +
                       (FTaken ? std::chrono::hours(1) : std::chrono::hours(0));
            });
        }
        sim.Server.Guard(
            taxsim::TRouteKey::ByAction(action),
            [this, take, fault](const taxsim::TRequest& r) -> std::optional<taxsim::TAnswer> {
                if (r.Header("YBFK") != "N") return std::nullopt;
                taxsim::TAnswer answer = take ? sim.Server.Replay(r) : taxsim::TAnswer{};
                fault(answer);
                FTaken = true;
                return answer;
            });
    }
    void Restore() {
        sim.Server.Guard(taxsim::TRouteKey::ByAction("6012"), {});
        sim.Server.Guard(taxsim::TRouteKey::ByAction("6047"), {});
        items.Env.Platform().HttpServer.Port = sim.Server.Port();
        Client().SetClock({});
        Client().SetCAFile(taxsim::TestCertFile());
    }

    std::atomic<bool> FTaken{false};
};

// The first post of the month's declaration fails at each point: once it may have reached the
// server, the month waits for its feedback and is not offered for declaring again; before that
// it is declarable again. Either way the feedback and the sending that follow leave the month
// declared, and the server holds it once.
TEST_P(DeclareFirstPostLostTest, AMonthWhoseFirstPostMayHaveArrivedWaitsForItsFeedback) {
    WagesCalculated();
    const TFirstPostCase& c = GetParam();
    if (c.Fault) BreakTheAnswer("6012", c.Take, c.Fault);
    if (c.Line == TFirstPostCase::Refused) items.Env.Platform().HttpServer.Port = 1;
    if (c.Line == TFirstPostCase::Untrusted) Client().SetCAFile(taxsim::StrangerCertFile());
    auto info = Current();
    ASSERT_TRUE(info) << Error();
    const int32_t result = manager->Declare(info.Get(), nullptr);
    Restore();
    if (c.Line == TFirstPostCase::Open) {
        EXPECT_EQ(result, 0) << Error();
        const std::string told = Report();
        EXPECT_NE(told.find("申报表可能已送达税务局受理服务器，但未能取得应答"), std::string::npos)
            << told;
        EXPECT_NE(told.find("请不要重复申报"), std::string::npos) << told;
        EXPECT_EQ(Current()->GetDeclareStateText(), "申报处理中");
        EXPECT_FALSE(Current()->GetDeclareActions().Contains(TDeclareAction::daDeclare));
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Error().rfind("向税务局受理服务器发送请求失败：网络通信失败：", 0), 0u)
            << Error();
        EXPECT_EQ(Current()->GetDeclareStateText(), "未申报");
    }
    EXPECT_EQ(declarations.All().size(), c.Fault && c.Take ? 1u : 0u);

    EXPECT_EQ(DeclaredToTheEnd(), "申报成功,未扣款") << Report();
    EXPECT_EQ(declarations.All().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, DeclareFirstPostLostTest,
    ::testing::Values(
        TFirstPostCase{"Stall", TFirstPostCase::Open,
                       [](taxsim::TAnswer& a) { a.Delay = std::chrono::seconds(60); }},
        TFirstPostCase{"Reset", TFirstPostCase::Open, [](taxsim::TAnswer& a) { a.Reset = true; }},
        TFirstPostCase{"CutShort", TFirstPostCase::Open,
                       [](taxsim::TAnswer& a) { a.Truncated = true; }},
        TFirstPostCase{"Garbage", TFirstPostCase::Open,
                       [](taxsim::TAnswer& a) {
                           a = taxsim::TAnswer::Text(200, "no archive");
                           a.SetHeader("ACTION_CODE", "6012").SetHeader("HAS_BODY", "1");
                           a.SetHeader("IS_COMPRESS", "1");
                       }},
        TFirstPostCase{"ServerError", TFirstPostCase::Open,
                       [](taxsim::TAnswer& a) { a = taxsim::TAnswer::Text(500, "boom"); }},
        // Read whole and reset before the server acted on it: the feedback says it never came.
        TFirstPostCase{"ResetUntaken", TFirstPostCase::Open,
                       [](taxsim::TAnswer& a) { a.Reset = true; }, false},
        TFirstPostCase{"Refused", TFirstPostCase::Refused, {}},
        TFirstPostCase{"CertificateNotTrusted", TFirstPostCase::Untrusted, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The first post of an invalidation reached the server, which took it, and its answer was lost:
// the clerk is told it may have been sent, not that it failed; the month waits for the feedback,
// which brings the invalidation the server holds.
TEST_F(DeclareFirstPostLostTest, AnInvalidationWhoseFirstAnswerIsLostWaitsForItsFeedback) {
    WagesCalculated();
    auto info = Current();
    ASSERT_TRUE(info) << Error();
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(info->GetDeclareStateText(), "申报成功,未扣款") << Report();
    const std::string declared = info->GetWYSBH();

    BreakTheAnswer("6047", true, [](taxsim::TAnswer& a) { a.Reset = true; });
    EXPECT_EQ(manager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    Restore();
    EXPECT_EQ(Error().rfind("请求可能已送达税务局受理服务器，但未能取得应答（", 0), 0u) << Error();
    EXPECT_NE(Error().find("请不要重复发送"), std::string::npos) << Error();
    EXPECT_EQ(Current()->GetDeclareStateText(), "作废处理中");
    EXPECT_EQ(Current()->GetDeclareActions(), TDeclareActions{TDeclareAction::daFeedback});
    EXPECT_EQ(feedback.InvalidationBatch(declared), info->GetZFPCH());

    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(info->GetDeclareStateText(), "未申报") << Report();
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Invalidated);
}

}  // namespace
}  // namespace withholdcore
