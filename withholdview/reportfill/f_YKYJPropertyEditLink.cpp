/*
 * Edits one cell of the tax grid in place and saves the whole row when the edit ends. PrepareEdit
 * has to succeed first, as it records the row, column and row index that EndEditTax and
 * MoveToNextCell rely on. EndEditTax works on a copy: it sets the text, calculates, verifies and
 * saves, and overwrites the grid's row only after the save succeeds, so a refusal leaves that row
 * as it was. The event filter ends the edit on Enter, Tab or a double click, and goes on to the
 * next cell or the row editor only if the edit was accepted.
 */
#include "withholdview/reportfill/f_YKYJPropertyEditLink.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeView>
#include <nlohmann/json.hpp>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/views/f_YKYJViewPublic.h"

namespace withholdview {

using namespace withholdcore;

TPropertyEditLink_TaxBase::TPropertyEditLink_TaxBase(IUlv_YKYJ_TaxItemManager* manager,
                                                     viewlib::TVSTGridViewer& grid, QWidget* parent,
                                                     std::function<void()> onDblClick,
                                                     std::function<void(int)> onAfterSave)
    : TPropertyEditLink(viewlib::TEditorKind::Text, parent),
      FManager(manager),
      FGrid(grid),
      FOnDblClick(std::move(onDblClick)),
      FOnAfterSave(std::move(onAfterSave)) {
    // A null manager is tolerated: DescriptionOf then returns null and PrepareEdit refuses each
    // cell.
    if (FManager && !FManager->IsInited()) FManager->Init();
    // Installed after the base's filter, so Enter and Tab reach this editor first.
    Edit()->installEventFilter(this);
}

// Grid and manager are matched by caption, not by index, so the columns may be reordered, but a
// caption that differs between the two makes the column uneditable. The result is null for a
// missing column, an empty caption or an unknown one.
rtl::Ref<framework::IColumnInfo> TPropertyEditLink_TaxBase::DescriptionOf(int column) const {
    viewlib::TVSTColumn* c = FGrid.Columns.GetColumn(column);
    if (!c || c->Caption.isEmpty() || !FManager) return nullptr;
    rtl::Ref<framework::IColumnInfos> infos = FManager->GetColumnInfos();
    const int32_t i = infos ? infos->IndexOfCaption(c->Caption.toStdString()) : -1;
    return i < 0 ? nullptr : infos->GetItem(i);
}

bool TPropertyEditLink_TaxBase::PrepareEdit(framework::IBusinessObject* row, int column) {
    FRow = row;
    FColumn = column;
    // Reset before the search, so a row that is not in the model cannot inherit the index of the
    // previous edit.
    FRowIndex = -1;
    for (int i = 0; i < FGrid.Model().rowCount(); ++i)
        if (FGrid.Model().RowAt(i) == row) FRowIndex = i;
    rtl::Ref<framework::IColumnInfo> info = DescriptionOf(column);
    FPrepared = info && FRowIndex >= 0;
    if (!FPrepared) return false;
    viewlib::TUlvEdit* edit = Edit();
    // A column that is not editable still opens, for reading, and PrepareEdit returns true for it.
    edit->setReadOnly(!info->GetEditable());
    viewlib::TVSTColumn* c = FGrid.Columns.GetColumn(column);
    edit->setAlignment(c->Alignment == 1 ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
    const std::string prop = info->GetPropName();
    const int type = info->GetColumnType();
    // ZZHM and GH are left out, so these two keep whatever input style the edit already has.
    if ((type == 1 || type == 12) && prop != "ZZHM" && prop != "GH") {
        edit->SetInputStyle(viewlib::TInputStyle::ISText);
        edit->SetDecimalLength(2);
    } else if (type == 3) {
        edit->SetInputStyle(viewlib::TInputStyle::ISNumber);
        edit->SetDecimalLength(2);
    }
    PropName = QString::fromStdString(prop);
    // EndEditTax compares with the same CellText, which is how an untouched cell is recognised and
    // left unsaved.
    edit->setText(FGrid.Model().CellText(FRowIndex, column));
    return true;
}

// True lets the editor close, whether there was nothing to save or the save went through; false
// means the input was refused and the edit keeps the focus.
bool TPropertyEditLink_TaxBase::EndEditTax() {
    if (!FPrepared) return true;
    viewlib::TUlvEdit* edit = Edit();
    const QString text = edit->text();
    // Exact comparison: a change of letter case is a change to save.
    if (text == FGrid.Model().CellText(FRowIndex, FColumn)) return true;
    rtl::Ref<IUlv_YKYJ_TaxItem> row = rtl::Query<IUlv_YKYJ_TaxItem>(FRow);
    if (!row || !FManager) return true;
    viewlib::TVSTColumn* column = FGrid.Columns.GetColumn(FColumn);
    const std::string caption = column->Caption.toStdString();
    // An amount is checked as it was typed: a sign, a size or more decimals than the field
    // holds are refused, never stored rounded to 0.00.
    rtl::Ref<framework::IColumnInfo> info = DescriptionOf(FColumn);
    const int fieldType = info ? info->GetFieldType() : 0;
    // Either sign is enough, so an amount field is checked even when PrepareEdit gave its edit no
    // number style.
    if (edit->Rules().Numeric() || fieldType == 2 || fieldType == 3) {
        const QString error = viewlib::TEditRules::AmountError(column->Caption, text, false, 2);
        if (!error.isEmpty()) {
            // Shaped like the answer of a row check, an array of entries with PropName, ErrorMsg
            // and Type, so the same message function can show it.
            const nlohmann::json entry =
                nlohmann::json::array({{{"PropName", PropName.toStdString()},
                                        {"ErrorMsg", error.toStdString()},
                                        {"Type", "Error"}}});
            ShowJSONResultMessage(column->Caption, QString::fromStdString(entry.dump()));
            edit->FocusRefused();
            return false;
        }
    }
    try {
        // The steps below can fail after fields have been changed, so they run on a new item of
        // the same SDXM and not on the row the grid shows.
        rtl::Ref<IUlv_YKYJ_TaxItem> copy;
        if (FManager->NewTaxItem(copy, row->GetSDXM()) != 0 || !copy)
            throw rtl::Exception(FManager->GetLastError()->GetErrorMsg());
        copy->CopyFrom(row.Get());
        // Set ahead of the new text and Calc, so the tag is in place when they run; an edit of SRE
        // gives "SRE|ZYKCJZE".
        copy->SetTagValue("COL_USERCHANGE", PropName.toStdString() + "|ZYKCJZE");
        copy->SetTagValue("SAVETYPE", "UPDATE");
        FManager->SetTextByColumnCaption(copy.Get(), caption, text.toStdString());
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        // For this one item a new income also sets MSSD to a quarter of it: 10000.00 gives
        // 2500.00. It has to follow the text, since it reads the new SRE, and precede Calc, which
        // would otherwise work with the old MSSD.
        if (dict && copy->GetSDXM() == dict->GetItem9999Code() && caption == "收入额")
            copy->SetMSSD((copy->GetSRE() * rtl::Currency::Parse("0.25")).Round(2));
        copy->Calc("");
        // A check that fails on another column (a cumulative deduction over its cap after an
        // income change) names that column.
        rtl::Ref<framework::IColumnInfos> infos = FManager->GetColumnInfos();
        const auto captionOf = [&infos](const std::string& prop) {
            const int32_t i = infos ? infos->IndexOfPropName(prop) : -1;
            return i < 0 ? QString() : QString::fromStdString(infos->GetItem(i)->GetCaption());
        };
        // Refuses only when both give -1. The message appears just for a failed check, and any
        // other answer from it lets the save go ahead.
        if (copy->Verify("") == -1 &&
            ShowJSONResultMessage(column->Caption, QString::fromStdString(copy->GetErrorMsg()),
                                  captionOf) == -1) {
            edit->FocusRefused();
            return false;
        }
        // Changed amounts are calculated anew: the month's calculation takes the person again.
        copy->SetGXBZ(1);
        copy->SetTagValue("EDITSTATE", "1");
        if (FManager->SaveObject(copy.Get(), "SAVETYPE=UPDATE;") != 0) {
            viewlib::ShowResultInfo(QStringLiteral("报表编辑："), FManager->GetLastError().Get(),
                                    QStringLiteral("关闭"));
            edit->show();
            edit->FocusRefused();
            return false;
        }
        // Copies into the existing object instead of replacing it, so the model keeps the row
        // pointer that PrepareEdit searches for.
        row->CopyFrom(copy.Get());
    } catch (const std::exception& e) {
        // A text the column cannot take: the editor stays open with the reason.
        const nlohmann::json error = nlohmann::json::array(
            {{{"PropName", PropName.toStdString()}, {"ErrorMsg", e.what()}, {"Type", "Error"}}});
        ShowJSONResultMessage(column->Caption, QString::fromStdString(error.dump()));
        edit->FocusRefused();
        return false;
    }
    // Refreshes the whole row, since Calc may have changed other columns. It stands outside the
    // try block, so an exception from here or the callback is not reported as a refused input.
    FGrid.Model().dataChanged(FGrid.Model().index(FRowIndex, 0),
                              FGrid.Model().index(FRowIndex, FGrid.Columns.Count() - 1));
    if (FOnAfterSave) FOnAfterSave(1);
    return true;
}

void TPropertyEditLink_TaxBase::MoveToNextCell() {
    // Gives 1 for a cell to stop at, 0 for one to pass over and -1 for a visible column the
    // manager does not know. In the current row -1 ends the move; the search in the next row
    // simply passes over it.
    auto editable = [this](int column) {
        viewlib::TVSTColumn* c = FGrid.Columns.GetColumn(column);
        if (!c || !c->Visible) return 0;  // skipped
        rtl::Ref<framework::IColumnInfo> info = DescriptionOf(column);
        if (!info) return -1;  // ends the search
        return info->GetEditable() ? 1 : 0;
    };
    QTreeView* tree = FGrid.Frame().Main();
    int row = FRowIndex, next = -1;
    for (int c = FColumn + 1; c < FGrid.Columns.Count(); ++c) {
        const int e = editable(c);
        if (e < 0) return;
        if (e == 1) {
            next = c;
            break;
        }
    }
    // Nothing editable is left to the right, so the move wraps. With columns 1 and 3 editable,
    // leaving column 3 of row 2 leads to column 1 of row 3; on the last row the selection is
    // cleared and the move ends.
    if (next < 0) {
        tree->selectionModel()->clearSelection();
        if (row + 1 >= FGrid.Model().rowCount()) return;
        ++row;
        for (int c = 0; c < FGrid.Columns.Count() && next < 0; ++c)
            if (editable(c) == 1) next = c;
        if (next < 0) return;
        FGrid.SelectRows({row});
    }
    const QModelIndex index = FGrid.Model().index(row, next);
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
    // Posted rather than handled at once, because this runs inside the current editor's key event;
    // the next editor opens after that event has returned. Qt owns and deletes a posted event, so
    // it has to be created with new.
    QCoreApplication::postEvent(&FGrid.Frame(), new viewlib::TGridEditCellEvent(row, next));
}

bool TPropertyEditLink_TaxBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit() && event->type() == QEvent::MouseButtonDblClick) {
        // The edit ends (the cell saved) before the row editor opens; a refusal opens nothing.
        if (EndEdit() && FOnDblClick) FOnDblClick();
        return true;
    }
    if (watched == Edit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            // The key is consumed even when the edit is refused, so Tab cannot carry the focus
            // away from the rejected text.
            if (EndEdit()) MoveToNextCell();
            return true;
        }
    }
    return TPropertyEditLink::eventFilter(watched, event);
}

}  // namespace withholdview
