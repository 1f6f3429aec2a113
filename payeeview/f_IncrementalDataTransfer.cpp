/*
 * Copies persons from the database of an older program installation into the current one, leaving
 * out those already held there. Transfer locates the older database, and CopyFrom attaches it to
 * the current connection and runs six steps inside one transaction. The steps hand their results
 * on through members: CompanyMap pairs older companies with current ones, ExistingPersons holds
 * the known documents, and Persons with its temporary table lists who is copied under which new
 * key. The order is therefore fixed, since the row copies and the final clean-up join that table.
 * A step that returns false ends the run before the commit and leaves its reason in ResultText.
 */
#include "payeeview/f_IncrementalDataTransfer.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include "dbgate/TransactionScope.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DBIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace payeeview {

namespace fs = std::filesystem;

namespace {

constexpr const char* DBFailedText = "数据库执行失败，请联系服务提供商。";
constexpr const char* NothingText = "当前无人员需要同步。";
constexpr const char* LoadFailedText = "加载【旧税制】数据库失败。";
// The temp schema belongs to the connection, so the working table is written neither to the
// current database file nor to the older one.
constexpr const char* PersonsTable = "temp.ULV_TRANS_PERSONS";
// Joins the parts of a key; a part that holds it makes no key at all (JoinKey).
constexpr char KeySeparator = '\x1f';

std::string Old(const char* table) { return viewlib::TOlderDatabase::Table(table); }

}  // namespace

TClerkIncrementalTrans::TClerkIncrementalTrans(
    rtl::Ref<dbgate::IDBMechanism> target,
    std::vector<std::pair<std::string, std::string>> certTypes)
    : CertTypeMap(std::move(certTypes)), TargetDB(std::move(target)) {
    // Today and NewID are replaceable functions. The default id joins the time down to the
    // millisecond with a counter kept inside the lambda, so two ids made within the same
    // millisecond still differ, one ending in 1 and the next in 2.
    Today = [] { return rtl::FormatDateTime("yyyy-mm-dd", rtl::Now()); };
    NewID = [n = 0]() mutable {
        return "F" + rtl::FormatDateTime("yyyymmddhhnnsszzz", rtl::Now()) + rtl::IntToStr(++n);
    };
}

TClerkIncrementalTrans::TClerkIncrementalTrans()
    : TClerkIncrementalTrans(framework::GlobalVarsMainDB("数据库连接不存在。"), {}) {
    auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
    // Pairs an older ZZLX value with the current dictionary's code. Rows of a type that is not
    // listed here, or whose current code comes back empty, are not copied.
    CertTypeMap = {{"10", zzlx->GetSFZCode()},   {"227", zzlx->GetZGHZCode()},
                   {"210", zzlx->GetGATXZCode()}, {"237", zzlx->GetGAJZZCode()},
                   {"213", zzlx->GetTWTXZCode()}, {"238", zzlx->GetTWJZZCode()},
                   {"208", zzlx->GetWGHZCode()},  {"233", zzlx->GetYJJLZCode()}};
    // With a person manager present, new ids come from it instead of the clock, and OnCopied calls
    // its UnInit after the last step. Without one, the default id function set by the other
    // constructor stays in place.
    if (auto manager = payeecore::TaxNsrManager()) {
        NewID = [manager] { return manager->NewUniqueID(); };
        OnCopied = [manager] { manager->UnInit(); };
    }
}

// Builds one comparable key from several values. The separator keeps ("a", "bc") apart from ("ab",
// "c"), which plain joining would make equal. A part that contains the separator yields an empty
// key, so callers must treat empty as "no match" and not look it up.
std::string TClerkIncrementalTrans::JoinKey(std::initializer_list<std::string_view> parts) {
    std::string key;
    bool first = true;
    for (std::string_view part : parts) {
        if (part.find(KeySeparator) != std::string_view::npos) return {};
        if (!first) key += KeySeparator;
        key += part;
        first = false;
    }
    return key;
}

// Writes the cause and the statement to the log, while ResultText gets only a general database
// message. It returns false at all times, so a step can log and stop with a single return.
bool TClerkIncrementalTrans::Fail(std::string_view where, std::string_view sql,
                                  std::string_view message) {
    framework::DebugLogFailedSQL(rtl::Format("%s 执行SQL异常，原因：%s。", {where, message}), sql);
    ResultText = DBFailedText;
    return false;
}

