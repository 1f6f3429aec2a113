#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/FileProtocol.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The tax server's side of the declaration-password, token and account checks, over the JSON
// and file protocols: it knows a set of companies (by DJXH) with their declaration password,
// regional password and USB-key certificate number, and the users of the regional account
// check, and answers as the tax authority does.
//
//   J118  {"yblsh","djxh","sbmm"}                  the password's MD5 -> {"data":{"token":...}}
//   J030  {"djxh","yblsh"}                         -> {"data":{"mmzt":"1"|"0"}}
//   J031  {"djxh","yblsh","oldsbmm","newsbmm"}     a wrong old password: errorCode 10043 (the
//                                                  first password is set without one)
//   J039  {"djxh","password"}                      the client's EncodePassWord of the password
//   J043  {"nsrsbh","dzbszhh","caxlh"}             the key registered for the company
//   J119  {"yblsh","rzfs","data","cafile"[,"caxlh"]} with the DJXH shared value -> {"data":token};
//         the certificate file holds the DJXH, sealed or RSA-encrypted (RsaText.h) for the server
//   6028  header SBMM (the password's MD5), ZZDJXH: GGCWDM 1 wrong, 2 none set
//   6029  header SBMM (the old password's MD5), NEWSBMM (the new one's), ZZDJXH: GGCWDM 2 wrong
//         old password, 1 none set; success replaces the password
//   6071  one file-cipher archive holding the request file -> "jyjg.xml"
namespace taxsim {

struct TAccount {
    std::string Djxh = {};
    // The company's code as the identity check names it, and its electronic filing account.
    std::string Nsrsbh = {};
    std::string Dzbszhh = {};
    // The declaration password as typed; empty: none set.
    std::string Password = {};
    // The password of the regional check "J039".
    std::string RegionalPassword = {};
    // The certificate number of the company's USB key.
    std::string CaNumber = {};
};

// A user of the regional account check "6071".
struct TRegionalUser {
    std::string Name;
    std::string Password;
    std::string Nsrsbh;
};

struct TAccountCheckOptions {
    // Opens the certificate file and the host-encrypted number of a token request.
    std::string ServerPrivateKeyPem;
};

class TAccountChecks {
public:
    // Codes of the JSON answers.
    static constexpr const char* UnknownCompanyCode = "10040";
    static constexpr const char* RefusedCode = "10041";
    static constexpr const char* NoPasswordCode = "10045";
    static constexpr const char* WrongOldPasswordCode = "10043";
    // A submission or declaration of a company with a declaration password without its token.
    static constexpr const char* NoTokenCode = "10046";
    static constexpr const char* NoTokenText = "申报安全令牌无效，请重新验证申报密码后再试。";
    // GGCWDM of "6028".
    static constexpr const char* WrongPasswordFileCode = "1";
    static constexpr const char* NoPasswordFileCode = "2";
    static constexpr const char* UnknownCompanyFileCode = "8001";
    // GGCWDM of "6029".
    static constexpr const char* WrongOldPasswordFileCode = "2";
    static constexpr const char* ChangeRefusedFileCode = "1";
    // rtncode of "6071".
    static constexpr const char* RegionalPassed = "0";
    static constexpr const char* RegionalRefused = "1";
    static constexpr const char* RegionalRefusedText = "用户名或密码错误。";

    // The protocols must outlive the server's use of this object.
    TAccountChecks(TJsonProtocol& json, TFileProtocol& files, TAccountCheckOptions options);

    // Serves every action above on `server`, the JSON ones at "/dudi/service/<action>".
    void Attach(TTaxServer& server);
    // A company that has a declaration password must send the token last issued to it (header
    // "token") with each of these actions: without it the JSON actions are refused with
    // NoTokenCode, the file actions with the same code as GGCWDM. The company is the one the
    // header DJXH (JSON) or ZZDJXH (file) names.
    void RequireTokens(TTaxServer& server, const std::vector<std::string>& jsonActions,
                       const std::vector<std::string>& fileActions);
    void AddAccount(TAccount account);
    void AddRegionalUser(TRegionalUser user);

    // The MD5 of the company's declaration password as it stands now; empty when none is set.
    std::string PasswordDigest(const std::string& djxh) const;
    // The last token issued to the company; empty when none.
    std::string TokenOf(const std::string& djxh) const;
    // The JSON requests served, in order.
    std::vector<TJsonRequest> JsonRequests() const;
    // The request files of "6071" as the server unpacked them, one set per request.
    std::vector<TFiles> RegionalRequests() const;

private:
    struct TKept {
        TAccount Account;
        std::string Digest;
    };
    TAnswer ServeJson(const TRequest& request);
    TAnswer ServeSbmmFile(const TRequest& request);
    TAnswer ServeSbmmChange(const TRequest& request);
    TAnswer ServeRegional(const TRequest& request);
    TJsonAnswer Answer(const TJsonRequest& request);
    TJsonAnswer IssueToken(const TJsonRequest& request, TKept& kept);
    TKept* Find(const std::string& djxh);
    // Whether the request may pass: its company has no password, or it sends its token.
    bool TokenAccepted(const TRequest& request, const std::string& djxhHeader);

    TJsonProtocol& FJson;
    TFileProtocol& FFiles;
    TAccountCheckOptions FOptions;
    mutable std::mutex FLock;
    std::map<std::string, TKept> FAccounts;
    std::vector<TRegionalUser> FUsers;
    std::map<std::string, std::string> FTokens;
    std::vector<TJsonRequest> FJsonRequests;
    std::vector<TFiles> FRegionalRequests;
};

}  // namespace taxsim
