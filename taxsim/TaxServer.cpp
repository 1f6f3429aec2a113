/*
 * Answers HTTP or HTTPS requests on loopback with what was registered under an action code or a
 * path, and records each one. TRecordingServer runs a connection through TConnectionStream, which
 * keeps the raw head; TImpl::Serve, on the same thread, builds a TRequest from it, finds its
 * action, records it, and takes it through stall, guard, route, observer and delay to the
 * response. Lock guards the tables shared by worker threads and public methods; callbacks are
 * copied out and run without it. Start sets up the TLS context and the listener thread, and Stop
 * wakes the waits before it releases both.
 */
#include "taxsim/TaxServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "rtl/Text.h"
#include "rtl/Thread.h"
#include "svclib/HttpClient.h"
#include "buildpaths/BuildPaths.h"

namespace taxsim {

namespace {

constexpr size_t MaxHeadBytes = 64 * 1024;
constexpr int SocketTimeoutSeconds = 5;

// One connection's byte stream, plain or TLS, keeping the request head as it was read: the
// parsed request of the HTTP library sorts its headers by name, and the order they were sent in
// is what the tests look at.
class TConnectionStream : public httplib::Stream {
public:
    // A null `ssl` means a plain connection. Neither the socket nor the TLS object is owned here;
    // process_and_close_socket ends both after the stream is gone.
    TConnectionStream(int sock, SSL* ssl) : FSock(sock), FSsl(ssl) {}

    // Claims readiness without asking, which leaves the waiting to the blocking read and its
    // socket time-out.
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        // SSL_read takes an int length, so a larger request is cut to INT_MAX; the caller must
        // cope with short reads anyway.
        int chunk = static_cast<int>(std::min<size_t>(size, INT_MAX));
        ssize_t n = FSsl ? SSL_read(FSsl, ptr, chunk) : ::recv(FSock, ptr, size, 0);
        // The end of the stream and an error are both told as -1.
        if (n <= 0) return -1;
        if (!FHeadDone && FHead.size() < MaxHeadBytes) {
            FHead.append(ptr, static_cast<size_t>(n));
            // Searches all that was kept, so a blank line split between two reads is still found.
            // Cutting at end + 2 drops the blank line and any body bytes read with it, but keeps
            // the CR LF of the last header. Past MaxHeadBytes only the recording stops; the data
            // still reaches the library.
            size_t end = FHead.find("\r\n\r\n");
            if (end != std::string::npos) {
                FHead.resize(end + 2);
                FHeadDone = true;
            }
        }
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        int chunk = static_cast<int>(std::min<size_t>(size, INT_MAX));
        ssize_t n = FSsl ? SSL_write(FSsl, ptr, chunk) : ::send(FSock, ptr, size, MSG_NOSIGNAL);
        return n <= 0 ? -1 : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(::getsockname, ip, port);
    }
    socket_t socket() const override { return FSock; }

    // The request line and header lines, each ended by CR LF.
    const std::string& Head() const { return FHead; }

private:
    // Takes getpeername or getsockname, which share a signature. When the query fails the address
    // stays empty and the port 0.
    template <class F>
    void Address(F query, std::string& ip, int& port) const {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ip.clear();
        port = 0;
        if (query(FSock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text)) ip = text;
        port = ntohs(addr.sin_port);
    }

