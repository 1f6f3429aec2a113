/*
 * Works out which field each header column of a workbook or text file feeds. Both loads start with
 * PrepareLoad, which empties the results and sets up dictionary and mapping, and both end by
 * passing each caption to EncodeCaption. For a workbook, FindHeader, LocateHeaderEnd,
 * LocateDataEnd and EncodeHeader must run in that order, as each reads positions the earlier ones
 * left in members. A caption goes to the dictionary first and to the caller's mapping second; when
 * two columns want one field, the lower match level wins. Failures inside a load are logged or
 * answered with -1, not thrown to the caller.
 */
#include "viewlib/import/f_ExcelDataEncode.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace withholdview::import {

namespace {

// The caption of the name column, a header line beside the keywords.
constexpr std::string_view NameKeyword = "姓名";

// The header line of a text file is all a load reads; a longer file is refused.
constexpr std::uintmax_t MaxTextFileBytes = 64u << 20;

// Works on single bytes, so `chars` must be ASCII; the bytes of a multi-byte UTF-8 character are
// all above 0x7F and stay untouched.
std::string RemoveChars(std::string_view s, std::string_view chars) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (chars.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

std::vector<std::string> Lines(std::string_view text) {
    rtl::TStringList list;
    list.SetText(text);
    return list.Items();
}

// True when a line occurs anywhere in the text, so the line "号码" is found in "证照号码". Empty lines
// are passed over because find would report them in every text.
bool ContainsAnyLine(const std::string& text, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (!line.empty() && text.find(line) != std::string::npos) return true;
    return false;
}

}  // namespace

// Blanks go from the middle too, so "姓 名*" compares as "姓名".
std::string HeaderCellText(std::string_view cell) { return rtl::Trim(RemoveChars(cell, " *")); }

// The first letter counts whole groups of 26: 27 gives 1 and 1, hence "AB". Two letters reach as
// far as index 701, "ZZ".
std::string TExcelDataEncode::ColumnLetter(int32_t index) {
    std::string s;
    if (index / 26 > 0) s.push_back(static_cast<char>(index / 26 + 64));
    s.push_back(static_cast<char>(index % 26 + 65));
    return s;
}

TExcelDataEncode::TExcelDataEncode() {
    rtl::Ref<rtl::IInterface> created;
    auto factory = framework::GetServiceFactory();
    // The tests run from left to right, so the factory is used only if there is one and FExcel is
    // set only after the service was created.
    if (!factory ||
        !factory->CreateService(svclib::IExcelService::IID.ToString(), svclib::IExcelService::IID,
                                created) ||
        !(FExcel = rtl::Query<svclib::IExcelService>(created)))
        throw rtl::Exception("创建Excel访问接口失败！");
    FDict = framework::GetCodeDictService()->GetInterLigentMatchDict();
    FItems = rtl::MakeRef<TExcelColumnInfoItems>();
}

// Without a sheet, as before the first workbook is loaded, every cell reads as empty.
std::string TExcelDataEncode::CellAt(int32_t col, int32_t row) {
    return FSheet ? FSheet->GetCellText(col, row) : std::string();
}

void TExcelDataEncode::GetCellText(int32_t col, int32_t row, std::string& text) {
    text = CellAt(col, row);
}

int32_t TExcelDataEncode::TryGetColumnItems(rtl::Ref<IExcelColumnInfoItems>& items) {
    if (FItems->GetCount() < 1) return 1;
    items = FItems;
    return 0;
}

void TExcelDataEncode::SetMapping(std::string_view mapping) { FMapping.SetCommaText(mapping); }

int32_t TExcelDataEncode::LoadMatchDict(std::string_view dictSpec) {
    framework::TDebugScope trace("TExcelDataEncode.LoadMatchDict");
    try {
        // The spec is "file;prefix", and without a ";" the whole of it is the file name. With
        // prefix "User" and id 7 the user section is "User7".
        const auto semi = dictSpec.find(';');
        const std::string file(dictSpec.substr(0, semi));
        const std::string prefix(semi == std::string_view::npos ? std::string_view()
                                                                : dictSpec.substr(semi + 1));
        FDict->LoadFromFile(file);
        // Kept as the second set of captions FindHeader searches for when its keywords occur in no
        // sheet.
        FDictNames = Lines(FDict->GetAllCaptions());
        FDict->SetUserSection(
            prefix + rtl::IntToStr(framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID()));
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TExcelDataEncode.LoadMatchDict]") + e.what());
        return -1;
    }
}

