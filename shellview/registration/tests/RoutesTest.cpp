// The identity pages: every check with its message and focused field, the requests of each
// route, what each route stores after the registration, the hand-over and the login; the pages'
// modes, placeholders and clipboard guards driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "FakeRegisteEnv.h"
#include "shellview/registration/f_frameBaseInfo.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

using testenv::TFakeRegisteEnv;

// 18 characters, within the limit of 20 even with a blank on each side. Long21 is one character
// over that limit and otherwise well formed, so it fails for its length alone.
const std::string N18 = "91310115MA1H7XQ25K";
const std::string Long21 = "913101150000000000001";

// One input and its expected outcome. No Failure means that SaveInfo must return true.
struct TCheckCase {
    const char* Title;
    // Many cases fill this by position, starting with number, confirmation, name and password.
    // Reordering the fields of TRegisteInput would shift those values into the wrong checks.
    TRegisteInput In;
    std::optional<TCheckFailure> Failure;
};

// Runs the cases one after another on the same route and environment. Just Messages and Calls are
// cleared, and before each case, not after. When it returns, Calls therefore belongs to the last
// case and LastRequest to the last case that got as far as registering.
void RunChecks(TRegisteRoute& route, TFakeRegisteEnv& env, const std::vector<TCheckCase>& cases) {
    for (const auto& c : cases) {
        env.Messages.clear();
        env.Calls.clear();
        const bool saved = route.SaveInfo(c.In);
        EXPECT_EQ(saved, !c.Failure) << c.Title;
        // Also compared for a passing case: SaveInfo has to drop the failure left by the case
        // before it.
        EXPECT_EQ(route.LastFailure(), c.Failure) << c.Title;
        if (c.Failure) {
            // Exactly one message, although many inputs break several rules: the checks stop at
            // the first failure.
            EXPECT_EQ(env.Messages, std::vector<std::string>{c.Failure->Message}) << c.Title;
            // A failed check never reaches the company manager.
            EXPECT_TRUE(std::find(env.Calls.begin(), env.Calls.end(), "RegisteCompany") ==
                        env.Calls.end())
                << c.Title;
        }
    }
}

// The cases also fix the order of the checks. "format" has an empty confirmation as well, yet the
// format is what gets reported, so emptiness, format and length of the number come before the
// comparison with the confirmation.
TEST(RoutesTest, ChecksTheStandardPage) {
    TFakeRegisteEnv env;
    TRegisteRouteSTD route(env);
    const std::string name201(201, 'a');
    // 67 Chinese characters are 134 GBK bytes, 201 bytes with 67 more letters.
    std::string chinese;
    // Together with the 67 letters this makes just 134 characters, so a limit counted in
    // characters instead of GBK bytes would let the name through.
    for (int i = 0; i < 67; ++i) chinese += "明";
    // The format is judged without the surrounding blanks, the length with them. A blank plus 20
    // digits counts 21 and is too long; the 18-character number with two blanks counts 20 and
    // passes.
    const std::vector<TCheckCase> net = {
        {"empty", {"  ", "", "", "", "", ""}, TCheckFailure{TextNumberEmpty, TRegField::Number}},
        {"format",
         {"9131-0115", "", "", "", "", ""},
         TCheckFailure{TextNumberFormat, TRegField::Number}},
        {"21 bytes",
         {Long21, Long21, "", "", "", ""},
         TCheckFailure{TextNumberLength, TRegField::Number}},
        {"20 characters with blanks around count their blanks",
         {" 91310115000000000012", " 91310115000000000012", "", "", "", ""},
         TCheckFailure{TextNumberLength, TRegField::Number}},
        {"differs",
         {N18, N18 + "1", "", "", "", ""},
         TCheckFailure{TextConfirmDiffers, TRegField::Confirm}},
        // Compared trimmed; the hidden, empty name is not checked in network mode.
        {"blanks around pass", {" " + N18 + " ", N18, "", "", "", ""}, std::nullopt},
        // 15 characters ending in "w" are a number like any other on the standard page.
        {"15 w", {"913101150000w0w", "913101150000w0w", "", "", "", ""}, std::nullopt},
    };
    RunChecks(route, env, net);
    // The same route goes on in media mode, where the name is checked too. The number and
    // confirmation in the following cases are valid, so the name alone decides.
    route.Media = true;
    // The name's limit is 200 bytes: 200 passes and 201 fails. A single blank counts as empty, so
    // the name is trimmed before that check.
    const std::vector<TCheckCase> media = {
        {"name empty", {N18, N18, " ", "", "", ""}, TCheckFailure{TextNameEmpty, TRegField::Name}},
        {"name 201 bytes",
         {N18, N18, name201, "", "", ""},
         TCheckFailure{TextNameLength, TRegField::Name}},
        {"name 201 GBK bytes",
         {N18, N18, chinese + std::string(67, 'b'), "", "", ""},
         TCheckFailure{TextNameLength, TRegField::Name}},
        {"name 200 bytes", {N18, N18, std::string(200, 'a'), "", "", ""}, std::nullopt},
    };
    RunChecks(route, env, media);
}