// Turns the counts into a percentage, e.g. 1 of 3 gives 33, and an empty total counts as finished.
// An unchanged percentage returns early, so long loops can call this per row without updating the
// view or pumping messages each time.
void TClerkIncrementalTrans::Report(svclib::IProgressView* view, int64_t done, int64_t total) {
    const int32_t percent =
        total <= 0 ? 100 : int32_t(std::clamp<int64_t>(done * 100 / total, 0, 100));
    if (percent == FShown) return;
    FShown = percent;
    view->SetPosition(percent);
    framework::ProcessMessages();
}

// Checks that the older installation is there, maps each way of failing to open it to a text for
// the user, and passes the database file to CopyFrom. A missing folder or file returns false with
// ResultText left empty, which tells it apart from the failures that have a text.
bool TClerkIncrementalTrans::Transfer(svclib::IProgressView* view) {
    ResultText.clear();
    auto platform = framework::GlobalVarsPlatformManager();
    std::string folder = platform ? platform->GetSubAppRootPath(OldSubAppCode) : std::string();
    if (folder.empty()) return false;
    // The entry names are appended directly below, so the folder must end in a slash.
    if (folder.back() != '/') folder += '/';
    // The error_code overloads do not throw; a path that cannot be examined simply counts as
    // absent.
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !fs::is_regular_file(folder + OldDataEntry, ec) ||
        !fs::is_regular_file(folder + OldDbcEntry, ec))
        return false;
    viewlib::TOlderDatabase older(TargetDB);
    const std::string dbcFile = folder + OldDbcEntry;
    using TFailure = viewlib::TOlderDatabase::TFailure;
    switch (older.Find(dbcFile, folder)) {
        case TFailure::None: break;
        case TFailure::NoService:
            ResultText = "连接【旧税制】数据库失败，请重新软件后重试或联系服务商。";
            return false;
        case TFailure::NoConnectionFile:
            framework::DebugLogError(
                rtl::Format("TClerkIncrementalTrans.Transfer 文件【%s】不存在。", {dbcFile}));
            ResultText = "连接【旧税制】时数据库配置文件失败，请联系服务商。";
            return false;
        case TFailure::Decrypt:
            framework::DebugLogError("TClerkIncrementalTrans.Transfer 调用BaseFuncs.GetDecryptCfg失败。");
            ResultText = "解析【旧税制】配置文件失败。";
            return false;
        case TFailure::Load:
            framework::DebugLogError(
                "TClerkIncrementalTrans.Transfer 调用IDBService(LDBService).LoadDBConfig失败。");
            ResultText = LoadFailedText;
            return false;
        case TFailure::NoDataSource:
            ResultText = LoadFailedText;
            return false;
    }
    SourceDB = older.Connection();
    return CopyFrom(older.File(), view);
}

