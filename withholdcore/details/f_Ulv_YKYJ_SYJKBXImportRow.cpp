/*
 * Turns the cell texts of one import sheet row into a checked record and merges an accepted row
 * into a person's list. The row check stops at the first failure and hands back the partly filled
 * row with the refusal text, so what was found up to then is not lost. Amounts are computed in
 * whole cents, never in floating point, so no rounding error can enter. The set of rejected
 * persons is only read here; the RejectsPerson flag marks the refusals that concern it.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"

#include <string>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

namespace withholdcore::details {

namespace {

// Line feeds go from anywhere in the text, blanks only from its ends: "12\n3" reads as "123",
// while "12 3" keeps its blank and is later no number.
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
    // Any number of dots passes this test, so "1.2.3" is caught only by the search for a second
    // dot below. A minus sign fails here.
    if (!IsDecimalText(cleaned)) return TImportAmount::NotNumber;
    const size_t dot = cleaned.find('.');
    if (dot != std::string::npos && cleaned.find('.', dot + 1) != std::string::npos)
        return TImportAmount::NotNumber;
    const std::string whole = cleaned.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : cleaned.substr(dot + 1);
    // A lone "." leaves both parts empty and is refused; ".5" and "5." are accepted.
    if (whole.empty() && fraction.empty()) return TImportAmount::NotNumber;
    // Whole units beyond the ceiling's 13 digits are refused by the row check anyway.
    const size_t significant = whole.find_first_not_of('0');
    // Leading zeros do not count, so "0012" has 2 digits. With at most 13 digits the cents stay
    // below 10^15 and the raw value below 10^17, which fits in 64 bits.
    const size_t digits = significant == std::string::npos ? 0 : whole.size() - significant;
    if (digits > 13) {
        amount = rtl::Currency::FromRaw(MaxTaxAmount.Raw() + 1);
        return TImportAmount::Ok;
    }
    int64_t cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    // Missing decimals read as 0. "12.5" gives 1250 cents; "12.345" gives 1234, which the third
    // decimal raises to 1235, so the raw value is 123500.
    const auto digitAt = [&](size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
    cents = cents * 100 + digitAt(0) * 10 + digitAt(1);
    if (digitAt(2) >= 5) ++cents;  // half away from zero, as the two-decimal rounding does
    amount = rtl::Currency::FromRaw(cents * 100);
    return TImportAmount::Ok;
}

framework::TParsed<TSYJKBXImportRow> ParseSYJKBXImportRow(
    std::span<const std::string, SYJKBXImportHeadings.size()> cells, IImportPersonLookup& lookup,
    const std::set<std::string>& rejected) {
    using TParsed = framework::TParsed<TSYJKBXImportRow>;
    TSYJKBXImportRow row;
    row.ZZLXName = rtl::Trim(cells[2]);
    const std::string zzhm = rtl::Trim(cells[3]);
    if (row.ZZLXName.empty() || zzhm.empty())
        return TParsed::Refuse("证照类型[或证照号码]为空，请检查。", std::move(row));
    const std::string zzlx = lookup.ZZLXCodeByName(row.ZZLXName);
    if (zzlx.empty()) return TParsed::Refuse("证照类型不符合校验规则，请检查。", std::move(row));
    row.Person = lookup.PersonByDocument(zzlx, zzhm);
    if (!row.Person.Found)
        return TParsed::Refuse(rtl::Format("不存在当前纳税人[%s]，请检查。", {zzhm}),
                               std::move(row));
    // The set holds person ids, so this test has to wait for the lookup above.
    if (rejected.count(row.Person.NSRID))
        return TParsed::Refuse("该纳税人已有明细未能导入，本行未导入，请检查。", std::move(row));
    row.SYSBM = rtl::Trim(cells[4]);
    if (row.SYSBM.empty()) return TParsed::Refuse("税优识别码为空，请检查。", std::move(row));
    row.BDSXRQ = rtl::TryParseTolerantDateTime(cells[5]).value_or(0.0);
    // The amounts in the order they are read, with their labels.
    const struct {
        size_t Col;
        rtl::Currency TSYJKBXImportRow::*Field;
        const char* Label;
    } amounts[] = {
        {8, &TSYJKBXImportRow::BQKCJE, "本期扣除金额"},
        {6, &TSYJKBXImportRow::NDBF, "年度保费"},
        {7, &TSYJKBXImportRow::YDBF, "月度保费"},
    };
    for (const auto& amount : amounts) {
        const TImportAmount parsed = ParseImportAmount(cells[amount.Col], row.*amount.Field);
        if (parsed == TImportAmount::Ok) continue;
        // Set before the row is moved into the refusal, so that the flag travels with it. The
        // earlier refusals leave it false.
        row.RejectsPerson = true;
        return TParsed::Refuse(
            std::string(amount.Label) +
                (parsed == TImportAmount::NotNumber ? "必须是数字。" : "不能小于零。"),
            std::move(row));
    }
    return TParsed::Accept(std::move(row));
}

void MergeImportedRow(IUlv_YKYJ_SYJKBXItems& rows, const rtl::Ref<IUlv_YKYJ_SYJKBXItem>& row) {
    if (!row) return;
    const std::string sysbm = row->GetSYSBM();
    if (sysbm.empty()) return;
    // Runs from the end, so that deleting a row does not shift those still to be visited.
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
