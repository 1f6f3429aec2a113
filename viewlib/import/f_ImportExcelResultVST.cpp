/*
 * Shows one page of an imported list in a grid and marks the cells the import found wrong.
 * CreateBaseVSTMgr picks the manager by the kind of list and gives it the items and column
 * descriptions; InitGrid then builds the columns, and RefreshGrid loads the current page. From
 * there the grid pulls: its text callback and the delegate ask the manager for each cell, which
 * looks it up in two JSON texts carried by the row, one with the errors and one with the cell
 * values read from the file. Mouse moves reach the manager through an event filter and open or
 * close one shared error balloon.
 */
#include "viewlib/import/f_ImportExcelResultVST.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/JsonDepth.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "viewlib/controls/WindowPlace.h"

namespace withholdview::import {

namespace {

using Json = nlohmann::json;

QString GridText(const std::string& s) { return QString::fromStdString(s); }

// The widest an error balloon grows before its message wraps.
constexpr int BalloonMaxWidth = 600;

// A member as text, empty when it is absent or neither a string nor an integer. Integers are
// turned into text so that 3 and "3" compare equal in the lookups below.
std::string Member(const Json& entry, const char* name) {
    auto it = entry.find(name);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

// The picture of an error cell: the client's "imgError.bmp", else a drawn red mark.
QImage LoadErrorPicture() {
    // A failure while finding the file is logged and ends in the drawn mark, so a missing picture
    // never stops the manager from being created.
    try {
        const std::string file =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetImagesPath() + "imgError.bmp";
        QImage image;
        if (std::filesystem::exists(file) && image.load(GridText(file))) return image;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TBaseVSTMgr.Create]") + e.what());
    }
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(232, 64, 64));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(7, 3.5), QPointF(7, 8));
    p.drawPoint(QPointF(7, 10.5));
    return image;
}

// Pink background and the error picture for the cells with an error; every cell in 9-point
// "微软雅黑".
class TResultDelegate : public QStyledItemDelegate {
public:
    TResultDelegate(TBaseVSTMgr& mgr, viewlib::TVSTGridViewer& viewer, QObject* parent)
        : QStyledItemDelegate(parent), FMgr(mgr), FViewer(viewer) {}
    // Paints in layers: background, text, picture, grid lines. An error outranks the selection, so
    // a selected error cell stays pink.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        auto* row = FViewer.Model().RowAt(index.row());
        const bool error = FMgr.CellError(row, index.column()).has_value();
        const QColor back = error      ? ErrorCellColor
                            : selected ? FViewer.Colors.SelectionColor
                                       : FViewer.CellBackground(index.row(), index.column());
        p->fillRect(opt.rect, back);
        opt.backgroundBrush = Qt::NoBrush;
        opt.font = QFont(QStringLiteral("微软雅黑"), 9);
        opt.palette.setColor(QPalette::Text, QColor(51, 51, 51));
        opt.palette.setColor(QPalette::HighlightedText, QColor(51, 51, 51));
        // With these flags left on, the style would draw its own selection, focus or hover look
        // over the background filled above.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        // With the drawn 14-pixel mark the text area starts 16 pixels into the cell, and in a row
        // 30 high the mark sits 8 pixels down.
        const QImage& picture = FMgr.ErrorPicture();
        // The text of an error cell starts right of the picture.
        if (error) opt.rect.setLeft(option.rect.left() + picture.width() + 2);
        QStyledItemDelegate::paint(p, opt, index);
        // Back to the whole cell: the picture and the grid lines are placed by its edges, not by
        // the narrowed text area.
        opt.rect = option.rect;
        if (error)
            p->drawImage(opt.rect.left() + 2,
                         opt.rect.top() + (opt.rect.height() - picture.height()) / 2, picture);
        p->save();
        p->setPen(FViewer.Colors.GridLineColor);
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = Qt::NoBrush;  // painted by paint()
    }

private:
    TBaseVSTMgr& FMgr;
    viewlib::TVSTGridViewer& FViewer;
};

// Passes mouse moves over the grid's viewports to the manager and closes the balloon when the
// pointer or the focus leaves.
class THoverFilter : public QObject {
public:
    THoverFilter(TBaseVSTMgr& mgr, QObject* parent) : QObject(parent), FMgr(mgr) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            // The filter sits on a viewport, whose parent is the tree view. The position goes out
            // in window coordinates because MouseMove tests it against both views.
            auto* view = qobject_cast<QTreeView*>(watched->parent());
            if (view) FMgr.MouseMove(view->viewport()->mapTo(view->window(),
                                                             static_cast<QMouseEvent*>(e)->pos()));
        } else if (e->type() == QEvent::FocusOut || e->type() == QEvent::Leave) {
            FMgr.HideHint();
        }
        // The event is only observed; returning true would keep it from the grid.
        return false;
    }