// Runs the copy for a given older database file. Attaching it to the target connection lets one
// statement join older, current and temporary tables. Exceptions from the steps are caught here
// and become a general text, with the details in the log.
bool TClerkIncrementalTrans::CopyFrom(const std::string& olderDatabase,
                                      svclib::IProgressView* view) {
    framework::TFinishedProgress progress(view);
    viewlib::TOlderDatabase older(TargetDB);
    if (!older.Attach(olderDatabase)) {
        framework::DebugLogFailedSQL(
            rtl::Format("TClerkIncrementalTrans.Transfer 执行SQL异常，原因：%s。", {older.Error()}),
            rtl::Format("ATTACH DATABASE ? AS %s", {OldSchema}));
        ResultText = LoadFailedText;
        return false;
    }
    // The inner block ends the transaction before the tidying below it. SQLite refuses to detach a
    // database that still takes part in a transaction, so the detach must stay outside.
    bool ok = false;
    {
        dbgate::TTransactionScope transaction(*TargetDB);
        progress->Start("正在同步人员信息，请稍候...", 100, "进度");
        try {
            if (!transaction.Started()) {
                Fail("TClerkIncrementalTrans.Transfer", "BEGIN", transaction.Error());
            } else {
                using TStep = bool (TClerkIncrementalTrans::*)(svclib::IProgressView*);
                // MathCompany and LoadExistingPersons supply what ProcessNSRJCXXBDB filters by;
                // that step creates and fills the persons table which the two row copies and
                // FinalProcess read. LoadExistingPersons must also stay ahead of the NSRJCXXZB
                // copy, or the copied persons would count as existing ones.
                const TStep steps[] = {&TClerkIncrementalTrans::MathCompany,
                                       &TClerkIncrementalTrans::LoadExistingPersons,
                                       &TClerkIncrementalTrans::ProcessNSRJCXXBDB,
                                       &TClerkIncrementalTrans::ProcessNSRJCXXZB,
                                       &TClerkIncrementalTrans::ProcessNSRJCXXFB,
                                       &TClerkIncrementalTrans::FinalProcess};
                ok = true;
                for (size_t i = 0; ok && i < std::size(steps); ++i) {
                    // Steps take 16 points each and the last one the rest: 0 to 16, 16 to 32 and
                    // so on, then 80 to 100. Resetting FShown lets a step's first percentage
                    // through even when it equals the last one of the step before.
                    const int32_t from = int32_t(i) * 16;
                    progress->BeginSubRange(from, i + 1 == std::size(steps) ? 100 : from + 16);
                    FShown = -1;
                    ok = (this->*steps[i])(progress.operator->());
                    progress->EndSubRange();
                }
                // OnCopied runs before the commit and inside the try block, so a callback that
                // throws keeps the copy from being committed.
                if (ok && OnCopied) OnCopied();
                if (ok && !transaction.Commit()) ok = Fail("TClerkIncrementalTrans.Transfer",
                                                           "COMMIT", transaction.Error());
            }
        } catch (const std::exception& e) {
            ok = false;
            ResultText = "系统异常，请连续服务提供商。";
            framework::DebugLogError(
                rtl::Format("TClerkIncrementalTrans.Transfer 异常：%s。", {e.what()}));
        }
    }
    // Reached after success and failure alike. IF EXISTS covers runs that stopped before the table
    // was created or whose creation was undone.
    auto tidy = TargetDB->NewCommand();
    tidy->ExecuteSQL(rtl::Format("DROP TABLE IF EXISTS %s", {PersonsTable}));
    older.Detach();
    return ok;
}

// Pairs companies of both databases by KJYWRBM, FBMSBSFQY and BMBH, because the KJYWRID numbers of
// one database mean nothing in the other. The result maps an older KJYWRID to the current one;
// older companies without a partner are left out, and their persons with them.
bool TClerkIncrementalTrans::MathCompany(svclib::IProgressView* view) {
    view->SetPosition(int32_t(std::random_device{}() % 10));
    const std::string sql = rtl::Format(
        "SELECT KJYWRID, KJYWRBM, FBMSBSFQY, BMBH FROM %s WHERE YXBZ = 1 LIMIT %d",
        {"main.KJYWRXXBMFB", MaxCompanies + 1});
    auto query = TargetDB->NewQuery();
    if (!query->OpenSQL(sql)) {
        framework::DebugLogFailedSQL(
            rtl::Format("f_IncrementalDataTransfer.MathCompany 增量迁移查询目标数据库时执行SQL异常，原因：%s。",
                        {query->GetLastError()}),
            sql);
        ResultText = DBFailedText;
        return false;
    }
    if (query->GetRecordCount() == 0) {
        ResultText = "【新税制】环境中无有效企业，无需同步。";
        return false;
    }
    std::map<std::string, int64_t> current;
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        const std::string key = JoinKey({r->Field(1)->AsText(), r->Field(2)->AsString(),
                                         r->Field(3)->AsText()});
        // emplace keeps the first company when two current rows share a key. Rows that give an
        // empty key are left out, so they can match nothing.
        if (!key.empty()) current.emplace(key, r->Field(0)->AsInt64());
    }
    const std::string oldSql = rtl::Format(
        "SELECT KJYWRID, KJYWRBM, FBMSBSFQY, BMBH FROM %s WHERE YXBZ = 1 LIMIT %d",
        {Old("KJYWRXXBMFB"), MaxCompanies + 1});
    if (!query->OpenSQL(oldSql)) {
        framework::DebugLogFailedSQL(
            rtl::Format("TClerkIncrementalTrans.MathCompany 增量迁移查询源数据库时执行SQL异常，原因：%s。",
                        {query->GetLastError()}),
            oldSql);
        ResultText = DBFailedText;
        return false;
    }
    // The query asks for one row more than the limit, so a list that is exactly full can be told
    // from one that was cut off. Too many companies stop the run instead of copying part of them.
    if (query->GetRecordCount() > MaxCompanies) return Fail("TClerkIncrementalTrans.MathCompany",
                                                            oldSql, "单位过多");
    const int64_t total = query->GetRecordCount();
    int64_t done = 0;
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        const std::string key = JoinKey({r->Field(1)->AsText(), r->Field(2)->AsString(),
                                         r->Field(3)->AsText()});
        auto it = key.empty() ? current.end() : current.find(key);
        // Several older companies may lead to the same current one. ProcessNSRJCXXBDB allows for
        // this when it looks for duplicates.
        if (it != current.end()) CompanyMap[r->Field(0)->AsInt64()] = it->second;
        Report(view, ++done, total);
    }
    if (CompanyMap.empty()) {
        ResultText = NothingText;
        return false;
    }
    return true;
}