void TExcelDataEncode::ApplyMappingToDict() {
    for (int i = 0; i < FMapping.Count(); ++i) {
        const std::string name = FMapping.Names(i), value = FMapping.ValueFromIndex(i);
        auto item = FDict->GetItemByFieldName(value);
        // Only entries that still lack a base caption take the name from the mapping; a caption
        // the dictionary already has is kept.
        if (item && item->GetBaseCaption().empty()) {
            item->SetUserCaption(name);
            item->SetBaseCaption(name);
            item->SetFieldName(value);
        }
    }
    FDict->SaveUserCaptions();
}

// The list is emptied, not replaced, so whoever got it from GetColumnItems sees it change. It is
// cleared before the dictionary is loaded, so a failure there leaves no columns of an earlier load
// behind. ApplyMappingToDict comes last because it needs both the dictionary and the mapping.
bool TExcelDataEncode::PrepareLoad(std::string_view dictSpec, std::string_view mapping) {
    FItems->Clear();
    FDict->Clear();
    FMatchedFields.clear();
    if (LoadMatchDict(dictSpec) != 0) return false;
    SetMapping(mapping);
    ApplyMappingToDict();
    return true;
}

// Row and column positions are valid only after a 0: an early -1 can leave those of the previous
// load in place.
int32_t TExcelDataEncode::LoadExcel(std::string_view fileName, std::string_view dictSpec,
                                    std::string_view mapping) {
    framework::TDebugScope trace("TExcelDataEncode.LoadExcel");
    try {
        if (!PrepareLoad(dictSpec, mapping)) return -1;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(fileName)), ec) ||
            !FExcel->OpenRows(fileName, framework::MaxImportRows + 1))
            return -1;
        const int32_t sheet = FindHeader();
        if (sheet < 0) return -1;
        // Must be set before the Locate steps, which read their cells through CellAt.
        FSheet = FExcel->GetWorkbook()->GetSheet(sheet);
        if (!FSheet) return -1;
        LocateHeaderEnd();
        LocateDataEnd();
        // Either no header column holds text, or no row below the header has a filled key cell.
        if (FFirstColumn < 0 || FLastDataRow < 0) return -1;
        EncodeHeader();
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TExcelDataEncode.LoadExcel]") + e.what());
        return -1;
    }
}

// Looks at the first ten rows of each sheet, row by row, and stops at the first hit, whose column
// becomes the key column. sheetIndex is written for every sheet tried, so it means something only
// when the answer is true.
bool TExcelDataEncode::ScanForHeader(const std::vector<std::string>& lines, int32_t& sheetIndex) {
    auto book = FExcel->GetWorkbook();
    const int32_t sheets = book->GetSheetCount();
    for (int32_t s = 0; s < sheets; ++s) {
        auto sheet = book->GetSheet(s);
        if (!sheet) continue;
        sheetIndex = s;
        const int32_t cols = sheet->GetColCount();
        for (int32_t row = 0; row <= 9; ++row)
            for (int32_t col = 0; col < cols; ++col)
                if (ContainsAnyLine(HeaderCellText(sheet->GetCellText(col, row)), lines)) {
                    FKeyColumn = col;
                    return true;
                }
    }
    return false;
}

int32_t TExcelDataEncode::FindHeader() {
    // Reset here so that LocateHeaderEnd and LocateDataEnd can tell "not found" by a negative
    // value.
    FKeyColumn = -1;
    FLastHeaderRow = -1;
    FFirstUsedColumn = -1;
    // Keywords set by the caller replace the default ones, which are built from the dictionary's
    // other captions for 证照号码. If the dictionary has no such entry, the exception ends LoadExcel
    // with -1.
    if (!FHeaderKeywords.empty()) {
        FKeywordText = FHeaderKeywords;
    } else {
        auto entry = FDict->MatchCaption("证照号码");
        if (!entry) throw rtl::Exception("证照号码");
        std::string keyword;
        for (const auto& alias : Lines(entry->GetExCaptionsText())) keyword += alias + "\r\n";
        keyword += "证照号码";
        FKeywordText = keyword + std::string(NameKeyword);
    }
    int32_t sheet = -1;
    // The dictionary's captions get their turn only after the keywords have failed in all sheets.
    if (ScanForHeader(Lines(FKeywordText), sheet) || ScanForHeader(FDictNames, sheet)) return sheet;
    framework::DebugLogError("[FindHeader]没有找到所在行");
    return -1;
}

