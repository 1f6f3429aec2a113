// The template import of the person manager: persons from a workbook whose columns the user
// mapped, sorted into a success list and a failure list that keeps each failed row's cells and
// errors, the re-import of corrected failures, and the export of the failures with their errors.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "excel/IExcelService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_Debug.h"
#include "framework/f_MessagePump.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_WorkbookImport.h"
#include "payeecore/api/f_NsrBatchChecks.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrImportRow.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrImportText.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

// What every row of a template import shares.
struct TNsrTemplateImport {
    // Plan and Columns are references to objects of the running import, so this struct must not
    // outlive the call that made it. The mutable members let rows share their buffers through a
    // const reference, which also means that rows must be handled one after another.
    const TNsrTemplatePlan& Plan;
    TNsrImportCodes Codes;
    framework::IColumnInfos& Columns;
    rtl::Ref<svclib::IBaseFuncs> Funcs;
    // The column of each of the plan's properties, looked up once for all rows.
    std::vector<rtl::Ref<framework::IColumnInfo>> PropColumns = {};
    // Each row's cell list, built in the room the rows before it left.
    mutable TCellList Cells{0};
    // Per entry, the parameters of its property's check for a new person and for a registered
    // one (but for a changed certificate's), written on first use: they are the same for every
    // row.
    mutable std::vector<std::array<std::string, 2>> CheckParams = {};

    // Gives the check parameters for the plan entry, building them on first use. For a new person
    // they hold SAVETYPE, EDITSTATE and VERIFY_PROP; for a registered one SAVETYPE is left out.
    // The reference stays valid for the whole import, because the list is sized once to the plan.
    const std::string& CheckParamsOf(size_t entry, bool registered) const {
        if (CheckParams.size() != Plan.Props.size()) CheckParams.resize(Plan.Props.size());
        std::string& params = CheckParams[entry][registered ? 1 : 0];
        // An empty text means "not built yet", so each of the two variants of an entry is filled
        // separately.
        if (params.empty()) {
            if (!registered) Funcs->SetParamValue(params, "SAVETYPE", "INSERT");
            Funcs->SetParamValue(params, "EDITSTATE", "3");
            Funcs->SetParamValue(params, "VERIFY_PROP", Plan.Props[entry]);
        }
        return params;
    }
};

int32_t TTaxNsrManager::ImportExcelObjects(const std::string& fileName, INsrItems* persons,
                                           svclib::IProgressView* view,
                                           const std::vector<TExcelColumnInfoRec>& columns,
                                           bool reImport, INsrItems* failed) {
    FErrorInfo->Clear();
    try {
        // Thrown inside the try so that bad arguments reach the caller like other failures: -1,
        // with the message reported through FErrorInfo.
        if (!persons || !failed) throw rtl::Exception("参数不正确。");
        return DoImportExcelObjects(fileName, *persons, view, columns, reImport, *failed);
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.ImportExcelObjects",
                                      e.what());
        return -1;
    }
}

