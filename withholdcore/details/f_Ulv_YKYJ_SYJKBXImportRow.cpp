#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"

#include <string>

#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

namespace withholdcore::details {

namespace {

std::string Cleaned(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c != '\n') kept += c;
    return rtl::Trim(kept);
}

}  // namespace

bool IsDecimalText(std::string_view text) {
    for (char c : Cleaned(text))
        if ((c < '0' || c > '9') && c != '.') return false;
    return true;
}

TImportAmount ParseImportAmount(std::string_view text, rtl::Currency& amount) {
    amount = rtl::Currency();
    const std::string cleaned = Cleaned(text);
    if (cleaned.empty()) return TImportAmount::Ok;
    if (!IsDecimalText(cleaned)) return TImportAmount::NotNumber;
    const size_t dot = cleaned.find('.');
    if (dot != std::string::npos && cleaned.find('.', dot + 1) != std::string::npos)
        return TImportAmount::NotNumber;
    const std::string whole = cleaned.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : cleaned.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return TImportAmount::NotNumber;
    // Whole units beyond the ceiling's 13 digits are refused by the row check anyway.
    const size_t significant = whole.find_first_not_of('0');
    const size_t digits = significant == std::string::npos ? 0 : whole.size() - significant;
    if (digits > 13) {
        amount = rtl::Currency::FromRaw(MaxTaxAmount.Raw() + 1);
        return TImportAmount::Ok;
    }
    int64_t cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    const auto digitAt = [&](size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
    cents = cents * 100 + digitAt(0) * 10 + digitAt(1);
    if (digitAt(2) >= 5) ++cents;  // half away from zero, as the two-decimal rounding does
    amount = rtl::Currency::FromRaw(cents * 100);
    return TImportAmount::Ok;
}

void MergeImportedRow(IUlv_YKYJ_SYJKBXItems& rows, const rtl::Ref<IUlv_YKYJ_SYJKBXItem>& row) {
    if (!row) return;
    const std::string sysbm = row->GetSYSBM();
    if (sysbm.empty()) return;
    for (int32_t i = rows.GetCount() - 1; i >= 0; --i) {
        auto existing = rows.GetSYJKBXItem(i);
        const std::string code = existing ? existing->GetSYSBM() : std::string();
        if (code.empty()) {
            rows.Delete(i);
        } else if (code == sysbm) {
            existing->Assign(row.Get());
            return;
        }
    }
    rows.Add(rtl::Query<rtl::IInterface>(row));
}

}  // namespace withholdcore::details
