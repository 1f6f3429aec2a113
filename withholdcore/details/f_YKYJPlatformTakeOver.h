#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

// The take-over of the platform's policies into the month's income rows of one income item and
// into the insurance details: the only writer of both.
namespace withholdcore::details {

// Takes the selected policies over, per person, into the month's rows of the item manager (wages
// or labour remuneration) and the details, all in one transaction. A person is refused, with a
// report line, when the company does not have the person or no row of the month, when the row
// already carries the insurance amount, or when the recalculated row has errors. The health
// amount is the sum of the person's policies' BQKCJE; the pension amount is the sum of their
// monthly premiums capped by PensionMonthLimit(the row's income, that sum) and shared among
// the policies, so the details and the row agree. report ends with the counts. 0, also when
// nobody was taken over; -1 with the error set and nothing stored.
int32_t TakeOverPolicies(framework::IErrorInfo& error, TPolicyKind kind,
                         const std::vector<TPlatformPolicy>& policies,
                         IUlv_YKYJ_TaxItemManager& manager, std::string_view itemName,
                         int32_t agent, std::string_view sdyf, std::string& report);

}  // namespace withholdcore::details
