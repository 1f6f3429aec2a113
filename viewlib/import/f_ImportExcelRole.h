#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/IExcelService.h"
#include "framework/f_ColumnInfoIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "viewlib/import/f_ExcelDataEncode.h"

// Which workbook column feeds which template field of an import: straight from the header when
// the workbook is the standard template, else the mapping the user confirmed last time for the
// same header or an automatic match, which the user corrects in the mapping dialog. The
// confirmed mapping is kept in "UserConfig.ini" under a hash of the header.
namespace withholdview::import {

using payeecore::TExcelColumnInfoRec;
using TExcelColumnInfoRecs = std::vector<TExcelColumnInfoRec>;

// One entry of a stored mapping as read back; Full when it gave all four fields.
struct TStoredMappingEntry {
    std::string PropName, ExcelCaption, Caption;
    bool Required = false;
    bool Full = false;
};

// The stored value: a JSON array of [property, Excel caption, caption, "1"/"0"] entries; a
// value in the earlier "|"- and ","-delimited form is read as well. Bounded: a value over
// MaxStoredMappingBytes or MaxStoredMappingEntries entries reads as nothing, texts of an entry
// over MaxStoredMappingText bytes drop the entry.
inline constexpr size_t MaxStoredMappingBytes = 256 * 1024;
inline constexpr size_t MaxStoredMappingEntries = 1000;
inline constexpr size_t MaxStoredMappingText = 1024;
std::vector<TStoredMappingEntry> ReadStoredMapping(std::string_view text);
std::string WriteStoredMapping(const TExcelColumnInfoRecs& records);

// h := h × 131 + byte over the GBK bytes of the cells (trimmed, concatenated, "*" removed).
uint32_t HeaderHash(const std::vector<std::string>& cells);
// A caption as the mapping compares it: "*" removed, trimmed (blanks inside stay).
std::string PlainCaption(std::string_view text);

inline constexpr const char* MappingSection = "DRXXGZ";
inline constexpr const char* LastImportKey = "LastImportExcel";
inline constexpr const char* EmptyChoice = "<空>";
inline constexpr const char* HeaderErrorFmt =
    "所选文件缺少[%s]列或无数据行，请确认导入文件是否采用了系统内置模板！";
inline constexpr const char* EncoderError =
    "所选文件中缺少 [证照号码]列或无数据行，请确认导入文件是否采用了系统内置模板！";
inline constexpr const char* CaptionLastMapping = "系统已为您自动匹配，请确认";
inline constexpr const char* CaptionAutoMatch =
    "系统检测到您导入的文件非系统导入模板，请先设置excel数据列与标准模板数据列之间的导入匹配关系";
inline constexpr const char* CaptionRequired = "如下系统必导项尚未关联Excel数据列，请先进行匹配";

// The rules of the mapping dialog, apart from its window.
class TExcelRoleController {
public:
    // Throws rtl::Exception "创建Excel访问接口失败！" when no Excel service can be had.
    TExcelRoleController();

    // False with `errorText` when the file has no usable header or example row, or the
    // automatic match fails (its message then shown already).
    bool InitConfigForm(const std::string& fileName, const std::string& configKey,
                        framework::IColumnInfos* columns, TExcelColumnInfoRecs& records,
                        std::string& errorText, svclib::IProgressView* progress,
                        const std::string& templateFile);

    bool IsStandard() const { return FStandard; }
    int32_t HeaderRow() const { return FHeaderRow; }
    int32_t ExampleRow() const { return FExampleRow; }
    uint32_t FileHeaderHash();
    uint32_t TemplateHeaderHash();
    // Every non-empty plain header text of the file, in column order.
    std::vector<std::string> HeaderTexts();
    int32_t ExcelColumnOf(std::string_view caption);

    bool LoadLastMapping();
    bool AutoMatch();
    void BuildRecords();
    // Sets the record's Excel column from a chosen text ("<空>" or no header text clears it).
    bool CommitCell(size_t record, const std::string& text);
    // True when every required record has an Excel column; otherwise the caption line and the
    // red list tell which do not.
    bool CheckRequired();
    void SaveMapping();

    // What the dialog shows above its grid.
    const std::string& CaptionLine() const { return FCaptionLine; }
    const std::string& RedFields() const { return FRedFields; }
    bool RedVisible() const { return FRedVisible; }
    const TExcelColumnInfoRecs& Records() const { return *FRecords; }

private:
    int32_t FindHeaderRow();
    int32_t FindSheet();
    bool IsHeaderRow(int32_t row);
    bool FindExampleRow();
    std::string ExampleOf(int32_t col);
    bool IsImportable(std::string_view prop, rtl::Ref<framework::IColumnInfo>* column = nullptr);

    std::string FFileName, FConfigKey, FTemplateFile;
    rtl::Ref<svclib::IExcelService> FExcel;
    rtl::Ref<svclib::IExcelSheet> FSheet;
    int32_t FHeaderRow = -1;
    int32_t FExampleRow = -1;
    rtl::Ref<TExcelDataEncode> FEncoder;
    rtl::Ref<framework::IColumnInfos> FColumns;
    TExcelColumnInfoRecs FOwnRecords;
    TExcelColumnInfoRecs* FRecords = &FOwnRecords;
    svclib::IProgressView* FProgress = nullptr;
    bool FStandard = false;
    std::string FCaptionLine, FRedFields;
    bool FRedVisible = false;
};

}  // namespace withholdview::import
