#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The monthly income rows of the six income items, their deduction parts and the row list, as
// every other library sees them. Other plug-ins call these operations by position, so their order
// is binding. Texts are UTF-8; amounts are rtl::Currency; the empty date is rtl::MinDateTime.
namespace withholdcore {

// The person of a row when none is linked yet: the managers give every row they create one.
// Answers the person of that NSRID, or nothing.
using NsrLookupProc = rtl::Ref<payeecore::INsrItem> (*)(std::string_view nsrid);

// A list that sorts its business objects in place by one or two properties.
struct ISortItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{0A261F8C-0688-483D-AEB8-B6F201F4B1FB}")
    // The item as a business object; empty outside the list. (IItems::GetItem answers the plain
    // interface under the same position.)
    virtual rtl::Ref<framework::IBusinessObject> GetBusinessObject(int32_t index) = 0;
    // 0 when sorted, -1 when nothing was sorted.
    // Throws rtl::EConvertError when an integer property's text is not a number.
    virtual int32_t SortBy(std::string_view prop1, std::string_view prop2, bool ascending1,
                           bool ascending2) = 0;

protected:
    ~ISortItems() = default;
};

// Special deductions of the period: social insurance and housing fund.
struct IUlv_YKYJ_BQZXKC : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{3BC36A65-C5CB-46E1-B9FA-5F4B8D71FD04}")
    virtual rtl::Currency GetJBYLAOBXF() = 0;
    virtual rtl::Currency GetJBYLBXF() = 0;
    virtual rtl::Currency GetSYBXF() = 0;
    virtual rtl::Currency GetZFGJJ() = 0;
    virtual rtl::Currency GetBQZXKCHJ() = 0;
    virtual void SetJBYLAOBXF(rtl::Currency value) = 0;
    virtual void SetJBYLBXF(rtl::Currency value) = 0;
    virtual void SetSYBXF(rtl::Currency value) = 0;
    virtual void SetZFGJJ(rtl::Currency value) = 0;
    virtual void ClearAmounts() = 0;

protected:
    ~IUlv_YKYJ_BQZXKC() = default;
};

// Special additional deductions, of the period or cumulative.
struct IUlv_YKYJ_BQZXFJKC : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{0270CD89-81C9-410F-AF26-77F1772B904A}")
    virtual rtl::Currency GetZNJYZC() = 0;
    virtual rtl::Currency GetDBYLZC() = 0;
    virtual rtl::Currency GetJXJYZC() = 0;
    virtual rtl::Currency GetZFDKLXZC() = 0;
    virtual rtl::Currency GetZFZJZC() = 0;
    virtual rtl::Currency GetBQZXFJKCHJ() = 0;
    virtual rtl::Currency GetSYLRZC() = 0;
    virtual void SetZNJYZC(rtl::Currency value) = 0;
    virtual void SetDBYLZC(rtl::Currency value) = 0;
    virtual void SetJXJYZC(rtl::Currency value) = 0;
    virtual void SetZFDKLXZC(rtl::Currency value) = 0;
    virtual void SetZFZJZC(rtl::Currency value) = 0;
    virtual void SetSYLRZC(rtl::Currency value) = 0;
    virtual void ClearAmounts() = 0;

protected:
    ~IUlv_YKYJ_BQZXFJKC() = default;
};

// Other deductions and the deduction of expenses.
struct IUlv_YKYJ_BQQTKC : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{FBC871F7-2384-4EDD-B480-1FCC711469D2}")
    virtual rtl::Currency GetNJ() = 0;
    virtual rtl::Currency GetSYJKBX() = 0;
    virtual rtl::Currency GetSYYLBX() = 0;
    virtual rtl::Currency GetQT() = 0;
    virtual rtl::Currency GetJCFY() = 0;
    virtual bool GetTJJCFY() = 0;
    virtual rtl::Currency GetBQQTKCHJ() = 0;
    virtual void SetNJ(rtl::Currency value) = 0;
    virtual void SetSYJKBX(rtl::Currency value) = 0;
    virtual void SetSYYLBX(rtl::Currency value) = 0;
    virtual void SetQT(rtl::Currency value) = 0;
    virtual void SetJCFY(rtl::Currency value) = 0;
    virtual void SetTJJCFY(bool value) = 0;
    // Zeroes NJ, SYJKBX, SYYLBX and QT; JCFY and TJJCFY stay.
    virtual void ClearAmounts() = 0;

protected:
    ~IUlv_YKYJ_BQQTKC() = default;
};

