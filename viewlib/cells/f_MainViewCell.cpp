/*
 * Fills each kind of cell with its title, description lines and click handler, and routes the
 * clicks to the host. A click builds a function code, either by prefixing the sub-application code
 * or by asking the menu manager, and hands it to the host's open callback. The callbacks sit in
 * one shared record that handlers read when they run, so it may be bound after most cells exist.
 * The exception is the schedule links cell, which consults the menu list while it is being
 * constructed.
 */
#include "viewlib/cells/f_MainViewCell.h"

#include <exception>

#include "rtl/PluginOwned.h"
#include "viewlib/cells/f_MainViewData.h"

namespace shellview::home {

namespace {

// The one record shared by the cells here, created on the first call.
TCellEnv& Env() {
    static rtl::TPluginOwned<TCellEnv> env;
    return env.Get();
}

constexpr TColor Grey = 0x999999;

// Captions are UTF-8 literals, so they are decoded explicitly.
QString Q(const char* text) { return QString::fromUtf8(text); }

// Yields an empty prefix while the callback is unset.
std::string SubAppCode() { return Env().SubAppCode ? Env().SubAppCode() : std::string(); }

// The host answers a refusal with its reason; the cells neither look at it nor tell the user.
void Open(const std::string& code) {
    if (Env().OpenFunction) Env().OpenFunction(code);
}

// Joins prefix and groups with no separator: a sub-application code "AB" and "300-08-03-00-00"
// give "AB300-08-03-00-00".
void OpenCode(const std::string& groups) { Open(SubAppCode() + groups); }

// Leaves the full code to the menu manager. While that callback is unset, the open callback still
// runs, with an empty code.
void OpenMenu(const std::string& groups) {
    Open(Env().MenuFuncCode ? Env().MenuFuncCode(groups) : std::string());
}

// Returns the same object the list now holds, so callers can go on setting properties after it was
// added.
rtl::Ref<ISubElement> AddItem(IFlowCell& cell, const char* caption, TColor color) {
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    item->SetCaption(Q(caption));
    item->SetColor(color);
    cell.GetSubList()->Add(item);
    return item;
}

// A grey description line that shows no hover frame.
rtl::Ref<ISubElement> AddGreyLine(IFlowCell& cell, const char* caption) {
    rtl::Ref<ISubElement> item = AddItem(cell, caption, Grey);
    // This also keeps the line from turning hot under the pointer, so it does not bring up the
    // hand by itself.
    item->SetHoverFrame(false);
    return item;
}

// A function cell: title, one grey line, a click.
void FillFunctionCell(IFlowCell& cell, const char* title, const char* line, TNotifyEvent onClick) {
    cell.SetTitle(Q(title));
    AddGreyLine(cell, line);
    cell.SetOnClick(std::move(onClick));
}

// A new cell starts with both the frame and the hand switched on, so cells without a function of
// their own must turn them off.
void ClearFrameAndHand(IFlowCell& cell) {
    cell.SetBordered(false);
    cell.SetHandCursor(false);
}

// Enter and leave traces under `name`; an exception is logged as "[name]" + its text.
template <class F>
void Traced(const char* name, F&& body) {
    // Leave runs after the catch block, so a body that fails with a std::exception still gets its
    // closing trace.
    if (Env().Enter) Env().Enter(name);
    try {
        body();
    } catch (const std::exception& e) {
        if (Env().LogError) Env().LogError(std::string("[") + name + "]" + e.what());
    }
    if (Env().Leave) Env().Leave(name);
}

}  // namespace

const TCellEnv& CellEnv() { return Env(); }
// Replaces the whole record: an entry left empty in the new one becomes unset even if it was bound
// before.
void SetCellEnv(TCellEnv env) { Env() = std::move(env); }

TPlainCell::TPlainCell(QWidget* owner) : TFlowGridCell(owner) { ClearFrameAndHand(*FlowCell()); }

TTitleCell::TTitleCell(QWidget* owner) : TFlowGridCell(owner) { ClearFrameAndHand(*FlowCell()); }

TSingleSubCell::TSingleSubCell(QWidget* owner) : TFlowGridCell(owner) {
    ClearFrameAndHand(*FlowCell());
    // Puts an empty line at index 0 so that callers can set its caption without adding an item.
    AddItem(*FlowCell(), "", 0x333333);
}

// The order of adding fixes the indexes: description 0, real-name failures 1, not submitted 2.
// GetCounterText relies on it, so a new line must go at the end or the indexes there must change
// too.
TNaturalPersonCell::TNaturalPersonCell(QWidget* owner) : TFlowGridCell(owner) {
    IFlowCell& cell = *FlowCell();
    cell.SetTitle(Q("人员信息采集"));
    rtl::Ref<ISubElement> description = AddGreyLine(cell, TextPersonDescription);
    description->SetIconIndex(1);
    description->SetVisible(false);
    for (const char* tmpl : {TextRealNameFailed, TextNotSubmitted}) {
        rtl::Ref<ISubElement> counter = AddGreyLine(cell, "");
        counter->SetTemplate(Q(tmpl));
        counter->SetIconIndex(1);
        // The handler holds a bare pointer to this control, so cell data that outlives the control
        // must not be asked for its text.
        counter->SetOnGetText(
            [this](int index, const QString& t, QString& text) { GetCounterText(index, t, text); });
    }
    cell.SetOnClick([this](QObject* sender) { OnClerkCellClick(sender); });
}

void TNaturalPersonCell::OnClerkCellClick(QObject*) {
    Traced("TNaturalPersonCell.OnClerkCellClick", [] { OpenMenu("300-02-01-00-00"); });
}

// Picks the counter by sub-item index and puts its value into the template. With a count of 3,
// "%d人未报送" becomes "3人未报送". An unset counter shows as 0.
void TNaturalPersonCell::GetCounterText(int index, const QString& tmpl, QString& text) {
    if ((index != 1 && index != 2) || index >= FlowCell()->GetSubList()->GetCount()) return;
    const auto& counter = index == 1 ? Env().RealNameFailedCount : Env().NotSubmittedCount;
    const int n = counter ? counter() : 0;
    // Works on a copy, because replace changes the string in place and the template is needed
    // again next time.
    text = QString(tmpl).replace(QStringLiteral("%d"), QString::number(n));
}

#ifndef SHELLVIEW_HOME_ADMINVIEW

TPayTaxCell::TPayTaxCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "税款缴纳", "个人所得税税款在线缴纳",
                     [](QObject*) { OpenMenu("300-07-01-00-00"); });
}

