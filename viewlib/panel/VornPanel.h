#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "viewlib/draw/Colors.h"

namespace viewlib {

class TVornFrameController;

// How a panel docks into its parent panel: the parent lays out its aligned children in the order
// top, bottom, left, right, then the one that fills the rest.
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignmentVertical : uint8_t { avTop, avCenter, avBottom };
enum class TVornGridStyle : uint8_t { gsDots, gsDottedLines, gsSolidLines };

// The container panel of the forms: background colour, picture or gradient, a dot or line grid,
// borders on chosen sides, transparency to its parent, an aligned caption, and docking of its
// aligned child widgets. The borders lie outside the contents rectangle, so children never cover
// them.
class TVornPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int BorderSides READ BorderSides WRITE SetBorderSides)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TVornPanel(QWidget* parent = nullptr);
    ~TVornPanel() override;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign a);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool on);
    QColor BorderColor() const { return FBorder.BorderColor; }
    void SetBorderColor(const QColor& c);
    int BorderWidth() const { return FBorder.BorderWidth; }
    void SetBorderWidth(int w);
    int BorderSides() const { return FBorder.Sides; }
    void SetBorderSides(int sides);
    TFrameStyleEx BorderOuter() const { return FBorder.Outer; }
    void SetBorderOuter(TFrameStyleEx s);
    TFrameStyleEx BorderInner() const { return FBorder.Inner; }
    void SetBorderInner(TFrameStyleEx s);
    int BevelWidth() const { return FBorder.BevelWidth; }
    void SetBevelWidth(int w);
    void SetBorderHighlight(const QColor& c);
    void SetBorderShadow(const QColor& c);
    void SetFlatColor(const QColor& c);
    void SetFlatColorAdjustment(int a);
    const TPanelBorder& Border() const { return FBorder; }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    const QPixmap& BackgroundPicture() const { return FPicture; }
    void SetBackgroundPicture(const QPixmap& p);
    // Loads a picture file; a file that is missing or unreadable leaves no picture.
    bool LoadBackgroundPicture(const QString& file);
    bool StretchPicture() const { return FStretch; }
    void SetStretchPicture(bool on);

    void SetUseGradients(bool on);
    void SetGradient(const QColor& start, const QColor& stop, TGradientDirection dir);

    void SetShowGrid(bool on);
    void SetGridStyle(TVornGridStyle s);
    void SetGridSize(int x, int y);
    void SetGridColor(const QColor& c);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& c);
    void SetCaptionAlignment(Qt::Alignment horizontal, TAlignmentVertical vertical);

    TVornFrameController* FrameController() const;
    void SetFrameController(TVornFrameController* c);

    // The rectangle left inside the borders (and the border width when asked).
    QRect ShrinkByBorders(QRect r, bool withBorderWidth) const;
    // Lays out the aligned children inside the borders.
    void AlignControls();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void PaintGrid(QPainter& p, const QRect& r) const;
    void PaintCaption(QPainter& p, const QRect& r) const;

private:
    void BordersChanged();
    void TakeControllerFrame();
    QColor EffectiveColor() const;

    TAlign FAlign = TAlign::alNone;
    QColor FColor = sys::BtnFace();
    bool FParentColor = false;
    TPanelBorder FBorder;
    bool FTransparent = false;
    QPixmap FPicture;
    bool FStretch = false;
    bool FUseGradients = false;
    QColor FGradStart{255, 255, 255}, FGradStop = sys::BtnFace();
    TGradientDirection FGradDir = TGradientDirection::gdHorizontalEnd;
    bool FShowGrid = false;
    TVornGridStyle FGridStyle = TVornGridStyle::gsDots;
    int FGridX = 8, FGridY = 8;
    QColor FGridColor = sys::BtnShadow();
    QString FCaption;
    Qt::Alignment FCaptionH = Qt::AlignHCenter;
    TAlignmentVertical FCaptionV = TAlignmentVertical::avCenter;
    QPointer<TVornFrameController> FController;
    bool FAligning = false;
};

}  // namespace viewlib
