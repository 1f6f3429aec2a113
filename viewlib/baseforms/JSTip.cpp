/*
 * Builds a fixed-size tip dialog from separately placed labels, one of which acts as a link, and a
 * button that closes it. The sentences are laid out by hand: each label that follows on the same
 * row starts where the measured width of the one before ends. A click on the link comes in through
 * an event filter and goes by way of Label4Click to the replaceable OpenUrl. ShowJSTip owns the
 * form for one modal run.
 */
#include "viewlib/baseforms/JSTip.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "viewlib/baseforms/UlvLabel.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

namespace {

QLabel* Note(QWidget* parent, const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(13);
    l->setFont(f);
    l->move(x, y);
    // Callers place the next label by this one's width(), so it must be measured after the font is
    // set.
    l->adjustSize();
    return l;
}

}  // namespace

template <class Base>
TJSTipOf<Base>::TJSTipOf(QWidget* owner) : Base(owner) {
    // Base is a template parameter, so inherited members are reached through this-> to be looked
    // up at instantiation.
    this->SetTitle(QString::fromUtf8(JSTipCaption));
    this->resize(640, 300);
    QWidget* client = this->pnl_client;
    QLabel* head = Note(client, "温馨提醒：", 30, 20);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    // Bold text is wider than the text Note measured.
    head->adjustSize();
    Note(client, "1、目前只有“飞天、大明、海泰、意源、中孚”等CA证书可使用。“中钞”牌CA已停止维", 30,
         50);
    QLabel* second = Note(client, "护，若您持有中钞CA，请您前往CA网点更换。CA详情请访问", 30, 74);
    auto* link = new TUlvLabel(QStringLiteral("CA官网"), client);
    link->setObjectName(QStringLiteral("Label4"));
    link->setFont(second->font());
    QFont linkFont = second->font();
    linkFont.setUnderline(true);
    // The link font is set apart from the normal font, because TUlvLabel takes its own from the
    // font it has at construction.
    link->SetLinkFont(linkFont);
    link->SetIsLink(true);
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 102, 204));
    link->setPalette(pal);
    link->setCursor(Qt::PointingHandCursor);
    link->move(second->x() + second->width(), 74);
    link->resize(link->sizeHint());
    // A QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
    link->installEventFilter(this);
    Label4 = link;
    Note(client, "查阅。", link->x() + link->width(), 74);
    Note(client,
         "2、您也可以选择【网厅加密】方式。【网厅加密】方式下，请使用网厅密码进行纳税申报。", 30,
         104);
    QLabel* help = Note(client, "如需帮助，请", 30, 144);
    Note(client, "拨打纳税服务热线：12366", help->x() + help->width(), 144);

    btnSave = new QPushButton(QStringLiteral("确定"), this->pnl_bottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->resize(90, 32);
    // Puts the button at (526, 9): 24 pixels from the right edge of 640 and centred in a height of
    // 50.
    btnSave->move(640 - 90 - 24, (50 - 32) / 2);
    QObject::connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

template <class Base>
void TJSTipOf<Base>::Label4Click() {
    if (OpenUrl) OpenUrl(QString::fromUtf8(JSTipVendorUrl));
}

template <class Base>
void TJSTipOf<Base>::btnSaveClick() {
    this->accept();
}

template <class Base>
bool TJSTipOf<Base>::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Label4 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return Base::eventFilter(watched, e);
}

// The member bodies are in this source file, so only the bases instantiated here can be linked; a
// further base needs its own line.
template class TJSTipOf<Tfrm_CustomDlgNew>;
template class TJSTipOf<Tfrm_DUDICustomDlg>;

bool ShowJSTip(QWidget* owner) {
    auto* tip = CreateForm<Tfrm_JSTip>(owner);
    if (!tip) return false;
    tip->ShowModal();
    // The form is freed only after the modal loop has ended. The result is false on each path and
    // tells the caller nothing about how the tip was closed.
    FreeForm(tip);
    return false;
}

}  // namespace shellview::forms
