/*
 * Fills two panels of the main window with cells: function cells in a grid of three columns and
 * tax notices in a grid of two. Each build first deletes the cells of the one before, then appends
 * through a local `add` that derives the next grid place from the length of the cell list.
 * Pictures are looked up in this object when a cell paints, so it must live as long as its cells.
 * The menu questions go through shellview::home::CellEnv(), which has to be set before the
 * function cells are built, because the payment and query cells are chosen only then.
 */
#include "adminview/mainview/MainViewCells.h"

#include <QFont>
#include <QGridLayout>
#include <QPainter>
#include <QWidget>
#include <string>

#include "viewlib/cells/f_MainViewCell.h"

namespace adminview {

// Something must stand in front of the code: the bare 15 characters fail the size test, while the
// same text with two characters in front is 17 long and passes. What the front part says is not
// checked.
bool EarlierLayoutOffers(std::string_view code) {
    constexpr std::string_view persons = "300-02-01-00-00";
    return code.size() > persons.size() && code.ends_with(persons);
}

namespace {

QPixmap NewMark() {
    QPixmap pm(28, 14);
    // A new pixmap has undefined content, so without this fill the corners outside the rounded
    // rectangle would show stray pixels.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE6, 0x4A, 0x3B));
    p.drawRoundedRect(QRectF(0, 0, 28, 14), 3, 3);
    // The text is drawn with the pen, which was switched off above to keep an outline off the
    // rectangle.
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 28, 14), Qt::AlignCenter, QStringLiteral("new"));
    return pm;
}

// False while no environment is set, so the cells that depend on a menu entry are left out.
bool MenuListHas(const std::string& code) {
    const shellview::home::TCellEnv& env = shellview::home::CellEnv();
    return env.MenuListHas && env.MenuListHas(code);
}

// Empty while the environment has no such callback; the menu codes built from it then have nothing
// in front.
std::string SubAppCode() {
    const shellview::home::TCellEnv& env = shellview::home::CellEnv();
    return env.SubAppCode ? env.SubAppCode() : std::string();
}

// Giving the owner to the constructor installs the layout on it, so the widget must not have a
// layout yet and owns this one afterwards.
QGridLayout* Grid(QWidget* owner, int columns) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < columns; ++i) grid->setColumnStretch(i, 1);
    return grid;
}

}  // namespace

TMainViewCells::TMainViewCells(QWidget* grdViewers, QWidget* grdNews)
    : FViewers(grdViewers), FNews(grdNews) {
    FViewersGrid = Grid(FViewers, 3);
    FNewsGrid = Grid(FNews, 2);
    // The notice text gets four parts of the spare width and the date column keeps one, thus 4/5
    // and 1/5.
    FNewsGrid->setColumnStretch(0, 4);
    // Each key is "img" followed by a name that InitFunctionCells gives a cell as its icon key, as
    // imgClerk for Clerk, so a renamed cell needs its key renamed too.
    imgContainer = {{QStringLiteral("imgSuffix"),
                     shellview::home::CellPicture(QColor(0x8E, 0x6B, 0xE8), QStringLiteral("附"))},
                    {QStringLiteral("imgIncomeQuery"),
                     shellview::home::CellPicture(QColor(0x26, 0xA6, 0x9A), QStringLiteral("查"))},
                    {QStringLiteral("imgIncomeFill"),
                     shellview::home::CellPicture(QColor(0x2E, 0xB8, 0x72), QStringLiteral("填"))},
                    {QStringLiteral("imgClerk"),
                     shellview::home::CellPicture(QColor(0x42, 0x85, 0xF4), QStringLiteral("人"))},
                    {QStringLiteral("imgDeclare"),
                     shellview::home::CellPicture(QColor(0xF5, 0x9A, 0x23), QStringLiteral("报"))},
                    {QStringLiteral("imgPayTax"),
                     shellview::home::CellPicture(QColor(0xE6, 0x4A, 0x3B), QStringLiteral("缴"))},
                    {QStringLiteral("imgSwitchVersion"),
                     shellview::home::CellPicture(QColor(0x5C, 0x6B, 0xC0), QStringLiteral("新"))}};
    imgTitle = shellview::home::TitleMark();
    imgWarn = shellview::home::WarnMark();
    imgNew = NewMark();
}