    int FSock;
    SSL* FSsl;
    std::string FHead;
    bool FHeadDone = false;
};

// Closing a connection with no linger resets it. The number is then taken by a socket that was
// never connected, so that what the server still writes goes nowhere and its own close holds.
void ResetConnection(int sock) {
    linger reset{1, 0};
    setsockopt(sock, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // dup2 closes the old connection and puts the blank socket under its number in one step. A
    // plain close would free the number, another thread could be given it, and the server's later
    // close would then hit that thread's socket.
    const int blank = ::socket(AF_INET, SOCK_STREAM, 0);
    if (blank < 0) {
        ::shutdown(sock, SHUT_RDWR);
        return;
    }
    ::dup2(blank, sock);
    ::close(blank);
}

// The connection the current worker thread serves; handlers run on that thread.
thread_local const TConnectionStream* CurrentConnection = nullptr;

// One request per connection, over our own stream so the head is kept.
class TRecordingServer : public httplib::Server {
public:
    explicit TRecordingServer(SSL_CTX* ctx) : FCtx(ctx) {}

private:
    // Owns `sock` and closes it on every path, whether the handshake failed or the request was
    // served.
    bool process_and_close_socket(socket_t sock) override {
        // Set before the handshake, so a client that connects and stays silent holds the worker
        // for a bounded time there too.
        timeval timeout{SocketTimeoutSeconds, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        SSL* ssl = nullptr;
        bool ok = true;
        if (FCtx) {
            ssl = SSL_new(FCtx);
            ok = ssl != nullptr && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1;
        }
        if (ok) {
            TConnectionStream stream(sock, ssl);
            // Serve reads the head and the socket through this pointer. It is cleared before the
            // stream goes out of scope, as the worker thread lives on to serve other connections.
            CurrentConnection = &stream;
            bool closed = false;
            // The `true` tells the library to close after this request. The stream keeps only the
            // first head it sees, so a second request on the connection would be recorded with the
            // headers of the first.
            ok = process_request(stream, true, closed, [](httplib::Request&) {});
            CurrentConnection = nullptr;
        }
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    SSL_CTX* FCtx;
};

void ParseHead(const std::string& head, TRequest& request) {
    auto lines = rtl::Split(head, "\r\n");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        request.Headers.emplace_back(line.substr(0, colon),
                                     rtl::Trim(std::string_view(line).substr(colon + 1)));
    }
}

// The answers waiting under one key. Queueing an answer or setting polls creates the entry too, so
// Handler may be empty and must be tested before use.
struct TRoute {
    int Pending = 0;
    TAnswer PendingAnswer;
    std::deque<TAnswer> Queue;
    THandler Handler;
    TEffect Effect = TEffect::Undeclared;
};

}  // namespace

// --- TRequest, TAnswer

std::string TRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : Headers) {
        // Headers holds the values as sent; decoding happens only here, on the first match.
        if (rtl::SameText(n, name)) return svclib::DecodeHeaderValue(v);
    }
    return {};
}

bool TRequest::HasHeader(std::string_view name) const {
    return std::any_of(Headers.begin(), Headers.end(),
                       [&](const auto& h) { return rtl::SameText(h.first, name); });
}

std::vector<std::string> TRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : Headers) names.push_back(h.first);
    return names;
}

TAnswer& TAnswer::SetHeader(std::string_view name, std::string_view value) {
    // Adds an entry even when the name is already there; it does not replace the earlier one.
    Headers.emplace_back(std::string(name), svclib::EncodeHeaderValue(value));
    return *this;
}

TAnswer TAnswer::Json(std::string body) {
    TAnswer a;
    a.Body = std::move(body);
    a.ContentType = "application/json; charset=UTF-8";
    return a;
}

TAnswer TAnswer::Text(int status, std::string body) {
    TAnswer a;
    a.Status = status;
    a.Body = std::move(body);
    a.ContentType = "text/plain; charset=UTF-8";
    return a;
}

namespace {
std::string CertFile(const char* name) {
    return (buildpaths::BuildPath(TAXSIM_CERT_DIR) / name).string();
}
}  // namespace

std::string TestCertFile() { return CertFile("taxsim.pem"); }
std::string TestKeyFile() { return CertFile("taxsim-key.pem"); }
std::string StrangerCertFile() { return CertFile("stranger.pem"); }
std::string StrangerKeyFile() { return CertFile("stranger-key.pem"); }

// --- TTaxServer

