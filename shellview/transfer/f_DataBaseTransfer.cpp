/*
 * Moves the older client's data into the current client's database while that is still empty.
 * DataTransfe makes a TDBTransfer, whose Run checks the installation, connects and copies inside
 * one transaction. The older database is attached to the target's own connection, so rows go over
 * by SQL between two schemas and a rollback undoes the database work. A table is an ITransferEntry
 * whose FormatValue decides per column whether the value is copied, replaced or its row dropped.
 * ValidCompanies links the parts: the entries filter by it, so TransfeTableEx must fill it before
 * the first table is copied.
 */
#include "shellview/transfer/f_DataBaseTransfer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "dbgate/TransactionScope.h"
#include "host/InstallLayout.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "shellview/transfer/f_Logger.h"
#include "shellview/transfer/f_ZBWAppsafeExtInterface.h"
#include "svclib/IUIService.h"
#include "viewlib/older/f_OlderDatabase.h"
#include "winapi/Module.h"

namespace shellview::transfer {

namespace fs = std::filesystem;
using viewlib::TOlderDatabase;

namespace {

// The same relative folder is used below the installation and, on a device, below the device's
// user-data folder.
constexpr const char* OlderFolderEntry = "AppModules/ZEDUR";
// The portal's own part of the installation: without it this is no full installation.
constexpr const char* PortalMarkerEntry = host::ServiceLibraryEntry;
constexpr const char* StaticConfigEntry = "AppComs/Main/ZrStatic.cfg";
// Handed to the device library when the portal's configuration has no AppNo entry.
constexpr const char* DefaultProductCode = "03350100030000";
constexpr size_t DeviceBufferSize = 1024 * 1024;
// The name of the value before the device's user-data folder ("UserDataPath=").
constexpr size_t DeviceNameLength = 13;

void Log(std::string_view text) {
    // A log that cannot be written must not change the transfer's course.
    try {
        TransferLogger().Log(text, 0);
    } catch (const std::exception&) {
    }
}

void Log(std::string_view format, std::initializer_list<rtl::FormatArg> args) {
    Log(rtl::Format(format, args));
}

// Makes an SQL identifier from any name by doubling the quotes inside it: a"b becomes "a""b".
std::string Quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Both databases hang on one connection and share table names, so a statement has to name the
// schema to reach the right one.
std::string TargetTable(std::string_view table) { return "main." + Quoted(table); }
std::string SourceTable(std::string_view table) {
    return std::string(TOlderDatabase::Schema) + "." + Quoted(table);
}

// With the error_code form a path that is missing or can't be examined counts as absent instead of
// raising an exception.
bool Exists(const fs::path& path, bool folder) {
    std::error_code ec;
    return folder ? fs::is_directory(path, ec) : fs::is_regular_file(path, ec);
}

// An empty folder stays empty. Turning it into "/" would make InitPaths take the file system's
// root for an installation.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The first match wins, so the order of the tests matters. VARCHAR(20) gives Text, DECIMAL(10,2)
// gives Float, and a type that matches nothing, such as DATETIME, falls back to Text.
// DoTransfeTable asks only for Blob, which makes it read row by row.
TFieldDesc::TKind KindOf(std::string_view declared) {
    const std::string type = rtl::UpperCase(declared);
    if (type.find("INT") != std::string::npos) return TFieldDesc::TKind::Integer;
    if (type.find("BLOB") != std::string::npos) return TFieldDesc::TKind::Blob;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return TFieldDesc::TKind::Text;
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos || type.find("NUM") != std::string::npos ||
        type.find("DEC") != std::string::npos)
        return TFieldDesc::TKind::Float;
    return TFieldDesc::TKind::Text;
}

// The columns of `table` in `schema` in their order; false when the query fails.
bool Columns(dbgate::IDBMechanism& db, const char* schema, std::string_view table,
             std::vector<TFieldDesc>& out, std::string& error) {
    auto query = db.NewQuery();
    query->SetParam(0, table);
    query->SetParam(1, schema);
    if (!query->OpenSQL("SELECT name, type FROM pragma_table_info(?, ?)")) {
        error = query->GetLastError();
        return false;
    }
    out.clear();
    for (; !query->Eof(); query->Next()) {
        auto r = query->GetRecord();
        out.push_back({r->Field(0)->AsString(), KindOf(r->Field(1)->AsText())});
    }
    return true;
}

}  // namespace

// ---- entries -------------------------------------------------------------------------------

TTransferEntryBase::TTransferEntryBase(std::string table, bool required, std::string category,
                                       const TValidCompanies& companies, bool companyFilter)
    : FTableName(std::move(table)),
      FSourceRequired(required),
      FCategory(std::move(category)),
      FCompanies(companies),
      FCompanyFilter(companyFilter) {}

