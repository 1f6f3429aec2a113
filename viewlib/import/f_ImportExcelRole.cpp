/*
 * Decides which workbook column feeds which template field before an import runs. InitConfigForm
 * opens the file, finds the header row and the first data row below it, and compares the header's
 * hash with the template's. When they agree the records come straight from the header; otherwise
 * the mapping stored for that header is tried, and after it the encoder's automatic match. The
 * records go into the caller's list through FRecords, which CommitCell, CheckRequired and
 * SaveMapping then work on. Those later calls rely on the sheet and row numbers InitConfigForm
 * left behind, so it has to run first.
 */
#include "viewlib/import/f_ImportExcelRole.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

namespace withholdview::import {

namespace {

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter) {
    rtl::TStringList list;
    list.Delimiter = delimiter;
    list.SetDelimitedText(text);
    return list.Items();
}

// The limit counts bytes and is inclusive: 1024 bytes pass, which is 341 Chinese characters at
// three UTF-8 bytes each.
bool Fits(const TStoredMappingEntry& e) {
    return e.PropName.size() <= MaxStoredMappingText &&
           e.ExcelCaption.size() <= MaxStoredMappingText && e.Caption.size() <= MaxStoredMappingText;
}

std::vector<TStoredMappingEntry> ReadJsonMapping(std::string_view text) {
    std::vector<TStoredMappingEntry> entries;
    const auto doc = rtl::ParseOutsideJson<nlohmann::json>(text);
    // Too many entries discard the whole value, not just the surplus: 1000 are read, 1001 give an
    // empty list.
    if (!doc.is_array() || doc.size() > MaxStoredMappingEntries) return entries;
    for (const auto& item : doc) {
        if (!item.is_array() || item.empty() || !item[0].is_string()) continue;
        TStoredMappingEntry e;
        e.PropName = item[0].get<std::string>();
        // An entry of any other shape keeps only its property name and stays not Full, so
        // LoadLastMapping gives that field a record without an Excel column.
        if (item.size() == 4 && item[1].is_string() && item[2].is_string()) {
            e.ExcelCaption = item[1].get<std::string>();
            e.Caption = item[2].get<std::string>();
            // WriteStoredMapping writes the flag as a string; the integer 1 is accepted too, and
            // any other value, such as true, reads as not required.
            e.Required = item[3].is_string() ? item[3].get<std::string>() == "1"
                         : item[3].is_number_integer() && item[3].get<int64_t>() == 1;
            e.Full = true;
        }
        if (Fits(e)) entries.push_back(std::move(e));
    }
    return entries;
}

// The earlier form: entries joined by "|", fields by ","; blanks outside quotes also separate.
std::vector<TStoredMappingEntry> ReadDelimitedMapping(std::string_view text) {
    std::vector<TStoredMappingEntry> entries;
    const auto parts = SplitDelimited(text, '|');
    if (parts.size() > MaxStoredMappingEntries) return entries;
    for (const auto& part : parts) {
        // Worked example: "a,b,c,1|d" splits into two parts; the first becomes a full, required
        // entry for a, the second has a single field and yields only the name d.
        const auto fields = SplitDelimited(part, ',');
        if (fields.empty()) continue;
        TStoredMappingEntry e;
        e.PropName = fields[0];
        if (fields.size() == 4) {
            e.ExcelCaption = fields[1];
            e.Caption = fields[2];
            int32_t flag = 0;
            e.Required = rtl::TryStrToInt(fields[3], flag) && flag == 1;
            e.Full = true;
        }
        if (Fits(e)) entries.push_back(std::move(e));
    }
    return entries;
}

rtl::Ref<framework::IUserConfig> UserConfig() {
    return framework::GetGlobalVars()->GetUserConfig();
}

}  // namespace

// The first non-blank character tells the two forms apart: "[" means JSON, anything else the
// delimited form. The size is checked on the raw text, before any parsing work is spent on it.
std::vector<TStoredMappingEntry> ReadStoredMapping(std::string_view text) {
    if (text.size() > MaxStoredMappingBytes) return {};
    const std::string_view trimmed = rtl::TrimView(text);
    if (!trimmed.empty() && trimmed.front() == '[') return ReadJsonMapping(trimmed);
    return ReadDelimitedMapping(text);
}

