// The platform policy lists over a recording platform manager: the month lock, download with the
// credential step, the filters, automatic deduction, export and print of the ticked rows.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/BusinessObject.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "withholdview/reduction/tests/CredentialFake.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// What the list asked of the platform manager, and what it answers.
class TRecordingPolicies : public IZBXPolicies {
public:
    struct TLog {
        int Loads = 0, Downloads = 0, Deducts = 0, Exports = 0, Prints = 0;
        std::vector<std::string> Deducted;
        std::string SDXM, File;
    };
    TRecordingPolicies(std::shared_ptr<TLog> log, std::vector<rtl::Ref<framework::IBusinessObject>> rows)
        : FLog(std::move(log)), FRows(std::move(rows)) {}
    int32_t Load(const TZBXQuery&, std::vector<rtl::Ref<framework::IBusinessObject>>& out,
                 svclib::IProgressView*) override {
        ++FLog->Loads;
        out = FRows;
        return 0;
    }
    int32_t Download(int32_t& count, svclib::IProgressView*) override {
        ++FLog->Downloads;
        count = static_cast<int32_t>(FRows.size());
        return 0;
    }
    int32_t Deduct(const std::vector<framework::IBusinessObject*>& rows, const std::string& sdxm,
                   svclib::IProgressView*) override {
        ++FLog->Deducts;
        FLog->SDXM = sdxm;
        for (auto* r : rows) FLog->Deducted.push_back(r->GetPropTextByName("XM"));
        FError = "自动扣除结果信息\r\n本次需自动扣除" + std::to_string(rows.size()) + "人，其中成功" +
                 std::to_string(rows.size()) + "人，失败0人。";
        return 0;
    }
    int32_t Export(const std::vector<framework::IBusinessObject*>&, const std::string& file) override {
        ++FLog->Exports;
        FLog->File = file;
        return 0;
    }
    int32_t Print(const std::vector<framework::IBusinessObject*>&) override {
        ++FLog->Prints;
        return 0;
    }
    std::string ErrorText() override { return FError; }
    std::string DKZT(framework::IBusinessObject* row) override { return row->GetPropTextByName("DKZT"); }
    std::string DKZTCaption(const std::string& code) override {
        return code == "0" ? "未抵扣" : code == "1" ? "已抵扣" : "";
    }

private:
    std::shared_ptr<TLog> FLog;
    std::vector<rtl::Ref<framework::IBusinessObject>> FRows;
    std::string FError;
};

rtl::Ref<framework::IBusinessObject> Policy(const char* xm, const char* zzhm, const char* sysbm,
                                            const char* dkzt, const char* gj) {
    auto p = rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItem>();
    p->SetXM(xm);
    p->SetZZLX("201");
    p->SetZZHM(zzhm);
    p->SetGJ(gj);
    p->SetSYSBM(sysbm);
    p->SetNDBF(rtl::Currency::Parse("2400"));
    p->SetYDBF(rtl::Currency::Parse("200"));
    p->SetNDKDKBF(rtl::Currency::Parse("2400"));
    p->SetYDKDKBF(rtl::Currency::Parse("200"));
    p->SetDKZT(dkzt);
    return rtl::Query<framework::IBusinessObject>(p);
}

class PolicyListTest : public ::testing::Test {
protected:
    std::unique_ptr<TTfrmZBXInsurance> Open() {
        std::vector<rtl::Ref<framework::IBusinessObject>> rows{
            Policy("刘洋", "310115199211300046", "201810310000000011", "0", "156"),
            Policy("杨磊", "310115197912240066", "201904150000000021", "1", "999"),
            Policy("黄晓明", "310115198308270087", "201905200000000031", "0", "156")};
        auto ctrl = std::make_unique<TZBXListController>(
            TZBXKind::Health, std::make_unique<TRecordingPolicies>(Log, rows), Credentials);
        ctrl->SDXM = "0100";
        auto list = std::make_unique<TTfrmZBXInsurance>(TZBXKind::Health, std::move(ctrl));
        list->show();
        return list;
    }
    bool Shown(const std::string& text) {
        for (const auto& r : Env.UI().Records())
            if (r.Text == text) return true;
        return false;
    }
    withholdview::testing::TViewTestEnv Env;
    std::shared_ptr<TRecordingPolicies::TLog> Log = std::make_shared<TRecordingPolicies::TLog>();
    rtl::Ref<TCredentialFake> Credentials = rtl::MakeRef<TCredentialFake>();
};

