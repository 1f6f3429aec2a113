// The company manager's operations that change the set of companies and their data:
// registration, update from the tax authority, saving edited values, removal, the download for
// the views and the file shared with sibling programs.
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "admincore/core/f_DKDJPreLoginImpl.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"

namespace admincore {

using framework::DebugLogError;
using framework::DebugLogFailedSQL;
using framework::DebugWriteLog;
using framework::IKjywrInfo;
using framework::IKjywrInfos;

namespace {

// Shared by the early check in RegisteCompany and the two later ones in DoRegisteCompany, so that
// the user reads the same text wherever the duplicate is found. The placeholder takes the tax
// number.
constexpr const char* AlreadyRegistered = "纳税人识别号【%s】已存在，请勿重复注册。";
constexpr const char* CompanyUnitTable = "KJYWRXXBMFB";

// The fields the settings views edit; SaveCompany leaves every other field as it is stored.
constexpr const char* EditableFields[] = {
    "KJYWRMC", "LXR", "LXDH", "LXDZ",   "YZBM", "DZXX",   "BSRXM",     "CWFZR", "FRDB",
    "QQHM",    "BZ",  "SFSS", "SFTDHY", "SBMS", "DZBSZH", "FBMSBSFQY", "BMBH",  "BMMC"};

// Ignores case. SaveCompany silently skips a name that is not in the table, so a new input field
// in the settings views is not stored until it is added there.
bool IsEditable(const std::string& name) {
    return std::any_of(std::begin(EditableFields), std::end(EditableFields),
                       [&](const char* field) { return rtl::SameText(name, field); });
}

// The progress view is hidden while a modal window asks the user, and shown again after.
template <class F>
void WithProgressHidden(svclib::IProgressView& view, F&& ask) {
    // The state is remembered so that a view that was already hidden stays hidden after the
    // question.
    const bool visible = view.GetVisible();
    if (visible) view.Hide();
    ask();
    if (visible) view.Show();
}

// The stored companies that match the downloaded ones: same tax number (ignoring case), or the
// same non-empty registration number. Each stored company goes once into `valid` or `invalid`.
void MatchList(IKjywrInfos* downloaded, IKjywrInfos* stored, rtl::Ref<IKjywrInfos>& valid,
               rtl::Ref<IKjywrInfos>& invalid) {
    // A missing list throws instead of giving two empty results, because an empty result means
    // "not registered yet" and would let a registration go on.
    if (!downloaded || !stored) throw rtl::Exception("参数异常。");
    auto globals = framework::GetGlobalVars();
    // A list passed in as `invalid` is emptied and reused, while `valid` is always replaced by a
    // new list. After this point both are non-null, which the callers rely on when they ask for
    // the count.
    if (invalid)
        invalid->Clear();
    else
        invalid = globals->NewKjywrInfos();
    valid = globals->NewKjywrInfos();
    for (int32_t i = 0; i < downloaded->GetCount(); ++i) {
        auto one = downloaded->GetInfo(i);
        // A downloaded entry without a tax number matches nothing, even if it has a registration
        // number.
        if (one->GetKJYWRBM().empty()) continue;
        for (int32_t j = 0; j < stored->GetCount(); ++j) {
            auto candidate = stored->GetInfo(j);
            // Example: the download has tax number 91A and registration number 100. A stored 91a
            // matches by the first test, and a stored 92B with number 100 matches by the second,
            // so a company whose tax number has changed is still found. Without the empty test,
            // two companies that both lack a registration number would count as the same.
            const bool same =
                rtl::SameText(candidate->GetKJYWRBM(), one->GetKJYWRBM()) ||
                (!one->GetDJXH().empty() && rtl::SameText(candidate->GetDJXH(), one->GetDJXH()));
            if (!same) continue;
            // This is a reference to one of the two output lists, so the Add below changes the
            // caller's list directly.
            auto& into = candidate->GetYXBZ() ? valid : invalid;
            // Two downloaded entries can match the same stored company, for example one by tax
            // number and one by registration number. IndexOf keeps the second hit from adding it
            // again, which matters because callers branch on the count.
            if (into->IndexOf(candidate.Get()) < 0) into->Add(candidate);
        }
    }
}

// The first company of the list whose tax number equals `kjywrbm` ignoring case.
rtl::Ref<IKjywrInfo> FindByTaxNumber(IKjywrInfos& list, const std::string& kjywrbm) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto company = list.GetInfo(i);
        if (rtl::SameText(company->GetKJYWRBM(), kjywrbm)) return company;
    }
    return nullptr;
}

std::string RegionCode() {
    // Without a platform manager the code is empty, so the "33" prefix test in DoUpdateCompanyInfo
    // does not hold.
    auto platform = framework::GetPlatformManager();
    return platform ? platform->GetCurrentXZQHDM() : std::string();
}

std::string EditionCode() {
    // Without a platform manager the code is empty, which differs from "M9". The duplicate checks
    // then treat the program like the other non-M9 editions.
    auto platform = framework::GetPlatformManager();
    return platform ? platform->GetEditionCode() : std::string();
}