// Reads the document type and number of the persons already held, so that the older rows can be
// tested in memory. An unusable pair goes in as an empty key, which does no harm because the
// lookup rejects empty keys first.
bool TClerkIncrementalTrans::LoadExistingPersons(svclib::IProgressView* view) {
    const std::string sql = "SELECT ZZLX, ZZHM FROM main.NSRJCXXZB";
    auto query = TargetDB->NewQuery();
    if (!query->OpenSQL(sql))
        return Fail("TClerkIncrementalTrans.LoadExistingPersons", sql, query->GetLastError());
    const int64_t total = query->GetRecordCount();
    int64_t done = 0;
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        ExistingPersons.insert(JoinKey({r->Field(0)->AsString(), r->Field(1)->AsText()}));
        Report(view, ++done, total);
    }
    return true;
}

// Tells whether an id is taken, looking first at those given out in this run, then at the three
// tables the copy writes to. A failed query throws instead of returning false, since "not used"
// would be a wrong answer; CopyFrom turns the exception into a failed run.
bool TClerkIncrementalTrans::NsrIdUsed(const std::string& nsrid) {
    if (FUsedIDs.count(nsrid)) return true;
    auto query = TargetDB->NewQuery();
    query->SetParam(0, nsrid);
    if (!query->OpenSQL("SELECT 1 FROM main.NSRJCXXZB WHERE NSRID = ?1 UNION ALL "
                        "SELECT 1 FROM main.NSRJCXXBDB WHERE NSRID = ?1 UNION ALL "
                        "SELECT 1 FROM main.NSRJCXXFB WHERE NSRID = ?1 LIMIT 1"))
        throw rtl::Exception(query->GetLastError());
    return !query->Eof();
}