struct TTaxServer::TImpl {
    // The options given, never the defaults: a server given its own certificate needs no build.
    explicit TImpl(TServerOptions options) : Options(std::move(options)) {}
    TServerOptions Options;
    SSL_CTX* Ctx = nullptr;
    // Set exactly while the server is started: Start returns at once when it is there, and Stop
    // does nothing when it is not.
    std::unique_ptr<TRecordingServer> Server;
    std::thread Listener;
    int Port = 0;

    // Not held while a finder, guard, handler or observer runs, so these may call the public
    // methods that take it without a deadlock.
    mutable std::mutex Lock;
    // Wakes both kinds of wait, the stalls and the answer delays, once Stopping is set.
    std::condition_variable StopSignal;
    bool Stopping = false;
    std::string LastError;
    std::map<TRouteKey, TRoute> Routes;
    std::map<TRouteKey, TGuard> Guards;
    TActionFinder ActionFinder;
    TAnsweredObserver Observer;
    std::vector<TRequest> Requests;
    // Per key: how many answers are still to be held back, and for how long.
    std::map<TRouteKey, std::pair<int, std::chrono::milliseconds>> Stalls;
    // Requests inside the wait of Stall right now; answer delays are not counted.
    int Holding = 0;

    // Holds the request back, before anything is done with it, when a stall of one of its keys
    // is left; stopping the server ends the hold.
    void Stall(const TRequest& request) {
        std::unique_lock<std::mutex> lock(Lock);
        for (const TRouteKey& key :
             {TRouteKey::ByAction(request.Action), TRouteKey::ByPath(request.Path)}) {
            // A request without an action must not match an entry stored under the empty action
            // code.
            if (key.Kind == TRouteKey::Action && request.Action.empty()) continue;
            auto it = Stalls.find(key);
            if (it == Stalls.end() || it->second.first <= 0) continue;
            // Taken before the wait, so requests that arrive together each use up their own: with
            // a count of 2 and three at once, two are held and the third goes on.
            --it->second.first;
            // Copied because the wait releases Lock, and StallAnswers may replace the entry
            // meanwhile; `it` is not used after this.
            const std::chrono::milliseconds hold = it->second.second;
            ++Holding;
            StopSignal.wait_for(lock, hold, [this] { return Stopping; });
            --Holding;
            // One stall per request: after the action's stall, the path's is neither waited for
            // nor counted down.
            return;
        }
    }

    // The answer of the first guard of the request's keys that turns it away.
    std::optional<TAnswer> Guarded(const TRequest& request) {
        std::vector<TGuard> guards;
        {
            // Guards of both keys are collected, the action's first, and then called without the
            // lock. One removed in between may still run for this request.
            std::lock_guard<std::mutex> lock(Lock);
            for (const TRouteKey& key :
                 {TRouteKey::ByAction(request.Action), TRouteKey::ByPath(request.Path)}) {
                if (key.Kind == TRouteKey::Action && request.Action.empty()) continue;
                auto it = Guards.find(key);
                if (it != Guards.end()) guards.push_back(it->second);
            }
        }
        for (const TGuard& guard : guards)
            if (auto answer = guard(request)) return answer;
        return std::nullopt;
    }

