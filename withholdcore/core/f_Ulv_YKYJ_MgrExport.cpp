/*
 * Writes income rows to a workbook, copies the import template to a place the user picks, and
 * applies one operation to a column across many rows. The export and edit entry points check
 * initialisation and choose a progress view, then pass the work to a Do method; both layers run
 * under RunGuarded with the same FLastError. Cell values are reached through the manager's column
 * list, FColumnInfos, by index. Exports and edits report through the return value plus FLastError,
 * whose text may be a failure, a success summary or the name of a report file, so its code has to
 * be read with it.
 */
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_MessagePump.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IUIService.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"

// The export of income rows to workbooks, the download of the import template and the edit of
// one column of many rows.
namespace withholdcore {

namespace {

constexpr const char* NothingText = "没有可处理的数据！";
constexpr int32_t ExportCodeMessage = 1;
// With this code the error text is a file name, not a message. DoModifyEntireColumn stores its own
// report this way and also checks for the code after SaveObjects, to load the file's contents
// instead of showing its name.
constexpr int32_t ExportCodeReportFile = 2;
constexpr int32_t FileTypeExcel = 1;

// Finishes the view on every way out.
struct TFinishView {
    svclib::IProgressView& View;
    ~TFinishView() { View.Finish(); }
};

// One column of an export: its index in the manager's list (-1: the manager has none) and its
// caption.
struct TExportColumn {
    // A column with -1 is still exported: its caption stands in the header and its cells are empty
    // text, so the sheet keeps the layout of the grid.
    int32_t Index;
    std::string Caption;
    bool Number;
};

// A four-decimal amount as plain text: "150", "12.5".
std::string PlainDecimal(rtl::Currency value) {
    // Relies on ToString(4) writing the decimal point, which stops the loop: "150.0000" shrinks to
    // "150." and then "150", keeping the zero that belongs to the whole part. "0.0000" ends as
    // "0".
    std::string text = value.ToString(4);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The new text of a number column: old op operand. Unreadable texts count as 0, an unreadable
// divisor as 1.
// Throws rtl::Exception for a division by zero.
std::string Calculate(std::string_view op, int32_t columnType, std::string_view old,
                      std::string_view operand) {
    // Integer columns are computed in int64_t and never pass through Currency, so a quotient is
    // cut towards zero: "7" ÷ "2" gives "3".
    if (columnType == ColumnInteger) {
        int64_t a = 0, b = 0;
        if (!rtl::TryStrToInt64(rtl::Trim(old), a)) a = 0;
        // Readability is kept apart from the value because an unreadable operand means different
        // things: with old "12" and operand "x", ＋ gives "12", × gives "0" and ÷ gives "12".
        const bool readable = rtl::TryStrToInt64(rtl::Trim(operand), b);
        if (op == "＋") return std::to_string(a + (readable ? b : 0));
        if (op == "－") return std::to_string(a - (readable ? b : 0));
        if (op == "×") return std::to_string(a * (readable ? b : 0));
        if (!readable) b = 1;
        if (b == 0) throw rtl::Exception("除数不能为零。");
        return std::to_string(a / b);
    }
    const rtl::Currency a = rtl::Currency::TryParse(old).value_or(rtl::Currency());
    // An empty operand reads as no number here (the money parser would give 0).
    const auto parsed =
        rtl::Trim(operand).empty() ? std::nullopt : rtl::Currency::TryParse(operand);
    // After this line b is zero for a typed 0 as well as for an unreadable operand; the division
    // below therefore looks at parsed, not at b, to decide whether to divide by 1.
    const rtl::Currency b = parsed.value_or(rtl::Currency());
    if (op == "＋") return PlainDecimal(a + b);
    if (op == "－") return PlainDecimal(a - b);
    if (op == "×") return PlainDecimal(a * b);
    // Reached for ÷ by elimination: the caller lets only the four signs of IsArithmetic through,
    // so a fifth sign added there needs its own branch here and in the integer part.
    return PlainDecimal(a.Div(parsed ? b : rtl::Currency::FromInt(1)));
}

// The signs are compared as the exact characters written here; an ASCII "+" or "/" does not match
// and ends up as an unsupported operation in the edit report. "=" is left out because the edit
// handles it before asking.
bool IsArithmetic(std::string_view op) {
    return op == "＋" || op == "－" || op == "×" || op == "÷";
}

// The message of an error entry in a report: a hint loses its first line break.
std::string ReportMessage(const TErrorEntry& entry) {
    std::string text = entry.Message;
    // Error texts pass unchanged. For a hint only the first break goes: "a\r\nb\r\nc" becomes
    // "ab\r\nc".
    if (!entry.IsError) {
        const size_t mark = text.find("\r\n");
        if (mark != std::string::npos) text.erase(mark, 2);
    }
    return text;
}

}  // namespace

// --- export

int32_t TUlv_YKYJ_TaxItemManager::ExportObjects(framework::IExportInfo* info,
                                                svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.ExportObjects",
                                 [&]() -> int32_t {
                                     if (EnsureInited() != 0) return -1;
                                     auto view = ProgressOrDefault(progress);
                                     return DoExportObjects(info, nullptr, false, *view);
                                 });
}

int32_t TUlv_YKYJ_TaxItemManager::ExportObjects(framework::IExportInfo* info,
                                                framework::IColumnInfos* columns,
                                                svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.ExportObjects",
                                 [&]() -> int32_t {
                                     if (EnsureInited() != 0) return -1;
                                     // Refused here because DoExportObjects reads a null list as
                                     // "use the manager's own columns" and would export a
                                     // different set without saying so.
                                     if (!columns) throw rtl::Exception("导出的列信息不能为空。");
                                     auto view = ProgressOrDefault(progress);
                                     return DoExportObjects(info, columns, false, *view);
                                 });
}

