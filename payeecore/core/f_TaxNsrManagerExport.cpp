// The outputs of the person manager over a chosen list: the export to a workbook or a text file
// with a fixed set of columns, the printing of the summary list and of the detail sheets through
// the host's report printer, and the query of persons named in text copied to the clipboard.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_Debug.h"
#include "framework/f_MessagePump.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeecore/core/f_NsrImportText.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IUIService.h"

namespace payeecore {

namespace {

// The exported columns, in file order; a column whose export flag is off is left out.
constexpr const char* ExportProps[] = {
    "GH",          "XM",         "ZZLX",        "ZZHM",          "GJ",
    "XB",          "CSNY",       "NSRZT",       "SFGY",          "LXDH",
    "NSRSBH",      "SFCJ",       "SFLS",        "SFGL",          "CJZH",
    "LSZH",        "RZSGRQ",     "LZRQ",        "DZYX",          "XL",
    "KHYH",        "YHZH",       "SFGD",        "GRGBZE",        "GRTZBL",
    "HJSZD_SHENG", "HJSZD_SHI",  "HJSZD_QX",    "HJSZD_JD",      "HJSZD_XXDZ",
    "LXDZ_SHENG",  "LXDZ_SHI",   "LXDZ_QX",     "LXDZ_JD",       "LXDZ",
    "NSRBZ",       "SFJWRY",     "XMZW",        "CSD",           "SCRJSJ",
    "YJLJSJ",      "QTZZLX",     "QTZZHM",      "WJRLXDZ_SHENG", "WJRLXDZ_SHI",
    "WJRLXDZ_QX",  "WJRLXDZ_JD", "WJRLXDZ_XXDZ"};
// Adding or dropping a property stops the build until this count is changed with it.
static_assert(std::size(ExportProps) == 48);

// The names from here to the printer settings are joined to the reports folder by plain
// concatenation, so the folder text has to end with its own separator.
constexpr const char* SummaryConfig = "rpt_nsrjcxxzb.xml";
constexpr const char* HomeConfig = "rpt_nsrjcxxNJXX.xml";
constexpr const char* AbroadConfig = "rpt_nsrjcxxWJXX.xml";
constexpr const char* HomeTemplate = "nsrjcxxNJXX.rav";
constexpr const char* AbroadTemplate = "nsrjcxxWJXX.rav";
constexpr const char* PrinterSettings = "PrinterSet.xml";
// Given in two cases: when the clipboard yields no usable line, and when its lines match no loaded
// person.
constexpr const char* ClipboardEmptyText = "您复制的内容中找不到有效的[工号]或[证照号码]或[姓名]！";
// Only the head of a line counts when the column of a name is looked for.
constexpr size_t ColIndexLineChars = 255;
// Lines are counted after the empty ones are dropped. A property whose first match stands in the
// sixth kept line gets no column and is not searched at all.
constexpr int32_t ColIndexLines = 5;

// The fields of a line cut at tabs.
std::vector<std::string> TabFields(std::string_view line) {
    // The added tab gives even an empty line, or a line without tabs, a separator to cut at.
    return rtl::Split(std::string(line) + "\t", "\t");
}

// Cuts by code points, not bytes, so a multi-byte character is never split: 300 Chinese characters
// cut to 255 keep 765 bytes. Text that is not valid UTF-8 gives an empty result instead of an
// error.
std::string FirstChars(std::string_view text, size_t count) {
    std::u32string chars = rtl::Utf8ToUtf32(rtl::IsValidUtf8(text) ? text : std::string_view());
    if (chars.size() > count) chars.resize(count);
    return rtl::Utf32ToUtf8(chars);
}

}  // namespace

// --- export

std::vector<rtl::Ref<framework::IColumnInfo>> TTaxNsrManager::GetExportLColunms() {
    // The outer loop runs over the fixed table, so the result keeps the table's order whatever
    // order the column infos have. A property without a column info is passed over silently, so
    // the list can be shorter than the table and even empty.
    std::vector<rtl::Ref<framework::IColumnInfo>> list;
    for (const char* prop : ExportProps) {
        for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
            auto column = FColumnInfos->GetItem(i);
            if (rtl::SameText(column->GetPropName(), prop)) {
                // The view marks the columns the user sees; the rest stay out of the file.
                if (column->GetIsExport()) list.push_back(column);
                // The first column with the name settles the matter, even when its export flag is
                // off; a later column of the same name is not looked at.
                break;
            }
        }
    }
    return list;
}

