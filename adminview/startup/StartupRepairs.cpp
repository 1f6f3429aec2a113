/*
 * Corrects an installation's database, user configuration and files, one named repair per call of
 * Run. Every repair works inside Guarded, which logs an exception instead of passing it on. Apart
 * from AmendKJYWRID and DeleteSXUpdateTools, which look at the data or the file itself, the
 * repairs check a flag in the user configuration and set it as their last step, so one that throws
 * on the way is tried again at the next start. Some also apply only to certain region codes.
 * Repairs that go agent by agent take the list from the world's AgentList.
 */
#include "adminview/startup/StartupRepairs.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/TransactionScope.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"

namespace adminview {

namespace fs = std::filesystem;

namespace {

// SetDone writes this value and Done accepts no other, so changing it would make finished repairs
// run again.
constexpr const char* Done1 = "1";
constexpr const char* UserConfigName = "UserConfig.ini";
// The data files are the installation's; anything larger is not one of them.
constexpr uintmax_t MaxDataFileSize = 16u << 20;

// Rows with KJYWRID -1 are deleted from each of these. The names are joined into the SQL text as
// they stand, so an entry has to be a plain table name.
constexpr const char* AmendTables[] = {
    "NSRJCXXZB",     "NSRJCXXFB",  "NSRJCXXBDB",  "ZCGZXJMXB",   "WJRYXJMXB", "WZSGRSYJJB",
    "QNYCXSR",       "NTBCB",      "JCHTBCB",     "GPQQXQSRMXB", "GPQQXQSRFB", "TQTXBTB",
    "NJLQB",         "FGZXJB",     "SYJKBXMXB",   "SYJKBXMXB_ZBX", "KJSDSJMSXB", "TSHYJMSXB",
    "KJSDSBGB",      "TSHYGZXJB",  "XSGZRSDB",    "SBZB",        "SBCB"};

// Cities whose list files lie in a folder of their own rather than the province's.
constexpr const char* CityFolders[] = {"2102", "3302", "3502", "3702", "4403"};

// The error_code form makes a path that cannot be examined count as no file instead of throwing. A
// folder answers false as well.
bool IsFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// A limit besides the byte size: a 16 MiB file of bare line feeds would otherwise become 16777216
// strings.
constexpr size_t MaxDataLines = 1000000;

// The file's lines without their line ends; throws for an unreadable or oversized file.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::error_code ec;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > MaxDataFileSize) throw rtl::Exception("文件过大或无法读取：" + file.string());
    // Binary mode leaves the line ends as they are; SplitDataLines strips them.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw rtl::Exception("无法读取文件：" + file.string());
    std::ostringstream all;
    all << in.rdbuf();
    return SplitDataLines(all.str(), MaxDataLines);
}

// A code shorter than n comes back whole, and an empty one stays empty.
std::string Prefix(const std::string& code, size_t n) { return code.substr(0, n); }

}  // namespace

// "a\r\n\nb" gives "a", "" and "b": empty lines are kept, but a line feed at the very end adds no
// further line. Exactly maxLines lines are accepted; text left after them throws.
std::vector<std::string> SplitDataLines(std::string_view text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        if (lines.size() >= maxLines) throw rtl::Exception("文件行数过多");
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        // Without the end > start test an empty line would look at the character before its own
        // start.
        if (end > start && text[end - 1] == '\r') --end;
        lines.emplace_back(text.substr(start, end - start));
        start = next;
    }
    return lines;
}

// Splits at the first "=", so "a=b=c" gives "a" and "b=c". Lines without "=" are dropped, and
// blanks around either part stay.
std::vector<std::pair<std::string, std::string>> SplitNameValues(
    const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return pairs;
}

