#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_NsrColumns.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"

// The only writer of the person tables and the builder of the selects that load persons. Every
// value reaches SQLite as a bound parameter; only table and column names, which never come from
// outside text, are part of the statement text.
namespace payeecore {

// Codes the DAO stores in its error info.
inline constexpr int32_t ErrorCodeDatabase = 1000002;

// A select with its bound values.
struct TNsrSelect {
    std::string Text;
    std::vector<std::pair<std::string, dbgate::DBParam>> Params;
    // When set, how many rows Text gives (same parameters): the select is then read ahead, its
    // rows arriving while the caller works through the first ones.
    std::string CountText = {};

    // Sets the text and binds every value on `query` (its earlier values are cleared).
    void Prepare(dbgate::IDBQuery& query) const;
};

// Kinds of the loader select (QueryNsrFromDB).
enum TNsrLoadKind : int32_t {
    NsrLoadKind10 = 0,     // certificate type 10, without the attached table
    NsrLoadKindOther = 1,  // every other type, with the attached table
    NsrLoadKindAll = 2,    // the full select of all persons with the attached table
};

// The DAO: one per library (GetNsrDAO). It holds a query and a command of the main connection,
// taken on first use and again by ResetConnection. Results: "status" operations answer 0 or -1,
// Boolean ones true on success. Every operation catches every exception, logs "[TNsrDAO.Name]"
// with the text and keeps code 1000001 in GetErrorInfo; the person manager does not read that
// error info, it reports with its own texts. The composites open no transaction: the caller
// brackets them.
class TNsrDAO {
public:
    TNsrDAO();
    TNsrDAO(const TNsrDAO&) = delete;
    TNsrDAO& operator=(const TNsrDAO&) = delete;

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() { return FErrorInfo; }

    // New query and command from the main connection (after a change of company database).
    void ResetConnection();
    // Drops the query and the command; the next use takes new ones.
    void ReleaseConnection();

    // Where a person from abroad without a taxpayer number gets one when the system is
    // connected to the registration system: the person manager's NewUniqueID. Without a
    // source such a person keeps the empty number.
    void SetUniqueIDSource(std::function<std::string()> source) {
        FUniqueIDSource = std::move(source);
    }

    // Composites, each stopping at the first step that fails; 0 or -1.
    // Change rows, attached row (from abroad), main row.
    int32_t InsertNsr(INsrItem& person);
    // Main row, change rows (deleted and written again), attached row inserted or updated (from
    // abroad); then Tag STATE "2".
    int32_t UpdateNsr(INsrItem& person);
    // Main row, change rows, attached row (from abroad); then Tag STATE "1".
    int32_t DeleteNsr(INsrItem& person);

    // The single statements.
    bool InsertNsrjcxxzb(INsrItem& person);
    bool InsertNsrjcxxfb(INsrItem& person);
    // Without a change-row list: nothing (true). Otherwise one row per change row.
    bool InsertNsrjcxxbdb(INsrItem& person);
    // Leaves every column holding a hidden-value marker as it is stored; always GXBZ 1.
    bool UpdateNsrjcxxzb(INsrItem& person);
    // Only for a person from abroad; true otherwise.
    bool UpdateNsrjcxxfb(INsrItem& person);
    bool UpdateNsrjcxxbdb(INsrItem& person);
    bool DeleteNsrjcxxzb(INsrItem& person);
    bool DeleteNsrjcxxbdb(INsrItem& person);
    bool DeleteNsrjcxxfb(INsrItem& person);

    // Before the main-row insert: a resident identity number and its taxpayer number in upper
    // case; a person from abroad without a taxpayer number gets one from the unique-id source
    // when ConnectedBIMS is on. Changes the record.
    void PrepareNsrForSave(INsrItem& person);
    std::string GetTableName() const { return NsrZBTable; }

    // Writes the record's (new) ZZLX and ZZHM with its GXBZ; for a resident identity card also
    // NSRSBH := ZZHM, in the table and then in the record.
    bool UpdateZZLXZZHM(INsrItem& person);
    // One ZZHMBHB row for the current income month; 0 or -1.
    int32_t SaveZZLXZZHMChangeData(std::string_view oldZZLX, std::string_view oldZZHM,
                                   std::string_view newZZLX, std::string_view newZZHM);
    // NSRSBH and the record's GXBZ.
    bool UpdateNsrsbh(INsrItem& person);
    // GXBZ 0 for the current company's persons except foreign and Chinese passports; sends the
    // data-changed notice of NSRJCXXZB on success.
    bool UpdateNsrGXBZ();
    // Moves the start of the current company's change rows that begin in its earliest month back
    // to `month`, when that month is earlier. 0, or -1 with code 1000002.
    int32_t UpdateBLSDYF(std::string_view month);

    // Probes of the income-detail and special-deduction tables for the person (in `month`, or in
    // any month when empty). A probe that cannot run answers true (code 1000002 kept), so a person
    // is never deleted on a failed check.
    bool checkExistMxData(INsrItem& person, std::string_view month);
    bool checkExistZXKCData(INsrItem& person, std::string_view month);

    // Opens the change rows (NsrBDSelectList: the person's key, then the change-row fields)
    // ordered by NSRID, SDYF: of one person, or (scope -1) of every company, or of the current
    // company. An empty `query` receives a new query of the main connection, which the caller
    // then owns. 0, or -1 with code 1000002.
    int32_t QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, std::string_view nsrid);
    int32_t QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, int32_t scope);
    // Builds the loader select of `kind` for the agent (-1: every company) and opens it; kind 2
    // is GetLoadNsrSQL, the others GetLoadNsrSQL_YH. 0, or -1 with code 1000002.
    int32_t QueryNsrFromDB(rtl::Ref<dbgate::IDBQuery>& query, int32_t agent, int32_t kind,
                           bool onlyUpdated);

    // The loader selects. Persons of certificate type 50 are never selected by the list forms.
    // Full column list, one person (every company), latest update first.
    int32_t GetLoadNsrSQL(TNsrSelect& select, std::string_view nsrid);
    // Full column list, the agent's persons (-1: all), optionally only updated ones.
    int32_t GetLoadNsrSQL(TNsrSelect& select, int32_t agent, bool onlyUpdated);
    // Kind 0: type 10 without the attached columns; otherwise every other type with them.
    int32_t GetLoadNsrSQL_YH(TNsrSelect& select, int32_t agent, int32_t kind, bool onlyUpdated);

private:
    dbgate::IDBQuery& Query();
    dbgate::IDBCommand& Command();
    // Runs one statement with its values on the object's command.
    bool Execute(std::string_view sql,
                 std::initializer_list<std::pair<const char*, dbgate::DBParam>> params);
    bool Execute(const TNsrSelect& statement);
    // Opens `select` on `query` (a new one when empty); 0, or -1 with code 1000002.
    int32_t OpenSelect(rtl::Ref<dbgate::IDBQuery>& query, const TNsrSelect& select);
    bool Probe(INsrItem& person, std::string_view month, const char* const* tables, size_t count,
               const char* failText);

    rtl::Ref<dbgate::IDBQuery> FQuery;
    rtl::Ref<dbgate::IDBCommand> FCommand;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    std::function<std::string()> FUniqueIDSource;
};

// The library's DAO, made on first use; the library's final procedure releases its connection.
TNsrDAO& GetNsrDAO();

// The host's data-changed notice of one person table for the current company (kind "FULL").
void NotifyNsrTableChanged(std::string_view table);

}  // namespace payeecore
