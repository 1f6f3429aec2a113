#include "viewlib/grid/GridFrame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "viewlib/controls/CellEditors.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"

namespace viewlib {

void TVSTCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    QColor text(51, 51, 51);
    if (FFooter)
        FGrid.FooterFont(index.column(), opt.font, text);
    else
        FGrid.CellFont(index.row(), index.column(), selected, opt.font, text);
    // Style 3 marks the first selected row with a colour of its own.
    const bool firstSelected =
        selected && !FFooter && FGrid.Style() == 3 && index.row() == FGrid.FirstSelectedRow();
    const QColor back = FFooter         ? FGrid.Colors.FooterColor
                        : firstSelected ? QColor(208, 234, 213)
                        : selected      ? FGrid.Colors.SelectionColor
                                        : FGrid.CellBackground(index.row(), index.column());
    p->fillRect(opt.rect, back);
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::HighlightedText, text);
    opt.state &= ~QStyle::State_Selected;  // the selection colour is ours, painted above
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    QStyledItemDelegate::paint(p, opt, index);
    if (FGrid.Options().GridLines) {
        p->save();
        p->setPen(FFooter ? QColor(236, 233, 216) : FGrid.Colors.GridLineColor);
        p->drawLine(opt.rect.right(), opt.rect.top(), opt.rect.right(), opt.rect.bottom());
        p->drawLine(opt.rect.left(), opt.rect.bottom(), opt.rect.right(), opt.rect.bottom());
        p->restore();
    }
}

void TVSTCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = Qt::NoBrush;  // painted by paint() with the selection in mind
}

QSize TVSTCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(FFooter ? FGrid.FooterHeight() : FGrid.GetRowHeight());
    return s;
}

QWidget* TVSTCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (FFooter) return nullptr;
    if (FGrid.Events.OnCreateEditor) {
        if (QWidget* w = FGrid.Events.OnCreateEditor(FGrid.Model().RowAt(index.row()),
                                                     index.column(), parent)) {
            if (auto* link = qobject_cast<TPropertyEditLink*>(w); link && link->PrepareRefused()) {
                link->deleteLater();
                return nullptr;  // the link refuses this cell: no editing at all
            }
            if (auto* link = qobject_cast<TPropertyEditLink*>(w)) FGrid.Frame().SetEditing(link);
            return w;
        }
    }
    // The read-only box: shows the cell's text; Enter and Esc close it.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("gridReadOnlyBox"));
    box->setReadOnly(true);
    box->setFrame(false);
    box->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    box->setProperty("gridRow", index.row());
    (void)option;
    return box;
}

bool TVSTCellDelegate::eventFilter(QObject* object, QEvent* e) {
    auto* box = qobject_cast<QLineEdit*>(object);
    if (box && box->objectName() == QLatin1String("gridReadOnlyBox")) {
        const int row = box->property("gridRow").toInt();
        if (e->type() == QEvent::MouseButtonDblClick) {
            FGrid.CellDoubleClicked(FGrid.Model().index(row, 0));
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                key->modifiers() == Qt::NoModifier) {
                // Up and Down leave the box and move the tree to the row above or below.
                const int next = row + (key->key() == Qt::Key_Down ? 1 : -1);
                emit closeEditor(box, QAbstractItemDelegate::NoHint);
                if (next >= 0 && next < FGrid.Model().rowCount()) FGrid.SelectRows({next});
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, e);
}

void TVSTCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* box = qobject_cast<QLineEdit*>(editor); box && box->isReadOnly())
        return;  // nothing to write
    // The link's own path, as Enter takes it.
    if (auto* link = qobject_cast<TPropertyEditLink*>(editor)) {
        link->EndEditByView();
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

namespace {

// A header that draws the sort arrow centred at the bottom of the sort column's caption, below
// its text, whatever the caption's alignment.
class TVSTHeader : public QHeaderView {
public:
    explicit TVSTHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        QHeaderView::setSortIndicatorShown(false);  // the style's arrow would cover the text
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override {
        p->save();  // the section's painting leaves a clip behind
        QHeaderView::paintSection(p, rect, logical);
        p->restore();
        if (logical != sortIndicatorSection() || rect.width() < 12) return;
        const int x = rect.center().x(), y = rect.bottom() - 4;
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(120, 120, 120));
        const QPolygon arrow =
            up ? QPolygon({QPoint(x - 4, y), QPoint(x + 4, y), QPoint(x, y - 4)})
               : QPolygon({QPoint(x - 4, y - 4), QPoint(x + 4, y - 4), QPoint(x, y)});
        p->drawPolygon(arrow);
        p->restore();
    }
};

void SetupTree(QTreeView* t, const char* name) {
    t->setHeader(new TVSTHeader(t));
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setItemsExpandable(false);
    t->setAllColumnsShowFocus(false);  // the selection colour shows the row; no focus frame over it
    t->setFrameShape(QFrame::NoFrame);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
}

QTreeView* MakeTree(QWidget* parent, const char* name) {
    auto* t = new QTreeView(parent);
    SetupTree(t, name);
    return t;
}

// The main tree. Cells of the fixed columns are shown by the fixed tree laid over its left part:
// bringing such a cell into view scrolls only up or down (scrolling sideways to it would move the
// other columns away), and a scrolled cell is brought out from under the fixed tree.
class TVSTMainTree : public QTreeView {
public:
    TVSTMainTree(QWidget* parent, const int& fixedCount)
        : QTreeView(parent), FFixedCount(fixedCount) {
        SetupTree(this, "vstMain");
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        QScrollBar* bar = horizontalScrollBar();
        const int before = bar->value();
        QTreeView::scrollTo(index, hint);
        if (!index.isValid()) return;
        if (index.column() < FFixedCount) {
            bar->setValue(before);
            return;
        }
        int fixedWidth = 0;
        for (int i = 0; i < FFixedCount; ++i)
            if (!isColumnHidden(i)) fixedWidth += columnWidth(i);
        const int left = columnViewportPosition(index.column());
        if (left < fixedWidth) bar->setValue(bar->value() - (fixedWidth - left));
    }

private:
    const int& FFixedCount;
};

}  // namespace