// The placeholders reach the route as ordinary text, so the route itself has to recognise them.
// Without that, the number's placeholder would be reported as a wrong format and the password's
// would be sent as a password. The confirmation stays empty throughout, including in the passing
// case, as this route does not compare it.
TEST(RoutesTest, ChecksTheDeclarationPasswordPageWithPlaceholdersAsEmpty) {
    TFakeRegisteEnv env;
    TRegisteRouteSBMM route(env);
    RunChecks(route, env,
              {
                  {"placeholder number",
                   {SBMMNumberPlaceholder, "", "", "x", "", ""},
                   TCheckFailure{TextNumberEmpty, TRegField::Number}},
                  {"format",
                   {"91-31", "", "", "x", "", ""},
                   TCheckFailure{TextNumberFormat, TRegField::Number}},
                  {"long",
                   {Long21, "", "", "x", "", ""},
                   TCheckFailure{TextNumberLength, TRegField::Number}},
                  {"placeholder password",
                   {N18, "", "", SBMMPasswordPlaceholder, "", ""},
                   TCheckFailure{TextSBMMEmpty, TRegField::Password}},
                  {"blank password",
                   {N18, "", "", "   ", "", ""},
                   TCheckFailure{TextSBMMEmpty, TRegField::Password}},
                  {"password 21",
                   {N18, "", "", std::string(21, 'p'), "", ""},
                   TCheckFailure{TextSBMMLength, TRegField::Password}},
                  {"right", {N18, "", "", " abc123 ", "", ""}, std::nullopt},
              });
    // LastRequest comes from the case "right", the only one to reach registration. Its password
    // was " abc123 ", so the blanks are removed on the way into the request.
    EXPECT_EQ(env.LastRequest->PassWord, "abc123");
    EXPECT_EQ(env.LastRequest->SBMS, 1);
    EXPECT_EQ(env.LastRequest->RegisteType, 0);
}

// The user name is checked before the password, and for each of them emptiness before length.
// Every case has one wrong value, the other being acceptable, so the expected field is
// unambiguous.
TEST(RoutesTest, ChecksTheOnlineTaxAccountPageWithPlaceholdersAsEmpty) {
    TFakeRegisteEnv env;
    TRegisteRouteZJ route(env);
    TRegisteInput in;
    // Assigns the two fields by name; the number stays empty, which this route accepts.
    auto with = [](std::string user, std::string password) {
        TRegisteInput r;
        r.UserName = std::move(user);
        r.Password = std::move(password);
        return r;
    };
    RunChecks(route, env,
              {
                  {"placeholder user", with(ZJUserPlaceholder, "pw"),
                   TCheckFailure{TextZJUserEmpty, TRegField::UserName}},
                  {"user 101", with(std::string(101, 'u'), "pw"),
                   TCheckFailure{TextZJUserLength, TRegField::UserName}},
                  {"placeholder password", with("zhangsan", ZJPasswordPlaceholder),
                   TCheckFailure{TextZJPasswordEmpty, TRegField::Password}},
                  {"password 101", with("zhangsan", std::string(101, 'p')),
                   TCheckFailure{TextZJPasswordLength, TRegField::Password}},
              });
}

