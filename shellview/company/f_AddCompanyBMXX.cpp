/*
 * Lets the user switch on department declaration for one company and save its department number
 * and name. BranchSet stores the company and runs the dialog modally; the show event then fills
 * the edits from it, and saving checks the input, looks for a number already in use and writes
 * through the company manager. Both edits carry hints, so their values are read through the
 * placeholders. A small adapter offers the dialog to the host as an interface.
 */
#include "shellview/company/f_AddCompanyBMXX.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "rtl/Text.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

// Stands between the host's slot and the dialog. The guarded pointer turns null when the dialog is
// destroyed, so the adapter may outlive it and then does nothing.
class TBranchSetterIntf : public rtl::TInterfacedObject<admincore::IDKDJBranchSetter> {
public:
    explicit TBranchSetterIntf(TFrmAddCompanyBMXX* dialog) : FDialog(dialog) {}
    std::string ClassName() const override { return "TFrmAddCompanyBMXX"; }
    // The slot carries no company: the current one is set.
    void BranchSet() override {
        if (!FDialog) return;
        auto company = DefaultCompanyEnv().CurrentCompany();
        // The slot has no return value, so the dialog's answer is dropped here.
        FDialog->BranchSet(company.Get());
    }

private:
    QPointer<TFrmAddCompanyBMXX> FDialog;
};

}  // namespace

TFrmAddCompanyBMXX::TFrmAddCompanyBMXX(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("FrmAddCompanyBMXX"));
    SetTitle(QStringLiteral("分部门申报设置"));
    resize(560, 460);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(36, 16, 36, 8);
    body->setSpacing(10);
    auto* notice = new QLabel(
        QStringLiteral("本企业已进行<b>分部门申报功能</b>备案，请根据需要进行启用："), pnlBody);
    notice->setFont(EntryFont(14));
    notice->setStyleSheet(QStringLiteral("color: rgb(255, 132, 0);"));
    body->addWidget(notice);
    chkSFQYFBM = new QCheckBox(QStringLiteral("启用分部门申报"), pnlBody);
    chkSFQYFBM->setObjectName(QStringLiteral("chkSFQYFBM"));
    chkSFQYFBM->setFont(EntryFont(14));
    chkSFQYFBM->setToolTip(
        QStringLiteral("适用于每月需分批次进行多次扣缴申报的单位，同一自然人（人员）请勿在同税号的"
                       "不同部门中重复添加或申报。"));
    chkSFQYFBM->setChecked(true);
    body->addWidget(chkSFQYFBM);
    auto* grid = new QGridLayout;
    edtBMBH = new viewlib::TUlvEdit(pnlBody);
    edtBMBH->setObjectName(QStringLiteral("edtBMBH"));
    edtBMMC = new viewlib::TUlvEdit(pnlBody);
    edtBMMC->setObjectName(QStringLiteral("edtBMMC"));
    int line = 0;
    // Both rows come from one table: `line` is 0 for the number and 1 for the name, and the
    // columns hold the red mark, the label and the edit.
    for (auto [caption, edit] :
         {std::pair{"部门编号：", edtBMBH}, std::pair{"部门名称：", edtBMMC}}) {
        auto* mark = new QLabel(QStringLiteral("*"), pnlBody);
        mark->setStyleSheet(QStringLiteral("color:#FF0000;"));
        auto* label = new QLabel(QString::fromUtf8(caption), pnlBody);
        label->setFont(EntryFont(14));
        edit->setFont(EntryFont(14));
        edit->setFixedHeight(32);
        grid->addWidget(mark, line, 0);
        grid->addWidget(label, line, 1);
        grid->addWidget(edit, line, 2);
        ++line;
    }
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    // Made after the edits, which own them; the hint is in the edit as soon as the placeholder
    // exists.
    FNumberHint =
        new TPlaceholder(edtBMBH, QString::fromUtf8(HintBMBH), false, DeptHintColor, DeptTextColor);
    FNameHint =
        new TPlaceholder(edtBMMC, QString::fromUtf8(HintBMMC), false, DeptHintColor, DeptTextColor);
    const char* notes[] = {"温馨提示：", "1、适用于每月需分部门（批次）进行多次申报的企业。",
                           "2、启用分部门申报功能进行申报后，【部门编号】将禁止修改。",
                           "3、同一自然人（人员）请勿在同税号的不同部门中进行重复添加或申报。"};
    for (const char* note : notes) {
        auto* label = new QLabel(QString::fromUtf8(note), pnlBody);
        label->setFont(EntryFont(13));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color:#666666;"));
        body->addWidget(label);
    }
    body->addStretch(1);

    QHBoxLayout* bottom = BottomBar(pnl_Bottom);
    btnSave = BarButton(bottom, QStringLiteral("保存"), "btnSave");
    btnCancel = BarButton(bottom, QStringLiteral("关闭"), "btnCancel");
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // `clicked` comes from the user and not from setChecked, which is why FillFromCompany calls
    // the handler itself.
    connect(chkSFQYFBM, &QCheckBox::clicked, this, [this] { chkSFQYFBMClick(); });
}