TVSTFrame::TVSTFrame(TVSTGridViewer& grid, QWidget* parent) : QWidget(parent), FGrid(grid) {
    setObjectName(QStringLiteral("VSTFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FMain = new TVSTMainTree(this, FFixedCount);
    FMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    FMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FMain->setModel(&grid.Model());
    FMain->setItemDelegate(new TVSTCellDelegate(grid, false, FMain));
    FMain->header()->setSectionsClickable(true);
    FMain->header()->setFixedHeight(grid.HeaderHeight());

    // The fixed columns: a second view over the same model and selection, laid over the left
    // part of the main tree, so they stay when the rest scrolls sideways.
    FFixed = MakeTree(FMain, "vstFixed");
    FFixed->setModel(&grid.Model());
    FFixed->setSelectionModel(FMain->selectionModel());
    FFixed->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FFixed->setSelectionBehavior(QAbstractItemView::SelectRows);
    FFixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FFixed->setItemDelegate(new TVSTCellDelegate(grid, false, FFixed));
    FFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFixed->setFocusPolicy(Qt::NoFocus);
    // The main tree brings the current row into view; the fixed tree follows its scrolling.
    FFixed->setAutoScroll(false);
    FFixed->header()->setSectionsClickable(true);
    FFixed->header()->setFixedHeight(grid.HeaderHeight());
    FFixed->hide();
    connect(FMain->verticalScrollBar(), &QScrollBar::valueChanged, FFixed->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(FFixed->verticalScrollBar(), &QScrollBar::valueChanged, FMain->verticalScrollBar(),
            &QScrollBar::setValue);

    FSelectAll = new QCheckBox(FMain->header()->viewport());
    FSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    FSelectAll->setGeometry(6, 11, 14, 14);
    FSelectAll->hide();
    // The installation may bring the box's two pictures; without them it keeps its own look.
    const QString pictures = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/AppModules/UlvKHD/image/Tradition/");
    const std::pair<const char*, const char*> states[] = {{"unchecked", "MulSelect1.png"},
                                                          {"checked", "MulSelect2.png"}};
    for (const auto& [state, file] : states)
        if (QFileInfo::exists(pictures + QLatin1String(file)))
            FSelectAllPictures += QStringLiteral("QCheckBox::indicator:%1 { image: url(%2); }")
                                      .arg(QLatin1String(state), pictures + QLatin1String(file));
    connect(FSelectAll, &QCheckBox::clicked, this, [this](bool on) {
        std::vector<int> rows;
        if (on)
            for (int i = 0; i < FGrid.Model().rowCount(); ++i) rows.push_back(i);
        FGrid.SelectRows(rows);
    });

    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("pnl1"));
    line->setFixedHeight(5);
    line->setStyleSheet(
        QStringLiteral("background: white; border-bottom: 1px solid rgb(224,224,224);"));

    auto makeFooter = [&grid](QWidget* parent, const char* name) {
        QTreeView* t = MakeTree(parent, name);
        t->setModel(&grid.FooterModel());
        t->setItemDelegate(new TVSTCellDelegate(grid, true, t));
        t->setHeaderHidden(true);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setFocusPolicy(Qt::NoFocus);
        return t;
    };
    FFooter = makeFooter(this, "vstFooter");
    FFooter->setFixedHeight(grid.FooterHeight());
    // The footer's fixed columns stay in place under the main tree's.
    FFooterFixed = makeFooter(FFooter, "vstFooterFixed");
    FFooterFixed->hide();

    FHorzBar = new QScrollBar(Qt::Horizontal, this);
    FHorzBar->setObjectName(QStringLiteral("RangeBar2"));
    FHorzBar->hide();

    // The footer is as wide as the main tree's rows: a spacer beside it stands in for the main
    // tree's vertical bar, so that both scroll sideways over the same range.
    auto* footerRow = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footerRow);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    FFooter->setParent(footerRow);
    footerLayout->addWidget(FFooter, 1);
    FFooterSpacer = new QWidget(footerRow);
    FFooterSpacer->setObjectName(QStringLiteral("VBarBottomPanel"));
    FFooterSpacer->setFixedWidth(FMain->verticalScrollBar()->sizeHint().width());
    FFooterSpacer->hide();
    footerLayout->addWidget(FFooterSpacer);

    layout->addWidget(FMain, 1);
    layout->addWidget(line);
    layout->addWidget(footerRow);
    FFooterRow = footerRow;
    FFooterLine = line;
    layout->addWidget(FHorzBar);

    // One horizontal bar moves the main tree and the footer together.
    connect(FMain->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int) { UpdateScrollBars(); });
    connect(FMain->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { FFooterSpacer->setVisible(max > 0); });
    connect(FHorzBar, &QScrollBar::valueChanged, this, [this](int v) {
        FMain->horizontalScrollBar()->setValue(v);
        FFooter->horizontalScrollBar()->setValue(v);
    });
    connect(FMain->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        FHorzBar->setValue(v);
        FFooter->horizontalScrollBar()->setValue(v);
    });
    // Column widths: the footer and the fixed view follow the main header.
    connect(FMain->header(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
        FFooter->setColumnWidth(i, w);
        if (i < FFixedCount) {
            FFixed->setColumnWidth(i, w);
            FFooterFixed->setColumnWidth(i, w);
        }
        PlaceFixed();
        UpdateScrollBars();
    });
    connect(FMain->header(), &QHeaderView::sectionClicked, this,
            [this](int i) { FGrid.HeaderClicked(i); });
    connect(FFixed->header(), &QHeaderView::sectionClicked, this,
            [this](int i) { FGrid.HeaderClicked(i); });
    connect(FMain, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { FGrid.CellClicked(i); });
    connect(FFixed, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { FGrid.CellClicked(i); });
    connect(FMain, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { FGrid.CellDoubleClicked(i); });
    connect(FFixed, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { FGrid.CellDoubleClicked(i); });
    connect(FMain->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FGrid.SelectionChanged(); });
    // A reset model forgets its columns' widths and hidden flags in every tree that shows it.
    connect(&grid.Model(), &QAbstractItemModel::modelReset, this, [this] { SyncFixedColumns(); });
    connect(&grid.FooterModel(), &QAbstractItemModel::modelReset, this,
            [this] { SyncFixedColumns(); });
    // The fixed trees are sized from the trees they lie over, whenever those change size.
    FMain->installEventFilter(this);
    FFooter->installEventFilter(this);
    // The mouse cursor takes the shape of the column under it.
    FMain->setMouseTracking(true);
    FMain->viewport()->installEventFilter(this);
    FFixed->setMouseTracking(true);
    FFixed->viewport()->installEventFilter(this);
}

