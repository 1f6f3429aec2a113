// The special-situation entry (its checks as tables, the dialog against the local tax server) and
// the certificate pictures of persons from abroad (upload dialog and preview).
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_CqwjrPzxxIntf.h"
#include "payeeview/f_FrmAddRyPzxx.h"
#include "payeeview/f_FrmAddSFZYCRYView.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "payeeview/f_frmPzxx.h"
#include "payeeview/tests/PayeeViewTestEnv.h"
#include "payeeview/tests/PersonTaxServer.h"
#include "buildpaths/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"

namespace payeeview {
namespace {

namespace fs = std::filesystem;
using Call = svclib::TScriptedUIService::Call;

// Resident numbers whose check character is wrong (the right ones end in X and 2).
constexpr const char* OddNumber1 = "110105194912310021";
// By the resident number's MOD 11-2 rule the weighted sum of the first 17 digits here is 120,
// remainder 10 by 11, which calls for a final 2. For OddNumber1 the sum is 167, remainder 2, which
// calls for X.
constexpr const char* OddNumber2 = "110105198001010031";

// The person views over the fixture month with the local tax server answering J057 and J055.
class SpecialSituationTest : public ::testing::Test,
                             protected testing::TPersonViewEnv,
                             protected testing::TPersonTaxServer {
protected:
    // The base classes are constructed before this body runs, so Env is usable here. The
    // dictionary service is registered now so that it is in place before SetUp starts the server
    // and before a test loads the manager.
    SpecialSituationTest() {
        Env.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<testing::TDictsWithSexes>()));
    }
    // An ASSERT inside StartTaxServer ends only that helper, so the failure is asked for here.
    // Without the early return the setup would go on adding persons to a server that did not
    // start.
    void SetUp() override {
        StartTaxServer(Env, 120);
        if (HasFatalFailure()) return;
        // The order is certificate type, number, name, nationality, then three registration keys.
        // The S value is what the dialog takes as taxpayer number, and the D value matches the
        // column ZZRDJXH in the name update test.
        Persons.AddPerson({"201", OddNumber1, "王秀英", "156", "D91", "A91", "S91", "1"});
        Persons.AddPerson({"201", OddNumber2, "李建国", "156", "D92", "A92", "S92", "1"});
        // Known by taxpayer number with a passport, and one known with a resident card only.
        Persons.AddPerson({"208", "P6200001", "Tom Lee", "840", "D93", "A93", "S62", "1"});
        // Ann Wu has S64 but only a type 201 certificate. The two-step test relies on this to get
        // a "not confirmed" answer for a number the server does hold.
        Persons.AddPerson({"201", "110105198501050064", "Ann Wu", "840", "D94", "A94", "S64", "1"});
    }
    void TearDown() override { Server.Stop(); }

    // The manager loaded with the fixture month.
    rtl::Ref<payeecore::ITaxNsrManager> Manager() {
        // TaxNsrManager hands out a shared manager, so tests call this and drop the result just to
        // have it loaded. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        auto m = payeecore::TaxNsrManager();
        std::string message;
        EXPECT_EQ(m->Init(message, nullptr), 0);
        return m;
    }
    // Filters the recorded calls by kind and keeps their order. Confirmations and result boxes are
    // recorded under other kinds, so a test must name the kind to see them.
    std::vector<std::string> Messages(Call what = Call::ShowMessage) {
        std::vector<std::string> texts;
        for (const auto& r : Env.UI().Records())
            if (r.What == what) texts.push_back(r.Text);
        return texts;
    }
    std::string LastMessage() {
        const auto all = Messages();
        return all.empty() ? std::string() : all.back();
    }
    size_t Lookups() {
        size_t n = 0;
        // The comparison adds 0 or 1, so J055 requests and other actions leave the count alone.
        for (const auto& r : Server.Requests()) n += r.Action == "J057";
        return n;
    }
    // The column text goes into the statement as it is, so callers may pass an SQL expression such
    // as substr(CSNY, 1, 10) or ifnull(NSRSBH, '') instead of a plain name.
    std::string Stored(const std::string& column, const std::string& number) {
        return Env.Text("SELECT " + column + " FROM NSRJCXXZB WHERE ZZHM = '" + number + "'");
    }
    int Count(const std::string& where) {
        return std::stoi(Env.Text("SELECT COUNT(*) FROM NSRJCXXZB WHERE " + where));
    }
    // Runs the special-situation dialog with `script`; its answer.
    bool RunDialog(const std::function<void(TfrmAddSFZYCRYView&)>& script) {
        // The handler runs when the code under test opens its modal dialog. The cast to a
        // reference throws if another dialog turns up. The handler shows the dialog itself, since
        // isVisible is false for children of a hidden window and mouse clicks need a laid-out
        // form.
        Modal.Answer = [&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmAddSFZYCRYView&>(d);
            dialog.show();
            QApplication::processEvents();
            script(dialog);
            return 0;
        };
        // The handler holds `script` by reference, so it may only be called while this function
        // runs. The modal result is 0 throughout, and the tests still expect true after a save, so
        // the answer rests on what was saved and not on how the dialog closed.
        return ShowAddSFZYCRYView();
    }
    // One resident of the first situation typed in.
    static void TypeResident(TfrmAddSFZYCRYView& d, const char* name, const std::string& number,
                             bool employee, const char* phone) {
        d.edtXM->setText(QString::fromUtf8(name));
        d.edtSFZ->setText(QString::fromStdString(number));
        // setText does not move the keyboard focus, so the exit handler of the number field is
        // called by hand, as if the user had left the field.
        d.edtSFZExit();
        d.cbbEdtSFGY->setCurrentText(employee ? "是" : "否");
        d.edtLXDH->setText(phone);
        // An invalid QDate empties the field, so a date left from an earlier resident does not
        // carry over to a non-employee.
        d.dtpEdtRZSGRQ->SetDate(employee ? QDate(2019, 1, 2) : QDate());
    }

};

// --- rules

