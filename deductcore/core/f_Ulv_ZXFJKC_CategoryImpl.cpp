/*
 * Brings the deduction records held by the tax authority into the local store, and answers
 * questions about the state of the company's persons. A download posts the current year, bounds
 * and parses the answer, matches each record to a person by document kind and number, and passes
 * it to TakeDownloaded, which merges, verifies and stores it. One transaction spans the whole
 * batch, so the commit comes after the last record. AutoPrefill walks persons and deduction kinds
 * in a similar loop and writes their amounts. The class is registered with the service framework
 * under its interface's IID at the end.
 */
#include "deductcore/core/f_Ulv_ZXFJKC_CategoryImpl.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "dbgate/TransactionScope.h"
#include "deductcore/core/f_ZXFJKCChecks.h"
#include "deductcore/core/f_ZXFJKCExchange.h"
#include "deductcore/core/f_ZXFJKCListIntake.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace deductcore {

namespace {
constexpr const char* Cls = "TUlv_ZXFJKC_CategoryManager.";
}

// GetErrorInfo and GetLastError both hand out this one object, so a message stands only until a
// later call clears or overwrites it.
TUlv_ZXFJKC_CategoryManager::TUlv_ZXFJKC_CategoryManager()
    : FErrorInfo(framework::CreateErrorInfo()) {}

int32_t TUlv_ZXFJKC_CategoryManager::DownloadUpdates(const std::string&,
                                                     svclib::IProgressView* progress) {
    // The guard lives outside the guarded body, so its destructor finishes the view on each way
    // out, early returns included. A null view is allowed.
    struct TDone {
        svclib::IProgressView* View;
        ~TDone() {
            if (View) View->Finish();
        }
    } done{progress};
    return framework::RunGuarded(
        FErrorInfo.Get(), std::string(Cls) + "DownloadUpdates", [&]() -> int32_t {
            FErrorInfo->Clear();
            if (progress) progress->Start("正在下载专项附加扣除信息...", 100, "进度");
            const std::string year = CurrentYear();
            // The bar moves on by itself while the tax authority answers.
            if (progress) progress->RunTo(0, 45);
            const std::optional<std::string> answer =
                PostDocument(DownloadAction, nlohmann::json{{"nd", year}}.dump(), *FErrorInfo);
            // Stopped before the answer is looked at, so the bar does not keep running when the
            // request failed.
            if (progress) progress->StopRun();
            // No message is set here because PostDocument was given the error object.
            if (!answer) return -1;
            // The size is tested before parsing, so an oversized answer never reaches
            // ReadDownloadAnswer. Both limits appear in the message.
            if (!AnswerWithinBounds(*answer)) {
                FErrorInfo->SetError(
                    1, rtl::Format("税务机关的下载报文超过了可以接收的大小（%d字节、%d项），未下载。",
                                   {int64_t(MaxAnswerBytes), int64_t(MaxAnswerItems)}));
                return -1;
            }
            const auto records = ReadDownloadAnswer(*answer);
            if (!records) {
                FErrorInfo->SetError(1, "税务机关的下载报文格式不正确。");
                return -1;
            }
            if (progress) progress->SetPosition(50);
            auto manager = payeecore::TaxNsrManager();
            if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
            auto persons = manager->GetAllNsrItems();
            const int32_t kjywrid = framework::GlobalVarsKJYWRID();
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            // A refused record is caught inside the loop and does not end the batch. Any other
            // exception leaves the loop before Commit is reached.
            dbgate::TRequiredTransaction transaction(*db);
            int32_t taken = 0, unknown = 0, unknownKind = 0;
            std::vector<std::string> refused;
            for (const TExchangeRecord& exchanged : *records) {
                const std::optional<TKind> kind = KindOfCode(exchanged.Kind);
                if (!kind) {
                    ++unknownKind;
                    continue;
                }
                // Without a person list the index is -1, so the record counts as unknown and the
                // list is not dereferenced further down.
                const int32_t at =
                    persons ? persons->IndexOfZZLXZZHM(exchanged.Zzlx, exchanged.Zzhm) : -1;
                if (at < 0) {
                    ++unknown;
                    continue;
                }
                // A record with a value it cannot take is left as it was; the others come.
                try {
                    TakeDownloaded(KindDef(*kind), kjywrid, year, *persons->GetNsrItem(at),
                                   exchanged);
                    ++taken;
                } catch (const TDownloadRefusal& e) {
                    refused.push_back("身份证件号码【" + ShownValue(exchanged.Zzhm) + "】的" +
                                      KindDef(*kind).Name + "信息：" + e.what());
                }
            }
            transaction.Commit();
            std::string text = "下载完成，共更新" + std::to_string(taken) + "条专项附加扣除信息。";
            if (unknown > 0)
                text += "另有" + std::to_string(unknown) + "条信息的人员在本单位不存在，未下载。";
            if (unknownKind > 0)
                text += "另有" + std::to_string(unknownKind) + "条信息的扣除类型无法识别，未下载。";
            if (!refused.empty()) {
                // The count covers all refusals although only five reasons are listed: with 7
                // refused, the text says 7, shows the first 5 separated by "；" and closes with
                // "；等".
                text += "另有" + std::to_string(refused.size()) + "条信息不正确，未下载：";
                // The first few reasons; a long list would bury the message.
                constexpr size_t Shown = 5;
                for (size_t i = 0; i < refused.size() && i < Shown; ++i)
                    text += (i ? "；" : "") + refused[i];
                if (refused.size() > Shown) text += "；等";
            }
            // Code 0 goes with the summary: the error object also carries the success message.
            FErrorInfo->SetError(0, text);
            if (progress) progress->SetPosition(100);
            return 0;
        });
}