    // The answer for the request: see the class comment for the order.
    TAnswer Route(const TRequest& request) {
        std::vector<TRouteKey> keys;
        if (!request.Action.empty()) keys.push_back(TRouteKey::ByAction(request.Action));
        keys.push_back(TRouteKey::ByPath(request.Path));
        THandler handler;
        {
            std::lock_guard<std::mutex> lock(Lock);
            for (const TRouteKey& key : keys) {
                auto it = Routes.find(key);
                if (it == Routes.end()) continue;
                TRoute& route = it->second;
                // With two polls set, the first two requests bring Pending from 2 to 0 and the
                // third goes on to the queue. The answer is copied because later polls need it
                // again, while a queued one is moved out for good.
                if (route.Pending > 0) {
                    --route.Pending;
                    return route.PendingAnswer;
                }
                if (!route.Queue.empty()) {
                    TAnswer answer = std::move(route.Queue.front());
                    route.Queue.pop_front();
                    return answer;
                }
                // A handler under the action ends the search, so even a queued answer of the path
                // is not reached. The path's turn comes only when the action's entry has no poll,
                // queued answer or handler left.
                if (route.Handler) {
                    handler = route.Handler;
                    break;
                }
            }
        }
        if (handler) return handler(request);
        return TAnswer::Text(404, "no route for " + request.Path);
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        TRequest request;
        request.Method = req.method;
        request.Target = req.target;
        request.Path = req.path;
        request.Body = req.body;
        // Taken from the raw head, since the library's own headers have lost the order sent. It
        // must come before the action is looked for, as that reads the headers.
        if (CurrentConnection) ParseHead(CurrentConnection->Head(), request);
        TActionFinder finder;
        {
            std::lock_guard<std::mutex> lock(Lock);
            finder = ActionFinder;
        }
        request.Action = finder ? finder(request) : request.Header(Options.ActionHeader);
        {
            std::lock_guard<std::mutex> lock(Lock);
            // Recorded before any stall, guard or handler, so a held or refused request already
            // shows in Requests().
            Requests.push_back(request);
        }

        Stall(request);
        TAnswer answer;
        bool turnedAway = false;
        // An exception from a guard or a handler becomes a 500 with its message. That request does
        // not count as turned away, so the observer is told of the 500.
        try {
            if (auto refused = Guarded(request)) {
                answer = std::move(*refused);
                turnedAway = true;
            } else {
                answer = Route(request);
            }
        } catch (const std::exception& e) {
            answer = TAnswer::Text(500, e.what());
        }
        TAnsweredObserver observer;
        {
            std::lock_guard<std::mutex> lock(Lock);
            observer = Observer;
        }
        // Called before the delay and before anything is sent, also for an answer that will be
        // reset.
        if (observer && !turnedAway) observer(request, answer.Status);
        if (answer.Delay.count() > 0) {
            std::unique_lock<std::mutex> lock(Lock);
            // The wait releases Lock, so other requests go on during a delay.
            StopSignal.wait_for(lock, answer.Delay, [this] { return Stopping; });
        }
        // `res` stays as it was; what the library still writes for it goes to the blank socket.
        if (answer.Reset && CurrentConnection) {
            ResetConnection(CurrentConnection->socket());
            return;
        }
        res.status = answer.Status;
        for (const auto& [name, value] : answer.Headers) res.set_header(name, value);
        if (answer.Truncated) {
            // The library calls the provider after this method has returned, so the lambda shares
            // ownership of the body to keep it alive.
            auto body = std::make_shared<std::string>(std::move(answer.Body));
            res.set_content_provider(body->size(), answer.ContentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // For a body of 10 bytes the length stated is 10, bytes 0
                                         // to 4 are sent, and the call at offset 5 is refused. A
                                         // body of one byte has a half of 0, so none of it goes
                                         // out.
                                         const size_t half = body->size() / 2;
                                         // Refusing to go on after the first half closes the
                                         // connection.
                                         if (offset >= half) return false;
                                         return sink.write(body->data() + offset, half - offset);
                                     });
        } else if (answer.Chunked) {
            auto body = std::make_shared<std::string>(std::move(answer.Body));
            res.set_chunked_content_provider(
                answer.ContentType, [body](size_t offset, httplib::DataSink& sink) {
                    // A body of 150000 bytes goes out from offsets 0, 65536 and 131072; the third
                    // call sees 131072 + 65536 reach past the end and finishes. An empty body
                    // writes nothing and finishes on the first call.
                    constexpr size_t piece = 64 * 1024;
                    if (offset < body->size()) {
                        size_t n = std::min(piece, body->size() - offset);
                        if (!sink.write(body->data() + offset, n)) return false;
                    }
                    if (offset + piece >= body->size()) sink.done();
                    return true;
                });
        } else {
            res.set_content(answer.Body, answer.ContentType);
        }
    }

    // Stops at the first step that fails and leaves a half-made context in Ctx for Release to
    // free. The key is compared with the certificate here, so a mismatched pair fails Start and
    // not a later handshake.
    bool MakeTlsContext() {
        Ctx = SSL_CTX_new(TLS_server_method());
        if (Ctx == nullptr || SSL_CTX_set_min_proto_version(Ctx, TLS1_2_VERSION) != 1 ||
            SSL_CTX_use_certificate_chain_file(Ctx, Options.CertFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(Ctx, Options.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(Ctx) != 1) {
            LastError = "cannot load the certificate " + Options.CertFile + " or its key";
            return false;
        }
        return true;
    }

    // The order matters: the listener thread works on the server through a bare pointer, so it is
    // joined first, and the server holds the context, so that is freed last. It copes with a start
    // that got only part of the way, as Start calls it on failure.
    void Release() {
        if (Listener.joinable()) Listener.join();
        Server.reset();
        if (Ctx) SSL_CTX_free(Ctx);
        Ctx = nullptr;
        Port = 0;
    }
};

TTaxServer::TTaxServer(TServerOptions options)
    : FImpl(std::make_unique<TImpl>(std::move(options))) {}

TTaxServer::~TTaxServer() { Stop(); }

bool TTaxServer::Start(int port) {
    TImpl& s = *FImpl;
    // A running server keeps its port, whatever `port` asks for now.
    if (s.Server) return true;
    // A client that gives up mid-answer must not end the process through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        // Left set by an earlier Stop, it would make each stall and delay of the new run end at
        // once.
        s.Stopping = false;
    }
    if (s.Options.Tls && !s.MakeTlsContext()) {
        s.Release();
        return false;
    }
    s.Server = std::make_unique<TRecordingServer>(s.Ctx);
    s.Server->set_payload_max_length(s.Options.MaxBody);
    s.Server->set_read_timeout(SocketTimeoutSeconds);
    s.Server->set_write_timeout(SocketTimeoutSeconds);
    auto serve = [&s](const httplib::Request& req, httplib::Response& res) { s.Serve(req, res); };
    // Both patterns match any path, so Route and not the library decides what is unknown.
    s.Server->Post(".*", serve);
    s.Server->Get(".*", serve);

    // Binding happens here and not on the listener thread, so Port is known and a taken port is
    // reported before a thread is started. The fixed-port case turns a failure into -1 to share
    // the check below.
    s.Port = port == 0 ? s.Server->bind_to_any_port("127.0.0.1")
                       : (s.Server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (s.Port <= 0) {
        s.LastError = "cannot listen on 127.0.0.1:" + std::to_string(port);
        s.Release();
        return false;
    }
    TRecordingServer* server = s.Server.get();
    s.Listener = rtl::StartThread([server] { server->listen_after_bind(); });
    // Waits up to 500 times 10 ms, about 5 seconds, for the listener thread to come up, so that
    // true means the server is running.
    for (int i = 0; i < 500 && !server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!server->is_running()) {
        s.LastError = "the server did not start";
        server->stop();
        s.Release();
        return false;
    }
    return true;
}

void TTaxServer::Stop() {
    TImpl& s = *FImpl;
    if (!s.Server) return;
    {
        // Stopping is set under Lock so that a wait cannot test it, miss the change and then sleep
        // through the signal. The waits are woken before the server is stopped, since otherwise
        // the join in Release would last as long as the longest hold. Routes, guards and recorded
        // requests are kept for another Start.
        std::lock_guard<std::mutex> lock(s.Lock);
        s.Stopping = true;
    }
    s.StopSignal.notify_all();
    s.Server->stop();
    s.Release();
}

int TTaxServer::Port() const { return FImpl->Port; }

std::string TTaxServer::BaseUrl() const {
    return std::string(FImpl->Options.Tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(FImpl->Port);
}

std::string TTaxServer::LastError() const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    return FImpl->LastError;
}

void TTaxServer::Handle(const TRouteKey& key, THandler handler, TEffect effect) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    // Replaces the handler and its effect only; pending polls and queued answers of the key remain
    // and still go first.
    TRoute& route = FImpl->Routes[key];
    route.Handler = std::move(handler);
    route.Effect = effect;
}

