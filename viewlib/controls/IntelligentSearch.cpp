/*
 * A search box that opens a popup with an edit and a filtered list. A click or focus calls
 * ShowPopup, and the popup's showEvent copies the box text into its edit and fills the list
 * through TSearchChoices::Filter. Typing filters again, while arrow keys copy the highlighted row
 * into the edit without filtering. SelectCurrent writes the choice back to the box, hides the
 * popup and calls OnCompleteSelect. Choices are identified throughout by their index in FItems.
 */
#include "viewlib/controls/IntelligentSearch.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "pinyin/PYIndexUnit.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
constexpr int PopupHeight = 164;

// Latin letters only: Chinese characters match as they are.
QString UpperLatin(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

}  // namespace

// Blank texts are skipped and get no index. The upper-case form and the pinyin candidates are
// worked out once here, so Filter need not repeat that for every item at each keystroke.
void TSearchChoices::Add(const QString& text, const QVariant& data) {
    if (text.trimmed().isEmpty()) return;
    const QByteArray utf8 = text.toUtf8();
    FItems.push_back({text, UpperLatin(text),
                      pinyin::GetPYCandidates(std::string_view(utf8.constData(), utf8.size())),
                      QString(), data});
}

// The given pinyin replaces the computed candidates: Filter looks for the typed text anywhere
// inside it, ignoring the case of Latin letters.
void TSearchChoices::AddWithPinyin(const QString& text, const QString& pinyin,
                                   const QVariant& data) {
    if (text.trimmed().isEmpty()) return;
    FItems.push_back({text, UpperLatin(text), {}, UpperLatin(pinyin), data});
}

// Returns indexes in the order of adding and stops at maxCount, so a count of 0 or less gives
// nothing. An empty or blank text matches everything and yields the first maxCount choices.
std::vector<int> TSearchChoices::Filter(const QString& typed, int maxCount) const {
    std::vector<int> out;
    const QString t = typed.trimmed();
    const QString upper = UpperLatin(t);
    const QByteArray utf8 = t.toUtf8();
    const std::string_view typedView(utf8.constData(), utf8.size());
    for (int i = 0; i < Count() && static_cast<int>(out.size()) < maxCount; ++i) {
        const Item& it = FItems[i];
        const bool match =
            t.isEmpty() || it.Upper.contains(upper) ||
            (!it.Pinyin.isEmpty() && it.Pinyin.contains(upper)) ||
            (!it.Candidates.empty() && pinyin::MatchPYInitials(typedView, it.Candidates));
        if (match) out.push_back(i);
    }
    return out;
}

// All coordinates are on the screen. In a work area with rows 0 to 1079, a box on rows 1000 to
// 1031 has 48 rows below and 1000 above, so a popup of 164 goes above, on rows 836 to 999. If
// neither side has room, the larger one is used and the popup is cut.
QRect PlaceSearchPopup(const QRect& control, int popupHeight, const QRect& workArea) {
    QRect r(QPoint(control.left(), control.bottom() + 1), QSize(control.width(), popupHeight));
    // The left edge is corrected last, so a popup wider than the work area keeps its left side
    // visible.
    if (r.right() > workArea.right()) r.moveRight(workArea.right());
    if (r.left() < workArea.left()) r.moveLeft(workArea.left());
    const int roomAbove = control.top() - workArea.top();
    const int roomBelow = workArea.bottom() - control.bottom();
    if (popupHeight > roomBelow && roomAbove > roomBelow) r.moveBottom(control.top() - 1);
    // Cut to the work area on the side taken, never onto the box.
    if (r.top() < workArea.top()) r.setTop(workArea.top());
    if (r.bottom() > workArea.bottom()) r.setBottom(workArea.bottom());
    return r;
}

TIntelligentSearch::TIntelligentSearch(QWidget* parent) : QWidget(parent) {
    resize(120, 32);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    // The box is the popup's Qt parent and so deletes it.
    FPopup = new TIntelligentSearchPop(this);
}

TIntelligentSearch::~TIntelligentSearch() = default;

