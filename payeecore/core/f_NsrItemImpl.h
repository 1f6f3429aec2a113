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
#include "payeecore/core/f_NsrTextPack.h"
#include "payeecore/core/f_TypedItems.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

// How the person record holds its fields: the texts of access Set and Trim live in one pack
// (f_NsrTextPack.h), each read and written through F<Name>(); the texts with a setter of their
// own and the other types are members as every record has them.
#define ULV_NSR_SLOT(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_NSR_SLOT_##CType(Name, Access)
#define ULV_NSR_SLOT_Text(Name, Access) ULV_NSR_SLOT_Text_##Access(Name)
#define ULV_NSR_SLOT_Text_Set(Name) Name,
#define ULV_NSR_SLOT_Text_Trim(Name) Name,
#define ULV_NSR_SLOT_Text_Cells(Name) Name,
#define ULV_NSR_SLOT_Text_Own(Name)
#define ULV_NSR_SLOT_Int(Name, Access)
#define ULV_NSR_SLOT_Bool(Name, Access)
#define ULV_NSR_SLOT_Date(Name, Access)
#define ULV_NSR_SLOT_Money(Name, Access)
#define ULV_NSR_SLOT_None(Name, Access)

#define ULV_NSR_MEMBER(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_NSR_MEMBER_##CType(Name, Kind, CType, Column, Table, Access, Grid, Default)
#define ULV_NSR_MEMBER_Text(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_NSR_MEMBER_Text_##Access(Name, Default)
#define ULV_NSR_MEMBER_Text_Set(Name, Default)
#define ULV_NSR_MEMBER_Text_Trim(Name, Default)
#define ULV_NSR_MEMBER_Text_Cells(Name, Default)
#define ULV_NSR_MEMBER_Text_Own(Name, Default) ULV_FIELD_MEMBER_Set(Name, Text, Default)
#define ULV_NSR_MEMBER_Int ULV_FIELD_MEMBER
#define ULV_NSR_MEMBER_Bool ULV_FIELD_MEMBER
#define ULV_NSR_MEMBER_Date ULV_FIELD_MEMBER
#define ULV_NSR_MEMBER_Money ULV_FIELD_MEMBER
#define ULV_NSR_MEMBER_None ULV_FIELD_MEMBER

// The members by width, the texts, dates and amounts first, then the integers, then the flags:
// in table order the integers and flags between the eight-byte members left 24 bytes of padding
// in every person.
#define ULV_NSR_MEMBER_WIDE(Name, Kind, CType, ...) \
    ULV_NSR_WIDE_##CType(Name, Kind, CType, __VA_ARGS__)
#define ULV_NSR_MEMBER_INT(Name, Kind, CType, ...) \
    ULV_NSR_INT_##CType(Name, Kind, CType, __VA_ARGS__)
#define ULV_NSR_MEMBER_BOOL(Name, Kind, CType, ...) \
    ULV_NSR_BOOL_##CType(Name, Kind, CType, __VA_ARGS__)
#define ULV_NSR_WIDE_Text ULV_NSR_MEMBER
#define ULV_NSR_WIDE_Date ULV_NSR_MEMBER
#define ULV_NSR_WIDE_Money ULV_NSR_MEMBER
#define ULV_NSR_WIDE_Int(...)
#define ULV_NSR_WIDE_Bool(...)
#define ULV_NSR_WIDE_None(...)
#define ULV_NSR_INT_Int ULV_NSR_MEMBER
#define ULV_NSR_INT_Text(...)
#define ULV_NSR_INT_Date(...)
#define ULV_NSR_INT_Money(...)
#define ULV_NSR_INT_Bool(...)
#define ULV_NSR_INT_None(...)
#define ULV_NSR_BOOL_Bool ULV_NSR_MEMBER
#define ULV_NSR_BOOL_Text(...)
#define ULV_NSR_BOOL_Date(...)
#define ULV_NSR_BOOL_Money(...)
#define ULV_NSR_BOOL_Int(...)
#define ULV_NSR_BOOL_None(...)

#define ULV_NSR_ACCESSORS(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_NSR_ACCESSORS_##CType(Name, Kind, CType, Column, Table, Access, Grid, Default)
#define ULV_NSR_ACCESSORS_Text(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_NSR_ACCESSORS_Text_##Access(Name)
#define ULV_NSR_PACKED_GETTER(Name)                                                              \
    std::string Get##Name() override { return std::string(FTexts.Get(SlotOf(TNsrText::Name))); } \
    TNsrTextRef F##Name() noexcept { return {FTexts, SlotOf(TNsrText::Name)}; }
#define ULV_NSR_ACCESSORS_Text_Set(Name) \
    ULV_NSR_PACKED_GETTER(Name)          \
    void Set##Name(std::string_view value) override { FTexts.Set(SlotOf(TNsrText::Name), value); }
#define ULV_NSR_ACCESSORS_Text_Trim(Name)                           \
    ULV_NSR_PACKED_GETTER(Name)                                     \
    void Set##Name(std::string_view value) override {               \
        FTexts.Set(SlotOf(TNsrText::Name), ::rtl::TrimView(value)); \
    }
// A cell list: packed in its slot, its text made when it is read (f_NsrItemImpl.cpp).
#define ULV_NSR_ACCESSORS_Text_Cells(Name)            \
    std::string Get##Name() override;                 \
    void Set##Name(std::string_view value) override;
