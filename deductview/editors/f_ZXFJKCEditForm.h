#pragma once

#include <memory>
#include <span>
#include <vector>

#include <QStringList>

#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace viewlib {
class TIntelligentSearch;
class TUlvComboBox;
class TUlvEdit;
class TVSTGridViewer;
}  // namespace viewlib

// The window every deduction editor shares: notice, person panel, grid panels with their add and
// delete buttons, the bottom buttons and the in-place cell editor that hands its value to the
// editor's rules instead of the cell.
namespace deductview {

// A cell editor of the deduction grids. A refused cell opens no editor at all; the value goes to
// OnTake, never straight into the row.
class TZXFJKCEditLink : public viewlib::TPropertyEditLink {
public:
    TZXFJKCEditLink(viewlib::TEditorKind kind, QWidget* parent, bool refused = false);
    bool PrepareRefused() const override { return FRefused; }
    // A drop-down or search box counts only when the user chose an entry.
    bool Chosen() const { return FChosen; }
    // The date edit's text "yyyy-MM-dd", empty for no date.
    QString DateValue() const;
    std::function<void(TZXFJKCEditLink*)> OnTake;

protected:
    bool TakeValue() override;
    // A press on the editor's own control (the search box ignores presses) must not reach the
    // grid, which would end the edit before the choice is made.
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool FRefused;
    bool FChosen = false;
};

// One grid column: caption, the field the editor starts from, width, the editor (None: none) and
// alignment (0 left, 1 right, 2 centre).
struct TEditColumn {
    const char* Caption;
    const char* Prop;
    int Width;
    viewlib::TEditorKind Editor;
    int Alignment = 0;
};

class Tfrm_ZXFJKCEditBase : public viewlib::Tfrm_CustomedDlg {
public:
    Tfrm_ZXFJKCEditBase(const TEditorTexts& texts,
                        rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
                        const std::string& incomeMonth);
    ~Tfrm_ZXFJKCEditBase() override;

    TZXFJKCEditController Ctrl;
    viewlib::TIntelligentSearch* edtXM = nullptr;
    viewlib::TUlvEdit* edtZZLX = nullptr;
    viewlib::TIntelligentSearch* edtZZHM = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // The opening as the list view asks it, then the form shown.
    void Prepare(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                 TNavigateEvent navigate, TAfterSaveEvent afterSave);
    // Title, persons, buttons by mode, readiness, and the record shown.
    virtual void DoInitForm();
    // The person fields, then the kind's grids (and main fields with `withMain`).
    virtual void SetDataToView(bool withMain);
    void btnSaveClick();
    void btnPrevClick() { Step(false); }
    void btnNextClick() { Step(true); }
    // A person chosen in either search.
    void edtNsrCompleteSelect(int choice);
    // The grids' open edits ended by their own path; false when one refused its value.
    bool EndEdits();

protected:
    void done(int result) override;
    virtual void UpdateButtons();
    virtual std::vector<viewlib::TVSTGridViewer*> Grids() const = 0;

    void AddNotice(const QStringList& lines);
    void AddPersonPanel(const char* caption);
    // A titled panel with "新增" / "删除" and a grid of the columns.
    viewlib::TVSTGridViewer* AddGridPanel(const char* caption, std::span<const TEditColumn> columns,
                                          QPushButton*& add, QPushButton*& remove,
                                          const char* name);
    // The grid shows exactly these rows; a selected row index stays when it still exists.
    static void ShowRows(viewlib::TVSTGridViewer& grid,
                         const std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>>& rows);
    // The focused row of a grid, nullptr for none.
    static deductcore::IUlv_ZXFJKC_SBMXB* FocusedRow(viewlib::TVSTGridViewer& grid);
    QVBoxLayout* Body = nullptr;
    QLabel* MakeRequiredMark(QWidget* parent);

private:
    void Step(bool forward);
    void InitNsrList();
    std::vector<TPersonChoice> FChoices;
    std::vector<std::unique_ptr<viewlib::TVSTGridViewer>> FGrids;
    bool FClosing = false;
};

// The lines of a dictionary's list text.
QStringList DictLines(const std::string& text);
// A drop-down's chosen code: its related code, the placeholder passing its own text on.
QString ChosenCode(viewlib::TUlvComboBox* combo);
// The update time "yyyy-MM-dd hh:mm:ss", empty when not set.
QString StampText(rtl::TDateTime stamp);

}  // namespace deductview