// Puts the current withholding agent and its declaration token back as they were when the
// object was made. Meanwhile no token is held: a held one belongs to the current agent and would
// pass another company's password check unchecked.
class TAgentRestore {
public:
    // The token is read in the initializer list, before the body clears it. The reverse order
    // would save an empty token and lose the real one.
    explicit TAgentRestore(framework::ICAManager& ca)
        : FAgent(framework::GetGlobalVars()->GetKjywrInfo()), FCA(ca), FToken(ca.GetToken()) {
        // A separate copy is needed because DeclarePasswordCheck overwrites the shared agent
        // object in place. Holding a reference to that object alone would not keep its old values.
        FCopy = framework::GetGlobalVars()->NewKjywrInfo();
        FCopy->CopyFrom(FAgent.Get());
        FCA.SetToken("");
    }
    ~TAgentRestore() {
        // An exception leaving a destructor ends the program, so a failed restore is only logged.
        try {
            FCA.SetToken(FToken);
            // The old values are copied back into the same object, so whoever holds a reference to
            // the current agent sees them again.
            FAgent->CopyFrom(FCopy.Get());
        } catch (const std::exception& e) {
            DebugLogError(std::string("[DeclarePasswordCheck]") + e.what());
        }
    }
    // A second instance would restore the agent and the token twice, the later time possibly over
    // newer values.
    TAgentRestore(const TAgentRestore&) = delete;
    TAgentRestore& operator=(const TAgentRestore&) = delete;

private:
    // The live global object. FCopy below holds the values it had at construction.
    rtl::Ref<IKjywrInfo> FAgent;
    rtl::Ref<IKjywrInfo> FCopy;
    framework::ICAManager& FCA;
    const std::string FToken;
};

}  // namespace

// --- registration

void TDKDJCompanyManager::RegisteCompany(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                                         rtl::Ref<IKjywrInfo>& company) {
    // The outcome reaches the caller through `company` alone: null means failure, and the guard's
    // bool is dropped. The request is verified, checked against the stored companies, sent to the
    // downloader by DoDownloadCompany, and then matched, checked and stored by DoRegisteCompany.
    framework::TDebugScope trace("TDKDJCompanyManager.RegisteCompany");
    // Cleared before anything can fail, so no early return leaves the caller with a company from a
    // previous call.
    company = nullptr;
    framework::TFinishedProgress progress(view, "正在注册企业，请稍候...", 100, "进度");
    framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.RegisteCompany", [&]() -> bool {
            progress->Show();
            if (!request) {
                FErrorInfo->SetError(CompanyErrorOwn, "参数IDKDJRegisteInfo不能为空。");
                DebugLogError("TDKDJCompanyManager.RegisteCompany 参数ARegister为空。");
                return false;
            }
            std::string message;
            if (!request->Verify(message)) {
                FErrorInfo->SetError(CompanyErrorOwn, message);
                return false;
            }
            const uint8_t kind = request->GetRegisteType();
            // For types 1 and 2 the duplicate check happens only after the download, in
            // DoRegisteCompany. The other types can be refused here without a download, from the
            // tax number alone.
            if (kind != 1 && kind != 2) {
                const std::string kjywrbm = request->GetKJYWRBM();
                if (kjywrbm.empty()) throw rtl::Exception("注册时扣缴义务人编码未指定。");
                auto valid = GetValidCompanies();
                if (!valid) return false;
                auto known = FindByTaxNumber(*valid, kjywrbm);
                // A known tax number is refused unless its FBMSBBABZ is 1 and the edition is not
                // M9. With flag 1 under M9, or flag 0 under any edition, the request stops here.
                // With flag 1 elsewhere it goes on, and DoRegisteCompany compares registration
                // numbers.
                if (known && !(EditionCode() != "M9" && known->GetFBMSBBABZ() == 1)) {
                    FErrorInfo->SetErrorFmt(CompanyErrorOwn, AlreadyRegistered, {kjywrbm});
                    return false;
                }
            }
            // The positions are random steps and do not measure real progress.
            progress->SetPosition(RandomBelow(10));
            progress->SetCaption("正在下载企业信息，请稍候...");
            rtl::Ref<IKjywrInfos> downloaded;
            if (!DoDownloadCompany(request, downloaded)) return false;
            // DoRegisteCompany treats any count other than one as a choice for the user, so an
            // empty list must not reach it: it would open the picker with nothing to pick.
            if (!downloaded || downloaded->GetCount() == 0)
                throw rtl::Exception("下载企业信息产生不可预期错误。");
            progress->SetPosition(progress->GetPosition() + RandomBelow(50));
            progress->SetCaption("正在处理企业信息，请稍候...");
            DoRegisteCompany(request, downloaded.Get(), *progress.operator->(), company);
            return company != nullptr;
        });
}

