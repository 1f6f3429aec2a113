#pragma once

#include <functional>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QMouseEvent;

// The image control of the entry views: one of three state pictures, a disabled picture and a
// centred overlay icon, drawn centred, stretched with fixed bands (nine-slice) or tiled, over the
// parent's background.
namespace shellview::forms {

class TPNGImageState : public QWidget {
public:
    using TNotify = std::function<void()>;
    using TMouse = std::function<void(QMouseEvent*)>;

    explicit TPNGImageState(QWidget* parent = nullptr);

    bool AutoSize = true;

    const QImage& PngState1() const { return FPng[0]; }
    const QImage& PngState2() const { return FPng[1]; }
    const QImage& PngState3() const { return FPng[2]; }
    const QImage& StateDisabled() const { return FPng[3]; }
    void SetPngState1(const QImage& img) { SetState(0, img); }
    void SetPngState2(const QImage& img) { SetState(1, img); }
    void SetPngState3(const QImage& img) { SetState(2, img); }
    void SetStateDisabled(const QImage& img);
    // Loads a state picture (1 to 3) from a PNG file; false when it cannot be read.
    bool LoadPngState(int state, const QString& fileName);

    const QImage& Icon() const { return FIcon; }
    void SetIcon(const QImage& img);
    int IconOffsetX() const { return FIconOffsetX; }
    int IconOffsetY() const { return FIconOffsetY; }
    void SetIconOffsetX(int v) { SetRepainting(FIconOffsetX, v); }
    void SetIconOffsetY(int v) { SetRepainting(FIconOffsetY, v); }

    bool Stretch() const { return FStretch; }
    bool Tile() const { return FTile; }
    void SetStretch(bool v) { SetRepainting(FStretch, v); }
    void SetTile(bool v) { SetRepainting(FTile, v); }
    int FixedHeight() const { return FFixedHeight; }
    int FixedWidth() const { return FFixedWidth; }
    void SetFixedHeight(int v) { SetRepainting(FFixedHeight, std::max(0, v)); }
    void SetFixedWidth(int v) { SetRepainting(FFixedWidth, std::max(0, v)); }

    int StateIndex() const { return FStateIndex; }
    // 2 and 3 pick those states, anything else state 1; a state without a picture changes nothing.
    void SetStateIndex(int index);

    // Kept for the forms; clears itself when that control goes.
    QPointer<QWidget> FocusControl;

    // The state picture current now (1 to 3, 0 for none), after the fall-back to state 1 that
    // painting applies.
    int CurrentState();
    // The picture painted now (current or disabled), null for none, and where it goes.
    const QImage* ShownPicture();
    QRect PictureRect();
    QPoint IconPos() const;

    TNotify OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnPictureChange;
    TMouse OnMouseDown, OnMouseUp, OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetState(int slot, const QImage& img);
    void PictureChanged(int slot);
    template <class T>
    void SetRepainting(T& field, T value) {
        if (field == value) return;
        field = value;
        update();
    }
    static bool HasWidth(const QImage& img) { return img.width() > 0; }

    QImage FPng[4];  // states 1 to 3, then the disabled picture
    QImage FIcon;
    int FCurrent = 0;  // 1 to 3, 0 for none
    int FStateIndex = 1;
    int FIconOffsetX = 0, FIconOffsetY = 0, FFixedHeight = 0, FFixedWidth = 0;
    bool FStretch = false, FTile = false;
    bool FPressed = false;
};

}  // namespace shellview::forms
