#pragma once

#include <string>
#include <string_view>

#include "framework/f_BaseGlobalVar.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The tax periods the whole system works in.
namespace framework {

// The periods, all texts: the income month SDYF and the withholding month KJYF that the system
// works in, the current calendar month DQYF ("YYYYMM" each) and the income year SDNF ("YYYY").
// Init derives them from the date: DQYF this month, KJYF and SDYF the month before (never
// before 201901), SDNF this year from July on and last year before (never before 2019).
//
// Setters announce the change to the handlers registered with AddNotify, then store it.
struct ISystemBusinessInfo : IBaseGlobalVar {
    ULV_INTERFACE(IBaseGlobalVar, "{436C45E8-A9DA-4AB3-8B07-CEBBA8297D21}")
    virtual std::string GetSDYF() = 0;
    virtual std::string GetKJYF() = 0;
    virtual std::string GetDQYF() = 0;
    virtual std::string GetSDNF() = 0;
    virtual void SetSDYF(std::string_view value) = 0;
    virtual void SetKJYF(std::string_view value) = 0;
    virtual void SetDQYF(std::string_view value) = 0;
    virtual void SetSDNF(std::string_view value) = 0;
    // Moves the income month to `newSDYF` and makes the code dictionaries, the person list and
    // the withholding managers follow it. True when all of them did. On false, whatever had
    // already followed the new month follows the old one again, SDYF is the old month, and the
    // error info holds the reason (the failing service's code and text, or 1000001 with the
    // exception). `progress` may be empty; nothing is reported through it.
    virtual bool SwitchSDYF(std::string_view newSDYF, rtl::Ref<svclib::IProgressView> progress) = 0;

protected:
    ~ISystemBusinessInfo() = default;
};

}  // namespace framework
