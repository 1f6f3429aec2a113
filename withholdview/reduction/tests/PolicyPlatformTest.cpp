// The platform policy lists opened as the report fill view opens them, over the real platform,
// credential, wage and details managers on the shared view fixture (agent 7, month 201903), with
// the local tax server issuing the credential and the tax-risk platform answering the policies;
// prints go through the host's report printer into the installation's print folder.
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/core/HostPlatformManager.h"
#include "taxsim/JsonProtocol.h"
#include "buildpaths/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "viewlib/grid/GridViewer.h"
#include "workbook/Writer.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include "withholdcore/details/tests/PlatformServers.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "withholdview/reduction/tests/CredentialFake.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewDataEnv.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

namespace fs = std::filesystem;
using namespace withholdcore;
using testsupport::TViewFixture;

const testsupport::TViewPerson& Person(int index) { return TViewFixture::Persons()[index]; }

// What differs between the two lists.
struct TKindCase {
    TZBXKind Kind;
    const char* Action;
    std::function<int32_t(const std::string&)> Show;
    // The income rows' amount and the details table of the kind.
    const char* Amount;
    const char* Details;
    const char* Downloaded;
    const char* Declared;
    const char* NoExport;
    const char* NoPrint;
    const char* PrintConfig;
};

const TKindCase& CaseOf(TZBXKind kind) {
    static const TKindCase health{TZBXKind::Health,
                                  "J024",
                                  ShowSYJKBX,
                                  "SYJKBX",
                                  "Ulv_YKYJ_SYJKBXMXB",
                                  "系统已下载到3位纳税人的商业健康保险信息，您可在列表中查看。",
                                  "本月已申报，无法扣除商业健康保险费。",
                                  "请先选择要导出保单信息。",
                                  "请先选择要打印的保单信息。",
                                  "rpt_zbxsyjkbx.xml"};
    static const TKindCase pension{TZBXKind::Pension,
                                   "J060",
                                   ShowSYYLBX,
                                   "SYYLBX",
                                   "Ulv_YKYJ_SYYLBXMXB",
                                   "系统已下载到3位纳税人的税延养老保险信息，您可在列表中查看。",
                                   "本月已申报，无法扣除税延养老保险费。",
                                   "请先选择要导出凭证信息。",
                                   "请先选择要打印的凭证信息。",
                                   "rpt_zbxsyylbx.xml"};
    return kind == TZBXKind::Health ? health : pension;
}

// The platform's record of a person: a health policy (the monthly deductible premium `amount`)
// or a pension voucher (the monthly premium `amount`).
std::string PlatformRecord(TZBXKind kind, int index, const char* amount) {
    const auto& p = Person(index);
    const std::string n = std::to_string(index + 1);
    std::string text = "{\"sxclsjid\":\"R" + n + "\",\"xm\":\"" + p.Name +
                       "\",\"gj\":\"156\",\"zjlx\":\"" + details::PlatformZZLX("201") +
                       "\",\"zjhm\":\"" + p.Id + "\",";
    if (kind == TZBXKind::Health)
        return text + "\"ssyhm\":\"20180315000000" + (n.size() < 2 ? "0" : "") + n +
               "01\",\"ndbf\":\"2400.00\",\"ydbf\":\"200.00\",\"ndkdkbf\":\"2400.00\"," +
               "\"ydkdkbf\":\"" + amount +
               "\",\"bdsxrq\":\"2019-01-01\",\"sjxgsj\":\"2019-03-05 09:30:00\"}";
    return text + "\"syylzhbh\":\"YL3101150000" + n + "\",\"bsjym\":\"4821\",\"ndbf\":\"" +
           "3600.00\",\"ydbf\":\"" + amount + "\",\"ydpjbf\":\"0\",\"jfqq\":\"2019-01-01\"," +
           "\"jfzq\":\"2019-12-31\",\"sjxgsj\":\"2019-03-05 09:30:00\"}";
}

// Runs the list dialog through the case's steps and the password prompt as TPromptRunner does.
class TListRunner : public TPromptRunner {
public:
    TListRunner() : TPromptRunner(true, " abc123 ") {}
    int Exec(QDialog& dialog) override {
        if (auto* list = dynamic_cast<TTfrmZBXInsurance*>(&dialog)) {
            list->resize(1280, 600);
            list->show();
            ++Lists;
            if (Steps) Steps(*list);
            list->hide();
            return 0;
        }
        return TPromptRunner::Exec(dialog);
    }
    std::function<void(TTfrmZBXInsurance&)> Steps;
    int Lists = 0;
};

