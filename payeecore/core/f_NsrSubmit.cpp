/*
 * Submits a list of persons to the tax authority as one compressed message and keeps a database
 * record of each batch. DeclareNSRJCXX drives the run: the persons are checked, the message is
 * built and turned into a request, the persons' new state and the batch record are committed
 * together, and after that the request is posted. The order matters, because a post that fails
 * halfway then finds the batch already stored as pending, where LoadNsrSBInfo picks it up again.
 * Failures are reported through the host's error info, which these methods share.
 */
#include "payeecore/core/f_NsrSubmit.h"

#include <filesystem>
#include <fstream>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/core/f_NsrAnswers.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrSaver.h"
#include "payeecore/core/f_NsrSubmitDoc.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace payeecore {

namespace fs = std::filesystem;

namespace {

constexpr int32_t ReportFileCode = 2;
// SavePersonsAndRecords compares with this code to see whether a step below it has already
// reported a database failure.
constexpr int32_t CodeDBFailed = 1000002;
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
// A post that failed on its way leaves the batch waiting: whether it arrived is the feedback's.
constexpr const char* NotSentText =
    "人员信息报送未完成：%s\r\n"
    "该批次人员已转为等待反馈，请稍后点击【获取反馈】查看税务机关是否收到；"
    "未收到的，获取反馈后可重新报送。";

// The minutes are written "nn" because "mm" is the month. SaveNsrSBInfo stores its times as this
// text and LoadNsrSBInfo parses them back, so a new format has to stay readable there.
std::string LongDateTime(rtl::TDateTime value) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

// The handling person: the verified operator, else the agent's tax clerk, else "无".
std::string HandlingPerson() {
    auto identity =
        framework::AccessService<admincore::IIdentityManager, framework::TAccessorKind::Guarded>(
            "", "[TTaxNsrManager.BulidNsrJCXXJson]");
    if (identity) {
        // By account and password (1) or by QR code (2): the verified value says so, else the
        // login type of a verified operator does.
        const int32_t value = identity->GetVerifiedValue();
        // The login type counts only for a verified operator. With a verified value of 0, no
        // verification and a login type of 2, `type` becomes 0, so the clerk's name is used below.
        const int32_t type = identity->GetVerified() ? identity->GetLoginType() : 0;
        if (value == 1 || value == 2 || type == 1 || type == 2) return identity->GetXM();
    }
    const std::string clerk = framework::GlobalVarsKjywrInfo()->GetBSRXM();
    return clerk.empty() ? "无" : clerk;
}

// A private folder for persons' data.
fs::path PrivateFolder(const std::string& folder) {
    const fs::path path(folder);
    fs::create_directories(path);
    // Replaces the whole permission set, so access for group and others is dropped even if the
    // folder existed before. A failure throws here and stops the caller before a file with
    // persons' data is written.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Narrows a file to reading and writing by its owner. Unlike in PrivateFolder, an error is
// ignored, so a file system that refuses the change does not stop the submission.
void LimitToOwner(const fs::path& file) {
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
}

std::string ReadWholeFile(const fs::path& file) {
    // Binary mode keeps the archive's bytes as they are; text mode would alter line end bytes on
    // Windows.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw rtl::EFileError("无法读取文件：" + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Throws instead of returning null, so callers use the result unchecked. In DeclareNSRJCXX the
// guard turns the exception into -1, and since the batch is committed by then, it stays pending.
rtl::Ref<framework::INetManager> TNsrSubmission::Net() {
    auto net = framework::GlobalVarsJsonNetManager();
    if (!net) throw rtl::Exception("创建网络管理接口失败！");
    return net;
}

rtl::Ref<codedict::IZZLXCodeDict> TNsrSubmission::ZZLXDict() {
    auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!dict) throw rtl::Exception("证照类型字典不可用。");
    return dict;
}

// Works on a new item, so a state set on the copy does not reach the caller's person before the
// save has succeeded. DeclareNSRJCXX makes two copies of each person: one to save and one to
// restore from.
rtl::Ref<INsrItem> TNsrSubmission::StateCopy(INsrItem& person) {
    auto copy = rtl::MakeRef<TNsrItem>();
    copy->CopyFrom(&person);
    copy->SetTagValue("STATE", "2");
    return copy;
}

// Writes both lists in one outer transaction, which encloses the scope SaveNsrSBInfo opens for
// itself. `changed` holds the persons in their new state, `before` the same persons in their old
// one, and `mode` goes on to SaveNsrSBInfo. Leaving without the commit keeps nothing in the
// database, but the lists in memory are not part of the transaction and have to be put back by
// hand.
int32_t TNsrSubmission::SavePersonsAndRecords(INsrItems& changed, INsrItems& before,
                                              INSRSBItems& records, int32_t mode) {
    auto err = FHost.HostErrorInfo();
    auto db = framework::GlobalVarsMainDB();
    dbgate::TTransactionScope transaction(*db);
    bool saved = transaction.Started();
    if (!saved) framework::DebugLogError("[TTaxNsrManager.SaveNsrSBInfo]" + transaction.Error());
    // An empty `changed` is skipped, so records can be written without persons. Each step runs
    // only if the ones before it succeeded.
    saved = saved && (changed.GetCount() == 0 || UpdatePersons(changed) == 0);
    saved = saved && SaveNsrSBInfo(records, mode) == 0;
    if (saved && transaction.Commit()) return 0;
    // The update save merged the new states into the lists already: the old ones go back.
    FHost.HostAllNsrItems()->MergeStateItems(&before);
    FHost.HostCurSdyfNsrItems()->MergeStateItems(&before);
    // The count must follow both merges, since it is taken from the restored states.
    FHost.RecountCurSdyf();
    if (err->GetErrorCode() != CodeDBFailed) err->SetError(CodeDBFailed, DBFailedText);
    return -1;
}

// The update save keeps the persons that succeed and passes over those that fail, so its 0 alone
// does not prove that the list is complete. Comparing the counts makes it all or nothing: with 3
// persons and 2 written the answer is -1, and SavePersonsAndRecords then gives up the whole
// transaction.
int32_t TNsrSubmission::UpdatePersons(INsrItems& persons) {
    int32_t saved = 0;
    if (FSaver.DoSaveObject_update(persons, nullptr, &saved) != 0) return -1;
    return saved == persons.GetCount() ? 0 : -1;
}

// --- registration

int32_t TNsrSubmission::DeclareNSRJCXX(INsrItems* persons, std::string_view params,
                                       svclib::IProgressView* progress) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DeclareNSRJCXX", [&]() -> int32_t {
        err->Clear();
        if (!persons || persons->GetCount() == 0) return -1;
        framework::TFinishedProgress shown(progress, "正在提交人员信息", 100, "进度");
        svclib::IProgressView& view = *shown.operator->();

        view.BeginSubRange(0, 15);
        std::string problems;
        const int32_t checked = CheckDataBeforeDeclare(*persons, problems, view);
        view.EndSubRange();
        if (checked != 0) {
            // A result of -1 without text means that the check itself broke off with an exception.
            // The guard has already stored that error, and an empty report must not replace it.
            if (problems.empty()) return -1;
            err->SetError(ReportFileCode, framework::SaveReportToTempFile(problems));
            return -1;
        }

        view.BeginSubRange(15, 30);
        auto records = rtl::MakeRef<TNSRSBItems>();
        auto record = records->NewNSRSBItem();
        std::string json;
        const bool built = BulidNsrJCXXJson(json, *persons, view, *record);
        view.EndSubRange();
        if (!built) return -1;

        auto funcs = framework::GlobalVarsBaseFuncs();
        // This number ties the batch together: it goes into the request, into the record's YBLSH
        // and into each person's WYSBH. The record's own WYSBH is a different value, set by
        // BulidNsrJCXXJson.
        const std::string yblsh = funcs->NewSerialNo();
        std::string requestParams;
        // SBMM is the one value taken over from the caller's `params`; other entries do not reach
        // the request.
        funcs->SetParamValue(requestParams, "SBMM", funcs->GetParamValue(params, "SBMM"));
        funcs->SetParamValue(requestParams, "YBLSH", yblsh);
        record->SetYBLSH(yblsh);
        std::string request;
        // The request is finished before the database is touched, so a failure up to here leaves
        // the persons free to be submitted again.
        if (framework::GlobalVarsCAManager()->BuildSFPZRequest(requestParams, json, request) != 0) {
            return -1;
        }

        // The persons' new state and the record are one transaction: no person ends awaiting
        // feedback without the record that feedback asks about.
        const int32_t count = persons->GetCount();
        auto changed = rtl::MakeRef<TNsrItems>();
        auto before = rtl::MakeRef<TNsrItems>();
        view.BeginSubRange(30, 50);
        view.SetCaption("正在刷新人员状态...");
        view.SetMax(count);
        for (int32_t i = 0; i < count; ++i) {
            view.SetPosition(i);
            framework::ProcessMessages();
            auto source = persons->GetNsrItem(i);
            // The old state has to be copied while `source` is still unchanged; these copies are
            // what a failed save merges back.
            before->AddNsr(StateCopy(*source));
            auto copy = StateCopy(*source);
            copy->SetSBZT(1);
            copy->SetWYSBH(yblsh);
            changed->AddNsr(copy);
        }
        view.EndSubRange();
        // The persons' new state and the record are one transaction: no person ends awaiting
        // feedback without the record that feedback asks about.
        view.BeginSubRange(50, 80);
        const int32_t saved = SavePersonsAndRecords(*changed, *before, *records, 1);
        view.EndSubRange();
        view.SetPosition(82);
        if (saved != 0) return -1;
        view.SetPosition(85);
        // The caller's own objects follow only after the commit. If they were changed earlier, a
        // failed save would leave them showing a submission that the database does not know.
        for (int32_t i = 0; i < count; ++i) {
            persons->GetNsrItem(i)->SetSBZT(1);
            persons->GetNsrItem(i)->SetWYSBH(yblsh);
        }

        view.SetCaption("正在发送报送...");
        view.SetPosition(90);
        auto net = Net();
        auto info = net->NewNetInfo("J063");
        // The batch is committed by now, so this exit also leaves the persons waiting for
        // feedback.
        if (!info) {
            err->Assign(net->GetErrorInfo().Get());
            return -1;
        }
        info->SetRequestText(request);
        if (net->HttpPost(info.Get()) != 0) {
            // The persons and the record stay pending: the feedback decides.
            const std::string reason = net->GetErrorInfo()->GetErrorMsg();
            framework::DebugLogError("TTaxNsrManager.DeclareNSRJCXX  " + reason);
            // The server's own answer speaks for itself; without one the clerk must learn
            // where the batch stands.
            if (answers::ReadJsonAnswer(info->GetResponseText()).Object) {
                err->Assign(net->GetErrorInfo().Get());
            } else {
                err->SetError(1, rtl::Format(NotSentText, {reason}));
            }
            return -1;
        }
        view.SetPosition(100);
        return 0;
    });
}