bool TDKDJCompanyManager::DoDownloadCompany(IDKDJRegisteInfo* request,
                                            rtl::Ref<IKjywrInfos>& list) {
    // True comes only with at least one company in `list`. On false, FErrorInfo holds a text for
    // the user.
    if (!FCompanyDownLoader) {
        FErrorInfo->SetError(CompanyErrorOwn, "注册失败，请联系服务提供商。");
        DebugLogError("TDKDJCompanyManager.RegisteCompany FCompanyDownLoader = nil，详情：" +
                      FErrorInfo->GetErrorMsg());
        return false;
    }
    // Entries left from an earlier download would otherwise be matched and offered as if they
    // belonged to this request.
    if (list) list->Clear();
    const int32_t result = FCompanyDownLoader->DoDownLoad(request, list, nullptr);
    // A result of 0 with an empty list is not a success. It falls through to the error part below,
    // unlike in DownLoadCompany, which accepts it.
    if (result == 0 && list && list->GetCount() > 0) return true;
    if (result == 2 && request->GetSBMS() == 0) {
        // Without an answer a company that declares on paper is made here from the request.
        auto company = framework::GetGlobalVars()->NewKjywrInfo();
        // The tax number fills both number fields. The registration number stays unset because the
        // request has none, and DoUpdateCompanyInfo later takes its file import branch for such a
        // company.
        company->SetKJYWRBM(request->GetKJYWRBM());
        company->SetSWDJZH(request->GetKJYWRBM());
        company->SetKJYWRMC(request->GetKJYWRMC());
        company->SetSBMS(request->GetSBMS());
        if (IsShanghaiArea(RegionCode())) company->SetDZBSZH(request->GetLoginParam());
        if (!list) list = framework::GetGlobalVars()->NewKjywrInfos();
        list->Add(company);
        return true;
    }
    FErrorInfo->Assign(FCompanyDownLoader->GetErrorInfo().Get());
    // An empty answer carries no text of its own: the user still learns why nothing happened.
    if (FErrorInfo->GetErrorMsg().empty())
        FErrorInfo->SetErrorFmt(CompanyErrorOwn, "未下载到纳税人识别号【%s】的企业信息。",
                                {request->GetKJYWRBM()});
    return false;
}

void TDKDJCompanyManager::DoRegisteCompany(IDKDJRegisteInfo* request, IKjywrInfos* downloaded,
                                           svclib::IProgressView& view,
                                           rtl::Ref<IKjywrInfo>& company) {
    // Until the save succeeds, this method writes only to `chosen`, the downloaded object. A
    // refusal by any check therefore leaves the stored companies' entries as they were.
    company = nullptr;
    auto globals = framework::GetGlobalVars();
    auto all = GetAllCompanies();
    // Without the stored list no duplicate can be detected, so the registration stops.
    if (!all) return;
    rtl::Ref<IKjywrInfos> valid, invalid;
    MatchList(downloaded, all.Get(), valid, invalid);

    if (valid->GetCount() > 0) {
        // Where the host hands the company over (a ticket, the portal), the stored company is
        // the one it means.
        if (globals->GetTicketFlag() == "1" || globals->GetSysConfig()->GetIsLogInByMorvel()) {
            // The selector is asked only when several stored companies match. If it selects none,
            // `company` stays null. Without a selector the first match is taken. This path returns
            // without the identity and password checks and without saving, since the company is
            // already stored.
            if (valid->GetCount() > 1 && FBranchSelector)
                WithProgressHidden(view, [&] { FBranchSelector->Select(valid.Get(), company); });
            else
                company = valid->First();
            return;
        }
        auto first = valid->First();
        // Same exemption as in RegisteCompany, repeated because types 1 and 2 skipped it there and
        // because a match may now come from the registration number instead of the tax number.
        if (!(first->GetFBMSBBABZ() == 1 && EditionCode() != "M9")) {
            FErrorInfo->SetErrorFmt(CompanyErrorOwn, AlreadyRegistered, {first->GetKJYWRBM()});
            return;
        }
    }

    rtl::Ref<IKjywrInfo> chosen;
    if (downloaded->GetCount() == 1) {
        chosen = downloaded->First();
    } else {
        if (!FCompanyPicker) {
            FErrorInfo->SetError(CompanyErrorOwn, "系统错误，请联系服务提供商。");
            DebugLogError("TDKDJCompanyManager.DoRegisteCompany FCompanyPicker = nil，详情：" +
                          FErrorInfo->GetErrorMsg());
            return;
        }
        // The picker leaves `chosen` null when the user cancels, which is reported below as a
        // cancelled operation.
        WithProgressHidden(view, [&] { FCompanyPicker->Pick(downloaded, chosen); });
        if (!chosen) {
            FErrorInfo->SetError(CompanyErrorOwn, "用户取消操作。");
            DebugLogError("TDKDJCompanyManager.DoRegisteCompany LKJYWR = nil，详情：" +
                          FErrorInfo->GetErrorMsg());
            return;
        }
    }
    // Without an identity manager the check is skipped. Otherwise any result but 0 refuses the
    // company, and the manager's own text goes to the user.
    if (auto identity = GetIdentityManager();
        identity && identity->CompanyAuthVerify(chosen.Get()) != 0) {
        FErrorInfo->Assign(identity->GetErrorInfo().Get());
        return;
    }
    // Reached with valid matches only through the exemption above. The same tax number may then be
    // registered again under another registration number: with 100 stored, a chosen 200 passes and
    // a chosen 100 is refused.
    for (int32_t i = 0; i < valid->GetCount(); ++i) {
        auto match = valid->GetInfo(i);
        if (rtl::SameText(match->GetDJXH(), chosen->GetDJXH())) {
            FErrorInfo->SetErrorFmt(CompanyErrorOwn, AlreadyRegistered, {match->GetKJYWRBM()});
            return;
        }
    }

    // An invalidated company registered again keeps its identifier and its list entry.
    rtl::Ref<IKjywrInfo> stored = invalid->GetCount() > 0 ? invalid->First() : nullptr;
    if (stored) {
        chosen->SetKJYWRID(stored->GetKJYWRID());
    } else {
        const int32_t id = MaxValidKJYWRID();
        // MaxValidKJYWRID has already put the database error into FErrorInfo.
        if (id < 0) return;
        chosen->SetKJYWRID(id);
    }
    // Moves the bar by a random part of what is left. The lower bound of 1 keeps the argument
    // positive when the bar is already at its maximum.
    view.SetPosition(view.GetPosition() +
                     RandomBelow(std::max(view.GetMax() - view.GetPosition(), 1)));
    view.SetCaption("正在处理企业信息，请稍候....");
    // Runs before the password check and the save, so a refusal by the portal leaves nothing
    // stored. Without a portal object the step is left out.
    if (FPelmarReact && !FPelmarReact->BaseInfoPerfection(chosen.Get())) {
        FErrorInfo->Assign(FPelmarReact->GetErrorInfo().Get());
        return;
    }
    if (!DeclarePasswordCheck(request, chosen.Get(), view)) return;
    if (IsShanghaiArea(RegionCode())) chosen->SetDZBSZH(request->GetLoginParam());
    if (!FManageHelper->SaveCompany(chosen.Get())) {
        FErrorInfo->Assign(FManageHelper->GetErrorInfo().Get());
        if (FErrorInfo->GetErrorMsg().empty())
            DebugLogError(
                "TDKDJCompanyManager.DoRegisteCompany 保存企业出错，但辅助类无日志记录。");
        return;
    }
    if (!stored) {
        // Added only after the save, so that the list never shows a company the store has refused.
        all->Add(chosen);
        DebugWriteLog(rtl::Format(
            "新增企业：ID【%d】，税号【%s】，名称【%s】，注册方式【%d】，登记序号【%s】",
            {chosen->GetKJYWRID(), chosen->GetKJYWRBM(), chosen->GetKJYWRMC(), chosen->GetSBMS(),
             chosen->GetDJXH()}));
        company = chosen;
    } else {
        // Logged before the copy below, because afterwards the old values no longer exist in
        // memory.
        DebugWriteLog(rtl::Format(
            "更新企业：原ID【%d】，原税号【%s】，原名称【%s】，原注册方式【%d】，原登记序号【%s】，"
            "原有效性【%s】；ID【%d】，税号【%s】，名称【%s】，注册方式【%d】，登记序号【%"
            "s】，有效性"
            "【%s】。",
            {stored->GetKJYWRID(), stored->GetKJYWRBM(), stored->GetKJYWRMC(), stored->GetSBMS(),
             stored->GetDJXH(), FlagText(stored->GetYXBZ()), chosen->GetKJYWRID(),
             chosen->GetKJYWRBM(), chosen->GetKJYWRMC(), chosen->GetSBMS(), chosen->GetDJXH(),
             FlagText(chosen->GetYXBZ())}));
        // The values go into the existing object, so the list entry and other references to it
        // stay valid. The caller gets that object and not `chosen`, because operations such as
        // UpdateCompanyInfo and UnRegisteCompany look a company up by object.
        stored->CopyFrom(chosen.Get());
        company = stored;
    }
    // The result is ignored on purpose of order: the company is already stored, and a failure to
    // write the shared file does not undo the registration.
    WriteQYXXToCommonFile(company.Get());
}

