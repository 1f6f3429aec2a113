/*
 * Runs two modal dialogs and turns their outcome into calls on the manager or into return values.
 * The first receives the rows that failed a check, fills its grid while being constructed and can
 * have the manager delete those same rows. The second asks which persons a pre-fill covers and
 * holds its confirm button back until a box is ticked. Each constructor builds the widgets,
 * connects the handlers and sets the starting state, so the two free functions at the end of each
 * part need little more than to construct the dialog and call ShowModal.
 */
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdview/f_YKYJValueObjects.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/reportfill/f_ReportFillRules.h"
#include "viewlib/views/f_ReportFillWidgets.h"

namespace withholdview {

using namespace withholdcore;

namespace {

using reportfill::Button;

QLabel* ColoredText(QWidget* parent, const QString& text, const char* color = "#333333") {
    return reportfill::TextLabel(parent, nullptr, text, false, color);
}

}  // namespace

// --- error list

Tfrm_ErrorTaxItemList::Tfrm_ErrorTaxItemList(const QString& itemName,
                                             IUlv_YKYJ_TaxItemManager* manager,
                                             IUlv_YKYJ_TaxItems* errorItems, QWidget* parent)
    : Tfrm_CustomedDlg(parent),
      ItemName(itemName),
      ErrorItems(errorItems),
      TaxItemManager(manager) {
    setObjectName("frm_ErrorTaxItemList");
    SetTitle(QStringLiteral("纳税基础信息校验结果"));
    setWindowTitle(itemName + QStringLiteral("_纳税基础信息校验结果"));
    resize(938, 454 + 44 + 56);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(10, 10, 10, 10);
    btnSave = Button(pnl_Bottom, "btnSave", QStringLiteral("保存"));
    btnSave->hide();
    btnClear = Button(pnl_Bottom, "btnClear", QStringLiteral("清除"));
    btn1 = Button(pnl_Bottom, "btn1", QStringLiteral("关闭"));
    reportfill::BottomBar(pnl_Bottom, {}, {btnSave, btnClear, btn1});
    connect(btn1, &QAbstractButton::clicked, this, [this] { btn1Click(); });
    connect(btnClear, &QAbstractButton::clicked, this, [this] { btnClearClick(); });

    FGrid = std::make_unique<viewlib::TVSTGridViewer>(pnlBody);
    body->addWidget(&FGrid->Frame());
    viewlib::InitVst(FGrid.get(), false, false);
    FGrid->SetShowFooter(true);
    FGrid->SetSortable(false);
    FGrid->SetValueObject(std::make_shared<TTaxItemBaseErrorValueObject>(TaxItemManager));
    reportfill::ShowEmptyFooters(*FGrid);
    // FGrid must exist by now because InitColumns dereferences it, and the columns are set up
    // before the rows are pushed.
    InitColumns();
    FGrid->BeginUpdate();
    // The null test sits in the loop condition, so a missing list gives an empty grid. Rows keep
    // the order of ErrorItems and are added between BeginUpdate and EndUpdate, with a single
    // refresh afterwards.
    for (int32_t i = 0; ErrorItems && i < ErrorItems->GetCount(); ++i)
        FGrid->DataList.push_back(
            rtl::Query<framework::IBusinessObject>(ErrorItems->GetTaxItem(i)));
    FGrid->EndUpdate();
    FGrid->RefreshData();
}

// Defaulted here and not in the header, where TVSTGridViewer is only forward-declared: unique_ptr
// needs the complete type to delete the grid.
Tfrm_ErrorTaxItemList::~Tfrm_ErrorTaxItemList() = default;

// Clears the columns first, so a repeated call does not double them. A standard exception is
// logged and goes no further: the dialog still opens, with whatever columns were added before it.
void Tfrm_ErrorTaxItemList::InitColumns() {
    framework::DebugEnter("Tfrm_ErrorTaxItemList.InitColumns");
    try {
        FGrid->Columns.Clear();
        // This invisible column takes the first position, so the five captioned ones follow it,
        // starting with GH in second place.
        viewlib::TVSTColumn* hidden = FGrid->Columns.Add();
        hidden->SetVisible(false);
        hidden->SetFixed(true);
        reportfill::SetEmptyFooter(*hidden);
        // One entry per visible column, in display order. The widths add up to 880, which fits the
        // 918 left at most when the 938 wide dialog loses its two side margins of 10.
        const struct {
            const char* Caption;
            const char* Prop;
            int Alignment;
            int Width;
        } columns[] = {{"工号", "GH", 0, 70},
                       {"姓名", "XM", 0, 60},
                       {"所得项目", "SDXM", 0, 100},
                       {"收入额", "SRE", 1, 100},
                       {"错误信息", "ERRORMSG", 0, 550}};
        for (const auto& c : columns) {
            viewlib::TVSTColumn* col = FGrid->Columns.Add();
            col->SetCaption(QString::fromUtf8(c.Caption));
            col->SetPropName(QString::fromUtf8(c.Prop));
            col->SetAlignment(c.Alignment);
            col->SetWidth(c.Width);
            // The string_view makes this compare the text; two plain char pointers would be
            // compared by address. GH alone carries the row count in its footer, and the other
            // columns get an empty one.
            if (std::string_view(c.Prop) == "GH") {
                col->GetFooterColumn()->SetSummaryType(viewlib::stCount);
                col->GetFooterColumn()->SetDisplayFormat(
                    QString::fromUtf8(reportfill::FooterCountFormat));
            } else {
                reportfill::SetEmptyFooter(*col);
            }
        }
        FGrid->BuildColumns();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_ErrorTaxItemList.InitColumns]") + e.what());
    }
    framework::DebugLeave("Tfrm_ErrorTaxItemList.InitColumns");
}

