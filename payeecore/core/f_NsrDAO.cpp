/*
 * Stores a person across the main, attached and change tables, and builds and opens the selects
 * that load persons back. An insert or update walks a column list in AddColumns, which fills a
 * TRowValues according to each column's store kind, and is then run by position on the shared
 * command; the other statements are TNsrSelect texts with named parameters. The query and the
 * command come from the main connection on first use and are shared by the methods, so an internal
 * read closes its result before the next statement. Failures come back as result values, with the
 * details in the log or in FErrorInfo.
 */
#include "payeecore/core/f_NsrDAO.h"

#include <array>
#include <memory>
#include <span>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeecore/core/f_NsrCommon.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

using dbgate::DBParam;

// Texts that stand in for protected values in a record handed to an outside caller. Never
// stored: an insert writes an empty text instead, an update leaves the stored value.
constexpr const char* HiddenPhone = "20010010110";
// Besides whole address columns, this marker also decides over split addresses: AddColumns looks
// for it in the key column of a run of parts.
constexpr const char* HiddenAddress = "**********";
constexpr const char* HiddenBank = "100100100210";
// Markers are compared as text, so a date has to arrive in exactly this form to be recognised as
// hidden.
constexpr const char* HiddenDate = "1900-01-01";
constexpr const char* HiddenLeaveDate = "9999-12-31";

// Probe filters each of these tables by kjywrid, nsrid and, when a month is given, SDYF, so a
// table added here needs those columns. Keep the array size equal to the number of names: surplus
// elements would be null pointers, from which Probe would build a std::string.
constexpr std::array<const char*, 8> MxTables = {
    "Ulv_FLSD_JMMXB", "Ulv_FLSD_JZMXB", "Ulv_FLSD_MXB",       "Ulv_YKYJ_FGZXJB",
    "Ulv_YKYJ_GZXJB", "Ulv_YKYJ_JMMXB", "Ulv_YKYJ_SYJKBXMXB", "Ulv_YKYJ_SYYLBXMXB"};
// Read by Probe in the same way as MxTables, with the same demands on columns and array size.
constexpr std::array<const char*, 6> ZXKCTables = {"Ulv_ZXFJKC_ZNJYZB",   "Ulv_ZXFJKC_ZFZJZCZB",
                                                   "Ulv_ZXFJKC_ZFDKZCZB", "Ulv_ZXFJKC_DBYLZB",
                                                   "Ulv_ZXFJKC_JXJYZB",   "Ulv_ZXFJKC_SYLRZB"};

// The general text OpenSelect leaves in the error info; Probe replaces it with one that names the
// table.
constexpr const char* SelectFailedText = "执行数据库操作失败，请联系服务商。";

// The left join keeps persons who have no attached row; their fb columns then come back as NULL.
// Both key parts are compared, so an attached row of another company is not picked up.
constexpr const char* JoinedTables =
    " FROM NSRJCXXZB zb LEFT JOIN NSRJCXXFB fb ON zb.kjywrid = fb.kjywrid and zb.nsrid = fb.nsrid";
constexpr const char* LatestFirst = " order by zb.GXSJ DESC";

// The change rows of the persons, grouped by person.
constexpr const char* BDRows = " from nsrjcxxbdb";
constexpr const char* BDOrder = " ORDER BY NSRID, SDYF";

// In this pattern nn stands for the minutes, since mm is already the month.
std::string LongNow() { return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()); }
std::string ShortNow() { return rtl::FormatDateTime("yyyy-mm-dd", rtl::Now()); }

