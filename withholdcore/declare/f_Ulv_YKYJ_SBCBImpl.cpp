/*
 * Reads and writes the declaration-summary table with SQL derived from one field table, so that
 * column lists, marks and bound values keep the same order. The text builders and BindColumns both
 * walk SBCBColumns(), and Execute pairs each statement with the binding that fits its marks.
 * SaveObject picks the statement from the SAVETYPE parameter, and SaveObjects repeats it for a
 * list inside one transaction. Reads fill new items and hand them over only when complete.
 * Failures answer -1, with a fixed text in FErrorInfo and the detail in the log.
 */
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

#include <functional>
#include <string>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"

namespace withholdcore {

namespace {

constexpr const char* QueryFailedText = "数据查询出错。";
constexpr const char* SaveFailedText = "数据保存出错。";
constexpr const char* SBCBNoMainDBText = "数据库连接不可用。";

// --- the stored columns, from the field table

using TSBCBColumn = TFieldColumn<IUlv_YKYJ_SBCBItem>;

#define ULV_SBCB_COLUMN(...) ULV_FIELD_COLUMN(IUlv_YKYJ_SBCBItem, __VA_ARGS__)

// The order of this list is a contract: the statements name their columns in it and BindColumns
// numbers its values by it. Changing it in one place only would put values into the wrong columns.
const std::vector<TSBCBColumn>& SBCBColumns() {
    static rtl::TPluginOwned<const std::vector<TSBCBColumn>> columns;
    return columns.Get([] { return std::vector<TSBCBColumn>{ULV_SBCB_FIELDS(ULV_SBCB_COLUMN)}; });
}

#undef ULV_SBCB_COLUMN

// "A, B, C" of the columns that pass the filter, each followed by `suffix`.
std::string SBCBColumnList(const std::function<bool(const TSBCBColumn&)>& take, std::string_view suffix,
                       std::string_view separator) {
    std::string text;
    for (const TSBCBColumn& c : SBCBColumns()) {
        if (!take(c)) continue;
        // Testing the text rather than a loop index keeps a skipped first column from leaving a
        // leading separator.
        if (!text.empty()) text += separator;
        text += c.Name;
        text += suffix;
    }
    return text;
}

bool IsKey(const TSBCBColumn& c) { return c.Key; }
bool IsValue(const TSBCBColumn& c) { return !c.Key; }
bool Any(const TSBCBColumn&) { return true; }

const std::string& SelectList() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get(
        [] { return "SELECT " + SBCBColumnList(Any, "", ", ") + " FROM " + SBCBTableName; });
}
// Gives " WHERE KJYWRID = ? AND SDYF = ? AND SDXM = ?", with the keys in table order. GetSBCBItem
// binds its three values by hand and relies on that order.
const std::string& KeyWhere() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] { return " WHERE " + SBCBColumnList(IsKey, " = ?", " AND "); });
}
const std::string& SelectOneSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] { return SelectList() + KeyWhere(); });
}
// The month's rows over all income items, so SDXM gets no mark and sorts the list instead. The
// marks are company, then month.
const std::string& SelectSBCBMonthSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] { return SelectList() + " WHERE KJYWRID = ? AND SDYF = ? ORDER BY SDXM"; });
}
const std::string& InsertSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        std::string marks;
        // One mark for each column of the field table: its 11 rows give 11 marks, matching
        // TBinding::All.
        for (size_t i = 0; i < SBCBColumns().size(); ++i) marks += i ? ", ?" : "?";
        return std::string("INSERT INTO ") + SBCBTableName + " (" + SBCBColumnList(Any, "", ", ") +
               ") VALUES (" + marks + ")";
    });
}
// The eight value columns come first and the three keys follow in the WHERE, so the values must be
// bound with TBinding::ValuesThenKeys. A changed key can't be saved this way, since it would look
// for the new key.
const std::string& UpdateSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        return std::string("UPDATE ") + SBCBTableName + " SET " +
               SBCBColumnList(IsValue, " = ?", ", ") + KeyWhere();
    });
}
const std::string& DeleteSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] { return std::string("DELETE FROM ") + SBCBTableName + KeyWhere(); });
}

