/*
 * Draws a combo box by hand and adds to Qt's popup a width taken from the items, a hint window for
 * texts that do not fit and a balloon for input errors. showPopup and hidePopup bracket the open
 * state in FDropped, which steers the frame, the arrow and the hint window. Hint type and text
 * together make the error state, without which no balloon opens. Related texts belong to items by
 * index alone, so a caller that changes one list must bring the other into step.
 */
#include "viewlib/controls/UlvComboBox.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

// Rows of the list: fixed height, the text 8 pixels in and centred vertically.
class TComboItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                TUlvComboBox::DefaultItemHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::white));
        p->setPen(selected ? option.palette.highlightedText().color() : DefaultControlFontColor());
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(TUlvComboBox::TextIndent, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }
};

}  // namespace

TUlvComboBox::TUlvComboBox(QWidget* parent) : QComboBox(parent) {
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    setItemDelegate(new TComboItemDelegate(this));
    resize(145, 32);
    connect(this, &QComboBox::currentTextChanged, this, [this] { ApplyListWidth(); });
    HintBackGroundColor = QToolTip::palette().color(QPalette::ToolTipBase);
    FItemHint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FItemHint->setObjectName(QStringLiteral("ComboItemHint"));
    FItemHint->hide();
    connect(this, &QComboBox::highlighted, this, [this](int index) { ShowItemHint(index); });
}

// Hides first, so an early return leaves no hint of the previously highlighted item behind. With a
// box 145 wide and a scroll bar of 17 the room is 128: a text of 128 gets no hint, one of 129
// does.
void TUlvComboBox::ShowItemHint(int index) {
    FItemHint->hide();
    if (!ActiveHintWhenHidden || !FDropped || index < 0 || index >= count()) return;
    // The room for text in the list: the box's width less the list's scroll bar.
    const int room = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (fontMetrics().horizontalAdvance(itemText(index)) <= room) return;
    const QString text = ItemHintText(index);
    FItemHint->setFont(font());
    FItemHint->setText(text);
    FItemHint->setStyleSheet(QStringLiteral("QLabel { color: #FF00FF; background: %1; }")
                                 .arg(HintBackGroundColor.name()));
    FItemHint->resize(fontMetrics().horizontalAdvance(text) + 20, fontMetrics().height() + 2);
    FItemHint->move(QCursor::pos());
    FItemHint->show();
}

TUlvComboBox::~TUlvComboBox() { ReleaseBalloon(); }

// "a\r\nb\r\n" gives the two items a and b: the empty piece after the last line break is dropped,
// blank lines in between stay. FRelateItems is not touched.
void TUlvComboBox::SetItemsText(const QString& lines) {
    clear();
    QString t = lines;
    t.remove(QLatin1Char('\r'));
    QStringList items = t.split(QLatin1Char('\n'));
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    addItems(items);
    // Qt chooses the first item added to an empty box; this takes the choice back.
    setCurrentIndex(-1);
    ApplyListWidth();
}

QString TUlvComboBox::SelectedRelateItem() const {
    const int i = currentIndex();
    return i >= 0 && i < FRelateItems.size() ? FRelateItems[i] : QString();
}

// Of equal codes the first wins. The check against count() covers a related list longer than the
// items; on false the current choice stays.
bool TUlvComboBox::SelectByRelateItem(const QString& code) {
    const int i = static_cast<int>(FRelateItems.indexOf(code));
    if (i < 0 || i >= count()) return false;
    setCurrentIndex(i);
    return true;
}

QString TUlvComboBox::ItemHintText(int index) const {
    const QString item = itemText(index);
    if (!ShowRelateItems || index < 0 || index >= FRelateItems.size()) return item;
    // With header words N and C, item x and related text 7 this gives "N[x]    C[7]".
    return ItemsHeaderWord + QLatin1Char('[') + item + QLatin1Char(']') + QStringLiteral("    ") +
           RelateItemsHeaderWord + QLatin1Char('[') + FRelateItems[index] + QLatin1Char(']');
}

void TUlvComboBox::SetAutoCalDropArrayWidth(bool on) {
    FAutoWidth = on;
    ApplyListWidth();
}

int TUlvComboBox::DropListWidth() const {
    QString longest;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).size() > longest.size()) longest = itemText(i);
    return fontMetrics().horizontalAdvance(longest) +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 5;
}

// Skipped with ActiveHintWhenHidden, since ShowItemHint measures against the box's width and a
// widened list would make that wrong.
void TUlvComboBox::ApplyListWidth() {
    if (FAutoWidth && !ActiveHintWhenHidden) view()->setMinimumWidth(DropListWidth());
}

