/*
 * Builds a small modal dialog that takes a department number and stores it in the current company.
 * The constructor lays out the notes and a digits-only edit; the confirm button runs the input
 * checks, then the company manager saves the number and the home page information is refreshed. A
 * failed check or save shows a message and leaves the dialog open, so the user can correct the
 * number and try again.
 */
#include "shellview/company/f_SetBMBH.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "shellview/company/EntryControls.h"
#include "shellview/company/f_AddCompanyBMXX.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

TfrmSetBMBH::TfrmSetBMBH(TCompanyEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FEnv(std::move(env)) {
    setObjectName(QStringLiteral("frmSetBMBH"));
    SetTitle(QStringLiteral("多部门编号管理"));
    resize(560, 360);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(36, 16, 36, 8);
    body->setSpacing(8);
    const char* notes[] = {
        "温馨提示", "1、您已经在办税服务厅进行了【企业多部门备案】，请输入当前的部门编号。",
        "2、请在内部协商好各自的部门编号，如发生重号情况，申报时，系统将视为重复申报。",
        "3、设置部门编号后，可从【系统设置】菜单的【单位管理】中管理。"};
    for (const char* note : notes) {
        auto* label = new QLabel(QString::fromUtf8(note), pnlBody);
        label->setFont(EntryFont(13));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color:#FF8400;"));
        body->addWidget(label);
    }
    body->addSpacing(12);
    auto* row = new QHBoxLayout;
    // The marked label: a mark in RGB(255, 121, 32), 8 pixels before the caption.
    auto* caption = new QLabel(
        QStringLiteral("<span style='color:rgb(255,121,32)'>*</span>&nbsp;&nbsp;部门编号"),
        pnlBody);
    caption->setFont(EntryFont(14));
    row->addWidget(caption);
    edtBMBH = new viewlib::TUlvEdit(pnlBody);
    edtBMBH->setObjectName(QStringLiteral("edtBMBH"));
    edtBMBH->setMaxLength(3);
    edtBMBH->setFont(EntryFont(14));
    edtBMBH->setFixedHeight(32);
    // Typed letters are dropped and the length stops at three: the keys "1a2b34" leave "123".
    AcceptOnlyKeys(edtBMBH, QStringLiteral("0123456789"));
    // The hint is longer than the three digits the edit takes: drawn by the edit itself.
    edtBMBH->setPlaceholderText(QString::fromUtf8(HintSetBMBH));
    QPalette palette = edtBMBH->palette();
    palette.setColor(QPalette::PlaceholderText, DeptHintColor);
    palette.setColor(QPalette::Text, DeptTextColor);
    edtBMBH->setPalette(palette);
    row->addWidget(edtBMBH, 1);
    body->addLayout(row);
    body->addStretch(1);

    btnSave = BarButton(BottomBar(pnl_Bottom), QStringLiteral("确定"), "btnSave");
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

void TfrmSetBMBH::btnSaveClick() {
    const std::string number = HintedText(edtBMBH, QString::fromUtf8(HintSetBMBH)).toStdString();
    if (number.empty()) {
        ShowText(FEnv, "部门编号不能为空。");
        return;
    }
    auto funcs = FEnv.BaseFuncs();
    if (!IsDeptNumber(*funcs, number)) {
        ShowText(FEnv, TextBMBHDigits);
        return;
    }
    auto manager = FEnv.Companies();
    auto company = FEnv.CurrentCompany();
    if (!manager || !company) return;
    // The number also serves as the department name, since this dialog asks for no name: "12"
    // gives "BMBH=12;BMMC=12;FBMSBSFQY=1;".
    const std::string params = BranchParams(*funcs, number, number, "1");
    // Any result other than 0 is a failure, and its text is read from the same manager. Returning
    // before accept keeps the entered number on screen.
    if (manager->SaveCompany(company.Get(), params) != 0) {
        ShowText(FEnv, manager->GetErrorInfo()->GetErrorMsg());
        return;
    }
    ShowText(FEnv, TextBranchSaved);
    // Refreshed only once the save has succeeded, so a refused number never triggers it.
    manager->RefreshCustomedFrameInfo(company.Get());
    accept();
}

// Exceptions end here in the log, so a failure while building or running the dialog does not reach
// the caller.
void ShowSetBMBH(const TCompanyEnv& env) {
    try {
        TfrmSetBMBH dialog(env);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        env.LogError(std::string("[ShowSetBMBH]") + e.what());
    }
}

}  // namespace shellview::company
