#pragma once

#include <functional>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "svclib/IProgressView.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"

// What the calculation service makes of its stored results: the month's totals in the
// declaration record and the declaration summaries, and the export of every result row.
// Each operation answers false with the reason in `error` (code 1 and a text for the user);
// exceptions reach the caller, whose guard logs and stores them.
namespace withholdcore {

// The workbook the export fills, in the client's templates folder.
inline constexpr const char* CalcExportTemplate = "综合所得预扣预缴.xls";

// In one transaction of the main connection: `init` (the clean-up of results whose persons are
// no longer among the rows), the tax of each item's declaration summary from its results, and
// a new declaration record copied from the current one with the month's counts and totals,
// saved through the declaration manager. Committed only when all of it succeeded; then the
// declaration manager's current record takes the new figures.
bool SummarizeMonth(framework::IErrorInfo& error, const std::function<bool()>& init);

// The record's persons (SBRS: distinct persons over the four item tables), person-times (SBRC:
// the summaries of the wage, labour, royalty, franchise and bonus items) and totals (income and
// tax already withheld from the rows entered, the computed taxes from the results), summed
// exactly; then the record is saved through the declaration manager.
bool DoSummarize(IYKYJDeclareInfo& info, framework::IErrorInfo& error);

// Writes every result row of the current month into a copy of the template, one worksheet row
// each from row 1 on: the rows of the persons of `order` (the view's records, may be nil) in
// the order the persons first appear there, each person's rows as read; then the others as read
// (the wage split rows, the labour, royalty and franchise results, the annuity results, the annual
// bonus results). 37 cells: texts up to the income item, then the amounts as numbers (two
// decimals), the rate as the view shows it ("3%"), the remark. Nothing is saved when a row's person
// is missing from the company's persons. A nil progress view shows nothing.
bool ExportCalcResults(std::string_view fileName, svclib::IProgressView* progress,
                       framework::IErrorInfo& error, IYKYJCalcItems* order = nullptr);

}  // namespace withholdcore