// One income row: one person's income under one income item in one income month of the current
// withholding agent. NSRID, GH, XM, ZZLX, ZZHM and GJ read through the linked person when there
// is one.
struct IUlv_YKYJ_TaxItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{935EA747-3DB5-4F45-B159-780CFAFF7D1F}")
    virtual std::string GetErrorMsg() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual int32_t GetGXBZ() = 0;
    virtual std::string GetNSRID() = 0;
    // The linked person; runs the lookup once when none is linked.
    // Throws whatever the lookup procedure throws.
    virtual rtl::Ref<payeecore::INsrItem> GetNsrItem() = 0;
    virtual std::string GetGH() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetGJ() = 0;
    virtual rtl::TDateTime GetQSRQ() = 0;
    virtual rtl::TDateTime GetZZRQ() = 0;
    virtual std::string GetSDXM() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetKJYF() = 0;
    virtual int32_t GetSJLY() = 0;
    virtual rtl::Currency GetSRE() = 0;
    virtual rtl::Currency GetMSSD() = 0;
    virtual std::string GetBZ() = 0;
    virtual rtl::Currency GetJMSE() = 0;
    virtual rtl::Currency GetKCJJCHJ() = 0;
    virtual rtl::Currency GetQTJE() = 0;
    virtual NsrLookupProc GetNsrLookup() = 0;
    virtual rtl::Currency GetYKJSE() = 0;
    // "KJYWRID_NSRID_SDYF_SDXM".
    virtual std::string GetRowKey() = 0;
    virtual std::string GetTag() = 0;
    virtual std::string GetExcelContent() = 0;
    virtual rtl::Currency GetZYKCDJZE() = 0;
    virtual std::string GetWYID() = 0;

    virtual void SetZYKCDJZE(rtl::Currency value) = 0;
    virtual void SetErrorMsg(std::string_view value) = 0;
    virtual void SetExcelContent(std::string_view value) = 0;
    virtual void SetMSSD(rtl::Currency value) = 0;
    virtual void SetSRE(rtl::Currency value) = 0;
    virtual void SetSJLY(int32_t value) = 0;
    virtual void SetKJYF(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetSDXM(std::string_view value) = 0;
    virtual void SetZZRQ(rtl::TDateTime value) = 0;
    virtual void SetQSRQ(rtl::TDateTime value) = 0;
    virtual void SetGJ(std::string_view value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetGH(std::string_view value) = 0;
    // Linking nothing also re-arms the lookup.
    virtual void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) = 0;
    virtual void SetNSRID(std::string_view value) = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetBZ(std::string_view value) = 0;
    virtual void SetJMSE(rtl::Currency value) = 0;
    virtual void SetYKJSE(rtl::Currency value) = 0;
    virtual void SetNsrLookup(NsrLookupProc value) = 0;
    virtual void SetTag(std::string_view value) = 0;
    virtual void SetWYID(std::string_view value) = 0;

    virtual void Reset() = 0;
    virtual void ClearTag() = 0;
    virtual void SetTagValue(std::string_view name, std::string_view value) = 0;
    virtual std::string GetTagValue(std::string_view name) = 0;
    virtual int32_t FindTagName(std::string_view name) = 0;
    virtual void DeleteTagName(std::string_view name) = 0;
    // Appends one entry {"PropName","RowId","ErrorMsg","Type"} to ErrorMsg.
    virtual void AddError(std::string_view propName, std::string_view message,
                          std::string_view rowId, bool isHint) = 0;
    // 0 passed, -1 failed, 1 warnings only. An empty row id stands for "-1".
    virtual int32_t Verify(std::string_view rowId) = 0;
    // ErrorMsg holds an entry of type "Error".
    virtual bool HasError() = 0;
    // The item's own derivations; params is a parameter string ("SAVETYPE=IMPORT_EXCEL;").
    virtual void Calc(std::string_view params) = 0;

protected:
    ~IUlv_YKYJ_TaxItem() = default;
};

struct IUlv_YKYJ_TaxItemGZXJ : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{574CF7D2-6403-4DA9-BC63-7CF21A47E825}")
    virtual rtl::Ref<IUlv_YKYJ_BQZXKC> GetBQZXKC() = 0;
    virtual rtl::Ref<IUlv_YKYJ_BQZXFJKC> GetBQZXFJKC() = 0;
    virtual rtl::Ref<IUlv_YKYJ_BQZXFJKC> GetLJZXFJKC() = 0;
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;

protected:
    ~IUlv_YKYJ_TaxItemGZXJ() = default;
};

struct IUlv_YKYJ_TaxItemLWBC : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{3D475958-8D5F-4227-9D52-FC6FA9A47032}")
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;
    virtual rtl::Currency GetFY() = 0;
    virtual void SetFY(rtl::Currency value) = 0;

protected:
    ~IUlv_YKYJ_TaxItemLWBC() = default;
};

