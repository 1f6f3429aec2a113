/*
 * Lets the user pick a path of up to four names from lists opened side by side, asking the
 * handlers for each list as it is reached. A click on the box goes through HandleClick and
 * DropDown, which open the model, rebuild the popup from it and show it. A click in a list goes
 * through ClickItem to the model's Click, which opens the next level or stores the path and closes
 * the popup. FNames holds the stored path, while FChosen holds the rows marked in the open lists,
 * so browsing alone does not change the path.
 */
#include "viewlib/controls/VertList.h"

#include <algorithm>

#include <QCollator>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include "codedict/api/f_CodeDictIntf.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

const QColor ActiveBorder(65, 133, 242);
const QColor IdleBorder(228, 228, 228);
const QColor ChosenText(129, 153, 189);
const QColor HoverFill(244, 246, 249);
constexpr int BoxWidth = 150;
constexpr int Rows = 6;

}  // namespace

// Empty names after the first are skipped along with their slash: A, empty, C gives "A/C".
QString TVertListModel::ShownText() const {
    QString t = FNames[0];
    for (int i = 1; i < Levels; ++i)
        if (!FNames[i].isEmpty()) t += QLatin1Char('/') + FNames[i];
    return t;
}

// A path is complete when it has a first name and no name follows an empty one; it need not reach
// the last level. With n = 4, A, B, empty, empty passes and A, empty, C, empty fails. Names beyond
// level n are not looked at.
bool TVertListModel::IsSelectionComplete(bool dropped) const {
    if (!dropped || !Handlers.BlankClick) return false;
    // The handlers say how many levels count; a gap among them counts none.
    int n = 1;
    if (!Handlers.ListClick1) {
        if (Handlers.ListClick2 || Handlers.ListClick3) return false;
    } else if (!Handlers.ListClick2) {
        if (Handlers.ListClick3) return false;
        n = 2;
    } else {
        n = Handlers.ListClick3 ? 4 : 3;
    }
    if (FNames[0].isEmpty()) return false;
    bool gap = false;
    for (int i = 0; i < n; ++i) {
        if (FNames[i].isEmpty())
            gap = true;
        else if (gap)
            return false;
    }
    return true;
}

int TVertListModel::VisibleLevels() const {
    return static_cast<int>(std::count(FVisible.begin(), FVisible.end(), true));
}

// Shows the lists down to `level` and resets the marks from that level on; the marks above it
// stay, because Click builds its path from them. LoadLevel(2, ...) leaves levels 1 and 2 visible,
// hides 3 and 4, and sets the marks of 2 to 4 to -1.
void TVertListModel::LoadLevel(int level, QStringList items) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorting comes before storing because FChosen and the index given to Click are rows of the
    // sorted list, not positions in the handler's answer.
    std::stable_sort(items.begin(), items.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    FItems[level - 1] = items;
    for (int k = 1; k <= Levels; ++k) {
        FVisible[k - 1] = k <= level;
        if (k >= level) FChosen[k - 1] = -1;
    }
}

// A missing handler gives the same answer as an empty list, so Click then takes the item as the
// final choice. Only the first `level` entries of `path` are passed on.
QStringList TVertListModel::Next(int level, const std::array<QString, 4>& path) const {
    switch (level) {
        case 1:
            return Handlers.ListClick1 ? Handlers.ListClick1(path[0]) : QStringList();
        case 2:
            return Handlers.ListClick2 ? Handlers.ListClick2(path[0], path[1]) : QStringList();
        case 3:
            return Handlers.ListClick3 ? Handlers.ListClick3(path[0], path[1], path[2])
                                       : QStringList();
        default:
            return {};
    }
}

