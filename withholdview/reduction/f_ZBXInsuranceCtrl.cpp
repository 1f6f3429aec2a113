/*
 * Drives the lists of health and pension policies from a platform manager: loading, filtering,
 * downloading, deducting, exporting and printing. NewZBXPolicies binds one of the two managers to
 * a table of operations, and TZBXListController then works through IZBXPolicies without knowing
 * which one it has. A load replaces Records, and ApplyFilter derives Shown from it, so the two
 * lists share their objects. Download and AutoFill load again after the manager succeeds, so that
 * the list follows the new state. Busy is shared by Download, AutoFill and Export and turns away a
 * second request while one is running.
 */
#include "withholdview/reduction/f_ZBXInsuranceCtrl.h"

#include <QString>
#include <algorithm>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/reduction/f_FrmSBMMEdit.h"
#include "withholdview/reduction/f_YKYJJMSECtrl.h"

namespace withholdview {

using namespace withholdcore;

namespace {

rtl::Ref<svclib::IUIService> UIService() { return framework::GlobalVarsUIService(); }
void Inform(const std::string& text) { UIService()->ShowMessage(text, "", svclib::mkInfo); }
std::string ErrorOf(framework::IErrorInfo* error) { return error ? error->GetErrorMsg() : ""; }

// Holds the flag for the length of a scope, so early returns and exceptions release it too. The
// destructor writes false whatever the flag was before. Callers therefore test Busy first and
// construct this afterwards; a second guard on a flag already held would release it too early.
struct TRequestBusy {
    explicit TRequestBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TRequestBusy() { Flag = false; }
    bool& Flag;
};

rtl::Ref<IUlv_YKYJ_CategoryManager> Category() {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    return category;
}

// The two platform managers differ in names only; the list meets them through this table.
template <class TManager, class TItems, class TItem, class TCondition>
class TZBXPolicies : public IZBXPolicies {
public:
    // Holds what differs between the two managers: method names as member pointers, and the adding
    // of an item and the filling of the condition as functions. Calls named alike in both, such as
    // LoadObjects or ImportToDUDI, are made directly and need no entry here.
    struct TOps {
        int32_t (TManager::*Download)(rtl::Ref<TItems>&, svclib::IProgressView*);
        rtl::Ref<TItems> (TManager::*NewItems)();
        rtl::Ref<TItem> (TItems::*Get)(int32_t);
        std::function<void(TManager&, TItems&, TItem*)> AddItem;
        std::function<void(TCondition&, const TZBXQuery&)> Condition;
    };
    TZBXPolicies(rtl::Ref<TManager> manager, TOps ops)
        : FManager(std::move(manager)), FOps(std::move(ops)) {}