TEST_F(SpecialSituationTest, ChecksStarsPickListAndRefusalsAsRules) {
    auto manager = Manager();
    // The checks take today's date as an argument. A fixed day keeps the "born today" case
    // independent of the clock.
    const rtl::TDateTime today = rtl::EncodeDate(2019, 3, 10);
    struct Case {
        const char* Name;
        TSFZYCRYPanels Shown;
        std::function<void(payeecore::INsrItem&)> Set;
        std::string Message;
    };
    // The default panel set stands for the first situation. The second hides the certificate panel
    // and shows taxpayer number and nationality, and `other` adds the further data of step 2 on
    // top of that.
    const TSFZYCRYPanels first;
    TSFZYCRYPanels second;
    second.NSRSBH = true;
    second.ZJXX = false;
    second.GJ = true;
    TSFZYCRYPanels other = second;
    other.Other = true;
    // A valid first-situation record, then one fault per case.
    auto base = [](payeecore::INsrItem& p) {
        // This record passes under each of the three panel sets, so a message can come only from
        // the fault a case adds. It is a non-employee, which is why phone and employment date may
        // stay empty, and its nationality is foreign, so the birth country is filled in.
        p.SetXM("王秀英");
        p.SetZZLX("201");
        p.SetZZHM(OddNumber1);
        p.SetSFGY(false);
        p.SetLXDH("");
        p.SetRZSGRQ(rtl::MinDateTime);
        p.SetNSRSBH("S62");
        p.SetGJ("840");
        p.SetXB(1);
        p.SetCSNY(rtl::EncodeDate(1985, 1, 5));
        p.SetSFJWRY(true);
        p.SetCSD("840");
        p.SetSCRJSJ(rtl::MinDateTime);
        p.SetYJLJSJ(rtl::MinDateTime);
    };
    const std::string employeeAbroad = "境外雇员的[首次入境时间]不能为空。";
    // An expected empty message means the record passes. The cases also fix the order of the
    // checks: an employee with neither phone nor employment date gets the phone message, so the
    // phone is looked at first. The length limit is pinned from both sides, 30 characters passing
    // and 31 refused.
    const Case cases[] = {
        {"a non-employee without phone passes", first, [](payeecore::INsrItem&) {}, ""},
        {"no name", first, [](payeecore::INsrItem& p) { p.SetXM(""); }, "人员[姓名]未填写。"},
        {"no number", first, [](payeecore::INsrItem& p) { p.SetZZHM(""); },
         "人员[证照号码]未填写。"},
        {"31 characters", first,
         [](payeecore::INsrItem& p) { p.SetZZHM(std::string(31, '1')); },
         "人员[证照号码]长度不能超过30位。"},
        {"30 characters", first, [](payeecore::INsrItem& p) { p.SetZZHM(std::string(30, '1')); },
         ""},
        {"special character", first, [](payeecore::INsrItem& p) { p.SetZZHM("11010519#9"); },
         "人员[证照号码]不能包含特殊字符'~','?','!','@','#','$','%','^','&','*','\x7F'等。"},
        {"employee without phone", first, [](payeecore::INsrItem& p) { p.SetSFGY(true); },
         "请填写人员正确的11位电话号码。"},
        {"short phone", first, [](payeecore::INsrItem& p) { p.SetLXDH("1391234"); },
         "请填写人员正确的11位电话号码。"},
        {"employee without employment date", first,
         [](payeecore::INsrItem& p) {
             // The phone is filled in so that the check gets past it and reaches the missing
             // employment date.
             p.SetSFGY(true);
             p.SetLXDH("13912345678");
         },
         "人员[任职受雇日期]未填写。"},
        {"employment date before the origin", first,
         [](payeecore::INsrItem& p) { p.SetRZSGRQ(-10); }, "人员[任职受雇日期]不正确。"},
        {"no taxpayer number", second, [](payeecore::INsrItem& p) { p.SetNSRSBH(""); },
         "请正确填写人员的纳税人识别号。"},
        {"number not looked at in the second situation", second,
         [](payeecore::INsrItem& p) { p.SetZZHM(""); }, ""},
        {"no nationality", second, [](payeecore::INsrItem& p) { p.SetGJ("-1"); },
         "人员[国籍(地区)]未正确填写。"},
        {"unknown nationality", second, [](payeecore::INsrItem& p) { p.SetGJ("999"); },
         "人员[国籍(地区)]未正确填写。"},
        {"no sex", other, [](payeecore::INsrItem& p) { p.SetXB(-1); }, "人员[性别]未填写。"},
        {"born today", other, [&](payeecore::INsrItem& p) { p.SetCSNY(today); },
         "人员[出生日期]不能大于等于今天。"},
        {"no birth date", other, [](payeecore::INsrItem& p) { p.SetCSNY(rtl::MinDateTime); },
         "人员[出生日期]未填写。"},
        {"no birth country", other, [](payeecore::INsrItem& p) { p.SetCSD(""); },
         "人员[出生国家(地区)]未正确选择，请修改！"},
        {"employee abroad without entry", other,
         [](payeecore::INsrItem& p) {
             // Phone and employment date are made valid, so the entry date, still MinDateTime from
             // the base record, is the only thing missing. MinDateTime counts as "not filled in".
             p.SetSFGY(true);
             p.SetLXDH("13912345678");
             p.SetRZSGRQ(rtl::EncodeDate(2019, 1, 2));
         },
         employeeAbroad},
        {"employee abroad leaving before entry", other,
         [](payeecore::INsrItem& p) {
             p.SetSFGY(true);
             p.SetLXDH("13912345678");
             p.SetRZSGRQ(rtl::EncodeDate(2019, 1, 2));
             // Entry on 2019-01-01 and departure on 2018-12-01: both dates are present, so only
             // their order can be refused.
             p.SetSCRJSJ(rtl::EncodeDate(2019, 1, 1));
             p.SetYJLJSJ(rtl::EncodeDate(2018, 12, 1));
         },
         "人员[预计离境时间]必须大于[首次入境时间]。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new item, so a fault set by one case cannot leak into the next.
        auto p = manager->NewNsrItem();
        base(*p);
        c.Set(*p);
        EXPECT_EQ(SFZYCRYCheck(*p, c.Shown, today), c.Message);
    }

    // Stars and the abroad inputs by employee and nationality.
    struct StarCase {
        // Work stands for the stars of phone and employment date and follows the employee flag
        // alone. Abroad follows the nationality alone. Dates needs both: a foreign employee has
        // all three, while a foreign non-employee has only the birth country star and the open
        // inputs.
        bool Employee, Chinese;
        bool Work, Abroad, Dates;
    };
    for (const StarCase& c : {StarCase{true, true, true, false, false},
                              StarCase{false, true, false, false, false},
                              StarCase{true, false, true, true, true},
                              StarCase{false, false, false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.Employee << c.Chinese);
        const TSFZYCRYStars s = SFZYCRYStarsOf(c.Employee, c.Chinese);
        EXPECT_EQ(s.RZSGRQ, c.Work);
        EXPECT_EQ(s.DH, c.Work);
        EXPECT_EQ(s.CSD, c.Abroad);
        EXPECT_EQ(s.AbroadInputs, c.Abroad);
        EXPECT_EQ(s.SCRJSJ, c.Dates);
        EXPECT_EQ(s.YJLJSJ, c.Dates);
    }
    EXPECT_EQ(SFZYCRYNotConfirmedText(1),
              "该人员未在税务局采集过人员信息，请通知其本人先前往办税服务厅进行信息采集，"
              "办理完毕后再通过该功能进行添加。");
    EXPECT_EQ(SFZYCRYNotConfirmedText(2),
              "未查询到该人员的采集信息，请核对纳税人识别号、姓名和国籍是否填写正确。");

    // The pick list: at most 50 entries, upper case compared, name with staff number.
    auto many = manager->NewNsrItems();
    // The names run from 张100 to 张159, so "101" fits exactly one of them. Entry 7 ends in an upper
    // case X to be found by a lower case x, and entry 1 has a staff number to show in brackets.
    for (int i = 0; i < 60; ++i) {
        auto p = manager->NewNsrItem();
        p->SetXM("张" + std::to_string(100 + i));
        p->SetZZHM("11010519850105" + std::to_string(1000 + i) + (i == 7 ? "X" : ""));
        if (i == 1) p->SetGH("RD01");
        many->AddNsr(p);
    }
    // An empty search text matches every person, so 60 candidates are cut to 50, the same as with
    // the shared first character 张.
    EXPECT_EQ(PickListEntries(*many, "", PickByName).size(), 50u);
    EXPECT_EQ(PickListEntries(*many, "张", PickByName).size(), 50u);
    auto one = PickListEntries(*many, "101", PickByName);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Text, QStringLiteral("张101[RD01]"));
    // Index is the position in the searched list, not in the pick list: 张101 is the first and only
    // entry but keeps index 1. That is how a choice leads back to its person.
    EXPECT_EQ(one[0].Index, 1);
    auto byNumber = PickListEntries(*many, "1007x", PickByNumber);
    ASSERT_EQ(byNumber.size(), 1u);
    // Searching by number swaps the two parts of the text: the number comes first and the name
    // stands in the brackets.
    EXPECT_EQ(byNumber[0].Text, QStringLiteral("110105198501051007X[张107]"));
    EXPECT_TRUE(PickListEntries(*many, "李", PickByName).empty());

    // The name update's refusals in their order.
    auto picked = manager->NewNsrItem();
    // RZZT 3 alone would give the "can be edited directly" refusal further down. Together with
    // SBZT 1 the answer is the one about pending feedback, which proves that SBZT is checked
    // before RZZT.
    picked->SetSBZT(1);
    picked->SetRZZT(3);
    EXPECT_EQ(NameUpdateRefusal("", "1", picked.Get()), "请先确定要更新的人员信息。");
    EXPECT_EQ(NameUpdateRefusal("王", "", picked.Get()), "请先确定要更新的人员信息。");
    EXPECT_EQ(NameUpdateRefusal("王", "1", picked.Get()),
              "该人员当前为报送状态为待反馈，不允许更新，请先获取反馈。");
    picked->SetSBZT(2);
    for (int rzzt : {0, 3}) {
        picked->SetRZZT(rzzt);
        EXPECT_EQ(NameUpdateRefusal("王", "1", picked.Get()), "该人员当前姓名可直接修改，无需更新。");
    }
    // RZZT 2 with no feedback pending is the combination that lets the update through, shown by an
    // empty refusal text.
    picked->SetRZZT(2);
    EXPECT_EQ(NameUpdateRefusal("王", "1", picked.Get()), "");
}

// --- the dialog

TEST_F(SpecialSituationTest, ResidentsConfirmedByTheTaxAuthorityAreStoredOneByOne) {
    Manager();
    const bool saved = RunDialog([&](TfrmAddSFZYCRYView& d) {
        EXPECT_EQ(d.windowTitle().isEmpty() ? d.lblSysTitle->text() : d.lblSysTitle->text(),
                  QStringLiteral("特殊情形处理"));
        EXPECT_TRUE(d.rbSFZ->isChecked());
        EXPECT_TRUE(d.pnlZJXX->isVisible());
        EXPECT_FALSE(d.pnlNSRSBH->isVisible());
        EXPECT_FALSE(d.btnStep->isVisible());
        EXPECT_EQ(d.edtZZLX->text(), QStringLiteral("居民身份证"));
        EXPECT_FALSE(d.edtZZLX->isEnabled());
        EXPECT_EQ(d.height(), 500);

        // Refused before any request: 31 characters, an employee without a mobile number.
        TypeResident(d, "王秀英", std::string(31, '1'), false, "");
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "人员[证照号码]长度不能超过30位。");
        TypeResident(d, "王秀英", OddNumber1, true, "");
        // isVisibleTo asks whether the star would show if the dialog were shown, so the result
        // depends on the label and the panels around it and not on the state of the window.
        EXPECT_TRUE(d.lbl_DH->isVisibleTo(&d));
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "请填写人员正确的11位电话号码。");
        // Both refusals above come from the local checks, so no J057 request may have left yet.
        // The total of three at the end of the test builds on this zero.
        EXPECT_EQ(Lookups(), 0u);

        // Unknown to the tax authority: its answer, nothing stored, the inputs kept.
        TypeResident(d, "王秀英", "110105194912310048", true, "13912345678");
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(),
                  "姓名：【王秀英】，证照号码：【110105194912310048】，验证信息:"
                  "未查询到该纳税人的信息。\r\n");
        EXPECT_EQ(Count("ZZHM = '110105194912310048'"), 0);
        EXPECT_EQ(d.edtSFZ->text(), QStringLiteral("110105194912310048"));
        EXPECT_FALSE(d.FSaved);

        // Known: stored as a resident, flagged; the inputs cleared for the next one.
        TypeResident(d, "王秀英", OddNumber1, true, "13912345678");
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), SFZYCRYSavedText);
        // FSaved is set by the first successful save and is what makes the dialog's answer true
        // after it closes, even when more persons follow.
        EXPECT_TRUE(d.FSaved);
        EXPECT_TRUE(d.edtSFZ->text().isEmpty());
        EXPECT_TRUE(d.edtXM->text().isEmpty());
        EXPECT_TRUE(d.btnSave->isEnabled());

        // A second one in a row, not employed and without a phone: a person of its own.
        TypeResident(d, "李建国", OddNumber2, false, "");
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), SFZYCRYSavedText);
    });
    EXPECT_TRUE(saved);
    auto funcs = framework::GlobalVarsBaseFuncs();
    for (const char* number : {OddNumber1, OddNumber2}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Stored("ZZLX", number), "201");
        EXPECT_EQ(Stored("SFBMD", number), "1");
        // The first situation has no inputs for sex and birth date, so the stored values must be
        // derived from the number. They are compared with the shared functions that read them from
        // it. substr keeps the first ten characters of CSNY, the date without a time.
        EXPECT_EQ(Stored("XB", number), std::to_string(funcs->GetSexFromSFZ(number)));
        EXPECT_EQ(Stored("substr(CSNY, 1, 10)", number), funcs->GetBirthdayFromSFZ(number));
    }
    EXPECT_EQ(Stored("XM", OddNumber1), "王秀英");
    EXPECT_EQ(Stored("LXDH", OddNumber1), "13912345678");
    EXPECT_EQ(Stored("XM", OddNumber2), "李建国");
    // Different identifiers show that the second save inserted a person and did not overwrite the
    // one just stored from the same open dialog.
    EXPECT_NE(Stored("NSRID", OddNumber1), Stored("NSRID", OddNumber2));
    // One lookup each for the unknown number, OddNumber1 and OddNumber2. The two inputs refused
    // locally add none.
    EXPECT_EQ(Lookups(), 3u);
    // The management view's entry runs the dialog and loads the list again.
    auto view = std::make_unique<TfrmNsrMgrView>();
    view->show();
    // The start-up work hangs on a timer. Calling its handler directly fills the view at once
    // instead of waiting for the event loop.
    view->tmFormInitTimer();
    Modal.Shown.clear();
    // The old handler still refers to the script of the finished RunDialog call, so it must be
    // dropped before another modal dialog opens. From here only the name of the shown dialog
    // matters.
    Modal.Answer = {};
    view->NYCSFZ->trigger();
    EXPECT_EQ(Modal.Shown, std::vector<std::string>{"frmAddSFZYCRYView"});
}