// Which of the item's columns a statement binds, in table order.
enum class TBinding { All, Keys, ValuesThenKeys };

// A template because SaveObject binds the keys of a query while Execute binds a command; both only
// need SetParam.
template <class Statement>
void BindColumns(Statement& statement, IUlv_YKYJ_SBCBItem& item, TBinding binding) {
    int32_t index = 0;
    // The first pass takes every column for All, the keys for Keys and the others for
    // ValuesThenKeys, which adds the keys in a second pass. For an update, KJYF gets index 0, GXBZ
    // index 7, then KJYWRID, SDYF and SDXM get 8, 9 and 10.
    const bool keys = binding != TBinding::All;
    for (const TSBCBColumn& c : SBCBColumns())
        if (!keys || c.Key == (binding == TBinding::Keys))
            statement.SetParam(index++, c.Value(item));
    if (binding == TBinding::ValuesThenKeys)
        for (const TSBCBColumn& c : SBCBColumns())
            if (c.Key) statement.SetParam(index++, c.Value(item));
}

void ReadSBCBRow(dbgate::IDBQuery& query, IUlv_YKYJ_SBCBItem& item) {
    ReadFieldColumns(query, item, SBCBColumns());
}

void LogFailure(std::string_view operation, std::string_view sql, std::string_view reason) {
    framework::DebugLogFailedSQL(std::string(operation) + "报错：" + std::string(reason), sql);
}

}  // namespace

// --- the row

void TUlv_YKYJ_SBCBItem::Assign(IUlv_YKYJ_SBCBItem* source) {
    // A null source leaves the item unchanged.
    if (!source) return;
// Expands to one setter call per row of the field table, so a field added there is copied too. The
// error info is not a field and stays the item's own.
#define ULV_SBCB_ASSIGN(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    Set##Name(source->Get##Name());
    ULV_SBCB_FIELDS(ULV_SBCB_ASSIGN)
#undef ULV_SBCB_ASSIGN
}

// --- the row list

rtl::Ref<IUlv_YKYJ_SBCBItem> TUlv_YKYJ_SBCBItems::GetSBCBItem(int32_t index) {
    // An index outside 0 to Count() - 1 gives an empty reference, not an exception.
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

// Finds a row by its key (company, month, income item), not by object identity, so another
// instance with the same key matches. The first match wins; a null item or no match gives -1.
int32_t TUlv_YKYJ_SBCBItems::IndexOf(IUlv_YKYJ_SBCBItem* item) {
    if (!item) return -1;
    for (int32_t i = 0; i < Count(); ++i) {
        IUlv_YKYJ_SBCBItem* entry = At(i).Get();
        if (entry && entry->GetKJYWRID() == item->GetKJYWRID() &&
            entry->GetSDYF() == item->GetSDYF() && entry->GetSDXM() == item->GetSDXM())
            return i;
    }
    return -1;
}

// --- the manager

rtl::Ref<IUlv_YKYJ_SBCBItem> TUlv_YKYJ_SBCBManager::NewSBCBItem() {
    return rtl::MakeRef<TUlv_YKYJ_SBCBItem>();
}

rtl::Ref<IUlv_YKYJ_SBCBItems> TUlv_YKYJ_SBCBManager::NewSBCBItems() {
    return rtl::MakeRef<TUlv_YKYJ_SBCBItems>();
}

int32_t TUlv_YKYJ_SBCBManager::GetSBCBItem(rtl::Ref<IUlv_YKYJ_SBCBItem>& item,
                                           std::string_view sdyf, std::string_view sdxm) {
    // Asked for every save of the item managers: no trace lines, only the exception line.
    constexpr const char* Operation = "Ulv_YKYJ_SBCBManager.GetSBCBItem";
    try {
        // Read once, so that the lookup and a newly made row use the same company.
        const int32_t agent = framework::GlobalVarsKJYWRID();
        auto query = framework::GlobalVarsMainDB(SBCBNoMainDBText)->NewQuery();
        query->SetSQL(SelectOneSQL());
        query->SetParam(0, agent);
        query->SetParam(1, sdyf);
        query->SetParam(2, sdxm);
        if (!query->Open()) {
            FErrorInfo->SetError(1, QueryFailedText);
            LogFailure(Operation, SelectOneSQL(), query->GetLastError());
            return -1;
        }
        rtl::Ref<IUlv_YKYJ_SBCBItem> row = NewSBCBItem();
        if (!query->Eof()) {
            ReadSBCBRow(*query, *row);
        } else {
            // A month without a row: made, not written.
            row->SetKJYWRID(agent);
            // The amounts and counts keep the field table's zero defaults. KJYF starts as the
            // declared month as well.
            row->SetSDYF(sdyf);
            row->SetKJYF(sdyf);
            row->SetSDXM(sdxm);
            // The field table's default is 0, so a row made here differs in this field from one
            // made by NewSBCBItem alone.
            row->SetGXBZ(1);
        }
        // Handed over only when the row is complete: after a failed query or an exception the
        // caller's reference keeps what it held.
        item = row;
        return 0;
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), Operation, e.what());
    }
    return -1;
}