int32_t TDKDJCompanyManager::MaxValidKJYWRID() {
    // There is no filter on validity, so identifiers of invalidated companies count too and are
    // not handed out again while those companies keep their records.
    const std::string sql = std::string("SELECT MAX(KJYWRID) FROM ") + CompanyUnitTable;
    auto db = framework::GlobalVarsMainDB();
    auto query = db ? db->NewQuery() : nullptr;
    // Covers a missing database, a missing query and a failed statement alike. The SQL goes to the
    // log, and the user gets the general database text.
    if (!query || !query->OpenSQL(sql)) {
        DebugLogError(
            rtl::Format("TDKDJCompanyManager.MaxValidKJYWRID 执行SQL：【%s】失败，错误原因：%s",
                        {sql, query ? query->GetLastError() : std::string(),
                         db ? db->GetLastError() : std::string()}));
        FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
        return -1;
    }
    auto value = query->GetRecord()->Field(0);
    // Despite the name, this is the next free identifier: a stored maximum of 7 gives 8. On an
    // empty table MAX yields NULL and the first company gets 0, so 0 is a valid identifier and
    // only negative values mean failure.
    return value->IsNull() ? 0 : value->AsInteger() + 1;
}

bool TDKDJCompanyManager::DeclarePasswordCheck(IDKDJRegisteInfo* request, IKjywrInfo* company,
                                               svclib::IProgressView& view) {
    auto globals = framework::GetGlobalVars();
    // The check applies only to declaration mode 1 and only when the configuration asks for it. In
    // every other case it counts as passed.
    if (request->GetSBMS() != 1 || !globals->GetSysConfig()->GetIsRegCheckSBMM()) return true;
    try {
        auto ca = globals->GetCAManager();
        if (!ca) throw rtl::Exception("创建证书管理接口失败！");
        // The check's request header carries the company being registered.
        const TAgentRestore restore(*ca);
        // Must come after TAgentRestore is built, which saves the values overwritten here. Its
        // destructor puts them back on each way out of this block, including the early returns and
        // exceptions.
        globals->GetKjywrInfo()->CopyFrom(company);
        view.SetPosition(view.GetPosition() +
                         RandomBelow(std::max(view.GetMax() - view.GetPosition(), 1)));
        view.SetCaption("正在进行申报密码校验，请稍候...");
        const std::string password = request->GetPassWord();
        std::string message;
        // A company without a password on the server takes the one typed here: the clerk knows
        // no other. Unknown status: the verification below says what is wrong.
        bool isSet = true;
        // A password is set only if the query succeeded and reported that none exists. If the
        // query fails, nothing is changed on the server and VerifySbmm decides.
        if (ca->CheckSFSZSBMM(isSet, message, nullptr) == 0 && !isSet) {
            // The password rule is applied only to a password about to be set. One that already
            // exists on the server is not held to it here.
            if (globals->GetSysConfig()->GetCheckSBMM() &&
                ca->CheckSBMMRule(password, message) != 0) {
                FErrorInfo->SetError(CompanyErrorOwn, message);
                return false;
            }
            // The empty first argument stands for the old password, as none has been set yet.
            if (ca->ChangeSBMM("", password, message, nullptr) != 0) {
                FErrorInfo->SetError(CompanyErrorOwn, message);
                return false;
            }
        }
        // Also runs right after a password was set, so true always means that the verification
        // accepted the typed password.
        if (ca->VerifySbmm(password, message) != 0) {
            FErrorInfo->SetError(CompanyErrorOwn, message);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // By the time this handler runs, unwinding has already destroyed a TAgentRestore built
        // above, so the agent and token are back in place.
        DebugLogError(std::string("[DeclarePasswordCheck]") + e.what());
        return false;
    }
}

// --- update from the tax authority

int32_t TDKDJCompanyManager::UpdateCompanyInfo(IKjywrInfo* company, std::string_view params,
                                               svclib::IProgressView* view) {
    framework::TDebugScope trace("TDKDJCompanyManager.UpdateCompanyInfo");
    // Results: 0 means updated, 1 that the reported tax number differs from the stored one, 3 that
    // loading failed and the database has no such data from before, and -1 any other failure.
    return framework::RunGuarded(
        FErrorInfo.Get(), "TDKDJCompanyManager.UpdateCompanyInfo", [&]() -> int32_t {
            if (!company) {
                FErrorInfo->SetError(CompanyErrorOwn, "更新企业信息时未指定扣缴义务人信息。");
                DebugLogError("TDKDJCompanyManager.UpdateCompanyInfo AKJYWR = nil，详情：" +
                              FErrorInfo->GetErrorMsg());
                return -1;
            }
            auto all = GetAllCompanies();
            const int32_t index = all ? all->IndexOf(company) : -1;
            // Companies are compared as objects, not by tax number, so a copy with equal values is
            // refused. The global current agent is accepted although it may not be in the list.
            if (index < 0 && company != framework::GetGlobalVars()->GetKjywrInfo().Get()) {
                FErrorInfo->SetError(CompanyErrorOwn, "指定纳税人信息不存在。");
                DebugLogError(
                    "TDKDJCompanyManager.UpdateCompanyInfo "
                    "更新企业信息时传入的扣缴义务人实例异常：" +
                    rtl::Format(
                        "FCompanyList.IndexOf(AKJYWR) = %d，AKJYWR <> KjywrInfo = %s，提示：%s",
                        {index, "True", FErrorInfo->GetErrorMsg()}));
                return -1;
            }
            framework::TFinishedProgress progress(view);
            return DoUpdateCompanyInfo(company, params, *progress.operator->());
        });
}

int32_t TDKDJCompanyManager::DoUpdateCompanyInfo(IKjywrInfo* company, std::string_view params,
                                                 svclib::IProgressView& view) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TDKDJCompanyManager.DoUpdateCompanyInfo", [&]() -> int32_t {
            view.Start("正在更新企业信息，请稍候...", 100, "进度");
            view.Show();
            // Stays -1 until the very end, so each plain `return result` on the way reports a
            // failure.
            int32_t result = -1;
            if (!FHdxxDownLoader) {
                FErrorInfo->SetError(CompanyErrorOwn, "更新企业信息失败。");
                DebugLogError(
                    "TDKDJCompanyManager.DoUpdateCompanyInfo FHDXXDownloader = nil，详情：" +
                    FErrorInfo->GetErrorMsg());
                return result;
            }
            view.SetPosition(RandomBelow(10));
            view.SetCaption("正在校验授权信息，请稍候...");
            if (FPelmarReact && !FPelmarReact->BaseInfoPerfection(company)) {
                FErrorInfo->Assign(FPelmarReact->GetErrorInfo().Get());
                return result;
            }
            auto globals = framework::GetGlobalVars();
            // Download and import write into a copy, so if they or the save fail, the caller's
            // object does not carry half-loaded values.
            auto copy = globals->NewKjywrInfo();
            copy->CopyFrom(company);

            const rtl::TDateTime now = rtl::Now();
            bool loaded = false;
            // Only the date counts: a company updated at 08:00 is not loaded again at 17:00, but
            // one updated at 23:59 is loaded again after midnight. Region codes starting with 33
            // are loaded on every call.
            if (rtl::DateOf(company->GetGXSJ()) == rtl::DateOf(now) &&
                !rtl::StartsText("33", RegionCode())) {
                DebugWriteLog(rtl::Format(
                    "TDKDJCompanyManager.DoUpdateCompanyInfo "
                    "登记序号【%s】，税号【%s】，名称【%s】当日已"
                    "更新过核定信息，本次不再更新。",
                    {company->GetDJXH(), company->GetKJYWRBM(), company->GetKJYWRMC()}));
                // Today's earlier data counts as loaded, otherwise the method would end with -1.
                loaded = true;
            } else {
                std::string media = framework::GetBaseFuncs()->GetParamValue(params, "MediaFile");
                view.SetPosition(view.GetPosition() + RandomBelow(40));
                view.SetCaption("正在下载核定信息，请稍候...");
                int32_t got = -1;
                // A given media file always wins. Without one, a registration number leads to the
                // download, a company in mode 0 falls back to the default import file, and any
                // other mode without a registration number is an error.
                if (media.empty() && !copy->GetDJXH().empty()) {
                    got = FHdxxDownLoader->DoDownLoad(copy.Get(), &view);
                } else if (media.empty() && copy->GetSBMS() != 0) {
                    FErrorInfo->SetError(CompanyErrorOwn, "更新核定信息失败，企业登记序号为空。");
                    DebugLogError(
                        "TDKDJCompanyManager.DoUpdateCompanyInfo "
                        "网络申报模式更新企业信息时登记序号为空。");
                    return result;
                } else {
                    if (media.empty())
                        media = globals->GetDUDIAppInfo()->GetConfigsPath() +
                                "RevenueFile/RevenueFile.dat";
                    got = FHdxxDownLoader->DoImportMedia(copy.Get(), media, &view);
                }
                if (got != 0) {
                    FErrorInfo->Assign(FHdxxDownLoader->GetErrorInfo().Get());
                    DebugLogError(
                        "TDKDJCompanyManager.DoUpdateCompanyInfo 更新核定信息失败，提示：" +
                        FErrorInfo->GetErrorMsg());
                    // A failed load is fatal only when the database holds no earlier data. With
                    // earlier data the method goes on and saves, but `loaded` stays false, so the
                    // result is -1 unless the tax number differs.
                    if (!IsCompanyHasHDXX()) return 3;
                } else {
                    loaded = true;
                    // The time is set only after a successful load, so a failed attempt does not
                    // block another one on the same day.
                    copy->SetGXSJ(now);
                }
            }
            view.SetPosition(view.GetPosition() +
                             RandomBelow(std::max(view.GetMax() - view.GetPosition(), 1)));
            view.SetCaption("正在处理企业信息，请稍候...");

            // The tax number stays the stored one until the change tool has moved the data.
            const std::string reported = copy->GetKJYWRBM();
            copy->SetKJYWRBM(company->GetKJYWRBM());
            copy->SetSWDJZH(company->GetKJYWRBM());
            if (!FManageHelper->SaveCompany(copy.Get())) {
                FErrorInfo->Assign(FManageHelper->GetErrorInfo().Get());
                return result;
            }
            // The reported number returns to the copy after the save. Example: stored 91A,
            // reported 92B. The record is saved under 91A, then ChangeKJYWRBM receives the company
            // with 91A and the copy with 92B, and the result is 1.
            copy->SetKJYWRBM(reported);
            copy->SetSWDJZH(reported);
            if (company == globals->GetKjywrInfo().Get()) {
                if (!FLoginedCompany)
                    throw rtl::Exception("系统错误，更新扣缴义务人信息时内存变量无记录。");
                DebugWriteLog(
                    "TDKDJCompanyManager.DoUpdateCompanyInfo 根据全局的KjywrInfo更新企业信息");
                // FLoginedCompany is updated separately from the global agent so that the two keep
                // the same values.
                FLoginedCompany->CopyFrom(copy.Get());
            }
            // A difference in case alone is not a change of number. On a real change the caller's
            // object is left untouched.
            if (!rtl::SameText(reported, company->GetKJYWRBM())) {
                if (FPelmarReact) FPelmarReact->ChangeKJYWRBM(company, copy.Get());
                return 1;
            }
            company->CopyFrom(copy.Get());
            // The store and the object are already updated here. A refusal by the portal does not
            // undo that, but the result stays -1 and the portal's text is reported.
            if (!FPelmarReact || FPelmarReact->UpdateCompanyInfo(copy.Get())) {
                if (loaded) result = 0;
                if (FPelmarReact) FPelmarReact->RefreshFrameCompanyInfo(copy.Get());
            } else {
                FErrorInfo->Assign(FPelmarReact->GetErrorInfo().Get());
            }
            return result;
        });
}