// Checks the request, trims its list to the chosen range and hands the rest to DoExprotObjects.
// The trimming works on the list held by the export info itself, so the caller finds it shortened
// afterwards. Failures return -1 with the reason in FErrorInfo.
int32_t TTaxNsrManager::ExprotObjects(framework::IExportInfo* info, svclib::IProgressView* view) {
    FErrorInfo->Clear();
    try {
        if (!info) throw rtl::Exception("参数不正确。");
        auto items = info->GetItems();
        const int32_t range = info->GetExportRange();
        // Runs from the end because Delete moves the later items down; going forward would skip
        // the item after each deleted one. A missing list starts at -1, so the loop body is not
        // entered and the test below reports it.
        for (int32_t i = items ? items->GetCount() - 1 : -1; i >= 0; --i) {
            auto person = rtl::Query<INsrItem>(items->GetItem(i));
            // An item that is not a person gets -1, a state that neither range 2 nor range 3
            // accepts.
            const int32_t state = person ? person->GetNSRZT() : -1;
            // Range 2 keeps state 0, range 3 keeps state 1, and other values keep everything. With
            // states 0, 1, 0 and range 2, only index 1 is deleted and two persons remain.
            if ((range == 2 && state != 0) || (range == 3 && state != 1)) items->Delete(i);
        }
        if (!items || items->GetCount() == 0) {
            FErrorInfo->SetError(framework::ErrorCodeException, "没有可处理的数据！");
            return -1;
        }
        // Type 0 is the text file and type 1 the workbook; the call below passes only whether it
        // is 1, so other values have to be stopped here.
        if (info->GetFileType() != 0 && info->GetFileType() != 1) {
            FErrorInfo->SetError(framework::ErrorCodeException, "不支持该类型文件的导出。");
            return -1;
        }
        return DoExprotObjects(*items, info->GetFileName(), info->GetFileType() == 1, view);
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.ExprotObjects", e.what());
        return -1;
    }
}