#define ULV_NSR_ACCESSORS_Text_Own(Name) ULV_FIELD_ACCESSORS_Own(Name, Text)
#define ULV_NSR_ACCESSORS_Int ULV_FIELD_ACCESSORS
#define ULV_NSR_ACCESSORS_Bool ULV_FIELD_ACCESSORS
#define ULV_NSR_ACCESSORS_Date ULV_FIELD_ACCESSORS
#define ULV_NSR_ACCESSORS_Money ULV_FIELD_ACCESSORS
#define ULV_NSR_ACCESSORS_None ULV_FIELD_ACCESSORS

#define ULV_NSR_PROP(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_NSR_PROP_##CType(Name, Kind, CType, Column, Table, Access, Grid, Default)
#define ULV_NSR_PROP_Text(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_NSR_PROP_Text_##Access(Name, Kind)
#define ULV_NSR_PROP_Text_Set(Name, Kind) ULV_PROP_ACC(Name, Kind, Get##Name, Set##Name);
#define ULV_NSR_PROP_Text_Trim ULV_NSR_PROP_Text_Set
#define ULV_NSR_PROP_Text_Cells ULV_NSR_PROP_Text_Set
#define ULV_NSR_PROP_Text_Own(Name, Kind) ULV_FIELD_PROP_Own(Name, Kind);
#define ULV_NSR_PROP_Int ULV_FIELD_PROP
#define ULV_NSR_PROP_Bool ULV_FIELD_PROP
#define ULV_NSR_PROP_Date ULV_FIELD_PROP
#define ULV_NSR_PROP_Money ULV_FIELD_PROP
#define ULV_NSR_PROP_None ULV_FIELD_PROP

// The packed texts' defaults, set by the constructor.
#define ULV_NSR_DEFAULT(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_NSR_DEFAULT_##CType(Name, Access, Default)
#define ULV_NSR_DEFAULT_Text(Name, Access, Default) ULV_NSR_DEFAULT_Text_##Access(Name, Default)
#define ULV_NSR_DEFAULT_Text_Set(Name, Default)   \
    {                                             \
        const std::string_view text = Default;    \
        FTexts.Set(SlotOf(TNsrText::Name), text); \
    }
#define ULV_NSR_DEFAULT_Text_Trim ULV_NSR_DEFAULT_Text_Set
#define ULV_NSR_DEFAULT_Text_Cells(Name, Default)  \
    {                                             \
        const std::string_view text = Default;    \
        if (!text.empty()) Set##Name(text);       \
    }
#define ULV_NSR_DEFAULT_Text_Own(Name, Default)
#define ULV_NSR_DEFAULT_Int(Name, Access, Default)
#define ULV_NSR_DEFAULT_Bool(Name, Access, Default)
#define ULV_NSR_DEFAULT_Date(Name, Access, Default)
#define ULV_NSR_DEFAULT_Money(Name, Access, Default)
#define ULV_NSR_DEFAULT_None(Name, Access, Default)

namespace payeecore {

// The slots of the person's packed texts, in table order; the pinyin initials, worked out on
// first use, last.
enum class TNsrText : uint8_t { ULV_PERSON_FIELDS(ULV_NSR_SLOT) XM_PY };
constexpr uint8_t SlotOf(TNsrText text) noexcept { return static_cast<uint8_t>(text); }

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
    ULV_PERSON_FIELDS(ULV_NSR_ACCESSORS)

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
    // IsWJR's rule for a certificate kind and nationality, with the kind dictionary and the code
    // of China (asked only when the rule needs it) at hand: the checks have them already.
    template <class TKinds, class TChinaCode>
    static bool IsWJRKind(std::string_view zzlx, std::string_view gj, TKinds& kinds,
                          TChinaCode&& chinaCode) {
        if (zzlx == kinds.GetSFZCode() || zzlx == kinds.GetZGHZCode()) return false;
        return !(zzlx == kinds.GetQTGRZJCode() && gj == chinaCode());
    }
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

    // Keeps a row's cell list packed as TCellList::Packed gives it; ExcelContent reads it as
    // its text.
    void SetExcelCells(std::string_view packed);

    // Gives back the room the texts kept for growing, once the record is filled.
    void ShrinkTexts() noexcept { FTexts.Shrink(); }

    // The fields that are members, by width.
    ULV_PERSON_FIELDS(ULV_NSR_MEMBER_WIDE)
    ULV_PERSON_FIELDS(ULV_NSR_MEMBER_INT)
    ULV_PERSON_FIELDS(ULV_NSR_MEMBER_BOOL)

    ULV_PROPERTIES(TNsrItem, framework::TBusinessObjectImpl<INsrItem>) {
        ULV_PERSON_FIELDS(ULV_NSR_PROP)
    }

private:
    // The resident identity number in its 18-character form, or empty when ZZLX is not the
    // resident identity card or the number has neither 15 nor 18 characters.
    std::string ResidentNumber18();
    // Made on first use: most loaded records never report an error.
    framework::IErrorInfo& LastError();

    // Beside the flags above, where it takes no room of its own.
    bool FXM_PYKnown = true;
    // A company keeps its persons in memory by the hundred thousand, and most of their 70 texts
    // are empty or short codes.
    TNsrTextPack FTexts;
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

// Gives back the room a person's texts kept for growing once an import has filled it: the
// import keeps every accepted person until it is saved.
inline void ShrinkNsrTexts(INsrItem& person) noexcept {
    if (auto* item = dynamic_cast<TNsrItem*>(&person)) item->ShrinkTexts();
}

}  // namespace payeecore