// Leaves `out` at its default, which lets the column be copied by SQL. Answering false drops the
// whole row, not just this column.
bool TTransferEntryBase::FormatValue(dbgate::IDBValue* value, const TFieldDesc& field,
                                     dbgate::IDBRecord*, TTransferValue& out) {
    out = TTransferValue{};
    // Ids are compared as decimal text because ValidCompanies holds them so: 12 is looked up as
    // "12". A row whose company is null or not in the set is refused.
    if (FCompanyFilter && rtl::SameText(field.Name, "KJYWRID"))
        return !value->IsNull() && FCompanies.count(std::to_string(value->AsInt64())) > 0;
    return true;
}

TTransferEntryNSRJCXXB::TTransferEntryNSRJCXXB(const TValidCompanies& companies)
    : TTransferEntryBase("NSRJCXXZB", true, "人员", companies) {}

// Translates an older document type to the current one; 0 means the type is not accepted. For
// example 10 becomes 201, 227 stays 227 and 999 gives 0.
int64_t TTransferEntryNSRJCXXB::MapZZLX(int64_t code) {
    switch (code) {
        case 10:
            return 201;
        case 227:
        case 210:
        case 237:
        case 213:
        case 238:
        case 208:
        case 233:
            return code;
        default:
            return 0;
    }
}

// Applies the person rules column by column: nulls first, then the columns with rules of their
// own, and the base class's company filter for the rest. One refused column refuses the person.
bool TTransferEntryNSRJCXXB::FormatValue(dbgate::IDBValue* value, const TFieldDesc& field,
                                         dbgate::IDBRecord* row, TTransferValue& out) {
    // A null goes over as NULL before the person rules are asked: a person without a document
    // type is kept (and the clerk completes it), not dropped with its change rows. The company
    // filter alone still refuses a row without a company.
    if (value->IsNull() && !rtl::SameText(field.Name, "KJYWRID")) {
        out = TTransferValue{};
        return true;
    }
    const std::string& name = field.Name;
    if (rtl::SameText(name, "ZZLX")) {
        const int64_t code = MapZZLX(value->AsInt64());
        // The stored text must be exactly the number it is read as. " 10 " passes after trimming
        // and becomes 201, while "10A" is refused and not taken for a 10.
        if (code == 0 || rtl::Trim(value->AsText()) != std::to_string(value->AsInt64()))
            return false;
        if (code == 227) {
            // Type 227 is refused for a person marked with SFJWRY = 1. A missing column or a null
            // counts as not marked.
            auto abroad = row->FieldByName("SFJWRY");
            if (abroad && !abroad->IsNull() && abroad->AsInt64() == 1) return false;
        }
        out = {false, code};
        return true;
    }
    if (rtl::SameText(name, "ZZRDZDAH") || rtl::SameText(name, "ZZRDJXH") ||
        rtl::SameText(name, "NSRSBH")) {
        // These values belong to the older data and are not taken over: the new row gets an empty
        // text in their place. A null was handled above and stays null.
        out = {false, ""};
        return true;
    }
    if (rtl::SameText(name, "RZZT") || rtl::SameText(name, "SBZT")) {
        // Both states start again from 0, in line with the closing message that asks the clerk to
        // report the persons again.
        out = {false, 0};
        return true;
    }
    return TTransferEntryBase::FormatValue(value, field, row, out);
}

// ---- the run -------------------------------------------------------------------------------

TDBTransfer::TDBTransfer() {
    // The question and the random numbers are held in replaceable functions, so a caller can run
    // the transfer without a dialog and with fixed progress steps.
    AskUser = ShowTransferTips;
    // Both bounds are included: Random(0, 3) can give 0, 1, 2 or 3.
    Random = [](int32_t low, int32_t high) {
        static std::mt19937 engine{std::random_device{}()};
        return std::uniform_int_distribution<int32_t>(low, high)(engine);
    };
    // A row without a table name marks the place of the person table, whose entry is a class with
    // rules of its own.
    struct TRow {
        const char* Table;
        bool Required;
        const char* Category;
        bool Filter;
    };
    // Tables are copied in this order. KJYWRXXB goes over unfiltered; CleanDirtyData later deletes
    // its rows that have no counterpart in KJYWRXXBMFB.
    static constexpr TRow Rows[] = {
        {"KJYWRXXB", true, "企业", false},       {"KJYWRXXBMFB", true, "企业", true},
        {"PZB_NEW", true, "核定信息", true},     {nullptr, true, "人员", true},
        {"NSRJCXXFB", true, "人员", true},       {"NSRJCXXBDB", true, "人员", true},
        {"NSRJCXXSBB", false, "人员申报", true}, {"CZYXXB", true, "配置", true},
        {"SHCAXXB", true, "配置", true},         {"USERPZB", false, "配置", true},
    };
    for (const TRow& row : Rows) {
        if (!row.Table)
            Entries.push_back(rtl::MakeRef<TTransferEntryNSRJCXXB>(ValidCompanies));
        else
            Entries.push_back(rtl::MakeRef<TTransferEntryBase>(
                row.Table, row.Required, row.Category, ValidCompanies, row.Filter));
    }
    // Without the client's connection the run stops at connecting, with its log line.
    try {
        Target = framework::GlobalVarsMainDB();
    } catch (const std::exception&) {
    }
}