TDeductionCollectionCell::TDeductionCollectionCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "专项附加扣除信息采集", "子女教育支出，住房租金支出等信息采集",
                     [](QObject*) { OpenCode("300-08-03-00-00"); });
}

TNonResidentDeclareCell::TNonResidentDeclareCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "非居民所得申报",
                     "工资薪金、劳务报酬、稿酬、特许权使用费等月度申报",
                     [](QObject*) { OpenCode("300-09-01-00-00"); });
}

TIntegratedDeclareCell::TIntegratedDeclareCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "综合所得申报",
                     "工资薪金、劳务报酬、稿酬、特许权使用费等月度申报",
                     [](QObject*) { OpenCode("300-06-01-00-00"); });
}

TClassifiedDeclareCell::TClassifiedDeclareCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "分类所得申报", "利息股息红利、财产租赁、财产转让等月度申报",
                     [](QObject*) { OpenCode("300-05-01-00-00"); });
}

#else

TPayTaxCell::TPayTaxCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "网上缴款", "个人所得税税款在线缴纳", [](QObject*) {
        // The payment mode is read on each click, so a changed setting applies without rebuilding
        // the cell. Only "YHD" takes the first branch; the default and other values go through the
        // menu manager.
        const std::string mode =
            Env().UserConfig ? Env().UserConfig("PayTaxModel", "SFXY") : std::string("SFXY");
        if (mode == "YHD")
            OpenCode("104-04-03-00-00");
        else
            OpenMenu("300-07-01-00-00");
    });
}

TIncomeQueryCell::TIncomeQueryCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "扣缴报告表查询", "扣缴所得税报告表申报数据查询、导出、打印",
                     [this](QObject* sender) { OnIncomeQuerylClick(sender); });
}

void TIncomeQueryCell::OnIncomeQuerylClick(QObject*) {
    // Runs inside Traced, so a std::exception from the host is logged instead of reaching Qt's
    // event handling.
    Traced("TIncomeQueryCell.OnIncomeQuerylClick", [] { OpenCode("106-01-00-00-00"); });
}

TIncomeTaxReportFillCell::TIncomeTaxReportFillCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "扣缴所得税报告表填写",
                     "工资薪金、劳务报酬、稿酬、利股红等所得项目申报数据填写",
                     [](QObject*) { OpenMenu("101-02-01-00-00"); });
}

// Sets no click on the cell itself, since that would take precedence over the links and they would
// stop responding.
TSuffixReportFillCell::TSuffixReportFillCell(QWidget* owner) : TFlowGridCell(owner) {
    IFlowCell& cell = *FlowCell();
    cell.SetTitle(Q("附表填写"));
    cell.SetHandCursor(false);
    auto link = [&cell](const char* caption, TNotifyEvent onClick) {
        rtl::Ref<ISubElement> item = AddItem(cell, caption, Grey);
        // Style kind 1 is drawn underlined.
        item->SetFontStyleKind(1);
        item->SetOnClick(std::move(onClick));
    };
    link("商业健康保险附表", [](QObject*) { OpenMenu("101-02-01-16-00"); });
    // Checked once, at construction, under the same prefixed code that the link opens. A callback
    // bound or a menu changed later does not add the link to an existing cell.
    if (Env().MenuListHas && Env().MenuListHas(SubAppCode() + "101-02-01-17-00"))
        link("税延养老保险附表", [](QObject*) { OpenCode("101-02-01-17-00"); });
    link("减免事项附表", [](QObject*) { OpenMenu("101-02-01-15-00"); });
}

TDeclareCell::TDeclareCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "申报表报送", "申报表一键报送和申报结果获取",
                     [](QObject*) { OpenMenu("103-02-00-00-00"); });
}

TSwitchVersionCell::TSwitchVersionCell(QWidget* owner) : TFlowGridCell(owner) {
    FillFunctionCell(*FlowCell(), "专项附加扣除信息采集(新上线)",
                     "子女教育支出，住房租金支出等信息采集", [](QObject*) {
                         try {
                             // The conditions run left to right, so the layout changes only after
                             // a Yes, and without a question callback nothing happens.
                             if (Env().Ask && Env().Ask(TextSwitchQuestion) && Env().SwitchLayout)
                                 Env().SwitchLayout("M9");
                         } catch (const std::exception& e) {
                             if (Env().LogError)
                                 Env().LogError(std::string("[SwitchVersion]") + e.what());
                         }
                     });
    // Colours are stored as $00BBGGRR, so this is red.
    FlowCell()->SetTitleColor(0x0000FF);
}

#endif

}  // namespace shellview::home
