/*
 * Holds the logic behind two windows without their widgets: a schedule of tax reductions and
 * tax-exempt income per person, and an editor for the detail rows of one summary. The schedule
 * controller loads both lists from a reduction manager and keeps its own display lists, which
 * searches narrow while the manager's full lists stay whole for export. The editor changes a
 * working copy and writes it back to the opened summary after a successful save. FormCreate has to
 * run first in both, since it obtains the manager the other methods use without checking. Most
 * user actions report failure by message or log and return false.
 */
#include "withholdview/reduction/f_YKYJJMSECtrl.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace withholdview {

using namespace withholdcore;

namespace {

constexpr const char* XlsFilter = "导出EXCEL文件（*.xls）|*.xls";
// The first entry of each choice list. EndEdit compares against the same text to recognise that
// nothing was chosen, so both uses must share this constant.
constexpr const char* PleaseSelect = "－请选择－";

rtl::Ref<svclib::IUIService> UI() { return framework::GlobalVarsUIService(); }
void Say(const std::string& text) { UI()->ShowMessage(text, "", svclib::mkInfo); }
// Maps a missing error object to an empty text, so callers can test for emptiness alone.
std::string ErrorText(framework::IErrorInfo* error) {
    return error ? error->GetErrorMsg() : std::string();
}

// Gives a usable manager or throws, so the result needs no null check. Neither FormCreate catches
// the exception; it reaches whoever opens the window.
rtl::Ref<IUlv_YKYJ_JMXXManager> ReductionManager() {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    rtl::Ref<IUlv_YKYJ_JMXXManager> manager;
    category->GetJMXXManager(manager);
    if (!manager) throw rtl::Exception("创建减免信息管理接口失败！");
    return manager;
}

// An empty part matches every text, which makes an empty filter box mean no restriction.
bool Contains(const std::string& text, const std::string& part) {
    return part.empty() || text.find(part) != std::string::npos;
}

// Marks the view busy for the length of one request.
struct TBusy {
    // Holds a reference to the controller's flag, and the destructor clears it on early returns
    // and exceptions alike. Callers must test the flag before creating the guard, otherwise a
    // refused second call would clear the flag of the one still running.
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
    bool& Flag;
};

}  // namespace

// Splits a dictionary's text into names, accepting both line endings and dropping blank lines. For
// "A\r\n\nB" the first cut is "A\r", which loses its carriage return, the second is empty and
// skipped, and the last runs to the end of the text, giving A and B.
std::vector<std::string> DictLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string JMMonthText(const std::string& sdyf) {
    if (sdyf.empty()) return {};
    return framework::GlobalVarsBaseFuncs()->FormatMonth(sdyf, "yyyy年MM月");
}

// Cell positions are a contract: HeaderTexts picks 1 to 4 from the result by number. Without a
// person cells 0 to 3 stay empty, and cell 7 is never filled here.
std::vector<std::string> JMSummaryCells(IUlv_YKYJ_JMSummary& summary) {
    std::vector<std::string> cells(8);
    auto dicts = framework::GetCodeDictService();
    if (rtl::Ref<payeecore::INsrItem> person = summary.GetNsrItem()) {
        cells[0] = person->GetGH();
        cells[1] = person->GetXM();
        cells[2] = dicts->GetZZLXCodeDict()->GetNameByCode(person->GetZZLX());
        cells[3] = person->GetZZHM();
    }
    cells[4] = dicts->GetSDXMCodeDict()->GetNameByCode(summary.GetSDXM());
    cells[5] = summary.GetJMJE().ToString(2);
    cells[6] = GetFillStateText(summary.GetFillState()).toStdString();
    return cells;
}

// ---- schedule view ----

void TJMSEViewController::FormCreate() {
    // Reset first, so that without declaration info the view is read-only and has no month.
    SDYF.clear();
    Editable = false;
    if (rtl::Ref<IUlv_DeclareInfo> info = CurrentDeclareInfo()) {
        SDYF = info->GetSDYF();
        Editable = info->GetSBBZ() != 2;
    }
    Manager = ReductionManager();
    // These are display lists separate from the manager's own, so filtering them loses no data.
    JSItems = Manager->NewJMSummarys();
    MSItems = Manager->NewJMSummarys();
}