// The columns and values of one insert or update, bound by position.
class TRowValues {
public:
    // Name and value are appended together, so entry i of one list belongs to entry i of the
    // other; binding by position depends on it.
    void Add(const char* column, DBParam value) {
        FColumns.emplace_back(column);
        FValues.push_back(std::move(value));
    }
    // A protected text: with the marker an insert stores an empty text, an update leaves it.
    void AddProtected(const char* column, const std::string& value, const char* marker,
                      bool forUpdate) {
        // Only an exact match counts as hidden. A phone of "20010010110" drops out of the SET list
        // on update, so the stored number survives, and becomes "" on insert; a text that differs
        // in one character is stored as given.
        const bool hidden = value == marker;
        if (hidden && forUpdate) return;
        Add(column, hidden ? std::string() : value);
    }
    // Columns A and B give "INSERT INTO T (A, B) VALUES (?, ?)". The names go into the text
    // unquoted, so they must be constants of the program.
    std::string InsertSQL(std::string_view table) const {
        std::string marks;
        for (size_t i = 0; i < FColumns.size(); ++i) marks += i ? ", ?" : "?";
        return "INSERT INTO " + std::string(table) + " (" + rtl::Join(FColumns, ", ") +
               ") VALUES (" + marks + ")";
    }
    // "UPDATE table SET a = ?, ... WHERE KJYWRID = ? AND NSRID = ?"; the key values follow the
    // row's values.
    std::string UpdateSQL(std::string_view table) const {
        // At least one column must have been added, since an empty SET list is not valid SQL.
        std::string sets;
        for (size_t i = 0; i < FColumns.size(); ++i) sets += (i ? ", " : "") + FColumns[i] + " = ?";
        // The two key marks come last, agent before person; callers append the key values to
        // Values() in that same order.
        return "UPDATE " + std::string(table) + " SET " + sets + " WHERE KJYWRID = ? AND NSRID = ?";
    }
    // Handed out by reference so that an update can append its key values, which have no entry in
    // FColumns.
    std::vector<DBParam>& Values() { return FValues; }

private:
    std::vector<std::string> FColumns;
    std::vector<DBParam> FValues;
};

// The hidden-value marker of a masked form.
const char* MarkerOf(TNsrStore store) {
    // The default covers AddressMask. A new mask kind needs its own case here, otherwise its
    // values would be compared with the address marker.
    switch (store) {
        case TNsrStore::PhoneMask:
            return HiddenPhone;
        case TNsrStore::BankMask:
            return HiddenBank;
        case TNsrStore::DateMask:
            return HiddenDate;
        case TNsrStore::EndDateMask:
            return HiddenLeaveDate;
        default:
            return HiddenAddress;
    }
}

// The columns of `table` that insert and update share, from the fields of `p`.
template <class I>
void AddColumns(TRowValues& row, I& p, std::span<const TStoredColumn<I>> columns,
                TNsrTable table, bool forUpdate) {
    // Within a run of address parts: whether its key holds the address marker (-1: not looked
    // up yet; a plain int, since GCC takes an optional<bool> here for uninitialised).
    int partsHidden = -1;
    // List order matters for split addresses: the parts must stand before their AddressKey column,
    // and parts and key must belong to the same table, because the search for the key below does
    // not look at the table.
    for (size_t i = 0; i < columns.size(); ++i) {
        const TStoredColumn<I>& c = columns[i];
        // One column list describes several tables; columns of the others are passed over.
        if (c.Table != table) continue;
        switch (c.Store) {
            // Key columns are left to the caller, which puts them first in an insert and into the
            // WHERE clause of an update.
            case TNsrStore::None:
            case TNsrStore::Key:
                break;
            // The time of saving is written, whatever the record holds in this field.
            case TNsrStore::Stamp:
                row.Add(c.Name, LongNow());
                break;
            case TNsrStore::One:
                row.Add(c.Name, 1);
                break;
            // On insert the column is not named at all, so the database gives it its default.
            case TNsrStore::UpdateText:
                if (forUpdate) row.Add(c.Name, c.Value(p));
                break;
            case TNsrStore::PhoneMask:
            case TNsrStore::AddressMask:
            case TNsrStore::BankMask:
            case TNsrStore::DateMask:
            case TNsrStore::EndDateMask:
                row.AddProtected(c.Name, c.Value(p).Text(), MarkerOf(c.Store), forUpdate);
                break;
            case TNsrStore::AddressPart:
            case TNsrStore::AddressKey: {
                // The first part of a run looks ahead for the key column, and the following parts
                // reuse the answer. With parts at 3 to 5 and the key at 6 holding the marker, the
                // scan from 3 stops at 6 and sets partsHidden to 1: an update then skips 3 to 6,
                // an insert writes four empty texts.
                if (partsHidden < 0) {
                    size_t key = i;
                    while (key < columns.size() && columns[key].Store != TNsrStore::AddressKey)
                        ++key;
                    // When no key column follows, the result is 0 and the parts are stored as they
                    // are.
                    partsHidden = key < columns.size() &&
                                  columns[key].Value(p).Text() == HiddenAddress;
                }
                // The parts carry no marker of their own, so whether they are written depends on
                // the key alone. Judging them one by one could mix new parts with a stored address
                // on update.
                if (partsHidden == 0) {
                    row.Add(c.Name, c.Value(p));
                } else if (!forUpdate) {
                    row.Add(c.Name, std::string());
                }
                // The key closes the run; without this reset the next address in the list would
                // inherit the answer of this one.
                if (c.Store == TNsrStore::AddressKey) partsHidden = -1;
                break;
            }
            default:
                row.Add(c.Name, c.Value(p));
                break;
        }
    }
    // These columns take no value from the record and are written on insert and update alike, so
    // an update sets the Zero ones back to 0 and renews the dates.
    for (const auto& fixed : NsrFixedColumns()) {
        if (fixed.Table != table) continue;
        if (fixed.Value == TNsrFixedColumn::Zero) {
            row.Add(fixed.Name, 0);
        } else {
            row.Add(fixed.Name, ShortNow());
        }
    }
}

}  // namespace

