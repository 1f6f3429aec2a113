/*
 * Checks how an item manager starts up and what it keeps around its rows: the query condition,
 * page size, summary figures, template names, refusals and the texts of columns. googletest builds
 * a new fixture object for each test, so a test begins with its own Env and a manager on which
 * Init has not run. A test steers the manager through the objects in Env or the application's
 * configuration, then reads the outcome back through getters and the last error. The column tests
 * prepare more in SetUp: they initialise the manager, make a row and register columns by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MgrTestEnv.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_ColumnInfoImpl.h"
#include "rtl/Exceptions.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxQueryCondition.h"

namespace withholdcore {
namespace {

using testenv::TMgrEnv;
using testenv::TTestItemManager;

class MgrLifecycleTest : public ::testing::Test {
protected:
    // The configuration written through this object is read by Init, so a test has to write its
    // values before it calls Init.
    rtl::Ref<framework::ISubAppInfo> App() { return framework::GetGlobalVars()->GetDUDIAppInfo(); }

    TMgrEnv Env;
};

TEST_F(MgrLifecycleTest, QueryConditionDefaultsAndResets) {
    auto condition = Env.Manager->NewQueryCondition();
    ASSERT_TRUE(condition);
    // Both ends of the month range start at the declared income month, so an untouched condition
    // covers exactly one month.
    EXPECT_EQ(condition->GetSDYF_Q(), "201903");
    EXPECT_EQ(condition->GetSDYF_Z(), "201903");
    EXPECT_EQ(condition->GetQSRQ(), rtl::MinDateTime);
    EXPECT_EQ(condition->GetZZRQ(), rtl::MinDateTime);
    // -1 stands for an unset amount, as MinDateTime does for an unset date. A reset has to bring
    // back these values and not zero.
    EXPECT_EQ(condition->GetSRE_Q(), rtl::Currency::FromInt(-1));
    EXPECT_EQ(condition->GetSRE_Z(), rtl::Currency::FromInt(-1));
    EXPECT_EQ(condition->GetNSRID(), "");
    EXPECT_EQ(condition->GetSDXM(), "");
    EXPECT_EQ(condition->GetNSRZT(), -1);
    EXPECT_EQ(condition->GetOption1(), 255);
    EXPECT_EQ(condition->GetAGE_Z(), 300);

    // The values differ from the defaults, and the months also from 201903 and 201904, so a field
    // that a reset forgets shows up. Each reset wipes them, hence the repeated calls.
    auto fill = [&] {
        condition->SetSDXM("0401");
        condition->SetNSRID("P1");
        condition->SetSDYF_Q("201801");
        condition->SetSDYF_Z("201802");
        condition->SetSRE_Q(rtl::Currency::FromInt(5));
        condition->SetSRE_Z(rtl::Currency::FromInt(9));
        condition->SetQSRQ(rtl::EncodeDate(2019, 1, 1));
        condition->SetXM("张");
        condition->SetNSRZT(1);
    };
    fill();
    // The month is read anew: a switched month is the new default.
    Env.Declare->SDYF = "201904";
    // With false the income item survives while the other fields checked here return to their
    // defaults: SDXM stays "0401" but NSRID becomes empty.
    condition->ResetConditions(false);
    EXPECT_EQ(condition->GetSDXM(), "0401");
    EXPECT_EQ(condition->GetNSRID(), "");
    EXPECT_EQ(condition->GetSDYF_Q(), "201904");
    EXPECT_EQ(condition->GetSDYF_Z(), "201904");
    EXPECT_EQ(condition->GetSRE_Q(), rtl::Currency::FromInt(-1));
    EXPECT_EQ(condition->GetQSRQ(), rtl::MinDateTime);
    EXPECT_EQ(condition->GetXM(), "");
    EXPECT_EQ(condition->GetNSRZT(), -1);

    fill();
    // With true the income item is cleared as well.
    condition->ResetConditions(true);
    EXPECT_EQ(condition->GetSDXM(), "");
    fill();
    // InitDefaults behaves like a reset with true in this respect: it does not spare the item.
    condition->InitDefaults();
    EXPECT_EQ(condition->GetSDXM(), "");
    EXPECT_EQ(condition->GetNSRID(), "");

    // The properties are published for generic code.
    condition->SetPropTextByName("SDYF_Q", "201812");
    // Setting by property name must reach the same field that the typed getter reads.
    EXPECT_EQ(condition->GetSDYF_Q(), "201812");
    // The general interface is asked of the same object. NSRZT is -1 again because InitDefaults
    // ran after the last fill had set it to 1.
    EXPECT_EQ(rtl::Query<framework::IQueryCondition>(condition)->GetNSRZT(), -1);
}

TEST_F(MgrLifecycleTest, NewQueryConditionFollowsTheIncomeMonth) {
    // The manager already exists when the month changes, so the new default proves that the month
    // is read at the call and not remembered from construction.
    Env.Declare->SDYF = "201907";
    EXPECT_EQ(Env.Manager->NewQueryCondition()->GetSDYF_Q(), "201907");
    EXPECT_EQ(Env.Manager->NewQueryCondition()->GetSDYF_Z(), "201907");
}

TEST_F(MgrLifecycleTest, ConstructionMakesTheParts) {
    auto& m = *Env.Manager;
    // The parts below must be usable before Init: only the flag tells that it has not run. The
    // column list exists but is still empty.
    EXPECT_FALSE(m.IsInited());
    EXPECT_TRUE(m.GetColumnInfos());
    EXPECT_EQ(m.GetColumnInfos()->GetCount(), 0);
    EXPECT_TRUE(m.GetPageInfo());
    EXPECT_TRUE(m.GetQueryCondition());
    EXPECT_EQ(m.GetQueryCondition()->GetSDYF_Q(), "201903");
    EXPECT_TRUE(m.GetLastError());
    EXPECT_TRUE(m.GetNsrItems());
    EXPECT_EQ(m.GetSDXM(), "0400");
    m.SetSDXM("0401");
    EXPECT_EQ(m.GetSDXM(), "0401");
    // The interfaces of the manager reach the one object.
    auto base = rtl::Query<IUlv_YKYJ_TaxItemManager>(Env.Manager);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetSDXM(), "0401");
    // Comparing addresses shows that going through the base interface and back ends at the same
    // object, not at a copy.
    EXPECT_EQ(rtl::Query<IUlv_YKYJ_TaxItemManagerLWBC>(base).Get(), Env.Manager.Get());
    // Asking for an interface that the object does not have gives an empty reference, so callers
    // can test for the kind of manager this way.
    EXPECT_FALSE(rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(base));
}

TEST_F(MgrLifecycleTest, ValueObjectsCarryTheTable) {
    auto items = Env.Manager->NewTaxItems();
    ASSERT_TRUE(items);
    EXPECT_EQ(items->GetCount(), 0);
    EXPECT_EQ(items->GetTableName(), TTestItemManager::Table);
    // The first list is still held by items, so the second cannot be given its address. Different
    // pointers therefore mean that each call made its own list.
    EXPECT_NE(Env.Manager->NewTaxItems().Get(), items.Get());

    auto info = Env.Manager->NewExportInfo();
    ASSERT_TRUE(info);
    // The export info hands out its items under another type. The query shows that a real, empty
    // row list is already in place behind it.
    auto exported = rtl::Query<IUlv_YKYJ_TaxItems>(info->GetItems());
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->GetCount(), 0);
}

TEST_F(MgrLifecycleTest, InitPreparesThePaging) {
    ASSERT_EQ(Env.Manager->Init(), 0) << Env.Manager->GetLastError()->GetErrorMsg();
    EXPECT_TRUE(Env.Manager->IsInited());
    // 1000 is the page size when neither the system nor the user has configured one.
    EXPECT_EQ(Env.Manager->GetPageInfo()->GetPageSize(), 1000);
    auto all = Env.Manager->GetAllTaxItems();
    auto page = Env.Manager->GetPageTaxItems();
    ASSERT_TRUE(all);
    ASSERT_TRUE(page);
    EXPECT_EQ(all->GetTableName(), TTestItemManager::Table);
    EXPECT_EQ(page->GetTableName(), TTestItemManager::Table);
    // Init again keeps the row list.
    ASSERT_EQ(Env.Manager->Init(), 0);
    // The same list object has to survive, because code that took a reference before the second
    // Init would otherwise go on working with a list the manager has dropped.
    EXPECT_EQ(Env.Manager->GetAllTaxItems().Get(), all.Get());
}

// A null pointer leaves the value unwritten, which differs from writing "0" or a text that is no
// number.
struct TPageSizeCase {
    const char* System;  // nullptr: not configured
    const char* User;
    int32_t Expected;  // -1: Init fails
};

class MgrPageSizeTest : public MgrLifecycleTest,
                        public ::testing::WithParamInterface<TPageSizeCase> {};

TEST_P(MgrPageSizeTest, SystemValueUnlessTheUserHasANumberOtherThanZero) {
    const TPageSizeCase& c = GetParam();
    // Both values are written before Init runs, since Init is what turns them into the page size.
    if (c.System) App()->WriteSysConfigDat("SysConfig", "PageSize", c.System);
    if (c.User) App()->WriteUserConfig("SysConfig", "PageSize", c.User);
    // A failing Init returns -1, leaves the manager uninitialised and turns the exception into the
    // last error, so nothing is thrown at the caller.
    if (c.Expected < 0) {
        EXPECT_EQ(Env.Manager->Init(), -1);
        EXPECT_FALSE(Env.Manager->IsInited());
        EXPECT_EQ(Env.Manager->GetLastError()->GetErrorCode(), framework::ErrorCodeException);
        // Only the method prefix is looked for. The rest of the message is left open.
        EXPECT_NE(
            Env.Manager->GetLastError()->GetErrorMsg().find("[TUlv_YKYJ_TaxItemManager.Init]"),
            std::string::npos);
        return;
    }
    ASSERT_EQ(Env.Manager->Init(), 0) << Env.Manager->GetLastError()->GetErrorMsg();
    EXPECT_EQ(Env.Manager->GetPageInfo()->GetPageSize(), c.Expected);
}

// The user's value wins when it is a number other than zero: "200" with "50" gives 50, but "200"
// with "0" or "abc" stays at 200. A system value of "abc" has no such fallback and makes Init
// fail. Results are kept in range: 50000 and 20000 become 10000, and -5 becomes the default of
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Configs, MgrPageSizeTest,
    ::testing::Values(TPageSizeCase{nullptr, nullptr, 1000}, TPageSizeCase{"200", nullptr, 200},
                      TPageSizeCase{"200", "0", 200}, TPageSizeCase{nullptr, "50", 50},
                      TPageSizeCase{"200", "50", 50}, TPageSizeCase{"200", "abc", 200},
                      TPageSizeCase{"abc", nullptr, -1}, TPageSizeCase{nullptr, "50000", 10000},
                      TPageSizeCase{"20000", nullptr, 10000}, TPageSizeCase{"-5", nullptr, 1000}));

TEST_F(MgrLifecycleTest, SummaryIsAskedOnceUntilASave) {
    Env.Summary->SBRS = 3;
    Env.Summary->SBRC = 5;
    Env.Summary->SRE = rtl::Currency::FromInt(1200);
    Env.Summary->MSSD = rtl::Currency::FromInt(100);
    Env.Summary->KCJJCHJ = rtl::Currency::FromInt(40);
    auto& m = *Env.Manager;
    // The first getter fetches the whole summary row. The repeated call and the other getters are
    // answered from it.
    EXPECT_EQ(m.GetSummarySBRS(), 3);
    EXPECT_EQ(m.GetSummarySBRS(), 3);
    EXPECT_EQ(m.GetSummarySBRC(), 5);
    EXPECT_EQ(m.GetSummarySRE(), rtl::Currency::FromInt(1200));
    EXPECT_EQ(m.GetSummaryMSSD(), rtl::Currency::FromInt(100));
    EXPECT_EQ(m.GetSummaryKCJJCHJ(), rtl::Currency::FromInt(40));
    // Six getter calls left one request, recorded as income month, slash, item code.
    EXPECT_EQ(Env.Summary->Requests, std::vector<std::string>{"201903/0400"});

    // A successful save marks the row stale (the save itself reads the row to rewrite it).
    Env.Summary->SBRS = 4;
    ASSERT_EQ(m.SaveObjects(nullptr, "SAVETYPE=DELFFYF;", nullptr), 0)
        << m.GetLastError()->GetErrorMsg();
    // The save makes requests of its own, so the count is taken after it. The two getters that
    // follow may then add exactly one.
    const size_t afterSave = Env.Summary->Requests.size();
    EXPECT_EQ(m.GetSummarySBRS(), 4);
    EXPECT_EQ(m.GetSummarySBRC(), 5);
    EXPECT_EQ(Env.Summary->Requests.size(), afterSave + 1);
    // So does Init.
    ASSERT_EQ(m.Init(), 0);
    // The month changes after Init, yet the next request carries 201904: Init only marks the row
    // stale, and the month is read when a getter asks again.
    Env.Declare->SDYF = "201904";
    EXPECT_EQ(m.GetSummarySBRS(), 4);
    EXPECT_EQ(Env.Summary->Requests.back(), "201904/0400");
}

TEST_F(MgrLifecycleTest, TemplateFileNameIsInTheHelpFolder) {
    const std::string name = Env.Manager->GetTempletFileName();
    EXPECT_EQ(name, App()->GetHelpPath() + "zy/综合所得预扣预缴-劳务报酬所得.xls");
    // The wage manager's carries its item name.
    rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> wage = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    const std::string item = wage->GetSDXMName();
    // An empty name would still satisfy the comparison below, because both sides would lack it, so
    // it is ruled out first.
    ASSERT_FALSE(item.empty());
    EXPECT_EQ(wage->GetTempletFileName(),
              App()->GetHelpPath() + "zy/综合所得预扣预缴-" + item + ".xls");
}

TEST_F(MgrLifecycleTest, WorkbookOperationsRefuseWhatTheyCannotUse) {
    auto& m = *Env.Manager;
    rtl::Ref<framework::IExportInfo> info = m.NewExportInfo();
    info->SetFileType(1);
    // The call is stored and not run at once, so the loop can clear the last error right before
    // it. Result is what the call returns, Code and Text what it leaves in the last error.
    struct Case {
        std::function<int32_t()> Call;
        int32_t Result, Code;
        const char* Text;
    };
    const std::vector<Case> cases = {
        {[&] { return m.ExportObjects(info.Get(), nullptr); }, -1, 1, "没有可处理的数据！"},
        {[&] { return m.ExportErrorObjects(info.Get(), nullptr); }, -1, 1, "没有可处理的数据！"},
        {[&] { return m.ModifyEntireColumn(nullptr, "＋", "收入额", "1", nullptr); }, 6, 1,
         "没有可处理的数据！"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The cases expect the same code and text, so without this clearing one case could pass on
        // the error left by the one before. The return values do differ: ModifyEntireColumn
        // reports 6 where the exports report -1.
        m.GetLastError()->Clear();
        EXPECT_EQ(cases[i].Call(), cases[i].Result) << i;
        EXPECT_EQ(m.GetLastError()->GetErrorCode(), cases[i].Code) << i;
        EXPECT_EQ(m.GetLastError()->GetErrorMsg(), cases[i].Text) << i;
    }
    // The import needs the caller's two lists.
    EXPECT_EQ(m.ImportExcelObjects("a.xls", nullptr, nullptr, {}, false, nullptr), -1);
    // The loop left code 1 behind, so 1000001 can only come from this call.
    EXPECT_EQ(m.GetLastError()->GetErrorCode(), 1000001);
}

// The column texts: a row, and columns added by hand (no column files exist yet).
class MgrColumnTextTest : public MgrLifecycleTest {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so the tests below can use
        // Row without checking it.
        ASSERT_EQ(Env.Manager->Init(), 0);
        ASSERT_EQ(Env.Manager->NewTaxItem(Row, "0400"), 0);
        // The order of these calls fixes the column indexes that the tests use: 0 is the month and
        // 2 the income. The last argument is the column type, which decides the conversion: 0
        // text, 1 whole number, 3 amount, 6 date, 10 percentage, 11 yes or no.
        Add("所得月份", "SDYF", 0);
        Add("证照类型", "ZZLX", 0);
        Add("收入额", "SRE", 3);
        Add("比例", "MSSD", 10);
        // The NOSUCH properties do not exist on the row. They show what each column type displays
        // when there is no value to read.
        Add("缺少", "NOSUCH", 3);
        Add("缺少比例", "NOSUCH2", 10);
        Add("缺少整数", "NOSUCH3", 1);
        Add("缺少日期", "NOSUCH4", 6);
        Add("更新标志", "GXBZ", 1);
        Add("备注是否", "BZ", 11);
        Add("起始日期", "QSRQ", 6);
        Add("证照号码", "ZZHM", 0);
    }
    void Add(const char* caption, const char* prop, int32_t type) {
        auto column = rtl::MakeRef<framework::TColumnInfo>();
        column->SetCaption(caption);
        column->SetPropName(prop);
        column->SetColumnType(type);
        Env.Manager->AddColumnInfo(rtl::Ref<framework::IColumnInfo>(column.Get()));
    }

    rtl::Ref<IUlv_YKYJ_TaxItem> Row;
};

TEST_F(MgrColumnTextTest, ReadsTheDisplayTextOfAColumn) {
    auto& m = *Env.Manager;
    Row->SetZZLX("201");
    Row->SetSRE(rtl::Currency::FromInt(12));
    // Caption, property name and index are three ways to the same column and must give the same
    // text. The stored "201903" is shown as year and month with their characters.
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "所得月份"), "2019年03月");
    EXPECT_EQ(m.GetTextByPropName(Row.Get(), "SDYF"), "2019年03月");
    EXPECT_EQ(m.GetTextByColumn(Row.Get(), 0), "2019年03月");
    // The row stores the code "201", and the display text is the name belonging to it.
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "证照类型"), "居民身份证");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "收入额"), "12.00");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "更新标志"), "1");
    Row->SetBZ("true");
    // A yes or no column shows one of two words whatever form the stored text has: "true" is
    // displayed as 是.
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "备注是否"), "是");
    Row->SetBZ("否");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "备注是否"), "否");
    // The aggregate person's placeholder number is not shown.
    Row->SetZZHM("HZSB0000000000");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "证照号码"), "");
    Row->SetZZHM("110105198501050011");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "证照号码"), "110105198501050011");
    // Columns the row does not publish.
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "缺少"), "0.00");
    // With no value in front of it, a percentage column still appends its sign, while an amount
    // column falls back to "0.00" and a date to an empty text.
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "缺少比例"), "%");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "缺少整数"), "0");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "缺少日期"), "");
    // Nothing to read.
    EXPECT_EQ(m.GetTextByColumnCaption(nullptr, "收入额"), "");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), ""), "");
    EXPECT_EQ(m.GetTextByColumnCaption(Row.Get(), "无此列"), "");
    EXPECT_EQ(m.GetTextByColumn(Row.Get(), -1), "");
    // The count is the first index past the end, so this catches a bound check that is off by one.
    EXPECT_EQ(m.GetTextByColumn(Row.Get(), m.GetColumnInfos()->GetCount()), "");
}

TEST_F(MgrColumnTextTest, StoresConvertedTexts) {
    auto& m = *Env.Manager;
    // Storing reverses the display conversion: the written-out month becomes "201904". A month
    // already in stored form, as in the next call, is taken as it is.
    m.SetTextByColumnCaption(Row.Get(), "所得月份", "2019年04月");
    EXPECT_EQ(Row->GetSDYF(), "201904");
    m.SetTextByPropName(Row.Get(), "SDYF", "201905");
    EXPECT_EQ(Row->GetSDYF(), "201905");
    m.SetTextByColumnCaption(Row.Get(), "证照类型", "居民身份证");
    EXPECT_EQ(Row->GetZZLX(), "201");
    m.SetTextByColumnCaption(Row.Get(), "比例", "12.5%");
    // A raw amount counts ten-thousandths, so 12.5 is 125000. The percent sign is dropped without
    // dividing by 100.
    EXPECT_EQ(Row->GetMSSD(), rtl::Currency::FromRaw(125000));
    for (const char* yes : {"是", "Y", "1", "正确"}) {
        m.SetTextByColumnCaption(Row.Get(), "备注是否", yes);
        EXPECT_EQ(Row->GetBZ(), "1") << yes;
    }
    // The whole text must match and case counts, so "y" and "是|" are not yes. An unknown or empty
    // text is stored as "0" and raises no error.
    for (const char* no : {"否", "y", "", "是|"}) {
        m.SetTextByColumnCaption(Row.Get(), "备注是否", no);
        EXPECT_EQ(Row->GetBZ(), "0") << no;
    }
    m.SetTextByColumnCaption(Row.Get(), "起始日期", "20190305");
    EXPECT_EQ(Row->GetQSRQ(), rtl::EncodeDate(2019, 3, 5));
    m.SetTextByColumnCaption(Row.Get(), "起始日期", "2019-03-06");
    EXPECT_EQ(Row->GetQSRQ(), rtl::EncodeDate(2019, 3, 6));
    // Index 2 is the third column added in SetUp, the income.
    m.SetTextByColumnIndex(Row.Get(), 2, "88");
    EXPECT_EQ(Row->GetSRE(), rtl::Currency::FromInt(88));
    // Nothing happens for what cannot be found.
    m.SetTextByColumnCaption(Row.Get(), "无此列", "1");
    m.SetTextByColumnCaption(Row.Get(), "缺少", "1");
    m.SetTextByColumnIndex(Row.Get(), 99, "1");
    m.SetTextByColumnCaption(nullptr, "收入额", "1");
    // The income still holds the 88 stored by index, so none of the four calls above wrote to it
    // by mistake.
    EXPECT_EQ(Row->GetSRE(), rtl::Currency::FromInt(88));
}

TEST_F(MgrColumnTextTest, RefusesTextsThatDoNotConvert) {
    auto& m = *Env.Manager;
    auto refusal = [&](const char* caption, const char* text) -> std::string {
        try {
            m.SetTextByColumnCaption(Row.Get(), caption, text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<none>";
    };
    // The month needs two digits: "2019年4月" is refused although "2019年04月" converts. The message
    // quotes the text as it was entered.
    EXPECT_EQ(refusal("所得月份", "2019年4月"), "[2019年4月]不是正确的月份数据格式。");
    EXPECT_EQ(refusal("所得月份", "19-04"), "[19-04]不是正确的月份数据格式。");
    EXPECT_NE(refusal("收入额", "abc"), "<none>");
    // The month is still that of the new row, so a refused text leaves the old value in place.
    EXPECT_EQ(Row->GetSDYF(), "201903");
}

}  // namespace
}  // namespace withholdcore
