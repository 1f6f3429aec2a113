#pragma once

#include <cstdint>
#include <string>

#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"

// The per-person detail query: the stored rows behind one calculation record, as JSON.
namespace withholdcore {

// Made once by the category manager and kept for the library's life. Its one query of the main
// connection serves every request and holds the last result until the next, so the manager is
// not reentrant.
class TUlv_YKYJ_QueryManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_QueryManager> {
public:
    TUlv_YKYJ_QueryManager() : FErrorInfo(framework::CreateErrorInfo()) {}

    // The record's income row of its person and month (joined with the previous-period figures
    // for wages, the annual bonus and the other items, with the calculation results for labour
    // and annuity) as a JSON array of objects, one text member per column; "[]" without rows.
    // 0, or -1 with code 1 for a missing record or income item and 1000002 for a failing
    // statement. An exception is only logged: the error info keeps what it held.
    int32_t QueryCalcItemMX(IYKYJCalcItem* record, std::string& text) override;
    rtl::Ref<framework::IErrorInfo> LastError() override { return FErrorInfo; }

    ULV_PROPERTIES(TUlv_YKYJ_QueryManager, framework::TBusinessObjectImpl<IUlv_YKYJ_QueryManager>) {
    }

private:
    int32_t DoQueryMXInfo(IYKYJCalcItem& record);
    int32_t DoBuildResult(std::string& text);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<dbgate::IDBQuery> FQuery;
};

}  // namespace withholdcore
