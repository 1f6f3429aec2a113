#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"

// The certificate images and exemption vouchers of persons from abroad: per person a list of
// image files (CQWJR_RYPZXXB) and, per person and income month, a list of voucher files
// (CQWJR_MSPZXXB); one file is uploaded with J055. The order of operations is binding.
namespace payeecore {

// One file.
struct ICqwjrPzxxItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{A7E1E92D-B136-490A-BCBE-7256679FBE23}")
    virtual std::string GetFileName() = 0;
    virtual std::string GetFilePath() = 0;
    // Upload date "yyyy-MM-dd".
    virtual std::string GetSCSJ() = 0;
    // 1 after a successful upload.
    virtual int32_t GetSCZT() = 0;
    // The size as text.
    virtual std::string GetWJDX() = 0;
    // The association number sent with the upload; new and unique at construction.
    virtual std::string GetGLDH() = 0;
    virtual void SetGLDH(std::string_view value) = 0;
    virtual void SetFileName(std::string_view value) = 0;
    // A path set here is one the user chose: only such files (or files inside the client's
    // data folder) are uploaded.
    virtual void SetFilePath(std::string_view value) = 0;
    virtual void SetSCSJ(std::string_view value) = 0;
    virtual void SetSCZT(int32_t value) = 0;
    virtual void SetWJDX(std::string_view value) = 0;
    // Always 0.
    virtual int32_t Verify() = 0;

protected:
    ~ICqwjrPzxxItem() = default;
};

struct ICqwjrPzxxItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{1631A864-3B14-404A-AF19-36F5AC9C92E1}")
    virtual int32_t AddPzxxItem(rtl::Ref<ICqwjrPzxxItem> item) = 0;
    // The first item whose FileName equals `name` exactly (letter case counts); -1 when none.
    virtual int32_t IndexOfFileName(std::string_view name) = 0;
    // Empty outside the list.
    virtual rtl::Ref<ICqwjrPzxxItem> GetPzxxItem(int32_t index) = 0;

protected:
    ~ICqwjrPzxxItems() = default;
};

// The images of one person.
struct ICqwjrRyxxItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{2642A9B7-3A48-48DC-89F9-EB3ACED374F1}")
    virtual std::string GetNsrID() = 0;
    virtual rtl::Ref<ICqwjrPzxxItems> GetPzxxItems() = 0;
    virtual void SetNsrID(std::string_view value) = 0;
    virtual void SetPzxxItems(rtl::Ref<ICqwjrPzxxItems> value) = 0;

protected:
    ~ICqwjrRyxxItem() = default;
};

// The exemption vouchers of one person for one income month. An interface of its own, with its
// own identity: it is never taken for an image set.
struct ICqwjrMspzItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{4D16304A-BFD4-4020-808C-79F1B02EAC26}")
    virtual std::string GetNsrID() = 0;
    virtual rtl::Ref<ICqwjrPzxxItems> GetPzxxItems() = 0;
    // Income month "YYYYMM".
    virtual std::string GetSDYF() = 0;
    virtual void SetNsrID(std::string_view value) = 0;
    virtual void SetPzxxItems(rtl::Ref<ICqwjrPzxxItems> value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;

protected:
    ~ICqwjrMspzItem() = default;
};

struct ICqwjrRyxxItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{1DC49CEB-3BE7-4AC4-9C26-CF331FAB43B4}")
    virtual int32_t AddRyxxItem(rtl::Ref<ICqwjrRyxxItem> item) = 0;
    // Exact comparison; -1 when absent.
    virtual int32_t IndexOfNsrID(std::string_view nsrid) = 0;
    virtual rtl::Ref<ICqwjrRyxxItem> GetRyxxItem(int32_t index) = 0;

protected:
    ~ICqwjrRyxxItems() = default;
};

// The service. Results are 0, or -1 with the error info set.
struct ICqwjrPzxxManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{83611DD0-DC6C-4766-9618-7C5AA392495D}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual rtl::Ref<ICqwjrPzxxItems> NewPzxxItems() = 0;
    virtual rtl::Ref<ICqwjrPzxxItem> NewPzxxItem() = 0;
    virtual rtl::Ref<ICqwjrRyxxItem> NewRyxxItem() = 0;
    virtual rtl::Ref<ICqwjrMspzItem> NewMspzItem() = 0;
    // The person's images into `set` (made when empty); `unused` is not read.
    virtual int32_t LoadObject(INsrItem* person, rtl::Ref<ICqwjrRyxxItem>& set,
                               std::string_view unused) = 0;
    virtual int32_t SaveObject(ICqwjrRyxxItem* set) = 0;
    virtual int32_t SaveObject(ICqwjrMspzItem* set) = 0;
    // Uploads one file of the person; the caller saves the set afterwards.
    virtual int32_t Upload(INsrItem* person, ICqwjrPzxxItem* file, std::string_view unused) = 0;
    // Lists the persons from abroad of the current income month who lack images or carry
    // Chinese characters in their name.
    virtual int32_t VerifyNsr() = 0;

protected:
    ~ICqwjrPzxxManager() = default;
};

// The service as the person plug-in registers it; raises when it cannot be had.
inline rtl::Ref<ICqwjrPzxxManager> CqwjrPzxxManager() {
    return framework::AccessService<ICqwjrPzxxManager, framework::TAccessorKind::Plain>(
        "创建重庆外籍人凭证信息管理接口失败！");
}

}  // namespace payeecore
