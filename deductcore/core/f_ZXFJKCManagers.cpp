/*
 * Carries out the work common to the managers of the deduction kinds: loading, checking, saving,
 * deleting, sending and fetching feedback. The kind's definition in FDef says which tables, texts
 * and row types to use, so the base class holds the logic and the derived classes add only what
 * their kind needs. A record's state steers it: records to report or failed are sent and become
 * awaiting, and feedback makes them reported or failed again. Most operations run inside a guard
 * and leave their reason in the shared FErrorInfo. The service classes are registered at the end.
 */
#include "deductcore/core/f_ZXFJKCManagers.h"

#include <filesystem>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "deductcore/core/f_ZXFJKCChecks.h"
#include "deductcore/core/f_ZXFJKCExchange.h"
#include "deductcore/core/f_ZXFJKCExport.h"
#include "deductcore/core/f_ZXFJKCStandards.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Accessors.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {
// The children's stage whose start is not typed but follows from the birth date.
constexpr std::string_view PreSchoolStage = "10";
}  // namespace

// The year of the system's business information, not of the computer's clock: the first four
// characters of the value, so "202403" gives "2024". New records and rows are stamped with it.
std::string CurrentYear() {
    return framework::GlobalVarsSystemBusinessInfo()->GetSDYF().substr(0, 4);
}

// The kind is fixed for the manager's life. The error object is made once and shared by its
// operations, so a message must be read before the next call replaces it.
TZXFJKCManagerBase::TZXFJKCManagerBase(TKind kind)
    : FDef(KindDef(kind)), FErrorInfo(framework::CreateErrorInfo()) {}

std::string TZXFJKCManagerBase::Qualified(std::string_view method) const {
    // "Ulv_ZXFJKC_JXJYZB" names "TUlv_ZXFJKC_JXJYManager".
    const std::string table = FDef.MainTable;
    // Drops the last two characters of the table name, "ZB" in the example, so it needs a main
    // table whose name ends in a two-letter suffix.
    return "T" + table.substr(0, table.size() - 2) + "Manager." + std::string(method);
}

bool TZXFJKCManagerBase::DoExportNsrObjects(payeecore::INsrItems* persons, std::string_view folder,
                                            svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("ExportNsrObjects"), [&] {
        return ExportWorkbooks(FDef.Kind, persons, folder, progress, *FErrorInfo);
    });
}

rtl::Ref<framework::IColumnInfos> TZXFJKCManagerBase::DoGetColumnInfos() {
    return framework::RunGuardedAs<rtl::Ref<framework::IColumnInfos>>(
        FErrorInfo.Get(), Qualified("GetColumnInfos"), nullptr,
        [&]() -> rtl::Ref<framework::IColumnInfos> {
            // Once loaded, the column settings are handed out again as the same object, so a
            // change made by one user of them is seen by the others.
            if (FColumnInfos) return FColumnInfos;
            const std::string path =
                framework::GetGlobalVars()->GetDUDIAppInfo()->GetColumnInfoPath() +
                FDef.ColumnFile + ".dat";
            auto columns = rtl::MakeRef<framework::TColumnInfos>();
            // The existence test comes first, so Init is not tried on a path that isn't there.
            if (!std::filesystem::exists(path) || !columns->Init(path)) {
                FErrorInfo->SetError(1000003,
                                     std::string("[") + FDef.Name + "]的列信息配置初始化出错。");
                return nullptr;
            }
            // Kept only after a successful Init. After a failure the field stays empty and the
            // next call tries the file again.
            FColumnInfos = columns;
            return FColumnInfos;
        });
}

// Makes a record in memory with its owner and year set. It has no person yet and is not stored
// until it is saved.
rtl::Ref<IUlv_ZXFJKC_SBZB> TZXFJKCManagerBase::DoNewSBZB() {
    return framework::RunGuardedAs<rtl::Ref<IUlv_ZXFJKC_SBZB>>(
        FErrorInfo.Get(), Qualified("NewSBZB"), nullptr, [&] {
            auto record = FDef.NewRecord();
            record->SetKJYWRID(framework::GlobalVarsKJYWRID());
            record->SetND(CurrentYear());
            return record;
        });
}

