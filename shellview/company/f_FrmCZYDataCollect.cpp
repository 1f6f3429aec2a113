/*
 * Asks the operator for name, mobile number, fixed line, post and address when no name is stored
 * yet, and saves them through the operator manager. Collect decides whether to show the dialog and
 * runs it modally. The save button moves the fields into the operator object, and the dialog is
 * accepted once the form's checks, the manager's verification and the saving have all succeeded.
 * An adapter offers Collect to the host.
 */
#include "shellview/company/f_FrmCZYDataCollect.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "rtl/Text.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

// The guarded pointer becomes null with the dialog, so a late call through the interface is
// harmless and does nothing.
class TOperatorCollectorIntf : public rtl::TInterfacedObject<admincore::IDKDJOperatorCollector> {
public:
    explicit TOperatorCollectorIntf(Tfrm_CZYDataCollect* dialog) : FDialog(dialog) {}
    std::string ClassName() const override { return "Tfrm_CZYDataCollect"; }
    // The slot gives nothing back; the dialog keeps its answer for its own callers.
    void Collect() override {
        if (FDialog) FDialog->Collect();
    }

private:
    QPointer<Tfrm_CZYDataCollect> FDialog;
};

}  // namespace

Tfrm_CZYDataCollect::Tfrm_CZYDataCollect(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("frm_CZYDataCollect"));
    SetTitle(QStringLiteral("办税人员基本信息"));
    resize(560, 430);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(36, 16, 36, 8);
    body->setSpacing(12);
    auto* notice = new QLabel(
        QStringLiteral("为厘清征纳双方责任，降低纳税人及办税人员在办税过程中涉及的税务风险，"
                       "保障纳税人合法权益，请您如实填写以下基本信息："),
        pnlBody);
    notice->setWordWrap(true);
    notice->setFont(EntryFont(13));
    notice->setStyleSheet(QStringLiteral("color:#FF8400;"));
    body->addWidget(notice);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    edt_XM = EntryEdit(pnlBody, QStringLiteral("edt_XM"), 20);
    // The length and the key filter limit typing to eleven digits; CheckInput still tests the
    // number as a whole.
    edt_SJ = EntryEdit(pnlBody, QStringLiteral("edt_SJ"), 11);
    AcceptOnlyKeys(edt_SJ, QStringLiteral("0123456789"));
    edt_GDDH = EntryEdit(pnlBody, QStringLiteral("edt_GDDH"), 30);
    AcceptOnlyKeys(edt_GDDH, QStringLiteral("0123456789-"));
    cbb_GW = new viewlib::TUlvComboBox(pnlBody);
    cbb_GW->setObjectName(QStringLiteral("cbb_GW"));
    cbb_GW->setFont(EntryFont(14));
    cbb_GW->setFixedHeight(32);
    edt_LXDZ = EntryEdit(pnlBody, QStringLiteral("edt_LXDZ"), 200);
    // Drives the layout of the form. Required does no more than draw the red star: the checks
    // themselves are written out in CheckInput, so a change to one must be made in the other.
    struct TRow {
        const char* Caption;
        QWidget* Field;
        bool Required;
    } rows[] = {{"姓名：", edt_XM, true},
                {"手机：", edt_SJ, true},
                {"固定电话：", edt_GDDH, false},
                {"岗位：", cbb_GW, true},
                {"联系地址：", edt_LXDZ, false}};
    int line = 0;
    for (const TRow& row : rows) {
        auto* caption = new QLabel(QString::fromUtf8(row.Caption), pnlBody);
        caption->setFont(EntryFont(14));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Optional rows get an empty label of the same fixed width, which keeps the captions in
        // line.
        auto* mark = new QLabel(row.Required ? QStringLiteral("*") : QString(), pnlBody);
        mark->setStyleSheet(QStringLiteral("color:#FF0000;"));
        mark->setFixedWidth(10);
        grid->addWidget(mark, line, 0);
        grid->addWidget(caption, line, 1);
        grid->addWidget(row.Field, line, 2);
        ++line;
    }
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    body->addStretch(1);

    btnSave1 = BarButton(BottomBar(pnl_Bottom), QStringLiteral("保存"), "btnSave1");
    connect(btnSave1, &QPushButton::clicked, this, [this] { btnSave1Click(); });

    // The posts are read once, when the dialog is created, one to a line. Names are trimmed and
    // blank lines dropped: "A", an empty line and " B " give the two entries "A" and "B". Without
    // an operator the list stays empty, and CheckInput then refuses the form for want of a post.
    if (auto op = FEnv.Operator()) {
        for (const std::string& name : rtl::Split(op->GetGWNameList(), "\n"))
            if (!rtl::Trim(name).empty()) cbb_GW->addItem(QString::fromStdString(rtl::Trim(name)));
    }
    if (cbb_GW->count() > 0) cbb_GW->setCurrentIndex(0);
}