// Tells DoUpdateCompanyInfo whether it can continue on older data after a failed load. Any
// database problem gives false, which the caller turns into result 3.
bool TDKDJCompanyManager::IsCompanyHasHDXX() {
    auto db = framework::GlobalVarsMainDB();
    auto query = db ? db->NewQuery() : nullptr;
    if (!query) {
        FErrorInfo->SetError(CompanyErrorOwn, CompanyDatabaseFailedText);
        DebugLogError("TDKDJCompanyManager.IsCompanyHasHDXX 创建数据库查询接口失败，提示：" +
                      FErrorInfo->GetErrorMsg());
        return false;
    }
    if (!db->TableExists("PZB_NEW")) {
        FErrorInfo->SetError(CompanyErrorOwn, "数据库异常。");
        DebugLogError("TDKDJCompanyManager.IsCompanyHasHDXX 核定信息配置表不存在，提示：" +
                      FErrorInfo->GetErrorMsg());
        return false;
    }
    // Adds the row counts of both tables, so rows in either one are enough: 0 and 12 give 12.
    // There is no filter by company, so the answer is for the whole database.
    constexpr const char* sql =
        "SELECT SUM(HDXX) AS HDXXCOUNT FROM (SELECT COUNT(1) AS HDXX FROM PZB_NEW UNION ALL "
        "SELECT COUNT(1) AS HDXX FROM PZB)";
    if (!query->OpenSQL(sql)) {
        FErrorInfo->SetError(CompanyErrorOwn, CompanyDatabaseFailedText);
        DebugLogFailedSQL(rtl::Format("TDKDJCompanyManager.IsCompanyHasHDXX 执行SQL失败，提示：%s。",
                                      {query->GetLastError()}),
                          sql);
        return false;
    }
    return !query->Eof() && query->GetRecord()->Field(0)->AsInteger() > 0;
}

