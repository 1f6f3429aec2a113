/*
 * Drives the add-company dialogs, and the rules behind them, against a recording environment. The
 * tests check which dialog a region gets, which failures keep the typed fields and which empty
 * them, and the exact order of environment calls during a save. Each test creates the environment
 * before the dialog, because the dialog works on it by reference. Many tests fail first and then
 * retry on the same dialog, clearing the recorded messages in between so that whole lists can be
 * compared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "viewlib/views/KTDKDJHint.h"
#include "shellview/registration/f_FrmNewCompany.h"
#include "shellview/registration/tests/FakeRegisteEnv.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

using testenv::TFakeRegisteEnv;

// The previous current company the SH dialog hands back.
struct TCurrent {
    // Creates a new object on each call. Its number is the one the SH tests expect in the last
    // MakeCurrent call.
    rtl::Ref<framework::IKjywrInfo> operator()() const {
        auto c = rtl::MakeRef<framework::TKjywrInfo>(true);
        c->SetKJYWRBM("91440300MA5FXT2K1B");
        return c;
    }
};

// Holds the dialog as a member, so it goes away with the TShown object; the environment has to be
// declared earlier to outlive it.
template <class TDialog>
struct TShown {
    explicit TShown(TFakeRegisteEnv& env) : Dialog(env, TCurrent()) {
        Dialog.show();
        // Lets the pending show and layout events run, so that visibility, focus and height can be
        // checked right after construction.
        QApplication::processEvents();
    }
    TDialog Dialog;
};

// Compares whole entries: "SetCryptType 0006" is found only with its argument. It suits checks
// where the other calls do not matter.
bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The SBMM flag wins over the region: with it set, 3100 gives the SBMM dialog instead of SH. The
// regions match as whole codes, not by their first two digits, since 33 and 3300 give ZJ but 3301
// gives the standard dialog.
TEST(NewCompanyDialogTest, ChosenByTheWizardsRule) {
    struct Case {
        bool SBMM;
        const char* Region;
        const char* Dialog;
    } cases[] = {{true, "3100", "Tfrm_NewCompany_SBMM"}, {false, "31", "Tfrm_NewCompany_SH"},
                 {false, "3100", "Tfrm_NewCompany_SH"},  {false, "33", "Tfrm_NewCompany_ZJ"},
                 {false, "3300", "Tfrm_NewCompany_ZJ"},  {false, "3301", "Tfrm_NewCompany_STD"},
                 {false, "4403", "Tfrm_NewCompany_STD"}, {false, "", "Tfrm_NewCompany_STD"}};
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.RegCheckSBMM = c.SBMM;
        env.Region = c.Region;
        auto dialog = CreateNewCompanyDialog(env, TCurrent());
        EXPECT_EQ(dialog->objectName().toStdString(), c.Dialog) << c.Region;
        EXPECT_EQ(dialog->lblSysTitle->text(), "添加单位");
        EXPECT_EQ(dialog->btnSave->text(), "保存");
        EXPECT_EQ(dialog->btnCancel->text(), "关闭");
    }
}

TEST(NewCompanyDialogTest, StandardAddsWithoutLoginOrCurrentCompany) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_STD> shown(env);
    auto& d = shown.Dialog;
    EXPECT_TRUE(d.Fields->rbNet->isChecked());
    // Balloon hints while the dialog shows, off once it is gone (the save ends it).
    EXPECT_TRUE(forms::CustomHintOn());
    // Fills the number and its confirmation alike, so the comparison of the two passes and the
    // save goes on to the registration.
    testenv::TypeNumberTwice(d.Fields);
    QTest::mouseClick(d.btnSave, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(env.LastRequest->KJYWRBM, "91310115MA1H7XQ25K");
    EXPECT_EQ(env.LastRequest->SBMS, 1);
    EXPECT_EQ(env.LastRequest->RegisteType, 0);
    // Comparing the whole list also proves that no login and no MakeCurrent took place.
    EXPECT_EQ(env.Calls, std::vector<std::string>{"RegisteCompany"});
    EXPECT_EQ(env.Messages, std::vector<std::string>{"保存成功。"});
    EXPECT_EQ(env.Ops->GXBZ, 1);
    EXPECT_EQ(env.Ops->Calls, std::vector<std::string>{"SaveUserInfo"});
    // The button is usable again even though the dialog has already closed.
    EXPECT_TRUE(d.btnSave->isEnabled());
    EXPECT_FALSE(forms::CustomHintOn());
}

TEST(NewCompanyDialogTest, StandardFailuresKeepTheFields) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_STD> shown(env);
    auto& d = shown.Dialog;
    d.Fields->edtNSRSBH->setText("91310115MA1H7XQ25K");
    // Differs from the first number in the last character only, L instead of K.
    d.Fields->edtQRNSRSBH->setText("91310115MA1H7XQ25L");
    d.btnSaveClick();
    EXPECT_EQ(env.Messages,
              std::vector<std::string>{"您两次输入的纳税人识别号不一致，请重新输入。"});
    // A test platform may give no widget the focus at all, so that case is accepted as well.
    EXPECT_TRUE(d.Fields->edtQRNSRSBH->hasFocus() || !QApplication::focusWidget());
    env.Messages.clear();
    env.RegisteSucceeds = false;
    testenv::TypeNumberTwice(d.Fields);
    d.btnSaveClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"未下载到企业信息。"});
    // No upgrade check in the dialogs.
    EXPECT_EQ(env.Calls, std::vector<std::string>{"RegisteCompany"});
    EXPECT_EQ(d.Fields->edtNSRSBH->text(), "91310115MA1H7XQ25K");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.btnSave->isEnabled());
}

TEST(NewCompanyDialogTest, StandardModesAndHeights) {
    // NetShown stands for the whole network panel and NetChoice for its radio button: under M7 the
    // panel stays while the button disappears. Shorter is the height lost against the full dialog,
    // 47 in each case that leaves out part of the page.
    struct Case {
        int32_t Zcms;
        const char* System;
        bool NetChoice, NetShown, MediaShown, Media;
        int Shorter;
    } cases[] = {{0, "M9", true, true, true, false, 0},
                 {0, "M7", false, true, false, false, 47},
                 {1, "M9", true, true, false, false, 47},
                 {2, "M9", true, false, true, true, 47}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zcms);
        TFakeRegisteEnv env;
        env.Zcms = c.Zcms;
        env.SystemCode = c.System;
        TShown<Tfrm_NewCompany_STD> shown(env);
        auto& d = shown.Dialog;
        // A child of a hidden panel is not visible either, hence both conditions.
        EXPECT_EQ(d.Fields->rbNet->isVisible(), c.NetChoice && c.NetShown);
        EXPECT_EQ(d.Fields->pnlNet->isVisible(), c.NetShown);
        EXPECT_EQ(d.Fields->pnlMedia->isVisible(), c.MediaShown);
        EXPECT_EQ(d.Fields->rbMedia->isChecked(), c.Media);
        EXPECT_EQ(d.height(), 44 + RegPageHeight + 50 - c.Shorter);
        if (c.Media) {
            // The name is required in media mode.
            testenv::TypeNumberTwice(d.Fields);
            d.btnSaveClick();
            EXPECT_EQ(env.Messages, std::vector<std::string>{"请输入纳税人名称。"});
            // No request was built, so the check ran before the registration.
            EXPECT_EQ(env.LastRequest, nullptr);
        }
    }
}

TEST(NewCompanyDialogTest, SBMMStoresTheNumberAndEmptiesAfterRefusal) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_SBMM> shown(env);
    auto& d = shown.Dialog;
    EXPECT_TRUE(d.findChild<QLabel*>("lblSBMMTip"));
    // A field error keeps the fields.
    d.Fields->edtNSRSBH->setText("91330100MA2B3C4D5E");
    d.btnSaveClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"请输入申报密码。"});
    EXPECT_EQ(d.Fields->edtNSRSBH->text(), "91330100MA2B3C4D5E");
    // A refused registration empties both.
    env.Messages.clear();
    env.RegisteSucceeds = false;
    d.Fields->edtSBMM->setText("123456");
    d.btnSaveClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"未下载到企业信息。"});
    EXPECT_EQ(d.Fields->edtNSRSBH->text(), "");
    EXPECT_EQ(d.Fields->edtSBMM->text(), "");
    EXPECT_TRUE(d.isEnabled());
    // Both attempts appear as an enter and leave pair, so the field check runs inside the traced
    // method, and the trace is closed on failure too.
    EXPECT_EQ(env.Traces,
              (std::vector<std::string>{
                  "> Tfrm_NewCompany_SBMM.NewCompany", "< Tfrm_NewCompany_SBMM.NewCompany",
                  "> Tfrm_NewCompany_SBMM.NewCompany", "< Tfrm_NewCompany_SBMM.NewCompany"}));
    // Added: the number under the new company's identifier.
    env.RegisteSucceeds = true;
    // The spaces around the number must be gone in the stored value checked below.
    d.Fields->edtNSRSBH->setText(" 91330100MA2B3C4D5E ");
    d.Fields->edtSBMM->setText("123456");
    d.btnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(env.Config["NetTaxSystemUserName/3"], "91330100MA2B3C4D5E");
    EXPECT_FALSE(Has(env.Calls, "Login"));
}

// Unlike the SBMM dialog, this one empties its edits after a mere field error as well, so each
// attempt has to type both values again.
TEST(NewCompanyDialogTest, ZJEmptiesBothEditsOnEveryFailure) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_ZJ> shown(env);
    auto& d = shown.Dialog;
    // Only the password is given, so the missing user name is reported.
    d.Fields->edtPassWord->setText("Demo1234");
    d.btnSaveClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"请输入网税系统用户名。"});
    EXPECT_EQ(d.Fields->edtName->text(), "");
    EXPECT_EQ(d.Fields->edtPassWord->text(), "");
    env.RegisteSucceeds = false;
    d.Fields->edtName->setText("demo");
    d.Fields->edtPassWord->setText("wrong");
    d.btnSaveClick();
    EXPECT_EQ(d.Fields->edtName->text(), "");
    EXPECT_EQ(d.Fields->edtPassWord->text(), "");
    // The request was filled although the registration was refused, so its type can be read here.
    EXPECT_EQ(env.LastRequest->RegisteType, 2);
    env.RegisteSucceeds = true;
    // The stored name is compared without these spaces.
    d.Fields->edtName->setText(" demo ");
    d.Fields->edtPassWord->setText("Demo1234");
    d.btnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(env.Config["NetTaxSystemUserName/3"], "demo");
}

TEST(NewCompanyDialogTest, SHCertificateRouteRestoresTheCurrentCompany) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_SH> shown(env);
    auto& d = shown.Dialog;
    EXPECT_EQ(d.edtNSRSBH->objectName(), "edtNSRSBH");
    EXPECT_TRUE(d.Fields->rbNet->isChecked());
    // On the certificate route the taxpayer number comes from the part before the dash:
    // 310115MA1H7XQ25-01 gives 310115MA1H7XQ25, as the calls below show.
    d.Fields->edtDZBSZHH->setText("310115MA1H7XQ25-01");
    d.Fields->edtPrivateKey->setText("00000000");
    d.btnSaveClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"证书密码错误，请重新输入。"});
    // The certificate password is checked first; a wrong one must not leave a registered company
    // behind.
    EXPECT_FALSE(Has(env.Calls, "RegisteCompany"));

    env.Messages.clear();
    // Drops what the failed attempt recorded, so the list below holds the successful save alone.
    env.Calls.clear();
    d.Fields->edtPrivateKey->setText("12345678");
    d.btnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The order matters: the new company becomes current before the encryption type and key
    // password are stored, and the previous company is made current again as the very last step.
    EXPECT_EQ(env.Calls,
              (std::vector<std::string>{
                  "SecurityCheckWhenRegiste 310115MA1H7XQ25,310115MA1H7XQ25-01,310115MA1H7XQ25",
                  "RegisteCompany", "MakeCurrent 310115MA1H7XQ25", "SetCryptType 0013",
                  "WriteUserConfig 310115MA1H7XQ25/cryptType", "SaveKeyPassWord",
                  "WriteUserConfig SysConfig/SHCARember3", "MakeCurrent 91440300MA5FXT2K1B"}));
    EXPECT_EQ(env.Messages, std::vector<std::string>{"保存成功。"});
}

TEST(NewCompanyDialogTest, SHHeightUnderM7AndRestoreAfterAnException) {
    TFakeRegisteEnv env;
    env.SystemCode = "M7";
    TShown<Tfrm_NewCompany_SH> shown(env);
    auto& d = shown.Dialog;
    EXPECT_EQ(d.height(), 371);
    // Declaration-password route; the operator save refuses, the dialog still closes with mrOk.
    d.Fields->rbSBMMClick();
    d.edtNSRSBH->setText("91310115MA1H7XQ25K");
    d.Fields->edtQRNSRSBH->setText("91310115MA1H7XQ25K");
    // Makes the operator save fail with the text below. By then the company is registered, so the
    // failure adds a second message after the success message instead of keeping the dialog open.
    env.Ops->Refuse = "SaveUserInfo";
    env.Ops->ErrorText = "保存操作员信息失败。";
    d.btnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The declaration-password route sets 0006 where the certificate route sets 0013.
    EXPECT_TRUE(Has(env.Calls, "SetCryptType 0006"));
    EXPECT_EQ(env.Messages, (std::vector<std::string>{"保存成功。", "保存操作员信息失败。"}));
}

// A route whose steps raise: the previous company still comes back.
class TRaisingEnv : public TFakeRegisteEnv {
public:
    // Raises after the new company has been made current, the point at which a missing restore
    // would leave the wrong company active. The call is not recorded, so it does not appear in
    // Calls.
    void SetCryptType(std::string_view) override { throw std::runtime_error("加密类型设置失败"); }
};

TEST(NewCompanyRulesTest, PreviousCompanyBackAfterAnException) {
    TRaisingEnv env;
    TRegisteRouteSH route(env);
    route.Route = TSHRoute::Media;
    TNewCompanyRules rules(env, route, TRegPage::SH, TCurrent());
    TRegisteInput in;
    in.Number = in.Confirm = "91310115MA1H7XQ25K";
    in.Name = "上海浦江物流有限公司";
    // The rules pass the exception on to their caller; restoring the previous company must not
    // swallow it.
    EXPECT_THROW(rules.Save(in), std::runtime_error);
    // The second MakeCurrent comes after the exception and carries the number supplied by
    // TCurrent.
    EXPECT_EQ(env.Calls,
              (std::vector<std::string>{"RegisteCompany", "MakeCurrent 91310115MA1H7XQ25K",
                                        "MakeCurrent 91440300MA5FXT2K1B"}));
    // The dialog logs it and stays open.
    TShown<Tfrm_NewCompany_SH> shown(env);
    shown.Dialog.Fields->rbMediaClick();
    shown.Dialog.edtNSRSBH->setText("91310115MA1H7XQ25K");
    shown.Dialog.Fields->edtQRNSRSBH->setText("91310115MA1H7XQ25K");
    shown.Dialog.Fields->edtKJYWRMC->setText("上海浦江物流有限公司");
    shown.Dialog.btnSaveClick();
    EXPECT_TRUE(shown.Dialog.isVisible());
    EXPECT_EQ(env.Errors.back(), "[Tfrm_NewCompany_SH.btnSaveClick]加密类型设置失败");
}

TEST(NewCompanyDialogTest, CancelAndClose) {
    TFakeRegisteEnv env;
    TShown<Tfrm_NewCompany_STD> shown(env);
    QTest::mouseClick(shown.Dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(shown.Dialog.result(), QDialog::Rejected);
    // Neither showing nor cancelling the dialog may touch the environment's recorded calls.
    EXPECT_TRUE(env.Calls.empty());
}

}  // namespace
}  // namespace shellview::registration