// Same export with a leading column of error details. Rows are not filtered on the way, so those
// without an error are written too; which rows appear is decided by the items in info.
int32_t TUlv_YKYJ_TaxItemManager::ExportErrorObjects(framework::IExportInfo* info,
                                                     svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.ExportErrorObjects",
                                 [&]() -> int32_t {
                                     if (EnsureInited() != 0) return -1;
                                     auto view = ProgressOrDefault(progress);
                                     return DoExportObjects(info, nullptr, true, *view);
                                 });
}

// Row 0 of the sheet holds the captions and item i - 1 goes to row i. With columns null the
// manager's exportable columns are used. Success also sets FLastError, under the same code as the
// failures set here, so only the return value tells the two apart.
int32_t TUlv_YKYJ_TaxItemManager::DoExportObjects(framework::IExportInfo* info,
                                                  framework::IColumnInfos* columns,
                                                  bool errorColumn,
                                                  svclib::IProgressView& progress) {
    const char* name = errorColumn ? "TUlv_YKYJ_TaxItemManager.DoExportErrorObjects"
                                   : "TUlv_YKYJ_TaxItemManager.DoExportObjects";
    return framework::RunGuarded(FLastError.Get(), name, [&]() -> int32_t {
        // A null info ends up as count 0 and leaves through the check below, which is why info can
        // be used without a test after it.
        auto rows = info ? info->GetItems() : nullptr;
        const int32_t count = rows ? rows->GetCount() : 0;
        if (count == 0) {
            SetLastError(ExportCodeMessage, NothingText);
            return -1;
        }
        if (info->GetFileType() != FileTypeExcel) {
            SetLastError(ExportCodeMessage, "不支持该类型文件的导出。");
            return -1;
        }
        auto excel = GlobalVarsExcelService();
        // A failed save further down returns with the workbook still open, so whatever the service
        // may hold is closed before a new one is fetched.
        excel->Close();
        auto workbook = excel->GetWorkbook();
        auto sheet = workbook ? workbook->GetFirstSheet() : nullptr;
        if (!sheet) throw rtl::Exception(excel->GetLastError());

        std::vector<TExportColumn> out;
        if (columns) {
            // The grid's visible columns, each read through the manager's column of its property.
            for (int32_t i = 0; i < columns->GetCount(); ++i) {
                auto column = columns->GetItem(i);
                if (!column || !column->GetVisible()) continue;
                // Matched by property name, because captions and order belong to the grid. The
                // caption written is the grid's, while the value comes from the manager's column.
                const int32_t index = FColumnInfos->IndexOfPropName(column->GetPropName());
                const bool number =
                    index >= 0 && IsNumberColumn(FColumnInfos->GetItem(index)->GetColumnType());
                out.push_back({index, column->GetCaption(), number});
            }
        } else {
            for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
                auto column = FColumnInfos->GetItem(i);
                if (!column || !column->GetIsExport()) continue;
                out.push_back({i, column->GetCaption(), IsNumberColumn(column->GetColumnType())});
            }
        }
        // Moves the data columns right when the error details take column 0. With 5 columns in an
        // error export, width is 6 and the data fills columns 1 to 5.
        const int32_t shift = errorColumn ? 1 : 0;
        const int32_t width = static_cast<int32_t>(out.size()) + shift;
        if (errorColumn) sheet->WriteText(0, 0, "错误详情");
        for (size_t j = 0; j < out.size(); ++j) {
            sheet->WriteText(static_cast<int32_t>(j) + shift, 0, out[j].Caption);
        }
        // The sheet spans every row at once.
        if (width > 0) sheet->WriteText(width - 1, count, "");

        // Created before Start, so Finish also runs if Start or a later call throws.
        TFinishView finish{progress};
        progress.Start("", count, "");
        for (int32_t i = 1; i <= count; ++i) {
            progress.SetPosition(i - 1);
            progress.SetCaption(rtl::Format("正在导出[%d/%d]，请稍等", {i, count}));
            framework::ProcessMessages();
            auto row = rtl::Query<IUlv_YKYJ_TaxItem>(rows->GetItem(i - 1));
            if (errorColumn)
                sheet->WriteText(0, i, row ? ErrorDetailsText(row->GetErrorMsg()) : "");
            for (size_t j = 0; j < out.size(); ++j) {
                const int32_t col = static_cast<int32_t>(j) + shift;
                const std::string text =
                    out[j].Index >= 0 ? GetTextByColumn(row.Get(), out[j].Index) : std::string();
                // Number columns are written as numeric cells. A text that does not parse as an
                // amount becomes 0, not a text cell in the middle of a numeric column.
                if (out[j].Number) {
                    const auto value = rtl::Currency::TryParse(text);
                    sheet->WriteNumber(col, i, value ? value->ToDouble() : 0.0);
                } else {
                    sheet->WriteText(col, i, text);
                }
            }
        }
        // Starts at shift, so the column of error details is not fitted to its text.
        for (int32_t col = shift; col < width; ++col) workbook->AutoFitColumn(col);
        if (!excel->SaveToFile(info->GetFileName())) {
            SetLastError(ExportCodeMessage,
                         rtl::Format("写文件失败，失败原因：%s", {excel->GetLastError()}));
            return -1;
        }
        // The rows name persons and their incomes: the file is the user's alone.
        rtl::MakeFilePrivate(excel->GetSavedFileName());
        // Comes after GetSavedFileName: access is restricted on the name the service reports as
        // saved, which need not be the one requested in info.
        excel->Close();
        progress.SetPosition(count);
        SetLastError(ExportCodeMessage, rtl::Format("成功导出%d条信息。", {count}));
        return 0;
    });
}

