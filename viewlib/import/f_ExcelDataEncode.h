#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "excel/IExcelService.h"
#include "framework/BusinessObject.h"
#include "rtl/Interface.h"
#include "rtl/StringList.h"
#include "viewlib/import/f_ExcelColumnInfo.h"

// Reads a workbook that is to be imported: finds the sheet, the header and the data rows, and
// tells for every header column which row property it feeds (through the match dictionary and
// the caller's mapping text "caption=property,..."). It reads no data row itself.
namespace withholdview::import {

// Columns past this index are never described.
inline constexpr int32_t MaxEncodedColumns = 56;

struct IExcelDataEncode : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C7594D22-C597-4E6C-AE63-E975F26B8A0C}")
    virtual void GetCellText(int32_t col, int32_t row, std::string& text) = 0;
    virtual int32_t GetFirstDataRow() = 0;
    virtual int32_t GetFirstColumn() = 0;
    virtual int32_t GetLastColumn() = 0;
    virtual int32_t GetLastDataRow() = 0;
    virtual void GetColumnItems(rtl::Ref<IExcelColumnInfoItems>& items) = 0;
    virtual void GetMatchDict(rtl::Ref<codedict::IInterLigentMatchDict>& dict) = 0;
    virtual std::string GetHeaderKeywords() = 0;
    virtual void SetHeaderKeywords(std::string_view text) = 0;
    // 0 on success, -1 when the file, its header or its data rows cannot be found.
    virtual int32_t LoadExcel(std::string_view fileName, std::string_view dictSpec,
                              std::string_view mapping) = 0;
    // A delimited text file; the file itself is never changed.
    virtual int32_t LoadText(std::string_view fileName, std::string_view dictSpec,
                             std::string_view mapping) = 0;
    // 0 and the list when it holds a column; otherwise `items` stays and the answer is 1.
    virtual int32_t TryGetColumnItems(rtl::Ref<IExcelColumnInfoItems>& items) = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void GetCellTextAt(int32_t col, int32_t row, std::string& text) = 0;

protected:
    ~IExcelDataEncode() = default;
};

class TExcelDataEncode : public framework::TBusinessObjectImpl<IExcelDataEncode> {
public:
    // Throws rtl::Exception "创建Excel访问接口失败！" when no Excel service can be had.
    TExcelDataEncode();
    ULV_PROPERTIES(TExcelDataEncode, framework::TBusinessObjectImpl<IExcelDataEncode>) {}

    void GetCellText(int32_t col, int32_t row, std::string& text) override;
    int32_t GetFirstDataRow() override { return FFirstDataRow; }
    int32_t GetFirstColumn() override { return FFirstColumn; }
    int32_t GetLastColumn() override { return FLastColumn; }
    int32_t GetLastDataRow() override { return FLastDataRow; }
    void GetColumnItems(rtl::Ref<IExcelColumnInfoItems>& items) override { items = FItems; }
    void GetMatchDict(rtl::Ref<codedict::IInterLigentMatchDict>& dict) override { dict = FDict; }
    std::string GetHeaderKeywords() override { return FHeaderKeywords; }
    void SetHeaderKeywords(std::string_view text) override { FHeaderKeywords = text; }
    int32_t LoadExcel(std::string_view fileName, std::string_view dictSpec,
                      std::string_view mapping) override;
    int32_t LoadText(std::string_view fileName, std::string_view dictSpec,
                     std::string_view mapping) override;
    int32_t TryGetColumnItems(rtl::Ref<IExcelColumnInfoItems>& items) override;
    void Reserved1() override {}
    void Reserved2() override {}
    void GetCellTextAt(int32_t col, int32_t row, std::string& text) override {
        GetCellText(col, row, text);
    }

    int32_t KeyColumn() const { return FKeyColumn; }
    int32_t LastHeaderRow() const { return FLastHeaderRow; }
    // "A" .. "BD" for 0 .. 55.
    static std::string ColumnLetter(int32_t index);

private:
    // Empties the columns and the dictionary, loads it and takes the mapping; false when the
    // dictionary cannot be loaded.
    bool PrepareLoad(std::string_view dictSpec, std::string_view mapping);
    int32_t LoadMatchDict(std::string_view dictSpec);
    void ApplyMappingToDict();
    void SetMapping(std::string_view mapping);
    int32_t FindHeader();
    bool ScanForHeader(const std::vector<std::string>& lines, int32_t& sheetIndex);
    void LocateHeaderEnd();
    void LocateDataEnd();
    void EncodeHeader();
    void EncodeCaption(const std::string& text, int32_t col);
    void AssignColumn(const std::string& text, const std::string& field, int32_t col,
                      int32_t level);
    void AddColumnItem(const std::string& text, const std::string& field, int32_t col,
                       int32_t level);
    void ResolveConflict(const std::string& text, const std::string& field, int32_t col,
                         int32_t level);
    void MatchByMapping(const std::string& text, int32_t col);
    std::string CellAt(int32_t col, int32_t row);

    rtl::Ref<svclib::IExcelService> FExcel;
    rtl::Ref<svclib::IExcelSheet> FSheet;
    rtl::Ref<IExcelColumnInfoItems> FItems;
    rtl::Ref<codedict::IInterLigentMatchDict> FDict;
    int32_t FFirstColumn = -1;
    int32_t FFirstDataRow = 0;
    int32_t FLastDataRow = -1;
    int32_t FLastColumn = -1;
    int32_t FFirstUsedColumn = -1;
    int32_t FLastHeaderRow = -1;
    int32_t FKeyColumn = -1;
    std::vector<std::string> FDictNames;
    rtl::TStringList FMapping;
    // Field name and match level of every column the dictionary matched.
    std::vector<std::pair<std::string, int32_t>> FMatchedFields;
    std::string FHeaderKeywords;
    // The header lines the last FindHeader looked for; LocateHeaderEnd passes over them.
    std::string FKeywordText;
};

// The text of a header cell as the import compares it: blanks and "*" removed, trimmed.
std::string HeaderCellText(std::string_view cell);

}  // namespace withholdview::import
