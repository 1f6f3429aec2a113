#include "deductcore/core/f_ZXFJKCStandards.h"

#include <algorithm>

#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {

std::string Day(rtl::TDateTime date) { return rtl::FormatDateTime("yyyy-mm-dd", date); }

// The amount at a share given in percent (50 or 100).
rtl::Currency AtShare(rtl::Currency amount, int32_t share) { return (amount * share).Div(100); }

// The months a house's loans deduct: from the first repayment's month to the last deductible
// month of repayment (a loan's own validity where it has one, cut there); 0s when no loan says.
void LoanSpan(IUlv_ZXFJKC_ZFDKZCMXB& house, rtl::TDateTime& from, rtl::TDateTime& to) {
    from = to = 0;
    for (const auto& loan : {house.GetGJJDKItem(), house.GetSYDKItem()}) {
        if (!loan || loan->GetDKFS().empty()) continue;
        rtl::TDateTime first = loan->GetKCYXQQ(), last = loan->GetKCYXQZ();
        const rtl::TDateTime paid = loan->GetSCHKRQ();
        if (first <= 1 && paid > 1)
            first = rtl::EncodeDate(rtl::YearOf(paid), rtl::MonthOf(paid), 1);
        if (paid > 1 && loan->GetDKQX() > 0) {
            // No deduction after the last deductible month of repayment, also where a stored
            // validity runs on to the last repayment.
            const rtl::TDateTime paidMonth =
                rtl::EncodeDate(rtl::YearOf(paid), rtl::MonthOf(paid), 1);
            const rtl::TDateTime end =
                rtl::IncMonth(paidMonth, LoanDeductMonths(loan->GetDKQX()) - 1);
            const rtl::TDateTime cap = rtl::EncodeDate(
                rtl::YearOf(end), rtl::MonthOf(end),
                rtl::DaysInMonth(rtl::YearOf(end), rtl::MonthOf(end)));
            last = last <= 1 ? cap : std::min(last, cap);
        }
        if (first > 1) from = from > 1 ? std::min(from, first) : first;
        if (last > 1) to = std::max(to, last);
    }
}

}  // namespace

bool ValidityInYear(int32_t year, rtl::TDateTime from, rtl::TDateTime to, std::string& first,
                    std::string& last) {
    const rtl::TDateTime start = rtl::EncodeDate(year, 1, 1);
    const rtl::TDateTime end = rtl::EncodeDate(year, 12, 31);
    const rtl::TDateTime a = from > 1 ? std::max(from, start) : start;
    const rtl::TDateTime b = to > 1 ? std::min(to, end) : end;
    if (a > b) return false;
    first = Day(a);
    last = Day(b);
    return true;
}

std::vector<TAmountRow> AmountRows(TKind kind, IUlv_ZXFJKC_SBZB& record,
                                   const TRentOfCity& rentOf) {
    std::vector<TAmountRow> result;
    const int32_t year = rtl::StrToIntDef(record.GetND(), 0);
    if (year <= 0) return result;
    const TYearStandard& standard = StandardOf(year);
    auto rows = record.GetSBMXBs();
    const auto add = [&](rtl::TDateTime from, rtl::TDateTime to, rtl::Currency amount,
                         int32_t ydbz) {
        TAmountRow row;
        if (!ValidityInYear(year, from, to, row.KCYXQQ, row.KCYXQZ)) return;
        row.KCJE = amount;
        row.YDBZ = ydbz;
        result.push_back(row);
    };
    // The elderly support counts once per record over the span of its supported persons.
    std::string elderFirst, elderLast;
    for (int32_t i = 0; rows && i < rows->GetCount(); ++i) {
        auto row = rows->GetSBMXB(i);
        if (!row || row->GetBGLX() == BGLXDeleted) continue;
        const rtl::TDateTime from = row->GetKCYXQQ(), to = row->GetKCYXQZ();
        if (auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row)) {
            add(from, to, AtShare(standard.ChildMonthly, child->GetFPBL()), 1);
        } else if (rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row)) {
            add(from, to, standard.DegreeMonthly, 1);
        } else if (rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row)) {
            add(from, to, standard.QualificationOnce, 0);
        } else if (auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row)) {
            // Without a validity of its own the house counts while its loans are repaid.
            rtl::TDateTime loanFrom, loanTo;
            LoanSpan(*house, loanFrom, loanTo);
            add(from > 1 ? from : loanFrom, to > 1 ? to : loanTo,
                AtShare(standard.LoanMonthly, house->GetKCBL()), 1);
        } else if (auto lease = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(row)) {
            add(from, to, rentOf ? rentOf(lease->GetGZCS()) : rtl::Currency(), 1);
        } else if (rtl::Query<IUlv_ZXFJKC_SYLRMXB>(row)) {
            std::string first, last;
            if (!ValidityInYear(year, from, to, first, last)) continue;
            if (elderFirst.empty() || first < elderFirst) elderFirst = first;
            if (last > elderLast) elderLast = last;
        } else if (auto patient = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row)) {
            add(from, to, patient->GetGRFDJE(), 0);
        }
    }
    if (!elderFirst.empty() && kind == TKind::SYLR) {
        auto sylr = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&record);
        rtl::Currency amount = standard.ElderOnlyChild;
        if (sylr && sylr->GetDSZN() != "10")
            amount = std::min(sylr->GetBNDYKCJE(), standard.ElderShareMax);
        result.push_back({elderFirst, elderLast, amount, 1});
    }
    return result;
}

}  // namespace deductcore
