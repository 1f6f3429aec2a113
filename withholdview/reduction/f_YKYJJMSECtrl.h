#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "host/window/IHostWindows.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"

// The rules of the reduction schedule view and of its row editor, without their windows: what is
// loaded and counted, what is filtered, what may be edited, checked and saved.
namespace withholdview {

// The tab of the schedule view: reductions of tax or tax-exempt income.
enum class TJMTab { JS = 0, MS = 1 };

// "yyyy年MM月" of an income month "YYYYMM" (empty for an empty month).
std::string JMMonthText(const std::string& sdyf);
// The texts of a summary's grid line: 工号, 姓名, 证照类型, 证照号码, 所得项目, amount, 填写状态,
// 操作.
std::vector<std::string> JMSummaryCells(withholdcore::IUlv_YKYJ_JMSummary& summary);

// The save dialog's file with ".xls" appended; empty when cancelled or the target is refused
// (the refusal of a file in use is told).
std::string AskXlsTarget(const std::string& title, const std::string& proposed, bool inUseCheck);

// The filter of the schedule view; empty texts and "全部" do not filter.
struct TJMFilter {
    std::string GH, XM, ZZHM, TXZT = "全部";
};

class TJMSEViewController {
public:
    // The month's declaration record and the manager; throws without the manager.
    void FormCreate();
    // The manager's month anew: totals, persons counted once, both lists unfiltered. The stale
    // list goes to `OnStaleList`; an empty reduction list beside exemptions switches to MS.
    bool LoadData();
    // The notice on exemptions after the first load (only when there are exemptions and the
    // month is open).
    void ShowExemptionNotice();
    // The active tab's list filtered anew.
    void Search(const TJMFilter& filter);
    // Both lists unfiltered, then the (empty) filter.
    void Reset();
    // Whether the editor may open: false with the tab's message without a selection.
    bool BeforeEdit(bool focused, bool selected);
    // The import flow: true when summaries were saved (the view then reloads).
    bool Import();
    void DownloadTemplate();
    void Export();
    void NotifyMainView();

    withholdcore::IUlv_YKYJ_JMSummarys& Items(TJMTab tab) {
        return tab == TJMTab::JS ? *JSItems : *MSItems;
    }

    std::string SDYF;
    bool Editable = false;
    host::THandle MainFormHandle = 0;
    rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> Manager;
    rtl::Ref<withholdcore::IUlv_YKYJ_JMSummarys> JSItems, MSItems;
    int32_t PersonCount = 0;
    rtl::Currency JSTotal, MSTotal;
    TJMTab Tab = TJMTab::JS;
    // The stale-detail list with the base title; shown by the window.
    std::function<void(const std::string& baseTitle)> OnStaleList;
    bool Busy = false;

private:
    void FillFrom(withholdcore::IUlv_YKYJ_JMSummarys* source,
                  withholdcore::IUlv_YKYJ_JMSummarys& target, const TJMFilter* filter);
    // "导出成功。", the manager's result, or "导出失败。".
    void ShowExportOutcome(int32_t result);
};

// What the schedule view answers when the editor walks.
struct TJMNavResult {
    bool AtLast = false;
    bool AtFirst = false;
    rtl::Ref<withholdcore::IUlv_YKYJ_JMSummary> Summary;
};
using TJMNavigate = std::function<TJMNavResult(bool forward)>;
using TJMRefresh = std::function<void()>;

class TJMSEEditController {
public:
    static constexpr const char* DefaultTag = "Defualt";
    static constexpr int ColumnNo = 0, ColumnItem = 1, ColumnNature = 2, ColumnAmount = 3,
                         ColumnOperation = 4;

    // The manager and the reduction-item dictionary; throws without them.
    void FormCreate();
    // Re-primed on every showing: a working copy of `summary`.
    void Open(rtl::Ref<withholdcore::IUlv_YKYJ_JMSummary> summary, bool editable,
              TJMRefresh refresh, TJMNavigate navigate);

    // Caption, total label and the three column titles of the summary's way.
    std::string Caption() const;
    std::string TotalLabel() const;
    std::vector<std::string> ColumnTitles() const;
    // 姓名, 证照类型 name, 证照号码, 所得项目 name, amount "0.00".
    std::vector<std::string> HeaderTexts();

    int32_t RowCount();
    std::string CellText(int32_t row, int column);
    // The choices of a combo cell behind "－请选择－", with the index of the current value.
    std::vector<std::string> Choices(int32_t row, int column, int& current);
    // The end of a cell edit; true when the row changed (Modified then set).
    bool EndEdit(int32_t row, int column, const std::string& text);

    void AddClicked();
    void DeleteClicked(int32_t row);
    // 0 the row passes (rows beyond the list pass), -1 with its message shown.
    int32_t CheckItem(int32_t row);
    int32_t CheckSave();
    bool DoSave();
    // "保存": DoSave, then the grid again.
    bool SaveClicked();
    // A button found a cell's edit refusing its value: nothing is done, the reason is told.
    void CellRefused(const std::string& reason);
    // "上一条" / "下一条": true when the editor moved to another summary.
    bool Navigate(bool forward);

    rtl::Ref<withholdcore::IUlv_YKYJ_JMSummary> Current, Working;
    bool Editable = false;
    bool Modified = false;
    bool PrevEnabled = true;
    bool NextEnabled = true;
    // The grid is to be shown anew.
    std::function<void()> OnRefill;

private:
    void FillGrid();
    void DoAddItem();
    rtl::Ref<withholdcore::IUlv_YKYJ_JMItem> Row(int32_t row);
    std::string Sdxm();

    rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> FManager;
    rtl::Ref<codedict::IJMXXYHCodeDict> FDict;
    TJMRefresh FRefresh;
    TJMNavigate FNavigate;
};

// Lines of a dictionary list ("\r\n" separated), blank lines left out.
std::vector<std::string> DictLines(const std::string& text);

}  // namespace withholdview
