#pragma once

#include <QString>
#include <functional>
#include <string>

#include "svclib/IProgressView.h"

namespace framework {
struct IErrorInfo;
}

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

// Shows a manager's outcome (viewlib's result routine) with the button "关闭".
void ShowManagerResult(const QString& title, framework::IErrorInfo* error);
void ShowInfo(const std::string& text);

// Marks a view busy while a long call pumps events: a second click is dropped, not queued.
class TBusyScope {
public:
    explicit TBusyScope(bool& busy) : FBusy(busy), FTaken(!busy) { FBusy = true; }
    ~TBusyScope() {
        if (FTaken) FBusy = false;
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    // False when the view was busy already: the caller does nothing.
    bool Taken() const { return FTaken; }

private:
    bool& FBusy;
    bool FTaken;
};

}  // namespace withholdview::calctax
