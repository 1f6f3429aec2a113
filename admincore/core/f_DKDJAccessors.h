#pragma once

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "outside/dbupgrade/IDBUpgradeService.h"
#include "rtl/Interface.h"

// The company plug-in's members of the accessor family, beyond the framework's.
namespace admincore {

// Throws rtl::Exception("创建代扣代缴系统管理接口失败！") when it cannot be had.
rtl::Ref<IDKDJCompanyManager> GetDKDJCompanyManager();
// Empty (logged) while no loaded library provides it.
rtl::Ref<IIdentityManager> GetIdentityManager();
// The operator manager this core registers; empty (logged) when it cannot be made.
rtl::Ref<ICZYManager> GetCZYManager();
// The database-upgrade service held by the factory under "Default"; made from its registered
// class and registered under that name when the factory holds none.
// Throws rtl::Exception("创建数据库升级接口失败！") when it cannot be had.
rtl::Ref<dbupgrade::IDBUpgradeService> GetDBUpgradeService();

// The downloads the company manager makes.
rtl::Ref<IDKDJCompanyDownLoader> NewCompanyDownLoader();
rtl::Ref<IDKDJHdxxDownLoader> NewHdxxDownLoader();

}  // namespace admincore