// The first block leaves the route at its initial kind, the certificate one; the second switches
// it to the two kinds where the number is typed.
TEST(RoutesTest, ChecksTheCertificateRegionsRoutes) {
    TFakeRegisteEnv env;
    TRegisteRouteSH route(env);
    // Prepares the input the way the page does, with the number derived from the account. For the
    // 21-character account with "-1" the number is the part before the hyphen, still 21
    // characters, and so too long.
    auto cert = [](std::string account, std::string pin) {
        TRegisteInput r;
        r.Account = std::move(account);
        r.Number = DeriveNumberFromAccount(r.Account);
        r.Password = std::move(pin);
        return r;
    };
    // The order is account, format and length of the derived number, PIN present, PIN accepted. A
    // wrong PIN shows the key's own error text and names no field. As RunChecks finds no
    // RegisteCompany in the calls, the key is asked before anything is registered.
    RunChecks(
        route, env,
        {
            {"account empty", cert(" ", "1"), TCheckFailure{TextAccountEmpty, TRegField::Account}},
            {"account format", cert("3101_0100", "1"),
             TCheckFailure{TextAccountFormat, TRegField::Number}},
            {"account long", cert(Long21 + "-1", "1"),
             TCheckFailure{TextAccountLength, TRegField::Number}},
            {"pin empty", cert("310101000000000-1", " "),
             TCheckFailure{TextPrivateKeyEmpty, TRegField::PrivateKey}},
            {"wrong pin", cert("310101000000000-1", "00000000"),
             TCheckFailure{"证书密码错误，请重新输入。", TRegField::None}},
        });
    // The key was asked with the derived number and the whole account.
    EXPECT_EQ(env.Calls.front(),
              "SecurityCheckWhenRegiste 310101000000000,310101000000000-1,310101000000000");

    // Account and password stay empty: with a typed number no key is asked, so the route must not
    // insist on them.
    auto typed = [](std::string number, std::string confirm, std::string name) {
        TRegisteInput r;
        r.Number = std::move(number);
        r.Confirm = std::move(confirm);
        r.Name = std::move(name);
        return r;
    };
    // Both kinds share the number rules, including one the standard page lacks: exactly 15
    // characters ending in "w" or "W" are refused. The 14-character number with the same ending
    // passes.
    for (TSHRoute kind : {TSHRoute::Media, TSHRoute::SBMM}) {
        route.Route = kind;
        std::vector<TCheckCase> cases = {
            {"empty", typed("", "", "甲"), TCheckFailure{TextNumberEmpty, TRegField::Number}},
            {"differs", typed(N18, "x", "甲"),
             TCheckFailure{TextConfirmDiffers, TRegField::Confirm}},
            {"15 w", typed("310101000000w0w", "310101000000w0w", "甲"),
             TCheckFailure{TextForeignProject, TRegField::Number}},
            {"15 W", typed("310101000000w0W", "310101000000w0W", "甲"),
             TCheckFailure{TextForeignProject, TRegField::Number}},
            {"14 w", typed("31010100000w0w", "31010100000w0w", "甲"), std::nullopt},
        };
        // Only media registration requires a name. The other cases carry one for both kinds, so
        // that it never decides their outcome.
        if (kind == TSHRoute::Media)
            cases.insert(cases.begin() + 2, {"name empty", typed(N18, N18, ""),
                                             TCheckFailure{TextNameEmpty, TRegField::Name}});
        RunChecks(route, env, cases);
    }
}

