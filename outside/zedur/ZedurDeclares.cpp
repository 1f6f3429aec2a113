/*
 * Reads and changes the earlier layout's declarations, income rows, agents, company settings and
 * code parameters with SQL on the store's database, and registers the services that do so. The
 * services work on one shared TZedurStore, which supplies the connection and the logged-in
 * company, so each call first checks what it needs of these. Declarations are read by ReadDeclares
 * into row structs, wrapped as objects and handed out as lists; these are snapshots, and a later
 * change in the database shows only in a new read. Income rows go the other way too: they are
 * loaded, changed in memory, marked, and written back together by Save.
 */
#include "outside/zedur/ZedurDeclares.h"

#include <algorithm>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "outside/zedur/ZedurMainData.h"

namespace zedur {

namespace {

// States in which the declaration has no outcome yet; Fetch passes over such records.
bool InProcess(int32_t state) { return state == 0 || state == 1 || state == 5; }

// The index counts from 0 in the order of the SELECT's columns, so a change to a column list has
// to be followed in the calls that read it.
std::string Text(dbgate::IDBRecord& record, int32_t index) {
    return record.Field(index)->AsString();
}

// Held as amounts, not texts, so that OldRuleCount compares by value however many decimals the
// stored text has.
const rtl::Currency OldStandards[] = {rtl::Currency::FromInt(3500), rtl::Currency::FromInt(4800)};

// A row in memory only. SetDeduction alone does not reach the database: Update has to follow it,
// or Save skips the row. The mark is not taken back by Save, so a second Save writes the row again
// unless Load has replaced it.
class TIncomeRow : public rtl::TInterfacedObject<IIncomeRow> {
public:
    TIncomeRow(int64_t id, rtl::Currency income, rtl::Currency deduction)
        : FId(id), FIncome(income), FDeduction(deduction) {}
    std::string ClassName() const override { return "TIncomeRow"; }
    int64_t Id() override { return FId; }
    rtl::Currency Income() override { return FIncome; }
    rtl::Currency Deduction() override { return FDeduction; }
    void SetDeduction(rtl::Currency value) override { FDeduction = value; }
    void Update() override { FUpdated = true; }
    bool Updated() const { return FUpdated; }

private:
    int64_t FId;
    rtl::Currency FIncome, FDeduction;
    bool FUpdated = false;
};

// Keeps its rows by their concrete class because Save needs Updated, which IIncomeRow does not
// offer. The store is held by reference and has to outlive the manager.
class TIncomeItemManager : public rtl::TInterfacedObject<IIncomeItemManager> {
public:
    TIncomeItemManager(TZedurStore& store, std::string itemCode)
        : FStore(store), FItemCode(std::move(itemCode)) {}
    std::string ClassName() const override { return "TIncomeItemManager"; }
    std::string TableName() override { return "SRMX"; }
    std::string ItemCode() override { return FItemCode; }
    int32_t Load(std::string_view sdyf) override;
    std::vector<rtl::Ref<IIncomeRow>> Rows() override;
    int32_t Save(std::string_view params) override;
    std::string ErrorText() override { return FError; }

private:
    TZedurStore& FStore;
    std::string FItemCode;
    std::vector<rtl::Ref<TIncomeRow>> FRows;
    std::string FError;
};

// The old rows are dropped before the checks, so after a failed login check or query the manager
// is empty and does not still show the month loaded before.
int32_t TIncomeItemManager::Load(std::string_view sdyf) {
    FRows.clear();
    FError.clear();
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) {
        FError = TextNoLogin;
        return 1;
    }
    auto query = db->NewQuery();
    query->SetSQL("SELECT SRID, SRE, JCFY FROM SRMX WHERE KJYWRID = ? AND SDYF = ? AND SDXM = ? "
                  "ORDER BY SRID");
    query->SetParam(0, FStore.CurrentCompanyId());
    query->SetParam(1, std::string(sdyf));
    query->SetParam(2, FItemCode);
    if (!query->Open()) {
        FError = query->GetLastError();
        return 1;
    }
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        FRows.push_back(rtl::MakeRef<TIncomeRow>(record->Field(0)->AsInt64(),
                                                 rtl::Currency::Parse(Text(*record, 1)),
                                                 rtl::Currency::Parse(Text(*record, 2))));
    }
    return 0;
}

