/*
 * Paints buttons from pictures and switches the picture on mouse and enable events. The handlers
 * set FCurrent through MakeCurrent or directly, and ShownPicture turns that state into the picture
 * to paint, falling back to the normal one. StretchBands works out the geometry that
 * StretchWithFixedBorders draws. The Ex class puts its caption on top through PaintOver and adds
 * an FDown flag, which its mouse handlers use to hold the pressed picture and to keep one button
 * down per group.
 */
#include "viewlib/controls/ImageButton.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "viewlib/draw/Draw.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

// Works in ARGB32, where colour is stored apart from alpha, so dividing alpha alone keeps the hue;
// a premultiplied format would need the colours scaled too. An opaque 255 becomes 85. The source
// stays unchanged, and a null source gives a null result.
QImage MakeFadedPng(const QImage& source) {
    if (source.isNull()) return {};
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) / 3);
    }
    return out;
}

namespace {

struct TSpan {
    int SrcFrom, SrcLen, DstFrom, DstLen;
};

// One direction of the stretch: the first and last `fixed` lines kept and the middle scaled, when
// the bands leave a middle in both the picture and the target; else the whole length scaled.
std::vector<TSpan> AxisSpans(int srcLen, int dstFrom, int dstLen, int fixed) {
    if (fixed > 0 && 2 * fixed < dstLen && 2 * fixed < srcLen)
        return {{0, fixed, dstFrom, fixed},
                {fixed, srcLen - 2 * fixed, dstFrom + fixed, dstLen - 2 * fixed},
                {srcLen - fixed, fixed, dstFrom + dstLen - fixed, fixed}};
    return {{0, srcLen, dstFrom, dstLen}};
}

}  // namespace

// The +1 gives an odd spare pixel to the left or top: a 21 wide picture in a 50 wide control
// starts at 15, not 14. A picture larger than the control starts at 0 and its size is cut to fit.
QRect CentredPictureRect(QSize control, QSize picture) {
    const int left = std::max(control.width() + 1 - picture.width(), 0) / 2;
    const int top = std::max(control.height() + 1 - picture.height(), 0) / 2;
    return {left, top, std::min(picture.width(), control.width() - left),
            std::min(picture.height(), control.height() - top)};
}

std::vector<TStretchBand> StretchBands(QSize picture, QRect target, int fixedWidth,
                                       int fixedHeight) {
    std::vector<TStretchBand> bands;
    if (picture.isEmpty() || target.isEmpty()) return bands;
    // Each axis gives one or three spans independently, so a picture may keep its side columns
    // while its height is stretched whole.
    const auto rows = AxisSpans(picture.height(), target.top(), target.height(), fixedHeight);
    const auto cols = AxisSpans(picture.width(), target.left(), target.width(), fixedWidth);
    for (const TSpan& r : rows)
        for (const TSpan& c : cols)
            bands.push_back({QRect(c.SrcFrom, r.SrcFrom, c.SrcLen, r.SrcLen),
                             QRect(c.DstFrom, r.DstFrom, c.DstLen, r.DstLen)});
    return bands;
}

QImage StretchWithFixedBorders(const QImage& source, QSize target, int fixedWidth,
                               int fixedHeight) {
    if (source.isNull() || target.isEmpty()) return {};
    QImage out(target, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the bands are blended over them, so the canvas has
    // to be cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TStretchBand& band :
         StretchBands(source.size(), QRect(QPoint(0, 0), target), fixedWidth, fixedHeight))
        p.drawImage(band.Target, source, band.Source);
    return out;
}