// The first data row is the first one after row 0 whose key cell is filled and is not part of the
// keyword text. With "证照号码" in row 0, nothing in row 1 and "1101" in row 2, the data starts at row
// 2 and the header ends at row 1.
void TExcelDataEncode::LocateHeaderEnd() {
    const int32_t rows = FSheet->GetRowCount();
    for (int32_t row = 1; row < rows; ++row) {
        const std::string text = rtl::Trim(RemoveChars(CellAt(FKeyColumn, row), "*"));
        // Here the cell is sought in the keywords, the reverse of ContainsAnyLine, so a shortened
        // caption in a second header row still counts as header.
        if (text.empty() || FKeywordText.find(text) != std::string::npos || text == NameKeyword)
            continue;
        FFirstDataRow = row;
        FLastHeaderRow = row - 1;
        break;
    }
    // No data row was found; FFirstUsedColumn stays -1, which LoadExcel turns into its failure
    // answer.
    if (FLastHeaderRow < 0) return;
    const int32_t cols = FSheet->GetColCount();
    // The break leaves only the inner loop; the test of FFirstUsedColumn ends the outer one.
    for (int32_t col = 0; col < cols && FFirstUsedColumn < 0; ++col)
        for (int32_t row = 0; row < FFirstDataRow; ++row)
            if (!rtl::Trim(CellAt(col, row)).empty()) {
                FFirstUsedColumn = col;
                break;
            }
}

void TExcelDataEncode::LocateDataEnd() {
    FFirstColumn = FFirstUsedColumn;
    FLastDataRow = -1;
    FLastColumn = -1;
    if (FLastHeaderRow < 0) return;
    // Empty key cells are counted over the whole scan, not only in a run.
    int32_t empty = 0;
    const int32_t rows = FSheet->GetRowCount();
    // With keys in rows 2, 3 and 5 and none in 4, 6 and 7, the third empty cell ends the scan
    // before row 8 and the last data row is 5.
    for (int32_t row = FLastHeaderRow + 1; row < rows; ++row) {
        if (empty >= 3) break;
        if (!CellAt(FKeyColumn, row).empty())
            FLastDataRow = row;
        else
            ++empty;
    }
    // Goes from the right and stops at the first column with text in a header row, so empty
    // columns behind the table are left out.
    for (int32_t col = FSheet->GetColCount() - 1; col >= FKeyColumn && FLastColumn < 0; --col)
        for (int32_t row = 0; row < FFirstDataRow; ++row)
            if (!CellAt(col, row).empty()) {
                FLastColumn = col;
                break;
            }
}

void TExcelDataEncode::EncodeHeader() {
    for (int32_t col = FFirstUsedColumn; col <= FLastColumn && col < MaxEncodedColumns; ++col) {
        std::string text;
        // Reads upwards from the last header row, so in a header of several rows the lowest filled
        // cell names the column, and a caption that stands only in the top row is still found.
        for (int32_t row = FLastHeaderRow; row >= 0 && text.empty(); --row)
            text = HeaderCellText(CellAt(col, row));
        if (!text.empty()) EncodeCaption(text, col);
    }
}

void TExcelDataEncode::EncodeCaption(const std::string& text, int32_t col) {
    auto entry = FDict->MatchCaption(text);
    if (!entry) {
        MatchByMapping(text, col);
        return;
    }
    const std::string field = entry->GetFieldName();
    const int32_t level = entry->GetMatchKind();
    bool taken = false;
    // An empty field is never taken; any number of columns may have none.
    for (int32_t i = 0; !field.empty() && i < FItems->GetCount() && !taken; ++i)
        taken = FItems->GetColumnItem(i)->GetZDM() == field;
    if (taken)
        ResolveConflict(text, field, col, level);
    else
        AssignColumn(text, field, col, level);
}

void TExcelDataEncode::AssignColumn(const std::string& text, const std::string& field,
                                    int32_t col, int32_t level) {
    for (int32_t i = 0; i < FItems->GetCount(); ++i) {
        auto item = FItems->GetColumnItem(i);
        // A caption that occurs again shares the record of its first column: only the field is
        // updated, while index, letter and states stay those of the first.
        if (item->GetCaption() == text) {
            item->SetZDM(field);
            return;
        }
    }
    AddColumnItem(text, field, col, level);
}

