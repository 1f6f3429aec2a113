/*
 * Loads, creates and saves the declaration record of a withholding month and runs the operations
 * on it: declare, feedback, invalidate, start and revoke an amendment. FSDYF names the current
 * month and FCurInfo caches its record, which is read or created when first asked for. Each
 * operation passes through RunChecked, which tests the record and its allowed actions before the
 * real work starts. Failures are reported by the return value, with the reason in the shared
 * FErrorInfo, so a later call can overwrite the text of an earlier one.
 */
#include "withholdcore/declare/f_YKYJDeclareManager.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/declare/f_YKYJDeclareAmend.h"
#include "withholdcore/declare/f_YKYJDeclareTexts.h"

namespace withholdcore {

namespace {

constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* NoMainDBText = "数据库连接不可用。";
// Serves two cases: FindMonth met several rows for a month, or LoadData found none where the
// caller needs one.
constexpr const char* NoMonthRecordText = "加载当前所得月份申报记录异常，请联系服务提供商。";

// --- the stored columns, from the field table

using TSBZBColumn = TFieldColumn<IYKYJDeclareInfo>;

// The two field lists expand side by side inside one initializer with nothing between them, so
// each expanded row has to bring its own trailing comma.
#define ULV_SBZB_COLUMN(...) ULV_FIELD_COLUMN(IYKYJDeclareInfo, __VA_ARGS__)

// The one column order behind the SELECT lists, the reading of rows and the binding of parameters
// in WriteRecord. Fields added to the field lists reach all of them together; the table itself
// must have the column as well.
const std::vector<TSBZBColumn>& DeclareColumns() {
    static rtl::TPluginOwned<const std::vector<TSBZBColumn>> columns;
    return columns.Get([] {
        return std::vector<TSBZBColumn>{ULV_DECLARE_INFO_FIELDS(ULV_SBZB_COLUMN)
                                            ULV_YKYJ_DECLARE_INFO_FIELDS(ULV_SBZB_COLUMN)};
    });
}

#undef ULV_SBZB_COLUMN

std::string DeclareColumnList() { return FieldColumnList(DeclareColumns()); }

// Takes four parameters, agent and month twice, because the subquery needs its own pair. A month
// with SBCS 1 and 2 yields the record with SBCS 2, the latest one.
const std::string& SelectDeclareMonthSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        return "SELECT " + DeclareColumnList() + " FROM " + SBZBTableName +
               " WHERE KJYWRID = ? AND SDYF = ? AND SBCS = (SELECT MAX(SBCS) "
               "FROM " +
               SBZBTableName + " WHERE KJYWRID = ? AND SDYF = ?)";
    });
}
// The subquery is tied to the outer row by A.SDYF, so each month contributes its highest SBCS.
// Only the agent is bound, twice; the newest month comes first.
const std::string& SelectAllSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        return "SELECT " + DeclareColumnList() + " FROM " + SBZBTableName +
               " A WHERE KJYWRID = ? AND SBCS = (SELECT MAX(SBCS) FROM " + SBZBTableName +
               " B WHERE B.KJYWRID = ? AND B.SDYF = A.SDYF) ORDER BY SDYF DESC";
    });
}
const std::string& WriteSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        std::string marks;
        // Runs one step past the column count to add the mark for MARK, which is no field of the
        // record: 27 columns give 28 marks.
        for (size_t i = 0; i <= DeclareColumns().size(); ++i) marks += i ? ", ?" : "?";
        // Replaces the whole row when the key is already stored, so a record must be completely
        // filled before it is saved; a field left at its default overwrites the stored value.
        return std::string("INSERT OR REPLACE INTO ") + SBZBTableName + " (" + DeclareColumnList() +
               ", MARK) VALUES (" + marks + ")";
    });
}

void ReadDeclareRow(dbgate::IDBQuery& query, IYKYJDeclareInfo& info) {
    ReadFieldColumns(query, info, DeclareColumns());
}

