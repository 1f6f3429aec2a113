/*
 * Turns a JSON list of deductions into stored records by way of in-memory workbooks. ReadElement
 * checks one element's members against the table of kinds and writes its values into the cells of
 * an empty template, and the workbook's own sheets then read that template and hand their records
 * to a TIntakeRun. Refusals are gathered over the whole list, so the caller learns of them in one
 * call. Only when there are none does a single transaction open and save the records. Refused
 * elements travel as ERefused and are caught per element; other exceptions end the call.
 */
#include "deductcore/core/f_ZXFJKCListIntake.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "deductcore/core/f_ZXFJKCExchange.h"
#include "deductcore/sheets/f_ZXFJKCServiceLookups.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {

using deductview::TZXFJKCKind;
using TJson = nlohmann::json;

// Where a field of the list goes in its kind's sheet: a fixed cell (column and row, from 0), or
// a column of a part's rows.
struct TFieldCell {
    const char* Field;
    int Column;  // A = 0
};
struct TRowPart {
    const char* Member;     // the element's member holding the rows
    // Both ends belong to the part, so LastRow is still a row that may be filled.
    int FirstRow, LastRow;  // rows of the sheet, from 1
    std::vector<TFieldCell> Columns;
};
struct TFixedCell {
    const char* Field;
    // Columns count from 0 but rows from 1, so cell C2 is {C, 2}; Put does the shift to the
    // sheet's own row index.
    int Column, Row;  // Row from 1
};
// One kind of deduction: the code the list uses for it, the sheet it is written to, and the fields
// it accepts. A field or row member not named here is refused by ReadElement or PutRows, so a new
// column of the template needs an entry here before the list can fill it.
struct TKindSheet {
    const char* Code;
    TZXFJKCKind Kind;
    const char* Sheet;
    std::vector<TFixedCell> Fields;  // the element's "fields"
    std::vector<TRowPart> Parts;
};

// Column letters as numbers from 0, so that the table below reads like the sheet: A is 0, C is 2
// and N is 13. The order of the names is what gives them their values.
enum : int { A, B, C, D, E, F, G, H, I, J, K, L, M, N };
// The last row the list may fill in a kind's sheet. Together with a part's first row it sets how
// many rows an element can carry.
constexpr int LastSheetRow = 20;

// Takes the first row from the template's layout and not from a constant here, so the rows written
// follow the template when its layout moves.
int FirstDataRow(const char* sheet) {
    for (const auto& layout : deductview::DeductionTemplateLayout())
        if (layout.Name == sheet) return layout.FirstDataRow;
    // Reached only for a name that the layout does not have.
    return 0;
}