void TIntelligentSearch::SetText(const QString& text) {
    FText = text;
    update();
}

void TIntelligentSearch::AddItem(const QString& text, const QVariant& data) {
    FChoices.Add(text, data);
}

void TIntelligentSearch::AddItemWithPinyin(const QString& text, const QString& pinyin,
                                           const QVariant& data) {
    FChoices.AddWithPinyin(text, pinyin, data);
}

void TIntelligentSearch::SetCustomedHintText(const QString& text) {
    if (text == FHintText) return;
    FHintText = text;
    FPopup->ReleaseBalloon();
    update();
}

// A disabled box keeps its ordinary border even in the error state. The popup paints its frame
// with this colour too.
QColor TIntelligentSearch::FrameColor() const {
    return isEnabled() && ErrorState() ? ControlFrameColors[cfcErrorLine] : BorderColor;
}

void TIntelligentSearch::ShowPopup() {
    if (!isEnabled()) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect work = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect control = RectOnScreen(this);
    // Set before show(), because showEvent lays out the edit and the list from the popup's size.
    FPopup->setGeometry(PlaceSearchPopup(control, PopupHeight, work));
    FPopup->show();
    FPopup->activateWindow();
    FPopup->Edit()->setFocus();
}

void TIntelligentSearch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = isEnabled() ? QColor(Qt::white) : DisabledControlFace();
    p.setPen(FrameColor());
    p.setBrush(face);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    // The bitmap ends 5 pixels from the right edge; width + 10 leaves another 5 between it and the
    // text.
    const int right = BitMap.isNull() ? 8 : BitMap.width() + 10;
    const QRect textRect = rect().adjusted(8, 0, -right, 0);
    if (FText.isEmpty() && !DefaultText.isEmpty()) {
        p.setPen(Silver);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, DefaultText);
    } else {
        // The full text colour appears only while the mouse is over an enabled box; otherwise the
        // text is grey.
        p.setPen(isEnabled() && FHover ? DefaultControlFontColor() : GreyControlText());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, FText);
    }
    if (!BitMap.isNull())
        p.drawPixmap(width() - BitMap.width() - 5, (height() - BitMap.height()) / 2, BitMap);
}

void TIntelligentSearch::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    ShowPopup();
}

void TIntelligentSearch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A popup closing hands the focus back; that must not open it again.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        ShowPopup();
}

void TIntelligentSearch::enterEvent(QEnterEvent* event) {
    FHover = true;
    update();
    QWidget::enterEvent(event);
}

void TIntelligentSearch::leaveEvent(QEvent* event) {
    FHover = false;
    update();
    QWidget::leaveEvent(event);
}

// As a Qt::Popup it is a window of its own, which Qt closes on a click outside. The event filters
// let it see the keys before the edit and the list do.
TIntelligentSearchPop::TIntelligentSearchPop(TIntelligentSearch* search)
    : QWidget(search, Qt::Popup | Qt::FramelessWindowHint), FSearch(search) {
    setObjectName(QStringLiteral("IntelligentSearchPop"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setFrame(false);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lstListView"));
    FList->setFrameShape(QFrame::NoFrame);
    FList->setUniformItemSizes(true);
    FEdit->installEventFilter(this);
    FList->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        // CopyHighlighted also changes the edit's text; filtering then would rebuild the list
        // under the row being browsed.
        if (!FNavigating) FilterItems();
    });
    connect(FList, &QListWidget::itemClicked, this, [this] { SelectCurrent(); });
    resize(177, PopupHeight);
}

void TIntelligentSearchPop::FilterItems() {
    FList->clear();
    const auto& choices = FSearch->Choices();
    for (int i : choices.Filter(FEdit->text(), FSearch->ShowMaxCount)) {
        auto* item = new QListWidgetItem(choices.Text(i), FList);
        // Rows and choices are numbered differently once filtered: row 0 may be choice 7. The
        // index is stored so that SelectCurrent finds the right data.
        item->setData(Qt::UserRole, i);
    }
    // With no current row, Enter pressed straight after typing selects nothing.
    FList->setCurrentRow(-1);
}

