#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_BaseGlobalVar.h"
#include "rtl/DateTime.h"

namespace framework {

// The date and time that Init derives the periods from.
using TClock = std::function<rtl::TDateTime()>;

// Made and initialised by the global-variables root (GetSystemBusinessInfo).
class TSystemBusinessInfo : public TBaseGlobalVar<ISystemBusinessInfo> {
public:
    explicit TSystemBusinessInfo(TClock clock = rtl::Now) : FClock(std::move(clock)) {}

    // Derives the periods from the clock; 0, or -1 with the failure (1000001) in the error info.
    int32_t Init() override;

    std::string GetSDYF() override { return FSDYF; }
    std::string GetKJYF() override { return FKJYF; }
    std::string GetDQYF() override { return FDQYF; }
    std::string GetSDNF() override { return FSDNF; }
    void SetSDYF(std::string_view v) override { ChangeProperty(FSDYF, "SDYF", std::string(v)); }
    void SetKJYF(std::string_view v) override { ChangeProperty(FKJYF, "KJYF", std::string(v)); }
    void SetDQYF(std::string_view v) override { ChangeProperty(FDQYF, "DQYF", std::string(v)); }
    void SetSDNF(std::string_view v) override { ChangeProperty(FSDNF, "SDNF", std::string(v)); }
    bool SwitchSDYF(std::string_view newSDYF, rtl::Ref<svclib::IProgressView> progress) override;

    std::string FSDYF;
    std::string FKJYF;
    std::string FDQYF;
    std::string FSDNF;

    ULV_PROPERTIES(TSystemBusinessInfo, TBaseGlobalVar<ISystemBusinessInfo>) {
        ULV_PROP_ACC(SDYF, Str, FSDYF, SetSDYF);
        ULV_PROP_ACC(KJYF, Str, FKJYF, SetKJYF);
        ULV_PROP_ACC(DQYF, Str, FDQYF, SetDQYF);
        ULV_PROP_ACC(SDNF, Str, FSDNF, SetSDNF);
    }

private:
    // Which services have been asked to follow the new month so far.
    struct TFollowers {
        bool Dictionaries = false;
        bool Persons = false;
    };

    // Steps 2 to 6 of the switch: true when every service followed `newSDYF`. A service that
    // refuses leaves its error info in this object's.
    // Throws rtl::Exception when a service is missing.
    bool DoSwitch(const std::string& oldSDYF, const std::string& newSDYF, TFollowers& followed);
    // After a failed switch: the stored month and every service in `followed` back to `oldSDYF`.
    // Failures here are logged only, so the error info keeps the reason of the switch's failure.
    void FollowOldMonth(const std::string& oldSDYF, const std::string& newSDYF,
                        const TFollowers& followed);

    TClock FClock;
};

}  // namespace framework
