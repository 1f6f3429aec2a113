#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "shellview/registration/RegisteRoutes.h"
#include "shellview/registration/f_FrmRegisterCompany.h"

// The save of the add-company dialogs: the identity pages' route controllers register the
// company, but the new company is not made current and nobody logs in; then each route stores
// what it needs and the operator is marked for the next upload.
namespace shellview::registration {

inline constexpr const char* TextSaved = "保存成功。";
inline constexpr const char* NewCompanyTitle = "添加单位";

// Sets the operator's update flag and saves it; a refusal shows the operator's error text.
void MarkOperatorForUpdate(admincore::ICZYManager& operators,
                           const std::function<void(std::string_view)>& showMessage);

class TNewCompanyRules {
public:
    using TCopyOfCurrent = std::function<rtl::Ref<framework::IKjywrInfo>()>;
    // `kind` is one of the identity kinds (STD, SBMM, SH, ZJ); `copyOfCurrent` answers a new
    // record holding the current withholding agent (only the SH dialog asks).
    TNewCompanyRules(IRegisteEnv& env, TRegisteRoute& route, TRegPage kind,
                     TCopyOfCurrent copyOfCurrent);

    // True once a company was added (the dialog's mrOk).
    bool Save(const TRegisteInput& in);
    // After a false Save: whether the dialog empties both of its edits.
    bool EmptyEdits() const { return FEmptyEdits; }
    const TCheckResult& LastFailure() const { return FRoute.LastFailure(); }

private:
    bool NewCompany(const TRegisteInput& in);
    void TakeOverForRouteSteps(framework::IKjywrInfo& company, const TRegisteInput& in);

    IRegisteEnv& FEnv;
    TRegisteRoute& FRoute;
    TRegPage FKind;
    TCopyOfCurrent FCopyOfCurrent;
    bool FEmptyEdits = false;
};

// The dialog's name in traces and logs.
std::string NewCompanyClassName(TRegPage kind);

}  // namespace shellview::registration
