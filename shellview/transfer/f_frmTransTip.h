#pragma once

#include <QFrame>
#include <QLabel>

#include "viewlib/baseforms/CustomDlgNew.h"

namespace viewlib {
class TUlvSpeedButton;
}

namespace shellview::transfer {

// The notice that offers the one-time transfer: one paragraph in a framed box with its red
// parts, the orange hint on the persons copied, and one button "马上迁移".
class Tfrm_TransferTips : public forms::Tfrm_CustomDlgNew {
public:
    explicit Tfrm_TransferTips(QWidget* owner = nullptr);

    QFrame* pnlText;
    QLabel* lblText;
    QLabel* lblHint;
    // "马上迁移": ends with OK.
    viewlib::TUlvSpeedButton* btn_Add;
    // "无需迁移": ends with Cancel; hidden.
    viewlib::TUlvSpeedButton* btn_Cancel;
};

}  // namespace shellview::transfer