TEST_F(SpecialSituationTest, TaxpayerNumberInTwoStepsStoresNoTaxpayerNumber) {
    Manager();
    const bool saved = RunDialog([&](TfrmAddSFZYCRYView& d) {
        QTest::mouseClick(d.rbNSRSBH, Qt::LeftButton);
        // FStep is 0 in the first situation, and 1 and 2 are the two steps of the second one.
        EXPECT_EQ(d.FStep, 1);
        EXPECT_TRUE(d.pnlNSRSBH->isVisible());
        EXPECT_TRUE(d.pnlGJ->isVisible());
        EXPECT_FALSE(d.pnlZJXX->isVisible());
        EXPECT_FALSE(d.btnSave->isVisible());
        EXPECT_EQ(d.btnStep->text(), QStringLiteral("下一步"));
        // Fills the step 1 inputs with the name that belongs to the number on the server. Phone
        // and employment date stay empty, which is allowed because the person is entered as a
        // non-employee. Comparing with a std::string compares the text and not the pointers.
        auto type = [&](const char* nsrsbh) {
            d.edtEdtNSRSBH->setText(nsrsbh);
            d.edtXM->setText(nsrsbh == std::string("S64") ? "Ann Wu" : "Tom Lee");
            d.cbbEdtGJ->SetText(QStringLiteral("美利坚合众国"));
            d.cbbEdtSFGY->setCurrentText("否");
        };
        // Known with a resident card only: not confirmed, step 1 stays.
        type("S64");
        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        EXPECT_EQ(LastMessage(),
                  "姓名：【Ann Wu】，验证信息:未查询到该人员的采集信息，请核对纳税人识别号、"
                  "姓名和国籍是否填写正确。\r\n");
        EXPECT_EQ(d.FStep, 1);
        EXPECT_FALSE(d.pnlOther->isVisible());

        type("S62");
        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        EXPECT_EQ(d.FStep, 2);
        EXPECT_TRUE(d.pnlOther->isVisible());
        // One button serves both directions: it reads "next" in step 1 and "back" in step 2, so a
        // click on it means something different depending on FStep.
        EXPECT_EQ(d.btnStep->text(), QStringLiteral("上一步"));
        EXPECT_TRUE(d.btnSave->isVisible());
        EXPECT_FALSE(d.btnCancel1->isVisible());
        EXPECT_EQ(d.height(), 690);
        // The data the tax authority has just confirmed is locked in step 2. Changing it requires
        // going back, which in turn forces a new confirmation before anything can be saved.
        for (QWidget* w : {static_cast<QWidget*>(d.edtEdtNSRSBH), static_cast<QWidget*>(d.edtXM),
                           static_cast<QWidget*>(d.cbbEdtSFGY), static_cast<QWidget*>(d.edtLXDH),
                           static_cast<QWidget*>(d.dtpEdtRZSGRQ),
                           static_cast<QWidget*>(d.cbbEdtGJ)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Not Chinese: the birth country is open with its star; no dates' stars for a
        // non-employee.
        EXPECT_TRUE(d.cbbEdtCSD->isEnabled());
        EXPECT_TRUE(d.lbl_CSD->isVisibleTo(&d));
        EXPECT_FALSE(d.lbl_SCRJSJ->isVisibleTo(&d));

        // "上一步" declined keeps step 2; accepted opens step 1 with the inputs kept.
        Env.UI().QueueResult(svclib::mrNo);
        // The confirmation opens inside the click, so its answer has to be queued before the click
        // and not after it.
        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        EXPECT_EQ(d.FStep, 2);
        Env.UI().QueueResult(svclib::mrYes);
        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        EXPECT_EQ(Messages(Call::Confirm).back(), "是否放弃当前操作？");
        EXPECT_EQ(d.FStep, 1);
        EXPECT_TRUE(d.edtXM->isEnabled());
        EXPECT_EQ(d.edtEdtNSRSBH->text(), QStringLiteral("S62"));

        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        // A failed ASSERT in this lambda leaves only the lambda. The checks after RunDialog still
        // run.
        ASSERT_EQ(d.FStep, 2);
        // The other data checked before storing.
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "人员[性别]未填写。");
        d.cbbEdtXB->setCurrentText(QStringLiteral("男"));
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "人员[出生日期]未填写。");
        d.cbbEdtXB->setCurrentText(QStringLiteral("男"));
        d.dtpEdtCSNY->SetDate(QDate(1985, 1, 5));
        // With a foreign nationality the birth country is mandatory, so it is filled together with
        // the birth date before the save that has to succeed.
        d.cbbEdtCSD->SetText(QStringLiteral("美利坚合众国"));
        QTest::mouseClick(d.btnSave, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), SFZYCRYSavedText);
        // After a save the dialog falls back to the first situation, ready for another person, and
        // does not stay in step 2.
        EXPECT_EQ(d.FStep, 0);
        EXPECT_TRUE(d.rbSFZ->isChecked());
    });
    EXPECT_TRUE(saved);
    // The passport number was never typed into the dialog. It can only come from the tax server's
    // answer for S62, as does the certificate type 208.
    EXPECT_EQ(Stored("ZZLX", "P6200001"), "208");
    EXPECT_EQ(Stored("XM", "P6200001"), "Tom Lee");
    EXPECT_EQ(Stored("GJ", "P6200001"), "840");
    EXPECT_EQ(Stored("SFBMD", "P6200001"), "1");
    // ifnull makes a NULL and an empty text compare alike, so the test holds for either way of
    // leaving the taxpayer number out.
    EXPECT_EQ(Stored("ifnull(NSRSBH, '')", "P6200001"), "");
    // The birth country is kept in a second table, joined by NSRID, so the identifier is first
    // read from the person's main row.
    EXPECT_EQ(Env.Text("SELECT CSD FROM NSRJCXXFB WHERE NSRID = '" + Stored("NSRID", "P6200001") +
                       "'"),
              "840");
}