// One route is taken through success, media mode, a refused registration and a failed login. The
// comparisons of Calls are exact, so an additional or reordered step fails the test.
TEST(RoutesTest, RegistersHandsOverAndLogsInInThatOrder) {
    TFakeRegisteEnv env;
    TRegisteRouteSTD route(env);
    rtl::Ref<framework::IKjywrInfo> handed;
    // Writes into the environment's own list, which places the hand-over between the recorded
    // calls.
    route.OnRegistered = [&](rtl::Ref<framework::IKjywrInfo> c) {
        env.Call("HandOver");
        handed = c;
    };
    TRegisteInput in;
    in.Number = " " + N18;
    in.Confirm = N18 + " ";
    ASSERT_TRUE(route.SaveInfo(in));
    // The company is made current before the hand-over, so whoever receives it can already rely on
    // the current company; the login comes last. The number appears without its blanks.
    EXPECT_EQ(env.Calls, (std::vector<std::string>{"RegisteCompany", "MakeCurrent " + N18,
                                                   "HandOver", "Login"}));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->GetKJYWRBM(), N18);
    EXPECT_EQ(env.LastRequest->KJYWRBM, N18);
    EXPECT_EQ(env.LastRequest->SBMS, 1);
    // Enter and leave must come as a pair. The name traced is the page's, although the route was
    // called directly.
    EXPECT_EQ(env.Traces, (std::vector<std::string>{"> TFrameBaseInfo_STD.SaveInfo",
                                                    "< TFrameBaseInfo_STD.SaveInfo"}));

    // Media mode: network flag 0, the name trimmed.
    route.Media = true;
    in.Name = " 上海明远信息科技有限公司 ";
    ASSERT_TRUE(route.SaveInfo(in));
    EXPECT_EQ(env.LastRequest->SBMS, 0);
    EXPECT_EQ(env.LastRequest->KJYWRMC, "上海明远信息科技有限公司");

    // A refused registration: the manager's message, the upgrade check, nothing else.
    env.Calls.clear();
    // Both lists still hold the entries of the two successful saves and have to be emptied before
    // an exact comparison.
    env.Messages.clear();
    env.RegisteSucceeds = false;
    EXPECT_FALSE(route.SaveInfo(in));
    // Neither MakeCurrent nor the hand-over may follow a refusal; the previously current company
    // stays in place.
    EXPECT_EQ(env.Calls, (std::vector<std::string>{"RegisteCompany", "CheckUpgrade"}));
    EXPECT_EQ(env.Messages, std::vector<std::string>{"未下载到企业信息。"});

    // A failed login after the registration: its message, and the wizard moves on.
    env.RegisteSucceeds = true;
    env.LoginSucceeds = false;
    env.CompanyErrorText = "单位登记信息更新失败。";
    env.Messages.clear();
    // True despite the failed login: the company exists by now, and staying on the page would
    // invite a second registration.
    EXPECT_TRUE(route.SaveInfo(in));
    EXPECT_EQ(env.Messages, std::vector<std::string>{"单位登记信息更新失败。"});
}

// The same user name is used in two forms: trimmed in the request, and with its blanks in the
// configuration, where it is stored under the id of the registered company.
TEST(RoutesTest, OnlineTaxAccountRouteKeepsTheUserNameAsTyped) {
    TFakeRegisteEnv env;
    TRegisteRouteZJ route(env);
    route.OnRegistered = [&](rtl::Ref<framework::IKjywrInfo>) { env.Call("HandOver"); };
    TRegisteInput in;
    in.UserName = " zhangsan ";
    in.Password = " secret1 ";
    ASSERT_TRUE(route.SaveInfo(in));
    EXPECT_EQ(env.LastRequest->LoginParam, "zhangsan");
    EXPECT_EQ(env.LastRequest->PassWord, "secret1");
    // Differs from the 0 a request starts with, so the route must have set it.
    EXPECT_EQ(env.LastRequest->RegisteType, 2);
    EXPECT_EQ(env.Config["NetTaxSystemUserName/3"], " zhangsan ");
    // After the hand-over, before the login.
    EXPECT_EQ(env.Calls, (std::vector<std::string>{
                             "RegisteCompany", "MakeCurrent 91330100MA2B3C4D5E", "HandOver",
                             "WriteUserConfig NetTaxSystemUserName/3", "Login"}));
}

