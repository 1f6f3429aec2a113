/*
 * Imports one filled-in deduction workbook into records and reports how it went to the import run.
 * Process reads the front page first to settle the person and the spouse, then walks the sheets in
 * workbook order and hands each known one to its DoImport method. That method reads the rows and
 * passes through RunKind, which makes, prepares, checks and fills a record before the run accepts
 * it. The year, person, spouse, front-page flag, run and sent details are members shared by these
 * steps, so one object handles one workbook at a time. The sheets' messages are joined and decide
 * the workbook's outcome.
 */
#include "deductcore/sheets/f_ZXFJKCWorkbookSheets.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "deductcore/sheets/f_ZXFJKCKindRows.h"
#include "deductcore/sheets/f_ZXFJKCSheetCells.h"
#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace deductview {

using namespace deductcore;
using xlsreader::TExcelSheetData;

namespace {

// Traces a kind operation's entry and exit.
class TTrace {
public:
    // Must be held in a named local: the destructor then logs the exit at each return and on an
    // exception, whereas an unnamed temporary would log it at once.
    explicit TTrace(std::string name) : FName("TZXFJKC_View_Manager." + std::move(name)) {
        framework::DebugEnter(FName);
    }
    ~TTrace() { framework::DebugLeave(FName); }

private:
    std::string FName;
};

// The detail of the record's list whose key equals `key` (a reported one becomes modified), else
// a new one from the manager appended to the list.
// Either way the detail joins `sent` under `label`.
template <class Row, class KeyOf>
rtl::Ref<Row> FindOrAdd(IUlv_ZXFJKC_SBZB& record, const std::string& key,
                        std::vector<TSentDetail>& sent, std::string label, KeyOf keyOf,
                        const std::function<rtl::Ref<IUlv_ZXFJKC_SBMXB>()>& newDetail) {
    auto rows = record.GetSBMXBs();
    rtl::Ref<Row> row;
    // `row` is both the result and the stop sign: it goes back to null on a key mismatch, and the
    // first match ends the loop. A detail of another row type queries to null and is passed over,
    // which matters for continuing education, where degrees and certificates share one list.
    for (int32_t i = 0; !row && rows && i < rows->GetCount(); ++i) {
        row = rtl::Query<Row>(rows->GetSBMXB(i));
        if (row && keyOf(*row) != key) row = nullptr;
        // Only a matched detail that was already reported is marked as modified; one in another
        // state keeps its mark.
        if (row && row->GetSBZT() == SBZTReported) row->SetBGLX(BGLXModified);
    }
    // A missing list, or a new detail without the wanted interface, throws. The exception leaves
    // RunKind before the record is accepted, so a half-filled record does not reach the run.
    if (!row) {
        row = rtl::Query<Row>(newDetail());
        if (!row || !rows) throw std::runtime_error("新建明细失败");
        rows->AddSBMXB(row);
    }
    // RunKind hands these entries to CheckBeforeSave, the label giving the detail's row on the
    // sheet.
    sent.push_back({rtl::Query<IUlv_ZXFJKC_SBMXB>(row.Get()), std::move(label)});
    return row;
}

// The label of the detail on row `n` of its sheet (of its section).
std::string SentLabel(int n, std::string_view section = {}) {
    // Row 3 gives 【明细行3】, with the section title in front where a sheet has two parts.
    return std::string(section) + rtl::Format("【明细行%d】", {n});
}

// Every kind's detail but the house gets its owner and the collection source.
void OwnAndSource(IUlv_ZXFJKC_SBMXB& row, IUlv_ZXFJKC_SBZB& record) {
    row.SetNSRID(record.GetNSRID());
    row.SetCJLY("1");
}

}  // namespace

// `text` carries the sheets' messages in and may be replaced by a general one. With three known
// sheets, two imported and no message it is a success, and with a message partial; none imported
// is no data without a message and failed with one. No known sheet at all fails whatever the text.
TWorkbookOutcome ClassifyWorkbookResult(int kinds, int imported, std::string& text) {
    if (kinds == 0) {
        text = "\r\nExcel文件不符合导入规则，无法导入。\r\n";
        return TWorkbookOutcome::Failed;
    }
    if (imported > 0) return text.empty() ? TWorkbookOutcome::Success : TWorkbookOutcome::Partial;
    if (text.empty()) {
        text = "\r\nExcel文件中无可导数据。\r\n";
        return TWorkbookOutcome::NoData;
    }
    return TWorkbookOutcome::Failed;
}