// Hands out the loaded objects themselves, not copies, which is how a caller's SetDeduction and
// Update reach Save. After another Load, rows from an earlier call no longer belong to the manager
// and their changes are not saved.
std::vector<rtl::Ref<IIncomeRow>> TIncomeItemManager::Rows() {
    std::vector<rtl::Ref<IIncomeRow>> rows;
    for (auto& row : FRows) rows.push_back(rtl::Query<IIncomeRow>(row.Get()));
    return rows;
}

// The parameter text is not used. With no marked row the transaction is still opened and
// committed, and the answer is 0.
int32_t TIncomeItemManager::Save(std::string_view) {
    FError.clear();
    auto* db = FStore.DB();
    if (!db) {
        FError = TextNoLogin;
        return -1;
    }
    if (!db->StartTransaction()) {
        FError = db->GetLastError();
        return -1;
    }
    auto command = db->NewCommand();
    for (auto& row : FRows) {
        if (!row->Updated()) continue;
        // The company is taken at the time of saving, and the WHERE clause tests it beside the
        // row's id, so rows loaded for one company are not written while another is logged in.
        const dbgate::DBParam values[] = {row->Deduction().ToString(2), row->Id(),
                                          FStore.CurrentCompanyId()};
        if (!command->ExecuteWith("UPDATE SRMX SET JCFY = ? WHERE SRID = ? AND KJYWRID = ?",
                                  values)) {
            FError = command->GetLastError();
            db->Rollback();
            return -1;
        }
    }
    if (!db->Commit()) {
        // The error is fetched before the rollback, which is one more operation on the same
        // connection and could replace it.
        FError = db->GetLastError();
        db->Rollback();
        return -1;
    }
    return 0;
}

}  // namespace

// Each call makes a new object from the state read with the row. The reference returned by Query
// keeps it alive once the temporary from MakeRef is gone.
rtl::Ref<IInvalidInfo> TDeclareInfo::InvalidInfo() {
    return rtl::Query<IInvalidInfo>(rtl::MakeRef<TInvalidInfo>(FRow.InvalidState).Get());
}

rtl::Ref<IDeclareInfo> TDeclareInfos::Item(int32_t index) {
    // The range is tested before the cast, since a negative index would become a huge size_t.
    // FindDeclare relies on the empty answer for an empty list.
    if (index < 0 || index >= Count()) return {};
    return FItems[static_cast<size_t>(index)];
}

void TDeclareInfos::Add(rtl::Ref<IDeclareInfo> info) {
    // An empty reference is dropped without notice, so Sort can call SDYF on each item without a
    // test.
    if (info) FItems.push_back(std::move(info));
}

bool TDeclareInfos::Sort(std::string_view property, bool descending) {
    if (property != "SDYF") return false;
    // Months are six-digit texts, so text order is time order: "201809" comes before "201810".
    // Descending swaps the comparison instead of reversing the list, because a reversal would also
    // turn round the records of one month.
    std::stable_sort(FItems.begin(), FItems.end(), [descending](auto& a, auto& b) {
        return descending ? a->SDYF() > b->SDYF() : a->SDYF() < b->SDYF();
    });
    return true;
}

// The list and the caller share the new object, and nothing is written to the database here.
// SaveDeclare stores it later but does not give this object the new id; a fresh read delivers
// that.
rtl::Ref<IDeclareInfo> TDeclareInfos::AddNew(std::string_view sdyf, std::string_view kind) {
    TDeclareRow row;
    row.SDYF = sdyf;
    row.Kind = kind;
    auto info = rtl::Query<IDeclareInfo>(rtl::MakeRef<TDeclareInfo>(std::move(row)).Get());
    FItems.push_back(info);
    return info;
}