// The same query object serves many selects, so an open result is closed and old bindings are
// dropped before the new text and values go in.
void TNsrSelect::Prepare(dbgate::IDBQuery& query) const {
    query.Close();
    query.ClearParams();
    query.SetSQL(Text);
    for (const auto& [name, value] : Params) query.SetParam(name, value);
}

// No connection is touched here, so the object can be made before a database is open.
TNsrDAO::TNsrDAO() : FErrorInfo(framework::CreateErrorInfo()) {}

// Query and command are renewed as a pair, so both belong to the same connection. Without a
// database the exception comes before either is replaced.
void TNsrDAO::ResetConnection() {
    auto db = framework::GetGlobalVars()->GetMainDB();
    if (!db) throw rtl::Exception("No main database connection.");
    FQuery = db->NewQuery();
    FCommand = db->NewCommand();
}

// Null is the state that makes Query() and Command() fetch a new pair on their next use.
void TNsrDAO::ReleaseConnection() {
    FQuery = nullptr;
    FCommand = nullptr;
}

// Fetching may replace the command as well, so take the reference afresh for each operation and do
// not keep it across ResetConnection or ReleaseConnection.
dbgate::IDBQuery& TNsrDAO::Query() {
    if (!FQuery) ResetConnection();
    return *FQuery;
}

dbgate::IDBCommand& TNsrDAO::Command() {
    if (!FCommand) ResetConnection();
    return *FCommand;
}

// A failed statement is logged with its text and answered false; FErrorInfo is not set here, so a
// caller that wants a code there sets it itself, as UpdateBLSDYF does.
bool TNsrDAO::Execute(const TNsrSelect& statement) {
    auto& cmd = Command();
    cmd.ClearParams();
    cmd.SetSQL(statement.Text);
    for (const auto& [name, value] : statement.Params) cmd.SetParam(name, value);
    framework::DebugWriteSQL(statement.Text);
    if (cmd.Execute()) return true;
    framework::DebugLogError(cmd.GetLastError(), statement.Text);
    return false;
}

namespace {

// Positions start at 0 and follow the question marks from left to right. For an update of three
// columns, 0 to 2 are the SET values, 3 is the agent and 4 the person.
bool ExecutePositional(dbgate::IDBCommand& cmd, const std::string& sql,
                       const std::vector<DBParam>& values) {
    cmd.ClearParams();
    cmd.SetSQL(sql);
    for (size_t i = 0; i < values.size(); ++i) cmd.SetParam(static_cast<int32_t>(i), values[i]);
    framework::DebugWriteSQL(sql);
    if (cmd.Execute()) return true;
    // The statement was traced above.
    framework::DebugLogError(cmd.GetLastError());
    return false;
}

}  // namespace

// Lets a call write its parameters inline. A name that occurs several times in the text, such as
// :AGENT in UpdateBLSDYF, is listed once.
bool TNsrDAO::Execute(std::string_view sql,
                      std::initializer_list<std::pair<const char*, DBParam>> params) {
    TNsrSelect statement{std::string(sql), {}};
    for (const auto& [name, value] : params) statement.Params.emplace_back(name, value);
    return Execute(statement);
}

int32_t TNsrDAO::OpenSelect(rtl::Ref<dbgate::IDBQuery>& query, const TNsrSelect& select) {
    // An empty reference gets a query of its own, so a result the caller reads for a long time is
    // not closed when the DAO reuses FQuery for a probe.
    if (!query) query = framework::GetGlobalVars()->GetMainDB()->NewQuery();
    select.Prepare(*query);
    framework::DebugWriteSQL(select.Text);
    // With a CountText the rows are read ahead, which requires that the count select accept the
    // same parameters as the main text.
    if (select.CountText.empty() ? query->Open() : query->OpenAhead(select.CountText)) return 0;
    // The database's own message goes to the log only; the error info receives the general text.
    framework::DebugLogError(query->GetLastError(), select.Text);
    FErrorInfo->SetError(ErrorCodeDatabase, SelectFailedText);
    return -1;
}