std::string WriteStoredMapping(const TExcelColumnInfoRecs& records) {
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& r : records)
        doc.push_back({r.PropName, r.ExcelCaption, r.Caption, r.IsMust ? "1" : "0"});
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The star goes before the trim, so that "* 姓名" becomes "姓名"; the other order would leave the
// blank behind the star.
std::string PlainCaption(std::string_view text) {
    return rtl::Trim(rtl::ReplaceAll(text, "*", ""));
}

// The cells are joined without a separator, so empty cells add nothing and "A", "BC" hashes like
// "AB", "C". For the bytes of "AB" the result is 65 × 131 + 66 = 8581; larger values wrap at 32
// bits, and no text at all gives 0. The decimal form is the key of the stored mappings, so a
// change to this calculation makes the existing ones unreachable.
uint32_t HeaderHash(const std::vector<std::string>& cells) {
    std::string joined;
    for (const auto& cell : cells) joined += rtl::Trim(cell);
    uint32_t h = 0;
    for (unsigned char byte : rtl::ToGbk(rtl::ReplaceAll(joined, "*", "")))
        h = h * 131u + byte;
    return h;
}

// The conditions depend on their order: the factory must exist before it is asked, and it fills
// `created` before the last condition queries it and sets FExcel.
TExcelRoleController::TExcelRoleController() {
    rtl::Ref<rtl::IInterface> created;
    auto factory = framework::GetServiceFactory();
    if (!factory ||
        !factory->CreateNamedService(svclib::IExcelService::IID.ToString(),
                                     svclib::IExcelService::IID, created,
                                     framework::DefaultServiceName) ||
        !(FExcel = rtl::Query<svclib::IExcelService>(created)))
        throw rtl::Exception("创建Excel访问接口失败！");
}

bool TExcelRoleController::InitConfigForm(const std::string& fileName,
                                          const std::string& configKey,
                                          framework::IColumnInfos* columns,
                                          TExcelColumnInfoRecs& records, std::string& errorText,
                                          svclib::IProgressView* progress,
                                          const std::string& templateFile) {
    framework::TDebugScope trace("TfrmImportExcelRole.InitConfigForm");
    FFileName = fileName;
    FConfigKey = configKey;
    FColumns = rtl::Ref<framework::IColumnInfos>(columns);
    // Only the address is kept: later calls write into the caller's list, so it has to outlive
    // their use. The progress view is likewise held without ownership.
    FRecords = &records;
    FProgress = progress;
    FTemplateFile = templateFile;
    // FindHeaderRow also opens the workbook and sets FSheet, which the example row and the header
    // hash below both read.
    FHeaderRow = FindHeaderRow();
    if (FHeaderRow < 0) {
        errorText = rtl::Format(HeaderErrorFmt, {"姓名"});
        return false;
    }
    if (!FindExampleRow()) {
        errorText = rtl::Format(HeaderErrorFmt, {"证照号码"});
        return false;
    }
    // The flag also steers BuildRecords, so it must be set before the records are built. A
    // standard file skips the stored mapping altogether.
    FStandard = FileHeaderHash() == TemplateHeaderHash();
    if (FStandard) {
        BuildRecords();
        return true;
    }
    // The automatic match runs only when no mapping was taken from the configuration. Neither call
    // sets errorText, so a false result from here comes without a text for the caller.
    return LoadLastMapping() || AutoMatch();
}

// Returns the first sheet, in workbook order, that has one of the two captions anywhere in its
// first ten rows, or -1. A match inside a longer text counts, so "*姓名" is found as well.
int32_t TExcelRoleController::FindSheet() {
    auto book = FExcel->GetWorkbook();
    for (int32_t s = 0; s < book->GetSheetCount(); ++s) {
        auto sheet = book->GetSheet(s);
        if (!sheet) continue;
        for (int32_t row = 0; row <= 9; ++row)
            for (int32_t col = 0; col < sheet->GetColCount(); ++col) {
                const std::string text = rtl::Trim(sheet->GetCellText(col, row));
                if (text.find("证照号码") != std::string::npos ||
                    text.find("姓名") != std::string::npos)
                    return s;
            }
    }
    return -1;
}

