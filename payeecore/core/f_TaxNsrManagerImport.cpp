// The rule import of the person manager: persons from a text file or a workbook whose columns an
// import rule names, checked row by row, with every rejected row in the import report.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_WorkbookImport.h"
#include "payeecore/api/f_NsrBatchChecks.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrImportText.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

namespace {

// Used both to find the column when a field is set and to name the column in messages. It must
// equal the column's caption, since SetImportText ignores a caption it cannot find.
constexpr const char* ZZLXCaption = "证照类型";
constexpr const char* ZZHMCaption = "证照号码";

// Supplies the general text for a read failure when the workbook gives no reason, so the user does
// not get an empty message.
std::string FailureText(std::string text) {
    return text.empty() ? framework::WorkbookReadFailedText : text;
}

}  // namespace

// Sets a person field from a display text through the column of that caption; a text that does
// not convert raises (the import's guards decide what that means).
// Throws rtl::Exception (or a kin) when the text does not convert.
static void SetImportText(framework::IColumnInfos& columns, INsrItem& person,
                          std::string_view caption, std::string_view text) {
    const int32_t index = columns.IndexOfCaption(caption);
    // An unknown caption is no error: the field simply keeps the value it had.
    if (index < 0) return;
    StoreColumnText(person, *columns.GetItem(index), text);
}

// Collects the dictionary and agent values that row parsing compares with. It is called once for
// each import, before the first row, so all rows are judged by the same codes.
TNsrImportCodes NsrImportCodes() {
    auto zzlxDict = framework::GetCodeDictService()->GetZZLXCodeDict();
    TNsrImportCodes codes;
    codes.SFZ = SFZCode();
    codes.ZGHZ = ZGHZCode();
    codes.China = ChinaCode();
    // Each code stands between bars so that a search for a code with its bars finds whole codes
    // only: with 5 and 15, "|5|" does not match inside "|15|".
    codes.ForeignNameKinds = "|" + zzlxDict->GetWGHZCode() + "|" + zzlxDict->GetGZXKZACode() +
                             "|" + zzlxDict->GetGZXKZBCode() + "|" + zzlxDict->GetGZXKZCCode() +
                             "|";
    codes.AgentName = framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRMC();
    // The minimum date as text, in the year-month-day form.
    codes.NoLeavingDate = rtl::FormatDateTime("yyyy-MM-dd", rtl::MinDateTime);
    return codes;
}

// Takes the dictionary once and keeps it for the lookups of this object.
TNsrDictLookup::TNsrDictLookup() : FDict(framework::GetCodeDictService()->GetZZLXCodeDict()) {}
TNsrDictLookup::~TNsrDictLookup() = default;

std::string TNsrDictLookup::ZZLXCodeByName(std::string_view name) {
    return FDict->GetCodeByName(name);
}

// What every row of a rule import shares.
struct TNsrRuleImport {
    // The plan, the columns and the sheet are held by reference and belong to the running
    // DoImportObjects call, so this object must not outlive it.
    const TNsrRulePlan& Plan;
    TNsrImportCodes Codes;
    framework::IColumnInfos& Columns;
    rtl::Ref<svclib::IBaseFuncs> Funcs;
    svclib::IExcelSheet& Sheet;
    // When set, persons for whom IsWJR holds are refused at the end of the row checks.
    bool SimpleMode;
    // Needed to show the name of a document kind, not its code, in the message about a repeated
    // person.
    rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict;
};

// The outer guard of the import: it rejects null arguments and turns an exception into -1 with a
// reported error. The work itself is done by DoImportObjects.
int32_t TTaxNsrManager::ImportObjects(INsrItems* list, framework::IImportInfo* info,
                                      svclib::IProgressView* view, bool clear) {
    FErrorInfo->Clear();
    framework::DebugWriteLog("TTaxNsrManager.ImportObjects");
    int32_t result = -1;
    try {
        if (!list || !info) throw rtl::Exception("参数不正确。");
        result = DoImportObjects(*list, *info, view, clear);
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.ImportObjects", e.what());
        result = -1;
    }
    return result;
}

