#pragma once

#include <QRect>
#include <cstdint>

#include "viewlib/forms/DlgBase.h"
#include "withholdview/schedules/f_YKYJInsEditCtrl.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The row editors of the two insurance schedules: one person's policies of the month in a grid
// with text, date and number cells, add and delete icons, saving and walking to the neighbours.
namespace withholdview {

class Tfrm_YKYJInsEdit : public viewlib::Tfrm_CustomedDlg {
    Q_OBJECT
public:
    explicit Tfrm_YKYJInsEdit(TInsKind kind);

    TInsEditController Ctrl;
    QLabel* xfpXM = nullptr;
    QLabel* xfpZZLX = nullptr;
    QLabel* xfpZZHM = nullptr;
    QLabel* xfpBXZE = nullptr;
    QTreeWidget* VSTEdit = nullptr;
    QPushButton* btnBtnPrev = nullptr;
    QPushButton* btnBtnNext = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // Opens on `summary` (the opening reads the month's state anew).
    void Prepare(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate);
    void btnBtnPrevClick();
    void btnBtnNextClick();
    void btnSaveClick();
    // A click on a cell of the grid at `pos` (viewport coordinates).
    void VSTEditClick(int row, int column, const QPoint& pos);
    // The cell editor on a cell, as a refused check asks for it.
    void EditCell(int row, int column);
    // Ends a cell edit in progress by its own path (as Enter does); false when it was refused.
    bool EndCellEdit();
    // The icons in a cell of the operation column.
    static QRect AddRect(const QRect& cell);
    static QRect DeleteRect(const QRect& cell);

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowHeader();
    void RefreshGrid();
    void UpdateButtons();
};

// The dialogs of the process (created at the first opening) and the Show functions, which show
// the dialog modally; always false.
Tfrm_YKYJInsEdit* InsEditInstance(TInsKind kind);
// Frees the dialogs: the plug-in's final procedure, before the services they hold end.
void FreeInsEditInstances();
bool ShowSYJKBXEdit(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate);
bool ShowSYYLBXEdit(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate);

}  // namespace withholdview
