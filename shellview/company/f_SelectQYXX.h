#pragma once

#include <string>
#include <string_view>

#include <QPushButton>

#include "rtl/DateTime.h"
#include "shellview/company/CompanyEnv.h"
#include "viewlib/forms/DlgBase.h"

class QTableWidget;

// The company picker: several companies share one taxpayer identification number and the user
// picks one of them.
namespace shellview::company {

inline constexpr const char* TextChooseOne = "请选择一家企业！";
inline constexpr const char* TaxOfficePrefix = "国家税务总局";

// A tax office's name without a leading "国家税务总局".
std::string CutTaxOfficePrefix(std::string_view name);
// "yyyy-mm-dd"; empty for the minimum date or 0.
std::string RegistrationDateText(rtl::TDateTime date);
// The shown text of `column` (1 to 9) of a company row.
std::string PickerCellText(framework::IKjywrInfo& company, int column);
// The unshortened text of a column for the full-text balloon: columns 1, 3, 7, 8, 9; empty for
// the others.
std::string PickerFullText(framework::IKjywrInfo& company, int column);

class TfrmSelectQYXX : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmSelectQYXX(TCompanyEnv env, QWidget* parent = nullptr);
    ~TfrmSelectQYXX() override;

    QTableWidget* vstQYXX;
    QPushButton* btnSave;

    // Shows the companies and answers the one chosen, or none.
    rtl::Ref<framework::IKjywrInfo> Pick(framework::IKjywrInfos* companies);
    // Sets the radio mark of `row` (the others are cleared).
    void CheckRow(int row);
    int CheckedRow() const;
    void btnSaveClick();
    const rtl::Ref<framework::IKjywrInfo>& Result() const { return FResult; }
    // The balloon text at a cell, as the mouse shows it.
    std::string BalloonText(int row, int column) const;

    // The close button: no result.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(framework::IKjywrInfos* companies);

    TCompanyEnv FEnv;
    // The grid's viewport, watched for the mouse until the dialog goes.
    QWidget* FViewport = nullptr;
    std::vector<rtl::Ref<framework::IKjywrInfo>> FCompanies;
    rtl::Ref<framework::IKjywrInfo> FResult;
};

rtl::Ref<admincore::IDKDJCompanyPicker> CompanyPickerOf(TfrmSelectQYXX* dialog);

}  // namespace shellview::company
