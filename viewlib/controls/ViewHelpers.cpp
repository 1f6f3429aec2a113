/*
 * Carries the shared chores of view forms: reporting a call's outcome, stepping through rows,
 * styling trees and grids, and asking before a download. The ShowResultInfo overloads differ in
 * where their two callbacks come from and meet in ShowResultInfoWith, which picks between message
 * box and result window. Row navigation ends in SelectRow, with Step falling back to the first row
 * when nothing is current. InitVst sets up a grid and hands its trees to SetVSTStyle. The download
 * question talks to its surroundings through the callbacks of its environment.
 */
#include "viewlib/controls/ViewHelpers.h"

#include <filesystem>
#include <memory>
#include <typeinfo>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ResultWindow.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/PropValue.h"
#include "viewlib/panel/VornPanel.h"

namespace viewlib {

namespace {

QString Text(const char* s) { return QString::fromUtf8(s); }

// Result files are reports of this program; larger ones are shown cut.
constexpr qint64 MaxResultFileBytes = 4 * 1024 * 1024;

void UiMessage(const QString& text) {
    framework::GlobalVarsUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
}

void ResultWindow(const QString& title, const QString& text, const QString& buttons) {
    TResultWindow dlg(title, text, buttons);
    dlg.ShowModal();
}

// The view must have a model: both callers test that first. The row counts below the view's root
// index, and a row outside the model gives false with the selection untouched.
bool SelectRow(QAbstractItemView& view, int row) {
    auto* model = view.model();
    const QModelIndex index = model->index(row, 0, view.rootIndex());
    if (!index.isValid()) return false;
    // Clearing first leaves the new row alone selected, also in a view that allows several
    // selected rows.
    if (view.selectionModel()) view.selectionModel()->clearSelection();
    view.setCurrentIndex(index);
    view.setFocus();
    return true;
}

// The result speaks of the row after the one reached, not of the move itself. With three rows and
// the first current, a step of 1 reaches row 1 and gives true because row 2 exists; the next step
// reaches row 2 and gives false although it moved.
bool Step(QAbstractItemView& view, int delta) {
    if (!view.model()) return false;
    const QModelIndex current = view.currentIndex();
    const int rows = view.model()->rowCount(view.rootIndex());
    if (!current.isValid()) return VSTHasFirstNode(view) && rows > 0;
    const int next = current.row() + delta;
    if (next < 0 || next >= rows) return false;
    SelectRow(view, next);
    const int beyond = next + delta;
    return beyond >= 0 && beyond < rows;
}

}  // namespace

QString AddPleaseSelectItem(const QString& items) {
    const QString please = Text("－请选择－");
    if (items.trimmed().isEmpty()) return please;
    return please + QStringLiteral("\r\n") + items;
}

// The reference is modifiable, so a callback replaced here serves the later three-argument
// ShowResultInfo calls.
TResultInfoUi& ResultInfoUi() {
    static rtl::TPluginOwned<TResultInfoUi> ui;
    return ui.Get([] { return TResultInfoUi{UiMessage, ResultWindow}; });
}

namespace {

// A null error shows nothing, and neither does an empty message, whatever the code. Code 2 turns
// the message into a file path; with other codes it is the text to show.
void ShowResultInfoWith(const TResultInfoUi& ui, const QString& title,
                        framework::IErrorInfo* error, const QString& button) {
    if (!error) return;
    const QString msg = QString::fromStdString(error->GetErrorMsg());
    if (error->GetErrorCode() == 2 && !msg.isEmpty()) {
        const QString text = QString::fromStdString(
            framework::LoadReportText(msg.toStdString(), MaxResultFileBytes));
        ui.ResultView(title, text, button);
        std::error_code ec;
        // The file goes after the view has returned, so a throw while loading or showing leaves it
        // on disk. The error_code form keeps a failed deletion from throwing.
        std::filesystem::remove(msg.toStdString(), ec);
        return;
    }
    if (!msg.isEmpty()) ui.MessageBox(msg);
}

}  // namespace

void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button) {
    ShowResultInfoWith(ResultInfoUi(), title, error, button);
}

void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button,
                    const rtl::Ref<svclib::IUIService>& ui) {
    // Checked before the callbacks are built, since both use the service when they run.
    if (!ui) throw rtl::Exception("ShowResultInfo参数对象未初始化。");
    const TResultInfoUi with{
        [ui](const QString& text) { ui->ShowMessage(text.toStdString(), "", svclib::mkInfo); },
        [ui](const QString& caption, const QString& text, const QString& buttons) {
            TResultWindow dlg(caption, text, buttons, ui);
            dlg.ShowModal();
        }};
    ShowResultInfoWith(with, title, error, button);
}

void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button,
                    const TResultInfoUi& ui) {
    ShowResultInfoWith(ui, title, error, button);
}

