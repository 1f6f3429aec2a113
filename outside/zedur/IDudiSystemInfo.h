#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"

namespace zedur {

// What the earlier layout's start-up reads of its own global state: its system configuration
// ("SysConfig.ini") and user configuration ("UserConfig.ini") in the layout's folder, and where
// the installation lies.
struct IDudiSystemInfo : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A18E59FE-A27D-4F5D-972E-B45BCE97144A}")
    virtual bool IsLogInByMorvel() = 0;
    virtual bool SFNSGLRJ() = 0;
    virtual bool SelfInitFunc() = 0;
    // The installation root and the layout's help folder, each with a trailing "/".
    virtual std::string DUDIPath() = 0;
    virtual std::string HelpPath() = 0;
    virtual std::string ReadUserConfig(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) = 0;
    // The clean-up of the main database object at unload; an empty value closes it.
    virtual void ResetMainDatabase(std::string_view value) = 0;

protected:
    ~IDudiSystemInfo() = default;
};

}  // namespace zedur