// --- composites

int32_t TNsrDAO::InsertNsr(INsrItem& person) {
    // The main row comes last, so a failure in an earlier step leaves no main row. Rows already
    // written remain until the caller rolls back.
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.InsertNsr", [&]() -> int32_t {
        if (!InsertNsrjcxxbdb(person)) return -1;
        if (person.IsWJR() && !InsertNsrjcxxfb(person)) return -1;
        return InsertNsrjcxxzb(person) ? 0 : -1;
    });
}

int32_t TNsrDAO::UpdateNsr(INsrItem& person) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.UpdateNsr", [&]() -> int32_t {
        if (!UpdateNsrjcxxzb(person) || !UpdateNsrjcxxbdb(person)) return -1;
        if (person.IsWJR()) {
            // A person may be from abroad now without having had an attached row so far. An UPDATE
            // would then match no row and still succeed, losing the attached data, so the
            // existence of the row is checked first.
            TNsrSelect probe{
                "select 1 from nsrjcxxfb where nsrid = :NSRID and kjywrid = :AGENT",
                {{"NSRID", person.GetNSRID()}, {"AGENT", framework::GlobalVarsKJYWRID()}}};
            // Wrapping the DAO's own query makes the reference non-empty, so OpenSelect reuses it
            // and creates no new one.
            rtl::Ref<dbgate::IDBQuery> query(&Query());
            if (OpenSelect(query, probe) != 0) return -1;
            // Being at the end directly after opening means there is no attached row. The answer
            // is taken before Close, and the result is closed before the write that follows.
            const bool stored = !query->Eof();
            query->Close();
            if (!(stored ? UpdateNsrjcxxfb(person) : InsertNsrjcxxfb(person))) return -1;
        }
        // Reached only after every step succeeded, so a failed save leaves the tag as it was.
        person.SetTagValue("STATE", "2");
        return 0;
    });
}

int32_t TNsrDAO::DeleteNsr(INsrItem& person) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.DeleteNsr", [&]() -> int32_t {
        // The steps are chained by short circuit: if the main row cannot be deleted, the change
        // rows and the attached row are not touched.
        if (!DeleteNsrjcxxzb(person) || !DeleteNsrjcxxbdb(person)) return -1;
        if (person.IsWJR() && !DeleteNsrjcxxfb(person)) return -1;
        person.SetTagValue("STATE", "1");
        return 0;
    });
}

// --- single statements

void TNsrDAO::PrepareNsrForSave(INsrItem& person) {
    // A resident identity number can end in the check character X; upper case makes "...x" and
    // "...X" the same number in the table.
    if (person.GetZZLX() == SFZCode()) {
        person.SetZZHM(rtl::UpperCase(person.GetZZHM()));
        person.SetNSRSBH(rtl::UpperCase(person.GetNSRSBH()));
    }
    // The source is called only when all the other conditions hold, so no identifier is drawn
    // without need. Testing FUniqueIDSource matters as well, since calling an empty std::function
    // throws. A number made of blanks counts as missing.
    if (framework::GetGlobalVars()->GetSysConfig()->GetConnectedBIMS() && person.IsWJR() &&
        rtl::Trim(person.GetNSRSBH()).empty() && FUniqueIDSource) {
        person.SetNSRSBH(FUniqueIDSource());
    }
}

bool TNsrDAO::InsertNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxzb", [&] {
        // Must come before AddColumns reads the record, otherwise the old spelling or the empty
        // taxpayer number would be stored. The record keeps these changes even if the insert then
        // fails.
        PrepareNsrForSave(person);
        TRowValues row;
        row.Add(NsrAgentColumn, framework::GlobalVarsKJYWRID());
        row.Add(NsrKeyColumn(), person.GetNSRID());
        AddColumns(row, person, NsrColumns(), TNsrTable::Main, false);
        return ExecutePositional(Command(), row.InsertSQL(GetTableName()), row.Values());
    });
}