// The six kinds as the workbook's sheets read them (the cells of the kind sheets).
std::vector<TKindSheet> MakeKindSheets() {
    using namespace deductview;
    // Two kinds have a second table lower on the same sheet. There the first part ends on the row
    // just above the second heading, and the second part starts two rows below that heading, so
    // rows of one table can't run into the other.
    return {
        {"ZNJY",
         TZXFJKCKind::ZNJY,
         ZNJYSheet,
         {},
         {{"rows",
           FirstDataRow(ZNJYSheet),
           LastSheetRow,
           {{"ZNXM", C},
            {"ZNZZLX", D},
            {"ZNZZHM", E},
            {"ZNCSNY", F},
            {"ZNGJDQ", G},
            {"SJYJD", H},
            {"SJYRQQ", I},
            {"SJYRQZ", J},
            {"JYZZRQ", K},
            {"JDGJDQ", L},
            {"JDXX", M},
            {"FPBL", N},
            {"GX", B}}}}},
        {"JXJY",
         TZXFJKCKind::JXJY,
         JXJYSheet,
         {},
         {{"rows",
           FirstDataRow(JXJYSheet),
           QualificationHeadingRow - 1,
           {{"RXSJ", B}, {"BYSJ", C}, {"JYJD", D}}},
          {"qualifications",
           QualificationHeadingRow + 2,
           LastSheetRow,
           {{"JXJYLX", B}, {"ZSQDSJ", C}, {"ZSMC", D}, {"ZSBH", E}, {"FZJG", F}}}}},
        {"ZFDK",
         TZXFJKCKind::ZFDK,
         ZFDKSheet,
         {{"FWZLDZ_XXDZ", C, 2}, {"JKR", B, 3}, {"FWZSLX", D, 3}, {"FWZSBH", F, 3}, {"HQST", H, 3}},
         {{"rows",
           FirstDataRow(ZFDKSheet),
           LastSheetRow,
           {{"DKFS", B}, {"JRJGMC", D}, {"DKHTBH", E}, {"SCHKRQ", F}, {"DKQX", H}}}}},
        {"ZFZJ",
         TZXFJKCKind::ZFZJ,
         ZFZJSheet,
         {},
         {{"rows",
           FirstDataRow(ZFZJSheet),
           LastSheetRow,
           {{"GZCS", C},
            {"CZFLX", D},
            {"CZFMC", E},
            {"CZFZZLX", F},
            {"CZFTYSHXYDM", G},
            {"FWXXDZ", H},
            {"ZFZLHTBH", I},
            {"ZLRQQ", J},
            {"ZLRQZ", K},
            {"FWZSLX", L},
            {"ZSHM", M}}}}},
        {"SYLR",
         TZXFJKCKind::SYLR,
         SYLRSheet,
         {{"DSZN", C, 2}, {"FTFS", E, 2}, {"BNDYKCJE", G, 2}},
         {{"rows",
           FirstDataRow(SYLRSheet),
           CoSupporterHeadingRow - 1,
           {{"XM", B}, {"ZZLX", C}, {"ZZHM", D}, {"GJDQ", E}, {"YNSRGX", F}, {"CSRQ", G}}},
          {"coSupporters",
           CoSupporterHeadingRow + 2,
           LastSheetRow,
           {{"XM", B}, {"ZZLX", C}, {"ZZHM", D}, {"GJDQ", E}}}}},
        {"DBYL",
         TZXFJKCKind::DBYL,
         DBYLSheet,
         {},
         {{"rows",
           FirstDataRow(DBYLSheet),
           LastSheetRow,
           {{"XM", B},
            {"GX", C},
            {"ZZLX", D},
            {"ZZHM", E},
            {"GJDQ", F},
            {"GRFDJE", G},
            {"YLZCZJE", H}}}}},
    };
}

// The table is built through the plugin-owned holder and handed out by reference. KindSheetOf
// returns pointers into it, and TElement keeps such a pointer, so the table must not be rebuilt or
// changed while elements are being read.
const std::vector<TKindSheet>& KindSheets() {
    static rtl::TPluginOwned<const std::vector<TKindSheet>> kinds;
    return kinds.Get(MakeKindSheets);
}

// Compares the code exactly, including its case. Returns null for an unknown code, which
// ReadElement turns into a refusal.
const TKindSheet* KindSheetOf(std::string_view code) {
    for (const auto& kind : KindSheets())
        if (code == kind.Code) return &kind;
    return nullptr;
}

// A refusal of the list, already naming its element and field.
struct ERefused : std::exception {
    // Holds its own copy of the text, since the strings it was put together from are gone by the
    // time the handler reads it.
    explicit ERefused(std::string text) : Text(std::move(text)) {}
    const char* what() const noexcept override { return Text.c_str(); }
    std::string Text;
};

// Takes the index from 0 and shows it from 1: index 0 becomes “第1条专项附加扣除信息”.
std::string ElementName(size_t index) {
    return rtl::Format("第%d条专项附加扣除信息", {static_cast<int64_t>(index + 1)});
}