// Persons V01 张伟, V02 王芳 and V04 刘洋 have records on the platform; V04's wage row already
// carries the kind's deduction, so V04 shows as deducted.
class PolicyPlatformTest : public ::testing::TestWithParam<TZBXKind> {
protected:
    PolicyPlatformTest() {
        auto& c = *Env.Category;
        c.GZXJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        c.ZBXZDDK = rtl::MakeRef<TUlv_YKYJ_ZBXZDDKManager>();
        c.ZBXSYJKBX = rtl::MakeRef<TUlv_YKYJ_ZBXSYJKBXManager>();
        c.ZBXSYYLBX = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXManager>();
        c.SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        c.SYYLBX = Env.Pension;
        c.Declare = Declare;
        SetDeclared(false);
        Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 100 WHERE NSRID = 'V04'");
        Servers.Start(Env.Env, "10013101000000077777");
        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRMC(TViewFixture::CompanyName);
        agent->SetKJYWRBM(TViewFixture::CompanyTaxNumber);
        Servers.Platform.SetPolicies(K().Action, "[" + PlatformRecord(K().Kind, 0, "200.00") + "," +
                                                     PlatformRecord(K().Kind, 1, "158.33") + "," +
                                                     PlatformRecord(K().Kind, 3, "100.00") + "]");
    }

    const TKindCase& K() const { return CaseOf(GetParam()); }
    void SetDeclared(bool declared) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetSDYF("201903");
        info->SetSBBZ(declared ? 2 : 0);
        Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    }
    int Shown(const std::string& text) {
        int n = 0;
        for (const auto& r : Env.Env.UI().Records()) n += r.Text == text ? 1 : 0;
        return n;
    }
    // The list opened for the wage group as the report fill view opens it; `steps` run while
    // it shows.
    void Open(std::function<void(TTfrmZBXInsurance&)> steps) {
        Runner.Steps = std::move(steps);
        EXPECT_EQ(K().Show("0100"), 0);
        EXPECT_EQ(Runner.Lists, 1);
    }
    static std::vector<std::string> Names(TTfrmZBXInsurance& list) {
        std::vector<std::string> names;
        for (const auto& row : list.Grid->DataList) names.push_back(row->GetPropTextByName("XM"));
        return names;
    }
    // The download with the password typed into the prompt.
    void Download(TTfrmZBXInsurance& list) {
        Runner.Confirm = true;
        QTest::mouseClick(list.btnDownload, Qt::LeftButton);
    }
    // "<NSRID> <amount in cents>" of each wage row, and "<NSRID> <BQKCJE in cents> <LSID>" of
    // each details row of the kind.
    std::vector<std::string> Stored() {
        std::vector<std::string> rows;
        const std::string amount = K().Amount;
        for (const std::string& sql :
             {"SELECT NSRID || ' ' || CAST(round(" + amount +
                  " * 100) AS INTEGER) FROM "
                  "Ulv_YKYJ_GZXJB WHERE NSRID IN ('V01', 'V02', 'V04') ORDER BY NSRID",
              std::string("SELECT NSRID || ' ' || CAST(round(BQKCJE * 100) AS INTEGER) || ' ' || "
                          "LSID FROM ") +
                  K().Details + " ORDER BY NSRID"}) {
            auto query = Env.Env.DB().NewQuery();
            EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError();
            for (; !query->Eof(); query->Next())
                rows.push_back(query->GetRecord()->Field(0)->AsString());
        }
        return rows;
    }
    std::vector<std::string> Untouched() const {
        return {"V01 0", "V02 0", GetParam() == TZBXKind::Health ? "V04 20000" : "V04 10000"};
    }

    testing::TViewDataEnv Env;
    rtl::Ref<testing::TDeclareManager> Declare = rtl::MakeRef<testing::TDeclareManager>();
    testing::TViewHost Host;
    testenv::TPlatformServers Servers;
    TListRunner Runner;
};

