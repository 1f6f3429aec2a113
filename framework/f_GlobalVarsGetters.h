#pragma once

#include <cstdint>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IPlatformManager.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"
#include "svclib/IUIService.h"

// Thin getters over the global-variables root: each asks GetGlobalVars for one of its services.
// Throws rtl::Exception as the root does, except GlobalVarsKjywrInfo, which answers empty.
namespace framework {

rtl::Ref<dbgate::IDBMechanism> GlobalVarsMainDB();
// For callers that cannot work without the connection.
// Throws rtl::Exception(missingText) when there is none.
rtl::Ref<dbgate::IDBMechanism> GlobalVarsMainDB(std::string_view missingText);
// The current agent's id (KJYWRID), the key of every company's rows.
int32_t GlobalVarsKJYWRID();
rtl::Ref<svclib::IUIService> GlobalVarsUIService();
rtl::Ref<svclib::IBaseFuncs> GlobalVarsBaseFuncs();
rtl::Ref<host::IPlatformManager> GlobalVarsPlatformManager();
rtl::Ref<IKjywrInfo> GlobalVarsKjywrInfo();
rtl::Ref<ISubAppInfo> GlobalVarsSubAppInfo();
rtl::Ref<ISysConfig> GlobalVarsSysConfig();
rtl::Ref<IUserConfig> GlobalVarsUserConfig();
rtl::Ref<ICAManager> GlobalVarsCAManager();
rtl::Ref<ISystemBusinessInfo> GlobalVarsSystemBusinessInfo();
rtl::Ref<svclib::IHttpClient> GlobalVarsNetHttpClient();
rtl::Ref<INetManager> GlobalVarsJsonNetManager();
rtl::Ref<svclib::IHttpClient> GlobalVarsSxfwHttpClient();
// The tax-risk service platform's network manager.
rtl::Ref<INetManager> GlobalVarsSxfwNetManager();

}  // namespace framework
