// Renders a grid of function cells (counters, a hovered cell, a hot sub-item, the layouts) into
// <build>/screens/shellview_home_*.png, one picture per view plug-in's build (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include "viewlib/cells/f_FlowGridCell.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/cells/f_MainViewData.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

// The Chinese literals are UTF-8 bytes and have to be decoded as such.
QString U(const char* s) { return QString::fromUtf8(s); }

// A coloured rounded square with the title's first character, for the cell's picture.
TDrawKeyIconEvent Picture(QColor colour) {
    // The colour is captured by value because the handler is kept by the cell and called long
    // after Picture has returned. The icon key itself is the character drawn.
    return [colour](QPainter& p, const QString& key, TRectI& r) {
        // Saved here and restored at the end, so the pen, brush, font and render hint do not leak
        // into the cell's own painting.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Centres the 40 pixel square vertically: a rectangle from 10 to 120 is 110 high, which
        // gives 10 + 70 / 2 = 45.
        const int top = r.Top + (r.Bottom - r.Top - 40) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(r.Left + 4, top, 40, 40), 8, 8);
        p.setPen(Qt::white);
        p.setFont(QFont(U("微软雅黑"), 14, QFont::Bold));
        p.drawText(QRectF(r.Left + 4, top, 40, 40), Qt::AlignCenter, key);
        p.restore();
    };
}

// A small dot before or after a caption.
void Dot(QPainter& p, uint8_t index, TRectI& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Index 1 gives the red dot and any other index the blue one.
    p.setBrush(index == 1 ? QColor(0xE6, 0x4A, 0x3B) : QColor(0x42, 0x85, 0xF4));
    const int cy = (r.Top + r.Bottom) / 2;
    // With a radius of 4 around Left + 8, the dot spans Left + 4 to Left + 12.
    p.drawEllipse(QPoint(r.Left + 8, cy), 4, 4);
    p.restore();
}

// Filled by position, so the order of the fields matters. Trailing values may be left out:
// {"text", grey} is a plain line without an icon.
struct TLine {
    const char* Caption;
    TColor Color = 0x999999;
    uint8_t Kind = 0;
    bool Icon = false;
    bool After = false;
};

struct TCellSpec {
    const char* Title;
    // Drawn as the picture's character; an empty key leaves the cell without a picture handler.
    const char* Key;
    QColor Colour;
    bool Horizontal, RightAligned;
    std::vector<TLine> Lines;
};

// Builds a cell from its description. The page owns the returned cell, so the pointer is good only
// while the page lives.
TFlowGridCell* AddCell(QWidget& page, const TCellSpec& s, QRect where) {
    auto* cell = new TFlowGridCell(&page);
    cell->setGeometry(where);
    const rtl::Ref<IFlowCell>& c = cell->FlowCell();
    c->SetTitle(U(s.Title));
    c->SetIconKey(U(s.Key));
    if (s.Key[0]) c->SetOnDrawIcon(Picture(s.Colour));
    c->GetSubList()->SetHorizontal(s.Horizontal);
    c->GetSubList()->SetRightAligned(s.RightAligned);
    for (const TLine& l : s.Lines) {
        rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
        item->SetCaption(U(l.Caption));
        item->SetColor(l.Color);
        item->SetFontStyleKind(l.Kind);
        item->SetIconAfterText(l.After);
        // Picks the dot by the caption's colour: red lines get index 1 and so a red dot, all
        // others get 0 and a blue one.
        item->SetIconIndex(l.Color == 0x3B4AE6 ? 1 : 0);
        if (l.Icon) item->SetOnDrawIcon(Dot);
        c->GetSubList()->Add(item);
    }
    return cell;
}

