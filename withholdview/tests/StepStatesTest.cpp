// The main view's step states and the schedule chooser over the real reduction, health and
// pension managers on a fixture database (agent 7, income month 201903, persons P1 to P3).
#include <QTreeWidget>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ColumnInfoImpl.h"

#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/tests/PensionTestEnv.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_GuideButton.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJValueObjects.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Fixture with real schedule managers and faked declaration and calculation managers. A case
// changes the data first and constructs the view afterwards, because the tests expect the states
// to be ready as soon as the constructor returns.
class StepStates : public ::testing::Test {
public:
    StepStates() {
        Env.Category->JMXX = Env.Reduction;
        Env.Category->SYJKBX = Health;
        Env.Category->SYYLBX = Env.Pension;
        Env.Category->Declare = Declare;
        // The calculation manager is found by its interface id in the service factory, unlike the
        // four above, which are reached through the category manager. Both routes must be set up
        // before a view is constructed.
        Env.Env.Factory().RegisterService(IYKYJTaxCalcManager::IID,
                                          rtl::Query<rtl::IInterface>(Calc));
    }
    // A wage row of P1 in the month carrying a health-insurance amount: the health schedule
    // then holds a summary without policy rows.
    void StoreHealthIncome(const char* nsrid, const char* amount) {
        // The helper returns void because ASSERT_TRUE needs that. A failed insert ends only this
        // helper, so the calling test runs on and its later checks fail too.
        auto cmd = Env.Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, SYJKBX) "
            "VALUES (7, ?, '201903', '0101', '2019-03-01', '2019-03-31', 10000, ?)");
        cmd->SetParam(0, std::string(nsrid));
        cmd->SetParam(1, rtl::Currency::Parse(amount));
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }
    // Puts a whole new record in place of the previous one, so flags from an earlier call never
    // linger. It has to run before the view or function under test asks for the record.
    void Declared(int sbbz, int sbfkbz) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetSDYF("201903");
        info->SetSBBZ(sbbz);
        info->SetSBFKBZ(sbfkbz);
        Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    }
    QString Attention(TGuideButton* b) { return b->TextEx(); }

    // Declaration order matters: Env is constructed before the managers and destroyed after them,
    // while Host goes first and takes back its window registry and open function with the rest
    // still alive. Host is a bare TViewHost without a scripted UI service, so its Messages() must
    // not be called here.
    testenv::TPensionEnv Env;
    rtl::Ref<TUlv_YKYJ_SYJKBXManager> Health = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    rtl::Ref<testing::TDeclareManager> Declare = rtl::MakeRef<testing::TDeclareManager>();
    rtl::Ref<testing::TCalcManager> Calc = rtl::MakeRef<testing::TCalcManager>();
    testing::TViewHost Host;
};