// Leaving "人员添加" in the second step of the second situation and coming back through the tabs
// shows the first situation with its inputs open.
TEST_F(SpecialSituationTest, BackOnTheAddPageTheFirstSituationApplies) {
    Manager();
    RunDialog([&](TfrmAddSFZYCRYView& d) {
        QTest::mouseClick(d.rbNSRSBH, Qt::LeftButton);
        d.edtEdtNSRSBH->setText("S62");
        d.edtXM->setText("Tom Lee");
        d.cbbEdtGJ->SetText(QStringLiteral("美利坚合众国"));
        d.cbbEdtSFGY->setCurrentText("否");
        QTest::mouseClick(d.btnStep, Qt::LeftButton);
        ASSERT_EQ(d.FStep, 2);
        QTabBar* tabs = d.pgControl->tabBar();
        // The clicks go to the tab bar, as a user's would, first to the update page and then back.
        // The index is looked up from the page, so the order of the tabs does not matter here.
        for (QWidget* page : {d.tsUpdate, d.tsAdd}) {
            const int index = d.pgControl->indexOf(page);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
            QApplication::processEvents();
        }
        EXPECT_EQ(d.pgControl->currentWidget(), d.tsAdd);
        EXPECT_TRUE(d.rbSFZ->isChecked());
        EXPECT_EQ(d.FStep, 0);
        EXPECT_TRUE(d.pnlZJXX->isVisible());
        EXPECT_FALSE(d.pnlNSRSBH->isVisible());
        EXPECT_TRUE(d.btnSave->isVisible());
        // These inputs were locked by step 2. If the reset changed only the panels and FStep, the
        // first situation would appear with a name field nobody can edit.
        EXPECT_TRUE(d.edtXM->isEnabled());
        EXPECT_TRUE(d.edtEdtNSRSBH->isEnabled());
        EXPECT_TRUE(d.cbbEdtSFGY->isEnabled());
    });
}