bool TNsrDAO::UpdateNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrjcxxzb", [&] {
        // PrepareNsrForSave does not run on this path, so certificate and taxpayer numbers are
        // taken as the record holds them.
        TRowValues row;
        AddColumns(row, person, NsrColumns(), TNsrTable::Main, true);
        const std::string sql = row.UpdateSQL(GetTableName());
        // Agent first, then person, matching the two marks at the end of the text from UpdateSQL.
        row.Values().emplace_back(framework::GlobalVarsKJYWRID());
        row.Values().emplace_back(person.GetNSRID());
        framework::DebugWriteLog("[TNsrDAO.UpdateNsrjcxxzb]" + sql);
        return ExecutePositional(Command(), sql, row.Values());
    });
}

bool TNsrDAO::InsertNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxfb", [&] {
        TRowValues row;
        row.Add(NsrAgentColumn, framework::GlobalVarsKJYWRID());
        row.Add(NsrKeyColumn(), person.GetNSRID());
        // Takes the same column list as the main row; the table argument picks out the attached
        // columns.
        AddColumns(row, person, NsrColumns(), TNsrTable::Attached, false);
        return ExecutePositional(Command(), row.InsertSQL(NsrFBTable), row.Values());
    });
}

bool TNsrDAO::UpdateNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrjcxxfb", [&] {
        // Answers true without a statement, so that callers can treat a person without attached
        // data as done.
        if (!person.IsWJR()) return true;
        TRowValues row;
        AddColumns(row, person, NsrColumns(), TNsrTable::Attached, true);
        const std::string sql = row.UpdateSQL(NsrFBTable);
        row.Values().emplace_back(framework::GlobalVarsKJYWRID());
        row.Values().emplace_back(person.GetNSRID());
        return ExecutePositional(Command(), sql, row.Values());
    });
}

bool TNsrDAO::InsertNsrjcxxbdb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxbdb", [&] {
        // A missing list is logged and counts as success; an empty list also succeeds, with no row
        // written.
        auto rows = person.GetNsrBDItems();
        if (!rows) {
            framework::DebugWriteLog("纳税人[" + person.GetXM() + "]不存在变动信息。");
            return true;
        }
        const int32_t agent = framework::GlobalVarsKJYWRID();
        const std::string nsrid = person.GetNSRID();
        // One statement per row, stopping at the first failure. The rows inserted before it stay,
        // and undoing them is up to the caller's transaction.
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto bd = rows->GetNsrBDItem(i);
            TRowValues row;
            row.Add(NsrAgentColumn, agent);
            row.Add(NsrKeyColumn(), nsrid);
            AddColumns(row, *bd, NsrBDColumns(), TNsrTable::Change, false);
            if (!ExecutePositional(Command(), row.InsertSQL(NsrBDBTable), row.Values()))
                return false;
        }
        return true;
    });
}

bool TNsrDAO::UpdateNsrjcxxbdb(INsrItem& person) {
    // Replaces the whole set, so rows dropped from the record's list vanish without being compared
    // with the stored ones. If the record has no list, the delete still runs and the person ends
    // up without change rows.
    return DeleteNsrjcxxbdb(person) && InsertNsrjcxxbdb(person);
}

namespace {

// "delete from <table> where nsrid = :NSRID and kjywrid = :AGENT"
TNsrSelect DeleteOfPerson(const char* table, INsrItem& person) {
    // Both key parts are needed in the condition, so the delete stays within the current company.
    return {"delete from " + std::string(table) + " where nsrid = :NSRID and kjywrid = :AGENT",
            {{"NSRID", person.GetNSRID()}, {"AGENT", framework::GlobalVarsKJYWRID()}}};
}

}  // namespace

bool TNsrDAO::DeleteNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxzb",
                                     [&] { return Execute(DeleteOfPerson(NsrZBTable, person)); });
}

bool TNsrDAO::DeleteNsrjcxxbdb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxbdb",
                                     [&] { return Execute(DeleteOfPerson(NsrBDBTable, person)); });
}

bool TNsrDAO::DeleteNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxfb",
                                     [&] { return Execute(DeleteOfPerson(NsrFBTable, person)); });
}

// --- certificate, taxpayer number, flags, months

