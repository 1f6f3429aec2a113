#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCImportRun.h"
#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "xlsreader/contract/ExcelRecord.h"

// One read deduction workbook becomes deduction records or an outcome: the template check, the
// front page (year, taxpayer, spouse), the kinds' sheets by name, and the workbook's outcome with
// its list text.
namespace deductview {

// The spouse named on the front page.
struct TWifeInfo {
    int32_t HasSpouse = 1;
    std::string POZZLX;
    std::string POZZHM;
    std::string POXM;
};

enum class TWorkbookOutcome { Success, Partial, Failed, NoData };

// The outcome from the number of known sheets, of accepted records and the gathered text, which
// becomes the outcome's message where the outcome gives one.
TWorkbookOutcome ClassifyWorkbookResult(int kinds, int imported, std::string& text);

class TZXFJKCWorkbookSheets {
public:
    TZXFJKCWorkbookSheets(IZXFJKCSheetLookups& lookups, IZXFJKCSheetRecords& records)
        : FLookups(lookups), FRecords(records) {}

    // Gives the workbook its outcome in `run` (counted and listed, or failed) and hands the
    // accepted records to it. True once the workbook has its outcome; never throws.
    bool ProcessSingleMemoryExcel(const xlsreader::TMyExcel& workbook, IZXFJKCImportRun& run);
    // The import's hook; this object must outlive it.
    TProcessWorkbook Hook();

    // 0 when the front page is valid (the taxpayer and the spouse taken), else -1 with the
    // message.
    int GetNsrItemFromSheet(const xlsreader::TExcelSheetData* sheet, std::string& message);

    // A kind's sheet: true when its record was accepted into the run; else the message (empty
    // when the sheet holds no data). Need a run being processed.
    bool DoImportZNJYZC(const xlsreader::TExcelSheetData& sheet, std::string& message);
    bool DoImportJXJYZC(const xlsreader::TExcelSheetData& sheet, std::string& message);
    bool DoImportZFDKZC(const xlsreader::TExcelSheetData& sheet, std::string& message,
                        bool rentImported);
    bool DoImportZFZJZC(const xlsreader::TExcelSheetData& sheet, std::string& message);
    bool DoImportSYLRZC(const xlsreader::TExcelSheetData& sheet, std::string& message);
    bool DoImportDBYLZC(const xlsreader::TExcelSheetData& sheet, std::string& message);

    // The state of the workbook being processed.
    std::string DeductionYear;
    TSheetPerson CurrentPerson;
    std::optional<TWifeInfo> SpouseInfo;
    bool FrontPageOK = true;

private:
    struct TKindCourse;
    template <class Fill>
    bool RunKind(const TKindCourse& course, const std::string& rowMessage, std::string& message,
                 Fill fill);
    void Process(const xlsreader::TMyExcel& workbook, IZXFJKCImportRun& run);

    IZXFJKCSheetLookups& FLookups;
    IZXFJKCSheetRecords& FRecords;
    IZXFJKCImportRun* FRun = nullptr;
    // The details the kind being read sent, for its check.
    std::vector<TSentDetail> FSent;
};

}  // namespace deductview
