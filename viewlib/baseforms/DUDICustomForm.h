#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QProxyStyle>
#include <QRect>
#include <QString>

#include "admincore/api/f_OnlineHelpMgrIntf.h"
#include "rtl/Interface.h"
#include "viewlib/baseforms/CustomFormEx.h"

class QMenu;
class QPainter;

namespace viewlib {
class TVornPanel;
}

// The main window's page base: a page with the tool-page buttons, a hidden help strip at its
// right (business guide and frequent questions), the online help of its function opened while
// it is shown, and popup menus drawn by DrawMenuItem.
namespace shellview::forms {

class TPNGImageState;

// One menu item as DrawMenuItem sees it.
struct TMenuItemState {
    bool Selected = false;
    bool Grayed = false;
    bool Separator = false;
    bool Checked = false;
    bool Radio = false;
    bool HasImages = false;
};

// Where and how an item is drawn in `r`: the fill of the whole row, the icon gutter (empty when
// not filled), for a separator its line (nothing else), otherwise caption and shortcut rectangles,
// the check mark's text and place, and the image's place.
struct TMenuItemPaint {
    QColor Fill;
    QRect Gutter;
    QColor GutterColor;
    bool SeparatorLine = false;
    QPoint LineFrom, LineTo;
    QColor LineColor;
    QRect Caption;
    QRect Shortcut;
    bool GrayText = false;
    QString CheckText;
    QPoint CheckAt;
    int CheckFontPixels = 0;  // 0: the item's font
    bool DrawImage = false;
    QPoint ImageAt;
};
TMenuItemPaint MenuItemPaint(const QRect& r, const TMenuItemState& s);

// Draws one item by MenuItemPaint.
void DrawMenuItem(QPainter& p, const QRect& r, const TMenuItemState& s, const QString& caption,
                  const QString& shortcut, const QIcon& icon);

// The style that draws a menu's items with DrawMenuItem.
class TOwnerDrawMenuStyle : public QProxyStyle {
public:
    TOwnerDrawMenuStyle();
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

class Tfrm_DUDICustomForm : public Tfrm_CustomEx {
public:
    // `help` by default the online help manager the factory holds.
    explicit Tfrm_DUDICustomForm(QWidget* owner = nullptr,
                                 rtl::Ref<admincore::IOnlineHelpManager> help = nullptr);

    // Gives the inputs and labels the font "微软雅黑", the command buttons also the hand cursor
    // and button style 5, and every popup menu the owner-drawn style; failures are swallowed.
    void ApplySkin() override;

    // The hidden 34-pixel help strip and its two clickable images.
    viewlib::TVornPanel* pnlRight1 = nullptr;
    TPNGImageState* imgYWZY = nullptr;
    TPNGImageState* imgCJWT = nullptr;

    void imgYWZYClick();
    void imgCJWTClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    admincore::IOnlineHelpManager* Help();

    rtl::Ref<admincore::IOnlineHelpManager> FHelp;
    TOwnerDrawMenuStyle* FMenuStyle = nullptr;
};

}  // namespace shellview::forms
