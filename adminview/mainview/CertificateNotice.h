#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "rtl/Interface.h"

namespace framework {
struct ISHCAManager;
}

// What the main window's certificate timer reads of the USB-key manager, and the expiry notice
// with the manager's date. The manager lives in the host's world, which may hold none (an
// installation without keys): then nothing is shown and each question is logged.
namespace adminview {

// "YYYYMMDD" of the end of validity as the manager reports it ("yyyymmddhhnnss"); empty when the
// text does not begin with eight digits.
QString CertificateExpiryDay(std::string_view overDate);

struct TCertificateNoticeEnv {
    // The manager, or empty.
    std::function<rtl::Ref<framework::ISHCAManager>()> Keys;
    // The expiry notice for a "YYYYMMDD" day (modal).
    std::function<void(const QString& day)> Show;
    std::function<void(std::string_view)> Log;
};

class TCertificateNotice {
public:
    explicit TCertificateNotice(TCertificateNoticeEnv env) : FEnv(std::move(env)) {}

    // True without a manager: there is no check to have failed.
    bool IdentityCheckPassed();
    // False without a manager.
    bool CertificateExpired();
    // The notice with the manager's expiry day; logged instead when there is no manager or it
    // has not read the day.
    void ShowOverdue();

private:
    rtl::Ref<framework::ISHCAManager> Keys(const char* asking);

    TCertificateNoticeEnv FEnv;
};

}  // namespace adminview