void TExcelDataEncode::AddColumnItem(const std::string& text, const std::string& field,
                                     int32_t col, int32_t level) {
    auto item = FItems->NewItem();
    item->SetZDM(field);
    item->SetCaption(text);
    item->SetColumnIndex(col);
    std::string caption;
    // Finds the mapping's caption for the field; the first line that names it wins.
    for (int i = 0; !field.empty() && i < FMapping.Count(); ++i)
        if (FMapping[i] == FMapping.Names(i) + "=" + field) {
            caption = FMapping.Names(i);
            break;
        }
    item->SetXTSBX(caption);
    item->SetExcelCaption(ColumnLetter(col));
    // Level -1 means nothing matched. With the mapping "姓名=xm", field "xm" and level 0 in column
    // 1, the record gets "姓名", the letter "B" and csMatch.
    const bool matched = level >= 0 && !caption.empty();
    item->SetColumnState(matched ? csMatch : csNotImport);
    item->SetImageState(matched ? isMatch : isNone);
    item->SetColumnStyle(csCombobox);
    // Columns without a field are recorded as well, with an empty name and -1; ResolveConflict
    // never looks for those, as it is called only for a field in use.
    FMatchedFields.emplace_back(field, level);
    FItems->Add(item);
}

void TExcelDataEncode::ResolveConflict(const std::string& text, const std::string& field,
                                       int32_t col, int32_t level) {
    auto stored = std::find_if(FMatchedFields.begin(), FMatchedFields.end(),
                               [&](const auto& f) { return rtl::SameText(f.first, field); });
    if (stored == FMatchedFields.end()) return;
    // A lower level is the better match, and on a tie the earlier column keeps the field. If level
    // 0 meets a stored 2, the earlier column stays in the list but loses its field and its matched
    // states.
    if (level < stored->second) {
        for (int32_t i = 0; i < FItems->GetCount(); ++i) {
            auto item = FItems->GetColumnItem(i);
            if (item->GetZDM() != field) continue;
            item->SetZDM("");
            item->SetColumnState(csNotImport);
            item->SetImageState(isNone);
        }
        AssignColumn(text, field, col, level);
    } else {
        // The column that lost may still get another field through the mapping.
        MatchByMapping(text, col);
    }
}

// The caption must equal the whole left side of a mapping line. A hit is also taught to the
// dictionary, so that it can match the caption itself later.
void TExcelDataEncode::MatchByMapping(const std::string& text, int32_t col) {
    for (int i = 0; i < FMapping.Count(); ++i) {
        const std::string& line = FMapping[i];
        const auto eq = line.find('=');
        if (eq == std::string::npos || line.compare(0, eq, text) != 0 || eq != text.size())
            continue;
        const std::string field = line.substr(eq + 1);
        AssignColumn(text, field, col, 2);
        FDict->AssignUserCaption("", text, field);
        // Kept at once: the next load reads the agent's captions back from the configuration.
        FDict->SaveUserCaptions();
        return;
    }
    // The column is listed even without a field, so that callers see every caption that was read.
    AssignColumn(text, "", col, -1);
}

// Leaves the sheet and all row and column positions alone: GetCellText and GetFirstDataRow go on
// answering for the last workbook.
int32_t TExcelDataEncode::LoadText(std::string_view fileName, std::string_view dictSpec,
                                   std::string_view mapping) {
    framework::TDebugScope trace("TExcelDataEncode.LoadText");
    try {
        const std::filesystem::path path{std::string(fileName)};
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return -1;
        // On an error file_size returns the largest value of its type, so the call fails by either
        // test.
        if (std::filesystem::file_size(path, ec) > MaxTextFileBytes || ec) return -1;
        if (!PrepareLoad(dictSpec, mapping)) return -1;
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string header;
        for (const auto& line : Lines(content))
            if (!line.empty()) {
                header = line;
                break;
            }
        // The user's file stays as it is: the "~~" separators are read as tabs in memory only.
        header = rtl::ReplaceAll(header, "~~", "\t");
        rtl::TStringList fields;
        // A comma anywhere in the header decides for commas, even if tabs occur too; tabs count
        // only without one.
        const bool comma = header.find(',') != std::string::npos;
        fields.Delimiter = comma ? ',' : header.find('\t') != std::string::npos ? '\t' : ',';
        fields.SetDelimitedText(header);
        // A single field means the header could not be split, so the file is not taken for a
        // table.
        if (fields.Count() == 1) return -1;
        // Only "*" and outer blanks are removed here, so blanks inside a caption remain, unlike in
        // HeaderCellText.
        for (int32_t i = 0; i < fields.Count(); ++i)
            EncodeCaption(rtl::Trim(RemoveChars(rtl::Trim(fields[i]), "*")), i);
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TExcelDataEncode.LoadText]") + e.what());
        return -1;
    }
}

}  // namespace withholdview::import