// Collects the problems of all persons instead of stopping at the first, so the user can correct
// them in one go. One person can add up to three entries. The caller tells a failed check from a
// broken one by whether `text` is empty.
int32_t TNsrSubmission::CheckDataBeforeDeclare(INsrItems& persons, std::string& text,
                                               svclib::IProgressView& view) {
    auto err = FHost.HostErrorInfo();
    text.clear();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.CheckDataBeforeDeclare", [&] {
        auto dict = ZZLXDict();
        const std::string sfz = SFZCode();
        view.SetCaption("正在校验人员信息...");
        view.SetMax(persons.GetCount());
        for (int32_t i = 0; i < persons.GetCount(); ++i) {
            view.SetPosition(i);
            auto person = persons.GetNsrItem(i);
            // Starts with a line break and is repeated for each problem, so every entry stands on
            // its own line and names its person.
            const std::string lead = std::string(CRLF) + "姓名：" + person->GetXM() +
                                     " 证照类型： " + dict->GetNameByCode(person->GetZZLX()) +
                                     " 证照号码： " + person->GetZZHM();
            // Fails only when the general flag is set and none of the three detailed ones is; a
            // single detailed flag is enough.
            if (person->GetSFCJLSGL() && !person->GetSFCJ() && !person->GetSFLS() &&
                !person->GetSFGL()) {
                text += lead + " 校验不通过：需要勾选[是否残疾]、[是否烈属]、[是否孤老]。";
            }
            // Only -1 counts as a mismatch; any other answer of VerifyZzlxGj passes here.
            if (person->VerifyZzlxGj(person->GetZZLX(), person->GetGJ()) == -1) {
                text += lead + " 证照类型与国籍地区不匹配，请确认。";
            }
            // Counts characters, not bytes: five full-width digits take 15 bytes in UTF-8 but
            // count as 5. Only a length of exactly 15 is caught here, so a number of 17 characters
            // passes this test.
            if (person->GetZZLX() == sfz && rtl::Utf8ToUtf32(person->GetZZHM()).size() == 15) {
                text += lead +
                        " 根据要求，使用居民身份证采集的人员，身份证件号码必须为18位，请修改为18位"
                        "后再报送。";
            }
        }
        return text.empty() ? 0 : -1;
    });
}

