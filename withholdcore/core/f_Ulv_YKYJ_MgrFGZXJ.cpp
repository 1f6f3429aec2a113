/*
 * Gives the managers of several income kinds one shared implementation, a template over a manager
 * interface and a row interface, and builds the labour, manuscript and royalty managers on it.
 * Each constructor hands the table and texts to the base, then sets its row factory and calls
 * SetItem, whose codes feed the SQL condition and SupportsSDXM. StatementFor turns a save type
 * into SQL for two users: DoGetSQL takes the type from the row's tag, SaveObjectDirect from the
 * params. SaveObjectDirect writes one row in its own transaction scope, while
 * SaveObjectThroughList wraps the row in a list for SaveObjects.
 */
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"

#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFGZXJ.h"

namespace withholdcore {

namespace {

constexpr const char* LWBCWrongRowText = "传入的税收对象不支持劳务报酬接口。";
constexpr const char* SaveFailedText = "数据保存出错。";

rtl::Ref<codedict::ISDXMCodeDict> SDXMDict() {
    return framework::GetCodeDictService()->GetSDXMCodeDict();
}

}  // namespace

// --- the item manager template

template <class I, class RowI>
TUlv_YKYJ_ItemManagerT<I, RowI>::TUlv_YKYJ_ItemManagerT(const TSetup& setup)
    : FTable(setup.Table),
      FWrongRowText(setup.WrongRowText),
      FSQLOpName(setup.SQLOpName),
      FColumnFileName(setup.ColumnFileName) {}

// With no codes the list holds just sdxm, so after SetItem it is never empty. An empty sdxmName
// falls back to itemName.
template <class I, class RowI>
void TUlv_YKYJ_ItemManagerT<I, RowI>::SetItem(std::string_view sdxm, std::vector<std::string> codes,
                                              std::string_view itemName,
                                              std::string_view sdxmName) {
    this->FSDXM = sdxm;
    FSDXMCodeList = codes.empty() ? std::vector<std::string>{std::string(sdxm)} : std::move(codes);
    this->FItemName = itemName;
    FSDXMName = sdxmName.empty() ? itemName : sdxmName;
}

// An unknown save type gives an empty statement, not an error. SaveObjectDirect turns that into a
// failure, whereas DoGetSQL hands it on with return value 0, so its callers have to check for it.
template <class I, class RowI>
TYKYJSQL TUlv_YKYJ_ItemManagerT<I, RowI>::StatementFor(std::string_view saveType,
                                                       IUlv_YKYJ_TaxItem& row) {
    if (rtl::SameText(saveType, "INSERT")) return IncomeInsertSQL(FTable, row);
    if (rtl::SameText(saveType, "UPDATE")) return IncomeUpdateSQL(FTable, row);
    if (rtl::SameText(saveType, "DELETE")) return IncomeDeleteSQL(FTable, row);
    return {};
}

template <class I, class RowI>
int32_t TUlv_YKYJ_ItemManagerT<I, RowI>::DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item) {
    return framework::RunGuarded(this->FLastError.Get(), this->ClassName() + "." + FSQLOpName, [&] {
        // Emptied first, so a refused row cannot leave the caller with the SQL of an earlier one.
        statement = {};
        if (!item || !rtl::Query<RowI>(item)) {
            this->SetLastError(1, FWrongRowText);
            return -1;
        }
        statement = StatementFor(item->GetTagValue("SAVETYPE"), *item);
        return 0;
    });
}

template <class I, class RowI>
void TUlv_YKYJ_ItemManagerT<I, RowI>::DoSetFieldValue(std::string_view fieldName,
                                                      dbgate::IDBValue& field,
                                                      IUlv_YKYJ_TaxItem& item) {
    ReadIncomeField(FTable, fieldName, field, item);
}

// Starts with " AND", so it must follow an existing condition. The codes are bound as parameters:
// one code gives " AND SDXM=?", the four labour codes give " AND SDXM IN (?,?,?,?)" with the
// values in list order.
template <class I, class RowI>
TYKYJSQL TUlv_YKYJ_ItemManagerT<I, RowI>::GetSDXMCondition() {
    if (FSDXMCodeList.size() <= 1) return TYKYJSQL(" AND SDXM=?", {this->FSDXM});
    TYKYJSQL condition(" AND SDXM IN (");
    for (size_t i = 0; i < FSDXMCodeList.size(); ++i) {
        condition.Add(i == 0 ? "?" : ",?", {FSDXMCodeList[i]});
    }
    return condition.Add(")");
}