// More than a query: it moves the selection and the keyboard focus to row 0. A view without a
// model gives false, and so does an exception, after it is logged.
bool VSTHasFirstNode(QAbstractItemView& view) {
    try {
        return view.model() && view.model()->rowCount(view.rootIndex()) > 0 && SelectRow(view, 0);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[VSTHasFirstNode]") + e.what());
        return false;
    }
}

bool VSTSelectNextNode(QAbstractItemView& view) { return Step(view, 1); }
bool VSTSelectPrevNode(QAbstractItemView& view) { return Step(view, -1); }

void InitVst(TVSTGridViewer* grid, bool checkBoxes, bool showFooter) {
    if (!grid) throw rtl::Exception("InitVst参数对象未初始化。");
    grid->SetValueObject(std::make_shared<TPropValueObject>());
    grid->SetStyle(4);
    grid->SetShowFooter(showFooter);
    grid->SetSortable(false);
    grid->SetCheckBoxes(checkBoxes);
    grid->SetShowSelectAll(checkBoxes);
    if (showFooter) {
        // The footer tree is touched only when a footer was asked for, after SetShowFooter has
        // run.
        SetVSTStyle(*grid->Frame().Footer());
        grid->SetFooterHeight(40);
        grid->FooterModel().Reset();
    }
    SetVSTStyle(*grid->Frame().Main());
}

// Replaces the tree's whole style sheet, so rules set on the tree before this call are lost.
void SetVSTStyle(QTreeView& tree) {
    QFont f = tree.font();
    SetDefaultControlFont(f);
    tree.setFont(f);
    tree.header()->setFont(f);
    tree.header()->setFixedHeight(44);
    tree.setFrameShape(QFrame::NoFrame);
    tree.setRootIsDecorated(false);
    // Lets Qt measure one row and use its height for the rest, which holds because the style sheet
    // fixes the item height.
    tree.setUniformRowHeights(true);
    // The dark text colour only for a tree that paints its texts with the standard delegate: a
    // view's own text painting keeps the colours it gives.
    const QAbstractItemDelegate* delegate = tree.itemDelegate();
    // The exact type is compared, so a class derived from QStyledItemDelegate counts as painting
    // its own text. The delegate is looked at once: install it before this call.
    const bool ownText = delegate && typeid(*delegate) != typeid(QStyledItemDelegate);
    const QString text = ownText ? QString()
                                 : QStringLiteral("color:rgb(51,51,51);selection-color:rgb(51,51,51);");
    // The 40-pixel row holds the 1-pixel grid line under it.
    tree.setStyleSheet(
        QStringLiteral("QTreeView{%1selection-background-color:rgb(210,231,251);}").arg(text) +
        QStringLiteral(
        "QTreeView::item{height:39px;border-right:1px solid rgb(209,211,216);"
        "border-bottom:1px solid rgb(209,211,216);}"
        "QTreeView::item:selected{background:rgb(210,231,251);}"
        "QHeaderView::section{background:rgb(244,246,249);color:rgb(51,51,51);border:none;"
        "border-right:1px solid rgb(209,211,216);border-bottom:1px solid rgb(209,211,216);}"));
}

// True means the download may go on. Any mode but 2 passes without a question; states 1 and 2 stop
// with a message; state 3 and the remaining states leave the decision to the user.
bool ShowXiaZZXFJKCHint(const TDownloadHintEnv& env) {
    framework::TDebugScope trace("ShowXiaZZXFJKCHint");
    try {
        if (env.PersonCheckMode() != 2) return true;
        switch (env.SubmissionState()) {
            case 1:
                env.MessageBox(
                    Text("请先从【人员信息采集】中维护人员信息，并进行【报送】和【获取反馈】。"));
                return false;
            case 2:
                env.MessageBox(
                    Text("请先从【人员信息采集】中报送人员信息，报送成功后再进行下载更新。"));
                return false;
            case 3:
                if (!env.Confirm(
                        Text("【人员信息采集】存在未报送成功过的人员，该人员的专项附加扣除信息"
                             "将无法下载，建议报送成功再下载，是否确认要现在下载？")))
                    return false;
                // The question of state 3 leaves out the delay, so the notice follows the consent;
                // the default question already contains it.
                env.MessageBox(Text("信息下载存在一至三天的延迟，如下载不到请隔天重试。"));
                return true;
            default:
                return env.Confirm(
                    Text("是否确认要从税务局端下载更新专项附加扣除采集信息？信息下载存在"
                         "一至三天的延迟，如下载不到请隔天重试。"));
        }
    } catch (const std::exception& e) {
        // A failing callback counts as a refusal. An unset one ends here too, as calling an empty
        // std::function throws std::bad_function_call.
        framework::DebugLogError(std::string("[ShowXiaZZXFJKCHint]") + e.what());
        return false;
    }
}

}  // namespace viewlib
