/*
 * Lets the user reorder a grid's columns and switch their display and sum in a modal dialog.
 * Execute loads the stored choices into Items, the working list; the handlers edit Items, set
 * Changed and rebuild the tree with FillTree, so tree row n shows Items[n]. Nothing is stored
 * until OK, which saves the list and, if that succeeds, applies it to the caller's columns.
 * Changed decides whether OK saves at all and whether Cancel asks first.
 */
#include "viewlib/views/f_FrmColumnSet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/views/f_ColumnSetRules.h"
#include "viewlib/views/f_ReportFillWidgets.h"

namespace withholdview {

using reportfill::Button;

namespace {

void Message(const char* text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

// Only an explicit yes counts; closing the question in another way is taken as no.
bool Confirmed(const char* text) {
    return framework::GlobalVarsUIService()->Confirm(text, "") == svclib::mrYes;
}

// A null list gives an empty vector, and null entries are dropped, so positions here may differ
// from those in the list.
std::vector<rtl::Ref<admincore::IColumnSetItem>> ItemsOf(admincore::IColumnSetItems* list) {
    std::vector<rtl::Ref<admincore::IColumnSetItem>> items;
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (auto item = list->GetColumnSetItem(i)) items.push_back(item);
    return items;
}

}  // namespace

Tfrm_ColumnSet::Tfrm_ColumnSet(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frm_ColumnSet");
    SetTitle(QStringLiteral("显示列设置"));
    resize(558, 570 + 44 + 56);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(20, 12, 20, 12);
    body->setSpacing(8);
    auto* moves = new QHBoxLayout;
    BtnUP = Button(pnlBody, "BtnUP", QStringLiteral("上移"));
    BtnDown = Button(pnlBody, "BtnDown", QStringLiteral("下移"));
    moves->addStretch(1);
    moves->addWidget(BtnUP);
    moves->addWidget(BtnDown);
    body->addLayout(moves);
    VSTColumnSet = new QTreeWidget(pnlBody);
    VSTColumnSet->setObjectName("VSTColumnSet");
    VSTColumnSet->setColumnCount(4);
    VSTColumnSet->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("可选信息"),
                                   QStringLiteral("是否显示"), QStringLiteral("是否合计")});
    VSTColumnSet->setRootIsDecorated(false);
    VSTColumnSet->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTColumnSet->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTColumnSet->setAlternatingRowColors(true);
    VSTColumnSet->setStyleSheet(QStringLiteral(
        "QTreeWidget { alternate-background-color: #FAFAFA; background: white; }"
        "QTreeWidget::item { height: 34px; }"
        "QTreeWidget::item:selected { background: #D0EBD5; color: #333333; }"
        "QHeaderView::section { background: #F5F5F5; border: 1px solid #E0E0E0; height: 47px; "
        "font-family: 微软雅黑; }"));
    VSTColumnSet->header()->setStretchLastSection(false);
    VSTColumnSet->setColumnWidth(0, 60);
    VSTColumnSet->setColumnWidth(1, 258);
    VSTColumnSet->setColumnWidth(2, 90);
    VSTColumnSet->setColumnWidth(3, 90);
    body->addWidget(VSTColumnSet, 1);
    // The show-all box sits on the header of the show column.
    chkSFXS = new QCheckBox(VSTColumnSet->header());
    chkSFXS->setObjectName("chkSFXS");
    // Columns 0 and 1 take 60 + 258 = 318 pixels, so the box starts 70 pixels into the 90-pixel
    // show column and ends 2 pixels before its right edge. The position is fixed: a change of the
    // column widths must be repeated here.
    chkSFXS->setGeometry(60 + 258 + 70, 15, 18, 18);
    chkSFHJ = new QCheckBox(VSTColumnSet->header());
    chkSFHJ->setObjectName("chkSFHJ");
    chkSFHJ->hide();

    btnReset = Button(pnl_Bottom, "btnReset", QStringLiteral("重置"));
    btnOk = Button(pnl_Bottom, "btnOk", QStringLiteral("确认"));
    btnCancel = Button(pnl_Bottom, "btnCancel", QStringLiteral("取消"));
    reportfill::BottomBar(pnl_Bottom, {btnReset}, {btnOk, btnCancel});

    connect(BtnUP, &QAbstractButton::clicked, this, [this] { BtnUPClick(); });
    connect(BtnDown, &QAbstractButton::clicked, this, [this] { BtnDownClick(); });
    connect(btnReset, &QAbstractButton::clicked, this, [this] { btnReSetClick(); });
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
    // Connected to clicked, not toggled: FillTree calls setChecked on this box, and toggled would
    // run the handler again from inside the refill.
    connect(chkSFXS, &QCheckBox::clicked, this, [this] { chkSFXSMouseUp(); });
    connect(VSTColumnSet, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int c) {
        ClickPicture(VSTColumnSet->indexOfTopLevelItem(item), c);
    });
}

bool Tfrm_ColumnSet::Execute(framework::IColumnInfos* columns, const std::string& moduleKey,
                             bool showSumColumn, framework::IColumnInfos* resetSource) {
    try {
        // Both column pointers are kept raw and used by the OK and reset handlers, so the caller
        // must keep them alive until Execute returns.
        FColumnInfoList = columns;
        FResetSource = resetSource;
        FModuleKey = moduleKey;
        FShowSum = showSumColumn;
        rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
        if (!sets) return false;
        Items = ItemsOf(sets->LoadColumnSetItems(moduleKey, columns).Get());
        reportfill::SortByXH(Items);
        FillTree();
        chkSFXS->setVisible(true);
        chkSFHJ->setVisible(false);
        // Cleared for each run, as the dialog object may be shown again; OK without an edit then
        // ends as a rejection.
        Changed = false;
        return ShowModal() == QDialog::Accepted;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_ColumnSet.Execute]") + e.what());
    }
    return false;
}