// The index picks one of the kind's row tables. at() throws for an index the kind does not have,
// so callers need to stay within its tables.
rtl::Ref<IUlv_ZXFJKC_SBMXB> TZXFJKCManagerBase::NewRowOf(size_t index) {
    auto row = FDef.RowTables.at(index).NewRow();
    row->SetND(CurrentYear());
    row->SetCJLY("1");
    return row;
}

// Gives a row of the kind's first table. For a kind with a second one, see NewJXJYMXB.
rtl::Ref<IUlv_ZXFJKC_SBMXB> TZXFJKCManagerBase::DoNewSBMXB() {
    return framework::RunGuardedAs<rtl::Ref<IUlv_ZXFJKC_SBMXB>>(
        FErrorInfo.Get(), Qualified("NewSBMXB"), nullptr, [&] { return NewRowOf(0); });
}

bool TZXFJKCManagerBase::DoQueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                                        rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable) {
    // Made before the guarded part, so the caller holds a list even when the query returns false.
    unusable = rtl::MakeRef<TSBZBs>();
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("QueryObjects"), [&] {
        if (!records) {
            FErrorInfo->SetError(1, "记录列表为空。");
            return false;
        }
        // Emptied before anything can fail, so a failed query leaves no records of an earlier one
        // in the list.
        records->Clear();
        auto persons = payeecore::TaxNsrManager();
        if (!persons) throw rtl::Exception("创建纳税人管理接口失败！");
        auto all = persons->GetAllNsrItems();
        for (auto& record : LoadRecords(FDef, framework::GlobalVarsKJYWRID(), year)) {
            // -1 stands for a person not found, and also for the case that there is no list of
            // persons. Either way the record ends up among the unusable ones.
            const int32_t at = all ? all->IndexOfNsrID(record->GetNSRID()) : -1;
            auto person = at >= 0 ? all->GetNsrItem(at) : nullptr;
            // Linked even when the person is null, so a record doesn't keep an older link.
            record->SetNsrItem(person);
            // A record of a person who is gone or not in normal state can't be worked on.
            if (!person || person->GetNSRZT() != 0 || record->GetSBZT() == SBZTUnusable)
                unusable->AddSBZB(record);
            else
                records->AddSBZB(record);
        }
        return true;
    });
}

// Returns 0 for a stored record, 1 for a new one that is not stored yet, and -1 for an error. A
// caller that tests only for 0 would take the new record for a failure.
int32_t TZXFJKCManagerBase::DoLoadObject(std::string_view year, payeecore::INsrItem* person,
                                         rtl::Ref<IUlv_ZXFJKC_SBZB>& record) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("LoadObject"), [&]() -> int32_t {
        // Cleared first, so an error never leaves the caller with the record of the person asked
        // for before.
        record = nullptr;
        if (!person) {
            FErrorInfo->SetError(1, "未选择纳税人。");
            return -1;
        }
        // Asks for one person in one year and takes the first record found.
        auto stored = LoadRecords(FDef, framework::GlobalVarsKJYWRID(), year, person->GetNSRID());
        if (!stored.empty()) {
            record = stored.front();
            record->SetNsrItem(rtl::Ref<payeecore::INsrItem>(person));
            return 0;
        }
        record = FDef.NewRecord();
        record->SetKJYWRID(framework::GlobalVarsKJYWRID());
        // Uses the year asked for, unlike DoNewSBZB, which takes the current one.
        record->SetND(year);
        record->SetNsrItem(rtl::Ref<payeecore::INsrItem>(person));
        return 1;
    });
}

// Returns 0 when the spouse's document can be accepted and -1 with the reason otherwise. The type
// is tested before the number, because how the number is checked depends on the type.
int32_t TZXFJKCManagerBase::DoCheckSpouse(std::string_view zzlx, std::string_view zzhm) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("CheckSpouse"), [&]() -> int32_t {
        FErrorInfo->Clear();
        // The prompt text of the selection counts as no choice, like an empty type.
        if (zzlx.empty() || zzlx == ChooseText) {
            FErrorInfo->SetError(1, "请选择配偶身份证件类型。");
            return -1;
        }
        std::string message;
        if (rtl::Trim(zzhm).empty()) {
            FErrorInfo->SetError(1, "配偶身份证件号码不能为空。");
            return -1;
        }
        // Only type "201" has its number checked by CheckSFZ; for other types a number that isn't
        // blank is enough. The message shown is the fixed text below, not the one CheckSFZ fills
        // in.
        if (zzlx == "201" && framework::GetBaseFuncs()->CheckSFZ(zzhm, message) != 0) {
            FErrorInfo->SetError(1, "配偶身份证件号码不正确。");
            return -1;
        }
        return 0;
    });
}