// An empty month or kind leaves that filter out: "202401" with an empty kind gives all kinds of
// that month. Without a login or when the query fails the answer is an empty list, never an empty
// reference, and the callers here count on that when they go straight on to Count or Item.
rtl::Ref<IDeclareInfos> ReadDeclares(TZedurStore& store, std::string_view sdyf,
                                     std::string_view kind) {
    auto list = rtl::MakeRef<TDeclareInfos>();
    auto* db = store.DB();
    if (!db || store.CurrentCompanyId() == 0) return rtl::Query<IDeclareInfos>(list.Get());
    auto query = db->NewQuery();
    // The LEFT JOIN keeps declarations that have no ZFXX row, and IFNULL gives those the
    // invalidation state 0. Month and kind are each bound twice, once for the test for empty and
    // once for the comparison.
    query->SetSQL(
        "SELECT z.SBID, z.BBLB, z.SDYF, z.WYSBH, z.SBBZ, z.CLZT, z.JKZT, z.YBTSE, z.DDFK, "
        "IFNULL(f.ZFZT, 0), (SELECT count(*) FROM SBCB c WHERE c.SBID = z.SBID), z.SBLX "
        "FROM SBZB z LEFT JOIN ZFXX f ON f.SBID = z.SBID "
        "WHERE z.KJYWRID = ? AND (? = '' OR z.SDYF = ?) AND (? = '' OR z.BBLB = ?) "
        "ORDER BY z.SDYF, z.BBLB");
    const std::string month(sdyf), type(kind);
    query->SetParam(0, store.CurrentCompanyId());
    query->SetParam(1, month);
    query->SetParam(2, month);
    query->SetParam(3, type);
    query->SetParam(4, type);
    if (!query->Open()) return rtl::Query<IDeclareInfos>(list.Get());
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        TDeclareRow row;
        row.Id = r->Field(0)->AsInt64();
        row.Kind = Text(*r, 1);
        row.SDYF = Text(*r, 2);
        row.WYSBH = Text(*r, 3);
        row.SubmitMark = r->Field(4)->AsInteger();
        row.ProcessState = r->Field(5)->AsInteger();
        row.PayState = r->Field(6)->AsInteger();
        // A tax text that cannot be read as an amount counts as zero, so one such row does not
        // stop the whole list.
        row.TaxToPay = rtl::Currency::TryParse(Text(*r, 7)).value_or(rtl::Currency());
        row.AwaitsFeedback = r->Field(8)->AsInteger() != 0;
        row.InvalidState = r->Field(9)->AsInteger();
        row.DetailCount = r->Field(10)->AsInteger();
        row.DeclareType = r->Field(11)->AsInteger();
        list->Add(rtl::Query<IDeclareInfo>(rtl::MakeRef<TDeclareInfo>(std::move(row)).Get()));
    }
    return rtl::Query<IDeclareInfos>(list.Get());
}

int32_t TSBInfo::CountValue() { return ReadDeclares(FStore, FStore.CurrentSDYF())->Count(); }

rtl::Ref<IDeclareInfo> TSBInfo::CurrentDeclare() {
    return FindDeclare(FStore.CurrentSDYF(), KindWithholding);
}

rtl::Ref<IDeclareInfo> TSBInfo::FindDeclare(std::string_view sdyf, std::string_view kind) {
    // ReadDeclares takes an empty text as "no filter", so without this test a missing month or
    // kind would find the company's first record of some other month or kind.
    if (sdyf.empty() || kind.empty()) return {};
    return ReadDeclares(FStore, sdyf, kind)->Item(0);
}

rtl::Ref<IDeclareInfos> TSBInfo::NewDeclareInfos() {
    return rtl::Query<IDeclareInfos>(rtl::MakeRef<TDeclareInfos>().Get());
}