void TUlvComboBox::SetCustomedHintType(THintType type) {
    if (type == FHintType) return;
    FHintType = type;
    FBalloon.HintChanged();
    update();
}

void TUlvComboBox::SetCustomedHintText(const QString& text) {
    if (text == FHintText) return;
    FHintText = text;
    FBalloon.HintChanged();
    // An empty text ends the error state, so an open balloon has to go. A new text opens none
    // here: that waits for the focus or the mouse.
    if (text.isEmpty()) ReleaseBalloon();
    update();
}

std::pair<QColor, QColor> TUlvComboBox::FrameColors() const {
    const auto& c = ControlFrameColors;
    // An error outranks the open state, but a disabled box does not show it.
    if (isEnabled() && ErrorState()) return {c[cfcErrorLine], c[cfcErrorHalo]};
    if (FDropped) return {c[cfcFocusLine], c[cfcFocusHalo]};
    return {c[cfcNormalLine], c[cfcNormalHalo]};
}

// FDropped is set before the base call, so that an item highlighted while the list opens already
// passes the test in ShowItemHint.
void TUlvComboBox::showPopup() {
    ReleaseBalloon();
    ApplyListWidth();
    FDropped = true;
    update();
    // The list goes where Qt maps the box.
    SyncWindowPlace(this);
    QComboBox::showPopup();
}

void TUlvComboBox::hidePopup() {
    FItemHint->hide();
    QComboBox::hidePopup();
    FDropped = false;
    update();
}

void TUlvComboBox::paintEvent(QPaintEvent* event) {
    // An editable box lets Qt paint first, then has its arrow area and border drawn over; a
    // choice-only box is painted wholly here.
    if (isEditable()) QComboBox::paintEvent(event);
    QPainter p(this);
    const QRect r = rect();
    const QColor face = isEnabled() ? QColor(Qt::white) : DisabledControlFace();
    if (!isEditable()) {
        p.fillRect(r, face);
        p.setPen(isEnabled() ? (FHot ? QColor(0x33, 0x33, 0x33) : QColor(0x99, 0x99, 0x99))
                             : QColor(0x99, 0x99, 0x99));
        p.setFont(font());
        const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        p.drawText(r.adjusted(TextIndent, 0, -thumb - 4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   currentText());
    }
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a box 145 wide and thumb 17 this covers x 126 to 144, while the text area above ends at
    // 123.
    p.fillRect(QRect(r.right() - thumb - 1, r.top(), thumb + 2, r.height()), face);
    const auto [line, halo] = FrameColors();
    const int x = r.right() + 1 - thumb / 2 - 4;
    // For a height of 32 this is 16, which puts the arrow's point at 18 when closed and 14 when
    // open.
    const int midY = (r.top() + r.bottom() + 1) / 2;
    // Closed: the chevron points down with its tip at the bottom; open: up.
    if (FDropped)
        DrawDropDownArrow(p, QPoint(x, midY - 2), true, line);
    else
        DrawDropDownArrow(p, QPoint(x, midY + 2), false, line);
    // Last, since the fills above reach the edges and would cover the frame.
    DrawComboBoxBorder(p, r, line, halo);
}

void TUlvComboBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && TabOnEnter) {
        focusNextChild();
        // Accepting the key keeps it from a parent dialog, which could press its default button.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TUlvComboBox::focusInEvent(QFocusEvent* event) {
    FHot = true;
    QComboBox::focusInEvent(event);
    ApplyListWidth();
    // A choice-only box shows its balloon on the focus, an editable one when the mouse enters.
    if (!isEditable()) ShowBalloon();
    update();
}

void TUlvComboBox::focusOutEvent(QFocusEvent* event) {
    FHot = false;
    FItemHint->hide();
    QComboBox::focusOutEvent(event);
    ReleaseBalloon();
    update();
}

void TUlvComboBox::enterEvent(QEnterEvent* event) {
    FHot = true;
    QComboBox::enterEvent(event);
    if (isEditable()) ShowBalloon();
    update();
}

void TUlvComboBox::leaveEvent(QEvent* event) {
    if (!hasFocus()) FHot = false;
    QComboBox::leaveEvent(event);
    if (isEditable()) ReleaseBalloon();
    update();
}

void TUlvComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void TUlvComboBox::ShowBalloon() {
    // The callers need not test for an error themselves.
    if (!ErrorState()) return;
    FBalloon.Show(this, FHintText, 0, 2, true);
}

void TUlvComboBox::ReleaseBalloon() { FBalloon.Release(); }

}  // namespace viewlib
