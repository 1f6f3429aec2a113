/*
 * Builds the add-company dialogs, each of which embeds one identity page and saves through
 * TNewCompanyRules. CreateNewCompanyDialog picks the kind; the derived constructor then creates
 * its page and must hand it to SetPage before the dialog is shown, since FormShow and btnSaveClick
 * use the page and the rules untested. Showing loads the page, after which a derived FormShow may
 * adjust the layout. A save reads the fields through Input and ends by closing the dialog,
 * emptying the fields or focusing the one that failed.
 */
#include "shellview/registration/f_FrmNewCompany.h"

#include <QHideEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <exception>

#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::registration {

namespace {

// The pages' field accessors, opened to the dialog that owns the page.
template <class TPage>
class TOpenPage : public TPage {
public:
    // The using lines below republish two members of the page under public access; nothing is
    // overridden or added.
    TOpenPage(IRegisteEnv& env, QWidget* parent) : TPage(env, parent) {}
    using TPage::FieldEdit;
    using TPage::Input;
};

template <class TPage>
TOpenPage<TPage>* Open(TPage* page) {
    // Valid only because the dialogs' constructors create their pages as TOpenPage. A page created
    // as plain TPage would make this cast undefined behaviour.
    return static_cast<TOpenPage<TPage>*>(page);
}

// The ZCMS layouts without one of the two choices.
constexpr int ModeShorter = 47;
constexpr int SHHeightM7 = 371;

}  // namespace

