#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rtl/Interface.h"
#include "withholdview/schedules/f_YKYJInsSchedule.h"

// The rules of the insurance row editor, without its window: the working copy of one person's
// policies, the checks before saving, walking to the neighbouring persons and the close prompt.
namespace withholdview {

// What the schedule view answers when the editor walks: the flags and the newly focused summary.
struct TInsNavResult {
    bool AtStart = false;
    bool AtEnd = false;
    rtl::Ref<rtl::IInterface> Summary;
};
using TInsNavigate = std::function<TInsNavResult(bool forward)>;
using TInsNotify = std::function<void()>;

class TInsEditController {
public:
    // The persons' limit of policy rows in a month.
    static constexpr int32_t MaxRows = 5;

    explicit TInsEditController(TInsKind kind);

    const TInsTexts& Texts() const { return InsTexts(FKind); }
    TInsKind Kind() const { return FKind; }
    IInsEditModel& Model() { return *FModel; }

    // Each opening reads the month's state and the manager anew and works on a copy of
    // `summary`.
    void Open(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate);
    // The display text of every cell, rows joined by "|" and cells by ",".
    std::string Snapshot();
    bool Changed() { return Snapshot() != SavedSnapshot; }

    // The add icon: a new row up to the limit, else the refusal.
    void AddClicked();
    void DeleteClicked(int32_t row);
    // The end of a cell edit; a text that does not convert keeps the old value.
    void EndEdit(int32_t row, int column, const std::string& text);
    // -1 stop, 0 go on; shows the refusal or the warning.
    int32_t CheckSave();
    bool DoSave();
    bool SaveClicked();
    // "上一条" / "下一条": true when the editor moved to another person.
    bool GotoRecord(bool forward);
    // The close prompt: true when the dialog may close.
    bool CanClose();

    bool Editable = false;
    bool PrevEnabled = true;
    bool NextEnabled = true;
    std::string SavedSnapshot;
    // The window's grid: shown again, and the cell of a refusal given its editor.
    std::function<void()> OnRefresh;
    std::function<void(int32_t row, int column)> OnFocusCell;
    std::function<void(int32_t row)> OnRowChanged;

private:
    void LogError(const char* step, const std::exception& e) const;
    // The header's empty row for a person without rows; not a change of the user's.
    void ShowHeader();
    void Refresh();
    TInsKind FKind;
    std::unique_ptr<IInsEditModel> FModel;
    TInsNotify FNotify;
    TInsNavigate FNavigate;
};

}  // namespace withholdview
