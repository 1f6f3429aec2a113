// ulvhost: the host shell. It lays out (or reuses) the default installation with the plug-ins in
// the client's folder, runs the demo tax server unless another is named, shows the splash and the
// main frame and drives the entry plug-in's start-up.
//
//   ulvhost [--tax-server URL [--ca FILE]]
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "EmbeddedServer.h"
#include "HostApp.h"
#include "NetConfig.h"
#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"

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
    try {
        const std::filesystem::path root = host::DefaultInstallRoot();
        host::TInstallChoice choice;
        choice.DefaultCompany = false;
        choice.PluginFolder = host::ClientEntry;
        host::LayOutDefaultInstall(root, host::BuiltPartsOfThisProgram(), choice);

        // The tax server: the command line's, else the settings', else the demo server.
        std::unique_ptr<host::TEmbeddedServer> demo;
        if (serverUrl.empty()) serverUrl = host::LoadNetSettings(root).ServerUrl;
        if (serverUrl.empty()) {
            const host::TDemoServerKeys keys = host::ReadDemoServerKeys(root);
            demo = std::make_unique<host::TEmbeddedServer>(
                host::InstallKey(root, "ConfigFileKey"),
                framework::ReadInstallKeyFrom(root, host::DemoAccountKeyName,
                                              host::ShippedDemoAccount),
                framework::ReadInstallKeyFrom(root, host::DemoPasswordKeyName,
                                              host::ShippedDemoPassword),
                keys.ServerPrivateKeyPem, keys.ClientPublicKeyPem, host::DemoServerStateFile(root));
            if (!demo->StateError().empty())
                std::fprintf(stderr, "ulvhost: %s\n", demo->StateError().c_str());
            if (!demo->Start()) {
                std::fprintf(stderr, "ulvhost: demo tax server: %s\n", demo->LastError().c_str());
                return 1;
            }
            serverUrl = demo->BaseUrl();
            caFile = demo->CertificateFile();
        }
        std::printf("ulvhost: installation %s, tax server %s\n", root.c_str(), serverUrl.c_str());
        std::fflush(stdout);

        host::THostOptions options;
        options.InstallRoot = root;
        options.ServerUrl = serverUrl;
        options.CAFile = caFile;
        host::THostApp shell(options);
        int code = shell.Start();
        if (code < 0) code = app.exec();
        shell.Finish();
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ulvhost: %s\n", e.what());
        return 1;
    }
}