// The type, the month with the kind, and the login are checked in this order before anything is
// written, and the first failure sets the error text. Only the types 0 (normal) and 3
// (supplementary) are accepted.
int32_t TSBInfo::CreateDeclare(std::string_view sdyf, std::string_view kind,
                               int32_t declareType) {
    FError.clear();
    if (declareType != 0 && declareType != 3) {
        FError = "申报类型不正确：" + std::to_string(declareType);
        return 1;
    }
    if (!IsMonthText(sdyf) || kind.empty()) {
        FError = "所得月份格式不正确：" + std::string(sdyf);
        return 1;
    }
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) {
        FError = TextNoLogin;
        return 1;
    }
    auto command = db->NewCommand();
    const dbgate::DBParam values[] = {FStore.CurrentCompanyId(), std::string(sdyf),
                                      std::string(kind), declareType};
    // A month that has the kind already breaks the unique key: nothing is written.
    if (!command->ExecuteWith("INSERT INTO SBZB (KJYWRID, SDYF, BBLB, SBLX) VALUES (?, ?, ?, ?)",
                              values)) {
        FError = "创建申报记录失败：" + command->GetLastError();
        return 1;
    }
    return 0;
}

int32_t TSBInfo::SaveDeclare(IDeclareInfo& info) {
    // An id other than 0 means the record came from the database; only records made by AddNew
    // still have 0.
    if (info.Id() != 0) {
        FError = "申报记录已保存。";
        return 1;
    }
    return CreateDeclare(info.SDYF(), info.Kind(), info.DeclareType());
}

// Answers for records that are submitted and out of process, and clears their waiting mark. No
// transaction is opened here: if the third record fails, the first two stay cleared and stay in
// `results`, while the text then holds only the error. The two lists must be different objects,
// since Count is read again on each pass.
int32_t TDeclareFeedback::Fetch(IDeclareInfos& results, IDeclareInfos& list,
                                svclib::IProgressView* progress) {
    FLastResult.clear();
    // A preset answer other than 0 ends the fetch at once, before the database or `results` is
    // touched.
    if (FAnswer != 0) {
        FLastResult = FAnswerText;
        return FAnswer;
    }
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) {
        FLastResult = TextNoLogin;
        return 1;
    }
    if (progress) progress->SetMax(list.Count());
    auto command = db->NewCommand();
    for (int32_t i = 0; i < list.Count(); ++i) {
        // Moves on for skipped records as well, so the position reaches the maximum at the last
        // one.
        if (progress) progress->SetPosition(i + 1);
        auto asked = list.Item(i);
        // The record as it stands now, not as the caller read it.
        auto now = ReadDeclares(FStore, asked->SDYF(), asked->Kind())->Item(0);
        // A record with mark 2 and state 3 goes on; one with mark 2 and state 5 is still in
        // process, so it keeps its waiting mark and gets no line in the result.
        if (!now || now->SubmitMark() != 2 || InProcess(now->ProcessState())) continue;
        const dbgate::DBParam values[] = {now->Id(), FStore.CurrentCompanyId()};
        if (!command->ExecuteWith("UPDATE SBZB SET DDFK = 0 WHERE SBID = ? AND KJYWRID = ?",
                                  values)) {
            FLastResult = command->GetLastError();
            return 1;
        }
        // Read once more because `now` dates from before the update and would still say that
        // feedback is awaited.
        results.Add(ReadDeclares(FStore, asked->SDYF(), asked->Kind())->Item(0));
        // One line per record, such as "SB0603 202401 申报成功"; a state other than 3 that got this
        // far is reported as failed.
        FLastResult += now->Kind() + " " + now->SDYF() + " " +
                       (now->ProcessState() == 3 ? "申报成功" : "申报失败") + "\n";
    }
    return 0;
}

// The managers are made once and the same objects are returned until Reset, so rows loaded into
// them survive between calls. The kept list is not tied to a company: after a change of login
// Reset has to come first.
std::vector<rtl::Ref<IIncomeItemManager>> TReportManageService::ItemManagers() {
    if (FLoaded) return FManagers;
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) return {};
    auto query = db->NewQuery();
    query->SetSQL("SELECT DISTINCT SDXM FROM SRMX WHERE KJYWRID = ? ORDER BY SDXM");
    query->SetParam(0, FStore.CurrentCompanyId());
    if (!query->Open()) return {};
    for (; !query->Eof(); query->Next())
        FManagers.push_back(rtl::Query<IIncomeItemManager>(
            rtl::MakeRef<TIncomeItemManager>(FStore, Text(*query->GetRecord(), 0)).Get()));
    // Set only after a successful query, so a call without a login or with a failed query is tried
    // again the next time, while a company without rows is remembered as such.
    FLoaded = true;
    return FManagers;
}

