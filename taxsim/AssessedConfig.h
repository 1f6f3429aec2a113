#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The configuration the tax authority has assessed for a company:
//
//   J042 {"djxh","swjgdm","hqkzxx"}
//        -> {"data":{"qyxx":{"jcxx":{...},"kzxx":{...}},"gzwj":{"<kind>":{...,"md5":"..."},...}}}
//
// A registration number without an assessment gets an answer without "data".
namespace taxsim {

class TAssessedConfig {
public:
    // The protocol must outlive the server's use of this object.
    explicit TAssessedConfig(TJsonProtocol& json) : FJson(json) {}

    // Serves J042 at "/dudi/service/J042" on `server`.
    void Attach(TTaxServer& server);
    // The "data" member answered for `djxh`, as the text of a JSON object.
    void SetData(const std::string& djxh, const std::string& data);
    // The "data" member answered for a registration number without its own (empty: none).
    void SetDefaultData(const std::string& data);
    // The requests served, in order.
    std::vector<TJsonRequest> Requests() const;

private:
    TAnswer Serve(const TRequest& request);

    TJsonProtocol& FJson;
    mutable std::mutex FLock;
    std::map<std::string, std::string> FData;
    std::string FDefault;
    std::vector<TJsonRequest> FRequests;
};

}  // namespace taxsim
