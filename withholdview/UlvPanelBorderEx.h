/*
 * Declares a callout panel whose look is held in plain fields: the pointer's place and size, three
 * colours and a mask of border sides. Each setter goes through Store, which writes the field and
 * asks for a repaint, and paintEvent reads the fields afresh, so the setters can be called in any
 * order.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QScrollBar;

namespace withholdview {

// Names the edge from which the pointer's offset is measured; scsNone gives a plain fill without
// strip, pointer or border lines.
enum class TSharpCornersSides { scsNone, scsLeft, scsRight };

// The border sides a panel draws.
enum TBorderSide : unsigned { bsLeft = 1, bsTop = 2, bsRight = 4, bsBottom = 8 };

// A panel with a triangular pointer on its top edge (a callout under the control it belongs to).
class TUlvPanelBorderEx : public QWidget {
public:
    explicit TUlvPanelBorderEx(QWidget* parent = nullptr);

    TSharpCornersSides SharpCornersSides() const { return FSides; }
    void SetSharpCornersSides(TSharpCornersSides v) { Store(FSides, v); }
    int SharpCornersHeight() const { return FHeight; }
    void SetSharpCornersHeight(int v) { Store(FHeight, v); }
    int SharpCornersOffset() const { return FOffset; }
    void SetSharpCornersOffset(int v) { Store(FOffset, v); }
    int SharpCornersLen() const { return FLen; }
    void SetSharpCornersLen(int v) { Store(FLen, v); }
    QColor SharpCornersOutSideColor() const { return FOutside; }
    void SetSharpCornersOutSideColor(const QColor& v) { Store(FOutside, v); }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& v) { Store(FColor, v); }
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& v) { Store(FBorderColor, v); }
    unsigned BorderSides() const { return FBorderSides; }
    void SetBorderSides(unsigned v) { Store(FBorderSides, v); }
    // The bar is a child of the panel, which deletes it.
    QScrollBar* HorzScrollBar() const { return FScrollBar; }
    // The x of the pointer's tip.
    int PointerX() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    template <class T>
    void Store(T& field, const T& value) {
        // The old value is not compared, so storing an equal one still schedules a repaint.
        field = value;
        update();
    }

    TSharpCornersSides FSides = TSharpCornersSides::scsRight;
    // Painting halves the length as an integer, so 27 gives the same base as 26.
    int FHeight = 10, FOffset = 86, FLen = 26;
    QColor FOutside{Qt::white}, FColor{0xF9, 0xFA, 0xFD}, FBorderColor{0xDE, 0xE0, 0xE4};
    unsigned FBorderSides = bsTop;
    QScrollBar* FScrollBar;
};

}  // namespace withholdview
