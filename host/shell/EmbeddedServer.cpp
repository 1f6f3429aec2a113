#include "EmbeddedServer.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "taxsim/AccountChecks.h"
#include "taxsim/AssessedConfig.h"
#include "taxsim/CompanyRegistry.h"
#include "taxsim/Declarations.h"
#include "taxsim/DeclareFeedback.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/Identity.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PersonSubmission.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"

namespace host {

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
    std::string digits = std::to_string(h % 1000000000000000000ull);
    return "10" + std::string(18 - digits.size(), '0') + digits;
}

struct TEmbeddedServer::TImpl {
    TImpl(const std::string& key, const std::string& serverPrivateKeyPem,
          const std::string& clientPublicKeyPem)
        : Files(taxsim::TFileProtocolOptions{serverPrivateKeyPem, clientPublicKeyPem, key}),
          Checks(Json, Files, taxsim::TAccountCheckOptions{serverPrivateKeyPem}),
          Registry(Json),
          Assessed(Json),
          Identity(Json),
          Persons(Json),
          Previous(Json),
          Declarations(Files, Previous),
          Feedback(Files, Declarations) {}
    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    taxsim::TFileProtocol Files;
    taxsim::TAccountChecks Checks;
    taxsim::TCompanyRegistry Registry;
    taxsim::TAssessedConfig Assessed;
    taxsim::TIdentity Identity;
    taxsim::TPersonSubmission Persons;
    taxsim::TPreviousPeriod Previous;
    taxsim::TDeclarations Declarations;
    taxsim::TDeclareFeedback Feedback;
};

TEmbeddedServer::TEmbeddedServer(const std::string& configFileKey, const std::string& account,
                                 const std::string& password,
                                 const std::string& serverPrivateKeyPem,
                                 const std::string& clientPublicKeyPem)
    : FImpl(std::make_unique<TImpl>(configFileKey, serverPrivateKeyPem, clientPublicKeyPem)) {
    auto& i = *FImpl;
    // A demo company comes with its assessed configuration: real-name login offered beside the
    // local password ("smdlkg" = "N").
    auto demoCompany =
        [&i](const std::string& nsrsbh) -> std::optional<taxsim::TRegisteredCompany> {
        if (!IsWellFormedTaxNumber(nsrsbh)) return std::nullopt;
        taxsim::TRegisteredCompany c;
        c.Nsrsbh = nsrsbh;
        c.Djxh = DemoDjxh(nsrsbh);
        c.Nsrmc = "演示企业" + nsrsbh.substr(nsrsbh.size() - 4);
        const nlohmann::json xtcs = {
            {"gzLb", {{{"dm", "smdlkg"}, {"mc", "扫码登录开关"}, {"ywlxdm", "01"}, {"nr", "N"}}}},
            {"md5", "demo"}};
        // The countries and regions, so that a person's nationality can be chosen and a
        // resident's is filled in.
        auto country = [](const char* code, const char* name, const char* brief) {
            return nlohmann::json{{"gjdm", code}, {"gjmc", name}, {"gjjc", brief}};
        };
        const nlohmann::json countries = {
            {"gjhdqxxLb",
             {country("156", "中华人民共和国", "中国"), country("158", "台湾", "台湾"),
              country("344", "中国香港", "香港"), country("446", "中国澳门", "澳门"),
              country("392", "日本", "日本"), country("410", "韩国", "韩国"),
              country("826", "英国", "英国"), country("840", "美利坚合众国", "美国")}},
            {"md5", "demo"}};
        i.Assessed.SetData(c.Djxh,
                           nlohmann::json{{"qyxx", nlohmann::json::parse(taxsim::CompanyJson(c))},
                                          {"gzwj", {{"xtcsGz", xtcs}, {"gjhdqGz", countries}}}}
                               .dump());
        // Its security check hands out declaration tokens ("J119").
        taxsim::TAccount checked;
        checked.Djxh = c.Djxh;
        checked.Nsrsbh = c.Nsrsbh;
        i.Checks.AddAccount(checked);
        return c;
    };
    i.Registry.SetUnknownNumberMaker(demoCompany);
    // The online tax account of the demo acts for one demo company.
    if (auto company = demoCompany(DemoAccountNsrsbh)) i.Registry.AddCompany(*company);
    i.Registry.AddAccount(account, password, {DemoAccountNsrsbh});
    taxsim::TIdentityPerson person{DemoPersonId, DemoPersonName, {}};
    i.Identity.AddAccount(account, password, person);
    i.Identity.SetAutoConfirm(DemoQrPolls, person);
    i.Checks.Attach(i.Server);
    i.Registry.Attach(i.Server);
    i.Assessed.Attach(i.Server);
    i.Identity.Attach(i.Server);
    i.Persons.Attach(i.Server);
    i.Previous.Attach(i.Server);
    i.Declarations.Attach(i.Server);
    i.Feedback.Attach(i.Server);
}

TEmbeddedServer::~TEmbeddedServer() { Stop(); }

bool TEmbeddedServer::Start() { return FImpl->Server.Start(0); }
void TEmbeddedServer::Stop() { FImpl->Server.Stop(); }
std::string TEmbeddedServer::BaseUrl() const { return FImpl->Server.BaseUrl(); }
std::string TEmbeddedServer::CertificateFile() const { return taxsim::TestCertFile(); }
std::string TEmbeddedServer::LastError() const { return FImpl->Server.LastError(); }

}  // namespace host
