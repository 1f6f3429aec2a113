/*
 * Reads, checks and stores the department declaration of the current company. Load turns the
 * company into the state of the page's controls. Save refuses empty inputs, lets DealBMXX do the
 * remaining checks and the storing, and only after success reports it and refreshes the host's
 * caption. Refusals travel back as a TDeptOutcome with the field to focus and the text to show.
 */
#include "adminview/settings/DeptSet.h"

#include <exception>

#include "rtl/Text.h"
#include "viewlib/settings/DeptRules.h"

namespace adminview::settings {

namespace company = shellview::company;

// With company A, tax number 123, department B and number 01 the text is A-B[123-01]; without
// departments it is A[123].
std::string CompanyDisplayText(framework::IKjywrInfo& agent) {
    if (agent.GetFBMSBSFQY())
        return agent.GetKJYWRMC() + "-" + agent.GetBMMC() + "[" + agent.GetKJYWRBM() + "-" +
               agent.GetBMBH() + "]";
    return agent.GetKJYWRMC() + "[" + agent.GetKJYWRBM() + "]";
}

TDeptState TDeptSet::Load() const {
    TDeptState state;
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent ? FEnv.Agent() : nullptr;
    if (!agent) return state;
    state.Checked = agent->GetFBMSBSFQY();
    // The lock bites only while departments are on: the switch and the number are then frozen, but
    // the name stays editable. With departments off the switch stays enabled and both edits keep
    // their read-only defaults.
    state.SwitchEnabled = !(state.Checked && FEnv.DeptLocked && FEnv.DeptLocked());
    if (!state.Checked) return state;
    state.Number = agent->GetBMBH();
    state.Name = agent->GetBMMC();
    state.NumberReadOnly = !state.SwitchEnabled;
    state.NameReadOnly = false;
    return state;
}

TDeptOutcome TDeptSet::Save(bool checked, const std::string& number, const std::string& name) {
    if (checked && number.empty()) return {false, "BMBH", DeptNumberMissing};
    if (checked && name.empty()) return {false, "BMMC", DeptNameMissing};
    const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent ? FEnv.Agent() : nullptr;
    // A missing company is passed on as null and refused by DealBMXX, so the code after the Ok
    // test can dereference the agent.
    TDeptOutcome outcome = DealBMXX(agent.Get(), checked, number, name);
    if (!outcome.Ok) return outcome;
    FEnv.Message(DeptSaved);
    if (FEnv.ShowCompanyText) FEnv.ShowCompanyText(agent.Get(), CompanyDisplayText(*agent));
    return outcome;
}

TDeptOutcome TDeptSet::DealBMXX(framework::IKjywrInfo* agent, bool checked,
                                const std::string& number, const std::string& name) {
    try {
        if (!agent || agent->GetFBMSBBABZ() == 0) return {false, "", DeptNotFiled};
        if (checked) {
            bool numberFailed = false;
            const std::string failure = company::CheckBranchInput(number, name, numberFailed);
            if (!failure.empty()) return {false, numberFailed ? "BMBH" : "BMMC", failure};
        }
        // Another company of the tax number that declares the same way (with this number when
        // by departments) keeps this one from switching.
        const rtl::Ref<framework::IKjywrInfos> all = FEnv.Companies ? FEnv.Companies() : nullptr;
        for (int32_t i = 0, n = all ? all->GetCount() : 0; i < n; ++i) {
            const rtl::Ref<framework::IKjywrInfo> other = all->GetInfo(i);
            // Skips the company itself, other tax numbers and companies that declare the other
            // way. Switching on with 01 passes a sibling holding 02 but is refused by one holding
            // 01; switching off is refused by the first sibling without departments.
            if (!other || other->GetKJYWRID() == agent->GetKJYWRID() ||
                !rtl::SameText(other->GetKJYWRBM(), agent->GetKJYWRBM()) ||
                other->GetFBMSBSFQY() != checked)
                continue;
            if (checked && rtl::SameText(other->GetBMBH(), number))
                return {false, "BMBH", company::TextBMBHUsed};
            if (!checked) return {false, "FBMSBSFQY", DeptOffRefused};
        }
        const rtl::Ref<svclib::IBaseFuncs> funcs = FEnv.BaseFuncs();
        if (!funcs) throw std::runtime_error("no common functions");
        const std::string params = company::BranchParams(
            *funcs, checked ? number : "", checked ? name : "", checked ? "True" : "False");
        std::string error;
        // The store comes before the setters: when it fails, the company object in memory keeps
        // its old values.
        if (FEnv.SaveCompany(agent, params, error) != 0) return {false, "", error};
        agent->SetFBMSBSFQY(checked);
        agent->SetBMBH(checked ? number : "");
        agent->SetBMMC(checked ? name : "");
        return {true, "", ""};
    } catch (const std::exception& e) {
        // An exception ends as a refusal with neither field nor message; its text goes to the log
        // alone.
        if (FEnv.ErrorLog) FEnv.ErrorLog(std::string("[TRegistClass.DealBMXX]") + e.what());
    }
    return {false, "", ""};
}

}  // namespace adminview::settings