// Writes both kinds of file through the same sheet interface: captions in row 0, the person at
// index s in row s + 1. Only cell writing, column fitting and saving differ between the two. The
// caller has already checked the file type and that the list is not empty.
int32_t TTaxNsrManager::DoExprotObjects(framework::IItems& items, const std::string& fileName,
                                        bool workbook, svclib::IProgressView* shownView) {
    const char* name =
        workbook ? "TTaxNsrManager.DoExprotObjects_Excel" : "TTaxNsrManager.DoExprotObjects_Text";
    FErrorInfo->Clear();
    framework::TFinishedProgress view(shownView);
    try {
        rtl::Ref<svclib::IExcelService> excel;
        rtl::Ref<svclib::ITextService> text;
        rtl::Ref<svclib::IExcelSheet> sheet;
        if (workbook) {
            excel = framework::GetExcelService();
            excel->Close();
            sheet = excel->GetCells();
        } else {
            text = framework::GetTextService();
            text->Close();
            sheet = text->GetTable();
        }
        // Closes the service on each way out after this point, early returns and exceptions
        // included. Only the service taken above is non-null. The guard is declared after the
        // references it points into, so it is destroyed before they are released.
        struct TClose {
            svclib::IExcelService* Excel;
            svclib::ITextService* Text;
            ~TClose() {
                if (Excel) Excel->Close();
                if (Text) Text->Close();
            }
        } close{excel.Get(), text.Get()};
        const auto columns = GetExportLColunms();
        const int32_t colCount = static_cast<int32_t>(columns.size());
        for (int32_t k = 0; k < colCount; ++k) sheet->WriteText(k, 0, columns[k]->GetCaption());
        const int32_t count = items.GetCount();
        // Writes the bottom right cell before the rows are filled: with 3 columns and 10 persons,
        // column 2 of row 10. The last person's own text replaces it later. Without the test on
        // colCount an empty column list would address column -1.
        if (!workbook && colCount > 0) sheet->WriteText(colCount - 1, count, "");
        view->Start("正在导出，请稍等", 100, "进度");
        // The rows move the position only up to count - 1; the workbook gets five more steps
        // because fitting the columns and saving still follow.
        view->SetMax(workbook ? count + 5 : count);
        int32_t written = 0;
        for (int32_t s = 0; s < count; ++s) {
            view->SetPosition(s);
            auto person = rtl::Query<INsrItem>(items.GetItem(s));
            // The row number comes from s, not from the count of written persons, so a skipped
            // item leaves its row empty: if item 1 of three is not a person, rows 1 and 3 are
            // filled and row 2 stays blank.
            if (!person) continue;
            for (int32_t k = 0; k < colCount; ++k) {
                // Both file kinds start from the same display text; the workbook path also passes
                // the column info along, so the cell can be written according to its column.
                const std::string shown = GetCaptionText(person.Get(), columns[k]->GetPropName());
                if (workbook)
                    WriteDisplayCell(*sheet, k, s + 1, *columns[k], shown);
                else
                    sheet->WriteText(k, s + 1, shown);
            }
            ++written;
            // Lets waiting window messages through after each person, so the progress view can
            // repaint during a long export. Their handlers run in the middle of this loop.
            framework::ProcessMessages();
        }
        // Fitting has to wait until the rows are in, since the width depends on the longest text
        // of a column.
        if (workbook)
            for (int32_t k = 0; k < colCount; ++k) excel->GetWorkbook()->AutoFitColumn(k);
        // Tested before saving, so a list without a single person writes no file.
        if (written == 0) {
            FErrorInfo->SetError(0, "没有可处理的数据！");
            return -1;
        }
        // Nothing reaches the target file name before this call; the rows so far exist only in the
        // service's sheet.
        const bool saved = workbook ? excel->SaveToFile(fileName) : text->Save(fileName);
        if (!saved) {
            if (workbook)
                FErrorInfo->SetError(1, FileInUseText(fileName));
            else
                FErrorInfo->SetError(0, "写文件失败！");
            return -1;
        }
        view->SetPosition(view->GetMax());
        // Success also leaves a text in FErrorInfo, under code 0. Some failures above use code 0
        // too, so callers must go by the return value and not by the error code.
        FErrorInfo->SetError(0, rtl::Format("成功导出%d条信息。", {written}));
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + std::string(name) + "]" + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        return -1;
    }
}

// --- print

