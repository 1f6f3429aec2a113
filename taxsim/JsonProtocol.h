#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "taxsim/TaxServer.h"

// The JSON protocol of the tax server and of the tax-risk service platform: a request is a JSON
// object posted to the address path of its action, the answer a JSON object whose "type" is
// "SUCCESS" or not. The tax server answers with "errorCode", "errorMessage" and "reason"; an
// asynchronous exchange posts its first request with a "yblsh" member and polls the feedback
// path with {"yblsh": ...}, answered "SUCCESS" with the pending code until the result is ready.
// The platform answers with "code", "content" and "cause" and has no feedback.
namespace taxsim {

enum class TJsonDialect { Tax, Risk };

// One answer. An empty Code goes out as null.
struct TJsonAnswer {
    std::string Type = "SUCCESS";
    std::string Code;
    std::string Message;
    std::string Reason;
    // Further members as the text of a JSON object, added after the four ("" for none).
    std::string Extra;

    static TJsonAnswer Failure(std::string code, std::string message, std::string reason = "");
};

// A request as the server read it.
struct TJsonRequest {
    enum TKind { Sync, First, Feedback };
    std::string Action;
    TKind Kind = Sync;
    // The "yblsh" of an asynchronous exchange.
    std::string Serial;
    TRequest Raw;

    // A member of the body as text (a string as it is, anything else as JSON); empty when the
    // body is no object or lacks it.
    std::string Member(std::string_view name) const;

    // A synchronous request under its own action.
    static TJsonRequest Of(const TRequest& request);
};

class TJsonProtocol {
public:
    // The feedback is still being prepared.
    static constexpr const char* PendingCode = "10042";
    static constexpr const char* PendingText = "异步请求反馈正在处理中，请稍后获取。";
    // The body is no JSON object.
    static constexpr const char* BadRequestCode = "10001";
    // A feedback request whose serial no first request announced.
    static constexpr const char* UnknownSerialCode = "10044";
    static constexpr const char* DefaultFeedbackPath = "/dudi/service/synfk";

    explicit TJsonProtocol(TJsonDialect dialect = TJsonDialect::Tax,
                           std::string feedbackPath = DefaultFeedbackPath);

    // Serves `action` at `path` on `server`, and the feedback path. The first call makes this
    // protocol the server's action finder: a request is of the action whose path it was posted
    // to, a feedback request of the action whose first request announced its "yblsh", and any
    // other request of its "ACTION_CODE" header, so that file requests keep their routes. The
    // protocol must outlive the server's use.
    void Attach(TTaxServer& server, const std::string& action, const std::string& path);
    // The answer to synchronous requests and to the feedback once it is ready; by default a
    // bare "SUCCESS".
    void SetAnswer(const std::string& action, TJsonAnswer answer);
    // The answer to the first request of an asynchronous exchange; by default a bare "SUCCESS".
    void SetFirstAnswer(const std::string& action, TJsonAnswer answer);
    // The first `polls` feedback requests of each exchange of `action` are answered pending.
    void SetFeedbackPolls(const std::string& action, int polls);

    // The answer on the wire, for a handler or for TTaxServer::QueueAnswer by action.
    TAnswer BuildAnswer(const TJsonAnswer& answer) const;
    // The action of a request, as the finder gives it.
    std::string FindAction(const TRequest& request);

    // The requests served by the protocol's handlers, in order.
    std::vector<TJsonRequest> Received() const;

private:
    TAnswer Serve(const TRequest& request);
    TAnswer ServeUnknown(const TRequest& request);

    TJsonDialect FDialect;
    std::string FFeedbackPath;
    mutable std::mutex FLock;
    std::vector<TTaxServer*> FServers;
    // Address path -> action.
    std::map<std::string, std::string> FPaths;
    // "yblsh" -> action of the exchange.
    std::map<std::string, std::string> FExchanges;
    std::map<std::string, TJsonAnswer> FAnswers;
    std::map<std::string, TJsonAnswer> FFirstAnswers;
    std::map<std::string, int> FPolls;
    std::map<std::pair<std::string, std::string>, int> FPolled;
    std::vector<TJsonRequest> FReceived;
};

}  // namespace taxsim
