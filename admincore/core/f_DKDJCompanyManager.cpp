/*
 * Builds the company manager and supplies what the login flow relies on: the company lists, the
 * slots for the views and the start of the business modules. The constructor starts the global
 * root if the host has not, then wires up the helper that loads companies. Lists are loaded on
 * demand and kept. The business start reads the current withholding agent from the globals, so
 * that agent has to be set before it is called. Failures are gathered in FErrorInfo, which callers
 * read after an empty or false result.
 */
#include "admincore/core/f_DKDJCompanyManager.h"

#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace admincore {

using framework::DebugLogError;
using framework::DebugLogFailedSQL;
using framework::DebugWriteLog;
using framework::IKjywrInfo;
using framework::IKjywrInfos;

// --- the registration request

void TDKDJRegisteInfo::Clear() {
    FKJYWRBM.clear();
    FKJYWRMC.clear();
    FPassWord.clear();
    // The declaration mode goes back to 1 and not to 0, unlike the registration type below.
    FSBMS = 1;
    FRegisteType = 0;
    FLoginParam.clear();
}

// Which fields are needed depends on FRegisteType. The message names the first gap, and the result
// is true exactly when it stays empty. Type 2 with a login parameter but no password gives the
// password message and false; type 0 does not look at the password.
bool TDKDJRegisteInfo::Verify(std::string& message) {
    message.clear();
    try {
        switch (FRegisteType) {
            case 0:
                if (FKJYWRBM.empty()) message = "扣缴义务人编码不能为空。";
                break;
            case 1:
                if (FLoginParam.empty()) message = "启动参数不能为空。";
                break;
            case 2:
                if (FLoginParam.empty())
                    message = "网税系统用户名不能为空。";
                else if (FPassWord.empty())
                    message = "网税系统用户密码不能为空。";
                break;
            case 3:
                if (FKJYWRBM.empty())
                    message = "扣缴义务人编码不能为空。";
                else if (FPassWord.empty())
                    message = "申报密码不能为空。";
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TDKDJRegisteInfo.Verify]") + e.what());
        // An empty message means success to the caller, so an exception has to leave a text
        // behind.
        if (message.empty()) message = e.what();
    }
    return message.empty();
}

// --- construction

TDKDJCompanyManager::TDKDJCompanyManager() : FErrorInfo(framework::CreateErrorInfo()) {
    try {
        // If this fails the list stays null, which GetAllCompanies treats like an empty one and
        // tries to load.
        FCompanies = framework::GetGlobalVars()->NewKjywrInfos();
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TDKDJCompanyManager.Create", e.what());
    }
    std::string params;
    // Caught apart from the step above, so that one failing does not keep the other from running.
    try {
        if (framework::GetPlatformManager()->GetEditionCode() == "Hvk2")
            framework::GetBaseFuncs()->SetParamValue(params, "STARTTYPE", "1");
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TDKDJCompanyManager.Create", e.what());
    }
    // Comes after the edition test, which completes the parameters: STARTTYPE is 1 for that
    // edition, and for others the text stays empty.
    InitDUDIBaseInfo(params);

    TDKDJManageHelperEnv env;
    // Functions and not values: the helper asks the globals at each use, so it does not hold on to
    // a connection fetched at construction.
    env.MainDB = [] { return framework::GetGlobalVars()->GetMainDB(); };
    env.NewKjywrInfo = [] { return framework::GetGlobalVars()->NewKjywrInfo(); };
    env.NewKjywrInfos = [] { return framework::GetGlobalVars()->NewKjywrInfos(); };
    // Holds no counted reference: the store is the manager's own and dies with it.
    env.AllCompanies = [this] { return GetAllCompanies(); };
    FManageHelper = rtl::MakeRef<TDKDJManageHelper>(std::move(env));
    FCompanyDownLoader = NewCompanyDownLoader();
    FHdxxDownLoader = NewHdxxDownLoader();
}