int32_t TExcelRoleController::FindHeaderRow() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(FFileName), ec)) return -1;
    // The controller can be given another file, so the workbook of an earlier call is closed
    // first.
    FExcel->Close();
    // The header and the example row are all this needs; a long file is refused by the import.
    if (!FExcel->OpenRows(FFileName, framework::MaxImportRows + 1)) return -1;
    const int32_t sheet = FindSheet();
    if (sheet < 0) return -1;
    // GetCells takes no sheet number, so the sheet has to be selected before it is called.
    FExcel->GetWorkbook()->SelectSheet(sheet);
    FSheet = FExcel->GetCells();
    if (!FSheet) return -1;
    for (int32_t row = 0; row <= 9; ++row)
        if (!FSheet->IsRowEmpty(row) && IsHeaderRow(row)) return row;
    return -1;
}

// One cell containing either caption is enough; the row need not have both.
bool TExcelRoleController::IsHeaderRow(int32_t row) {
    for (int32_t col = 0; col < FSheet->GetColCount(); ++col) {
        const std::string text = rtl::Trim(FSheet->GetCellText(col, row));
        if (text.find("姓名") != std::string::npos || text.find("证照号码") != std::string::npos)
            return true;
    }
    return false;
}

// Blank rows under the header are skipped: with the header in row 1 and row 2 empty, a filled row
// 3 becomes the example. No filled row at all means the file has no data to import.
bool TExcelRoleController::FindExampleRow() {
    for (int32_t row = FHeaderRow + 1; row < FSheet->GetRowCount(); ++row)
        if (!FSheet->IsRowEmpty(row)) {
            FExampleRow = row;
            return true;
        }
    return false;
}

std::string TExcelRoleController::ExampleOf(int32_t col) {
    return col < 0 || FExampleRow < 0 ? std::string() : rtl::Trim(FSheet->GetCellText(col, FExampleRow));
}

// Read afresh from the open sheet on each call. The raw cell texts are passed on, since HeaderHash
// does the trimming and star removal for both the file and the template.
uint32_t TExcelRoleController::FileHeaderHash() {
    std::vector<std::string> cells;
    for (int32_t col = 0; FSheet && col < FSheet->GetColCount(); ++col)
        cells.push_back(FSheet->GetCellText(col, FHeaderRow));
    return HeaderHash(cells);
}

// Uses the global Excel service, because FExcel holds the user's workbook that FSheet is read
// from. The template's header is expected in row 0, while the file's may be in any of the first
// ten rows. A template that does not open counts as hash 0.
uint32_t TExcelRoleController::TemplateHeaderHash() {
    auto excel = framework::GetGlobalVars()->GetExcelService();
    excel->Close();
    if (!excel->Open(FTemplateFile)) return 0;
    auto sheet = excel->GetCells();
    std::vector<std::string> cells;
    for (int32_t col = 0; sheet && col < sheet->GetColCount(); ++col)
        cells.push_back(sheet->GetCellText(col, 0));
    excel->Close();
    return HeaderHash(cells);
}

