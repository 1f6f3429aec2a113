/*
 * Binds a loopback socket to a port the system picks and leaves it listening without a single
 * accept; the port is stored only after bind, listen and getsockname have all succeeded, so 0
 * stands for a failure of the setup.
 */
#include "taxsim/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace taxsim {

TSilentListener::TSilentListener() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        ::listen(FSocket, 8) == 0 &&
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        FPort = ntohs(addr.sin_port);
}

TSilentListener::~TSilentListener() {
    if (FSocket >= 0) ::close(FSocket);
}

std::string TSilentListener::BaseUrl() const {
    return "https://127.0.0.1:" + std::to_string(FPort);
}

}  // namespace taxsim