// Chooses the persons to copy, gives them their new keys, writes their NSRJCXXBDB rows and records
// old and new keys in the temporary table for the later steps. Rows are read page by page in key
// order; unsuitable ones are passed over without failing the step.
bool TClerkIncrementalTrans::ProcessNSRJCXXBDB(svclib::IProgressView* view) {
    const char* step = "TClerkIncrementalTrans.ProcessNSRJCXXBDB";
    // Rows whose key has another type cannot be paged by it; they are no person's rows.
    const std::string from = rtl::Format(
        "FROM %s A JOIN %s B ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID "
        "WHERE A.BDYF = ?1 AND A.NSRZT = 0 AND typeof(A.KJYWRID) = 'integer' "
        "AND typeof(A.NSRID) = 'text'",
        {Old("NSRJCXXBDB"), Old("NSRJCXXZB")});
    const std::string countSql = "SELECT COUNT(1) " + from;
    auto query = TargetDB->NewQuery();
    query->SetParam(0, "999999");
    if (!query->OpenSQL(countSql)) return Fail(step, countSql, query->GetLastError());
    // Counted with the same FROM and WHERE as the pages, so it matches the rows read below,
    // including those passed over, and serves as the total for the progress.
    const int64_t total = query->GetRecord()->Field(0)->AsInt64();
    if (total <= 0) {
        ResultText = NothingText;
        return false;
    }
    auto cmd = TargetDB->NewCommand();
    const std::string create = rtl::Format(
        "CREATE TEMP TABLE %s (SEQ INTEGER PRIMARY KEY, OLDKJYWRID INTEGER, OLDNSRID TEXT, "
        "NEWKJYWRID INTEGER, NEWNSRID TEXT, NEWZZLX TEXT)",
        {PersonsTable});
    if (!cmd->ExecuteSQL(rtl::Format("DROP TABLE IF EXISTS %s", {PersonsTable})) ||
        !cmd->ExecuteSQL(create))
        return Fail(step, create, cmd->GetLastError());

    // Pages follow the key, so that no row is skipped or read twice.
    const std::string pageSql = rtl::Format(
        "SELECT A.KJYWRID, A.NSRID, A.SFCJLSGL, A.SFGD, A.SFGY, B.ZZLX, B.SFJWRY, B.ZZHM %s "
        "AND (A.KJYWRID > ?2 OR (A.KJYWRID = ?2 AND A.NSRID > ?3)) "
        "ORDER BY A.KJYWRID, A.NSRID LIMIT %d",
        {from, PageSize});
    const std::string insertBDB =
        "INSERT INTO main.NSRJCXXBDB(KJYWRID, NSRID, SDYF, BDYF, SFCJLSGL, SFGD, SFGY, NSRZT, "
        "GXSJ) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const std::string insertPerson = rtl::Format(
        "INSERT INTO %s(SEQ, OLDKJYWRID, OLDNSRID, NEWKJYWRID, NEWNSRID, NEWZZLX) "
        "VALUES(?, ?, ?, ?, ?, ?)",
        {PersonsTable});
    const std::string today = Today();
    std::unordered_set<std::string> taken;
    // The starting position lies before the first key: the smallest integer together with an empty
    // id.
    int64_t lastKJYWRID = std::numeric_limits<int64_t>::min(), done = 0;
    std::string lastNSRID;
    for (;;) {
        query->ClearParams();
        query->SetParam(0, "999999");
        query->SetParam(1, lastKJYWRID);
        query->SetParam(2, lastNSRID);
        if (!query->OpenSQL(pageSql)) return Fail(step, pageSql, query->GetLastError());
        ++PagesRead;
        const int32_t rows = query->GetRecordCount();
        const int64_t pageKJYWRID = lastKJYWRID;
        const std::string pageNSRID = lastNSRID;
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            const int64_t kjywrid = r->Field(0)->AsInt64();
            const std::string nsrid = r->Field(1)->AsString();
            // The position moves on before the filters below. If it moved only for copied persons,
            // a page made up of passed-over rows would be read again.
            lastKJYWRID = kjywrid;
            lastNSRID = nsrid;
            Report(view, ++done, total);
            const std::string zzlx = r->Field(5)->AsString();
            auto cert = std::find_if(CertTypeMap.begin(), CertTypeMap.end(),
                                     [&](const auto& e) { return e.first == zzlx; });
            if (cert == CertTypeMap.end() || cert->second.empty()) continue;
            // A Chinese passport of a person living abroad stays behind.
            if (zzlx == "227" && r->Field(6)->AsInt64() == 1) continue;
            auto company = CompanyMap.find(kjywrid);
            if (company == CompanyMap.end()) continue;
            const std::string zzhm = r->Field(7)->AsString();
            // The key uses the current type code, as ExistingPersons does, and holds no company. A
            // document already held under one current company is therefore not copied into another
            // either.
            const std::string key = JoinKey({cert->second, zzhm});
            if (key.empty() || ExistingPersons.count(key)) continue;
            // Unlike the key above, this one includes the new company. If older companies 5 and 8
            // both map to 3, a document found in both is copied once, from the row read first; if
            // they map to 3 and 4, it is copied into each.
            if (!taken.insert(JoinKey({rtl::IntToStr(company->second), cert->second, zzhm})).second)
                continue;
            if (int32_t(Persons.size()) >= MaxPersons)
                return Fail(step, pageSql, "人员过多");

            // The older id is kept when it is filled and free; otherwise NewID is asked until it
            // gives an unused one. When the same id occurs under two older companies, the first
            // copy keeps it and the second gets a new one.
            TTransPerson p{kjywrid, nsrid, company->second, nsrid, cert->second};
            while (p.NewNSRID.empty() || NsrIdUsed(p.NewNSRID)) p.NewNSRID = NewID();
            FUsedIDs.insert(p.NewNSRID);
            cmd->ClearParams();
            // The parameters follow the column list of insertBDB. Only the three flags come from
            // the older row; SDYF, BDYF, NSRZT and GXSJ are set here.
            cmd->SetParam(0, p.NewKJYWRID);
            cmd->SetParam(1, p.NewNSRID);
            cmd->SetParam(2, "201901");
            cmd->SetParam(3, "999999");
            cmd->SetParam(4, r->Field(2)->AsInt64());
            cmd->SetParam(5, r->Field(3)->AsInt64());
            cmd->SetParam(6, r->Field(4)->AsInt64());
            cmd->SetParam(7, 0);
            cmd->SetParam(8, today);
            if (!cmd->ExecuteSQL(insertBDB)) return Fail(step, insertBDB, cmd->GetLastError());
            cmd->ClearParams();
            // SEQ runs from 1 without gaps in the order of Persons, and CopyRows relies on this to
            // read the table in ranges.
            cmd->SetParam(0, int64_t(Persons.size()) + 1);
            cmd->SetParam(1, p.OldKJYWRID);
            cmd->SetParam(2, p.OldNSRID);
            cmd->SetParam(3, p.NewKJYWRID);
            cmd->SetParam(4, p.NewNSRID);
            cmd->SetParam(5, p.NewZZLX);
            if (!cmd->ExecuteSQL(insertPerson))
                return Fail(step, insertPerson, cmd->GetLastError());
            Persons.push_back(std::move(p));
        }
        // A short page is the last one. When the rows exactly fill the pages, one more empty page
        // is read and ends the loop here.
        if (rows < PageSize) break;
        // Each page must move the key on, or the reading would never end.
        if (lastKJYWRID < pageKJYWRID || (lastKJYWRID == pageKJYWRID && lastNSRID <= pageNSRID))
            return Fail(step, pageSql, "分页未前进");
    }
    // Rows were found but none passed the filters, which is reported in the same way as finding no
    // rows.
    if (Persons.empty()) {
        ResultText = NothingText;
        return false;
    }
    return true;
}

