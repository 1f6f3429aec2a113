/*
 * Answers the company view's calls by passing them to the host objects that hold the data: the
 * company manager, the global variables, the platform manager, the UI service and hostlib. No
 * state is kept here, so an answer reflects the host at the moment of the call. DeclareState and
 * AddCompany do more of the work themselves: the first looks up one company's declaration for the
 * current month, the second runs the new-company dialog modally. DeclareState catches standard
 * exceptions and logs them; the other methods let them pass to the caller.
 */
#include "shellview/company/CompanyMgrServices.h"

#include <QDialog>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "hostlib/HostLib.h"
#include "rtl/Exceptions.h"
#include "shellview/registration/RegisteServices.h"
#include "shellview/registration/f_FrmNewCompany.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace shellview::company {

namespace {

// The message the main views refresh their company on; they do not read its parameters.
constexpr uint32_t MsgSwitchTaxpayer = 1043;

using registration::CompanyManager;

// An app that is not there, or whose main view handle is 0, is skipped, so the caller can pass on
// whatever the globals return.
void PostTo(const rtl::Ref<framework::ISubAppInfo>& app) {
    if (!app) return;
    const uint32_t view = app->GetMainViewHandle();
    if (view != 0)
        hostlib::PostMessageTo(static_cast<hostlib::THandle>(view), MsgSwitchTaxpayer, 0, 0);
}

}  // namespace

rtl::Ref<framework::IKjywrInfos> TCompanyMgrServices::ValidCompanies() {
    return CompanyManager()->GetValidCompanies();
}
rtl::Ref<framework::IKjywrInfos> TCompanyMgrServices::NewList() {
    return framework::GetGlobalVars()->NewKjywrInfos();
}
bool TCompanyMgrServices::UnRegisteCompany(framework::IKjywrInfo* company) {
    return CompanyManager()->UnRegisteCompany(company);
}
int32_t TCompanyMgrServices::SaveCompany(framework::IKjywrInfo* company, std::string_view values) {
    return CompanyManager()->SaveCompany(company, values);
}
void TCompanyMgrServices::ClearCompanyError() {
    // There may be no error object; then there is nothing to clear.
    if (auto error = CompanyManager()->GetErrorInfo()) error->Clear();
}
rtl::Ref<framework::IKjywrInfo> TCompanyMgrServices::CurrentCompany() {
    return framework::GetGlobalVars()->GetKjywrInfo();
}
rtl::Ref<admincore::ICZYManager> TCompanyMgrServices::Operators() {
    return registration::TRegisteServices().Operators();
}
void TCompanyMgrServices::SetParamValue(std::string& params, std::string_view name,
                                        std::string_view value) {
    // The result is written into `params` itself; nothing is returned.
    framework::GetBaseFuncs()->SetParamValue(params, name, value);
}
bool TCompanyMgrServices::IsCompanyCountCtrl() {
    return framework::GetGlobalVars()->GetSysConfig()->GetIsCompanyCountCtrl();
}
int32_t TCompanyMgrServices::MaxCompanyCount() {
    return framework::GetGlobalVars()->GetSysConfig()->GetMaxCompanyCount();
}
std::string TCompanyMgrServices::EditionCode() {
    return framework::GetPlatformManager()->GetEditionCode();
}
void TCompanyMgrServices::PostSwitchTaxpayer() {
    auto vars = framework::GetGlobalVars();
    PostTo(vars->GetDUDIAppInfo());
    PostTo(vars->GetSubApp95Info());
}
bool TCompanyMgrServices::AddCompany() {
    // Declared before the dialog and so destroyed after it: the dialog is built on `env`, which
    // must last as long.
    registration::TRegisteServices env;
    auto dialog = registration::CreateNewCompanyDialog(env, [] {
        // Fills a new record from the current company, so that what is written to the copy leaves
        // the session's own record alone.
        auto copy = framework::GetGlobalVars()->NewKjywrInfo();
        copy->CopyFrom(framework::GetGlobalVars()->GetKjywrInfo().Get());
        return copy;
    });
    return dialog->ShowModal() == QDialog::Accepted;
}
void TCompanyMgrServices::CloseSplash() { hostlib::CloseSplash(); }

TCompanyDeclareState TCompanyMgrServices::DeclareState(framework::IKjywrInfo& company) {
    TCompanyDeclareState state;
    try {
        auto category = withholdcore::Ulv_YKYJ_CategoryManager();
        // GetDeclareManager hands its result back through this argument; it stays null when there
        // is no category manager, and the test below catches that.
        rtl::Ref<withholdcore::IYKYJDeclareManager> declare;
        if (category) category->GetDeclareManager(declare);
        // The income month every company declares now: the session's current one (read here,
        // so that the declaration manager's own month is left alone).
        auto business = framework::GlobalVarsSystemBusinessInfo();
        const std::string sdyf = business ? business->GetSDYF() : std::string();
        // Without a manager or a month the state is unknown and goes back as constructed. That is
        // kept apart from the text for an undeclared company set further down.
        if (!declare || sdyf.empty()) return state;
        rtl::Ref<withholdcore::IYKYJDeclareInfo> info;
        // Any result but 0 is a failure: the manager's message goes to the log and the company is
        // listed without a state.
        if (declare->LoadAgentData(company.GetKJYWRID(), sdyf, info) != 0) {
            LogError("[TFrmCompanyMgrView.DeclareState]" + declare->GetLastError()->GetErrorMsg());
            return state;
        }
        // A load that succeeds without a record means nothing is declared for the month. With a
        // record, the text is the record's own and SBBZ alone decides Declared: 2 gives true,
        // while 1 still shows its text but gives false.
        state.Text = info ? info->GetDeclareStateText() : std::string("未申报");
        state.Declared = info && info->GetSBBZ() == 2;
    } catch (const std::exception& e) {
        // A company whose state cannot be read shows none; the list stays.
        LogError(std::string("[TFrmCompanyMgrView.DeclareState]") + e.what());
    }
    return state;
}
void TCompanyMgrServices::ShowMessage(std::string_view text) {
    framework::GetUIService()->ShowMessage(text, "提示", svclib::mkInfo);
}
bool TCompanyMgrServices::Confirm(std::string_view text) {
    // Yes is the one answer that confirms; any other way of ending the box counts as a no.
    return framework::GetUIService()->Confirm(text, "提示") == svclib::mrYes;
}
void TCompanyMgrServices::Enter(std::string_view name) { framework::DebugEnter(name); }
void TCompanyMgrServices::Leave(std::string_view name) { framework::DebugLeave(name); }
void TCompanyMgrServices::Log(std::string_view text) { framework::DebugWriteLog(text); }
void TCompanyMgrServices::LogError(std::string_view text) { framework::DebugLogError(text); }

}  // namespace shellview::company
