/*
 * Issues credentials on one server and checks them on another. ServeCredential appends each new
 * credential to FIssued, and ServePlatform looks the request's "sfpz" header up in that list
 * before it keeps the body or answers, so a client has to post J059 before a platform action
 * succeeds. The handlers and the methods a test calls share the lists and maps under FLock.
 */
#include "taxsim/InsurancePlatform.h"

#include <algorithm>

namespace taxsim {

void TInsurancePlatform::Attach(TTaxServer& taxServer, TTaxServer& riskServer) {
    FTax.Attach(taxServer, "J059", "/dudi/service/J059");
    // FTax.Attach has already registered the protocol's own handler under this key; this one is
    // registered after it, as in the loop below.
    taxServer.Handle(TRouteKey::ByAction("J059"),
                     [this](const TRequest& request) { return ServeCredential(request); },
                     TEffect::Changes);
    for (const std::string action : {"J024", "J025", "J060", "J061"}) {
        FRisk.Attach(riskServer, action, "/zbx/" + action);
        // The action is captured by value because the loop variable is gone when a request
        // arrives.
        riskServer.Handle(TRouteKey::ByAction(action), [this, action](const TRequest& request) {
            return ServePlatform(action, request);
        }, action == "J025" || action == "J061" ? TEffect::Changes : TEffect::Reads);
    }
}

void TInsurancePlatform::SetPolicies(const std::string& action, const std::string& array) {
    std::lock_guard<std::mutex> lock(FLock);
    FPolicies[action] = array;
}

std::vector<std::string> TInsurancePlatform::Reports(const std::string& action) const {
    std::lock_guard<std::mutex> lock(FLock);
    const auto found = FReports.find(action);
    return found == FReports.end() ? std::vector<std::string>() : found->second;
}

std::vector<std::string> TInsurancePlatform::Issued() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FIssued;
}

TAnswer TInsurancePlatform::ServeCredential(const TRequest& request) {
    TJsonRequest received;
    received.Raw = request;
    const std::string djxh = received.Member("djxh");
    if (djxh.empty()) return FTax.BuildAnswer(TJsonAnswer::Failure("10001", "缺少登记序号"));
    std::lock_guard<std::mutex> lock(FLock);
    // The running count keeps credentials distinct even for a repeated djxh: "7" posted twice
    // first gives "SFPZ-7-1", then "SFPZ-7-2".
    const std::string credential = "SFPZ-" + djxh + "-" + std::to_string(FIssued.size() + 1);
    FIssued.push_back(credential);
    TJsonAnswer answer;
    answer.Extra = "{\"data\":\"" + credential + "\"}";
    return FTax.BuildAnswer(answer);
}

TAnswer TInsurancePlatform::ServePlatform(const std::string& action, const TRequest& request) {
    std::lock_guard<std::mutex> lock(FLock);
    const std::string sfpz = request.Header("sfpz");
    if (sfpz.empty() || std::find(FIssued.begin(), FIssued.end(), sfpz) == FIssued.end())
        return FRisk.BuildAnswer(TJsonAnswer::Failure("401", "身份凭证无效"));
    TJsonAnswer answer;
    // Reading actions are recorded too. J024 with no policies set answers an empty "data" array,
    // while J025 and J061 answer without "data".
    FReports[action].push_back(request.Body);
    if (action != "J025" && action != "J061") {
        const auto found = FPolicies.find(action);
        answer.Extra =
            "{\"data\":" + (found == FPolicies.end() ? std::string("[]") : found->second) + "}";
    }
    return FRisk.BuildAnswer(answer);
}

}  // namespace taxsim