void TIntelligentSearchPop::SelectCurrent() {
    QListWidgetItem* item = FList->currentItem();
    // A row that is current but not highlighted does not count as chosen.
    if (!item || !item->isSelected()) return;
    const int i = item->data(Qt::UserRole).toInt();
    FSearch->SetText(item->text());
    // Copied before the callback runs, so the value stays valid if the handler changes the
    // choices. By then the box has its new text and the popup is hidden.
    const QVariant data = FSearch->Choices().Data(i);
    hide();
    if (FSearch->OnCompleteSelect) FSearch->OnCompleteSelect(FSearch, data);
}

void TIntelligentSearchPop::CopyHighlighted() {
    if (QListWidgetItem* item = FList->currentItem()) FEdit->setText(item->text());
}

bool TIntelligentSearchPop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Reset at each key press, so the first key after browsing that edits the text filters again.
    FNavigating = false;
    const int key = k->key();
    if (key == Qt::Key_Escape) {
        hide();
        return true;
    }
    // Consumed even when nothing is highlighted; the popup then stays open.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        SelectCurrent();
        return true;
    }
    if (watched == FEdit) {
        // This press only moves the focus; the rows are stepped through in the list branch below.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            FNavigating = true;
            FList->setFocus();
            return true;
        }
        return false;
    }
    if (watched == FList) {
        const int row = FList->currentRow();
        if (key == Qt::Key_Down) {
            FNavigating = true;
            // Stops at the last row without wrapping. The key is consumed either way, so the list
            // does not make a move of its own as well.
            if (FList->count() > 0 && row < FList->count() - 1) {
                FList->setCurrentRow(row + 1);
                CopyHighlighted();
            }
            return true;
        }
        if (key == Qt::Key_Up) {
            FNavigating = true;
            if (row > 0) {
                FList->setCurrentRow(row - 1);
                CopyHighlighted();
            }
            return true;
        }
        // Any other key goes back to the edit, which takes it.
        FEdit->setFocus();
        // The event passes through this filter again, now with the edit as its target, and returns
        // false there, so the edit handles it and typing goes on without a lost character.
        QCoreApplication::sendEvent(FEdit, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TIntelligentSearchPop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FEdit->setFont(FSearch->font());
    FList->setFont(FSearch->font());
    {
        // Without the blocker a changed text would filter once through textChanged and again
        // below. The explicit call is still needed, as an unchanged text sends no signal.
        const QSignalBlocker block(FEdit);
        FEdit->setText(FSearch->Text());
    }
    FilterItems();
    // The box's height or bitmap may have changed since the last show without the popup being
    // resized.
    Arrange();
    if (FSearch->ErrorState()) FBalloon.Show(this, FSearch->CustomedHintText(), 2, 0, true);
}

void TIntelligentSearchPop::hideEvent(QHideEvent* event) {
    FBalloon.Release();
    QWidget::hideEvent(event);
}

void TIntelligentSearchPop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

// The top band is as high as the search box and holds the edit; the list takes the rest. With a
// band of 32, a popup of 120x164 and no bitmap, the edit is 104x24 at (8, 4) and the list 118x130
// at (1, 32), which leaves the frame uncovered.
void TIntelligentSearchPop::Arrange() {
    const int band = FSearch->height();
    const int bmp = FSearch->BitMap.isNull() ? 0 : FSearch->BitMap.width();
    FEdit->setGeometry(8, 4, width() - 8 - bmp - 8, band - 8);
    FList->setGeometry(1, band, width() - 2, height() - band - 2);
}

void TIntelligentSearchPop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(FSearch->FrameColor());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Drawn on the last row of the band, directly above the list, so the list does not cover it.
    p.drawLine(0, FSearch->height() - 1, width() - 1, FSearch->height() - 1);
    const QPixmap& b = FSearch->BitMap;
    if (!b.isNull()) p.drawPixmap(width() - b.width() - 5, (FSearch->height() - b.height()) / 2, b);
}

}  // namespace viewlib