TDKDJCompanyManager::~TDKDJCompanyManager() = default;

// Has no result to return to the constructor that calls it, so a failed start shows in FErrorInfo
// alone.
void TDKDJCompanyManager::InitDUDIBaseInfo(std::string_view params) {
    try {
        // Dates are formatted and parsed without a locale: no process-wide format to set.
        auto globals = framework::GetGlobalVars();
        // A root the host has started already keeps its start type and connection.
        if (!globals->IsInited() && globals->Init(params) != 0)
            FErrorInfo->Assign(globals->GetErrorInfo().Get());
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TDKDJCompanyManager.InitDUDIBaseInfo",
                                      e.what());
    }
}

// --- view slots

template <class I>
void TDKDJCompanyManager::SetSlot(rtl::Ref<I>& slot, rtl::Ref<I> view, std::string_view name,
                                  std::string_view window) {
    // Logged before the assignment, while the slot still tells whether an earlier view is being
    // replaced.
    DebugWriteLog(std::string(name) + " " + std::string(window) + (slot ? "被重置。" : "初始化。"));
    // The old view's reference is released here. An empty view clears the slot.
    slot = std::move(view);
}

// Like the setters after it, this chooses the slot and the names for the log and leaves the work
// to SetSlot.
void TDKDJCompanyManager::SetMutilSelector(rtl::Ref<IDKDJMutilSelector> view) {
    SetSlot(FMutilSelector, std::move(view), "DUDICompanyManager.MutilSelector", "多企业管理界面");
}

void TDKDJCompanyManager::SetCompanyPicker(rtl::Ref<IDKDJCompanyPicker> view) {
    SetSlot(FCompanyPicker, std::move(view), "DUDICompanyManager.CompanyPicker", "报验户选择器");
}

void TDKDJCompanyManager::SetBranchSetter(rtl::Ref<IDKDJBranchSetter> view) {
    SetSlot(FBranchSetter, std::move(view), "DUDICompanyManager.BranchSetter", "分部门设置");
}

void TDKDJCompanyManager::SetRegisteView(rtl::Ref<IDKDJRegisteView> view) {
    SetSlot(FRegisteView, std::move(view), "DUDICompanyManager.RegisteView", "注册向导界面");
}

void TDKDJCompanyManager::SetLoginView(rtl::Ref<IDKDJLoginView> view) {
    SetSlot(FLoginView, std::move(view), "DUDICompanyManager.LoginView", "登录界面");
}

void TDKDJCompanyManager::SetBranchSelector(rtl::Ref<IDKDJBranchSelector> view) {
    SetSlot(FBranchSelector, std::move(view), "DUDICompanyManager.BranchSelector",
            "分部门选择界面");
}

void TDKDJCompanyManager::SetOperatorCollector(rtl::Ref<IDKDJOperatorCollector> view) {
    SetSlot(FOperatorCollector, std::move(view), "DUDICompanyManager.OperatorCollector",
            "操作员采集界面");
}

rtl::Ref<IDKDJRegisteInfo> TDKDJCompanyManager::NewRegisteInfo() {
    return rtl::MakeRef<TDKDJRegisteInfo>();
}

// --- the company lists

rtl::Ref<IKjywrInfos> TDKDJCompanyManager::GetAllCompanies() {
    return framework::RunGuardedAs<rtl::Ref<IKjywrInfos>>(
        FErrorInfo.Get(), "TDKDJCompanyManager.GetAllCompanies", nullptr,
        [&]() -> rtl::Ref<IKjywrInfos> {
            if (!FManageHelper) {
                FErrorInfo->SetError(CompanyErrorOwn, "系统错误，请联系服务提供商。");
                DebugLogError("TDKDJCompanyManager.GetAllCompanies FManagHelper = ni，提示：" +
                              FErrorInfo->GetErrorMsg());
                return nullptr;
            }
            // A filled list is returned without reading the table again; a null or empty one is
            // loaded on each call until it has entries.
            if (!FCompanies || FCompanies->GetCount() == 0) {
                // A failed load is recorded, but the list is still returned as it stands, null
                // included, so callers have to test it.
                if (!FManageHelper->LoadCompanies(FCompanies))
                    FErrorInfo->Assign(FManageHelper->GetErrorInfo().Get());
            }
            LogCompanyTable();
            return FCompanies;
        });
}

