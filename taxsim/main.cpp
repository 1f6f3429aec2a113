// The local tax server as a program for the demo run: listens on 127.0.0.1 until SIGINT or
// SIGTERM, answering "J078" from the declarations loaded through its test entry.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "taxsim/JsonProtocol.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: taxsim [--port N] [--plain] [--cert FILE --key FILE]\n"
                 "  --port N   port on 127.0.0.1 (default: a free one, printed at start)\n"
                 "  --plain    HTTP instead of HTTPS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    taxsim::TServerOptions options;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--plain") {
            options.Tls = false;
        } else if (arg == "--port" && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--cert" && hasValue) {
            options.CertFile = argv[++i];
        } else if (arg == "--key" && hasValue) {
            options.KeyFile = argv[++i];
        } else {
            return Usage();
        }
    }

    // The signals go to sigwait below, not to the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    taxsim::TJsonProtocol json;
    taxsim::TPreviousPeriod previous(json);
    taxsim::TTaxServer server(options);
    previous.Attach(server);
    if (!server.Start(port)) {
        std::fprintf(stderr, "taxsim: %s\n", server.LastError().c_str());
        return 1;
    }
    std::printf("taxsim: listening on %s\n", server.BaseUrl().c_str());
    if (options.Tls) std::printf("taxsim: certificate %s\n", options.CertFile.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    std::printf("taxsim: stopped, %zu requests served\n", server.RequestCount());
    return 0;
}