int32_t TTaxNsrManager::PrintObjects(INsrItems* persons, std::string_view params,
                                     svclib::IProgressView* view) {
    FErrorInfo->Clear();
    framework::TFinishedProgress shown(view);
    try {
        // A null list is treated as an empty one, so the print steps below answer with their own
        // message for an empty list and nothing dereferences null.
        auto empty = NewNsrItems();
        INsrItems& list = persons ? *persons : *empty;
        std::string message;
        // The request is matched as plain text with its semicolon: "PRINT=Summary" without it
        // prints nothing and the method still returns 0. Both requests may stand in one string;
        // the summary then goes first, and its failure keeps the details from being printed.
        if (params.find("PRINT=Summary;") != std::string_view::npos &&
            !DoPrintObjects_Summary(list, message)) {
            FErrorInfo->SetError(1, message);
            return -1;
        }
        if (params.find("PRINT=Details;") != std::string_view::npos &&
            !DoPrintObjects_Details(list, message)) {
            FErrorInfo->SetError(1, message);
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.PrintObjects", e.what());
        return -1;
    }
}

// Turns the persons into the field list and records the report printer takes. The fields and the
// local column list are filled together, so index c means the same column in both, and each record
// holds its values in that order.
host::TReportData TTaxNsrManager::DoCreatePrintDataSet(INsrItems& persons) {
    host::TReportData data;
    std::vector<rtl::Ref<framework::IColumnInfo>> columns;
    for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
        auto column = FColumnInfos->GetItem(i);
        const std::string field = rtl::Trim(column->GetFieldName());
        // A column without a field name gets no report field. It has to be left out of both lists,
        // or the indexes below would no longer agree.
        if (field.empty()) continue;
        const int32_t type = column->GetColumnType();
        host::TReportField f{field, host::TReportFieldKind::String, column->GetWidth()};
        // Column type 6 becomes a date, 3 and 10 become numbers, and the other types stay text.
        if (type == 6) f.Kind = host::TReportFieldKind::Date;
        if (type == 3 || type == 10) f.Kind = host::TReportFieldKind::Float;
        data.Fields.push_back(f);
        columns.push_back(column);
    }
    for (int32_t p = 0; p < persons.GetCount(); ++p) {
        auto person = persons.GetNsrItem(p);
        std::vector<host::TReportValue> record;
        for (size_t c = 0; c < columns.size(); ++c) {
            auto& column = *columns[c];
            host::TReportValue value;
            switch (data.Fields[c].Kind) {
                case host::TReportFieldKind::Date: {
                    const rtl::TDateTime date =
                        TolerantDate(person->GetPropTextByName(column.GetPropName()));
                    // The minimum date stands for "no date" here and goes to the report as 0.
                    value.Number = date == rtl::MinDateTime ? 0 : date;
                    break;
                }
                case host::TReportFieldKind::Float:
                    // Blank text, or text that is not a number, is passed as 0 and does not stop
                    // the printing.
                    value.Number = rtl::StrToFloatDef(
                        rtl::Trim(person->GetPropTextByName(column.GetPropName())), 0);
                    break;
                default:
                    // Text values are looked up by the column's caption, while dates and numbers
                    // above are read by its property name.
                    value.Text = GetFieldText(person.Get(), column.GetCaption());
            }
            record.push_back(std::move(value));
        }
        data.Records.push_back(std::move(record));
    }
    return data;
}

// Prints one list with one template and one configuration. It does not check that the files exist;
// the callers test the configuration files first. The message is written only when the printer
// refuses, and exceptions pass through to the callers' handlers.
bool TTaxNsrManager::PrintReportOf(INsrItems& persons, const char* templateName,
                                   const char* configName, bool summary, std::string& message) {
    const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
    auto agent = framework::GetGlobalVars()->GetKjywrInfo();
    std::vector<std::pair<std::string, std::string>> params = {
        {"kjywrbm", agent->GetKJYWRBM()}, {"rowcount", rtl::IntToStr(persons.GetCount())}};
    // The agent's name and today's date are sent only with the summary; the detail sheets get just
    // the agent's code and the row count.
    if (summary) {
        params.emplace_back("kjywrmc", agent->GetKJYWRMC());
        params.emplace_back("date", rtl::FormatDateTime("yyyy-MM-dd", rtl::Date()));
    }
    const host::TReportData data = DoCreatePrintDataSet(persons);
    auto platform = framework::GetPlatformManager();
    std::string error;
    if (!platform->PrintReport(folder + templateName, folder + configName, {}, error, params, data,
                               0, 0, 1, folder + PrinterSettings)) {
        message = error;
        return false;
    }
    return true;
}

