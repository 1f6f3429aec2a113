#pragma once

#include <functional>

#include <QPersistentModelIndex>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;

// The in-place editors of the grids' cells: by kind a text edit, a number edit, a date edit, a
// combo box or a search box laid over the cell. Enter and Tab end the editing (a value the
// editor refuses keeps it open with the error balloon), Esc cancels, Up and Down in the text
// editors end it and move to the neighbouring row.
namespace viewlib {

class TUlvEdit;
class TUlvComboBox;
class TktXPTolvikDateEdit;
class TIntelligentSearch;

enum class TEditorKind {
    Text = 0,
    Number = 1,
    Date = 2,
    Combo = 3,
    None = 4,
    Unicode = 5,
    Search = 6,
    DateEx = 7,
};

class TPropertyEditLink : public QWidget {
    Q_OBJECT
    // What the grid's delegate reads and writes: the cell's value.
    Q_PROPERTY(QVariant CellValue READ CellValue WRITE SetCellValue USER true)

public:
    // `parent` is the grid's viewport, as the grid's delegate gives it.
    TPropertyEditLink(TEditorKind kind, QWidget* parent);

    // A derived link answers true to refuse editing the cell: the grid then opens no editor.
    virtual bool PrepareRefused() const { return false; }

    TEditorKind Kind() const { return FKind; }
    TUlvEdit* Edit() const { return FEdit; }
    TUlvComboBox* Combo() const { return FCombo; }
    TktXPTolvikDateEdit* DateEdit() const { return FDate; }
    TIntelligentSearch* Search() const { return FSearch; }
    QWidget* Control() const;

    // A number cell holding money: exact amounts, a minus sign only when the field may be
    // negative.
    void SetMoney(bool mayBeNegative);
    // Fills the combo box when editing begins.
    std::function<void(TUlvComboBox*)> OnInitComboBox;
    std::function<void(TIntelligentSearch*)> OnInitIntelligentSearch;
    // Told once the value is in the cell.
    std::function<void(TPropertyEditLink*)> OnEndEdit;
    // The view's check of a value: an error text refuses it.
    std::function<QString(const QVariant&)> OnValidate;

    QVariant CellValue() const;
    void SetCellValue(const QVariant& value);
    // Ends the editing: true when the value was written and the editor closed; false when the
    // value was refused (the editor stays open with the balloon).
    // With `move` +1 or -1 the grid then goes to the next or previous row.
    bool EndEdit(int move = 0);
    void CancelEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The edited value, or nothing when the control refuses its text.
    std::optional<QVariant> EditedValue(QString& error) const;
    void ShowError(const QString& error);
    QAbstractItemView* View() const;
    void Close(int move);

    TEditorKind FKind;
    TUlvEdit* FEdit = nullptr;
    TUlvComboBox* FCombo = nullptr;
    TktXPTolvikDateEdit* FDate = nullptr;
    TIntelligentSearch* FSearch = nullptr;
    QVariant FOriginal;
    bool FMoney = false;
    bool FStarted = false;
    bool FClosed = false;
};

}  // namespace viewlib
