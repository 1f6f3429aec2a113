#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewlib/settings/SettingsEnv.h"

// The rules of the tax-office information page: refreshing what the tax office assessed for the
// agent, by download or from a medium file, and the nine rows of update times it shows.
namespace shellview::settings {

inline constexpr const char* NoImportFileText = "您没有选择导入文件！";
inline constexpr const char* ImportFileMissingText = "您输入的文件名称不存在或者文件类型不匹配！";
inline constexpr const char* ZipMissingText = "选定文件【%s】不存在。";
inline constexpr const char* TaxInfoProgressText = "正在处理，请稍候....";
inline constexpr const char* TaxInfoDownloadedText = "办税信息下载成功！";
inline constexpr const char* TaxInfoUpdatedText = "办税信息更新成功！";
inline constexpr const char* TaxInfoDownloadLog = "通过网络下载更新办税信息。";
inline constexpr const char* TaxInfoImportLog = "通过介质导入更新办税信息。";
inline constexpr const char* ReductionScheduleGroups = "101-02-01-15-00";
inline constexpr const char* AutoCalcMenuGroups = "112-01-01-00-00";
inline constexpr const char* AutoCalcFunctionGroups = "112-01-01-03-00";

// The assessed items, in the order of the rows.
inline constexpr const char* TaxInfoItems[] = {"所得信息", "税收协定", "国籍地区",
                                               "平均工资", "减除费用", "商业健康保险",
                                               "公积金上限", "证照类型", "减免事项"};

// One row: the item and its update times before and after the last refresh.
struct TFakeRevenueItem {
    std::string NAME;
    std::string GXSJ;
    std::string NewGXSJ;
};

// "yyyy-MM-dd hh:nn:ss"; empty for a zero or minimum date-time.
std::string TaxInfoTimeText(rtl::TDateTime value);
// "申报设置" in regions beginning with "31", else "设置中心".
std::string TaxInfoCaption(const std::string& region);

// What one plug-in's page does its own way; the defaults are the current layout's.
struct TTaxInfoBuild {
    const char* DownloadCaption = "下载";
    const char* DownloadedText = TaxInfoDownloadedText;
    // Runs after a refresh, before the menus are set.
    std::function<void()> BeforeMenus;
    // Whether the reduction schedule may be offered at all (beside the agent's reduction items).
    std::function<bool()> ScheduleAllowed;
};

class TTaxInfo {
public:
    explicit TTaxInfo(const TSettingsEnv& env, TTaxInfoBuild build = {})
        : FEnv(env), FBuild(std::move(build)) {}

    // The file an import reads: the kept path as it is when it ends in ".zip" (any case), else
    // with ".zip" appended. False (the reason shown) when there is none to read.
    bool CheckImportFile(const std::string& kept, std::string& used);
    // Refreshes the agent by download, or by import of the kept file; true when it was
    // refreshed. A refusal restores the agent as it was.
    bool DoSave(bool import, const std::string& kept);
    const std::vector<TFakeRevenueItem>& Rows() const { return FRows; }
    const TTaxInfoBuild& Build() const { return FBuild; }

private:
    void FillItemRows(const std::string& previous, const std::string& latest);
    void RefreshMenus(framework::IKjywrInfo& agent);

    const TSettingsEnv& FEnv;
    TTaxInfoBuild FBuild;
    std::vector<TFakeRevenueItem> FRows;
};

}  // namespace shellview::settings
