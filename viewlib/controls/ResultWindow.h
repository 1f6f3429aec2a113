#pragma once

#include <vector>

#include "rtl/Interface.h"
#include "viewlib/forms/DlgBase.h"

namespace svclib {
struct IUIService;
}

namespace viewlib {

class TUlvSpeedButton;

// Asks `ui` for a ".txt" file (proposing "<title>.txt") and writes `text` into it as UTF-8,
// mode 0600 (results name persons), telling the user how it went; false when nothing was
// written (cancelled or failed). The save of every result window.
bool SaveResultText(svclib::IUIService& ui, const QString& title, const QString& text);

// The result text of a business call, read-only, with a row of buttons from captions separated
// by ";" ("保存;关闭"). "保存" writes the text to a file the user chooses (mode 0600: results
// name persons) and leaves the window open; any other button closes it. The save dialog and the
// messages come from `ui`, or without one from the global variables' UI service.
class TResultWindow : public Tfrm_CustomedDlg {
public:
    TResultWindow(const QString& title, const QString& text, const QString& captions,
                  rtl::Ref<svclib::IUIService> ui = {}, QWidget* parent = nullptr);

    const std::vector<TUlvSpeedButton*>& Buttons() const { return FButtons; }
    // Asks the UI service for a file and writes the text into it; false when nothing was
    // written (cancelled or failed).
    bool SaveText();

private:
    QString FTitle;
    QString FText;
    rtl::Ref<svclib::IUIService> FUI;
    std::vector<TUlvSpeedButton*> FButtons;
};

}  // namespace viewlib