// The returned function keeps a plain pointer to this object, which must therefore outlive it.
TProcessWorkbook TZXFJKCWorkbookSheets::Hook() {
    return [this](const xlsreader::TMyExcel& workbook, IZXFJKCImportRun& run) {
        return ProcessSingleMemoryExcel(workbook, run);
    };
}

bool TZXFJKCWorkbookSheets::ProcessSingleMemoryExcel(const xlsreader::TMyExcel& workbook,
                                                     IZXFJKCImportRun& run) {
    // RunKind reaches the run through this member and throws when it is null. The run is only
    // borrowed, so the pointer is cleared once the workbook is done.
    FRun = &run;
    try {
        Process(workbook, run);
    } catch (const std::exception& e) {
        // The workbook still gets its outcome, so that the counts reach the total.
        framework::DebugLogError(std::string("[ProcessSingleMemoryExcel]") + e.what());
        run.AddFailedFile(workbook.FileName, "文件读取失败");
    } catch (...) {
        framework::DebugLogError("[ProcessSingleMemoryExcel]");
        run.AddFailedFile(workbook.FileName, "文件读取失败");
    }
    FRun = nullptr;
    // True even for a failed workbook: failures are told through the run, not through the result.
    return true;
}

void TZXFJKCWorkbookSheets::Process(const xlsreader::TMyExcel& workbook, IZXFJKCImportRun& run) {
    // Read afresh for each workbook, before the front page is compared with it.
    DeductionYear = FLookups.DeductionYear();
    const std::string& name = workbook.FileName;
    // Takes the smaller of the declared count and the sheets really held, then limits it to 0 and
    // MaxSheets, so that the loop stays inside Sheets. A workbook declaring 9 sheets but holding 7
    // counts as 7, if MaxSheets allows that many.
    const int count =
        std::clamp<int>(std::min<int64_t>(workbook.SheetCount, int64_t(workbook.Sheets.size())), 0,
                        xlsreader::MaxSheets);
    if (count == 0 || workbook.SheetCount <= 0) {
        run.AddFailedFile(name, "文件读取失败。\r\n");
        return;
    }
    // The count is tested first, so index 1 exists when the name is compared. Names of the other
    // sheets are not looked at here; a workbook with none of the known ones is turned down at the
    // end, with `kinds` still 0.
    if (count < TemplateSheetCount || workbook.SheetNames[1] != FrontPageSheet) {
        run.AddFailedFile(name, "Excel文件不是标准模板文件，导入失败。\r\n");
        return;
    }
    std::string message;
    if (GetNsrItemFromSheet(&workbook.Sheets[1], message) == -1) {
        run.AddFailedFile(name, message);
        return;
    }

    // RunKind clears this when the spouse check fails. Later sheets that depend on the front page
    // are then counted in `kinds` but not imported.
    FrontPageOK = true;
    int kinds = 0, imported = 0;
    std::string text, sheetMessage;
    // Carries the result of a rent sheet to a loan sheet that comes after it in the workbook,
    // because a person may not claim both.
    bool rentImported = false;
    for (int i = 0; i < count; ++i) {
        const std::string& sheetName = workbook.SheetNames[size_t(i)];
        const TExcelSheetData& sheet = workbook.Sheets[size_t(i)];
        sheetMessage.clear();
        bool accepted = false;
        // One try for each sheet, so a sheet that throws does not stop those after it. The throw
        // also skips its `++kinds`, and `accepted` stays false.
        try {
            if (sheetName == ZNJYSheet) {
                if (FrontPageOK) accepted = DoImportZNJYZC(sheet, sheetMessage);
                ++kinds;
            } else if (sheetName == ZFZJSheet) {
                if (FrontPageOK) rentImported = accepted = DoImportZFZJZC(sheet, sheetMessage);
                ++kinds;
            } else if (sheetName == ZFDKSheet) {
                if (FrontPageOK) accepted = DoImportZFDKZC(sheet, sheetMessage, rentImported);
                ++kinds;
            } else if (sheetName == SYLRSheet) {
                if (FrontPageOK) accepted = DoImportSYLRZC(sheet, sheetMessage);
                ++kinds;
            } else if (sheetName == JXJYSheet) {
                // Not held back by the front-page flag, as this kind's course makes no use of the
                // spouse.
                accepted = DoImportJXJYZC(sheet, sheetMessage);
                ++kinds;
            } else if (sheetName == DBYLSheet) {
                if (FrontPageOK) accepted = DoImportDBYLZC(sheet, sheetMessage);
                ++kinds;
            }
        } catch (const std::exception& e) {
            framework::DebugLogError(std::string("[doSave]") + e.what());
        } catch (...) {
            framework::DebugLogError("[doSave]");
        }
        // The messages come framed with CR LF in differing ways; trimming gives them one form
        // before the sheet's title is put in front.
        const std::string m = rtl::Trim(sheetMessage);
        if (!m.empty()) {
            // When the spouse check has just failed, the fault lies on the front page, so its
            // message is filed under that title and not under the sheet being read.
            if (FrontPageOK)
                text += (text.empty() ? "\r\n" : "") + rtl::Format("【%s】页签:", {sheetName}) + m +
                        "\r\n";
            else
                text += (text.empty() ? "\r\n【首页】页签:" : "【首页】页签:") + m + "\r\n";
        }
        if (accepted) ++imported;
    }

    auto& outcomes = run.Outcomes();
    auto append = [](std::string& list, const std::string& entry) {
        if (!list.empty()) list += "\r\n";
        list += entry;
    };
    // The call comes before the cases use `text`, since it may put its own message there.
    switch (ClassifyWorkbookResult(kinds, imported, text)) {
        case TWorkbookOutcome::Failed:
            run.AddFailedFile(name, text);
            break;
        case TWorkbookOutcome::Partial:
            ++outcomes.PartialCount;
            append(outcomes.PartialList, "[" + name + "]文件部分导入成功:" + text);
            break;
        case TWorkbookOutcome::NoData:
            ++outcomes.NoDataCount;
            append(outcomes.NoDataList, "[" + name + "]文件无法导入:" + text);
            break;
        case TWorkbookOutcome::Success:
            ++outcomes.SuccessCount;
            if (!sheetMessage.empty())
                append(outcomes.AnomalyList,
                       rtl::Format("[%s]文件存在异常数据：%s。", {name, text}));
            break;
    }
}