// Collects the columns both versions of the table have, so that a column known to one side only
// breaks neither the SELECT nor the INSERT. Column names cannot be bound as parameters and go into
// the SQL text.
bool TClerkIncrementalTrans::SharedColumns(const char* table, const char* step,
                                           std::vector<std::string>& columns) {
    const std::string sql = rtl::Format(
        "SELECT name FROM pragma_table_info(?1, ?2) LIMIT %d", {MaxColumns + 1});
    auto query = TargetDB->NewQuery();
    query->SetParam(0, table);
    query->SetParam(1, "main");
    if (!query->OpenSQL(sql)) return Fail(step, sql, query->GetLastError());
    std::vector<std::string> current;
    for (; !query->Eof(); query->Next()) current.push_back(query->GetRecord()->Field(0)->AsString());
    // Only the schema parameter changes; the table name set above is still bound for the second
    // query.
    query->SetParam(1, OldSchema);
    if (!query->OpenSQL(sql)) return Fail(step, sql, query->GetLastError());
    if (query->GetRecordCount() > MaxColumns) return Fail(step, sql, "列过多");
    // Only the current table's own names reach the statement.
    for (; !query->Eof(); query->Next()) {
        const std::string name = query->GetRecord()->Field(0)->AsString();
        // Names are compared without regard to case, but the current table's spelling is taken.
        // The comparisons with fixed names in CopyRows depend on that spelling.
        auto it = std::find_if(current.begin(), current.end(),
                               [&](const std::string& c) { return rtl::SameText(c, name); });
        if (it != current.end() && std::find(columns.begin(), columns.end(), *it) == columns.end())
            columns.push_back(*it);
    }
    return true;
}