// Saves one record of this manager's kind. With "1" in `check` the record is verified first and a
// refusal stops the save; with another value it goes straight to SaveRecord.
bool TZXFJKCManagerBase::DoSaveObject(IUlv_ZXFJKC_SBZB* record, std::string& check) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("SaveObject"), [&] {
        FErrorInfo->Clear();
        // The null test must stay first, since KindOf needs a record. A record of another kind is
        // refused because FDef describes the tables of this kind only.
        if (!record || KindOf(*record) != FDef.Kind) {
            FErrorInfo->SetError(1, record ? "记录不属于本扣除项目。" : "记录为空。");
            return false;
        }
        if (check == "1") {
            std::string param;
            if (record->Verify(param) == -1) {
                FErrorInfo->SetError(1, record->GetLastError()->GetErrorMsg());
                return false;
            }
        }
        if (!SaveRecord(FDef.Kind, *record, *FErrorInfo)) return false;
        return true;
    });
}

// Deletes the records of the list together or not at all: they are first gathered and tested, and
// one that awaits feedback stops the call before anything is removed. A null list has nothing to
// delete and counts as success.
bool TZXFJKCManagerBase::DoDeleteObjects(IUlv_ZXFJKC_SBZBs* records) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("DeleteObjects"), [&] {
        FErrorInfo->Clear();
        if (!records) return true;
        std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> list;
        for (int32_t i = 0; i < records->GetCount(); ++i) {
            auto record = records->GetSBZB(i);
            if (!record) continue;
            if (record->GetSBZT() == SBZTAwaiting) {
                FErrorInfo->SetError(
                    1, "纳税人[" + record->GetXM() + "]的记录处于待反馈状态，不能删除。");
                return false;
            }
            list.push_back(record);
        }
        // Reached only after the whole list was looked through, so a refusal at the last record
        // still leaves the first ones in place.
        RemoveRecords(FDef, list);
        return true;
    });
}

// Returns 0 with the records that may be sent, or -1 with one line for each refused record.
// Records in other states are passed over without a message, so 0 with an empty list is possible.
int32_t TZXFJKCManagerBase::DoCheckReportObjects(IUlv_ZXFJKC_SBZBs* records,
                                                 rtl::Ref<IUlv_ZXFJKC_SBZBs>& sendable) {
    sendable = rtl::MakeRef<TSBZBs>();
    return framework::RunGuarded(
        FErrorInfo.Get(), Qualified("CheckReportObjects"), [&]() -> int32_t {
            FErrorInfo->Clear();
            if (!records) return 0;
            std::string refusals;
            for (int32_t i = 0; i < records->GetCount(); ++i) {
                auto record = records->GetSBZB(i);
                // Only what was never sent or was refused goes out; a record awaiting its
                // feedback would be sent twice.
                if (!record || (record->GetSBZT() != SBZTToReport && record->GetSBZT() != SBZTFailed))
                    continue;
                // The reason is declared inside the loop and starts empty for each record. The
                // tests below run in order and stop at the first that fails, so Verify only sees a
                // record of the right kind with a person.
                std::string reason;
                std::string param;
                if (KindOf(*record) != FDef.Kind)
                    reason = "记录不属于本扣除项目。";
                else if (!record->GetNsrItem())
                    reason = "纳税人信息不存在。";
                else if (record->Verify(param) == -1)
                    reason = record->GetLastError()->GetErrorMsg();
                if (reason.empty()) {
                    sendable->AddSBZB(record);
                    continue;
                }
                if (!refusals.empty()) refusals += "\n";
                refusals += "姓名：" + record->GetXM() + " 证照号码：" + record->GetZZHM() +
                            " 校验不通过：" + reason;
            }
            if (refusals.empty()) return 0;
            // One refusal empties the list again, so the caller can't send the good part of a list
            // that has errors.
            sendable = rtl::MakeRef<TSBZBs>();
            FErrorInfo->SetError(1, refusals);
            return -1;
        });
}

