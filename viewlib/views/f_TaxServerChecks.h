#pragma once

#include <QString>
#include <functional>
#include <string>

#include "svclib/IProgressView.h"

// What the calculation and declaration views ask of the world outside their managers: the key
// check and the token check before a request goes to the tax authority. The defaults use the
// global certificate services; a host or test may install others.
namespace withholdview::calctax {

struct TTaxServerChecks {
    // The certificate check; false when it refused (it told the user why).
    std::function<bool()> CaVerify;
    // The security-token check: false with the reason in `message`.
    std::function<bool(svclib::IProgressView* progress, std::string& message)> CheckToken;
};
// The checks in use; the defaults until replaced.
TTaxServerChecks& TaxServerChecks();
TTaxServerChecks DefaultTaxServerChecks();
// An information box with the text.
void ShowInfo(const std::string& text);

}  // namespace withholdview::calctax