// Swallows whatever the body throws after logging it under the repair's name, so Leave always
// follows Enter. The caller cannot tell a failed repair from a finished one; only the log shows
// it.
template <class F>
void TStartupRepairs::Guarded(std::string_view name, F&& body) {
    FWorld.Enter(name);
    try {
        body();
    } catch (const std::exception& e) {
        FWorld.LogError("[" + std::string(name) + "]" + e.what());
    } catch (...) {
        FWorld.LogError("[" + std::string(name) + "]");
    }
    FWorld.Leave(name);
}

// True means the name is known, not that the repair succeeded. A new repair has to be entered in
// this table to be reachable by name.
bool TStartupRepairs::Run(std::string_view name) {
    struct TEntry {
        std::string_view Name;
        void (TStartupRepairs::*Repair)();
    };
    static constexpr TEntry Entries[] = {
        {"AmendKJYWRID", &TStartupRepairs::AmendKJYWRID},
        {"ModifyCryptType_JS", &TStartupRepairs::ModifyCryptType_JS},
        {"ModifyCryptType_HLJ", &TStartupRepairs::ModifyCryptType_HLJ},
        {"SetNsrItemsBaiMingDan", &TStartupRepairs::SetNsrItemsBaiMingDan},
        {"RepairDeclareInfos", &TStartupRepairs::RepairDeclareInfos},
        {"DeleteSXUpdateTools", &TStartupRepairs::DeleteSXUpdateTools},
        {"TransferSBMMtoDB", &TStartupRepairs::TransferSBMMtoDB},
        {"ModifyDBBackupConfig", &TStartupRepairs::ModifyDBBackupConfig},
        {"ClearNsrjcxxInUserConfig", &TStartupRepairs::ClearNsrjcxxInUserConfig},
    };
    for (const TEntry& e : Entries) {
        if (e.Name != name) continue;
        (this->*e.Repair)();
        return true;
    }
    return false;
}

// A flag never written reads as "0", which counts as not done.
bool TStartupRepairs::Done(std::string_view section, std::string_view key) {
    return FWorld.ReadUserConfigValue(section, key, "0") == Done1;
}

void TStartupRepairs::SetDone(std::string_view section, std::string_view key) {
    FWorld.WriteUserConfigValue(section, key, Done1);
}

// For region 330200 the province is "33" and the city "3302".
std::string TStartupRepairs::Province() { return Prefix(FWorld.RegionCode(), 2); }
std::string TStartupRepairs::City() { return Prefix(FWorld.RegionCode(), 4); }

// --- AmendKJYWRID

void TStartupRepairs::AmendKJYWRID() {
    Guarded("AmendKJYWRID", [&] { RunAmendKJYWRID(); });
}

// Moves the agent numbered -1 to number 0 and deletes the rows other tables hold for -1. It needs
// no flag: after success the one valid row no longer carries -1, so the next run stops at the
// condition below.
void TStartupRepairs::RunAmendKJYWRID() {
    dbgate::IDBMechanism* db = FWorld.MainDB();
    auto query = db ? db->NewQuery() : nullptr;
    if (!query) {
        FWorld.LogError(std::string("AmendKJYWRID 数据库组件创建DQL接口失败：") +
                        (db ? db->GetLastError() : std::string()));
        return;
    }
    const std::string select = "SELECT KJYWRID FROM KJYWRXXBMFB WHERE YXBZ = 1";
    if (!query->OpenSQL(select)) {
        FWorld.Trace("SQL:" + select);
        FWorld.LogError("AmendKJYWRID 数据库组件执行SQL异常：" + query->GetLastError());
        return;
    }
    // The record is read only when there is exactly one; the order of the two tests matters for an
    // empty result.
    if (query->GetRecordCount() != 1 || query->GetRecord()->Field(0)->AsInteger() != -1) {
        FWorld.Trace("AmendKJYWRID 当前数据库不满足KJYWRID修复条件。");
        return;
    }
    auto command = db->NewCommand();
    if (!command) {
        FWorld.LogError("AmendKJYWRID 数据库组件创建DML接口失败：" + db->GetLastError());
        return;
    }
    // The renumbering and all the deletions go to the database as one text in a single call.
    std::string sql = "UPDATE KJYWRXXB SET KJYWRID = 0 WHERE KJYWRID = -1;"
                      "UPDATE KJYWRXXBMFB SET KJYWRID = 0 WHERE KJYWRID = -1;";
    for (const char* table : AmendTables)
        sql += std::string("DELETE FROM ") + table + " WHERE KJYWRID = -1;";
    FWorld.Trace("AmendKJYWRID 准备修复，SQL：" + sql);
    // The statements stand together: a half-done renumbering would orphan the agent's rows.
    dbgate::TTransactionScope transaction(*db);
    // Each step runs only if the one before it succeeded: nothing is executed without a
    // transaction, and nothing is committed after a failed statement.
    if (transaction.Started() && command->ExecuteSQL(sql) && transaction.Commit()) {
        FWorld.Trace("AmendKJYWRID 修复成功。");
        return;
    }
    // The command has no error text when starting or committing failed; the transaction's is used
    // then.
    const std::string error =
        !command->GetLastError().empty() ? command->GetLastError() : transaction.Error();
    FWorld.Trace("SQL:" + sql);
    FWorld.LogError("AmendKJYWRID 数据库组件执行SQL异常：" + error);
}

