#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "svclib/IProgressView.h"
#include "viewlib/older/f_OlderDatabase.h"

// The copy of the persons that an older withholding client ("原税制", sub-application "93") holds
// and the current database lacks: active persons of the companies both databases know, with
// their main row, supplementary row and one change row, in one transaction.
namespace payeeview {

// One person chosen for the copy: where it lives in the older database and what it becomes.
struct TTransPerson {
    int64_t OldKJYWRID = 0;
    std::string OldNSRID;
    int64_t NewKJYWRID = 0;
    // The older NSRID, or a new one when the current database already uses it.
    std::string NewNSRID;
    std::string NewZZLX;
};

class TClerkIncrementalTrans {
public:
    // The sub-application code of the older client and the entries its folder must hold.
    static constexpr const char* OldSubAppCode = "93";
    static constexpr const char* OldDataEntry = "Data/Data.db";
    static constexpr const char* OldDbcEntry = viewlib::TOlderDatabase::DbcEntry;
    static constexpr const char* OldConnectionName = viewlib::TOlderDatabase::ConnectionName;
    // The schema name under which the older database is attached to the current connection.
    static constexpr const char* OldSchema = viewlib::TOlderDatabase::Schema;
    static constexpr int32_t PageSize = 100;
    // Bounds on what the older database may make this run hold.
    static constexpr int32_t MaxPersons = 1000000;
    static constexpr int32_t MaxCompanies = 100000;
    static constexpr int32_t MaxColumns = 1000;

    // The certificate map from the dictionary; the current connection, the clock, the id
    // source and the person manager's reload from the running client.
    TClerkIncrementalTrans();
    // Over `target` with the certificate map `certTypes`; today's date from the clock, new ids
    // from the time, no reload.
    TClerkIncrementalTrans(rtl::Ref<dbgate::IDBMechanism> target,
                           std::vector<std::pair<std::string, std::string>> certTypes);

    std::string ResultText;
    // Older KJYWRID → current KJYWRID.
    std::map<int64_t, int64_t> CompanyMap;
    // Certificate type + separator + number of every person of the current database.
    std::unordered_set<std::string> ExistingPersons;
    // Older certificate code → current code, the eight kinds that are copied.
    std::vector<std::pair<std::string, std::string>> CertTypeMap;
    std::vector<TTransPerson> Persons;
    rtl::Ref<dbgate::IDBMechanism> SourceDB;
    // The current database.
    rtl::Ref<dbgate::IDBMechanism> TargetDB;
    // Today as "yyyy-mm-dd".
    std::function<std::string()> Today;
    // A new NSRID for a person whose older one the current database already uses.
    std::function<std::string()> NewID;
    // Runs after a successful copy, inside the transaction (the person manager reloads).
    std::function<void()> OnCopied;
    // The pages of change rows read by the last run.
    int32_t PagesRead = 0;

    // The whole run over the older installation; false with ResultText on failure (empty when
    // there is no older installation).
    bool Transfer(svclib::IProgressView* view);
    // The steps over `olderDatabase` (a SQLite file opened read-only): attach, one transaction,
    // the six steps, commit or roll back, detach.
    bool CopyFrom(const std::string& olderDatabase, svclib::IProgressView* view);

    bool MathCompany(svclib::IProgressView* view);
    bool LoadExistingPersons(svclib::IProgressView* view);
    bool ProcessNSRJCXXBDB(svclib::IProgressView* view);
    bool ProcessNSRJCXXZB(svclib::IProgressView* view);
    bool ProcessNSRJCXXFB(svclib::IProgressView* view);
    bool FinalProcess(svclib::IProgressView* view);

    // The parts of a key joined by a separator that no part holds; empty when a part holds it.
    static std::string JoinKey(std::initializer_list<std::string_view> parts);

private:
    bool Fail(std::string_view where, std::string_view sql, std::string_view message);
    // Copies the rows of the chosen persons of `table` with the older columns the current
    // table also has.
    bool CopyRows(const char* table, const char* step, bool mapCertificate,
                  svclib::IProgressView* view);
    // The current table's column names (its own spelling) that the older table also has, in
    // the older table's order; false after Fail.
    bool SharedColumns(const char* table, const char* step, std::vector<std::string>& columns);
    bool NsrIdUsed(const std::string& nsrid);
    void Report(svclib::IProgressView* view, int64_t done, int64_t total);

    int32_t FShown = -1;
    std::unordered_set<std::string> FUsedIDs;
};

// Runs one transfer with `view` (a silent one when empty): "同步成功，" or "同步失败，" followed by
// the result text in `message`.
bool IncrementalTrans(svclib::IProgressView* view, std::string& message);

}  // namespace payeeview