bool TNsrDAO::UpdateZZLXZZHM(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateZZLXZZHM", [&] {
        // For a resident identity card the taxpayer number equals the certificate number, so the
        // statement reuses :ZZHM for NSRSBH and needs no further parameter.
        const bool resident = person.GetZZLX() == SFZCode();
        TNsrSelect statement{
            std::string("update NSRJCXXZB set ZZLX = :ZZLX, ZZHM = :ZZHM, GXBZ = :GXBZ, "
                        "GXSJ = :GXSJ") +
                (resident ? ", NSRSBH = :ZZHM" : "") + " WHERE KJYWRID = :AGENT and nsrid = :NSRID",
            {{"ZZLX", NsrCodeValue(person.GetZZLX())},
             {"ZZHM", person.GetZZHM()},
             {"GXBZ", person.GetGXBZ()},
             {"GXSJ", ShortNow()},
             {"AGENT", framework::GlobalVarsKJYWRID()},
             {"NSRID", person.GetNSRID()}}};
        if (!Execute(statement)) return false;
        // Follows the successful update, so after a failure the record still has its old taxpayer
        // number.
        if (resident) person.SetNSRSBH(person.GetZZHM());
        return true;
    });
}

int32_t TNsrDAO::SaveZZLXZZHMChangeData(std::string_view oldZZLX, std::string_view oldZZHM,
                                        std::string_view newZZLX, std::string_view newZZHM) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.SaveZZLXZZHMChangeData", [&] {
        // Records the change only; the person's main row and the record itself are left to
        // UpdateZZLXZZHM.
        const bool ok = Execute(
            "INSERT INTO ZZHMBHB (KJYWRID, OLDZZLX, OLDZZHM, NEWZZLX, NEWZZHM, SDYF, GXSJ) "
            "VALUES (:AGENT, :OLDZZLX, :OLDZZHM, :NEWZZLX, :NEWZZHM, :SDYF, :GXSJ)",
            {{"AGENT", framework::GlobalVarsKJYWRID()},
             {"OLDZZLX", NsrCodeValue(oldZZLX)},
             {"OLDZZHM", oldZZHM},
             {"NEWZZLX", NsrCodeValue(newZZLX)},
             {"NEWZZHM", newZZHM},
             {"SDYF", CurrentSDYF()},
             {"GXSJ", LongNow()}});
        return ok ? 0 : -1;
    });
}

bool TNsrDAO::UpdateNsrsbh(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrsbh", [&] {
        return Execute(
            "update NSRJCXXZB set NSRSBH = :NSRSBH, GXBZ = :GXBZ, GXSJ = :GXSJ "
            "WHERE KJYWRID = :AGENT and nsrid = :NSRID",
            {{"NSRSBH", person.GetNSRSBH()},
             {"GXBZ", person.GetGXBZ()},
             {"GXSJ", ShortNow()},
             {"AGENT", framework::GlobalVarsKJYWRID()},
             {"NSRID", person.GetNSRID()}});
    });
}

bool TNsrDAO::UpdateNsrGXBZ() {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrGXBZ", [&] {
        // Fetched before the update: if the dictionary cannot be had, this throws and no flag has
        // been changed.
        auto dict = ZZLXDict();
        if (!Execute("update NSRJCXXZB set GXBZ = 0 WHERE KJYWRID = :AGENT and "
                     "(zzlx <> :WGHZ) and (zzlx <> :ZGHZ)",
                     {{"AGENT", framework::GlobalVarsKJYWRID()},
                      {"WGHZ", NsrCodeValue(dict->GetWGHZCode())},
                      {"ZGHZ", NsrCodeValue(dict->GetZGHZCode())}}))
            return false;
        // Sent only once the flags are written, since listeners are told of data that has really
        // changed.
        NotifyNsrTableChanged(NsrZBTable);
        return true;
    });
}

int32_t TNsrDAO::UpdateBLSDYF(std::string_view month) {
    framework::TDebugScope scope("TNsrDAO.UpdateBLSDYF");
    try {
        FErrorInfo->Clear();
        const std::string target(month);
        // With an earliest month of 202403 and a target of 202401, the rows starting in 202403
        // move to 202401 and those starting in 202405 stay. With a target of 202405 the condition
        // sdyf > :MONTH matches nothing, and the answer is still 0.
        if (Execute("Update nsrjcxxbdb set sdyf = :MONTH where kjywrid = :AGENT and "
                    "sdyf > :MONTH and sdyf = (select min(sdyf) from nsrjcxxbdb where "
                    "kjywrid = :AGENT)",
                    {{"MONTH", target}, {"AGENT", framework::GlobalVarsKJYWRID()}}))
            return 0;
        FErrorInfo->SetError(ErrorCodeDatabase, "更新纳税人补录所得月份出错！");
    } catch (const std::exception& e) {
        LogFailure("TNsrDAO.UpdateBLSDYF", e.what());
    }
    return -1;
}

// --- probes

