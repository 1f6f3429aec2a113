#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_Standards.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

// The deduction standards by year and the amounts a record gives the wage fill. Pure: no
// services, no database.
namespace deductcore {

enum class TKind : int32_t;

// One row of the amounts table: validity "yyyy-mm-dd", amount, 1 monthly or 0 once.
struct TAmountRow {
    std::string KCYXQQ;
    std::string KCYXQZ;
    rtl::Currency KCJE;
    int32_t YDBZ = 1;

    friend bool operator==(const TAmountRow&, const TAmountRow&) = default;
};
// "{2024-01-01..2024-12-31 1000.00 monthly}" ("once" for YDBZ 0), as checks name a row.
std::ostream& operator<<(std::ostream& out, const TAmountRow& row);

// The monthly rent of a work city code (0 when unknown).
using TRentOfCity = std::function<rtl::Currency(std::string_view city)>;

// The amounts the record gives for its year: children one row each (the standard times the
// share); degree education monthly, each month once however many degree rows cover it, a course
// at most its first DegreeMonthsMax months from its start and not past its graduation month;
// vocational qualifications once in the year however many; a house monthly at its share, a lease
// at its city's rent, elderly support once per record (an only child the full standard, else the
// record's amount up to the share's limit); a patient (by document) what the person bore in the
// year beyond the own part, up to the limit, once. Rows marked deleted give nothing; validity is
// cut to the year, a missing end or start is the year's.
std::vector<TAmountRow> AmountRows(TKind kind, IUlv_ZXFJKC_SBZB& record, const TRentOfCity& rentOf);

// The validity of a row within the year: from the later of `from` and 1 January, to the earlier
// of `to` and 31 December; an unset date (0) is the year's bound. False when it misses the year.
bool ValidityInYear(int32_t year, rtl::TDateTime from, rtl::TDateTime to, std::string& first,
                    std::string& last);

}  // namespace deductcore