// Works on the person's first stored record of the kind and year, or on a new one. Everything is
// changed in memory first and StoreRecord comes last, so a refusal by the checks leaves the stored
// record as it was.
void TUlv_ZXFJKC_CategoryManager::TakeDownloaded(const TKindDef& def, int32_t kjywrid,
                                                 const std::string& year,
                                                 payeecore::INsrItem& person,
                                                 const TExchangeRecord& exchanged) {
    auto stored = LoadRecords(def, kjywrid, year, person.GetNSRID());
    rtl::Ref<IUlv_ZXFJKC_SBZB> record;
    if (stored.empty()) {
        // A record the company never kept: the tax authority's as it stands.
        record = def.NewRecord();
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& field : exchanged.Fields)
            if (field.first != "GXSJ") fields.push_back(field);
        // The downloaded fields go in first and the keys and state after them, so the answer
        // cannot override the company, person, year or state set here.
        SetDownloadedFields(*record, fields);
        record->SetKJYWRID(kjywrid);
        record->SetNSRID(person.GetNSRID());
        record->SetND(year);
        record->SetSBZT(SBZTReported);
    } else {
        record = stored.front();
        // A record awaiting its feedback is not touched until the feedback came.
        if (record->GetSBZT() == SBZTAwaiting) return;
    }
    record->SetNsrItem(rtl::Ref<payeecore::INsrItem>(&person));
    // The taxpayer's own rows are the tax authority's to say; the company's rows stay.
    auto rows = record->GetSBMXBs();
    // Counts down because each Delete moves the later rows up. A stored record loses only its rows
    // with CJLY "0", a new one whatever rows it came with.
    for (int32_t i = rows->GetCount() - 1; i >= 0; --i)
        if (rows->GetSBMXB(i)->GetCJLY() == "0" || stored.empty()) rows->Delete(i);
    bool fromTaxpayer = false;
    for (const TExchangeRow& exchangedRow : exchanged.Rows) {
        auto row = RowOf(def, exchangedRow);
        if (!row) continue;
        // The company's rows were kept above, so their counterparts in the answer are skipped;
        // taking them too would double them. If the store holds rows "0", "0" and one of another
        // code, and the answer holds one "0" and one other, the result is the kept other row plus
        // the downloaded "0".
        if (!stored.empty() && row->GetCJLY() != "0") continue;
        row->SetSBZT(SBZTReported);
        fromTaxpayer = fromTaxpayer || row->GetCJLY() == "0";
        rows->AddSBMXB(row);
    }
    // The record's own sub-rows follow the tax authority's where its record is taken.
    if (stored.empty() || fromTaxpayer) TakeRecordSubs(*record, exchanged.Subs);
    // Rows the taxpayer collected are only browsed here.
    record->SetSFZDLL(fromTaxpayer ? 1 : 0);
    // The record passes the editors' checks before anything is stored.
    auto error = framework::CreateErrorInfo();
    // Only -1 refuses the record. VerifyRecord returns 1 for a mere question, such as missing
    // co-supporters, and nobody is there to answer it during a download.
    if (VerifyRecord(def.Kind, *record, {}, *error) == -1)
        throw TDownloadRefusal(error->GetErrorMsg());
    StoreRecord(def, *record);
}

