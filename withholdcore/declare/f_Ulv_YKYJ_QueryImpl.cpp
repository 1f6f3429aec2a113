/*
 * Answers a detail request by choosing one SELECT by the record's income item, running it and
 * turning the open result into JSON text. QueryCalcItemMX checks the record, DoQueryMXInfo builds
 * and opens the statement, and DoBuildResult walks the rows. The last two share FQuery, so
 * DoBuildResult may run only after DoQueryMXInfo has answered 0. Checked failures go to FErrorInfo
 * and answer -1.
 */
#include "withholdcore/declare/f_Ulv_YKYJ_QueryImpl.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

namespace withholdcore {

namespace {

constexpr const char* QueryCls = "TUlv_YKYJ_QueryManager.";
constexpr const char* QueryDBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr int32_t DBFailedCode = 1000002;
// The previous-period figures and the calculation results the rows are joined with.
constexpr const char* PreviousTable = "Ulv_YKYJ_WYLJB";

std::string QueryOp(std::string_view name) { return std::string(QueryCls) + std::string(name); }

// The row table A joined with B on the person's keys; the values are bound in the order
// company, month, person, then the income item when `byItem`.
std::string JoinSQL(std::string_view select, std::string_view rows, std::string_view join,
                    std::string_view other, bool byItem) {
    // The LEFT JOIN or comma comes from the caller. With LEFT JOIN a row of A without a partner
    // stays, its B columns null; with the comma the ON clause works as an inner join and drops it.
    std::string sql = std::string(select) + " FROM " + std::string(rows) + " A " +
                      std::string(join) + " " + std::string(other) +
                      " B ON A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND "
                      "A.SDXM = B.SDXM WHERE A.KJYWRID = ? AND A.SDYF = ? AND A.NSRID = ?";
    // The fourth mark: a caller that passes true must also add a fourth value to its parameters.
    if (byItem) sql += " AND A.SDXM = ?";
    return sql;
}

}  // namespace

int32_t TUlv_YKYJ_QueryManager::QueryCalcItemMX(IYKYJCalcItem* record, std::string& text) {
    // An exception is logged only; the error info keeps what it held.
    return framework::RunGuarded(nullptr, QueryOp("QueryCalcItemMX"), [&]() -> int32_t {
        if (!record) {
            FErrorInfo->SetError(1, "查询对象没有！");
            return -1;
        }
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        const std::string sdxm = record->GetSDXM();
        // A code the dictionary has no name for is refused here, so it never reaches the final
        // else of DoQueryMXInfo as an ordinary item.
        if (sdxm.empty() || !dict || dict->GetNameByCode(sdxm).empty()) {
            FErrorInfo->SetError(1, "查询对象无所得项目！");
            return -1;
        }
        // Both steps guard themselves, and the error info already holds the reason for a failing
        // statement, so only -1 is passed on.
        if (DoQueryMXInfo(*record) != 0) return -1;
        return DoBuildResult(text);
    });
}

int32_t TUlv_YKYJ_QueryManager::DoQueryMXInfo(IYKYJCalcItem& record) {
    return framework::RunGuarded(nullptr, QueryOp("DoQueryMXInfo"), [&]() -> int32_t {
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        if (!dict) throw rtl::Exception("创建所得项目字典接口失败！");
        const std::string sdxm = record.GetSDXM();
        // These fill the three marks every JoinSQL text has, in the order company, month, person.
        // The branches below add the fourth where they ask for it.
        std::vector<dbgate::DBParam> params{record.GetKJYWRID(), record.GetSDYF(),
                                            record.GetNSRID()};
        std::string sql;
        // The aliases give B's figures JSON members of their own: DoBuildResult keys a row by
        // column name, so a repeated name would overwrite the earlier value.
        const std::string withPrevious = "SELECT A.*, B.SRE AS LJSRE, B.MSSR AS LSMSSR";
        if (sdxm == dict->GetGZXJCode()) {
            // No income item is bound for wages: the text has three marks and the three parameters
            // above fill them.
            sql = JoinSQL(withPrevious, GZXJTableName, "LEFT JOIN", PreviousTable, false);
        } else if (sdxm == dict->GetQNYCXJJCode()) {
            // The added column has no A or B prefix, so it must exist in just one of the two
            // tables or the statement is ambiguous.
            sql = JoinSQL(withPrevious + ", YGZXJSDYJCFYECE", QNJTableName, "LEFT JOIN",
                          PreviousTable, true);
            params.emplace_back(sdxm);
        } else if (rtl::SameText(sdxm, dict->GetLWBCCode())) {
            // Labour rows are stored under their sub-item; only calculated rows are shown.
            sql = JoinSQL("SELECT A.*", FGZXJTableName, ",", NonWageResultTable, true);
            // The record's sub-item is compared with A.SDXM, not the code that chose this branch.
            params.emplace_back(record.GetSDZM());
        } else if (rtl::SameText(sdxm, dict->GetQYNJCode())) {
            sql = JoinSQL("SELECT A.*", NJLQTableName, ",", NJLQResultTable, true);
            params.emplace_back(sdxm);
        } else {
            sql = JoinSQL(withPrevious, FGZXJTableName, "LEFT JOIN", PreviousTable, true);
            params.emplace_back(sdxm);
        }
        // Made on the first request and reused. Failing to get one throws, which is logged and
        // leaves FErrorInfo unchanged.
        if (!FQuery) {
            auto db = framework::GlobalVarsMainDB(QueryDBFailedText);
            FQuery = db->NewQuery();
            if (!FQuery) throw rtl::Exception(QueryDBFailedText);
        }
        // The last request left its result open and its values bound. Both go before the new text
        // is set, as the number of marks changes between three and four.
        FQuery->Close();
        FQuery->ClearParams();
        FQuery->SetSQL(sql);
        for (size_t i = 0; i < params.size(); ++i) {
            FQuery->SetParam(static_cast<int32_t>(i), params[i]);
        }
        if (!FQuery->Open()) {
            framework::DebugLogFailedSQL(rtl::Format("%s 执行SQL失败，原因：%s。",
                                                     {QueryOp("DoQueryMXInfo"), FQuery->GetLastError()}),
                                         sql);
            // The database's own message goes to the log with the SQL; the caller gets the fixed
            // text.
            FErrorInfo->SetError(DBFailedCode, QueryDBFailedText);
            return -1;
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_QueryManager::DoBuildResult(std::string& text) {
    return framework::RunGuarded(nullptr, QueryOp("DoBuildResult"), [&]() -> int32_t {
        auto rows = nlohmann::ordered_json::array();
        const int32_t fields = FQuery->GetFieldCount();
        for (FQuery->First(); !FQuery->Eof(); FQuery->Next()) {
            auto record = FQuery->GetRecord();
            auto row = nlohmann::ordered_json::object();
            for (int32_t f = 0; f < fields; ++f) {
                auto value = record->Field(f);
                // Null and empty text both become "", so a reader of the JSON can't tell them
                // apart. The ordered object keeps the members in column order.
                row[FQuery->GetFieldName(f)] = value->IsNull() ? std::string() : value->AsString();
            }
            rows.push_back(std::move(row));
        }
        // Escaped: every character outside ASCII as \u escapes; a text that is no valid UTF-8
        // is written with replacement characters rather than failing the answer.
        text = rows.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
        return 0;
    });
}

}  // namespace withholdcore