// Reopens the lists along FNames, one level per call: load, mark the stored name, then go down
// while a next name is stored and the handler has items for it. With A, B, empty, empty it opens
// levels 1 and 2 and stops.
void TVertListModel::RestoreLevel(int level, QStringList items) {
    LoadLevel(level, std::move(items));
    const QString& name = FNames[level - 1];
    const QStringList& list = FItems[level - 1];
    for (int i = 0; i < list.size() && !name.isEmpty(); ++i)
        if (list[i].compare(name, Qt::CaseInsensitive) == 0) {
            // The first match ignoring case is marked; a name that is not in the list leaves the
            // mark at -1.
            FChosen[level - 1] = i;
            break;
        }
    // FNames is zero-based, so FNames[level] is the name of the level below. The test for the last
    // level must come first, as index 4 would be out of range.
    if (level == Levels || FNames[level].isEmpty()) return;
    const QStringList next = Next(level, FNames);
    if (!next.isEmpty()) RestoreLevel(level + 1, next);
}

// Without a handler or items it returns before touching the model, so the earlier lists and marks
// stay as they were.
bool TVertListModel::Open(bool complete) {
    if (!Handlers.BlankClick) return false;
    QStringList items = Handlers.BlankClick();
    if (items.isEmpty()) return false;
    if (complete)
        RestoreLevel(1, items);
    else
        LoadLevel(1, items);
    return true;
}

// Replaces the whole stored path: the names above come from `path`, the names below are emptied.
// Choosing X at level 2 under A gives A, X, empty, empty.
void TVertListModel::Choose(int level, const QString& text, const std::array<QString, 4>& path) {
    for (int k = 0; k < Levels; ++k)
        FNames[k] = k < level - 1 ? path[k] : k == level - 1 ? text : QString();
}

bool TVertListModel::Click(int level, int index) {
    if (level < 1 || level > Levels || index < 0 || index >= FItems[level - 1].size()) return false;
    // The names above the click come from the marked rows, not from FNames, which may still hold
    // an earlier choice.
    std::array<QString, 4> path;
    for (int k = 0; k < level - 1; ++k) {
        const int c = FChosen[k];
        path[k] = c >= 0 && c < FItems[k].size() ? FItems[k][c] : QString();
    }
    const QString text = FItems[level - 1][index];
    path[level - 1] = text;
    if (level == Levels) {
        // The handler runs before Choose, so SelText still gives the previous path during the
        // call; the new one is in the arguments.
        if (Handlers.ListClick4) Handlers.ListClick4(path[0], path[1], path[2], text);
        Choose(level, text, path);
        return true;
    }
    const QStringList next = Next(level, path);
    if (next.isEmpty()) {
        Choose(level, text, path);
        return true;
    }
    // A second click on the item whose sublist is already open keeps that sublist and the marks in
    // it; loading it again would reset them.
    if (FChosen[level - 1] == index) return false;
    FChosen[level - 1] = index;
    LoadLevel(level + 1, next);
    return false;
}

TVertListControl::TVertListControl(QWidget* parent) : QWidget(parent) {
    resize(120, 32);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    // The popup is a Qt child of the box, which deletes it.
    FForm = new TFrmVertListControl(this);
}

TVertListControl::~TVertListControl() = default;

void TVertListControl::SetSelText(int level, const QString& name) {
    FModel.SetSelText(level, name);
    update();
}

void TVertListControl::SetCustomedHintText(const QString& text) {
    if (text == FHintText) return;
    FHintText = text;
    FBalloon.HintChanged();
    if (text.isEmpty()) FBalloon.Release();
    update();
}

// The order sets the priority: a disabled box stays idle grey even with an error flagged, and the
// error colour wins over focus and hover.
QColor TVertListControl::FrameColor() const {
    if (!isEnabled()) return IdleBorder;
    if (ErrorState()) return ControlFrameColors[cfcErrorLine];
    return hasFocus() || FDropped || FHover ? ActiveBorder : IdleBorder;
}

void TVertListControl::HandleClick(const QPoint& pos) {
    setFocus();
    // Must be set before ClearButtonShown is asked, here and in DropDown, since a path counts as
    // complete only while dropped. Otherwise the stored path would not be restored on opening.
    FDropped = true;
    const bool clear = ClearButtonShown();
    update();
    // The clear button reacts only while the popup is open; the click that opens it cannot clear
    // the path, wherever it lands.
    if (clear && FForm->isVisible() && ClearButtonRect().contains(pos)) {
        ClearSelection();
        return;
    }
    DropDown();
}