int32_t TUlv_ZXFJKC_CategoryManager::TakeDeductionList(const std::string& json) {
    return TakeDeductionListText(json, *FErrorInfo);
}

int32_t TUlv_ZXFJKC_CategoryManager::GetPersonCheckMode() {
    // Deduction data of a person the tax authority does not know can't be matched.
    return 2;
}

// Judges by the persons' own SBZT, not by deduction records. With 5 persons, none at state 2 gives
// 2, three give 3 and all five give 0; an empty or absent list gives 1.
int32_t TUlv_ZXFJKC_CategoryManager::GetSubmissionState() {
    return framework::RunGuarded(FErrorInfo.Get(), std::string(Cls) + "GetSubmissionState",
                                 [&]() -> int32_t {
                                     auto manager = payeecore::TaxNsrManager();
                                     if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
                                     auto persons = manager->GetAllNsrItems();
                                     const int32_t count = persons ? persons->GetCount() : 0;
                                     if (count == 0) return 1;
                                     int32_t succeeded = 0;
                                     for (int32_t i = 0; i < count; ++i)
                                         if (persons->GetNsrItem(i)->GetSBZT() == 2) ++succeeded;
                                     if (succeeded == 0) return 2;
                                     return succeeded < count ? 3 : 0;
                                 });
}

int32_t TUlv_ZXFJKC_CategoryManager::AutoPrefill(framework::IItems* persons,
                                                 svclib::IProgressView*) {
    return framework::RunGuarded(
        FErrorInfo.Get(), std::string(Cls) + "AutoPrefill", [&]() -> int32_t {
            FErrorInfo->Clear();
            // No list means nothing to fill and counts as success.
            if (!persons) return 0;
            const std::string year = CurrentYear();
            const int32_t kjywrid = framework::GlobalVarsKJYWRID();
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            dbgate::TRequiredTransaction transaction(*db);
            auto command = db->NewCommand();
            for (int32_t i = 0; i < persons->GetCount(); ++i) {
                auto person = rtl::Query<payeecore::INsrItem>(persons->GetItem(i));
                // Items that are not taxpayers are passed over without a message.
                if (!person) continue;
                const std::string nsrid = person->GetNSRID();
                for (TKind kind : AllKinds) {
                    const TKindDef& def = KindDef(kind);
                    auto stored = LoadRecords(def, kjywrid, year, nsrid);
                    // Called for a kind without a stored record too, with a null record, so each
                    // person gets a call for every kind in AllKinds.
                    WriteAmounts(*command, def, kjywrid, nsrid, year,
                                 stored.empty() ? nullptr : stored.front().Get());
                }
            }
            transaction.Commit();
            return 0;
        });
}

namespace {

ULV_SERVICE_CLASS(TUlv_ZXFJKC_CategoryManager);

void RegisterCategory() {
    framework::RegisterServiceClass(IUlv_ZXFJKC_CategoryManager::IID,
                                    &TUlv_ZXFJKC_CategoryManager_Class);
}
void UnRegisterCategory() { framework::UnRegisterServiceClass(IUlv_ZXFJKC_CategoryManager::IID); }

// Statics of one source file are built in order of definition, so this object stands after the
// class and the two functions it relies on.
const framework::TUnitRegistration CategoryRegistration(RegisterCategory, UnRegisterCategory);

}  // namespace

}  // namespace deductcore