// Initialises the manager for the month, then rebuilds both display lists, the totals and the
// person count. The totals cover the full lists and are not recalculated by Search.
bool TJMSEViewController::LoadData() {
    framework::TDebugScope trace("Tfrm_YKYJFuBFill_JMSE.LoadData");
    try {
        if (Manager->Init(SDYF) != 0) {
            Say(ErrorText(Manager->GetLastError().Get()));
            return false;
        }
        // One set serves both lists, so a person appearing in both counts once. With A and B in
        // the first and B and C in the second, PersonCount is 3.
        std::set<std::string> persons;
        auto take = [&](IUlv_YKYJ_JMSummarys* source, IUlv_YKYJ_JMSummarys& target,
                        rtl::Currency& total) {
            total = rtl::Currency();
            target.Clear();
            // A null source leaves the target empty and the total at zero.
            for (int32_t i = 0; source && i < source->GetCount(); ++i) {
                rtl::Ref<IUlv_YKYJ_JMSummary> s = source->GetSummaryItem(i);
                persons.insert(s->GetNSRID());
                total += s->GetJMJE();
                target.Add(s);
            }
        };
        // The temporary reference lives until the call has finished, so the raw pointer taken from
        // it stays valid inside the lambda.
        take(Manager->GetJSSummarys().Get(), *JSItems, JSTotal);
        take(Manager->GetMSSummarys().Get(), *MSItems, MSTotal);
        PersonCount = static_cast<int32_t>(persons.size());
        rtl::Ref<IUlv_YKYJ_JMSummarys> stale = Manager->GetZeroList();
        if (stale && stale->GetCount() > 0 && OnStaleList) OnStaleList("个人所得税减免事项报告表");
        // Moves to the exempt income tab only when it is the one with rows. In other cases the
        // current tab is kept.
        if (JSItems->GetCount() == 0 && MSItems->GetCount() > 0) Tab = TJMTab::MS;
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill_JMSE.LoadData]") + e.what());
    }
    return false;
}

// Looks at the manager's list, not the filtered one, so a search that hides the exempt rows does
// not suppress the notice. Nothing is said when the month cannot be edited.
void TJMSEViewController::ShowExemptionNotice() {
    rtl::Ref<IUlv_YKYJ_JMSummarys> ms = Manager->GetMSSummarys();
    if (!Editable || !ms || ms->GetCount() == 0) return;
    Say("尊敬的扣缴义务人：\r\n"
        "    鉴于您已填写减免税额，如果您已在税务机关办理相应的减免税备案，请忽略该提示；如果未在"
        "税务机关办理过相关备案，需要您前往相应的税务机关办理税收减免备案，但不影响您本次申报。");
}

// Rebuilds a display list from a full one; a null filter takes every row. The conditions combine,
// so a row must pass all of them. A summary without a person skips the three text conditions and
// is judged by its fill state alone.
void TJMSEViewController::FillFrom(IUlv_YKYJ_JMSummarys* source, IUlv_YKYJ_JMSummarys& target,
                                   const TJMFilter* filter) {
    target.Clear();
    for (int32_t i = 0; source && i < source->GetCount(); ++i) {
        rtl::Ref<IUlv_YKYJ_JMSummary> s = source->GetSummaryItem(i);
        if (filter) {
            if (rtl::Ref<payeecore::INsrItem> p = s->GetNsrItem()) {
                if (!Contains(p->GetGH(), filter->GH) || !Contains(p->GetXM(), filter->XM) ||
                    !Contains(p->GetZZHM(), filter->ZZHM))
                    continue;
            }
            // The state is compared by its display text, so the filter's choices must use the same
            // wording as GetFillStateText, apart from the one that stands for all states.
            if (filter->TXZT != "全部" &&
                GetFillStateText(s->GetFillState()).toStdString() != filter->TXZT)
                continue;
        }
        target.Add(s);
    }
}

