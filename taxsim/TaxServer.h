#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// A local stand-in for the tax authority's servers: HTTP(S) on 127.0.0.1 only, with answers
// chosen per action code or per path, queued answers, asynchronous answers that stay pending for
// a number of polls, and a record of every request with its headers in the order they were sent.
// The protocols of the exchanges are plugged in as handlers.
namespace taxsim {

using THeaders = std::vector<std::pair<std::string, std::string>>;

// One request as it arrived.
struct TRequest {
    std::string Method;
    std::string Target;  // as in the request line
    std::string Path;    // the target without its query
    THeaders Headers;    // in the order sent, values as on the wire
    std::string Body;
    std::string Action;  // what the action finder gave; empty when none

    // The first value of the header (the name without regard to ASCII case), percent-decoded as
    // the client encodes header values; empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    // The header names in the order sent.
    std::vector<std::string> HeaderNames() const;
};

struct TAnswer {
    int Status = 200;
    THeaders Headers;  // sent as they are
    std::string Body;
    std::string ContentType = "application/octet-stream";
    // Waited before answering; stopping the server cuts the wait short.
    std::chrono::milliseconds Delay{0};
    // Sends the body in chunks without announcing its length.
    bool Chunked = false;
    // Resets the connection instead of answering, as a line cut on the way does.
    bool Reset = false;
    // States the body's whole length, sends its first half and closes: an answer cut short.
    bool Truncated = false;

    // Adds a header whose value is percent-encoded as the client expects.
    TAnswer& SetHeader(std::string_view name, std::string_view value);
    static TAnswer Json(std::string body);
    static TAnswer Text(int status, std::string body);
};

using THandler = std::function<TAnswer(const TRequest&)>;
// What a handler does to what the server holds. A server that keeps its state across a restart
// replays the requests of handlers that change it; a session lives for one run only (a token, a
// QR code), so it is not replayed. A handler added without saying is Undeclared.
enum class TEffect { Undeclared, Reads, Session, Changes };
using TActionFinder = std::function<std::string(const TRequest&)>;
// Turns a request away before it is routed (an answer), or lets it pass (nullopt).
using TGuard = std::function<std::optional<TAnswer>(const TRequest&)>;
// Told of every request the server answered, with the answer's status.
using TAnsweredObserver = std::function<void(const TRequest&, int status)>;

// What a route listens to: a path ("/dudi/service/sb") or an action code ("6012").
struct TRouteKey {
    enum TKind { Path, Action };
    TKind Kind;
    std::string Value;

    static TRouteKey ByPath(std::string path) { return {Path, std::move(path)}; }
    static TRouteKey ByAction(std::string action) { return {Action, std::move(action)}; }
    friend bool operator<(const TRouteKey& a, const TRouteKey& b) {
        return std::tie(a.Kind, a.Value) < std::tie(b.Kind, b.Value);
    }
};

// The test certificate made at build time for "127.0.0.1" and its key, and a second pair for
// the same name that nobody trusts.
std::string TestCertFile();
std::string TestKeyFile();
std::string StrangerCertFile();
std::string StrangerKeyFile();

struct TServerOptions {
    bool Tls = true;
    std::string CertFile = TestCertFile();
    std::string KeyFile = TestKeyFile();
    // The header whose (decoded) value is the action code of a request.
    std::string ActionHeader = "ACTION_CODE";
    size_t MaxBody = size_t{64} << 20;
};

// Routing of a request: the routes of its action code before those of its path; for each key,
// a pending poll first, then the next queued answer, then the handler. Nothing found: 404.
// Handlers run on the server's worker threads; every public method is thread-safe.
class TTaxServer {
public:
    explicit TTaxServer(TServerOptions options = {});
    ~TTaxServer();
    TTaxServer(const TTaxServer&) = delete;
    TTaxServer& operator=(const TTaxServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port, see Port()). False with LastError().
    bool Start(int port = 0);
    // Cuts delays short, stops listening and waits for the workers. Safe to call twice.
    void Stop();
    int Port() const;
    // "https://127.0.0.1:<port>" (or "http://" without TLS).
    std::string BaseUrl() const;
    std::string LastError() const;

    void Handle(const TRouteKey& key, THandler handler, TEffect effect = TEffect::Undeclared);
    // The routes that have a handler, with the handler's effect.
    std::vector<std::pair<TRouteKey, TEffect>> Handlers() const;
    // The effect of the handler that would answer `request` (its Action already found);
    // Undeclared when no handler would.
    TEffect EffectOf(const TRequest& request) const;
    void QueueAnswer(const TRouteKey& key, TAnswer answer);
    // The next `polls` requests of `key` get `pending` (an asynchronous answer not ready yet).
    void SetPendingPolls(const TRouteKey& key, int polls, TAnswer pending);
    int PendingPolls(const TRouteKey& key) const;
    // The next `count` requests of `key` are held for `hold` as they arrive, before any guard,
    // route or handler sees them, as a server that stalls and then answers; stopping the server
    // ends the hold.
    void StallAnswers(const TRouteKey& key, int count, std::chrono::milliseconds hold);
    // The requests a stall holds right now.
    int HeldAnswers() const;
    // Runs before every answer of `key` routed from the network; what it answers is sent
    // instead, and the request is neither routed nor told to the observer. Replay skips it: what
    // is replayed was taken once.
    // An empty guard removes the one of `key`.
    void Guard(const TRouteKey& key, TGuard guard);
    // Replaces the default finder, which reads ActionHeader.
    void SetActionFinder(TActionFinder finder);
    // Runs on the worker thread after each answer routed from the network (not for Replay, nor
    // for a request a guard turned away).
    void SetAnsweredObserver(TAnsweredObserver observer);
    // Routes `request` (its Action already found) as if it had arrived, without recording it
    // and without telling the observer: a server that keeps its state replays what changed it.
    TAnswer Replay(const TRequest& request);

    std::vector<TRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace taxsim
