#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Interface.h"
#include "viewlib/grid/PropValue.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"

// Row value objects of the withholding grids: read-only, codes shown as dictionary names.
namespace withholdview {

// The report fill grid: every cell is the item manager's display text of the property.
class TTaxItemValueObject : public viewlib::IPropValueObject {
public:
    explicit TTaxItemValueObject(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> manager)
        : FManager(std::move(manager)) {}
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
    // An amount column: the row's amount as its two-decimal text reads, without the text.
    viewlib::TSumReader SumReader(std::string_view prop) override;
    // The readers of one pass share each row's part ("BQZXKC" of "BQZXKC.JBYLBXF") between
    // the columns of that part.
    std::vector<viewlib::TSumReader> SumReaders(const std::vector<std::string>& props) override;

private:
    // The part of the row read last, shared by the readers of one part.
    struct TPartAtHand;
    using TPartsAtHand = std::map<std::string, std::shared_ptr<TPartAtHand>, std::less<>>;
    viewlib::TSumReader Reader(std::string_view prop, TPartsAtHand* parts);

    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> FManager;
};

// The error row list of the income rows: "ERRORMSG" joins the row's errors with the captions of
// the manager's columns; item and document kinds as dictionary names.
class TTaxItemBaseErrorValueObject : public viewlib::IPropValueObject {
public:
    explicit TTaxItemBaseErrorValueObject(
        rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> manager)
        : FManager(std::move(manager)) {}
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
    std::string FormatErrorMsg(framework::IBusinessObject* row);

private:
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> FManager;
};

// The error list of the reduction schedule: "ERRORMSG" says why the person's summary needs no
// schedule, or that the person is not in the register; the person's columns from the register.
class TJMSXItemBaseErrorValueObject : public viewlib::IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
};

// The calculation grids: the person's columns from the register when the record has a person,
// the item column as the name of the sub-item (else the item).
class TTaxCalcItemValueObject : public viewlib::IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
};

}  // namespace withholdview