// Copies the chosen persons' rows of one table, with new keys in place of the older ones.
// mapCertificate also replaces the document type and resets several columns, which is meant for
// NSRJCXXZB only. It needs the temporary table filled by ProcessNSRJCXXBDB.
bool TClerkIncrementalTrans::CopyRows(const char* table, const char* step, bool mapCertificate,
                                      svclib::IProgressView* view) {
    if (Persons.empty()) return true;
    std::vector<std::string> columns;
    if (!SharedColumns(table, step, columns)) return false;
    // What the copy sets instead of the older value.
    enum class TSource { Old, NewKJYWRID, NewNSRID, NewZZLX, Empty, Zero };
    std::vector<TSource> sources;
    std::string names, marks, read;
    for (const std::string& c : columns) {
        TSource source = TSource::Old;
        if (c == "KJYWRID") {
            source = TSource::NewKJYWRID;
        } else if (c == "NSRID") {
            source = TSource::NewNSRID;
        } else if (mapCertificate && c == "ZZLX") {
            source = TSource::NewZZLX;
        } else if (mapCertificate &&
                   (c == "ZZRDAH" || c == "ZZRDZDAH" || c == "NSRSBH" || c == "ZZRDJXH")) {
            source = TSource::Empty;
        } else if (mapCertificate && (c == "RZZT" || c == "SBZT")) {
            source = TSource::Zero;
        }
        // Sources stay parallel to the columns: entry i decides the value of the insert's
        // parameter i.
        sources.push_back(source);
        // For columns A and B this gives the names "A, B", the marks "?, ?" and the select part ",
        // O.A, typeof(O.A), O.B, typeof(O.B)".
        names += (names.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
        read += ", O." + c + ", typeof(O." + c + ")";
    }
    // Each person has one row per table; more would be no person's rows.
    const int32_t maxRows = PageSize * 10;
    const std::string select = rtl::Format(
        "SELECT P.NEWKJYWRID, P.NEWNSRID, P.NEWZZLX%s FROM %s P JOIN %s O ON O.KJYWRID = "
        "P.OLDKJYWRID AND O.NSRID = P.OLDNSRID WHERE P.SEQ > ? AND P.SEQ <= ? ORDER BY P.SEQ "
        "LIMIT %d",
        {read, PersonsTable, Old(table), maxRows + 1});
    const std::string insert =
        rtl::Format("INSERT INTO main.%s(%s) VALUES(%s)", {table, names, marks});
    auto query = TargetDB->NewQuery();
    auto cmd = TargetDB->NewCommand();
    const int64_t total = int64_t(Persons.size());
    // Each round covers the SEQ values above start up to start + PageSize. With a page of 100, the
    // first round takes 1 to 100 and the second 101 to 200, with no overlap.
    for (int64_t start = 0; start < total; start += PageSize) {
        query->ClearParams();
        query->SetParam(0, start);
        query->SetParam(1, start + PageSize);
        if (!query->OpenSQL(select)) return Fail(step, select, query->GetLastError());
        if (query->GetRecordCount() > maxRows) return Fail(step, select, "行过多");
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            cmd->ClearParams();
            for (size_t i = 0; i < sources.size(); ++i) {
                dbgate::DBParam value;
                switch (sources[i]) {
                    case TSource::NewKJYWRID: value = r->Field(0)->AsInt64(); break;
                    case TSource::NewNSRID: value = r->Field(1)->AsString(); break;
                    case TSource::NewZZLX: value = r->Field(2)->AsString(); break;
                    case TSource::Empty: value = ""; break;
                    case TSource::Zero: value = 0; break;
                    // Three key fields come first, then a value and its type per column, so column
                    // i stands at 3 + 2i with its type right after it: column 2 is at 7 and 8. A
                    // null matches none of the types and leaves the parameter as constructed.
                    case TSource::Old: {
                        // The older value with its own type; a binary value has no meaning here.
                        const int32_t at = 3 + int32_t(i) * 2;
                        const std::string_view type = r->Field(at + 1)->AsText();
                        if (type == "integer") value = r->Field(at)->AsInt64();
                        else if (type == "real") value = r->Field(at)->AsFloat();
                        else if (type == "text") value = r->Field(at)->AsString();
                        else if (type == "blob") value = "";
                        break;
                    }
                }
                cmd->SetParam(int32_t(i), value);
            }
            if (!cmd->ExecuteSQL(insert)) return Fail(step, insert, cmd->GetLastError());
        }
        Report(view, std::min(total, start + PageSize), total);
    }
    return true;
}