// Starts from the manager's full list each time, so a second search widens as well as narrows the
// result. The list of the other tab is left as it was.
void TJMSEViewController::Search(const TJMFilter& filter) {
    if (Tab == TJMTab::JS)
        FillFrom(Manager->GetJSSummarys().Get(), *JSItems, &filter);
    else
        FillFrom(Manager->GetMSSummarys().Get(), *MSItems, &filter);
}

void TJMSEViewController::Reset() {
    // Both lists are refilled here because Search touches only the one of the current tab.
    FillFrom(Manager->GetJSSummarys().Get(), *JSItems, nullptr);
    FillFrom(Manager->GetMSSummarys().Get(), *MSItems, nullptr);
    Search(TJMFilter{});
}

// A missing focus is refused silently, while a missing selection gets a message worded for the
// current tab.
bool TJMSEViewController::BeforeEdit(bool focused, bool selected) {
    if (!focused) return false;
    if (!selected) {
        Say(Tab == TJMTab::JS ? "请选择需要修改的减免税额。" : "请选择需要修改的免税收入。");
        return false;
    }
    return true;
}

// Reads a file into a separate list, shows the result and saves only after the user agrees, so
// cancelling changes nothing stored. True means the rows were saved and the main view was told.
bool TJMSEViewController::Import() {
    if (Busy || !Editable) return false;
    TBusy busy(Busy);
    try {
        const std::string file =
            UI()->SelectOpenFile("打开", "导入文件（*.xls;*.xlsx）|*.xls;*.xlsx", "");
        if (file.empty()) return false;
        rtl::Ref<IUlv_YKYJ_JMSummarys> list = Manager->NewJMSummarys();
        rtl::Ref<svclib::IProgressView> progress = UI()->GetProgressView();
        if (Manager->ImportJMFromFile(file, list, progress.Get()) != 0) {
            Say(ErrorText(Manager->GetLastError().Get()));
            return false;
        }
        // Read after a successful import too, since the error object also carries the result text
        // shown to the user.
        rtl::Ref<framework::IErrorInfo> error = Manager->GetLastError();
        if (!list || list->GetCount() == 0) {
            viewlib::ShowResultInfo(QStringLiteral("导入结果"), error.Get(),
                                    QStringLiteral("保存;关闭"));
            return false;
        }
        const std::string text = ErrorText(error.Get());
        const int32_t chosen = UI()->ShowResultWindow(text, "继续导入;保存;取消", "结果");
        // With code 2 the text is a file path, and that file is removed once the result window has
        // closed. Removing it earlier would take it away while the window may still need it. The
        // error code overload keeps a failed removal from throwing.
        if (error && error->GetErrorCode() == 2 && !text.empty()) {
            std::error_code ignored;
            std::filesystem::remove(text, ignored);
        }
        // Only the first button, continue import, leads to saving.
        if (chosen != 1) return false;
        if (Manager->SaveObjects(list.Get(), 0, progress.Get()) != 0) {
            Say("导入失败");
            return false;
        }
        Say("导入成功");
        NotifyMainView();
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill_JMSE.DoImport]") + e.what());
    }
    return false;
}

// Asks for a target path and returns an empty string for each reason to stop, so callers need a
// single test. With inUseCheck an existing file is also tested for being writable.
std::string AskXlsTarget(const std::string& title, const std::string& proposed, bool inUseCheck) {
    namespace fs = std::filesystem;
    std::string target = UI()->SelectSaveFile(title, XlsFilter, proposed);
    target = QString::fromStdString(target).trimmed().toStdString();
    if (target.empty()) return {};
    std::string extension = fs::path(target).extension().string();
    // The lower-cased extension is used for the comparison alone. Thus "a.XLS" is kept as typed,
    // "a" becomes "a.xls" and "a.xlsx" becomes "a.xlsx.xls". The cast to unsigned char is needed
    // because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".xls") target += ".xls";
    // A folder of that name, or a folder that does not exist, stops quietly.
    std::error_code error;
    const fs::path parent = fs::path(target).parent_path();
    if (fs::is_directory(target, error) || (!parent.empty() && !fs::is_directory(parent, error)))
        return {};
    if (inUseCheck && fs::exists(target, error)) {
        // Append mode leaves the existing content alone, where a plain output stream would empty
        // the file. The exists test before it keeps the probe from creating a file that was not
        // there.
        std::ofstream probe(target, std::ios::app);
        if (!probe) {
            Say("\"" + fs::path(target).filename().string() +
                "\"文件正在被使用，请先关闭该文件，再进行本操作。");
            return {};
        }
    }
    return target;
}

