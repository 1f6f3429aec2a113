#include "withholdcore/declare/f_YKYJDeclareManager.h"

#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace withholdcore {

int32_t TYKYJDeclareManager::Init() {
    return framework::RunGuarded(FErrorInfo.Get(), "TYKYJDeclareManager.Init", [&] {
        auto business = framework::GlobalVarsSystemBusinessInfo();
        if (!business) throw rtl::Exception("没有当前所得月份。");
        FSDYF = business->GetSDYF();
        FInited = true;
    });
}

std::string TYKYJDeclareManager::GetSDYF() {
    if (!FInited) Init();
    return FSDYF;
}

void TYKYJDeclareManager::SetSDYF(std::string_view sdyf) {
    if (rtl::SameText(sdyf, FSDYF)) return;
    FSDYF = sdyf;
}

void TYKYJDeclareManager::ClearCurDeclareInfo() { FInited = false; }

}  // namespace withholdcore