// Writes the codes and ids found in the table to the log once per manager. A failure sets the
// error info but does not change the list that GetAllCompanies returns.
void TDKDJCompanyManager::LogCompanyTable() {
    if (FCompanyTableLogged) return;
    auto db = framework::GlobalVarsMainDB();
    constexpr const char* sql = "SELECT KJYWRBM, KJYWRID FROM KJYWRXXB";
    auto query = db ? db->NewQuery() : nullptr;
    if (!query || !query->OpenSQL(sql)) {
        FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
        DebugLogFailedSQL(std::string("查询企业信息列表失败：") +
                              (query ? query->GetLastError() : std::string("没有数据库连接")),
                          sql);
        return;
    }
    std::string line = "当前数据库企业信息列表：";
    // Each row adds code, underscore, id and a bar, so two companies read like A1_1|B2_2|.
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        line += record->Field(0)->AsString() + "_" + record->Field(1)->AsString() + "|";
    }
    DebugWriteLog(line);
    // Set after a successful query, so a failed one is tried again at the next call.
    FCompanyTableLogged = true;
}

// Builds a new list on each call, so adding to or removing from the result leaves the manager's
// own list alone. A company switched off drops out at the next call without a reload.
rtl::Ref<IKjywrInfos> TDKDJCompanyManager::GetValidCompanies() {
    return framework::RunGuardedAs<rtl::Ref<IKjywrInfos>>(
        FErrorInfo.Get(), "TDKDJCompanyManager.GetValidCompanies", nullptr,
        [&]() -> rtl::Ref<IKjywrInfos> {
            auto all = GetAllCompanies();
            if (!all) return nullptr;
            auto valid = framework::GetGlobalVars()->NewKjywrInfos();
            for (int32_t i = 0; i < all->GetCount(); ++i) {
                auto company = all->GetInfo(i);
                if (company->GetYXBZ()) valid->Add(company);
            }
            return valid;
        });
}

// --- the business start