TDBTransfer::~TDBTransfer() = default;

std::string TDBTransfer::StaticConfigFile() const { return InstallRoot + StaticConfigEntry; }

// Run doesn't look at the answer: an empty InstallRoot is noticed and logged by CheckEnvironment.
bool TDBTransfer::InitPaths() {
    auto platform = framework::GlobalVarsPlatformManager();
    InstallRoot = platform ? WithSlash(platform->GetInstallRoot()) : std::string();
    return !InstallRoot.empty();
}

// Goes through the conditions in order and stops at the first that fails, with a log line naming
// it. It also sets PCMode and, on a device, DeviceDataPath, which Connect needs, so it has to run
// before Connect.
bool TDBTransfer::CheckEnvironment() {
    if (InstallRoot.empty()) {
        Log("%s不在运行环境中。", {winapi::ProgramPath().string()});
        return false;
    }
    const std::string older = InstallRoot + OlderFolderEntry;
    if (!Exists(older, true)) {
        Log("旧版本环境：【%s】不存在。", {older});
        return false;
    }
    if (!Exists(InstallRoot + PortalMarkerEntry, false)) {
        Log("当前运行环境非门户3.1。");
        return false;
    }
    const std::string config = StaticConfigFile();
    if (!Exists(config, false)) {
        Log("配置文件【%s】不存在。", {config});
        return false;
    }
    // An empty device type means an ordinary PC, where the older database lies below the
    // installation. Any other value calls for the device's version and data folder first.
    PCMode = rtl::TIniFile(config).ReadString("StaticInfo", "EXECDEVICETYPE", "").empty();
    if (PCMode) return true;
    return CheckDeviceVersion() && GetDeviceDataPath();
}

namespace {

// A zeroed buffer of 1 MiB for the device library and the text it leaves at the pointer.
struct TDeviceBuffer {
    std::vector<char> Data = std::vector<char>(DeviceBufferSize + 1, '\0');
    // The library gets the address of this pointer, so it can either fill the buffer or point
    // elsewhere; Text reads from wherever the pointer stands afterwards.
    char* Pointer = Data.data();
    std::string Text() {
        // The extra last byte is set to zero again in case the library wrote over it, so a text
        // that fills the buffer still ends.
        Data.back() = '\0';
        if (!Pointer) return {};
        return std::string(Pointer, strnlen(Pointer, DeviceBufferSize));
    }
};

}  // namespace

bool TDBTransfer::CheckDeviceVersion() {
    TDeviceBuffer buffer;
    // Zero means success. On failure the text left in the buffer goes into the log as the reason.
    if (GetZBWVersion(&buffer.Pointer) != 0) {
        Log("获取Ostrel版本信息失败：%s。", {buffer.Text()});
        return false;
    }
    const std::string text = buffer.Text();
    // Searched in lower case so that "Version=" and "version=" are both found; the version itself
    // is then cut from the original text.
    const size_t at = rtl::LowerCase(text).find("version=");
    if (at == std::string::npos) {
        Log("Ostrel版本信息【%s】中无关键字【%s】，无法判断具体版本。", {text, "Version="});
        return false;
    }
    // Skips the 8 characters of "version=" and compares the next 4. "Version=V6.1.0" passes,
    // "Version=V6.2" does not.
    if (!rtl::SameText(std::string_view(text).substr(at + 8, 4), "V6.1")) {
        Log("Ostrel版本【%s】非6.1。", {text});
        return false;
    }
    return true;
}

bool TDBTransfer::GetDeviceDataPath() {
    const std::string config = StaticConfigFile();
    if (!Exists(config, false)) {
        Log("获取产品编码失败，门户配置文件%s不存在。", {config});
        return false;
    }
    const std::string product =
        rtl::TIniFile(config).ReadString("StaticInfo", "AppNo", DefaultProductCode);
    TDeviceBuffer buffer;
    if (GetZBWUserDataPath(product.c_str(), &buffer.Pointer) != 0) {
        Log("获取Ostrel开放区路径失败，执行函数【%s】异常。", {"GetZBWUserDataPath"});
        return false;
    }
    const std::string text = buffer.Text();
    // A text shorter than the 13 characters of "UserDataPath=" is refused here. One of exactly 13
    // passes but leaves an empty folder, which the next check refuses.
    if (text.size() <= DeviceNameLength - 1) {
        Log("Ostrel开放区路径返回值【%s】异常：无关键字UserDataPat。", {text});
        return false;
    }
    // "UserDataPath=/data/ulv" gives "/data/ulv".
    const std::string folder = text.substr(DeviceNameLength);
    if (folder.empty() || !Exists(folder, true)) {
        Log("Ostrel开放区路径【%s】不存在。", {text});
        return false;
    }
    DeviceDataPath = WithSlash(folder);
    if (!Exists(DeviceDataPath, true)) {
        Log("Ostrel数据库开放区路径【%s】不存在。", {DeviceDataPath});
        return false;
    }
    return true;
}

