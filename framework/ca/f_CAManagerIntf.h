#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rtl/Interface.h"

namespace svclib {
struct IProgressView;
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
    // --- the declaration password, the token and the account checks of the current agent.
    // Passwords are never logged; each check succeeds only on the server's answer of success.
    // The declaration password (JSON mode: a token held passes at once, a verification keeps
    // the token it gets): 0 verified, 2 or 3 the server's answers on the password (file mode),
    // -1 failed, with the reason in `message`.
    virtual int32_t VerifySbmm(std::string_view password, std::string& message) = 0;
    // The regional password check: 0 or -1.
    virtual int32_t Verify_JSWT(std::string_view password, std::string& message) = 0;
    // The regional account check: 0, with `message` the parameter text whose "NSRSBH" holds the
    // taxpayer number, or -1 with the reason.
    virtual int32_t Verify_ZJWSYH(std::string_view userName, std::string_view password,
                                  std::string& message) = 0;
    // Kept for the callers of Encrypt, which invoke them around their encryptions.
    virtual TCANotifyEvent GetOnAfterEncrypt() = 0;
    virtual void SetOnAfterEncrypt(TCANotifyEvent handler) = 0;
    virtual TCANotifyEvent GetOnBeforeEncrypt() = 0;
    virtual void SetOnBeforeEncrypt(TCANotifyEvent handler) = 0;
    // The form of a declaration password: 8 to 20 GBK bytes of at least two of the classes
    // digits, letters and other bytes. 0 or -1 with the rule in `message`.
    virtual int32_t CheckSBMMRule(std::string_view password, std::string& message) = 0;
    // Whether the agent has a declaration password: 0 with `isSet`, or -1. `unused` is not read.
    virtual int32_t CheckSFSZSBMM(bool& isSet, std::string& message, rtl::IInterface* unused) = 0;
    // Changes the declaration password: 0 or -1. `unused` is not read.
    virtual int32_t ChangeSBMM(std::string_view oldPassword, std::string_view newPassword,
                               std::string& message, rtl::IInterface* unused) = 0;
    // The identity block of a JSON request: `json` (an object text, or empty for a new object)
    // gets the serial "YBLSH" of `params`, the agent, `data` and the certificate file of `data`.
    // 0, or -1 (with `json` the reason when the encryption failed).
    virtual int32_t BuildSFPZRequest(std::string_view params, std::string_view data,
                                     std::string& json) = 0;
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
    // Makes sure a token is held, asking the tax server for one with the certificate when none
    // is. `progress` may be empty.
    virtual bool CheckToken(svclib::IProgressView* progress, std::string& message) = 0;

protected:
    ~ICAManager() = default;
};

}  // namespace framework