int TZXFJKCWorkbookSheets::GetNsrItemFromSheet(const TExcelSheetData* sheet, std::string& message) {
    try {
        // Cleared first, so that a page refused early does not leave the previous workbook's
        // person behind.
        CurrentPerson = {};
        if (!rtl::SameText(SheetText(sheet, "D1"), DeductionYear)) {
            message = "扣除年度与系统当前选择的扣除年度不同。\r\n";
            return -1;
        }
        const std::string d2 = SheetText(sheet, "D2"), j2 = SheetText(sheet, "J2");
        // Both cells empty means no person at all and has its own message; the later tests can
        // then name the single cell that is missing.
        if (d2.empty() && j2.empty()) {
            message = "无纳税人数据。\r\n";
            return -1;
        }
        if (d2.empty()) {
            message = "纳税人证件类型未填写。\r\n";
            return -1;
        }
        const std::string zzlx = FLookups.ZZLXCode(d2);
        if (zzlx.empty()) {
            message = rtl::Format("纳税人证件类型【%s】不是有效的证件类型。", {d2}) + "\r\n";
            return -1;
        }
        if (j2.empty()) {
            message = "纳税人证件号码未填写。\r\n";
            return -1;
        }
        const auto person = FLookups.FindPerson(zzlx, j2);
        if (!person.Found) {
            message =
                rtl::Format("【%s：%s】纳税人信息在系统中不存在，无法导入", {d2, j2}) + "\r\n";
            return -1;
        }
        CurrentPerson = person;
        // Status 1 is refused although the person was found, and the message shows the name and
        // number held by the system, not the cells' text.
        if (person.NSRZT == 1) {
            message =
                rtl::Format("【%s：%s】人员状态为非正常，无法导入", {person.XM, person.ZZHM}) +
                "\r\n";
            return -1;
        }
        // The spouse's cells are read in any case but judged only when D6 says there is one, so
        // text left in them otherwise does no harm.
        const bool hasSpouse = SheetText(sheet, "D6").find("有") != std::string::npos;
        const std::string d7 = SheetText(sheet, "D7"), j6 = SheetText(sheet, "J6"),
                          j7 = SheetText(sheet, "J7");
        const std::string spouseKind = FLookups.ZZLXCode(d7);
        if (hasSpouse && spouseKind.empty()) {
            message =
                "\r\n" + rtl::Format("纳税人配偶证件类型【%s】不是有效的证件类型。", {d7}) + "\r\n";
            return -1;
        }
        if (hasSpouse && j7.empty()) {
            message = "\r\n" + rtl::Format("纳税人配偶证件号码【%s】不正确。", {j7}) + "\r\n";
            return -1;
        }
        if (hasSpouse && j6.empty()) {
            message = "\r\n纳税人配偶姓名不能为空。\r\n";
            return -1;
        }
        // Dropped before it is set, so a person without a spouse does not inherit the one from the
        // previous workbook. A refused page returns earlier, and Process then stops before using
        // the old value.
        SpouseInfo.reset();
        if (hasSpouse) SpouseInfo = TWifeInfo{1, spouseKind, j7, j6};
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[GetNsrItemFromSheet]") + e.what());
        return -1;
    }
}

