#pragma once

#include <array>
#include <functional>

#include <QStringList>
#include <QWidget>

#include "viewlib/controls/MsgHint.h"
#include "viewlib/draw/Draw.h"

class QListWidget;

namespace codedict {
struct IJZDZCodeDict;
}

// A box that opens up to four lists side by side and shows the names chosen in them joined by
// "/": the four-level address (province, city, county, street) of the edit forms. The owner
// hands over the items of each level, one level at a time, as the user clicks through.
namespace viewlib {

struct TVertListHandlers {
    // The level-1 items.
    std::function<QStringList()> BlankClick;
    // The items under a chosen path; an empty list means the level has no level below it.
    std::function<QStringList(const QString&)> ListClick1;
    std::function<QStringList(const QString&, const QString&)> ListClick2;
    std::function<QStringList(const QString&, const QString&, const QString&)> ListClick3;
    // Told of a level-4 choice.
    std::function<void(const QString&, const QString&, const QString&, const QString&)> ListClick4;
};

// The levels, the chosen names and what the clicks do, apart from any widget.
class TVertListModel {
public:
    static constexpr int Levels = 4;
    TVertListHandlers Handlers;

    // The chosen names; setting one leaves the others.
    QString SelText(int level) const { return FNames[level - 1]; }
    void SetSelText(int level, const QString& name) { FNames[level - 1] = name; }
    // The names joined by "/" (an empty first name with a second "x" gives "/x").
    QString ShownText() const;
    // Whether the path is complete for the levels the handlers count (while dropped).
    bool IsSelectionComplete(bool dropped) const;
    void ClearSelection() { FNames = {}; }

    // Loads level 1 afresh (true when there are items); with a complete path, restores it.
    bool Open(bool complete);
    // A click on item `index` of level `level` (1 to 4): true when it chose the item (the
    // drop-down closes), false when it opened the next level or did nothing.
    bool Click(int level, int index);

    bool LevelVisible(int level) const { return FVisible[level - 1]; }
    const QStringList& Items(int level) const { return FItems[level - 1]; }
    int Chosen(int level) const { return FChosen[level - 1]; }
    int VisibleLevels() const;

private:
    void LoadLevel(int level, QStringList items);
    void RestoreLevel(int level, QStringList items);
    QStringList Next(int level, const std::array<QString, 4>& path) const;
    void Choose(int level, const QString& text, const std::array<QString, 4>& path);

    std::array<QStringList, 4> FItems;
    std::array<int, 4> FChosen{-1, -1, -1, -1};
    std::array<bool, 4> FVisible{};
    std::array<QString, 4> FNames;
};

class TFrmVertListControl;

class TVertListControl : public QWidget {
public:
    explicit TVertListControl(QWidget* parent = nullptr);
    ~TVertListControl() override;

    TVertListModel& Model() { return FModel; }
    const TVertListModel& Model() const { return FModel; }
    QString SelText(int level) const { return FModel.SelText(level); }
    void SetSelText(int level, const QString& name);
    QString DefaultText;
    int ItemHeight = 26;
    QString ExtraTag;
    THintType CustomedHintType = THintType::htErr;
    const QString& CustomedHintText() const { return FHintText; }
    void SetCustomedHintText(const QString& text);
    bool ErrorState() const { return CustomedHintType == THintType::htErr && !FHintText.isEmpty(); }

    bool Dropped() const { return FDropped; }
    // The click of the box: opens or closes the drop-down, or clears a complete path.
    void HandleClick(const QPoint& pos);
    void DropDown();
    void CloseUp();
    void ClearSelection();
    QRect ClearButtonRect() const { return {width() - 22, (height() - 12) / 2, 12, 12}; }
    bool ClearButtonShown() const { return FModel.IsSelectionComplete(FDropped); }
    TFrmVertListControl* DropDownForm() const { return FForm; }
    QColor FrameColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TVertListModel FModel;
    TFrmVertListControl* FForm = nullptr;
    bool FDropped = false;
    bool FHover = false;
    QString FHintText;
    TBalloonSlot FBalloon;
};

// The drop-down: one list per visible level, 150 pixels wide and six rows high.
class TFrmVertListControl : public QWidget {
public:
    explicit TFrmVertListControl(TVertListControl* owner);
    // Shows the model's levels as they are now.
    void Rebuild();
    QListWidget* Box(int level) const { return FBoxes[level - 1]; }
    // A click on an item of a level, as the user's.
    void ClickItem(int level, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TVertListControl* FOwner;
    std::array<QListWidget*, 4> FBoxes{};
};

// The address handlers over the address tree: provinces, their cities, districts and streets.
void BindAddressTree(TVertListControl& control, codedict::IJZDZCodeDict* tree);

}  // namespace viewlib
