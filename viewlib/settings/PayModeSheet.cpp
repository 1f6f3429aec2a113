/*
 * Lays out two payment modes as radio buttons with framed explanations and links them to the
 * payment mode rules. FormShow loads the stored mode once, a click moves the tick and the
 * highlighted border, and the save button hands the current tick to the rules. The slots run
 * through RunHandler, so a failing load or save inside them does not reach the event loop.
 */
#include "viewlib/settings/PayModeSheet.h"

#include <QVBoxLayout>

#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

TPayModeSheet::TPayModeSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar,
                             bool earlier)
    : FEnv(env), FRules(env, earlier), FPage(page) {
    page.setObjectName(QStringLiteral("Tfrm_PayTaxModelSet"));
    page.setWindowTitle(QStringLiteral("缴款模式设置"));
    SetPageFont(page);
    tbtSave = AddSaveButton(toolbar);
    // Replaces the name "btnSave" that AddSaveButton has given the button.
    tbtSave->setObjectName(QStringLiteral("tbtSave"));
    QWidget* sheet = AddConfigTab(page, toolbar, QStringLiteral("缴税模式设置"), pgConfig);
    // Must follow AddConfigTab, which fixes the height at 300.
    pgConfig->setFixedHeight(360);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(10);
    column->addWidget(new QLabel(QStringLiteral("请选择适合贵单位的缴款方式"), sheet));
    rbSFXY = new QRadioButton(QStringLiteral("三方协议缴款（推荐）"), sheet);
    rbSFXY->setObjectName(QStringLiteral("rbSFXY"));
    // With auto-exclusion Qt refuses to untick the checked button of a group; without it, Tick
    // sets both states itself and must keep exactly one ticked.
    rbSFXY->setAutoExclusive(false);
    column->addWidget(rbSFXY);
    pnlSFXY = FramedText(
        "pnlSFXY", "lblSFXY", lblSFXY,
        QStringLiteral(
            "若贵单位已和税局、银行签订了《委托银行代缴税款协议书》，请选择【三方协议缴款】"
            "方式。本模式下完成申报并获取反馈后，请点击【网上缴款】——【税款缴纳】菜单，"
            "查询到需要缴款的记录后，点击【立即缴款】按钮即可完成税款缴纳。"),
        sheet);
    column->addWidget(pnlSFXY);
    rbYHD = new QRadioButton(QStringLiteral("“银行端查询缴税凭证”缴款"), sheet);
    rbYHD->setObjectName(QStringLiteral("rbYHD"));
    rbYHD->setAutoExclusive(false);
    column->addWidget(rbYHD);
    pnlYHD = FramedText(
        "pnlYHD", "lblYHD", lblYHD,
        QStringLiteral(
            "本缴款模式下，完成申报并获取反馈后，请点击【打印缴税凭证】菜单，查询到需要缴款"
            "的记录后，点击【打印银行端查询缴税凭证】按钮打印出缴税凭证，携带该凭证到税局"
            "指定的银行柜台进行税款缴纳。<br><span style='color:#e04a2f'>注意：本缴款模式"
            "下，已打印缴款凭证而未完成缴款前，请不要切换缴款方式，否则将无法完成缴款。"
            "</span>"),
        sheet);
    column->addWidget(pnlYHD);
    column->addStretch(1);
    pnlSFXY->SetBorderWidth(1);
    pnlYHD->SetBorderWidth(1);
    // The page is the connection's context, so the slot goes with it; the lambda holds `this`,
    // which must be alive while the page can send clicks.
    QObject::connect(tbtSave, &QToolButton::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.tbtSaveClick", [this] { tbtSaveClick(); });
    });
    QObject::connect(rbSFXY, &QRadioButton::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.rbSFXYClick", [this] { rbSFXYClick(); });
    });
    QObject::connect(rbYHD, &QRadioButton::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_PayTaxModelSet.rbYHDClick", [this] { rbYHDClick(); });
    });
}

void TPayModeSheet::FormShow() {
    // Showing the page again keeps a choice not yet saved. FLoaded is set after the load, so a
    // load that throws is tried again at the next show.
    if (FLoaded) return;
    Tick(FRules.Load() == PayBySFXY);
    FLoaded = true;
}

void TPayModeSheet::Tick(bool sfxy) {
    rbSFXY->setChecked(sfxy);
    rbYHD->setChecked(!sfxy);
}

void TPayModeSheet::rbSFXYClick() {
    // A click on the ticked button has just unticked it, as the buttons are not exclusive; this
    // ticks it again. setChecked does not emit clicked, so the handlers do not call each other.
    Tick(true);
    pnlSFXY->SetBorderColor(QColor(138, 216, 248));
    pnlYHD->SetBorderColor(FPage.palette().color(QPalette::HighlightedText));
}

void TPayModeSheet::rbYHDClick() {
    Tick(false);
    pnlYHD->SetBorderColor(QColor(138, 216, 248));
    pnlSFXY->SetBorderColor(FPage.palette().color(QPalette::HighlightedText));
}

void TPayModeSheet::tbtSaveClick() { FRules.Save(rbSFXY->isChecked()); }

}  // namespace shellview::settings
