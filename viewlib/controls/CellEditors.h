#pragma once

#include <functional>

#include <QPersistentModelIndex>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;
class QMouseEvent;

// The in-place editors of the grids' cells: by kind a text edit, a number edit, a date edit, a
// combo box or a search box laid over the cell. Enter and Tab end the editing (a value the
// editor refuses keeps it open with the error balloon), Esc cancels, Up and Down in the text
// editors end it and move to the neighbouring row. Every other way an edit ends (a click on
// another cell, the focus leaving, the view closing) takes the same path.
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
    // Ends the editing: true when the value was taken and the editor closed; false when the
    // value was refused (the editor stays open with its message).
    // With `move` +1 or -1 the grid then goes to the next or previous row.
    bool EndEdit(int move = 0);
    void CancelEdit();
    // The view closes the editor by itself (its current cell moved away): the value is taken
    // as EndEdit takes it, but a refused one cannot keep the editor open.
    void EndEditByView();
    bool Closed() const { return FClosed; }
    // Why the last end of the edit refused the value; empty once a value was taken.
    QString Refusal() const;

protected:
    // Takes the edited value: the cell's own way writes it into the cell through the model and
    // tells OnEndEdit; a derived link saves it its own way. False refuses it (the reason shown).
    virtual bool TakeValue();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The edited value, or nothing when the control refuses its text.
    std::optional<QVariant> EditedValue(QString& error) const;
    void ShowError(const QString& error);
    QAbstractItemView* View() const;
    // The caption of the edited cell's column, for the refusals.
    QString FieldCaption() const;
    // `refocus`: the grid takes the focus back (not when the focus went elsewhere).
    void Close(int move, bool refocus = true);
    // After the focus left the editor for another widget of the window.
    void FocusLeft();
    bool HoldsFocus() const;
    QModelIndex CellIndex() const;
    // A press outside the open drop-down list: the list closes and the press goes on to the
    // widget of this window it was aimed at (a button, another cell), so that one click on
    // "保存" both ends the edit and saves. False when the press is left to the list.
    bool PassPressOn(QMouseEvent& press);

    TEditorKind FKind;
    TUlvEdit* FEdit = nullptr;
    TUlvComboBox* FCombo = nullptr;
    TktXPTolvikDateEdit* FDate = nullptr;
    TIntelligentSearch* FSearch = nullptr;
    QVariant FOriginal;
    bool FMoney = false;
    bool FStarted = false;
    bool FClosed = false;
    bool FEnding = false;
    QString FRefusal;
};

// Ends the cell edit open in `view` by its editor's own path, as Enter does, before the window
// acts on the rows (a save, a move to another record): true when none is open or its value was
// taken; false when the value was refused, the editor then staying open and `refusal` (if
// given) holding why.
bool EndOpenEdit(QAbstractItemView& view, QString* refusal = nullptr);

}  // namespace viewlib
