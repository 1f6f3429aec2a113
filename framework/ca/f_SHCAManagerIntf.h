#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/ca/f_PinViewerIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

namespace svclib {
struct IProgressView;
}  // namespace svclib

namespace framework {

struct IKjywrInfo;

// The manager of the USB-key certificates of the Shanghai CA centre (certificate type "0013"):
// one instance per process, created through the factory (accessor SHCAManager). It keeps each
// company's PIN in table SHCAXXB (encrypted with the installation's secret key), reads the
// key's certificate number and expiry, encrypts files with the key, and runs the checks of a
// declaration and of a registration: the PIN, the key's company and the tax authority's
// identity check. The key engine library opens sessions; every other command goes through the
// vendor's companion program.
//
// With "UseCA" off in the system configuration no key is used: the PIN check answers 0 and the
// PIN is the installation's default. With it on, a missing engine or companion program fails
// (the companion's absence with the "no driver" code, NoDriverCode).
//
// No operation raises. Failures answer -1 or false and leave their text in GetErrorInfo (code 1,
// or 1000001 for an exception) and the key's last status in GetLastCode. PINs are never logged.
struct ISHCAManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{8D2B8DD8-3DC9-4414-B137-7CB7C4674727}")
    // Loads the key engine library (an absolute path): 0 loaded (also when it already was), -1
    // not. Forgets the PIN in use.
    virtual int32_t Init(std::string_view enginePath) = 0;
    // Checks the PIN with the inserted key and keeps it as the PIN in use: 0 right, -1 not.
    virtual int32_t VeryPassWord(std::string_view pin) = 0;
    // Replaces the current company's stored PIN `oldPin` by `newPin`, which the key must accept:
    // 0, or -1 with the table unchanged.
    virtual int32_t ResetPassWord(std::string_view oldPin, std::string_view newPin) = 0;
    // Stores the PIN in use and the key's certificate number for the current company: 0 or -1.
    virtual int32_t SavePassWord() = 0;
    // Encrypts `source` into `target` with the key for the tax authority's certificate.
    virtual bool Encrypt(const std::string& source, const std::string& target) = 0;
    // Opens a session with the engine under the stored PIN and reads the key's certificate.
    virtual bool CheckSession() = 0;
    // The tax authority's encryption certificate, written from the company's rule set; empty
    // when there is none.
    virtual std::string GetRevenueEncCertFile() = 0;
    // The inserted key's certificate number; empty when it cannot be read.
    virtual std::string GetCANumber() = 0;
    // The current company's stored PIN (kept as the PIN in use).
    virtual std::string GetPassWord() = 0;
    virtual bool IsEngineLoaded() = 0;
    virtual int32_t GetLastCode() = 0;
    // The manager's error record (kept by the manager).
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;
    virtual bool GetIdentityVerified() = 0;
    // Whether the key's certificate has expired (always for a company declaring without a
    // key).
    virtual bool IsOverDate() = 0;
    // The end of the certificate's validity, "yyyymmddhhnnss"; empty when not read.
    virtual std::string GetOverDate() = 0;
    // Whether the user asked to remember the PIN of the current company.
    virtual bool GetSHCARember() = 0;
    virtual bool GetDebugModel() = 0;
    virtual std::string GetVerifiedCANumber() = 0;
    virtual void SetPassWord(std::string_view pin) = 0;
    virtual void SetIdentityVerified(bool value) = 0;
    virtual void SetVerifiedCANumber(std::string_view value) = 0;
    // The check before a declaration for `agent` (borrowed; made current while it runs):
    // 0 passed, 1 the identity check did not pass, -1 failed. `progress` may be empty.
    virtual int32_t SecurityCheck(IKjywrInfo* agent, svclib::IProgressView* progress) = 0;
    virtual rtl::Ref<ISHCAPasswordViewer> GetViewer() = 0;
    // The manager keeps the viewer until it is replaced or set empty.
    virtual void SetViewer(rtl::Ref<ISHCAPasswordViewer> viewer) = 0;
    // The check at registration with the PIN the user typed: 0, 1 or -1 as SecurityCheck.
    virtual int32_t SecurityCheckWhenRegiste(IKjywrInfo* agent, std::string_view pin,
                                             svclib::IProgressView* progress) = 0;
    // The tax authority's identity check of `agent` with the key's certificate number.
    virtual bool IdentifyVerify(IKjywrInfo* agent, svclib::IProgressView* progress) = 0;

protected:
    ~ISHCAManager() = default;
};

}  // namespace framework
