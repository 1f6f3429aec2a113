/*
 * Records the requests that reach one path and answers them with a set text or an echo. The
 * handler and this object share a TState: the handler fills Last and Count, and the accessors read
 * them under the same Lock. A new request replaces Last, while Count keeps growing.
 */
#include "taxsim/PassThroughEcho.h"

#include <nlohmann/json.hpp>

namespace taxsim {

TPassThroughEcho::TPassThroughEcho(TTaxServer& server, const std::string& path) {
    // The handler holds a weak reference, so the server may outlive this object; afterwards the
    // path answers 404.
    std::weak_ptr<TState> weak = FState;
    server.Handle(TRouteKey::ByPath(path), [weak](const TRequest& request) {
        auto state = weak.lock();
        if (!state) return TAnswer::Text(404, "");
        TPassThroughReceived received;
        received.Path = request.Path;
        received.Body = request.Body;
        received.TaxId = request.Header("TaxId");
        received.Version = request.Header("Version");
        received.DJXH = request.Header("DJXH");
        received.NSRSBH = request.Header("NSRSBH");
        received.VERSION = request.Header("VERSION");
        received.REQSOURCE = request.Header("REQSOURCE");
        // Tells an empty token header from an absent one, as Token is empty in both cases.
        received.HasToken = request.HasHeader("token");
        received.Token = request.Header("token");
        std::lock_guard lock(state->Lock);
        state->Last = std::move(received);
        ++state->Count;
        return TAnswer::Json(state->Answer ? *state->Answer : EchoOf(request.Body));
    }, TEffect::Changes);
}

void TPassThroughEcho::SetAnswer(std::string text) {
    std::lock_guard lock(FState->Lock);
    FState->Answer = std::move(text);
}

std::string TPassThroughEcho::EchoOf(const std::string& body) {
    return nlohmann::json{{"echo", body}}.dump();
}

std::optional<TPassThroughReceived> TPassThroughEcho::Last() const {
    std::lock_guard lock(FState->Lock);
    return FState->Last;
}

int TPassThroughEcho::Count() const {
    std::lock_guard lock(FState->Lock);
    return FState->Count;
}

}  // namespace taxsim
