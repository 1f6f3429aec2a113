#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "framework/net/f_NetIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

// The identity credential that the tax server issues for the insurance information platform:
// the "J059" request body per certificate kind, the answer, and its storage per company, income
// month and kind, encrypted with the installation's key.
namespace withholdcore::details {

// The largest credential answer read; a larger one is refused before it is parsed.
inline constexpr size_t MaxCredentialAnswer = 64 * 1024;

// What the request body carries of the company and the installation's certificate.
struct TCredentialRequest {
    std::string Serial;      // a new unique serial
    std::string DJXH;        // the company's registration number
    std::string NSRSBH;      // the company's taxpayer number
    std::string CertKind;    // the certificate manager's kind code
    std::string Password;    // the declaration password's MD5 digest, for kind "0006"
    std::string CertSerial;  // the inserted certificate's serial number, for kind "0013"
};

// The identity file encrypted by the certificate; nothing when it fails.
using TEncryptIdentity = std::function<std::optional<std::string>()>;

// The "J059" body as JSON text, members in their order: clears the error first.
// encryptIdentity is asked at most once and only for the kinds that prove the identity with it.
// 0; -1 when the encryption failed, with the encryption's error, or "系统异常，加密失败。" when
// it left none.
int32_t BuildCredentialRequest(framework::IErrorInfo& error, const TCredentialRequest& request,
                               const TEncryptIdentity& encryptIdentity, std::string& body);

// The credential of a "J059" answer: its "data" text (empty when absent). False with the reason
// for an answer that is too large, too deeply nested or not a JSON object.
bool ParseCredentialAnswer(std::string_view answer, std::string& credential, std::string& error);

// Replaces the credential of its company, month and kind, in one transaction, the credential
// text encrypted with the installation's key. 0; -1 with the error set and the stored one kept.
int32_t SaveCredential(framework::IErrorInfo& error, IUlv_YKYJ_ZBXSFPZInfo& credential);

// The stored credential of the company, month and kind into credential (left as it is when
// none is stored). 0; -1 with the error set when it cannot be read or decrypted.
int32_t LoadCredential(framework::IErrorInfo& error, int32_t agent, std::string_view sdyf,
                       int32_t kind, IUlv_YKYJ_ZBXSFPZInfo& credential);

// Asks the tax server ("J059" on net) for a credential with the body buildRequest makes (0 or
// -1 with error set). 0 with the answer's credential (empty when it has none); -1 with the
// error set: the request's, a missing answer's, the network's or the answer's.
int32_t FetchCredential(framework::IErrorInfo& error, framework::INetManager& net,
                        const std::function<int32_t(std::string&)>& buildRequest,
                        std::string& sfpz);

}  // namespace withholdcore::details