// How a kind goes through the shared course.
struct TZXFJKCWorkbookSheets::TKindCourse {
    // The DoImport methods fill this struct by position. The four flags share one type, so
    // reordering them would compile and silently change how kinds behave.
    TZXFJKCKind Kind;
    bool Spouse;          // the front page's spouse is named and checked
    bool SpouseFlag;      // and the has-spouse flag set
    bool QuestionPasses;  // a question of the check before save still accepts the record
    bool FramedPrepare;   // the preparation's failure text comes after CR LF
    // The record must offer the kind's own interface.
    std::function<bool(IUlv_ZXFJKC_SBZB&)> Offers;
};

// The course shared by the kinds: make and prepare a record, check the spouse, turn down bad rows,
// fill, check, accept. The run gets the record only at the last step, so a false return or an
// exception on the way leaves nothing in it. `fill` runs within this call, so its captured
// references stay valid.
template <class Fill>
bool TZXFJKCWorkbookSheets::RunKind(const TKindCourse& course, const std::string& rowMessage,
                                    std::string& message, Fill fill) {
    if (!FRun) throw std::logic_error("no import run");
    auto record = FRecords.NewRecord(course.Kind);
    if (!record) throw std::runtime_error("新建扣除记录失败");
    // The person goes in before Prepare, which receives the record by name; the pointer is tested
    // again afterwards.
    record->SetNsrItem(CurrentPerson.Item);
    record->SetNSRID(CurrentPerson.NSRID);
    record->SetKJYWRID(FLookups.KJYWRID());
    std::string error;
    if (!FRecords.Prepare(course.Kind, DeductionYear, record, error) || !record) {
        message = (course.FramedPrepare ? "\r\n" : "") + error;
        return false;
    }
    // This refusal sets no message, so the sheet adds nothing to the workbook's text.
    if (!course.Offers(*record)) return false;
    if (course.Spouse && SpouseInfo) {
        record->SetPOXM(SpouseInfo->POXM);
        record->SetPOZZLX(SpouseInfo->POZZLX);
        record->SetPOZZHM(SpouseInfo->POZZHM);
        if (course.SpouseFlag) record->SetSFYPO(SpouseInfo->HasSpouse);
        error.clear();
        // Only -1 refuses the spouse. Clearing the front-page flag keeps later sheets from running
        // into the same spouse again.
        if (FRecords.CheckSpouse(course.Kind, SpouseInfo->POZZLX, SpouseInfo->POZZHM, error) ==
            -1) {
            message = "\r\n[配偶信息]" + error + "\r\n";
            FrontPageOK = false;
            return false;
        }
    }
    // A single faulty row turns down the whole sheet, before anything is filled in. As this
    // follows the spouse check, a spouse error is reported in place of the row messages.
    if (!rowMessage.empty()) {
        message = rowMessage;
        return false;
    }
    // Emptied before the fill, which adds to it through FindOrAdd; otherwise CheckBeforeSave would
    // also get the details of the sheet before.
    FSent.clear();
    fill(*record);
    error.clear();
    const int32_t check = FRecords.CheckBeforeSave(*record, FSent, error);
    // With QuestionPasses, a result such as 1 is accepted and only -1 refuses; without it,
    // anything but 0 refuses.
    if (course.QuestionPasses ? check != -1 : check == 0) {
        FRun->AcceptRecord(course.Kind, record);
        return true;
    }
    message = "\r\n" + error + "\r\n";
    return false;
}

