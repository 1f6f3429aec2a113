/*
 * Serves one connection at a time on a single thread: it reads the whole request, streams the
 * answer, records how much went out and closes. The body is built from one 64 KiB filler piece
 * sent again and again, so memory use does not grow with its size. The count reaches the waiting
 * caller through FSent, which FLock guards and FEnded announces. Start must succeed before the
 * port and URL are of use, and the destructor ends the thread through the listening socket.
 */
#include "taxsim/StreamingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "rtl/Thread.h"

namespace taxsim {

namespace {

constexpr size_t MaxRequestHead = 64 * 1024;
constexpr uint64_t MaxRequestBody = uint64_t{64} << 20;
constexpr size_t Piece = 64 * 1024;

// False when the client is gone or stopped reading for the socket's time-out.
bool SendAll(int peer, const char* data, size_t size) {
    while (size > 0) {
        // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE.
        const ssize_t n = send(peer, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

uint64_t ContentLength(std::string_view head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading CR LF ties the match to the start of a header line, and 17 is the length of the
    // whole pattern. "Content-Length: 12" gives 12, as strtoull skips the blank; no such header
    // gives 0.
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoull(lower.c_str() + at + 17, nullptr, 10);
}

// Reads the request head and its body (discarded); false for a request too large or cut off.
bool ReadRequest(int peer) {
    std::string head;
    char buffer[4096];
    size_t end = std::string::npos;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
        if (head.size() > MaxRequestHead) return false;
        const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        head.append(buffer, static_cast<size_t>(n));
    }
    // The two extra bytes keep the CR LF that ends the last header line.
    const uint64_t length = ContentLength(std::string_view(head).substr(0, end + 2));
    if (length > MaxRequestBody) return false;
    // Part of the body may have come with the head: with the blank line found at 96 and 150 bytes
    // read, 50 are already here.
    uint64_t have = head.size() - (end + 4);
    while (have < length) {
        const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        have += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

TStreamingServer::TStreamingServer(TBody body) : FBody(std::move(body)) {}

TStreamingServer::~TStreamingServer() {
    if (FSocket >= 0) {
        // The shutdown makes a blocked accept fail, which is how the thread's loop ends; the join
        // then waits for it.
        shutdown(FSocket, SHUT_RDWR);
        close(FSocket);
    }
    if (FThread.joinable()) FThread.join();
}

bool TStreamingServer::Start() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (FSocket < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        listen(FSocket, 4) != 0)
        return false;
    FPort = ntohs(addr.sin_port);
    FThread = rtl::StartThread([this] {
        for (;;) {
            const int peer = accept(FSocket, nullptr, nullptr);
            if (peer < 0) return;
            Serve(peer);
        }
    });
    return true;
}

std::string TStreamingServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(FPort);
}

void TStreamingServer::Serve(int peer) {
    // A client that stops reading without hanging up ends the answer too.
    timeval wait{10, 0};
    setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // A request that could not be read leaves FSent alone, so it does not wake SentBody.
    if (ReadRequest(peer)) {
        const uint64_t sent = Answer(peer);
        std::lock_guard<std::mutex> lock(FLock);
        FSent = sent;
        FEnded.notify_all();
    }
    close(peer);
}

uint64_t TStreamingServer::Answer(int peer) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (FBody.Framing == TFraming::Length)
        head += "Content-Length: " + std::to_string(BodySize()) + "\r\n";
    else if (FBody.Framing == TFraming::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (!FBody.Bare && !SendAll(peer, head.data(), head.size())) return 0;

    uint64_t sent = 0;
    const std::string filler(Piece, FBody.Filler);
    auto send = [&](const char* data, size_t size) {
        // An empty chunk is the end mark of a chunked body, so an empty Head must send nothing at
        // all.
        if (size == 0) return true;
        if (FBody.Framing == TFraming::Chunked) {
            char line[32];
            const int n = std::snprintf(line, sizeof line, "%zx\r\n", size);
            if (!SendAll(peer, line, static_cast<size_t>(n))) return false;
        }
        if (!SendAll(peer, data, size)) return false;
        // Counts body bytes only, not the chunk lines; a piece that fails is left out.
        sent += size;
        return FBody.Framing != TFraming::Chunked || SendAll(peer, "\r\n", 2);
    };
    if (!send(FBody.Head.data(), FBody.Head.size())) return sent;
    if (FBody.CutAfterHead) {
        // Closing with no linger sends a reset instead of the end of the stream.
        linger reset{1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return sent;
    }
    // A Fill of 150000 goes out as 65536, 65536 and 18928 bytes.
    for (uint64_t left = FBody.Fill; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, Piece));
        if (!send(filler.data(), n)) return sent;
        left -= n;
    }
    if (!send(FBody.Tail.data(), FBody.Tail.size())) return sent;
    if (FBody.Framing == TFraming::Chunked) SendAll(peer, "0\r\n\r\n", 5);
    return sent;
}

std::optional<uint64_t> TStreamingServer::SentBody(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(FLock);
    FEnded.wait_for(lock, limit, [this] { return FSent.has_value(); });
    std::optional<uint64_t> sent = FSent;
    // Cleared so that the next call waits for a later answer instead of returning this count
    // again.
    FSent.reset();
    return sent;
}

}  // namespace taxsim