bool TFrmAddCompanyBMXX::BranchSet(framework::IKjywrInfo* company) {
    FEnv.Log("TFrmAddCompanyBMXX.BranchSet");
    try {
        // Stored before the dialog is shown, because the show event fills the edits from it and
        // saving writes to it. With null, the edits show their hints and the save button does
        // nothing.
        FCompany = company;
        return ShowModal() == QDialog::Accepted;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmAddCompanyBMXX.BranchSet]") + e.what());
        return false;
    }
}

void TFrmAddCompanyBMXX::FillFromCompany() {
    // The box is ticked and its handler run before the texts are set: the handler enables the
    // edits and the save button. A missing company or an empty value ends as the hint.
    chkSFQYFBM->setChecked(true);
    chkSFQYFBMClick();
    FNumberHint->SetText(FCompany ? QString::fromStdString(FCompany->GetBMBH()) : QString());
    FNameHint->SetText(FCompany ? QString::fromStdString(FCompany->GetBMMC()) : QString());
}

void TFrmAddCompanyBMXX::showEvent(QShowEvent* event) {
    viewlib::Tfrm_CustomedDlg::showEvent(event);
    // Takes the focus off the edits before they are filled. An edit that already had it would get
    // its hint back without a new focus event to clear it.
    pnl_Titile->setFocus();
    FillFromCompany();
}

void TFrmAddCompanyBMXX::chkSFQYFBMClick() {
    const bool on = chkSFQYFBM->isChecked();
    edtBMBH->setEnabled(on);
    edtBMMC->setEnabled(on);
    btnSave->setEnabled(on);
    // Switching off throws away what was typed; ticking the box again brings back empty edits with
    // hints, not the earlier text.
    if (!on) {
        FNumberHint->ShowHint();
        FNameHint->ShowHint();
    }
}

void TFrmAddCompanyBMXX::btnSaveClick() {
    if (!FCompany) return;
    // Text gives an empty string while the hint stands in the edit, so the hint is never checked
    // or saved as a value.
    const std::string number = FNumberHint->Text().toStdString();
    const std::string name = FNameHint->Text().toStdString();
    bool numberFailed = false;
    // An empty result means the input passed. `numberFailed` tells which of the two edits gets the
    // focus after a refusal.
    const std::string failure = CheckBranchInput(number, name, numberFailed);
    if (!failure.empty()) {
        ShowText(FEnv, failure);
        (numberFailed ? edtBMBH : edtBMMC)->setFocus();
        return;
    }
    auto manager = FEnv.Companies();
    if (!manager) return;
    if (FCompany->GetFBMSBSFQY()) {
        auto valid = manager->GetValidCompanies();
        const int count = valid ? valid->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            // A clash needs the same KJYWRBM and the same number on a different record. If record
            // 7 holds number "01", record 3 with the same KJYWRBM is refused "01", while record 7
            // can save it again.
            auto other = valid->GetInfo(i);
            // The company's own record is no other use of the number.
            if (other && other->GetKJYWRID() != FCompany->GetKJYWRID() &&
                rtl::SameText(other->GetKJYWRBM(), FCompany->GetKJYWRBM()) &&
                other->GetFBMSBBABZ() == 1 && other->GetFBMSBSFQY() == chkSFQYFBM->isChecked() &&
                rtl::SameText(other->GetBMBH(), number)) {
                ShowText(FEnv, TextBMBHUsed);
                edtBMBH->setFocus();
                return;
            }
        }
    }
    auto funcs = FEnv.BaseFuncs();
    const std::string params =
        BranchParams(*funcs, number, name, chkSFQYFBM->isChecked() ? "True" : "False");
    // Any result but 0 is a failure; the manager's message is shown and the dialog stays open with
    // the input.
    if (manager->SaveCompany(FCompany.Get(), params) != 0) {
        ShowText(FEnv, manager->GetErrorInfo()->GetErrorMsg());
        return;
    }
    ShowText(FEnv, TextBranchSaved);
    // Follows a successful save, so the refresh reads a company that already has its new
    // department.
    manager->RefreshCustomedFrameInfo(FCompany.Get());
    accept();
}

// The adapter does not own the dialog; whoever created the dialog still has to destroy it.
rtl::Ref<admincore::IDKDJBranchSetter> BranchSetterOf(TFrmAddCompanyBMXX* dialog) {
    return rtl::MakeRef<TBranchSetterIntf>(dialog);
}

}  // namespace shellview::company