TEST_F(SpecialSituationTest, ChinaLocksTheAbroadInputs) {
    Manager();
    RunDialog([&](TfrmAddSFZYCRYView& d) {
        // The step 2 page is opened directly, without a lookup, because only the dependence of the
        // inputs on the nationality is under test.
        d.rbNSRSBHClick();
        d.ShowStep2();
        d.cbbEdtCSD->SetText(QStringLiteral("美利坚合众国"));
        d.dtpEdtSCRJSJ->SetDate(QDate(2019, 1, 1));
        // Being an employee keeps the employment date star on when the nationality turns Chinese,
        // and brings the entry date star back when it turns foreign again.
        d.cbbEdtSFGY->setCurrentText("是");
        d.cbbEdtGJ->SetText(QStringLiteral("中华人民共和国"));
        // Setting the text alone is not a selection by the user, so the completion handler is
        // called by hand to make the dependent inputs react.
        d.cbbEdtGJ->OnCompleteSelect(d.cbbEdtGJ, {});
        // The abroad values are emptied as well as locked. Otherwise a birth country and entry
        // date typed earlier would stay in fields the user can no longer reach.
        EXPECT_TRUE(d.cbbEdtCSD->Text().isEmpty());
        EXPECT_FALSE(d.dtpEdtSCRJSJ->Date().isValid());
        EXPECT_FALSE(d.cbbEdtCSD->isEnabled());
        EXPECT_FALSE(d.dtpEdtYJLJSJ->isEnabled());
        EXPECT_FALSE(d.lbl_CSD->isVisibleTo(&d));
        EXPECT_TRUE(d.lbl_RZSGRQ->isVisibleTo(&d));
        d.cbbEdtGJ->SetText(QStringLiteral("美利坚合众国"));
        d.cbbEdtGJ->OnCompleteSelect(d.cbbEdtGJ, {});
        EXPECT_TRUE(d.lbl_SCRJSJ->isVisibleTo(&d));
        EXPECT_TRUE(d.dtpEdtYJLJSJ->isEnabled());
    });
}