void Tfrm_CZYDataCollect::showEvent(QShowEvent* event) {
    // The base handles the event first; after that the dialog is brought to the front and made the
    // active window.
    viewlib::Tfrm_CustomedDlg::showEvent(event);
    raise();
    activateWindow();
}

bool Tfrm_CZYDataCollect::Collect() {
    FEnv.Log("Tfrm_CZYDataCollect.Collect");
    try {
        auto op = FEnv.Operator();
        // False covers two cases: there is no operator to fill in, or the operator already has a
        // name.
        if (!op || !op->GetXM().empty()) return false;
        // Subtracts the dialog's own middle from the middle of the free screen area. For an area
        // of 1920 × 1040 at the origin and a dialog of 560 × 430 this is (959, 519) minus (279,
        // 214), so the corner goes to (680, 305).
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        // The result is not looked at: true from Collect means that the dialog was shown, not that
        // the data was saved.
        ShowModal();
        return true;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[Tfrm_CZYDataCollect.Collect]") + e.what());
        return false;
    }
}

bool Tfrm_CZYDataCollect::CheckInput() {
    // Returns false so that a check can show its text, set the focus and leave in one statement.
    auto fail = [this](const char* text, QWidget* field) {
        ShowText(FEnv, text);
        field->setFocus();
        return false;
    };
    // The checks stop at the first failure, so the user sees one message at a time.
    if (edt_XM->text().trimmed().isEmpty()) return fail("请输入姓名。", edt_XM);
    const QString mobile = edt_SJ->text().trimmed();
    if (mobile.isEmpty()) return fail("请输入手机号码。", edt_SJ);
    auto funcs = FEnv.BaseFuncs();
    // Without the function object the number cannot be tested, and it is refused like a wrong one.
    if (!funcs || !funcs->CheckMobile(mobile.toStdString()))
        return fail("请填写办税人员正确的11位手机号码（只能填写数字）。", edt_SJ);
    if (cbb_GW->currentText().isEmpty()) return fail("请选择岗位。", cbb_GW);
    return true;
}

void Tfrm_CZYDataCollect::btnSave1Click() {
    // The log uses this name, here and in the handler below, and not that of the method; search
    // for it when following a save.
    FEnv.Log("TFrmAddNewCompany.Step3To4");
    try {
        auto op = FEnv.Operator();
        if (!op) return;
        op->SetXM(edt_XM->text().trimmed().toStdString());
        op->SetSJ(edt_SJ->text().trimmed().toStdString());
        op->SetGDDH(edt_GDDH->text().trimmed().toStdString());
        op->SetGW(cbb_GW->currentText().trimmed().toStdString());
        op->SetLXDZ(edt_LXDZ->text().trimmed().toStdString());
        op->SetGXBZ(1);
        if (!CheckInput()) return;
        std::string field;
        // The manager verifies the data after the form's own checks. On failure it names the entry
        // in `field`; a name other than these three leaves the focus where it is.
        if (op->VerifyUserInfo(field) != 0) {
            if (field == "SJ") edt_SJ->setFocus();
            if (field == "XM") edt_XM->setFocus();
            if (field == "GW") cbb_GW->setFocus();
            ShowText(FEnv, op->GetLastError()->GetErrorMsg());
            return;
        }
        // Reached after verification has passed. A failure keeps the dialog open so that the user
        // can try again.
        if (op->SaveUserInfo() != 0) {
            ShowText(FEnv, op->GetLastError()->GetErrorMsg());
            return;
        }
        // Ends the modal loop that Collect is waiting in.
        accept();
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmAddNewCompany.Step3To4]") + e.what());
    }
}

rtl::Ref<admincore::IDKDJOperatorCollector> OperatorCollectorOf(Tfrm_CZYDataCollect* dialog) {
    return rtl::MakeRef<TOperatorCollectorIntf>(dialog);
}

}  // namespace shellview::company
