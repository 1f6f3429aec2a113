/*
 * Finds the action of a JSON request and answers it from what a test has set. FindAction resolves
 * the action and notes the serial of a first request in FExchanges, which is how a later feedback
 * request on the shared path finds its action. Serve then sorts the request into a kind, records
 * it and picks the answer, and BuildAnswer writes it with the member names of the dialect. The
 * maps and the record of requests are guarded by FLock.
 */
#include "taxsim/JsonProtocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace taxsim {

namespace {

using TOrderedJson = nlohmann::ordered_json;

// The body as JSON; a discarded value when it is none.
TOrderedJson ParseBody(const std::string& body) {
    // With exceptions turned off, callers need no try block: is_object() is false for malformed
    // text just as for arrays and scalars.
    return TOrderedJson::parse(body, nullptr, false);
}

// A missing member, a null and a body that is no object all give empty text, so callers cannot
// tell them from an empty string. A number 5 and a string "5" both give the text 5.
std::string MemberText(const TOrderedJson& object, std::string_view name) {
    if (!object.is_object()) return {};
    auto it = object.find(std::string(name));
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

TJsonAnswer TJsonAnswer::Failure(std::string code, std::string message, std::string reason) {
    TJsonAnswer answer;
    answer.Type = "FAIL";
    answer.Code = std::move(code);
    answer.Message = std::move(message);
    answer.Reason = std::move(reason);
    return answer;
}

std::string TJsonRequest::Member(std::string_view name) const {
    return MemberText(ParseBody(Raw.Body), name);
}

TJsonRequest TJsonRequest::Of(const TRequest& request) {
    TJsonRequest received;
    received.Action = request.Action;
    received.Raw = request;
    return received;
}

TJsonProtocol::TJsonProtocol(TJsonDialect dialect, std::string feedbackPath)
    : FDialect(dialect), FFeedbackPath(std::move(feedbackPath)) {}

// May be called repeatedly for the same server. FLock covers just the protocol's own tables and is
// released before the calls into the server, whose handlers take it themselves.
void TJsonProtocol::Attach(TTaxServer& server, const std::string& action, const std::string& path) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FPaths[path] = action;
        if (std::find(FServers.begin(), FServers.end(), &server) == FServers.end()) {
            FServers.push_back(&server);
            first = true;
        }
    }
    // Answers set by a test; the server that attaches a protocol handler says what it changes.
    server.Handle(TRouteKey::ByAction(action), [this](const TRequest& r) { return Serve(r); },
                  TEffect::Reads);
    // The finder and the feedback route serve the whole protocol, so one registration per server
    // is enough. The finder reads FPaths at request time and therefore also sees paths attached
    // later.
    if (!first) return;
    server.SetActionFinder([this](const TRequest& r) { return FindAction(r); });
    if (FDialect == TJsonDialect::Tax) {
        server.Handle(TRouteKey::ByPath(FFeedbackPath),
                      [this](const TRequest& r) { return ServeUnknown(r); }, TEffect::Reads);
    }
}

void TJsonProtocol::SetAnswer(const std::string& action, TJsonAnswer answer) {
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers[action] = std::move(answer);
}

void TJsonProtocol::SetFirstAnswer(const std::string& action, TJsonAnswer answer) {
    std::lock_guard<std::mutex> lock(FLock);
    FFirstAnswers[action] = std::move(answer);
}

void TJsonProtocol::SetFeedbackPolls(const std::string& action, int polls) {
    std::lock_guard<std::mutex> lock(FLock);
    // A negative count is stored as 0, which means no pending answer.
    FPolls[action] = std::max(polls, 0);
}

// Takes no lock, so Serve can call it while holding FLock. The ordered JSON type keeps members in
// the order they are added.
TAnswer TJsonProtocol::BuildAnswer(const TJsonAnswer& answer) const {
    const bool tax = FDialect == TJsonDialect::Tax;
    TOrderedJson body;
    body["type"] = answer.Type;
    body[tax ? "errorCode" : "code"] =
        answer.Code.empty() ? TOrderedJson(nullptr) : TOrderedJson(answer.Code);
    body[tax ? "errorMessage" : "content"] = answer.Message;
    body[tax ? "reason" : "cause"] = answer.Reason;
    if (!answer.Extra.empty()) {
        TOrderedJson extra = ParseBody(answer.Extra);
        if (extra.is_object()) {
            // A member of Extra with the name of one of the four standard members overwrites its
            // value; Extra that is no JSON object is ignored.
            for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
        }
    }
    return TAnswer::Json(body.dump());
}

