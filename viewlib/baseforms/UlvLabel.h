#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <vector>

// The label of the entry views: a required-field mark before the text, a link font while the
// mouse is over it, and a small markup language: <B> <I> <U> (and their closing tags), <BR>,
// <FS=size> <FF=name> <FC=colour> <COLOR=background> (closing tags restore the value before).
namespace shellview::forms {

// A colour of the markup: "cl..." names, "#RRGGBB", "$00BBGGRR", else a decimal colour number
// ($00BBGGRR as a number; 0 when not a number). `ok` false for a name or hex text that cannot be
// read (the colour is then left unchanged).
QColor ReadMarkupColor(const QString& text, bool& ok);

// One drawn character of a marked-up caption, with its style, at line `Line`.
struct TMarkupChar {
    QChar Char;
    int Line = 0;
    QFont Font;
    QColor Color;
    QColor Background;  // invalid: none
};
// Parses `caption` over the base font and colour: the characters to draw in order. Control
// characters are skipped (a CR-LF breaks nothing); "<" without ">" swallows the rest.
std::vector<TMarkupChar> ParseMarkup(const QString& caption, const QFont& font,
                                     const QColor& color);

class TUlvLabel : public QLabel {
public:
    explicit TUlvLabel(QWidget* parent = nullptr);
    explicit TUlvLabel(const QString& text, QWidget* parent = nullptr);

    bool IsHtml() const { return FIsHtml; }
    bool IsLink() const { return FIsLink; }
    const QFont& LinkFont() const { return FLinkFont; }
    bool Marked() const { return FMarked; }
    const QColor& MarkColor() const { return FMarkColor; }
    int MarkPadding() const { return FMarkPadding; }
    void SetIsHtml(bool v);
    void SetIsLink(bool v);
    void SetLinkFont(const QFont& f);
    void SetMarked(bool v);
    void SetMarkColor(const QColor& c);
    void SetMarkPadding(int v);
    bool Hover() const { return FHover; }

    // Where the text starts: after the mark and its padding when marked.
    int TextLeft() const;
    // The font the text is drawn in now.
    QFont TextFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void PaintMarkup(QPainter& p);
    bool FIsHtml = false;
    bool FIsLink = false;
    QFont FLinkFont;
    bool FMarked = false;
    QColor FMarkColor{255, 121, 32};
    int FMarkPadding = 8;
    bool FHover = false;
};

}  // namespace shellview::forms
