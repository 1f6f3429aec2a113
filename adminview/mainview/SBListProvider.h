#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/PropValue.h"

namespace zedur {
struct ISBInfo;
struct IDeclareFeedback;
}  // namespace zedur

// Small helpers of the earlier layout's views over its period information.
namespace adminview {

// Which months already hold a declaration of a report kind.
class TSBListProvider {
public:
    explicit TSBListProvider(zedur::ISBInfo& info) : FInfo(info) {}

    // The income months ("YYYYMM") of the kind's records, sorted.
    void GetSBPeriods(std::vector<std::string>& list, std::string_view kind);
    bool HasSBRecord(std::string_view month, std::string_view kind);

private:
    zedur::ISBInfo& FInfo;
};

// The grid values of the tax-office information items: each column's text as the item gives
// it by name, except that an update time ("GXSJ", "NEWGXSJ") never set (the zero date or the
// minimum date) shows empty. The grid only reads the items.
class TRevenueValueObject : public viewlib::IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* item, std::string_view column) override;
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
};

// The last feedback or verification result: a result file in the result window (then deleted),
// else its text in a message box; nothing when it has neither.
void ShowFeedbackResult(const QString& title, zedur::IDeclareFeedback& result,
                        const QString& buttons);
// The same through the given message box and result view.
void ShowFeedbackResult(const QString& title, zedur::IDeclareFeedback& result,
                        const QString& buttons, const viewlib::TResultInfoUi& ui);

}  // namespace adminview
