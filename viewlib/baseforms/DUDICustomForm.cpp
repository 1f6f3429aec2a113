/*
 * Paints popup menus and runs the help side of a page. For menus, TOwnerDrawMenuStyle turns Qt's
 * item option into a TMenuItemState, MenuItemPaint works out colours and places without a painter,
 * and DrawMenuItem paints that plan. The page gives one such style to the menus among its children
 * and keeps the help manager in FHelp, fetched by Help() when first needed; showing, closing and
 * the two pictures go through it. The style must exist before ApplySkin, which returns at once
 * without it.
 */
#include "viewlib/baseforms/DUDICustomForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "framework/f_Accessors.h"
#include "hostlib/HostLib.h"
#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::forms {

namespace {
constexpr const char* FormFontName = "微软雅黑";
constexpr int GutterWidth = 30;
constexpr int HelpStripWidth = 34;
}  // namespace

TMenuItemPaint MenuItemPaint(const QRect& r, const TMenuItemState& s) {
    TMenuItemPaint m;
    // A grayed item stays white even when selected. A separator takes the other branch and follows
    // Selected, grayed or not.
    if (s.Grayed && !s.Separator)
        m.Fill = Qt::white;
    else
        m.Fill = s.Selected ? QColor(193, 210, 238) : QColor(Qt::white);
    // The gutter is left out only for a selected row that is not grayed, so that the highlight
    // runs over the full width.
    if (!s.Selected || s.Grayed) {
        m.Gutter = QRect(r.left(), r.top(), GutterWidth, r.height());
        m.GutterColor = QColor(239, 237, 222);
    }
    if (s.Separator) {
        m.SeparatorLine = true;
        // The line lies one pixel above the middle: a row at top 100 with height 5 gives y = 100 +
        // 2 - 1 = 101. It starts at 33, clear of the 30-pixel gutter.
        const int y = r.top() + r.height() / 2 - 1;
        m.LineFrom = QPoint(r.left() + 33, y);
        m.LineTo = QPoint(r.left() + r.width() - 2, y);
        m.LineColor = QColor(212, 208, 200);
        // Text, check and image fields keep their defaults; DrawMenuItem returns before it reads
        // them for a separator.
        return m;
    }
    m.GrayText = s.Grayed;
    // A QRect made of two points includes both. For a row at (0, 0) of 200 x 24 the caption spans
    // x 34 to 199 and the shortcut 34 to 189: they overlap, and only the left and right alignment
    // keeps the texts apart.
    m.Caption = QRect(QPoint(r.left() + 34, r.top() + 3), QPoint(r.right(), r.bottom()));
    m.Shortcut = QRect(QPoint(r.left() + 34, r.top() + 3), QPoint(r.right() - 10, r.bottom()));
    if (s.Checked) {
        // Drawn glyphs stand for the symbol font's letters.
        if (s.Radio) {
            m.CheckText = QStringLiteral("●");
            m.CheckAt = QPoint(r.left() + 4, r.top());
        } else {
            m.CheckText = QStringLiteral("✓");
            m.CheckAt = QPoint(r.left() + 2, r.top());
            m.CheckFontPixels = 16;
        }
    }
    if (s.HasImages) {
        m.DrawImage = true;
        // The image of a selected, enabled item moves one pixel up and left.
        m.ImageAt = s.Selected && !s.Grayed ? QPoint(r.left() + 2, r.top() + 2)
                                            : QPoint(r.left() + 3, r.top() + 3);
    }
    return m;
}