struct IUlv_YKYJ_TaxItemGCSD : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{1C2E05CA-AD65-486D-AF48-4995E79065F8}")
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;
    virtual rtl::Currency GetFY() = 0;
    virtual void SetFY(rtl::Currency value) = 0;
    // (SRE - FY) x 30 %, two decimals, at least 0.
    virtual rtl::Currency MinMSSD() = 0;

protected:
    ~IUlv_YKYJ_TaxItemGCSD() = default;
};

struct IUlv_YKYJ_TaxItemTXQSYFSD : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{2A84B64A-39C3-4181-98C2-372B03FD4BD7}")
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;
    virtual rtl::Currency GetFY() = 0;
    virtual void SetFY(rtl::Currency value) = 0;

protected:
    ~IUlv_YKYJ_TaxItemTXQSYFSD() = default;
};

struct IUlv_YKYJ_TaxItemQNJ : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{EF49FDDD-DE2D-4151-8101-A7560726573A}")
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;
    virtual rtl::Currency GetDYGZ() = 0;
    virtual rtl::Currency GetDYGZJCFY() = 0;
    virtual rtl::Currency GetYGZXJSDYJCFYECE() = 0;
    virtual void SetDYGZ(rtl::Currency value) = 0;
    virtual void SetDYGZJCFY(rtl::Currency value) = 0;
    virtual void SetYGZXJSDYJCFYECE(rtl::Currency value) = 0;
    // 0 when the person has wage rows in the current income month, else -1 and why.
    virtual int32_t CheckGzxjExist(std::string& message) = 0;
    // 0 when the person has no bonus row in another month of the same year, else -1 and why.
    virtual int32_t CheckQnjExist(std::string& message) = 0;

protected:
    ~IUlv_YKYJ_TaxItemQNJ() = default;
};

struct IUlv_YKYJ_TaxItemNJLQ : IUlv_YKYJ_TaxItem {
    ULV_INTERFACE(IUlv_YKYJ_TaxItem, "{AF40569E-7192-4C72-8C14-2D9EB656F7D8}")
    virtual rtl::Currency GetYWSJFE() = 0;
    virtual rtl::Currency GetQBJFE() = 0;
    virtual int32_t GetFTYFS() = 0;
    virtual bool GetSFYCXLQ() = 0;
    virtual rtl::Ref<IUlv_YKYJ_BQQTKC> GetBQQTKC() = 0;
    virtual void SetYWSJFE(rtl::Currency value) = 0;
    virtual void SetQBJFE(rtl::Currency value) = 0;
    virtual void SetFTYFS(int32_t value) = 0;
    virtual void SetSFYCXLQ(bool value) = 0;

protected:
    ~IUlv_YKYJ_TaxItemNJLQ() = default;
};

// The rows of a load, a query or an import, indexed by row key and by person (both without
// regard to case). Positions outside the list raise the list's index error.
struct IUlv_YKYJ_TaxItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{C56E32FE-E601-4984-B9B7-F02C94A72FFD}")
    // Throws rtl::EListError for a position outside the list.
    virtual rtl::Ref<IUlv_YKYJ_TaxItem> GetTaxItem(int32_t index) = 0;
    virtual std::string GetTableName() = 0;
    // Keeps the entry's stored key; the indexes are left as they are.
    // Throws rtl::EListError for a position outside the list.
    virtual void SetTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) = 0;
    virtual void SetTableName(std::string_view value) = 0;
    // -1 when the row is nothing or absent.
    virtual int32_t IndexOfTaxItem(IUlv_YKYJ_TaxItem* item) = 0;
    virtual int32_t IndexOfRowKey(std::string_view key) = 0;
    virtual int32_t IndexOfNSRID(std::string_view nsrid) = 0;
    // The (n+1)-th row of that income item, -1 when there are fewer.
    virtual int32_t IndexOfSDXM(std::string_view sdxm, int32_t occurrence) = 0;
    virtual int32_t IndexOfNSRIDAndSDXM(std::string_view nsrid, std::string_view sdxm,
                                        int32_t occurrence) = 0;
    virtual int32_t AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem> item) = 0;
    // Does nothing when the row's key is present already.
    // Throws rtl::EListError for a position outside 0..count.
    virtual void InsertTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) = 0;
    // The former position, -1 when absent.
    virtual int32_t RemoveTaxItem(IUlv_YKYJ_TaxItem* item) = 0;
    // Sorts by prop; prop2 only has to exist and `flag` has no effect. 0 when sorted, else -1.
    virtual int32_t SortBy(std::string_view prop, std::string_view prop2, bool ascending,
                           bool flag) = 0;

protected:
    ~IUlv_YKYJ_TaxItems() = default;
};

}  // namespace withholdcore
