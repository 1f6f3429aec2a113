#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "framework/f_QueryCondition.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The persons a withholding agent pays, as every other library sees them: the person record, its
// monthly change rows, the person list with its lookups, the submission rows, and the query
// condition and paging of the person grid. Other plug-ins call these operations by position, so
// their order is binding.
//
// Texts are UTF-8. Dates are rtl::TDateTime; the empty date is rtl::MinDateTime (0100-01-01).
// Months are "YYYYMM" texts compared as texts; "999999" is the open end of a range.
namespace payeecore {

struct INsrBDItems;

// One change row: the person's state and flags over a range of income months.
struct INsrBDItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{92F96521-47B3-4577-9ABC-6112728396DC}")
    virtual std::string GetBDYF() = 0;
    virtual std::string GetSDYF() = 0;
    virtual bool GetSFGY() = 0;
    virtual int32_t GetNSRZT() = 0;
    virtual bool GetSFGD() = 0;
    virtual bool GetSFCJLSGL() = 0;
    virtual void SetNSRZT(int32_t value) = 0;
    virtual void SetSFCJLSGL(bool value) = 0;
    virtual void SetSFGD(bool value) = 0;
    virtual void SetSFGY(bool value) = 0;
    virtual void SetBDYF(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    // The number of months from SDYF to BDYF inclusive (an open end counts as month 9999-99);
    // 1 when BDYF is before SDYF or a month is not a number.
    virtual int32_t GetMonthAmount() = 0;

protected:
    ~INsrBDItem() = default;
};

// The change rows of one person. RefreshNsrBDItems keeps them canonical: ordered by SDYF, each
// ending the month before the next begins, the last open-ended, no two neighbours with the same
// state and flags.
struct INsrBDItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{08F0EBFD-E3E7-4711-9746-9A695DEFD121}")
    // Throws rtl::EListError for an index outside the list.
    virtual rtl::Ref<INsrBDItem> GetNsrBDItem(int32_t index) = 0;
    // The row covering the month; empty when none does.
    virtual rtl::Ref<INsrBDItem> GetNsrBDItemBySDYF(std::string_view month) = 0;
    // Position of this very row, -1 when absent.
    virtual int32_t IndexOfNsrBDItem(INsrBDItem* item) = 0;
    // Position of the first row with SDYF <= month <= BDYF, -1 when none.
    virtual int32_t IndexOfSDYF(std::string_view month) = 0;
    // Appends without putting the rows in order.
    virtual int32_t AddNsrBDItem(rtl::Ref<INsrBDItem> item) = 0;
    virtual void InsertNsrBDItem(int32_t index, rtl::Ref<INsrBDItem> item) = 0;
    // Removes this very row; its former position, or -1.
    virtual int32_t RemoveNsrBDItem(INsrBDItem* item) = 0;
    // Makes `item` the row of the current income month (stamping it with that month) and puts
    // the chain back in canonical form. 0, or -1 after a failure (logged).
    virtual int32_t RefreshNsrBDItems(rtl::Ref<INsrBDItem> item) = 0;
    // A new row with its defaults, not added to the list.
    virtual rtl::Ref<INsrBDItem> NewNsrBDItem() = 0;
    // Replaces the rows by copies of the other list's rows.
    virtual void AssignNsrBDItems(INsrBDItems* other) = 0;

protected:
    ~INsrBDItems() = default;
};