private:
    TBaseVSTMgr& FMgr;
};

}  // namespace

TBaseVSTMgr::TBaseVSTMgr() {
    framework::TDebugScope trace("TBaseVSTMgr.Create");
    FPageInfo = rtl::MakeRef<framework::TPageInfo>();
    FPicture = LoadErrorPicture();
}

// The filter is created without a parent, so it is deleted here; Qt then drops it from the
// viewports. The balloon has no parent either and goes through HideHint.
TBaseVSTMgr::~TBaseVSTMgr() {
    HideHint();
    delete FFilter;
}

// Starts paging anew for the list. The grid keeps its old rows until RefreshGrid is called.
void TBaseVSTMgr::SetItems(rtl::Ref<framework::IItems> items) {
    FItems = items;
    FPageInfo->InitWithNewPage(items, ResultPageSize);
}

// Needs the column descriptions to be set already, because the columns are built from them here. A
// null viewer only detaches the manager, and RefreshGrid and MouseMove then do nothing.
void TBaseVSTMgr::InitGrid(viewlib::TVSTGridViewer* viewer) {
    FViewer = viewer;
    if (!viewer) return;
    viewer->SetStyle(4);
    viewer->SetShowFooter(false);
    viewer->SetFooterHeight(0);
    viewer->SetSortable(false);
    viewer->Events.OnGetText = [this](framework::IBusinessObject*, framework::IBusinessObject* row,
                                      QString& text, int column, int) {
        text = CellText(row, column);
    };
    viewer->Columns.Clear();
    // Column 0 is the row number, so description i becomes grid column i + 1; PropOf and CellText
    // count back by one.
    auto* first = viewer->Columns.Add();
    first->Fixed = true;
    first->Width = 50;
    first->Caption = QStringLiteral("序号");
    first->Alignment = 0;
    for (int32_t i = 0; FInfos && i < FInfos->GetCount(); ++i) AddColumn(FInfos->GetItem(i).Get());
    viewer->BuildColumns();
    for (QTreeView* view : {viewer->Frame().Main(), viewer->Frame().Fixed()}) {
        view->setItemDelegate(new TResultDelegate(*this, *viewer, view));
        // Without tracking, Qt reports moves only while a button is held, and no balloon would
        // open on hover.
        view->setMouseTracking(true);
        view->viewport()->setMouseTracking(true);
        // One filter serves both viewports and is kept when InitGrid runs again.
        if (!FFilter) FFilter = new THoverFilter(*this, nullptr);
        view->viewport()->installEventFilter(FFilter);
    }
}

// Types other than 0, 3, 10 and 11 keep alignment 0 and the comparison a new column starts with.
// FViewer is used unchecked, so it must be set first.
void TBaseVSTMgr::AddColumn(framework::IColumnInfo* info) {
    auto* col = FViewer->Columns.Add();
    col->Tag = GridText(info->GetTag());
    col->Visible = true;
    col->Caption = GridText(info->GetCaption());
    col->PropName = GridText(info->GetPropName());
    col->Fixed = info->GetFix();
    col->Alignment = 0;
    col->Width = info->GetWidth();
    switch (info->GetColumnType()) {
        case 0:
            col->Alignment = 0;
            col->CompareType = info->GetPropName() == "GH" ? 2 : 1;
            break;
        case 10:
            col->Alignment = 1;
            col->CompareType = 2;
            break;
        case 3:
            col->Alignment = 1;
            col->CompareType = 0;
            break;
        case 11:
            col->Alignment = 0;
            col->CompareType = 1;
            col->DataType = 3;
            break;
        default:
            break;
    }
}

// Rows on the current page. With 2500 items and pages of 1000, page 3 gives min(1000, 2500 - 2000)
// = 500, and page 4 gives 0 instead of -500. Page 0 counts as page 1.
int TBaseVSTMgr::ShownCount() const {
    const int32_t size = FPageInfo->GetPageSize();
    const int32_t page = FPageInfo->GetPageIndex();
    const int32_t count = FItems ? FItems->GetCount() : 0;
    return std::max(0, std::min(size, count - size * std::max(0, page - 1)));
}

