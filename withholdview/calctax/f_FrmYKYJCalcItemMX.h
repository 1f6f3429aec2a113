#pragma once

#include <QLineEdit>
#include <QTreeWidget>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Currency.h"
#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"

// The read-only dialogs that show how one person's tax of one income item was calculated: the
// person, the income, the deductions and the tax figures of the calculation record, with the
// detail rows the query manager answers for it.
namespace withholdview {

// One object of the detail query: the income-item code and its amounts by key (missing keys
// read as 0).
struct TShowRecord {
    std::string SDXM;
    std::map<std::string, rtl::Currency> Values;
    rtl::Currency Value(const std::string& key) const;
};
// Reads the detail query's JSON array; amounts may come as numbers or texts. Objects that are no
// objects are skipped. Throws nlohmann::json::exception for a text that is no JSON array.
std::vector<TShowRecord> ReadShowRecords(const std::string& json);

// Where an edit of the other-item dialogs takes its value.
enum class TMXSource { Record, Json };
struct TMXField {
    const char* Name;   // the edit's name
    const char* Label;  // the caption in front of it
    TMXSource Source;
    const char* Key;  // the record's property or the JSON key
    bool IsRate = false;
};

// The common part of the five dialogs: the record, the query manager, the person block and the
// edits of the field table.
class Tfrm_CalcItemBase : public viewlib::Tfrm_CustomedDlg {
public:
    Tfrm_CalcItemBase(const char* className, QWidget* parent = nullptr);

    rtl::Ref<withholdcore::IYKYJCalcItem> CalcItem;
    rtl::Ref<withholdcore::IUlv_YKYJ_QueryManager> QueryManager;
    std::vector<TShowRecord> Records;
    QLineEdit *edtXM, *edtZZLX, *edtZZHM;
    QLabel* lblTitle;

    // Asks the query manager; false (its error shown) when it refuses.
    bool DoLoadData();
    // Fills the person and the edits; the wages dialog also its grids.
    virtual void InitUIData();
    // The edit of that name; nullptr for none.
    QLineEdit* Edit(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    // Builds a block of edits from the field table under a caption.
    void AddBlock(const char* caption, std::span<const TMXField> fields);
    void AddBlock(const char* caption, std::initializer_list<TMXField> fields) {
        AddBlock(caption, std::span<const TMXField>(fields.begin(), fields.size()));
    }
    std::string FClassName;
    QWidget* FContent;
    std::vector<TMXField> FFields;
    std::vector<QLabel*> FPersonLabels;

private:
    bool FFilled = false;
};

// Wages: four grids of the detail rows and the cumulative figures.
class Tfrm_CalcItem_GZXJMX : public Tfrm_CalcItemBase {
public:
    explicit Tfrm_CalcItem_GZXJMX(QWidget* parent = nullptr);
    // A grid column: caption and property.
    using TCol = std::pair<const char*, const char*>;
    QTreeWidget *VSTMSSR, *VSTZXKC, *VSTZXFJKC, *VSTQTKC;
    QWidget *pnlMSSR, *pnlZXKC, *pnlZXFJKC, *pnlQTKC;
    void InitUIData() override;

private:
    QTreeWidget* AddGrid(const char* caption, const char* panel, const char* name, QWidget*& host,
                         std::span<const TCol> cols);
};

class Tfrm_CalcItem_LWBCMX : public Tfrm_CalcItemBase {
public:
    explicit Tfrm_CalcItem_LWBCMX(QWidget* parent = nullptr);
};
class Tfrm_CalcItem_QTMX : public Tfrm_CalcItemBase {
public:
    explicit Tfrm_CalcItem_QTMX(QWidget* parent = nullptr);
    void InitUIData() override;
};
class Tfrm_CalcItem_QNJ : public Tfrm_CalcItemBase {
public:
    explicit Tfrm_CalcItem_QNJ(QWidget* parent = nullptr);
};
class Tfrm_CalcItem_NJLQMX : public Tfrm_CalcItemBase {
public:
    explicit Tfrm_CalcItem_NJLQMX(QWidget* parent = nullptr);
};

// The open routines: 0 once the dialog was shown, -1 when making or showing it failed.
int32_t ShowYKYJCalcItemMX(withholdcore::IYKYJCalcItem* item);
int32_t ShowYKYJCalcItemMX_LWBC(withholdcore::IYKYJCalcItem* item);
int32_t ShowYKYJCalcItemMX_QT(withholdcore::IYKYJCalcItem* item);
int32_t ShowYKYJCalcItemMX_QNJ(withholdcore::IYKYJCalcItem* item);
int32_t ShowYKYJCalcItemMX_NJLQ(withholdcore::IYKYJCalcItem* item);
int32_t ShowCalcItemDetail(calctax::TDetailKind kind, withholdcore::IYKYJCalcItem* item);

}  // namespace withholdview
