/*
 * Answers the host's request for a list view and supplies what the six views share. A view code
 * from the host is looked up in one constant table; the kind found goes to ShowFillReport, whose
 * result goes back as the handle. KindManager turns a kind into its manager by picking one of six
 * typed accessors and handing the result on as the common interface. The grid and folder helpers
 * keep no state of their own, so the table is the one piece of data shared here, and it is
 * constant once built.
 */
#include "deductview/listviews/f_ZXFJKCViewManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "deductview/listviews/f_FrmZXFJKCList.h"
#include "framework/f_Accessors.h"
#include "rtl/Text.h"
#include "viewlib/grid/Columns.h"
#include "viewlib/grid/GridViewer.h"

namespace deductview {

using namespace deductcore;
using framework::AccessService;
using framework::TAccessorKind;

// KindInfo uses the kind's numeric value as the row index, so the rows must stand in the order of
// the enum. The table is a function-local static, built on the first call, so references and
// pointers into it stay valid after the caller returns.
const std::array<TZXFJKCKindInfo, 6>& KindTable() {
    using K = TZXFJKCKind;
    static const std::array<TZXFJKCKindInfo, 6> table{{
        {K::JXJY, "08-01-00-00", "ShowFillJXJYReport", "TFrm_ZXFJKCJXJY",
         "专项附加扣除_继续教育支出管理", "专项附加扣除信息导入模板下载成功！", false},
        {K::ZFZJ, "08-02-00-00", "ShowFillZFZJReport", "TFrm_ZXFJKCZFZJ",
         "专项附加扣除_住房租金支出管理", "专项附加扣除信息导入模版下载成功！", true},
        {K::ZNJY, "08-03-00-00", "ShowFillZNJYReport", "TFrm_ZXFJKCZNJY",
         "专项附加扣除_子女教育支出管理", "专项附加扣除信息导入模版下载成功！", false},
        {K::DBYL, "08-04-00-00", "ShowFillDBYLReport", "Tfrm_ZXFJKCDBYL",
         "专项附加扣除_大病医疗支出管理", "专项附加扣除信息导入模板下载成功！", false},
        {K::ZFDK, "08-05-00-00", "ShowFillZFDKReport", "TFrm_ZXFJKCZFDK",
         "专项附加扣除_住房贷款支出管理", "专项附加扣除信息导入模版下载成功！", false},
        {K::SYLR, "08-06-00-00", "ShowFillSYLRReport", "Tfrm_ZXFJKCSYLR",
         "专项附加扣除_赡养老人支出管理", "专项附加扣除信息导入模版下载成功！", true},
    }};
    return table;
}

const TZXFJKCKindInfo& KindInfo(TZXFJKCKind kind) {
    // at() throws std::out_of_range for a value beyond the six rows instead of reading past the
    // array.
    return KindTable().at(static_cast<size_t>(kind));
}

const TZXFJKCKindInfo* FindViewCode(std::string_view code) {
    // The whole text has to match: "08-02-00-00" finds the ZFZJ row, while "08-02" finds nothing.
    for (const TZXFJKCKindInfo& info : KindTable())
        if (code == info.ViewCode) return &info;
    return nullptr;
}

int32_t InternalViewCenter(int32_t hostValue, std::string_view viewCode, std::string_view) {
    const TZXFJKCKindInfo* info = FindViewCode(viewCode);
    return info ? ShowFillReport(info->Kind, hostValue) : -1;
}

rtl::Ref<IUlv_ZXFJKC_JXJYManager> Ulv_ZXFJKC_JXJYManager() {
    return AccessService<IUlv_ZXFJKC_JXJYManager, TAccessorKind::Guarded>(
        "创建继续教育信息管理接口失败！", "[Ulv_ZXFJKC_JXJYManager]");
}

rtl::Ref<IUlv_ZXFJKC_ZNJYManager> Ulv_ZXFJKC_ZNJYManager() {
    return AccessService<IUlv_ZXFJKC_ZNJYManager, TAccessorKind::Guarded>(
        "创建子女教育支出管理接口失败！", "[IUlv_ZXFJKC_ZNJYManager]");
}

rtl::Ref<IUlv_ZXFJKC_SYLRManager> Ulv_ZXFJKC_SYLRManager() {
    return AccessService<IUlv_ZXFJKC_SYLRManager, TAccessorKind::Guarded>(
        "创建赡养老人信息管理接口失败！", "[Ulv_ZXFJKC_SYLRManager]");
}

rtl::Ref<IUlv_ZXFJKC_ZFZJZCManager> Ulv_ZXFJKC_ZFZJZCManager() {
    return AccessService<IUlv_ZXFJKC_ZFZJZCManager, TAccessorKind::Guarded>(
        "创建住房租金支出信息管理接口失败！", "[Ulv_ZXFJKC_ZFZJZCManager]");
}

rtl::Ref<IUlv_ZXFJKC_ZFDKZCManager> Ulv_ZXFJKC_ZFDKZCManager() {
    return AccessService<IUlv_ZXFJKC_ZFDKZCManager, TAccessorKind::Guarded>(
        "创建住房贷款利息支出信息管理接口失败！", "[Ulv_ZXFJKC_ZFDKZCManager]");
}

rtl::Ref<IUlv_ZXFJKC_DBYLManager> Ulv_ZXFJKC_DBYLManager() {
    return AccessService<IUlv_ZXFJKC_DBYLManager, TAccessorKind::Guarded>(
        "创建大病医疗信息管理接口失败！", "[IUlv_ZXFJKC_DBYLManager]");
}

rtl::Ref<IUlv_ZXFJKC_Manager> KindManager(TZXFJKCKind kind) {
    switch (kind) {
        case TZXFJKCKind::JXJY:
            return Ulv_ZXFJKC_JXJYManager();
        case TZXFJKCKind::ZFZJ:
            return Ulv_ZXFJKC_ZFZJZCManager();
        case TZXFJKCKind::ZNJY:
            return Ulv_ZXFJKC_ZNJYManager();
        case TZXFJKCKind::DBYL:
            return Ulv_ZXFJKC_DBYLManager();
        case TZXFJKCKind::ZFDK:
            return Ulv_ZXFJKC_ZFDKZCManager();
        case TZXFJKCKind::SYLR:
            return Ulv_ZXFJKC_SYLRManager();
    }
    // Reached only with a value that none of the six labels covers; the caller then gets an empty
    // reference.
    return {};
}

viewlib::TVSTColumn* AddColumnFromInfo(viewlib::TVSTGridViewer& viewer,
                                       framework::IColumnInfo& info) {
    viewlib::TVSTColumn* column = viewer.Columns.Add();
    const QString prop = QString::fromStdString(info.GetPropName());
    column->SetTag(QString::fromStdString(info.GetTag()));
    column->SetVisible(info.GetVisible());
    column->SetCaption(QString::fromStdString(info.GetCaption()));
    column->SetPropName(prop);
    column->SetFixed(info.GetFix());
    column->SetWidth(info.GetWidth());
    column->SetReadOnly(true);
    struct TLook {
        int Alignment;
        uint8_t Compare;
        uint8_t Data;
    };
    // Starts from the column's own settings, so a column type without a case below writes back
    // what the column already had.
    TLook look{column->Alignment, column->CompareType, column->DataType};
    switch (info.GetColumnType()) {
        case 0:
        case 12:
            // Among the plain columns only GH gets compare type 2, the same one as column type 10;
            // the others get 1.
            look = {0, uint8_t(prop == QStringLiteral("GH") ? 2 : 1), 0};
            break;
        case 10:
            look = {1, 2, 1};
            break;
        case 1:
        case 2:
        case 3:
            look = {1, 0, 1};
            break;
        case 6:
        case 7:
        case 8:
            look = {1, 0, 2};
            break;
        case 11:
            look = {0, 1, 3};
            break;
        default:
            break;
    }
    column->SetAlignment(look.Alignment);
    column->SetCompareType(look.Compare);
    column->SetDataType(look.Data);
    return column;
}

std::vector<std::string> GetExcelFileList(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    // With an error code the iterator does not throw: a folder that cannot be opened gives the end
    // iterator, and the result is empty.
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec), end;
    // A failed step also ends the loop, and the names found up to then are still returned.
    for (; !ec && it != end; it.increment(ec)) {
        // Regular files only: a folder, a pipe or a device named like a workbook is no workbook.
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        const std::string name = it->path().filename().string();
        // "~$" is looked for anywhere in the name, ".~lock." only at its start.
        if (name.find("~$") != std::string::npos || name.rfind(".~lock.", 0) == 0) continue;
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        // The extension runs from the last dot and is lowered first, so "a.b.XLSX" is taken as
        // ".xlsx".
        const std::string ext = rtl::LowerCase(name.substr(dot));
        if (ext != ".xls" && ext != ".xlsx") continue;
        files.push_back((fs::path(folder) / name).string());
    }
    // A directory is listed in no defined order; sorting gives the callers the same order each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace deductview
