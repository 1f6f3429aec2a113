#include "deductcore/core/f_ZXFJKCStandards.h"

#include <algorithm>
#include <ostream>
#include <utility>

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

rtl::TDateTime MonthStart(rtl::TDateTime date) {
    return rtl::EncodeDate(rtl::YearOf(date), rtl::MonthOf(date), 1);
}
rtl::TDateTime MonthEnd(rtl::TDateTime date) {
    const int y = rtl::YearOf(date), m = rtl::MonthOf(date);
    return rtl::EncodeDate(y, m, rtl::DaysInMonth(y, m));
}

// A degree row's deductible span: its validity within the course, at most the course's first
// DegreeMonthsMax months where its start is known.
std::pair<rtl::TDateTime, rtl::TDateTime> DegreeSpan(IUlv_ZXFJKC_XLJYMXB& degree) {
    rtl::TDateTime from = degree.GetKCYXQQ(), to = degree.GetKCYXQZ();
    if (degree.GetRXSJ() > 1) {
        const rtl::TDateTime start = MonthStart(degree.GetRXSJ());
        const rtl::TDateTime last = MonthEnd(rtl::IncMonth(start, DegreeMonthsMax - 1));
        from = std::max(from, start);
        to = to > 1 ? std::min(to, last) : last;
    }
    if (degree.GetBYSJ() > 1) {
        const rtl::TDateTime graduated = MonthEnd(degree.GetBYSJ());
        to = to > 1 ? std::min(to, graduated) : graduated;
    }
    return {from, to};
}

// The months of the spans once each: spans touching a common month join.
std::vector<std::pair<std::string, std::string>> JoinedByMonth(
    std::vector<std::pair<std::string, std::string>> spans) {
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::string, std::string>> joined;
    for (auto& span : spans) {
        // "yyyy-mm" of the days compare as months.
        if (!joined.empty() && span.first.substr(0, 7) <= joined.back().second.substr(0, 7))
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(std::move(span));
    }
    return joined;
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
    // Degree education counts each month once per person, a qualification once in the year.
    std::vector<std::pair<std::string, std::string>> degreeSpans;
    bool qualified = false;
    // Serious illness per patient: the burden of the year summed, then its deductible part.
    std::vector<std::pair<std::string, rtl::Currency>> burdens;
    std::vector<std::pair<std::string, std::string>> burdenSpans;
    for (int32_t i = 0; rows && i < rows->GetCount(); ++i) {
        auto row = rows->GetSBMXB(i);
        if (!row || row->GetBGLX() == BGLXDeleted) continue;
        const rtl::TDateTime from = row->GetKCYXQQ(), to = row->GetKCYXQZ();
        if (auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row)) {
            add(from, to, AtShare(standard.ChildMonthly, child->GetFPBL()), 1);
        } else if (auto degree = rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row)) {
            const auto [first, last] = DegreeSpan(*degree);
            std::string a, b;
            if (ValidityInYear(year, first, last, a, b)) degreeSpans.emplace_back(a, b);
        } else if (rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row)) {
            if (!qualified) {
                const size_t before = result.size();
                add(from, to, standard.QualificationOnce, 0);
                qualified = result.size() > before;
            }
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
            std::string first, last;
            if (!ValidityInYear(year, from, to, first, last)) continue;
            const std::string who = patient->GetZZLX() + " " + patient->GetZZHM();
            size_t at = 0;
            while (at < burdens.size() && burdens[at].first != who) ++at;
            if (at == burdens.size()) {
                burdens.emplace_back(who, rtl::Currency());
                burdenSpans.emplace_back(first, last);
            }
            burdens[at].second += patient->GetGRFDJE();
        }
    }
    for (const auto& [first, last] : JoinedByMonth(std::move(degreeSpans)))
        result.push_back({first, last, standard.DegreeMonthly, 1});
    // What a patient bore beyond the own part, up to the limit.
    for (size_t i = 0; i < burdens.size(); ++i) {
        const rtl::Currency above = burdens[i].second - standard.IllnessOwnPart;
        if (above > rtl::Currency())
            result.push_back({burdenSpans[i].first, burdenSpans[i].second,
                              std::min(above, standard.IllnessMax), 0});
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

std::ostream& operator<<(std::ostream& out, const TAmountRow& row) {
    return out << '{' << row.KCYXQQ << ".." << row.KCYXQZ << ' ' << row.KCJE.ToString() << ' '
               << (row.YDBZ == 1 ? "monthly" : row.YDBZ == 0 ? "once" : std::to_string(row.YDBZ))
               << '}';
}

}  // namespace deductcore
