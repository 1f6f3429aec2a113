#pragma once

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "rtl/Interface.h"
#include "viewlib/views/f_ColumnSetRules.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"

// The service only the withholding views use; it answers null (logged) when it cannot be had.
// The column-set manager's accessor is viewlib's.
namespace withholdview {

rtl::Ref<withholdcore::IYKYJTaxCalcManager> GetYKYJTaxCalcManager();

}  // namespace withholdview
