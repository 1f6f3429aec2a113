#pragma once

#include <string>

#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

class QLineEdit;
class QPushButton;

// The declaration-password prompt of the platform downloads and the identity-credential step
// that uses it. The password itself is never kept: only its digest goes into the one request.
namespace withholdview {

class TFrm_SBMMEdit : public viewlib::Tfrm_CustomedDlg {
    Q_OBJECT
public:
    TFrm_SBMMEdit();

    QLineEdit* edtSbmm = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnSaveClick();
    void btnCancelClick();
    // The trimmed text confirmed with "确认", handed out once.
    std::string TakePassword();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    std::string FPassword;
};

// Shows the prompt modally: 1 "确认" with the trimmed text in `password`, 2 "取消" (password
// then empty). The prompt's field is emptied when it closes.
int ShowSBMMEdit(std::string& password);

// The certificate type with which the company declares by password.
inline constexpr const char* PasswordCAType = "0006";

// Fetches the identity credential of `kind` (0 health, 1 pension) before a platform download:
// with the certificate type "0006" the prompt asks for the password ("取消" ends quietly, nothing
// is requested), any other type sends an empty text. The manager's failure text is shown. True
// when the credential was stored.
bool DownloadCredential(withholdcore::IUlv_YKYJ_ZBXZDDKManager& manager, int32_t kind,
                        const std::string& caType);

}  // namespace withholdview
