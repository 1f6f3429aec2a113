#include "withholdcore/details/f_YKYJDetailsCommon.h"

#include <algorithm>

#include "framework/f_DefaultProgressView.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore::details {

namespace {
constexpr const char* Rule = "===================================================";
}  // namespace

int32_t SummaryFillState(int32_t detailCount, bool totalEqual) {
    if (detailCount <= 0) return 1;
    return totalEqual ? 2 : 3;
}

int32_t ListFillState(const std::vector<int32_t>& states) {
    if (states.empty()) return 4;
    const auto all = [&](int32_t state) {
        return std::all_of(states.begin(), states.end(), [&](int32_t s) { return s == state; });
    };
    if (all(1)) return 1;
    if (all(2)) return 2;
    return 3;
}

rtl::Ref<payeecore::INsrItem> CompanyPerson(std::string_view nsrid) {
    auto all = TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems();
    if (!all) return {};
    const int32_t index = all->IndexOfNsrID(nsrid);
    return index < 0 ? rtl::Ref<payeecore::INsrItem>() : all->GetNsrItem(index);
}

rtl::Ref<svclib::IProgressView> ProgressOrDefault(svclib::IProgressView* progress) {
    if (progress) return rtl::Ref<svclib::IProgressView>(progress);
    return rtl::MakeRef<framework::TDefaultProgressView>();
}

bool HasHeadings(svclib::IExcelSheet& sheet, const std::vector<std::string_view>& headings) {
    for (size_t col = 0; col < headings.size(); ++col)
        if (sheet.GetCellText(static_cast<int32_t>(col), 0) != headings[col]) return false;
    return true;
}

void AppendReportLine(std::string& report, std::string_view label, std::string_view message) {
    report += "\r\n";
    report += label;
    report += message;
    report += "\r\n";
}

std::string ReportBanner(std::string_view title) {
    return std::string(Rule) + "\r\n" + std::string(title) + "\r\n" + Rule + "\r\n";
}

}  // namespace withholdcore::details