// Rows with "3500.00", "4800.00" and "5000.00" give a count of 2. A deduction that cannot be read
// as an amount is not counted, and on failure `count` is 0.
int32_t TReportManageService::OldRuleCount(std::string_view sdyf, int32_t& count) {
    count = 0;
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) return 1;
    auto query = db->NewQuery();
    query->SetSQL("SELECT JCFY FROM SRMX WHERE KJYWRID = ? AND SDYF = ? AND SDXM LIKE '01%'");
    query->SetParam(0, FStore.CurrentCompanyId());
    query->SetParam(1, std::string(sdyf));
    if (!query->Open()) return 1;
    for (; !query->Eof(); query->Next()) {
        const auto value = rtl::Currency::TryParse(Text(*query->GetRecord(), 0));
        if (value && std::find(std::begin(OldStandards), std::end(OldStandards), *value) !=
                         std::end(OldStandards))
            ++count;
    }
    return 0;
}

// Needs an open database but no login. A failed query gives an empty list, which the caller cannot
// tell from a database without agents; LoadList reports that case with -1.
std::vector<TKjywrEntry> TKjywrInfoManager::CompanyList() {
    std::vector<TKjywrEntry> list;
    auto* db = FStore.DB();
    if (!db) return list;
    auto query = db->NewQuery();
    if (!query->OpenSQL("SELECT KJYWRBM, KJYWRMC, ZGSWJGDM, ZGSWJGMC, HYDM FROM KJYWRXX "
                        "ORDER BY KJYWRBM"))
        return list;
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        list.push_back({Text(*r, 0), Text(*r, 1), Text(*r, 2), Text(*r, 3), Text(*r, 4)});
    }
    return list;
}

// Both selection numbers are ignored and all agents are listed. The list is emptied first, so
// entries from an earlier call do not remain after a failure.
int32_t TKjywrInfoManager::LoadList(int32_t, int32_t, std::vector<TKjywrKey>& list) {
    list.clear();
    auto* db = FStore.DB();
    if (!db) return -1;
    auto query = db->NewQuery();
    // DJXH comes from a subquery on the company settings so that agents without that setting stay
    // in the list; an inner join would drop them.
    if (!query->OpenSQL("SELECT K.KJYWRID, "
                        "(SELECT PZZ FROM USERPZB WHERE KJYWRID = K.KJYWRID AND PZX = 'DJXH'), "
                        "K.KJYWRBM FROM KJYWRXX K ORDER BY K.KJYWRID"))
        return -1;
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        list.push_back({r->Field(0)->AsInt64(), Text(*r, 1), Text(*r, 2)});
    }
    return 0;
}

int32_t TZedurNsrManager::ChangeBLSDYF(std::string_view month) {
    FError.clear();
    auto* db = FStore.DB();
    const int64_t id = FStore.CurrentCompanyId();
    if (!db || id == 0) {
        FError = TextNoLogin;
        return -1;
    }
    if (!IsMonthText(month)) {
        FError = "所得月份格式不正确：" + std::string(month);
        return -1;
    }
    auto command = db->NewCommand();
    const dbgate::DBParam values[] = {id, std::string(month)};
    // With "202403" stored, "202401" replaces it and "202405" changes nothing, yet both answer 0.
    // The test for an empty stored value is needed because no month sorts before an empty text.
    // The numbered parameters let the month be used several times from one bound value. The
    // conflict clause needs the unique key on company and setting name.
    if (!command->ExecuteWith(
            "INSERT INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (?1, 'BLSDYF', ?2) "
            "ON CONFLICT (KJYWRID, PZX) DO UPDATE SET PZZ = ?2 WHERE ?2 < PZZ OR PZZ = ''",
            values)) {
        FError = command->GetLastError();
        return -1;
    }
    return 0;
}