// Only the list counts. FSDXM itself is accepted only if it is also in the list, as it is when
// SetItem gets no codes.
template <class I, class RowI>
bool TUlv_YKYJ_ItemManagerT<I, RowI>::SupportsSDXM(std::string_view sdxm) {
    for (const auto& code : FSDXMCodeList) {
        if (rtl::SameText(code, sdxm)) return true;
    }
    return false;
}

// The row, the save type and the statement are checked before the database is touched. The row
// change and UpdateSBCB then share one transaction scope, and each return before Commit leaves it
// uncommitted.
template <class I, class RowI>
int32_t TUlv_YKYJ_ItemManagerT<I, RowI>::SaveObjectDirect(IUlv_YKYJ_TaxItem* item,
                                                          std::string_view params,
                                                          std::string_view wrongRowText) {
    const std::string name = this->ClassName() + ".SaveObject";
    return framework::RunGuarded(this->FLastError.Get(), name, [&] {
        if (this->EnsureInited() != 0) return -1;
        this->FLastError->Clear();
        if (!item || !rtl::Query<RowI>(item)) {
            this->SetLastError(1, wrongRowText);
            return -1;
        }
        const std::string saveType = framework::GetBaseFuncs()->GetParamValue(params, "SAVETYPE");
        const TYKYJSQL statement = StatementFor(saveType, *item);
        if (statement.Empty()) {
            this->SetLastErrorFmt(2002009, "设置保存数据集出错，不支持的保存类型参数[%s]！",
                                  {saveType});
            return -1;
        }
        auto db = B::MainDB();
        if (!db) throw rtl::Exception("没有数据库连接。");
        // Inside the caller's transaction this is a savepoint: a failure undoes only this row.
        dbgate::TTransactionScope transaction(*db);
        // The user gets a fixed text; the database's reason goes to the debug log together with
        // the SQL.
        auto fail = [&](std::string_view reason) {
            this->SetLastError(1, SaveFailedText);
            framework::DebugLogFailedSQL(name + "报错：" + std::string(reason), statement.SQL);
            return -1;
        };
        if (!transaction.Started()) return fail(transaction.Error());
        auto command = db->NewCommand();
        command->SetSQL(statement.SQL);
        statement.BindTo(*command);
        if (!command->Execute()) return fail(command->GetLastError());
        // Runs inside the scope, so the row is not kept if this step fails. It returns without
        // fail, which would replace the error text with the general one.
        if (this->UpdateSBCB() != 0) return -1;
        if (!transaction.Commit()) return fail(transaction.Error());
        // Only after a successful commit, so a failed save does not mark the summary.
        this->MarkSummaryStale();
        return 0;
    });
}

// For managers whose single-row save should take the same way as a list save. A null item is not
// refused here: SaveObjects receives an empty list and decides the result.
template <class I, class RowI>
int32_t TUlv_YKYJ_ItemManagerT<I, RowI>::SaveObjectThroughList(IUlv_YKYJ_TaxItem* item,
                                                               std::string_view params) {
    return framework::RunGuarded(this->FLastError.Get(), this->ClassName() + ".SaveObject", [&] {
        auto items = this->NewTaxItems();
        if (!items) throw rtl::Exception("没有明细列表。");
        if (item) items->AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>(item));
        auto progress = rtl::MakeRef<framework::TDefaultProgressView>();
        return this->SaveObjects(items.Get(), params, progress.Get());
    });
}

// employee is the SFGY value the person must have in that month; a match returns 0. On a mismatch
// fieldName is set to the offending field, but a month without an entry leaves it unchanged.
template <class I, class RowI>
int32_t TUlv_YKYJ_ItemManagerT<I, RowI>::CheckNsrSFGY(payeecore::INsrItem& person,
                                                      std::string& fieldName, std::string_view sdyf,
                                                      bool employee, std::string_view refusal) {
    auto changes = person.GetNsrBDItems();
    auto change = changes ? changes->GetNsrBDItemBySDYF(sdyf) : nullptr;
    if (!change) {
        this->SetLastErrorFmt(2002050, "纳税人[%s]在[%s]月份不存在。", {person.GetXM(), sdyf});
        return -1;
    }
    if (change->GetSFGY() == employee) return 0;
    fieldName = "SFGY";
    this->SetLastError(2002027, refusal);
    return -1;
}