// The three kinds share one sequence after registration. They differ in the key check before it,
// the certificate type, and whether the key's password is saved. The expected list is put together
// from the same parts, so each difference is visible as a condition.
TEST(RoutesTest, CertificateRouteStoresTheKeyAndTheCertificateType) {
    struct TCase {
        TSHRoute Route;
        const char* Type;
        bool SavesKey;
    } cases[] = {{TSHRoute::Cert, "0013", true},
                 {TSHRoute::Media, "0013", false},
                 {TSHRoute::SBMM, "0006", false}};
    for (const auto& c : cases) {
        // A fresh environment for each case; a System_Logined marker left by the previous one
        // would suppress the SetSharedParam entry expected here.
        TFakeRegisteEnv env;
        TRegisteRouteSH route(env);
        route.Route = c.Route;
        route.OnRegistered = [&](rtl::Ref<framework::IKjywrInfo>) { env.Call("HandOver"); };
        TRegisteInput in;
        in.Account = c.Route == TSHRoute::Cert ? "91310115MA1H7XQ25K-2" : "";
        in.Number = N18;
        in.Confirm = N18;
        // Required by the media case; the other two pass with it as well.
        in.Name = "上海明远信息科技有限公司";
        in.Password = c.Route == TSHRoute::Cert ? "12345678" : "";
        ASSERT_TRUE(route.SaveInfo(in)) << c.Type;
        std::vector<std::string> expected;
        // The key check is the one step that precedes the registration, since a wrong PIN must
        // leave nothing registered.
        if (c.Route == TSHRoute::Cert)
            expected.push_back("SecurityCheckWhenRegiste " + N18 + ",91310115MA1H7XQ25K-2," + N18);
        // The type is both given to the host and written to the configuration under the company's
        // number, in that order.
        expected.insert(expected.end(), {"RegisteCompany", "MakeCurrent " + N18,
                                         std::string("SetCryptType ") + c.Type,
                                         "WriteUserConfig " + N18 + "/cryptType"});
        // Saved after the certificate type is set and before the hand-over, and only where a PIN
        // was entered.
        if (c.SavesKey) expected.push_back("SaveKeyPassWord");
        // The shared marker is set between hand-over and login, unlike the configuration entries,
        // which are complete before the hand-over.
        expected.insert(expected.end(), {"WriteUserConfig SysConfig/SHCARember3", "HandOver",
                                         "SetSharedParam System_Logined", "Login"});
        EXPECT_EQ(env.Calls, expected) << c.Type;
        EXPECT_EQ(env.Config[N18 + "/cryptType"], c.Type);
        EXPECT_EQ(env.Shared["System_Logined"], N18);
        EXPECT_EQ(env.LastRequest->SBMS, c.Route == TSHRoute::Media ? 0 : 1);
        // The whole account, suffix included, for the certificate kind; empty for the other two.
        EXPECT_EQ(env.LastRequest->LoginParam, in.Account);
        // Empty for the certificate kind as well: the PIN goes to the key check and is not copied
        // into the request.
        EXPECT_EQ(env.LastRequest->PassWord, "");
    }
    // A marker already there stays.
    TFakeRegisteEnv env;
    // Present before the route runs. The route has to ask HasSharedParam first and leave an
    // existing value alone.
    env.Shared["System_Logined"] = "other";
    TRegisteRouteSH route(env);
    route.Route = TSHRoute::SBMM;
    TRegisteInput in;
    in.Number = in.Confirm = N18;
    ASSERT_TRUE(route.SaveInfo(in));
    EXPECT_EQ(env.Shared["System_Logined"], "other");
}

// An exception once the company is registered is logged instead of passed on, and SaveInfo still
// answers true, like a login that merely fails.
TEST(RoutesTest, AnExceptionAfterTheRegistrationStillMovesOn) {
    struct TThrowingEnv : TFakeRegisteEnv {
        // Login is the last step, so registration and MakeCurrent have already happened when this
        // throws.
        bool Login(framework::IKjywrInfo*) override { throw std::runtime_error("网络中断"); }
    } env;
    TRegisteRouteSTD route(env);
    TRegisteInput in;
    in.Number = in.Confirm = N18;
    EXPECT_TRUE(route.SaveInfo(in));
    // The entry is the traced method name in brackets followed directly by the exception's text.
    EXPECT_EQ(env.Errors, std::vector<std::string>{"[TFrameBaseInfo_STD.SaveInfo]网络中断"});
}

// ModeForZCMS decides from the setting and the system code together. With 0 the system code
// matters: M9 keeps both panels, M7 hides the media one. The value 1 hides the media panel on M9
// too, and 2 starts in media mode with the network panel hidden.
TEST(RoutesTest, ModeByTheConfigurationAndAccountDerivation) {
    struct TCase {
        int32_t Zcms;
        const char* System;
        TModeChoice Mode;
    } cases[] = {{0, "M9", {false, false, false}},
                 {0, "M7", {false, true, false}},
                 {1, "M9", {false, true, false}},
                 {2, "M9", {true, false, true}}};
    for (const auto& c : cases) {
        const TModeChoice m = ModeForZCMS(c.Zcms, c.System);
        EXPECT_EQ(m.Media, c.Mode.Media) << c.Zcms << c.System;
        EXPECT_EQ(m.HideMediaPanel, c.Mode.HideMediaPanel) << c.Zcms << c.System;
        EXPECT_EQ(m.HideNetPanel, c.Mode.HideNetPanel) << c.Zcms << c.System;
    }
    // The number is the part before the hyphen. Without a hyphen it is the whole account, and with
    // nothing before the hyphen it is empty, which the route's checks then have to deal with.
    EXPECT_EQ(DeriveNumberFromAccount("310101000000000-1"), "310101000000000");
    EXPECT_EQ(DeriveNumberFromAccount("310101000000000"), "310101000000000");
    EXPECT_EQ(DeriveNumberFromAccount("-1"), "");
}

