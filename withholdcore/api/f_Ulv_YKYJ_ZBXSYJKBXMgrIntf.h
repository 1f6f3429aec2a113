#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "rtl/StringList.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

// The insurance information platform's health-insurance policies of the month and their take-over.
// Other plug-ins call the operations by position, so the order is binding. Integer results are 0
// on success and -1 on failure with the reason in GetLastError, unless said otherwise; none of
// them throws.
namespace withholdcore {

// One downloaded policy. Getters and setters only read and write the value; the two captions are
// worked out by the manager at every read.
struct IUlv_YKYJ_ZBXSYJKBXItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{E6DA3896-490E-4DDF-AE8B-CB4D7B3D54C9}")
    virtual std::string GetBDSXRQ() = 0;
    // A free text nothing reads.
    virtual std::string GetExtra() = 0;
    virtual std::string GetBDZT() = 0;
    virtual rtl::Currency GetBQKCJE() = 0;
    virtual std::string GetDKZT() = 0;
    virtual rtl::Currency GetNDBF() = 0;
    virtual std::string GetPushtotaxID() = 0;
    virtual std::string GetSYSBM() = 0;
    virtual std::string GetXM() = 0;
    virtual rtl::Currency GetYDBF() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetBDZTCaption() = 0;
    virtual std::string GetDKZTCaption() = 0;
    virtual std::string GetNsrID() = 0;
    virtual std::string GetGJ() = 0;
    virtual rtl::Currency GetNDKDKBF() = 0;
    virtual std::string GetSJXGSJ() = 0;
    virtual rtl::Currency GetYDKDKBF() = 0;
    virtual void SetNDKDKBF(rtl::Currency value) = 0;
    virtual void SetSJXGSJ(std::string_view value) = 0;
    virtual void SetYDKDKBF(rtl::Currency value) = 0;
    virtual void SetGJ(std::string_view value) = 0;
    virtual void SetBDSXRQ(std::string_view value) = 0;
    virtual void SetExtra(std::string_view value) = 0;
    virtual void SetBDZT(std::string_view value) = 0;
    virtual void SetBQKCJE(rtl::Currency value) = 0;
    virtual void SetDKZT(std::string_view value) = 0;
    virtual void SetNDBF(rtl::Currency value) = 0;
    virtual void SetPushtotaxID(std::string_view value) = 0;
    virtual void SetSYSBM(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetYDBF(rtl::Currency value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    virtual void SetNsrID(std::string_view value) = 0;
    // Checks the policy against the income rows of its person (param "SDXM=<item code>") and sets
    // the rows' health deduction on the way. 0 passed; -1 refused with the field and the reason.
    virtual int32_t Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName, std::string_view param,
                           std::string& message) = 0;
    virtual std::string GetGH() = 0;
    virtual void SetGH(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYJKBXItem() = default;
};

struct IUlv_YKYJ_ZBXSYJKBXItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{8696AC43-5CA4-4478-93E0-2325843DB334}")
    // Appends the policy, as IItems::Add.
    virtual int32_t AddZBXSYJKBXItem(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> item) = 0;
    // Nil outside the list.
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> GetZBXSYJKBXItem(int32_t index) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYJKBXItems() = default;
};

// The policy state (empty or "00" for all), the exact deduction state (empty for all) and parts
// of the code and the name to look for.
struct IUlv_YKYJ_ZBXSYJKBXQueryCondition : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{9412BCDA-4FFF-40E0-AFEA-71A2DF5F1E0E}")
    virtual std::string GetBDZT() = 0;
    virtual std::string GetDKZT() = 0;
    virtual std::string GetSYSBM() = 0;
    virtual std::string GetXM() = 0;
    virtual void SetBDZT(std::string_view value) = 0;
    virtual void SetDKZT(std::string_view value) = 0;
    virtual void SetSYSBM(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYJKBXQueryCondition() = default;
};

// Income-item code = income table, one pair per item whose rows carry the deduction.
using TSdxmTableList = std::shared_ptr<rtl::TStringList>;

struct IUlv_YKYJ_ZBXSYJKBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{CEAB2BA9-D58B-4C55-AD80-42E7E707C364}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual TSdxmTableList GetSdxmTableList() = 0;
    virtual void SetSdxmTableList(TSdxmTableList list) = 0;
    // The month's policies from the platform, stored in place of the month's earlier ones
    // (list made when nil). Refused before anything is sent without the month's credential.
    virtual int32_t DownLoadSYJKBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                                     svclib::IProgressView* progress) = 0;
    // Reports the month's health details back to the platform with this submission time and
    // marks the month's credential used; 0 without sending when the month has none.
    virtual int32_t UpLoadSYJKBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) = 0;
    // Checks the policies and takes those that pass over into the income rows of the item and
    // the details, in one transaction; the report is the last error's message.
    virtual int32_t ImportToDUDI(IUlv_YKYJ_ZBXSYJKBXItems* list, std::string_view sdxm,
                                 svclib::IProgressView* progress) = 0;
    // The stored policies of the month that meet the condition (list made when nil).
    virtual int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                                IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition,
                                svclib::IProgressView* progress) = 0;
    virtual int32_t ExportObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, std::string_view fileName,
                                  svclib::IProgressView* progress) = 0;
    virtual int32_t PrintObjects(IUlv_YKYJ_ZBXSYJKBXItems* list) = 0;
    // Verify of each policy; those that pass go to accepted (made when nil). The report is the
    // last error's message.
    virtual int32_t VerifyObjects(IUlv_YKYJ_ZBXSYJKBXItems* list, IUlv_YKYJ_TaxItems* rows,
                                  std::string& param,
                                  rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& accepted) = 0;
    // Empty for an unknown code or caption.
    virtual std::string BDZTCodeToCaption(std::string_view code) = 0;
    virtual std::string BDZTCaptionToCode(std::string_view caption) = 0;
    virtual std::string DKZTCodeToCaption(std::string_view code) = 0;
    virtual std::string DKZTCaptionToCode(std::string_view caption) = 0;
    // "全部\r\n有效\r\n中止\r\n终止".
    virtual std::string GetBDZTCaptions() = 0;
    // A condition with BDZT "01".
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition> NewQueryCondition() = 0;
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> NewZBXSYJKBXItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> NewZBXSYJKBXItem() = 0;

protected:
    ~IUlv_YKYJ_ZBXSYJKBXManager() = default;
};

}  // namespace withholdcore