TEST_F(PolicyListTest, LoadsShowsAndFilters) {
    auto list = Open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("商业健康保险扣除"));
    EXPECT_EQ(Log->Loads, 1);
    ASSERT_EQ(list->Grid->DataList.size(), 3u);
    auto* row = list->Grid->DataList[0].Get();
    EXPECT_EQ(list->CellText(row, 7), QStringLiteral("2400.00"));
    EXPECT_EQ(list->CellText(row, 12), QStringLiteral("未抵扣"));
    EXPECT_EQ(list->CellText(list->Grid->DataList[1].Get(), 3), QString())
        << "a country code not in the dictionary";
    list->FilterButtonClick(list->btnUnDone);
    EXPECT_EQ(list->Grid->DataList.size(), 2u);
    list->FilterButtonClick(list->btnDone);
    ASSERT_EQ(list->Grid->DataList.size(), 1u);
    EXPECT_EQ(list->Grid->DataList[0]->GetPropTextByName("XM"), "杨磊");
    list->btnSearchClick();
    EXPECT_EQ(list->Ctrl->FilterState, 0) << "a search returns to 全部";
    EXPECT_EQ(list->Grid->DataList.size(), 3u);
}

TEST_F(PolicyListTest, DownloadAsksForThePasswordAndCountsTheRecords) {
    auto list = Open();
    list->CAType = [] { return std::string(PasswordCAType); };
    {
        TPromptRunner cancel(false, "");
        list->btnDownloadClick();
        EXPECT_TRUE(Credentials->Requests.empty()) << "取消 sends nothing";
        EXPECT_EQ(Log->Downloads, 0);
    }
    EXPECT_TRUE(list->btnDownload->isEnabled());
    {
        TPromptRunner confirm(true, " abc123 ");
        list->btnDownloadClick();
    }
    ASSERT_EQ(Credentials->Requests.size(), 1u);
    EXPECT_EQ(Credentials->Requests[0].Password, "e99a18c428cb38d5f260853678922e03");
    EXPECT_EQ(Credentials->Requests[0].Kind, 0);
    EXPECT_EQ(Log->Downloads, 1);
    EXPECT_TRUE(Shown("系统已下载到3位纳税人的商业健康保险信息，您可在列表中查看。"));
    EXPECT_TRUE(list->btnDownload->isEnabled());
}

TEST_F(PolicyListTest, AutomaticDeductionOfTheTickedRows) {
    auto list = Open();
    list->btnAutoFillClick();
    EXPECT_TRUE(Shown("请选择需要自动扣除的数据项。"));
    EXPECT_EQ(Log->Deducts, 0);
    list->Grid->SelectRows({0, 2});
    list->btnAutoFillClick();
    EXPECT_EQ(Log->Deducts, 1);
    EXPECT_EQ(Log->SDXM, "0100");
    EXPECT_EQ(Log->Deducted, (std::vector<std::string>{"刘洋", "黄晓明"}));
    const auto& last = Env.UI().Records().back();
    EXPECT_EQ(last.Caption, "结果");
    EXPECT_NE(last.Text.find("本次需自动扣除2人，其中成功2人，失败0人。"), std::string::npos);
}

TEST_F(PolicyListTest, DeclaredMonthRefusesBeforeAnyRequest) {
    auto list = Open();
    list->Ctrl->MonthCheck(true);
    EXPECT_TRUE(Shown("本月已申报，无法扣除商业健康保险费。"));
    list->btnAutoFill->setEnabled(list->Ctrl->AutoFillEnabled);
    EXPECT_FALSE(list->btnAutoFill->isEnabled());
    list->Grid->SelectRows({0});
    EXPECT_FALSE(list->Ctrl->AutoFill(list->Selected(), {}));
    EXPECT_EQ(Log->Deducts, 0);
}

TEST_F(PolicyListTest, ExportAndPrintNeedTickedRows) {
    auto list = Open();
    list->btnExportClick();
    list->btnPrintClick();
    EXPECT_TRUE(Shown("请先选择要导出保单信息。"));
    EXPECT_TRUE(Shown("请先选择要打印的保单信息。"));
    EXPECT_EQ(Log->Exports + Log->Prints, 0);
    list->Grid->SelectRows({1});
    const std::string target = Env.DB().Root().string() + "/保单";
    Env.UI().QueueText(target);
    list->btnExportClick();
    list->btnPrintClick();
    EXPECT_EQ(Log->File, target + ".xls");
    EXPECT_EQ(Log->Prints, 1);
    EXPECT_TRUE(Shown("导出成功"));
}

}  // namespace
}  // namespace withholdview
