#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payeecore/api/f_TaxNsrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"

// The item managers of the annual one-off bonus (Ulv_YKYJ_QNJMXB) and of annuity receipts
// (Ulv_YKYJ_NJLQMXB). Only the category manager hands them out; neither is a service.
namespace withholdcore {

// The annual one-off bonus: for employees of the month; a single row passes the whole save of
// SaveObjects.
class TUlv_YKYJ_TaxItemManagerQNJ
    : public TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerQNJ, IUlv_YKYJ_TaxItemQNJ> {
    using Base = TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerQNJ, IUlv_YKYJ_TaxItemQNJ>;

public:
    // Never raises: a dictionary that cannot be had is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManagerQNJ();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerQNJ, TUlv_YKYJ_TaxItemManager) {}

    // The month check of every item, then the person must be an employee in the month.
    int32_t DoFilterNsr(payeecore::INsrItem* person, std::string& fieldName,
                        std::string_view sdyf) override;
    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
};

// Annuity receipts: a row is identified by person, month and item without its period dates;
// a single row is written at once.
class TUlv_YKYJ_TaxItemManagerNJLQ
    : public TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerNJLQ, IUlv_YKYJ_TaxItemNJLQ> {
    using Base = TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerNJLQ, IUlv_YKYJ_TaxItemNJLQ>;

public:
    // Never raises: a dictionary that cannot be had is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManagerNJLQ();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerNJLQ, TUlv_YKYJ_TaxItemManager) {}

    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
};

}  // namespace withholdcore