TEST(ScreensTest, CellGrid) {
    QWidget page;
    page.setObjectName("page");
    // The selector names the page, so the white background does not spread to the child widgets.
    page.setStyleSheet("QWidget#page { background: white; }");
    // Three columns of 290 and three rows of 130 with a 10 pixel margin on every side: 890 x 410.
    page.resize(3 * 290 + 20, 3 * 130 + 20);
    // A TColor has red in its lowest byte: 0x3B4AE6 is red E6, green 4A, blue 3B, the same red
    // that Dot writes as QColor(0xE6, 0x4A, 0x3B).
    const TColor red = 0x3B4AE6, blue = 0xF48542, grey = 0x999999;
    const TCellSpec specs[] = {
        {"人员信息采集",
         "人",
         QColor(0x42, 0x85, 0xF4),
         false,
         false,
         {{"3人实名认证未通过", red, 0, true}, {"5人未报送", red, 0, true}}},
        {"综合所得申报",
         "综",
         QColor(0x34, 0xA8, 0x53),
         true,
         false,
         {{"填写", blue, 1}, {"申报", blue, 1}, {"缴款", blue, 1}}},
        {"分类所得申报",
         "分",
         QColor(0xFB, 0xBC, 0x05),
         false,
         false,
         {{"利息股息红利所得", grey}, {"财产租赁所得", grey}}},
        {"非居民所得申报",
         "非",
         QColor(0x8E, 0x44, 0xAD),
         false,
         true,
         {{"已报送", grey}, {"下载反馈", blue, 1}}},
        {"限售股所得申报",
         "限",
         QColor(0xE6, 0x7E, 0x22),
         false,
         false,
         {{"本月未填写", grey, 0, true, true}}},
        {"税款缴纳",
         "缴",
         QColor(0xE6, 0x4A, 0x3B),
         false,
         false,
         {{"三方协议缴款", grey}, {"银行端查询缴税", grey}, {"更多缴款方式请点击这里查看", grey}}},
        {"查询统计", "查", QColor(0x16, 0xA0, 0x85), false, false, {}},
        {"", "", QColor(), true, false, {{"切换到旧版本", blue, 1, true}}},
        {"优化建议与用户反馈通道标题很长会换行",
         "优",
         QColor(0x7F, 0x8C, 0x8D),
         false,
         false,
         {{"提交建议", grey, 2}}},
    };
    std::vector<TFlowGridCell*> cells;
    // The 9 has to match the number of rows in specs. Cell 5 lands in column 2 of row 1, at x = 10
    // + 2 * 290 = 590 and y = 140.
    for (int i = 0; i < 9; ++i)
        cells.push_back(
            AddCell(page, specs[i], QRect(10 + i % 3 * 290, 10 + i / 3 * 130, 290, 130)));
    page.show();
    QApplication::processEvents();
    page.grab();  // the first paint places the sub-items
    // The first cell is hovered with its second counter hot.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cells[0], &enter);
    // The enter event alone does not choose a sub-item, so the hot one is set by hand.
    cells[0]->FlowCell()->GetSubList()->GetItem(1)->SetHot(true);
    const char* name =
        AdminViewBuild ? "shellview_home_admin_cells.png" : "shellview_home_cells.png";
    testsupport::SaveScreenshot(page, name);
    QEvent leave(QEvent::Leave);
    // Balances the enter event once the picture is saved; in the admin build hovering sets a
    // cursor for the whole application.
    QCoreApplication::sendEvent(cells[0], &leave);
}

// The build's own cell kinds in a 3 x 3 grid, as its window places them, with counters.
TEST(ScreensTest, CellKinds) {
    // Fixed answers make the picture repeatable, and MenuListHas says yes to everything so that
    // optional lines appear too.
    TCellEnv env;
    env.RealNameFailedCount = [] { return 3; };
    env.NotSubmittedCount = [] { return 12; };
    env.MenuListHas = [](const std::string&) { return true; };
    SetCellEnv(env);
    QWidget page;
    page.setObjectName("page");
    page.setStyleSheet("QWidget#page { background: white; }");
    page.resize(3 * 300 + 20, 3 * 130 + 20);
    auto* title = new TTitleCell(&page);
    title->FlowCell()->SetTitle(U("常用功能"));
    // The position in this list is the position in the grid. Both builds list nine cells, and the
    // person cell has to stay at index 3, where it is looked up below.
    std::vector<std::pair<TFlowGridCell*, const char*>> cells = {
        {title, ""},
        {new TPlainCell(&page), ""},
        {new TSingleSubCell(&page), ""},
        {new TNaturalPersonCell(&page), "人"},
#ifdef SHELLVIEW_HOME_ADMINVIEW
        {new TIncomeTaxReportFillCell(&page), "扣"},
        {new TSuffixReportFillCell(&page), "附"},
        {new TDeclareCell(&page), "报"},
        {new TPayTaxCell(&page), "税"},
        {new TSwitchVersionCell(&page), "专"},
#else
        {new TDeductionCollectionCell(&page), "扣"},
        {new TIntegratedDeclareCell(&page), "综"},
        {new TClassifiedDeclareCell(&page), "类"},
        {new TNonResidentDeclareCell(&page), "非"},
        {new TPayTaxCell(&page), "税"},
#endif
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        TFlowGridCell* cell = cells[i].first;
        // Cell 4 goes to column 1 of row 1, at x = 310 and y = 140.
        cell->setGeometry(10 + int(i) % 3 * 300, 10 + int(i) / 3 * 130, 300, 130);
        if (*cells[i].second) {
            cell->FlowCell()->SetIconKey(U(cells[i].second));
            cell->FlowCell()->SetOnDrawIcon(Picture(QColor(0x42, 0x85, 0xF4)));
        }
    }
    // The person cell's counters as the page shows them.
    ISubList& persons = *cells[3].first->FlowCell()->GetSubList();
    // Skips the description line at index 0 and fills in the two counters.
    for (int i = 1; i <= 2; ++i) {
        QString text;
        // The handler writes the finished caption into text: the fake counts give 3 for the first
        // counter and 12 for the second.
        persons.GetItem(i)->GetOnGetText()(i, persons.GetItem(i)->GetTemplate(), text);
        persons.GetItem(i)->SetCaption(text);
        persons.GetItem(i)->SetOnDrawIcon(Dot);
    }
    const char* name =
        AdminViewBuild ? "shellview_home_admin_kinds.png" : "shellview_home_kinds.png";
    testsupport::SaveScreenshot(page, name);
    // The environment is shared, so it is emptied for whatever test runs next.
    SetCellEnv({});
}

}  // namespace
}  // namespace shellview::home
