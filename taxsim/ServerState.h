#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "taxsim/TaxServer.h"

// What a tax server that remembers keeps across runs: the taxpayer numbers it registered and the
// requests that changed what it holds, to be replayed in order at its next start. As text:
//
//   {"version":1,"companies":["<nsrsbh>",...],
//    "requests":[{"method":..,"target":..,"path":..,"action":..,
//                 "headers":[["<name>","<value>"],...],"body":"<Base64>"},...]}
namespace taxsim {

struct TServerState {
    std::vector<std::string> Companies;
    std::vector<TRequest> Requests;
};

// Bounds checked over the whole text before anything is kept.
struct TServerStateLimits {
    size_t MaxBytes = size_t{256} << 20;
    size_t MaxCompanies = 10000;
    size_t MaxRequests = 100000;
    size_t MaxHeaders = 64;
    size_t MaxTextLength = 4096;
};

// False with the reason in `error` when the text is no such state or breaks a bound; `state`
// is then left empty.
bool ParseServerState(std::string_view text, TServerState& state, std::string& error,
                      const TServerStateLimits& limits = {});
std::string ServerStateText(const TServerState& state);

}  // namespace taxsim