void TBaseVSTMgr::RefreshGrid() {
    if (!FViewer) return;
    HideHint();
    FViewer->BeginUpdate();
    FViewer->DataList.clear();
    FPositions.clear();
    const int32_t start = FPageInfo->GetPageSize() * std::max(0, FPageInfo->GetPageIndex() - 1);
    const int shown = ShownCount();
    for (int i = 0; i < shown; ++i) {
        auto row = rtl::Query<framework::IBusinessObject>(FItems->GetItem(start + i));
        // The position is within the page, so the numbers shown in column 0 start again at 1 on
        // each page.
        FPositions[row.Get()] = i;
        FViewer->DataList.push_back(row);
    }
    FViewer->EndUpdate();
    FViewer->RefreshData();
}

// Finds the first matching entry in the row's error list. With first set, an entry without a
// property name matches, or simply the first object when FirstIsAnyEntry says so; otherwise the
// name must equal prop. Text that is empty or not a JSON array means no error.
std::optional<TImportError> TBaseVSTMgr::FindError(framework::IBusinessObject* row,
                                                   const std::string& prop, bool first) {
    if (!row) return std::nullopt;
    const std::string text = ErrorText(row);
    if (text.empty()) return std::nullopt;
    const Json list = rtl::ParseOutsideJson<Json>(text);
    if (!list.is_array()) return std::nullopt;
    // The managers differ in the spelling of the member names, "propName" or "PropName"; the rest
    // of the lookup is shared.
    const bool lower = LowerCaseMembers();
    const char* propKey = lower ? "propName" : "PropName";
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        const std::string name = Member(entry, propKey);
        const bool hit = first ? (FirstIsAnyEntry() || name.empty()) : name == prop;
        if (!hit) continue;
        TImportError error;
        error.PropName = name;
        error.Message = Member(entry, lower ? "errorMsg" : "ErrorMsg");
        auto id = entry.find(lower ? "rowId" : "RowId");
        if (id != entry.end() && id->is_number_integer()) error.RowId = id->get<int64_t>();
        // A row id may come as text; atoll gives 0 when it does not start with a number.
        if (id != entry.end() && id->is_string()) error.RowId = std::atoll(id->get<std::string>().c_str());
        return error;
    }
    return std::nullopt;
}

// The value whose column id equals the zero-based index: grid column 3 asks for index 2 and
// matches an id of 2 or "2". Empty when no entry has it.
std::string TBaseVSTMgr::ExcelValue(framework::IBusinessObject* row, int index) {
    const Json list = rtl::ParseOutsideJson<Json>(ContentText(row));
    if (!list.is_array()) return {};
    const bool lower = LowerCaseMembers();
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        if (Member(entry, lower ? "colId" : "ColId") == std::to_string(index))
            return Member(entry, lower ? "value" : "Value");
    }
    return {};
}

std::string TBaseVSTMgr::PropOf(int column) {
    if (column < 1 || !FInfos || column - 1 >= FInfos->GetCount()) return {};
    return FInfos->GetItem(column - 1)->GetPropName();
}

// Column 0 stands for the row as a whole and is marked only by an entry without a property name.
std::optional<TImportError> TBaseVSTMgr::CellError(framework::IBusinessObject* row, int column) {
    if (column == 0) return FindError(row, "", false);
    const std::string prop = PropOf(column);
    // A column without a property name must stop here, or the empty name would match the entries
    // meant for the whole row.
    return prop.empty() ? std::nullopt : FindError(row, prop, false);
}

QString TBaseVSTMgr::CellText(framework::IBusinessObject* row, int column) {
    if (!row) return {};
    if (column == 0) {
        // This search can be wider than the one in CellError: where any entry counts, column 0
        // shows the row id of an error that belongs to another column, without being marked
        // itself.
        if (auto error = FindError(row, "", true))
            return (error->PropName.empty() ? QStringLiteral("  ") : QString()) +
                   QString::number(error->RowId);
        // Without an error the number is the position plus one, so the fifth row of the page shows
        // 5; a row not on the page shows 0.
        auto it = FPositions.find(row);
        return QString::number(it == FPositions.end() ? 0 : it->second + 1);
    }
    const std::string prop = PropOf(column);
    const bool error = !prop.empty() && FindError(row, prop, false).has_value();
    return (error ? QStringLiteral("  ") : QString()) + GridText(ExcelValue(row, column - 1));
}

