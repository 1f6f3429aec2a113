#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/IReportData.h"

// The report printer's stand-in: lays a report out with Qt into a PDF file instead of sending it
// to a printer. The layout is read from two small XML files of ours:
//   the template (".rav"):  <Template Orientation="Portrait|Landscape" Margin="mm"/>
//   the configuration:      <Report Title="..." Layout="Table|Sheet">
//                             <Header Text="... {param} ..."/>           (any number)
//                             <Field Name="XM" Caption="姓名" Width="8"/>  (any number)
//                           </Report>
// "Table" prints one row per record under a header row of the captions, the widths sharing the
// page; "Sheet" prints each record on its own page as caption and value lines. "{name}" in a
// header text is replaced by the report parameter of that name. Values show as the printer shows
// them: strings as they are, floats with two decimals, dates "yyyy-MM-dd" (empty for no date).
namespace reportprint {

// Bounds of the outside files and of what one report prints.
inline constexpr long long MaxLayoutFileBytes = 256 * 1024;
inline constexpr int MaxLayoutItems = 512;
inline constexpr size_t MaxRecords = 1'000'000;

struct TReportRequest {
    std::string TemplateFile;
    std::string ConfigFile;
    std::vector<std::pair<std::string, std::string>> Params;
    host::TReportData Data;
};

// Writes the PDF `pdfFile` (mode 0600). False with the reason in `error`, and then no file is
// left behind. Starts an offscreen Qt application when the process has none.
bool PrintToPdf(const TReportRequest& request, const std::string& pdfFile, std::string& error);

}  // namespace reportprint