TEST_F(SpecialSituationTest, NameUpdatePicksAPersonAndTakesTheAuthoritysName) {
    const auto& fixture = testsupport::TViewFixture::Persons();
    // Person 2 verified, registered under D95 whose name the authority changed; 3 awaits
    // feedback; 4 is under verification.
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 2, ZZRDJXH = 'D95' WHERE NSRID = '" + fixture[2].NSRID +
             "'");
    // RZZT 2 by itself would allow the update, so person 3 is refused purely because of SBZT 1.
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 2, SBZT = 1 WHERE NSRID = '" + fixture[3].NSRID + "'");
    Env.Exec("UPDATE NSRJCXXZB SET RZZT = 0 WHERE NSRID = '" + fixture[4].NSRID + "'");
    Persons.AddPerson({"201", fixture[2].Id, "欧阳新名", "156", "D95", "A95", "S95", "1"});
    // The manager is loaded only after the updates above. Loaded earlier, its list would still
    // hold the old states and the refusals would not match.
    Manager();
    RunDialog([&](TfrmAddSFZYCRYView& d) {
        d.pgControl->setCurrentWidget(d.tsUpdate);
        EXPECT_EQ(d.height(), 427);
        EXPECT_EQ(d.FNsrList->GetCount(), int32_t(fixture.size()));
        QTest::mouseClick(d.btnUpdate, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "请先确定要更新的人员信息。");

        // Picked by a part of the certificate number typed in (Enter), or of the name.
        auto pick = [&](int i) {
            // The key clicks send real key events, so the list opens as it does while typing.
            // Leaving out the first six characters of the number shows that a match inside it is
            // enough, and the rest must fit exactly one person.
            d.edtEdtZZHM->setFocus();
            d.edtEdtZZHM->clear();
            QTest::keyClicks(d.edtEdtZZHM, QString::fromStdString(fixture[size_t(i)].Id.substr(6)));
            EXPECT_TRUE(d.pnlListBox->isVisible());
            ASSERT_EQ(d.lstNsr->count(), 1);
            EXPECT_EQ(d.lstNsr->item(0)->text(), QString::fromStdString(fixture[size_t(i)].Id + "[" +
                                                                         fixture[size_t(i)].Name + "]"));
            QTest::keyClick(d.edtEdtZZHM, Qt::Key_Return);
            EXPECT_FALSE(d.pnlListBox->isVisible());
            EXPECT_EQ(d.edtEdtXM->text(), QString::fromStdString(fixture[size_t(i)].Name));
        };
        d.edtEdtXM->setFocus();
        d.edtEdtXM->setText(QString::fromStdString(fixture[3].Name));
        // The name is set by code and not typed, so the list is filled by an explicit call. More
        // than one person may fit the name, hence the check for at least one.
        d.FillPickList(d.edtEdtXM);
        ASSERT_GE(d.lstNsr->count(), 1);
        EXPECT_TRUE(d.lstNsr->item(0)->text().startsWith(QString::fromStdString(fixture[3].Name)));
        d.lstNsr->setCurrentRow(0);
        d.PickSelected();
        EXPECT_EQ(d.FPickedNsrItem->GetNSRID(), fixture[3].NSRID);
        QTest::mouseClick(d.btnUpdate, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "该人员当前为报送状态为待反馈，不允许更新，请先获取反馈。");
        // Entered with nothing typed: every person offered; Down moves the selection.
        d.activateWindow();
        // Qt delivers focus events only to an active window. Without waiting for it, entering the
        // number field would not open the list.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.edtEdtZZHM->clear();
        d.edtEdtZZHM->setFocus();
        // This holds as long as the fixture has no more persons than the 50 entries the pick list
        // is cut to.
        EXPECT_EQ(d.lstNsr->count(), int(fixture.size()));
        QTest::keyClick(d.edtEdtZZHM, Qt::Key_Down);
        // The first Down leads to row 1, so row 0 was already selected when the list opened, and
        // Enter alone would take the first person.
        EXPECT_EQ(d.lstNsr->currentRow(), 1);
        QTest::keyClick(d.edtEdtZZHM, Qt::Key_Escape);
        EXPECT_FALSE(d.pnlListBox->isVisible());

        pick(4);
        QTest::mouseClick(d.btnUpdate, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "该人员当前姓名可直接修改，无需更新。");
        pick(2);
        EXPECT_EQ(d.edtEdtZZHM->text(), QString::fromStdString(fixture[2].Id));
        EXPECT_EQ(d.edtEdtZZLX->text(), QStringLiteral("居民身份证"));
        EXPECT_EQ(d.FPickedNsrItem->GetNSRID(), fixture[2].NSRID);
        QTest::mouseClick(d.btnUpdate, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "更新成功。");
        // The new name has to reach the open dialog as well as the table, where it is checked
        // after the dialog has closed.
        EXPECT_EQ(d.edtEdtXM->text(), QStringLiteral("欧阳新名"));
    });
    EXPECT_EQ(Env.Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = '" + fixture[2].NSRID + "'"),
              "欧阳新名");
    // Person 3 was refused, so the stored name must be the one from the fixture.
    EXPECT_EQ(Env.Text("SELECT XM FROM NSRJCXXZB WHERE NSRID = '" + fixture[3].NSRID + "'"),
              fixture[3].Name);
}

// --- certificate pictures