namespace {

template <class Intf>
bool Offers(IUlv_ZXFJKC_SBZB& record) {
    return bool(rtl::Query<Intf>(&record));
}

}  // namespace

bool TZXFJKCWorkbookSheets::DoImportZNJYZC(const TExcelSheetData& sheet, std::string& message) {
    TTrace trace("DoImportZNJYZC");
    // An unfilled sheet returns without a message, so it counts as a known kind but not as an
    // error.
    if (!HasZNJYData(sheet)) return false;
    const auto read = ReadZNJYRows(sheet, FLookups);
    const TKindCourse course{TZXFJKCKind::ZNJY,         true, true, true, false,
                             Offers<IUlv_ZXFJKC_ZNJYZB>};
    return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& record) {
        for (const auto& r : read.Data) {
            // The detail's key is built from five fields by the same function name by name as the
            // fields stand, so these must be set before the next row is searched for.
            auto row = FindOrAdd<IUlv_ZXFJKC_ZNJYMXB>(
                record, r.Key, FSent, SentLabel(r.N),
                [](IUlv_ZXFJKC_ZNJYMXB& d) {
                    return ZNJYKey(d.GetZNXM(), d.GetZNZZLX(), d.GetZNZZHM(), d.GetZNGJDQ(),
                                   d.GetSJYJD());
                },
                [&] { return FRecords.NewDetail(TZXFJKCKind::ZNJY); });
            OwnAndSource(*row, record);
            row->SetSJYJD(r.SJYJD);
            // A detail found again may carry end dates from before. Both are reset first and set
            // again only where the row has one.
            row->SetSJYRQZ(UnsetDate);
            row->SetJYZZRQ(UnsetDate);
            row->SetZNXM(r.ZNXM);
            row->SetZNZZLX(r.ZNZZLX);
            row->SetZNZZHM(r.ZNZZHM);
            row->SetZNGJDQ(r.ZNGJDQ);
            row->SetZNCSNY(r.ZNCSNY);
            row->SetSJYRQQ(r.SJYRQQ);
            if (r.SJYRQZ != UnsetDate) row->SetSJYRQZ(r.SJYRQZ);
            if (r.JYZZRQ != UnsetDate) row->SetJYZZRQ(r.JYZZRQ);
            row->SetJDGJDQ(r.JDGJDQ);
            row->SetJDXX(r.JDXX);
            row->SetFPBL(r.FPBL);
            row->SetGX(r.GX);
            // Called once the row's own values are in place, as it receives the finished detail
            // together with the year.
            FRecords.CompleteChild(DeductionYear, row);
        }
    });
}