// --- saving edited values

int32_t TDKDJCompanyManager::SaveCompany(IKjywrInfo* company, std::string_view values) {
    framework::TDebugScope trace("TDKDJCompanyManager.SaveCompany");
    return framework::RunGuarded(
        FErrorInfo.Get(), "TDKDJCompanyManager.SaveCompany", [&]() -> int32_t {
            if (!FManageHelper) {
                FErrorInfo->SetError(CompanyErrorOwn, "系统异常，保存扣缴义务人失败。");
                DebugLogError("TDKDJCompanyManager.SaveCompany FManagHelper = nil，提示：" +
                              FErrorInfo->GetErrorMsg());
                return -1;
            }
            auto all = GetAllCompanies();
            auto globals = framework::GetGlobalVars();
            const bool current = company && company == globals->GetKjywrInfo().Get();
            // Accepts only an object from the company list or the global current agent, compared
            // as objects. If the list cannot be read, the current agent can still be saved.
            if (!company || ((!all || all->IndexOf(company) < 0) && !current)) {
                FErrorInfo->SetError(CompanyErrorOwn, "无效的扣缴义务人，保存失败。");
                DebugLogError(
                    "TDKDJCompanyManager.SaveCompany AKJYWR 在缓存的内存中不存在，提示：" +
                    FErrorInfo->GetErrorMsg());
                return -1;
            }
            // Edits go to a copy first, so a refused save leaves the company in memory as it was.
            auto copy = globals->NewKjywrInfo();
            copy->CopyFrom(company);
            rtl::TStringList items;
            // Values arrive as name=value pairs separated by semicolons. From
            // "LXR=Li;BMBH=01;KJYWRID=5" the first two are applied, and KJYWRID is dropped because
            // it is not among the editable fields.
            items.Delimiter = ';';
            items.SetDelimitedText(values);
            for (int32_t i = 0; i < items.Count(); ++i) {
                const std::string name = rtl::Trim(items.Names(i));
                // The second test skips an editable name the company object does not have as a
                // property.
                if (IsEditable(name) && copy->HasProp(name))
                    copy->SetPropTextByName(name, items.ValueFromIndex(i));
            }
            if (!FManageHelper->SaveCompany(copy.Get())) {
                FErrorInfo->Assign(FManageHelper->GetErrorInfo().Get());
                return -1;
            }
            // For the current agent the logged-in company takes the same values, as in
            // DoUpdateCompanyInfo.
            if (current) {
                if (!FLoginedCompany) throw rtl::Exception("系统错误，保存扣缴义务人信息时异常。");
                FLoginedCompany->CopyFrom(copy.Get());
            }
            company->CopyFrom(copy.Get());
            return 0;
        });
}

