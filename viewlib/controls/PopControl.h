#pragma once

#include <functional>
#include <vector>

#include <QWidget>

// The drop-down action button of the list views ("导入", "导出"): a face with a caption and a
// chevron that opens a list of entries right under itself; a click on an entry reports it and
// closes the list.
namespace viewlib {

struct TPopRec {
    QString ItemCaption;
    // The name of the action the entry stands for (the view's menu item).
    QString ItemName;
    bool ItemVisible = true;
    bool ItemEnabled = true;
};

enum class TPopButtonKind { bkUsually, bkUnUsually };

class TPopControl : public QWidget {
public:
    explicit TPopControl(QWidget* parent = nullptr);

    QString Text;
    QString DefaultText;
    TPopButtonKind ButtonKind = TPopButtonKind::bkUsually;
    QColor BorderColor{65, 133, 242};
    int ItemHeight = 26;
    int ShowMaxCount = 1000;
    std::function<void(TPopControl*, const TPopRec&)> OnPopSelect;
    // Replaces the opening of the list on a click.
    std::function<void(TPopControl*)> OnCustomClick;

    void AddItem(const TPopRec& rec) { FItems.push_back(rec); }
    // Drops every entry; an open list goes with them, so no stale row can be chosen.
    void ClearItems();
    // The entries the list shows: the visible ones, at most ShowMaxCount.
    std::vector<const TPopRec*> ShownItems() const;
    // Opens the list under the button.
    void DropDown();
    QWidget* PopupList() const { return FList; }
    // What a click on row `row` of the open list does: reports an enabled entry and closes.
    void ClickRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::vector<TPopRec> FItems;
    QWidget* FList = nullptr;
    bool FHot = false;
};

}  // namespace viewlib
