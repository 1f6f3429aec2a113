#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "taxsim/TaxServer.h"

#include "host/install/demorules/DemoRules.h"

// The demo tax server the host runs when no other is named: the local tax server on 127.0.0.1
// over HTTPS, registering any well-formed taxpayer number as a demo company.
namespace host {

// The demo login is a setting of the installation (Common/Security.ini, [Keys]); these are its
// shipped values (README lists them).
inline constexpr const char* DemoAccountKeyName = "DemoAccount";
inline constexpr const char* DemoPasswordKeyName = "DemoPassword";
inline constexpr const char* ShippedDemoAccount = "demo";
inline constexpr const char* ShippedDemoPassword = "Demo1234";
inline constexpr const char* DemoPersonName = "演示办税员";
inline constexpr const char* DemoPersonId = "ZRR0000000001";
inline constexpr int DemoQrPolls = 3;
// The company the demo online tax account (the demo login) acts for.
inline constexpr const char* DemoAccountNsrsbh = "91330100MA2DEMO01X";

// A taxpayer number the demo server registers: 15, 18 or 20 digits and capital letters.
bool IsWellFormedTaxNumber(const std::string& number);
// The registration number the demo server gives a number: 20 digits, the same on every run.
std::string DemoDjxh(const std::string& number);

class TEmbeddedServer {
public:
    // `configFileKey`: the installation's key of the file cipher, for the file requests;
    // `account`/`password`: the demo login the server accepts; `serverPrivateKeyPem` opens what
    // the client's vendor library sealed for the server, `clientPublicKeyPem` seals answers for
    // the client (the installation's demo server keys, ReadDemoServerKeys). With a `stateFile`
    // the server remembers across runs what it was told (the companies it registered and every
    // request whose handler changes its state): read at construction, written after each change
    // (DemoServerStateFile of the installation). `certFile` and `keyFile`: its TLS certificate
    // and key (DemoServerTls of the installation); without them the build's test certificate.
    TEmbeddedServer(const std::string& configFileKey, const std::string& account,
                    const std::string& password, const std::string& serverPrivateKeyPem,
                    const std::string& clientPublicKeyPem,
                    const std::filesystem::path& stateFile = {},
                    const std::filesystem::path& certFile = {},
                    const std::filesystem::path& keyFile = {});
    ~TEmbeddedServer();
    // False with LastError() when it cannot listen.
    bool Start();
    void Stop();
    std::string BaseUrl() const;
    // The certificate the client must trust for it.
    std::string CertificateFile() const;
    std::string LastError() const;
    // Why the state file could not be read or written; empty when all went well. A file that
    // cannot be read is kept beside as "<name>.damaged" and the server starts afresh.
    std::string StateError() const;
    // The routes answered by a handler and what each does to the server's state: those that
    // change it are written down and replayed at the next start.
    std::vector<std::pair<taxsim::TRouteKey, taxsim::TEffect>> Handlers() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace host
