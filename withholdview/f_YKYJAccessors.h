#pragma once

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"

// The two services only the withholding views use; each answers null (logged) when it cannot be
// had.
namespace withholdview {

rtl::Ref<admincore::IColumnSetManager> ColumnSetManager();
rtl::Ref<withholdcore::IYKYJTaxCalcManager> GetYKYJTaxCalcManager();

}  // namespace withholdview