// Works in two passes. The first collects row numbers, by the heading row or from the failed
// persons of an earlier import; the second reads those rows and puts each finished person into
// `items` or `failed`. Returns 0 even when rows failed, so the caller must look at `failed` as
// well.
int32_t TTaxNsrManager::DoImportExcelObjects(const std::string& fileName, INsrItems& items,
                                             svclib::IProgressView* shownView,
                                             const std::vector<TExcelColumnInfoRec>& mapping,
                                             bool reImport, INsrItems& failed) {
    auto view = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(shownView));
    // Finishes the progress view on each way out: success, cancel, early error or exception. It is
    // declared after `view`, so it is destroyed first and the view still exists.
    struct TFinish {
        svclib::IProgressView& View;
        ~TFinish() { framework::FinishQuietly(View, true); }
    } finish{*view};
    try {
        framework::TImportWorkbook workbook(framework::GetExcelService());
        if (!workbook.Open(fileName)) {
            FErrorInfo->SetError(1, workbook.Error());
            return -1;
        }
        if (!workbook.Sheet()) {
            FErrorInfo->SetError(1, framework::WorkbookReadFailedText);
            return -1;
        }
        svclib::IExcelSheet* sheet = workbook.Sheet();
        // Both passes end a cancelled import through this, so the error text and the result are
        // the same.
        auto cancelled = [&] {
            FErrorInfo->SetError(1, framework::ImportCancelledText);
            return -1;
        };

        auto& columns = *FColumnInfos;
        const TNsrTemplatePlan plan = MakeNsrTemplatePlan(mapping, columns);
        // A person is found by certificate type and number, so an import without either column is
        // refused before a row is read. A negative entry means the column was not mapped.
        for (auto [entry, caption] :
             {std::pair{plan.ZZLXEntry, "证照类型"}, {plan.ZZHMEntry, "证照号码"}}) {
            if (entry < 0) {
                FErrorInfo->SetError(1, rtl::Format("[%s]为必导入列，请重新选择。", {caption}));
                return -1;
            }
        }

        // The rows to read, and for a re-import the failed person each row came from.
        std::vector<int32_t> rows;
        // For a re-import this runs parallel to `rows`: sources[i] is the failed person that
        // rows[i] came from. It stays empty for a first import and must not be indexed then.
        std::vector<rtl::Ref<INsrItem>> sources;
        view->Start("正在检查Excel文件，请稍等", 100, "进度");
        if (!reImport) {
            const std::vector<std::string_view> captions(plan.HeadingTexts.begin(),
                                                         plan.HeadingTexts.end());
            const framework::TCaptionMap heading(captions);
            framework::TRowWalk walk;
            // The walk starts at the top of the sheet and looks for the row with the mapped
            // headings, so title lines above the heading need no setting by the user.
            walk.FirstRow = 0;
            walk.SeekHeading = &heading;
            walk.PositionBase = 1;
            view->SetMax(sheet->GetRowCount());
            if (framework::WalkRows(*sheet, *view, walk, {},
                                    [&](int32_t row, const std::vector<std::string>&) {
                                        rows.push_back(row);
                                    }) == framework::TWalkEnd::Cancelled)
                return cancelled();
            // A sheet of blank rows, or one without the heading row, must not pass for an
            // import of nobody.
            if (rows.empty()) {
                FErrorInfo->SetError(
                    1, rtl::Format("文件[%s]的工作表[%s]中没有找到可导入的人员信息，请检查标题行"
                                   "和人员行。",
                                   {fileName, sheet->GetName()}));
                return -1;
            }
        } else {
            const int32_t count = failed.GetCount();
            view->SetMax(count);
            // Runs from the end because Delete moves the later entries down; going forward, the
            // entry after a deleted one would be missed. The position still counts up: with three
            // persons, i = 2 gives 1 and i = 0 gives 3.
            for (int32_t i = count - 1; i >= 0; --i) {
                view->SetPosition(count - i);
                framework::ProcessMessages();
                auto person = failed.GetNsrItem(i);
                // Row ids in the error text start at 1, since row + 1 is written when a row fails,
                // while sheet rows start at 0. A person from sheet row 4 carries id 5 and is read
                // from row 4 again. The lower bound keeps an id of 0 from becoming row -1.
                const int32_t row = std::max(0, FirstRowId(person->GetErrorMsg()) - 1);
                // A row the user has emptied in the workbook is taken as withdrawn: its person
                // leaves the failure list and is not read again.
                if (sheet->IsRowEmpty(row)) {
                    failed.Delete(i);
                    continue;
                }
                rows.push_back(row);
                sources.push_back(person);
            }
        }
        // The checking phase is closed here, because the reading phase below starts the same view
        // again with its own maximum.
        view->Finish();
        framework::ProcessMessages();

        // Plan and columns are bound by reference, so both must stay in place until the walk below
        // is over.
        TNsrTemplateImport import{plan, NsrImportCodes(), columns, framework::GetBaseFuncs()};
        for (const std::string& prop : plan.Props)
            import.PropColumns.push_back(columns.GetItem(columns.IndexOfPropName(prop)));
        // The lookup and the parsed row are kept outside the callback and passed in for each row,
        // so they are not built anew every time. ParseNsrTemplateRow therefore has to leave
        // nothing of the row before in `parsed`.
        TNsrDictLookup lookup;
        TNsrTemplateRow parsed;

        view->Start("正在读取人员信息，请稍等", 100, "进度");
        view->SetMax(static_cast<int32_t>(rows.size()));
        // Rows read per kind, rejected ones included: the caller's choice of tab follows them.
        FImportZGJCount = 0;
        FImportWJRCount = 0;
        // A person that cannot be made ends the reading.
        bool stopped = false;
        size_t n = 0;  // the row's place in the list
        const auto end = framework::WalkRowList(*sheet, *view, rows, 1, plan.CellColumns, [&](
            int32_t row, const std::vector<std::string>& rowCells) {
            // Counted before any early return, so that sources[at] still belongs to the current
            // row after rows that gave no person. This relies on the walk calling back once for
            // each entry of `rows`, in order.
            const size_t at = n++;
            // After a stop the walk runs on to its end, but the remaining rows are passed over.
            if (stopped) return;
            ParseNsrTemplateRow(plan, rowCells, import.Codes, lookup, parsed);
            auto person = ImportTemplatePerson(import, parsed, rowCells, row, stopped);
            if (!person) return;
            // This has to come before the split below, since the error it adds is what sends the
            // person to the failure list.
            RefuseGHTakenInFile(items, *person, row);

            rtl::Ref<INsrItem> source = reImport ? sources[at] : rtl::Ref<INsrItem>();
            if (!person->GetErrorMsg().empty()) {
                // Gives the error entries the row's number as the user sees it in the workbook. A
                // later re-import reads it back through FirstRowId to find the row.
                person->SetErrorMsg(SetRowIds(person->GetErrorMsg(), row + 1));
                // In a re-import the new result takes the place of the old failure, so the list
                // keeps its order and the person does not appear twice. Without a source, or if
                // the source is no longer listed, the person is appended.
                const int32_t at = source ? failed.IndexOfNsrItem(source.Get()) : -1;
                if (at >= 0)
                    failed.SetNsrItem(at, person);
                else
                    failed.Add(person);
            } else {
                // A corrected person leaves the failure list before joining the successes, so it
                // is not in both.
                if (source) failed.RemoveNsrItem(source.Get());
                items.AddNsr(person);
            }
        });
        // Persons handled before the cancel stay in `items` and `failed`, and the counters keep
        // their values; nothing is taken back here.
        if (end == framework::TWalkEnd::Cancelled) return cancelled();
        view->SetPosition(view->GetMax());
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxNsrManager.DoImportExcelObjects]") + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        return -1;
    }
}

