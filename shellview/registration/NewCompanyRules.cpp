/*
 * Adds a company through the route controller and then does the follow-up work of the dialog's
 * kind. Save calls NewCompany, which registers first; only a registered company leads to the
 * stored user name or the route steps, then the success message and the operator's update mark.
 * After a failure FEmptyEdits tells the dialog whether to clear its edits.
 */
#include "shellview/registration/NewCompanyRules.h"

#include <exception>

#include "rtl/Text.h"

namespace shellview::registration {

void MarkOperatorForUpdate(admincore::ICZYManager& operators,
                           const std::function<void(std::string_view)>& showMessage) {
    operators.SetGXBZ(1);
    // Any nonzero result is a refusal here. The error object may be null, in which case an empty
    // text is shown.
    if (operators.SaveUserInfo() != 0) {
        auto error = operators.GetLastError();
        showMessage(error ? error->GetErrorMsg() : std::string());
    }
}

std::string NewCompanyClassName(TRegPage kind) {
    switch (kind) {
        case TRegPage::SBMM:
            return "Tfrm_NewCompany_SBMM";
        case TRegPage::SH:
            return "Tfrm_NewCompany_SH";
        case TRegPage::ZJ:
            return "Tfrm_NewCompany_ZJ";
        default:
            return "Tfrm_NewCompany_STD";
    }
}

// env and route are kept as references, so both must outlive this object.
TNewCompanyRules::TNewCompanyRules(IRegisteEnv& env, TRegisteRoute& route, TRegPage kind,
                                   TCopyOfCurrent copyOfCurrent)
    : FEnv(env), FRoute(route), FKind(kind), FCopyOfCurrent(std::move(copyOfCurrent)) {}

bool TNewCompanyRules::Save(const TRegisteInput& in) {
    // Reset first, so an exception cannot leave the answer of an earlier attempt behind.
    FEmptyEdits = false;
    // The other kinds run without trace or catch, so their exceptions reach the caller.
    if (FKind != TRegPage::SBMM && FKind != TRegPage::ZJ) return NewCompany(in);
    const std::string name = NewCompanyClassName(FKind) + ".NewCompany";
    TEnvTrace trace(FEnv, name);
    try {
        return NewCompany(in);
    } catch (const std::exception& e) {
        FEnv.LogError("[" + name + "]" + e.what());
    }
    return false;
}

bool TNewCompanyRules::NewCompany(const TRegisteInput& in) {
    auto company = FRoute.RegisterOnly(in);
    if (!company) {
        // SBMM empties only after a refused registration, ZJ after every failure.
        FEmptyEdits = FKind == TRegPage::ZJ || (FKind == TRegPage::SBMM && !FRoute.LastFailure());
        return false;
    }
    const std::string id = std::to_string(company->GetKJYWRID());
    // SBMM and ZJ share one config section keyed by the new company's id, but store different
    // inputs: the number or the user name.
    switch (FKind) {
        case TRegPage::SBMM:
            FEnv.WriteUserConfig("NetTaxSystemUserName", id, rtl::Trim(in.Number));
            break;
        case TRegPage::ZJ:
            FEnv.WriteUserConfig("NetTaxSystemUserName", id, rtl::Trim(in.UserName));
            break;
        case TRegPage::SH:
            TakeOverForRouteSteps(*company, in);
            break;
        default:
            break;
    }
    FEnv.ShowMessage(TextSaved);
    // The company is already registered, so a refusal here shows a second message but Save still
    // answers true.
    MarkOperatorForUpdate(*FEnv.Operators(), [this](std::string_view t) { FEnv.ShowMessage(t); });
    return true;
}

void TNewCompanyRules::TakeOverForRouteSteps(framework::IKjywrInfo& company,
                                             const TRegisteInput& in) {
    // The key type and the PIN are stored for the current company: the new one is current only
    // for these steps, the previous one comes back whatever happens.
    auto previous = FCopyOfCurrent();
    // MakeCurrent copies into the current record, so the previous state has to be held in a
    // separate record taken beforehand.
    FEnv.MakeCurrent(&company);
    try {
        FRoute.RunRouteSteps(company, in);
    } catch (...) {
        // Catches every exception type, restores the previous company and passes the exception on.
        FEnv.MakeCurrent(previous.Get());
        throw;
    }
    FEnv.MakeCurrent(previous.Get());
}

}  // namespace shellview::registration
