/*
 * Lets the user choose between media and network declaration, and hands the choice to FRules for
 * saving. The constructor builds two radio buttons with a framed explanation under each, and the
 * first show ticks the mode read from the agent. A click ticks one radio, unticks the other and
 * moves the highlight border to its panel. Save passes the network radio's state to FRules.DoSave
 * and ticks the mode that comes back, if any. The two radios act as one flag: network is the
 * opposite of media.
 */
#include "viewlib/settings/f_DeclareModeSet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

namespace {

// Both panels keep a border of width 1, and the colour alone tells the chosen one from the other.
void Border(viewlib::TVornPanel* panel, const QColor& color) {
    panel->SetBorderWidth(1);
    panel->SetBorderColor(color);
}

}  // namespace

template <class TBase>
TDeclareModePage<TBase>::TDeclareModePage(const TSettingsEnv& env, QWidget* owner)
    : TBase(owner), FEnv(env), FRules(env) {
    this->setObjectName(QStringLiteral("Tfrm_DeclareModeSet"));
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    this->setFont(font);
    // TBase is a template parameter, so its members are found only through this->; the local copy
    // lets the rest of the constructor use the plain name.
    QToolBar* ModuleToolbar = this->ModuleToolbar;
    btnSave = new QToolButton(ModuleToolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("保存"));
    ModuleToolbar->addWidget(btnSave);

    pgConfig = new QTabWidget(this);
    pgConfig->setObjectName(QStringLiteral("pgConfig"));
    auto* sheet = new QWidget(pgConfig);
    pgConfig->addTab(sheet, QStringLiteral("申报模式设置"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(10);
    lbl1 = new QLabel(QStringLiteral("请选择一种适合您的申报模式"), sheet);
    column->addWidget(lbl1);
    rbMediaDeclare = new QRadioButton(QStringLiteral("介质申报"), sheet);
    rbMediaDeclare->setObjectName(QStringLiteral("rbMediaDeclare"));
    // Qt would otherwise refuse to untick the checked radio of a group, and Tick unticks one
    // explicitly. The price is that a click on a ticked radio unticks it, which the click handler
    // puts right by calling Tick.
    rbMediaDeclare->setAutoExclusive(false);
    column->addWidget(rbMediaDeclare);
    pnlMedia = FramedText("pnlMedia", "lblMedia", lblMedia,
                      QStringLiteral("未连接互联网时，可通过本软件完成申报表填写，并导出介质申报"
                                     "文件至办税大厅申报，并拷贝申报反馈文件导入系统完成申报流程。"),
                      sheet);
    column->addWidget(pnlMedia);
    rbNetDeclare = new QRadioButton(QStringLiteral("网络申报"), sheet);
    rbNetDeclare->setObjectName(QStringLiteral("rbNetDeclare"));
    rbNetDeclare->setAutoExclusive(false);
    column->addWidget(rbNetDeclare);
    pnlNet = FramedText("pnlNet", "lblNet", lblNet,
                    QStringLiteral("通过在线方式进行申报，请确认本地网络可正常连接税局。"), sheet);
    column->addWidget(pnlNet);
    column->addStretch(1);

    auto* page = new QVBoxLayout(this);
    // The toolbar is not part of this layout, so the top margin keeps its height free plus 16: a
    // toolbar 30 high gives a margin of 46.
    page->setContentsMargins(20, ModuleToolbar->sizeHint().height() + 16, 20, 0);
    page->addWidget(pgConfig);
    pgConfig->setFixedHeight(300);
    page->addStretch(1);

    // No RunHandler here, unlike the radios: btnSaveClick calls it itself, to switch the button
    // back on afterwards.
    QObject::connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    QObject::connect(rbNetDeclare, &QRadioButton::clicked, this, [this] {
        RunHandler("Tfrm_DeclareModeSet.rbNetDeclareClick", [this] { rbNetDeclareClick(); });
    });
    QObject::connect(rbMediaDeclare, &QRadioButton::clicked, this, [this] {
        RunHandler("Tfrm_DeclareModeSet.rbMediaDeclareClick", [this] { rbMediaDeclareClick(); });
    });
}

template <class TBase>
void TDeclareModePage<TBase>::showEvent(QShowEvent* e) {
    TBase::showEvent(e);
    RunHandler("Tfrm_DeclareModeSet.FormShow", [this] { FormShow(); });
}

template <class TBase>
void TDeclareModePage<TBase>::FormShow() {
    // Later shows leave the radios alone, so a choice not yet saved survives hiding the page.
    if (FLoaded) return;
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
    // No agent counts as media, as does a mode of 0; a mode of 1 or another non-zero value ticks
    // network.
    const bool net = agent && agent->GetSBMS() != 0;
    rbNetDeclare->setChecked(net);
    rbMediaDeclare->setChecked(!net);
    if (ShowsCertRegionHint(FEnv.RegionCode())) lblNet->setText(QString::fromUtf8(CertRegionNetText));
    // Set last: if a call above throws, the next show loads again.
    FLoaded = true;
}

template <class TBase>
void TDeclareModePage<TBase>::Tick(bool net) {
    // setChecked does not emit clicked, so ticking from code cannot run the click handlers again.
    rbNetDeclare->setChecked(net);
    rbMediaDeclare->setChecked(!net);
}

template <class TBase>
void TDeclareModePage<TBase>::rbNetDeclareClick() {
    Tick(true);
    Border(pnlNet, QColor(138, 216, 248));
    Border(pnlMedia, this->palette().color(QPalette::HighlightedText));
}

template <class TBase>
void TDeclareModePage<TBase>::rbMediaDeclareClick() {
    Tick(false);
    Border(pnlMedia, QColor(138, 216, 248));
    Border(pnlNet, this->palette().color(QPalette::HighlightedText));
}

template <class TBase>
void TDeclareModePage<TBase>::btnSaveClick() {
    btnSave->setEnabled(false);
    bool saved = false;
    // DoSave logs what it throws; the handler lets nothing else out either.
    RunHandler("Tfrm_DeclareModeSet.btnSaveClick", [&] {
        // An empty result leaves the radios as they are; a value replaces what the user ticked.
        if (const std::optional<bool> net = FRules.DoSave(rbNetDeclare->isChecked(), saved))
            Tick(*net);
    });
    btnSave->setEnabled(true);
}

// The member bodies are in this file only, so a page on another base needs its own line here and
// an extern line in the header.
template class TDeclareModePage<forms::Tfrm_CustomEx>;
template class TDeclareModePage<forms::Tfrm_DUDICustomForm>;

}  // namespace shellview::settings