// Makes one person from a parsed row: identity and address levels first, then a registered
// person's data beneath the mapped cells, then a check per property and one of the whole. Failed
// checks do not end the work; their messages gather in the person's ErrorMsg, by which the caller
// sorts it. An empty result means that there is no person for this row.
rtl::Ref<INsrItem> TTaxNsrManager::ImportTemplatePerson(const TNsrTemplateImport& import,
                                                    const TNsrTemplateRow& parsed,
                                                    const std::vector<std::string>& cells,
                                                    int32_t row, bool& stop) {
    auto person = NewNsrItem();
    if (!person) {
        FErrorInfo->Clear();
        // Without an item the following rows would fail in the same way, so the caller is told to
        // stop.
        stop = true;
        return {};
    }
    const TNsrTemplatePlan& plan = import.Plan;
    const TNsrImportCodes& codes = import.Codes;
    auto& columns = import.Columns;
    const auto& funcs = import.Funcs;
    // Stores by property name with the same conversions as the manager's own columns. A property
    // without a column is left out without an error.
    auto setText = [&](INsrItem& person, std::string_view prop, std::string_view text) {
        const int32_t index = columns.IndexOfPropName(prop);
        if (index < 0) return;
        StoreColumnText(person, *columns.GetItem(index), text);
    };
    rtl::Ref<INsrItem> registered;
    try {
        person->SetZZLX(parsed.ZZLX);
        setText(*person, "ZZHM", parsed.ZZHM);
        for (size_t i = 0; i < NsrEarlyProps.size(); ++i) {
            if (parsed.Early[i].State == TNsrCellValue::Set)
                setText(*person, NsrEarlyProps[i], parsed.Early[i].Text);
        }
        // The levels are stored in ascending order, because AddressCodeOfName looks each name up
        // under the codes the person already has. The other way round, a city would be searched
        // under the wrong province.
        for (size_t g = 0; g < NsrAddressGroupCount; ++g) {
            for (size_t l = 0; l < 3; ++l) {
                if (parsed.Levels[g][l].State == TNsrCellValue::Set)
                    setText(*person, plan.Address[g].LevelProps[l],
                            parsed.Levels[g][l].Text);
            }
        }
        const bool sfjwry = parsed.Abroad;
        person->SetSFJWRY(sfjwry);
        ++(sfjwry ? FImportWJRCount : FImportZGJCount);
        // Looked up only now because it needs the type and number in their stored form, after the
        // setters have taken them in.
        registered = FindNsrItem(person->GetZZLX(), person->GetZZHM());
        if (registered) {
            // CopyFrom replaces the person's data with the registered person's, so what belongs to
            // this file is put back: the number as written in the row and the SFJWRY flag. Error
            // text and cell content are emptied, since they would come from the registered record.
            // The mapped cells are laid over the copy below, and properties without a filled cell
            // keep the registered value.
            const std::string zzhm = person->GetZZHM();
            person->CopyFrom(registered.Get());
            person->SetZZHM(zzhm);
            person->SetErrorMsg("");
            person->SetExcelContent("");
            person->SetSFJWRY(sfjwry);
        }
        if (!sfjwry && person->GetGJ() != codes.China) person->SetGJ(codes.China);

        TCellList& cellList = import.Cells;
        // The list is shared by all rows, so the previous row's cells must go before this row's
        // are added.
        cellList.Clear();
        // Puts the collected cells on the person when the try block is left, also after an
        // exception. The whole-person check and the caller therefore find them in place. An item
        // of another class than TNsrItem gets them as text instead of in packed form.
        struct TStore {
            INsrItem& Person;
            TCellList& Cells;
            ~TStore() {
                if (auto* item = dynamic_cast<TNsrItem*>(&Person))
                    item->SetExcelCells(Cells.Packed());
                else
                    Person.SetExcelContent(Cells.Text());
            }
        } store{*person, cellList};
        // One index serves the plan's properties, the raw cells, the parsed values and the columns
        // looked up beforehand, so these lists must stay in the same order.
        for (size_t j = 0; j < plan.Props.size(); ++j) {
            if (!plan.Known[j]) continue;
            // The raw cell is recorded before the checks that may skip the property, so the row's
            // cells are kept even where their value is not used.
            cellList.Add(row, static_cast<int32_t>(j), cells[j]);
            const std::string& prop = plan.Props[j];
            // The list is read before the kind: the kind asks the code dictionaries.
            if (person->IsNSRJCXXFBProp(prop) && !person->IsWJR()) continue;
            const TNsrCellValue& value = parsed.Values[j];
            // A cell without a usable value leaves the property alone, so for a registered person
            // the stored value survives a blank cell.
            if (value.State != TNsrCellValue::Set) continue;
            const auto& column = import.PropColumns[j];
            try {
                StoreColumnText(*person, *column, value.Text);
            } catch (const std::exception&) {
                // A date that cannot be stored gets an error entry of its own, with the column's
                // caption, because the property then does not show what the cell said.
                if (IsNsrImportDateProp(prop)) {
                    person->SetErrorMsg(AddRowError(person->GetErrorMsg(), row,
                                                    NsrImportDateText(column->GetCaption()),
                                                    prop));
                }
            }
        }
        if (registered) {
            for (size_t g = 0; g < NsrAddressGroupCount; ++g) {
                const TNsrTemplatePlan::TAddress& group = plan.Address[g];
                // One level code on the registered person is enough to make this false. The detail
                // address is cleared only if the row leaves the address blank and the registered
                // person has a detail but no level codes. With a province code stored, the detail
                // stays.
                bool codesEmpty = true;
                for (const char* prop : group.LevelProps)
                    codesEmpty = codesEmpty && registered->GetPropTextByName(prop).empty();
                if (parsed.AddressBlank[g] && codesEmpty &&
                    !registered->GetPropTextByName(group.DetailProp).empty())
                    person->SetPropTextByName(group.DetailProp, "");
            }
        }
        std::string changed;
        // The checks run in a second loop, after all cells are stored, so a check that compares
        // properties sees the complete row and not a half-filled person.
        for (size_t j = 0; j < plan.Props.size(); ++j) {
            if (!plan.Known[j]) continue;
            const std::string& prop = plan.Props[j];
            if (person->IsNSRJCXXFBProp(prop) && !person->IsWJR()) continue;
            if ((prop == "XB" || prop == "CSNY") && person->GetZZLX() == codes.SFZ) continue;
            const std::string* params = &import.CheckParamsOf(j, static_cast<bool>(registered));
            // For a registered person the checks of number and type must also say which of the two
            // differs. That changes from row to row, so these parameters are built here and not
            // taken from the shared ones.
            if (registered && (prop == "ZZHM" || prop == "ZZLX")) {
                changed.clear();
                // Compared in upper case, so "ab12" and "AB12" count as the same number and are
                // not reported as a change.
                if (rtl::UpperCase(registered->GetZZHM()) !=
                    rtl::UpperCase(person->GetZZHM()))
                    funcs->SetParamValue(changed, "COL_USERCHANGE", "ZZHM");
                if (registered->GetZZLX() != person->GetZZLX())
                    funcs->SetParamValue(changed, "COL_USERCHANGE", "ZZLX");
                funcs->SetParamValue(changed, "EDITSTATE", "3");
                funcs->SetParamValue(changed, "VERIFY_PROP", prop);
                params = &changed;
            }
            FVerifyHint = false;
            try {
                std::string propName;
                // The result is not looked at, and an exception ends only this property's check,
                // so the row goes on to the next property and can collect several errors.
                person->Vieify(propName, *params);
            } catch (const std::exception&) {
            }
            framework::ProcessMessages();
        }
    } catch (const std::exception&) {
        // `stop` is not set here, so the caller passes over this row and goes on with the next
        // one.
        return {};
    }

    // The whole person, checked as a batch import for a new person too: without EDITSTATE 3 a
    // new person's work number was never compared with the stored persons' ones.
    std::string params;
    if (!registered) funcs->SetParamValue(params, "SAVETYPE", "INSERT");
    funcs->SetParamValue(params, "EDITSTATE", "3");
    // Looked up again by the type and number the person has now, since the cells stored above may
    // have changed them after the first search.
    auto all = FAllNsrItems;
    auto known =
        all->GetNsrItem(all->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM()));
    if (known) {
        // RZZT 3 is kept only while the name is the same as the known person's; with another name
        // it starts again at 0.
        if (person->GetRZZT() == 3 && person->GetXM() != known->GetXM()) person->SetRZZT(0);
        if (known->GetSBZT() == 1)
            person->SetErrorMsg(AddRowError(person->GetErrorMsg(), row,
                                            "报送状态为待反馈，不允许修改。", ""));
    }
    // Comes after the test above, which reads the known person's SBZT; the imported person itself
    // begins at 0 whatever was copied.
    person->SetSBZT(0);
    person->SetSFCJLSGL(false);
    if (person->RefreshData("") != 0)
        person->SetErrorMsg(AddRowError(person->GetErrorMsg(), row,
                                        person->GetLastError()->GetErrorMsg(), ""));
    // Emptied so that the message read after VerifyObject is the one of this check and not a
    // leftover from an earlier step.
    FVerifyHint = false;
    FErrorInfo->Clear();
    // The record's own checks add their entries to ErrorMsg; the failure of the whole is
    // kept under the property the check named.
    std::string caption;
    if (VerifyObject(person.Get(), caption, params) == -1) {
        // The check names the column by caption, while error entries are kept by property. A
        // caption without a column gives an entry with an empty property, and the message is kept
        // all the same.
        const int32_t index = columns.IndexOfCaption(caption);
        const std::string prop =
            index >= 0 ? columns.GetItem(index)->GetPropName() : std::string();
        person->SetErrorMsg(
            AddRowError(person->GetErrorMsg(), row, FErrorInfo->GetErrorMsg(), prop));
    }
    // The row's errors are on the person by now; left here, the last one would look like a failure
    // of the whole import.
    FErrorInfo->Clear();
    ShrinkNsrTexts(*person);
    return person;
}

