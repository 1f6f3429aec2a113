/*
 * Builds a whole withholding client for the tests and takes its global hooks down again. The
 * constructor adjusts the client's files, attaches declarations and feedback to one simulated tax
 * server, registers the managers with the factory and replaces the host windows, server checks and
 * result windows by recording ones. Views then find these objects through the usual global access,
 * while a case steers them through the public members and reads counters, requests and texts
 * afterwards. The hooks are process-wide and point into the fixture, so only one instance can be
 * in use at a time, and the destructor must restore them.
 */
#pragma once

#include <QApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "excel/ExcelService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/window/HostWindows.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "svclib/ScriptedUIService.h"
#include "svclib/SilentProgressView.h"
#include "taxsim/DeclareFeedback.h"
#include "taxsim/Declarations.h"
#include "taxsim/FileProtocol.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/tests/QtTestApp.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcSummary.h"
#include "withholdcore/calc/tests/FormulaFile.h"
#include "withholdcore/calc/tests/TaxSimLink.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_QueryImpl.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"
#include "withholdview/f_YKYJViewCenter.h"

// The withholding client of agent 7 in the income month 201903 over the real item, calculation,
// previous-period, declaration, query and schedule managers, talking to the local tax server,
// which answers the previous months, takes the declaration and answers its feedback. The key and
// token checks are counted and answer as a case says; message boxes and result windows are
// recorded.
namespace withholdview::testing {

using namespace withholdcore;

// The shared progress view: a case may act while a manager runs (as a click pumped by the
// progress view would).
class TPumpingProgress : public svclib::TSilentProgressView {
public:
    // Runs once, at the next Start, SetPosition or RunTo; a case sets it again for another run.
    std::function<void()> OnWork;
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        // The base is told first, so the work finds the progress view already in its new state.
        svclib::TSilentProgressView::Start(caption, max, title);
        Work();
    }
    void SetPosition(int32_t pos) override {
        svclib::TSilentProgressView::SetPosition(pos);
        Work();
    }
    void RunTo(int32_t from, int32_t to) override {
        svclib::TSilentProgressView::RunTo(from, to);
        Work();
    }

private:
    void Work() {
        if (!OnWork) return;
        // Taken out and cleared before the call, so progress reported by the work itself does not
        // start it again. The explicit clearing is needed because a moved-from std::function may
        // still hold something.
        auto work = std::move(OnWork);
        OnWork = {};
        work();
    }
};

class TPumpingUI : public svclib::TScriptedUIService {
public:
    rtl::Ref<svclib::IProgressView> GetProgressView() override {
        // Shown is asked for at each call, so a case can switch to a real progress window after
        // the environment was built.
        return Shown ? Shown : rtl::Ref<svclib::IProgressView>(Progress);
    }
    // Kept under its concrete type so that a case can reach OnWork.
    rtl::Ref<TPumpingProgress> Progress = rtl::MakeRef<TPumpingProgress>();
    // A case that clicks the progress window sets the desktop's view here.
    rtl::Ref<svclib::IProgressView> Shown;
};

class TCalcTaxEnv {
public:
    static constexpr const char* Month = "201903";
    static constexpr const char* P1Number = "110101198501010011";
    static constexpr const char* P3Number = "110101198501010013";