namespace {

// The records of the list in a state to be sent, by year.
std::map<std::string, std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>>> ByYear(IUlv_ZXFJKC_SBZBs& records,
                                                                     bool awaiting) {
    // A document to the tax authority covers one year, so the records are grouped: records of
    // 2023, 2024 and 2023 give two lists, with two records and one. The map also puts the years in
    // ascending order.
    std::map<std::string, std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>>> years;
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        auto record = records.GetSBZB(i);
        if (!record) continue;
        const int32_t state = record->GetSBZT();
        // Sending wants what was never sent or was refused, and fetching feedback wants what
        // awaits it. No state is in both, so a record can't be sent while its answer is still due.
        const bool wanted =
            awaiting ? state == SBZTAwaiting : (state == SBZTToReport || state == SBZTFailed);
        if (wanted) years[record->GetND()].push_back(record);
    }
    return years;
}

// Does nothing without a view, so callers need no test of their own. Position 0 also starts the
// view; 40 and 80 come again for each year and must not start it anew.
void CaptionedStep(svclib::IProgressView* progress, const char* caption, int32_t position) {
    if (!progress) return;
    if (position == 0) progress->Start(caption, 100, "进度");
    progress->SetCaption(caption);
    progress->SetPosition(position);
}

}  // namespace

// Sends the records year by year. The records are not verified here; DoCheckReportObjects does
// that, so it belongs before this call.
bool TZXFJKCManagerBase::DoReportObjects(IUlv_ZXFJKC_SBZBs* records,
                                         svclib::IProgressView* progress) {
    // Closes the progress view when the method is left, whichever return is taken. It stands
    // outside the guarded part, so it runs after the work has ended.
    struct TDone {
        svclib::IProgressView* View;
        ~TDone() {
            if (View) View->Finish();
        }
    } done{progress};
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("ReportObjects"), [&] {
        FErrorInfo->Clear();
        if (!records) return true;
        CaptionedStep(progress, "正在报送专项附加扣除信息...", 0);
        // Each year is posted and stored before the next one starts. If the second year is
        // refused, the call returns false, but the first year keeps its new state.
        for (auto& [year, list] : ByYear(*records, false)) {
            nlohmann::json items = nlohmann::json::array();
            for (auto& record : list)
                items.push_back(nlohmann::json::parse(RecordDocument(FDef, *record)));
            const std::string document =
                nlohmann::json{{"nd", year}, {"kind", FDef.KCLX}, {"records", items}}.dump();
            CaptionedStep(progress, "正在报送专项附加扣除信息...", 40);
            // The states are changed only after the post has succeeded, so records of a failed
            // post can be sent again.
            if (!PostDocument(ReportAction, document, *FErrorInfo)) return false;
            // Sent: the records await their feedback and are not sent again until it came.
            CaptionedStep(progress, "正在保存报送状态...", 80);
            // Opened after the answer has come, so no transaction is held during the exchange over
            // the network. It covers one year's records.
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            dbgate::TRequiredTransaction transaction(*db);
            for (auto& record : list) {
                record->SetSBZT(SBZTAwaiting);
                // Clears the feedback text of an earlier refusal, which no longer applies to the
                // record just sent.
                record->SetFKXX("");
                StoreRecord(FDef, *record);
            }
            transaction.Commit();
        }
        CaptionedStep(progress, "报送完成", 100);
        return true;
    });
}

