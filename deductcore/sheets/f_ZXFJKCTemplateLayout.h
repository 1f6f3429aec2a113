#pragma once

#include <string>
#include <vector>

// The layout of the deduction workbook the client ships, in one place: the template program
// writes it, the tests fill it and read it back. Cells are named as in a spreadsheet ("D2").
namespace deductview {

// The sheets of the deduction template.
inline constexpr const char* FrontPageSheet = "首页";
inline constexpr const char* ZNJYSheet = "子女教育支出";
inline constexpr const char* JXJYSheet = "继续教育支出";
inline constexpr const char* ZFDKSheet = "住房贷款利息支出";
inline constexpr const char* ZFZJSheet = "住房租金支出";
inline constexpr const char* SYLRSheet = "赡养老人支出";
inline constexpr const char* DBYLSheet = "大病医疗";
// The template has at least this many sheets, the front page at index 1.
inline constexpr int TemplateSheetCount = 7;

// The template's file in the client's help folder.
inline constexpr const char* DeductionTemplateFile = "Help/zy/专项附加扣除信息导入模版.xls";

struct TTemplateCell {
    std::string Cell;
    std::string Text;
};

struct TTemplateSheet {
    std::string Name;
    // Titles and headings; the cells the sheets read stay empty.
    std::vector<TTemplateCell> Headings;
    // The first row of detail data (from 1), 0 for the front page.
    int FirstDataRow = 0;
};

// The front page's cells the sheets read.
inline constexpr const char* FrontYearCell = "D1";
inline constexpr const char* FrontKindCell = "D2";
inline constexpr const char* FrontNumberCell = "J2";
inline constexpr const char* FrontNameCell = "B2";  // shown only
inline constexpr const char* FrontSpouseCell = "D6";
inline constexpr const char* FrontSpouseKindCell = "D7";
inline constexpr const char* FrontSpouseNameCell = "J6";
inline constexpr const char* FrontSpouseNumberCell = "J7";

// Rows of the two second parts: the qualification heading of continuing education and the
// co-supporter heading of elderly support; their data begins two rows below.
inline constexpr int QualificationHeadingRow = 10;
inline constexpr int CoSupporterHeadingRow = 12;

// The sheets in template order: the instructions, the front page at index 1, the six kinds.
// Made at each call: the template program links no plug-in's framework to own a kept copy.
std::vector<TTemplateSheet> DeductionTemplateLayout();

}  // namespace deductview