void LogSQLFailure(std::string_view operation, std::string_view how, std::string_view sql,
                   std::string_view reason) {
    framework::DebugLogFailedSQL(
        rtl::Format("TYKYJDeclareManager.%s 执行SQL%s，原因：%s。", {operation, how, reason}), sql);
}

}  // namespace

// The texts of one operation on a declaration.
struct TYKYJDeclareManager::TOperationTexts {
    const char* Operation;
    TDeclareAction Action;
    const char* MissingText;
    // The log line of a missing record; the error text follows when it ends in "，提示：".
    const char* MissingLog;
    const char* RefusalText;
};

TYKYJDeclareManager::TYKYJDeclareManager(TDeclareClock clock, TCheckerMaker checkers)
    : FClock(std::move(clock)),
      FCheckers(std::move(checkers)),
      FErrorInfo(framework::CreateErrorInfo()) {}

// FInited is set last, so a failed attempt leaves it false and the next caller tries again.
int32_t TYKYJDeclareManager::Init() {
    return framework::RunGuarded(FErrorInfo.Get(), "TYKYJDeclareManager.Init", [&] {
        auto business = framework::GlobalVarsSystemBusinessInfo();
        if (!business) throw rtl::Exception("没有当前所得月份。");
        FSDYF = business->GetSDYF();
        FInited = true;
    });
}

std::string TYKYJDeclareManager::GetSDYF() {
    if (!FInited) Init();
    return FSDYF;
}

// Setting the same month again keeps the cached record. For another month the old record is
// dropped before the search, so a failed load cannot leave it standing under the new month; when
// no row exists FCurInfo stays empty and GetCurDeclareInfo creates the record.
void TYKYJDeclareManager::SetSDYF(std::string_view sdyf) {
    framework::RunGuarded(FErrorInfo.Get(), "TYKYJDeclareManager.SetSDYF", [&] {
        if (rtl::SameText(sdyf, FSDYF)) return;
        FSDYF = sdyf;
        FCurInfo = nullptr;
        FindMonth(sdyf, FCurInfo);
    });
}

void TYKYJDeclareManager::GetCurDeclareInfo(rtl::Ref<IUlv_DeclareInfo>& info) {
    info = nullptr;
    framework::RunGuarded(FErrorInfo.Get(), "TYKYJDeclareManager.GetCurDeclareInfo", [&] {
        if (!FInited && Init() != 0) return;
        // False means a failed query or several rows, and then no record may be created. True with
        // FCurInfo still empty means that the month has no row yet, which is the only case that
        // goes on to create one.
        if (!FCurInfo && !FindMonth(FSDYF, FCurInfo)) return;
        if (!FCurInfo) {
            rtl::Ref<IYKYJDeclareInfo> made(NewMonthDeclareInfo(FSDYF, FClock).Get());
            // Held only once it is stored: a failed write leaves the month to the next request.
            if (WriteRecord(*made, -1) != 0) return;
            FCurInfo = made;
        }
        info = rtl::Ref<IUlv_DeclareInfo>(FCurInfo.Get());
    });
}

// Clearing FInited as well makes the next GetCurDeclareInfo take the month from the system's
// business info again, instead of reloading the month held so far.
void TYKYJDeclareManager::ClearCurDeclareInfo() {
    FCurInfo = nullptr;
    FInited = false;
}

// Judges the cached record only and loads nothing, so the answer is false until GetCurDeclareInfo
// or SetSDYF has filled FCurInfo.
bool TYKYJDeclareManager::CanFeedBack() {
    return FCurInfo && FCurInfo->GetDeclareActions().Contains(TDeclareAction::daFeedback);
}

void TYKYJDeclareManager::NewDeclareInfo(rtl::Ref<IYKYJDeclareInfo>& info) {
    info = rtl::Ref<IYKYJDeclareInfo>(rtl::MakeRef<TYKYJDeclareInfo>().Get());
}

