/*
 * Assembles the demo tax server from separate handler groups and carries its state from one run to
 * the next. The constructor claims the state file, sets up the demo company and login, attaches
 * the handlers, replays what was saved and only then begins to record answered requests. What is
 * saved is not the resulting data but its causes: the numbers registered on demand and the
 * requests that changed something. Each addition rewrites the whole state file under StateLock.
 */
#include "EmbeddedServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/install/demorules/DemoRules.h"
#include "taxsim/AccountChecks.h"
#include "taxsim/AssessedConfig.h"
#include "taxsim/CompanyRegistry.h"
#include "taxsim/Declarations.h"
#include "taxsim/DeclareFeedback.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/Identity.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/DeductionRegister.h"
#include "taxsim/PersonSubmission.h"
#include "rtl/FileSafety.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/ServerState.h"
#include "taxsim/TaxServer.h"

namespace host {

// Checks length and characters only; there is no check digit, so a made-up number passes. The
// casts are needed because passing a negative char to std::isdigit or std::isupper is undefined.
bool IsWellFormedTaxNumber(const std::string& number) {
    if (number.size() != 15 && number.size() != 18 && number.size() != 20) return false;
    for (const char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string DemoDjxh(const std::string& number) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    for (const char c : number) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The remainder has at most 18 digits, so the padding count below cannot go negative. A
    // remainder of 42 gets 16 zeros in front, and with the prefix "10" the result is 20 digits
    // long.
    std::string digits = std::to_string(h % 1000000000000000000ull);
    return "10" + std::string(18 - digits.size(), '0') + digits;
}

// Members are built in declaration order and destroyed in reverse, so an object passed to
// another's constructor must be declared above it: Json and Files before Checks, Previous before
// Declarations, Declarations before Feedback. Keep that order when adding one.
struct TEmbeddedServer::TImpl {
    TImpl(const std::string& key, const std::string& serverPrivateKeyPem,
          const std::string& clientPublicKeyPem, const std::filesystem::path& certFile,
          const std::filesystem::path& keyFile)
        : Server(ServerOptions(certFile, keyFile)),
          CertFile(certFile.empty() ? taxsim::TestCertFile() : certFile.string()),
          Files(taxsim::TFileProtocolOptions{serverPrivateKeyPem, clientPublicKeyPem, key}),
          Checks(Json, Files, taxsim::TAccountCheckOptions{serverPrivateKeyPem}),
          Registry(Json),
          Assessed(Json),
          Identity(Json),
          Persons(Json),
          Deductions(Json),
          Previous(Json),
          Declarations(Files, Previous),
          Feedback(Files, Declarations) {}
    ~TImpl() {
        if (StateLockFd >= 0) ::close(StateLockFd);
    }
    // Without files of the installation: the build's test certificate.
    static taxsim::TServerOptions ServerOptions(const std::filesystem::path& certFile,
                                                const std::filesystem::path& keyFile) {
        // An empty certFile decides alone, and keyFile is then ignored. CertFile above makes the
        // same choice, so the certificate reported to the client matches the one the server uses.
        if (certFile.empty()) return {};
        return {.Tls = true, .CertFile = certFile.string(), .KeyFile = keyFile.string()};
    }
    taxsim::TTaxServer Server;
    std::string CertFile;
    taxsim::TJsonProtocol Json;
    taxsim::TFileProtocol Files;
    taxsim::TAccountChecks Checks;
    taxsim::TCompanyRegistry Registry;
    taxsim::TAssessedConfig Assessed;
    taxsim::TIdentity Identity;
    taxsim::TPersonSubmission Persons;
    taxsim::TDeductionRegister Deductions;
    taxsim::TPreviousPeriod Previous;
    taxsim::TDeclarations Declarations;
    taxsim::TDeclareFeedback Feedback;

    // What the state file holds; Loading while it is replayed, so nothing is written then.
    std::filesystem::path StateFile;
    std::mutex StateLock;
    taxsim::TServerState State;
    bool Loading = false;
    std::string StateError;
    // Held for the server's life on "<state>.lock".
    int StateLockFd = -1;

    // The first server on the state removes the temporaries a killed one left; while another
    // server (another process) holds the state, what it writes is left alone.
    void ClaimState() {
        // Does nothing without a state file, so StateFile must be set before this is called.
        if (StateFile.empty()) return;
        const std::string lock = StateFile.string() + ".lock";
        // O_CLOEXEC keeps the descriptor out of programs the host starts; one that inherited it
        // would hold the lock after this server is gone. O_NOFOLLOW refuses a symbolic link in the
        // lock's place.
        StateLockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // LOCK_NB makes a second server go on at once instead of waiting for the first to end.
        if (StateLockFd >= 0 && ::flock(StateLockFd, LOCK_EX | LOCK_NB) == 0)
            rtl::RemoveLeftTemporaries(StateFile);
    }

    // The caller holds StateLock, since this reads State and may set StateError. A failed write is
    // kept as text and not thrown, so the request being answered is not disturbed. The entry stays
    // in State, and the next change writes the whole list again.
    void Save() {
        if (StateFile.empty() || Loading) return;
        try {
            rtl::ReplaceFileAtomically(StateFile, taxsim::ServerStateText(State));
        } catch (const std::exception& e) {
            StateError = std::string("the demo server's state was not written: ") + e.what();
        }
    }
    void Remember(const std::string& nsrsbh) {
        std::lock_guard<std::mutex> lock(StateLock);
        if (Loading) return;
        State.Companies.push_back(nsrsbh);
        Save();
    }
    // Appended in the order of the calls, which is the order the next start replays them in.
    void Remember(const taxsim::TRequest& request) {
        std::lock_guard<std::mutex> lock(StateLock);
        State.Requests.push_back(request);
        Save();
    }
    // Reads the state file; one that cannot be read is kept aside and the server starts afresh.
    bool Load(taxsim::TServerState& state) {
        // False means either that there is nothing to read or that the file was rejected; only the
        // second sets StateError. The size is checked first, so an oversized file is never read
        // into memory.
        std::error_code ec;
        if (StateFile.empty() || !std::filesystem::exists(StateFile, ec)) return false;
        std::string error;
        const taxsim::TServerStateLimits limits;
        const auto size = std::filesystem::file_size(StateFile, ec);
        if (ec || size > limits.MaxBytes) {
            error = "the file is too large";
        } else {
            std::ifstream in(StateFile, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (in.bad()) error = "the file cannot be read";
            else if (taxsim::ParseServerState(text.str(), state, error, limits)) return true;
        }
        std::filesystem::path aside = StateFile;
        // Appends to the full name instead of replacing the extension: "state.json" would become
        // "state.json.damaged". Moving the file away keeps the next Save from overwriting it; a
        // damaged file kept earlier under that name is replaced.
        aside += ".damaged";
        std::filesystem::rename(StateFile, aside, ec);
        StateError = "the demo server's state " + StateFile.string() + " was not read (" + error +
                     "); kept as " + aside.string();
        return false;
    }
};

TEmbeddedServer::TEmbeddedServer(const std::string& configFileKey, const std::string& account,
                                 const std::string& password,
                                 const std::string& serverPrivateKeyPem,
                                 const std::string& clientPublicKeyPem,
                                 const std::filesystem::path& stateFile,
                                 const std::filesystem::path& certFile,
                                 const std::filesystem::path& keyFile)
    : FImpl(std::make_unique<TImpl>(configFileKey, serverPrivateKeyPem, clientPublicKeyPem,
                                    certFile, keyFile)) {
    auto& i = *FImpl;
    i.StateFile = stateFile;
    i.ClaimState();
    // A demo company comes with its assessed configuration: real-name login offered beside the
    // local password ("smdlkg" = "N").
    auto demoCompany =
        [&i](const std::string& nsrsbh) -> std::optional<taxsim::TRegisteredCompany> {
        if (!IsWellFormedTaxNumber(nsrsbh)) return std::nullopt;
        taxsim::TRegisteredCompany c;
        c.Nsrsbh = nsrsbh;
        c.Djxh = DemoDjxh(nsrsbh);
        // The length check above guarantees at least 15 characters. For "91330100MA2DEMO01X" the
        // name ends in "O01X".
        c.Nsrmc = "演示企业" + nsrsbh.substr(nsrsbh.size() - 4);
        c.Zgswjdm = DemoTaxOffice;
        // The company text is parsed first so that it is nested as a JSON object and not as a
        // quoted string.
        i.Assessed.SetData(c.Djxh,
                           nlohmann::json{{"qyxx", nlohmann::json::parse(taxsim::CompanyJson(c))},
                                          {"gzwj", DemoCompanyRules()}}
                               .dump());
        // Its security check hands out declaration tokens ("J119").
        taxsim::TAccount checked;
        checked.Djxh = c.Djxh;
        checked.Nsrsbh = c.Nsrsbh;
        i.Checks.AddAccount(checked);
        return c;
    };
    // Only numbers that arrive this way are remembered. The fixed demo company and those from the
    // state file call demoCompany directly, so they are not recorded again at each start.
    i.Registry.SetUnknownNumberMaker(
        [&i, demoCompany](const std::string& nsrsbh) -> std::optional<taxsim::TRegisteredCompany> {
            auto company = demoCompany(nsrsbh);
            if (company) i.Remember(nsrsbh);
            return company;
        });
    // The online tax account of the demo acts for one demo company.
    if (auto company = demoCompany(DemoAccountNsrsbh)) i.Registry.AddCompany(*company);
    // The login refers to the company by number, and that company was registered just above. The
    // identity service gets the same account and password.
    i.Registry.AddAccount(account, password, {DemoAccountNsrsbh});
    taxsim::TIdentityPerson person{DemoPersonId, DemoPersonName, {}};
    i.Identity.AddAccount(account, password, person);
    i.Identity.SetAutoConfirm(DemoQrPolls, person);
    // The handlers are attached before the replay further down, which needs them to answer the
    // saved requests.
    i.Checks.Attach(i.Server);
    i.Registry.Attach(i.Server);
    i.Assessed.Attach(i.Server);
    i.Identity.Attach(i.Server);
    i.Persons.Attach(i.Server);
    i.Deductions.Attach(i.Server);
    i.Previous.Attach(i.Server);
    i.Declarations.Attach(i.Server);
    i.Feedback.Attach(i.Server);
    // A company with a declaration password submits persons and declares with its token.
    i.Checks.RequireTokens(i.Server, {"J063"}, {"6012"});

    // What earlier runs were told, in the order told; then each change is written down.
    taxsim::TServerState state;
    if (i.Load(state)) {
        std::lock_guard<std::mutex> lock(i.StateLock);
        i.Loading = true;
        // Companies come before requests, because a saved request may concern a company registered
        // on demand in an earlier run.
        for (const std::string& nsrsbh : state.Companies)
            if (auto company = demoCompany(nsrsbh)) i.Registry.AddCompany(*company);
        for (const taxsim::TRequest& request : state.Requests) i.Server.Replay(request);
        i.Loading = false;
        // Takes over the old entries once the loops have finished with them. Without this the
        // first new change would write a file holding only itself.
        i.State = std::move(state);
    }
    // Installed after the replay, so replayed requests are not recorded a second time. Requests
    // answered with another status than 200, or that only read, are not kept.
    if (!i.StateFile.empty())
        i.Server.SetAnsweredObserver([&i](const taxsim::TRequest& request, int status) {
            // Every handler says whether it changes what the server holds.
            if (status == 200 && i.Server.EffectOf(request) == taxsim::TEffect::Changes)
                i.Remember(request);
        });
}

// Stops the server while the handler groups attached to it still exist; FImpl's members are
// destroyed afterwards.
TEmbeddedServer::~TEmbeddedServer() { Stop(); }

bool TEmbeddedServer::Start() { return FImpl->Server.Start(0); }
void TEmbeddedServer::Stop() { FImpl->Server.Stop(); }
std::string TEmbeddedServer::BaseUrl() const { return FImpl->Server.BaseUrl(); }
std::string TEmbeddedServer::CertificateFile() const { return FImpl->CertFile; }
std::string TEmbeddedServer::LastError() const { return FImpl->Server.LastError(); }
// Returns a copy made under the lock, because a request being recorded may set the text at the
// same moment.
std::string TEmbeddedServer::StateError() const {
    std::lock_guard<std::mutex> lock(FImpl->StateLock);
    return FImpl->StateError;
}

std::vector<std::pair<taxsim::TRouteKey, taxsim::TEffect>> TEmbeddedServer::Handlers() const {
    return FImpl->Server.Handlers();
}

}  // namespace host
