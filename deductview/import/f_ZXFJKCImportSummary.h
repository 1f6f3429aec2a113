#pragma once

#include <string>
#include <string_view>

// The texts and numbers an import run shows: its summary, the repair question and the bounds of
// its progress view.
namespace deductview {

struct TZXFJKCImportTally {
    int TotalCount = 0;
    int SuccessCount = 0;
    int PartialCount = 0;
    int FailedCount = 0;
    int NoDataCount = 0;
    std::string PartialList;
    std::string FailedList;
    std::string AnomalyList;
    std::string NoDataList;
};

// The summary shown at the end of a run; a non-empty `reason` says why the run ended early.
std::string BuildImportSummary(const TZXFJKCImportTally& tally, std::string_view reason);

// Minutes a repair run of `count` workbooks is said to take: ten seconds each, at least one.
int RepairMinutes(int count);
// The question that offers a repair run over `count` failed workbooks.
std::string RepairQuestion(int count);

struct TZXFJKCProgressBounds {
    int Max = 0;
    int Start = 0;
};
// A run over `n` workbooks moves once per workbook, per batch and per reader signal.
TZXFJKCProgressBounds ImportProgressBounds(int n);

}  // namespace deductview