// --- the import template

int32_t TUlv_YKYJ_TaxItemManager::DownLoadTemplet() {
    // Talks to the user through message boxes and does not set FLastError itself. Returns 0 after
    // a copy and also when the user cancels the dialog; -1 means the template is absent or the
    // target could not be written.
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.DownLoadTemplet", [&]() -> int32_t {
            namespace fs = std::filesystem;
            auto ui = framework::GetUIService();
            const std::string templet = GetTempletFileName();
            if (!fs::is_regular_file(templet)) {
                ui->ShowMessage("模板文件不存在！", "提示", svclib::mkWarning);
                return -1;
            }
            std::string target =
                ui->SelectSaveFile("保存", "导出EXCEL文件（*.xls）|*.xls", GetSDXMName() + ".xls");
            if (target.empty()) return 0;
            std::string extension = fs::path(target).extension().string();
            // The lambda takes unsigned char because std::tolower is undefined for negative
            // values, which bytes of a non-ASCII name can be where char is signed.
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The suffix is appended, not replaced: "a.XLS" stays as it is, "a" becomes "a.xls"
            // and "a.xlsx" becomes "a.xlsx.xls".
            if (extension != ".xls") target += ".xls";
            std::error_code error;
            // Tested after the suffix is added, so the check covers the final name. If the query
            // itself fails it yields false, and the copy below gets to report the problem.
            if (fs::is_directory(target, error)) {
                ui->ShowMessage("重命名已存在文件出错。", "提示", svclib::mkWarning);
                return -1;
            }
            // An existing file is replaced with no question asked here. The overload with error
            // reports failure through the variable, so the user sees the specific message below.
            fs::copy_file(templet, target, fs::copy_options::overwrite_existing, error);
            if (error) {
                ui->ShowMessage("模板下载失败：文件保存到目标路径失败。", "提示", svclib::mkError);
                return -1;
            }
            ui->ShowMessage("模板下载成功", "提示", svclib::mkInfo);
            return 0;
        });
}

