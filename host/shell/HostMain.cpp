#include "HostMain.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <memory>

#include "EmbeddedServer.h"
#include "HostApp.h"
#include "NetConfig.h"
#include "StartMarker.h"
#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "host/install/HostInstall.h"
#include "host/install/MultiCompanyLauncher.h"
#include "host/install/VendorInstall.h"
#include "svclib/InstallDir.h"

namespace host {

int RunHost(const TBuiltParts& parts, std::string serverUrl, std::string caFile) {
    try {
        // A host started from an installation runs there, on the installation as it stands;
        // every part of it agrees on that root. One of the build lays out the default
        // installation from the build's parts.
        const std::filesystem::path installed =
            InstallationOfProgram(std::filesystem::canonical("/proc/self/exe"));
        if (!installed.empty()) setenv(svclib::InstallDirEnv, installed.c_str(), 1);
        const std::filesystem::path root = DefaultInstallRoot();
        THostOptions options;
        options.InstallRoot = root;
        // Off unless asked for: the first paint of each window, for timing the start from
        // outside.
        const std::unique_ptr<TStartMarker> marker = TStartMarker::FromEnvironment();
        // The host's windows are made before the installation is laid out: the splash shows
        // while the plug-ins are copied and the demo server starts.
        THostApp shell(options);
        shell.Splash().show();
        QApplication::processEvents();

        if (installed.empty()) {
            TInstallChoice choice;
            choice.DefaultCompany = false;
            LayOutDefaultInstall(root, parts, choice);
        } else {
            // Made by the layout; an installation of an earlier version makes it now.
            MakeDemoServerCertificate(root);
        }
        // The multi-company desktop launcher starts the installation's own host on it. The
        // layout lays it with the host program; an installation of an earlier version, or one
        // laid without the host program, gets it here.
        if (!installed.empty() || parts.Host.empty()) {
            std::error_code ec;
            const std::filesystem::path program =
                installed.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec)
                                  : root / ClientEntry / "ulvhost";
            if (ec || !LayMultiCompanyLauncher(root, program))
                std::fprintf(stderr, "ulvhost: the multi-company launcher could not be laid\n");
        }

        // The tax server: the command line's, else the settings', else the demo server.
        std::unique_ptr<TEmbeddedServer> demo;
        if (serverUrl.empty()) serverUrl = LoadNetSettings(root).ServerUrl;
        if (serverUrl.empty()) {
            const TDemoServerKeys keys = ReadDemoServerKeys(root);
            const TDemoServerTls tls = DemoServerTls(root);
            demo = std::make_unique<TEmbeddedServer>(
                InstallKey(root, "ConfigFileKey"),
                framework::ReadInstallKeyFrom(root, DemoAccountKeyName, ShippedDemoAccount),
                framework::ReadInstallKeyFrom(root, DemoPasswordKeyName, ShippedDemoPassword),
                keys.ServerPrivateKeyPem, keys.ClientPublicKeyPem, DemoServerStateFile(root),
                tls.CertFile, tls.KeyFile);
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

        shell.SetTaxServer(serverUrl, caFile);
        int code = shell.Start();
        if (code < 0) code = QApplication::exec();
        shell.Finish();
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ulvhost: %s\n", e.what());
        return 1;
    }
}

}  // namespace host