void Tfrm_ColumnSet::FillTree() {
    // Clearing the tree loses the scroll position, so it is saved here and put back once the rows
    // exist again.
    const int scroll = VSTColumnSet->verticalScrollBar()->value();
    VSTColumnSet->clear();
    // A sum state of -1 means the column can't be summed; 1 is summed. If all items are -1 the sum
    // column is hidden even when the caller asked for it.
    const bool anySum =
        std::any_of(Items.begin(), Items.end(), [](const auto& i) { return i->GetIsSum() != -1; });
    VSTColumnSet->setColumnHidden(3, !FShowSum || !anySum);
    for (const auto& item : Items) {
        // This changes the item itself, not only its picture, so a fixed column also goes into a
        // later save as not summable.
        if (item->GetIsFix()) item->SetIsSum(-1);
        auto* node = new QTreeWidgetItem(VSTColumnSet);
        node->setText(0, QString::number(item->GetXH()));
        node->setText(1, QString::fromStdString(item->GetCaption()));
        // Without ItemIsUserCheckable Qt draws the boxes but doesn't toggle them. Clicks reach
        // ClickPicture through itemClicked, which keeps Items the single source of the state.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        node->setData(2, Qt::CheckStateRole, item->GetIsVisible() ? Qt::Checked : Qt::Unchecked);
        node->setData(3, Qt::CheckStateRole, item->GetIsSum() == 1 ? Qt::Checked : Qt::Unchecked);
        node->setSizeHint(0, QSize(0, 34));
    }
    chkSFXS->setChecked(reportfill::AllVisible(Items));
    VSTColumnSet->verticalScrollBar()->setValue(scroll);
}

// Row -1, which indexOfTopLevelItem gives for an unknown item, is ignored, as are clicks on
// columns 0 and 1. A toggle that reports no change leaves both the tree and Changed alone.
void Tfrm_ColumnSet::ClickPicture(int row, int column) {
    if (row < 0 || row >= int(Items.size())) return;
    const bool changed = column == 2   ? reportfill::ToggleVisible(*Items[row])
                         : column == 3 ? reportfill::ToggleSum(*Items[row])
                                       : false;
    if (!changed) return;
    Changed = true;
    FillTree();
    // FillTree replaced all nodes, so the selection is set again by row number.
    VSTColumnSet->setCurrentItem(VSTColumnSet->topLevelItem(row));
}

void Tfrm_ColumnSet::chkSFXSMouseUp() {
    reportfill::SetAllVisible(Items, chkSFXS->isChecked());
    Changed = true;
    FillTree();
}

// Shared by both move buttons: delta -1 moves up, 1 moves down, and noSelection is the message for
// a missing selection. When MoveItem refuses, nothing is rebuilt or marked.
void Tfrm_ColumnSet::Move(int delta, const char* noSelection) {
    QTreeWidgetItem* current = VSTColumnSet->currentItem();
    // The current item can exist without being selected, so both are checked.
    if (!current || !current->isSelected()) {
        Message(noSelection);
        return;
    }
    int index = VSTColumnSet->indexOfTopLevelItem(current);
    if (!reportfill::MoveItem(Items, index, delta)) return;
    Changed = true;
    FillTree();
    VSTColumnSet->setCurrentItem(VSTColumnSet->topLevelItem(index));
}

void Tfrm_ColumnSet::BtnUPClick() { Move(-1, "请选择需要上移的可选信息"); }
void Tfrm_ColumnSet::BtnDownClick() { Move(1, "请选择需要下移的可选信息"); }

// Replaces the working list with the defaults of FResetSource. Nothing is stored yet: Changed is
// set so that OK saves the defaults and Cancel asks about them.
void Tfrm_ColumnSet::btnReSetClick() {
    if (!Confirmed("确定重置显示列设定吗？")) return;
    rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
    if (!sets) return;
    Items = ItemsOf(sets->GetDefaultColumnSetItems(FResetSource).Get());
    reportfill::SortByXH(Items);
    FillTree();
    Changed = true;
}

// Without changes OK acts like Cancel, and Execute returns false. With changes the dialog is
// accepted whether or not the save worked.
void Tfrm_ColumnSet::btnOKClick() {
    if (!Changed) {
        reject();
        return;
    }
    rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
    rtl::Ref<admincore::IColumnSetItems> list = sets ? sets->NewColumnSetItems() : nullptr;
    // Items are added in their present order, which carries the user's moves into the new list.
    for (const auto& item : Items)
        if (list) list->Add(rtl::Query<rtl::IInterface>(item));
    // SaveColumnSetItems answers 0 on success. After a failure, or without a manager or list, the
    // caller's columns aren't touched, since the choices are applied only in the other branch.
    if (!sets || !list || sets->SaveColumnSetItems(FModuleKey, list.Get()) != 0) {
        Message("显示列设定保存失败。");
    } else {
        Message("显示列设定保存成功。");
        sets->ApplyColumnSetItems(FModuleKey, FColumnInfoList);
    }
    Changed = false;
    accept();
}

// Yes takes the same path as OK, so Execute then returns true; any other answer closes the dialog
// without saving.
void Tfrm_ColumnSet::btnCancelClick() {
    if (Changed && Confirmed("是否保存当前修改？")) {
        btnOKClick();
        return;
    }
    reject();
}

}  // namespace withholdview