// Reads the manager's last error, so it has to run directly after the export call, before another
// manager call can replace that error.
void TJMSEViewController::ShowExportOutcome(int32_t result) {
    if (result == 0)
        Say("导出成功。");
    else if (!ErrorText(Manager->GetLastError().Get()).empty())
        viewlib::ShowResultInfo(QStringLiteral("导出结果"), Manager->GetLastError().Get(),
                                QStringLiteral("关闭"));
    else
        Say("导出失败。");
}

void TJMSEViewController::DownloadTemplate() {
    // Unlike Import this does not ask for Editable, because fetching an empty template changes no
    // data.
    if (Busy) return;
    TBusy busy(Busy);
    try {
        const std::string target = AskXlsTarget("减免事项附表", "减免事项附表", false);
        if (target.empty()) return;
        ShowExportOutcome(Manager->ExportTemplate(target, UI()->GetProgressView().Get()));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill_JMSE.DoDownloadTemplate]") +
                                 e.what());
    }
}

// Exports the manager's full lists, so an active search does not limit the file. One of the two
// lists may be missing or empty; the export is refused when both are.
void TJMSEViewController::Export() {
    if (Busy) return;
    TBusy busy(Busy);
    try {
        rtl::Ref<IUlv_YKYJ_JMSummarys> js = Manager->GetJSSummarys();
        rtl::Ref<IUlv_YKYJ_JMSummarys> ms = Manager->GetMSSummarys();
        if ((!js || js->GetCount() == 0) && (!ms || ms->GetCount() == 0)) {
            Say(rtl::Format("您%s无减免事项和税收协定记录。", {JMMonthText(SDYF)}));
            return;
        }
        std::string company;
        // Without company info the proposed name simply starts with an empty first part.
        if (auto agent = framework::GlobalVarsKjywrInfo()) company = agent->GetKJYWRMC();
        const std::string target = AskXlsTarget(
            "减免信息保存", rtl::Format("%s_%s_综合所得减免事项附表", {company, JMMonthText(SDYF)}),
            true);
        if (target.empty()) return;
        ShowExportOutcome(Manager->ExportObjects(js.Get(), ms.Get(), target));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill.btnExportClick]") + e.what());
    }
}

void TJMSEViewController::NotifyMainView() { PostRefreshMain(MainFormHandle); }

// ---- row editor ----

void TJMSEEditController::FormCreate() {
    FManager = ReductionManager();
    FDict = framework::GetCodeDictService()->GetJMXXYHCodeDict();
    if (!FDict) throw rtl::Exception("创建减免事项字典失败！");
    Working = FManager->NewJMSummary();
}

// Starts editing a summary on a fresh copy, so the caller's object stays unchanged until DoSave.
// With a null summary the editor works on an empty one.
void TJMSEEditController::Open(rtl::Ref<IUlv_YKYJ_JMSummary> summary, bool editable,
                               TJMRefresh refresh, TJMNavigate navigate) {
    Current = std::move(summary);
    Working = FManager->NewJMSummary();
    if (Current) Working->Assign(Current.Get());
    Editable = editable;
    FRefresh = std::move(refresh);
    FNavigate = std::move(navigate);
    PrevEnabled = NextEnabled = true;
    FillGrid();
    // Cleared after FillGrid, which may have added a blank row and run the refill callback, so a
    // freshly opened summary counts as unchanged.
    Modified = false;
}