// --- the pages

TEST(IdentityPagesTest, StandardPageSwitchesModeAndFocusesTheField) {
    // Declared before the page, so it is destroyed after it; the page works on this object until
    // its end.
    TFakeRegisteEnv env;
    TFrameBaseInfo_STD page(env, nullptr);
    page.LoadInfo();
    page.show();
    EXPECT_TRUE(page.rbNet->isChecked());
    EXPECT_FALSE(page.STD().Media);
    // isHidden tells whether the widget itself was hidden, which isVisible would mix with the
    // state of its parents.
    EXPECT_TRUE(page.edtKJYWRMC->isHidden());
    EXPECT_EQ(page.pnlNet->Color(), ChosenPanelColor);
    EXPECT_EQ(page.pnlMedia->Color(), OtherPanelColor);
    // The detail fields sit directly below the chosen panel, with the other panel last. Choosing
    // media swaps the two panels around them.
    EXPECT_LT(page.pnlNet->y(), page.pnlDetail->y());
    EXPECT_LT(page.pnlDetail->y(), page.pnlMedia->y());

    // A real click, so the button's handlers run: they have to update the route's mode, the name
    // row, the colours and the positions together.
    QTest::mouseClick(page.rbMedia, Qt::LeftButton);
    EXPECT_TRUE(page.STD().Media);
    EXPECT_FALSE(page.rbNet->isChecked());
    EXPECT_FALSE(page.edtKJYWRMC->isHidden());
    EXPECT_EQ(page.pnlMedia->Color(), ChosenPanelColor);
    EXPECT_LT(page.pnlMedia->y(), page.pnlDetail->y());

    // A typed number and a different confirmation: the message, the focus on the confirmation.
    page.activateWindow();
    QTest::keyClicks(page.edtNSRSBH, QString::fromStdString(N18));
    QTest::keyClicks(page.edtQRNSRSBH, "9131");
    // The number of clears is left open; the guard may run more than once while typing.
    EXPECT_GT(env.ClipboardClears, 0);
    EXPECT_FALSE(page.SaveInfo());
    // The page is in media mode with an empty name, so this also shows that the confirmation is
    // compared before the name is checked.
    EXPECT_EQ(env.Messages.back(), TextConfirmDiffers);
    // focusWidget gives the child that last received the focus within the page, which works even
    // if the test window never becomes active.
    EXPECT_EQ(page.focusWidget(), page.edtQRNSRSBH);
}

// The choices of ModeForZCMS as seen on the page. The page is never shown here, hence isHidden
// again: isVisible would be false for every panel.
TEST(IdentityPagesTest, StandardPageModesByTheConfiguration) {
    struct TCase {
        int32_t Zcms;
        const char* System;
        bool Media, NetShown, MediaShown;
    } cases[] = {{0, "M9", false, true, true},
                 {0, "M7", false, true, false},
                 {1, "M9", false, true, false},
                 {2, "M9", true, false, true}};
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.Zcms = c.Zcms;
        env.SystemCode = c.System;
        TFrameBaseInfo_STD page(env, nullptr);
        page.LoadInfo();
        EXPECT_EQ(page.STD().Media, c.Media) << c.Zcms;
        EXPECT_EQ(!page.pnlNet->isHidden(), c.NetShown) << c.Zcms;
        EXPECT_EQ(!page.pnlMedia->isHidden(), c.MediaShown) << c.Zcms;
        // With the network panel gone, the media panel has to move up to the top edge and leave no
        // gap.
        if (c.Zcms == 2) {
            EXPECT_EQ(page.pnlMedia->y(), 0);
        }
    }
}