// Asks for the verdict on the awaiting records, again one year at a time, and stores what came.
// Records without a verdict are left as they are, so the call can be repeated until the list is
// settled.
bool TZXFJKCManagerBase::DoFeedBackObjects(IUlv_ZXFJKC_SBZBs* records,
                                           svclib::IProgressView* progress) {
    struct TDone {
        svclib::IProgressView* View;
        ~TDone() {
            if (View) View->Finish();
        }
    } done{progress};
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("FeedBackObjects"), [&] {
        FErrorInfo->Clear();
        if (!records) return true;
        CaptionedStep(progress, "正在获取报送反馈...", 0);
        for (auto& [year, list] : ByYear(*records, true)) {
            nlohmann::json persons = nlohmann::json::array();
            // The persons are named by document type and number, and the answer is matched to the
            // records by the same two values below.
            for (auto& record : list)
                persons.push_back({{"zzlx", record->GetZZLX()}, {"zzhm", record->GetZZHM()}});
            const std::string document =
                nlohmann::json{{"nd", year}, {"kind", FDef.KCLX}, {"persons", persons}}.dump();
            CaptionedStep(progress, "正在获取报送反馈...", 40);
            const std::optional<std::string> answer =
                PostDocument(FeedbackAction, document, *FErrorInfo);
            if (!answer) return false;
            const auto rows = ReadFeedbackAnswer(*answer);
            // An answer that can't be read stops the call before the transaction, so no record of
            // that year changes.
            if (!rows) {
                FErrorInfo->SetError(1, "税务机关的反馈报文格式不正确。");
                return false;
            }
            CaptionedStep(progress, "正在保存反馈结果...", 80);
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            dbgate::TRequiredTransaction transaction(*db);
            for (auto& record : list) {
                // Points into the rows of the answer and is used only within this pass. The search
                // doesn't stop at a match, so the last of several rows for one person counts.
                const TExchangeFeedback* found = nullptr;
                for (const TExchangeFeedback& r : *rows)
                    if (r.Zzlx == record->GetZZLX() && r.Zzhm == record->GetZZHM()) found = &r;
                // No verdict yet: the record keeps awaiting it.
                if (!found || (found->Zt != "2" && found->Zt != "3")) continue;
                // Past the test above only "2" and "3" are left: "2" means accepted, and "3" sets
                // the record to failed, from where it can be sent again.
                const bool accepted = found->Zt == "2";
                record->SetSBZT(accepted ? SBZTReported : SBZTFailed);
                record->SetFKXX(found->Fkxx);
                // Only acceptance reaches down to the rows. After a refusal they keep their own
                // state, and just the record shows the failure.
                if (accepted) {
                    auto rowsOf = record->GetSBMXBs();
                    for (int32_t i = 0; i < rowsOf->GetCount(); ++i)
                        rowsOf->GetSBMXB(i)->SetSBZT(SBZTReported);
                }
                StoreRecord(FDef, *record);
            }
            transaction.Commit();
        }
        CaptionedStep(progress, "获取反馈完成", 100);
        return true;
    });
}

// --- the kinds' own operations

rtl::Ref<IUlv_ZXFJKC_SBMXB> TUlv_ZXFJKC_JXJYManager::NewJXJYMXB(int32_t kind) {
    return framework::RunGuardedAs<rtl::Ref<IUlv_ZXFJKC_SBMXB>>(
        FErrorInfo.Get(), Qualified("NewJXJYMXB"), nullptr, [&]() -> rtl::Ref<IUlv_ZXFJKC_SBMXB> {
            // The number is the index into the kind's row tables. It is tested before the cast,
            // since a negative value would turn into a huge index.
            if (kind == 0 || kind == 1) return NewRowOf(static_cast<size_t>(kind));
            FErrorInfo->SetError(1, "继续教育类型不正确。");
            return nullptr;
        });
}

// Works out the period of one child row within the given year and writes it into the row; saving
// it is up to the caller. Returns -1 for a missing row or a bad year, otherwise 0, even when the
// row has no valid month in that year.
int32_t TUlv_ZXFJKC_ZNJYManager::CompleteZNJYMXB(std::string_view year,
                                                 rtl::Ref<IUlv_ZXFJKC_ZNJYMXB>& row) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("CompleteZNJYMXB"), [&]() -> int32_t {
        const int32_t y = rtl::StrToIntDef(year, 0);
        // Needs four characters as well as a positive number, because the text itself is stored in
        // the row: "24" would convert but is refused.
        if (!row || y <= 0 || year.size() != 4) {
            FErrorInfo->SetError(1, row ? "扣除年度不正确。" : "明细行为空。");
            return -1;
        }
        // The row takes the year asked for, not the current one that NewRowOf gave it.
        row->SetND(year);
        // Pre-school education is deducted from the child's third birthday, whatever was typed.
        if (row->GetSJYJD() == PreSchoolStage && row->GetZNCSNY() > 1)
            row->SetSJYRQQ(rtl::IncMonth(row->GetZNCSNY(), 36));
        // The deduction runs from the month the stage began to the month education ends (or the
        // stage's end), within the year.
        rtl::TDateTime to = row->GetJYZZRQ() > 1 ? row->GetJYZZRQ() : row->GetSJYRQZ();
        std::string first, last;
        if (!ValidityInYear(y, row->GetSJYRQQ(), to, first, last)) {
            // No part of the stage falls in the year. Both dates are reset so that those of an
            // earlier calculation don't remain, and this is no error.
            row->SetKCYXQQ(rtl::MinDateTime);
            row->SetKCYXQZ(rtl::MinDateTime);
            return 0;
        }
        // ValidityInYear gives its dates as text, so they are turned back into date values for the
        // row.
        row->SetKCYXQQ(*rtl::TryParseDateTime(first));
        row->SetKCYXQZ(*rtl::TryParseDateTime(last));
        return 0;
    });
}