// JMFS 0 is worded as tax reduction and 1 as exempt income; without a summary the value -1 falls
// to the default. CheckSave and DoSave also use this text as the title of their error windows.
std::string TJMSEEditController::Caption() const {
    switch (Current ? Current->GetJMFS() : -1) {
        case 0:
            return Editable ? "减免税额明细编辑" : "减免税额明细查看";
        case 1:
            return Editable ? "免税收入明细编辑" : "免税收入明细查看";
        default:
            return "减免税额明细编辑";
    }
}

std::string TJMSEEditController::TotalLabel() const {
    return Current && Current->GetJMFS() == 1 ? "总免税收入：  " : "总减免税额：  ";
}

std::vector<std::string> TJMSEEditController::ColumnTitles() const {
    if (Current && Current->GetJMFS() == 1)
        return {"序号", "免税事项", "免税性质", "免税收入", "操作"};
    return {"序号", "减免事项", "减免性质", "减免税额", "操作"};
}

std::vector<std::string> TJMSEEditController::HeaderTexts() {
    std::vector<std::string> texts = JMSummaryCells(*Working);
    return {texts[1], texts[2], texts[3], texts[4], Working->GetJMJE().ToString(2)};
}

std::string TJMSEEditController::Sdxm() { return Working->GetSDXM(); }

int32_t TJMSEEditController::RowCount() { return Working->GetJMItems()->GetCount(); }

rtl::Ref<IUlv_YKYJ_JMItem> TJMSEEditController::Row(int32_t row) {
    return Working->GetJMItems()->GetJMItem(row);
}

// Translates the stored codes to names. A nature code is looked up together with the way, the
// income item and the reduction item, not by itself.
std::string TJMSEEditController::CellText(int32_t row, int column) {
    rtl::Ref<IUlv_YKYJ_JMItem> item = Row(row);
    if (!item) return {};
    switch (column) {
        case ColumnNo:
            return std::to_string(row + 1);
        case ColumnItem:
            return FDict->GetJMSXMCByDM(item->GetJMSX());
        case ColumnNature:
            return FDict->GetJMXZMCByDM(item->GetJMFS(), Sdxm(), item->GetJMSX(), item->GetJMXZ());
        case ColumnAmount:
            return item->GetJMJE().ToString(2);
        default:
            return {};
    }
}

// Offers the placeholder followed by the names allowed for the cell, and sets current to the
// position of the present value. If the names are A and B and the value is B, its index 1 becomes
// 2, because the placeholder takes position 0. An unknown or empty value selects the placeholder,
// and so does a failed lookup.
std::vector<std::string> TJMSEEditController::Choices(int32_t row, int column, int& current) {
    std::vector<std::string> list{PleaseSelect};
    current = 0;
    rtl::Ref<IUlv_YKYJ_JMItem> item = Row(row);
    if (!item) return list;
    try {
        std::vector<std::string> names;
        std::string chosen;
        if (column == ColumnItem) {
            names = DictLines(FDict->GetJMSXMCList(Working->GetJMFS(), Sdxm()));
            chosen = FDict->GetJMSXMCByDM(item->GetJMSX());
        } else if (column == ColumnNature) {
            names = DictLines(FDict->GetYXJMXZMC(item->GetJMFS(), Sdxm(), item->GetJMSX()));
            chosen =
                FDict->GetJMXZMCByDM(item->GetJMFS(), Sdxm(), item->GetJMSX(), item->GetJMXZ());
        }
        list.insert(list.end(), names.begin(), names.end());
        auto it = std::find(names.begin(), names.end(), chosen);
        if (!chosen.empty() && it != names.end())
            current = static_cast<int>(it - names.begin()) + 1;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.DoInitComboBox]") + e.what());
    }
    return list;
}

