// ulvhost: the host shell. It lays out (or reuses) the default installation with the plug-ins in
// the client's folder, runs the demo tax server unless another is named, shows the splash and the
// main frame and drives the entry plug-in's start-up (HostMain.h).
//
//   ulvhost [--tax-server URL [--ca FILE]]
#include <QApplication>
#include <cstdio>
#include <string>
#include <string_view>

#include "HostMain.h"
#include "host/install/BuiltParts.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ulvhost [--tax-server URL [--ca FILE]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string serverUrl, caFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--tax-server" && i + 1 < argc) {
            serverUrl = argv[++i];
        } else if (arg == "--ca" && i + 1 < argc) {
            caFile = argv[++i];
        } else {
            return Usage();
        }
    }
    return host::RunHost(host::BuiltPartsOfThisProgram(), serverUrl, caFile);
}
