/*
 * Fills a modal dialog with a three-column grid of the records handed to it. ShowErrorList turns
 * away an empty list, then creates and runs the dialog. The constructor lays out the fixed parts,
 * and the first show event builds the grid, its columns and then its rows. Cell texts are not
 * stored: the grid asks for them through a callback that reads the record of the row.
 */
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "deductview/listviews/f_ZXFJKCListCtrl.h"
#include "framework/f_Debug.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using namespace deductcore;

namespace {
constexpr const char* ClassName = "TFrm_ZXFJKCErrorList";
}

TFrm_ZXFJKCErrorList::TFrm_ZXFJKCErrorList(rtl::Ref<IUlv_ZXFJKC_SBZBs> records)
    : Tfrm_CustomedDlg(nullptr), FRecords(std::move(records)) {
    setObjectName(ClassName);
    const QString title = QStringLiteral("数据失效提示");
    setWindowTitle(title);
    SetTitle(title);
    lblSysTitle->setStyleSheet(QStringLiteral("color: #1E6FD9;"));
    // The client area 496 x 347 between the title and the bottom bar.
    resize(496, 44 + 347 + 56);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    pnlHint = new QWidget(pnlBody);
    pnlHint->setObjectName("pnlHint");
    // Without this a child widget paints no background of its own, and the white palette set below
    // would not show.
    pnlHint->setAutoFillBackground(true);
    QPalette white = pnlHint->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlHint->setPalette(white);
    auto* hint = new QVBoxLayout(pnlHint);
    hint->setContentsMargins(16, 10, 16, 10);
    lblHint = new QLabel(QStringLiteral("系统检测到以下纳税人人员状态已变为【非正常】，即已从当前企业离职，\n"
                                        "您将无法对纳税人的专项扣除信息做修改，报送等操作，请注意。"),
                         pnlHint);
    lblHint->setObjectName("lblHint");
    lblHint->setWordWrap(true);
    hint->addWidget(lblHint);
    body->addWidget(pnlHint);
    pnlClient = new QWidget(pnlBody);
    pnlClient->setObjectName("pnlClient");
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(8, 0, 8, 8);
    // The stretch factor gives the grid panel all the height the hint does not use.
    body->addWidget(pnlClient, 1);
    btnClose = new QPushButton(QStringLiteral("关闭"), pnl_Bottom);
    btnClose->setObjectName("btnClose");
    btnClose->setFixedSize(80, 30);
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 16, 0);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

// Defined here and not in the header, because the header only forward-declares TVSTGridViewer and
// unique_ptr needs the complete type to delete it.
TFrm_ZXFJKCErrorList::~TFrm_ZXFJKCErrorList() = default;

void TFrm_ZXFJKCErrorList::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    // FGrid doubles as the "already built" mark, so showing the dialog again keeps the existing
    // grid and rows.
    if (!FGrid) FormShow();
}

void TFrm_ZXFJKCErrorList::FormShow() {
    FGrid = std::make_unique<viewlib::TVSTGridViewer>(pnlClient);
    viewlib::InitVst(FGrid.get(), false, false);
    // With sorting off the rows keep the order of FRecords.
    FGrid->SetSortable(false);
    FGrid->Events.OnGetText = [](framework::IBusinessObject*, framework::IBusinessObject* row,
                                 QString& text, int column, int) {
        // The index is the grid's column number, so this order must match the one in InitColumns:
        // column 1 is ZZLX in both. A column outside 0 to 2 gives an empty text.
        static const char* props[] = {"XM", "ZZLX", "ZZHM"};
        // The grid calls this while it draws, so a failure is logged here and does not travel up
        // through Qt's painting.
        try {
            rtl::Ref<IUlv_ZXFJKC_SBZB> record =
                row ? rtl::Query<IUlv_ZXFJKC_SBZB>(row) : rtl::Ref<IUlv_ZXFJKC_SBZB>();
            text = column >= 0 && column < 3
                       ? QString::fromStdString(TZXFJKCListCtrl::CellText(record.Get(), props[column]))
                       : QString();
        } catch (const std::exception& e) {
            framework::DebugLogError(std::string("[") + ClassName + ".VSTGetTextEvent]" + e.what());
        }
    };
    InitColumns();
    ShowGridData();
}

void TFrm_ZXFJKCErrorList::InitColumns() {
    framework::TDebugScope trace(std::string(ClassName) + ".InitColumns");
    try {
        FGrid->Columns.Clear();
        struct TCol {
            const char* Caption;
            const char* Prop;
            int Width;
        };
        // Caption, property and width in pixels. Adding or moving a column here means changing the
        // props array in FormShow as well.
        const TCol columns[] = {{"姓名", "XM", 160}, {"证照类型", "ZZLX", 120}, {"证照号码", "ZZHM", 180}};
        for (const TCol& c : columns) {
            viewlib::TVSTColumn* column = FGrid->Columns.Add();
            column->SetVisible(true);
            column->SetCaption(QString::fromUtf8(c.Caption));
            column->SetPropName(QString::fromLatin1(c.Prop));
            column->SetFixed(false);
            column->SetAlignment(0);
            column->SetWidth(c.Width);
            column->SetCompareType(3);
        }
        FGrid->BuildColumns();
    } catch (const std::exception& e) {
        // The exception ends here, so FormShow still goes on to fill the grid.
        framework::DebugLogError(std::string("[") + ClassName + ".InitColumns]" + e.what());
    }
}

void TFrm_ZXFJKCErrorList::ShowGridData() {
    FGrid->BeginUpdate();
    FGrid->DataList.clear();
    // A null FRecords ends the loop at once and leaves the grid empty. Null entries are skipped,
    // so a row number can differ from the list index: of three entries with the middle one null,
    // the third becomes row 1.
    for (int32_t i = 0; FRecords && i < FRecords->GetCount(); ++i)
        if (rtl::Ref<IUlv_ZXFJKC_SBZB> r = FRecords->GetSBZB(i))
            FGrid->DataList.push_back(rtl::Ref<framework::IBusinessObject>(r.Get()));
    FGrid->RefreshData();
    FGrid->EndUpdate();
}

// Ends the modal loop with the cancel result; the dialog has nothing to confirm.
void TFrm_ZXFJKCErrorList::btnCloseClick() { done(svclib::mrCancel); }

void ShowErrorList(rtl::Ref<IUlv_ZXFJKC_SBZBs> records) {
    if (!records || records->GetCount() == 0) return;
    // The dialog lives on the stack for the length of the modal call and takes over the caller's
    // reference to the list.
    TFrm_ZXFJKCErrorList dialog(std::move(records));
    dialog.ShowModal();
}

}  // namespace deductview