// One person paid by the current withholding agent. Every field is also published by name (the
// names are the column names of the person tables and templates). Getters and setters read and
// write the field of the same name; the setters of the identity and contact texts trim blanks,
// SetGH removes every blank, SetXM also recomputes the pinyin initials XM_PY.
struct INsrItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{88B9B252-510A-45D7-9BD7-C9BB8F8FB03F}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // Certificate type, "_" and number; a 15-digit resident identity number is taken in its
    // 18-character form, so both forms give the same key.
    virtual std::string GetUniqueID() = 0;
    virtual std::string GetNSRSBH() = 0;
    virtual std::string GetBDYF() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetNSRID() = 0;
    virtual std::string GetGH() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetGJ() = 0;
    virtual int32_t GetXB() = 0;
    virtual rtl::TDateTime GetCSNY() = 0;
    virtual bool GetSFCJLSGL() = 0;
    virtual std::string GetLXDH() = 0;
    virtual std::string GetDZYX() = 0;
    virtual std::string GetLXDZ() = 0;
    virtual std::string GetGZDW() = 0;
    virtual rtl::Currency GetGRGBZE() = 0;
    virtual std::string GetXMZW() = 0;
    virtual rtl::TDateTime GetYJLJSJ() = 0;
    virtual std::string GetYJLJDD() = 0;
    virtual bool GetSFGY() = 0;
    virtual int32_t GetNSRZT() = 0;
    virtual bool GetSFGD() = 0;
    virtual std::string GetTag() = 0;
    virtual int32_t GetGXBZ() = 0;
    // "XMZW\r\nYJLJSJ\r\nYJLJDD\r\n": the fields kept in the attached person table.
    virtual std::string GetNSRJCXXFBPropList() = 0;
    virtual rtl::Ref<INsrBDItems> GetNsrBDItems() = 0;
    virtual std::string GetYHZH() = 0;
    virtual void SetYHZH(std::string_view value) = 0;
    virtual void SetCSNY(rtl::TDateTime value) = 0;
    virtual void SetLXDH(std::string_view value) = 0;
    virtual void SetDZYX(std::string_view value) = 0;
    virtual void SetGH(std::string_view value) = 0;
    virtual void SetGJ(std::string_view value) = 0;
    virtual void SetGRGBZE(rtl::Currency value) = 0;
    virtual void SetGZDW(std::string_view value) = 0;
    virtual void SetLXDZ(std::string_view value) = 0;
    virtual void SetNSRZT(int32_t value) = 0;
    virtual void SetSFCJLSGL(bool value) = 0;
    virtual void SetSFGD(bool value) = 0;
    virtual void SetSFGY(bool value) = 0;
    virtual void SetXB(int32_t value) = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetXMZW(std::string_view value) = 0;
    virtual void SetYJLJDD(std::string_view value) = 0;
    virtual void SetYJLJSJ(rtl::TDateTime value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetNSRID(std::string_view value) = 0;
    virtual void SetBDYF(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetNSRSBH(std::string_view value) = 0;
    virtual void SetTag(std::string_view value) = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    // Replaces the list reference.
    virtual void SetNsrBDItems(rtl::Ref<INsrBDItems> value) = 0;
    // Field validation. `params` is a parameter string with VERIFY_PROP (one property, empty:
    // all), SAVETYPE, EDITSTATE and COL_USERCHANGE. 0 valid, -1 invalid, 4 valid only after the
    // user confirms; `propName` names the failing property (empty when valid), the message is in
    // the error list (ErrorMsg) and in LastError.
    virtual int32_t Vieify(std::string& propName, std::string_view params) = 0;
    // Sex and date of birth from a resident identity number (a user change of ZZHM, named in
    // COL_USERCHANGE of `params`, overwrites a filled sex). 0, or -1 with LastError filled.
    virtual int32_t RefreshData(std::string_view params) = 0;
    // Fills a new person from its identity number with the usual defaults and writes the month
    // flags into the change rows. 0, or -1 with LastError filled.
    virtual int32_t RefreshAllDataByZZHM() = 0;
    // A person from abroad: any certificate but the resident identity card and the Chinese
    // passport, and but the other personal certificate of a Chinese national.
    virtual bool IsWJR() = 0;
    // The person leaves in the current income month.
    virtual bool IsCurSdyfDec() = 0;
    // The person is new, or back, in the current income month.
    virtual bool IsCurSdyfNewInc() = 0;
    // The field is kept in the attached person table (XMZW, YJLJSJ, YJLJDD).
    virtual bool IsNSRJCXXFBProp(std::string_view propName) = 0;
    // Working marks in Tag, a parameter string.
    virtual void SetTagValue(std::string_view key, std::string_view value) = 0;
    virtual std::string GetTagValue(std::string_view key) = 0;
    // Copies the change row of the current income month into the month fields (SDYF and BDYF
    // empty when there is none, the flags then unchanged).
    virtual void LoadCurBDInfo() = 0;
    // Writes the month flags into the change rows for the current income month, then reloads.
    virtual void SaveCurBDInfo() = 0;
    virtual bool GetSFJWRY() = 0;
    virtual void SetSFJWRY(bool value) = 0;
    virtual std::string GetWYSBH() = 0;
    virtual void SetWYSBH(std::string_view value) = 0;
    virtual std::string GetNSRBZ() = 0;
    virtual void SetNSRBZ(std::string_view value) = 0;
    virtual std::string GetJNRZDWMC() = 0;
    virtual std::string GetJNRZKJYWRBM() = 0;
    virtual std::string GetJNRZDWDZ() = 0;
    virtual std::string GetJNRZYZBM() = 0;
    virtual std::string GetJNSPDWMC() = 0;
    virtual std::string GetJNSPKJYWRBM() = 0;
    virtual std::string GetJNSPDWDZ() = 0;
    virtual std::string GetJNSPYZBM() = 0;
    virtual std::string GetJWPQDWMC() = 0;
    virtual std::string GetJWPQDWDZ() = 0;
    virtual std::string GetJWZFFMC() = 0;
    virtual std::string GetJWZFFDZ() = 0;
    virtual std::string GetJWZFFYZBM() = 0;
    virtual void SetJNRZDWMC(std::string_view value) = 0;
    virtual void SetJNRZKJYWRBM(std::string_view value) = 0;
    virtual void SetJNRZDWDZ(std::string_view value) = 0;
    virtual void SetJNRZYZBM(std::string_view value) = 0;
    virtual void SetJNSPDWMC(std::string_view value) = 0;
    virtual void SetJNSPKJYWRBM(std::string_view value) = 0;
    virtual void SetJNSPDWDZ(std::string_view value) = 0;
    virtual void SetJNSPYZBM(std::string_view value) = 0;
    virtual void SetJWPQDWMC(std::string_view value) = 0;
    virtual void SetJWPQDWDZ(std::string_view value) = 0;
    virtual void SetJWZFFMC(std::string_view value) = 0;
    virtual void SetJWZFFDZ(std::string_view value) = 0;
    virtual void SetJWZFFYZBM(std::string_view value) = 0;
    virtual std::string GetYZBM() = 0;
    virtual void SetYZBM(std::string_view value) = 0;
    virtual bool GetSFBMD() = 0;
    virtual void SetSFBMD(bool value) = 0;
    virtual std::string GetDZTXFS() = 0;
    virtual std::string GetKHYH() = 0;
    virtual std::string GetLXDZ_JD() = 0;
    virtual std::string GetLXDZ_QX() = 0;
    virtual std::string GetLXDZ_SHENG() = 0;
    virtual std::string GetLXDZ_SHI() = 0;
    virtual rtl::TDateTime GetLZRQ() = 0;
    virtual rtl::TDateTime GetRZSGRQ() = 0;
    virtual int32_t GetRZZT() = 0;
    virtual bool GetSFCJ() = 0;
    virtual bool GetSFGL() = 0;
    virtual bool GetSFLS() = 0;
    virtual std::string GetXL() = 0;
    virtual std::string GetZZRDJXH() = 0;
    virtual void SetDZTXFS(std::string_view value) = 0;
    virtual void SetKHYH(std::string_view value) = 0;
    virtual void SetLXDZ_JD(std::string_view value) = 0;
    virtual void SetLXDZ_QX(std::string_view value) = 0;
    virtual void SetLXDZ_SHENG(std::string_view value) = 0;
    virtual void SetLXDZ_SHI(std::string_view value) = 0;
    virtual void SetLZRQ(rtl::TDateTime value) = 0;
    virtual void SetRZSGRQ(rtl::TDateTime value) = 0;
    virtual void SetRZZT(int32_t value) = 0;
    virtual void SetSFCJ(bool value) = 0;
    virtual void SetSFGL(bool value) = 0;
    virtual void SetSFLS(bool value) = 0;
    virtual void SetXL(std::string_view value) = 0;
    virtual void SetZZRDJXH(std::string_view value) = 0;
    virtual std::string GetZZRDZDAH() = 0;
    virtual void SetZZRDZDAH(std::string_view value) = 0;
    virtual int32_t GetSBZT() = 0;
    virtual void SetSBZT(int32_t value) = 0;
    virtual std::string GetCJZH() = 0;
    virtual std::string GetCSD() = 0;
    virtual std::string GetHJSZD_JD() = 0;
    virtual std::string GetHJSZD_QX() = 0;
    virtual std::string GetHJSZD_SHENG() = 0;
    virtual std::string GetHJSZD_SHI() = 0;
    virtual std::string GetHJSZD_XXDZ() = 0;
    virtual std::string GetLSZH() = 0;
    virtual rtl::TDateTime GetSCRJSJ() = 0;
    virtual void SetCJZH(std::string_view value) = 0;
    virtual void SetCSD(std::string_view value) = 0;
    virtual void SetHJSZD_JD(std::string_view value) = 0;
    virtual void SetHJSZD_QX(std::string_view value) = 0;
    virtual void SetHJSZD_SHENG(std::string_view value) = 0;
    virtual void SetHJSZD_SHI(std::string_view value) = 0;
    virtual void SetHJSZD_XXDZ(std::string_view value) = 0;
    virtual void SetLSZH(std::string_view value) = 0;
    virtual void SetSCRJSJ(rtl::TDateTime value) = 0;
    virtual std::string GetGXSJ() = 0;
    virtual void SetGXSJ(std::string_view value) = 0;
    virtual std::string GetFKXX() = 0;
    virtual void SetFKXX(std::string_view value) = 0;
    // Empty, or a JSON array of {"errorMsg", "propName"}, at most one per property.
    virtual std::string GetErrorMsg() = 0;
    virtual void SetErrorMsg(std::string_view value) = 0;
    // 0 when the certificate type suits the nationality, -1 when not.
    virtual int32_t VerifyZzlxGj(std::string_view zzlx, std::string_view gj) = 0;
    virtual std::string GetExcelContent() = 0;
    virtual void SetExcelContent(std::string_view value) = 0;
    virtual std::string GetWJRLXDZ_JD() = 0;
    virtual std::string GetWJRLXDZ_QX() = 0;
    virtual std::string GetWJRLXDZ_SHENG() = 0;
    virtual std::string GetWJRLXDZ_SHI() = 0;
    virtual std::string GetWJRLXDZ_XXDZ() = 0;
    virtual void SetWJRLXDZ_JD(std::string_view value) = 0;
    virtual void SetWJRLXDZ_QX(std::string_view value) = 0;
    virtual void SetWJRLXDZ_SHENG(std::string_view value) = 0;
    virtual void SetWJRLXDZ_SHI(std::string_view value) = 0;
    virtual void SetWJRLXDZ_XXDZ(std::string_view value) = 0;
    virtual std::string GetQTZZLX() = 0;
    virtual void SetQTZZLX(std::string_view value) = 0;
    virtual std::string GetQTZZHM() = 0;
    virtual void SetQTZZHM(std::string_view value) = 0;
    virtual rtl::Currency GetGRTZBL() = 0;
    virtual void SetGRTZBL(rtl::Currency value) = 0;
    virtual std::string GetZW() = 0;
    virtual void SetZW(std::string_view value) = 0;
    virtual std::string GetNEWLXDZ_JD() = 0;
    virtual std::string GetNEWLXDZ_QX() = 0;
    virtual std::string GetNEWLXDZ_SHENG() = 0;
    virtual std::string GetNEWLXDZ_SHI() = 0;
    virtual std::string GetNEWLXDZ_XXDZ() = 0;
    virtual void SetNEWLXDZ_JD(std::string_view value) = 0;
    virtual void SetNEWLXDZ_QX(std::string_view value) = 0;
    virtual void SetNEWLXDZ_SHENG(std::string_view value) = 0;
    virtual void SetNEWLXDZ_SHI(std::string_view value) = 0;
    virtual void SetNEWLXDZ_XXDZ(std::string_view value) = 0;
    // Every variant of the pinyin initials of XM, comma-delimited.
    virtual std::string GetXM_PY() = 0;

protected:
    ~INsrItem() = default;
};

// The person list with six lookups: identity key, NSRID, staff number, name-nationality-sex-
// birth date (persons from abroad only), registration number and electronic file number. Keys
// match with the case of ASCII letters ignored and blanks kept. The lookups answer only while
// hashing is on; operations that move positions mark the indexes for rebuilding, the next lookup
// rebuilds them, and among equal keys the one added last (after a rebuild: at the highest
// position) is found.
struct INsrItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{6098BC96-829C-43A9-8BEA-EE8616A5F162}")
    virtual bool GetHashEnabled() = 0;
    // Does not rebuild: a list filled with hashing off needs SetNeedReHash(true) before lookups.
    virtual void SetHashEnabled(bool value) = 0;
    virtual bool GetNeedReHash() = 0;
    virtual void SetNeedReHash(bool value) = 0;
    // Empty for -1.
    // Throws rtl::EListError for any other index outside the list.
    virtual rtl::Ref<INsrItem> GetNsrItem(int32_t index) = 0;
    virtual void SetNsrItem(int32_t index, rtl::Ref<INsrItem> item) = 0;
    // Position of this very object, -1 when absent.
    virtual int32_t IndexOfNsrItem(INsrItem* item) = 0;
    virtual int32_t IndexOfNsrID(std::string_view nsrid) = 0;
    virtual int32_t IndexOfZZLXZZHM(std::string_view zzlx, std::string_view zzhm) = 0;
    virtual rtl::Ref<INsrItem> GetNsrItemByGH(std::string_view gh) = 0;
    virtual rtl::Ref<INsrItem> GetNsrItemByXMGJXBCSNY(std::string_view xm, std::string_view gj,
                                                      int32_t xb, rtl::TDateTime csny) = 0;
    // Appends the person unless, with hashing on, one with the same certificate type and number
    // is already listed: then that one's position is answered and nothing is added.
    virtual int32_t AddNsr(rtl::Ref<INsrItem> item) = 0;
    // AddNsr for every person of `items`; 0.
    virtual int32_t AddNsrItems(INsrItems* items) = 0;
    // Keeps, in the order of `items`, the persons of `items` that this list holds. 0, or -1.
    virtual int32_t GetIntersection(INsrItems* items) = 0;
    // Inserts unless, with hashing on, the certificate is already listed.
    virtual void Insert(int32_t index, rtl::Ref<INsrItem> item) = 0;
    // Deletes this very object; its former position, or -1.
    virtual int32_t RemoveNsrItem(INsrItem* item) = 0;
    // Deletes the persons whose Tag value STATE is "1".
    virtual void DeleteStateItems() = 0;
    // For every person of `items` whose STATE is "2": the listed person of the same NSRID takes
    // its fields and change rows, or the person is added.
    virtual void MergeStateItems(INsrItems* items) = 0;
    // Sets STATE "1" back to "0".
    virtual void ResetStateItems() = 0;
    virtual rtl::Ref<INsrItem> FindNsrItemByGH(std::string_view gh) = 0;
    // Position of the only person with this name (ASCII case ignored); -1 none, -2 several.
    virtual int32_t IndexOfXM(std::string_view xm) = 0;
    virtual int32_t IndexOfZZHM(std::string_view zzhm) = 0;
    // Sorts by one property; `secondPropName` must exist when given but takes no part, and
    // `unused` is ignored. 0 sorted, -1 not (unknown or uncomparable property, empty list,
    // failure; a failure may leave the list partly sorted).
    virtual int32_t SortBy(std::string_view propName, std::string_view secondPropName,
                           bool ascending, int32_t unused) = 0;
    virtual rtl::Ref<INsrItem> GetNsrItemByDJXH(std::string_view zzrdjxh) = 0;
    virtual rtl::Ref<INsrItem> GetNsrItemByDZDAH(std::string_view zzrdzdah) = 0;

protected:
    ~INsrItems() = default;
};