void TYKYJDeclareManager::NewDeclareInfos(rtl::Ref<IUlv_DeclareInfos>& infos) {
    infos = rtl::Ref<IUlv_DeclareInfos>(rtl::MakeRef<TUlv_DeclareInfos>().Get());
}

// --- loading

bool TYKYJDeclareManager::ReadMonth(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info,
                                    int32_t& rows) {
    return ReadMonth(framework::GlobalVarsKJYWRID(), sdyf, info, rows);
}

// Fills `info` from the first row and counts the others without reading them, so that the caller
// can tell a unique record from several. Without a row `info` keeps what the caller passed in;
// `rows` is set only when the query opened.
bool TYKYJDeclareManager::ReadMonth(int32_t agent, std::string_view sdyf,
                                    rtl::Ref<IYKYJDeclareInfo>& info, int32_t& rows) {
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(SelectDeclareMonthSQL());
    query->SetParam(0, agent);
    query->SetParam(1, sdyf);
    query->SetParam(2, agent);
    query->SetParam(3, sdyf);
    if (!query->Open()) {
        FErrorInfo->SetError(1, DBFailedText);
        LogSQLFailure("LoadData", "异常", SelectDeclareMonthSQL(), query->GetLastError());
        return false;
    }
    rows = 0;
    for (; !query->Eof(); query->Next()) {
        if (rows++ > 0) continue;
        auto row = rtl::MakeRef<TYKYJDeclareInfo>();
        ReadDeclareRow(*query, *row);
        info = rtl::Ref<IYKYJDeclareInfo>(row.Get());
    }
    return true;
}

// Sorts the row count into three outcomes: one row is the record, none is true with an empty
// `info`, and several are an error with `info` emptied again. Callers must therefore test both the
// result and `info`.
bool TYKYJDeclareManager::FindMonth(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info) {
    info = nullptr;
    int32_t rows = 0;
    if (!ReadMonth(sdyf, info, rows)) return false;
    if (rows != 1) {
        info = nullptr;
        const std::string line =
            rtl::Format("TYKYJDeclareManager.LoadData 记载申报信息异常，当前结果集：%d。", {rows});
        if (rows == 0) {
            framework::DebugWriteLog(line);
            return true;
        }
        framework::DebugLogError(line);
        FErrorInfo->SetError(1, NoMonthRecordText);
        return false;
    }
    return true;
}

// Reads the database afresh and leaves FCurInfo alone, so the caller gets an object separate from
// the cached record, and changes to one do not show in the other.
void TYKYJDeclareManager::LoadData(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info) {
    info = nullptr;
    framework::RunGuarded(FErrorInfo.Get(), "TYKYJDeclareManager.LoadData", [&] {
        rtl::Ref<IYKYJDeclareInfo> row;
        if (!FindMonth(sdyf, row)) return;
        // Asked for the month's record, the caller needs one: none is the answer's error.
        if (!row) FErrorInfo->SetError(1, NoMonthRecordText);
        info = row;
    });
}

int32_t TYKYJDeclareManager::LoadData(int32_t /*ignored*/, rtl::Ref<IUlv_DeclareInfos>& infos) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TYKYJDeclareManager.LoadData", [&]() -> int32_t {
            if (!infos) NewDeclareInfos(infos);
            // A list handed in is reused. It is emptied before the query, so after a failure it
            // holds no rows of an earlier load.
            infos->Clear();
            const int32_t agent = framework::GlobalVarsKJYWRID();
            auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
            query->SetSQL(SelectAllSQL());
            query->SetParam(0, agent);
            query->SetParam(1, agent);
            if (!query->Open()) {
                FErrorInfo->SetError(1, DBFailedText);
                LogSQLFailure("LoadData", "异常", SelectAllSQL(), query->GetLastError());
                return -1;
            }
            for (; !query->Eof(); query->Next()) {
                auto row = rtl::MakeRef<TYKYJDeclareInfo>();
                ReadDeclareRow(*query, *row);
                infos->AddDeclareInfo(rtl::Ref<IUlv_DeclareInfo>(row.Get()));
            }
            return 0;
        });
}

