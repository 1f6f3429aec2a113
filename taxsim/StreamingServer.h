#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A plain HTTP server on 127.0.0.1 that answers every request with a body made while it is sent:
// `Head`, then `Fill` copies of `Filler`, then `Tail`. A test offers an answer of any size without
// holding it in memory, and learns how much of it went out before the client hung up.
namespace taxsim {

class TStreamingServer {
public:
    // How the end of the body is told: by a stated length, by chunks, or by closing.
    enum class TFraming { Length, Chunked, Close };
    struct TBody {
        std::string Head;
        uint64_t Fill = 0;
        char Filler = 'x';
        std::string Tail;
        TFraming Framing = TFraming::Length;
        // Resets the connection after `Head`, as a line cut on the way does.
        bool CutAfterHead = false;
        // Sends the body alone, without the status line and headers of an HTTP answer.
        bool Bare = false;
    };

    explicit TStreamingServer(TBody body);
    ~TStreamingServer();
    TStreamingServer(const TStreamingServer&) = delete;
    TStreamingServer& operator=(const TStreamingServer&) = delete;

    // Listens on a free port; false when it cannot.
    bool Start();
    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const;
    uint64_t BodySize() const { return FBody.Head.size() + FBody.Fill + FBody.Tail.size(); }
    // The body bytes of the answer that ended last (sent whole, or the client gone) that the
    // system took to send, taken once; nothing when no answer ended within `limit`.
    std::optional<uint64_t> SentBody(std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    void Serve(int peer);
    // Sends the answer; the body bytes that went out.
    uint64_t Answer(int peer);

    TBody FBody;
    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FEnded;
    std::optional<uint64_t> FSent;
};

}  // namespace taxsim