// Makes a row for a co-supporter of the elderly, in memory only and stamped with the current year.
rtl::Ref<IUlv_ZXFJKC_GTSYR> TUlv_ZXFJKC_SYLRManager::NewGTSYR() {
    auto row = rtl::MakeRef<TGTSYR>();
    row->SetND(CurrentYear());
    return row;
}

// Looks up the amount for the year: an only child gets the full standard, others the most that one
// person's share may be. For example, onlyChild = false returns ElderShareMax. A year that isn't a
// number is looked up as 0.
rtl::Currency TUlv_ZXFJKC_SYLRManager::GetElderStandard(std::string_view year, bool onlyChild) {
    const TYearStandard& standard = StandardOf(rtl::StrToIntDef(year, 0));
    return onlyChild ? standard.ElderOnlyChild : standard.ElderShareMax;
}

// --- registration

namespace {

// Each line makes the class object whose address is registered below. A new manager needs a line
// here, one in RegisterManagers and one in UnRegisterManagers.
ULV_SERVICE_CLASS(TUlv_ZXFJKC_JXJYManager);
ULV_SERVICE_CLASS(TUlv_ZXFJKC_ZFZJZCManager);
ULV_SERVICE_CLASS(TUlv_ZXFJKC_ZNJYManager);
ULV_SERVICE_CLASS(TUlv_ZXFJKC_DBYLManager);
ULV_SERVICE_CLASS(TUlv_ZXFJKC_ZFDKZCManager);
ULV_SERVICE_CLASS(TUlv_ZXFJKC_SYLRManager);

void RegisterManagers() {
    framework::RegisterServiceClass(IUlv_ZXFJKC_JXJYManager::IID, &TUlv_ZXFJKC_JXJYManager_Class);
    framework::RegisterServiceClass(IUlv_ZXFJKC_ZFZJZCManager::IID,
                                    &TUlv_ZXFJKC_ZFZJZCManager_Class);
    framework::RegisterServiceClass(IUlv_ZXFJKC_ZNJYManager::IID, &TUlv_ZXFJKC_ZNJYManager_Class);
    framework::RegisterServiceClass(IUlv_ZXFJKC_DBYLManager::IID, &TUlv_ZXFJKC_DBYLManager_Class);
    framework::RegisterServiceClass(IUlv_ZXFJKC_ZFDKZCManager::IID,
                                    &TUlv_ZXFJKC_ZFDKZCManager_Class);
    framework::RegisterServiceClass(IUlv_ZXFJKC_SYLRManager::IID, &TUlv_ZXFJKC_SYLRManager_Class);
}

// Must name the same interfaces as RegisterManagers, or an entry would go on pointing to a class
// object of this unit after it was taken out of service.
void UnRegisterManagers() {
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_JXJYManager::IID);
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_ZFZJZCManager::IID);
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_ZNJYManager::IID);
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_DBYLManager::IID);
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_ZFDKZCManager::IID);
    framework::UnRegisterServiceClass(IUlv_ZXFJKC_SYLRManager::IID);
}

// Ties the two functions to this unit's life, so no other code has to call them by name.
const framework::TUnitRegistration ManagersRegistration(RegisterManagers, UnRegisterManagers);

}  // namespace

}  // namespace deductcore