// Works as a toggle: a visible popup is hidden, otherwise the model is opened and the popup
// rebuilt from it before it is shown. With no level-1 items nothing is shown.
void TVertListControl::DropDown() {
    if (FForm->isVisible()) {
        FForm->hide();
        FDropped = false;
        update();
        return;
    }
    FBalloon.Release();
    if (!FModel.Open(ClearButtonShown())) return;
    FForm->Rebuild();
    FForm->move(PointOnScreen(this, QPoint(0, height() + 2)));
    FForm->show();
}

void TVertListControl::CloseUp() {
    FDropped = false;
    update();
}

// Hiding a visible popup already resets FDropped through CloseUp; the reset here also covers a
// popup that was not open.
void TVertListControl::ClearSelection() {
    FModel.ClearSelection();
    FForm->hide();
    FDropped = false;
    update();
}

void TVertListControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    p.setBrush(enabled ? QColor(Qt::white) : QColor(240, 242, 245));
    p.setPen(FrameColor());
    // The half-pixel offset puts the one-pixel outline on pixel centres, so antialiasing does not
    // smear it over two rows.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 2.5, 2.5);
    const QString shown = FModel.ShownText();
    const bool placeholder = shown.isEmpty() && !DefaultText.isEmpty();
    p.setPen(!enabled || placeholder
                 ? GreyControlText()
                 : (hasFocus() || FDropped ? QColor(Qt::black) : GreyControlText()));
    p.setFont(font());
    p.drawText(QRect(10, 0, width() - 40, height()), Qt::AlignLeft | Qt::AlignVCenter,
               placeholder ? DefaultText : shown);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (enabled && ClearButtonShown()) {
        const QRect r = ClearButtonRect();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xBB, 0xBB, 0xBB));
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, 1.5));
        // QRect's right and bottom are left + width - 1 and top + height - 1, hence 3 at the far
        // side against 4 at the near one. In the 12-pixel circle both strokes run between offsets
        // 4 and 8.
        p.drawLine(r.topLeft() + QPoint(4, 4), r.bottomRight() - QPoint(3, 3));
        p.drawLine(QPoint(r.right() - 3, r.top() + 4), QPoint(r.left() + 4, r.bottom() - 3));
    } else {
        // The lower edge of a five-pixel band centred in the box: for a height of 32, 13 + 5 = 18.
        const int y0 = (height() - 5) / 2 + 5;
        DrawDropDownArrow(p, QPoint(width() - 15, y0), false,
                          enabled ? FrameColor() : QColor(213, 213, 213));
    }
}

void TVertListControl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) HandleClick(event->position().toPoint());
}

void TVertListControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    if (ErrorState()) FBalloon.Show(this, FHintText, 0, 0, true);
}

void TVertListControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // While the popup is open the box still counts as in use, so losing the focus to it changes
    // nothing here.
    if (FForm->isVisible()) return;
    FBalloon.Release();
    update();
}

void TVertListControl::enterEvent(QEnterEvent* event) {
    FHover = true;
    update();
    QWidget::enterEvent(event);
}

void TVertListControl::leaveEvent(QEvent* event) {
    FHover = false;
    update();
    QWidget::leaveEvent(event);
}

TFrmVertListControl::TFrmVertListControl(TVertListControl* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), FOwner(owner) {
    setObjectName(QStringLiteral("FrmVertListControl"));
    for (int k = 1; k <= TVertListModel::Levels; ++k) {
        auto* box = new QListWidget(this);
        box->setObjectName(QStringLiteral("pnlBox%1").arg(k));
        box->setFrameShape(QFrame::NoFrame);
        box->setMouseTracking(true);
        box->setStyleSheet(QStringLiteral("QListWidget::item:hover{background:%1;}"
                                          "QListWidget::item{padding-left:12px;}")
                               .arg(HoverFill.name()));
        // The level is captured by value and the row is looked up at click time. ClickItem gets
        // the row rather than the item because Rebuild deletes the items.
        connect(box, &QListWidget::itemClicked, this,
                [this, k, box](QListWidgetItem* item) { ClickItem(k, box->row(item)); });
        FBoxes[k - 1] = box;
    }
}