void Tfrm_ErrorTaxItemList::btn1Click() { reject(); }

// An answer other than yes leaves the data untouched. The deletion passes the very list the dialog
// was opened with, so the manager is handed no other rows.
void Tfrm_ErrorTaxItemList::btnClearClick() {
    if (framework::GlobalVarsUIService()->Confirm("确定清除校验结果数据吗", "") != svclib::mrYes)
        return;
    const int32_t result =
        TaxItemManager->SaveObjects(ErrorItems.Get(), "SAVETYPE=DELETE;",
                                    framework::GlobalVarsUIService()->GetProgressView().Get());
    // Shown before the result is tested, so a failure is reported as well as a success. Only
    // result 0 closes the dialog; after another value it stays open with its rows and the user can
    // try again.
    viewlib::ShowResultInfo(QStringLiteral("删除结果"), TaxItemManager->GetLastError().Get(),
                            QStringLiteral("关闭"));
    if (result == 0) accept();
}

void ShowErrorTaxItemList(const QString& itemName, IUlv_YKYJ_TaxItemManager* manager,
                          IUlv_YKYJ_TaxItems* errorItems) {
    // The null test must precede GetCount. Refusing a null manager here also matters later, since
    // btnClearClick uses TaxItemManager without testing it.
    if (!errorItems || errorItems->GetCount() == 0 || !manager) return;
    Tfrm_ErrorTaxItemList dialog(itemName, manager, errorItems);
    dialog.ShowModal();
}

// --- pre-fill range