// Attaches the older database to the target's connection. A false answer has been logged, and
// DoTransfer then opens no transaction.
bool TDBTransfer::Connect() {
    const std::string dbcFile = InstallRoot + OlderFolderEntry + "/" + TOlderDatabase::DbcEntry;
    if (!Exists(dbcFile, false)) {
        Log("源代扣代缴数据库配置文件[%s]不存在。", {dbcFile});
        return false;
    }
    // The configuration file is read from the installation in both modes; only the database's base
    // folder moves to the device's data folder when this isn't a PC.
    const std::string base = WithSlash((PCMode ? InstallRoot : DeviceDataPath) + OlderFolderEntry);
    if (!Target) {
        Log("创建目标数据库【%s】连接失败。", {InstallRoot + host::ConnectionFileEntry});
        return false;
    }
    FSource = std::make_unique<TOlderDatabase>(Target);
    using TFailure = TOlderDatabase::TFailure;
    // There is no default branch, so a new TFailure value needs its own case here; without one the
    // run would go on to attach.
    switch (FSource->Find(dbcFile, base)) {
        case TFailure::None:
            break;
        case TFailure::NoService:
            Log("数据库组件dbgate.dll[%s]不存在。", {InstallRoot + host::DBGateEntry});
            return false;
        case TFailure::NoConnectionFile:
            Log("源代扣代缴数据库配置文件[%s]不存在。", {dbcFile});
            return false;
        case TFailure::Decrypt:
            Log("解析数据库配置文件【%s】失败。", {dbcFile});
            Log("创建源数据库【%s】连接失败。", {dbcFile});
            return false;
        case TFailure::Load:
            Log("加载数据库配置文件【%s】失败。", {dbcFile});
            Log("创建源数据库【%s】连接失败。", {dbcFile});
            return false;
        case TFailure::NoDataSource:
            Log("连接源代扣代缴数据库【%s】失败。", {dbcFile});
            return false;
    }
    std::error_code ec;
    // The file is tested first because attaching a missing file in SQLite can create an empty
    // database instead of failing.
    if (!fs::is_regular_file(FSource->File(), ec) || !FSource->Attach(FSource->File())) {
        Log("连接源代扣代缴数据库【%s】失败。", {dbcFile});
        return false;
    }
    return true;
}

