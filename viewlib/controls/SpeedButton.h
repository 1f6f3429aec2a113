#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QMenu>
#include <QPointer>

// The flat command button of the views and dialogs ("确定", "取消", "保存" ...): its face colours
// follow its kind and state, it can carry a glyph strip, open a menu under itself, act as one of
// a group of exclusive down buttons and keep one of three size classes.
namespace viewlib {

enum class TModalButtonKind {
    mbkCustom,
    mbkNormal,
    mbkCancel,
    mbkOK,
    mbkYes,
    mbkNo,
    mbkIgnore,
    mbkSearch,
    mbkReset,
    mbkPrint,
    mbkPreview,
    mbkImport,
    mbkExport,
    mbkClose,
    mbkInsert,
    mbkDelete,
    mbkModify,
    mbkNext
};
enum class TUlvSpeedButtonSize { bsCustom, bsSmall, bsMedium, bsLarge };
enum class TUlvSpeedButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TButtonFace {
    QColor Fill, Border, Text, Corner;
};
// The face colours of a kind in a state.
TButtonFace SpeedButtonFace(TModalButtonKind kind, bool enabled, bool hot);
// Which cell of a glyph strip of `numGlyphs` cells shows: 0 normal, 1 disabled, 2 down, 3 hot.
int GlyphCell(int numGlyphs, bool enabled, bool hot, bool down);

class TUlvSpeedButton : public QAbstractButton {
public:
    explicit TUlvSpeedButton(QWidget* parent = nullptr);

    TModalButtonKind ButtonKind() const { return FKind; }
    void SetButtonKind(TModalButtonKind kind);
    TUlvSpeedButtonSize ButtonSize() const { return FSize; }
    void SetButtonSize(TUlvSpeedButtonSize size);
    bool Down() const { return FDown; }
    // Setting a grouped button down sets the others of its group on the same parent up.
    void SetDown(bool down);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Transparent = false;
    TUlvSpeedButtonLayout Layout = TUlvSpeedButtonLayout::blGlyphLeft;
    // A strip of NumGlyphs cells side by side.
    void SetGlyph(const QPixmap& strip);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int n) {
        FNumGlyphs = n;
        update();
    }
    // A menu opened under the button's bottom-left corner on click.
    void SetMenu(QMenu* menu) {
        FMenu = menu;
        update();
    }
    QMenu* Menu() const { return FMenu; }
    QString ExtraTag;
    bool Hot() const { return FHot; }
    TButtonFace Face() const { return SpeedButtonFace(FKind, isEnabled(), FHot); }

    QSize sizeHint() const override { return {60, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override {}

private:
    void OpenMenu();

    TModalButtonKind FKind = TModalButtonKind::mbkNormal;
    TUlvSpeedButtonSize FSize = TUlvSpeedButtonSize::bsCustom;
    bool FDown = false;
    bool FHot = false;
    QPixmap FGlyph;
    int FNumGlyphs = 0;
    QPointer<QMenu> FMenu;
};

}  // namespace viewlib
