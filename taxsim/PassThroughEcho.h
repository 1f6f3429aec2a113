#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "taxsim/TaxServer.h"

// The far end of a pass-through path: answers each request with a set text, or by default with
// a JSON object echoing its body, and keeps what arrived (body, the extra headers and the
// shared parameters) for the test to compare.
namespace taxsim {

struct TPassThroughReceived {
    std::string Path;
    std::string Body;
    // Header values as the client meant them (percent-decoding undone); empty when absent.
    std::string TaxId, Version, DJXH, NSRSBH, VERSION, REQSOURCE, Token;
    bool HasToken = false;
};

class TPassThroughEcho {
public:
    // Handles `path` on `server` from now on.
    TPassThroughEcho(TTaxServer& server, const std::string& path);

    // Answers `text` as it stands (status 200, JSON content type) instead of the echo.
    void SetAnswer(std::string text);
    // The echo of a body: {"echo": body}.
    static std::string EchoOf(const std::string& body);

    // What the last request brought; nothing before the first.
    std::optional<TPassThroughReceived> Last() const;
    int Count() const;

private:
    struct TState {
        mutable std::mutex Lock;
        std::optional<std::string> Answer;
        std::optional<TPassThroughReceived> Last;
        int Count = 0;
    };
    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

}  // namespace taxsim