// Copies one table page by page in the order of _rowid_, one insert per row that is kept. True
// means copied or nothing to copy; false ends the run, and the open transaction is rolled back.
bool TDBTransfer::DoTransfeTable(ITransferEntry* entry, svclib::IProgressView* progress) {
    const std::string table = entry->GetTableName();
    try {
        auto exists = Target->NewQuery();
        exists->SetParam(0, table);
        const std::string existsSql = rtl::Format(
            "SELECT 1 FROM %s.sqlite_master WHERE type IN ('table', 'view') AND name = ? "
            "COLLATE NOCASE",
            {TOlderDatabase::Schema});
        if (!exists->OpenSQL(existsSql) || exists->Eof()) {
            // An optional table may be absent, as NSRJCXXSBB and USERPZB are allowed to be; for a
            // required one the run stops.
            if (!entry->GetSourceRequired()) return true;
            Log("DoTotalTransfe-->源数据库中表【%s】不存在。", {table});
            return false;
        }
        if (!Target->TableExists(table)) {
            Log("DoTotalTransfe-->目标数据库中表【%s】不存在。", {table});
            return false;
        }
        auto query = Target->NewQuery();
        const std::string countSql = "SELECT COUNT(1) FROM " + SourceTable(table);
        if (!query->OpenSQL(countSql)) {
            Log("DoTotalTransfe-->源数库执行SQL【%s】异常，原因：%s。",
                {countSql, query->GetLastError()});
            return false;
        }
        const int64_t total = query->GetRecord()->Field(0)->AsInt64();
        // An empty older table ends here, before the target is examined, so rows already in the
        // target matter only when something would be added to them.
        if (total == 0) return true;
        // One row is enough to know. This also covers the optional tables, whose rows
        // TransfeTableEx leaves out of its sum.
        const std::string firstSql = "SELECT * FROM " + TargetTable(table) + " LIMIT 1";
        if (!query->OpenSQL(firstSql)) {
            Log("DoTotalTransfe-->执行SQL【%s】异常，原因：%s。",
                {firstSql, query->GetLastError()});
            return false;
        }
        if (!query->Eof()) {
            Log("DoTotalTransfe-->目标数据库中表【%s】已存在数据。", {table});
            return false;
        }
        std::vector<TFieldDesc> targetColumns, sourceColumns;
        std::string error;
        if (!Columns(*Target, "main", table, targetColumns, error) ||
            !Columns(*Target, TOlderDatabase::Schema, table, sourceColumns, error)) {
            Log("DoTotalTransfe-->执行SQL【%s】异常，原因：%s。", {"pragma_table_info", error});
            return false;
        }
        // With a blob column in the target the page shrinks to one row, so no more than one row
        // with blobs is fetched at a time.
        const bool rowMode = std::any_of(targetColumns.begin(), targetColumns.end(),
                                         [](auto& c) { return c.Kind == TFieldDesc::TKind::Blob; });
        // The older columns the current table has under the same name, by their place in the
        // older row ("SELECT _rowid_, *").
        std::vector<int32_t> common;
        std::string columnList;
        // Names must agree in spelling and letter case. `common`, `columnList` and the later
        // pattern run in the same order, which is that of the older table.
        for (size_t i = 0; i < sourceColumns.size(); ++i) {
            const bool shared =
                std::any_of(targetColumns.begin(), targetColumns.end(),
                            [&](auto& c) { return c.Name == sourceColumns[i].Name; });
            if (!shared) continue;
            common.push_back(int32_t(i));
            if (!columnList.empty()) columnList += ',';
            columnList += Quoted(sourceColumns[i].Name);
        }
        // Without a shared column there is nothing to copy. That is logged but doesn't stop the
        // run.
        if (common.empty()) {
            Log("DoTotalTransfe-->源数据库和目标数据中表【%s】中无相同的数据。", {table});
            return true;
        }
        const int32_t pageSize = rowMode ? 1 : PageSize;
        // Continues after the last _rowid_ seen rather than by an offset, so later pages don't
        // read the earlier rows again.
        const std::string pageSql =
            rtl::Format("SELECT _rowid_, * FROM %s WHERE _rowid_ > ? ORDER BY _rowid_ LIMIT %d",
                        {SourceTable(table), pageSize});
        // One statement text per pattern of copied and given values.
        std::map<std::string, std::string> inserts;
        // The pattern has one letter per shared column. For columns A, B, C the pattern "ccv"
        // gives SELECT "A","B",? ... WHERE _rowid_ = ?, so copied values pass from table to table
        // inside the database. Rows with the same pattern share the statement, and references into
        // a std::map stay valid as it grows.
        auto insertFor = [&](const std::string& pattern) -> const std::string& {
            auto it = inserts.find(pattern);
            if (it != inserts.end()) return it->second;
            std::string values;
            for (size_t i = 0; i < common.size(); ++i) {
                if (i) values += ',';
                values += pattern[i] == 'c' ? Quoted(sourceColumns[size_t(common[i])].Name) : "?";
            }
            return inserts[pattern] =
                       rtl::Format("INSERT INTO %s(%s) SELECT %s FROM %s WHERE _rowid_ = ?",
                                   {TargetTable(table), columnList, values, SourceTable(table)});
        };
        auto cmd = Target->NewCommand();
        // The smallest possible number as the start lets negative row ids be found too.
        int64_t lastRowid = std::numeric_limits<int64_t>::min();
        int64_t read = 0;
        int32_t shown = progress->GetPosition();
        std::vector<dbgate::DBParam> values;
        std::string pattern;
        for (;;) {
            query->ClearParams();
            query->SetParam(0, lastRowid);
            ++PagesRead;
            if (!query->OpenSQL(pageSql)) {
                Log("DoTotalTransfe-->查询源数据库时执行SQL【%s】异常，原因：%s。",
                    {pageSql, query->GetLastError()});
                return false;
            }
            // Taken before the rows are walked; after the walk it tells whether this page was the
            // last.
            const int32_t rows = query->GetRecordCount();
            for (; !query->Eof(); query->Next()) {
                auto record = query->GetRecord();
                // Moved on before the row is judged. If dropped rows didn't count, a page made up
                // of them would be read again without end.
                lastRowid = record->Field(0)->AsInt64();
                ++read;
                values.clear();
                pattern.clear();
                bool keep = true;
                for (int32_t at : common) {
                    TTransferValue out;
                    // The page's first field is _rowid_, so the older table's column 0 is field 1.
                    auto value = record->Field(at + 1);
                    if (!entry->FormatValue(value.Get(), sourceColumns[size_t(at)], record.Get(),
                                            out)) {
                        keep = false;
                        break;
                    }
                    pattern += out.Copy ? 'c' : 'v';
                    // Given values are collected in column order, the same order as the question
                    // marks in the statement.
                    if (!out.Copy) values.push_back(std::move(out.Value));
                }
                if (keep) {
                    // The row id comes last because its question mark stands in the WHERE part,
                    // after those of the given values.
                    values.emplace_back(lastRowid);
                    const std::string& insert = insertFor(pattern);
                    if (!cmd->ExecuteWith(insert, values)) {
                        Log(rowMode
                                ? "DoTotalTransfe-->带Blob字段-插入目标数据时执行SQL【%"
                                  "s】异常，原因：%s。"
                                : "DoTotalTransfe-->插入目标数据时执行SQL【%s】异常，原因：%s。",
                            {insert, cmd->GetLastError()});
                        return false;
                    }
                }
                // Reading 150 of 200 rows gives 75. The smaller of read and total keeps the
                // position at 100 or below, and total can't be 0 here.
                const int32_t position = int32_t(std::min<int64_t>(read, total) * 100 / total);
                // The window is touched only when the whole percentage changes, not for each row
                // of a large table.
                if (position != shown) {
                    shown = position;
                    progress->SetPosition(position);
                    framework::ProcessMessages();
                }
            }
            // A page that isn't full is the last one. When the rows fill the pages exactly, one
            // more query returns none and ends the loop.
            if (rows < pageSize) return true;
        }
    } catch (const std::exception& e) {
        Log("TDBTransfer.DoTransfeTable 操作表【%s】时异常：%s。", {table, e.what()});
        return false;
    }
}