class CertificateImagesTest : public SpecialSituationTest {
protected:
    // The base setup has to run first, since the manager loads from the environment it prepares.
    // The person and the picture list come last, because both are taken from the loaded month.
    void SetUp() override {
        SpecialSituationTest::SetUp();
        Folder = fs::path(Env.Platform().SubApps.front().RootPath) / "pictures";
        fs::create_directories(Folder);
        Manager();
        auto month = payeecore::TaxNsrManager()->GetNsrItems();
        Person = month->GetNsrItem(month->IndexOfNsrID(testsupport::TViewFixture::Persons()[0].NSRID));
        ASSERT_EQ(payeecore::CqwjrPzxxManager()->LoadObject(Person.Get(), Images, ""), 0);
    }
    // A file of `bytes` bytes in the pictures folder.
    std::string File(const char* name, uintmax_t bytes) {
        // The stream stands in a block of its own so that the file is closed before it is resized.
        // Growing a file fills it with zero bytes, so any size is made without writing it, and a
        // size of 0 empties it.
        const fs::path path = Folder / name;
        { std::ofstream(path, std::ios::binary) << "x"; }
        fs::resize_file(path, bytes);
        return path.string();
    }
    // Runs the upload dialog with `script`; its modal result.
    int RunUpload(const std::function<void(TfrmAddRyPzxx&)>& script) {
        // Other modal dialogs opened on the way are answered with 0. The dialog gets a fixed size
        // so that its columns, and with them the links to click, are laid out the same each time.
        Modal.Answer = [&](QDialog& d) {
            if (d.objectName() != "frmAddRyPzxx") return 0;
            auto& dialog = static_cast<TfrmAddRyPzxx&>(d);
            dialog.resize(640, 460);
            dialog.show();
            QApplication::processEvents();
            script(dialog);
            return dialog.result();
        };
        return ShowAddRyPzxx(Images.Get(), Person.Get());
    }
    // The path is queued as the answer of the file selection that the click opens, so it must be
    // there first.
    void Add(TfrmAddRyPzxx& d, const std::string& path) {
        Env.UI().QueueText(path);
        QTest::mouseClick(d.btnAdd, Qt::LeftButton);
    }
    // A point on a link of the operation cell of `row`: 35 on 查看, 65 on 删除.
    static QPoint LinkPoint(TfrmAddRyPzxx& d, int row, int dx) {
        // The offsets count from the cell's corner. Link texts react to x offsets of 21 to 49 for
        // view and 51 to 79 for delete, so 35 and 65 fall in the middle, and 15 lies within the
        // tested height.
        const QRect cell = d.vstZJSC->visualRect(d.vstZJSC->model()->index(row, 3));
        return cell.topLeft() + QPoint(dx, 15);
    }

    fs::path Folder;
    rtl::Ref<payeecore::INsrItem> Person;
    rtl::Ref<payeecore::ICqwjrRyxxItem> Images;
};

TEST_F(CertificateImagesTest, SizeTextsLinksAndResultTexts) {
    EXPECT_EQ(PzxxSizeText(1234567), "1234.57kb");
    EXPECT_EQ(PzxxSizeText(1000000), "1000.00kb");
    // Sizes are divided by 1000, not 1024, and rounded to two places. One byte over a million
    // therefore reads the same as a million, although the upload refuses it, so the limit must be
    // checked on the bytes and not on this text.
    EXPECT_EQ(PzxxSizeText(1000001), "1000.00kb");
    EXPECT_EQ(PzxxSizeText(0), "0.00kb");
    // With the cell at 100, 40 the cases probe the edges: x 120, 150 and 180 hit nothing, while
    // 121, 149, 151 and 179 do. Vertically, 50 and 69 count, 44 and 70 do not.
    const QRect cell(100, 40, 110, 40);
    struct Case {
        QPoint At;
        TPzxxLink Link;
    };
    for (const Case& c : {Case{{121, 50}, TPzxxLink::View}, Case{{120, 50}, TPzxxLink::None},
                          Case{{149, 69}, TPzxxLink::View}, Case{{150, 50}, TPzxxLink::None},
                          Case{{151, 50}, TPzxxLink::Delete}, Case{{179, 50}, TPzxxLink::Delete},
                          Case{{180, 50}, TPzxxLink::None}, Case{{130, 44}, TPzxxLink::None},
                          Case{{130, 70}, TPzxxLink::None}}) {
        SCOPED_TRACE(::testing::Message() << c.At.x() << "," << c.At.y());
        EXPECT_EQ(PzxxLinkAt(c.At, cell), c.Link);
    }
    EXPECT_EQ(PzxxResultText(2, 0, ""), "本次共选择了[2]个文件，成功上传[2]个。");
    // The number of successes is the difference of the two arguments, 3 - 1 = 2, and the details
    // are appended as they come in.
    EXPECT_EQ(PzxxResultText(3, 1, "文件名[b.jpg]：图片大小超过1M\r\n"),
              "本次共选择了[3]个文件，成功上传[2]个，失败[1]个，失败详情如下：\r\n"
              "文件名[b.jpg]：图片大小超过1M\r\n");
}

