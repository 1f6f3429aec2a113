/*
 * Spreads one person's cumulative tax figures over the rows of the person's wage income items.
 * MinSplitSDXM finds the code whose row carries the basic and quick deduction, which
 * ApportionSplit takes as `minSDXM`. ApportionSplit sums the SRE of the rows before it writes to
 * them, so the incomes must be set on the rows beforehand.
 */
#include "withholdcore/calc/f_YKYJTaxCalcSplit.h"

#include "framework/f_Accessors.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace withholdcore {

rtl::Ref<IYKYJSplitItem> TYKYJSplitItems::GetSplitItem(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

rtl::Ref<IYKYJSplitItem> TYKYJSplitItems::GetItemBySDXM(std::string_view sdxm) {
    for (int32_t i = 0; i < Count(); ++i) {
        const auto& item = At(i);
        if (item && rtl::SameText(item->GetSDXM(), sdxm)) return item;
    }
    return {};
}

std::string MinSplitSDXM(IYKYJSplitItems& rows) {
    std::string result;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        auto row = rows.GetSplitItem(i);
        if (!row) continue;
        const std::string code = row->GetSDXM();
        if (i == 0 || code < result) result = code;
    }
    return result;
}

namespace {
// A raw Currency counts ten-thousandths, hence the factor 10000 behind the 10^11.
constexpr rtl::Currency WholeShareLimit = rtl::Currency::FromRaw(100000000000LL * 10000);
}  // namespace

void ApportionSplit(IYKYJCalcItem& total, IYKYJSplitItems& rows, std::string_view minSDXM) {
    auto funcs = framework::GetBaseFuncs();
    rtl::Currency sum;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        if (auto row = rows.GetSplitItem(i)) sum += row->GetSRE();
    }
    // What the rows before the last have received.
    rtl::Currency ynssde, ynse, yingkjse, ybtse;
    const auto share = [&](rtl::Currency value, double ratio) {
        // A whole share is the amount itself: below 10^11 its 15 significant digits are exact,
        // so the rounding of the text is the amount's own, without the text. One wage row per
        // person makes this the run's common case.
        if (ratio == 1.0 && value < WholeShareLimit && -value < WholeShareLimit) {
            return value.Round(2);
        }
        return rtl::Currency::FromDouble(funcs->RoundFloat(2, value.ToDouble() * ratio));
    };
    const int32_t n = rows.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        auto row = rows.GetSplitItem(i);
        if (!row) continue;
        // A zero sum must not become a divisor: the ratio is then 0, the earlier rows get nothing
        // and the last of several takes the entire total.
        const double ratio = sum.IsZero() ? 0.0 : row->GetSRE().ToDouble() / sum.ToDouble();
        if (rtl::SameText(row->GetSDXM(), minSDXM)) {
            row->SetJCFY(total.GetJCFY());
            row->SetSL(total.GetSL());
            row->SetSSKCS(total.GetSSKCS());
        }
        row->SetSL(total.GetSL());
        // The last row takes what rounding left over: a YNSE of 100.00 over three equal incomes
        // gives 33.33, 33.33 and 100.00 - 66.66 = 33.34. The test for i > 0 sends a single row
        // through `share` instead.
        if (i > 0 && i == n - 1) {
            row->SetYNSSDE(total.GetYNSSDE() - ynssde);
            row->SetYNSE(total.GetYNSE() - ynse);
            row->SetYINGKJSE(total.GetYINGKJSE() - yingkjse);
            row->SetYBTSE(total.GetYBTSE() - ybtse);
            continue;
        }
        row->SetYNSSDE(share(total.GetYNSSDE(), ratio));
        ynssde += row->GetYNSSDE();
        row->SetYNSE(share(total.GetYNSE(), ratio));
        ynse += row->GetYNSE();
        row->SetYINGKJSE(share(total.GetYINGKJSE(), ratio));
        yingkjse += row->GetYINGKJSE();
        row->SetYBTSE(share(total.GetYBTSE(), ratio));
        ybtse += row->GetYBTSE();
    }
}

}  // namespace withholdcore
