// The declaration-password prompt and the identity-credential step of the platform downloads.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "framework/f_CommonIntf.h"
#include "framework/BusinessObject.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Records what the credential request was given.
class TCredentialManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> NewSFPZInfo() override { return {}; }
    int32_t SaveSFPZInfo(IUlv_YKYJ_ZBXSFPZInfo*) override { return 0; }
    int32_t LoadCurSFPZInfo(int32_t, rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>&) override { return 0; }
    int32_t DownLoadSFPZInfo(std::string_view password, int32_t kind,
                             svclib::IProgressView*) override {
        Requests.push_back({std::string(password), kind});
        if (Fail) FError->SetError(1, "网络异常，未收到局端反馈信息，请稍后重试。");
        return Fail ? -1 : 0;
    }
    struct TRequest {
        std::string Password;
        int32_t Kind;
    };
    std::vector<TRequest> Requests;
    bool Fail = false;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// Types into the prompt and presses one of its buttons; remembers the field after closing.
class TPromptRunner : public viewlib::IModalRunner {
public:
    TPromptRunner() { viewlib::SetModalRunner(this); }
    ~TPromptRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        auto* prompt = dynamic_cast<TFrm_SBMMEdit*>(&dialog);
        if (!prompt) return QDialog::Rejected;
        ++Shown;
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("请输入申报密码"));
        EXPECT_EQ(prompt->edtSbmm->echoMode(), QLineEdit::Password);
        EXPECT_EQ(prompt->edtSbmm->maxLength(), 20);
        prompt->show();
        // The offscreen keyboard types ASCII only.
        bool ascii = true;
        for (QChar ch : Typed) ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(prompt->edtSbmm, Typed);
        else
            prompt->edtSbmm->insert(Typed);
        QTest::mouseClick(Confirm ? prompt->btnSave : prompt->btnCancel, Qt::LeftButton);
        FieldAfter = prompt->edtSbmm->text();
        return prompt->result();
    }
    QString Typed;
    bool Confirm = true;
    int Shown = 0;
    QString FieldAfter = QStringLiteral("unset");
};

TEST(PasswordPrompt, CredentialRequestByCertificateType) {
    withholdview::testing::TViewTestEnv env;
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
        env.UI().Clear();
        auto manager = rtl::MakeRef<TCredentialManager>();
        manager->Fail = c.Fail;
        TPromptRunner runner;
        runner.Typed = QString::fromUtf8(c.Typed);
        runner.Confirm = c.Confirm;
        EXPECT_EQ(DownloadCredential(*manager, 1, c.CAType), c.Result);
        EXPECT_EQ(runner.Shown, c.Prompts);
        if (c.Prompts) EXPECT_TRUE(runner.FieldAfter.isEmpty()) << "the field is emptied";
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
        EXPECT_FALSE(env.DB().Logged(c.Typed[0] ? c.Typed : "never")) << "no password logged";
    }
}

}  // namespace
}  // namespace withholdview
