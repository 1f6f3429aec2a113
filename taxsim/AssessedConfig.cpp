/*
 * Answers J042 from prepared JSON texts: the one set for the registration number, else the
 * default, else an answer without "data". Serving records the request first, and one mutex guards
 * the texts, the default and the record together.
 */
#include "taxsim/AssessedConfig.h"

#include <nlohmann/json.hpp>

namespace taxsim {

void TAssessedConfig::Attach(TTaxServer& server) {
    FJson.Attach(server, "J042", "/dudi/service/J042");
    server.Handle(TRouteKey::ByAction("J042"),
                  [this](const TRequest& request) { return Serve(request); }, TEffect::Reads);
}

void TAssessedConfig::SetData(const std::string& djxh, const std::string& data) {
    std::lock_guard<std::mutex> lock(FLock);
    FData[djxh] = data;
}

void TAssessedConfig::SetDefaultData(const std::string& data) {
    std::lock_guard<std::mutex> lock(FLock);
    FDefault = data;
}

std::vector<TJsonRequest> TAssessedConfig::Requests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

TAnswer TAssessedConfig::Serve(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    std::lock_guard<std::mutex> lock(FLock);
    FRequests.push_back(received);
    TJsonAnswer answer;
    auto data = FData.find(received.Member("djxh"));
    // The stored text is spliced into the answer unparsed, so it must be valid JSON: {"qyxx":{}}
    // goes out as {"data":{"qyxx":{}}}.
    if (data != FData.end())
        answer.Extra = "{\"data\":" + data->second + "}";
    else if (!FDefault.empty())
        answer.Extra = "{\"data\":" + FDefault + "}";
    return FJson.BuildAnswer(answer);
}

}  // namespace taxsim