bool TClerkIncrementalTrans::ProcessNSRJCXXZB(svclib::IProgressView* view) {
    return CopyRows("NSRJCXXZB", "TClerkIncrementalTrans.ProcessNSRJCXXZB", true, view);
}

bool TClerkIncrementalTrans::ProcessNSRJCXXFB(svclib::IProgressView* view) {
    return CopyRows("NSRJCXXFB", "TClerkIncrementalTrans.ProcessNSRJCXXFB", false, view);
}

// Clears incomplete addresses of the copied persons and composes the closing message. It must
// follow both row copies, as it updates the rows they inserted.
bool TClerkIncrementalTrans::FinalProcess(svclib::IProgressView* view) {
    struct TAddress {
        const char* Table;
        const char* Parts[4];
    };
    static constexpr TAddress Addresses[] = {
        {"NSRJCXXZB", {"LXDZ_SHENG", "LXDZ_SHI", "LXDZ_QX", "LXDZ"}},
        {"NSRJCXXZB", {"HJSZD_SHENG", "HJSZD_SHI", "HJSZD_QX", "HJSZD_XXDZ"}},
        {"NSRJCXXFB", {"WJRLXDZ_SHENG", "WJRLXDZ_SHI", "WJRLXDZ_QX", "WJRLXDZ_XXDZ"}},
    };
    auto cmd = TargetDB->NewCommand();
    int64_t done = 0;
    for (const TAddress& a : Addresses) {
        // The subquery on the temporary table limits the update to copied persons, so addresses
        // held before stay untouched. ifnull makes a null part count as empty: three filled parts
        // and one null leave all four as empty text.
        const auto& p = a.Parts;
        // An address with any part empty is cleared entirely.
        const std::string sql = rtl::Format(
            "UPDATE main.%s SET %s = '', %s = '', %s = '', %s = '' WHERE (KJYWRID, NSRID) IN "
            "(SELECT NEWKJYWRID, NEWNSRID FROM %s) AND ((ifnull(%s,'') = '') OR "
            "(ifnull(%s,'') = '') OR (ifnull(%s,'') = '') OR (ifnull(%s,'') = ''))",
            {a.Table, p[0], p[1], p[2], p[3], PersonsTable, p[0], p[1], p[2], p[3]});
        if (!cmd->ExecuteSQL(sql)) {
            framework::DebugLogError(
                rtl::Format("TClerkIncrementalTrans.FinalProcess 执行【%s】异常，原因：%s。",
                            {sql, cmd->GetLastError()}));
            ResultText = DBFailedText;
            return false;
        }
        Report(view, ++done, std::size(Addresses));
    }
    const int32_t persons = int32_t(Persons.size());
    // The size of CompanyMap, the number of matched older companies, decides whether the message
    // names a company count.
    ResultText =
        CompanyMap.size() > 1
            ? rtl::Format("本次共同步%d家单位的%d位人员，请及时完善信息并进行【报送】和【获取反馈】 。",
                          {int32_t(CompanyMap.size()), persons})
            : rtl::Format("本次共同步%d位人员，请及时完善信息并进行【报送】和【获取反馈】 。",
                          {persons});
    view->SetPosition(100);
    return true;
}

// Runs one transfer and returns its outcome with a message that begins with success or failure. A
// new object is used per call because the steps add to CompanyMap, ExistingPersons and Persons
// without clearing them.
bool IncrementalTrans(svclib::IProgressView* view, std::string& message) {
    std::string result;
    bool ok = false;
    try {
        TClerkIncrementalTrans transfer;
        ok = transfer.Transfer(
            framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view)).Get());
        result = transfer.ResultText;
    } catch (const std::exception& e) {
        ok = false;
        result = "系统异常，请连续服务提供商。";
        framework::DebugLogError(rtl::Format("TClerkIncrementalTrans.Transfer 异常：%s。", {e.what()}));
    }
    message = (ok ? "同步成功，" : "同步失败，") + result;
    return ok;
}

}  // namespace payeeview
