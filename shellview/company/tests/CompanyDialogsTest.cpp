/*
 * Drives the company dialogs without a user: the fixture's runner calls a test's OnExec hook where
 * a dialog would run modally, and the hook fills edits, calls the click handlers and returns the
 * dialog's result. The fixture supplies an environment whose company manager, current company,
 * document kinds and context switch are under the test's control, so saved values, refreshes and
 * switches can be compared exactly. Rules that need no dialog, such as the identity rows and the
 * department input, are tested as plain functions over tables of cases.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "shellview/company/EntryControls.h"
#include "shellview/company/f_AddCompanyBMXX.h"
#include "shellview/company/f_FrmCZYDataCollect.h"
#include "shellview/company/f_SelectBM.h"
#include "shellview/company/f_SelectQYXX.h"
#include "shellview/company/f_SetBMBH.h"
#include "shellview/company/f_frmResetPassword.h"
#include "shellview/login/tests/LoginTestEnv.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"

// The company dialogs: the operator collector, the password reset, the company picker and the
// department dialogs, over the company plug-in's managers and the local tax server.
namespace shellview::company {
namespace {

using testenv::TLoginTestEnv;
using testenv::TRecordingRunner;

// A company manager that keeps what the department dialogs ask of it.
class TFakeCompanyManager : public framework::TBusinessObjectImpl<admincore::IDKDJCompanyManager> {
public:
    using TRef = rtl::Ref<framework::IKjywrInfo>;
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    rtl::Ref<admincore::IDKDJMutilSelector> GetMutilSelector() override { return {}; }
    rtl::Ref<admincore::IDKDJCompanyPicker> GetCompanyPicker() override { return {}; }
    rtl::Ref<admincore::IDKDJBranchSetter> GetBranchSetter() override { return {}; }
    rtl::Ref<admincore::IDKDJRegisteView> GetRegisteView() override { return {}; }
    rtl::Ref<admincore::IDKDJLoginView> GetLoginView() override { return {}; }
    rtl::Ref<admincore::IDKDJBranchSelector> GetBranchSelector() override { return {}; }
    rtl::Ref<admincore::IDKDJOperatorCollector> GetOperatorCollector() override { return {}; }
    // Both company lists are the same object, so what a test adds to Valid is seen through either
    // getter.
    rtl::Ref<framework::IKjywrInfos> GetAllCompanies() override { return Valid; }
    rtl::Ref<framework::IKjywrInfos> GetValidCompanies() override { return Valid; }
    admincore::TOnLogined GetOnLogined() override { return {}; }
    void SetMutilSelector(rtl::Ref<admincore::IDKDJMutilSelector>) override {}
    void SetCompanyPicker(rtl::Ref<admincore::IDKDJCompanyPicker>) override {}
    void SetBranchSetter(rtl::Ref<admincore::IDKDJBranchSetter>) override {}
    void SetRegisteView(rtl::Ref<admincore::IDKDJRegisteView>) override {}
    void SetLoginView(rtl::Ref<admincore::IDKDJLoginView>) override {}
    void SetBranchSelector(rtl::Ref<admincore::IDKDJBranchSelector>) override {}
    void SetOperatorCollector(rtl::Ref<admincore::IDKDJOperatorCollector>) override {}
    void SetOnLogined(admincore::TOnLogined) override {}
    bool SystemLogin(svclib::IProgressView*) override { return false; }
    void RegisteCompany(admincore::IDKDJRegisteInfo*, svclib::IProgressView*, TRef&) override {}
    bool Login(framework::IKjywrInfo*, svclib::IProgressView*) override { return false; }
    bool UnRegisteCompany(framework::IKjywrInfo*) override { return false; }
    int32_t UpdateCompanyInfo(framework::IKjywrInfo*, std::string_view,
                              svclib::IProgressView*) override {
        return 0;
    }
    void RefreshCustomedFrameInfo(framework::IKjywrInfo*) override { ++Refreshed; }
    rtl::Ref<admincore::IDKDJRegisteInfo> NewRegisteInfo() override { return {}; }
    // Records the values before deciding the result, so a failing call is counted in Saved as
    // well. BranchSetter therefore expects two entries after one failure and one success.
    int32_t SaveCompany(framework::IKjywrInfo*, std::string_view values) override {
        Saved.emplace_back(values);
        if (Fail) FError->SetError(1, "系统异常，保存扣缴义务人失败。");
        return Fail ? -1 : 0;
    }
    bool ExecuteDBUpgrade() override { return true; }
    rtl::Ref<admincore::IDKDJWelcomeView> GetWelcomeView() override { return {}; }
    void SetWelcomeView(rtl::Ref<admincore::IDKDJWelcomeView>) override {}
    bool DownLoadCompany(std::string_view, rtl::Ref<framework::IKjywrInfos>&,
                         svclib::IProgressView*) override {
        return false;
    }
    ULV_PROPERTIES(TFakeCompanyManager,
                   framework::TBusinessObjectImpl<admincore::IDKDJCompanyManager>) {}

    rtl::Ref<framework::IKjywrInfos> Valid = framework::GetGlobalVars()->NewKjywrInfos();
    std::vector<std::string> Saved;
    int Refreshed = 0;
    // Set by a test to make SaveCompany return -1 with an error text; cleared again to let the
    // next try succeed.
    bool Fail = false;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

class CompanyDialogsTest : public ::testing::Test {
protected:
    // Starts from the default environment and replaces what the dialogs must not take from the
    // real application. The lambdas hold the fixture's address and read Manager and Current when
    // called, so a dialog built earlier sees later changes, but must not outlive the fixture.
    TCompanyEnv Env() {
        TCompanyEnv env = DefaultCompanyEnv();
        env.UI = [this] { return rtl::Ref<svclib::IUIService>(E.F.UI.Get()); };
        env.Companies = [this] { return rtl::Ref<admincore::IDKDJCompanyManager>(Manager.Get()); };
        env.CurrentCompany = [this] { return Current; };
        env.KindNames = [] {
            return std::vector<std::string>{"居民身份证", "中国护照", "外国护照"};
        };
        // An unknown name gives 0, the same value that marks a row without a kind.
        env.KindCode = [](const std::string& name) -> int32_t {
            return name == "居民身份证" ? 201
                   : name == "中国护照" ? 227
                   : name == "外国护照" ? 208
                                        : 0;
        };
        env.SplashStatus = [](std::string_view) {};
        env.StopSplashStatus = [] {};
        // Only notes the call as "code|params" and leaves Current alone. The key that LoadCompany
        // writes afterwards therefore lands in this fixture's company, where tests can read it.
        env.SwitchCompanyContext = [this](const std::string& code, const std::string& params) {
            Switched.push_back(code + "|" + params);
        };
        return env;
    }
    rtl::Ref<framework::IKjywrInfo> Company(const std::string& name, const std::string& code,
                                            int32_t id) {
        auto c = framework::GetGlobalVars()->NewKjywrInfo();
        c->SetKJYWRMC(name);
        c->SetKJYWRBM(code);
        c->SetKJYWRID(id);
        return c;
    }

    TLoginTestEnv E;
    TRecordingRunner Runner;
    rtl::Ref<TFakeCompanyManager> Manager = rtl::MakeRef<TFakeCompanyManager>();
    // Key 7 differs from key 3 used in the database rows, so a test can tell an overwritten key
    // from a restored one.
    rtl::Ref<framework::IKjywrInfo> Current =
        Company("上海明远信息科技有限公司", "91310115MA1H7XQ25K", 7);
    std::vector<std::string> Switched;
};

// Covers the operator collector from the first question through refused input to a complete save,
// and last that a known operator is not asked again.
TEST_F(CompanyDialogsTest, OperatorCollector) {
    Tfrm_CZYDataCollect dialog(Env());
    EXPECT_EQ(dialog.cbb_GW->count(), 6);
    EXPECT_EQ(dialog.cbb_GW->currentText(), "人事");
    Runner.OnExec = [](QDialog&) { return QDialog::Rejected; };
    // True although the hook rejected the dialog: the answer tells that the operator had to be
    // asked, not that data was entered.
    EXPECT_TRUE(dialog.Collect());

    // Each case has one field at fault, so the message names the check that fired. A blank name
    // counts as none, and "12345678901" is refused despite its 11 digits. The long name has just
    // 11 Chinese characters yet exceeds 20, so a character does not count as one. A null Focus
    // means that the focus is not compared.
    struct TCase {
        const char* Name;
        QString XM, SJ, GDDH;
        int Post;
        const char* Message;
        const char* Focus;
    } cases[] = {
        {"no name", " ", "13812345678", "", 0, "请输入姓名。", "edt_XM"},
        {"no mobile", "张三", "", "", 0, "请输入手机号码。", "edt_SJ"},
        {"bad mobile", "张三", "12345678901", "", 0,
         "请填写办税人员正确的11位手机号码（只能填写数字）。", "edt_SJ"},
        {"no post", "张三", "13812345678", "", -1, "请选择岗位。", "cbb_GW"},
        {"name too long", "张三李四王五赵六钱七孙", "13812345678", "", 0, "姓名长度大于20位",
         "edt_XM"},
        {"bad fixed line", "张三", "13812345678", "1234567890", 0, "固定电话开头应为0", nullptr},
    };
    dialog.show();
    // QApplication::focusWidget answers for the active window, so without this the focus checks
    // below would have no widget to look at.
    QApplication::setActiveWindow(&dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dialog.edt_XM->setText(c.XM);
        dialog.edt_SJ->setText(c.SJ);
        dialog.edt_GDDH->setText(c.GDDH);
        dialog.cbb_GW->setCurrentIndex(c.Post);
        dialog.btnSave1Click();
        EXPECT_EQ(E.LastMessage(), c.Message);
        if (c.Focus) EXPECT_EQ(QApplication::focusWidget()->objectName(), c.Focus);
        // Has effect for the "no name" case alone: there the operator must still be without a name
        // after the refused save.
        EXPECT_TRUE(E.Operator()->GetXM().empty() || std::string(c.Name) != "no name");
    }
    dialog.edt_XM->setText("张三");
    dialog.edt_SJ->setText("13812345678");
    dialog.edt_GDDH->setText("021-12345678");
    dialog.cbb_GW->setCurrentIndex(2);
    dialog.edt_LXDZ->setText("上海市浦东新区世纪大道100号");
    dialog.btnSave1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    auto op = E.Operator();
    EXPECT_EQ(op->GetXM(), "张三");
    EXPECT_EQ(op->GetGW(), "会计");
    EXPECT_EQ(op->GetGXBZ(), 1);
    // A name is known now: nothing is asked.
    Runner.Shown.clear();
    EXPECT_FALSE(dialog.Collect());
    EXPECT_TRUE(Runner.Shown.empty());
}

// keyClicks sends real key events, which pass the key filters; setText would go around them. The
// mobile edit drops the hyphen while the fixed-line edit keeps it, and in the department edit the
// fourth digit is lost to the length limit.
TEST_F(CompanyDialogsTest, KeysOfTheNumberEdits) {
    Tfrm_CZYDataCollect dialog(Env());
    QTest::keyClicks(dialog.edt_SJ, "13a8-9");
    EXPECT_EQ(dialog.edt_SJ->text(), "1389");
    QTest::keyClicks(dialog.edt_GDDH, "021-x5");
    EXPECT_EQ(dialog.edt_GDDH->text(), "021-5");
    TfrmSetBMBH set(Env());
    QTest::keyClicks(set.edtBMBH, "1a2b34");
    EXPECT_EQ(set.edtBMBH->text(), "123");
}

TEST(ResetRulesTest, IdentityRows) {
    const std::vector<TResetPerson> recorded = {{201, "张伟", "110101199003077578"},
                                                {201, "李娜", "310104198507153224"},
                                                {208, "王芳", "E12345678"}};
    // The table covers a full match, the use of one person twice, each missing part and a number
    // entered under the wrong kind. In the last case both rows are bad for different reasons; the
    // expected message belongs to row 0, which proves that checking stops at the first failure.
    struct TCase {
        const char* Name;
        std::vector<TResetRow> Rows;
        int Failing;
        std::string Message;
    } cases[] = {
        {"all match",
         {{"张伟", 201, "居民身份证", "110101199003077578"},
          {"王芳", 208, "外国护照", "E12345678"}},
         -1,
         ""},
        {"same person twice",
         {{"张伟", 201, "居民身份证", "110101199003077578"},
          {"张伟", 201, "居民身份证", "110101199003077578"}},
         1,
         "姓名：张伟 证照类型：居民身份证 "
         "证照号码：110101199003077578\n\r在系统中不存在，请重新输入！"},
        {"missing kind", {{"张伟", 0, "", "110101199003077578"}}, 0, TextRowMissing},
        {"missing name", {{"", 201, "居民身份证", "x"}}, 0, TextRowMissing},
        {"missing number", {{"李娜", 201, "居民身份证", ""}}, 0, TextRowMissing},
        {"wrong kind",
         {{"王芳", 201, "居民身份证", "E12345678"}},
         0,
         "姓名：王芳 证照类型：居民身份证 证照号码：E12345678\n\r在系统中不存在，请重新输入！"},
        {"first row fails first",
         {{"无名", 201, "居民身份证", "1"}, {"", 0, "", ""}},
         0,
         "姓名：无名 证照类型：居民身份证 证照号码：1\n\r在系统中不存在，请重新输入！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, because the check writes its marks into the persons.
        std::vector<TResetPerson> persons = recorded;
        persons[0].Used = true;  // marks of an earlier try are cleared
        // A leftover text shows that a passing check empties the message instead of leaving it
        // alone.
        std::string message = "stale";
        EXPECT_EQ(CheckResetRows(persons, c.Rows, message), c.Failing);
        EXPECT_EQ(message, c.Message);
    }
}

// Fixes the result codes and their order of precedence: 1 when both are empty, 2 when they differ,
// 3 when the rule is broken, 0 when accepted. One empty field counts as a difference, not as empty
// input, and a single blank is empty once trimmed.
TEST_F(CompanyDialogsTest, NewPasswordRule) {
    auto op = E.Operator();
    struct TCase {
        const char* Name;
        std::string Password, Confirm;
        int Result;
        std::string Message;
    } cases[] = {
        {"eight letters", "abcdefgh", "abcdefgh", 3,
         "密码8-20位，由字母、数字和符号中的至少两种组成。"},
        {"letters and digits", "abcd1234", "abcd1234", 0, ""},
        {"seven", "abc1234", "abc1234", 3, "密码8-20位，由字母、数字和符号中的至少两种组成。"},
        {"one field empty", "abcd1234", "", 2, TextPasswordsDiffer},
        {"different case", "abcd1234", "ABCD1234", 2, TextPasswordsDiffer},
        {"both empty", " ", "", 1, "请输入登录密码。"},
        {"trimmed", " abcd1234 ", "abcd1234", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string message;
        EXPECT_EQ(CheckNewPasswords(c.Password, c.Confirm, *op, message), c.Result);
        EXPECT_EQ(message, c.Message);
    }
}

// Follows the whole reset with one recorded person, from loading to the stored password, then
// loads a second dialog with more persons than there are rows.
TEST_F(CompanyDialogsTest, ResetByRecordedPersons) {
    auto& db = E.F.Env;
    // Company 3 is valid and company 4 is not. The person added to company 4 must be filtered out,
    // which leaves exactly one.
    db.Exec(
        "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, YXBZ, KJYWRMC) VALUES "
        "(3, '91310115MA1H7XQ25K', 1, '上海明远信息科技有限公司'), (4, 'X', 0, '旧公司')");
    auto addPerson = [&](int company, const char* id, const char* name, const char* number) {
        db.Exec(std::string("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM) VALUES (") +
                std::to_string(company) + ",'" + id + "',201,'" + number + "','" + name + "')");
    };
    addPerson(3, "P1", "张伟", "110101199003077578");
    // A person of a company that is no longer valid cannot prove anything.
    addPerson(4, "P9", "赵敏", "110101198801011234");

    TfrmResetPassword dialog(Env());
    // Called directly because the dialog is never shown and so its timer never starts.
    dialog.tmrLoadDataTimer();
    EXPECT_EQ(dialog.Persons().size(), 1u);
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tsStep1);
    EXPECT_FALSE(dialog.pnlNsr[0]->isHidden());
    EXPECT_TRUE(dialog.pnlNsr[1]->isHidden());
    EXPECT_EQ(Switched, std::vector<std::string>{"91310115MA1H7XQ25K|UseCache=0"});
    // The load replaced key 7 with that of the valid company.
    EXPECT_EQ(Current->GetKJYWRID(), 3);
    EXPECT_EQ(dialog.cboZZLX[0]->itemText(0).toStdString(), TextChooseKind);
    ASSERT_GT(dialog.cboZZLX[0]->count(), 1);

    // The kind left at "－请选择－".
    dialog.edtXM[0]->setText("张伟");
    dialog.edtZZHM[0]->setText("110101199003077578");
    dialog.btnNextClick();
    EXPECT_EQ(E.LastMessage(), TextRowMissing);
    const int kind = dialog.cboZZLX[0]->findText("居民身份证");
    // Must be above 0: that is the prompt's place, and choosing it would again count as no kind.
    ASSERT_GT(kind, 0);
    dialog.cboZZLX[0]->setCurrentIndex(kind);
    dialog.btnNextClick();
    // An assertion that ends the test, since on any other page the clicks below would not reach
    // the password check.
    ASSERT_EQ(dialog.pgcMain->currentWidget(), dialog.tsStep2);

    dialog.edtXMM->setText("abcd1234");
    // The confirmation is still empty, so the two fields count as different.
    dialog.btnNextClick();
    EXPECT_EQ(E.LastMessage(), TextPasswordsDiffer);
    dialog.edtQRMM->setText("abcd1234");
    dialog.btnNextClick();
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tsStep3);
    EXPECT_TRUE(dialog.btnNext->isHidden());
    EXPECT_TRUE(dialog.btnCancle->isHidden());
    EXPECT_FALSE(dialog.btnOk->isHidden());
    // 0 means that the password matches, which shows it was stored and not just accepted by the
    // page.
    EXPECT_EQ(E.Operator()->CheckPassword("abcd1234"), 0);

    // Five persons: three rows, three different persons.
    for (int i = 0; i < 4; ++i)
        addPerson(3, ("Q" + std::to_string(i)).c_str(), "李娜",
                  ("31010419850715322" + std::to_string(i)).c_str());
    TfrmResetPassword five(Env());
    five.tmrLoadDataTimer();
    EXPECT_EQ(five.Persons().size(), 5u);
    for (int i = 0; i < MaxResetRows; ++i) EXPECT_FALSE(five.pnlNsr[i]->isHidden());
}

// No person is inserted, so the load must turn to the account page. A refused password leaves that
// page open with the service's message, and the right one in the same dialog then opens the
// password page.
TEST_F(CompanyDialogsTest, ResetWithoutPersonsAsksTheAccount) {
    TfrmResetPassword dialog(Env());
    dialog.tmrLoadDataTimer();
    ASSERT_EQ(dialog.pgcMain->currentWidget(), dialog.tsIdentity);
    dialog.edtAccount->setText(TLoginTestEnv::Account);
    dialog.edtAccountPassword->setText("Pw-99999");
    dialog.btnNextClick();
    EXPECT_EQ(E.LastMessage(), taxsim::TIdentity::AccountRefused);
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tsIdentity);
    dialog.edtAccountPassword->setText(TLoginTestEnv::AccountPassword);
    dialog.btnNextClick();
    EXPECT_EQ(dialog.pgcMain->currentWidget(), dialog.tsStep2);
}

// Looks at the key at two moments: inside the dialog after loading, where it must be 3, and after
// the call, where it must be 7 again.
TEST_F(CompanyDialogsTest, ShowResetPasswordRestoresTheCompanyKey) {
    E.F.Env.Exec(
        "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, YXBZ, KJYWRMC) VALUES "
        "(3, '91310115MA1H7XQ25K', 1, '上海明远信息科技有限公司')");
    E.F.Env.Exec(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM) VALUES "
        "(3, 'P1', 201, '110101199003077578', '张伟')");
    // Stays 0 if the hook does not get through the load, so the check for 3 also proves that it
    // did.
    int seen = 0;
    Runner.OnExec = [&](QDialog& dialog) {
        // ShowResetPassword creates the dialog itself, so the hook's argument is the way to reach
        // it.
        dynamic_cast<TfrmResetPassword&>(dialog).tmrLoadDataTimer();
        seen = Current->GetKJYWRID();
        return QDialog::Rejected;
    };
    ShowResetPassword(nullptr, Env());
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(Current->GetKJYWRID(), 7);
}

// A name consisting of nothing but the prefix becomes empty, a name without it is unchanged, and
// both 0 and the minimum date give no text.
TEST(PickerTextTest, PrefixAndDates) {
    EXPECT_EQ(CutTaxOfficePrefix("国家税务总局上海市浦东新区税务局"), "上海市浦东新区税务局");
    EXPECT_EQ(CutTaxOfficePrefix("上海市浦东新区税务局"), "上海市浦东新区税务局");
    EXPECT_EQ(CutTaxOfficePrefix("国家税务总局"), "");
    EXPECT_EQ(RegistrationDateText(0), "");
    EXPECT_EQ(RegistrationDateText(rtl::MinDateTime), "");
    EXPECT_EQ(RegistrationDateText(rtl::EncodeDate(2015, 6, 18)), "2015-06-18");
}

// Uses one picker for three runs, which also shows that rows and result of an earlier run do not
// leak into the next: an empty list, a choice refused and then confirmed, and a closed dialog.
TEST_F(CompanyDialogsTest, CompanyPicker) {
    TfrmSelectQYXX picker(Env());
    // An empty list: an empty grid, and "确定" asks for a choice.
    Runner.OnExec = [&](QDialog&) {
        EXPECT_EQ(picker.vstQYXX->rowCount(), 0);
        // No row can be marked in an empty grid, so saving shows the request to choose and the
        // dialog is not accepted.
        picker.btnSaveClick();
        return picker.result();
    };
    auto empty = framework::GetGlobalVars()->NewKjywrInfos();
    EXPECT_FALSE(picker.Pick(empty.Get()));
    EXPECT_EQ(E.LastMessage(), TextChooseOne);

    auto list = framework::GetGlobalVars()->NewKjywrInfos();
    const char* names[] = {"上海明远信息科技有限公司", "上海明远信息科技有限公司浦东分公司",
                           "上海明远信息科技有限公司嘉定分公司"};
    for (int i = 0; i < 3; ++i) {
        auto c = Company(names[i], "91310115MA1H7XQ25K", i + 1);
        c->SetZGSWJGMC("国家税务总局上海市浦东新区税务局");
        // The dates rise by a day per row, so row 1 shows 2015-06-19; the third company has none
        // and must show an empty cell.
        c->SetDJRQ(i == 2 ? 0 : rtl::EncodeDate(2015, 6, 18 + i));
        list->Add(c);
    }
    // Answers for the two confirmation questions in the order they are asked: the first save is
    // declined, the second goes through.
    E.F.UI->QueueResult(svclib::mrNo);
    E.F.UI->QueueResult(svclib::mrYes);
    Runner.OnExec = [&](QDialog&) {
        EXPECT_EQ(picker.vstQYXX->rowCount(), 3);
        EXPECT_EQ(picker.vstQYXX->item(0, 3)->text(), "上海市浦东新区税务局");
        EXPECT_EQ(picker.vstQYXX->item(1, 2)->text(), "2015-06-19");
        EXPECT_EQ(picker.vstQYXX->item(2, 2)->text(), "");
        // The cell shows the office without its prefix while the balloon keeps the full name. The
        // date column has no balloon text.
        EXPECT_EQ(picker.BalloonText(0, 3), "国家税务总局上海市浦东新区税务局");
        EXPECT_EQ(picker.BalloonText(0, 2), "");
        // Marking row 2 and then row 1 must leave row 1 alone marked, as with radio buttons.
        picker.CheckRow(2);
        picker.CheckRow(1);
        EXPECT_EQ(picker.CheckedRow(), 1);
        picker.btnSaveClick();  // no: stays
        EXPECT_FALSE(picker.Result());
        picker.btnSaveClick();  // yes
        return picker.result();
    };
    auto chosen = picker.Pick(list.Get());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetKJYWRMC(), names[1]);
    // The question names the chosen company and the full tax office, not the shortened cell text.
    EXPECT_EQ(E.F.UI->Records().back().Text,
              "您选择的单位为【上海明远信息科技有限公司浦东分公司】，主管税务机关为【"
              "国家税务总局上海市浦东新区税务局】，是否继续？");
    // Through the slot; the close button gives none.
    Runner.OnExec = [&](QDialog&) {
        picker.CheckRow(0);
        picker.reject();
        return picker.result();
    };
    // Starts out holding a company, so the final check proves that closing the dialog clears the
    // caller's variable.
    rtl::Ref<framework::IKjywrInfo> none = list->GetInfo(0);
    CompanyPickerOf(&picker)->Pick(list.Get(), none);
    EXPECT_FALSE(none);
}

// Marks the limits of both fields: a number of one to three digits, and a name of one to ten
// characters, where eleven or a hyphen is refused. Digits and Latin letters are allowed in the
// name.
TEST(BranchInputTest, TheHintsAreTheRules) {
    struct TCase {
        std::string Number, Name;
        std::string Message;
        bool NumberFailed;
    } cases[] = {
        {"1", "财务部", "", false},
        {"101", "Dept01部门", "", false},
        {"", "财务部", HintBMBH, true},
        {"1001", "财务部", HintBMBH, true},
        {"1a", "财务部", HintBMBH, true},
        {"1", "", HintBMMC, false},
        {"1", "一二三四五六七八九十", "", false},
        {"1", "一二三四五六七八九十一", HintBMMC, false},
        {"1", "财务-部", HintBMMC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number + "/" + c.Name);
        // Starts as the opposite of the expected value, so the check passes only if the function
        // really sets it. It is compared just for refused input.
        bool numberFailed = !c.NumberFailed;
        EXPECT_EQ(CheckBranchInput(c.Number, c.Name, numberFailed), c.Message);
        if (!c.Message.empty()) EXPECT_EQ(numberFailed, c.NumberFailed);
    }
}

// Plays the department setter through one run: filling, switching the option off and on, refused
// input, a failed save and a successful one.
TEST_F(CompanyDialogsTest, BranchSetter) {
    TFrmAddCompanyBMXX setter(Env());
    Current->SetBMBH("001");
    Current->SetBMMC("财务部");
    Current->SetFBMSBSFQY(true);
    // The same taxpayer number in lower case: its department 002 must still be found as taken, so
    // the comparison has to ignore case.
    auto other = Company("上海明远信息科技有限公司", "91310115ma1h7xq25k", 8);
    other->SetFBMSBBABZ(1);
    other->SetFBMSBSFQY(true);
    other->SetBMBH("002");
    Manager->Valid->Add(other);
    // The company being edited is in the list too, which lets the test show that its own number
    // 001 is not taken for a duplicate.
    Manager->Valid->Add(Current);

    Runner.OnExec = [&](QDialog&) {
        setter.FillFromCompany();
        EXPECT_EQ(setter.edtBMBH->text(), "001");
        EXPECT_TRUE(setter.chkSFQYFBM->isChecked());
        // Unticked: hints, disabled; ticked again: enabled with the hints.
        setter.chkSFQYFBM->setChecked(false);
        setter.chkSFQYFBMClick();
        // Here the hint is the edit's actual text, unlike a Qt placeholder, which text() would not
        // return.
        EXPECT_EQ(setter.edtBMBH->text().toStdString(), HintBMBH);
        EXPECT_EQ(setter.edtBMMC->text().toStdString(), HintBMMC);
        EXPECT_FALSE(setter.btnSave->isEnabled());
        EXPECT_FALSE(setter.edtBMBH->isEnabled());
        setter.chkSFQYFBM->setChecked(true);
        setter.chkSFQYFBMClick();
        EXPECT_TRUE(setter.btnSave->isEnabled());
        EXPECT_EQ(setter.edtBMBH->text().toStdString(), HintBMBH);
        // With the hints still standing in the edits, saving must treat them as no input and show
        // the number's rule.
        setter.btnSaveClick();
        EXPECT_EQ(E.LastMessage(), HintBMBH);
        // A number another department uses.
        setter.edtBMBH->setText("002");
        setter.edtBMMC->setText("人事部");
        setter.btnSaveClick();
        EXPECT_EQ(E.LastMessage(), TextBMBHUsed);
        // The duplicate is refused before the manager is asked to save anything.
        EXPECT_TRUE(Manager->Saved.empty());
        // Its own number is no other use; a failed save keeps the dialog.
        setter.edtBMBH->setText("001");
        Manager->Fail = true;
        setter.btnSaveClick();
        EXPECT_EQ(E.LastMessage(), "系统异常，保存扣缴义务人失败。");
        EXPECT_EQ(setter.result(), QDialog::Rejected);
        Manager->Fail = false;
        setter.btnSaveClick();
        return setter.result();
    };
    EXPECT_TRUE(BranchSetterOf(&setter).Get());
    EXPECT_TRUE(setter.BranchSet(Current.Get()));
    EXPECT_EQ(E.LastMessage(), TextBranchSaved);
    // The failed and the successful save; the refused attempts before them added nothing.
    ASSERT_EQ(Manager->Saved.size(), 2u);
    EXPECT_EQ(Manager->Saved.back(), "BMBH=001;BMMC=人事部;FBMSBSFQY=True;");
    // One refresh for two saves: the failed one must not cause any.
    EXPECT_EQ(Manager->Refreshed, 1);
}

// Opens a department by its row and checks that the matching company object comes back, then that
// closing gives none even though the same selector had chosen one before.
TEST_F(CompanyDialogsTest, BranchSelector) {
    Tfrm_SelectBM selector(Env());
    auto list = framework::GetGlobalVars()->NewKjywrInfos();
    const char* depts[][2] = {{"001", "财务部"}, {"002", "人事部"}, {"101", "销售一部"}};
    for (int i = 0; i < 3; ++i) {
        auto d = Company("上海明远信息科技有限公司", "91310115MA1H7XQ25K", 10 + i);
        d->SetBMBH(depts[i][0]);
        d->SetBMMC(depts[i][1]);
        list->Add(d);
    }
    Runner.OnExec = [&](QDialog&) {
        EXPECT_EQ(selector.VSTMain->rowCount(), 3);
        // The first column is a running number that starts at 1, so row 2 shows "3".
        EXPECT_EQ(selector.VSTMain->item(2, 0)->text(), "3");
        EXPECT_EQ(selector.VSTMain->item(1, 1)->text(), "002");
        EXPECT_EQ(selector.VSTMain->item(1, 3)->text(), "进入");
        // The click handler works from the current cell, so the enter cell of row 1 is made
        // current first. That row is department 002.
        selector.VSTMain->setCurrentCell(1, 3);
        selector.VSTMainClick();
        return selector.result();
    };
    rtl::Ref<framework::IKjywrInfo> chosen;
    BranchSelectorOf(&selector)->Select(list.Get(), chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetBMMC(), "人事部");
    Runner.OnExec = [&](QDialog&) {
        selector.reject();
        return selector.result();
    };
    EXPECT_FALSE(selector.Select(list.Get()));
}

// Runs the dialog through ShowSetBMBH, which creates it, so the hook reaches the edit by casting
// its argument. An empty number is tried first, then "12".
TEST_F(CompanyDialogsTest, SetBMBH) {
    Runner.OnExec = [&](QDialog& dialog) {
        auto& set = dynamic_cast<TfrmSetBMBH&>(dialog);
        set.btnSaveClick();
        EXPECT_EQ(E.LastMessage(), "部门编号不能为空。");
        set.edtBMBH->setText("12");
        set.btnSaveClick();
        return set.result();
    };
    ShowSetBMBH(Env());
    EXPECT_EQ(E.LastMessage(), TextBranchSaved);
    // One entry only: the empty try was stopped before the manager. The name repeats the number
    // because the dialog has no field for it.
    EXPECT_EQ(Manager->Saved, std::vector<std::string>{"BMBH=12;BMMC=12;FBMSBSFQY=1;"});
    EXPECT_EQ(Manager->Refreshed, 1);
    // The close button cancels.
    Runner.OnExec = [&](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    };
    ShowSetBMBH(Env());
    // Still the one save of the first run, so closing the dialog stored nothing.
    EXPECT_EQ(Manager->Saved.size(), 1u);
}

}  // namespace
}  // namespace shellview::company
