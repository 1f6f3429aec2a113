// The platform policy lists over a recording platform manager: the month lock, download with the
// credential step, the filters, automatic deduction, export and print of the ticked rows.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>

#include "framework/BusinessObject.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "withholdview/reduction/tests/CredentialFake.h"
#include "withholdview/reduction/tests/PolicyFake.h"
#include "viewlib/tests/PastedLines.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

class PolicyListTest : public ::testing::Test {
protected:
    std::unique_ptr<TTfrmZBXInsurance> Open(TZBXKind kind = TZBXKind::Health) {
        std::vector<rtl::Ref<framework::IBusinessObject>> rows{
            Policy(testsupport::TViewFixture::Persons()[3], "201810310000000011", "0", "156"),
            Policy(testsupport::TViewFixture::Persons()[5], "201904150000000021", "1", "999"),
            Policy(testsupport::TViewFixture::Persons()[7], "201905200000000031", "0", "156")};
        if (kind != TZBXKind::Health) rows.clear();
        auto ctrl = std::make_unique<TZBXListController>(
            kind, std::make_unique<TRecordingPolicies>(Log, rows), Credentials);
        ctrl->SDXM = "0100";
        auto list = std::make_unique<TTfrmZBXInsurance>(kind, std::move(ctrl));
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

// What a clerk types into the query conditions and the declaration password is one line: three
// lines pasted over what was typed are refused at the field, and 查询 (the request's conditions)
// or 确认 (the password) takes what was typed.
TEST_F(PolicyListTest, ThreePastedLinesAreRefusedAndWhatWasTypedIsSent) {
    struct TWindow {
        std::function<std::unique_ptr<QWidget>()> Open;
        // Sends the window's texts and answers what `field` sent.
        std::function<std::string(QWidget&, const std::string& field)> Send;
    };
    const auto list = [this](TZBXKind kind) {
        return [this, kind]() -> std::unique_ptr<QWidget> {
            auto window = Open(kind);
            QTest::mouseClick(window->btnQuery, Qt::LeftButton);
            return window;
        };
    };
    const auto search = [this](QWidget& window, const std::string& field) {
        QTest::mouseClick(static_cast<TTfrmZBXInsurance&>(window).btnSearch, Qt::LeftButton);
        const TZBXQuery& q = Log->Query;
        return field == "edtXM"         ? q.XM
               : field == "edtSYSBM"    ? q.SYSBM
               : field == "edtSYYLZHBH" ? q.SYYLZHBH
                                        : q.BSJYM;
    };
    const std::map<std::string, TWindow> windows = {
        {"TTfrmZBXSYJKBX", {list(TZBXKind::Health), search}},
        {"TTfrmZBXSYYLBX", {list(TZBXKind::Pension), search}},
        {"TFrm_SBMMEdit",
         {[]() -> std::unique_ptr<QWidget> {
              auto prompt = std::make_unique<TFrm_SBMMEdit>();
              prompt->show();
              return prompt;
          },
          [](QWidget& window, const std::string&) {
              auto& prompt = static_cast<TFrm_SBMMEdit&>(window);
              QTest::mouseClick(prompt.btnSave, Qt::LeftButton);
              return prompt.TakePassword();
          }}},
    };
    struct TCase {
        const char* Window;
        const char* Field;
        const char* Typed;
    };
    const TCase cases[] = {
        {"TTfrmZBXSYJKBX", "edtXM", "杨磊"},
        {"TTfrmZBXSYJKBX", "edtSYSBM", "201810310000000011"},
        {"TTfrmZBXSYYLBX", "edtXM", "刘洋"},
        {"TTfrmZBXSYYLBX", "edtSYYLZHBH", "Y10000000000000001"},
        {"TTfrmZBXSYYLBX", "edtBSJYM", "1234567890"},
        {"TFrm_SBMMEdit", "edtSbmm", "abc123"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        const TWindow& window = windows.at(c.Window);
        const std::unique_ptr<QWidget> shown = window.Open();
        ASSERT_EQ(shown->objectName().toStdString(), c.Window);
        testsupport::PasteThreeLinesOver(shown->findChild<QLineEdit*>(c.Field),
                                         QString::fromUtf8(c.Typed));
        EXPECT_EQ(window.Send(*shown, c.Field), c.Typed);
    }
}

}  // namespace
}  // namespace withholdview
