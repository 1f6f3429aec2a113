/*
 * Stands in for the credential manager and for the user at the password prompt, so that the
 * credential step can be tested without a platform or a person. TPromptRunner takes the place of
 * the modal loop, fills in the prompt and presses a button; TCredentialFake then records what the
 * request received. Tests set Fail beforehand and read Requests, Shown and FieldAfter afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"

namespace withholdview {

// Records what the credential request was given.
class TCredentialFake
    : public framework::TBusinessObjectImpl<withholdcore::IUlv_YKYJ_ZBXZDDKManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSFPZInfo> NewSFPZInfo() override { return {}; }
    int32_t SaveSFPZInfo(withholdcore::IUlv_YKYJ_ZBXSFPZInfo*) override { return 0; }
    int32_t LoadCurSFPZInfo(int32_t, rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSFPZInfo>&) override {
        return 0;
    }
    int32_t DownLoadSFPZInfo(std::string_view password, int32_t kind,
                             svclib::IProgressView*) override {
        // Recorded before the outcome is decided, so a refused request counts as well. The
        // password is copied because a string_view does not own its text.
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
    // Registers itself for as long as it lives. The destructor sets the runner to null and does
    // not restore an earlier one, so two runners must not overlap.
    TPromptRunner(bool confirm, const char* typed)
        : Typed(QString::fromUtf8(typed)), Confirm(confirm) {
        viewlib::SetModalRunner(this);
    }
    ~TPromptRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        auto* prompt = dynamic_cast<TFrm_SBMMEdit*>(&dialog);
        // Any other dialog is rejected and not counted, so Shown counts password prompts alone.
        if (!prompt) return QDialog::Rejected;
        ++Shown;
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("请输入申报密码"));
        EXPECT_EQ(prompt->edtSbmm->echoMode(), QLineEdit::Password);
        EXPECT_EQ(prompt->edtSbmm->maxLength(), 20);
        // Shown without a nested event loop, so control returns here and the typing can follow.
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
    // Starts with a text so that a prompt that never ran differs from one whose field was emptied.
    QString FieldAfter = QStringLiteral("unset");
};

}  // namespace withholdview