// Refills the lists from the model alone, so it has to run after each model change that should be
// seen. Hidden levels are emptied and take no width.
void TFrmVertListControl::Rebuild() {
    const auto& m = FOwner->Model();
    const int h = FOwner->ItemHeight;
    int x = 2;
    for (int k = 1; k <= TVertListModel::Levels; ++k) {
        QListWidget* box = FBoxes[k - 1];
        box->clear();
        box->setVisible(m.LevelVisible(k));
        if (!m.LevelVisible(k)) continue;
        for (const QString& item : m.Items(k)) {
            // Constructing the item with `box` as parent appends it to that list, which then owns
            // it; clear() above deletes the previous ones.
            auto* it = new QListWidgetItem(item, box);
            it->setSizeHint(QSize(BoxWidth, h));
        }
        if (m.Chosen(k) >= 0) {
            QListWidgetItem* chosen = box->item(m.Chosen(k));
            chosen->setForeground(ChosenText);
            // A chosen item far down is the sixth visible row.
            box->scrollToItem(chosen, QAbstractItemView::PositionAtBottom);
        }
        box->setGeometry(x, 2, BoxWidth, h * Rows);
        x += BoxWidth;
    }
    // Two pixels of frame on each side: two levels with rows of 26 give 2 + 300 + 2 = 304 by 156 +
    // 4 = 160.
    resize(x + 2, h * Rows + 4);
    update();
}

// A final choice closes the popup and returns the focus to the box; otherwise the lists are
// rebuilt, which is also how a newly opened level appears.
void TFrmVertListControl::ClickItem(int level, int index) {
    if (FOwner->Model().Click(level, index)) {
        hide();
        FOwner->setFocus();
        FOwner->update();
        return;
    }
    Rebuild();
}

void TFrmVertListControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(235, 235, 235));
    // drawRect's outline reaches one pixel past the rectangle's width and height, so the rectangle
    // is shrunk by one to stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(212, 211, 216));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    p.setPen(QColor(246, 246, 246));
    // The array is zero-based, so starting at 1 skips the first list, which has no neighbour on
    // its left.
    for (int k = 1; k < TVertListModel::Levels; ++k)
        if (FBoxes[k]->isVisible()) {
            const int x = FBoxes[k]->geometry().left() - 1;
            p.drawLine(x, 2, x, height() - 3);
        }
}

// Hiding by code and the popup's own closing on a click outside both arrive here, so the box
// learns of either.
void TFrmVertListControl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FOwner->CloseUp();
}

namespace {

// Turns one name per line into a list: "A\r\nB\r\n" gives A and B. Empty text gives an empty list,
// which the model reads as no level below.
QStringList Lines(const std::string& text) {
    QString t = QString::fromUtf8(text);
    t.remove(QLatin1Char('\r'));
    QStringList out = t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

// Sets the first three ListClick handlers, so all four levels count for completeness. ListClick4
// is left as it is; the model stores a level-4 choice without it.
void BindAddressTree(TVertListControl& control, codedict::IJZDZCodeDict* tree) {
    auto& h = control.Model().Handlers;
    // The dictionary lives as long as the service factory, longer than any view.
    h.BlankClick = [tree] { return Lines(tree->GetProvincesNameList()); };
    h.ListClick1 = [tree](const QString& p) { return Lines(tree->GetCitiesNameList(U8(p))); };
    h.ListClick2 = [tree](const QString& p, const QString& c) {
        return Lines(tree->GetDistrictsNameList(U8(p), U8(c)));
    };
    h.ListClick3 = [tree](const QString& p, const QString& c, const QString& d) {
        return Lines(tree->GetStreetsNameList(U8(p), U8(c), U8(d)));
    };
}

}  // namespace viewlib
