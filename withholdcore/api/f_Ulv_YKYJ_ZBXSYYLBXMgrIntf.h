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

// The insurance information platform's pension-insurance policies of the month and their take-over.
// Other plug-ins call the operations by position, so the order is binding. Integer results are 0
// on success and -1 on failure with the reason in GetLastError, unless said otherwise; none of
// them throws.
namespace withholdcore {

// One downloaded policy. Getters and setters only read and write the value.
struct IUlv_YKYJ_ZBXSYYLBXItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{29BC4469-0A11-4EC5-AB32-549FE442730F}")
    virtual std::string GetBDZT() = 0;
    virtual std::string GetBSJYM() = 0;
    virtual std::string GetDKZT() = 0;
    // "未抵扣" for "0", "已抵扣" for "1", else empty.
    virtual std::string GetDKZTCaption() = 0;
    virtual std::string GetGJ() = 0;
    virtual std::string GetJFQQ() = 0;
    virtual std::string GetJFQZ() = 0;
    virtual rtl::Currency GetNDBF() = 0;
    virtual std::string GetNsrID() = 0;
    virtual std::string GetPushtotaxID() = 0;
    virtual std::string GetSBKCYF() = 0;
    virtual std::string GetSJXGSJ() = 0;
    virtual std::string GetSYYLZHBH() = 0;
    virtual std::string GetXM() = 0;
    virtual rtl::Currency GetYDBF() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual rtl::Currency GetBQKCJE() = 0;
    virtual void SetBQKCJE(rtl::Currency value) = 0;
    virtual void SetBDZT(std::string_view value) = 0;
    virtual void SetBSJYM(std::string_view value) = 0;
    virtual void SetDKZT(std::string_view value) = 0;
    virtual void SetGJ(std::string_view value) = 0;
    virtual void SetJFQQ(std::string_view value) = 0;
    virtual void SetJFQZ(std::string_view value) = 0;
    virtual void SetNDBF(rtl::Currency value) = 0;
    virtual void SetNsrID(std::string_view value) = 0;
    virtual void SetPushtotaxID(std::string_view value) = 0;
    virtual void SetSBKCYF(std::string_view value) = 0;
    virtual void SetSJXGSJ(std::string_view value) = 0;
    virtual void SetSYYLZHBH(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetYDBF(rtl::Currency value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    // Checks the policy against the income rows of its person (param "SDXM=<item code>;") and
    // sets the rows' pension deduction on the way. 0 passed (message may hold a warning about
    // the cap); -1 refused with the field and the reason.
    virtual int32_t Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName, std::string_view param,
                           std::string& message) = 0;
    virtual rtl::Currency GetYDPJBF() = 0;
    virtual void SetYDPJBF(rtl::Currency value) = 0;
    virtual std::string GetGH() = 0;
    virtual void SetGH(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYYLBXItem() = default;
};

struct IUlv_YKYJ_ZBXSYYLBXItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{234F545F-A760-40EE-910E-5E530F60BB50}")
    // Appends the policy, as IItems::Add.
    virtual int32_t Add(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> item) = 0;
    using framework::IItems::Add;
    // The policy at the index; nil outside the list. (IItems::GetItem already takes the name.)
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> GetZBXSYYLBXItem(int32_t index) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYYLBXItems() = default;
};

// Parts of the name, account and check code to look for, and the exact deduction state (empty
// for all).
struct IUlv_YKYJ_ZBXSYYLBXQueryCondition : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{103ACE0E-96E4-4207-993D-31658F2E8AC7}")
    virtual std::string GetDKZT() = 0;
    virtual std::string GetSYYLZHBH() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetBSJYM() = 0;
    virtual void SetBSJYM(std::string_view value) = 0;
    virtual void SetDKZT(std::string_view value) = 0;
    virtual void SetSYYLZHBH(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;

protected:
    ~IUlv_YKYJ_ZBXSYYLBXQueryCondition() = default;
};

// Income-item code = income table, one pair per item whose rows carry the pension deduction.
using TSdxmTableList = std::shared_ptr<rtl::TStringList>;

struct IUlv_YKYJ_ZBXSYYLBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{7FB9EE17-5D9E-4AEA-8796-C780562F88DD}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual TSdxmTableList GetSdxmTableList() = 0;
    virtual void SetSdxmTableList(TSdxmTableList list) = 0;
    // The month's policies from the platform, stored in place of the month's earlier ones
    // (list made when nil).
    virtual int32_t DownLoadSYYLBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                                     svclib::IProgressView* progress) = 0;
    // Reports the month's pension details back to the platform with this submission time.
    virtual int32_t UpLoadSYYLBXXX(rtl::TDateTime submitTime, svclib::IProgressView* progress) = 0;
    // Checks the policies and takes those that pass over into the income rows of the item and
    // the details, in one transaction; the report is the last error's message.
    virtual int32_t ImportToDUDI(IUlv_YKYJ_ZBXSYYLBXItems* list, std::string_view sdxm,
                                 svclib::IProgressView* progress) = 0;
    // The stored policies of the month that meet the condition (list made when nil).
    virtual int32_t LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                                IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition,
                                svclib::IProgressView* progress) = 0;
    virtual int32_t ExportObjects(IUlv_YKYJ_ZBXSYYLBXItems* list, std::string_view fileName,
                                  svclib::IProgressView* progress) = 0;
    virtual int32_t PrintObjects(IUlv_YKYJ_ZBXSYYLBXItems* list) = 0;
    // Verify of each policy; those that pass go to passed (made when nil). The report is the
    // last error's message.
    virtual int32_t VerifyObjects(IUlv_YKYJ_ZBXSYYLBXItems* list, IUlv_YKYJ_TaxItems* rows,
                                  rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& passed,
                                  std::string_view param) = 0;
    virtual std::string DKZTCodeToCaption(std::string_view code) = 0;
    virtual std::string DKZTCaptionToCode(std::string_view caption) = 0;
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYYLBXQueryCondition> NewQueryCondition() = 0;
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> NewZBXSYYLBXItems() = 0;
    virtual rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> NewZBXSYYLBXItem() = 0;

protected:
    ~IUlv_YKYJ_ZBXSYYLBXManager() = default;
};

}  // namespace withholdcore
