#pragma once

#include <functional>
#include <vector>

#include <QImage>
#include <QWidget>

class QMenu;

// Buttons drawn from PNG pictures with alpha: a normal picture and optional hover, pressed,
// released and disabled ones, an icon and a drop-down arrow over them, stretching that keeps
// fixed borders, and tiling. The Ex kind adds a caption and groups of exclusive down buttons.
namespace viewlib {

// `source` with every alpha value divided by three: the disabled look of a picture.
QImage MakeFadedPng(const QImage& source);
// `source` brought to `target`, its top and bottom `fixedHeight` rows and left and right
// `fixedWidth` columns copied unscaled and the middle stretched; a fixed border that would take
// half the target or the picture or more leaves that direction wholly stretched.
QImage StretchWithFixedBorders(const QImage& source, QSize target, int fixedWidth, int fixedHeight);

// Where a picture lands in a control of `control` size unstretched: centred, cut to the control.
QRect CentredPictureRect(QSize control, QSize picture);

// One piece of a stretched picture: its rectangle in the picture and where it goes.
struct TStretchBand {
    QRect Source;
    QRect Target;
    bool operator==(const TStretchBand&) const = default;
};

// The pieces of `picture` stretched over `target` as StretchWithFixedBorders draws them, row by
// row, at most nine; none for an empty picture or target.
std::vector<TStretchBand> StretchBands(QSize picture, QRect target, int fixedWidth,
                                       int fixedHeight);

class TPNGImageButton : public QWidget {
public:
    enum class TPicture { None, Img, Over, Down, Up, Disabled };

    explicit TPNGImageButton(QWidget* parent = nullptr);

    void SetPngImg(const QImage& img);
    void SetPngOver(const QImage& img) { SetPicture(FPngOver, img); }
    void SetPngDown(const QImage& img) { SetPicture(FPngDown, img); }
    void SetPngUp(const QImage& img) { SetPicture(FPngUp, img); }
    void SetPngDisabled(const QImage& img) { SetPicture(FPngDisabled, img); }
    // Loads the normal picture from a PNG file; false when it cannot be read.
    bool LoadPngImg(const QString& fileName);
    const QImage& PngDisabled() const { return FPngDisabled; }
    QImage Icon;
    QImage PopupArrow;
    QMenu* PopupMenu = nullptr;
    int IconOffsetX = 0, IconOffsetY = 0, PopupArrowOffsetX = 0, PopupArrowOffsetY = 0;
    bool Stretch = false;
    bool Tile = false;
    bool AutoSize = true;
    int FixedHeight() const { return FFixedHeight; }
    int FixedWidth() const { return FFixedWidth; }
    void SetFixedHeight(int v) {
        FFixedHeight = std::max(0, v);
        update();
    }
    void SetFixedWidth(int v) {
        FFixedWidth = std::max(0, v);
        update();
    }

    TPicture Current() const { return FCurrent; }
    // The picture painted now and where (client coordinates), as the paint takes them.
    const QImage& ShownPicture() const;
    QRect PictureRect() const;

    std::function<void()> OnClick;
    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The caption of the Ex kind, drawn over the picture.
    virtual void PaintOver(QPainter&) {}
    const QImage& Picture(TPicture which) const;
    void MakeCurrent(TPicture which);
    bool HasContent(TPicture which) const { return !Picture(which).isNull(); }

private:
    void SetPicture(QImage& slot, const QImage& img);

    QImage FPngImg, FPngOver, FPngDown, FPngUp, FPngDisabled;
    // What Picture answers for None.
    const QImage FNoPicture;
    TPicture FCurrent = TPicture::None;
    int FFixedHeight = 0, FFixedWidth = 0;
};

class TPNGImageButtonEx : public TPNGImageButton {
public:
    explicit TPNGImageButtonEx(QWidget* parent = nullptr);

    QString Caption;
    Qt::Alignment Alignment = Qt::AlignHCenter;
    int CaptionOffsetX = 0, CaptionOffsetY = 0;
    int GroupIndex = 0;
    bool Down() const { return FDown; }
    // Down releases the other buttons of its group on the same parent.
    void SetDown(bool down);

protected:
    void PaintOver(QPainter& p) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ReleaseGroup();
    bool FDown = false;
};

}  // namespace viewlib
