#pragma once

#include <QToolButton>

#include "viewlib/baseforms/CustomForm.h"

namespace viewlib {
class TVornPanel;
}

// A page with the tool-page buttons at the right end of its tool bar: maximise the page area
// ("最大化窗口"), restore it ("恢复窗口") and close the page ("关闭窗口"); each change of the
// page area is announced to the host with copy-data 1329 "max" or "reset".
namespace shellview::forms {

inline constexpr const char* ToolPageMaxHint = "最大化窗口";
inline constexpr const char* ToolPageFormHint = "恢复窗口";
inline constexpr const char* ToolPageCloseHint = "关闭窗口";

class Tfrm_CustomEx : public Tfrm_Custom {
public:
    explicit Tfrm_CustomEx(QWidget* owner = nullptr);

    void ApplySkin() override;

    // 1 normal (maximise offered), 2 maximised (restore offered); other values are only kept.
    int ToolPageState() const { return FToolPageState; }
    void SetToolPageState(int state);

    // Hidden by default; a page shows it where its tool bar offers the buttons.
    viewlib::TVornPanel* pnlToolResize = nullptr;
    QToolButton* spToolPageMax = nullptr;
    QToolButton* spToolPageForm = nullptr;
    QToolButton* spToolPageClose = nullptr;

    void spToolPageMaxClick();
    void spToolPageFormClick();
    void spToolPageCloseClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Keeps the buttons at the tool bar's right end while the tool bar is shown.
    void FormResize();

private:
    int FToolPageState = 1;
};

}  // namespace shellview::forms