bool TTaxNsrManager::DoPrintObjects_Summary(INsrItems& persons, std::string& message) {
    try {
        if (persons.GetCount() == 0) {
            message = "当前列表中没有人员信息，无法打印！";
            return false;
        }
        const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
        // Checked up front so that the user is told which configuration is missing before any data
        // is gathered for the printer.
        if (!std::filesystem::exists(folder + SummaryConfig)) {
            message = "没有找到相应的配置文件[rpt_nsrjcxxzb]！";
            return false;
        }
        return PrintReportOf(persons, HomeTemplate, SummaryConfig, true, message);
    } catch (const std::exception& e) {
        // The exception becomes an ordinary failure message, so PrintObjects reports it under code
        // 1 like the other refusals and its own handler is not involved.
        message = std::string("[TTaxNsrManager.DoPrintObjects_Summary]") + e.what();
        return false;
    }
}

// Splits the list by IsWJR into two jobs, each with its own template and configuration. The home
// sheets are printed first, so when the second job fails they have already gone to the printer
// although the method returns false.
bool TTaxNsrManager::DoPrintObjects_Details(INsrItems& persons, std::string& message) {
    try {
        if (persons.GetCount() == 0) {
            message = "请选择要打印的人员信息！";
            return false;
        }
        const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
        // Both configurations must exist before anything is printed, even when the list holds
        // persons of one kind only. This way a missing file cannot stop the work between the two
        // jobs.
        for (const char* config : {HomeConfig, AbroadConfig}) {
            if (!std::filesystem::exists(folder + config)) {
                message = rtl::Format("没有找到相应的配置文件[%s]！", {config});
                return false;
            }
        }
        auto home = NewNsrItems(), abroad = NewNsrItems();
        for (int32_t i = 0; i < persons.GetCount(); ++i) {
            auto person = persons.GetNsrItem(i);
            (person->IsWJR() ? abroad : home)->Add(person);
        }
        bool printed = false;
        // A list that stayed empty is not sent, so a selection of one kind starts a single print
        // job.
        if (home->GetCount() > 0) {
            if (!PrintReportOf(*home, HomeTemplate, HomeConfig, false, message)) return false;
            printed = true;
        }
        if (abroad->GetCount() > 0) {
            if (!PrintReportOf(*abroad, AbroadTemplate, AbroadConfig, false, message)) return false;
            printed = true;
        }
        if (!printed) {
            message = "没有可打印的人员信息。";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        message = std::string("[TTaxNsrManager.DoPrintObjects_Details]") + e.what();
        return false;
    }
}

// --- clipboard query

int32_t TTaxNsrManager::LoadDataByClipboard(INsrItems* result, std::string_view params,
                                            svclib::IProgressView* view) {
    try {
        if (!result) return -1;
        // The matches are gathered in a list of their own, so a failed query leaves the caller's
        // result as it was.
        auto found = NewNsrItems();
        if (GetNsrItemsByClipboard(*found, view) != 0) return -1;
        const std::string kind = framework::GetBaseFuncs()->GetParamValue(params, "IsForeigner");
        result->Clear();
        for (int32_t i = 0; i < found->GetCount(); ++i) {
            auto person = found->GetNsrItem(i);
            // No IsForeigner value admits everyone, "0" those who are not IsWJR, "1" those who
            // are. A different value admits nobody, and the result ends up empty.
            const bool admitted = kind.empty() || (kind == "0" && !person->IsWJR()) ||
                                  (kind == "1" && person->IsWJR());
            if (admitted) result->Add(person);
        }
        // The paging is set up again over the new result, with FPageNsrItems as its page list; if
        // that fails the whole call counts as failed, although the result is already filled.
        return FPageInfo->Init(rtl::Ref<framework::IItems>(result),
                               rtl::Ref<framework::IItems>(FPageNsrItems), GetPageSize()) == 0
                   ? 0
                   : -1;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxNsrManager.LoadDataByClipboard]") + e.what());
        return -1;
    }
}