// --- certificate types

void TStartupRepairs::ModifyCryptType_JS() {
    Guarded("ModifyCryptType_JS", [&] {
        // ModifyCryptType_HLJ uses the same flag. The two ask for different provinces, so one
        // region code never runs both.
        if (Province() != "32" || Done("ModifyCryptType", "Modified")) return;
        const fs::path file = FWorld.UserDataPath() + UserConfigName;
        FWorld.Trace("sPath    " + file.string());
        if (!IsFile(file)) return;
        std::string text;
        {
            std::error_code ec;
            if (fs::file_size(file, ec) > MaxDataFileSize || ec)
                throw rtl::Exception("文件过大或无法读取：" + file.string());
            std::ifstream in(file, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        // Line by line, keeping each line's own end.
        std::string result;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            if (end == std::string::npos) end = text.size();
            // For "cryptType=0015\r\n" at the start of the text, bodyEnd is 14, end 15 and next
            // 16, so the two line-end characters are carried over to the new line. A last line
            // without a line end gets none.
            size_t bodyEnd = end;
            if (bodyEnd > start && text[bodyEnd - 1] == '\r') --bodyEnd;
            const std::string_view body(text.data() + start, bodyEnd - start);
            // Blanks around the entry do not prevent the match, but they are not kept in the
            // replaced line. The section the entry stands in plays no part.
            if (rtl::TrimView(body) == "cryptType=0015")
                result += "cryptType=0020" + text.substr(bodyEnd, next - bodyEnd);
            else
                result += text.substr(start, next - start);
            start = next;
        }
        // The flag is set only after the replacement, so a write that throws leaves the repair
        // open for the next start.
        rtl::ReplaceFileAtomically(file, result);
        SetDone("ModifyCryptType", "Modified");
    });
}

void TStartupRepairs::ModifyCryptType_HLJ() {
    Guarded("ModifyCryptType_HLJ", [&] {
        if (Province() != "23" || Done("ModifyCryptType", "Modified")) return;
        std::vector<TRepairAgent> agents;
        FWorld.AgentList(agents);
        // Agents whose value is "0022" keep it; the others get an empty value, including those
        // that had none.
        for (const TRepairAgent& agent : agents)
            if (FWorld.ReadUserConfigValue(agent.NSRSBH, "cryptType", "") != "0022")
                FWorld.WriteUserConfigValue(agent.NSRSBH, "cryptType", "");
        SetDone("ModifyCryptType", "Modified");
    });
}

// --- whitelist

void TStartupRepairs::SetNsrItemsBaiMingDan() {
    Guarded("SetNsrItemsBaiMingDan", [&] { RunSetNsrItemsBaiMingDan(); });
}

void TStartupRepairs::RunSetNsrItemsBaiMingDan() {
    if (Done("RepairBMD", "Repaired")) return;
    const std::string region = FWorld.RegionCode();
    // The folder is named after the province unless the region is one of the listed cities: 330100
    // reads from "33", 330200 from "3302".
    std::string key = Prefix(region, 2);
    for (const char* city : CityFolders)
        if (region.find(city) != std::string::npos) key = Prefix(region, 4);
    const fs::path file = FWorld.SubAppPath() + "AppComs/Difference/" + key + "/BMDList.txt";
    if (!IsFile(file)) {
        // An installation without a list has nothing to mark, so it counts as done and is not
        // looked at again.
        SetDone("RepairBMD", "Repaired");
        return;
    }
    const std::vector<std::string> lines = ReadLines(file);
    dbgate::IDBMechanism* db = FWorld.MainDB();
    if (!db) throw rtl::Exception("连接数据库失败！");
    dbgate::TRequiredTransaction transaction(*db);
    auto command = db->NewCommand();
    constexpr const char* sql = "UPDATE NSRJCXXZB SET SFBMD =1  WHERE ZZLX ='10' AND ZZHM = ?";
    // The number is bound as a parameter, so its characters never become part of the statement. A
    // line that fails is logged and the rest go on; the flag is set even so.
    for (const std::string& line : lines) {
        const dbgate::DBParam values[] = {line};
        if (!command->ExecuteWith(sql, values)) {
            // The statement and the number go to the trace, the reason to the error line.
            FWorld.Trace(std::string("SQL:") + sql + " [" + line + "]");
            FWorld.LogError("刷新白名单数据异常：" + command->GetLastError());
        }
    }
    transaction.Commit();
    SetDone("RepairBMD", "Repaired");
}

// --- unique identification numbers of the 201706 declarations

void TStartupRepairs::RepairDeclareInfos() {
    Guarded("RepairDeclareInfos", [&] { RunRepairDeclareInfos(); });
}

void TStartupRepairs::RunRepairDeclareInfos() {
    if (Province() != "31" || Done("RepairDeclareInfos", "Repaired2")) return;
    const fs::path file = FWorld.SubAppPath() + "AppComs/Difference/31/WYSBH.txt";
    // Unlike in the whitelist repair the flag stays unset here, so a file that arrives later is
    // still used.
    if (!IsFile(file)) {
        // A missing data file is normal: said as a trace line.
        FWorld.Trace("唯一识别号文件不存在");
        return;
    }
    std::unordered_map<std::string, std::string> numbers;
    // emplace does not overwrite: when a name occurs twice, its first value counts.
    for (auto& [name, value] : SplitNameValues(ReadLines(file))) numbers.emplace(name, value);
    std::vector<TRepairAgent> agents;
    // An incomplete agent list would leave companies out for good once the flag is set, so a
    // failure ends the repair before that.
    if (FWorld.AgentList(agents) != 0) {
        FWorld.LogError("加载企业信息失败");
        return;
    }
    dbgate::IDBMechanism* db = FWorld.MainDB();
    if (!db) throw rtl::Exception("连接数据库失败！");
    dbgate::TRequiredTransaction transaction(*db);
    auto query = db->NewQuery();
    auto command = db->NewCommand();
    for (const TRepairAgent& agent : agents) {
        const auto found = numbers.find(agent.DJXH);
        if (found == numbers.end()) continue;
        const std::string& wysbh = found->second;
        const std::string id = std::to_string(agent.KJYWRID);
        // The query object is used again for each agent, so the previous agent's parameters are
        // cleared first.
        query->ClearParams();
        query->SetSQL("SELECT * FROM SBZB WHERE SDYF = :SDYF AND KJYWRID = :KJYWRID AND BBLB = :BBLB");
        query->SetParam("SDYF", "201706");
        query->SetParam("KJYWRID", agent.KJYWRID);
        query->SetParam("BBLB", "SB0603");
        if (!query->Open()) {
            // A table that cannot be read is no company without data: the next start tries again.
            FWorld.LogError("查询申报总表唯一识别号失败");
            return;
        }
        // The update below selects by the same three columns, so exactly one row here means
        // exactly one row changed there.
        if (query->GetRecordCount() != 1) {
            // No row is a company without data of that month; more than one is a fault.
            const std::string text = "sbzb中wysbh数为：" + std::to_string(query->GetRecordCount()) +
                                     "不满足修复条件。" + "KJYWRID为：" + id;
            if (query->GetRecordCount() == 0)
                FWorld.Trace(text);
            else
                FWorld.LogError(text);
            continue;
        }
        // The order has to follow the question marks: three new values, then the three that select
        // the row.
        const dbgate::DBParam values[] = {wysbh, 2, 3, "201706", agent.KJYWRID, "SB0603"};
        if (!command->ExecuteWith("UPDATE SBZB SET WYSBH = ?, SBBZ = ?, SBFKBZ = ? "
                                  "WHERE SDYF = ? AND KJYWRID = ? AND BBLB = ?",
                                  values)) {
            // Nothing of this run stays: the next start repeats it whole.
            FWorld.LogError("更新申报总表失败");
            return;
        }
        FWorld.Trace("上海申报数据修复：KJYWRID: " + id + ";SDYF: 201706; BBLB: SB0603; 修复WYSBH：" +
                     wysbh);
    }
    // Agents skipped in the loop do not hold this back: the flag covers the whole run, and they
    // are not tried again.
    transaction.Commit();
    SetDone("RepairDeclareInfos", "Repaired2");
}

// --- obsolete update tool

void TStartupRepairs::DeleteSXUpdateTools() {
    Guarded("DeleteSXUpdateTools", [&] {
        // The layout's folder lies two levels below the installation root.
        const fs::path root = fs::path(FWorld.SubAppPath()).parent_path().parent_path().parent_path();
        const fs::path file = root / "Pivlan.exe";
        if (!IsFile(file)) return;
        std::error_code ec;
        // remove also answers false without an error when the file has vanished meanwhile; that is
        // logged as a failure too.
        const bool removed = fs::remove(file, ec) && !ec;
        if (removed)
            FWorld.Trace("删除升级2.1文件成功：" + file.string());
        else
            FWorld.LogError("删除升级2.1文件失败：" + file.string());
    });
}

// --- declaration passwords into the database

void TStartupRepairs::TransferSBMMtoDB() {
    Guarded("TransferSBMMtoDB", [&] { RunTransferSBMMtoDB(); });
}

// Copies each agent's password and its remember setting from the configuration section "CA" plus
// KJYWRID into the database, then deletes the configuration's entries.
void TStartupRepairs::RunTransferSBMMtoDB() {
    if (Done("TransferSBMMs", "TransferSBMM")) return;
    std::vector<TRepairAgent> agents;
    FWorld.AgentList(agents);
    // Only sections whose values were handed to the database are listed here, so the others keep
    // their entries.
    std::vector<std::string> moved;
    {
        dbgate::IDBMechanism* db = FWorld.MainDB();
        if (!db) throw rtl::Exception("连接数据库失败！");
        dbgate::TRequiredTransaction transaction(*db);
        for (const TRepairAgent& agent : agents) {
            // A false answer ends the loop, not the repair: agents already handled are still
            // committed and cleared.
            if (!FWorld.SaveSBMM()) break;
            const std::string section = "CA" + std::to_string(agent.KJYWRID);
            // A missing entry reads as one blank, which is not empty and so goes through decoding.
            // Whatever does not decode to exactly "1" is stored as "0".
            const std::string saved = FWorld.ReadUserConfigValue(section, "SAVEPWD", " ");
            std::string remember;
            if (!saved.empty() && !FWorld.DecodeStoredText(saved, remember)) remember.clear();
            FWorld.SetConfigParam(agent.KJYWRID, "SFJZSBMM", "是否记住申报密码", "0",
                                  remember == "1" ? "1" : "0");
            const std::string stored = FWorld.ReadUserConfigValue(section, "CAPWD", "");
            // Earlier versions kept it encoded or, older still, in the clear.
            std::string password;
            // Text that cannot be decoded is taken as the password itself; an empty entry gives an
            // empty password.
            if (stored.empty() || !FWorld.DecodeStoredText(stored, password)) password = stored;
            FWorld.SetSBMMPWD(agent.KJYWRID, password);
            FWorld.Trace("TransferSBMMtoDB:[KJYWRID:" + std::to_string(agent.KJYWRID) + "] ok!");
            moved.push_back(section);
        }
        // The block ends the transaction before the configuration is touched. An exception inside
        // it skips the deletions below, so the configuration still has the values for the next
        // try.
        transaction.Commit();
    }
    // Only once the database holds them do the configuration's copies go.
    for (const std::string& section : moved) {
        FWorld.DeleteUserConfigValue(section, "SAVEPWD");
        FWorld.DeleteUserConfigValue(section, "CAPWD");
    }
    SetDone("TransferSBMMs", "TransferSBMM");
}

// --- automatic backup settings

void TStartupRepairs::ModifyDBBackupConfig() {
    Guarded("ModifyDBBackupConfig", [&] { RunModifyDBBackupConfig(); });
}

void TStartupRepairs::RunModifyDBBackupConfig() {
    const std::string province = Province();
    // 330100 counts here and 330200 does not; the latter then fails the test for "65" as well and
    // is left alone, without a flag.
    const bool zhejiang = province == "33" && City() != "3302";
    if (!zhejiang && province != "65") return;
    if (Done("ModifyDBBackupConfig", "Modified")) return;
    const fs::path file = FWorld.DUDIPath() + "AppComs/Main/AutoBackupConfig.ini";
    // The two cases differ: here the backup file is kept and its hint switched on, while for "65"
    // the file is deleted.
    if (zhejiang) {
        if (IsFile(file)) {
            rtl::TIniFile ini(file);
            if (ini.ReadString("autoBakup", "HintWhenBak", "0") != "1") {
                ini.WriteString("autoBakup", "HintWhenBak", "1");
                ini.UpdateFile();
            }
        }
    } else if (IsFile(file)) {
        std::error_code ec;
        fs::remove(file, ec);
        // Throwing keeps the flag unset, so the deletion is tried again at the next start.
        if (ec) throw rtl::Exception("删除文件失败：" + file.string());
    }
    // Also reached when there is no file, so one that appears later is not changed.
    SetDone("ModifyDBBackupConfig", "Modified");
}

// --- stale grid layouts

void TStartupRepairs::ClearNsrjcxxInUserConfig() {
    Guarded("ClearNsrjcxxInUserConfig", [&] { RunClearNsrjcxxInUserConfig(); });
}

void TStartupRepairs::RunClearNsrjcxxInUserConfig() {
    if (Done("ClearNsrjcxxInUserConfig", "Clear")) return;
    std::vector<TRepairAgent> agents;
    FWorld.AgentList(agents);
    const fs::path file = FWorld.UserDataPath() + UserConfigName;
    if (IsFile(file)) {
        rtl::TIniFile ini(file);
        for (const TRepairAgent& agent : agents) {
            // An agent with KJYWRID 5 has its entries in section "DUDI5".
            const std::string section = "DUDI" + std::to_string(agent.KJYWRID);
            ini.DeleteKey(section, "NSRJCXXB_ZGJ");
            ini.DeleteKey(section, "NSRJCXXB_WJR");
        }
        // These two removals do not depend on an agent, so they happen once, even with an empty
        // agent list.
        ini.DeleteKey("DRXXGZ", "NSRJCXXZBEXCEL");
        ini.EraseSection("NSRJCXXZB");
        ini.UpdateFile();
    }
    SetDone("ClearNsrjcxxInUserConfig", "Clear");
}

}  // namespace adminview
