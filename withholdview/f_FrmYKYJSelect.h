#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "rtl/Currency.h"
#include "viewlib/forms/ViewEmbedding.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The income-item chooser and the schedule chooser of the main view's first and third step.
namespace withholdview {

// 1 "未填写", 2 "已填写", 3 "待完善", 4 "无需填写", any other "全部".
QString GetFillStateText(int state);

// One row of a chooser.
struct TShowItem {
    QString Code;
    QString Name;
    int Count = 0;
    rtl::Currency Amount;
    QString State;
    QString ViewCode;  // income-item chooser only
};

enum class TChooserKind { SDXM, FuB };

// The text of a cell (columns 0..4).
QString ChooserCellText(const TShowItem& item, int column);
// The colour of a cell; invalid for the grid's default colour.
QColor ChooserCellColor(TChooserKind kind, const TShowItem& item, int column);
// The state text of the reduction row from its two lists' fill states, and of the insurance rows
// from their list's size and fill state.
QString ReductionRowState(int reductionState, int exemptionState);
QString InsuranceRowState(int listCount, int fillState);

// The shared form: head with title and month, grid of rows.
class Tfrm_SelectBase : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    Tfrm_SelectBase(QWidget* owner, TChooserKind kind, const char* title,
                    const std::vector<const char*>& columns);

    int32_t HostValue = 0;
    std::vector<TShowItem> Rows;
    QLabel* lblBBInfo;
    QLabel* lbl_NY;
    QTreeWidget* VSTMain;

    virtual void InitNodeItems() = 0;
    void RefreshUI();
    // A click on a cell: columns 0 and 4 open the row's view.
    void CellClicked(int row, int column);

protected:
    void showEvent(QShowEvent* e) override;
    virtual std::string RowParams(const TShowItem& item) const = 0;
    std::string MainFormParam() const;
    const char* LogName() const { return FKind == TChooserKind::SDXM ? "Tfrm_SelectSDXM" : "Tfrm_SelectFuB"; }
    // The income month of the main view.
    std::string IncomeMonth() const;

private:
    TChooserKind FKind;
};

class Tfrm_SelectSDXM : public Tfrm_SelectBase {
    Q_OBJECT
public:
    explicit Tfrm_SelectSDXM(QWidget* owner);
    ~Tfrm_SelectSDXM() override;
    void InitNodeItems() override;

protected:
    std::string RowParams(const TShowItem& item) const override;
};

class Tfrm_SelectFuB : public Tfrm_SelectBase {
    Q_OBJECT
public:
    explicit Tfrm_SelectFuB(QWidget* owner);
    ~Tfrm_SelectFuB() override;
    void InitNodeItems() override;
    QLabel* lbl1;
    QLabel* lbl_txsm;

protected:
    std::string RowParams(const TShowItem& item) const override;
};

// The single instances (null when none is open) and the panel Show functions.
Tfrm_SelectSDXM* SelectSDXMInstance();
Tfrm_SelectFuB* SelectFuBInstance();
int32_t ShowSelectSDXM(int32_t hostValue, QWidget* hostPanel);
// Keeps a view over the whole client area of its panel, on top of any view opened there before.
void AlignClient(QWidget* view, QWidget* panel);
int32_t ShowSelectFuB(int32_t hostValue, QWidget* hostPanel);

}  // namespace withholdview
