#pragma once

#include <string>

// A port on 127.0.0.1 that listens and never accepts: the system completes the connection and
// nothing the client sends is read or answered, so a TLS handshake never ends and no byte of a
// request over it goes out.
namespace taxsim {

class TSilentListener {
public:
    TSilentListener();
    ~TSilentListener();
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;

    // 0 when the port could not be had.
    int Port() const { return FPort; }
    // "https://127.0.0.1:<port>".
    std::string BaseUrl() const;

private:
    int FSocket = -1;
    int FPort = 0;
};

}  // namespace taxsim
