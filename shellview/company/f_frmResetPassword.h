#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/settings/PasswordRules.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QStackedWidget;
class QTimer;

namespace viewlib {
class TUlvComboBox;
class TUlvEdit;
}  // namespace viewlib

// The reset of the forgotten local login password: the user proves knowledge of the data by
// naming up to three recorded persons (each usable once) or, with no person recorded, by the
// real-name account; then sets the new password.
namespace shellview::company {

inline constexpr const char* TextRowMissing = "姓名、证照类型、证照号码不能为空！";
inline constexpr const char* TextChooseKind = "－请选择－";
inline constexpr int MaxResetRows = 3;
// More persons are not read: three rows are all that can be proved.
inline constexpr size_t MaxResetPersons = 100000;

struct TResetPerson {
    int32_t ZZLX = 0;
    std::string XM;
    std::string ZZHM;
    bool Used = false;
};

// One identity row as entered: trimmed texts, the kind's code (0 for none) and its name.
struct TResetRow {
    std::string XM;
    int32_t KindCode = 0;
    std::string KindName;
    std::string ZZHM;
};

// Checks the rows in order against the persons, marking each matched person used (the marks
// are cleared first). -1 when every row passed; else the index of the first failing row with
// its message.
int CheckResetRows(std::vector<TResetPerson>& persons, const std::vector<TResetRow>& rows,
                   std::string& message);

class TfrmResetPassword : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmResetPassword(TCompanyEnv env, QWidget* parent = nullptr);

    QStackedWidget* pgcMain;
    QWidget* tsStep1;
    QWidget* tsIdentity;
    QWidget* tsStep2;
    QWidget* tsStep3;
    QWidget* pnlNsr[MaxResetRows];
    viewlib::TUlvEdit* edtXM[MaxResetRows];
    viewlib::TUlvComboBox* cboZZLX[MaxResetRows];
    viewlib::TUlvEdit* edtZZHM[MaxResetRows];
    viewlib::TUlvEdit* edtAccount;
    viewlib::TUlvEdit* edtAccountPassword;
    QLabel* lblXMM;
    viewlib::TUlvEdit* edtXMM;
    viewlib::TUlvEdit* edtQRMM;
    QPushButton* btnNext;
    QPushButton* btnCancle;
    QPushButton* btnOk;
    QTimer* tmrLoadData;

    const std::vector<TResetPerson>& Persons() const { return FPersons; }
    // Reads the persons and prepares the first page (the load timer's work).
    void tmrLoadDataTimer();
    void btnNextClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool LoadCompany();
    void FillKinds(int row);
    void NextOnIdentityRows();
    void NextOnAccount();
    void NextOnPassword();

    TCompanyEnv FEnv;
    std::vector<TResetPerson> FPersons;
};

// Shows the reset dialog owned by `owner`; the current company's KJYWRID is restored afterwards.
void ShowResetPassword(QWidget* owner, const TCompanyEnv& env = DefaultCompanyEnv());

}  // namespace shellview::company
