#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

// The declaration manager as far as the item managers need it: the current income month, taken
// from the current tax periods on first use and kept until ClearCurDeclareInfo.
namespace withholdcore {

class TYKYJDeclareManager : public framework::TBusinessObjectImpl<IYKYJDeclareManager> {
public:
    TYKYJDeclareManager() : FErrorInfo(framework::CreateErrorInfo()) {}

    // The income month of the system business information; -1 (code 1000001) when it cannot
    // be had.
    int32_t Init() override;
    // Init first when not initialised.
    std::string GetSDYF() override;
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    // Another month (compared without case) becomes current; the initialised state stays.
    void SetSDYF(std::string_view sdyf) override;
    void ClearCurDeclareInfo() override;
    // No declaration is recorded by this client yet, so no month is declared.
    bool IsDeclared() override { return false; }

    ULV_PROPERTIES(TYKYJDeclareManager, framework::TBusinessObjectImpl<IYKYJDeclareManager>) {}

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    bool FInited = false;
    std::string FSDYF;
};

}  // namespace withholdcore
