/*
 * Supplies the certificate and token checks as replaceable functions. The default CaVerify gathers
 * the global services into a TCaVerifyEnv, whose callbacks connect the check to the dialogs and
 * the progress view, and hands it to DoCaVerify. CheckToken forwards to the CA manager.
 * TaxServerChecks gives access to the set in use.
 */
#include "viewlib/views/f_TaxServerChecks.h"

#include <optional>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/CaDialogs.h"
#include "viewlib/controls/ViewHelpers.h"

namespace withholdview::calctax {

namespace {
void ShowCheckInfo(const QString& text) { ShowInfo(text.toStdString()); }
}  // namespace

TTaxServerChecks DefaultTaxServerChecks() {
    TTaxServerChecks checks;
    // The services are fetched on each call, not when the checks are created, so a service that
    // appears later is still found.
    checks.CaVerify = [] {
        rtl::Ref<framework::ISHCAManager> keys = framework::SHCAManager();
        rtl::Ref<framework::IKjywrInfo> agent = framework::GlobalVarsKjywrInfo();
        rtl::Ref<host::IPlatformManager> platform = framework::GlobalVarsPlatformManager();
        viewlib::TCaVerifyEnv env;
        env.CAType = [platform] { return platform ? platform->GetCryptType() : std::string(); };
        // The company's key rule is fetched with the declaration settings; a client without
        // it is told so by the check itself.
        env.RulePresent = [] { return std::optional<bool>(true); };
        env.UseCA = [] { return framework::GlobalVarsSysConfig()->GetUseCA(); };
        rtl::Ref<svclib::IProgressView> progress =
            framework::GlobalVarsUIService()->GetProgressView();
        // One callback drives the whole progress view: an empty text finishes it, any other text
        // starts it with that text. Without a view it does nothing.
        env.Progress = [progress](const QString& text) {
            if (!progress) return;
            if (text.isEmpty()) {
                progress->Finish();
            } else {
                progress->Start(text.toStdString(), 100, "");
            }
        };
        env.MessageBox = ShowCheckInfo;
        // Manager and Agent are raw pointers; the local references keys and agent keep the objects
        // alive, so env must not outlive this call.
        env.Manager = keys.Get();
        env.Agent = agent.Get();
        env.InputPin = [](std::string& pin, const std::string& account) {
            return viewlib::InputPrivateKey(pin, account, true, {}, false);
        };
        env.ShowCANumberErr = [](int kind) { viewlib::ShowCANumberErr(kind); };
        env.ShowNoDriver = [] { viewlib::ShowNoDriver(); };
        env.ShowResultInfo = [](const QString& title, framework::IErrorInfo* error,
                                const QString& button) {
            viewlib::ShowResultInfo(title, error, button);
        };
        // Only this key type requires both interfaces up front; for others DoCaVerify runs even if
        // they are null. Without a platform manager the type is empty and this test doesn't apply.
        if (env.CAType() == "0013" && (!keys || !agent)) {
            ShowCheckInfo(QStringLiteral("创建CA管理接口失败！"));
            return false;
        }
        return viewlib::DoCaVerify(env);
    };
    // Unlike CaVerify, a missing manager is reported only through message, with no box shown here,
    // so the caller has to display the reason.
    checks.CheckToken = [](svclib::IProgressView* progress, std::string& message) {
        rtl::Ref<framework::ICAManager> ca = framework::GlobalVarsCAManager();
        if (!ca) {
            message = "创建CA管理接口失败！";
            return false;
        }
        return ca->CheckToken(progress, message);
    };
    return checks;
}

// Returns a reference to the shared set, so assigning one of its functions replaces that check for
// later callers too.
TTaxServerChecks& TaxServerChecks() {
    static rtl::TPluginOwned<TTaxServerChecks> checks;
    return checks.Get(DefaultTaxServerChecks);
}

void ShowInfo(const std::string& text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

}  // namespace withholdview::calctax