// --- saving

int32_t TYKYJDeclareManager::WriteRecord(IYKYJDeclareInfo& info, int32_t mark) {
    auto command = framework::GlobalVarsMainDB(NoMainDBText)->NewCommand();
    command->SetSQL(WriteSQL());
    int32_t index = 0;
    for (const TSBZBColumn& c : DeclareColumns()) command->SetParam(index++, c.Value(info));
    command->SetParam(index, mark);
    if (command->Execute()) return 0;
    FErrorInfo->SetError(1, DBFailedText);
    framework::DebugLogFailedSQL(
        rtl::Format("TYKYJDeclareManager.SaveDeclareInfo 执行SQL失败，原因：%s。",
                    {command->GetLastError()}),
        WriteSQL());
    return -1;
}

int32_t TYKYJDeclareManager::SaveDeclareInfo(IUlv_DeclareInfo* info) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TYKYJDeclareManager.SaveDeclareInfo", [&]() -> int32_t {
            // The statement also writes SCSJ and ZFSJ, which the common record lacks, so only a
            // withholding record can be stored.
            auto own = rtl::Query<IYKYJDeclareInfo>(info);
            if (!own) {
                FErrorInfo->SetError(1, "参数异常，非预扣预缴报表不可保存。");
                framework::DebugLogError(
                    "TYKYJDeclareManager.SaveDeclareInfo AItem非预扣预缴类型。");
                return -1;
            }
            return WriteRecord(*own, 0);
        });
}

bool TYKYJDeclareManager::IsDeclared() {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TYKYJDeclareManager.IsDeclared", [&] {
        if (!FInited && Init() != 0) return false;
        rtl::Ref<IYKYJDeclareInfo> info = FCurInfo;
        int32_t rows = 0;
        // Uses ReadMonth rather than FindMonth because a month without a row is an ordinary "not
        // declared" here. The record found stays in the local reference and does not become the
        // cached one. A failed query is thrown on with its own message instead of passing for an
        // undeclared month.
        if (!info && !ReadMonth(FSDYF, info, rows)) throw rtl::Exception(FErrorInfo->GetErrorMsg());
        return info && info->GetSBBZ() == 2;
    });
}

// Reads the month of the agent given instead of the current one. A result of 0 with an empty
// `info` means that this agent has no record; -1 stands for a failure.
int32_t TYKYJDeclareManager::LoadAgentData(int32_t kjywrid, std::string_view sdyf,
                                           rtl::Ref<IYKYJDeclareInfo>& info) {
    info = nullptr;
    return framework::RunGuarded(
        FErrorInfo.Get(), "TYKYJDeclareManager.LoadAgentData", [&]() -> int32_t {
            int32_t rows = 0;
            return ReadMonth(kjywrid, sdyf, info, rows) ? 0 : -1;
        });
}

// --- the pre-declaration checks

