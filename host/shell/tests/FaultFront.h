#pragma once

// A hostile line between the host and its demo tax server, on loopback: an HTTPS front (the
// build's test certificate) that passes each request on to the server and its answer back,
// unless a fault is set for the request's action code; closed, it refuses every connection.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host::qttest {

class TFaultFront {
public:
    enum class TFault {
        None,
        // Reads the request and never answers: the connection was made, the answer does not come.
        Stall,
        // Reads the request and resets the connection: the line cut on the way.
        Reset,
        // Answers bytes that are no HTTP at all.
        Garbage,
    };

    // `serverUrl`: "https://127.0.0.1:<port>" of the server behind, trusted through `caFile`.
    TFaultFront(std::string serverUrl, std::string caFile);
    ~TFaultFront();
    TFaultFront(const TFaultFront&) = delete;
    TFaultFront& operator=(const TFaultFront&) = delete;

    // "https://127.0.0.1:<port>"; empty when it could not listen.
    std::string BaseUrl() const;
    // Requests whose ACTION_CODE (else the last part of their path) is `action` meet `fault`
    // (None passes them on again).
    void SetFault(const std::string& action, TFault fault);
    // Closed, the port refuses connections (and the ones open are cut); open again, it passes
    // requests on. Returns once the port is as asked.
    void SetClosed(bool closed);
    // The action code of each request met, in order, with what was done ("J063:Reset").
    std::vector<std::string> Met() const;

private:
    void Listen();
    void Serve(int peer);
    TFault FaultOf(const std::string& action);
    bool Forward(const std::string& method, const std::string& target,
                 const std::vector<std::string>& headers, const std::string& body,
                 std::string& answer);

    std::string FServerUrl;
    std::string FCAFile;
    int FPort = 0;
    void* FCtx = nullptr;  // SSL_CTX
    std::atomic<bool> FStop{false};
    std::atomic<bool> FWantClosed{false};
    std::atomic<bool> FClosed{false};
    mutable std::mutex FLock;
    std::map<std::string, TFault> FFaults;
    std::vector<std::string> FMet;
    std::vector<int> FOpen;
    std::vector<std::thread> FPeers;
    std::thread FListener;
};

}  // namespace host::qttest