TEST_P(PolicyPlatformTest, DownloadWithThePasswordFiltersAndDeductsTheTickedRecords) {
    Open([&](TTfrmZBXInsurance& list) {
        EXPECT_TRUE(list.Grid->DataList.empty());
        EXPECT_TRUE(list.btnAutoFill->isEnabled());

        // "取消" in the prompt: nothing goes out, the button is back.
        Runner.Confirm = false;
        QTest::mouseClick(list.btnDownload, Qt::LeftButton);
        EXPECT_EQ(Runner.Shown, 1);
        EXPECT_TRUE(Servers.Server.Requests().empty());
        EXPECT_TRUE(Servers.RiskServer.Requests().empty());
        EXPECT_TRUE(list.btnDownload->isEnabled());
        EXPECT_TRUE(list.Grid->DataList.empty());

        // "确认": the credential asked with the password's digest, then the records.
        Download(list);
        EXPECT_EQ(Runner.Shown, 2);
        EXPECT_EQ(Runner.FieldAfter, QString()) << "the prompt keeps nothing";
        const auto requests = Servers.Server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Path, "/dudi/service/J059");
        const auto credential = taxsim::TJsonRequest::Of(requests[0]);
        EXPECT_EQ(credential.Member("rzfs"), "0001");
        EXPECT_EQ(credential.Member("sbmm"), "e99a18c428cb38d5f260853678922e03");
        EXPECT_EQ(requests[0].Body.find("abc123"), std::string::npos);
        EXPECT_EQ(Servers.Platform.Reports(K().Action),
                  std::vector<std::string>{R"({"skssqq":"2019-03-01","skssqz":"2019-03-31"})"});
        EXPECT_EQ(Shown(K().Downloaded), 1);
        EXPECT_TRUE(list.btnDownload->isEnabled());
        const std::vector<std::string> all{"张伟", "王芳", "刘洋"};
        EXPECT_EQ(Names(list), all);
        EXPECT_EQ(list.CellText(list.Grid->DataList[2].Get(), 5),
                  QString::fromStdString(Person(3).Id));
        EXPECT_EQ(list.CellText(list.Grid->DataList[0].Get(), 3), QStringLiteral("中华人民共和国"));

        // The deduction state of the month: V04's row already carries the amount.
        list.FilterButtonClick(list.btnDone);
        EXPECT_EQ(Names(list), std::vector<std::string>{"刘洋"});
        QTest::mouseClick(list.btnUnDone, Qt::LeftButton);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"张伟", "王芳"}));
        QTest::mouseClick(list.btnAll, Qt::LeftButton);
        EXPECT_EQ(Names(list), all);
        // The query by name narrows the stored records.
        list.btnQueryClick();
        list.edtXM->setText(QStringLiteral(" 王 "));
        QTest::mouseClick(list.btnSearch, Qt::LeftButton);
        EXPECT_EQ(Names(list), std::vector<std::string>{"王芳"});
        list.edtXM->clear();
        QTest::mouseClick(list.btnSearch, Qt::LeftButton);
        EXPECT_EQ(Names(list), all);

        // Nothing ticked: asked to choose, nothing written.
        QTest::mouseClick(list.btnAutoFill, Qt::LeftButton);
        EXPECT_EQ(Shown("请选择需要自动扣除的数据项。"), 1);
        EXPECT_EQ(Stored(), Untouched());

        // 张伟 and 王芳 ticked, deducted from the wage rows.
        list.Grid->SelectRows({0, 1});
        QTest::mouseClick(list.btnAutoFill, Qt::LeftButton);
        const auto& result = Env.Env.UI().Records().back();
        EXPECT_EQ(result.What, svclib::TScriptedUIService::Call::ShowResultText);
        EXPECT_EQ(result.Caption, "结果");
        EXPECT_EQ(result.Text.rfind("自动扣除结果信息", 0), 0u) << result.Text;
        EXPECT_NE(result.Text.find("本次需自动扣除2人，其中成功2人，失败0人。"), std::string::npos)
            << result.Text;
        const std::string v04 = GetParam() == TZBXKind::Health ? "V04 20000" : "V04 10000";
        EXPECT_EQ(Stored(), (std::vector<std::string>{"V01 20000", "V02 15833", v04, "V01 20000 R1",
                                                      "V02 15833 R2"}));
        // Reloaded: everyone deducted now.
        ASSERT_EQ(list.Grid->DataList.size(), 3u);
        for (const auto& row : list.Grid->DataList)
            EXPECT_EQ(list.CellText(row.Get(), GetParam() == TZBXKind::Health ? 12 : 14),
                      QStringLiteral("已抵扣"));
        EXPECT_TRUE(list.btnAutoFill->isEnabled());
    });
}

TEST_P(PolicyPlatformTest, DeclaredMonthRefusesTheDeductionBeforeAnyRequest) {
    SetDeclared(true);
    Open([&](TTfrmZBXInsurance& list) {
        EXPECT_EQ(Shown(K().Declared), 1);
        EXPECT_FALSE(list.btnAutoFill->isEnabled());
        // The download stays open: the records can be looked at.
        Download(list);
        ASSERT_EQ(list.Grid->DataList.size(), 3u);
        const size_t risk = Servers.RiskServer.Requests().size();
        list.Grid->SelectRows({0, 1});
        QTest::mouseClick(list.btnAutoFill, Qt::LeftButton);
        EXPECT_FALSE(list.Ctrl->AutoFill(list.Selected(), list.Query()));
        EXPECT_EQ(Shown(K().Declared), 2);
        EXPECT_EQ(Servers.RiskServer.Requests().size(), risk);
        EXPECT_EQ(Stored(), Untouched());
        for (const auto& r : Env.Env.UI().Records())
            EXPECT_NE(r.What, svclib::TScriptedUIService::Call::ShowResultText);
    });
}