// Finds work numbers used twice within one import, which a comparison with the stored persons
// cannot show. `items` holds the rows accepted so far, so the first row read keeps the number and
// the later one is refused. A row that already has errors is left as it is.
void TTaxNsrManager::RefuseGHTakenInFile(INsrItems& items, INsrItem& person, int32_t row) {
    if (!person.GetErrorMsg().empty() || !BatchHolderOfGH(items, person)) return;
    person.SetErrorMsg(AddRowError(person.GetErrorMsg(), row,
                                   rtl::Format("人员[%s]工号[%s]在导入文件中已重复，请检查。",
                                               {person.GetXM(), person.GetGH()}),
                                   "GH"));
}

int32_t TTaxNsrManager::ExportExcelObjects(const std::string& fileName, INsrItems* persons,
                                           svclib::IProgressView* view,
                                           framework::IColumnInfos* columns) {
    FErrorInfo->Clear();
    if (!persons || persons->GetCount() == 0) {
        FErrorInfo->SetError(framework::ErrorCodeException, "没有可处理的数据！");
        return -1;
    }
    try {
        if (!columns) throw rtl::Exception("参数不正确。");
        return DoExportExcelObjects(fileName, *persons, view, *columns);
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), "TTaxNsrManager.ExportExcelObjects",
                                      e.what());
        return -1;
    }
}