bool TNsrDAO::Probe(INsrItem& person, std::string_view month, const char* const* tables,
                    size_t count, const char* failText) {
    const int32_t agent = framework::GlobalVarsKJYWRID();
    // The tables are asked one after the other and the first row found ends the search, so false
    // means that every table was read and none had a row.
    for (size_t i = 0; i < count; ++i) {
        TNsrSelect select{"select 1 from " + std::string(tables[i]) +
                              " where kjywrid = :AGENT and nsrid = :NSRID",
                          {{"AGENT", agent}, {"NSRID", person.GetNSRID()}}};
        // The month condition and its parameter are added together; an empty month leaves both out
        // and looks at all months.
        if (!month.empty()) {
            select.Text += " and SDYF = :SDYF";
            select.Params.emplace_back("SDYF", std::string(month));
        }
        // One row is enough to prove existence, so the database can stop there.
        select.Text += " limit 1";
        rtl::Ref<dbgate::IDBQuery> query(&Query());
        if (OpenSelect(query, select) != 0) {
            // Overwrites the general text from OpenSelect; the %s in failText becomes the name of
            // the table that could not be read.
            FErrorInfo->SetError(ErrorCodeDatabase, rtl::Format(failText, {tables[i]}));
            return true;
        }
        const bool found = !query->Eof();
        // The next round uses the same query object, so its result is closed here after the answer
        // has been taken.
        query->Close();
        if (found) return true;
    }
    return false;
}

bool TNsrDAO::checkExistMxData(INsrItem& person, std::string_view month) {
    // The argument true is the answer when the body throws, in line with Probe, which also answers
    // true for a table it cannot read.
    return framework::RunGuardedAs<bool>(FErrorInfo.Get(), "TNsrDAO.checkExistMxData", true, [&] {
        return Probe(person, month, MxTables.data(), MxTables.size(),
                     "查询[%s]是否存在收入信息时失败！");
    });
}

bool TNsrDAO::checkExistZXKCData(INsrItem& person, std::string_view month) {
    // Answers true on an exception too, for the same reason as checkExistMxData.
    return framework::RunGuardedAs<bool>(FErrorInfo.Get(), "TNsrDAO.checkExistZXKCData", true, [&] {
        return Probe(person, month, ZXKCTables.data(), ZXKCTables.size(),
                     "查询[%s]是否存在专项扣除信息时失败！");
    });
}

// --- reads

int32_t TNsrDAO::QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, std::string_view nsrid) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrBDInfo", [&] {
        // There is no company condition here: the rows are found by nsrid alone.
        return OpenSelect(query, {"select " + NsrBDSelectList() + BDRows +
                                      " where nsrid = :NSRID" + BDOrder,
                                  {{"NSRID", std::string(nsrid)}}});
    });
}

int32_t TNsrDAO::QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, int32_t scope) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrBDInfo", [&] {
        // Select and count are both built from this one text, so their conditions cannot drift
        // apart.
        std::string rows = BDRows;
        TNsrSelect select;
        // Any value except -1 means the current company; scope is not used as a company id, so 5
        // reads the same rows as 0.
        if (scope != -1) {
            rows += " where kjywrid = :AGENT";
            select.Params.emplace_back("AGENT", framework::GlobalVarsKJYWRID());
        }
        select.Text = "select " + NsrBDSelectList() + rows + BDOrder;
        select.CountText = "select count(*)" + rows;
        return OpenSelect(query, select);
    });
}

int32_t TNsrDAO::QueryNsrFromDB(rtl::Ref<dbgate::IDBQuery>& query, int32_t agent, int32_t kind,
                                bool onlyUpdated) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrFromDB", [&]() -> int32_t {
        TNsrSelect select;
        // Only the selects of GetLoadNsrSQL_YH carry a CountText, so those kinds are read ahead by
        // OpenSelect while the full select is opened plainly.
        const int32_t built = kind == NsrLoadKindAll
                                  ? GetLoadNsrSQL(select, agent, onlyUpdated)
                                  : GetLoadNsrSQL_YH(select, agent, kind, onlyUpdated);
        if (built != 0) return -1;
        return OpenSelect(query, select);
    });
}

int32_t TNsrDAO::GetLoadNsrSQL(TNsrSelect& select, std::string_view nsrid) {
    // Unlike the list forms, this one does not exclude type 50. If several companies have the
    // nsrid, the row updated last comes first.
    select.Text = "select " + NsrSelectList(true) + JoinedTables + " where zb.nsrid = :NSRID" +
                  LatestFirst;
    select.Params = {{"NSRID", std::string(nsrid)}};
    framework::DebugWriteSQL(select.Text);
    return 0;
}