// The first visible view under the pointer decides and returns; the HideHint at the end is reached
// only when the pointer is over neither.
void TBaseVSTMgr::MouseMove(const QPoint& windowPos) {
    if (!FViewer) return;
    for (QTreeView* view : {FViewer->Frame().Main(), FViewer->Frame().Fixed()}) {
        if (!view->isVisible()) continue;
        const QPoint pos = view->viewport()->mapFrom(view->window(), windowPos);
        if (!view->viewport()->rect().contains(pos)) continue;
        const QModelIndex index = view->indexAt(pos);
        auto* row = index.isValid() ? FViewer->Model().RowAt(index.row()) : nullptr;
        const auto error = row ? CellError(row, index.column()) : std::nullopt;
        if (!error) {
            HideHint();
            return;
        }
        const QRect cell = view->visualRect(index);
        if (!cell.contains(pos)) {
            if (CloseOutsideCell()) HideHint();
            return;
        }
        view->setFocus();
        if (!FBalloon) {
            FBalloon = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            FBalloon->setStyleSheet(QStringLiteral(
                "QLabel { background: rgb(56, 123, 243); color: white; padding: 6px 10px; }"));
            FBalloon->setFont(QFont(QStringLiteral("微软雅黑"), 12));
        }
        // Under the cell, on the screen whole: a long message wraps to the screen's width and
        // a cell near an edge has its balloon moved in from the edge.
        const QRect screen = viewlib::AvailableScreenOf(view);
        // (Measured by the size hint: a window's adjustSize stops at two thirds of the screen,
        // cutting the line instead of wrapping it.)
        FBalloon->setWordWrap(false);
        FBalloon->setText(GridText(error->Message));
        // On a screen 1920 wide the limit is 600; on one 500 wide it is 500.
        const int widest = std::min(screen.width(), BalloonMaxWidth);
        if (FBalloon->sizeHint().width() > widest) {
            FBalloon->setWordWrap(true);
            FBalloon->resize(widest, FBalloon->heightForWidth(widest));
        } else {
            FBalloon->resize(FBalloon->sizeHint());
        }
        const QPoint top = viewlib::PointOnScreen(view->viewport(), cell.topLeft());
        QRect place(QPoint(top.x(), top.y() + FViewer->GetRowHeight()), FBalloon->size());
        // No room below, so the balloon ends just above the cell. With the cell at 1000, rows of
        // 30, a balloon 60 high and a screen bottom of 1079, it would span 1030 to 1089 and moves
        // to 940 to 999.
        if (place.bottom() > screen.bottom()) place.moveBottom(top.y() - 1);
        FBalloon->setGeometry(viewlib::KeptWithin(place, screen));
        FBalloon->show();
        return;
    }
    HideHint();
}

// Returns at once without a balloon, so moves over cells without an error do not redraw the grid
// each time.
void TBaseVSTMgr::HideHint() {
    if (!FBalloon) return;
    delete FBalloon.data();
    if (FViewer) FViewer->Refresh();
}

// A row of another kind gives empty text, which FindError takes as no error.
std::string TNsrVSTMgr::ErrorText(framework::IBusinessObject* row) {
    auto person = rtl::Query<payeecore::INsrItem>(row);
    return person ? person->GetErrorMsg() : std::string();
}

std::string TNsrVSTMgr::ContentText(framework::IBusinessObject* row) {
    auto person = rtl::Query<payeecore::INsrItem>(row);
    return person ? person->GetExcelContent() : std::string();
}

std::string TTaxVSTMgr::ErrorText(framework::IBusinessObject* row) {
    auto item = rtl::Query<withholdcore::IUlv_YKYJ_TaxItem>(row);
    return item ? item->GetErrorMsg() : std::string();
}

std::string TTaxVSTMgr::ContentText(framework::IBusinessObject* row) {
    auto item = rtl::Query<withholdcore::IUlv_YKYJ_TaxItem>(row);
    return item ? item->GetExcelContent() : std::string();
}

void TBaseVSTMgrClass::CreateBaseVSTMgr(framework::IItems* items, framework::IColumnInfos* infos,
                                        rtl::Ref<IBaseVSTMgr>& manager) {
    framework::TDebugScope trace("TBaseVSTMgrClass.CreateBaseVSTMgr");
    // Cleared first, so a list of neither kind leaves the caller with null, which it must check
    // for.
    manager = nullptr;
    rtl::Ref<TBaseVSTMgr> made;
    if (rtl::Query<payeecore::INsrItems>(items))
        made = rtl::MakeRef<TNsrVSTMgr>();
    else if (rtl::Query<withholdcore::IUlv_YKYJ_TaxItems>(items))
        made = rtl::MakeRef<TTaxVSTMgr>();
    else
        return;
    made->SetItems(rtl::Ref<framework::IItems>(items));
    made->SetColumnInfos(rtl::Ref<framework::IColumnInfos>(infos));
    manager = made;
}

}  // namespace withholdview::import