TEST_F(StepStates, AMonthWithoutScheduleRowsNeedsNoAttention) {
    Tfrm_YKYJView_Main view;
    EXPECT_EQ(view.SDYF, "201903");
    // The quiet value differs by state: 4 for the schedules, 0 for calculation and declaration. A
    // zero ScheduleState would therefore not mean the same as a zero CalcState.
    EXPECT_EQ(view.States.ScheduleState, 4);
    EXPECT_EQ(view.States.CalcState, 0);
    EXPECT_EQ(view.States.DeclareState, 0);
    for (TGuideButton* b : {view.btnTXBB, view.btnTaxCalc, view.btnTXFB, view.btnSBBBS}) {
        EXPECT_TRUE(b->TextEx().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(b->GuideStyleIndex(), 1);
    }
}

// Each case arranges one condition and checks all three buttons, so a text that appears on the
// wrong button fails as well. The last case shows that a declared month alone is not enough: flags
// (2, 3) give no text, while (2, 0) and (2, 5) do.
TEST_F(StepStates, EachStateGivesItsAttentionText) {
    struct {
        const char* Name;
        std::function<void(StepStates&)> Arrange;
        const char* Schedule;
        const char* Calc;
        const char* Declare;
    } cases[] = {
        {"health summary without rows", [](StepStates& t) { t.StoreHealthIncome("P1", "200"); },
         "(有附表待完善)", "", ""},
        {"changed income row", [](StepStates& t) { t.Calc->Uncalculated = {"P1"}; }, "",
         "(请重新计税)", ""},
        {"declared without feedback", [](StepStates& t) { t.Declared(2, 0); }, "", "",
         "(请及时获取反馈)"},
        {"declaration in process", [](StepStates& t) { t.Declared(2, 5); }, "", "",
         "(请及时获取反馈)"},
        {"feedback received", [](StepStates& t) { t.Declared(2, 3); }, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange(*this);
        // The view is constructed after Arrange and anew for each case, so its states come from
        // this case's data without a refresh.
        Tfrm_YKYJView_Main view;
        EXPECT_EQ(view.btnTXFB->TextEx(), QString::fromUtf8(c.Schedule));
        EXPECT_EQ(view.btnTaxCalc->TextEx(), QString::fromUtf8(c.Calc));
        EXPECT_EQ(view.btnSBBBS->TextEx(), QString::fromUtf8(c.Declare));
        // The style follows from the first character of the expected text: "(有附表待完善)" starts with
        // a non-zero character and gives 0, an empty text gives 1.
        EXPECT_EQ(view.btnTXFB->GuideStyleIndex(), *c.Schedule ? 0 : 1);
        // Undo for the next case.
        Env.Env.DB().NewCommand()->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJB");
        // The fixture lives through the whole loop, so leftovers would reach the next case: with
        // P1 still listed, "declared without feedback" would also show the recalculation text and
        // fail.
        Calc->Uncalculated.clear();
        Declare->Info = {};
    }
}

TEST_F(StepStates, RefreshAfterAChangeRecomputesAndRefreshesTheChooser) {
    Tfrm_YKYJView_Main view;
    view.resize(1000, 600);
    view.show();
    view.btnTXFBClick();
    // The same pointer is used again after the refresh, so the test also relies on the refresh
    // updating the open chooser in place instead of replacing it.
    Tfrm_SelectFuB* chooser = SelectFuBInstance();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->VSTMain->topLevelItemCount(), 3);
    // Row 1 is the health schedule, as its caption in column 0 confirms further down. Before any
    // income is stored it needs no filling in, which gives the baseline for the change.
    EXPECT_EQ(chooser->VSTMain->topLevelItem(1)->text(3), QStringLiteral("无需填写"));
    EXPECT_EQ(chooser->VSTMain->topLevelItem(1)->text(2), QStringLiteral("0.00"));
    EXPECT_TRUE(view.btnTXFB->TextEx().isEmpty());

    StoreHealthIncome("P2", "150.5");
    // Posting only queues the refresh, and true means that the window was known. The button keeps
    // its old text until sendPostedEvents delivers the message, so the checks must come after that
    // call.
    ASSERT_TRUE(PostRefreshMain(WindowHandleOf(&view)));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.btnTXFB->TextEx(), QStringLiteral("(有附表待完善)"));
    ASSERT_EQ(chooser->VSTMain->topLevelItemCount(), 3);
    EXPECT_EQ(chooser->VSTMain->topLevelItem(1)->text(0), QStringLiteral("商业健康保险附表"));
    EXPECT_EQ(chooser->VSTMain->topLevelItem(1)->text(3), QStringLiteral("待完善"));
    // P2's 150.5 creates a summary but no policy rows, so the status changes while the count of
    // filled summaries stays at 0.
    EXPECT_EQ(chooser->VSTMain->topLevelItem(1)->text(1), QStringLiteral("0"))
        << "only filled summaries count";
}

// No view is involved: the answer depends on the current record. The second argument is 0 both
// times, so the first flag decides, 2 refusing and 1 allowing. The second call must see the
// replaced record, so an answer kept from the first would fail.
TEST_F(StepStates, ADeclaredMonthIsNeverCarriedForwardInto) {
    Declared(2, 0);
    EXPECT_FALSE(CarryForwardForCurrentMonth());
    Declared(1, 0);
    EXPECT_TRUE(CarryForwardForCurrentMonth());
}

// The error row list's value object over an income row of the labour manager: the errors joined
// with the captions of the manager's columns, hints left out, other properties as their text.
TEST_F(StepStates, ErrorValueObjectJoinsTheRowsErrors) {
    // Only SRE gets a column with a caption. BZ has none, so its error shows the fallback, the
    // bare property name in the brackets.
    auto column = rtl::MakeRef<framework::TColumnInfo>();
    column->SetPropName("SRE");
    column->SetCaption("收入额");
    Env.Manager->AddColumnInfo(rtl::Query<framework::IColumnInfo>(column));
    rtl::Ref<IUlv_YKYJ_TaxItem> row;
    ASSERT_EQ(Env.Manager->NewTaxItem(row, "0401"), 0);
    // Two errors and one hint, with SRE in both kinds: the hint must be dropped by its type, not
    // by its property. The remaining two are joined in list order without a separator.
    row->SetPropTextByName("ErrorMsg",
                           R"([{"PropName":"SRE","ErrorMsg":"不能为负","Type":"Error"},)"
                           R"({"PropName":"BZ","ErrorMsg":"过长","Type":"Error"},)"
                           R"({"PropName":"SRE","ErrorMsg":"偏高","Type":"Hint"}])");
    row->SetPropTextByName("NSRID", "P1");
    TTaxItemBaseErrorValueObject values(rtl::Query<IUlv_YKYJ_TaxItemManager>(Env.Manager));
    // The reference returned by Query ends with this statement; row keeps the object alive for the
    // raw pointer.
    auto* object = rtl::Query<framework::IBusinessObject>(row).Get();
    EXPECT_EQ(values.GetValue(object, "ERRORMSG").toString(),
              QStringLiteral("[收入额]错误：不能为负[BZ]错误：过长"));
    EXPECT_EQ(values.GetValue(object, "NSRID").toString(), QStringLiteral("P1"));
    EXPECT_FALSE(values.GetValue(nullptr, "ERRORMSG").isValid());
}