// Finds loaded persons named in the clipboard text, one pass for each of the three properties, all
// adding to the same list. Returns 0 only if the list holds someone at the end.
int32_t TTaxNsrManager::GetNsrItemsByClipboard(INsrItems& list, svclib::IProgressView* shownView) {
    try {
        FErrorInfo->Clear();
        const std::string clipboard = framework::GetUIService()->GetClipboardText();
        std::vector<std::string> lines;
        // A text above the bound is not cut: it gives no lines at all and ends with the same
        // message as an empty clipboard.
        if (clipboard.size() <= MaxClipboardBytes) {
            // Line ends are unified first, so no field keeps a trailing carriage return. Empty
            // lines are dropped here and so do not use up the few lines searched for a column.
            for (std::string& line : rtl::Split(rtl::ReplaceAll(clipboard, "\r\n", "\n"), "\n")) {
                if (!line.empty()) lines.push_back(std::move(line));
            }
        }
        if (lines.empty()) {
            framework::DebugLogError(ClipboardEmptyText);
            FErrorInfo->SetError(1, ClipboardEmptyText);
            return -1;
        }
        framework::TFinishedProgress view(shownView, "正在查询，请稍后...", 100, "进度");
        view->SetPosition(0);
        int32_t position = 0;
        // Each property looks for its own column, so the columns may stand in any order. A
        // property without one is passed over, and the others are still tried.
        for (const char* prop : {"GH", "ZZHM", "XM"}) {
            const int32_t col = GetColIndex(lines, prop);
            if (col != -1) DoGetNsrItemsByClipboard(lines, list, prop, col);
            // The three passes move the bar to 30, 60 and 90, also when a property had no column.
            view->SetPosition(position += 30);
            framework::ProcessMessages();
        }
        view->SetPosition(100);
        if (list.GetCount() == 0) {
            framework::DebugLogError(ClipboardEmptyText);
            FErrorInfo->SetError(1, ClipboardEmptyText);
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxNsrManager.GetNsrItemsByClipboard]") + e.what());
        return -1;
    }
}

// Finds the column by content, not by a heading: the first field that equals the property of some
// loaded person decides. For a line holding a name, a tab and A01, where A01 is a person's GH, the
// column for "GH" is 1. Returns -1 when no field matches.
int32_t TTaxNsrManager::GetColIndex(const std::vector<std::string>& lines, const char* prop) {
    const size_t count = std::min(lines.size(), static_cast<size_t>(ColIndexLines));
    for (size_t l = 0; l < count; ++l) {
        const auto fields = TabFields(FirstChars(lines[l], ColIndexLineChars));
        for (size_t f = 0; f < fields.size(); ++f) {
            const std::string field = rtl::Trim(fields[f]);
            for (int32_t p = 0; p < FCurSdyfNsrItems->GetCount(); ++p) {
                // Lines are searched from the top and fields from the left, so the earliest match
                // fixes the column for the whole text.
                if (FCurSdyfNsrItems->GetNsrItem(p)->GetPropTextByName(prop) == field)
                    return static_cast<int32_t>(f);
            }
        }
    }
    return -1;
}

// Adds the persons whose property equals the trimmed field in the given column. It compares each
// line with the whole loaded list, so the cost is lines times persons.
void TTaxNsrManager::DoGetNsrItemsByClipboard(const std::vector<std::string>& lines,
                                              INsrItems& list, const char* prop, int32_t col) {
    for (const std::string& line : lines) {
        const auto fields = TabFields(line);
        // Lines may differ in length; one that ends before the column has nothing to compare.
        if (col >= static_cast<int32_t>(fields.size())) continue;
        const std::string value = rtl::Trim(fields[col]);
        // Without this a blank field would match each person whose property is empty.
        if (value.empty()) continue;
        for (int32_t p = 0; p < FCurSdyfNsrItems->GetCount(); ++p) {
            auto person = FCurSdyfNsrItems->GetNsrItem(p);
            // The search goes on after a match, so two persons with the same name are both added.
            if (person->GetPropTextByName(prop) == value) list.AddNsr(person);
        }
        framework::ProcessMessages();
    }
}

}  // namespace payeecore
