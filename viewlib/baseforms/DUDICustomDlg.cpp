/*
 * Builds a dialog whose client area holds, from back to front, a stretched picture and two nested
 * transparent panels that fill it. The constructor and resizeEvent keep the picture at the size of
 * pnl_client. ShowModal runs the inherited loop and then schedules the deletion, so the caller
 * must read what it needs before control returns to the event loop. SetComboImeMode turns a
 * combo's property into an input method name and a Qt hint.
 */
#include "viewlib/baseforms/DUDICustomDlg.h"

#include "hostlib/HostLib.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

Tfrm_DUDICustomDlg::Tfrm_DUDICustomDlg(QWidget* owner)
    : Tfrm_CustomDlgNew(owner, TDlgBuild::MainWindow) {
    SetBackground(*this, QColor(239, 241, 245));
    imgDlgBackground = new QLabel(pnl_client);
    imgDlgBackground->setObjectName(QStringLiteral("imgDlgBackground"));
    imgDlgBackground->setScaledContents(true);
    imgDlgBackground->setAttribute(Qt::WA_TranslucentBackground);
    // The picture is decoration only: mouse events pass through it.
    imgDlgBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlDlgBackground = new viewlib::TVornPanel(pnl_client);
    pnlDlgBackground->setObjectName(QStringLiteral("pnlDlgBackground"));
    pnlDlgBackground->SetTransparent(true);
    pnlDlgBackground->SetBorderSides(0);
    pnlDlgBackground->SetAlign(viewlib::TAlign::alClient);
    pnlDlgClient = new viewlib::TVornPanel(pnlDlgBackground);
    pnlDlgClient->setObjectName(QStringLiteral("pnlDlgClient"));
    pnlDlgClient->SetTransparent(true);
    pnlDlgClient->SetBorderSides(0);
    pnlDlgClient->SetAlign(viewlib::TAlign::alClient);
    pnl_client->SetColor(QColor(239, 241, 245));
    imgDlgBackground->setGeometry(pnl_client->rect());
}

void Tfrm_DUDICustomDlg::ApplySkin() {
    try {
        Tfrm_CustomDlgNew::ApplySkin();
    } catch (const std::exception&) {
        // The dialog keeps the look it has.
    }
}

int Tfrm_DUDICustomDlg::ShowModal() {
    const int result = Tfrm_CustomDlgNew::ShowModal();
    // Released once the modal loop is over; the creator may still read its results now.
    deleteLater();
    return result;
}

void Tfrm_DUDICustomDlg::SetComboImeMode(QComboBox* combo) {
    if (!combo) return;
    // A combo without the property gives an empty text and takes the Latin branch. "imChinese" is
    // rewritten to "imOpen", which the test accepts too, so a second call ends in the same branch.
    const QString mode = combo->property("ImeMode").toString();
    if (mode == QLatin1String("imChinese") || mode == QLatin1String("imOpen")) {
        combo->setProperty("ImeMode", QStringLiteral("imOpen"));
        combo->setProperty("ImeName", QString::fromStdString(hostlib::GetUserConfigParam(
                                          ImeSection, ImeKey, ImeDefault)));
        // Both branches change just the Latin bit; the combo's other hints survive.
        combo->setInputMethodHints(combo->inputMethodHints() & ~Qt::ImhLatinOnly);
    } else {
        combo->setProperty("ImeMode", QStringLiteral("imClose"));
        combo->setProperty("ImeName", QString::fromUtf8(ImeLatinName));
        combo->setInputMethodHints(combo->inputMethodHints() | Qt::ImhLatinOnly);
    }
}

void Tfrm_DUDICustomDlg::resizeEvent(QResizeEvent* e) {
    Tfrm_CustomDlgNew::resizeEvent(e);
    // Unlike the two panels the picture has no alignment, so its size has to be set here.
    imgDlgBackground->setGeometry(pnl_client->rect());
    imgDlgBackground->lower();
}

}  // namespace shellview::forms