std::vector<std::pair<TRouteKey, TEffect>> TTaxServer::Handlers() const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    std::vector<std::pair<TRouteKey, TEffect>> handlers;
    // Keys with only queued or pending answers are left out. The map's order puts paths before
    // actions.
    for (const auto& [key, route] : FImpl->Routes)
        if (route.Handler) handlers.emplace_back(key, route.Effect);
    return handlers;
}

TEffect TTaxServer::EffectOf(const TRequest& request) const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    // The same order as routing: the action's handler before the path's.
    for (const TRouteKey& key :
         {TRouteKey::ByAction(request.Action), TRouteKey::ByPath(request.Path)}) {
        if (key.Kind == TRouteKey::Action && request.Action.empty()) continue;
        auto it = FImpl->Routes.find(key);
        // Looks at handlers alone: a pending or queued answer that would go out first does not
        // change the result.
        if (it != FImpl->Routes.end() && it->second.Handler) return it->second.Effect;
    }
    return TEffect::Undeclared;
}

void TTaxServer::QueueAnswer(const TRouteKey& key, TAnswer answer) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    FImpl->Routes[key].Queue.push_back(std::move(answer));
}

void TTaxServer::StallAnswers(const TRouteKey& key, int count, std::chrono::milliseconds hold) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    // Replaces what is left of an earlier stall; a count of 0 or less turns it off. Requests
    // already held keep the time they began with.
    FImpl->Stalls[key] = {count, hold};
}

