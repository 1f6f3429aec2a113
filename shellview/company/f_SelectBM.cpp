/*
 * Lets the user pick one department from a modal grid and hands back its record. Select rebuilds
 * FDepartments and the grid together, so a grid row and its record share one index, then waits in
 * ShowModal. A click or a rejection sets FResult before the dialog ends, and Select returns
 * whatever FResult then holds. A small adapter offers the same dialog through the branch selector
 * interface.
 */
#include "shellview/company/f_SelectBM.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "shellview/company/EntryControls.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

class TBranchSelectorIntf : public rtl::TInterfacedObject<admincore::IDKDJBranchSelector> {
public:
    explicit TBranchSelectorIntf(Tfrm_SelectBM* dialog) : FDialog(dialog) {}
    std::string ClassName() const override { return "Tfrm_SelectBM"; }
    void Select(framework::IKjywrInfos* branches,
                rtl::Ref<framework::IKjywrInfo>& branch) override {
        // The QPointer turns null when the dialog is destroyed, so an adapter that outlives it
        // yields no branch instead of calling a dead object.
        branch = FDialog ? FDialog->Select(branches) : nullptr;
    }

private:
    QPointer<Tfrm_SelectBM> FDialog;
};

}  // namespace

Tfrm_SelectBM::Tfrm_SelectBM(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("frm_SelectBM"));
    SetTitle(QStringLiteral("分部门申报"));
    resize(560, 380);
    pnl_Bottom->hide();
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(24, 12, 24, 16);
    auto* prompt =
        new QLabel(QStringLiteral("本单位已启用分部门申报功能，请选择需进入的部门："), pnlBody);
    prompt->setFont(EntryFont(14));
    body->addWidget(prompt);
    VSTMain = new QTableWidget(0, 4, pnlBody);
    VSTMain->setObjectName(QStringLiteral("VSTMain"));
    VSTMain->setFont(EntryFont(13));
    VSTMain->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("部门编号"),
                                        QStringLiteral("部门名称"), QStringLiteral("操作")});
    VSTMain->verticalHeader()->hide();
    VSTMain->verticalHeader()->setDefaultSectionSize(32);
    VSTMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTMain->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTMain->setColumnWidth(0, 60);
    VSTMain->setColumnWidth(1, 120);
    VSTMain->setColumnWidth(2, 220);
    VSTMain->horizontalHeader()->setStretchLastSection(true);
    // Without tracking, Qt reports mouse moves only while a button is held, and the cursor would
    // not change on hover.
    VSTMain->setMouseTracking(true);
    FViewport = VSTMain->viewport();
    // A table's mouse events go to its viewport, so a filter on the table itself would not see
    // them.
    FViewport->installEventFilter(this);
    body->addWidget(VSTMain, 1);
    // Any column counts as a click on the row, not just the last one with the link text.
    connect(VSTMain, &QTableWidget::cellClicked, this, [this] { VSTMainClick(); });
}

rtl::Ref<framework::IKjywrInfo> Tfrm_SelectBM::Select(framework::IKjywrInfos* departments) {
    FEnv.Log("Tfrm_SelectBM.Select");
    try {
        VSTMain->setRowCount(0);
        FResult = nullptr;
        FDepartments.clear();
        const int count = departments ? departments->GetCount() : 0;
        // Null records are dropped before numbering: A, null, C shows as rows 1 and 2, with C at
        // index 1.
        for (int i = 0; i < count; ++i)
            if (auto d = departments->GetInfo(i)) FDepartments.push_back(d);
        VSTMain->setRowCount(static_cast<int>(FDepartments.size()));
        for (int row = 0; row < VSTMain->rowCount(); ++row) {
            auto& d = *FDepartments[static_cast<size_t>(row)];
            const QString texts[] = {QString::number(row + 1), QString::fromStdString(d.GetBMBH()),
                                     QString::fromStdString(d.GetBMMC()), QStringLiteral("进入")};
            for (int column = 0; column < 4; ++column) {
                auto* item = new QTableWidgetItem(texts[column]);
                if (column == 3) {
                    QFont link = EntryFont(13);
                    link.setUnderline(true);
                    item->setFont(link);
                    item->setForeground(QColor(94, 151, 220));
                }
                if (column != 2) item->setTextAlignment(Qt::AlignCenter);
                // The table takes ownership of the item and deletes it when the row count drops to
                // zero on the next run.
                VSTMain->setItem(row, column, item);
            }
        }
        // Puts the dialog's middle on the middle of the work area: in 1920x1040 at the origin,
        // (959,519) less (279,189) gives a top left of (680,330).
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        ShowModal();
        return FResult;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[Tfrm_SelectBM.Select]") + e.what());
        return nullptr;
    }
}

void Tfrm_SelectBM::VSTMainClick() {
    const int row = VSTMain->currentRow();
    // With no current row the index is -1 and the result is null, yet the dialog still accepts;
    // callers must test the record.
    FResult = row >= 0 && row < static_cast<int>(FDepartments.size())
                  ? FDepartments[static_cast<size_t>(row)]
                  : nullptr;
    accept();
}

void Tfrm_SelectBM::reject() {
    // Select does not look at how the dialog closed, so the result has to be empty before the base
    // class ends it.
    FResult = nullptr;
    viewlib::Tfrm_CustomedDlg::reject();
}

void Tfrm_SelectBM::showEvent(QShowEvent* event) {
    viewlib::Tfrm_CustomedDlg::showEvent(event);
    raise();
    activateWindow();
}

bool Tfrm_SelectBM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FViewport && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Right of the last column columnAt gives -1, which leaves the arrow.
        VSTMain->viewport()->setCursor(VSTMain->columnAt(pos.x()) == 3 ? Qt::PointingHandCursor
                                                                       : Qt::ArrowCursor);
    }
    return viewlib::Tfrm_CustomedDlg::eventFilter(watched, event);
}

// Runs before the base destructors delete the child widgets, while the viewport still exists.
Tfrm_SelectBM::~Tfrm_SelectBM() { FViewport->removeEventFilter(this); }

rtl::Ref<admincore::IDKDJBranchSelector> BranchSelectorOf(Tfrm_SelectBM* dialog) {
    return rtl::MakeRef<TBranchSelectorIntf>(dialog);
}

}  // namespace shellview::company
