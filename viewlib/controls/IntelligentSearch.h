#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "viewlib/controls/MsgHint.h"
#include "viewlib/draw/Draw.h"

class QLineEdit;
class QListWidget;

// The search box with which a view lets the user pick one entry of a long list (persons as
// name and identity number, countries, banks) by typing part of its text or the pinyin initials
// of its Chinese characters. Typing happens in a popup laid over the box, which lists the
// matching entries and hands the chosen one back.
namespace viewlib {

// The entries and their matching, apart from any widget. Texts are matched as Unicode text:
// the typed text occurs in the entry's text (Latin letters in any case), or in some reading of
// the initials of its characters, found without writing the readings out.
class TSearchChoices {
public:
    void Add(const QString& text, const QVariant& data);
    // An entry with a pinyin text of the caller's own (a comma-delimited list of readings).
    void AddWithPinyin(const QString& text, const QString& pinyin, const QVariant& data);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const QString& Text(int i) const { return FItems[i].Text; }
    const QVariant& Data(int i) const { return FItems[i].Data; }
    // The indexes of the entries that match `typed` (trimmed; blank matches all), in the order
    // added, at most `maxCount`.
    std::vector<int> Filter(const QString& typed, int maxCount) const;

private:
    struct Item {
        QString Text;
        QString Upper;
        std::vector<std::u32string> Candidates;
        QString Pinyin;  // upper-cased; only for entries added with one
        QVariant Data;
    };
    std::vector<Item> FItems;
};

class TIntelligentSearchPop;

class TIntelligentSearch : public QWidget {
public:
    explicit TIntelligentSearch(QWidget* parent = nullptr);
    ~TIntelligentSearch() override;

    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    QString DefaultText;
    QColor BorderColor{0xE3, 0xE4, 0xE8};
    QPixmap BitMap;
    int ShowMaxCount = 1000;
    QString ExtraTag;
    // Told of a choice with its data.
    std::function<void(TIntelligentSearch*, const QVariant&)> OnCompleteSelect;

    void AddItem(const QString& text, const QVariant& data = {});
    void AddItemWithPinyin(const QString& text, const QString& pinyin, const QVariant& data = {});
    void ClearItems() { FChoices.Clear(); }
    const TSearchChoices& Choices() const { return FChoices; }

    THintType CustomedHintType = THintType::htErr;
    const QString& CustomedHintText() const { return FHintText; }
    void SetCustomedHintText(const QString& text);
    bool ErrorState() const { return CustomedHintType == THintType::htErr && !FHintText.isEmpty(); }
    // The frame colour painted: BorderColor, or the error line colour in the error state.
    QColor FrameColor() const;

    // Lays the popup beside the box (PlaceSearchPopup on the box's screen) and shows it.
    void ShowPopup();
    TIntelligentSearchPop* Popup() const { return FPopup; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString FText;
    QString FHintText;
    bool FHover = false;
    TSearchChoices FChoices;
    TIntelligentSearchPop* FPopup = nullptr;
};

// Where the popup of a search box at `control` (screen coordinates) goes in `workArea`: the
// box's width, right under the box, moved sideways to stay within the work area; right above the
// box when it does not fit below and there is more room above; cut to the work area on the side
// taken. It never covers the box.
QRect PlaceSearchPopup(const QRect& control, int popupHeight, const QRect& workArea);

class TIntelligentSearchPop : public QWidget {
public:
    explicit TIntelligentSearchPop(TIntelligentSearch* search);

    QLineEdit* Edit() const { return FEdit; }
    QListWidget* List() const { return FList; }
    // Rebuilds the list from the edit's text.
    void FilterItems();
    // Takes the highlighted entry; nothing without one.
    void SelectCurrent();
    TControlMsgHint* Balloon() const { return FBalloon.Get(); }
    void ReleaseBalloon() { FBalloon.Release(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    void CopyHighlighted();

    TIntelligentSearch* FSearch;
    QLineEdit* FEdit;
    QListWidget* FList;
    bool FNavigating = false;
    TBalloonSlot FBalloon;
};

}  // namespace viewlib
