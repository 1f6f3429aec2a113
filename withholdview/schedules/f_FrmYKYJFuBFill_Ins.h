#pragma once

#include <QRect>
#include <cstdint>
#include <string>

#include "viewlib/forms/ViewEmbedding.h"
#include "withholdview/schedules/f_YKYJFuBFillCtrl.h"
#include "withholdview/schedules/f_YKYJInsEditCtrl.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace viewlib {
class TPopControl;
}

// The commercial health insurance and tax-deferred pension schedule views: one person per line
// with the amount and the fill state, the edit icon opening the row editor, the import with its
// template, and the export.
namespace withholdview {

class Tfrm_YKYJFuBFill_Ins : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    Tfrm_YKYJFuBFill_Ins(QWidget* owner, TInsKind kind);

    TFuBFillController Ctrl;
    QLabel* lbl_NY = nullptr;
    QLabel* lblBBInfo = nullptr;
    QLabel* lbl1 = nullptr;
    QLabel* lblRS = nullptr;
    QLabel* lbl2 = nullptr;
    QLabel* lbl6 = nullptr;
    QLabel* lblBQKCJE = nullptr;
    QLabel* lbl9 = nullptr;
    QPushButton* btnBack = nullptr;
    viewlib::TPopControl* pcImport = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnExport = nullptr;
    QTreeWidget* VSTMain = nullptr;
    QTimer* tmrInit = nullptr;

    // The load and the counters, as the timer runs them.
    void tmrInitTimer();
    void RefreshCounters();
    void btnEditClick();
    void btnExportClick();
    void pcImportPopSelect(const QString& name);
    // The editor's walk through the grid.
    TInsNavResult NavigateRow(bool forward);
    void NotifyMainView();
    // The rectangle of the edit icon in a cell of the operation column.
    static QRect IconRect(const QRect& cell);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OpenEditor();
    void RefreshRow(int row);
};

class Tfrm_YKYJFuBFill_SYJKBX : public Tfrm_YKYJFuBFill_Ins {
    Q_OBJECT
public:
    explicit Tfrm_YKYJFuBFill_SYJKBX(QWidget* owner)
        : Tfrm_YKYJFuBFill_Ins(owner, TInsKind::Health) {}
};

class Tfrm_YKYJFuBFill_SYYLBX : public Tfrm_YKYJFuBFill_Ins {
    Q_OBJECT
public:
    explicit Tfrm_YKYJFuBFill_SYYLBX(QWidget* owner)
        : Tfrm_YKYJFuBFill_Ins(owner, TInsKind::Pension) {}
};

// A button of the schedule forms.
QPushButton* NewInsButton(QWidget* parent, const char* name, const char* caption);

// The host's Show functions: the window handle of the new view, or -1.
int32_t ShowSYJKBXFuBInfoExt(int32_t hostValue, const std::string& params);
int32_t ShowSYYLBXFuBInfoExt(int32_t hostValue, const std::string& params);

}  // namespace withholdview
