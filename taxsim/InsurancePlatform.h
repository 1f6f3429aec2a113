#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The identity credential of the tax server and the insurance information platform behind the
// tax-risk service platform:
//
//   J059 {"yblsh","djxh","nsrsbh",...}            -> {"data":"<credential>"} (issued per djxh)
//   J024 {"skssqq","skssqz"} + header sfpz         -> {"data":[<health policy>,...]}
//   J060 {"skssqq","skssqz"} + header sfpz         -> {"data":[<pension policy>,...]}
//   J025 / J061 {"pzzldm",...,"mxsjx":[...]} + sfpz -> SUCCESS; the body is kept
//
// A platform request whose credential was never issued is refused with code "401".
namespace taxsim {

class TInsurancePlatform {
public:
    // The protocols must outlive the server's use of this object: the tax server's for J059,
    // the tax-risk platform's for the others.
    TInsurancePlatform(TJsonProtocol& tax, TJsonProtocol& risk) : FTax(tax), FRisk(risk) {}

    // Serves J059 at "/dudi/service/J059" and J024, J025, J060, J061 at "/zbx/<action>".
    void Attach(TTaxServer& taxServer, TTaxServer& riskServer);
    // The policies answered to J024 or J060, as the text of a JSON array.
    void SetPolicies(const std::string& action, const std::string& array);
    // The bodies of the requests received with an action (J024, J025, J060, J061), in order; a
    // request refused for its credential is not kept.
    std::vector<std::string> Reports(const std::string& action) const;
    // The credentials issued, in order.
    std::vector<std::string> Issued() const;

private:
    TAnswer ServeCredential(const TRequest& request);
    TAnswer ServePlatform(const std::string& action, const TRequest& request);

    TJsonProtocol& FTax;
    TJsonProtocol& FRisk;
    mutable std::mutex FLock;
    std::vector<std::string> FIssued;
    std::map<std::string, std::string> FPolicies;
    std::map<std::string, std::vector<std::string>> FReports;
};

}  // namespace taxsim
