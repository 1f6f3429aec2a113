#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rtl/Interface.h"

namespace svclib {
struct IStringList;
}  // namespace svclib

namespace framework {

// A notification of the certificate manager; invoked with no sender.
using TCANotifyEvent = std::function<void(rtl::TObject* sender)>;

// The certificate service of the system (one instance, IGlobalVars::GetCAManager). It knows the
// certificate type the user has chosen at the host, encrypts request files and decrypts answer
// files by that type through the host, moves declaration files to and from a medium through
// the vendor library of that type (or dialogs when the library offers no entry point), and keeps
// the declaration token and a few values that other plug-ins park on it.
//
// No operation raises: failures come back as false, -1 or a message, and are logged. Tokens are
// never logged.
struct ICAManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0996DAD6-FDDE-42CF-9050-CBCB42F31148}")
    // The type code the host reports as chosen; a change reloads the vendor library.
    virtual std::string GetCryptType() = 0;
    // The encryption-method code that request headers carry as "SJJMFS".
    virtual std::string GetSJJMFS() = 0;
    // Encrypts `source` into `target` by the chosen type; `message` says why it failed (empty
    // when the host asked for no message).
    virtual bool Encrypt(const std::string& source, const std::string& target,
                         std::string& message) = 0;
    // Decrypts an answer file by the type the server reported: types up to 4 with the file
    // cipher and the configuration-file key, the others through the host.
    virtual bool Dncrypt(std::string_view typeCode, const std::string& source,
                         const std::string& target, std::string& message) = 0;
    virtual bool SelectRevenueFile(std::string& filePath, std::string& fileName,
                                   std::string& message) = 0;
    // 0 on success; `files` is borrowed.
    virtual int32_t SaveSBFileToMedia(svclib::IStringList* files, std::string& message) = 0;
    // 0 on success.
    virtual int32_t GetFKFileFromMedia(std::string& filePath, std::string& message) = 0;
    virtual int32_t GetAuxValue1() = 0;
    virtual void SetAuxValue1(int32_t value) = 0;
    virtual int32_t GetAuxValue2() = 0;
    virtual void SetAuxValue2(int32_t value) = 0;
    // Cleared by a successful password or account check; true after creation.
    virtual bool GetNeedVerify() = 0;
    virtual void SetNeedVerify(bool value) = 0;
    // Kept for the callers of Encrypt, which invoke them around their encryptions.
    virtual TCANotifyEvent GetOnAfterEncrypt() = 0;
    virtual void SetOnAfterEncrypt(TCANotifyEvent handler) = 0;
    virtual TCANotifyEvent GetOnBeforeEncrypt() = 0;
    virtual void SetOnBeforeEncrypt(TCANotifyEvent handler) = 0;
    virtual void ClearAuxTexts() = 0;
    virtual std::string GetAuxText1() = 0;
    virtual void SetAuxText1(std::string_view value) = 0;
    virtual std::string GetAuxText2() = 0;
    virtual void SetAuxText2(std::string_view value) = 0;
    virtual std::string GetAuxText3() = 0;
    virtual void SetAuxText3(std::string_view value) = 0;
    virtual std::string GetAuxText4() = 0;
    virtual void SetAuxText4(std::string_view value) = 0;
    // The declaration token that requests carry.
    virtual std::string GetToken() = 0;
    virtual bool GetJsonMode() = 0;
    virtual void SetToken(std::string_view value) = 0;
    virtual void SetJsonMode(bool value) = 0;

protected:
    ~ICAManager() = default;
};

}  // namespace framework
