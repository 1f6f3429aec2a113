/*
 * Lets the user choose one of several companies in a modal grid, tick a row and confirm the
 * choice. Pick clears the old result, has Fill rebuild FCompanies and the grid in the same order,
 * and then waits in ShowModal. CheckRow keeps the ticks exclusive, and btnSaveClick turns the
 * ticked row back into a record through the shared index. Free functions produce the cell texts
 * and the longer balloon texts, which the event filter shows as the mouse moves. An adapter offers
 * the dialog through the company picker interface.
 */
#include "shellview/company/f_SelectQYXX.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

#include "rtl/Format.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

// Headers, Widths and the cases of PickerCellText share one column numbering, so a column added or
// moved must change in all three, and in the literal 10s of the constructor and Fill.
const char* const Headers[] = {"",
                               "企业名称",
                               "登记日期",
                               "主管税务机关",
                               "主管科所、分局",
                               "课征主体登记类型",
                               "纳税人状态",
                               "法人代表姓名",
                               "生产经营地址",
                               "联系电话"};
const int Widths[] = {36, 260, 96, 200, 160, 130, 90, 100, 220, 120};

class TCompanyPickerIntf : public rtl::TInterfacedObject<admincore::IDKDJCompanyPicker> {
public:
    explicit TCompanyPickerIntf(TfrmSelectQYXX* dialog) : FDialog(dialog) {}
    std::string ClassName() const override { return "TfrmSelectQYXX"; }
    void Pick(framework::IKjywrInfos* companies,
              rtl::Ref<framework::IKjywrInfo>& company) override {
        // Gives no company once the dialog is gone, since the QPointer is then null.
        company = FDialog ? FDialog->Pick(companies) : nullptr;
    }

private:
    QPointer<TfrmSelectQYXX> FDialog;
};

}  // namespace

std::string CutTaxOfficePrefix(std::string_view name) {
    const std::string_view prefix = TaxOfficePrefix;
    // substr clamps to the length of the name, so a name shorter than the prefix simply fails to
    // match. A name equal to the prefix becomes empty, and a later occurrence is left alone.
    if (name.substr(0, prefix.size()) == prefix) return std::string(name.substr(prefix.size()));
    return std::string(name);
}

std::string RegistrationDateText(rtl::TDateTime date) {
    // Zero has its own test because a minimum below zero would let it through and print a date for
    // a missing one.
    if (date == 0 || date <= rtl::MinDateTime) return {};
    return rtl::FormatDateTime("yyyy-mm-dd", date);
}

std::string PickerCellText(framework::IKjywrInfo& c, int column) {
    switch (column) {
        case 1:
            return c.GetKJYWRMC();
        case 2:
            return RegistrationDateText(c.GetDJRQ());
        case 3:
            return CutTaxOfficePrefix(c.GetZGSWJGMC());
        case 4:
            return CutTaxOfficePrefix(c.GetZGSWSKFJ_MC());
        case 5:
            return c.GetKZZTDJLX_MC();
        case 6:
            return c.GetNSRZTMC();
        case 7:
            return c.GetFRDB();
        case 8:
            return c.GetLXDZ();
        case 9:
            return c.GetLXDH();
        default:
            // Column 0 lands here too: it carries a tick box and no text.
            return {};
    }
}

std::string PickerFullText(framework::IKjywrInfo& c, int column) {
    // The shown texts of 1, 7, 8 and 9 are whole already; 3 is shown without its prefix.
    if (column == 3) return c.GetZGSWJGMC();
    if (column == 1 || column >= 7) return PickerCellText(c, column);
    // Empty means no balloon, as for columns 0, 2, 4, 5 and 6.
    return {};
}

TfrmSelectQYXX::TfrmSelectQYXX(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("frmSelectQYXX"));
    SetTitle(QString());
    resize(960, 400);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(20, 12, 20, 8);
    auto* prompt = new QLabel(QStringLiteral("该税号对应多家企业，请选择："), pnlBody);
    prompt->setFont(EntryFont(14));
    body->addWidget(prompt);
    vstQYXX = new QTableWidget(0, 10, pnlBody);
    vstQYXX->setObjectName(QStringLiteral("vstQYXX"));
    vstQYXX->setFont(EntryFont(13));
    vstQYXX->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstQYXX->setSelectionMode(QAbstractItemView::SingleSelection);
    vstQYXX->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstQYXX->verticalHeader()->hide();
    vstQYXX->verticalHeader()->setDefaultSectionSize(34);
    // Needed for the balloons: without it, moves arrive only while a button is down.
    vstQYXX->setMouseTracking(true);
    FViewport = vstQYXX->viewport();
    FViewport->installEventFilter(this);
    QStringList headers;
    for (const char* h : Headers) headers << QString::fromUtf8(h);
    vstQYXX->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < 10; ++i) vstQYXX->setColumnWidth(i, Widths[i]);
    body->addWidget(vstQYXX, 1);
    connect(vstQYXX, &QTableWidget::cellClicked, this, [this](int row, int) { CheckRow(row); });

    btnSave = BarButton(BottomBar(pnl_Bottom), QStringLiteral("确定"), "btnSave");
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