bool TZXFJKCWorkbookSheets::DoImportJXJYZC(const TExcelSheetData& sheet, std::string& message) {
    TTrace trace("DoImportJXJYZC");
    if (!HasJXJYData(sheet)) return false;
    const auto read = ReadJXJYRows(sheet, FLookups, DeductionYear);
    const TKindCourse course{TZXFJKCKind::JXJY,         false, false, true, false,
                             Offers<IUlv_ZXFJKC_JXJYZB>};
    return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& record) {
        for (const auto& r : read.Data.Degrees) {
            // Degrees are matched by JYJD alone, so two rows with the same value share one detail.
            // The false passed to NewDetail asks for a degree detail, the true further down for a
            // certificate.
            auto row = FindOrAdd<IUlv_ZXFJKC_XLJYMXB>(
                record, r.Key, FSent, SentLabel(r.N, "【学历(学位)继续教育情况】"),
                [](IUlv_ZXFJKC_XLJYMXB& d) { return d.GetJYJD(); },
                [&] { return FRecords.NewDetail(TZXFJKCKind::JXJY, false); });
            OwnAndSource(*row, record);
            row->SetRXSJ(r.RXSJ);
            row->SetBYSJ(r.BYSJ);
            row->SetJYJD(r.JYJD);
            row->SetKCYXQQ(r.KCYXQQ);
            row->SetKCYXQZ(r.KCYXQZ);
        }
        for (const auto& r : read.Data.Qualifications) {
            // Certificates are matched by number and issuer together, so the same number from two
            // issuers stays two details.
            auto row = FindOrAdd<IUlv_ZXFJKC_FXLJYMXB>(
                record, r.Key, FSent, SentLabel(r.N, "【职业资格继续教育情况】"),
                [](IUlv_ZXFJKC_FXLJYMXB& d) { return FXLJYKey(d.GetZSBH(), d.GetFZJG()); },
                [&] { return FRecords.NewDetail(TZXFJKCKind::JXJY, true); });
            OwnAndSource(*row, record);
            row->SetJXJYLX(r.JXJYLX);
            row->SetZSQDSJ(r.ZSQDSJ);
            row->SetZSMC(r.ZSMC);
            row->SetZSBH(r.ZSBH);
            row->SetFZJG(r.FZJG);
            row->SetKCYXQQ(r.KCYXQQ);
            row->SetKCYXQZ(r.KCYXQZ);
        }
    });
}

bool TZXFJKCWorkbookSheets::DoImportZFDKZC(const TExcelSheetData& sheet, std::string& message,
                                           bool rentImported) {
    TTrace trace("DoImportZFDKZC");
    if (!HasZFDKData(sheet)) return false;
    // Tested after the emptiness check, so a blank loan sheet next to an imported rent sheet
    // brings no complaint.
    if (rentImported) {
        message = "\r\n纳税人已经采集了住房租金扣除信息，不能再采集住房贷款扣除信息。\r\n";
        return false;
    }
    const auto read = ReadZFDKRows(sheet, FLookups, DeductionYear);
    const TKindCourse course{TZXFJKCKind::ZFDK,           true, true, true, false,
                             Offers<IUlv_ZXFJKC_ZFDKZCZB>};
    return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& record) {
        const auto& h = read.Data;
        // The house is not matched by key: the first detail is reused and overwritten whatever
        // house it held, and a new one is added only to an empty list. A null list, or a first
        // detail of another type, ends in the exception. Nothing joins FSent here, so the check
        // gets an empty list.
        auto rows = record.GetSBMXBs();
        rtl::Ref<IUlv_ZXFJKC_ZFDKZCMXB> house;
        if (rows && rows->GetCount() > 0) {
            house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(rows->GetSBMXB(0));
            if (house && house->GetSBZT() == SBZTReported) house->SetBGLX(BGLXModified);
        } else if (rows) {
            house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(FRecords.NewDetail(TZXFJKCKind::ZFDK));
            if (house) rows->AddSBMXB(house);
        }
        if (!house) throw std::runtime_error("新建明细失败");
        // The location's codes go together: a street code without its district means nothing.
        house->SetFWZLDZ_SHENG("");
        house->SetFWZLDZ_SHI("");
        house->SetFWZLDZ_QX("");
        house->SetFWZLDZ_JD("");
        house->SetFWZLDZ_XXDZ(h.FWZLDZ_XXDZ);
        house->SetFWZSLX(h.FWZSLX);
        house->SetFWZSBH(h.FWZSBH);
        house->SetJKR(h.JKR);
        house->SetHQST(h.HQST);
        house->SetKCBL(h.KCBL);
        auto setLoan = [](IUlv_ZXFJKC_DKFSItem* item, const TLoanRow& loan) {
            if (!item) return;
            item->SetDKFS(loan.DKFS);
            item->SetJRJGMC(loan.JRJGMC);
            item->SetDKHTBH(loan.DKHTBH);
            item->SetSCHKRQ(loan.SCHKRQ);
            item->SetDKQX(loan.DKQX);
            item->SetZHHKYF(loan.ZHHKYF);
            item->SetKCYXQQ(loan.KCYXQQ);
            item->SetKCYXQZ(loan.KCYXQZ);
        };
        // A loan the sheet does not give is left as it stands in the record. The reference
        // returned by the getter lives until the end of the statement, long enough for the raw
        // pointer passed on.
        if (h.GJJDK) setLoan(house->GetGJJDKItem().Get(), *h.GJJDK);
        if (h.SYDK) setLoan(house->GetSYDKItem().Get(), *h.SYDK);
    });
}

