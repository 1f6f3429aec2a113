/*
 * Writes one workbook per person into a folder, each a filled copy of the deduction template.
 * ExportWorkbooks checks folder and template, lets PersonsOf pick the persons, and for each one
 * passes the records from RecordsOf through PersonWorkbookCells to WriteWorkbook. The `kind`
 * argument matters just for picking persons when none are given; a workbook draws on the person's
 * records of every kind. One person's failure is noted and the run goes on, so a false result can
 * leave finished files behind.
 */
#include "deductcore/core/f_ZXFJKCExport.h"

#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_ExportName.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "deductcore/sheets/f_ZXFJKCServiceLookups.h"
#include "deductcore/sheets/f_ZXFJKCSheetWriter.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "workbook/TemplateEditor.h"

namespace deductcore {

namespace {

namespace fs = std::filesystem;

void Step(svclib::IProgressView* progress, int32_t position) {
    if (!progress) return;
    // Position 0 opens the display, so it has to come before the other positions.
    if (position == 0) progress->Start("正在导出专项附加扣除信息...", 100, "进度");
    progress->SetPosition(position);
}

// The persons to export: the given ones, else every person with a record of the kind.
std::vector<rtl::Ref<payeecore::INsrItem>> PersonsOf(TKind kind, payeecore::INsrItems* given,
                                                    int32_t kjywrid, const std::string& year) {
    std::vector<rtl::Ref<payeecore::INsrItem>> persons;
    if (given) {
        // An empty list exports nobody; it does not fall back to everyone.
        for (int32_t i = 0; i < given->GetCount(); ++i)
            if (auto person = given->GetNsrItem(i)) persons.push_back(person);
        return persons;
    }
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    auto all = manager->GetAllNsrItems();
    for (const auto& record : LoadRecords(KindDef(kind), kjywrid, year)) {
        // A record whose NSRID is not among the known persons is passed over without a message.
        const int32_t at = all ? all->IndexOfNsrID(record->GetNSRID()) : -1;
        if (at >= 0) persons.push_back(all->GetNsrItem(at));
    }
    return persons;
}

// The person's records of every kind in the year, in the kinds' order.
std::vector<deductview::TKindRecord> RecordsOf(payeecore::INsrItem& person, int32_t kjywrid,
                                               const std::string& year) {
    std::vector<deductview::TKindRecord> records;
    for (TKind kind : AllKinds) {
        auto stored = LoadRecords(KindDef(kind), kjywrid, year, person.GetNSRID());
        if (stored.empty()) continue;
        // PersonWorkbookCells gets the records but not the person, so each record carries it.
        stored.front()->SetNsrItem(rtl::Ref<payeecore::INsrItem>(&person));
        // The cast holds only while both enums number the kinds alike.
        records.push_back({static_cast<deductview::TZXFJKCKind>(kind), stored.front()});
    }
    return records;
}

// Fills a copy of the template with the cells and saves it as `file`, readable by its owner only.
void WriteWorkbook(const fs::path& templateFile, const std::vector<deductview::TSheetCellWrite>& cells,
                   const fs::path& file) {
    workbook::TemplateEditor editor(templateFile);
    std::map<std::string, size_t> sheets;
    for (size_t i = 0; i < editor.SheetCount(); ++i) sheets[editor.SheetName(i)] = i;
    for (const auto& cell : cells) {
        const auto it = sheets.find(cell.Sheet);
        if (it == sheets.end()) throw rtl::Exception("模板文件缺少页签【" + cell.Sheet + "】。");
        editor.SetText(it->second, cell.Column, cell.Row, cell.Text);
    }
    // Built beside the target and renamed last, so the final name never shows a half-written file
    // or wider permissions, and an earlier export survives a failed save.
    const fs::path part = file.string() + ".part";
    editor.SaveAs(part);
    std::error_code ec;
    fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
    if (!ec) fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        throw rtl::Exception("保存文件失败：" + file.filename().string());
    }
}

}  // namespace

bool ExportWorkbooks(TKind kind, payeecore::INsrItems* given, std::string_view folderText,
                     svclib::IProgressView* progress, framework::IErrorInfo& error) {
    error.Clear();
    if (folderText.empty()) {
        error.SetError(1, "导出目录为空。");
        return false;
    }
    const fs::path folder{std::string(folderText)};
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // A folder made here holds persons' data: its owner's only.
        if (!fs::create_directories(folder, ec) || ec) {
            error.SetError(1, "无法创建导出目录：" + folder.string());
            return false;
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    const fs::path templateFile =
        framework::GlobalVarsSubAppInfo()->GetPath() + deductview::DeductionTemplateFile;
    // Tested once here, so a missing template gives one error and not one for each person.
    if (!fs::is_regular_file(templateFile, ec)) {
        error.SetError(1, "模板文件不存在！");
        return false;
    }
    // Read once, so a run that crosses into a new year stays with one year throughout.
    const std::string year = CurrentYear();
    const int32_t kjywrid = framework::GlobalVarsKJYWRID();
    Step(progress, 0);
    const auto persons = PersonsOf(kind, given, kjywrid, year);
    deductview::TZXFJKCServiceLookups lookups;
    deductview::TZXFJKCServiceNames names;
    int32_t written = 0;
    std::string failures;
    for (size_t i = 0; i < persons.size(); ++i) {
        payeecore::INsrItem& person = *persons[i];
        const auto records = RecordsOf(person, kjywrid, year);
        std::vector<deductview::TSheetCellWrite> cells;
        std::string reason;
        if (records.empty()) {
            reason = "【" + person.GetXM() + "】没有" + year + "年度的专项附加扣除信息。";
        } else if (deductview::PersonWorkbookCells(year, records, lookups, names, cells, reason)) {
            try {
                WriteWorkbook(templateFile, cells,
                              folder / ExportFileName(person.GetXM(), person.GetZZHM()));
                ++written;
                // Any text left in `reason` would list this written person as a failure below.
                reason.clear();
            } catch (const std::exception& e) {
                reason = "【" + person.GetXM() + "】" + e.what();
            }
        }
        if (!reason.empty()) failures += reason + "\r\n";
        // Multiplied before dividing: three persons give 33, 66 and 100. With no persons the loop
        // never runs, so nothing is divided by zero.
        Step(progress, int32_t((i + 1) * 100 / persons.size()));
    }
    if (progress) progress->Finish();
    if (!failures.empty()) {
        error.SetError(1, "共导出" + std::to_string(written) + "个人员的专项附加扣除信息，以下人员未导出：\r\n" +
                              failures);
        return false;
    }
    // Success also fills `error`: code 0 with the summary. A run without persons ends here too,
    // with a count of 0.
    error.SetError(0, "导出完成，共导出" + std::to_string(written) + "个人员的专项附加扣除信息。");
    return true;
}

}  // namespace deductcore