int32_t TUlv_YKYJ_SBCBManager::GetSBCBItems(rtl::Ref<IUlv_YKYJ_SBCBItems>& items,
                                            std::string_view sdyf) {
    constexpr const char* Operation = "Ulv_YKYJ_SBCBManager.GetSBCBItems";
    return framework::RunGuarded(FErrorInfo.Get(), Operation, [&]() -> int32_t {
        auto query = framework::GlobalVarsMainDB(SBCBNoMainDBText)->NewQuery();
        query->SetSQL(SelectSBCBMonthSQL());
        query->SetParam(0, framework::GlobalVarsKJYWRID());
        query->SetParam(1, sdyf);
        if (!query->Open()) {
            FErrorInfo->SetError(1, QueryFailedText);
            LogFailure(Operation, SelectSBCBMonthSQL(), query->GetLastError());
            return -1;
        }
        if (query->Eof()) {
            // A month without rows is a success with a null list, not an empty one, so callers
            // must test the reference as well as the result. GetSBCBItem, by contrast, makes a
            // row.
            items = nullptr;
            return 0;
        }
        rtl::Ref<IUlv_YKYJ_SBCBItems> list = NewSBCBItems();
        for (; !query->Eof(); query->Next()) {
            rtl::Ref<IUlv_YKYJ_SBCBItem> row = NewSBCBItem();
            ReadSBCBRow(*query, *row);
            list->Add(rtl::Query<rtl::IInterface>(row));
        }
        items = list;
        return 0;
    });
}

bool TUlv_YKYJ_SBCBManager::Execute(dbgate::IDBCommand& command, TSaveStatement statement,
                                    IUlv_YKYJ_SBCBItem& item, std::string_view operation) {
    // The text here and the binding below are chosen by the same statement and must agree: insert
    // and update have 11 marks, delete has 3.
    const std::string& sql = statement == TSaveStatement::Insert   ? InsertSQL()
                             : statement == TSaveStatement::Update ? UpdateSQL()
                                                                   : DeleteSQL();
    // The command may be the caller's and still hold the values of an earlier statement, for
    // instance 11 from an insert before a delete that needs 3.
    command.ClearParams();
    command.SetSQL(sql);
    BindColumns(command, item,
                statement == TSaveStatement::Insert   ? TBinding::All
                : statement == TSaveStatement::Update ? TBinding::ValuesThenKeys
                                                      : TBinding::Keys);
    if (command.Execute()) return true;
    FErrorInfo->SetError(1, SaveFailedText);
    LogFailure(operation, sql, command.GetLastError());
    return false;
}