// Applies one cell's text to a copy of the row and writes it back only if the value really
// differs, so leaving a cell untouched does not mark the summary as modified. False covers no
// change, a read-only month and a failure.
bool TJMSEEditController::EndEdit(int32_t row, int column, const std::string& text) {
    try {
        rtl::Ref<IUlv_YKYJ_JMItem> item = Row(row);
        if (!item || !Editable) return false;
        rtl::Ref<IUlv_YKYJ_JMItem> copy = FManager->NewJMItem();
        copy->Assign(item.Get());
        bool changed = false;
        if (column == ColumnItem) {
            const std::string code =
                text == PleaseSelect ? std::string() : FDict->GetJMSXDMByMC(text);
            if (code != copy->GetJMSX()) {
                copy->SetJMSX(code);
                changed = true;
            }
        } else if (column == ColumnNature) {
            const std::string code =
                text == PleaseSelect
                    ? std::string()
                    : FDict->GetYXJMXZDMByMC(copy->GetJMFS(), Sdxm(), copy->GetJMSX(), text);
            if (code != copy->GetJMXZ()) {
                copy->SetJMXZ(code);
                changed = true;
            }
        } else if (column == ColumnAmount) {
            const std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
            // A text that is no amount becomes zero. Typing "abc" over 100 is therefore a change
            // to zero, which CheckItem later refuses.
            const rtl::Currency amount = rtl::Currency::TryParse(trimmed).value_or(rtl::Currency());
            if (amount != copy->GetJMJE()) {
                copy->SetJMJE(amount);
                changed = true;
            }
        }
        if (!changed) return false;
        // The default tag marks a row nobody has filled in, and CheckSave deletes such rows. The
        // first real change has to remove it, or the user's input would be dropped on saving.
        if (copy->GetTag() == DefaultTag) copy->SetTag("");
        item->Assign(copy.Get());
        item->SetTag(copy->GetTag());
        Modified = true;
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.OnVSTEndEdit]") + e.what());
    }
    return false;
}

// Appends a blank row carrying the summary's identifying fields, which the dictionary checks and
// the save depend on. It leaves Modified alone, because FillGrid also calls it merely to offer an
// empty line.
void TJMSEEditController::DoAddItem() {
    try {
        rtl::Ref<IUlv_YKYJ_JMItem> item = FManager->NewJMItem();
        item->SetKJYWRID(Working->GetKJYWRID());
        item->SetNSRID(Working->GetNSRID());
        item->SetSDYF(Working->GetSDYF());
        item->SetSDXM(Working->GetSDXM());
        item->SetJMFS(Working->GetJMFS());
        if (rtl::Ref<payeecore::INsrItem> person = Working->GetNsrItem()) item->SetNsrItem(person);
        item->SetTag(DefaultTag);
        Working->GetJMItems()->Add(item);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.DoAddItem]") + e.what());
    }
}

// Keeps at least one row to type into while editable, then lets the view redraw. Deleting the last
// row thus brings a blank one back.
void TJMSEEditController::FillGrid() {
    if (Editable && RowCount() == 0) DoAddItem();
    if (OnRefill) OnRefill();
}

void TJMSEEditController::AddClicked() {
    if (!Editable) {
        Say("本月已经申报，不能进行增加！");
        return;
    }
    // The last row must be complete before another is added, which stops blank rows from piling
    // up. CheckItem shows the message itself.
    if (RowCount() > 0 && CheckItem(RowCount() - 1) != 0) return;
    DoAddItem();
    Modified = true;
    FillGrid();
}

void TJMSEEditController::DeleteClicked(int32_t row) {
    if (!Editable) {
        Say("本月已经申报，不能进行删除！");
        return;
    }
    try {
        // The view may pass a row that is not there, such as -1 for no selection; that is ignored.
        if (row < 0 || row >= RowCount()) return;
        Working->GetJMItems()->Delete(row);
        // A deletion is a change to be saved like any other.
        Modified = true;
        FillGrid();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.DoDeleteItem]") + e.what());
    }
}

