#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/window/IHostWindows.h"
#include "withholdview/schedules/f_YKYJInsSchedule.h"

// The rules of an insurance schedule view, without its window: what is loaded, what may be
// edited, template download, import and export.
namespace withholdview {

class TFuBFillController {
public:
    explicit TFuBFillController(TInsKind kind);

    const TInsTexts& Texts() const { return InsTexts(FKind); }
    TInsKind Kind() const { return FKind; }
    IInsSchedule& Model() { return *FModel; }

    // The month's declaration record: SDYF and whether it may be edited.
    void FormCreate();
    // "yyyy年MM月" of SDYF.
    std::string MonthText() const;
    // The manager's month, with the stored rows that lost their amount removed; false (and the
    // previous list kept) when a step failed.
    bool LoadData();
    // Whether the editor may open on a line: `focused` -1 for none; the warning above 200.00.
    bool BeforeEdit(int32_t focused, bool selected);
    void DownloadTemplate();
    // True when rows were saved (the view then reloads).
    bool Import();
    void Export();
    // Tells the main view that the month changed.
    void NotifyMainView();
    bool Busy() const { return FBusy; }

    std::string SDYF;
    bool Editable = false;
    host::THandle MainFormHandle = 0;

private:
    // The save dialog's file with ".xls" appended, empty when the user or the target check
    // stopped.
    std::string AskTarget(const char* proposed);
    // The export's template held by another program: said, and true.
    bool ExportTemplateInUse();
    TInsKind FKind;
    std::unique_ptr<IInsSchedule> FModel;
    bool FBusy = false;
};

}  // namespace withholdview
