#pragma once

#include <QComboBox>
#include <QLabel>
#include <QStringList>

#include "viewlib/controls/MsgHint.h"
#include "viewlib/draw/Draw.h"

// The drop-down choice box of the views: owner-drawn rows 26 pixels high with the text 8 pixels
// in, the two-tone frame and arrow (grey, blue while open, red while an input error is flagged),
// a related text per item (codes beside the shown names), a list as wide as its longest item and
// Enter as Tab.
namespace viewlib {

class TUlvComboBox : public QComboBox {
public:
    static constexpr int DefaultItemHeight = 26;
    static constexpr int TextIndent = 8;

    explicit TUlvComboBox(QWidget* parent = nullptr);
    ~TUlvComboBox() override;

    // Items from a text of lines.
    void SetItemsText(const QString& lines);
    const QStringList& RelateItems() const { return FRelateItems; }
    void SetRelateItems(const QStringList& items) { FRelateItems = items; }
    // The related text of the chosen item; empty without a choice.
    QString SelectedRelateItem() const;
    // Chooses the item whose related text is `code`; false (nothing chosen) when there is none.
    bool SelectByRelateItem(const QString& code);

    bool ShowRelateItems = false;
    QString ItemsHeaderWord;
    QString RelateItemsHeaderWord;
    bool TabOnEnter = true;
    // The text shown for an item too wide for its row.
    QString ItemHintText(int index) const;

    // While the list is open, the full text (ItemHintText) of a highlighted item too wide for
    // the list shows in a hint window at the pointer. The list then keeps the box's width.
    bool ActiveHintWhenHidden = false;
    QColor HintBackGroundColor;
    QLabel* ItemHint() const { return FItemHint; }
    bool AutoCalDropArrayWidth() const { return FAutoWidth; }
    void SetAutoCalDropArrayWidth(bool on);
    // The list width AutoCalDropArrayWidth gives: the longest item (most characters, the first of
    // equally long ones) in the box's font, plus the scroll bar and 5.
    int DropListWidth() const;

    const QString& ExtraTag() const { return FExtraTag; }
    void SetExtraTag(const QString& tag) { FExtraTag = tag; }
    THintType CustomedHintType() const { return FHintType; }
    void SetCustomedHintType(THintType type);
    const QString& CustomedHintText() const { return FHintText; }
    void SetCustomedHintText(const QString& text);
    bool ErrorState() const { return FHintType == THintType::htErr && !FHintText.isEmpty(); }
    bool Dropped() const { return FDropped; }
    TControlMsgHint* Balloon() const { return FBalloon.Get(); }
    std::pair<QColor, QColor> FrameColors() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowBalloon();
    void ReleaseBalloon();
    void ApplyListWidth();
    void ShowItemHint(int index);

    QStringList FRelateItems;
    bool FAutoWidth = false;
    QLabel* FItemHint = nullptr;
    QString FExtraTag;
    THintType FHintType = THintType::htErr;
    QString FHintText;
    bool FHot = false;
    bool FDropped = false;
    TBalloonSlot FBalloon;
};

}  // namespace viewlib