// --- whole-column edit

int32_t TUlv_YKYJ_TaxItemManager::ModifyEntireColumn(IUlv_YKYJ_TaxItems* items, std::string_view op,
                                                     std::string_view caption,
                                                     std::string_view operand,
                                                     svclib::IProgressView* progress) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.ModifyEntireColumn", [&]() -> int32_t {
            if (EnsureInited() != 0) return -1;
            auto view = ProgressOrDefault(progress);
            // Comes before the rows are looked at, so a refused month gives -1 even when the list
            // is empty.
            if (RefuseDeclaredMonth() != 0) return -1;
            if (!items || items->GetCount() == 0) {
                SetLastError(ExportCodeMessage, NothingText);
                // Differs from the -1 of the other refusals, so a caller can tell an empty list
                // from a failure.
                return 6;
            }
            return DoModifyEntireColumn(*items, op, caption, operand, *view);
        });
}

// Edits each row in memory, verifies it, collects the accepted ones and saves them with a single
// SaveObjects call. Refused rows do not stop the others; they are described in the report. The
// return value reflects only an unknown column or the save: if every row is refused it is still 0,
// and the report file named in FLastError tells the details.
int32_t TUlv_YKYJ_TaxItemManager::DoModifyEntireColumn(IUlv_YKYJ_TaxItems& items,
                                                       std::string_view op,
                                                       std::string_view caption,
                                                       std::string_view operand,
                                                       svclib::IProgressView& progress) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.DoModifyEntireColumn", [&]() -> int32_t {
            const int32_t index = FColumnInfos->IndexOfCaption(caption);
            if (index < 0) {
                SetLastErrorFmt(2002041, "列[%s]不存在，请检查。", {caption});
                return -1;
            }
            auto column = FColumnInfos->GetItem(index);
            const std::string prop = column->GetPropName();
            const int32_t type = column->GetColumnType();
            const bool arithmetic = type == ColumnInteger || IsNumberColumn(type);
            auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();

            const std::string title = GetSDXMName() + " 修改[" + column->GetCaption() + "]信息";
            std::string blocks;
            auto changed = NewTaxItems();
            const int32_t count = items.GetCount();
            {
                // The enclosing block makes Finish run before the save below starts the same view
                // a second time.
                TFinishView finish{progress};
                progress.Start("", 100, "进度");
                for (int32_t i = 0; i < count; ++i) {
                    progress.SetPosition(i);
                    progress.SetCaption(rtl::Format("正在修改整列[%d/%d], 请稍等", {i + 1, count}));
                    framework::ProcessMessages();
                    auto row = items.GetTaxItem(i);
                    if (!row) continue;
                    // Labour, royalty and franchise rows derive their fee before the edit.
                    if (rtl::Query<IUlv_YKYJ_TaxItemLWBC>(row) ||
                        rtl::Query<IUlv_YKYJ_TaxItemGCSD>(row) ||
                        rtl::Query<IUlv_YKYJ_TaxItemTXQSYFSD>(row)) {
                        // Has to run before the old text is read below, so that arithmetic on the
                        // fee starts from the derived value.
                        row->Calc("");
                    }
                    std::string line = rtl::Format("纳税人[%s]：", {row->GetXM()});
                    // Needed twice: as the left operand of the calculation and to put the column
                    // back if the row is refused.
                    const std::string old = GetTextByColumn(row.Get(), index);
                    std::string value;
                    if (op == "=") {
                        value = operand;
                    } else if (IsArithmetic(op) && arithmetic) {
                        value = Calculate(op, type, old, operand);
                    } else {
                        // Also reached when an arithmetic sign meets a column that is not numeric.
                        // FLastError serves only to format the text here: it is read back at once
                        // and replaced by the report at the end.
                        SetLastErrorFmt(2002040, "不支持的操作[%s]。", {op});
                        blocks += "\r\n" + line + FLastError->GetErrorMsg() + "\r\n";
                        continue;
                    }
                    SetTextByColumnIndex(row.Get(), index, value);
                    // Set before Verify so that the check can see which column was edited, and
                    // removed on both ways out of the loop body, after a refusal as well as after
                    // acceptance.
                    row->SetTagValue("COL_USERCHANGE", prop);
                    if (prop != "BQQTKC.JCFY") row->SetTagValue("COL_READONLY", "BQQTKC.JCFY");
                    if (row->Verify("") != 0) {
                        line = rtl::Format(
                            "提示 姓名：%s 证照类型：%s 证照号码：%s",
                            {row->GetXM(), zzlx->GetNameByCode(row->GetZZLX()), row->GetZZHM()});
                        for (const TErrorEntry& entry : ReadErrorEntries(row->GetErrorMsg())) {
                            line += "\r\n" + ReportMessage(entry);
                        }
                        blocks += "\r\n" + line + "\r\n";
                        // A nonzero Verify alone does not refuse the row, since the entries may be
                        // mere hints. Those are reported and the row is still saved; only HasError
                        // puts the old text back and leaves the row out.
                        if (row->HasError()) {
                            SetTextByColumnIndex(row.Get(), index, old);
                            row->DeleteTagName("COL_USERCHANGE");
                            continue;
                        }
                    }
                    row->SetGXBZ(1);
                    changed->AddTaxItem(row);
                    row->DeleteTagName("COL_USERCHANGE");
                }
            }
            // The first number includes null and refused rows. With 10 items, of which 1 is null
            // and 2 are refused, the text says 10 processed and 7 edited.
            const std::string result =
                rtl::Format("共处理[%d]条信息，其中成功编辑[%d]条。", {count, changed->GetCount()});

            // Nothing changed: nothing to save, and the report says so.
            int32_t saved = 0;
            std::string message;
            if (changed->GetCount() > 0) {
                TFinishView finish{progress};
                progress.Start("正在保存修改, 请稍等", 100, "进度");
                saved = SaveObjects(changed.Get(), "SAVETYPE=UPDATE;", &progress);
                // Read straight after the save, because the SetLastError below overwrites it with
                // the name of the report.
                message = FLastError->GetErrorMsg();
                if (FLastError->GetErrorCode() == ExportCodeReportFile) {
                    message = rtl::FromGbk(framework::LoadStringFromFile(message));
                }
            }
            // The banner's title is two lines: the change and its result.
            const std::string report =
                framework::ReportBanner(title + "\r\n" + result) + blocks + "\r\n" + message;
            // Set on success too, so after either outcome of the save the error text names the
            // report file.
            SetLastError(ExportCodeReportFile, framework::SaveReportToTempFile(report));
            return saved == 0 ? 0 : -1;
        });
}

}  // namespace withholdcore
