/*
 * Runs a TLS proxy on loopback that carries each HTTPS request to the real server or spoils it
 * with a chosen fault. One listener thread accepts connections and starts a Serve thread for each;
 * that thread reads one request, asks FaultOf what to do, and either calls Forward and writes the
 * answer back or acts out the fault. FLock guards the fault table, the record of requests, the
 * open sockets and the growth of the thread list, while atomics carry the stop and close wishes to
 * the threads. Shutdown order matters: the listener ends first, then the connections, then the TLS
 * context.
 */
#include "FaultFront.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "rtl/Text.h"
#include "taxsim/TaxServer.h"

namespace host::qttest {

namespace {

// Checked before each read, so a head can pass it by one chunk: 65536 + 16384 = 81920 bytes at
// most.
constexpr size_t MaxHead = 64 * 1024;
constexpr size_t MaxBody = size_t{64} << 20;

// Port 0 lets the system pick a free port; a fixed number takes the same one again. SO_REUSEADDR
// lets that second bind succeed while old connections still linger on the port. Returns -1 on
// failure, with nothing left open.
int ListenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

bool WriteAll(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        // SSL_write takes its length as an int, so each call gets 1 MiB at most: 2.5 MiB goes out
        // in three calls.
        const int n =
            SSL_write(ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The header's name, lower case, when `line` is "Name: value".
std::string NameOf(const std::string& line) {
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : rtl::LowerCase(line.substr(0, colon));
}

std::string ValueOf(const std::string& line) {
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : rtl::Trim(line.substr(colon + 1));
}

// Expects the lower-case names NameOf gives. These headers describe one connection or its framing,
// so they are dropped both ways and set afresh for the other side.
bool HopByHop(const std::string& name) {
    return name == "host" || name == "content-length" || name == "transfer-encoding" ||
           name == "connection" || name == "expect" || name == "keep-alive";
}

// libcurl takes any return other than the full byte count as a failed transfer.
size_t Collect(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// libcurl hands over one whole header line a call, line ending included, and the status line and
// closing blank line too; Forward sorts them out.
size_t CollectLine(char* data, size_t size, size_t count, void* into) {
    static_cast<std::vector<std::string>*>(into)->emplace_back(data, size * count);
    return size * count;
}

const char* FaultName(TFaultFront::TFault fault) {
    switch (fault) {
        case TFaultFront::TFault::None:
            return "passed";
        case TFaultFront::TFault::Stall:
            return "stalled";
        case TFaultFront::TFault::Reset:
            return "reset";
        case TFaultFront::TFault::Garbage:
            return "garbage";
    }
    return "";
}

}  // namespace

// On a failure here FPort stays 0 and no thread starts, so BaseUrl is empty.
TFaultFront::TFaultFront(std::string serverUrl, std::string caFile)
    : FServerUrl(std::move(serverUrl)), FCAFile(std::move(caFile)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, taxsim::TestCertFile().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, taxsim::TestKeyFile().c_str(), SSL_FILETYPE_PEM) != 1) {
        if (ctx) SSL_CTX_free(ctx);
        return;
    }
    FCtx = ctx;
    const int fd = ListenOn(0);
    if (fd < 0) return;
    // Kept for good, so that reopening after SetClosed uses the same port and the URL already
    // handed out still holds.
    FPort = PortOf(fd);
    FListener = std::thread([this, fd] {
        int listening = fd;
        while (!FStop) {
            if (FWantClosed && listening >= 0) {
                ::close(listening);
                listening = -1;
                std::lock_guard<std::mutex> lock(FLock);
                // Shutdown wakes the Serve threads blocked on these sockets but leaves the
                // descriptors open; each Serve closes its own.
                for (int open : FOpen) ::shutdown(open, SHUT_RDWR);
            }
            // A failed reopening is tried again on the next round, 10 ms later.
            if (!FWantClosed && listening < 0) listening = ListenOn(FPort);
            FClosed = listening < 0;
            if (listening < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            pollfd wait{listening, POLLIN, 0};
            // The 20 ms limit lets the loop notice FStop and FWantClosed when nobody connects.
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int peer = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            std::lock_guard<std::mutex> lock(FLock);
            // Listed before its thread starts, so Serve always finds the entry it erases at the
            // end.
            FOpen.push_back(peer);
            FPeers.emplace_back([this, peer] { Serve(peer); });
        }
        if (listening >= 0) ::close(listening);
    });
}

TFaultFront::~TFaultFront() {
    FStop = true;
    // Must come before the shutdown below, or a connection accepted afterwards would be missed.
    // The peers are joined without FLock, since each Serve takes it to finish.
    if (FListener.joinable()) FListener.join();
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (int open : FOpen) ::shutdown(open, SHUT_RDWR);
    }
    // No thread is started any more: the list is ours alone.
    for (std::thread& peer : FPeers) peer.join();
    if (FCtx) SSL_CTX_free(static_cast<SSL_CTX*>(FCtx));
}

std::string TFaultFront::BaseUrl() const {
    return FPort == 0 ? std::string() : "https://127.0.0.1:" + std::to_string(FPort);
}

void TFaultFront::SetFault(const std::string& action, TFault fault) {
    std::lock_guard<std::mutex> lock(FLock);
    FFaults[action] = fault;
}

void TFaultFront::SetClosed(bool closed) {
    FWantClosed = closed;
    // Waits for the listener to report the change, for 500 rounds of 10 ms, about five seconds, at
    // most.
    for (int i = 0; i < 500 && FClosed != closed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::vector<std::string> TFaultFront::Met() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FMet;
}

// Looks up and records in one step, before the fault is acted out; a reset J063 is recorded as
// "J063:reset". An action with no entry passes.
TFaultFront::TFault TFaultFront::FaultOf(const std::string& action) {
    std::lock_guard<std::mutex> lock(FLock);
    const auto found = FFaults.find(action);
    const TFault fault = found == FFaults.end() ? TFault::None : found->second;
    FMet.push_back(action + ":" + FaultName(fault));
    return fault;
}

void TFaultFront::Serve(int peer) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(FCtx));
    bool reset = false;
    // A lambda, so that each early return still reaches the cleanup below it.
    const auto serve = [&] {
        if (!ssl || SSL_set_fd(ssl, peer) != 1 || SSL_accept(ssl) != 1) return;
        // One request a connection, as the demo server takes them.
        std::string read;
        char chunk[16384];
        size_t headEnd = std::string::npos;
        while ((headEnd = read.find("\r\n\r\n")) == std::string::npos) {
            if (read.size() > MaxHead) return;
            const int n = SSL_read(ssl, chunk, sizeof chunk);
            if (n <= 0) return;
            read.append(chunk, static_cast<size_t>(n));
        }
        std::vector<std::string> lines = rtl::Split(read.substr(0, headEnd), "\r\n");
        if (lines.empty()) return;
        const std::vector<std::string> start = rtl::Split(lines.front(), " ");
        if (start.size() < 2) return;
        lines.erase(lines.begin());
        size_t length = 0;
        std::string action;
        for (const std::string& line : lines) {
            if (NameOf(line) == "content-length") length = std::stoul(ValueOf(line));
            if (NameOf(line) == "action_code") action = ValueOf(line);
        }
        // The JSON requests are named by their path alone ("/dudi/service/J063").
        if (action.empty()) action = start[1].substr(start[1].rfind('/') + 1);
        if (length > MaxBody) return;
        // The reads for the head may already have brought part of the body; the 4 skips the blank
        // line's "\r\n\r\n".
        std::string body = read.substr(headEnd + 4);
        while (body.size() < length) {
            const int n = SSL_read(ssl, chunk, sizeof chunk);
            if (n <= 0) return;
            body.append(chunk, static_cast<size_t>(n));
        }
        switch (FaultOf(action)) {
            case TFault::None: {
                std::string answer;
                if (Forward(start[0], start[1], lines, body, answer))
                    WriteAll(ssl, answer);
                else
                    reset = true;
                break;
            }
            case TFault::Stall:
                // Until the client gives up (or the front ends).
                while (!FStop) {
                    pollfd wait{peer, POLLIN, 0};
                    // A failed read means the client has left; further bytes from it are
                    // discarded.
                    if (::poll(&wait, 1, 20) > 0 && SSL_read(ssl, chunk, sizeof chunk) <= 0) break;
                }
                return;
            case TFault::Reset:
                reset = true;
                return;
            case TFault::Garbage:
                WriteAll(ssl, "garbage that is no answer\r\n\r\n");
                break;
        }
        SSL_shutdown(ssl);
    };
    serve();
    if (reset) {
        // Lingering for zero seconds makes close send a TCP reset instead of an orderly end.
        const linger now{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    if (ssl) SSL_free(ssl);
    {
        // Erased before the close: once closed, the number may be reused, and a shutdown through
        // FOpen would hit a stranger's socket.
        std::lock_guard<std::mutex> lock(FLock);
        std::erase(FOpen, peer);
    }
    ::close(peer);
}

// Blocks until the server has answered in full. On false, Serve resets the client's connection.
bool TFaultFront::Forward(const std::string& method, const std::string& target,
                          const std::vector<std::string>& headers, const std::string& body,
                          std::string& answer) {
    CURL* h = curl_easy_init();
    if (!h) return false;
    curl_slist* sent = nullptr;
    bool accept = false;
    for (const std::string& line : headers) {
        const std::string name = NameOf(line);
        if (name.empty() || HopByHop(name)) continue;
        accept = accept || name == "accept";
        sent = curl_slist_append(sent, line.c_str());
    }
    // A name with nothing after the colon stops libcurl from adding that header itself, so the
    // server sees only what the client sent.
    sent = curl_slist_append(sent, "Expect:");
    if (!accept) sent = curl_slist_append(sent, "Accept:");
    const std::string url = FServerUrl + target;
    std::vector<std::string> answerHead;
    std::string answerBody;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, FCAFile.c_str());
    // Keeps libcurl from using signals, which are unsuited to transfers run on several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, sent);
    if (method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit size lets a body with zero bytes in it go out whole. libcurl does not copy
        // the data, so `body` must live until the transfer ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    } else if (method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, CollectLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &answerHead);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answerBody);
    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(sent);
    curl_easy_cleanup(h);
    // The server cut its answer: so does the front.
    if (rc != CURLE_OK) return false;
    answer = "HTTP/1.1 " + std::to_string(status) + " -\r\n";
    for (std::string line : answerHead) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::string name = NameOf(line);
        if (line.empty() || line.starts_with("HTTP/") || name.empty() || HopByHop(name)) continue;
        answer += line + "\r\n";
    }
    // The length is counted anew because libcurl has already undone any chunked transfer: a 5-byte
    // body gets "Content-Length: 5".
    answer += "Content-Length: " + std::to_string(answerBody.size()) +
              "\r\nConnection: close\r\n\r\n" + answerBody;
    return true;
}

}  // namespace host::qttest