// Checks the request, opens the file, lays the rule over its columns and walks the rows, adding
// each accepted person to the list. A return of 0 means the file was read to its end; refused rows
// do not make it fail and are found in the report.
int32_t TTaxNsrManager::DoImportObjects(INsrItems& items, framework::IImportInfo& info,
                                        svclib::IProgressView* shownView, bool clear) {
    auto view = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(shownView));
    try {
        FErrorInfo->Clear();
        const std::string rule = rtl::Trim(info.GetImportRule());
        if (rule.empty()) {
            FErrorInfo->SetError(0, "导入规则不存在，请检查！");
            return -1;
        }
        const std::string fileName = info.GetFileName();
        std::error_code ec;
        // The form with an error code is used so that an unreadable path counts as a missing file
        // and does not throw.
        if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) {
            FErrorInfo->SetError(0, rtl::Format("您选择的导入文件[%s]不存在！", {fileName}));
            return -1;
        }
        const int32_t fileType = info.GetFileType();
        if (fileType != 0 && fileType != 1) {
            FErrorInfo->SetError(0, "不支持该类型文件的导入。");
            return -1;
        }
        auto funcs = framework::GetBaseFuncs();
        bool simpleMode = false;
        if (!info.GetParams().empty())
            simpleMode = funcs->GetParamValue(info.GetParams(), "IMPORTTYPE") == "Chinese";
        // Up to here a refusal leaves the caller's list untouched; from here on a failure returns
        // with the list already emptied. Without clear, the persons already in it take part in the
        // duplicate checks for each row.
        if (clear) items.Clear();
        std::vector<std::string> elements = SplitImportRule(rule);
        if (elements.empty()) {
            FErrorInfo->SetError(1, "导入规则不正确，请检查！");
            return -1;
        }

        view->Start("正在导入文件，请稍等", 100, "进度");
        // Ends the progress view on each return below, including refusals, cancelling and
        // exceptions. It stands after Start so that only a started view is finished.
        struct TClose {
            svclib::IProgressView& View;
            ~TClose() { framework::FinishQuietly(View, true); }
        } closeView{*view};

        // A text file through the text service, else a workbook; either is read only up to the
        // import's bound, and a longer file is refused before a row is read.
        std::optional<framework::TImportWorkbook> workbook;
        if (fileType == 0) {
            workbook.emplace(framework::GetTextService());
        } else {
            auto excel = NewExcelService();
            if (!excel) {
                framework::DebugLogError("[TTaxNsrManager.DoImportObjects]创建Excel服务对象失败。");
                FErrorInfo->SetError(1, "创建Excel服务对象失败。");
                return -1;
            }
            workbook.emplace(excel);
        }
        // Opening comes before the sheet is asked for; a file over the bound or one that cannot be
        // read ends here with the workbook's reason.
        if (!workbook->Open(fileName)) {
            FErrorInfo->SetError(1, FailureText(workbook->Reason()));
            return -1;
        }
        svclib::IExcelSheet* table = workbook->Sheet();
        if (!table) {
            FErrorInfo->SetError(1, framework::WorkbookReadFailedText);
            return -1;
        }
        svclib::IExcelSheet& sheet = *table;

        // The first element of the rule is not a column but the header flag. It is removed before
        // the plan is made, so that element 0 of the plan is column 0 of the file.
        const bool hasHeader = elements.front() == "1";
        elements.erase(elements.begin());
        // The last row already dealt with: 0 with a header, -1 without one. The walk starts one
        // further on, at row 1 or row 0.
        int32_t lastRow = hasHeader ? 0 : -1;

        auto& columns = *FColumnInfos;
        const TNsrRulePlan plan = MakeNsrRulePlan(elements, columns);
        const int32_t zzlxCol = plan.ZZLXElement, zzhmCol = plan.ZZHMElement;
        // These two columns identify a person and are needed for the lookup of stored persons and
        // for the duplicate checks, so a rule without either of them is refused before a row is
        // read.
        for (auto [col, caption] : {std::pair{zzlxCol, ZZLXCaption}, {zzhmCol, ZZHMCaption}}) {
            if (col < 0) {
                FErrorInfo->SetError(1, rtl::Format("[%s]为必导入列，请重新选择。", {caption}));
                return -1;
            }
        }

        view->SetCaption("正在读取文本文件");
        view->SetMax(sheet.GetRowCount());
        view->SetPosition(0);
        // ImportRulePerson counts up both fields, so they must start from zero for each import.
        FImportZGJCount = 0;
        FImportWJRCount = 0;
        framework::TImportReport report(framework::TImportReport::TLineStyle::Block);
        const TNsrRuleImport import{plan,    NsrImportCodes(), columns,
                                    funcs,   sheet,            simpleMode,
                                    framework::GetCodeDictService()->GetZZLXCodeDict()};
        // The file's columns in the rule's order, and the row read from their cells.
        std::vector<int32_t> cellColumns(plan.Elements.size());
        // Maps element i of the rule to file column i: four elements read columns 0, 1, 2 and 3.
        // The rule therefore has to list the columns in the order of the file.
        for (size_t i = 0; i < cellColumns.size(); ++i) cellColumns[i] = static_cast<int32_t>(i);
        TNsrRuleRow parsed;
        framework::TRowWalk walk;
        walk.FirstRow = lastRow + 1;
        // A person that cannot be made ends the reading; the rows after it still count as read.
        bool stopped = false;

        const auto end = framework::WalkRows(sheet, *view, walk, cellColumns, [&](
            int32_t row, const std::vector<std::string>& cells) {
            // Counted before the test on stopped, so the report's total covers the rows that are
            // passed over too.
            ++report.Read;
            if (stopped) return;
            ParseNsrRuleRow(plan, cells, import.Codes, parsed);
            // An accepted person is added at once, because the duplicate checks for the next rows
            // look in this same list.
            if (auto person = ImportRulePerson(import, parsed, row, items, report, stopped))
                items.Add(person);
        });
        // Persons accepted before the user cancelled stay in the list, although the call returns
        // -1.
        if (end == framework::TWalkEnd::Cancelled) {
            FErrorInfo->SetError(1, framework::ImportCancelledText);
            return -1;
        }
        // The report takes the place of an error text in FErrorInfo, also on success. Its second
        // number is the size of the list, which includes earlier entries when the list was not
        // cleared.
        framework::SetImportReport(*FErrorInfo,
                                   report.LinesThenCounts(report.Read, items.GetCount()));
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxNsrManager.DoImportObjects]") + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        return -1;
    }
}

