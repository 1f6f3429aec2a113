#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/IExcelSheet.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// What the detail managers of the income rows' amounts (reductions, health and pension
// insurance) share: fill states, the company's persons by id, the import workbook's heading and
// the report texts of imports and checks.
namespace withholdcore::details {

// A summary's fill state: 1 without detail rows, 2 when the detail total equals the summary's
// amount, else 3.
int32_t SummaryFillState(int32_t detailCount, bool totalEqual);

// A list's fill state from its summaries' states: 4 for none, 1 when all are 1, 2 when all are
// 2, else 3 (so a mix of 1 and 2 is 3).
int32_t ListFillState(const std::vector<int32_t>& states);

// The company's person with this id among all persons of the person manager; nil when unknown.
// Throws rtl::Exception when the person manager cannot be had.
rtl::Ref<payeecore::INsrItem> CompanyPerson(std::string_view nsrid);

// The caller's progress view, else one that shows nothing.
rtl::Ref<svclib::IProgressView> ProgressOrDefault(svclib::IProgressView* progress);

// Whether the first row (index 0) of the sheet holds exactly these headings from column 0 on.
bool HasHeadings(svclib::IExcelSheet& sheet, const std::vector<std::string_view>& headings);

// Appends "\r\n", label, message and "\r\n", as every import and check report line is written.
void AppendReportLine(std::string& report, std::string_view label, std::string_view message);

// The banner that every report section begins with: a rule, the title and a rule, each line
// ended by "\r\n".
std::string ReportBanner(std::string_view title);

}  // namespace withholdcore::details