TEST_F(CertificateImagesTest, UploadsTheFilesUpToTheLimitAndKeepsTheUploadedOnes) {
    // The first two files sit on either side of the limit: 1000000 bytes is still accepted,
    // 1000001 is refused as larger than 1M.
    const std::string a = File("passport.jpg", 1000000);
    const std::string b = File("visa.jpg", 1000001);
    const std::string c = File("contract.png", 2048);
    const int result = RunUpload([&](TfrmAddRyPzxx& d) {
        EXPECT_EQ(d.lblSysTitle->text(), QStringLiteral("证件上传"));
        // Nothing chosen yet.
        QTest::mouseClick(d.btnUpload, Qt::LeftButton);
        EXPECT_EQ(LastMessage(), "请先选择需上传的证件图片。");
        Add(d, a);
        Add(d, a);
        EXPECT_EQ(LastMessage(), "passport.jpg 已添加，请勿重复添加。");
        // Record 0 is the message about no chosen picture, so record 1 is the file selection of
        // the first Add.
        const auto& chosen = Env.UI().Records()[1];
        EXPECT_EQ(chosen.What, Call::SelectOpenFile);
        EXPECT_EQ(chosen.Caption, "文件选择");
        EXPECT_EQ(chosen.Filter, "所有支持的类型（*.jpg;*.png）|*.jpg;*.png");
        Add(d, b);
        Add(d, c);
        ASSERT_EQ(d.vstZJSC->topLevelItemCount(), 3);
        auto* second = d.vstZJSC->topLevelItem(1);
        EXPECT_EQ(second->text(0), "2");
        EXPECT_EQ(second->text(1), "visa.jpg");
        EXPECT_EQ(second->text(2), "1000.00kb");
        EXPECT_EQ(second->text(3), QStringLiteral("查看  删除"));
        QTest::mouseClick(d.btnUpload, Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    const auto results = Messages(Call::ShowResultText);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0],
              "本次共选择了[3]个文件，成功上传[2]个，失败[1]个，失败详情如下：\r\n"
              "文件名[visa.jpg]：图片大小超过1M\r\n");
    EXPECT_EQ(Env.UI().Records().back().Caption, "结果");
    EXPECT_EQ(Env.UI().Records().back().Filter, "关闭");
    // The progress counts the refused file too, so it ends at 3 of 3 although only two files are
    // sent.
    EXPECT_EQ(Env.UI().GetProgressView()->GetCaption(), "正在上传[3/3]");
    const auto uploads = Persons.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].FileName, "passport.jpg");
    EXPECT_EQ(uploads[0].ContentBytes, 1000000u);
    EXPECT_EQ(uploads[1].FileName, "contract.png");
    // The table holds the two uploaded ones for the person.
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM CQWJR_RYPZXXB"), "1");
    rtl::Ref<payeecore::ICqwjrRyxxItem> stored;
    ASSERT_EQ(payeecore::CqwjrPzxxManager()->LoadObject(Person.Get(), stored, ""), 0);
    ASSERT_EQ(stored->GetPzxxItems()->GetCount(), 2);
    EXPECT_EQ(stored->GetPzxxItems()->IndexOfFileName("passport.jpg"), 0);
    EXPECT_EQ(stored->GetPzxxItems()->IndexOfFileName("contract.png"), 1);
    EXPECT_EQ(stored->GetPzxxItems()->GetPzxxItem(0)->GetSCZT(), 1);

    // An uploaded name is refused; the links view and delete; closing with files asks.
    Env.UI().Clear();
    const fs::path picture = Folder / "permit.png";
    // The preview has to decode this file, so a real image is saved instead of the filler that
    // File writes.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    QSize previewSize;
    const int closed = RunUpload([&](TfrmAddRyPzxx& d) {
        Add(d, a);
        EXPECT_EQ(LastMessage(), "passport.jpg 已上传，请勿重复上传。");
        Add(d, picture.string());
        Add(d, File("gone.png", 10));
        ASSERT_EQ(d.vstZJSC->topLevelItemCount(), 2);
        // The preview is a modal dialog opened from within this one, so it needs its own answer.
        // Its size is kept in a variable outside, because the dialog is gone when the click
        // returns.
        Modal.Answer = [&](QDialog& preview) {
            preview.show();
            QApplication::processEvents();
            previewSize = preview.size();
            return 0;
        };
        QTest::mouseClick(d.vstZJSC->viewport(), Qt::LeftButton, {}, LinkPoint(d, 0, 35));
        // The window grows with the picture: 200 + 64 = 264 wide and 100 + 164 = 264 high for this
        // 200 by 100 image.
        EXPECT_EQ(previewSize, QSize(264, 100 + 44 + 56 + 64));
        // The file disappears after it was added to the list, so viewing must look at the disk
        // again and report it missing.
        fs::remove(Folder / "gone.png");
        QTest::mouseClick(d.vstZJSC->viewport(), Qt::LeftButton, {}, LinkPoint(d, 1, 35));
        EXPECT_EQ(LastMessage(), "文件不存在。");
        Env.UI().QueueResult(svclib::mrNo);
        QTest::mouseClick(d.vstZJSC->viewport(), Qt::LeftButton, {}, LinkPoint(d, 1, 65));
        EXPECT_EQ(Messages(Call::Confirm).back(), "确认删除？");
        EXPECT_EQ(d.vstZJSC->topLevelItemCount(), 2);
        Env.UI().QueueResult(svclib::mrYes);
        QTest::mouseClick(d.vstZJSC->viewport(), Qt::LeftButton, {}, LinkPoint(d, 1, 65));
        EXPECT_EQ(d.vstZJSC->topLevelItemCount(), 1);
        // The visible rows and the list behind them must shrink together, otherwise a deleted file
        // would still be uploaded.
        EXPECT_EQ(d.FFiles->GetCount(), 1);
        // One added file is still waiting, which is what makes closing ask. Declining must leave
        // the dialog open with it.
        Env.UI().QueueResult(svclib::mrNo);
        d.btn_Close->click();
        EXPECT_EQ(Messages(Call::Confirm).back(), "您添加的附件尚未上传，是否继续退出?");
        EXPECT_TRUE(d.isVisible());
        Env.UI().QueueResult(svclib::mrYes);
        d.btn_Close->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(closed, 0);
    // The count is unchanged from the first run: neither adding, viewing nor closing sends a
    // picture.
    EXPECT_EQ(Persons.Uploads().size(), 2u);
}

TEST_F(CertificateImagesTest, PreviewReadsOnlyBoundedPictures) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const fs::path small = Folder / "small.png";
    ASSERT_TRUE(image.save(QString::fromStdString(small.string())));
    // The picture comes back in its own size, without scaling.
    EXPECT_EQ(LoadPreviewImage(QString::fromStdString(small.string())).size(), QSize(30, 20));
    // Too large a file is not read; bytes that are no picture give none.
    EXPECT_TRUE(LoadPreviewImage(QString::fromStdString(File("huge.png", PreviewMaxBytes + 1)))
                    .isNull());
    // An empty file and a missing one both give a null image instead of an error, so a caller has
    // to test isNull before showing it.
    EXPECT_TRUE(LoadPreviewImage(QString::fromStdString(File("empty.png", 0))).isNull());
    EXPECT_TRUE(DecodePreviewImage(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(LoadPreviewImage(QString::fromStdString((Folder / "none.png").string())).isNull());
}

}  // namespace
}  // namespace payeeview