void TfrmSelectQYXX::Fill(framework::IKjywrInfos* companies) {
    FCompanies.clear();
    const int count = companies ? companies->GetCount() : 0;
    // Skipping nulls here lets the rest of the class dereference every entry of FCompanies
    // unchecked.
    for (int i = 0; i < count; ++i)
        if (auto company = companies->GetInfo(i)) FCompanies.push_back(company);
    vstQYXX->setRowCount(static_cast<int>(FCompanies.size()));
    for (int row = 0; row < vstQYXX->rowCount(); ++row) {
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Unchecked);
        // setItem deletes the item it replaces, so a second Fill starts with fresh, unticked boxes
        // even though the rows are not cleared first.
        vstQYXX->setItem(row, 0, mark);
        for (int column = 1; column < 10; ++column) {
            auto* item = new QTableWidgetItem(QString::fromStdString(
                PickerCellText(*FCompanies[static_cast<size_t>(row)], column)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            vstQYXX->setItem(row, column, item);
        }
    }
}

rtl::Ref<framework::IKjywrInfo> TfrmSelectQYXX::Pick(framework::IKjywrInfos* companies) {
    FEnv.Log("TfrmSelectQYXX.Pick");
    try {
        FResult = nullptr;
        Fill(companies);
        ShowModal();
        return FResult;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TfrmSelectQYXX.Pick]") + e.what());
        return nullptr;
    }
}

void TfrmSelectQYXX::CheckRow(int row) {
    // Qt toggles a box clicked directly before cellClicked arrives. Setting every row afterwards
    // makes the boxes act like radio buttons: clicking a ticked one leaves it ticked.
    for (int i = 0; i < vstQYXX->rowCount(); ++i)
        if (QTableWidgetItem* mark = vstQYXX->item(i, 0))
            mark->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
    vstQYXX->selectRow(row);
}

int TfrmSelectQYXX::CheckedRow() const {
    // The topmost tick wins; -1 means none.
    for (int i = 0; i < vstQYXX->rowCount(); ++i)
        if (QTableWidgetItem* mark = vstQYXX->item(i, 0); mark && mark->checkState() == Qt::Checked)
            return i;
    return -1;
}

void TfrmSelectQYXX::btnSaveClick() {
    const int row = CheckedRow();
    if (row < 0) {
        // The dialog stays open, so the user can tick a row and press the button again.
        ShowText(FEnv, TextChooseOne);
        return;
    }
    auto company = FCompanies[static_cast<size_t>(row)];
    // Asks with the full tax office name, including the prefix that the grid cuts off.
    const std::string question =
        rtl::Format("您选择的单位为【%s】，主管税务机关为【%s】，是否继续？",
                    {company->GetKJYWRMC(), company->GetZGSWJGMC()});
    auto ui = FEnv.UI();
    // A missing UI service counts as a refusal: the dialog stays open and no result is set.
    if (ui && ui->Confirm(question, "") == svclib::mrYes) {
        FResult = company;
        accept();
        return;
    }
    FResult = nullptr;
}

void TfrmSelectQYXX::reject() {
    // Pick returns FResult however the dialog ended, so it is emptied before closing.
    FResult = nullptr;
    viewlib::Tfrm_CustomedDlg::reject();
}

std::string TfrmSelectQYXX::BalloonText(int row, int column) const {
    // Guards the index, since the caller passes rows straight from the mouse position.
    if (row < 0 || row >= static_cast<int>(FCompanies.size())) return {};
    return PickerFullText(*FCompanies[static_cast<size_t>(row)], column);
}

bool TfrmSelectQYXX::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FViewport && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = vstQYXX->indexAt(pos);
        const std::string text = index.isValid() ? BalloonText(index.row(), index.column()) : "";
        if (text.empty()) {
            QToolTip::hideText();
        } else {
            const QRect cell = vstQYXX->visualRect(index);
            // The tip is anchored to the cell and not to the mouse, so it stays put while the
            // pointer moves inside one cell. For a cell at (36,68) the point is (79,106), 4 pixels
            // below a row 34 high.
            QToolTip::showText(
                vstQYXX->viewport()->mapToGlobal(cell.topLeft() + QPoint(8 + 35, 20 + 18)),
                QString::fromStdString(text), vstQYXX);
        }
    }
    // The move is passed on, so the base class can still act on it.
    return viewlib::Tfrm_CustomedDlg::eventFilter(watched, event);
}

// The filter comes off while the viewport is still alive, ahead of the base destructors.
TfrmSelectQYXX::~TfrmSelectQYXX() { FViewport->removeEventFilter(this); }

// The adapter does not own the dialog; whoever created it still has to destroy it.
rtl::Ref<admincore::IDKDJCompanyPicker> CompanyPickerOf(TfrmSelectQYXX* dialog) {
    return rtl::MakeRef<TCompanyPickerIntf>(dialog);
}

}  // namespace shellview::company
