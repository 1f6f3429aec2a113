#pragma once

#include <QLabel>
#include <QPushButton>

#include "viewlib/forms/DlgBase.h"

namespace payeeview {

// The question before the persons of the older client are copied ("同步人员").
class Tfrm_ClerkTransConfirm : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_ClerkTransConfirm(QWidget* parent = nullptr);

    QLabel* lblQuestion;
    QLabel* lblTipTitle;
    QLabel* lblTip;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// Shows the question modally, centred on the screen; true when "确定" closed it.
bool ConfirmClerkTrans(QWidget* owner);

}  // namespace payeeview
