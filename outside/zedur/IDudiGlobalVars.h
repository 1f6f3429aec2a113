#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "rtl/Interface.h"

namespace zedur {

// The earlier layout's global state as its start-up repairs use it: its main connection, its
// folders, its user configuration ("UserConfig.ini" in the layout's folder), its system
// configuration and the per-company settings of USERPZB. The service is registered under the
// global variables' GUID (framework::IGlobalVars::IID) in the earlier world only; this interface
// is what that object answers to. Answers never throw.
struct IDudiGlobalVars : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7419E6EB-FEA7-4F6F-A1AA-D13DD22107C5}")
    // Empty before the database upgrade opened it and after the unload closed it.
    virtual rtl::Ref<dbgate::IDBMechanism> MainDB() = 0;
    // Each with a trailing "/": the layout's folder, the withholding client's (the installation
    // root) and the one holding "UserConfig.ini".
    virtual std::string Path() = 0;
    virtual std::string DUDIPath() = 0;
    virtual std::string UserDataPath() = 0;
    virtual std::string ReadUserConfigValue(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) = 0;
    // False when the file cannot be written.
    virtual bool WriteUserConfigValue(std::string_view section, std::string_view key,
                                      std::string_view value) = 0;
    virtual bool DeleteUserConfigValue(std::string_view section, std::string_view key) = 0;
    // [SysConfig] SaveSBMM of the layout's "SysConfig.ini": whether declaration passwords are
    // kept (on when it is "1").
    virtual bool SaveSBMM() = 0;
    // A company setting (USERPZB) on the main connection; false with LastError.
    virtual bool SetConfigParam(int64_t kjywrid, std::string_view name, std::string_view value) = 0;
    virtual std::string LastError() = 0;
    // The handle of the layout's main window (0 before it is shown), for the host's messages.
    virtual int64_t MainViewHandle() = 0;
    virtual void SetMainViewHandle(int64_t handle) = 0;

protected:
    ~IDudiGlobalVars() = default;
};

}  // namespace zedur