// The reduction schedule's error list: the reason by reduction way, the person's columns from
// the register; a person not in the register gives its NSRID and the summary's own values.
TEST_F(StepStates, ReductionErrorValueObjectByWayAndPerson) {
    // The expected name is read from the dictionary, and the check that it is not empty keeps the
    // ZZLX case from passing on two empty texts.
    const std::string zzlx201 =
        framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode("201");
    ASSERT_FALSE(zzlx201.empty());
    TJMSXItemBaseErrorValueObject values;
    struct Case {
        const char* Nsrid;
        int32_t Jmfs;
        const char* Prop;
        std::string Value;
    };
    // Ways 0 and 1 have their own reasons and 2 stands for a way without one. For P9 the missing
    // person takes the place of the reason, although way 0 has one.
    const Case cases[] = {
        {"P1", 0, "ERRORMSG", "未填写减税收入，无需填写减免事项附表"},
        {"P1", 1, "ERRORMSG", "未填写免税收入，无需填写减免事项附表"},
        {"P1", 2, "ERRORMSG", "未知"},
        {"P1", 0, "XM", "人员P1"},
        {"P1", 0, "ZZHM", "110101198501010011"},
        {"P1", 0, "ZZLX", zzlx201},
        {"P1", 0, "SDXM", ""},  // with a person only its columns have values
        {"P9", 0, "ERRORMSG", "无此人信息:NSRID[P9]"},
        {"P9", 1, "SDXM", "0101"},
        {"P9", 1, "NSRID", "P9"},
    };
    for (const Case& c : cases) {
        auto summary = rtl::MakeRef<TUlv_YKYJ_JMSummary>();
        summary->SetNSRID(c.Nsrid);
        summary->SetJMFS(c.Jmfs);
        // Set in all cases, so the two SDXM rows prove the rule: P1 gives an empty text although
        // the summary holds "0101", and P9 gives "0101".
        summary->SetSDXM("0101");
        const QVariant v =
            values.GetValue(rtl::Query<framework::IBusinessObject>(summary).Get(), c.Prop);
        EXPECT_EQ(v.toString().toStdString(), c.Value) << c.Nsrid << " " << c.Prop;
    }
    EXPECT_FALSE(values.GetValue(nullptr, "ERRORMSG").isValid());
}

// The calculation grids: the person's columns from the register (a record without a person
// has no name, number or kind of its own, so those stay empty); the item column names the
// sub-item when there is one, else the item.
TEST_F(StepStates, CalcValueObjectPrefersThePersonAndTheSubItem) {
    auto sdxm = framework::GetCodeDictService()->GetSDXMCodeDict();
    const std::string sub = sdxm->GetNameByCode("0701");
    ASSERT_FALSE(sub.empty());
    const std::string zzlx201 =
        framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode("201");
    TTaxCalcItemValueObject values;
    struct Case {
        const char* Nsrid;
        const char* Sdzm;
        const char* Prop;
        std::string Value;  // for "SDXM" without a sub-item: the item's name
    };
    const Case cases[] = {
        {"P1", "0701", "SDXM", sub},
        {"P1", "", "SDXM", ""},
        {"P1", "", "XM", "人员P1"},
        {"P1", "", "ZZHM", "110101198501010011"},
        {"P1", "", "ZZLX", zzlx201},
        {"P9", "0701", "SDXM", sub},
        {"P9", "", "XM", ""},
        {"P9", "", "GH", ""},
        {"P9", "", "ZZLX", ""},
        {"P9", "", "SRE", "12.50"},
    };
    for (const Case& c : cases) {
        auto r = rtl::MakeRef<TYKYJCalcItemWage>();
        r->SetNSRID(c.Nsrid);
        r->SetSDZM(c.Sdzm);
        r->SetPropTextByName("SRE", "12.50");
        std::string expected = c.Value;
        // The table cannot hold the item's name, as it depends on the item code the wage row
        // brings itself. It is looked up here, and must differ from the sub-item's name, or the
        // test could not tell which of the two was shown.
        if (std::string_view(c.Prop) == "SDXM" && !*c.Sdzm) {
            expected = sdxm->GetNameByCode(r->GetSDXM());
            ASSERT_FALSE(expected.empty());
            ASSERT_NE(expected, sub);
        }
        const QVariant v = values.GetValue(rtl::Query<framework::IBusinessObject>(r).Get(), c.Prop);
        EXPECT_EQ(v.toString().toStdString(), expected) << c.Nsrid << " " << c.Prop;
    }
    // The calculation grid shows an empty text, never no value.
    EXPECT_TRUE(values.GetValue(nullptr, "XM").isValid());
}

}  // namespace
}  // namespace withholdview
