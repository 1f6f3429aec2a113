#pragma once

#include "rtl/Interface.h"
#include "svclib/HttpClient.h"
#include "svclib/ServiceClass.h"
#include "taxsim/TaxServer.h"

// The HTTP client a test registers as the factory's class of IHttpClient, so that the network
// managers of the global variables trust the local tax server's certificate.
namespace taxsim {

class TTrustingHttpClient : public svclib::THttpClient {
public:
    TTrustingHttpClient() { SetCAFile(TestCertFile()); }
};
inline rtl::Ref<rtl::IInterface> NewTrustingClient() {
    return rtl::Query<rtl::IInterface>(rtl::MakeRef<TTrustingHttpClient>());
}
inline const svclib::ServiceClass TrustingClientClass{"TTrustingHttpClient", NewTrustingClient};

}  // namespace taxsim
