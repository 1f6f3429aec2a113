/*
 * Checks the exact text BuildImportSummary produces for an import tally, then the minute estimate,
 * the repair question and the progress bounds. The summary cases are rows of a table: each holds a
 * tally, a reason and the full expected string, and one loop compares them. The separator line and
 * line break are shared constants, so a row spells out only what differs.
 */
#include <gtest/gtest.h>

#include <string>

#include "deductview/import/f_ZXFJKCImportSummary.h"

using namespace deductview;

namespace {

// A std::string rather than a literal, so that the expected texts can be joined with +.
const std::string L(51, '=');
const std::string E = "\r\n";

struct TSummaryCase {
    const char* Name;
    // Filled by position: total, succeeded, partly succeeded, failed, nothing to import, then the
    // texts for partial, failed, abnormal and no-data files.
    TZXFJKCImportTally Tally;
    const char* Reason;
    std::string Expected;
};

}  // namespace

TEST(ImportSummary, CountsWithTheirShortFormsAndTheListsUnderTheirHeadings) {
    const TSummaryCase cases[] = {
        {"nothing counted", {3, 0, 0, 0, 0, {}, {}, {}, {}}, "",
         L + E + "共读取[3]个Excel文件" + E + L + E},
        {"only failures take the full form",
         {2, 0, 0, 2, 0, {}, "[/w/a.xls]文件导入失败:x\r\n[/w/b.xls]文件导入失败:y", {}, {}},
         "",
         L + E + "共读取[2]个Excel文件，其中[2]个文件导入失败" + E + L + E + "以下文件导入失败：" +
             E + "[/w/a.xls]文件导入失败:x\r\n[/w/b.xls]文件导入失败:y" + E + L + E},
        {"every count, every list, in their order",
         {10, 4, 3, 2, 1, "P", "F", "A", "N"},
         "",
         L + E + "共读取[10]个Excel文件，其中[4]个文件导入成功，[3]个文件部分导入成功，[2]个文件导入失败，[1]个文件无可导数据" +
             E + L + E + "以下文件部分导入成功：" + E + "P" + E + L + E + "以下文件导入失败：" + E +
             "F" + E + L + E + "以下文件导入异常：" + E + "A" + E + L + E + "以下文件无可导数据：" +
             E + "N" + E + L + E},
        {"the first count written takes the full form",
         {5, 0, 2, 0, 3, {}, {}, {}, {}},
         "",
         L + E + "共读取[5]个Excel文件，其中[2]个文件部分导入成功，[3]个文件无可导数据" + E + L + E},
        {"a reason follows the total on its own line",
         {4, 1, 0, 0, 0, {}, {}, "A", {}},
         "用户终止操作",
         L + E + "共读取[4]个Excel文件" + E + "用户终止操作，其中[1]个文件导入成功" + E + L + E +
             "以下文件导入异常：" + E + "A" + E + L + E},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(BuildImportSummary(c.Tally, c.Reason), c.Expected) << c.Name;
}

TEST(ImportSummary, RepairQuestionAndProgressBounds) {
    // The expected minutes agree with the argument divided by 6, cut down, and never below 1: 1
    // gives 1, 17 gives 2, 30 gives 5.
    EXPECT_EQ(RepairMinutes(1), 1);
    EXPECT_EQ(RepairMinutes(12), 2);
    EXPECT_EQ(RepairMinutes(17), 2);
    EXPECT_EQ(RepairQuestion(30),
              "您导入的文件存在部分读取失败的，程序将自动尝试修复，\r\n可能耗时5分钟，是否继续？");
    struct {
        int N, Max, Start;
    } const bounds[] = {{1, 4, 0}, {50, 56, 0}, {1000, 1078, 10}};
    for (const auto& b : bounds) {
        const auto got = ImportProgressBounds(b.N);
        EXPECT_EQ(got.Max, b.Max) << b.N;
        EXPECT_EQ(got.Start, b.Start) << b.N;
    }
}