void TVSTFrame::SetEditing(TPropertyEditLink* link) { FEditing = link; }

TPropertyEditLink* TVSTFrame::Editing() const {
    return FEditing && !FEditing->Closed() && FEditing->isVisible() ? FEditing.data() : nullptr;
}

bool TVSTFrame::EndEditing() {
    TPropertyEditLink* link = Editing();
    return !link || link->EndEdit();
}

bool TVSTFrame::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == FMain || watched == FFooter) && e->type() == QEvent::Resize) PlaceFixed();
    // A click on another cell, frozen or scrolling, ends the open edit first; a refused value
    // keeps the editor open and the click goes nowhere.
    if ((watched == FMain->viewport() || watched == FFixed->viewport()) &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        !EndEditing())
        return true;
    for (QTreeView* tree : {FMain, FFixed})
        if (watched == tree->viewport() && e->type() == QEvent::MouseMove) {
            const int column =
                tree->columnAt(static_cast<QMouseEvent*>(e)->position().toPoint().x());
            const TVSTColumn* c = FGrid.Columns.GetColumn(column);
            tree->viewport()->setCursor(c ? c->Cursor : Qt::ArrowCursor);
        }
    return QWidget::eventFilter(watched, e);
}

void TVSTFrame::ShowSelectAll(bool visible, const QColor& color) {
    FSelectAll->setVisible(visible);
    FSelectAll->setStyleSheet(QStringLiteral("QCheckBox { background: %1; }").arg(color.name()) +
                              FSelectAllPictures);
}