int TTaxServer::HeldAnswers() const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    return FImpl->Holding;
}

void TTaxServer::SetPendingPolls(const TRouteKey& key, int polls, TAnswer pending) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    TRoute& route = FImpl->Routes[key];
    // A negative count is stored as 0, which means no pending answers.
    route.Pending = std::max(polls, 0);
    route.PendingAnswer = std::move(pending);
}

int TTaxServer::PendingPolls(const TRouteKey& key) const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    auto it = FImpl->Routes.find(key);
    return it == FImpl->Routes.end() ? 0 : it->second.Pending;
}

void TTaxServer::Guard(const TRouteKey& key, TGuard guard) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    // Storing an empty guard would make its call throw, and each request of the key would be
    // answered with a 500.
    if (!guard) {
        FImpl->Guards.erase(key);
        return;
    }
    FImpl->Guards[key] = std::move(guard);
}

void TTaxServer::SetActionFinder(TActionFinder finder) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    FImpl->ActionFinder = std::move(finder);
}

void TTaxServer::SetAnsweredObserver(TAnsweredObserver observer) {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    FImpl->Observer = std::move(observer);
}

TAnswer TTaxServer::Replay(const TRequest& request) {
    try {
        // Calls Route directly, which skips stalls, guards and delays as well as the record.
        // Pending polls and queued answers still come before the handler and are used up by a
        // replay too.
        return FImpl->Route(request);
    } catch (const std::exception& e) {
        return TAnswer::Text(500, e.what());
    }
}

std::vector<TRequest> TTaxServer::Requests() const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    // Returns a copy, so the caller can go through it while new requests are being added.
    return FImpl->Requests;
}

size_t TTaxServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    return FImpl->Requests.size();
}

void TTaxServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(FImpl->Lock);
    FImpl->Requests.clear();
}

}  // namespace taxsim
