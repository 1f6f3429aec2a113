#include "framework/f_BusinFuncsImpl.h"

#include <exception>
#include <utility>

#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace framework {

namespace {

constexpr const char* ParamTable = "CSB";

bool IsIdentifierChar(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Table names go into the statements as they are, so only plain identifiers are taken.
bool IsTableName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!IsIdentifierChar(static_cast<unsigned char>(c))) return false;
    return true;
}

constexpr const char* NoMainDBText = "连接代扣代缴数据库失败！";

std::string CurrentAgentCode() {
    auto agent = GetGlobalVars()->GetKjywrInfo();
    return agent ? agent->GetKJYWRBM() : std::string();
}

}  // namespace

std::string TBusinFuncs::MakeFileName(std::string_view prefix, std::string_view suffix) {
    return RunGuardedAs<std::string>(nullptr, "TBusinFuncs.MakeFileName", "", [&] {
        auto root = GetGlobalVars();
        return root->GetDUDIAppInfo()->GetTempPath() +
               rtl::Format("%s_%s_%s", {std::string(prefix), CurrentAgentCode(),
                                        GetBaseFuncs()->NewFileStamp()}) +
               std::string(suffix);
    });
}

std::string TBusinFuncs::MakeObjectName(std::string_view text) {
    return RunGuardedAs<std::string>(nullptr, "TBusinFuncs.MakeObjectName", "", [&] {
        std::string name = CurrentAgentCode() + "_";
        for (char32_t c : rtl::Utf8ToUtf32(text)) name += IsIdentifierChar(c) ? char(c) : '_';
        return name;
    });
}

std::string TBusinFuncs::GetKeyField(std::string_view table) {
    return RunGuardedAs<std::string>(nullptr, "TBusinFuncs.GetKeyField", "", [&] {
        auto db = GlobalVarsMainDB(NoMainDBText);
        if (rtl::SameText(db->GetDBType(), "SQLITE")) return std::string("ROWID");
        return db->FieldExists(table, "ID") ? std::string("ID") : std::string();
    });
}

bool TBusinFuncs::UpdateDKDJCSB(std::string_view cslx, std::string_view csm, std::string_view csz,
                                std::string_view bz) {
    return RunGuardedBool(nullptr, "TBusinFuncs.UpdateDKDJCSB", [&] {
        auto db = GlobalVarsMainDB(NoMainDBText);
        if (!db->TableExists(ParamTable)) return false;
        const std::string kind = rtl::UpperCase(rtl::Trim(cslx));
        const std::string name = rtl::UpperCase(rtl::Trim(csm));
        if (kind.empty() || name.empty()) return false;

        auto query = db->NewQuery();
        query->SetSQL("SELECT 1 FROM CSB WHERE CSLX=:CSLX and CSM=:CSM");
        query->SetParam("CSLX", kind);
        query->SetParam("CSM", name);
        if (!query->Open()) return false;
        const bool exists = !query->Eof();
        query->Close();

        auto command = db->NewCommand();
        command->SetSQL(exists ? "UPDATE CSB SET CSZ=:CSZ, GXSJ=:GXSJ, BZ=:BZ "
                                 "WHERE CSLX=:CSLX AND CSM=:CSM"
                               : "INSERT INTO CSB(CSZ, GXSJ, CSLX, CSM, BZ) "
                                 "VALUES(:CSZ, :GXSJ, :CSLX, :CSM, :BZ)");
        command->SetParam("CSZ", rtl::Trim(csz));
        command->SetParam("GXSJ", rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()));
        command->SetParam("BZ", rtl::Trim(bz));
        command->SetParam("CSLX", kind);
        command->SetParam("CSM", name);
        return command->Execute();
    });
}

bool TBusinFuncs::BlockDeleteTable(std::string_view table, std::string_view where,
                                   std::string& errMsg) {
    return RunInBlocks("TBusinFuncs.BlockDeleteTable", table, std::nullopt, where, errMsg);
}

bool TBusinFuncs::BlockUpdateTable(std::string_view table, std::string_view setClause,
                                   std::string_view where, std::string& errMsg) {
    return RunInBlocks("TBusinFuncs.BlockUpdateTable", table, setClause, where, errMsg);
}

