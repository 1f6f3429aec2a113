#pragma once

#include <memory>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "shellview/registration/NewCompanyRules.h"
#include "shellview/registration/f_frameBaseInfo.h"
#include "viewlib/controls/SpeedButton.h"

// The add-company dialogs of the company manager: the wizard's identity page of the route inside
// a dialog with "保存" and "关闭". Accepted (mrOk) once a company was added.
namespace shellview::registration {

class TFrmNewCompanyBase : public forms::Tfrm_CustomDlgNew {
public:
    TFrmNewCompanyBase(IRegisteEnv& env, TRegPage kind, TNewCompanyRules::TCopyOfCurrent copy,
                       QWidget* owner);
    ~TFrmNewCompanyBase() override;

    viewlib::TUlvSpeedButton* btnSave;
    viewlib::TUlvSpeedButton* btnCancel;

    TRegPage Kind() const { return FKind; }
    TFrameIdentityBase& Page() { return *FPage; }
    void btnSaveClick();
    void btnCancelClick();

protected:
    // The page's body height before the route's own changes.
    static constexpr int BaseHeight = 44 + RegPageHeight + 50;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    virtual void FormShow();
    // The page's field texts and edits.
    virtual TRegisteInput Input() = 0;
    virtual QWidget* FieldEdit(TRegField field) = 0;
    // SBMM and ZJ: both edits emptied, the focus on the first.
    virtual void EmptyEdits() {}
    void SetPage(TFrameIdentityBase* page);

    IRegisteEnv& FEnv;

private:
    TRegPage FKind;
    TNewCompanyRules::TCopyOfCurrent FCopy;
    TFrameIdentityBase* FPage = nullptr;
    std::unique_ptr<TNewCompanyRules> FRules;
    bool FSaving = false;
};

class Tfrm_NewCompany_STD : public TFrmNewCompanyBase {
public:
    Tfrm_NewCompany_STD(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                        QWidget* owner = nullptr);
    TFrameBaseInfo_STD* Fields;

protected:
    void FormShow() override;
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
};

class Tfrm_NewCompany_SBMM : public TFrmNewCompanyBase {
public:
    Tfrm_NewCompany_SBMM(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                         QWidget* owner = nullptr);
    TframeBaseInfo_SBMM* Fields;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
    void EmptyEdits() override;
};

class Tfrm_NewCompany_SH : public TFrmNewCompanyBase {
public:
    Tfrm_NewCompany_SH(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                       QWidget* owner = nullptr);
    TframeBaseInfo_SH* Fields;
    // The page's number field under the dialog's name.
    viewlib::TUlvEdit* edtNSRSBH;

protected:
    void FormShow() override;
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
};

class Tfrm_NewCompany_ZJ : public TFrmNewCompanyBase {
public:
    Tfrm_NewCompany_ZJ(IRegisteEnv& env, TNewCompanyRules::TCopyOfCurrent copy,
                       QWidget* owner = nullptr);
    TframeBaseInfo_ZJ* Fields;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
    void EmptyEdits() override;
};

// The dialog of the wizard's rule for the configuration and the host's region.
std::unique_ptr<TFrmNewCompanyBase> CreateNewCompanyDialog(IRegisteEnv& env,
                                                           TNewCompanyRules::TCopyOfCurrent copy,
                                                           QWidget* owner = nullptr);

}  // namespace shellview::registration
