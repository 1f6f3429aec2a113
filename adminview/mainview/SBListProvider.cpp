/*
 * Finds the months in which a report kind has declaration records, turns item properties into grid
 * texts and passes a feedback result to the result window. The month lookup walks the declarations
 * anew on every call and caches nothing. The grid values and the feedback display work
 * independently of it.
 */
#include "adminview/mainview/SBListProvider.h"

#include <algorithm>
#include <cstdlib>

#include "framework/BusinessObject.h"
#include "framework/f_CommonImpl.h"
#include "outside/zedur/IDeclareInfo.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "viewlib/controls/ViewHelpers.h"

namespace adminview {

// Appends to `list` without clearing it and then sorts the whole, so entries the caller left in it
// are mixed in. Several records of one month stay as duplicates, and a null declaration list adds
// nothing.
void TSBListProvider::GetSBPeriods(std::vector<std::string>& list, std::string_view kind) {
    auto all = FInfo.AllDeclares();
    const int32_t count = all ? all->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto info = all->Item(i);
        if (info && info->Kind() == kind) list.push_back(info->SDYF());
    }
    std::sort(list.begin(), list.end());
}

bool TSBListProvider::HasSBRecord(std::string_view month, std::string_view kind) {
    std::vector<std::string> periods;
    GetSBPeriods(periods, kind);
    // Relies on the ascending order GetSBPeriods leaves behind.
    return std::binary_search(periods.begin(), periods.end(), std::string(month));
}

namespace {

// An update time an item holds before it was ever set: the zero date or the minimum date, as a
// date text or as a number.
bool IsUnsetTime(const std::string& text) {
    const rtl::TDateTime minimum = rtl::DateOf(rtl::MinDateTime);
    if (auto value = rtl::TryParseDateTime(text)) {
        const rtl::TDateTime date = rtl::DateOf(*value);
        return date == 0 || date == minimum;
    }
    const std::string trimmed = rtl::Trim(text);
    // Without this check strtod would read empty text as 0 with `end` on the terminator, and it
    // would count as an unset time.
    if (trimmed.empty()) return false;
    char* end = nullptr;
    const double number = std::strtod(trimmed.c_str(), &end);
    // The whole text must be a number: "0" or "0.0" counts as unset, "0 x" does not.
    return end && *end == '\0' && (number == 0 || number == rtl::MinDateTime);
}

}  // namespace

QVariant TRevenueValueObject::GetValue(framework::IBusinessObject* item, std::string_view column) {
    if (!item) return {};
    try {
        const std::string text = item->GetPropTextByName(column);
        const std::string name = rtl::UpperCase(column);
        if ((name == "GXSJ" || name == "NEWGXSJ") && IsUnsetTime(text)) return QString();
        return QString::fromStdString(text);
    } catch (...) {
        // A property that throws leaves its cell empty instead of breaking the grid.
        return {};
    }
}

void ShowFeedbackResult(const QString& title, zedur::IDeclareFeedback& result,
                        const QString& buttons) {
    ShowFeedbackResult(title, result, buttons, viewlib::ResultInfoUi());
}

void ShowFeedbackResult(const QString& title, zedur::IDeclareFeedback& result,
                        const QString& buttons, const viewlib::TResultInfoUi& ui) {
    // The result window's own rule: code 2 names a file to show and delete.
    auto info = rtl::MakeRef<framework::TErrorInfo>();
    info->SetError(result.LastResultIsFile() ? 2 : 1, result.LastResult());
    viewlib::ShowResultInfo(title, info.Get(), buttons, ui);
}

}  // namespace adminview