bool TYKYJDeclareManager::CanDeclare() {
    // A check that cannot run refuses: every way out but the end answers false.
    return framework::RunGuardedBool(FErrorInfo.Get(), "TYKYJDeclareManager.CanDeclare", [&] {
        rtl::Ref<IYKYJDeclareDataChecker> checker = FCheckers ? FCheckers() : nullptr;
        if (!checker) throw rtl::Exception("创建申报数据检查失败。");
        struct TCheck {
            bool (IYKYJDeclareDataChecker::*Run)();
            const char* Key;
        };
        static const TCheck checks[] = {
            {&IYKYJDeclareDataChecker::CheckWage, "wage"},
            {&IYKYJDeclareDataChecker::CheckLabor, "labor"},
            {&IYKYJDeclareDataChecker::CheckRoyalty, "Royalty"},
            {&IYKYJDeclareDataChecker::CheckFranchise, "Franchise"},
            {&IYKYJDeclareDataChecker::DoCheckWYID, "wage"},
            {&IYKYJDeclareDataChecker::CheckQNJ, "qnj"},
            {&IYKYJDeclareDataChecker::CheckNJLQ, "njlq"},
        };
        bool result = true;
        nlohmann::ordered_json failed = nlohmann::ordered_json::object();
        // Continues after a failed check so that the user learns of the failures in one pass. The
        // error text is fetched at once, before the next check runs on the same checker.
        for (const TCheck& check : checks) {
            if ((checker.Get()->*check.Run)()) continue;
            auto error = checker->GetLastError();
            failed[check.Key] = error ? error->GetErrorMsg() : std::string();
            result = false;
        }
        // Set in the successful case too, where the text is "{}", so callers must go by the return
        // value and not by the presence of an error. A failed labor check gives an object with the
        // key "labor" and the checker's message.
        FErrorInfo->SetError(1, failed.dump());
        return result;
    });
}

// --- the operations on a declaration

int32_t TYKYJDeclareManager::RunChecked(IUlv_DeclareInfo* info, const TOperationTexts& texts,
                                        const std::function<int32_t(IYKYJDeclareInfo&)>& work) {
    const std::string name = std::string("TYKYJDeclareManager.") + texts.Operation;
    return framework::RunGuarded(FErrorInfo.Get(), name, [&]() -> int32_t {
        if (!info) {
            FErrorInfo->SetError(1, texts.MissingText);
            std::string line = texts.MissingLog;
            // The error text was set just above, so the completed line ends with the operation's
            // own MissingText.
            if (line.ends_with("，提示：")) line += FErrorInfo->GetErrorMsg();
            framework::DebugLogError(line);
            return -1;
        }
        auto own = rtl::Query<IYKYJDeclareInfo>(info);
        if (!own) {
            FErrorInfo->SetError(1, "参数异常。");
            framework::DebugLogError(
                "TYKYJDeclareManager.Declare ADeclareInfo "
                "ADeclareInfo未实现预扣预缴申报信息类型。");
            return -1;
        }
        // Worked out from the record's flags at this moment, not from what a view offered earlier.
        // The refusal logs the flags and the allowed actions, enough to retrace the decision in
        // DeclareActionsOf.
        const TDeclareActions allowed = own->GetDeclareActions();
        if (!allowed.Contains(texts.Action)) {
            FErrorInfo->SetError(1, texts.RefusalText);
            framework::DebugLogError(
                rtl::Format("申报记录：唯一识别号【%s】、申报标志【%d】、申报反馈标志【%"
                            "d】、扣款反馈标志【%d】、"
                            "作废标志【%d】不可执行【%s】操作，当前可操作【%s】",
                            {own->GetWYSBH(), own->GetSBBZ(), own->GetSBFKBZ(), own->GetKKFKBZ(),
                             own->GetZFBZ(), DeclareActionNames(TDeclareActions{texts.Action}),
                             DeclareActionNames(allowed)}));
            return -1;
        }
        return work(*own);
    });
}

int32_t TYKYJDeclareManager::Declare(IUlv_DeclareInfo* info, svclib::IProgressView* progress) {
    static const TOperationTexts texts{"Declare", TDeclareAction::daDeclare, "参数异常。",
                                       "TYKYJDeclareManager.Declare ADeclareInfo = nil，提示：",
                                       "当前申报记录不可执行申报操作。"};
    // The progress view pumps messages, so a view may ask again while the first one runs.
    if (FDeclaring) {
        FErrorInfo->SetError(1, "正在申报，请等待本次申报完成。");
        return -1;
    }
    FDeclaring = true;
    const int32_t result = RunChecked(info, texts, [&](IYKYJDeclareInfo& own) {
        // Refused before the record is locked: the report could not carry the company's texts.
        return HeadTextsPass(*FErrorInfo) && DoDeclare(own, progress) ? 0 : -1;
    });
    // Reached on success and refusal alike. A return added between setting and clearing the flag
    // would make every later call answer that a declaration is still running.
    FDeclaring = false;
    return result;
}

