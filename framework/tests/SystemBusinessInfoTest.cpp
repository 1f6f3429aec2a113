/*
 * Pins how TSystemBusinessInfo derives its months and income year from an injected clock, and how
 * SwitchSDYF moves the dependent services to another month or brings them back. Each test runs
 * inside a factory scope; the fakes are registered there and reached again through the framework's
 * accessors, so a test sets up and inspects the object that the switch meets. A switch goes month
 * first, then dictionaries, persons and withholding, and the failure tests stop it at one of these
 * steps. What they check is the undo: steps already taken are repeated with the old month, later
 * ones stay untouched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SystemBusinessInfoImpl.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_CommonImpl.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "testing/FakeNeighbours.h"
#include "testing/FakeServiceFactory.h"

namespace framework {
namespace {

using testsupport::TFakeTaxNsrManager;
using testsupport::TFakeYKYJCategoryManager;

// The code-dictionary service as SwitchSDYF sees it: a refresh that reports whatever the test
// sets, and no dictionaries.
class TFakeCodeDictService : public TBusinessObjectImpl<codedict::ICodeDictService> {
public:
    TFakeCodeDictService() : FErrorInfo(NewErrorInfoObject()) {}

    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    // Records the flag before anything else, so failing refreshes are counted too. FailWith is not
    // cleared by a failure: the refresh that a switch makes on its way back to the old month fails
    // as well.
    int32_t UpdateAllDict(int32_t flag) override {
        Flags.push_back(flag);
        // Calling an empty std::function throws std::bad_function_call, so tests that set no hook
        // need this check.
        if (OnUpdate) OnUpdate();
        if (FailWith.empty()) return 0;
        FErrorInfo->SetError(FailCode, FailWith);
        return -1;
    }
    bool HasNewConfig() override { return false; }

#define ULV_NO_DICT(I, Getter) \
    rtl::Ref<codedict::I> Getter() override { return {}; }
    ULV_NO_DICT(IZZLXCodeDict, GetZZLXCodeDict)
    ULV_NO_DICT(ISDXMCodeDict, GetSDXMCodeDict)
    ULV_NO_DICT(IGJDQCodeDict, GetGJDQCodeDict)
    ULV_NO_DICT(IBIZHCodeDict, GetBIZHCodeDict)
    ULV_NO_DICT(ISYGSCodeDict, GetSYGSCodeDict)
    ULV_NO_DICT(IZIWUCodeDict, GetZIWUCodeDict)
    ULV_NO_DICT(IXELICodeDict, GetXELICodeDict)
    ULV_NO_DICT(IZIYECodeDict, GetZIYECodeDict)
    ULV_NO_DICT(IDJLXCodeDict, GetDJLXCodeDict)
    ULV_NO_DICT(IXDSLCodeDict, GetXDSLCodeDict)
    ULV_NO_DICT(IZFJGCodeDict, GetZFJGCodeDict)
    ULV_NO_DICT(IZSPMCodeDict, GetZSPMCodeDict)
    ULV_NO_DICT(IZHCSCodeDict, GetZHCSCodeDict)
    ULV_NO_DICT(INSRZTCodeDict, GetNSRZTCodeDict)
    ULV_NO_DICT(INSRXBCodeDict, GetNSRXBCodeDict)
    ULV_NO_DICT(IZIFDCodeDict, GetZIFDCodeDict)
    ULV_NO_DICT(ISIFUCodeDict, GetSIFUCodeDict)
    ULV_NO_DICT(IJSGSCodeDict, GetJSGSCodeDict)
    ULV_NO_DICT(IYWCSCodeDict, GetYWCSCodeDict)
    ULV_NO_DICT(IXZQHDMCodeDict, GetXZQHDMCodeDict)
    ULV_NO_DICT(IHYCodeDict, GetHYCodeDict)
    ULV_NO_DICT(IFollowHelpCodeDict, GetFollowHelpCodeDict)
    ULV_NO_DICT(IFDFSCodeDict, GetFDFSCodeDict)
    ULV_NO_DICT(IJZNSCodeDict, GetJZNSCodeDict)
    ULV_NO_DICT(IJMXXCodeDict, GetJMXXCodeDict)
    ULV_NO_DICT(ISHGXHLJSBLCodeDict, GetSHGXHLJSBLCodeDict)
    ULV_NO_DICT(IInterLigentMatchDict, GetInterLigentMatchDict)
    ULV_NO_DICT(IZDGXHLFJXXCodeDict, GetZDGXHLFJXXCodeDict)
    ULV_NO_DICT(IFQBALXCodeDict, GetFQBALXCodeDict)
    ULV_NO_DICT(IGPLXCodeDict, GetGPLXCodeDict)
    ULV_NO_DICT(IGQSRCodeDict, GetGQSRCodeDict)
    ULV_NO_DICT(IYXLZJZECodeDict, GetYXLZJZECodeDict)
    ULV_NO_DICT(IJWRYNDSBBBLBCodeDict, GetJWRYNDSBBBLBCodeDict)
    ULV_NO_DICT(IDYBASBLBCodeDict, GetDYBASBLBCodeDict)
    ULV_NO_DICT(IDYBASJLBCodeDict, GetDYBASJLBCodeDict)
    ULV_NO_DICT(IDYBAJSCGCodeDict, GetDYBAJSCGCodeDict)
    ULV_NO_DICT(ITaxDeductCodeDict, GetTaxDeductCodeDict)
    ULV_NO_DICT(IJZDZCodeDict, GetJZDZCodeDict)
    ULV_NO_DICT(IBanksCodeDict, GetBanksCodeDict)
    ULV_NO_DICT(IDZTXFSCodeDict, GetDZTXFSCodeDict)
    ULV_NO_DICT(IEduPhaseCodeDict, GetEduPhaseCodeDict)
    ULV_NO_DICT(IRelationShipCodeDict, GetRelationShipCodeDict)
    ULV_NO_DICT(IPathogenyCodeDict, GetPathogenyCodeDict)
    ULV_NO_DICT(IXTCSCodeDict, GetXTCSCodeDict)
    ULV_NO_DICT(IJNYWZSCodeDict, GetJNYWZSCodeDict)
    ULV_NO_DICT(IJMXXYHCodeDict, GetJMXXYHCodeDict)
    ULV_NO_DICT(IFWLXCodeDict, GetFWLXCodeDict)
    ULV_NO_DICT(IFWZSLXCodeDict, GetFWZSLXCodeDict)
    ULV_NO_DICT(IDKFSCodeDict, GetDKFSCodeDict)
    ULV_NO_DICT(IJXJYLXCodeDict, GetJXJYLXCodeDict)
    ULV_NO_DICT(ICZFLXCodeDict, GetCZFLXCodeDict)
    ULV_NO_DICT(ISYLXCodeDict, GetSYLXCodeDict)
    ULV_NO_DICT(IFYLBCodeDict, GetFYLBCodeDict)
    ULV_NO_DICT(ISYLRFTFSCodeDict, GetSYLRFTFSCodeDict)
    ULV_NO_DICT(INSRSFCodeDict, GetNSRSFCodeDict)
    ULV_NO_DICT(IZFZJDKJECodeDict, GetZFZJDKJECodeDict)
    ULV_NO_DICT(IZXFJKCCodeDict, GetZXFJKCCodeDict)
    ULV_NO_DICT(IJNRYZYZGCodeDict, GetJNRYZYZGCodeDict)
    ULV_NO_DICT(IZYJSRYZYZGCodeDict, GetZYJSRYZYZGCodeDict)
#undef ULV_NO_DICT

    ULV_PROPERTIES(TFakeCodeDictService, TBusinessObjectImpl<codedict::ICodeDictService>) {}

    // The flags of every refresh, in order.
    std::vector<int32_t> Flags;
    // Runs inside each refresh, before it answers.
    std::function<void()> OnUpdate;
    // Non-empty: the refresh fails with this code and text.
    std::string FailWith;
    // Has no effect while FailWith is empty: the text alone decides whether a refresh fails.
    int32_t FailCode = 0;

private:
    // Created once with the object, so the error that UpdateAllDict sets is the one GetErrorInfo
    // hands out afterwards.
    rtl::Ref<IErrorInfo> FErrorInfo;
};

ULV_SERVICE_CLASS(TFakeCodeDictService);

// A fixed hour of 10 keeps the clock off midnight; just the date matters to the cases.
rtl::TDateTime At(int year, int month, int day) {
    return rtl::EncodeDateTime(year, month, day, 10);
}

// The date the clock shows, then the texts expected after Init. Months are year and month in six
// digits, such as 202102; SDNF is a bare year.
struct TPeriodCase {
    int Year, Month, Day;
    const char *DQYF, *KJYF, *SDNF;
};

class SystemBusinessInfoPeriodsTest : public ::testing::TestWithParam<TPeriodCase> {};

// The clock captures the case by reference, which holds because the object does not outlive the
// body. The scope is declared first so that the factory is in place before the object is built and
// goes after it. SDYF has no column of its own: right after Init it must equal KJYF.
TEST_P(SystemBusinessInfoPeriodsTest, InitDerivesThePeriodsFromTheDate) {
    const TPeriodCase& c = GetParam();
    testsupport::TFakeFactoryScope scope;
    auto info = rtl::MakeRef<TSystemBusinessInfo>([&] { return At(c.Year, c.Month, c.Day); });
    ASSERT_EQ(info->Init(), 0);
    EXPECT_EQ(info->GetDQYF(), c.DQYF);
    EXPECT_EQ(info->GetKJYF(), c.KJYF);
    EXPECT_EQ(info->GetSDYF(), c.KJYF);
    EXPECT_EQ(info->GetSDNF(), c.SDNF);
}

// The last case shows 201901 acting as a lower bound: for 1 December 2018 KJYF is 201901 and SDNF
// 2019, both later than the date itself.
INSTANTIATE_TEST_SUITE_P(
    Dates, SystemBusinessInfoPeriodsTest,
    ::testing::Values(
        // The first month of the current law: neither the December before nor the year before.
        TPeriodCase{2019, 1, 15, "201901", "201901", "2019"},
        TPeriodCase{2019, 6, 30, "201906", "201905", "2019"},
        // March: the February before, and still last year's income year.
        TPeriodCase{2021, 3, 1, "202103", "202102", "2020"},
        // July: the income year is the current one.
        TPeriodCase{2021, 7, 31, "202107", "202106", "2021"},
        // January crosses the year.
        TPeriodCase{2022, 1, 3, "202201", "202112", "2021"},
        TPeriodCase{2018, 12, 1, "201812", "201901", "2019"}),
    // Named by the date: the case's bytes hold pointers and would change the name every build.
    [](const auto& info) {
        // 15 January 2019 becomes 20190000 + 100 + 15 = 20190115. Test names must be unique within
        // the suite, so two cases may not share a date.
        return std::to_string(info.param.Year * 10000 + info.param.Month * 100 + info.param.Day);
    });

// The fakes behind the accessors of the current factory.
TFakeCodeDictService& FakeDictionaries() {
    // Borrowed from the factory, not owned. The tests count on the accessor yielding the same
    // object each time within a scope; otherwise a FailWith set here would not be met by the
    // switch. With another class registered, the cast gives null and the dereference is invalid.
    return *dynamic_cast<TFakeCodeDictService*>(GetCodeDictService()->GetObject());
}
TFakeTaxNsrManager& FakePersons() { return *TFakeTaxNsrManager::From(NsrMonthFollower()); }
TFakeYKYJCategoryManager& FakeWithholding() {
    return *TFakeYKYJCategoryManager::From(YKYJCategoryReset());
}

// Acts on the factory in force at the moment of the call, so a TFakeFactoryScope has to exist
// already.
void RegisterFakes() {
    testsupport::RegisterNeighbourFakes();
    RegisterServiceClass(codedict::ICodeDictService::IID, &TFakeCodeDictService_Class);
}

// The clock stands at 10 March 2021, which gives KJYF and SDYF 202102 and SDNF 2020. Init is
// checked with EXPECT because an ASSERT returns without a value and does not compile in a function
// that returns one.
rtl::Ref<TSystemBusinessInfo> InitialisedInMarch2021() {
    auto info = rtl::MakeRef<TSystemBusinessInfo>([] { return At(2021, 3, 10); });
    EXPECT_EQ(info->Init(), 0);
    return info;
}

// A factory with the person and withholding fakes and a fake dictionary service registered,
// and an object whose income month is 202102, with a listener that records what it hears.
class SystemBusinessInfoTest : public ::testing::Test {
protected:
    // FInfo has been through Init by now, since members are built before SetUp runs. Init
    // therefore works without the fakes, and its own announcements do not end up in FHeard.
    void SetUp() override {
        RegisterFakes();
        FInfo->AddNotify("test", [this](svclib::INamedStringList* changes) {
            // One notification may carry several changes; each becomes an entry of its own, such
            // as "SDYF:202102->202104".
            for (const TPropChange& c : ReadChanges(changes))
                FHeard.push_back(c.Name + ":" + c.OldValue + "->" + c.NewValue);
        });
    }

    // Must stay the first member: the initialiser of FInfo already runs inside this factory, and
    // members are destroyed in reverse order.
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<TSystemBusinessInfo> FInfo = InitialisedInMarch2021();
    std::vector<std::string> FHeard;
};

// The fixture's object is past its Init, so a second one is built and gets its listener first. The
// comparison also fixes the order of the three announcements.
TEST_F(SystemBusinessInfoTest, InitStoresTheFirstIncomeMonthWithoutAnnouncingIt) {
    auto info = rtl::MakeRef<TSystemBusinessInfo>([] { return At(2021, 3, 10); });
    std::vector<std::string> heard;
    info->AddNotify("test", [&](svclib::INamedStringList* changes) {
        for (const TPropChange& c : ReadChanges(changes)) heard.push_back(c.Name);
    });
    ASSERT_EQ(info->Init(), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"DQYF", "KJYF", "SDNF"}));
    EXPECT_EQ(info->GetSDYF(), "202102");
}

// Init lets no exception out: it returns -1 and keeps the text, prefixed with class and method,
// under code 1000001.
TEST_F(SystemBusinessInfoTest, AFailingClockFailsInit) {
    auto info = rtl::MakeRef<TSystemBusinessInfo>(
        []() -> rtl::TDateTime { throw rtl::Exception("时钟不可用"); });
    EXPECT_EQ(info->Init(), -1);
    EXPECT_EQ(info->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(info->GetErrorInfo()->GetErrorMsg(), "[TSystemBusinessInfo.Init]时钟不可用");
}

// A setter announces even when the value stays the same, hence the entry SDNF:2020->2020. The
// write to SDYF comes after the comparison, so its own announcement is not part of the expected
// list.
TEST_F(SystemBusinessInfoTest, SettersAnnounceAndStore) {
    FInfo->SetKJYF("202101");
    FInfo->SetSDNF("2020");
    EXPECT_EQ(FInfo->GetKJYF(), "202101");
    EXPECT_EQ(FHeard, (std::vector<std::string>{"KJYF:202102->202101", "SDNF:2020->2020"}));
    // The properties are published under their names.
    FInfo->SetPropTextByName("SDYF", "202012");
    EXPECT_EQ(FInfo->GetSDYF(), "202012");
}

// The successful path in full: one announcement, one dictionary refresh with flag 0, the new month
// handed to the persons once and one withholding reset.
TEST_F(SystemBusinessInfoTest, SwitchMakesEveryServiceFollowTheNewMonth) {
    EXPECT_TRUE(FInfo->SwitchSDYF("202104", nullptr));
    EXPECT_EQ(FInfo->GetSDYF(), "202104");
    EXPECT_EQ(FHeard, (std::vector<std::string>{"SDYF:202102->202104"}));
    EXPECT_EQ(FakeDictionaries().Flags, (std::vector<int32_t>{0}));
    EXPECT_EQ(FakePersons().Months, (std::vector<std::string>{"202104"}));
    EXPECT_EQ(FakeWithholding().ReSetCalls, 1);
}

// Choosing the month already set is no shortcut: the dictionaries are still refreshed and the
// withholding categories still reset.
TEST_F(SystemBusinessInfoTest, SwitchToTheCurrentMonthLeavesThePersonsAlone) {
    EXPECT_TRUE(FInfo->SwitchSDYF("202102", nullptr));
    EXPECT_EQ(FakeDictionaries().Flags.size(), 1u);
    EXPECT_TRUE(FakePersons().Months.empty());
    EXPECT_EQ(FakeWithholding().ReSetCalls, 1);
    EXPECT_EQ(FInfo->GetSDYF(), "202102");
}

// The second refresh fails like the first because FailWith stays set, so putting the month back
// must not depend on that refresh succeeding.
TEST_F(SystemBusinessInfoTest, AFailingDictionaryRefreshPutsEverythingBack) {
    FakeDictionaries().FailWith = "加载所得项目失败";
    FakeDictionaries().FailCode = 1000002;
    std::vector<std::string> monthsSeen;
    // Reads the month from inside the refresh. This shows that SDYF is stored before the
    // dictionaries are reloaded, both on the way forward and on the way back.
    FakeDictionaries().OnUpdate = [&] { monthsSeen.push_back(FInfo->GetSDYF()); };

    EXPECT_FALSE(FInfo->SwitchSDYF("202104", nullptr));
    EXPECT_EQ(FInfo->GetSDYF(), "202102");
    EXPECT_EQ(FInfo->GetErrorInfo()->GetErrorCode(), 1000002);
    EXPECT_EQ(FInfo->GetErrorInfo()->GetErrorMsg(), "加载所得项目失败");
    // Listeners heard the new month and then the old one; the dictionaries were refreshed again
    // for the old month, and nothing else was asked.
    EXPECT_EQ(FHeard, (std::vector<std::string>{"SDYF:202102->202104", "SDYF:202104->202102"}));
    EXPECT_EQ(monthsSeen, (std::vector<std::string>{"202104", "202102"}));
    EXPECT_TRUE(FakePersons().Months.empty());
    EXPECT_EQ(FakeWithholding().ReSetCalls, 0);
}

// One step further than a dictionary failure: the persons have been asked for 202104, so they too
// are asked for 202102 again. The reset comes last and is not reached.
TEST_F(SystemBusinessInfoTest, AFailingPersonManagerPutsEverythingBack) {
    FakePersons().FailWith = "人员列表切换失败";
    std::vector<std::string> monthsSeen;
    FakeDictionaries().OnUpdate = [&] { monthsSeen.push_back(FInfo->GetSDYF()); };

    EXPECT_FALSE(FInfo->SwitchSDYF("202104", nullptr));
    EXPECT_EQ(FInfo->GetSDYF(), "202102");
    EXPECT_EQ(FInfo->GetErrorInfo()->GetErrorCode(), 1000001);
    // The manager's text arrives without the [TSystemBusinessInfo.SwitchSDYF] prefix, which marks
    // errors that came as exceptions.
    EXPECT_EQ(FInfo->GetErrorInfo()->GetErrorMsg(), "人员列表切换失败");
    EXPECT_EQ(FakePersons().Months, (std::vector<std::string>{"202104", "202102"}));
    EXPECT_EQ(monthsSeen, (std::vector<std::string>{"202104", "202102"}));
    EXPECT_EQ(FakeWithholding().ReSetCalls, 0);
}

struct TMissingCase {
    const char* Name;
    rtl::Guid Service;
    const char* Message;
    // The services that had followed the new month and are asked again for the old one.
    std::vector<std::string> PersonMonths;
    // Counts both directions: 2 is one refresh for 202104 and one for 202102. The 0 of the
    // dictionaries case is not compared, as no fake is there to ask.
    size_t Refreshes;
};

// Each case in a factory of its own without one of the services.
TEST(SystemBusinessInfoSwitchTest, AMissingServiceEndsTheSwitchAsAnException) {
    // In the order of the switch's steps. The later the missing service comes, the more has to be
    // undone: nothing, then the dictionaries, then the dictionaries and the persons.
    const TMissingCase cases[] = {
        {"dictionaries", codedict::ICodeDictService::IID, "创建编码字典访问接口失败！", {}, 0},
        {"persons", INsrMonthFollower::IID, "创建纳税人管理接口失败！", {}, 2},
        {"withholding",
         IYKYJCategoryReset::IID,
         "创建所得项目管理接口失败！",
         {"202104", "202102"},
         2},
    };
    for (const TMissingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TFakeFactoryScope scope;
        RegisterFakes();
        // Everything is registered first and one service taken out, so a case differs from a
        // working factory in that service alone.
        UnRegisterServiceClass(c.Service);
        auto info = InitialisedInMarch2021();

        EXPECT_FALSE(info->SwitchSDYF("202104", nullptr));
        EXPECT_EQ(info->GetSDYF(), "202102");
        EXPECT_EQ(info->GetErrorInfo()->GetErrorCode(), 1000001);
        EXPECT_EQ(info->GetErrorInfo()->GetErrorMsg(),
                  std::string("[TSystemBusinessInfo.SwitchSDYF]") + c.Message);
        // The Fake helpers dereference what the accessor yields, so the service that was taken out
        // must not be looked up here.
        if (!(c.Service == INsrMonthFollower::IID)) {
            EXPECT_EQ(FakePersons().Months, c.PersonMonths);
        }
        if (!(c.Service == codedict::ICodeDictService::IID)) {
            EXPECT_EQ(FakeDictionaries().Flags.size(), c.Refreshes);
        }
    }
}

TEST_F(SystemBusinessInfoTest, TheOtherSubApplicationsManagersAreOptional) {
    // Neither outside category manager is registered: the switch still completes.
    EXPECT_TRUE(FInfo->SwitchSDYF("202104", nullptr));
    // Their absence is no error: it is said once in the process's trace, never at each switch.
    EXPECT_TRUE(FInfo->SwitchSDYF("202105", nullptr));
    int said = 0;
    for (const auto& line : FScope.Debugger().Lines()) {
        if (line.Text.find("[CategoryManager]") == std::string::npos) continue;
        ++said;
        EXPECT_EQ(line.Kind, testsupport::TDebugLine::Line) << line.Text;
    }
    // At most one rather than exactly one: an earlier test in the same process may already have
    // used up the single line, and this scope's debugger then holds none.
    EXPECT_LE(said, 1);
}

}  // namespace
}  // namespace framework
