// The login flow of the company manager. Placeholder bodies until the flow is built.
#include "admincore/core/f_DKDJCompanyManager.h"

namespace admincore {

bool TDKDJCompanyManager::SystemLogin(svclib::IProgressView*) {
    FErrorInfo->SetError(1, "登录流程尚未完成。");
    return false;
}

bool TDKDJCompanyManager::Login(framework::IKjywrInfo*, svclib::IProgressView*) {
    FErrorInfo->SetError(1, "登录流程尚未完成。");
    return false;
}

}  // namespace admincore