int32_t TYKYJDeclareManager::FeedBack(IUlv_DeclareInfo* info, svclib::IProgressView* progress) {
    static const TOperationTexts texts{"FeedBack", TDeclareAction::daFeedback, "参数异常。",
                                       "TYKYJDeclareManager.FeedBack 参数ADeclareInfo = nil。",
                                       "当前申报记录不能执行获取反馈操作。"};
    return RunChecked(info, texts, [&](IYKYJDeclareInfo& own) {
        // Made anew for each call, so the report and the redeclare mark of one run do not carry
        // over into the next.
        TYKYJDeclareFeedback feedback(*this, FClock, FeedbackRequestMaker(FFeedbackRequestMaker));
        bool applied = false;
        if (!feedback.Run(own, progress, applied)) return -1;
        // Code 2 carries the result of saving the report, in contrast to the code 1 of the error
        // texts here. It is set whether or not all answers were applied, so the user can read the
        // report of a partly failed run; when Run itself fails, its own reason stays in place.
        FErrorInfo->SetError(2, framework::SaveReportToTempFile(feedback.Report()));
        return applied ? 0 : -1;
    });
}

int32_t TYKYJDeclareManager::InvalidDeclare(IUlv_DeclareInfo* info,
                                            svclib::IProgressView* progress) {
    static const TOperationTexts texts{
        "InvalidDeclare", TDeclareAction::daCancel, "作废申报参数异常。",
        "TYKYJDeclareManager.InvalidDeclare ADeclareInfo = nil，提示：",
        "当前申报记录不可执行作废操作。"};
    // Needs SBFKBZ 3, ZFBZ other than 2 and KKFKBZ 0 or 3. Once the record is marked pending with
    // ZFBZ 2, a second invalidation is refused while feedback is allowed, which is how the outcome
    // gets fetched.
    return RunChecked(info, texts, [&](IYKYJDeclareInfo& own) {
        return InvalidateDeclaration(*this, own, progress, FClock,
                                     InvalidRequestMaker(FInvalidRequestMaker))
                   ? 0
                   : -1;
    });
}

int32_t TYKYJDeclareManager::StartAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) {
    static const TOperationTexts texts{"StartAmend", TDeclareAction::daStartAmend,
                                       "启动更正参数异常，请联系服务提供商。",
                                       "TYKYJDeclareManager.StartAmend ADeclareInfo = nil，提示：",
                                       "当前申报记录不可执行更正操作。"};
    // Drops what an earlier call left in the shared error info, so an old text is not taken for
    // the outcome of this operation.
    FErrorInfo->Clear();
    return RunChecked(info, texts, [&](IYKYJDeclareInfo& own) {
        return StartAmendDeclaration(*this, own, progress, FClock) ? 0 : -1;
    });
}

int32_t TYKYJDeclareManager::RevokeAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) {
    static const TOperationTexts texts{"RevokeAmend", TDeclareAction::daRevokeAmend,
                                       "撤销更正参数异常，请联系服务提供商。",
                                       "TYKYJDeclareManager.RevokeAmend ADeclareInfo = nil，提示：",
                                       "当前所得月份申报数据不可执行撤销更正操作。"};
    // Open only while SBBZ is not 2 and SBLX is 1, that is, for an amendment not yet declared;
    // after that the action is refused.
    return RunChecked(info, texts, [&](IYKYJDeclareInfo& own) {
        return RevokeAmendDeclaration(*this, own, progress) ? 0 : -1;
    });
}

}  // namespace withholdcore