// Works in three stages: look for existing data and collect the valid companies, ask the user and
// copy the tables, then clean up. It expects an attached source and an open transaction, both of
// which DoTransfer provides.
bool TDBTransfer::TransfeTableEx(svclib::IProgressView* progress) {
    if (Entries.empty()) return false;
    const int32_t r = Random(0, 3);
    progress->BeginSubRange(ProgressStart, ProgressStart + r);
    std::string countSql;
    // Builds a single UNION ALL query that counts the required target tables; entries that are
    // null or have no name are logged and left out.
    for (size_t i = 0; i < Entries.size(); ++i) {
        ITransferEntry* entry = Entries[i].Get();
        if (!entry) {
            Log("第【%d】个待迁移表非有效的ITransferEntry接口。", {int32_t(i + 1)});
            continue;
        }
        const std::string table = entry->GetTableName();
        if (table.empty()) {
            Log("第【%d】个待迁移表接口中表名为空。", {int32_t(i + 1)});
            continue;
        }
        if (!entry->GetSourceRequired()) continue;
        if (!countSql.empty()) countSql += " UNION ALL ";
        countSql += "SELECT COUNT(1) AS COUNT FROM " + TargetTable(table);
    }
    auto query = Target->NewQuery();
    if (!query->OpenSQL(countSql)) {
        Log("TDBTransfer.TransfeTableEx 执行SQL【%s】异常，原因：%s。",
            {countSql, query->GetLastError()});
        progress->EndSubRange();
        return false;
    }
    int64_t sum = 0;
    for (; !query->Eof(); query->Next()) sum += query->GetRecord()->Field(0)->AsInt64();
    // The filter of the entries looks into this set, so it must be complete before the first table
    // is copied; were it empty, the filtered rows would all be dropped.
    ValidCompanies.clear();
    const std::string validSql =
        "SELECT KJYWRID FROM " + SourceTable("KJYWRXXBMFB") + " WHERE YXBZ = 1";
    if (!query->OpenSQL(validSql)) {
        Log("TDBTransfer.TransfeTableEx 执行SQL【%s】异常，原因：%s。",
            {validSql, query->GetLastError()});
        progress->EndSubRange();
        return false;
    }
    for (; !query->Eof(); query->Next()) {
        auto id = query->GetRecord()->Field(0);
        if (!id->IsNull()) ValidCompanies.insert(std::to_string(id->AsInt64()));
    }
    progress->EndSubRange();
    // Any row in the required tables means the database is already in use. That counts as success:
    // nothing is asked or copied, and SuccessMessage stays empty.
    TargetHasData = sum > 0;
    if (TargetHasData) {
        Log(SuccessText);
        return true;
    }
    if (!AskUser()) return false;
    int32_t s = ProgressStart + r;
    // Whole numbers round down. With s at 8 and ten entries the share is 92 / 10 = 9, so the
    // tables end at 98 and the cleaning takes the rest up to 100.
    const int32_t share = (100 - s) / int32_t(Entries.size());
    for (const auto& entry : Entries) {
        if (!entry || entry->GetTableName().empty()) continue;
        progress->BeginSubRange(s, s + share);
        s += share;
        progress->SetCaption(rtl::Format("正在迁移%s相关数据，请稍候...", {entry->GetCategory()}));
        framework::ProcessMessages();
        const bool ok = DoTransfeTable(entry.Get(), progress);
        progress->EndSubRange();
        if (!ok) return false;
    }
    progress->BeginSubRange(s, 100);
    progress->SetCaption("正在处理数据，请稍候...");
    framework::ProcessMessages();
    // Runs inside the same transaction, so a failed cleaning also takes back the copied tables.
    const bool cleaned = CleanDirtyData();
    progress->EndSubRange();
    if (!cleaned) return false;
    CopyUserConfig();
    Log(SuccessText);
    return true;
}