void TVSTFrame::SetSelectAllTicked(bool on) {
    const QSignalBlocker block(FSelectAll);
    FSelectAll->setChecked(on);
}

void TVSTFrame::ClearGrid() {
    FGrid.Model().Reload(false);
    SetSelectAllTicked(false);
}

void TVSTFrame::UpdateScrollBars() {
    if (FSyncing) return;
    FSyncing = true;
    QScrollBar* src = FMain->horizontalScrollBar();
    FHorzBar->setRange(src->minimum(), src->maximum());
    FHorzBar->setPageStep(src->pageStep());
    FHorzBar->setSingleStep(
        std::max(1, FMain->viewport()->width() / std::max(1, FGrid.Columns.Count())));
    FHorzBar->setVisible(src->maximum() > 0);
    FSyncing = false;
}

void TVSTFrame::ApplyFixedColumns(int count) {
    FFixedCount = count;
    SyncFixedColumns();
    FFixed->setVisible(count > 0);
    FFooterFixed->setVisible(count > 0);
    // The select-all box sits on the header that holds the first column: over the fixed tree
    // when there is one, so that the fixed tree does not hide it.
    QWidget* boxParent = count > 0 ? FFixed->header()->viewport() : FMain->header()->viewport();
    if (FSelectAll->parentWidget() != boxParent) {
        const bool shown = !FSelectAll->isHidden();
        FSelectAll->setParent(boxParent);
        FSelectAll->setVisible(shown);
    }
    PlaceFixed();
}

void TVSTFrame::SyncFixedColumns() {
    for (int i = 0; i < FGrid.Columns.Count(); ++i) {
        const bool shown = i < FFixedCount && !FMain->isColumnHidden(i);
        FFixed->setColumnHidden(i, !shown);
        FFooterFixed->setColumnHidden(i, !shown);
        if (i < FFixedCount) {
            FFixed->setColumnWidth(i, FMain->columnWidth(i));
            FFooterFixed->setColumnWidth(i, FMain->columnWidth(i));
        }
    }
    PlaceFixed();
}

void TVSTFrame::PlaceFixed() {
    if (FFixedCount <= 0) return;
    int w = 0;
    for (int i = 0; i < FFixedCount; ++i)
        if (!FMain->isColumnHidden(i)) w += FMain->columnWidth(i);
    // From the trees' own sizes: their viewports take their sizes only after they are laid out.
    const int m = FMain->frameWidth();
    FFixed->setHeaderHidden(FMain->isHeaderHidden());
    FFixed->setGeometry(m, m, w, std::max(0, FMain->height() - 2 * m));
    FFixed->verticalScrollBar()->setValue(FMain->verticalScrollBar()->value());
    const int f = FFooter->frameWidth();
    FFooterFixed->setGeometry(f, f, w, std::max(0, FFooter->height() - 2 * f));
    FFixed->raise();
    FFooterFixed->raise();
}

bool TVSTFrame::event(QEvent* e) {
    if (e->type() == GridEditCellEvent) {
        auto* edit = static_cast<TGridEditCellEvent*>(e);
        const QModelIndex i = FGrid.Model().index(edit->Row, edit->Column);
        if (i.isValid()) {
            // A fixed column's cell is edited in the fixed tree that shows it.
            QTreeView* view = edit->Column < FFixedCount ? FFixed : FMain;
            FMain->setCurrentIndex(i);
            view->edit(i);
        }
        return true;
    }
    return QWidget::event(e);
}

void TVSTFrame::ShowFooter(bool on, int height) {
    FFooter->setFixedHeight(on ? height : 0);
    FFooterRow->setVisible(on);
    FFooterLine->setVisible(on);
}

void TVSTFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlaceFixed();
    UpdateScrollBars();
}

}  // namespace viewlib