// Tries the header, then the address path, then the serial on the feedback path. The result is
// empty when none of them fits.
std::string TJsonProtocol::FindAction(const TRequest& request) {
    std::string action = request.Header("ACTION_CODE");
    // A request resolved by its header is not entered in FExchanges, since the function returns
    // before that step.
    if (!action.empty()) return action;
    const TOrderedJson body = ParseBody(request.Body);
    const std::string serial = MemberText(body, "yblsh");
    std::lock_guard<std::mutex> lock(FLock);
    auto path = FPaths.find(request.Path);
    if (path != FPaths.end()) {
        // The first request of an exchange names the serial its feedback will ask for.
        if (!serial.empty()) FExchanges[serial] = path->second;
        return path->second;
    }
    if (request.Path == FFeedbackPath && !serial.empty()) {
        auto exchange = FExchanges.find(serial);
        if (exchange != FExchanges.end()) return exchange->second;
    }
    return {};
}

TAnswer TJsonProtocol::Serve(const TRequest& request) {
    const TOrderedJson body = ParseBody(request.Body);
    if (!body.is_object()) {
        return BuildAnswer(TJsonAnswer::Failure(BadRequestCode, "请求报文不是合法的JSON对象。"));
    }
    TJsonRequest received = TJsonRequest::Of(request);
    received.Serial = MemberText(body, "yblsh");
    const bool feedback = FDialect == TJsonDialect::Tax && request.Path == FFeedbackPath;
    // The path decides before the serial does, because a feedback request carries a "yblsh" as
    // well. In the Risk dialect no request becomes Feedback.
    received.Kind = feedback                   ? TJsonRequest::Feedback
                    : !received.Serial.empty() ? TJsonRequest::First
                                               : TJsonRequest::Sync;

    std::lock_guard<std::mutex> lock(FLock);
    FReceived.push_back(received);
    // An action without a set answer gets a default TJsonAnswer, the bare "SUCCESS".
    auto answerOf = [](const std::map<std::string, TJsonAnswer>& answers,
                       const std::string& action) {
        auto it = answers.find(action);
        return it == answers.end() ? TJsonAnswer{} : it->second;
    };
    switch (received.Kind) {
        case TJsonRequest::First:
            return BuildAnswer(answerOf(FFirstAnswers, received.Action));
        case TJsonRequest::Feedback: {
            // Counted per action and serial, so parallel exchanges do not use up each other's
            // polls. With FPolls at 2, the counter goes 0, 1, 2 over two pending answers and the
            // third request gets the final one.
            int& polled = FPolled[{received.Action, received.Serial}];
            auto polls = FPolls.find(received.Action);
            if (polls != FPolls.end() && polled < polls->second) {
                ++polled;
                TJsonAnswer pending;
                pending.Code = PendingCode;
                pending.Message = PendingText;
                return BuildAnswer(pending);
            }
            return BuildAnswer(answerOf(FAnswers, received.Action));
        }
        case TJsonRequest::Sync:
            break;
    }
    return BuildAnswer(answerOf(FAnswers, received.Action));
}

// Registered by path instead of by action, so the request is recorded with an empty Action.
TAnswer TJsonProtocol::ServeUnknown(const TRequest& request) {
    TJsonRequest received;
    received.Kind = TJsonRequest::Feedback;
    received.Serial = MemberText(ParseBody(request.Body), "yblsh");
    received.Raw = request;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReceived.push_back(received);
    }
    return BuildAnswer(TJsonAnswer::Failure(UnknownSerialCode, "未找到该异步请求的流水号。"));
}

std::vector<TJsonRequest> TJsonProtocol::Received() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FReceived;
}

}  // namespace taxsim