// Deletes copied rows that don't belong together, empties incomplete addresses and prepares the
// closing message. False makes the caller roll back, so it is kept for failed deletes and
// exceptions.
bool TDBTransfer::CleanDirtyData() {
    try {
        auto cmd = Target->NewCommand();
        auto failed = [&](std::string_view sql) {
            Log("TDBTransfer.CleanDirtyData 执行SQL【%s】异常，原因：%s。",
                {sql, cmd->GetLastError()});
        };
        struct TStep {
            const char* Sql;
            bool Bound;
        };
        // The order matters, as later steps build on what earlier ones removed. A person with no
        // NSRJCXXBDB row that has BDYF 999999 and NSRZT 0 loses those rows in the second step, the
        // NSRJCXXZB row in the third and the NSRJCXXFB row in the fourth. Likewise KJYWRXXB is
        // cleaned after the invalid companies have left KJYWRXXBMFB.
        static constexpr TStep Steps[] = {
            {"DELETE FROM NSRJCXXBDB WHERE NSRID NOT IN (SELECT DISTINCT NSRID FROM NSRJCXXZB)",
             false},
            {"DELETE FROM NSRJCXXBDB WHERE NSRID NOT IN (SELECT DISTINCT NSRID FROM NSRJCXXBDB "
             "WHERE BDYF = ? AND NSRZT = 0)",
             true},
            {"DELETE FROM NSRJCXXZB WHERE NSRID NOT IN (SELECT DISTINCT NSRID FROM NSRJCXXBDB)",
             false},
            {"DELETE FROM NSRJCXXFB WHERE NSRID NOT IN (SELECT DISTINCT NSRID FROM NSRJCXXBDB)",
             false},
            {"DELETE FROM KJYWRXXBMFB WHERE YXBZ = 0", false},
            {"DELETE FROM KJYWRXXB WHERE KJYWRBM NOT IN (SELECT DISTINCT KJYWRBM FROM "
             "KJYWRXXBMFB)",
             false},
        };
        for (const TStep& step : Steps) {
            // One command serves the whole list, so the value bound for the second step has to be
            // removed before the third.
            cmd->ClearParams();
            if (step.Bound) cmd->SetParam(0, "999999");
            if (!cmd->ExecuteSQL(step.Sql)) {
                failed(step.Sql);
                return false;
            }
        }
        cmd->ClearParams();
        // An address with any part empty is cleared whole.
        struct TAddress {
            const char* Table;
            const char* Parts[4];
        };
        static constexpr TAddress Addresses[] = {
            {"NSRJCXXZB", {"LXDZ_SHENG", "LXDZ_SHI", "LXDZ_QX", "LXDZ_JD"}},
            {"NSRJCXXZB", {"HJSZD_SHENG", "HJSZD_SHI", "HJSZD_QX", "HJSZD_JD"}},
            {"NSRJCXXFB", {"WJRLXDZ_SHENG", "WJRLXDZ_SHI", "WJRLXDZ_QX", "WJRLXDZ_JD"}},
        };
        std::string clear;
        for (const TAddress& a : Addresses) {
            const auto& p = a.Parts;
            // The four parts are passed twice, once for the SET list and once for the test. The
            // three updates are joined into one text and executed together.
            clear += rtl::Format(
                "UPDATE %s SET %s = '', %s = '', %s = '', %s = '' WHERE(ifnull(%s,'') = '') OR "
                "(ifnull(%s,'') = '') OR (ifnull(%s,'') = '') OR (ifnull(%s,'') = '');",
                {a.Table, p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3]});
        }
        // A failure is logged and the run goes on: incomplete addresses are no reason to give up
        // the copied data.
        if (!cmd->ExecuteSQL(clear)) failed(clear);
        const std::string countSql =
            "SELECT COUNT(*) AS COUNT, 1 AS TAG FROM KJYWRXXBMFB WHERE YXBZ = 1  UNION ALL SELECT "
            "COUNT(1) AS COUNT, 2 AS TAG FROM NSRJCXXZB";
        auto query = Target->NewQuery();
        if (!query->OpenSQL(countSql)) {
            Log("TDBTransfer.CleanDirtyData 执行SQL【%s】异常，原因：%s。",
                {countSql, query->GetLastError()});
            // The data is already in order at this point; what is lost is the closing message with
            // its counts.
            return true;
        }
        int32_t companies = 0, persons = 0;
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            // TAG tells the two counts apart, so the order in which the union returns them doesn't
            // matter.
            const int64_t tag = r->FieldByName("TAG")->AsInt64();
            if (tag == 1) companies = r->FieldByName("COUNT")->AsInteger();
            if (tag == 2) persons = r->FieldByName("COUNT")->AsInteger();
        }
        // Kept for DoTransfer, which shows it after the commit has succeeded.
        SuccessMessage = rtl::Format(
            "迁移成功，本次共迁移%d家单位信息，共%"
            "d位人员，请通过【人员采集信息】菜单进行重新报送。",
            {companies, persons});
        return true;
    } catch (const std::exception& e) {
        Log(std::string("TDBTransfer.CleanDirtyData 执行异常：") + e.what());
        return false;
    }
}