// A member's text: a string as it is, a number as its JSON text; absent or null gives "".
std::string MemberText(const TJson& object, const char* member, const std::string& where) {
    const auto found = object.find(member);
    // Absent and null are the same here. A caller that needs a value goes through RequiredText,
    // which refuses the empty text.
    if (found == object.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    // Lets a sender write a year or an amount as a number: 2024 gives "2024", the same text as the
    // string form.
    if (found->is_number()) return found->dump();
    throw ERefused(rtl::Format("%s的【%s】不是文本。", {where, std::string(member)}));
}

// Trims before testing, so a value of blanks alone counts as not filled in. The trimmed text is
// what is returned, and it is also what the duplicate check in TakeDeductionListText compares.
std::string RequiredText(const TJson& object, const char* member, const std::string& where) {
    std::string text = rtl::Trim(MemberText(object, member, where));
    if (text.empty())
        throw ERefused(rtl::Format("%s的【%s】未填写。", {where, std::string(member)}));
    return text;
}

// The list carries document types as codes while the sheet's cell takes the name, so the code is
// translated here. With no dictionary at hand the name stays empty, and the code is refused just
// as an unknown one is.
std::string DocumentKindName(const std::string& code, const std::string& where,
                             const char* member) {
    auto dicts = framework::GetCodeDictService();
    auto dict = dicts ? dicts->GetZZLXCodeDict() : nullptr;
    const std::string name = dict ? dict->GetNameByCode(code) : std::string();
    if (name.empty())
        throw ERefused(rtl::Format("%s的【%s】“%s”不是有效的证件类型。",
                                   {where, std::string(member), ShownValue(code)}));
    return name;
}

// The one place where a sheet row counted from 1 becomes an index from 0: row 2 is stored at index
// 1. Callers must pass the row as the sheet shows it.
void Put(xlsreader::TExcelSheetData& sheet, int column, int row, const std::string& text) {
    sheet.At(column, row - 1) = text;
}

// The deduction template with its headings, as the workbook's sheets expect it.
xlsreader::TMyExcel EmptyTemplate(const std::string& name) {
    // Each element gets a workbook of its own, so no cell of one person can remain in the next
    // one's sheets. The element's name takes the place of a file name.
    xlsreader::TMyExcel workbook;
    workbook.FileName = name;
    for (const auto& layout : deductview::DeductionTemplateLayout()) {
        if (workbook.SheetCount >= xlsreader::MaxSheets) break;
        xlsreader::TExcelSheetData sheet;
        for (const auto& heading : layout.Headings) {
            // Splits a cell name into one column letter and a row: "C2" gives column 2 and row 2.
            // It works for columns A to Z only, because just the first character is taken as the
            // letter.
            const int column = heading.Cell[0] - 'A';
            const int row = std::stoi(heading.Cell.substr(1));
            Put(sheet, column, row, heading.Text);
        }
        // SheetNames and Sheets are parallel: the name at an index belongs to the sheet at that
        // index. The count goes up only after both are set, and SheetNamed relies on that.
        workbook.SheetNames[size_t(workbook.SheetCount)] = layout.Name;
        workbook.Sheets.push_back(std::move(sheet));
        ++workbook.SheetCount;
    }
    return workbook;
}

// Returns a reference into the workbook's list of sheets. It stays good only while no sheet is
// added, so the template must be complete before this is called.
xlsreader::TExcelSheetData& SheetNamed(xlsreader::TMyExcel& workbook, const char* name) {
    for (int32_t i = 0; i < workbook.SheetCount; ++i)
        if (workbook.SheetNames[size_t(i)] == name) return workbook.Sheets[size_t(i)];
    // A kind whose sheet is not in the template is a fault of the program and not of the list. It
    // is therefore not an ERefused, and it ends the whole call instead of being gathered with the
    // refusals.
    throw std::logic_error("the template has no sheet " + std::string(name));
}

// The member's rows written into their part of the sheet; every field must be the part's.
void PutRows(xlsreader::TExcelSheetData& sheet, const TJson& element, const TRowPart& part,
             const std::string& where) {
    // A part that is absent or null leaves its rows blank. Whether the deduction can do without
    // them is for the sheet's own checks to say.
    const auto found = element.find(part.Member);
    if (found == element.end() || found->is_null()) return;
    const std::string partName = where + "的【" + part.Member + "】";
    if (!found->is_array()) throw ERefused(partName + "不是数组。");
    // Both end rows count: a part from row 4 to row 20 has room for 20 - 4 + 1 = 17 rows, and an
    // 18th is refused before anything of the part is written.
    const size_t room = size_t(part.LastRow - part.FirstRow + 1);
    if (found->size() > room)
        throw ERefused(rtl::Format("%s超过%d行。", {partName, static_cast<int64_t>(room)}));
    int row = part.FirstRow;
    for (const TJson& item : *found) {
        const std::string rowName =
            rtl::Format("%s第%d行", {partName, static_cast<int64_t>(row - part.FirstRow + 1)});
        if (!item.is_object()) throw ERefused(rowName + "不是JSON对象。");
        for (const auto& [field, value] : item.items()) {
            // An unknown field is refused and not skipped, so a misspelt name reaches the sender
            // as an error and not as a silently empty cell.
            const TFieldCell* cell = nullptr;
            for (const auto& column : part.Columns)
                if (field == column.Field) cell = &column;
            if (!cell)
                throw ERefused(rtl::Format("%s的字段【%s】不是该扣除类型的字段。",
                                           {rowName, ShownValue(field)}));
            // Reads the value again by name through MemberText, which gives numbers their text and
            // null an empty cell, and refuses objects, arrays and booleans.
            Put(sheet, cell->Column, row, MemberText(item, cell->Field, rowName));
        }
        // Moves on for an empty object as well, so a row's number in a message stays its place in
        // the array.
        ++row;
    }
}

// One element as the deduction workbook of its person and kind.
struct TElement {
    const TKindSheet* Kind = nullptr;
    // The values as the list gave them, with the document type still as its code. They form the
    // key of the duplicate check.
    std::string Zzlx, Zzhm, Year;
    xlsreader::TMyExcel Workbook;
};

// Builds the workbook of one element or throws ERefused at the first thing wrong with it, so an
// element adds at most one refusal from here. The kind is read before the members are checked,
// because the kind decides which row members are allowed.
TElement ReadElement(const TJson& element, size_t index) {
    const std::string where = ElementName(index);
    if (!element.is_object()) throw ERefused(where + "不是JSON对象。");
    TElement read;
    read.Zzlx = RequiredText(element, "identificationType", where);
    read.Zzhm = RequiredText(element, "identificationNo", where);
    read.Year = RequiredText(element, "year", where);
    const std::string kind = RequiredText(element, "kind", where);
    read.Kind = KindSheetOf(kind);
    if (!read.Kind)
        throw ERefused(
            rtl::Format("%s的【kind】“%s”不是有效的扣除类型。", {where, ShownValue(kind)}));
    constexpr std::string_view members[] = {
        "identificationType", "identificationNo", "year", "kind", "spouse", "fields"};
    for (const auto& [member, value] : element.items()) {
        bool known = std::find(std::begin(members), std::end(members), member) != std::end(members);
        // Besides the common members only the parts of this kind are known: "qualifications"
        // passes for JXJY and is refused for ZNJY.
        for (const auto& part : read.Kind->Parts) known = known || member == part.Member;
        if (!known)
            throw ERefused(
                rtl::Format("%s的【%s】不是该扣除类型的成员。", {where, ShownValue(member)}));
    }

    // The kind's sheet before the front page, which asks the dictionaries.
    read.Workbook = EmptyTemplate(where);
    // The template is complete by now and gets no more sheets, so this reference and the one to
    // the front page stay good to the end.
    auto& sheet = SheetNamed(read.Workbook, read.Kind->Sheet);
    if (const auto fields = element.find("fields"); fields != element.end() && !fields->is_null()) {
        const std::string fieldsName = where + "的【fields】";
        if (!fields->is_object()) throw ERefused(fieldsName + "不是JSON对象。");
        for (const auto& [field, value] : fields->items()) {
            const TFixedCell* cell = nullptr;
            for (const auto& fixed : read.Kind->Fields)
                if (field == fixed.Field) cell = &fixed;
            if (!cell)
                throw ERefused(rtl::Format("%s的字段【%s】不是该扣除类型的字段。",
                                           {fieldsName, ShownValue(field)}));
            // The fixed cells lie outside the row parts. A kind with none, such as ZNJY, refuses
            // whatever name stands in "fields".
            Put(sheet, cell->Column, cell->Row, MemberText(*fields, cell->Field, fieldsName));
        }
    }
    for (const auto& part : read.Kind->Parts) PutRows(sheet, element, part, where);
    auto& front = SheetNamed(read.Workbook, deductview::FrontPageSheet);
    Put(front, D, 1, read.Year);
    Put(front, D, 2, DocumentKindName(read.Zzlx, where, "identificationType"));
    Put(front, J, 2, read.Zzhm);
    // Written first as “无” (no spouse) and replaced below when the element has a spouse, so the
    // cell is filled in both cases.
    Put(front, D, 6, "无");
    if (const auto spouse = element.find("spouse"); spouse != element.end() && !spouse->is_null()) {
        const std::string spouseName = where + "的【spouse】";
        if (!spouse->is_object()) throw ERefused(spouseName + "不是JSON对象。");
        Put(front, D, 6, "有");
        const std::string kindCode = MemberText(*spouse, "identificationType", spouseName);
        // An empty kind is left to the front page's own check.
        if (!kindCode.empty())
            Put(front, D, 7, DocumentKindName(kindCode, spouseName, "identificationType"));
        Put(front, J, 6, MemberText(*spouse, "name", spouseName));
        Put(front, J, 7, MemberText(*spouse, "identificationNo", spouseName));
    }
    return read;
}

// The import run one element's workbook is processed in: its accepted records, or the text of
// why the workbook was not taken whole.
class TIntakeRun : public deductview::IZXFJKCImportRun {
public:
    deductview::TZXFJKCImportOutcomes& Outcomes() override { return FOutcomes; }
    void AddFailedFile(const std::string&, const std::string& message) override {
        // Messages are appended one after another, so later ones don't replace the first.
        FFailed += message;
    }
    void AcceptRecord(TZXFJKCKind, rtl::Ref<IUlv_ZXFJKC_SBZB> record) override {
        // Only collects. Nothing is saved while elements are being read, since a later element may
        // still be refused.
        Records.push_back(std::move(record));
    }
    // Empty when the workbook was imported whole.
    std::string Refusal() const {
        // The order matters: a failed workbook explains itself best, then come the partly taken
        // ones, and the general text is left for a run that reported neither but imported nothing.
        if (!FFailed.empty()) return FFailed;
        if (FOutcomes.PartialCount > 0) return FOutcomes.PartialList;
        // The workbook's own text speaks of an Excel file the list never was.
        if (FOutcomes.SuccessCount == 0) return "没有可导入的扣除信息。";
        return {};
    }

    std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> Records;

private:
    deductview::TZXFJKCImportOutcomes FOutcomes;
    std::string FFailed;
};

// Brings messages of the sheets to one form, trimmed lines joined by CRLF without blank ones:
// "a\n\n b\n" becomes "a\r\nb".
std::string Lines(const std::string& text) {
    std::string lines;
    for (const std::string& line : rtl::Split(text, "\n")) {
        const std::string trimmed = rtl::Trim(line);
        if (trimmed.empty()) continue;
        if (!lines.empty()) lines += "\r\n";
        lines += trimmed;
    }
    return lines;
}

// Joins the refusals, one below the other. The code tells the caller how to read the message: 1
// means it is the text itself, 2 means it is what saving the report gave back.
void Refuse(framework::IErrorInfo& error, const std::vector<std::string>& refusals) {
    std::string text;
    for (const auto& refusal : refusals) text += (text.empty() ? "" : "\r\n") + refusal;
    // The limit counts bytes, not characters, so Chinese text reaches it well before 1024
    // characters.
    if (text.size() <= MaxRefusalInMessage) {
        error.SetError(1, text);
        return;
    }
    // Too long for a message: the caller shows the report file.
    error.SetError(2, framework::SaveReportToTempFile(text + "\r\n"));
}

}  // namespace