// Writes the persons to a document, compresses it and embeds the archive as Base64 in `json`. It
// also fills `record` for the batch except for YBLSH, which the caller sets. On false the reason
// is in the error info and `json` must not be used.
bool TNsrSubmission::BulidNsrJCXXJson(std::string& json, INsrItems& persons,
                                      svclib::IProgressView& view, INSRSBItem& record) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuardedBool(err.Get(), "TTaxNsrManager.BulidNsrJCXXJson", [&] {
        auto funcs = framework::GlobalVarsBaseFuncs();
        auto agent = framework::GlobalVarsKjywrInfo();
        const fs::path folder = PrivateFolder(framework::GlobalVarsSubAppInfo()->GetTempPath());
        const fs::path document = folder / submitdoc::DocumentName;
        // The archive gets a new name on each run, while the document keeps a fixed name and is
        // overwritten each time.
        const fs::path archive = folder / ("CompressedFile_" + funcs->NewSerialNo() + ".zip");
        const std::string jywysbh =
            framework::GlobalVarsSysConfig()->GetChannelID() + "_" + funcs->NewSerialNo();

        submitdoc::THeader header;
        header.Kjywrdjxh = agent->GetDJXH();
        header.Jywysbh = jywysbh;
        header.Jbrxm = HandlingPerson();
        header.Slswjg = agent->GetZGSWSKFJ_DM();
        header.Bmbh = agent->GetBMBH();
        header.Today = rtl::FormatDateTime("yyyy-MM-dd", rtl::Date());
        {
            std::ofstream out(document, std::ios::binary | std::ios::trunc);
            if (!out) throw rtl::EFileError("无法写入文件：" + document.string());
            // The limit is set while the file is still empty, before any person is written to it.
            LimitToOwner(document);
            auto dict = ZZLXDict();
            view.SetCaption("正在组织报送信息...");
            view.SetMax(persons.GetCount());
            submitdoc::WriteDocument(out, header, persons, *dict, [&](int32_t i) {
                view.SetPosition(i);
                // Handles waiting messages at every hundredth person only: for 250 persons at 0,
                // 100 and 200.
                if (i % 100 == 0) framework::ProcessMessages();
            });
            // Closing writes out what is still buffered, so a full disk may show only now. The
            // file must also be complete before CompressFiles reads it.
            out.close();
            if (!out) throw rtl::EFileError("无法写入文件：" + document.string());
        }
        if (!funcs->CompressFiles(document.string() + "\n", archive.string())) {
            framework::DebugLogError(
                "[TTaxNsrManager.BulidNsrJCXXJson]组织请求报文失败。原因：压缩失败。");
            err->SetError(1000001, "组织请求报文失败。原因：压缩失败。");
            return false;
        }
        LimitToOwner(archive);
        // Base64 text contains no quotes or backslashes, so the archive can be placed in the JSON
        // string without escaping.
        json = "{\"jywysbh\": \"" + jywysbh + "\",\"data\": \"" +
               funcs->Base64Encode(ReadWholeFile(archive)) + "\"}";
        // LoadNsrSBInfo selects on this value, so it is what makes the batch count as pending.
        record.SetSBZT(1);
        record.SetSBSJ(rtl::Now());
        record.SetFKSJ(rtl::MinDateTime);
        record.SetFKXX("");
        record.SetWYSBH(jywysbh);
        return true;
    });
}