// One row of the person-submission table (NSRJCXXSBB) without the company key.
struct INSRSBItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{704093AB-B8F1-4FCD-8EFD-07581B675458}")
    virtual rtl::TDateTime GetFKSJ() = 0;
    virtual std::string GetFKXX() = 0;
    virtual rtl::TDateTime GetSBSJ() = 0;
    virtual int32_t GetSBZT() = 0;
    virtual std::string GetWYSBH() = 0;
    virtual std::string GetYBLSH() = 0;
    virtual void SetFKSJ(rtl::TDateTime value) = 0;
    virtual void SetFKXX(std::string_view value) = 0;
    virtual void SetSBSJ(rtl::TDateTime value) = 0;
    virtual void SetSBZT(int32_t value) = 0;
    virtual void SetWYSBH(std::string_view value) = 0;
    virtual void SetYBLSH(std::string_view value) = 0;

protected:
    ~INSRSBItem() = default;
};

struct INSRSBItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{D95D0212-623E-4C66-BD10-1AF4B791DAAF}")
    // Throws rtl::EListError for an index outside the list.
    virtual rtl::Ref<INSRSBItem> GetNSRSBItem(int32_t index) = 0;
    virtual void SetNSRSBItem(int32_t index, rtl::Ref<INSRSBItem> item) = 0;
    // A new empty row, appended.
    virtual rtl::Ref<INSRSBItem> NewNSRSBItem() = 0;