// --- removal

bool TDKDJCompanyManager::UnRegisteCompany(IKjywrInfo* company) {
    framework::TDebugScope trace("TDKDJCompanyManager.UnRegisteCompany");
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.UnRegisteCompany", [&]() -> bool {
            if (!company) {
                FErrorInfo->SetError(CompanyErrorOwn, "注销扣缴义务人失败。");
                DebugLogError("TDKDJCompanyManager.UnRegisteCompany AKJYWR = nil，详情：" +
                              FErrorInfo->GetErrorMsg());
                return false;
            }
            auto valid = GetValidCompanies();
            if (!valid) return false;
            // Only an object from the list of valid companies can be removed. An equal copy is
            // refused.
            if (valid->IndexOf(company) < 0) {
                FErrorInfo->SetError(CompanyErrorOwn, "无效的扣缴义务人信息。");
                return false;
            }
            // The record and every row of the company's data stay: a later registration of the
            // same company takes the record up again and finds its persons and declarations.
            company->SetYXBZ(false);
            // SaveCompany stores the object as it stands, so the flag has to change first. If the
            // save fails, it is set back, or the company would look removed in memory while the
            // record is still valid.
            if (!FManageHelper->SaveCompany(company)) {
                company->SetYXBZ(true);
                FErrorInfo->Assign(FManageHelper->GetErrorInfo().Get());
                return false;
            }
            // Done only after the save, so a failed removal leaves the portal's entry in place.
            if (FPelmarReact) FPelmarReact->DeletePelmarCompany(company);
            DebugWriteLog(
                rtl::Format("注销企业：ID【%d】，税号【%s】，申报方式【%d】，登记序号【%s】",
                            {company->GetKJYWRID(), company->GetKJYWRBM(), company->GetSBMS(),
                             company->GetDJXH()}));
            return true;
        });
}