TFrmNewCompanyBase::TFrmNewCompanyBase(IRegisteEnv& env, TRegPage kind,
                                       TNewCompanyRules::TCopyOfCurrent copy, QWidget* owner)
    : Tfrm_CustomDlgNew(owner), FEnv(env), FKind(kind), FCopy(std::move(copy)) {
    setObjectName(QString::fromStdString(NewCompanyClassName(kind)));
    SetTitle(NewCompanyTitle);
    resize(RegPageWidth, BaseHeight);
    btnSave = new viewlib::TUlvSpeedButton(pnl_bottom);
    btnSave->setObjectName("btnSave");
    btnSave->setText("保存");
    btnSave->SetButtonKind(viewlib::TModalButtonKind::mbkOK);
    btnCancel = new viewlib::TUlvSpeedButton(pnl_bottom);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setText("关闭");
    btnCancel->SetButtonKind(viewlib::TModalButtonKind::mbkCancel);
    for (auto* b : {btnSave, btnCancel}) b->resize(80, 30);
    // Set from the right edge: the 80 wide cancel button leaves 20 free on its right, and the save
    // button ends 10 before it.
    btnSave->move(RegPageWidth - 190, 10);
    btnCancel->move(RegPageWidth - 100, 10);
    QObject::connect(btnSave, &QAbstractButton::clicked, this, [this] { btnSaveClick(); });
    QObject::connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

TFrmNewCompanyBase::~TFrmNewCompanyBase() = default;

void TFrmNewCompanyBase::SetPage(TFrameIdentityBase* page) {
    FPage = page;
    // The rules get the page's own route object, so a mode chosen on the page also governs the
    // save.
    FRules = std::make_unique<TNewCompanyRules>(FEnv, page->Route(), FKind, FCopy);
}

void TFrmNewCompanyBase::showEvent(QShowEvent* e) {
    Tfrm_CustomDlgNew::showEvent(e);
    // Qt marks a show event as spontaneous when the window system caused it, for example on
    // restoring a minimised window. Loading again then would overwrite what the user has typed.
    if (!e->spontaneous()) FormShow();
}

void TFrmNewCompanyBase::FormShow() {
    // Paired with the call in hideEvent, which switches the hints back off.
    forms::UseCustomHint(true);
    FPage->LoadInfo();
}

// Closing by the buttons ends the modal loop without a close event: hiding is the one way out.
void TFrmNewCompanyBase::hideEvent(QHideEvent* e) {
    forms::UseCustomHint(false);
    Tfrm_CustomDlgNew::hideEvent(e);
}

void TFrmNewCompanyBase::btnCancelClick() { done(QDialog::Rejected); }

void TFrmNewCompanyBase::btnSaveClick() {
    // The registration pumps messages through the progress view: a second click meanwhile is
    // not a second registration.
    if (FSaving) return;
    FSaving = true;
    // STD locks its button, SBMM and ZJ the whole dialog, SH nothing.
    QWidget* locked = nullptr;
    if (FKind == TRegPage::STD) locked = btnSave;
    if (FKind == TRegPage::SBMM || FKind == TRegPage::ZJ) locked = this;
    if (locked) locked->setEnabled(false);
    bool added = false;
    try {
        // An exception must not leave this function: the lock and FSaving are undone below, and
        // skipping that would leave the dialog unable to save again.
        added = FRules->Save(Input());
    } catch (const std::exception& e) {
        FEnv.LogError("[" + NewCompanyClassName(FKind) + ".btnSaveClick]" + e.what());
    }
    // Must precede the focus handling: while the dialog is locked its edits count as disabled too,
    // and the isEnabled test below would reject them.
    if (locked) locked->setEnabled(true);
    FSaving = false;
    if (added) {
        done(QDialog::Accepted);
        return;
    }
    // When the rules ask for emptied fields, the dialog's EmptyEdits also sets the focus, so the
    // failed field is not looked at.
    if (FRules->EmptyEdits()) {
        EmptyEdits();
        return;
    }
    if (const auto& failure = FRules->LastFailure()) {
        QWidget* edit = FieldEdit(failure->Field);
        // The failure may name no field, or one that the current mode hides or disables; the focus
        // then stays where it is.
        if (edit && edit->isEnabled() && edit->isVisible()) edit->setFocus();
    }
}

// --- STD

Tfrm_NewCompany_STD::Tfrm_NewCompany_STD(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                                         QWidget* owner)
    : TFrmNewCompanyBase(env, TRegPage::STD, std::move(copy), owner) {
    // The panel is passed as the parent, so the page belongs to the widget tree and is not deleted
    // by hand.
    Fields = new TOpenPage<TFrameBaseInfo_STD>(env, pnl_client);
    SetPage(Fields);
}

void Tfrm_NewCompany_STD::FormShow() {
    TFrmNewCompanyBase::FormShow();
    const TModeChoice mode = ModeForZCMS(FEnv.ZCMS(), FEnv.CurrentSystemCode());
    // With ZCMS 0 on an "M7" host the net choice is the only one left, so its button goes as well.
    // With ZCMS 1 the media panel is hidden too, but the button stays.
    if (mode.HideMediaPanel && FEnv.ZCMS() == 0) Fields->rbNet->hide();
    const bool oneChoice = mode.HideMediaPanel || mode.HideNetPanel;
    // One hidden panel makes the dialog 47 lower. The size is worked out from BaseHeight, not from
    // the current height, so showing the dialog again doesn't shrink it further.
    resize(width(), BaseHeight - (oneChoice ? ModeShorter : 0));
}

TRegisteInput Tfrm_NewCompany_STD::Input() { return Open(Fields)->Input(); }
QWidget* Tfrm_NewCompany_STD::FieldEdit(TRegField f) { return Open(Fields)->FieldEdit(f); }

// --- SBMM

Tfrm_NewCompany_SBMM::Tfrm_NewCompany_SBMM(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                                           QWidget* owner)
    : TFrmNewCompanyBase(env, TRegPage::SBMM, std::move(copy), owner) {
    Fields = new TOpenPage<TframeBaseInfo_SBMM>(env, pnl_client);
    SetPage(Fields);
    auto* tip = new QLabel("初始[申报密码]，请咨询主管税务机关。", Fields);
    tip->setObjectName("lblSBMMTip");
    tip->setStyleSheet("color: rgb(153,153,153);");
    // Placed from the edit's geometry, so the page must have laid out its fields by now.
    // QRect::bottom() is the last row inside: an edit at y 100 and 30 high gives 129, and the tip
    // starts at 137.
    tip->setGeometry(Fields->edtSBMM->x(), Fields->edtSBMM->geometry().bottom() + 8, 400, 24);
}

TRegisteInput Tfrm_NewCompany_SBMM::Input() { return Open(Fields)->Input(); }
QWidget* Tfrm_NewCompany_SBMM::FieldEdit(TRegField f) { return Open(Fields)->FieldEdit(f); }

// Runs after btnSaveClick has lifted the lock on the dialog, so the number edit can take the
// focus.
void Tfrm_NewCompany_SBMM::EmptyEdits() {
    Fields->edtNSRSBH->clear();
    Fields->edtSBMM->clear();
    Fields->edtNSRSBH->setFocus();
}

// --- SH

Tfrm_NewCompany_SH::Tfrm_NewCompany_SH(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                                       QWidget* owner)
    : TFrmNewCompanyBase(env, TRegPage::SH, std::move(copy), owner) {
    Fields = new TOpenPage<TframeBaseInfo_SH>(env, pnl_client);
    SetPage(Fields);
    // A second pointer to the page's edit, not another widget. The object name is replaced as
    // well, so a lookup by name has to use the new one.
    edtNSRSBH = Fields->edtKJYWRBM;
    edtNSRSBH->setObjectName("edtNSRSBH");
    new TClipboardGuard(Fields->edtQRNSRSBH, env);
}

void Tfrm_NewCompany_SH::FormShow() {
    TFrmNewCompanyBase::FormShow();
    // Called after the page is loaded, so that the net choice has the last word on the page's
    // state.
    Fields->rbNetClick();
    if (FEnv.CurrentSystemCode() == "M7") resize(width(), SHHeightM7);
}

TRegisteInput Tfrm_NewCompany_SH::Input() { return Open(Fields)->Input(); }
QWidget* Tfrm_NewCompany_SH::FieldEdit(TRegField f) { return Open(Fields)->FieldEdit(f); }

// --- ZJ

Tfrm_NewCompany_ZJ::Tfrm_NewCompany_ZJ(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                                       QWidget* owner)
    : TFrmNewCompanyBase(env, TRegPage::ZJ, std::move(copy), owner) {
    Fields = new TOpenPage<TframeBaseInfo_ZJ>(env, pnl_client);
    SetPage(Fields);
}

TRegisteInput Tfrm_NewCompany_ZJ::Input() { return Open(Fields)->Input(); }
QWidget* Tfrm_NewCompany_ZJ::FieldEdit(TRegField f) { return Open(Fields)->FieldEdit(f); }

// Both fields go, not just the password, so the next attempt starts again from the user name.
void Tfrm_NewCompany_ZJ::EmptyEdits() {
    Fields->edtName->clear();
    Fields->edtPassWord->clear();
    Fields->edtName->setFocus();
}

std::unique_ptr<TFrmNewCompanyBase> CreateNewCompanyDialog(IRegisteEnv& env,
                                                           TNewCompanyRules::TCopyOfCurrent copy,
                                                           QWidget* owner) {
    // STD is the fallback for any other page kind. Only one branch runs, so moving copy in each of
    // them is fine. If the owner becomes the dialog's Qt parent, the returned pointer must be
    // released before the owner is destroyed, or the dialog would be deleted twice.
    switch (IdentityPage(env.IsRegCheckSBMM(), env.RegionCode())) {
        case TRegPage::SBMM:
            return std::make_unique<Tfrm_NewCompany_SBMM>(env, std::move(copy), owner);
        case TRegPage::SH:
            return std::make_unique<Tfrm_NewCompany_SH>(env, std::move(copy), owner);
        case TRegPage::ZJ:
            return std::make_unique<Tfrm_NewCompany_ZJ>(env, std::move(copy), owner);
        default:
            return std::make_unique<Tfrm_NewCompany_STD>(env, std::move(copy), owner);
    }
}

}  // namespace shellview::registration