namespace {

// " where"/" and" conditions of the list selects: the agent (unless -1), only updated persons,
// never the group pseudo-persons of type 50.
void AddListConditions(TNsrSelect& select, int32_t agent, bool onlyUpdated, bool whereOpen) {
    // The first condition added opens the WHERE clause and later ones join with "and". Agent 7
    // with onlyUpdated gives " where zb.kjywrid = :AGENT and zb.gxbz = 1 and zb.zzlx <> 50"; agent
    // -1 without it gives " where zb.zzlx <> 50".
    auto add = [&](const char* condition) {
        select.Text += whereOpen ? " and " : " where ";
        select.Text += condition;
        whereOpen = true;
    };
    if (agent != -1) {
        add("zb.kjywrid = :AGENT");
        select.Params.emplace_back("AGENT", agent);
    }
    if (onlyUpdated) add("zb.gxbz = 1");
    // Added unconditionally, so a WHERE clause is open on return; GetLoadNsrSQL_YH relies on this
    // when it appends its own " and".
    add("zb.zzlx <> 50");
}

}  // namespace

int32_t TNsrDAO::GetLoadNsrSQL(TNsrSelect& select, int32_t agent, bool onlyUpdated) {
    select.Text = "select " + NsrSelectList(true) + JoinedTables;
    // The caller may pass a select that was used before; its old parameters must not be bound to
    // the new text.
    select.Params.clear();
    AddListConditions(select, agent, onlyUpdated, false);
    select.Text += LatestFirst;
    framework::DebugWriteSQL(select.Text);
    return 0;
}

int32_t TNsrDAO::GetLoadNsrSQL_YH(TNsrSelect& select, int32_t agent, int32_t kind,
                                  bool onlyUpdated) {
    // Every kind except NsrLoadKind10 joins the attached table, and the column list must match
    // that choice, since fb columns cannot be selected without the join.
    const bool attached = kind != NsrLoadKind10;
    select.Text =
        "select " + NsrSelectList(attached) + (attached ? JoinedTables : " FROM NSRJCXXZB zb");
    select.Params.clear();
    // Marks where the conditions begin. What follows is cut out for the count, which for type 10
    // and agent 7 becomes "select count(*) FROM NSRJCXXZB zb where zb.kjywrid = :AGENT and zb.zzlx
    // <> 50 and zb.zzlx = 10". The conditions must therefore name only zb columns.
    const size_t conditions = select.Text.size();
    AddListConditions(select, agent, onlyUpdated, false);
    select.Text += attached ? " and zb.zzlx <> 10" : " and zb.zzlx = 10";
    // The attached table joins on its whole key, so it adds no rows: the main table alone
    // counts them, from its index.
    select.CountText = "select count(*) FROM NSRJCXXZB zb" + select.Text.substr(conditions);
    // Appended after the count text has been cut out, as a count needs no order.
    select.Text += LatestFirst;
    framework::DebugWriteSQL(select.Text);
    return 0;
}

void NotifyNsrTableChanged(std::string_view table) {
    // Read at each call, so the notice names the company that is current at that moment.
    auto agent = framework::GetGlobalVars()->GetKjywrInfo();
    framework::GetPlatformManager()->NotifyDataChanged(
        table, agent->GetDJXH(), 0, "FULL", agent->GetSWDJZH(), rtl::IntToStr(agent->GetKJYWRID()));
}

// --- the library's object

namespace {

std::unique_ptr<TNsrDAO>& DAOSlot() {
    // A static inside the function is built on the first call, so the slot does not depend on the
    // order in which the statics of other units are set up.
    static rtl::TPluginOwned<std::unique_ptr<TNsrDAO>> dao;
    return dao.Get();
}

// The database library may be unloaded before this library's statics go: the connection's
// objects are released with the services.
void ReleaseNsrDAO() {
    // Only the connection's objects go; the DAO itself stays in its slot. The slot may be empty,
    // hence the test.
    if (auto& dao = DAOSlot()) dao->ReleaseConnection();
}

}  // namespace

TNsrDAO& GetNsrDAO() {
    auto& dao = DAOSlot();
    // The final procedure is registered together with the creation, so later calls do not register
    // it again.
    if (!dao) {
        dao = std::make_unique<TNsrDAO>();
        framework::RegisterServiceFinalProc(&ReleaseNsrDAO);
    }
    return *dao;
}

}  // namespace payeecore
