#pragma once

#include <QComboBox>
#include <QLabel>

#include "viewlib/baseforms/CustomDlgNew.h"

// The main window's dialog base: the main-window build of Tfrm_CustomDlgNew on a grey-blue
// ground with a stretched background picture behind its content. It frees itself once its modal
// loop has ended (deferred: the creator may still read its results right after ShowModal, and
// may also free it at once), so such dialogs are always made with new (or CreateForm).
namespace shellview::forms {

inline constexpr const char* ImeSection = "RunParameter";
inline constexpr const char* ImeKey = "SysIME";
inline constexpr const char* ImeDefault = "-请选择-";
inline constexpr const char* ImeLatinName = "英语";

class Tfrm_DUDICustomDlg : public Tfrm_CustomDlgNew {
public:
    explicit Tfrm_DUDICustomDlg(QWidget* owner = nullptr);

    // The inherited skin; a failure in it is swallowed.
    void ApplySkin() override;
    int ShowModal();

    // A combo whose "ImeMode" property is "imChinese" or "imOpen" gets the open input method
    // named by the user's setting ("ImeName"); any other combo the Latin one, named "英语".
    void SetComboImeMode(QComboBox* combo);

    QLabel* imgDlgBackground;
    viewlib::TVornPanel* pnlDlgBackground;
    viewlib::TVornPanel* pnlDlgClient;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

}  // namespace shellview::forms