protected:
    ~INSRSBItems() = default;
};

// The person query: the general conditions plus the advanced search flags. Resetting
// (InitDefaults) clears HasAdvOption but keeps the four month flags.
struct INsrQueryCondition : framework::IQueryCondition {
    ULV_INTERFACE(framework::IQueryCondition, "{2A601F26-0EA0-4F61-A71D-2B5BDF4529CD}")
    virtual bool GetHasAdvOption() = 0;
    virtual void SetHasAdvOption(bool value) = 0;
    // Without tax / without income in the current (BY) or previous (SY) month.
    virtual bool GetBYWSK() = 0;
    virtual bool GetBYWSR() = 0;
    virtual bool GetSYWSK() = 0;
    virtual bool GetSYWSR() = 0;
    virtual void SetBYWSK(bool value) = 0;
    virtual void SetBYWSR(bool value) = 0;
    virtual void SetSYWSK(bool value) = 0;
    virtual void SetSYWSR(bool value) = 0;

protected:
    ~INsrQueryCondition() = default;
};

// The paging of the person grid: the general page info, with its lists handed out as person
// lists.
struct INsrPageInfo : framework::IPageInfo {
    ULV_INTERFACE(framework::IPageInfo, "{8DF882F6-74B9-4580-A2B6-305C5E88AF02}")
    // The whole list; empty when it is not a person list.
    virtual rtl::Ref<INsrItems> GetNsrItems() = 0;
    // The persons of the current page; empty when the page list is not a person list.
    virtual rtl::Ref<INsrItems> GetPageNsrItems() = 0;

protected:
    ~INsrPageInfo() = default;
};

}  // namespace payeecore