int32_t TTaxNsrManager::DoExportExcelObjects(const std::string& fileName, INsrItems& persons,
                                             svclib::IProgressView* shownView,
                                             framework::IColumnInfos& columns) {
    FErrorInfo->Clear();
    if (persons.GetCount() == 0) {
        FErrorInfo->SetError(0, "没有可处理的数据！");
        return -1;
    }
    framework::TFinishedProgress view(shownView);
    try {
        auto excel = framework::GetExcelService();
        // The service may still hold an open workbook, so it is closed before the new sheet is
        // filled. TClose closes it again on each way out, including a failed save.
        excel->Close();
        struct TClose {
            svclib::IExcelService& Excel;
            ~TClose() { Excel.Close(); }
        } closeExcel{*excel};
        auto sheet = excel->GetCells();
        const int32_t colCount = columns.GetCount();
        // Column 0 holds the errors and row 0 the headings, so column k of the list is written at
        // k + 1 and person s at row s + 1.
        sheet->WriteText(0, 0, "错误详情");
        for (int32_t k = 0; k < colCount; ++k)
            sheet->WriteText(k + 1, 0, columns.GetItem(k)->GetCaption());
        view->Start("正在导出，请稍等", 100, "进度");
        const int32_t count = persons.GetCount();
        // The five extra steps stand for fitting the columns and saving: with 20 persons the
        // maximum is 25, the loop ends at 19, and 25 is reached only after the file is saved.
        view->SetMax(count + 5);
        for (int32_t s = 0; s < count; ++s) {
            view->SetPosition(s);
            auto person = persons.GetNsrItem(s);
            sheet->WriteText(0, s + 1, ErrorDetailsText(person->GetErrorMsg()));
            for (int32_t k = 0; k < colCount; ++k) {
                auto column = columns.GetItem(k);
                // The text comes through the manager's own column list and its display rules,
                // while heading and cell type come from the `columns` passed in. A property
                // unknown to the manager's list gives an empty text.
                WriteDisplayCell(*sheet, k + 1, s + 1, *column,
                                 GetCaptionText(person.Get(), column->GetPropName()));
            }
            framework::ProcessMessages();
        }
        // Runs up to and including colCount, because the error column makes the sheet one column
        // wider than the list.
        for (int32_t k = 0; k <= colCount; ++k) excel->GetWorkbook()->AutoFitColumn(k);
        if (!excel->SaveToFile(fileName)) {
            FErrorInfo->SetError(1, FileInUseText(fileName));
            return -1;
        }
        view->SetPosition(count + 5);
        // Code 0 marks success; the error info is used here to carry the count to the caller.
        FErrorInfo->SetError(0, rtl::Format("成功导出%d条信息。", {count}));
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxNsrManager.DoExportExcelObjects]") + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        return -1;
    }
}

// Types 2 and 3 are written as numbers so that the workbook can calculate with them. All other
// types stay text, which keeps leading zeros and long digit strings as they are.
void TTaxNsrManager::WriteDisplayCell(svclib::IExcelSheet& sheet, int32_t col, int32_t row,
                                      framework::IColumnInfo& column, const std::string& text) {
    const int32_t type = column.GetColumnType();
    if (type == 2 || type == 3) {
        double value = 0;
        // An empty or unreadable text is written as 0. The value is set back explicitly, so it
        // does not matter what a failed conversion leaves in it.
        if (!rtl::TryStrToFloat(rtl::Trim(text), value)) value = 0;
        sheet.WriteNumber(col, row, value);
    } else {
        sheet.WriteText(col, row, text);
    }
}

}  // namespace payeecore
