#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

// The income row. Its body is the class template TUlv_YKYJ_TaxItemT<I>, where I is the row
// interface the class implements: IUlv_YKYJ_TaxItem for the plain row TUlv_YKYJ_TaxItem, or one
// of the six item interfaces for the item rows, which derive as
//
//     class TUlv_YKYJ_TaxItemGZXJ : public TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGZXJ> {
//         ...
//         ULV_PROPERTIES(TUlv_YKYJ_TaxItemGZXJ, TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGZXJ>) {...}
//     };
//
// so one class serves all seven interfaces without a diamond. The members are defined in
// f_Ulv_YKYJ_TaxItemImpl.cpp and instantiated there for those seven interfaces only.
//
// An item row overrides GetKCJJCHJ, GetQTJE, Verify, Reset, CopyFrom and Calc and calls the
// base's version first where its rule says so (TUlv_YKYJ_TaxItemT<I>::Verify(rowId)).
namespace withholdcore {

// The largest amount a row may hold (thirteen integer digits).
inline constexpr rtl::Currency MaxTaxAmount = rtl::Currency::FromRaw(99999999999999999);

// percent % of an amount, rounded to two decimals by the common functions as the exact share
// would be.
// Throws rtl::Exception when the common functions cannot be had.
rtl::Currency RoundedShare(rtl::Currency amount, int64_t percent);

template <class I>
class TUlv_YKYJ_TaxItemT : public framework::TBusinessObjectImpl<I> {
    static_assert(std::is_base_of_v<IUlv_YKYJ_TaxItem, I>, "I must be a row interface");

public:
    TUlv_YKYJ_TaxItemT() = default;

    // Getters and setters of the fields; NSRID, GH, XM, ZZLX, ZZHM and GJ read through the
    // linked person (see GetNsrItem), SetNSRID unlinks a person of another NSRID.
    ULV_TAXITEM_FIELDS(ULV_FIELD_ACCESSORS)

    // Item-specific sums; 0 in the plain row.
    rtl::Currency GetKCJJCHJ() override { return {}; }
    rtl::Currency GetQTJE() override { return {}; }

    // Runs the lookup procedure once while no person is linked.
    // Throws whatever the lookup procedure throws.
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override;
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override;
    NsrLookupProc GetNsrLookup() override { return FNsrLookup; }
    void SetNsrLookup(NsrLookupProc value) override { FNsrLookup = value; }
    std::string GetRowKey() override;

    void Reset() override;
    void ClearTag() override { FTag.clear(); }
    // Throws rtl::Exception when the common functions cannot be had.
    void SetTagValue(std::string_view name, std::string_view value) override;
    // Throws rtl::Exception when the common functions cannot be had.
    std::string GetTagValue(std::string_view name) override;
    // 1 when Tag holds the name, else 0.
    // Throws rtl::Exception when the common functions cannot be had.
    int32_t FindTagName(std::string_view name) override;
    // Throws rtl::Exception when the common functions cannot be had.
    void DeleteTagName(std::string_view name) override;
    void AddError(std::string_view propName, std::string_view message, std::string_view rowId,
                  bool isHint) override;
    // The checks every row runs first; never throws (a failure inside is logged and the result
    // reached so far answered).
    int32_t Verify(std::string_view rowId) override;
    bool HasError() override;
    void Calc(std::string_view) override {}
    // The business-object copy, then the source row's person (which may run its lookup).
    // Throws as IBusinessObject::CopyFrom.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_TAXITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemT, framework::TBusinessObjectImpl<I>) {
        ULV_TAXITEM_FIELDS(ULV_FIELD_PROP)
    }

protected:
    // "-1" for an empty row id, as every Verify uses it.
    static std::string VerifyRowId(std::string_view rowId);
    // The checks of the item rows. Each adds an entry of type "Error" on propName with the
    // amount's label and answers true when the amount fails:
    // above MaxTaxAmount: "项目[label]数据超过了最大范围，请检查！"
    bool AddIfAboveLimit(rtl::Currency value, std::string_view label, std::string_view propName,
                         std::string_view rowId);
    // below 0: "项目[label]不能小于零！"
    bool AddIfBelowZero(rtl::Currency value, std::string_view label, std::string_view propName,
                        std::string_view rowId);
    // Copies the amount at a dotted path ("BQQTKC.NJ") from the source row through its text
    // form, so the copy holds it rounded to two decimals.
    // Throws rtl::EConvertError when the source's text there is not an amount (a row of
    // another item).
    void CopyAmountPath(framework::IBusinessObject& source, std::string_view path);
    // The expense deduction of the labour, royalty and franchise rows: 0 for SRE 0, 800 up to
    // SRE 4000 (also below 0), above it SRE x 20 % rounded to two decimals.
    // Throws rtl::Exception when the common functions cannot be had.
    rtl::Currency DefaultFY();

    // Logs "[qualifiedName]" and the text of the exception being handled as an error line.
    static void LogVerifyFailure(std::string_view qualifiedName);

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    NsrLookupProc FNsrLookup = nullptr;
    bool FNsrLookupTried = false;
};

extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGZXJ>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemLWBC>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemGCSD>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemTXQSYFSD>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemQNJ>;
extern template class TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItemNJLQ>;

// The plain row: the base checks only.
class TUlv_YKYJ_TaxItem : public TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_TaxItem, TUlv_YKYJ_TaxItemT<IUlv_YKYJ_TaxItem>) {}
};

// The column by which a table's rows are sliced: "ROWID" on SQLite, else "ID" when the table
// has that column, else empty.
// Throws rtl::Exception when the main connection cannot be had.
std::string GetKeyFieldName(std::string_view tableName);

}  // namespace withholdcore