bool TZXFJKCWorkbookSheets::DoImportZFZJZC(const TExcelSheetData& sheet, std::string& message) {
    TTrace trace("DoImportZFZJZC");
    // Caught here, an exception looks to Process like an ordinary refusal, so the sheet still
    // counts as a known kind.
    try {
        if (!HasZFZJData(sheet)) return false;
        const auto read = ReadZFZJRows(sheet, FLookups, DeductionYear);
        const TKindCourse course{TZXFJKCKind::ZFZJ,           true, true, false, true,
                                 Offers<IUlv_ZXFJKC_ZFZJZCZB>};
        return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& record) {
            for (const auto& r : read.Data) {
                // Rows are matched by the lease's start and end dates: changing either date on the
                // sheet makes a new detail instead of updating the old one.
                auto row = FindOrAdd<IUlv_ZXFJKC_ZFZJZCMXB>(
                    record, r.Key, FSent, SentLabel(r.N),
                    [](IUlv_ZXFJKC_ZFZJZCMXB& d) { return ZFZJKey(d.GetZLRQQ(), d.GetZLRQZ()); },
                    [&] { return FRecords.NewDetail(TZXFJKCKind::ZFZJ); });
                row->SetCZFLX(r.CZFLX);
                row->SetCZFMC(r.CZFMC);
                row->SetCZFZZLX(r.CZFZZLX);
                row->SetCZFTYSHXYDM(r.CZFTYSHXYDM);
                row->SetGZCS(r.GZCS);
                // Cleared together as for the house, because the row brings just the address text
                // and old codes could contradict it.
                row->SetFWZLDZ_SHENG("");
                row->SetFWZLDZ_SHI("");
                row->SetFWZLDZ_QX("");
                row->SetFWZLDZ_JD("");
                row->SetFWXXDZ(r.FWXXDZ);
                row->SetFWZSLX(r.FWZSLX);
                row->SetZSHM(r.ZSHM);
                row->SetKJYWRID(record.GetKJYWRID());
                row->SetNSRID(record.GetNSRID());
                row->SetZFZLHTBH(r.ZFZLHTBH);
                row->SetZLRQQ(r.ZLRQQ);
                row->SetZLRQZ(r.ZLRQZ);
                // The row carries no rent amount, so a default one replaces whatever a reused
                // detail held.
                row->SetZJJE(rtl::Currency());
                row->SetKCYXQQ(r.KCYXQQ);
                row->SetKCYXQZ(r.KCYXQZ);
            }
        });
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKC_View_Manager.DoImportZFZJZC]") + e.what());
        return false;
    }
}

