/*
 * Builds the four variants of the wizard's identity page and turns what is typed on them into
 * input for a registration route. The common base saves: it collects the texts through Input(),
 * lets the route decide, and on a refusal asks FieldEdit() which edit should take the focus. The
 * STD and SH pages also have modes, chosen by the configuration in LoadInfo and afterwards by
 * radio buttons; a change of mode is recorded first, then rows are shown or hidden, and Arrange()
 * closes the gaps last, because it reads both.
 */
#include "shellview/registration/f_frameBaseInfo.h"

#include "shellview/registration/DetailRules.h"

namespace shellview::registration {

namespace {

// The common grid: edits of 320 begin at 300, and anything beside them at 630. The STD page takes
// the row height and edit width from here but sets its own columns, 40 and 250, inside its detail
// panel.
constexpr int RowHeight = 34;
constexpr int LabelWidth = 200;
constexpr int EditLeft = 300;
constexpr int EditWidth = 320;

viewlib::TUlvEdit* MakeEdit(QWidget* parent, const char* name, int maxBytes) {
    auto* edit = new viewlib::TUlvEdit(parent);
    edit->setObjectName(name);
    // A maxBytes of 0 leaves the edit without a limit of its own, as the confirmation, account and
    // private key fields do.
    if (maxBytes > 0) edit->SetMaxTextLength(maxBytes);
    edit->resize(EditWidth, 28);
    return edit;
}

// Returns the panel and passes its button out through the reference. Colour and checked state are
// left to the page, which knows the mode.
viewlib::TVornPanel* MakeChoicePanel(QWidget* parent, const char* name,
                                     viewlib::TUlvRadioButton*& button, const char* buttonName,
                                     const QString& caption) {
    auto* panel = new viewlib::TVornPanel(parent);
    panel->setObjectName(name);
    panel->resize(RegPageWidth - 120, 40);
    button = new viewlib::TUlvRadioButton(panel);
    button->setObjectName(buttonName);
    button->setText(caption);
    // Qt's automatic exclusion works among buttons of one parent, and each of these sits alone in
    // its panel. The click handlers therefore set the state of all the page's buttons themselves.
    button->setAutoExclusive(false);
    button->setGeometry(20, 6, 300, 28);
    return panel;
}

void Colour(viewlib::TVornPanel* panel, bool chosen) {
    panel->SetColor(chosen ? ChosenPanelColor : OtherPanelColor);
}

// Places a label and its edit on one row at `y`.
void PlaceRow(QWidget* label, QWidget* edit, QWidget* extra, int y) {
    // The label spans 60 to 290, which leaves 10 before the edit. A null part is skipped, as most
    // rows have nothing beside the edit.
    if (label) label->setGeometry(60, y, LabelWidth + 30, 28);
    if (edit) edit->move(EditLeft, y);
    if (extra) extra->move(EditLeft + EditWidth + 10, y);
}

// Hiding leaves an edit's text in place, so it is back when the row returns, and Input() can still
// read it meanwhile.
void ShowRow(std::initializer_list<QWidget*> row, bool visible) {
    for (QWidget* w : row)
        if (w) w->setVisible(visible);
}

}  // namespace

// --- common

TFrameIdentityBase::TFrameIdentityBase(IRegisteEnv& env, QWidget* parent,
                                       std::unique_ptr<TRegisteRoute> route)
    : TFrameRegBase(env, parent), FRoute(std::move(route)) {
    resize(RegPageWidth, RegPageHeight);
}

// The route judges the texts; this page only moves the focus. FieldEdit() may answer null for a
// field the page does not have, and a failure may name no field at all; in both cases the focus
// stays where it is.
bool TFrameIdentityBase::SaveInfo() {
    if (FRoute->SaveInfo(Input())) return true;
    if (const auto& failure = FRoute->LastFailure()) {
        // A disabled field cannot take the focus: the request then does nothing.
        QWidget* edit = FieldEdit(failure->Field);
        if (edit && edit->isEnabled() && edit->isVisible()) edit->setFocus();
    }
    return false;
}

// --- STD

TFrameBaseInfo_STD::TFrameBaseInfo_STD(IRegisteEnv& env, QWidget* parent)
    : TFrameIdentityBase(env, parent, std::make_unique<TRegisteRouteSTD>(env)) {
    setObjectName("TFrameBaseInfo_STD");
    pnlNet = MakeChoicePanel(this, "pnlNet", rbNet, "rbNet", "网络申报模式");
    pnlMedia = MakeChoicePanel(this, "pnlMedia", rbMedia, "rbMedia", "介质申报模式");
    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName("pnlDetail");
    // Room for three rows, 3 * 34 + 10 = 112; Arrange shrinks it to 78 when the name row is
    // hidden.
    pnlDetail->resize(RegPageWidth - 120, 3 * RowHeight + 10);
    MakeRequiredLabel(pnlDetail, "纳税人识别号：", QRect(40, 5, LabelWidth, 28));
    edtNSRSBH = MakeEdit(pnlDetail, "edtNSRSBH", MaxNumberBytes);
    edtNSRSBH->move(250, 5);
    auto* numberHint = MakeLabel(pnlDetail, "?", QRect(580, 5, 20, 28), Qt::AlignCenter);
    numberHint->setObjectName("imgNSRSBHHint");
    numberHint->setToolTip(
        "纳税人识别号是税务登记证上的号码；已领取统一社会信用代码的单位，请输入统一社会信用代码。");
    numberHint->setStyleSheet("color: white; background: #4a90e2; border-radius: 10px;");
    MakeLabel(pnlDetail, "确认纳税人识别号：", QRect(40, 5 + RowHeight, LabelWidth, 28));
    edtQRNSRSBH = MakeEdit(pnlDetail, "edtQRNSRSBH", 0);
    edtQRNSRSBH->move(250, 5 + RowHeight);
    edtQRNSRSBH->setToolTip("请再次输入纳税人识别号。");
    new TClipboardGuard(edtQRNSRSBH, env);
    lblKJYWRMC =
        MakeRequiredLabel(pnlDetail, "纳税人名称：", QRect(40, 5 + 2 * RowHeight, LabelWidth, 28));
    edtKJYWRMC = MakeEdit(pnlDetail, "edtKJYWRMC", MaxNameBytes);
    edtKJYWRMC->move(250, 5 + 2 * RowHeight);
    imgNameHint = MakeLabel(pnlDetail, "?", QRect(580, 5 + 2 * RowHeight, 20, 28), Qt::AlignCenter);
    imgNameHint->setToolTip("请输入企业全称。");
    imgNameHint->setStyleSheet("color: white; background: #4a90e2; border-radius: 10px;");
    rbNet->OnClick = [this] { rbNetClick(); };
    rbMedia->OnClick = [this] { rbMediaClick(); };
    // Media is selected in the design; LoadInfo picks the mode of the configuration.
    rbMedia->setChecked(true);
    // Set by hand along with the button, because UpdateNameVisibility and Arrange go by this flag
    // and not by the button's state.
    STD().Media = true;
    UpdateNameVisibility();
    Arrange();
}

// Takes the starting mode from the configuration, then hides the panels it rules out. The closing
// Arrange is needed even after a click handler has run one, since FAtTopEdge and the hidden panels
// change the layout afterwards.
void TFrameBaseInfo_STD::LoadInfo() {
    TFrameRegBase::LoadInfo();
    const TModeChoice mode = ModeForZCMS(FEnv.ZCMS(), FEnv.CurrentSystemCode());
    if (mode.Media) {
        rbMediaClick();
        FAtTopEdge = true;
    } else {
        rbNet->SetChecked(true);
    }
    if (mode.HideMediaPanel) pnlMedia->hide();
    if (mode.HideNetPanel) pnlNet->hide();
    Arrange();
}

// Media must be switched before the two layout calls, which derive the rows, the height and the
// order of the panels from it. rbMediaClick mirrors this.
void TFrameBaseInfo_STD::rbNetClick() {
    rbNet->setChecked(true);
    rbMedia->setChecked(false);
    STD().Media = false;
    UpdateNameVisibility();
    Colour(pnlNet, true);
    Colour(pnlMedia, false);
    Arrange();
}

void TFrameBaseInfo_STD::rbMediaClick() {
    rbMedia->setChecked(true);
    rbNet->setChecked(false);
    STD().Media = true;
    UpdateNameVisibility();
    Colour(pnlMedia, true);
    Colour(pnlNet, false);
    Arrange();
}

// The name row belongs to media mode. Its three parts are switched together so that no label or
// hint is left without its edit.
void TFrameBaseInfo_STD::UpdateNameVisibility() {
    ShowRow({lblKJYWRMC, edtKJYWRMC, imgNameHint}, STD().Media);
}

// Stacks the chosen mode's panel, the fields and the other panel. In media mode from y = 20 they
// stand at 20, 70 and 192; in net mode the shorter field panel brings the last one up to 158.
void TFrameBaseInfo_STD::Arrange() {
    pnlDetail->resize(pnlDetail->width(), (STD().Media ? 3 : 2) * RowHeight + 10);
    QWidget* first = STD().Media ? static_cast<QWidget*>(pnlMedia) : pnlNet;
    QWidget* last = STD().Media ? static_cast<QWidget*>(pnlNet) : pnlMedia;
    int y = FAtTopEdge ? 0 : 20;
    for (QWidget* w : {first, pnlDetail, last}) {
        // isHidden() is true just for a panel hidden itself. isVisible() would be false for all of
        // them while the page is not on screen, and the wizard calls LoadInfo before attaching the
        // page.
        if (w->isHidden() && w != pnlDetail) continue;
        w->move(60, y);
        y += w->height() + 10;
    }
}

// The name is passed on even while its row is hidden; the route knows the mode from its own flag.
TRegisteInput TFrameBaseInfo_STD::Input() {
    TRegisteInput in;
    in.Number = Ss(edtNSRSBH->text());
    in.Confirm = Ss(edtQRNSRSBH->text());
    in.Name = Ss(edtKJYWRMC->text());
    return in;
}

QWidget* TFrameBaseInfo_STD::FieldEdit(TRegField field) {
    switch (field) {
        case TRegField::Number:
            return edtNSRSBH;
        case TRegField::Confirm:
            return edtQRNSRSBH;
        case TRegField::Name:
            return edtKJYWRMC;
        default:
            // This page has no edit for the other fields, and SaveInfo takes null as no focus to
            // set.
            return nullptr;
    }
}

// --- SBMM

TframeBaseInfo_SBMM::TframeBaseInfo_SBMM(IRegisteEnv& env, QWidget* parent)
    : TFrameIdentityBase(env, parent, std::make_unique<TRegisteRouteSBMM>(env)) {
    setObjectName("TframeBaseInfo_SBMM");
    // The two fields stand at 60 and 128, with one row height left free between them.
    MakeLabel(this, "纳税人识别号：", QRect(120, 60, 170, 28));
    edtNSRSBH = MakeEdit(this, "edtNSRSBH", MaxNumberBytes);
    edtNSRSBH->move(EditLeft, 60);
    MakeLabel(this, "申报密码：", QRect(120, 60 + 2 * RowHeight, 170, 28));
    edtSBMM = MakeEdit(this, "edtSBMM", MaxNumberBytes);
    edtSBMM->move(EditLeft, 60 + 2 * RowHeight);
    new TPlaceholder(edtNSRSBH, SBMMNumberPlaceholder, false);
    new TPlaceholder(edtSBMM, SBMMPasswordPlaceholder, true);
    new TClipboardGuard(edtSBMM, env);
}

TRegisteInput TframeBaseInfo_SBMM::Input() {
    TRegisteInput in;
    in.Number = Ss(edtNSRSBH->text());
    in.Password = Ss(edtSBMM->text());
    return in;
}

// Number and password are the two fields this page can focus; they match what Input() fills in.
QWidget* TframeBaseInfo_SBMM::FieldEdit(TRegField field) {
    if (field == TRegField::Number) return edtNSRSBH;
    if (field == TRegField::Password) return edtSBMM;
    return nullptr;
}

// --- SH

TframeBaseInfo_SH::TframeBaseInfo_SH(IRegisteEnv& env, QWidget* parent)
    : TFrameIdentityBase(env, parent, std::make_unique<TRegisteRouteSH>(env)) {
    setObjectName("TframeBaseInfo_SH");
    pnlNet = MakeChoicePanel(this, "pnlNet", rbNet, "rbNet", "CA用户网络注册");
    pnlMedia = MakeChoicePanel(this, "pnlMedia", rbMedia, "rbMedia", "介质申报用户注册");
    pnlSBMM = MakeChoicePanel(this, "pnlSBMM", rbSBMM, "rbSBMM", "申报密码用户网络注册");
    // Three narrower panels share one line, unlike the stacked ones of the STD page: starting at
    // 60, 306 and 552, 236 wide with gaps of 10.
    for (auto* p : {pnlNet, pnlMedia, pnlSBMM}) p->resize(236, 40);
    for (auto* b : {rbNet, rbMedia, rbSBMM}) b->setGeometry(14, 6, 216, 28);
    pnlNet->move(60, 10);
    pnlMedia->move(60 + 246, 10);
    pnlSBMM->move(60 + 492, 10);

    // Rows are made without a position, and Arrange gives them one for the chosen mode. The row's
    // Edit and the named member point to the same widget, so a new row needs both set and a place
    // in Arrange's list.
    FAccount.Label = MakeLabel(this, "网上报税账号：", QRect());
    FAccount.Edit = edtDZBSZHH = MakeEdit(this, "edtDZBSZHH", 0);
    lblAccountHint = new QLabel(
        "一般为纳税人识别号，多账户时为“纳税人识别号+数字”\n（例如：310101000000000-1）", this);
    lblAccountHint->setObjectName("lblAccountHint");
    lblAccountHint->setStyleSheet("color: #888888; font-size: 12px;");
    lblAccountHint->resize(460, 34);
    FAccount.Extra = nullptr;
    FNumber.Label = MakeLabel(this, "纳税人识别号：", QRect());
    FNumber.Edit = edtKJYWRBM = MakeEdit(this, "edtKJYWRBM", MaxNumberBytes);
    FNumber.Extra = nullptr;
    FConfirm.Label = MakeLabel(this, "确认纳税人识别号：", QRect());
    FConfirm.Edit = edtQRNSRSBH = MakeEdit(this, "edtQRNSRSBH", 0);
    FConfirm.Extra = nullptr;
    FName.Label = MakeLabel(this, "纳税人名称：", QRect());
    FName.Edit = edtKJYWRMC = MakeEdit(this, "edtKJYWRMC", MaxNameBytes);
    FName.Extra = nullptr;
    FKey.Label = MakeLabel(this, "私钥密码：", QRect());
    FKey.Edit = edtPrivateKey = MakeEdit(this, "edtPrivateKey", 0);
    edtPrivateKey->setEchoMode(QLineEdit::Password);
    FKey.Extra =
        MakeLabel(this, "(请区分大小写)", QRect(0, 0, 120, 28), Qt::AlignLeft | Qt::AlignVCenter);

    rbNet->OnClick = [this] { rbNetClick(); };
    rbMedia->OnClick = [this] { rbMediaClick(); };
    rbSBMM->OnClick = [this] { rbSBMMClick(); };
    // Fires on typing and on changes made by code alike. The handler writes to the number edit and
    // not to this one, so it does not call itself.
    QObject::connect(edtDZBSZHH, &QLineEdit::textChanged, this, [this] { edtDZBSZHHChange(); });
    // Last, because Choose touches all the panels, buttons and rows made above.
    rbNetClick();
}

// The panels have fixed places, so a hidden one leaves its gap and no new layout is needed after
// hiding.
void TframeBaseInfo_SH::LoadInfo() {
    TFrameRegBase::LoadInfo();
    const TModeChoice mode = ModeForZCMS(FEnv.ZCMS(), FEnv.CurrentSystemCode());
    if (mode.Media)
        rbMediaClick();
    else
        rbNetClick();
    // The declaration-password route stays in every mode.
    if (mode.HideMediaPanel) pnlMedia->hide();
    if (mode.HideNetPanel) pnlNet->hide();
}

void TframeBaseInfo_SH::rbNetClick() { Choose(TSHRoute::Cert); }
void TframeBaseInfo_SH::rbMediaClick() { Choose(TSHRoute::Media); }
void TframeBaseInfo_SH::rbSBMMClick() { Choose(TSHRoute::SBMM); }

// The one place where the mode changes. The route is set first because edtDZBSZHHChange reads it.
// The number row appears in none of the lists below, as it is shown in all three modes.
void TframeBaseInfo_SH::Choose(TSHRoute route) {
    SH().Route = route;
    rbNet->setChecked(route == TSHRoute::Cert);
    rbMedia->setChecked(route == TSHRoute::Media);
    rbSBMM->setChecked(route == TSHRoute::SBMM);
    Colour(pnlNet, route == TSHRoute::Cert);
    Colour(pnlMedia, route == TSHRoute::Media);
    Colour(pnlSBMM, route == TSHRoute::SBMM);
    const bool cert = route == TSHRoute::Cert;
    ShowRow({FAccount.Label, FAccount.Edit, lblAccountHint, FKey.Label, FKey.Edit, FKey.Extra},
            cert);
    ShowRow({FConfirm.Label, FConfirm.Edit}, !cert);
    ShowRow({FName.Label, FName.Edit}, route == TSHRoute::Media);
    if (cert) {
        // Here the number is derived from the account, so it is shown in grey and cannot be typed.
        edtKJYWRBM->setReadOnly(true);
        edtKJYWRBM->setStyleSheet("color: rgb(136,136,136); background: rgb(238,238,238);");
        edtDZBSZHHChange();
    } else {
        edtKJYWRBM->setReadOnly(false);
        edtKJYWRBM->setStyleSheet("");
        // Cert mode disables the number while the account is empty; without this line it would
        // stay disabled after a change of mode.
        edtKJYWRBM->setEnabled(true);
        // An account typed in cert mode is kept while its row is hidden, so media mode derives the
        // number from it again and locks the field.
        if (route == TSHRoute::Media) edtDZBSZHHChange();
    }
    Arrange();
}

// In cert mode the number always follows the account, and is disabled when nothing can be derived.
// In media mode an empty account unlocks the number and leaves its text alone. In the third mode
// the account has no effect.
void TframeBaseInfo_SH::edtDZBSZHHChange() {
    const QString account = edtDZBSZHH->text();
    const QString number = Qs(DeriveNumberFromAccount(Ss(account)));
    if (SH().Route == TSHRoute::Cert) {
        edtKJYWRBM->setText(number);
        edtKJYWRBM->setEnabled(!number.isEmpty());
    } else if (SH().Route == TSHRoute::Media) {
        if (!account.isEmpty()) {
            edtKJYWRBM->setReadOnly(true);
            edtKJYWRBM->setText(number);
        } else {
            edtKJYWRBM->setReadOnly(false);
        }
    }
}

// Places the rows that are not hidden, without gaps. In cert mode the account stands at 66, its
// hint at 96, the number at 134 and the key at 168; in media mode number, confirmation and name
// stand at 66, 100 and 134.
void TframeBaseInfo_SH::Arrange() {
    int y = 66;
    for (TRow* row : {&FAccount, &FNumber, &FConfirm, &FName, &FKey}) {
        if (row->Edit->isHidden()) continue;
        PlaceRow(row->Label, row->Edit, row->Extra, y);
        y += RowHeight;
        // The account's hint lies under its edit.
        if (row == &FAccount) {
            lblAccountHint->move(EditLeft, y - 4);
            y += 34;
        }
    }
}

TRegisteInput TframeBaseInfo_SH::Input() {
    TRegisteInput in;
    in.Account = Ss(edtDZBSZHH->text());
    in.Number = Ss(edtKJYWRBM->text());
    in.Confirm = Ss(edtQRNSRSBH->text());
    in.Name = Ss(edtKJYWRMC->text());
    // The private key travels as the password in cert mode alone; in the other modes a key typed
    // earlier stays behind and the password is empty.
    if (SH().Route == TSHRoute::Cert) in.Password = Ss(edtPrivateKey->text());
    return in;
}

QWidget* TframeBaseInfo_SH::FieldEdit(TRegField field) {
    switch (field) {
        case TRegField::Account:
            return edtDZBSZHH;
        case TRegField::Number:
            return edtKJYWRBM;
        case TRegField::Confirm:
            return edtQRNSRSBH;
        case TRegField::Name:
            return edtKJYWRMC;
        // A refusal over the key is reported as PrivateKey, although Input() passes the same text
        // in Password.
        case TRegField::PrivateKey:
            return edtPrivateKey;
        default:
            return nullptr;
    }
}

// --- ZJ

TframeBaseInfo_ZJ::TframeBaseInfo_ZJ(IRegisteEnv& env, QWidget* parent)
    : TFrameIdentityBase(env, parent, std::make_unique<TRegisteRouteZJ>(env)) {
    setObjectName("TframeBaseInfo_ZJ");
    MakeLabel(this, "用户名：", QRect(120, 60, 170, 28));
    edtName = MakeEdit(this, "edtName", MaxZJBytes);
    edtName->move(EditLeft, 60);
    MakeLabel(this, "密码：", QRect(120, 60 + 2 * RowHeight, 170, 28));
    edtPassWord = MakeEdit(this, "edtPassWord", MaxZJBytes);
    edtPassWord->move(EditLeft, 60 + 2 * RowHeight);
    new TPlaceholder(edtName, ZJUserPlaceholder, false);
    new TPlaceholder(edtPassWord, ZJPasswordPlaceholder, true);
    new TClipboardGuard(edtPassWord, env);
}

// Fills UserName rather than Number, so a route for this page must not expect a taxpayer number
// from it.
TRegisteInput TframeBaseInfo_ZJ::Input() {
    TRegisteInput in;
    in.UserName = Ss(edtName->text());
    in.Password = Ss(edtPassWord->text());
    return in;
}

QWidget* TframeBaseInfo_ZJ::FieldEdit(TRegField field) {
    if (field == TRegField::UserName) return edtName;
    if (field == TRegField::Password) return edtPassWord;
    return nullptr;
}

}  // namespace shellview::registration