int32_t TakeDeductionListText(const std::string& text, framework::IErrorInfo& error) {
    framework::TDebugScope trace("TUlv_ZXFJKC_CategoryManager.TakeDeductionList");
    try {
        error.Clear();
        if (rtl::Trim(text).empty()) {
            error.SetError(1, "没有专项附加扣除信息。");
            return -1;
        }
        // Tested before parsing, so an oversized text costs no parsing. A text of exactly 8 MiB
        // still passes.
        if (text.size() > MaxDeductionListBytes) {
            error.SetError(1, "专项附加扣除信息列表过大。");
            return -1;
        }
        const TJson list = rtl::ParseOutsideJson<TJson>(text);
        if (!list.is_array()) {
            error.SetError(1, "专项附加扣除信息列表不是JSON数组。");
            return -1;
        }
        if (list.size() > MaxDeductionListElements) {
            error.SetError(1, rtl::Format("专项附加扣除信息列表超过%d条。",
                                          {static_cast<int64_t>(MaxDeductionListElements)}));
            return -1;
        }

        deductview::TZXFJKCServiceWorkbookSheets sheets;
        std::vector<std::string> refusals;
        // The index stays with each record so that a failed save can name the element the record
        // came from.
        std::vector<std::pair<size_t, rtl::Ref<IUlv_ZXFJKC_SBZB>>> accepted;
        // Maps document type, document number, year and kind to the first element that had them.
        // Elements refused by ReadElement never get here, so they are not compared.
        std::map<std::tuple<std::string, std::string, std::string, std::string>, size_t> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            try {
                TElement element = ReadElement(list[i], i);
                const auto key =
                    std::make_tuple(element.Zzlx, element.Zzhm, element.Year, element.Kind->Code);
                // emplace leaves an existing entry alone and returns it. When elements 0 and 2
                // share a key, the third is refused and the message names the first through
                // at->second = 0.
                if (const auto [at, added] = seen.emplace(key, i); !added)
                    throw ERefused(rtl::Format("%s与%s是同一纳税人同一年度的同一扣除类型。",
                                               {ElementName(i), ElementName(at->second)}));
                TIntakeRun run;
                // The result comes back through the run and not as a return value, so Refusal must
                // be asked before the records are taken.
                sheets.Sheets().ProcessSingleMemoryExcel(element.Workbook, run);
                if (const std::string refusal = run.Refusal(); !refusal.empty())
                    throw ERefused(ElementName(i) + "：\r\n" + Lines(refusal));
                for (auto& record : run.Records) accepted.emplace_back(i, record);
            } catch (const ERefused& refused) {
                // The loop goes on after a refusal, so one call reports what is wrong in the other
                // elements too.
                refusals.push_back(refused.Text);
            }
        }
        // From here on the list is known to be accepted whole; the database is not opened for
        // saving before that.
        if (!refusals.empty()) {
            Refuse(error, refusals);
            return -1;
        }

        auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
        // Declared after db, so it is destroyed first, while the connection it works on is still
        // held.
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) {
            error.SetError(1, "保存专项附加扣除信息失败：" + transaction.Error());
            return -1;
        }
        for (auto& [index, record] : accepted) {
            if (record->Save(0)) continue;
            auto last = record->GetLastError();
            error.SetError(1, ElementName(index) + "保存失败：" +
                                  (last ? last->GetErrorMsg() : std::string()));
            return -1;  // the scope rolls back
        }
        // A failed commit is reported like a failed save: the caller gets -1 and may hand over the
        // list again.
        if (!transaction.Commit()) {
            error.SetError(1, "保存专项附加扣除信息失败：" + transaction.Error());
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        // Takes what is not a refusal of one element, such as a missing database connection. It
        // goes to the log as well as to the caller.
        framework::DebugLogError(std::string("[TUlv_ZXFJKC_CategoryManager.TakeDeductionList]") +
                                 e.what());
        error.SetError(1, std::string("接收专项附加扣除信息失败：") + e.what());
        return -1;
    }
}

}  // namespace deductcore
