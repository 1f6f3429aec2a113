/*
 * Declares a tab that keeps its own active state and look, with no separate group object:
 * SetActive finds the other tabs through the common parent and group number, while the other
 * setters only store and repaint.
 */
#pragma once

#include <QColor>
#include <QFont>

#include "withholdview/f_ClickableControl.h"

namespace withholdview {

// A tab caption with an underline; of the tabs of one parent that share a group above 0, one is
// active.
class TUlvTabControl : public TClickableControl {
    Q_OBJECT
public:
    explicit TUlvTabControl(QWidget* parent = nullptr);

    bool Active() const { return FActive; }
    void SetActive(bool value);
    int Group() const { return FGroup; }
    // Set the group before SetActive: joining a group switches no tab off.
    void SetGroup(int value) { Store(FGroup, value); }
    QColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(const QColor& value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { Store(FCaption, value); }
    int LineOffsetVert() const { return FLineOffsetVert; }
    void SetLineOffsetVert(int v) { Store(FLineOffsetVert, v); }
    int LineOffsetHorz() const { return FLineOffsetHorz; }
    void SetLineOffsetHorz(int v) { Store(FLineOffsetHorz, v); }
    int LineSize() const { return FLineSize; }
    void SetLineSize(int v) { Store(FLineSize, v); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    template <class T>
    void Store(T& field, const T& value) {
        field = value;
        update();
    }

    bool FActive = false;
    int FGroup = 0;
    QColor FActiveColor{0x42, 0x85, 0xF4};
    QString FCaption;
    // The gap between caption and line, the line's overhang on each side of the caption, and its
    // pen width.
    int FLineOffsetVert = 6, FLineOffsetHorz = 6, FLineSize = 2;
    QFont FActiveFont;
};

}  // namespace withholdview