// --- the download for the views and the frame caption

bool TDKDJCompanyManager::DownLoadCompany(std::string_view nsrsbh, rtl::Ref<IKjywrInfos>& companies,
                                          svclib::IProgressView* view) {
    framework::TDebugScope trace("TDKDJCompanyManager.DownLoadCompany");
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJCompanyManager.DownLoadCompany", [&]() -> bool {
            if (nsrsbh.empty()) {
                FErrorInfo->SetError(CompanyErrorOwn, "参数扣缴义务人编码未赋值。");
                return false;
            }
            if (!FCompanyDownLoader) {
                FErrorInfo->SetError(CompanyErrorOwn, "系统错误，企业信息下载器丢失。");
                return false;
            }
            // Type 0 and mode 1 make this a plain lookup by tax number. Nothing is matched or
            // stored; the list goes straight to the caller.
            auto request = NewRegisteInfo();
            request->SetKJYWRBM(nsrsbh);
            request->SetRegisteType(0);
            request->SetSBMS(1);
            // Only the code is tested, so 0 with an empty list is also a success and callers have
            // to check the count.
            if (FCompanyDownLoader->DoDownLoad(request.Get(), companies, view) == 0) return true;
            FErrorInfo->Assign(FCompanyDownLoader->GetErrorInfo().Get());
            return false;
        });
}

void TDKDJCompanyManager::RefreshCustomedFrameInfo(IKjywrInfo* company) {
    if (!FPelmarReact) {
        // The method has no return value, so a missing portal is shown to the user directly.
        // Without a UI service the log entry below is the only trace.
        if (auto ui = framework::GetUIService())
            ui->ShowMessage("刷新企业信息失败。", "提示", svclib::mkError);
        DebugLogError(
            "TDKDJCompanyManager.RefreshCustomedFrameInfo FPelmarReact = nil，刷新企业信息失败。");
        return;
    }
    FPelmarReact->RefreshFrameCompanyInfo(company);
}

// --- the file shared with sibling programs

std::string TDKDJCompanyManager::CommonCompanyFile() {
    auto platform = framework::GetPlatformManager();
    std::string root = platform ? platform->GetInstallRoot() : std::string();
    // An empty result means that the installation folder is unknown, and WriteQYXXToCommonFile
    // then writes nothing.
    if (root.empty()) return {};
    // The roots "/opt/app" and "/opt/app/" both lead to "/opt/app/Common/ZEDURCompany.ini".
    if (root.back() != '/') root += '/';
    return root + "Common/ZEDURCompany.ini";
}

bool TDKDJCompanyManager::WriteQYXXToCommonFile(IKjywrInfo* company) {
    try {
        const std::filesystem::path file = CommonCompanyFile();
        if (file.empty() || !company) return false;
        if (!std::filesystem::exists(file)) {
            std::filesystem::create_directories(file.parent_path());
            // Opening in append mode creates the file without emptying it, should a sibling
            // program have created it since the test above.
            std::ofstream(file, std::ios::app).close();
            ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
        }
        const std::string value = rtl::Format(
            "DJXH=%s;TIME=%s",
            {company->GetDJXH(), rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now())});
        // Without a sibling desktop edition the file lists client folders (version type 1).
        constexpr const char* listSection = "PelmarPath_GS";
        std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetPath();
        // Both this folder and the listed ones get a trailing slash before they are compared, so
        // "/a/b" and "/a/b/" count as the same client and no second entry is made.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        rtl::TIniFile ini(file);
        const std::vector<std::string> keys = ini.ReadSection(listSection);
        std::string folderKey;
        for (const std::string& key : keys) {
            std::string listed = ini.ReadString(listSection, key, "");
            if (!listed.empty() && listed.back() != '/') listed += '/';
            if (!key.empty() && listed == folder) {
                folderKey = key;
                break;
            }
        }
        if (folderKey.empty()) {
            // The new key is also the name of this client's own section. With two folders listed
            // it becomes PelmarPath_GS3: the list section maps that key to the folder, and section
            // PelmarPath_GS3 holds the companies.
            folderKey = listSection + std::to_string(keys.size() + 1);
            ini.WriteString(listSection, folderKey, folder);
        }
        // The tax number is the key, so registering the same company again replaces its line with
        // the new registration number and time.
        ini.WriteString(folderKey, company->GetKJYWRBM(), value);
        ini.UpdateFile();
        return true;
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TDKDJCompanyManager.WriteQYXXToCommonFile]") + e.what());
        return false;
    }
}

}  // namespace admincore
