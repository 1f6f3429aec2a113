/*
 * Turns the tally of a run into its summary text and the workbook count into repair minutes and
 * progress bounds; each result depends on the arguments alone.
 */
#include "deductview/import/f_ZXFJKCImportSummary.h"

#include <algorithm>

#include "rtl/Format.h"

namespace deductview {

namespace {

constexpr const char* CRLF = "\r\n";
// The rule between the summary's parts.
std::string Line() { return std::string(51, '='); }

}  // namespace

std::string BuildImportSummary(const TZXFJKCImportTally& tally, std::string_view reason) {
    std::string summary = Line() + CRLF + rtl::Format("共读取[%d]个Excel文件", {tally.TotalCount});
    if (!reason.empty()) summary += CRLF + std::string(reason);
    bool written = false;
    // The first count above zero gets the full wording and later ones the short form, so the order
    // of the calls matters: no successes, 2 failed and 1 without data give
    // "，其中[2]个文件导入失败，[1]个文件无可导数据".
    auto count = [&](int value, const char* full, const char* shortForm) {
        if (value <= 0) return;
        summary += rtl::Format(written ? shortForm : full, {value});
        written = true;
    };
    count(tally.SuccessCount, "，其中[%d]个文件导入成功", "，其中[%d]个文件导入成功");
    count(tally.PartialCount, "，其中[%d]个文件部分导入成功", "，[%d]个文件部分导入成功");
    count(tally.FailedCount, "，其中[%d]个文件导入失败", "，[%d]个文件导入失败");
    count(tally.NoDataCount, "，其中[%d]个文件无可导数据", "，[%d]个文件无可导数据");
    summary += CRLF + Line() + CRLF;
    auto list = [&](const std::string& entries, const char* heading) {
        if (entries.empty()) return;
        summary += std::string(heading) + CRLF + entries + CRLF + Line() + CRLF;
    };
    list(tally.PartialList, "以下文件部分导入成功：");
    list(tally.FailedList, "以下文件导入失败：");
    list(tally.AnomalyList, "以下文件导入异常：");
    list(tally.NoDataList, "以下文件无可导数据：");
    return summary;
}

// Whole minutes, rounded down: 13 workbooks give 130 / 60 = 2, while 5 give 0 and are raised to 1.
int RepairMinutes(int count) { return std::max(1, count * 10 / 60); }

std::string RepairQuestion(int count) {
    return rtl::Format("您导入的文件存在部分读取失败的，程序将自动尝试修复，%s可能耗时%d分钟，是否继续？",
                       {CRLF, RepairMinutes(count)});
}

// For n = 120 the total is 120 + 3 + 2 = 125; Max gets 5% on top, 131, and Start is 1% of the
// total, 1.
TZXFJKCProgressBounds ImportProgressBounds(int n) {
    const int total = n + (n / 50 + 1) + 2 * (n / 500 + 1);
    return {total + static_cast<int>(total * 0.05), static_cast<int>(total * 0.01)};
}

}  // namespace deductview