TPNGImageButton::TPNGImageButton(QWidget* parent) : QWidget(parent) {
    resize(50, 50);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Returns a reference, so the None case needs a member to refer to rather than a temporary.
const QImage& TPNGImageButton::Picture(TPicture which) const {
    switch (which) {
        case TPicture::Img:
            return FPngImg;
        case TPicture::Over:
            return FPngOver;
        case TPicture::Down:
            return FPngDown;
        case TPicture::Up:
            return FPngUp;
        case TPicture::Disabled:
            return FPngDisabled;
        default:
            return FNoPicture;
    }
}

// Extra pictures can only enlarge the button, each direction on its own: a 60x40 hover picture on
// a 50x50 button makes it 60x50. FCurrent is not touched.
void TPNGImageButton::SetPicture(QImage& slot, const QImage& img) {
    slot = img;
    if (AutoSize && !img.isNull() && (width() < img.width() || height() < img.height()))
        resize(std::max(width(), img.width()), std::max(height(), img.height()));
    update();
}

void TPNGImageButton::SetPngImg(const QImage& img) {
    FPngImg = img;
    // The normal picture gives the button its size.
    if (AutoSize && !img.isNull()) resize(img.size());
    // A hover, pressed or other special state stays in force; only the normal and empty states
    // follow the new picture.
    if (FCurrent == TPicture::None || FCurrent == TPicture::Img)
        FCurrent = img.isNull() ? TPicture::None : TPicture::Img;
    update();
}

bool TPNGImageButton::LoadPngImg(const QString& fileName) {
    // Loaded into a local first, so a failed read leaves the present picture in place.
    QImage img;
    if (!img.load(fileName, "PNG")) return false;
    SetPngImg(img);
    return true;
}

void TPNGImageButton::MakeCurrent(TPicture which) {
    if (FCurrent == which) return;
    FCurrent = which;
    update();
}

// The chosen state is only a wish: if its picture is null, the normal one is shown. The result may
// still be null, which paintEvent draws as an outline.
const QImage& TPNGImageButton::ShownPicture() const {
    if (!isEnabled()) {
        if (!FPngDisabled.isNull()) return FPngDisabled;
    }
    if (FCurrent == TPicture::None || Picture(FCurrent).isNull()) return FPngImg;
    return Picture(FCurrent);
}

QRect TPNGImageButton::PictureRect() const {
    const QImage& g = ShownPicture();
    return Stretch ? rect() : CentredPictureRect(size(), g.size());
}

void TPNGImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& g = ShownPicture();
    if (g.isNull()) {
        // Nothing to show: a dashed outline.
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the
        // rectangle is shrunk by one to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    const QRect r = PictureRect();
    // Tile takes precedence over Stretch. Without either, the picture is copied 1:1 from its top
    // left corner, so an oversized one loses its right and bottom parts. Arrow, icon and caption
    // follow in that order, later ones on top.
    if (Tile) {
        p.fillRect(rect(), QBrush(QPixmap::fromImage(g)));
    } else if (Stretch) {
        p.drawImage(r.topLeft(), StretchWithFixedBorders(g, r.size(), FFixedWidth, FFixedHeight));
    } else {
        p.drawImage(r, g, QRect(0, 0, r.width(), r.height()));
    }
    if (isEnabled() && PopupMenu && !PopupArrow.isNull())
        p.drawImage(width() + PopupArrowOffsetX - PopupArrow.width() - 5,
                    (height() - PopupArrow.height()) / 2 + PopupArrowOffsetY, PopupArrow);
    if (!Icon.isNull())
        p.drawImage((width() - Icon.width()) / 2 + IconOffsetX,
                    (height() - Icon.height()) / 2 + IconOffsetY, Icon);
    PaintOver(p);
}

void TPNGImageButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Without a hover picture the state is left alone.
    if (isEnabled() && HasContent(TPicture::Over)) MakeCurrent(TPicture::Over);
}

void TPNGImageButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (isEnabled() && HasContent(TPicture::Img)) MakeCurrent(TPicture::Img);
}

void TPNGImageButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    if (HasContent(TPicture::Down)) MakeCurrent(TPicture::Down);
    if (OnMouseDown) OnMouseDown();
}

void TPNGImageButton::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // The first picture present wins, in the order released, hover, normal. This happens even when
    // the mouse was let go outside, so the button does not stay pressed; the test below then drops
    // the click.
    for (TPicture t : {TPicture::Up, TPicture::Over, TPicture::Img})
        if (HasContent(t)) {
            MakeCurrent(t);
            break;
        }
    if (!rect().contains(event->position().toPoint())) return;
    // popup() returns at once, so OnClick runs while the menu is still open.
    if (PopupMenu) PopupMenu->popup(PointOnScreen(this, QPoint(0, height())));
    if (OnClick) OnClick();
}

void TPNGImageButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    if (isEnabled()) {
        if (HasContent(TPicture::Img)) FCurrent = TPicture::Img;
    } else {
        // A faded copy is made only when no disabled picture is set, and it fills that slot from
        // then on.
        if (FPngDisabled.isNull()) FPngDisabled = MakeFadedPng(FPngImg);
        FCurrent = TPicture::Disabled;
    }
    update();
}

TPNGImageButtonEx::TPNGImageButtonEx(QWidget* parent) : TPNGImageButton(parent) {
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
}

void TPNGImageButtonEx::SetDown(bool down) {
    if (down == FDown) return;
    FDown = down;
    update();
    // FDown is already set when the group is released. Raising a button releases nobody, so a
    // group may have no button down.
    if (GroupIndex != 0 && down) ReleaseGroup();
}

// Callers check that GroupIndex is not 0, the value for no group. The flags of the others are
// written directly instead of through SetDown, and this button is skipped so that it stays down.
void TPNGImageButtonEx::ReleaseGroup() {
    if (!parentWidget()) return;
    for (auto* b :
         parentWidget()->findChildren<TPNGImageButtonEx*>(QString(), Qt::FindDirectChildrenOnly))
        if (b != this && b->GroupIndex == GroupIndex) {
            b->FDown = false;
            if (b->HasContent(TPicture::Img)) b->MakeCurrent(TPicture::Img);
            b->update();
        }
}

void TPNGImageButtonEx::PaintOver(QPainter& p) {
    if (Caption.isEmpty()) return;
    p.setFont(font());
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(Caption), h = fm.height();
    // Centred unless a flag says otherwise; if both flags are set, right wins because it is tested
    // last. Vertical flags have no effect, and the offsets are added to the result.
    int x = (width() - w) / 2;
    if (Alignment & Qt::AlignLeft) x = 2;
    if (Alignment & Qt::AlignRight) x = width() - w - 2;
    const int y = (height() - h) / 2;
    p.setPen(isEnabled() ? DefaultControlFontColor() : QColor(0x99, 0x99, 0x99));
    p.setClipRect(rect());
    p.drawText(QRect(x + CaptionOffsetX, y + CaptionOffsetY, w, h), Qt::AlignCenter, Caption);
}

void TPNGImageButtonEx::mousePressEvent(QMouseEvent* event) {
    TPNGImageButton::mousePressEvent(event);
    // Runs after the base handler, which has already switched to the pressed picture and called
    // OnMouseDown. Without a pressed picture or a group, the button never latches here.
    if (event->button() == Qt::LeftButton && isEnabled() && HasContent(TPicture::Down) &&
        GroupIndex != 0 && !FDown) {
        FDown = true;
        update();
        ReleaseGroup();
    }
}

void TPNGImageButtonEx::mouseReleaseEvent(QMouseEvent* event) {
    // A pressed group button keeps its pressed picture.
    if (!FDown) {
        TPNGImageButton::mouseReleaseEvent(event);
        return;
    }
    // Skips the base handler, so no other picture is chosen and PopupMenu is not opened; a click
    // on a button that is down still reaches OnClick.
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && OnClick &&
        rect().contains(event->position().toPoint()))
        OnClick();
}

void TPNGImageButtonEx::enterEvent(QEnterEvent* event) {
    // The base handler would swap the pressed picture for the hover one, so only QWidget gets the
    // event.
    if (FDown && GroupIndex != 0) {
        QWidget::enterEvent(event);
        return;
    }
    TPNGImageButton::enterEvent(event);
}

void TPNGImageButtonEx::leaveEvent(QEvent* event) {
    if (FDown && GroupIndex != 0) {
        QWidget::leaveEvent(event);
        return;
    }
    TPNGImageButton::leaveEvent(event);
}

}  // namespace viewlib