// Builds one person from a parsed row, or returns null after reporting why. The order matters:
// identity first, then stored values, then the row's cells, then the checks, which need the
// finished person. Only the failure to create a person sets stop; other refusals cost just their
// own row.
rtl::Ref<INsrItem> TTaxNsrManager::ImportRulePerson(const TNsrRuleImport& import,
                                                const TNsrRuleRow& parsed, int32_t row,
                                                INsrItems& items,
                                                framework::TImportReport& report, bool& stop) {
    // Rows are counted from 0 in the sheet and from 1 in the messages.
    std::string prefix = RowPrefix(row + 1);
    auto person = NewNsrItem();
    if (!person) {
        report.Refuse(prefix, FErrorInfo->GetErrorMsg());
        FErrorInfo->Clear();
        stop = true;
        return {};
    }
    const TNsrRulePlan& plan = import.Plan;
    const TNsrImportCodes& codes = import.Codes;
    auto& columns = import.Columns;
    const auto& funcs = import.Funcs;
    auto title = [&](int32_t col) { return import.Sheet.GetCellText(col, 0); };
    bool valid = true;
    bool sfjwry = false;
    try {
        // Kind and number are set before anything else, since the lookup of a stored person below
        // needs both.
        SetImportText(columns, *person, ZZLXCaption, parsed.ZZLXText);
        SetImportText(columns, *person, ZZHMCaption, parsed.ZZHMText);
        sfjwry = IsNsrAbroadKind(codes, person->GetZZLX());
        person->SetSFJWRY(sfjwry);
        if (auto stored = FindNsrItem(person->GetZZLX(), person->GetZZHM())) {
            const std::string zzhm = person->GetZZHM();
            // A known person starts from the stored values, so columns missing from the file keep
            // what was stored. The copy overwrites what was set before it, which is why the row's
            // number and the flag are put back afterwards.
            person->CopyFrom(stored.Get());
            person->SetZZHM(zzhm);
            person->SetSFJWRY(sfjwry);
        }
        // The address parts are set ahead of the other cells. Entry k of the parsed address
        // belongs to entry k of the plan's address elements.
        for (size_t k = 0; k < plan.AddressElements.size(); ++k)
            SetImportText(columns, *person, plan.Elements[plan.AddressElements[k]].Caption,
                          parsed.Address[k]);
        // Ends at the first date that does not convert, so a row reports one bad date at most.
        for (size_t i = 0; i < plan.Elements.size() && valid; ++i) {
            // Set before the cell is handled, so that an exception caught further down is reported
            // against this cell.
            prefix = CellPrefix(row + 1, title(static_cast<int32_t>(i)));
            const TNsrRulePlan::TElement& element = plan.Elements[i];
            const TNsrCellValue& value = parsed.Values[i];
            if (value.State == TNsrCellValue::Skip) continue;
            const std::string& prop = element.Prop;
            // Fields of this group apply only to persons for whom IsWJR holds; for others the cell
            // is ignored without a message.
            if (person->IsNSRJCXXFBProp(prop) && !person->IsWJR()) continue;
            if (value.State == TNsrCellValue::Blank) {
                // A blank cell leaves the field as it is. The exception is XB for a person with an
                // SFZ, which is derived from the number.
                if (prop == "XB" && person->GetZZLX() == codes.SFZ)
                    person->SetXB(funcs->GetSexFromSFZ(person->GetZZHM()));
                continue;
            }
            try {
                SetImportText(columns, *person, element.Caption, value.Text);
            } catch (const std::exception&) {
                // Only a bad date refuses the row. Another text that does not convert is dropped,
                // and the field keeps its earlier value.
                if (IsNsrImportDateProp(prop)) {
                    valid = false;
                    report.Refuse(prefix, NsrImportDateText(
                                           columns.GetItem(columns.IndexOfCaption(
                                                               element.Caption))
                                               ->GetCaption()));
                }
            }
        }
        // A person whose kind is not an abroad one always gets the code for China, whatever the
        // file or the stored person said.
        if (!sfjwry && person->GetGJ() != codes.China) person->SetGJ(codes.China);
        // Counted ahead of the checks below, so the numbers include rows that are refused later.
        ++(sfjwry ? FImportWJRCount : FImportZGJCount);
    } catch (const std::exception& e) {
        report.Refuse(prefix, e.what());
        return {};
    }
    if (!valid) return {};

    // The checks from here on concern the whole person, so the prefix goes back from the cell to
    // the row.
    prefix = RowPrefix(row + 1);
    auto all = FAllNsrItems;
    auto registered =
        all->GetNsrItem(all->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM()));
    // A person whose report still awaits its answer must not change in the meantime, so the row is
    // refused before any state is reset.
    if (registered && registered->GetSBZT() == 1) {
        // Not yet checked: the row's texts are shown escaped.
        report.Refuse(prefix, rtl::Format("姓名[%s]证件号码[%s]报送状态为待反馈，不允许修改。",
                                          {rtl::ShownText(person->GetXM()),
                                           rtl::ShownText(person->GetZZHM())}));
        return {};
    }
    // The imported values have not been reported yet, so the state copied from a stored person is
    // reset.
    person->SetSBZT(0);
    // State 3 is given up only when the name differs from the registered one; a row that repeats
    // the same name keeps it.
    if (person->GetRZZT() == 3 && registered && registered->GetXM() != person->GetXM())
        person->SetRZZT(0);
    person->SetSFCJLSGL(false);
    if (person->RefreshData("") != 0) {
        report.Refuse(prefix, person->GetLastError()->GetErrorMsg());
        FErrorInfo->Clear();
        return {};
    }

    std::string params;
    auto stored = FindNsrItem(person->GetZZLX(), person->GetZZHM());
    if (stored) {
        // Tells the verification whether the row changes a stored person or brings a new one.
        funcs->SetParamValue(params, "SAVETYPE", "UPDATE");
        if (stored->GetZZHM() != person->GetZZHM())
            funcs->SetParamValue(params, "COL_USERCHANGE", "ZZHM");
        if (stored->GetZZLX() != person->GetZZLX())
            funcs->SetParamValue(params, "COL_USERCHANGE", "ZZLX");
    } else {
        funcs->SetParamValue(params, "SAVETYPE", "INSERT");
    }
    funcs->SetParamValue(params, "EDITSTATE", "3");
    // Cleared first, because the test after the verification must see only a hint raised for this
    // person.
    FVerifyHint = false;
    std::string caption;
    // A result of -1 refuses the row. The message is moved into the report and FErrorInfo is
    // cleared, so it does not carry over to the next row.
    if (VerifyObject(person.Get(), caption, params) == -1) {
        report.Refuse(prefix, FErrorInfo->GetErrorMsg());
        FErrorInfo->Clear();
        return {};
    }
    // A hint is put in the report, but unlike an error it does not stop the row: the person goes
    // on to the checks below and can still be imported.
    if (FVerifyHint) {
        report.Refuse(prefix, FErrorInfo->GetErrorMsg());
        FVerifyHint = false;
    }
    FErrorInfo->Clear();
    // Compares with the persons accepted so far, so the first row with a GH is kept and the later
    // one is refused.
    if (BatchHolderOfGH(items, *person)) {
        report.Refuse(prefix, rtl::Format("人员[%s]工号[%s]在导入文件中已重复，请检查。",
                                       {person->GetXM(), person->GetGH()}));
        return {};
    }
    // The same rule for the pair of kind and number: of two rows with the same pair, the earlier
    // one wins.
    if (items.IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM()) >= 0) {
        report.Refuse(prefix,
                   rtl::Format("人员[%s](%s:%s)在导入文件中已重复，请检查。",
                               {person->GetXM(), import.ZZLXDict->GetNameByCode(person->GetZZLX()),
                                person->GetZZHM()}));
        return {};
    }
    if (import.SimpleMode && person->IsWJR()) {
        report.Refuse(prefix, rtl::Format("人员[%s]工号[%s]是外籍人，简易模式无法导入外籍人，"
                                       "如需导入外籍人请切换至标准模式。",
                                       {person->GetXM(), person->GetGH()}));
        return {};
    }
    // Done last, so that only a person who passed all the checks is worked on.
    ShrinkNsrTexts(*person);
    return person;
}

// Creates a service object through the factory, where the export asks the framework accessor for
// its service. Gives null when there is no factory or the creation fails, so the caller has to
// test the result before use.
rtl::Ref<svclib::IExcelService> TTaxNsrManager::NewExcelService() {
    auto factory = framework::GetServiceFactory();
    if (!factory) return {};
    rtl::Ref<rtl::IInterface> created;
    if (!factory->CreateService(svclib::IExcelService::IID.ToString(), svclib::IExcelService::IID,
                                created))
        return {};
    return rtl::Query<svclib::IExcelService>(created);
}

}  // namespace payeecore
