#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "payeecore/api/f_CqwjrPzxxIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeeview/f_NsrViewRules.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QTimer;
class QToolButton;

namespace viewlib {
class TIntelligentSearch;
class TUlvCheckBox;
class TUlvComboBox;
class TUlvEdit;
class TVertListControl;
class TktXPTolvikDateEdit;
}  // namespace viewlib

namespace withholdview {
class TKTDKDJHintMgr;
}

namespace payeeview {

class TAddressPreloader;

// The modal editor of one person: add (mode 0) or change (mode 1), in the layout for persons at
// home or from abroad. Controls are named by the person field they edit after a six-character
// prefix; leaving one checks that field alone and shows the result as a balloon.
class TfrmNsrEditView : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmNsrEditView(QWidget* parent = nullptr);
    ~TfrmNsrEditView() override;

    rtl::Ref<payeecore::INsrItem> FNsrItem;
    rtl::Ref<payeecore::INsrItem> FOldNsrItem;
    int FEditMode = 0;
    bool FIsForeign = false;
    int FNsrzt = 0;
    bool FCheckClose = true;
    bool FAutoFixed = false;
    QString FInputSnapshot;
    TWheelScroll FWheel;
    std::string FRareFontFile;
    bool FRareFontLoaded = false;
    // The application-font ids of the two rare-character fonts while they are loaded.
    std::vector<int> FRareFontIds;
    // The labels' help texts; the application's tool tips are balloons while it lives.
    std::unique_ptr<withholdview::TKTDKDJHintMgr> FHintMgr;
    // The person's certificate images, loaded when the setting "IsCqwjr" is on (taken at creation).
    bool FIsCqwjr = false;
    rtl::Ref<payeecore::ICqwjrRyxxItem> FZJXXItems;
    // Opens a URL in the desktop's browser (replaced in tests).
    std::function<void(const std::string&)> OpenUrl;

    QWidget* pnlJBXX;
    QWidget* pnlJcxxMid;
    QWidget* pnlJcxxBottom;
    QWidget* pnlLXFS;
    QWidget* pnlRZSGXX;
    QWidget* pnlCRJ;
    QWidget* pnlGDTZXX;
    QScrollArea* scrlArea;
    QLabel* lblRZSYXX;
    viewlib::TUlvEdit* edtEdtXM;
    viewlib::TIntelligentSearch* cbbEdtGJ;
    viewlib::TUlvComboBox* cbbEdtZZLX;
    viewlib::TUlvEdit* edtEdtZZHM;
    QToolButton* btnZC;
    QToolButton* btnFZC;
    QLabel* labSPZ;
    QWidget* pnlSPZ;
    viewlib::TUlvEdit* edtEdtXMZW;
    QLabel* lblXMZW;
    viewlib::TUlvComboBox* cbbEdtQTZZLX;
    viewlib::TUlvEdit* edtEdtQTZZHM;
    viewlib::TIntelligentSearch* cbbEdtCSD;
    viewlib::TUlvComboBox* cbbEdtXB;
    viewlib::TktXPTolvikDateEdit* dtpEdtCSNY;
    viewlib::TUlvComboBox* cbbEdtXL;
    viewlib::TUlvEdit* edtEdtNSRSBH;
    viewlib::TUlvCheckBox* chbEdtSFCJ;
    viewlib::TUlvCheckBox* chbEdtSFLS;
    viewlib::TUlvCheckBox* chbEdtSFGL;
    viewlib::TUlvEdit* edtEdtCJZH;
    viewlib::TUlvEdit* edtEdtLSZH;
    viewlib::TUlvEdit* edtEdtBZ;
    viewlib::TUlvEdit* edtEdtLXDH;
    viewlib::TUlvEdit* edtEdtDZYX;
    viewlib::TVertListControl* vlcEdtLXDZ_SHENG;
    viewlib::TUlvEdit* edtEdtLXDZ;
    viewlib::TVertListControl* vlcEdtNEWLXDZ_SHENG;
    viewlib::TUlvEdit* edtEdtNEWLXDZ_XXDZ;
    QLabel* lblHJSZD;
    viewlib::TVertListControl* vlcEdtHJSZD_SHENG;
    viewlib::TUlvEdit* cbbEdtHJSZD_XXDZ;
    viewlib::TIntelligentSearch* cbbEdtKHYH;
    viewlib::TUlvEdit* edtEdtYHZH;
    viewlib::TUlvComboBox* cbbEdtSFGY;
    viewlib::TUlvComboBox* cbbEdtZW;
    viewlib::TktXPTolvikDateEdit* dtpEdtRZSGRQ;
    viewlib::TktXPTolvikDateEdit* dtpEdtLZRQ;
    viewlib::TktXPTolvikDateEdit* dtpEdtSCRJSJ;
    viewlib::TktXPTolvikDateEdit* dtpEdtYJLJSJ;
    viewlib::TUlvEdit* edtEdtGH;
    viewlib::TUlvEdit* edtEdtGRGBZE;
    viewlib::TUlvEdit* edtEdtGRTZBL;
    QLabel* lbl_RZSGRQ;
    QLabel* lbl_LZRQ;
    QLabel* lbl_DH;
    QLabel* lbl_SCRJSJ;
    QLabel* lbl_YJLJSJ;
    QLabel* lbl_CSD;
    QLabel* lbl_CJZH;
    QLabel* lbl_LSZH;
    QPushButton* btnSave;
    QTimer* tmrSetData;
    std::unique_ptr<TAddressPreloader> Preloader;

    void InitView();
    void DoFormControlsInit();
    void tmrSetDataTimer();
    void SetDataToView();
    void cbbEdtZZLXChange();
    void cbbEdtSFGYChange();
    void btnZCClick();
    void btnFZCClick();
    void chbEdtSFCJClick();
    void chbEdtSFLSClick();
    void labSPZClick();
    // A wheel message; true when it scrolled.
    bool FormMouseWheel(int delta);
    // Leaving a control: its field checked alone.
    void ValidateControl(QWidget* control);
    // Why the text typed into `control` is no value of its field (an amount, a date), with the
    // field's caption; empty when it is one.
    static QString TypedTextError(QWidget* control);
    bool DoSave();
    bool DoCheckViewData();
    void GetDataFromView();
    bool CheckData();
    void btnSaveClick();
    // The close prompt; true when the dialog may close.
    bool FormCloseQuery();
    // The fingerprint of the inputs.
    QString InputFingerprint() const;
    // The code of the shown document kind.
    std::string CurrentZZLX() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void FormCreate();
    void BuildForm();
    void RebuildNationalityChoices(std::string_view zzlx);
    void SetCountryText(viewlib::TIntelligentSearch* box, const std::string& code);
    void SetComboName(viewlib::TUlvComboBox* box, const QString& name);
    void SetControlsEnabled(bool on);
    void SetTabOrder(QWidget* container);
    void StartPreload();
    bool FShown = false;
    bool FClosing = false;
};

// Opens the editor modally: mode 0 adds a person (none given), 1 changes `person`. 1 when it
// saved, otherwise the dialog's close result.
int ShowNsrEditView(payeecore::INsrItem* person, int mode);

}  // namespace payeeview