    // A non-zero result leaves `out` empty, because it is cleared before the loop and the loop
    // then does not run. Result 0 without a list counts as a successful load of no records. Rows
    // are handed on as IBusinessObject, which is how the controller keeps them for either kind.
    int32_t Load(const TZBXQuery& query, std::vector<rtl::Ref<framework::IBusinessObject>>& out,
                 svclib::IProgressView* progress) override {
        auto condition = FManager->NewQueryCondition();
        FOps.Condition(*condition, query);
        rtl::Ref<TItems> list;
        const int32_t result = FManager->LoadObjects(list, condition.Get(), progress);
        out.clear();
        for (int32_t i = 0; result == 0 && list && i < list->GetCount(); ++i)
            out.push_back(rtl::Query<framework::IBusinessObject>(((*list).*FOps.Get)(i)));
        return result;
    }
    int32_t Download(int32_t& count, svclib::IProgressView* progress) override {
        rtl::Ref<TItems> list;
        const int32_t result = ((*FManager).*FOps.Download)(list, progress);
        count = list ? list->GetCount() : 0;
        // Reads as (result == 0 && !list) ? -1 : result. Success without a list becomes a failure,
        // so result 0 with a count of 0 means that a list came and was empty.
        return result == 0 && !list ? -1 : result;
    }
    int32_t Deduct(const std::vector<framework::IBusinessObject*>& rows, const std::string& sdxm,
                   svclib::IProgressView* progress) override {
        rtl::Ref<TItems> list = Items(rows);
        return FManager->ImportToDUDI(list.Get(), sdxm, progress);
    }
    int32_t Export(const std::vector<framework::IBusinessObject*>& rows,
                   const std::string& file) override {
        rtl::Ref<TItems> list = Items(rows);
        return FManager->ExportObjects(list.Get(), file, nullptr);
    }
    int32_t Print(const std::vector<framework::IBusinessObject*>& rows) override {
        rtl::Ref<TItems> list = Items(rows);
        return FManager->PrintObjects(list.Get());
    }
    std::string ErrorText() override { return ErrorOf(FManager->GetLastError().Get()); }
    // A row that is not of this manager's item type gives an empty text, which matches neither "1"
    // nor "0" in ApplyFilter; such a row appears under state 0 alone.
    std::string DKZT(framework::IBusinessObject* row) override {
        rtl::Ref<TItem> item = rtl::Query<TItem>(row);
        return item ? item->GetDKZT() : std::string();
    }
    std::string DKZTCaption(const std::string& code) override {
        return FManager->DKZTCodeToCaption(code);
    }

private:
    // Builds the manager's own list type from the selected rows, in their order. Rows that do not
    // answer to TItem are left out, so the list can be shorter than the selection.
    rtl::Ref<TItems> Items(const std::vector<framework::IBusinessObject*>& rows) {
        rtl::Ref<TItems> list = ((*FManager).*FOps.NewItems)();
        for (framework::IBusinessObject* row : rows)
            if (rtl::Ref<TItem> item = rtl::Query<TItem>(row))
                FOps.AddItem(*FManager, *list, item.Get());
        return list;
    }
    rtl::Ref<TManager> FManager;
    TOps FOps;
};

// Removes white space at both ends and keeps it inside; a text of blanks becomes empty. The text
// passes through QString as UTF-8, so Chinese names survive unchanged.
std::string Trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace

// The texts are filled by position, so their order must follow the fields of TZBXTexts; two
// swapped entries would still compile. The placeholders are part of the contract too: Downloaded
// takes one number, and ExportName takes name, code and month in that order. The static tables let
// callers keep the reference.
const TZBXTexts& ZBXTexts(TZBXKind kind) {
    static const TZBXTexts health{"商业健康保险扣除",
                                  "Tfrm_ZBXInsurance.LoadData",
                                  "下载保单信息",
                                  "系统已下载到%d位纳税人的商业健康保险信息，您可在列表中查看。",
                                  "本月已申报，无法扣除商业健康保险费。",
                                  "请先选择要导出保单信息。",
                                  "商业健康保险扣除导出",
                                  "%s(%s)_%s_商业健康保险扣除信息",
                                  "请先选择要打印的保单信息。"};
    static const TZBXTexts pension{"税延养老保险扣除",
                                   "TfrmZBXSYYLBX.LoadData",
                                   "下载凭证信息",
                                   "系统已下载到%d位纳税人的税延养老保险信息，您可在列表中查看。",
                                   "本月已申报，无法扣除税延养老保险费。",
                                   "请先选择要导出凭证信息。",
                                   "税延养老保险扣除导出",
                                   "%s(%s)_%s_税延养老保险扣除信息",
                                   "请先选择要打印的凭证信息。"};
    return kind == TZBXKind::Health ? health : pension;
}

// Asks the category manager for the manager of the kind and throws when none comes back, so the
// adapter is not built over a null manager. TOps is filled by position: download, new list, item
// access, adding, condition.
std::unique_ptr<IZBXPolicies> NewZBXPolicies(TZBXKind kind) {
    if (kind == TZBXKind::Health) {
        rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> manager;
        Category()->GetZBXSYJKBXManager(manager);
        if (!manager) throw rtl::Exception("创建商业健康保险平台管理接口失败！");
        using T = TZBXPolicies<IUlv_YKYJ_ZBXSYJKBXManager, IUlv_YKYJ_ZBXSYJKBXItems,
                               IUlv_YKYJ_ZBXSYJKBXItem, IUlv_YKYJ_ZBXSYJKBXQueryCondition>;
        return std::make_unique<T>(
            manager,
            T::TOps{&IUlv_YKYJ_ZBXSYJKBXManager::DownLoadSYJKBXXX,
                    &IUlv_YKYJ_ZBXSYJKBXManager::NewZBXSYJKBXItems,
                    &IUlv_YKYJ_ZBXSYJKBXItems::GetZBXSYJKBXItem,
                    [](auto&, IUlv_YKYJ_ZBXSYJKBXItems& list, IUlv_YKYJ_ZBXSYJKBXItem* item) {
                        list.AddZBXSYJKBXItem(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem>(item));
                    },
                    [](IUlv_YKYJ_ZBXSYJKBXQueryCondition& c, const TZBXQuery& q) {
                        c.SetXM(Trimmed(q.XM));
                        // This value is fixed and does not come from the query; the pension
                        // condition below has no counterpart to it.
                        c.SetBDZT("00");
                        c.SetSYSBM(Trimmed(q.SYSBM));
                    }});
    }
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager> manager;
    Category()->GetZBXSYYLBXManager(manager);
    if (!manager) throw rtl::Exception("创建税延养老保险平台管理接口失败！");
    using T = TZBXPolicies<IUlv_YKYJ_ZBXSYYLBXManager, IUlv_YKYJ_ZBXSYYLBXItems,
                           IUlv_YKYJ_ZBXSYYLBXItem, IUlv_YKYJ_ZBXSYYLBXQueryCondition>;
    return std::make_unique<T>(
        manager, T::TOps{&IUlv_YKYJ_ZBXSYYLBXManager::DownLoadSYYLBXXX,
                         &IUlv_YKYJ_ZBXSYYLBXManager::NewZBXSYYLBXItems,
                         &IUlv_YKYJ_ZBXSYYLBXItems::GetZBXSYYLBXItem,
                         [](auto&, IUlv_YKYJ_ZBXSYYLBXItems& list, IUlv_YKYJ_ZBXSYYLBXItem* item) {
                             list.Add(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem>(item));
                         },
                         [](IUlv_YKYJ_ZBXSYYLBXQueryCondition& c, const TZBXQuery& q) {
                             c.SetXM(Trimmed(q.XM));
                             c.SetSYYLZHBH(Trimmed(q.SYYLZHBH));
                             c.SetBSJYM(Trimmed(q.BSJYM));
                         }});
}

// Takes sole ownership of the policies, which must not be null because the methods use them
// unchecked. The credentials may be null; Download then returns false without a message.
TZBXListController::TZBXListController(TZBXKind kind, std::unique_ptr<IZBXPolicies> policies,
                                       rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> credentials)
    : FKind(kind), FPolicies(std::move(policies)), FCredentials(std::move(credentials)) {}

void TZBXListController::MonthCheck(bool declared) {
    // A declared month's income rows and schedules stay as they were declared.
    AutoFillEnabled = !declared;
    if (declared) Inform(Texts().Declared);
}

// Fails in two ways: a non-zero result shows the manager's error text, while an exception is only
// logged. Loading goes into a local list first, so a refused load leaves Records and Shown as they
// were.
bool TZBXListController::LoadData(const TZBXQuery& query) {
    framework::TDebugScope trace(Texts().LoadLog);
    try {
        std::vector<rtl::Ref<framework::IBusinessObject>> loaded;
        if (FPolicies->Load(query, loaded, UIService()->GetProgressView().Get()) != 0) {
            Inform(FPolicies->ErrorText());
            return false;
        }
        Records = std::move(loaded);
        // Applies the state chosen earlier, so a reload keeps the user's filter and Shown does not
        // go on listing the replaced records.
        ApplyFilter(FilterState);
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Texts().LoadLog + "]" + e.what());
    }
    return false;
}

// Rebuilds Shown from Records without asking the platform again. With records of DKZT "1", "0" and
// "", state 0 shows three, state 1 the first and state 2 the second. A state outside 0 to 2 shows
// nothing.
void TZBXListController::ApplyFilter(int state) {
    FilterState = state;
    Shown.clear();
    for (const auto& row : Records) {
        const std::string dkzt = FPolicies->DKZT(row.Get());
        if (state == 0 || (state == 1 && dkzt == "1") || (state == 2 && dkzt == "0"))
            Shown.push_back(row);
    }
}

bool TZBXListController::Download(const std::string& caType, const TZBXQuery& query) {
    if (Busy) return false;
    TRequestBusy busy(Busy);
    if (!FCredentials) return false;
    // The credential must be obtained before the policies are requested. The kind goes along as
    // its enum number, 0 for health and 1 for pension, so renumbering TZBXKind would change the
    // request.
    if (!DownloadCredential(*FCredentials, static_cast<int32_t>(FKind), caType)) return false;
    int32_t count = 0;
    if (FPolicies->Download(count, UIService()->GetProgressView().Get()) != 0) {
        Inform(FPolicies->ErrorText());
        return false;
    }
    Inform(rtl::Format(Texts().Downloaded, {count}));
    // The download itself has succeeded by now, so a failed reload is told but the method still
    // returns true.
    if (!LoadData(query)) Inform("加载数据失败。");
    return true;
}

bool TZBXListController::AutoFill(const std::vector<framework::IBusinessObject*>& selected,
                                  const TZBXQuery& query) {
    if (Busy) return false;
    TRequestBusy busy(Busy);
    // Checked here as well as in MonthCheck, so a declared month is refused even if the window
    // still offers the command.
    if (!AutoFillEnabled) {
        Inform(Texts().Declared);
        return false;
    }
    if (selected.empty()) {
        Inform("请选择需要自动扣除的数据项。");
        return false;
    }
    if (FPolicies->Deduct(selected, SDXM, UIService()->GetProgressView().Get()) != 0) {
        Inform(FPolicies->ErrorText());
        return false;
    }
    // After a successful deduction the error text carries the report to show. It is fetched before
    // LoadData, which calls the same manager and could replace it.
    const std::string report = FPolicies->ErrorText();
    if (!LoadData(query)) Inform("加载数据失败。");
    UIService()->ShowResultText(report, "结果", "关闭");
    return true;
}

void TZBXListController::Export(const std::vector<framework::IBusinessObject*>& checked) {
    if (Busy) return;
    TRequestBusy busy(Busy);
    if (checked.empty()) {
        Inform(Texts().NoExport);
        return;
    }
    // Without agent information both stay empty and the export still goes on; the proposed name
    // then starts with "()_" followed by the month.
    std::string name, code;
    if (auto agent = framework::GlobalVarsKjywrInfo()) {
        name = agent->GetKJYWRMC();
        code = agent->GetKJYWRBM();
    }
    // For name "A", code "1" and month "202401" the health list proposes "A(1)_202401_商业健康保险扣除信息";
    // AskXlsTarget appends ".xls". An empty answer means cancelled or refused and ends the export
    // without a further message.
    const std::string target = AskXlsTarget(
        Texts().ExportTitle, rtl::Format(Texts().ExportName, {name, code, SDYF}), true);
    if (target.empty()) return;
    if (FPolicies->Export(checked, target) == -1)
        Inform("导出失败。" + FPolicies->ErrorText());
    else
        Inform("导出成功");
}

// An empty selection is answered before the manager is asked. Unlike Export, a successful print
// shows no message.
void TZBXListController::Print(const std::vector<framework::IBusinessObject*>& checked) {
    if (checked.empty()) {
        Inform(Texts().NoPrint);
        return;
    }
    if (FPolicies->Print(checked) == -1) Inform("打印失败。" + FPolicies->ErrorText());
}

}  // namespace withholdview
