#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "framework/f_ColumnInfoIntf.h"
#include "rtl/Interface.h"

namespace viewlib {
class TVSTGridViewer;
class TVSTColumn;
}  // namespace viewlib

// The deduction plug-in's edge and the small pieces its views share: the kinds with their view
// codes and texts, the host's entry, the kind managers' accessors, the collection-source names,
// the grid column of a column definition and the workbooks of a folder.
namespace deductview {

// What the actions of a later release answer.
inline constexpr int32_t NotOfferedCode = 1000001;
inline constexpr const char* NotOfferedText = "该功能暂未提供。";

// One deduction kind as its list view shows it.
struct TZXFJKCKindInfo {
    TZXFJKCKind Kind;
    const char* ViewCode;
    const char* CreatorName;
    const char* ClassName;
    const char* Caption;
    const char* TemplateMessage;
    // The rent and elderly-support views keep the selected row across an edit.
    bool KeepsBookmark;
};

const std::array<TZXFJKCKindInfo, 6>& KindTable();
const TZXFJKCKindInfo& KindInfo(TZXFJKCKind kind);
// The kind of a view code, compared exactly; nullptr for any other text.
const TZXFJKCKindInfo* FindViewCode(std::string_view code);

// The host's entry: the window handle of the new list view of the code's kind, -1 (nothing
// created) for any other code. The host value and the parameter text are not read.
int32_t InternalViewCenter(int32_t hostValue, std::string_view viewCode, std::string_view params);

// The kind managers, one shared instance per kind; empty (logged with the kind's tag) when the
// service factory cannot give one.
rtl::Ref<deductcore::IUlv_ZXFJKC_JXJYManager> Ulv_ZXFJKC_JXJYManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYManager> Ulv_ZXFJKC_ZNJYManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_SYLRManager> Ulv_ZXFJKC_SYLRManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCManager> Ulv_ZXFJKC_ZFZJZCManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_ZFDKZCManager> Ulv_ZXFJKC_ZFDKZCManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_DBYLManager> Ulv_ZXFJKC_DBYLManager();
rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> KindManager(TZXFJKCKind kind);

// Appends the grid column of a column definition to the viewer's columns and returns it (the
// viewer owns it).
viewlib::TVSTColumn* AddColumnFromInfo(viewlib::TVSTGridViewer& viewer,
                                       framework::IColumnInfo& info);

// The workbooks directly in `folder` (regular files ending in ".xls" or ".xlsx" in any case,
// without the lock files of open workbooks), as folder + "/" + name, sorted by name; empty for a
// folder that does not exist.
std::vector<std::string> GetExcelFileList(const std::string& folder);

}  // namespace deductview
