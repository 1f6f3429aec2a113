/*
 * Runs TIdentityManager against a simulated tax server and compares its result codes, its error
 * texts and the person it keeps after a login. The fixture registers one account and shares a
 * settable clock with the server; the polling step gets a second clock from the test, so both
 * kinds of expiry are reached without waiting. Each login goes from a parameter object through the
 * manager to a recorded request, and tests read that record to prove what was sent or that nothing
 * was. The remaining tests cover the parameter rules, the stored QR-code switch, the reply reader
 * and the service accessor.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CompanyFlowEnv.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJIdentity.h"
#include "admincore/core/f_DKDJIdentityReply.h"
#include "taxsim/Identity.h"

// The identity manager against the local tax server: the account check, the QR-code login and
// its states, the maintenance message and the QR-code switch of the downloaded rules.
namespace admincore::testenv {
namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A system-parameter rule set of company `id` whose QR-code switch is `value`.
std::string SwitchRowSQL(int id, const std::string& value) {
    // The entry named other comes first and is always Y, so a reader that took the first nr
    // instead of looking for smdlkg would see an enabled switch even for the value N. In the
    // braces, a list of pairs that start with a string becomes a JSON object, and a list of such
    // objects becomes an array.
    const nlohmann::json rules = {
        {"md5", "m"},
        {"gzLb", {{{"dm", "other"}, {"nr", "Y"}}, {{"dm", "smdlkg"}, {"nr", value}}}}};
    return "INSERT INTO PZB_NEW(KJYWRID,LXID,GZXX,MD5BM,GXSJ) VALUES(" + std::to_string(id) +
           ",'xtcsGz','" + rules.dump() + "','m','2026-01-01 08:00:00')";
}

const taxsim::TIdentityPerson Zhang{"ZR0001", "张三", {"DJ1", "DJ2"}};

class IdentityTest : public ::testing::Test {
protected:
    IdentityTest() {
        Tax.Attach(F.Server);
        Tax.AddAccount("zhangsan", "Pw-12345", Zhang);
        F.Manager();
    }

    // The ASSERT leaves only this helper when it fails, so the calling test carries on with the
    // failure recorded. ASSERT macros also need a function that returns void.
    void Exec(const std::string& sql) {
        auto command = framework::GlobalVarsMainDB()->NewCommand();
        command->SetSQL(sql);
        ASSERT_TRUE(command->Execute()) << command->GetLastError();
    }
    void SwitchRow(int id, const std::string& value) { Exec(SwitchRowSQL(id, value)); }
    // Builds the parameter without checking it; the rules are applied when it is handed to
    // StaticIdentify. Callers pass Get() of the returned temporary, which lives until the end of
    // that full expression.
    rtl::Ref<IIdentityParam> Static(const std::string& account, const std::string& password) {
        auto param = Identity->NewStaticIdentity();
        param->SetLoginID(account);
        param->SetPassword(password);
        return param;
    }
    // Reads the manager's current error, so it has to be called right after the step it is meant
    // to explain.
    std::string Error() { return Identity->GetErrorInfo()->GetErrorMsg(); }

    TCompanyFlowEnv F;
    double Seconds = 0;
    // Takes F.Json and a function that reads Seconds, so both must be declared above it. Because
    // the function reads the member at each call, a test moves the server's time simply by
    // assigning Seconds.
    taxsim::TIdentity Tax{F.Json, [this] { return Seconds; }};
    rtl::Ref<TIdentityManager> Identity = rtl::MakeRef<TIdentityManager>();
};

TEST(IdentityParamTest, TheAccountRulesInOrder) {
    // The account is checked before the password and the first broken rule gives the reason, as
    // the rows that break two rules show. The limits are 60 bytes for the account and 15 for the
    // password, with a Chinese character counted as two: 31 characters make 62 and 8 make 16, both
    // too long.
    struct TCase {
        const char* Name;
        std::string Account, Password;
        int32_t Result;
        const char* Reason;
    } cases[] = {
        {"no account", "", "pw", -1, "请输入登录账号。"},
        {"no account nor password", "", "", -1, "请输入登录账号。"},
        {"no password", "a", "", -1, "请输入密码。"},
        {"60 bytes", std::string(60, 'a'), "pw", 0, ""},
        {"61 bytes", std::string(61, 'a'), "pw", -1, "登录账号过长。"},
        {"31 Chinese characters are 62 bytes", Repeat("张", 31), "pw", -1, "登录账号过长。"},
        {"long account before long password", std::string(61, 'a'), std::string(16, 'p'), -1,
         "登录账号过长。"},
        {"15-byte password", "a", std::string(15, 'p'), 0, ""},
        {"16-byte password", "a", std::string(16, 'p'), -1, "密码过长。"},
        {"8 Chinese characters are 16 bytes", "a", "密码密码密码密码", -1, "密码过长。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto param = rtl::MakeRef<TStaticIdentity>();
        param->SetLoginID(c.Account);
        param->SetPassword(c.Password);
        // Filled beforehand so that the accepted rows, which expect an empty reason, prove that
        // Verify clears it on success.
        std::string reason = "stale";
        EXPECT_EQ(param->Verify(reason), c.Result);
        EXPECT_EQ(reason, c.Reason);
        EXPECT_EQ(param->GetIdenType(), TIdenType::itStatic);
    }
    // A QR-code parameter with nothing set passes Verify, since the account and password rules
    // belong to the static kind.
    auto code = rtl::MakeRef<TParamRCode>();
    std::string reason;
    EXPECT_EQ(code->Verify(reason), 0);
    EXPECT_EQ(code->GetIdenType(), TIdenType::itQRCode);
}

TEST_F(IdentityTest, VerifiesByAccountAndPassword) {
    // Before any verification nothing is known.
    EXPECT_FALSE(Identity->GetVerified());
    EXPECT_EQ(Identity->GetVerifiedValue(), -1);
    EXPECT_EQ(Identity->GetZrrdah(), "");
    EXPECT_TRUE(Identity->GetCompanyList().empty());
    EXPECT_EQ(Identity->GetLoginType(), 0);

    // Sent is the running total of requests, not the number per row, so the rows must keep their
    // order: the first three are refused locally and leave it at 0, the next two bring it to 1 and
    // 2.
    struct TCase {
        const char* Name;
        rtl::Ref<IIdentityParam> Param;
        int32_t Result;
        const char* Error;
        size_t Sent;
    } cases[] = {
        {"no parameter", nullptr, -1, "系统异常，请联系服务提供商。", 0},
        {"a QR parameter", Identity->NewQRCodeIdentity(), -1, "系统异常，验证参数不合规则。", 0},
        {"refused before sending", Static("", "Pw-12345"), -1, "请输入登录账号。", 0},
        {"wrong password", Static("zhangsan", "Pw-99999"), -1, taxsim::TIdentity::AccountRefused,
         1},
        {"unknown account", Static("lisi", "Pw-12345"), -1, taxsim::TIdentity::AccountRefused, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Identity->StaticIdentify(c.Param.Get(), nullptr), c.Result);
        EXPECT_EQ(Error(), c.Error);
        EXPECT_EQ(Tax.Requests().size(), c.Sent);
        EXPECT_FALSE(Identity->GetVerified());
        EXPECT_EQ(Identity->GetLoginType(), 0);
    }

    ASSERT_EQ(Identity->StaticIdentify(Static("zhangsan", "Pw-12345").Get(), nullptr), 0)
        << Error();
    const auto sent = Tax.Requests().back();
    EXPECT_EQ(sent.Action, "J069");
    EXPECT_EQ(sent.Member("dlbz"), "zhangsan");
    EXPECT_EQ(sent.Member("mm"), "Pw-12345");
    EXPECT_TRUE(Identity->GetVerified());
    EXPECT_EQ(Identity->GetLoginType(), 1);
    EXPECT_EQ(Identity->GetZrrdah(), "ZR0001");
    EXPECT_EQ(Identity->GetXM(), "张三");
    EXPECT_EQ(Identity->GetCompanyList(), (std::vector<std::string>{"DJ1", "DJ2"}));
    // Still -1 after a successful login, the same as before any, so this value does not tell
    // whether somebody is verified; GetVerified does.
    EXPECT_EQ(Identity->GetVerifiedValue(), -1);
    // No password in any log line.
    EXPECT_FALSE(F.Env.Logged("Pw-12345"));
    EXPECT_FALSE(F.Env.Logged("Pw-99999"));
    // The verified person's list does not restrict the companies that may be entered.
    auto company = framework::GetGlobalVars()->NewKjywrInfo();
    company->SetDJXH("DJ-NOT-LISTED");
    EXPECT_EQ(Identity->CompanyAuthVerify(company.Get()), 0);
    EXPECT_EQ(Identity->CompanyAuthVerify(nullptr), -1);
    EXPECT_EQ(Error(), "系统异常，请联系服务提供商。");

    // A later failure keeps the person; forgetting it clears everything.
    EXPECT_EQ(Identity->StaticIdentify(Static("zhangsan", "bad").Get(), nullptr), -1);
    EXPECT_TRUE(Identity->GetVerified());
    Identity->ClearIdentity();
    EXPECT_FALSE(Identity->GetVerified());
    EXPECT_EQ(Identity->GetZrrdah(), "");
    EXPECT_TRUE(Identity->GetCompanyList().empty());
    EXPECT_EQ(Identity->GetLoginType(), 0);
}

TEST_F(IdentityTest, QRCodeLoginStates) {
    rtl::Ref<IIdentityParam> code;
    // Code goes in as null and comes back holding a new parameter with the server's identifier and
    // the text to be drawn.
    ASSERT_TRUE(Identity->AcquireQRCode(code, nullptr)) << Error();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->GetLoginID(), "QR1");
    EXPECT_EQ(code->GetQRContent(), std::string(taxsim::TIdentity::ContentPrefix) + "QR1");
    int32_t width = 0;
    const auto modules = Identity->GetQRCodeImage(width);
    EXPECT_GE(width, 21);  // version 1 is the smallest
    // One entry per module, stored row by row, so the module at a row and column sits at row *
    // width + column. With a width of 21 the three corners checked below are entries 0, 20 and
    // 420.
    EXPECT_EQ(modules.size(), static_cast<size_t>(width * width));
    // The three finder patterns start with a dark corner module.
    EXPECT_EQ(modules[0], 1);
    EXPECT_EQ(modules[width - 1], 1);
    EXPECT_EQ(modules[(width - 1) * width], 1);

    // The results mean: 1 keep waiting, 2 expired, 3 cancelled by the user, -1 a status that is
    // not known. Waiting also leaves a text and the error code 1 behind, so a caller has to go by
    // the result and not by the presence of an error.
    struct TCase {
        const char* Status;
        int32_t Result;
        std::string Error;
    } cases[] = {
        {"01", 1, "待扫描二维码。"},     {"02", 1, "待扫描二维码。"},
        {"05", 3, "用户取消扫码登录。"}, {"06", -1, "未知的验证状态【06】，请联系服务提供商。"},
        {"00", 2, "二维码过期。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        Tax.SetCodeStatus("QR1", c.Status);
        EXPECT_EQ(Identity->QueryQRCode(code.Get(), nullptr), c.Result);
        EXPECT_EQ(Error(), c.Error);
        EXPECT_EQ(Identity->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_FALSE(Identity->GetVerified());
        EXPECT_EQ(Identity->GetLoginType(), 0);
    }
    EXPECT_EQ(Tax.Requests().back().Member("wybs"), "QR1");

    // A second code; confirmed with the same company listed twice, it is kept once.
    rtl::Ref<IIdentityParam> second = Identity->NewQRCodeIdentity();
    // Here an existing parameter is passed instead of null, and it receives the identifier of the
    // new code.
    ASSERT_TRUE(Identity->AcquireQRCode(second, nullptr));
    EXPECT_EQ(second->GetLoginID(), "QR2");
    // The entries are trimmed before they are compared: \" DJ9 \" becomes DJ9 and is dropped as a
    // repeat, which leaves DJ9 and DJ8 in the order they came.
    Tax.SetCodeStatus("QR2", "04", {"ZR0002", "李四", {"DJ9", " DJ9 ", "DJ8"}});
    ASSERT_EQ(Identity->QueryQRCode(second.Get(), nullptr), 0) << Error();
    EXPECT_TRUE(Identity->GetVerified());
    EXPECT_EQ(Identity->GetLoginType(), 2);
    EXPECT_EQ(Identity->GetZrrdah(), "ZR0002");
    EXPECT_EQ(Identity->GetXM(), "李四");
    EXPECT_EQ(Identity->GetCompanyList(), (std::vector<std::string>{"DJ9", "DJ8"}));

    // A code expires on the server's clock, and the polling step gives up on its own clock.
    Tax.SetCodeLifetime(60);
    rtl::Ref<IIdentityParam> timed;
    ASSERT_TRUE(Identity->AcquireQRCode(timed, nullptr));
    double clientNow = 100.0;
    TQRCodeLoginPoll poll(
        *Identity, timed, [&] { return clientNow; }, 300);
    std::string message;
    EXPECT_EQ(poll.Step(message), 1);
    EXPECT_EQ(message, "待扫描二维码。");
    Seconds = 61;
    EXPECT_EQ(poll.Step(message), 2);
    EXPECT_EQ(message, "二维码过期。");

    // The client's limit ends the polling without asking the server.
    ASSERT_TRUE(Identity->AcquireQRCode(timed, nullptr));
    // The new code was acquired at second 61 and the server's clock then stands still, so the
    // server would go on answering that it waits. Only the client's limit of 300 seconds can end
    // this polling.
    TQRCodeLoginPoll limited(
        *Identity, timed, [&] { return clientNow; }, 300);
    EXPECT_EQ(limited.Step(message), 1);
    const size_t asked = Tax.Requests().size();
    // The client's clock counts in days while the limit is in seconds, hence the division by
    // 86400: 301 seconds is one past the limit.
    clientNow += 301.0 / 86400;
    EXPECT_EQ(limited.Step(message), 2);
    EXPECT_EQ(message, TQRCodeLoginPoll::Expired);
    EXPECT_EQ(Tax.Requests().size(), asked);
}

TEST_F(IdentityTest, RefusalsOfTheTaxServer) {
    Tax.SetMaintenance(true);
    rtl::Ref<IIdentityParam> code;
    // No switch stored: the local login is offered.
    EXPECT_FALSE(Identity->AcquireQRCode(code, nullptr));
    EXPECT_FALSE(code);
    EXPECT_EQ(Error(), "税务局端系统正在升级维护，请使用【原本地登录】方式进入系统。");
    // The switch is read once per manager: a fresh one sees it on.
    SwitchRow(3, "Y");
    // The parameter below is made by Identity but used with this manager, as a parameter is not
    // tied to its maker. With the switch on, the maintenance text asks the user to try later
    // instead of pointing to the local login.
    auto fresh = rtl::MakeRef<TIdentityManager>();
    EXPECT_EQ(fresh->StaticIdentify(Static("zhangsan", "Pw-12345").Get(), nullptr), -1);
    EXPECT_EQ(fresh->GetErrorInfo()->GetErrorMsg(), "税务局端系统正在升级维护，请稍后再试。");
    EXPECT_EQ(fresh->GetErrorInfo()->GetErrorCode(), 1);
    // This manager read the switch during the refused AcquireQRCode, before the row was stored, so
    // it keeps answering 0 although the table now says Y.
    EXPECT_EQ(Identity->GetLoginState(), 0);

    Tax.SetMaintenance(false);
    // Answers the tax server never gives, queued for the next requests.
    struct TCase {
        const char* Name;
        std::string Extra;
        int32_t Code;
        std::string Error;
    } cases[] = {
        {"no data", "", 1, "报文格式非法，请联系服务提供商。"},
        {"a company that is no text", R"({"data":{"zrrdah":"Z","qylb":[{}]}})", 1000001,
         "[TNetCommunicationBase.ParseCompanyList]单位列表的元素不是文本。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        taxsim::TJsonAnswer answer;
        answer.Extra = c.Extra;
        F.Server.QueueAnswer(taxsim::TRouteKey::ByAction("J069"), F.Json.BuildAnswer(answer));
        EXPECT_EQ(Identity->StaticIdentify(Static("zhangsan", "Pw-12345").Get(), nullptr), -1);
        EXPECT_EQ(Identity->GetErrorInfo()->GetErrorCode(), c.Code);
        EXPECT_EQ(Error(), c.Error);
        EXPECT_FALSE(Identity->GetVerified());
    }
}

// The switch is read from the system parameters of every company's downloaded rules.
TEST(IdentityLoginStateTest, FromTheSystemParameters) {
    TCompanyDBEnv env("idstate");
    auto exec = [](const std::string& sql) {
        auto command = framework::GlobalVarsMainDB()->NewCommand();
        command->SetSQL(sql);
        ASSERT_TRUE(command->Execute()) << command->GetLastError();
    };
    // State 1 means on, 2 off and 0 undecided. A single Y outweighs any N, whichever comes first;
    // 2 needs an N and no Y; a value such as X counts as neither.
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, std::string>> Rows;
        int32_t State;
    } cases[] = {
        {"no rows", {}, 0},
        {"only off", {{1, "N"}, {2, "N"}}, 2},
        {"off then on", {{1, "N"}, {2, "Y"}}, 1},
        {"on then off", {{1, "Y"}, {2, "N"}}, 1},
        {"neither", {{1, "X"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the rows of the case before, which would otherwise decide this one: the Y of
        // company 2 would turn a later X into state 1.
        exec("DELETE FROM PZB_NEW");
        for (const auto& [id, value] : c.Rows) exec(SwitchRowSQL(id, value));
        // Rows that are no JSON or lack the list are passed over.
        exec("INSERT INTO PZB_NEW(KJYWRID,LXID,GZXX,MD5BM,GXSJ) VALUES(8,'xtcsGz','{no','m','')");
        exec("INSERT INTO PZB_NEW(KJYWRID,LXID,GZXX,MD5BM,GXSJ) VALUES(9,'xtcsGz','{}','m','')");
        // A new manager for each case, because one that has read the switch keeps its answer.
        EXPECT_EQ(rtl::MakeRef<TIdentityManager>()->GetLoginState(), c.State);
    }
    // Without the table the state is 0, the same as with no rows, rather than an error.
    exec("DROP TABLE PZB_NEW");
    EXPECT_EQ(rtl::MakeRef<TIdentityManager>()->GetLoginState(), 0);
}

TEST(IdentityReplyTest, ReadsTheAnswersWithinBounds) {
    // HasData needs data to be an object and HasCompanies needs qylb to be an array. One bad entry
    // refuses the whole list: DJ1 stands before the object but is not kept. The oversized text is
    // valid JSON whose name alone fills the limit, so it is refused for its length.
    struct TCase {
        const char* Name;
        std::string Text;
        bool HasData, HasCompanies;
        std::vector<std::string> Companies;
        bool CompaniesRefused;
    } cases[] = {
        {"no JSON", "{no", false, false, {}, false},
        {"no data", R"({"type":"SUCCESS"})", false, false, {}, false},
        {"data no object", R"({"data":"x"})", false, false, {}, false},
        {"no list", R"({"data":{"zrrdah":"Z"}})", true, false, {}, false},
        {"list no array", R"({"data":{"qylb":"DJ1"}})", true, false, {}, false},
        {"trimmed, numbers as text",
         R"({"data":{"qylb":[" DJ1 ",2]}})",
         true,
         true,
         {"DJ1", "2"},
         false},
        {"an object entry", R"({"data":{"qylb":["DJ1",{}]}})", true, true, {}, true},
        {"too deep", std::string(100, '[') + std::string(100, ']'), false, false, {}, false},
        {"too large",
         R"({"data":{"xm":")" + std::string(MaxIdentityReplyBytes, 'x') + "\"}}",
         false,
         false,
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto reply = ReadIdentityReply(c.Text);
        EXPECT_EQ(reply.HasData, c.HasData);
        EXPECT_EQ(reply.HasCompanies, c.HasCompanies);
        EXPECT_EQ(reply.Companies, c.Companies);
        EXPECT_EQ(!reply.CompaniesError.empty(), c.CompaniesRefused);
    }
    std::string many = R"({"data":{"qylb":[)";
    // The loop includes its upper bound and so writes MaxIdentityCompanies + 1 entries, one too
    // many. They are all the same text, so the limit counts entries and not distinct companies.
    for (size_t i = 0; i <= MaxIdentityCompanies; ++i) many += i ? ",\"a\"" : "\"a\"";
    EXPECT_FALSE(ReadIdentityReply(many + "]}}").CompaniesError.empty());
    EXPECT_EQ(ReadIdentityErrorCode(R"({"errorCode":"19007"})"), "19007");
    EXPECT_EQ(ReadIdentityErrorCode("not json"), "");
}

// The company plug-in registers the real manager: the accessor no longer fails.
TEST(IdentityServiceTest, TheAccessorHandsOutTheRegisteredManager) {
    TCompanyDBEnv env("idsvc");
    auto identity = GetIdentityManager();
    ASSERT_TRUE(identity);
    // Casting the object behind the interface shows which class was registered; the next check
    // shows that a second call returns the same instance, so its login state is shared by all who
    // ask the accessor.
    EXPECT_NE(dynamic_cast<TIdentityManager*>(identity->GetObject()), nullptr);
    EXPECT_EQ(GetIdentityManager().Get(), identity.Get());
    EXPECT_EQ(identity->GetLoginState(), 0);
    EXPECT_FALSE(env.Logged("创建身份验证管理接口失败"));
}

}  // namespace
}  // namespace admincore::testenv
