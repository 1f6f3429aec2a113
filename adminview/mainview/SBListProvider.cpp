#include "adminview/mainview/SBListProvider.h"

#include <algorithm>

#include "framework/f_CommonImpl.h"
#include "outside/zedur/IDeclareInfo.h"
#include "viewlib/controls/ViewHelpers.h"

namespace adminview {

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
    return std::binary_search(periods.begin(), periods.end(), std::string(month));
}

void ShowFeedbackResult(const QString& title, zedur::IDeclareFeedback& result,
                        const QString& buttons) {
    // The result window's own rule: code 2 names a file to show and delete.
    auto info = rtl::MakeRef<framework::TErrorInfo>();
    info->SetError(result.LastResultIsFile() ? 2 : 1, result.LastResult());
    viewlib::ShowResultInfo(title, info.Get(), buttons);
}

}  // namespace adminview
