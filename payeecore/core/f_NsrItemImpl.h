#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/core/f_NsrFields.h"
#include "payeecore/core/f_TypedItems.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace payeecore {

// The person record. A new record has a fresh NSRID from the common functions, the resident
// identity card as certificate type, sex -1 (not filled), GXBZ 1, SFGY true, DZTXFS "40", empty
// dates and an empty change-row list; construction therefore needs the common functions and the
// code-dictionary service. Clear is the base's: it empties every field instead of restoring
// these defaults.
//
// Validation (Vieify) works on the public fields and the helpers AddErrorJson and
// UserChangeProp below.
class TNsrItem : public framework::TBusinessObjectImpl<INsrItem> {
public:
    TNsrItem();
    // A record about to be filled from a stored row: its NSRID stays empty, since the row's
    // identifier replaces it at once (drawing a fresh one costs more than the rest of the
    // construction).
    struct TStoredRow {};
    explicit TNsrItem(TStoredRow);

    static constexpr const char* NSRJCXXFBPropList = "XMZW\r\nYJLJSJ\r\nYJLJDD\r\n";

    // Base copy of the published fields, then the change rows as copies of the source's (when
    // the source is a person).
    void CopyFrom(framework::IBusinessObject* source) override;

    // The getters and setters of the fields. SetGH removes every blank; SetXM trims and
    // forgets the pinyin initials.
    ULV_PERSON_FIELDS(ULV_FIELD_ACCESSORS)

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return &LastError(); }
    std::string GetUniqueID() override;
    std::string GetNSRJCXXFBPropList() override { return NSRJCXXFBPropList; }
    rtl::Ref<INsrBDItems> GetNsrBDItems() override { return FNsrBDItems; }
    void SetNsrBDItems(rtl::Ref<INsrBDItems> value) override { FNsrBDItems = std::move(value); }
    // Defined by the validation unit (f_NsrVieify.cpp).
    int32_t Vieify(std::string& propName, std::string_view params) override;
    int32_t RefreshData(std::string_view params) override;
    int32_t RefreshAllDataByZZHM() override;
    bool IsWJR() override;
    bool IsCurSdyfDec() override;
    bool IsCurSdyfNewInc() override;
    bool IsNSRJCXXFBProp(std::string_view propName) override;
    void SetTagValue(std::string_view key, std::string_view value) override;
    std::string GetTagValue(std::string_view key) override;
    void LoadCurBDInfo() override;
    void SaveCurBDInfo() override;
    // Defined by the validation unit (f_NsrVieify.cpp).
    int32_t VerifyZzlxGj(std::string_view zzlx, std::string_view gj) override;
    // Worked out on first use: a load would otherwise spend a good part of its time on names
    // nobody searches by initials.
    std::string GetXM_PY() override;

    // Records a validation message for a property in ErrorMsg, a JSON array of
    // {"errorMsg", "propName"}: the first message per property stays, later ones are dropped. A
    // text in ErrorMsg that is not such an array is left as it is.
    void AddErrorJson(std::string_view message, std::string_view propName);
    // Whether `propName` occurs in the value of COL_USERCHANGE of the parameter string.
    bool UserChangeProp(std::string_view params, std::string_view propName);

    // The fields, in table order. Texts are compact: a company keeps its persons in memory by
    // the hundred thousand, and most of their 70 texts are short or empty.
    ULV_PERSON_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TNsrItem, framework::TBusinessObjectImpl<INsrItem>) {
        ULV_PERSON_FIELDS(ULV_FIELD_PROP)
    }

private:
    // The resident identity number in its 18-character form, or empty when ZZLX is not the
    // resident identity card or the number has neither 15 nor 18 characters.
    std::string ResidentNumber18();
    // Made on first use: most loaded records never report an error.
    framework::IErrorInfo& LastError();

    rtl::TCompactString FXM_PY;
    bool FXM_PYKnown = true;
    rtl::Ref<framework::IErrorInfo> FLastError;
    rtl::Ref<INsrBDItems> FNsrBDItems;
};

// One row of the person-submission table; it publishes no properties.
class TNSRSBItem : public framework::TBusinessObjectImpl<INSRSBItem> {
public:
    rtl::TDateTime GetFKSJ() override { return FFKSJ; }
    std::string GetFKXX() override { return FFKXX; }
    rtl::TDateTime GetSBSJ() override { return FSBSJ; }
    int32_t GetSBZT() override { return FSBZT; }
    std::string GetWYSBH() override { return FWYSBH; }
    std::string GetYBLSH() override { return FYBLSH; }
    void SetFKSJ(rtl::TDateTime value) override { FFKSJ = value; }
    void SetFKXX(std::string_view value) override { FFKXX = value; }
    void SetSBSJ(rtl::TDateTime value) override { FSBSJ = value; }
    void SetSBZT(int32_t value) override { FSBZT = value; }
    void SetWYSBH(std::string_view value) override { FWYSBH = value; }
    void SetYBLSH(std::string_view value) override { FYBLSH = value; }

    ULV_PROPERTIES(TNSRSBItem, framework::TBusinessObjectImpl<INSRSBItem>) {}

private:
    std::string FYBLSH;
    int32_t FSBZT = 0;
    rtl::TDateTime FSBSJ = rtl::MinDateTime;
    rtl::TDateTime FFKSJ = rtl::MinDateTime;
    std::string FFKXX;
    std::string FWYSBH;
};

class TNSRSBItems : public TTypedItems<INSRSBItems, INSRSBItem> {
public:
    std::string ClassName() const override { return "TNSRSBItems"; }

    rtl::Ref<INSRSBItem> GetNSRSBItem(int32_t index) override { return At(index); }
    void SetNSRSBItem(int32_t index, rtl::Ref<INSRSBItem> item) override {
        Put(index, std::move(item));
    }
    rtl::Ref<INSRSBItem> NewNSRSBItem() override;
};

}  // namespace payeecore
