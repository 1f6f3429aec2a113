#pragma once

#include <QString>
#include <string>
#include <vector>

#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewlib {
class TUlvComboBox;
class TktXPTolvikDateEdit;
}  // namespace viewlib

// The batch edit of the selected persons: one property, one value for all of them (or staff
// numbers counted on from a prefix and a sequence number).
namespace payeeview {

// The properties the batch edit offers, in their order; the person manager accepts no other.
inline constexpr const char* BatchEditProps[] = {"GH",   "NSRZT", "RZSGRQ", "LZRQ",
                                                 "SFGD", "XL",    "KHYH"};
inline constexpr const char* RYZTTipText =
    "【非正常】人员无法填写工资、全年奖金及其他工资薪金收入信息。";

// The sequence number is whole digits (at most 10).
bool IsStaffNumberSequence(std::string_view text);
// One line (CR LF) per selected person whose dates would be out of order with `date` set as
// `prop` ("RZSGRQ" or "LZRQ"; "NSRZT" checks a date of leaving too).
std::string DateOrderLines(payeecore::INsrItems& persons, std::string_view prop,
                           rtl::TDateTime date);
// "%s" for the state, "%q" for the rest.
std::string BatchEditFormat(std::string_view prop);

// The tip the user may switch off ("NoTip", key in the user configuration).
void ShowNoTipMessage(std::string_view key, std::string_view text);

// The view's "批量修改": the dialog over a copy of the selection, then the manager for the
// persons not waiting for feedback. True when persons were changed.
bool BatchModifyNSR(const std::vector<payeecore::INsrItem*>& selected);

struct TcbxItem {
    int Flag = 0;
    rtl::Ref<framework::IColumnInfo> Column;
};

class TfrmNsrPlxg : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmNsrPlxg(QWidget* parent = nullptr);
    ~TfrmNsrPlxg() override;

    // Fills the dialog, shows it modally; true when it closed with OK. The three outputs are
    // written in every case (empty on cancel).
    bool Execute(payeecore::ITaxNsrManager* manager, payeecore::INsrItems* persons,
                 std::string& propName, std::string& value, std::string& format);

    QLabel* lblSelectNsr;
    QLabel* lblEditProp;
    viewlib::TUlvComboBox* cbxEditProp;
    QLabel* lblProp;
    viewlib::TUlvComboBox* cbxProp;
    QLineEdit* edtProp;
    QLabel* lblProp2;
    QLineEdit* edtProp2;
    viewlib::TktXPTolvikDateEdit* dtpEdtProp;
    QCheckBox* chkClearLZRQ;
    QLabel* lblLZRQ;
    viewlib::TktXPTolvikDateEdit* dtpEdtLZRQ;
    QLabel* imgNote;
    QLabel* lblNote;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void InitViewData();
    void cbxEditPropChange();
    void cbxPropChange();
    void btnOKClick();
    bool CheckData();
    bool SaveData();
    bool GetPropName(std::string& propName, std::string& caption) const;
    void SetPropValueByName(const std::string& propName);

    std::string FPropName, FValue, FFormat;

private:
    void Fail(std::string_view text, QWidget* focus);

    rtl::Ref<payeecore::ITaxNsrManager> FManager;
    rtl::Ref<payeecore::INsrItems> FPersons;
    std::vector<TcbxItem> FItems;
    // Set once a selected person is found to be normal; stays set.
    bool FHasNormal = false;
};

}  // namespace payeeview