bool TDKDJCompanyManager::InitDUDIBusinessInfo(svclib::IProgressView* view) {
    // Declared outside the guarded body, so it is still alive when an exception is handled and is
    // destroyed on each way out.
    framework::TFinishedProgress progress(view);
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.InitDUDIBusinessInfo", [&]() -> bool {
            progress->Start("正在初始化申报信息，请稍候...", 100, "进度");
            progress->SetPosition(0);
            // A random figure and not a measure of work done; do not base logic on the position.
            progress->SetPosition(RandomBelow(30));
            auto globals = framework::GetGlobalVars();
            // The withholding agent and the person manager are dealt with for start type "0".
            // Other types go straight on to the dictionaries and the modules.
            if (globals->GetStartType() == "0") {
                auto agent = globals->GetKjywrInfo();
                framework::DebugWriteSeparator();
                DebugWriteLog("当前企业信息:");
                DebugWriteLog(rtl::Format("扣缴义务人名称：%s", {agent->GetKJYWRMC()}));
                DebugWriteLog(rtl::Format("扣缴义务人编码：%s", {agent->GetKJYWRBM()}));
                DebugWriteLog(rtl::Format("税务登记证号：%s", {agent->GetSWDJZH()}));
                DebugWriteLog(rtl::Format("企业ID：%d", {agent->GetKJYWRID()}));
                DebugWriteLog(rtl::Format("是否上市：%s", {FlagText(agent->GetSFSS())}));
                DebugWriteLog(rtl::Format("是否特定行业：%s", {FlagText(agent->GetSFTDHY())}));
                // Kept for later as well: the same month is handed to the person manager if it
                // turns out to be empty.
                const std::string sdyf = globals->GetSystemBusinessInfo()->GetSDYF();
                DebugWriteLog(rtl::Format(
                    "所得月份：%s", {globals->GetBaseFuncs()->FormatMonth(sdyf, "yyyy年MM月")}));
                framework::DebugWriteSeparator();

                auto persons = payeecore::TaxNsrManager();
                if (!persons) throw rtl::Exception("创建纳税人管理接口失败！");
                // Used up to twice below. UnInit comes before Init because the manager may still
                // be set up for the company entered before, and on the second run it surely is
                // from the first.
                auto restart = [&]() -> bool {
                    persons->UnInit();
                    std::string message;
                    // The arrow operator is called by name to get the plain pointer that Init
                    // takes.
                    if (persons->Init(message, progress.operator->()) == 0) return true;
                    FErrorInfo->Assign(persons->GetErrorInfo().Get());
                    return false;
                };
                if (!restart()) return false;
                auto items = persons->GetNsrItems();
                // With no persons the manager is set to the current month and started again. The
                // count is not tested a second time: a company without any persons is a valid case
                // and goes on.
                if (!items || items->GetCount() == 0) {
                    persons->ChangeBLSDYF(sdyf);
                    if (!restart()) return false;
                }
                if (auto ca = globals->GetCAManager()) ca->ClearAuxTexts();
            }
            progress->SetCaption("正在加载核定信息，请稍候...");
            auto dictionaries = framework::GetCodeDictService();
            // A failed dictionary update is logged and the start goes on, unlike a failing module
            // reset below.
            if (dictionaries->UpdateAllDict(0) != 0)
                DebugLogError("TDKDJCompanyManager.InitDUDIBusinessInfo UpdateAllDict：" +
                              dictionaries->GetErrorInfo()->GetErrorMsg());
            // Added to the present position: from 20, a draw of 15 gives 35.
            progress->SetPosition(progress->GetPosition() + RandomBelow(40));
            progress->SetCaption("正在初始化业务信息，请稍候...");

            auto withholding = withholdcore::Ulv_YKYJ_CategoryManager();
            // This module is required, so its absence counts as a failure just like a failed
            // reset. Null is tested first, which keeps ReSet from being called on nothing.
            if (!withholding || withholding->ReSet() != 0) {
                FErrorInfo->SetError(CompanyErrorOwn, "初始化综合所得预扣预缴失败。");
                return false;
            }
            // The other two sub-applications' modules are outside: without them there is
            // nothing of theirs to reset.
            if (auto classified = framework::CategoryManager();
                classified && classified->ReSet() != 0) {
                FErrorInfo->SetError(CompanyErrorOwn, "初始化分类所得代扣代缴失败。");
                return false;
            }
            if (auto nonResident = framework::Ulv_FJM_CategoryManager();
                nonResident && nonResident->ReSet() != 0) {
                FErrorInfo->SetError(CompanyErrorOwn, "初始化非居民代扣代缴失败。");
                return false;
            }
            return true;
        });
}

// --- registration with the framework

namespace {

// Provides TDKDJCompanyManager_Class, whose address is registered below.
ULV_SERVICE_CLASS(TDKDJCompanyManager);

void RegisterCompanyManager() {
    framework::RegisterServiceClass(IDKDJCompanyManager::IID, &TDKDJCompanyManager_Class);
}

// Must use the same IID as the registration, or the class would stay registered after this unit is
// gone.
void UnRegisterCompanyManager() { framework::UnRegisterServiceClass(IDKDJCompanyManager::IID); }

// An object at namespace scope, so it is constructed when the program or library loads and
// destroyed at its end, without a call from elsewhere.
const framework::TUnitRegistration CompanyManagerRegistration(RegisterCompanyManager,
                                                              UnRegisterCompanyManager);

}  // namespace

}  // namespace admincore