// Saves one row as SAVETYPE in `params` says and answers 0 or -1. It opens no transaction itself;
// a caller that needs several saves to stand or fall together must hold one, as SaveObjects does.
int32_t TUlv_YKYJ_SBCBManager::SaveObject(IUlv_YKYJ_SBCBItem* item, std::string_view params,
                                          dbgate::IDBCommand* command) {
    constexpr const char* Operation = "Ulv_YKYJ_SBCBManager.SaveObject";
    return framework::RunGuarded(FErrorInfo.Get(), Operation, [&]() -> int32_t {
        if (!item) throw rtl::Exception("没有要保存的申报从表记录。");
        const std::string saveType =
            framework::GlobalVarsBaseFuncs()->GetParamValue(params, "SAVETYPE");
        auto db = framework::GlobalVarsMainDB(SBCBNoMainDBText);
        // Owns the command made when the caller passes none. It is declared outside the if because
        // `command` is a bare pointer that must stay valid until Execute has run.
        rtl::Ref<dbgate::IDBCommand> own;
        if (!command) {
            own = db->NewCommand();
            command = own.Get();
        }
        // INSERT means insert or replace: the key is looked up first, and an existing row is
        // updated instead, so saving the same key twice does not add a second row.
        if (rtl::SameText(saveType, "INSERT")) {
            auto query = db->NewQuery();
            query->SetSQL(SelectOneSQL());
            BindColumns(*query, *item, TBinding::Keys);
            if (!query->Open()) {
                FErrorInfo->SetError(1, QueryFailedText);
                LogFailure(Operation, SelectOneSQL(), query->GetLastError());
                return -1;
            }
            const auto statement = query->Eof() ? TSaveStatement::Insert : TSaveStatement::Update;
            return Execute(*command, statement, *item, Operation) ? 0 : -1;
        }
        // UPDATE and DELETE go straight to their statement, without the lookup that INSERT makes.
        if (rtl::SameText(saveType, "UPDATE"))
            return Execute(*command, TSaveStatement::Update, *item, Operation) ? 0 : -1;
        if (rtl::SameText(saveType, "DELETE"))
            return Execute(*command, TSaveStatement::Delete, *item, Operation) ? 0 : -1;
        // A missing SAVETYPE ends here too, as does a misspelt one. The exception reaches
        // FErrorInfo through RunGuarded.
        throw rtl::Exception("未知的保存类型：" + saveType);
    });
}

int32_t TUlv_YKYJ_SBCBManager::SaveObjects(IUlv_YKYJ_SBCBItems* items, std::string_view params) {
    constexpr const char* Operation = "Ulv_YKYJ_SBCBManager.SaveObjects";
    return framework::RunGuarded(FErrorInfo.Get(), Operation, [&]() -> int32_t {
        auto db = framework::GlobalVarsMainDB(SBCBNoMainDBText);
        // Inside a caller's transaction this is a savepoint: a failure undoes only this batch
        // and the caller's transaction stays open.
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) {
            FErrorInfo->SetError(1, SaveFailedText);
            LogFailure(Operation, "BEGIN", transaction.Error());
            return -1;
        }
        // Starts as a failure, so a null or empty list answers -1 without committing and without
        // setting an error text here.
        int32_t result = -1;
        const int32_t count = items ? items->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            rtl::Ref<IUlv_YKYJ_SBCBItem> item = items->GetSBCBItem(i);
            // Each item gets a fresh command. The temporary reference lives until the call
            // returns, so the bare pointer stays valid for SaveObject.
            result = SaveObject(item.Get(), params, db->NewCommand().Get());
            // Leaving before Commit undoes the rows already saved in this batch. SaveObject has
            // recorded the reason.
            if (result != 0) return -1;
        }
        if (result != 0) return -1;
        if (!transaction.Commit()) {
            FErrorInfo->SetError(1, SaveFailedText);
            LogFailure(Operation, "COMMIT", transaction.Error());
            return -1;
        }
        return 0;
    });
}

}  // namespace withholdcore
