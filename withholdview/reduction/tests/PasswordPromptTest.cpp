// The declaration-password prompt and the identity-credential step of the platform downloads.

#include <QLineEdit>
#include <QTest>

#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/reduction/tests/CredentialFake.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

TEST(PasswordPrompt, CredentialRequestByCertificateType) {
    withholdview::testing::TViewTestEnv env;
    // One row describes the certificate type, what the user does and what must follow. Prompts is
    // the expected number of password prompts, Requested whether the manager is reached, and Sent
    // the password text it must then receive. For "0001" with Fail set, no prompt appears, one
    // request is made and the result is false.
    struct Case {
        const char* Name;
        const char* CAType;
        const char* Typed;
        bool Confirm, Fail;
        int Prompts;
        bool Requested, Result;
        const char* Sent;
    };
    const Case cases[] = {
        {"password, cancelled", "0006", "abc123", false, false, 1, false, false, ""},
        {"password trimmed", "0006", "  abc123 ", true, false, 1, true, true,
         "e99a18c428cb38d5f260853678922e03"},
        {"password as GBK bytes", "0006", "密码1", true, false, 1, true, true,
         "4377af4706557b8b10ba9f5ebdfbdcaf"},
        {"certificate", "0017", "", true, false, 0, true, true, ""},
        {"request refused", "0001", "", true, true, 0, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The environment serves every row, so messages of the previous one must go before this
        // row's are counted.
        env.UI().Clear();
        auto manager = rtl::MakeRef<TCredentialFake>();
        manager->Fail = c.Fail;
        TPromptRunner runner(c.Confirm, c.Typed);
        EXPECT_EQ(DownloadCredential(*manager, 1, c.CAType), c.Result);
        EXPECT_EQ(runner.Shown, c.Prompts);
        // Holds for the cancelled prompt as well as for the confirmed ones.
        if (c.Prompts) EXPECT_TRUE(runner.FieldAfter.isEmpty()) << "the field is emptied";
        // An ASSERT, because the lines below read the first request and need it to exist.
        ASSERT_EQ(manager->Requests.size(), c.Requested ? 1u : 0u);
        if (c.Requested) {
            EXPECT_EQ(manager->Requests[0].Password, c.Sent);
            EXPECT_EQ(manager->Requests[0].Kind, 1);
        }
        const auto& shown = env.UI().Records();
        if (c.Fail) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].Text, "网络异常，未收到局端反馈信息，请稍后重试。");
        } else {
            EXPECT_TRUE(shown.empty()) << "a cancelled prompt ends quietly";
        }
        // Rows without a typed password have nothing to search for, so a filler word takes its
        // place.
        EXPECT_FALSE(env.DB().Logged(c.Typed[0] ? c.Typed : "never")) << "no password logged";
    }
}

// Enter in the password confirms it, as 确认 does.
TEST(PasswordPrompt, EnterConfirms) {
    TFrm_SBMMEdit prompt;
    prompt.show();
    // Key events need an exposed window and a focused field, hence the wait before typing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    prompt.edtSbmm->setFocus();
    QTest::keyClicks(prompt.edtSbmm, QStringLiteral("abc123"));
    QTest::keyClick(prompt.edtSbmm, Qt::Key_Return);
    EXPECT_EQ(prompt.result(), 1);
    // The prompt hands out the text as typed; the different form in the Sent column arises after
    // this step.
    EXPECT_EQ(prompt.TakePassword(), "abc123");
}

}  // namespace
}  // namespace withholdview