// The ticked records into a copy of the shipped workbook and onto paper: a PDF in the
// installation's print folder made by the host's report printer.
TEST_P(PolicyPlatformTest, ExportAndPrintOfTheTickedRecords) {
    const fs::path client = Env.Env.Platform().SubApps.front().RootPath;
    const fs::path shipped = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
    const std::string workbook = GetParam() == TZBXKind::Health
                                     ? "Misc/Template/中保信商业健康保险导出模板.xls"
                                     : "Misc/Template/中保信税延养老保险导出模板.xls";
    fs::create_directories((client / workbook).parent_path());
    fs::copy_file(shipped / workbook, client / workbook, fs::copy_options::overwrite_existing);
    const fs::path reports = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
    fs::create_directories(reports);
    for (const char* file : {"nsrjcxxNJXX.rav", "PrinterSet.xml", K().PrintConfig})
        fs::copy_file(shipped / "Report" / file, reports / file,
                      fs::copy_options::overwrite_existing);
    Env.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                            &svclib::ExcelServiceClass);
    const fs::path install = Env.Env.Platform().InstallRoot;
    auto printer = rtl::MakeRef<host::THostPlatformManager>(install);
    Env.Env.Platform().Printer = [&](const testsupport::TFakePlatformManager::TPrint& p,
                                     std::string& error) {
        return printer->PrintReport(p.TemplateFile, p.ConfigFile, {}, error, p.Params, p.Data, 0, 0,
                                    1, p.PrinterSettings);
    };
    const std::string target = (client / "导出").string();

    Open([&](TTfrmZBXInsurance& list) {
        Download(list);
        ASSERT_EQ(list.Grid->DataList.size(), 3u);
        // Nothing ticked: the kind's messages, nothing written.
        QTest::mouseClick(list.btnExport, Qt::LeftButton);
        QTest::mouseClick(list.btnPrint, Qt::LeftButton);
        EXPECT_EQ(Shown(K().NoExport), 1);
        EXPECT_EQ(Shown(K().NoPrint), 1);
        EXPECT_TRUE(Env.Env.Platform().Prints.empty());

        list.Grid->SelectRows({1});
        Env.Env.UI().QueueText(target);
        const std::string proposed =
            std::string(TViewFixture::CompanyName) + "(" + TViewFixture::CompanyTaxNumber +
            ")_201903_" + (GetParam() == TZBXKind::Health ? "商业健康保险" : "税延养老保险") +
            "扣除信息";
        QTest::mouseClick(list.btnExport, Qt::LeftButton);
        EXPECT_EQ(Shown("导出成功"), 1);
        EXPECT_EQ(Shown(proposed), 1) << "the proposed file name";
        QTest::mouseClick(list.btnPrint, Qt::LeftButton);
    });

    auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    // The workbook service writes the .xls target as its .xlsx sibling.
    ASSERT_TRUE(excel->Open(workbook::XlsxFileName(target + ".xls").string()))
        << excel->GetLastError();
    auto sheet = excel->GetWorkbook()->GetSheet(0);
    EXPECT_EQ(sheet->GetCellText(1, 1), "王芳");
    EXPECT_EQ(sheet->GetCellText(4, 1), Person(1).Id);
    EXPECT_EQ(sheet->GetCellText(1, 2), "") << "only the ticked record";

    ASSERT_EQ(Env.Env.Platform().Prints.size(), 1u);
    EXPECT_EQ(Env.Env.Platform().Prints[0].Data.Records.size(), 1u);
    const fs::path pdf = install / "Print" / (fs::path(K().PrintConfig).stem().string() + "_1.pdf");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
    EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Shown("打印失败。"), 0);
    // Its text layer, where the tool is installed.
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) return;
    std::string out;
    if (FILE* text = popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, text)) > 0;) out.append(buffer, n);
        pclose(text);
    }
    EXPECT_NE(out.find(Person(1).Id), std::string::npos) << out;
    EXPECT_NE(out.find("158.33"), std::string::npos) << out;
    EXPECT_EQ(out.find(Person(0).Id), std::string::npos) << out;
    if (const char* keep = std::getenv("ULV_KEEP_PRINTS"))
        fs::copy_file(pdf, fs::path(keep) / pdf.filename(), fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PolicyPlatformTest,
                         ::testing::Values(TZBXKind::Health, TZBXKind::Pension),
                         [](const auto& info) {
                             return info.param == TZBXKind::Health ? std::string("Health")
                                                                   : std::string("Pension");
                         });

}  // namespace
}  // namespace withholdview