// Inserts the records when `mode` is 1 and updates them by KJYWRID and YBLSH otherwise. The
// records are saved together or not at all: the first failure returns before the commit.
int32_t TNsrSubmission::SaveNsrSBInfo(INSRSBItems& records, int32_t mode) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.SaveNsrSBInfo", [&]() -> int32_t {
        auto db = framework::GlobalVarsMainDB();
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) {
            err->SetError(CodeDBFailed, DBFailedText);
            return -1;
        }
        if (records.GetCount() == 0) return 0;
        const int32_t agent = framework::GlobalVarsKjywrInfo()->GetKJYWRID();
        auto cmd = db->NewCommand();
        cmd->SetSQL(mode == 1
                        ? "INSERT INTO NSRJCXXSBB(KJYWRID, YBLSH, SBZT, SBSJ, FKSJ, FKXX, WYSBH) "
                          "VALUES(:KJYWRID, :YBLSH, :SBZT, :SBSJ, :FKSJ, :FKXX, :WYSBH)"
                        : "UPDATE NSRJCXXSBB SET SBZT=:SBZT, SBSJ=:SBSJ, FKSJ=:FKSJ, FKXX=:FKXX, "
                          "WYSBH=:WYSBH WHERE KJYWRID=:KJYWRID AND YBLSH=:YBLSH");
        for (int32_t i = 0; i < records.GetCount(); ++i) {
            auto record = records.GetNSRSBItem(i);
            cmd->SetParam("KJYWRID", agent);
            cmd->SetParam("YBLSH", record->GetYBLSH());
            cmd->SetParam("SBZT", record->GetSBZT());
            cmd->SetParam("SBSJ", LongDateTime(record->GetSBSJ()));
            cmd->SetParam("FKSJ", LongDateTime(record->GetFKSJ()));
            cmd->SetParam("FKXX", record->GetFKXX());
            cmd->SetParam("WYSBH", record->GetWYSBH());
            // An update has to hit exactly one row. If the second of three records matches none,
            // RowsAffected is 0 and the call fails, although the statement itself ran without an
            // error.
            if (!cmd->Execute() || (mode != 1 && cmd->RowsAffected() != 1)) {
                framework::DebugLogError("[TTaxNsrManager.SaveNsrSBInfo]执行SQL失败：" +
                                         cmd->GetLastError());
                err->SetError(CodeDBFailed, DBFailedText);
                return -1;
            }
        }
        if (!transaction.Commit()) {
            err->SetError(CodeDBFailed, DBFailedText);
            return -1;
        }
        return 0;
    });
}

