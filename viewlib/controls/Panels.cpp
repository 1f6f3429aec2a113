#include "viewlib/controls/Panels.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace viewlib {

TVornScrollPanel::TVornScrollPanel(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    setWidget(content);
    const QString bar =
        QStringLiteral(
            "QScrollBar{background:white;border:none;width:10px;height:10px;}"
            "QScrollBar::handle{background:%1;border-radius:4px;min-height:20px;min-width:20px;}"
            "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
            "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
            .arg(BarColor.name());
    verticalScrollBar()->setStyleSheet(bar);
    horizontalScrollBar()->setStyleSheet(bar);
}

void TVornScrollPanel::UpdateRange() {
    QWidget* c = widget();
    QRect extent;
    for (QWidget* child : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) extent |= child->geometry();
    const QSize view = viewport()->size();
    c->resize(std::max(view.width(), extent.right() + 1),
              std::max(view.height(), extent.bottom() + 1));
}

void TVornScrollPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateRange();
}

TFormShadow::TFormShadow(QWidget* dialog)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      FDialog(dialog) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("FormShadow"));
    if (dialog) dialog->installEventFilter(this);
}

TFormShadow::~TFormShadow() {
    if (FDialog) FDialog->removeEventFilter(this);
}

void TFormShadow::SetShadowVisible(bool on) {
    FOn = on;
    Follow();
}

void TFormShadow::Follow() {
    if (!FDialog) return;
    if (!FOn || !FDialog->isVisible()) {
        hide();
        return;
    }
    setGeometry(ShadowRect(FDialog->frameGeometry()));
    show();
    // Directly below the dialog.
    FDialog->raise();
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FDialog) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                Follow();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Rings from the outside in, each a little darker.
    for (int i = 0; i < Size; ++i) {
        const int alpha = (i + 1) * (i + 1) * 40 / (Size * Size);
        p.setBrush(QColor(0, 0, 0, alpha));
        p.drawRoundedRect(QRectF(rect()).adjusted(i, i, -i, -i), Size - i, Size - i);
    }
}

}  // namespace viewlib