bool TBusinFuncs::RunInBlocks(const char* name, std::string_view table,
                              const std::optional<std::string_view>& setClause,
                              std::string_view where, std::string& errMsg) {
    TDebugScope scope(name);
    errMsg.clear();
    const bool updating = setClause.has_value();
    const std::string tableName = rtl::Trim(table);
    try {
        if (tableName.empty()) {
            errMsg = "表名不能为空！";
            return false;
        }
        if (updating && rtl::Trim(*setClause).empty()) {
            errMsg = "更新字段信息不能为空！";
            return false;
        }
        const char* wholeError = updating ? "更新[%s]表数据时出错！" : "删除[%s]表数据时出错！";
        if (!IsTableName(tableName)) {
            errMsg = rtl::Format(wholeError, {tableName});
            return false;
        }
        const std::string head =
            updating ? rtl::Format("UPDATE %s SET %s", {tableName, std::string(*setClause)})
                     : "DELETE FROM " + tableName;
        const std::string condition =
            rtl::Trim(where).empty() ? std::string() : "AND " + std::string(where);

        const std::string key = GetKeyField(tableName);
        auto db = GlobalVarsMainDB(NoMainDBText);
        auto command = db->NewCommand();
        if (key.empty()) {
            if (command->ExecuteSQL(rtl::Format("%s WHERE 1=1 %s ", {head, condition})))
                return true;
            DebugLogError(command->GetLastError());
            errMsg = rtl::Format(wholeError, {tableName});
            return false;
        }

        const int32_t blockSize = GetGlobalVars()->GetSysConfig()->GetBlockSize();
        ProcessMessages();
        auto query = db->NewQuery();
        if (!query->OpenSQL(rtl::Format("SELECT max(%s) as max_id, min(%s) as min_id, "
                                        "count(*) as count1 FROM %s WHERE 1=1 %s",
                                        {key, key, tableName, condition}))) {
            DebugLogError(query->GetLastError());
            errMsg = rtl::Format("查询[%s]表数据时出错！", {tableName});
            return false;
        }
        auto record = query->GetRecord();
        const int64_t maxId = record->FieldByName("max_id")->AsInt64();
        const int64_t minId = record->FieldByName("min_id")->AsInt64();
        const int64_t count = record->FieldByName("count1")->AsInt64();
        query->Close();
        if (count == 0) {
            ProcessMessages();
            return true;
        }
        // The keys cannot be cut into blocks of no size; 0 fails as the division by it would.
        if (blockSize <= 0) throw rtl::Exception("Division by zero");

        // The first block spans one key more than the others: it starts below the smallest key.
        const int64_t span = maxId + 1 - minId;
        const int64_t blocks = (span + blockSize - 1) / blockSize;
        command->SetSQL(
            rtl::Format("%s WHERE %s>:LOWER and %s<=:UPPER %s", {head, key, key, condition}));
        // One transaction around all blocks: a failing block leaves the table as it was.
        dbgate::TRequiredTransaction transaction(*db);
        int64_t lower = minId - 1;
        for (int64_t k = 1; k <= blocks; ++k) {
            const int64_t upper = k * blockSize + minId;
            ProcessMessages();
            command->SetParam("LOWER", static_cast<long long>(lower));
            command->SetParam("UPPER", static_cast<long long>(upper));
            if (!command->Execute()) {
                DebugLogError(command->GetLastError());
                errMsg = rtl::Format(updating ? "分段更新[%s]表%s为[%d-%d]间数据时出错！"
                                              : "分段删除[%s]表%s为[%d-%d]间数据时出错！",
                                     {tableName, key, lower, upper});
                return false;
            }
            ProcessMessages();
            lower = upper;
        }
        transaction.Commit();
        ProcessMessages();
        return true;
    } catch (const std::exception& e) {
        errMsg = e.what();
        ReportGuardedError(nullptr, name, errMsg);
    } catch (...) {
        ReportGuardedError(nullptr, name, errMsg);
    }
    return false;
}

}  // namespace framework