// Deletes the old cells at once, so it must not run from inside a handler of one of them. The
// refresh list is emptied along with them, since it points at the same cells.
void TMainViewCells::InitFunctionCells(bool newLayout) {
    for (shellview::home::TFlowGridCell* cell : FCells) delete cell;
    FCells.clear();
    FRefreshList.clear();
    const shellview::home::TDrawKeyIconEvent picture = [this](QPainter& canvas, const QString& key,
                                                              shellview::home::TRectI& r) {
        shellview::home::DrawCellImage(canvas, FindCellImage(key), r);
    };
    auto add = [this](shellview::home::TFlowGridCell* cell) {
        const int place = static_cast<int>(FCells.size());
        // Places run row by row: the cell with index 4 goes to row 4 / 3 = 1, column 4 % 3 = 1.
        FViewersGrid->addWidget(cell, place / 3, place % 3);
        FCells.push_back(cell);
        return cell;
    };
    auto named = [&](shellview::home::TFlowGridCell* cell, const char* name) {
        cell->setObjectName(QString::fromLatin1(name));
        cell->FlowCell()->SetIconKey(QString::fromLatin1(name));
        cell->FlowCell()->SetOnDrawIcon(picture);
        return add(cell);
    };
    // The title, the plain cell and the single cell take places 0 to 2 and so fill the first row;
    // the named function cells start at place 3, the second row. Adding or dropping one of the
    // three shifts all that follow.
    shellview::home::TFlowGridCell* title = add(new shellview::home::TTitleCell(FViewers));
    title->FlowCell()->SetTitle(QStringLiteral("常用功能"));
    title->FlowCell()->SetOnDrawIcon(
        [this](QPainter& canvas, const QString&, shellview::home::TRectI& r) {
            shellview::home::DrawCellImage(canvas, &imgTitle, r);
        });
    add(new shellview::home::TPlainCell(FViewers));
    shellview::home::TFlowGridCell* single = add(new shellview::home::TSingleSubCell(FViewers));
    single->FlowCell()->GetSubList()->SetHorizontal(true);
    single->FlowCell()->SetHandCursor(false);
    shellview::home::TFlowGridCell* person =
        named(new shellview::home::TNaturalPersonCell(FViewers), "Clerk");
    // A count above 1 vouches for item 1 only, so item 2 is tested before it gets the warning
    // picture.
    if (person->FlowCell()->GetSubList()->GetCount() > 1) {
        const shellview::home::TDrawIndexIconEvent warn = [this](QPainter& canvas, uint8_t,
                                                                 shellview::home::TRectI& r) {
            shellview::home::DrawCellImage(canvas, &imgWarn, r);
        };
        for (int i = 1; i <= 2; ++i)
            if (auto item = person->FlowCell()->GetSubList()->GetItem(i)) item->SetOnDrawIcon(warn);
    }
    // RefreshCounts works through this list, so only the person cell is refreshed.
    FRefreshList.emplace_back(person);
    named(new shellview::home::TIncomeTaxReportFillCell(FViewers), "IncomeFill");
    named(new shellview::home::TSuffixReportFillCell(FViewers), "Suffix");
    named(new shellview::home::TDeclareCell(FViewers), "Declare");
    const shellview::home::TCellEnv& env = shellview::home::CellEnv();
    // An empty code means that the environment has no answer; it is not looked up in the menu
    // list, and the second code, built from the sub-application's, decides alone.
    const std::string payCode = env.MenuFuncCode ? env.MenuFuncCode("300-07-01-00-00") : "";
    if ((!payCode.empty() && MenuListHas(payCode)) ||
        MenuListHas(SubAppCode() + "104-04-03-00-00"))
        named(new shellview::home::TPayTaxCell(FViewers), "PayTax");
    // Both cells compete for the last place, and the switch cell wins: with the new layout
    // installed the query cell is not made, even if its menu entry is shown.
    if (newLayout)
        named(new shellview::home::TSwitchVersionCell(FViewers), "SwitchVersion");
    else if (MenuListHas(SubAppCode() + "106-01-00-00-00"))
        named(new shellview::home::TIncomeQueryCell(FViewers), "IncomeQuery");
}

void TMainViewCells::InitNotices(std::function<void(int)> open) {
    for (shellview::home::TFlowGridCell* cell : FNotices) delete cell;
    FNotices.clear();
    auto add = [this](shellview::home::TFlowGridCell* cell) {
        const int place = static_cast<int>(FNotices.size());
        FNewsGrid->addWidget(cell, place / 2, place % 2);
        FNotices.push_back(cell);
        return cell;
    };
    shellview::home::TFlowGridCell* title = add(new shellview::home::TTitleCell(FNews));
    title->setObjectName(QStringLiteral("NoticeTitle"));
    title->FlowCell()->SetTitle(QStringLiteral("税务通知"));
    title->FlowCell()->SetOnDrawIcon(
        [this](QPainter& canvas, const QString&, shellview::home::TRectI& r) {
            shellview::home::DrawCellImage(canvas, &imgTitle, r);
        });
    add(new shellview::home::TPlainCell(FNews));
    const shellview::home::TDrawIndexIconEvent mark = [this](QPainter& canvas, uint8_t,
                                                             shellview::home::TRectI& r) {
        shellview::home::DrawCellImage(canvas, &imgNew, r);
    };
    // Title and plain cell hold row 0, so notice i takes places 2 + 2i and 3 + 2i: notice 2 lands
    // on 6 and 7, both in row 3. The text and its date must be added as a pair to stay side by
    // side.
    for (size_t i = 0; i < TaxNotices.size(); ++i) {
        const TTaxNotice& notice = TaxNotices[i];
        shellview::home::TFlowGridCell* entry = add(new shellview::home::TSingleSubCell(FNews));
        entry->setObjectName(QStringLiteral("Notice%1").arg(i));
        rtl::Ref<shellview::home::ISubElement> item = entry->FlowCell()->GetSubList()->GetItem(0);
        item->SetCaption(QString::fromUtf8(notice.Text));
        item->SetIconAfterText(true);
        if (notice.New) item->SetOnDrawIcon(mark);
        // The click comes long after this loop, so the handler keeps its own copies of `open` and
        // the index. An empty `open` makes the click do nothing.
        item->SetOnClick([open, index = static_cast<int>(i)](QObject*) {
            if (open) open(index);
        });
        shellview::home::TFlowGridCell* date = add(new shellview::home::TSingleSubCell(FNews));
        date->setObjectName(QStringLiteral("NoticeDate%1").arg(i));
        // The date does not react to clicks, so it shows neither the hand cursor nor, below, a
        // hover frame.
        date->FlowCell()->SetHandCursor(false);
        shellview::home::ISubList& dates = *date->FlowCell()->GetSubList();
        dates.SetHorizontal(true);
        dates.SetRightAligned(true);
        rtl::Ref<shellview::home::ISubElement> day = dates.GetItem(0);
        day->SetCaption(QString::fromLatin1(notice.Date));
        day->SetHoverFrame(false);
        // 10066329 is 0x999999, a middle grey with three equal parts.
        day->SetColor(NoticeDateColor);
    }
}

}  // namespace adminview