// The member bodies live in this source file, so other units can link only against the pairs
// listed here. A manager over a new pair of interfaces needs a line of its own.
template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerLWBC, IUlv_YKYJ_TaxItemLWBC>;
template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerGCSD, IUlv_YKYJ_TaxItemGCSD>;
template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerTXQSYFSD, IUlv_YKYJ_TaxItemTXQSYFSD>;
template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerQNJ, IUlv_YKYJ_TaxItemQNJ>;
template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerNJLQ, IUlv_YKYJ_TaxItemNJLQ>;

// --- labour remuneration

TUlv_YKYJ_TaxItemManagerLWBC::TUlv_YKYJ_TaxItemManagerLWBC()
    : Base({TIncomeTable::FGZXJ, LWBCWrongRowText, "DoGetSQL", "Ulv_YKYJ_LWBCMXB"}) {
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManagerLWBC.Create", [&] {
        FItemClass = RowFactory<TUlv_YKYJ_TaxItemLWBC>();
        auto dict = SDXMDict();
        // The first code becomes FSDXM and the four others form the list, so SQL conditions and
        // SupportsSDXM work on those four.
        SetItem(dict->GetLWBCCode(),
                {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(), dict->GetZQJJRLWBCCode(),
                 dict->GetQTLWBCCode()},
                "劳务报酬所得");
    });
}

int32_t TUlv_YKYJ_TaxItemManagerLWBC::DoFilterNsr(payeecore::INsrItem* person,
                                                  std::string& fieldName, std::string_view sdyf) {
    // Resolved once, so the base check and the SFGY check look at the same month.
    const std::string month = sdyf.empty() ? CurrentSDYF() : std::string(sdyf);
    // Must come first and refuse a null person, because the pointer is dereferenced right after.
    if (TUlv_YKYJ_TaxItemManager::DoFilterNsr(person, fieldName, month) != 0) return -1;
    return CheckNsrSFGY(*person, fieldName, month, false, "雇员不允许填写劳务报酬所得");
}

int32_t TUlv_YKYJ_TaxItemManagerLWBC::SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) {
    return SaveObjectDirect(item, params, LWBCWrongRowText);
}

// --- manuscript remuneration

TUlv_YKYJ_TaxItemManagerGCSD::TUlv_YKYJ_TaxItemManagerGCSD()
    : TUlv_YKYJ_ItemManagerT(
          {TIncomeTable::FGZXJ, LWBCWrongRowText, "DoGetSQL", "Ulv_YKYJ_GCSDMXB"}) {
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManagerGCSD.Create", [&] {
        FItemClass = RowFactory<TUlv_YKYJ_TaxItemGCSD>();
        // The empty list makes this a single-code manager, so its condition is the plain SDXM=?
        // form.
        SetItem(SDXMDict()->GetGCCode(), {}, "稿酬所得");
    });
}

int32_t TUlv_YKYJ_TaxItemManagerGCSD::SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) {
    return SaveObjectDirect(item, params, LWBCWrongRowText);
}

// --- royalties and franchise fees

TUlv_YKYJ_TaxItemManagerTXQSYFSD::TUlv_YKYJ_TaxItemManagerTXQSYFSD()
    : TUlv_YKYJ_ItemManagerT(
          {TIncomeTable::FGZXJ, LWBCWrongRowText, "DoGetSQL", "Ulv_YKYJ_TXQSYFMXB"}) {
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManagerTXQSYFSD.Create", [&] {
        FItemClass = RowFactory<TUlv_YKYJ_TaxItemTXQSYFSD>();
        SetItem(SDXMDict()->GetTXQSYFCode(), {}, "特许权使用费所得");
    });
}

int32_t TUlv_YKYJ_TaxItemManagerTXQSYFSD::SaveObject(IUlv_YKYJ_TaxItem* item,
                                                     std::string_view params) {
    // Takes the direct way like the labour and manuscript managers: one row, no list and no
    // progress view.
    return SaveObjectDirect(item, params, LWBCWrongRowText);
}

}  // namespace withholdcore
