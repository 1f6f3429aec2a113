#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/TaxInfo.h"
#include "viewlib/grid/Columns.h"

// The tax-office information page: download or import of what the tax office assessed for the
// agent, with the update times of the nine items.
namespace shellview::settings {

class Tfrm_TaxInfoMgr : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_TaxInfoMgr(const TSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QToolButton* btnDownLoad;
    QWidget* pnlFile;
    QLineEdit* edtPZBFileName;
    QPushButton* sBtnSelectPzbFile;
    QWidget* pnlDownload;
    QRadioButton* rbnDownload;
    QRadioButton* rbnMediumImp;
    QTableWidget* VSTGrid;

    const TTaxInfo& Rules() const { return FRules; }
    const viewlib::TVSTColumns& Columns() const { return FColumns; }

    void btnSaveClick();
    void btnDownLoadClick();
    void sBtnSelectPzbFileClick();
    void rbnDownloadClick();
    void rbnMediumImpClick();

private:
    void InitForm();
    void DefineColumns();
    void ShowColumns();
    void ShowRows();
    void PlaceGrid(int top);

    const TSettingsEnv& FEnv;
    TTaxInfo FRules;
    viewlib::TVSTColumns FColumns;
    std::string FFilePath;
};

}  // namespace shellview::settings