void DrawMenuItem(QPainter& p, const QRect& r, const TMenuItemState& s, const QString& caption,
                  const QString& shortcut, const QIcon& icon) {
    const TMenuItemPaint m = MenuItemPaint(r, s);
    p.save();
    p.setPen(m.Fill);
    p.setBrush(m.Fill);
    // The pen's outline adds a pixel at the right and bottom, so the shrunken rectangle covers
    // exactly r. Pen and brush share one colour, which leaves no visible border.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!m.Gutter.isEmpty()) p.fillRect(m.Gutter, m.GutterColor);
    if (m.SeparatorLine) {
        p.setPen(m.LineColor);
        p.drawLine(m.LineFrom, m.LineTo);
        p.restore();
        return;
    }
    QFont f(QString::fromUtf8(FormFontName));
    f.setPointSize(9);
    p.setFont(f);
    p.setBrush(Qt::NoBrush);
    p.setPen(m.GrayText ? QColor(160, 160, 160) : QColor(Qt::black));
    p.drawText(m.Caption, Qt::AlignLeft | Qt::AlignVCenter, caption);
    if (!shortcut.isEmpty()) p.drawText(m.Shortcut, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    if (!m.CheckText.isEmpty()) {
        QFont cf = f;
        if (m.CheckFontPixels > 0) cf.setPixelSize(m.CheckFontPixels);
        p.setFont(cf);
        p.drawText(QRect(m.CheckAt, QSize(GutterWidth - 4, r.height())),
                   Qt::AlignLeft | Qt::AlignVCenter, m.CheckText);
    }
    // Drawn last and in the same gutter as the check mark, so on an item with both the image lies
    // on top.
    if (m.DrawImage && !icon.isNull())
        p.drawPixmap(m.ImageAt, icon.pixmap(16, 16, s.Grayed ? QIcon::Disabled : QIcon::Normal));
    p.restore();
}

TOwnerDrawMenuStyle::TOwnerDrawMenuStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void TOwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    // The cast gives null for other kinds of option; such calls, and elements other than menu
    // items, stay with the wrapped Fusion style.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    TMenuItemState s;
    s.Selected = (item->state & State_Selected) != 0;
    s.Grayed = (item->state & State_Enabled) == 0;
    s.Separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    s.Checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    s.Radio = item->checkType == QStyleOptionMenuItem::Exclusive;
    s.HasImages = !item->icon.isNull();
    // Qt passes caption and shortcut as one text parted by a tab. "Open\tCtrl+O" has it at 4 and
    // gives "Open" and "Ctrl+O"; without a tab the whole text is the caption.
    const qsizetype tab = item->text.indexOf(u'\t');
    const QString caption = tab < 0 ? item->text : item->text.left(tab);
    const QString shortcut = tab < 0 ? QString() : item->text.mid(tab + 1);
    DrawMenuItem(*painter, item->rect, s, caption, shortcut, item->icon);
}

QSize TOwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                            const QSize& size, const QWidget* widget) const {
    QSize sz = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && item) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator) return {sz.width(), 5};
        // Makes up for the room MenuItemPaint takes: 34 pixels before the caption and 10 after the
        // shortcut. An item of 100 x 20 becomes 144 x 24.
        sz.setWidth(sz.width() + 34 + 10);
        sz.setHeight(std::max(sz.height(), 24));
    }
    return sz;
}

Tfrm_DUDICustomForm::Tfrm_DUDICustomForm(QWidget* owner,
                                         rtl::Ref<admincore::IOnlineHelpManager> help)
    : Tfrm_CustomEx(owner), FHelp(std::move(help)), FMenuStyle(new TOwnerDrawMenuStyle) {
    // setStyle on a widget does not take ownership, so the page owns the style and frees it.
    FMenuStyle->setParent(this);
    pnlRight1 = new viewlib::TVornPanel(this);
    pnlRight1->setObjectName(QStringLiteral("pnlRight1"));
    pnlRight1->SetBorderSides(0);
    pnlRight1->SetColor(QColor(247, 247, 247));
    pnlRight1->resize(HelpStripWidth, height());
    imgYWZY = new TPNGImageState(pnlRight1);
    imgYWZY->setObjectName(QStringLiteral("imgYWZY"));
    imgYWZY->setToolTip(QStringLiteral("业务指引"));
    imgCJWT = new TPNGImageState(pnlRight1);
    imgCJWT->setObjectName(QStringLiteral("imgCJWT"));
    imgCJWT->setToolTip(QStringLiteral("常见问题"));
    // The pictures size the images (they only grow).
    for (TPNGImageState* img : {imgYWZY, imgCJWT}) img->setCursor(Qt::PointingHandCursor);
    imgYWZY->setGeometry(2, 40, 30, 80);
    imgCJWT->setGeometry(2, 130, 30, 80);
    imgYWZY->OnClick = [this] { imgYWZYClick(); };
    imgCJWT->OnClick = [this] { imgCJWTClick(); };
    pnlRight1->hide();
    // Calls made inside the base constructors reach the bases' own versions, so this is the first
    // run of the override. Controls added later are touched only by a further call.
    ApplySkin();
}

