/*
 * Maps a view code to the action that opens it, through one constant table that FindViewCode
 * searches from top to bottom. The same code can stand under both entries with different actions:
 * "06-02-01-00" fills in the report for Center, but for Router it is handed to the host.
 */
#include "withholdview/f_YKYJViewCodes.h"

#include <algorithm>
#include <cctype>

namespace withholdview {

std::span<const TViewCodeRow> ViewCodeTable() {
    using E = TViewEntry;
    using A = TViewAction;
    static constexpr TViewCodeRow table[]{
        {"06-01-00-00", E::Center, A::MainView},
        {"06-02-01-00", E::Center, A::ReportFill},
        {"06-02-01-01", E::Center, A::ReportFill},
        {"06-02-01-02", E::Center, A::ReportFill, true},
        {"06-02-02-00", E::Center, A::ReportFill},
        {"06-02-03-00", E::Center, A::ReportFill},
        {"06-02-04-00", E::Center, A::ReportFill},
        {"06-03-01-00", E::Center, A::ScheduleJMSE},
        {"06-03-02-00", E::Center, A::ScheduleSYJKBX},
        {"06-03-03-00", E::Center, A::ScheduleSYYLBX},
        {"06-02-00-00", E::Router, A::ChooserSDXM},
        {"06-03-00-00", E::Router, A::ChooserFuB},
        {"06-04-00-00", E::Router, A::CalcTax},
        {"06-05-00-00", E::Router, A::ReportDeclare},
        {"06-02-01-00", E::Router, A::HostByNbFuncCode},
        {"06-03-01-00", E::Router, A::HostByCode},
        {"06-03-02-00", E::Router, A::HostByCode},
        {"06-03-03-00", E::Router, A::HostByCode},
    };
    return table;
}

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values, which
               // bytes above 127 can give.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// The entry is compared before the code, since four codes occur under both entries and a search by
// code alone would stop at the Center row. The result points into the static table, so it stays
// valid and must not be freed.
const TViewCodeRow* FindViewCode(TViewEntry entry, std::string_view code) {
    for (const TViewCodeRow& row : ViewCodeTable()) {
        if (row.Entry != entry) continue;
        if (row.IgnoreCase ? SameIgnoringCase(row.Code, code) : code == row.Code) return &row;
    }
    return nullptr;
}

}  // namespace withholdview