// Returns 0 for an acceptable row and otherwise shows the first refusal and returns -1.
// Completeness is tested first, since the lookups need the codes. The last test also catches a
// nature kept from an earlier reduction item when the dictionary has no name for the new pair.
int32_t TJMSEEditController::CheckItem(int32_t row) {
    rtl::Ref<IUlv_YKYJ_JMItem> item = Row(row);
    if (!item) return 0;
    const char* refusal = nullptr;
    if (item->GetJMSX().empty() || item->GetJMXZ().empty() || item->GetJMJE().IsZero())
        refusal = "请先填写完整信息。";
    else if (FDict->GetJMSXMCByDM(item->GetJMSX()).empty())
        refusal = "请填写的减免事项不正确。";
    else if (FDict->GetJMXZMCByDM(item->GetJMFS(), Sdxm(), item->GetJMSX(), item->GetJMXZ())
                 .empty())
        refusal = "请填写的减免性质不正确。";
    if (!refusal) return 0;
    Say(refusal);
    return -1;
}

// Removes untouched rows, checks the rest one by one and finally lets the manager verify the
// summary as a whole. The removal happens on the working copy and stays even if a later check
// fails.
int32_t TJMSEEditController::CheckSave() {
    try {
        rtl::Ref<IUlv_YKYJ_JMItems> items = Working->GetJMItems();
        // Goes backwards so that a deletion does not shift rows still to be visited. With blank
        // rows at 1 and 2, a forward loop would delete 1, move 2 into its place and step over it.
        for (int32_t i = items->GetCount() - 1; i >= 0; --i)
            if (items->GetJMItem(i)->GetTag() == DefaultTag) items->Delete(i);
        for (int32_t i = 0; i < items->GetCount(); ++i)
            if (CheckItem(i) != 0) return -1;
        if (FManager->VerifyJMSummary(Working.Get()) != 0) {
            viewlib::ShowResultInfo(QString::fromStdString(Caption()),
                                    FManager->GetLastError().Get(), QStringLiteral("关闭"));
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.CheckSave]") + e.what());
    }
    return -1;
}

// Checks, stores, and only then copies the result into Current, so a refused or failed save leaves
// the opened summary as it was.
bool TJMSEEditController::DoSave() {
    try {
        if (CheckSave() != 0) return false;
        if (FManager->SaveObject(Working.Get(), 0) != 0) {
            viewlib::ShowResultInfo(QString::fromStdString(Caption()),
                                    FManager->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        Current->Assign(Working.Get());
        Modified = false;
        Say("保存成功。");
        // Called after Current has been updated, so a view that redraws from that summary sees the
        // saved values.
        if (FRefresh) FRefresh();
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.DoSave]") + e.what());
    }
    return false;
}

bool TJMSEEditController::SaveClicked() {
    if (!Editable) return false;
    const bool saved = DoSave();
    // Needed after a failed save as well, because CheckSave may have removed blank rows that the
    // grid still shows.
    FillGrid();
    return saved;
}

void TJMSEEditController::CellRefused(const std::string& reason) {
    if (!reason.empty()) Say(reason);
}

// Moves the editor to a neighbouring summary, offering to save open changes first. False means the
// editor stays where it is: the user cancelled, the save failed, or there was no summary to go to.
// Modified is cleared only after a successful move, so changes the user chose not to save are
// still there if the move fails.
bool TJMSEEditController::Navigate(bool forward) {
    if (Modified) {
        const int32_t answer =
            UI()->AskThree("提示消息", "您的数据尚未保存,是否保存?", "保存;不保存;取消");
        // Answers are numbered by button: 1 saves, 2 goes on without saving and 3 cancels.
        if (answer == 3) return false;
        if (answer == 1 && !DoSave()) {
            FillGrid();
            return false;
        }
    }
    if (!FNavigate) return false;
    TJMNavResult result = FNavigate(forward);
    if (!result.Summary) return false;
    Current = result.Summary;
    Working = FManager->NewJMSummary();
    Working->Assign(Current.Get());
    // Having just moved one way, there is a summary to go back to, so that direction is enabled
    // without asking. With two summaries, moving forward to the second enables the previous button
    // and AtLast disables the next one.
    if (forward) {
        PrevEnabled = true;
        NextEnabled = !result.AtLast;
    } else {
        NextEnabled = true;
        PrevEnabled = !result.AtFirst;
    }
    FillGrid();
    Modified = false;
    return true;
}

}  // namespace withholdview
