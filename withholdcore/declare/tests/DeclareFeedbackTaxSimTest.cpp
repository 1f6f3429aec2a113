// The feedback, the invalidation and a whole month against the local tax server: persons and
// their wage rows, the month calculated, declared with the real report files and envelope,
// and the answers the server gives from what it accepted fetched by the global network manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "taxsim/DeclareFeedback.h"
#include "taxsim/Declarations.h"
#include "taxsim/FileProtocol.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/tests/FormulaFile.h"
#include "withholdcore/calc/tests/TaxSimLink.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::TItemMgrEnv;
using testenv::TTaxSimLink;

class DeclareFeedbackTaxSimTest : public ::testing::Test {
protected:
    DeclareFeedbackTaxSimTest() {
        auto& env = items.Env;
        // The shipped actions, each answered at once and sent plain unless the declaration
        // asks for the file cipher.
        const fs::path client = env.Platform().SubApps.front().RootPath;
        std::string actions = framework::LoadStringFromFile((client / "Action.ini").string());
        actions = rtl::ReplaceAll(rtl::ReplaceAll(actions, "YBFKSJ=5", "YBFKSJ=0"), "IsCrypt=1",
                                  "IsCrypt=0");
        framework::SaveStringToFile(actions, (client / "Action.ini").string());
        declarations.Attach(sim.Server);
        feedback.Attach(sim.Server);

        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        agent->SetKJYWRMC("测试公司");
        fs::create_directories(framework::GlobalVarsSubAppInfo()->GetTempPath());
        items.Category->JMXX = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
        items.Category->SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        items.Category->SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
        testenv::WriteShippedFormulaFile(client);
        env.Factory().RegisterService(IYKYJPreviousTaxManager::IID,
                                      rtl::Query<rtl::IInterface>(previous));
    }

    // The month's wage rows saved through the wage manager and the month calculated.
    void WagesCalculated() {
        auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        auto rows = manager->NewTaxItems();
        for (const auto& [nsrid, sre] : {std::pair{"P1", "30000"}, std::pair{"P3", "12000.50"}}) {
            auto row = TItemMgrEnv::NewRow(*manager, "0101", nsrid);
            ASSERT_TRUE(row);
            testenv::Fill(*row, {{"SRE", sre}, {"BQZXKC.JBYLAOBXF", "800"}});
            row->Calc("");
            rows->AddTaxItem(row);
        }
        ASSERT_EQ(manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << manager->GetLastError()->GetErrorMsg();
        rtl::Ref<IYKYJPreviousTaxItems> previousRows;
        ASSERT_EQ(previous->Download("", previousRows, nullptr), 0)
            << previous->GetErrorInfo()->GetErrorMsg();
        ASSERT_EQ(calc->CalcTax(nullptr), 0) << calc->GetErrorInfo()->GetErrorMsg();
    }
    rtl::Ref<IYKYJDeclareInfo> Current() {
        rtl::Ref<IUlv_DeclareInfo> info;
        manager->GetCurDeclareInfo(info);
        return rtl::Query<IYKYJDeclareInfo>(info.Get());
    }
    // The report of the last feedback.
    std::string Report() {
        auto error = manager->GetLastError();
        if (error->GetErrorCode() != 2) return "<no report: " + error->GetErrorMsg() + ">";
        return rtl::FromGbk(framework::LoadStringFromFile(error->GetErrorMsg()));
    }
    std::string Error() { return manager->GetLastError()->GetErrorMsg(); }

    TItemMgrEnv items;
    TTaxSimLink sim{items.Env};
    taxsim::TFileProtocol files{{"", "", framework::GetGlobalVars()->GetConfigFileKey()}};
    taxsim::TDeclarations declarations{files, sim.Previous};
    taxsim::TDeclareFeedback feedback{files, declarations};
    rtl::Ref<TYKYJPreviousTaxManager> previous = rtl::MakeRef<TYKYJPreviousTaxManager>();
    rtl::Ref<TYKYJTaxCalcManager> calc = rtl::MakeRef<TYKYJTaxCalcManager>();
    rtl::Ref<TYKYJDeclareManager> manager = rtl::MakeRef<TYKYJDeclareManager>(
        [] { return rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123); });
};

// One month from the persons' wages to the tax server's answers, then on through what the
// server may answer next: an invalidation refused and then taken, the month declared again and
// refused, and declared once more and paid. One test: each step starts where the last ended.
TEST_F(DeclareFeedbackTaxSimTest, AMonthCalculatedDeclaredAndAnsweredMovesByTheServersAnswers) {
    WagesCalculated();
    auto info = Current();
    ASSERT_TRUE(info) << Error();
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(declarations.LastError(), "");
    const std::string declared = info->GetWYSBH();
    ASSERT_TRUE(declarations.FindByWysbh(declared).has_value());
    EXPECT_EQ(info->GetDeclareStateText(), "申报处理中");

    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("申报反馈信息：申报成功"), std::string::npos) << Report();
    rtl::Ref<IYKYJDeclareInfo> stored;
    manager->LoadData("201903", stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetDeclareStateText(), "申报成功,未扣款");
    EXPECT_EQ(stored->GetMD5BM(), taxsim::TDeclareFeedback::Digest);
    EXPECT_GT(stored->GetSRE(), rtl::Currency{});
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Confirmed);

    // The server refuses the first invalidation and takes the second.
    feedback.RefuseInvalidations("已扣款，不能作废");
    ASSERT_EQ(manager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(feedback.InvalidationBatch(declared), info->GetZFPCH());
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("作废反馈信息：已扣款，不能作废"), std::string::npos) << Report();
    EXPECT_EQ(info->GetDeclareStateText(), "申报成功,作废失败");
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Confirmed);

    feedback.RefuseInvalidations("");
    ASSERT_EQ(manager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(info->GetDeclareStateText(), "未申报") << Report();
    EXPECT_EQ(declarations.State(declared), taxsim::TDeclarationState::Invalidated);

    // Declared again under the renewed number and refused: declarable again, numbered anew.
    feedback.RefuseDeclarations("错误36661014");
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    const std::string refused = info->GetWYSBH();
    EXPECT_NE(refused, declared);
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("该税款所属期已申报，请不要重复申报"), std::string::npos);
    EXPECT_EQ(info->GetDeclareStateText(), "申报失败");
    EXPECT_NE(info->GetWYSBH(), refused);
    EXPECT_EQ(declarations.State(refused), taxsim::TDeclarationState::Rejected);

    // Accepted with its deduction.
    feedback.RefuseDeclarations("");
    feedback.SetDeduction("1", "450", "450");
    ASSERT_EQ(manager->Declare(info.Get(), nullptr), 0) << Error();
    ASSERT_EQ(manager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(info->GetDeclareStateText(), "申报成功,扣款成功") << Report();
    EXPECT_EQ(info->GetYKJSE(), rtl::Currency::Parse("450"));
    EXPECT_EQ(info->GetDeclareActions(), TDeclareActions{TDeclareAction::daStartAmend});
    manager->LoadData("201903", stored);
    EXPECT_EQ(stored->GetDeclareStateText(), "申报成功,扣款成功");
}

}  // namespace
}  // namespace withholdcore