// Reads the current agent's batches that are still pending. A null `records` gets a new list; a
// list passed in is reused.
int32_t TNsrSubmission::LoadNsrSBInfo(rtl::Ref<INSRSBItems>& records) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.LoadNsrSBInfo", [&]() -> int32_t {
        if (!records) records = rtl::MakeRef<TNSRSBItems>();
        auto query = framework::GlobalVarsMainDB()->NewQuery();
        // In the order of submission: the last one's summary leads the feedback report.
        query->SetSQL(
            "SELECT YBLSH, SBZT, SBSJ, FKSJ, FKXX, WYSBH FROM NSRJCXXSBB WHERE SBZT = 1 AND "
            "KJYWRID = :KJYWRID ORDER BY ROWID");
        query->SetParam("KJYWRID", framework::GlobalVarsKjywrInfo()->GetKJYWRID());
        if (!query->Open()) {
            framework::DebugLogError("[TTaxNsrManager.LoadNsrSBInfo]" + query->GetLastError());
            err->SetError(2002007, "查询数据库信息失败！");
            return -1;
        }
        // Cleared only after the query has opened, so a failed query leaves the caller's list as
        // it was.
        records->Clear();
        for (; !query->Eof(); query->Next()) {
            auto row = query->GetRecord();
            auto record = records->NewNSRSBItem();
            record->SetYBLSH(row->FieldByName("YBLSH")->AsString());
            record->SetSBZT(row->FieldByName("SBZT")->AsInteger());
            // A time that cannot be parsed becomes MinDateTime instead of failing the load, so one
            // bad row does not hide the other batches.
            record->SetSBSJ(rtl::TryParseDateTime(row->FieldByName("SBSJ")->AsString())
                                .value_or(rtl::MinDateTime));
            record->SetFKSJ(rtl::TryParseDateTime(row->FieldByName("FKSJ")->AsString())
                                .value_or(rtl::MinDateTime));
            record->SetFKXX(row->FieldByName("FKXX")->AsString());
            record->SetWYSBH(row->FieldByName("WYSBH")->AsString());
        }
        return 0;
    });
}

}  // namespace payeecore