    TCalcTaxEnv() {
        auto& env = items.Env;
        const std::filesystem::path client = env.Platform().SubApps.front().RootPath;
        // Each action answered at once and sent plain unless the declaration asks for the file
        // cipher.
        std::string actions = framework::LoadStringFromFile((client / "Action.ini").string());
        actions = rtl::ReplaceAll(rtl::ReplaceAll(actions, "YBFKSJ=5", "YBFKSJ=0"), "IsCrypt=1",
                                  "IsCrypt=0");
        framework::SaveStringToFile(actions, (client / "Action.ini").string());
        // Both answer on the same server, and the feedback reads from the declarations taken
        // there, so what a case sends is what it later gets feedback on.
        declarations.Attach(sim.Server);
        feedback.Attach(sim.Server);
        // This is the shared agent record, not a copy for the test: a case may overwrite the name
        // before declaring.
        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91310115MA1H7XQ25K");
        agent->SetKJYWRMC("上海明远信息科技有限公司");
        // The folder has to exist before a case lists it or writes an export below it.
        std::filesystem::create_directories(framework::GlobalVarsSubAppInfo()->GetTempPath());
        auto& c = *items.Category;
        // The category gets real managers in place of whatever the item environment put there, so
        // a view's call runs through to the database.
        c.GZXJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        c.LWBC = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
        c.GCSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>();
        c.TXQSYFSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>();
        c.QNJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>();
        c.NJLQ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerNJLQ>();
        c.JMXX = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
        c.SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        c.SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
        // The same object as the member, so a state that a case saves through Declare is the one
        // the declaration view reads.
        c.Declare = Declare;
        c.Query = rtl::MakeRef<TUlv_YKYJ_QueryManager>();
        testenv::WriteShippedFormulaFile(client);
        // Previous and Calc are registered as the very objects held below, which lets a case
        // prepare a calculation and then open the view on it. The schedule manager further down is
        // held by the factory alone.
        env.Factory().RegisterService(IYKYJPreviousTaxManager::IID,
                                      rtl::Query<rtl::IInterface>(Previous));
        env.Factory().RegisterService(IYKYJTaxCalcManager::IID, rtl::Query<rtl::IInterface>(Calc));
        env.Factory().RegisterService(
            IUlv_YKYJ_SBCBManager::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
        // Registered under the default name, so message boxes and file dialogs end up in UI's
        // records.
        env.Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(UI));
        // The export: the workbook service and the shipped template.
        env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                            &svclib::ExcelServiceClass);
        std::filesystem::create_directories(client / "Misc/Template");
        std::filesystem::copy_file(buildpaths::BuildPath("install") /
                                       "AppModules/UlvKHD/Misc/Template" / CalcExportTemplate,
                                   client / "Misc/Template" / CalcExportTemplate,
                                   std::filesystem::copy_options::overwrite_existing);
        // This folder must already be there, since copy_file creates no directories. Overwriting
        // is allowed because the client may hold files of the same names.
        const std::filesystem::path columns = client / "Configs/ColumnInfos";
        for (const char* name : {"Ulv_YKYJ_CalcTax", "Ulv_YKYJ_CalcTax_FGZXJ",
                                 "Ulv_YKYJ_CalcTax_QNJ", "Ulv_YKYJ_CalcTax_NJLQ"}) {
            std::filesystem::copy_file(buildpaths::BuildPath("install") /
                                           "AppModules/UlvKHD/Configs/ColumnInfos" /
                                           (std::string(name) + ".dat"),
                                       columns / (std::string(name) + ".dat"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // Only the address is handed over; the destructor sets it back to null before Windows goes
        // away.
        viewlib::SetHostWindows(&Windows);
        // The feedback timer fires only when a case calls it.
        Tfrm_YKYJReportDeclare::FeedbackDelayMs = 24 * 3600 * 1000;
        // The answers are read when a check runs, not when it is installed, so a case can change
        // CaAnswer or TokenAnswer at any time. The captured this is why the defaults must be put
        // back.
        calctax::TaxServerChecks() = {[this] {
                                          ++CaChecks;
                                          return CaAnswer;
                                      },
                                      [this](svclib::IProgressView*, std::string& message) {
                                          // Counted before the answer is looked at, so a refused
                                          // check counts too.
                                          ++TokenChecks;
                                          if (!TokenAnswer) message = "获取令牌失败";
                                          return TokenAnswer;
                                      }};
        // Saved before it is replaced on the next line; the destructor puts it back.
        FSavedResultUi = viewlib::ResultInfoUi();
        // A plain text is recorded as it is, a titled one as "title:text"; the third argument is
        // dropped.
        viewlib::ResultInfoUi() = {
            [this](const QString& text) { ResultTexts.push_back(text.toStdString()); },
            [this](const QString& title, const QString& text, const QString&) {
                ResultTexts.push_back(title.toStdString() + ":" + text.toStdString());
            }};
    }
    // The delay is a static of the view class and would otherwise stay at a day for later
    // fixtures. The server is stopped in the body because feedback and declarations, declared
    // after sim, are destroyed before it.
    ~TCalcTaxEnv() {
        Tfrm_YKYJReportDeclare::FeedbackDelayMs = 1000;
        viewlib::ResultInfoUi() = FSavedResultUi;
        calctax::TaxServerChecks() = calctax::DefaultTaxServerChecks();
        viewlib::SetHostWindows(nullptr);
        sim.Server.Stop();
    }
    // The installed lambdas and hooks hold the address of this object, which a copy would not take
    // over.
    TCalcTaxEnv(const TCalcTaxEnv&) = delete;
    TCalcTaxEnv& operator=(const TCalcTaxEnv&) = delete;

    // What the tax authority keeps of a month of a person's wages.
    void DeclaredWages(const char* number, const char* month, const char* sre, const char* zxkc,
                       const char* yjse) {
        taxsim::TDeclaredFigures f;
        // The figures are stored under the agent's registration, the person's identity number, the
        // income item and the month; the amounts are parsed from text to stay exact decimals.
        f.Djxh = testenv::TTaxSimLink::Djxh;
        f.Sfzjlxdm = "201";
        f.Sfzjhm = number;
        f.Sdxm = "0101";
        f.Month = month;
        f.Sre = rtl::Currency::Parse(sre);
        f.Zxkc = rtl::Currency::Parse(zxkc);
        f.Yjse = rtl::Currency::Parse(yjse);
        sim.Previous.AddDeclared(f);
    }
    // A wage row of the month saved through the wage manager.
    void SaveWage(const char* nsrid, const char* sre, const char* pension) {
        auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        auto row = testenv::TItemMgrEnv::NewRow(*manager, "0101", nsrid);
        // A failed ASSERT leaves only this helper; the calling case goes on with the failure
        // recorded.
        ASSERT_TRUE(row);
        testenv::Fill(*row, {{"SRE", sre}, {"BQZXKC.JBYLAOBXF", pension}});
        // Calculated after the fields are filled and before saving, so the stored row holds
        // derived values that fit its income and pension.
        row->Calc("");
        ASSERT_EQ(manager->SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0)
            << manager->GetLastError()->GetErrorMsg();
    }
    size_t Requests(const char* action) const {
        size_t n = 0;
        // Counts since the last ClearRequests, so a case clears first when it wants only its own
        // requests.
        for (const auto& r : sim.Server.Requests()) n += r.Action == action ? 1 : 0;
        return n;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        // The records also hold file dialogs and other calls; only message boxes are picked out,
        // in the order shown.
        for (const auto& r : UI->Records())
            if (r.What == svclib::TScriptedUIService::Call::ShowMessage) texts.push_back(r.Text);
        return texts;
    }
    static void Pump() {
        // Handles what is pending and returns; it does not wait for a timer that is not yet due.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    // The order of these members matters: sim is built on items, files needs the global variables,
    // declarations refers to files and sim, and feedback to declarations. Destruction runs the
    // other way round.
    testenv::TItemMgrEnv items;
    testenv::TTaxSimLink sim{items.Env};
    taxsim::TFileProtocol files{{"", "", framework::GetGlobalVars()->GetConfigFileKey()}};
    taxsim::TDeclarations declarations{files, sim.Previous};
    taxsim::TDeclareFeedback feedback{files, declarations};
    rtl::Ref<TYKYJPreviousTaxManager> Previous = rtl::MakeRef<TYKYJPreviousTaxManager>();
    rtl::Ref<TYKYJTaxCalcManager> Calc = rtl::MakeRef<TYKYJTaxCalcManager>();
    // The manager's clock stands still on 10 April 2019, the date the view tests also give the
    // main window.
    rtl::Ref<TYKYJDeclareManager> Declare = rtl::MakeRef<TYKYJDeclareManager>(
        [] { return rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123); });
    rtl::Ref<TPumpingUI> UI = rtl::MakeRef<TPumpingUI>();
    host::THostWindows Windows;
    // Running totals; a case sets them to zero before the step it wants to count.
    int CaChecks = 0, TokenChecks = 0;
    bool CaAnswer = true, TokenAnswer = true;
    // Texts of the result windows only; message boxes are found through Messages().
    std::vector<std::string> ResultTexts;

private:
    viewlib::TResultInfoUi FSavedResultUi;
};

}  // namespace withholdview::testing
