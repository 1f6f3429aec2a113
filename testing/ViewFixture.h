#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbgate/IDBMechanism.h"

// The shared data the views are shown with: one company's persons (Chinese names, valid 18-digit
// resident ids), a month of wage rows with cents and rows of the attached schedules.
namespace testsupport {

struct TViewPerson {
    std::string NSRID, Name, Id;
    // Wage of the month, in cents; health insurance and reduction amounts in cents (0: none).
    int64_t WageCents, HealthCents, ReductionCents;
};

// The 18th character of a resident id from its first 17 digits.
char IdCheckChar(const std::string& first17);

class TViewFixture {
public:
    static constexpr int32_t Agent = 7;
    static constexpr const char* Month = "201903";
    static constexpr const char* CompanyName = "上海明远信息科技有限公司";
    static constexpr const char* CompanyTaxNumber = "91310115MA1H7XQ25K";

    // The 20 persons, in order.
    static const std::vector<TViewPerson>& Persons();
    // Stores the company record, the persons with their change rows, the month's wage rows and
    // the reduction details of the persons that carry a reduction and the wage item's declaration
    // summary. The health insurance amounts
    // stay without policy rows: that schedule then waits to be completed.
    static void Store(dbgate::IDBMechanism& db);
    // After Store: work numbers "E1" .. "E20", and of each of the six deduction kinds a record of
    // the year 2019 for every person, in report states 0, 1, 2, 3 by turns (feedback texts with
    // states 2 and 3). The last person is not in normal state from 201902 on, so the lists hand
    // its records back as no longer usable.
    static void StoreDeductions(dbgate::IDBMechanism& db);
    static constexpr const char* FailedFeedback = "纳税人身份信息与税务机关登记信息不一致";
};

}  // namespace testsupport