std::vector<std::string> TExcelRoleController::HeaderTexts() {
    std::vector<std::string> texts;
    for (int32_t col = 0; FSheet && col < FSheet->GetColCount(); ++col) {
        std::string text = PlainCaption(FSheet->GetCellText(col, FHeaderRow));
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

// The caption must already be in plain form: a header cell "*姓名" is found by "姓名" but not by
// "*姓名". Where two columns have the same caption, the leftmost one is returned.
int32_t TExcelRoleController::ExcelColumnOf(std::string_view caption) {
    if (caption.empty() || !FSheet) return -1;
    for (int32_t col = 0; col < FSheet->GetColCount(); ++col)
        if (PlainCaption(FSheet->GetCellText(col, FHeaderRow)) == caption) return col;
    return -1;
}

// `column` is written only on success, so callers may use it only after a true result.
bool TExcelRoleController::IsImportable(std::string_view prop,
                                        rtl::Ref<framework::IColumnInfo>* column) {
    for (int32_t i = 0; FColumns && i < FColumns->GetCount(); ++i) {
        auto info = FColumns->GetItem(i);
        if (info && info->GetIsImport() && info->GetPropName() == prop) {
            if (column) *column = info;
            return true;
        }
    }
    return false;
}

// A mapping is reused only if the last saved import under this configuration key had the same
// header; the mapping itself is then read from the shared section by that hash. The caption line
// is set before this is known, and AutoMatch replaces it when the result is false.
bool TExcelRoleController::LoadLastMapping() {
    FRedVisible = false;
    FCaptionLine = CaptionLastMapping;
    auto config = UserConfig();
    const std::string last = config->ReadValue(FConfigKey, LastImportKey, "");
    const std::string hash = std::to_string(FileHeaderHash());
    if (last.empty() || last != hash) return false;
    FRecords->clear();
    // Only the template's importable columns, each once: an edited configuration cannot make
    // the import fill other fields. Caption and must-flag are the template's own.
    std::vector<std::string> seen;
    for (const auto& e : ReadStoredMapping(config->ReadValue(MappingSection, hash, ""))) {
        rtl::Ref<framework::IColumnInfo> column;
        if (!IsImportable(e.PropName, &column) ||
            std::find(seen.begin(), seen.end(), e.PropName) != seen.end())
            continue;
        seen.push_back(e.PropName);
        TExcelColumnInfoRec rec;
        rec.PropName = e.PropName;
        rec.Caption = column->GetCaption();
        rec.IsMust = column->GetIsMust();
        if (e.Full) {
            // The stored value holds captions, not column numbers, so the column is looked up in
            // the current header. If it is not found, the record stays unmatched, and
            // CheckRequired reports it if the field is a required one.
            rec.ExcelColIndex = ExcelColumnOf(e.ExcelCaption);
            if (rec.ExcelColIndex >= 0) {
                rec.ExcelCaption = e.ExcelCaption;
                rec.SampleValue = ExampleOf(rec.ExcelColIndex);
            }
        }
        FRecords->push_back(std::move(rec));
    }
    // A template column the stored value lacks still gets its (empty) record.
    for (int32_t i = 0; FColumns && i < FColumns->GetCount(); ++i) {
        auto info = FColumns->GetItem(i);
        if (!info->GetIsImport() ||
            std::find(seen.begin(), seen.end(), info->GetPropName()) != seen.end())
            continue;
        seen.push_back(info->GetPropName());
        TExcelColumnInfoRec rec;
        rec.PropName = info->GetPropName();
        rec.Caption = info->GetCaption();
        rec.IsMust = info->GetIsMust();
        FRecords->push_back(std::move(rec));
    }
    // True even if the stored value gave no entries; the importable fields then have empty records
    // for the user to fill.
    return true;
}

bool TExcelRoleController::AutoMatch() {
    FRedVisible = false;
    FCaptionLine = CaptionAutoMatch;
    std::string mapping;
    for (int32_t i = 0; FColumns && i < FColumns->GetCount(); ++i) {
        auto info = FColumns->GetItem(i);
        // The encoder gets its wishes as "caption=property," pairs; a column 姓名 with property P
        // adds "姓名=P,".
        if (info->GetIsImport()) mapping += info->GetCaption() + "=" + info->GetPropName() + ",";
    }
    if (FProgress) FProgress->Start("正在处理文件，请稍等", 100, "进度");
    // Two flags, because the failures differ: LoadExcel returning -1 leads to a message for the
    // user, an exception is only logged. Both return false.
    bool ok = false, failed = false;
    try {
        FEncoder = rtl::MakeRef<TExcelDataEncode>();
        const std::string dict =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetConfigsPath() + "DUDIInfoDict.xml;";
        if (FEncoder->LoadExcel(FFileName, dict, mapping) == -1) {
            failed = true;
        } else {
            BuildRecords();
            ok = true;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmImportExcelRole.AutoMatch]") + e.what());
    }
    // Exceptions derived from std::exception are caught above, so the progress view is also closed
    // after them, and before a message appears.
    if (FProgress) FProgress->Finish();
    if (failed) framework::GlobalVarsUIService()->ShowMessage(EncoderError, "", svclib::mkError);
    return ok;
}

// A standard file gives one record per recognised header column, in workbook order. Otherwise
// there is one record per importable template field, in template order, matched or not; this route
// needs the encoder AutoMatch has loaded.
void TExcelRoleController::BuildRecords() {
    FRecords->clear();
    if (FStandard) {
        for (int32_t col = 0; col < FSheet->GetColCount(); ++col) {
            const std::string cell = rtl::Trim(FSheet->GetCellText(col, FHeaderRow));
            const std::string text = PlainCaption(cell);
            if (text.empty()) continue;
            // Template captions carry the "*" of required columns; the header may not.
            for (int32_t i = 0; i < FColumns->GetCount(); ++i) {
                auto info = FColumns->GetItem(i);
                if (PlainCaption(info->GetCaption()) != text) continue;
                TExcelColumnInfoRec rec;
                rec.PropName = info->GetPropName();
                rec.Caption = info->GetCaption();
                rec.IsMust = info->GetIsMust();
                rec.ExcelCaption = cell;
                rec.ExcelColIndex = col;
                rec.SampleValue = ExampleOf(col);
                FRecords->push_back(std::move(rec));
                // The first template column with this caption wins, so a header column never gives
                // two records.
                break;
            }
        }
        return;
    }
    rtl::Ref<IExcelColumnInfoItems> items;
    // The list was cleared above, so without encoder results it stays empty.
    if (!FEncoder || FEncoder->TryGetColumnItems(items) != 0) return;
    for (int32_t i = 0; i < FColumns->GetCount(); ++i) {
        auto info = FColumns->GetItem(i);
        if (!info->GetIsImport()) continue;
        TExcelColumnInfoRec rec;
        rec.PropName = info->GetPropName();
        rec.Caption = info->GetCaption();
        rec.IsMust = info->GetIsMust();
        for (int32_t j = 0; j < items->GetCount(); ++j) {
            auto item = items->GetColumnItem(j);
            if (item->GetZDM() != rec.PropName) continue;
            // The header text as the file holds it (the encoder's caption lost its blanks), so
            // that the stored mapping finds the column again.
            rec.ExcelColIndex = item->GetColumnIndex();
            rec.ExcelCaption = PlainCaption(FSheet->GetCellText(rec.ExcelColIndex, FHeaderRow));
            if (rec.ExcelCaption.empty()) rec.ExcelCaption = item->GetCaption();
            std::string example;
            // The sample comes from the encoder's own first data row, not from FExampleRow.
            FEncoder->GetCellText(rec.ExcelColIndex, FEncoder->GetFirstDataRow(), example);
            rec.SampleValue = rtl::Trim(example);
            break;
        }
        FRecords->push_back(std::move(rec));
    }
}

// Caption, sample and column number change together, because CheckRequired goes by the caption
// alone. False means only that the record number is out of range; an unknown text is a valid
// choice that clears the match.
bool TExcelRoleController::CommitCell(size_t record, const std::string& text) {
    if (record >= FRecords->size()) return false;
    auto& rec = (*FRecords)[record];
    const int32_t col = ExcelColumnOf(text);
    if (col < 0) {
        rec.ExcelCaption.clear();
        rec.SampleValue.clear();
        rec.ExcelColIndex = -1;
    } else {
        rec.ExcelCaption = text;
        rec.ExcelColIndex = col;
        rec.SampleValue = ExampleOf(col);
    }
    return true;
}

bool TExcelRoleController::CheckRequired() {
    std::string list;
    // Two unmatched required fields give "【姓名】，【证照号码】"; the comma is put in front of every entry
    // but the first.
    for (const auto& rec : *FRecords)
        if (rec.IsMust && rec.ExcelCaption.empty())
            list += rtl::Format(list.empty() ? "【%s】" : "，【%s】", {rec.Caption});
    if (list.empty()) return true;
    FCaptionLine = CaptionRequired;
    FRedFields = list;
    FRedVisible = true;
    return false;
}

// Writes both values LoadLastMapping needs: the header hash as the last import of this key, and
// the records under that hash. The mapping section is shared, so imports of different keys with
// the same header overwrite one another's entry. The hash is read from FSheet, which must still
// show the file the records belong to.
void TExcelRoleController::SaveMapping() {
    auto config = UserConfig();
    const std::string hash = std::to_string(FileHeaderHash());
    config->WriteValue(FConfigKey, LastImportKey, hash);
    config->WriteValue(MappingSection, hash, WriteStoredMapping(*FRecords));
}

}  // namespace withholdview::import