bool TZXFJKCWorkbookSheets::DoImportSYLRZC(const TExcelSheetData& sheet, std::string& message) {
    TTrace trace("DoImportSYLRZC");
    try {
        if (!HasSYLRData(sheet)) return false;
        const auto read = ReadSYLRRows(sheet, FLookups, DeductionYear);
        const TKindCourse course{TZXFJKCKind::SYLR,         true, false, false, true,
                                 Offers<IUlv_ZXFJKC_SYLRZB>};
        return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& base) {
            // Used without a null test because RunKind has already asked Offers for this same
            // interface.
            auto record = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&base);
            const auto& header = read.Data.Header;
            record->SetDSZN(header.DSZN);
            // An empty sharing code or a missing amount leaves what the prepared record already
            // had.
            if (!header.FTFS.empty()) record->SetFTFS(header.FTFS);
            if (header.BNDYKCJE) record->SetBNDYKCJE(*header.BNDYKCJE);
            // The record's own year goes before the selected one. For 2024 the deduction ends on
            // 2024-12-31; if that text gives no date, the end is left unset.
            const std::string year = record->GetND().empty() ? DeductionYear : record->GetND();
            const auto end = FLookups.TextToDate(year + "-12-31");
            for (const auto& r : read.Data.Supported) {
                // A supported person is matched by name, document kind, document number and
                // country together, so a corrected name gives a new detail.
                auto row = FindOrAdd<IUlv_ZXFJKC_SYLRMXB>(
                    base, r.Key, FSent, SentLabel(r.N),
                    [](IUlv_ZXFJKC_SYLRMXB& d) {
                        return PersonKey(d.GetXM(), d.GetZZLX(), d.GetZZHM(), d.GetGJDQ());
                    },
                    [&] { return FRecords.NewDetail(TZXFJKCKind::SYLR); });
                OwnAndSource(*row, base);
                row->SetXM(r.XM);
                row->SetZZLX(r.ZZLX);
                row->SetZZHM(r.ZZHM);
                row->SetGJDQ(r.GJDQ);
                row->SetYNSRGX(r.YNSRGX);
                row->SetCSRQ(r.CSRQ);
                row->SetKCYXQQ(r.KCYXQQ);
                if (end) row->SetKCYXQZ(*end);
            }
            // Co-supporters live in a list of their own and are not SBMXB details, so the search
            // is written out here. They get no modified mark and no entry in FSent.
            auto supporters = record->GetGTSYRs();
            for (const auto& r : read.Data.CoSupporters) {
                rtl::Ref<IUlv_ZXFJKC_GTSYR> row;
                for (int32_t i = 0; supporters && i < supporters->GetCount() && !row; ++i) {
                    auto d = supporters->GetGTSYR(i);
                    if (d &&
                        PersonKey(d->GetXM(), d->GetZZLX(), d->GetZZHM(), d->GetGJDQ()) == r.Key)
                        row = d;
                }
                // Only a new person is appended; one found is updated in its place. With a null
                // list no match is possible, so the first row throws.
                if (!row) {
                    row = FRecords.NewCoSupporter();
                    if (!row || !supporters) throw std::runtime_error("新建共同赡养人失败");
                    supporters->AddGTSYR(row);
                }
                row->SetNSRID(base.GetNSRID());
                row->SetXM(r.XM);
                row->SetZZLX(r.ZZLX);
                row->SetZZHM(r.ZZHM);
                row->SetGJDQ(r.GJDQ);
            }
        });
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKC_View_Manager.DoImportSYLRZC]") + e.what());
        return false;
    }
}

bool TZXFJKCWorkbookSheets::DoImportDBYLZC(const TExcelSheetData& sheet, std::string& message) {
    TTrace trace("DoImportDBYLZC");
    if (!HasDBYLData(sheet)) return false;
    const auto read = ReadDBYLRows(sheet, FLookups);
    // The spouse is named and checked for this kind, but the has-spouse flag is not set.
    const TKindCourse course{TZXFJKCKind::DBYL,         true, false, true, false,
                             Offers<IUlv_ZXFJKC_DBYLZB>};
    return RunKind(course, read.Message, message, [&](IUlv_ZXFJKC_SBZB& record) {
        for (const auto& r : read.Data) {
            // Matched by the same four personal fields as supported persons. The amounts set below
            // replace the old ones and are not added to them, so importing the same sheet again
            // does not double them.
            auto row = FindOrAdd<IUlv_ZXFJKC_DBYLMXB>(
                record, r.Key, FSent, SentLabel(r.N),
                [](IUlv_ZXFJKC_DBYLMXB& d) {
                    return PersonKey(d.GetXM(), d.GetZZLX(), d.GetZZHM(), d.GetGJDQ());
                },
                [&] { return FRecords.NewDetail(TZXFJKCKind::DBYL); });
            OwnAndSource(*row, record);
            row->SetGX(r.GX);
            row->SetXM(r.XM);
            row->SetZZLX(r.ZZLX);
            row->SetZZHM(r.ZZHM);
            row->SetGJDQ(r.GJDQ);
            row->SetGRFDJE(r.GRFDJE);
            row->SetYLZCZJE(r.YLZCZJE);
        }
    });
}

}  // namespace deductview
