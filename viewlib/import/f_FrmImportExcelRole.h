#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>

#include "viewlib/forms/DlgBase.h"
#include "viewlib/import/f_ImportExcelRole.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace viewlib {
class TIntelligentSearch;
}

// The column mapping dialog "导入规则设置" and the routine the import flow calls.
namespace withholdview::import {

// The in-grid editor of the mapping grid: a text edit (kind 0), a date edit (1) or a search
// list with fixed items (2). Committing goes through the cell's callback; a false answer keeps
// the editor open.
class TExcelRoleVstEditLink {
public:
    using TCommit = std::function<bool(QTreeWidgetItem* node, int column, const QString& text,
                                       int selectedIndex)>;
    TExcelRoleVstEditLink(int kind, int mode, QString itemText, int maxLength, int decimals);
    ~TExcelRoleVstEditLink();

    bool PrepareEdit(QTreeWidget* tree, QTreeWidgetItem* node, int column, TCommit commit);
    bool BeginEdit();
    bool CancelEdit();
    bool EndEdit();
    QRect GetBounds() const;
    void SetBounds(const QRect& rect);

    QWidget* Editor() const { return FEditor; }
    viewlib::TIntelligentSearch* Search() const;
    // The editor's current text.
    QString Text() const;

private:
    int FKind, FMode;
    QString FItemText;
    int FMaxLength, FDecimals;
    QTreeWidget* FTree = nullptr;
    QTreeWidgetItem* FNode = nullptr;
    int FColumn = -1;
    int FSelected = -1;
    TCommit FCommit;
    QPointer<QWidget> FEditor;
};

class TfrmImportExcelRole : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmImportExcelRole(QWidget* parent = nullptr);
    ~TfrmImportExcelRole() override;

    bool InitConfigForm(const std::string& fileName, const std::string& configKey,
                        framework::IColumnInfos* columns, TExcelColumnInfoRecs& records,
                        std::string& errorText, svclib::IProgressView* progress,
                        const std::string& templateFile);

    QLabel* lblCaption;
    QLabel* lblRedFields;
    QTreeWidget* VSTDataView;
    QPushButton* btnReSet;
    QPushButton* btnNext;

    void btnNextClick();
    void btnReSetClick();
    void RefreshGrid();
    // A click on a cell: column 2 opens its editor.
    void VSTDataViewClick(int row, int column);
    void VSTDataViewExit();
    TExcelRoleVstEditLink* EditLink() const { return FEditLink.get(); }
    TExcelRoleController& Controller() { return *FController; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowCaption();
    std::unique_ptr<TExcelRoleController> FController;
    std::unique_ptr<TExcelRoleVstEditLink> FEditLink;
};

// Decides the mapping of the workbook's columns into `records`: silently for the standard
// template, else through the dialog. False when the file cannot be used (`errorText` then tells
// why, or is empty when a message was shown already or the user closed the dialog).
bool GetExcelRoleText(const std::string& fileName, const std::string& configKey,
                      framework::IColumnInfos* columns, TExcelColumnInfoRecs& records,
                      std::string& errorText, svclib::IProgressView* progress,
                      const std::string& templateFile);

}  // namespace withholdview::import