Tfrm_YKYJSelect::Tfrm_YKYJSelect(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frm_YKYJSelect");
    setWindowTitle(QStringLiteral("提示"));
    SetTitle(QStringLiteral("提示"));
    resize(510, 363 + 44 + 56);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(30, 16, 30, 10);
    body->setSpacing(6);
    body->addWidget(ColoredText(pnlBody, QStringLiteral("温馨提示："), "#E6A23C"));
    body->addWidget(
        ColoredText(pnlBody, QStringLiteral("本税款所属期已计税并据以发放工资的，请勿重新预填，")));
    body->addWidget(ColoredText(
        pnlBody, QStringLiteral("避免因专") +
                     QStringLiteral("项附加扣除信息变化导致重新计算的税款与此前代扣税款不一致。")));
    // Reaches the labels that exist at this point, including the three added above. Those created
    // further down keep their own wrapping, so moving this line changes the layout.
    for (QLabel* l : pnlBody->findChildren<QLabel*>()) l->setWordWrap(true);
    body->addWidget(
        ColoredText(pnlBody, QStringLiteral("请确认系统中的专项附加扣除采集信息已采集完毕。")));
    auto* link = new QHBoxLayout;
    link->setSpacing(0);
    link->addWidget(ColoredText(pnlBody, QStringLiteral("可点击")));
    // The anchor has no real target; it is there to make the label emit linkActivated, which is
    // connected to lblDownClick below.
    lblDown = ColoredText(pnlBody, QStringLiteral("<a href=\"#\">下载更新</a>"));
    lblDown->setObjectName("lblDown");
    link->addWidget(lblDown);
    link->addWidget(ColoredText(pnlBody, QStringLiteral("从税务局端下载其他渠道采集的信息。")));
    link->addStretch(1);
    body->addLayout(link);
    body->addSpacing(12);
    auto* range = new QHBoxLayout;
    range->addWidget(ColoredText(pnlBody, QStringLiteral("预填人员范围：")));
    rbfw1 = new viewlib::TUlvRadioButton(pnlBody);
    rbfw1->setObjectName("rbfw1");
    rbfw1->setText(QStringLiteral("所有人员"));
    rbfw2 = new viewlib::TUlvRadioButton(pnlBody);
    rbfw2->setObjectName("rbfw2");
    rbfw2->setText(QStringLiteral("选中人员"));
    range->addWidget(rbfw1);
    range->addWidget(rbfw2);
    range->addStretch(1);
    body->addLayout(range);
    cbEnter = new viewlib::TUlvCheckBox(pnlBody);
    cbEnter->setObjectName("cbEnter");
    cbEnter->setText(QStringLiteral("我确认需要进行自动预填"));
    body->addWidget(cbEnter);
    body->addStretch(1);
    btnEnter = Button(pnl_Bottom, "btnEnter", QStringLiteral("确认"));
    btnCanle = Button(pnl_Bottom, "btnCanle", QStringLiteral("取消"));
    reportfill::BottomBar(pnl_Bottom, {}, {btnEnter, btnCanle});
    // Qt emits clicked for user actions and not for setChecked, so a tick set from code would not
    // update btnEnter. That is why the constructor sets the button's state itself at the end.
    connect(cbEnter, &QCheckBox::clicked, this, [this] { cbEnterClick(); });
    connect(btnEnter, &QAbstractButton::clicked, this, [this] { btnEnterClick(); });
    connect(btnCanle, &QAbstractButton::clicked, this, [this] { btnCanleClick(); });
    connect(lblDown, &QLabel::linkActivated, this, [this] { lblDownClick(); });
    // FormCreate: all persons, and no confirmation yet.
    rbfw1->setChecked(true);
    rbfw2->setChecked(false);
    btnEnter->setEnabled(cbEnter->isChecked());
}

// Also runs when the tick is removed, which disables the confirm button again.
void Tfrm_YKYJSelect::cbEnterClick() { btnEnter->setEnabled(cbEnter->isChecked()); }

// With neither range chosen the dialog stays open after the message, so an accepted dialog has a
// range.
void Tfrm_YKYJSelect::btnEnterClick() {
    if (rbfw1->isChecked() || rbfw2->isChecked()) {
        accept();
        return;
    }
    framework::GlobalVarsUIService()->ShowMessage("请选择本次自动预填的人员范围。", "",
                                                  svclib::mkInfo);
}

void Tfrm_YKYJSelect::btnCanleClick() { reject(); }

// Leaves the dialog open and its choices unchanged. If the user declines the hint, nothing is
// downloaded.
void Tfrm_YKYJSelect::lblDownClick() {
    // Declared outside the try so that Finish is reached after a failure too; it is still null if
    // fetching the view itself threw.
    rtl::Ref<svclib::IProgressView> progress;
    try {
        progress = framework::GlobalVarsUIService()->GetProgressView();
        if (viewlib::ShowXiaZZXFJKCHint()) {
            auto outside = viewlib::Ulv_ZXFJKC_CategoryManager();
            if (!outside) throw rtl::Exception("创建专项附加扣除综合管理接口失败！");
            outside->DownloadUpdates("", progress.Get());
            viewlib::ShowResultInfo(QStringLiteral("下载结果"), outside->GetLastError().Get(),
                                    QStringLiteral("关闭"));
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJSelect.lblDownClick]") + e.what());
    }
    if (progress) progress->Finish();
}

// When cancelled, range and flag keep the caller's values; when confirmed, message does. For
// example, range 2 comes in, the user switches to all persons and confirms: range becomes 1, flag
// 1 and the return value is 1.
int SelectPrefillRange(int& range, int& flag, QString& message) {
    Tfrm_YKYJSelect dialog;
    // Values other than 2 keep the constructor's default of all persons.
    if (range == 2) dialog.rbfw2->setChecked(true);
    if (dialog.ShowModal() != QDialog::Accepted) {
        message = dialog.Message;
        return 2;
    }
    range = dialog.rbfw2->isChecked() ? 2 : 1;
    flag = 1;
    return 1;
}

}  // namespace withholdview