void TDBTransfer::CopyUserConfig() {
    // The older client kept its settings beside its database, in its own folder of the
    // installation. Its values win, as a copy of its file would make them (the per-company ones
    // such as "cryptType", "qzaqyz" and "PayTaxModel" among them); keys only the current file
    // has (the login lock, the notices) are kept rather than dropped with a whole-file copy.
    // Failures are ignored.
    try {
        const std::string userData =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetUserDataPath();
        if (userData.empty() || InstallRoot.empty()) return;
        const fs::path source = fs::path(InstallRoot) / OlderFolderEntry / "UserConfig.ini";
        if (!Exists(source, false)) return;
        const rtl::TIniFile older(source);
        rtl::TIniFile current(fs::path(userData) / "UserConfig.ini");
        bool changed = false;
        for (const std::string& section : older.ReadSections()) {
            for (const std::string& key : older.ReadSection(section)) {
                const std::string value = older.ReadString(section, key, "");
                // A key that exists with the same value is left alone, so a current file that
                // already agrees with the older one isn't written again.
                if (current.ValueExists(section, key) &&
                    current.ReadString(section, key, "") == value)
                    continue;
                current.WriteString(section, key, value);
                changed = true;
            }
        }
        if (changed) current.UpdateFile();
    } catch (const std::exception& e) {
        Log(std::string("TDBTransfer.CopyUserConfig 执行异常：") + e.what());
    }
}

// Puts the progress window, the connection and the transaction around TransfeTableEx. Once the
// window has started, each way out finishes it, and after a successful Connect the older database
// is detached whatever the result.
bool TDBTransfer::DoTransfer() {
    auto ui = framework::GlobalVarsUIService();
    rtl::Ref<svclib::IProgressView> progress = ui ? ui->GetProgressView() : nullptr;
    if (!progress) {
        Log("TDBTransfer.DoTransfer 无法取得进度窗口。");
        return false;
    }
    progress->Start("正在准备数据迁移，请稍候...", 100, "进度");
    // Random gives 0 to 9 and the lower limit raises it to 2 to 9, so connecting has a visible
    // part of the progress bar.
    ProgressStart = std::max(2, Random(0, 9));
    progress->BeginSubRange(0, ProgressStart);
    const bool connected = Connect();
    framework::ProcessMessages();
    progress->EndSubRange();
    if (!connected) {
        progress->Finish();
        return false;
    }
    bool ok = false;
    {
        // The block ends the transaction before Detach below; SQLite refuses to detach a database
        // that a transaction still uses.
        dbgate::TTransactionScope transaction(*Target);
        if (!transaction.Started()) {
            Log("TDBTransfer.DoTransfer 开启事务失败：%s", {transaction.Error()});
        } else {
            // Catching here keeps an exception from skipping the Detach and Finish calls that
            // follow the block.
            try {
                ok = TransfeTableEx(progress.Get());
            } catch (const std::exception& e) {
                Log(std::string("TDBTransfer.DoTransfer 执行异常：") + e.what());
                ok = false;
            }
            // Rolled back by the scope unless committed; a refused commit rolls back too.
            if (ok && !transaction.Commit()) {
                Log("TDBTransfer.DoTransfer 提交事务失败：%s", {transaction.Error()});
                ok = false;
                SuccessMessage.clear();
            }
        }
    }
    FSource->Detach();
    progress->Finish();
    // The message is empty when the target already had data or the rows couldn't be counted; the
    // run then succeeds without a window.
    if (ok && !SuccessMessage.empty()) ui->ShowMessage(SuccessMessage, "提示", svclib::mkInfo);
    return ok;
}

// Resets the page count and the message so that results of an earlier run on the same object don't
// show up in this one.
bool TDBTransfer::Run() {
    PagesRead = 0;
    SuccessMessage.clear();
    InitPaths();
    return CheckEnvironment() && DoTransfer();
}

// The entry point for the client's start. Its result isn't reported, and exceptions derived from
// std::exception end in the log, so a failed transfer doesn't stop the start.
void DataTransfe() {
    try {
        auto factory = framework::GetServiceFactory();
        // Nothing is transferred when the service factory's parameters already contain the tag.
        if (factory && factory->GetParams()->IndexOf(TDBTransfer::Tag) >= 0) return;
        TDBTransfer transfer;
        transfer.Run();
    } catch (const std::exception& e) {
        Log(std::string("DataTransfe 执行异常：") + e.what());
    }
}

}  // namespace shellview::transfer
