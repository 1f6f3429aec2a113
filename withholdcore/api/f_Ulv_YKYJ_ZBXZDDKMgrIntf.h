#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The identity credential for the insurance information platform, per company, income month and
// kind. Other plug-ins call the operations by position, so the order is binding.
namespace withholdcore {

// Credential kinds (PZLX).
inline constexpr int32_t CredentialHealth = 0;
inline constexpr int32_t CredentialPension = 1;

// The refusal of a platform request without a stored credential for the month.
inline constexpr const char* NoCredentialText = "尚未获取本月的身份凭证，请先下载身份凭证信息。";

// One stored credential. A text getter hands out a copy.
struct IUlv_YKYJ_ZBXSFPZInfo : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{8EA4BB1F-7EE6-49DF-A473-7DEC68CF2137}")
    virtual int32_t GetKJYWRID() = 0;
    virtual int32_t GetPZLX() = 0;
    // "yyyy-MM-dd HH:mm:ss" of the last successful upload with it; empty before.
    virtual std::string GetSCSJ() = 0;
    virtual std::string GetSDYF() = 0;
    virtual std::string GetSFPZ() = 0;
    // 1 once an upload with it succeeded, else 0.
    virtual int32_t GetSFSC() = 0;
    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetPZLX(int32_t value) = 0;
    virtual void SetSCSJ(std::string_view value) = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetSFPZ(std::string_view value) = 0;
    virtual void SetSFSC(int32_t value) = 0;

protected:
    ~IUlv_YKYJ_ZBXSFPZInfo() = default;
};

// Fetches the credential from the tax server and keeps it per company, income month and kind,
// encrypted with the installation's key. Integer results are 0 on success and -1 with the reason
// in GetLastError. None of them throws.
struct IUlv_YKYJ_ZBXZDDKManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{2764092C-6DFE-468A-AD8A-0CE30A2FD4BE}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // KJYWRID 0, PZLX 0, SFSC 0, the texts empty.
    virtual rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> NewSFPZInfo() = 0;
    // Replaces the row of the record's company, month and kind in one transaction; a failure
    // keeps the row stored before.
    virtual int32_t SaveSFPZInfo(IUlv_YKYJ_ZBXSFPZInfo* info) = 0;
    // The current company's credential of the current income month and this kind into info (a
    // new record when nil). A month without a stored credential gives 0 and leaves info as it
    // was: a new record keeps an empty SFPZ. Use RequireSFPZInfo before a platform request.
    virtual int32_t LoadCurSFPZInfo(int32_t kind, rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>& info) = 0;
    // Asks the tax server for the current company's credential of the current income month and
    // stores it under kind. password: the declaration password's MD5 digest (32 hexadecimal
    // characters) for certificate kind "0006", else empty. progress may be nil (the shared one
    // is shown). A failure keeps the stored credential.
    virtual int32_t DownLoadSFPZInfo(std::string_view password, int32_t kind,
                                     svclib::IProgressView* progress) = 0;

protected:
    ~IUlv_YKYJ_ZBXZDDKManager() = default;
};

// The credential a platform request of this kind sends: the stored one of the current company
// and income month. Nil with the reason in error when it cannot be read, and refused locally
// (nil, error (1, NoCredentialText)) when none or an empty one is stored: a request is never sent
// with an empty credential.
inline rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> RequireSFPZInfo(IUlv_YKYJ_ZBXZDDKManager& manager,
                                                       int32_t kind, framework::IErrorInfo& error) {
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> info;
    if (manager.LoadCurSFPZInfo(kind, info) != 0) {
        error.Assign(manager.GetLastError().Get());
        return {};
    }
    if (!info || info->GetSFPZ().empty()) {
        error.SetError(1, NoCredentialText);
        return {};
    }
    return info;
}

}  // namespace withholdcore
