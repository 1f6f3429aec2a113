#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/TaxInfo.h"
#include "viewlib/grid/Columns.h"

// The tax-office information page: download or import of what the tax office assessed for the
// agent, with the update times of the nine items. Each view plug-in builds it on its own page
// base (Tfrm_CustomEx or Tfrm_DUDICustomForm) with its own build's texts.
namespace shellview::settings {

template <class Base>
class TTaxInfoPage : public Base {
public:
    TTaxInfoPage(const TSettingsEnv& env, TTaxInfoBuild build, QWidget* owner = nullptr);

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

protected:
    // The grid shows `count` rows, at most those of the page's own list (no row without its
    // texts).
    void SetRowCount(int count);

    const TSettingsEnv& FEnv;

private:
    template <class F>
    void Handle(const char* name, F&& handler);
    void InitForm();
    void DefineColumns();
    void ShowColumns();
    void ShowRows();
    void PlaceGrid(int top);

    TTaxInfo FRules;
    viewlib::TVSTColumns FColumns;
    std::string FFilePath;
};

extern template class TTaxInfoPage<forms::Tfrm_CustomEx>;
extern template class TTaxInfoPage<forms::Tfrm_DUDICustomForm>;

}  // namespace shellview::settings