admincore::IOnlineHelpManager* Tfrm_DUDICustomForm::Help() {
    // A manager given to the constructor is used as it is. When none is found FHelp stays empty:
    // the next call asks again, and callers must test the result for null.
    if (!FHelp) {
        // The earlier layout's world may hold no online help: said once, as a trace line.
        FHelp = framework::AccessService<admincore::IOnlineHelpManager,
                                         framework::TAccessorKind::Optional>(
            "创建在线帮助管理接口失败！", "[Tfrm_DUDICustomForm.Help]");
    }
    return FHelp.Get();
}

void Tfrm_DUDICustomForm::ApplySkin() {
    // The base's skinning is not wanted here: only fonts, cursors and menus.
    if (!FMenuStyle) return;
    try {
        const QString font = QString::fromUtf8(FormFontName);
        auto setFamily = [&font](QWidget* w) {
            QFont f = w->font();
            f.setFamily(font);
            w->setFont(f);
        };
        // The search goes down through all levels, so controls inside nested panels are found; a
        // menu that is not a descendant of the page is not.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
                setFamily(w);
            } else if (auto* b = dynamic_cast<viewlib::TUlvSpeedButton*>(w)) {
                setFamily(b);
                b->setCursor(Qt::PointingHandCursor);
                b->setProperty("ButtonStyle", 5);
            } else if (auto* menu = qobject_cast<QMenu*>(w)) {
                menu->setStyle(FMenuStyle);
            }
        }
    } catch (const std::exception&) {
        // The page keeps the look it has.
    }
}

void Tfrm_DUDICustomForm::showEvent(QShowEvent* e) {
    Tfrm_CustomEx::showEvent(e);
    std::string reference;
    // Uses the host's function code at the moment of showing, whereas the two pictures send the
    // code copied when the page was made.
    if (auto* help = Help()) help->ShowOnlineHelps(hostlib::GetCurFuncCode(), reference);
}

void Tfrm_DUDICustomForm::closeEvent(QCloseEvent* e) {
    Tfrm_CustomEx::closeEvent(e);
    std::string reference;
    if (auto* help = Help()) help->CloseOnlineHelps(reference);
}

void Tfrm_DUDICustomForm::imgYWZYClick() {
    std::string reference;
    if (auto* help = Help()) help->ShowYWZY(FuncCode(), reference);
}

void Tfrm_DUDICustomForm::imgCJWTClick() {
    std::string reference;
    if (auto* help = Help()) help->ShowCJWT(FuncCode(), reference);
}

void Tfrm_DUDICustomForm::resizeEvent(QResizeEvent* e) {
    Tfrm_CustomEx::resizeEvent(e);
    // Below a shown tool bar one more pixel is left free. With a bar 30 high in a page of 800 x
    // 600 the strip starts at (766, 31) and is 569 high.
    const int top = ModuleToolbar->isHidden() ? 0 : ModuleToolbar->height() + 1;
    pnlRight1->setGeometry(width() - HelpStripWidth, top, HelpStripWidth, height() - top);
}

}  // namespace shellview::forms