// The placeholder is the field's real text, so entering the field must remove it and leaving it
// empty must put it back. The echo mode has to change along with it: readable for the placeholder,
// masked for typing.
TEST(IdentityPagesTest, PlaceholdersComeAndGoWithTheFocus) {
    TFakeRegisteEnv env;
    TframeBaseInfo_ZJ page(env, nullptr);
    page.show();
    // hasFocus at the end is true only in the active window, so the page is activated first.
    page.activateWindow();
    EXPECT_EQ(page.edtPassWord->text(), ZJPasswordPlaceholder);
    EXPECT_EQ(page.edtPassWord->echoMode(), QLineEdit::Normal);
    page.edtPassWord->setFocus();
    // Lets pending focus events be handled before the text and echo mode are read.
    QApplication::processEvents();
    EXPECT_EQ(page.edtPassWord->text(), "");
    EXPECT_EQ(page.edtPassWord->echoMode(), QLineEdit::Password);
    EXPECT_GT(env.ClipboardClears, 0);
    // Moves the focus away from the empty password field, which is what brings its placeholder
    // back.
    page.edtName->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.edtPassWord->text(), ZJPasswordPlaceholder);
    // Saving with both placeholders: the user name is asked for and focused.
    EXPECT_FALSE(page.SaveInfo());
    EXPECT_EQ(env.Messages.back(), TextZJUserEmpty);
    EXPECT_EQ(page.edtName->text(), "");  // the focus removed the placeholder again
    EXPECT_TRUE(page.edtName->hasFocus());
}

// The page starts with the certificate kind, where the number is an output: read-only, and
// disabled until an account gives it a value. No confirmation is needed for a derived number, so
// that row is hidden.
TEST(IdentityPagesTest, CertificatePageDerivesTheNumberFromTheAccount) {
    TFakeRegisteEnv env;
    TframeBaseInfo_SH page(env, nullptr);
    page.LoadInfo();
    page.show();
    EXPECT_TRUE(page.rbNet->isChecked());
    EXPECT_TRUE(page.edtKJYWRBM->isReadOnly());
    EXPECT_FALSE(page.edtKJYWRBM->isEnabled());
    EXPECT_TRUE(page.edtQRNSRSBH->isHidden());
    // Setting the text is enough to trigger the derivation; no focus change or key press is
    // involved.
    page.edtDZBSZHH->setText("310101000000000-1");
    EXPECT_EQ(page.edtKJYWRBM->text(), "310101000000000");
    EXPECT_TRUE(page.edtKJYWRBM->isEnabled());
    // Equals the environment's RightPin, so the key check passes and SaveInfo can go through to
    // the hand-over.
    page.edtPrivateKey->setText("12345678");
    rtl::Ref<framework::IKjywrInfo> handed;
    // The callback is given to the page, yet it is the route behind the page that calls it, after
    // registering.
    page.SetHandOver([&](rtl::Ref<framework::IKjywrInfo> c) { handed = c; });
    EXPECT_TRUE(page.SaveInfo());
    EXPECT_TRUE(handed);
    EXPECT_EQ(env.LastRequest->KJYWRBM, "310101000000000");

    // Media: the number editable again until an account is typed; the confirmation and name
    // rows shown. Declaration password: the name hidden.
    page.edtDZBSZHH->clear();
    QTest::mouseClick(page.rbMedia, Qt::LeftButton);
    EXPECT_FALSE(page.edtKJYWRBM->isReadOnly());
    EXPECT_FALSE(page.edtQRNSRSBH->isHidden());
    EXPECT_FALSE(page.edtKJYWRMC->isHidden());
    // No key is used for media registration, so its password row goes.
    EXPECT_TRUE(page.edtPrivateKey->isHidden());
    EXPECT_EQ(page.pnlMedia->Color(), ChosenPanelColor);
    EXPECT_EQ(page.pnlNet->Color(), OtherPanelColor);
    QTest::mouseClick(page.rbSBMM, Qt::LeftButton);
    // The visible rows match the route's checks: the confirmation is compared for both typed
    // kinds, the name is required for media alone.
    EXPECT_TRUE(page.edtKJYWRMC->isHidden());
    EXPECT_FALSE(page.edtQRNSRSBH->isHidden());
}

}  // namespace
}  // namespace shellview::registration