std::vector<std::string> TFXTSManager::Entries() {
    std::vector<std::string> entries;
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) return entries;
    auto query = db->NewQuery();
    query->SetSQL("SELECT TSBT FROM FXTSXX WHERE KJYWRID = ? AND YDBZ = 0 ORDER BY TSID");
    query->SetParam(0, FStore.CurrentCompanyId());
    if (!query->Open()) return entries;
    for (; !query->Eof(); query->Next()) entries.push_back(Text(*query->GetRecord(), 0));
    return entries;
}

std::string TFXTSManager::Address() { return CodeParameter(FStore, "FXTSDZ", ""); }

// The fallback stands in when there is no database, the query fails or the name has no row. A row
// whose value is empty is returned as it is, without the fallback.
std::string CodeParameter(TZedurStore& store, std::string_view name, std::string_view fallback) {
    auto* db = store.DB();
    if (!db) return std::string(fallback);
    auto query = db->NewQuery();
    query->SetSQL("SELECT CSZ FROM DMCS WHERE CSMC = ?");
    query->SetParam(0, std::string(name));
    if (!query->Open() || query->Eof()) return std::string(fallback);
    return Text(*query->GetRecord(), 0);
}

// For "SB0603" in "202401" the parameter "SBQX_SB0603_202401" is looked up, and without it the
// answer is "2024-01-15". The fallback is built on each call, and substr throws when the position
// lies past the end, so SystemMonth has to deliver the full "YYYYMM".
std::string TZedurCodeDict::Deadline(std::string_view kind) {
    const std::string month = FStore.SystemMonth();
    return CodeParameter(FStore, "SBQX_" + std::string(kind) + "_" + month,
                         month.substr(0, 4) + "-" + month.substr(4, 2) + "-15");
}

bool TZedurCodeDict::IsNewDeductionMonth(std::string_view sdyf) {
    // The length test keeps the text comparison meaningful: without it "9" would count as later
    // than "201810".
    return sdyf.size() == 6 && sdyf >= "201810";
}

rtl::Currency TZedurCodeDict::DeductionAmount(std::string_view sdyf) {
    // A text that is not six characters long gets the older amount as well.
    return rtl::Currency::FromInt(IsNewDeductionMonth(sdyf) ? 5000 : 3500);
}

bool TZedurCodeDict::MenuFlag() { return CodeParameter(FStore, "CDBZ", "0") == "1"; }

// The store is passed by reference to the services that need it, so it has to live as long as they
// are in use.
void RegisterDeclareServices(svclib::IServiceFactory& factory, TZedurStore& store) {
    // Takes a raw pointer: the temporary from MakeRef lives until the whole statement ends, and by
    // then Query has taken a reference of its own for the factory.
    auto add = [&factory](const rtl::Guid& iid, rtl::IInterface* service) {
        factory.RegisterService(iid, rtl::Query<rtl::IInterface>(service));
    };
    add(ISBInfo::IID, rtl::MakeRef<TSBInfo>(store).Get());
    // Kept in a variable because two services are registered from this one object, itself and its
    // feedback object.
    auto data = rtl::MakeRef<TDatabaseAccessService>(store);
    add(IDatabaseAccessService::IID, data.Get());
    add(IDeclareFeedback::IID, &data->FeedbackObject());
    add(IReportFillModeManager::IID, rtl::MakeRef<TReportFillModeManager>().Get());
    add(IReportManageService::IID, rtl::MakeRef<TReportManageService>(store).Get());
    add(IKjywrInfoManager::IID, rtl::MakeRef<TKjywrInfoManager>(store).Get());
    add(IFXTSManager::IID, rtl::MakeRef<TFXTSManager>(store).Get());
    add(IZedurNsrManager::IID, rtl::MakeRef<TZedurNsrManager>(store).Get());
    add(codedict::ICodeDictService::IID, rtl::MakeRef<TZedurCodeDict>(store).Get());
    add(IZedurMainData::IID, rtl::MakeRef<TZedurMainData>(store).Get());
}

}  // namespace zedur
