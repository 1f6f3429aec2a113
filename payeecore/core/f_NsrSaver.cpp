/*
 * Carries changes to persons into the database and then into the manager's two person lists,
 * counters and error info. SaveObjects picks insert, update or delete from the parameters; each of
 * the three opens one batch transaction, puts its writes in savepoints so that one person's
 * failure does not cost the others, and brings the lists into line after the commit. VerifyObject
 * and VerifyChangeZZLXZZHM judge a record against the month list without writing it; SaveObjects
 * and ChangeZZLXZZHM do not call them. The remaining methods change single fields or the month, or
 * look for persons that stand in the way of a declaration.
 */
#include "payeecore/core/f_NsrSaver.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_MessagePump.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_NsrBatchChecks.h"
#include "payeecore/core/f_NsrBDImpl.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrVieify.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"

namespace payeecore {

namespace {

constexpr std::string_view Separator = framework::ReportRule;
// These codes tell the reader of the error info how to take its text: as the message itself, or as
// what SaveReportToTempFile returned for a longer report.
constexpr int32_t CodeMessage = 1;
constexpr int32_t CodeReportFile = 2;

std::string NowText() { return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()); }

std::string ParamOf(std::string_view params, std::string_view name) {
    return framework::GetBaseFuncs()->GetParamValue(params, name);
}

// Runs the writes of one person in a savepoint of the open transaction: a person whose writes
// fail leaves nothing behind, the persons before it stay.
bool InSavepoint(dbgate::IDBMechanism& db, const std::function<bool()>& write) {
    // When the savepoint cannot be opened the write does not run at all, and the caller counts the
    // person as failed.
    if (!db.StartTransaction()) return false;
    bool ok = false;
    try {
        ok = write();
    } catch (...) {
        // Undone before the exception goes on, so that the outer transaction is not left with an
        // open savepoint inside it.
        db.Rollback();
        throw;
    }
    // A commit that fails falls through to the rollback and counts like a refused write.
    if (ok && db.Commit()) return true;
    db.Rollback();
    return false;
}

// New persons written in one savepoint.
constexpr size_t InsertGroupSize = 100;

// The batch transaction: a savepoint inside a caller's transaction.
using TBatchTransaction = dbgate::TRequiredTransaction;

// The next staff number from its digits: the value plus one at the width of the digits.
std::string ZeroFilled(int64_t value, size_t width) {
    // Only pads; the caller has already raised the value. The width is a minimum, not a limit: 7
    // at width 3 gives 007, while 1000 at width 3 stays 1000.
    std::string digits = rtl::IntToStr(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

// Looks for the whole mark in capitals with its closing semicolon, so SAVETYPE=INSERT at the end
// of the text without a semicolon gives 0. When several marks are present, insert wins over update
// and update over delete. SaveObjects and VerifyObject both rely on these numbers.
int32_t getSaveType(std::string_view params) {
    if (params.find("SAVETYPE=INSERT;") != std::string_view::npos) return 1;
    if (params.find("SAVETYPE=UPDATE;") != std::string_view::npos) return 2;
    if (params.find("SAVETYPE=DELETE;") != std::string_view::npos) return 3;
    return 0;
}

// Makes the DAO draw its new ids from the host. The lambda keeps a bare pointer to this object, so
// the source may not outlive the saver.
TNsrSaver::TNsrSaver(INsrManagerHost& host) : FHost(host), FLoader(host) {
    GetNsrDAO().SetUniqueIDSource([this] { return FHost.NewUniqueID(); });
}

// Without this the DAO would keep a lambda whose saver is gone.
TNsrSaver::~TNsrSaver() { GetNsrDAO().SetUniqueIDSource(nullptr); }

// --- saving by intent

int32_t TNsrSaver::SaveObjects(INsrItems* persons, std::string_view params, bool askUpdate,
                               rtl::Ref<svclib::IProgressView> view) {
    // Returns 0 once a batch has run, even when single persons failed in it: those are told in the
    // error info. A caller that needs the outcome for a person must read it there.
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.SaveObjects", [&]() -> int32_t {
        // Nothing to save counts as success with a message, and no notice is sent.
        if (!persons || persons->GetCount() == 0) {
            err->SetError(CodeMessage, "没有人员记录保存！");
            return 0;
        }
        int32_t result = -1;
        switch (getSaveType(params)) {
            case 1:
                result = DoSaveObject_insert(*persons, view, askUpdate);
                break;
            case 2: {
                // The update only moves the view it gets, so the view is started and finished
                // here; insert and delete do both themselves. The maximum of 100 holds until
                // DoSaveObject_update sets its own.
                auto shown = framework::ProgressViewOrDefault(view);
                shown->Start("", 100, "");
                try {
                    result = DoSaveObject_update(*persons, shown);
                } catch (...) {
                    shown->Finish();
                    throw;
                }
                shown->Finish();
                break;
            }
            case 3:
                result = DoSaveObject_delete(*persons, view);
                break;
            default:
                // An unknown SAVETYPE leaves the error info as it was: no text explains this -1.
                return -1;
        }
        // One notice for the whole batch, sent after its commit, so that listeners read the
        // finished rows.
        if (result == 0) FHost.NotifyNsrTablesChanged();
        return result;
    });
}

// Inserts the records whose certificate, ZZLX with ZZHM, is not in the full list and updates the
// stored person for the others. Written persons are gathered in added and updated and join the
// lists after the commit, so an exception on the way leaves both lists without them. The result is
// 0 on every normal path.
int32_t TNsrSaver::DoSaveObject_insert(INsrItems& persons, rtl::Ref<svclib::IProgressView> view,
                                       bool askUpdate) {
    auto err = FHost.HostErrorInfo();
    auto all = FHost.HostAllNsrItems();
    auto current = FHost.HostCurSdyfNsrItems();
    auto& dao = GetNsrDAO();
    auto db = framework::GlobalVarsMainDB();
    auto added = rtl::MakeRef<TNsrItems>();
    auto updated = rtl::MakeRef<TNsrItems>();
    std::string failures, refusals;
    bool followAnswer = false, followMark = false;
    const int32_t count = persons.GetCount();
    auto shown = framework::ProgressViewOrDefault(std::move(view));
    shown->Start("正在保存人员信息，请稍等", count, "进度");

    // Whether the stored person is to be updated by the record.
    auto askUpdateOf = [&](INsrItem& record, INsrItem& stored) {
        // Without askUpdate every stored person is overwritten; otherwise the user is asked until
        // an answer is marked to hold for the rest.
        if (!askUpdate) return true;
        if (followMark) return followAnswer;
        // The question is put only for a person with a row for the current month. Say A and C have
        // one and B has not: A is asked about, and if that answer is not marked for the rest, B is
        // taken over and sets the mark itself, so C is updated unasked.
        auto rows = stored.GetNsrBDItems();
        if (rows && rows->GetNsrBDItemBySDYF(CurrentSDYF())) {
            bool checked = false;
            followAnswer = framework::GetUIService()->ConfirmWithCheck(
                               rtl::Format("人员[%s]已经存在，是否更新？", {record.GetXM()}),
                               "后续人员执行相同操作。", checked) == 1;
            followMark = checked;
            return followAnswer;
        }
        // A person not valid this month is taken over without a question, and so is the rest.
        followAnswer = followMark = true;
        return true;
    };

    // New persons are written in groups, each in one savepoint: a savepoint a person cost the
    // save most of its time, SQLite copying every page a savepoint changes. A group that fails
    // is undone whole and written again person by person, so that only the person that fails is
    // lost and nothing of it stays.
    std::vector<rtl::Ref<INsrItem>> group;
    group.reserve(InsertGroupSize);
    // An empty group does nothing, which lets the callers flush without a test. A group of one
    // skips the joint attempt, since the loop below gives it a savepoint of its own anyway.
    const auto writeGroup = [&] {
        const bool together = group.size() > 1 && InSavepoint(*db, [&] {
            for (const auto& person : group) {
                if (dao.InsertNsr(*person) != 0) return false;
            }
            return true;
        });
        // After a joint success this loop only stamps and collects. After a joint failure it
        // writes each person again: with one bad person in 100, the other 99 are saved and one
        // line joins the failures.
        for (const auto& person : group) {
            if (!together && !InSavepoint(*db, [&] { return dao.InsertNsr(*person) == 0; })) {
                failures += rtl::Format("增加人员[%s]失败！", {person->GetXM()}) + CRLF;
                continue;
            }
            // Stamped after the write succeeded, so a failed person keeps its former GXSJ.
            person->SetGXSJ(NowText());
            added->AddNsr(person);
        }
        group.clear();
    };

    try {
        // Declared inside the try, so it is already destroyed when the handler below runs.
        TBatchTransaction transaction(*db);
        for (int32_t i = 0; i < count; ++i) {
            shown->SetPosition(i);
            if (i % 100 == 0) framework::ProcessMessages();
            auto person = persons.GetNsrItem(i);
            // Searched in the full list, not the month list, so a person known only from other
            // months is updated rather than inserted a second time. The list does not yet hold
            // what this loop has added.
            const int32_t index = all->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM());
            if (index < 0) {
                person->SaveCurBDInfo();
                group.push_back(person);
                // 250 new persons in a row are written as 100, 100 and 50, the last 50 by the call
                // after the loop.
                if (group.size() == InsertGroupSize) writeGroup();
                continue;
            }
            // What comes before is written before.
            writeGroup();
            auto stored = all->GetNsrItem(index);
            if (!askUpdateOf(*person, *stored)) {
                refusals += rtl::Format("人员[%s]在系统中已经存在！", {person->GetXM()}) + CRLF;
                continue;
            }
            // The record takes the stored id, so that the update and the later merge meet the
            // stored person and not a new one.
            person->SetNSRID(stored->GetNSRID());
            // The record may come without month rows; it needs a list before it can take over
            // those of the stored person. SaveCurBDInfo follows last, so that it works on the rows
            // taken over.
            if (!person->GetNsrBDItems()) person->SetNsrBDItems(rtl::MakeRef<TNsrBDItems>());
            person->GetNsrBDItems()->AssignNsrBDItems(stored->GetNsrBDItems().Get());
            person->SaveCurBDInfo();
            if (!InSavepoint(*db, [&] { return dao.UpdateNsr(*person) == 0; })) {
                failures += rtl::Format("更新[%s]人员基础信息失败！", {person->GetXM()}) + CRLF;
                continue;
            }
            person->SetGXSJ(NowText());
            updated->AddNsr(person);
        }
        writeGroup();
        transaction.Commit();
    } catch (...) {
        shown->Finish();
        throw;
    }
    // Added persons are appended and updated ones merged, in both lists. The counting below must
    // wait for this, because the counters are taken from the month list.
    current->AddNsrItems(added.Get());
    current->MergeStateItems(updated.Get());
    all->AddNsrItems(added.Get());
    all->MergeStateItems(updated.Get());
    // Counting every person of the month after each add made one add cost in proportion to
    // the company.
    if (updated->GetCount() == 0)
        FHost.CountAddedCurSdyf(*added);
    else
        FHost.RecountCurSdyf();
    shown->Finish();

    const int32_t addedCount = added->GetCount(), updatedCount = updated->GetCount();
    // A single person gets a plain message instead of a report file. At most one of refusals and
    // failures is filled then; if both are empty and nobody was added, the update succeeded.
    if (count == 1) {
        auto person = persons.GetNsrItem(0);
        if (addedCount == 1) {
            err->SetError(CodeMessage, rtl::Format("新增人员[%s]成功。", {person->GetXM()}));
        } else if (!refusals.empty() || !failures.empty()) {
            const std::string& text = refusals.empty() ? failures : refusals;
            // Each line ends in CRLF, two characters, which the message drops.
            err->SetError(CodeMessage, text.substr(0, text.size() - 2));
        } else {
            err->SetError(CodeMessage, rtl::Format("修改人员[%s]成功。", {person->GetXM()}));
        }
        return 0;
    }

    const std::string summary =
        updatedCount == 0
            ? rtl::Format("共[%d]个人员，其中[%d]个人员新增成功。", {count, addedCount})
            : rtl::Format("共[%d]个人员，其中成功新增[%d]个人员、成功更新[%d]个人员。",
                          {count, addedCount, updatedCount});
    // The summary has no line break of its own: the separator follows on its line.
    std::string report =
        std::string(Separator) + CRLF + summary + framework::ReportBanner("保存人员信息");
    // Refusals come before failures, and an empty part leaves no separator behind.
    for (const std::string* part : {&refusals, &failures}) {
        if (!part->empty()) report += CRLF + *part + CRLF + std::string(Separator) + CRLF;
    }
    if (addedCount + updatedCount > 0) {
        report += std::string(CRLF) + "详细信息：" + CRLF;
        for (int32_t i = 0; i < addedCount; ++i)
            report += rtl::Format("新增人员[%s]成功！", {added->GetNsrItem(i)->GetXM()}) + CRLF;
        for (int32_t i = 0; i < updatedCount; ++i)
            report += rtl::Format("修改人员[%s]成功！", {updated->GetNsrItem(i)->GetXM()}) + CRLF;
        report += CRLF + std::string(Separator) + CRLF;
    }
    framework::DebugWriteLog(rtl::Format("所得月份[%s]导入人员信息：", {CurrentSDYF()}) + summary);
    err->SetError(CodeReportFile, framework::SaveReportToTempFile(report));
    return 0;
}

// Writes each person in its own savepoint and goes on after a failure, so the result is 0 whenever
// the batch runs through; a caller that must know how many were written passes savedOut.
// Exceptions are not caught here: the view is finished by whoever started it.
int32_t TNsrSaver::DoSaveObject_update(INsrItems& persons, rtl::Ref<svclib::IProgressView> view,
                                       int32_t* savedOut) {
    auto err = FHost.HostErrorInfo();
    auto& dao = GetNsrDAO();
    auto db = framework::GlobalVarsMainDB();
    const int32_t count = persons.GetCount();
    auto shown = framework::ProgressViewOrDefault(std::move(view));
    // Ten steps more than persons: the loop uses 0 to count - 1, the merging and counting below
    // move from count + 2 to count + 8, and the end is count + 10.
    shown->SetMax(count + 10);
    std::string report = framework::ReportBanner("修改人员信息");
    std::string lastFailure;
    int32_t saved = 0;
    {
        TBatchTransaction transaction(*db);
        for (int32_t i = 0; i < count; ++i) {
            shown->SetCaption("正在保存纳税人信息");
            shown->SetPosition(i);
            if (i % 10 == 0) framework::ProcessMessages();
            auto person = persons.GetNsrItem(i);
            person->SaveCurBDInfo();
            if (!InSavepoint(*db, [&] { return dao.UpdateNsr(*person) == 0; })) {
                lastFailure = rtl::Format("更新[%s]人员基础信息失败！", {person->GetXM()});
                report += lastFailure + CRLF;
                continue;
            }
            // Set only after the row is written, so a failed person's flag and time stay as they
            // were.
            person->SetGXBZ(1);
            person->SetGXSJ(NowText());
            ++saved;
        }
        transaction.Commit();
    }
    auto step = [&](int32_t offset) {
        shown->SetPosition(count + offset);
        framework::ProcessMessages();
    };
    step(2);
    // Both lists are merged before the recount, which reads the month list.
    FHost.HostCurSdyfNsrItems()->MergeStateItems(&persons);
    step(4);
    FHost.HostAllNsrItems()->MergeStateItems(&persons);
    step(6);
    FHost.RecountCurSdyf();
    step(8);

    // With one person lastFailure can only hold that person's text. An empty list, which PLXGSX
    // can pass, takes the other branch and gets a report of zero persons.
    if (count == 1) {
        err->SetError(CodeMessage, saved == 1 ? rtl::Format("修改人员[%s]成功。",
                                                            {persons.GetNsrItem(0)->GetXM()})
                                              : lastFailure);
    } else {
        report += CRLF + framework::ReportBanner(
                             rtl::Format("共[%d]个人员，其中[%d]个人员修改成功。", {count, saved}));
        err->SetError(CodeReportFile, framework::SaveReportToTempFile(report));
    }
    shown->SetPosition(count + 10);
    if (savedOut) *savedOut = saved;
    return 0;
}

// Deletes the persons nothing speaks against and takes the others out of the caller's list: of
// three selected with one refused, persons holds two afterwards. Callers must not count on their
// list staying whole. The result is 0 even when nobody could be deleted.
int32_t TNsrSaver::DoSaveObject_delete(INsrItems& persons, rtl::Ref<svclib::IProgressView> view) {
    auto err = FHost.HostErrorInfo();
    auto all = FHost.HostAllNsrItems();
    auto current = FHost.HostCurSdyfNsrItems();
    auto& dao = GetNsrDAO();
    auto db = framework::GlobalVarsMainDB();
    const int32_t selected = persons.GetCount();
    auto shown = framework::ProgressViewOrDefault(std::move(view));
    shown->Start("正在删除人员信息。", selected, "进度");
    std::string report = framework::ReportBanner("删除人员信息");
    std::string lastMessage;
    int32_t deleted = 0;

    // The delete marks of the records reach the manager's persons of the same NSRID.
    auto copyMarks = [&] {
        // After a full run the list holds just the deleted records. A record that is the manager's
        // own object needs no copying, and one without a listed counterpart is passed over.
        for (int32_t i = 0; i < persons.GetCount(); ++i) {
            auto record = persons.GetNsrItem(i);
            auto listed = all->GetNsrItem(all->IndexOfNsrID(record->GetNSRID()));
            if (listed && listed.Get() != record.Get()) listed->CopyFrom(record.Get());
        }
    };

    try {
        TBatchTransaction transaction(*db);
        // Backwards, because refused persons are removed from the list on the way and that must
        // not shift the indexes still to come. The progress still rises: with three persons, i
        // runs 2, 1, 0 and the position 1, 2, 3.
        for (int32_t i = selected - 1; i >= 0; --i) {
            shown->SetPosition(selected - i);
            if (i % 100 == 0) framework::ProcessMessages();
            auto person = persons.GetNsrItem(i);
            bool removed = false;
            // The first obstacle found gives the message: special deduction data, then income
            // details, then an SBZT of 1, then a ZZRDJXH or ZZRDZDAH already present. DeleteNsr is
            // reached only when none of them applies.
            if (dao.checkExistZXKCData(*person, "")) {
                lastMessage = rtl::Format(
                    "人员[%s]"
                    "不能删除，因为存在专项附加扣除信息。若该人员已离职或退休，请将人员状态修改为非"
                    "正常。",
                    {person->GetXM()});
            } else if (dao.checkExistMxData(*person, "")) {
                lastMessage = rtl::Format(
                    "人员[%s]"
                    "不能删除，因为存在收入明细数据。若该人员已离职或退休，请将人员状态修改为非正常"
                    "。",
                    {person->GetXM()});
            } else if (person->GetSBZT() == 1) {
                lastMessage = rtl::Format("姓名[%s]证照号码[%s]报送状态为待反馈，不允许删除。",
                                          {person->GetXM(), person->GetZZHM()});
            } else if (person->GetZZRDJXH().empty() && person->GetZZRDZDAH().empty()) {
                removed = InSavepoint(*db, [&] { return dao.DeleteNsr(*person) == 0; });
                lastMessage = rtl::Format(removed ? "删除人员[%s]成功！" : "删除人员[%s]失败！",
                                          {person->GetXM()});
            } else {
                lastMessage = rtl::Format(
                    "姓名[%s]证照号码[%s]]"
                    "信息已报送过局端，不允许删除。若该人员已离退，请修改人员状态。",
                    {person->GetXM(), person->GetZZHM()});
            }
            report += lastMessage + CRLF;
            if (removed) {
                ++deleted;
            } else {
                persons.Delete(i);
            }
        }
        transaction.Commit();
    } catch (...) {
        // The batch did not commit, so no delete mark may remain: the marks are brought to the
        // listed persons and reset there, and nobody leaves the lists.
        copyMarks();
        all->ResetStateItems();
        current->ResetStateItems();
        shown->Finish();
        throw;
    }
    copyMarks();
    // Only after the commit do the marked persons leave the lists. The recount follows, because it
    // reads the month list.
    current->DeleteStateItems();
    all->DeleteStateItems();
    FHost.RecountCurSdyf();
    shown->Finish();

    if (selected == 1) {
        err->SetError(CodeMessage, lastMessage);
    } else {
        report += CRLF + framework::ReportBanner(rtl::Format(
                             "共选择了[%d]个人员，其中[%d]个人员被删除了。", {selected, deleted}));
        err->SetError(CodeReportFile, framework::SaveReportToTempFile(report));
    }
    return 0;
}

// --- checks before saving

int32_t TNsrSaver::VerifyObject(INsrItem* person, std::string& caption, std::string_view params) {
    // Returns 0 for a record that may be saved, 4 when the user should confirm first, and -1 when
    // it is refused; the error info holds the question or the reason. The variable result changes
    // only at the very end, so every early return and every exception gives -1. That is why
    // RunGuarded's own return value is not used.
    auto err = FHost.HostErrorInfo();
    int32_t result = -1;
    framework::RunGuarded(err.Get(), "TTaxNsrManager.VerifyObject", [&]() -> int32_t {
        err->Clear();
        caption.clear();
        if (!person) return result;
        bool pending = false;
        std::string propName;
        // Vieify tests the record by itself and names a property, from which the caption for the
        // user is made. The error info takes over its text; a later check that finds something
        // replaces it.
        const int32_t checked = person->Vieify(propName, params);
        caption = FHost.ColumnCaptionOf(propName);
        err->Assign(person->GetLastError().Get());
        if (checked == -1) return result;
        // A 4 is remembered, not returned: the checks against the other persons follow, and a
        // refusal by one of them outweighs the open question.
        if (checked == 4) {
            pending = true;
            if (framework::GetGlobalVars()->GetSysConfig()->GetIsHintImpSFZCheckBitError())
                FHost.SetVerifyHint(true);
        }

        auto current = FHost.HostCurSdyfNsrItems();
        auto dict = ZZLXDict();
        const int32_t saveType = getSaveType(params);
        const bool batchImport = ParamOf(params, "EDITSTATE") == "3";
        const std::string changed = ParamOf(params, "COL_USERCHANGE");
        // The certificate is compared with the month list when it may be new there: on insert,
        // when COL_USERCHANGE names ZZLX or ZZHM, or for an update from a batch import. An
        // ordinary edit of other columns skips this, or a stored person would collide with itself.
        const bool certificateChecked =
            saveType == 1 || changed.find("ZZLX") != std::string::npos ||
            changed.find("ZZHM") != std::string::npos || (saveType == 2 && batchImport);
        // Searches the month list only. A person stored just for other months is not found here,
        // and DoSaveObject_insert puts no question about it either.
        auto storedOf = [&] {
            return current->GetNsrItem(
                current->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM()));
        };
        const std::string typeName = dict->GetNameByCode(person->GetZZLX());

        if (certificateChecked) {
            auto stored = storedOf();
            if (stored) {
                if (saveType == 1 || (saveType == 2 && batchImport)) {
                    // An existing person leads to a question when the name matches, ignoring case,
                    // or when a single entry meets a stored RZZT other than 2. Stored as ABC and
                    // entered as XYZ, a single entry against RZZT 0 asks, while a batch import is
                    // refused.
                    if (rtl::SameText(stored->GetXM(), person->GetXM()) ||
                        (!batchImport && stored->GetRZZT() != 2)) {
                        err->SetError(
                            CodeMessage,
                            rtl::Format("人员[姓名: %s 证照类型: %s 证照号码: %s]已经存在，"
                                        "是否更新该人员信息？",
                                        {person->GetXM(), typeName, person->GetZZHM()}));
                        pending = true;
                    } else {
                        err->SetError(
                            CodeMessage,
                            rtl::Format("人员[姓名：%s 证照类型：%s 证照号码：%s]姓名已变更。"
                                        "系统不支持批量导入修改姓名，请单个手工修改。",
                                        {stored->GetXM(), typeName, person->GetZZHM()}));
                        return result;
                    }
                } else {
                    // Reached, for instance, by a single edit whose changed certificate matches
                    // one in the month list. Nothing can be confirmed here, since the certificate
                    // is what finds a person in the lists.
                    err->SetError(CodeMessage,
                                  rtl::Format("人员[姓名：%s 证照类型：%s 证照号码：%s]已经存在。",
                                              {person->GetXM(), typeName, person->GetZZHM()}));
                    return result;
                }
            }
            // Looks for the same person under another certificate; the NSRID test keeps a person
            // from being its own twin. A hit asks and does not refuse.
            auto twin = current->GetNsrItemByXMGJXBCSNY(person->GetXM(), person->GetGJ(),
                                                        person->GetXB(), person->GetCSNY());
            if (twin && twin->GetNSRID() != person->GetNSRID()) {
                err->SetError(CodeMessage,
                              "系统发现存在相同信息[姓名、国籍(地区)、性别、出生年月]的境外人员，"
                              "是否继续保存？");
                pending = true;
            }
        }

        // Persons may go without a GH, so an empty one is not compared.
        const std::string gh = person->GetGH();
        if (!gh.empty()) {
            auto holder = current->GetNsrItemByGH(gh);
            // Compares places in the month list rather than NSRIDs, since a record to be inserted
            // gets the stored id only in DoSaveObject_insert. A person not listed has a negative
            // place, which the holder, taken from the list itself, does not have. No holder means
            // no clash.
            const bool self =
                !holder || current->IndexOfZZLXZZHM(holder->GetZZLX(), holder->GetZZHM()) ==
                               current->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM());
            // A clash stops a batch import, and below it an edit with EDITGH=1; in other cases it
            // passes without a message.
            if (!self && batchImport) {
                err->SetError(CodeMessage, rtl::Format("人员[%s]工号[%s]在系统中已经存在，请检查。",
                                                       {person->GetXM(), gh}));
                return result;
            }
            if (!self && ParamOf(params, "EDITGH") == "1") {
                err->SetError(CodeMessage, rtl::Format(GHExistsFormat, {gh}));
                return result;
            }
        }

        // Runs for every record that gets this far, whatever was changed. With a stored RZZT of 2
        // the name and GJ are fixed and compared exactly: ABC against Abc passes the name test
        // above, which ignores case, and is refused here.
        if (auto stored = storedOf();
            stored && stored->GetRZZT() == 2 &&
            (stored->GetXM() != person->GetXM() || stored->GetGJ() != person->GetGJ())) {
            err->SetError(CodeMessage,
                          rtl::Format("人员[姓名：%s 证照类型：%s 证照号码：%s]身份验证状态为",
                                      {stored->GetXM(), typeName, person->GetZZHM()}) +
                              FHost.RZZTNameOf(stored->GetRZZT()) +
                              ",不允许修改姓名、国籍(地区)。");
            return result;
        }
        result = pending ? 4 : 0;
        return result;
    });
    return result;
}

// Changes nothing: it answers 0, 4 for a number the user should confirm, or -1 with the reason in
// the error info. A null person gives -1 without a text.
int32_t TNsrSaver::VerifyChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                        std::string_view newZZHM) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(
        err.Get(), "TTaxNsrManager.VerifyChangeZZLXZZHM", [&]() -> int32_t {
            auto refuse = [&](const std::string& text) {
                err->SetError(CodeMessage, text);
                return -1;
            };
            if (!person) return -1;
            auto dict = ZZLXDict();
            if (dict->GetNameByCode(person->GetZZLX()).empty())
                return refuse("人员[原证照类型]不正确！");
            if (person->GetZZHM().empty()) return refuse("人员[原证照号码]不能为空。");
            if (dict->GetNameByCode(newZZLX).empty()) return refuse("人员[新证照类型]不正确！");
            if (newZZHM.empty()) return refuse("人员[新证照号码]不能为空。");
            // A new type with the old number is allowed, and so is the reverse; a mere change of
            // case in the number is not a change.
            if (person->GetZZLX() == newZZLX && rtl::SameText(person->GetZZHM(), newZZHM))
                return refuse("人员[新证照号码]不能与[原证照号码]相同。");
            // The bound is inclusive: a GbkLength of 30 passes, 31 is refused.
            if (rtl::GbkLength(newZZHM) >= 31)
                return refuse(std::string("人员[新证照号码]长度不能超过") + "30" + "位。");
            if (CheckExistTSZF(newZZHM))
                return refuse("人员[新证照号码]不能包含特殊字符" + GetTSZFText() + "。");
            // Only a number of this type goes through CheckSFZ: -1 refuses with the message it
            // supplies, 1 leaves the decision to the user.
            if (newZZLX == SFZCode()) {
                std::string message;
                const int32_t checked = framework::GetBaseFuncs()->CheckSFZ(newZZHM, message);
                if (checked == -1) return refuse(message);
                if (checked == 1) {
                    err->SetError(
                        CodeMessage,
                        rtl::Format("您录入的身份证号【%s】不符合身份证规则，请确认是否继续保存？",
                                    {newZZHM}));
                    return 4;
                }
            }
            auto current = FHost.HostCurSdyfNsrItems();
            auto other = current->GetNsrItem(current->IndexOfZZLXZZHM(newZZLX, newZZHM));
            // A match with the same NSRID is the person itself and no obstacle.
            if (other && other->GetNSRID() != person->GetNSRID())
                return refuse("满足[新证照类型]和[新证照号码]信息的人员已经存在。");
            return 0;
        });
}

// Moves a person to a new certificate, in memory and in the database. The tests of
// VerifyChangeZZLXZZHM are not repeated, so the caller must have run them. The person given serves
// only as a key: the change is made on the month list's object with that certificate.
int32_t TNsrSaver::ChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                  std::string_view newZZHM) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.ChangeZZLXZZHM", [&]() -> int32_t {
        auto fail = [&](std::string_view fmt, std::string_view zzlx, std::string_view zzhm) {
            const std::string text = rtl::Format(fmt, {zzlx, zzhm});
            err->SetError(CodeMessage, text);
            framework::DebugWriteLog(text);
            return -1;
        };
        if (!person) return -1;
        auto current = FHost.HostCurSdyfNsrItems();
        auto all = FHost.HostAllNsrItems();
        auto stored =
            current->GetNsrItem(current->IndexOfZZLXZZHM(person->GetZZLX(), person->GetZZHM()));
        if (!stored) {
            return fail(
                "更新人员证照类型、号码失败，原因找不到对应的人员信息。证照类型[%s]，证照号码[%s]",
                person->GetZZLX(), person->GetZZHM());
        }
        // Copied before the setters overwrite them: the change record needs the old pair, and so
        // does the way back when the database refuses.
        const std::string oldZZLX = stored->GetZZLX(), oldZZHM = stored->GetZZHM();
        stored->SetZZLX(newZZLX);
        stored->SetZZHM(newZZHM);
        stored->SetGXBZ(1);
        // Both lists index the person by its certificate.
        current->SetNeedReHash(true);
        all->SetNeedReHash(true);

        auto db = framework::GlobalVarsMainDB();
        TBatchTransaction transaction(*db);
        // The two calls report success differently, the first with true, the second with 0. The
        // change record is written only after the update went through, and the commit covers both,
        // so neither stays without the other.
        if (GetNsrDAO().UpdateZZLXZZHM(*stored) &&
            GetNsrDAO().SaveZZLXZZHMChangeData(oldZZLX, oldZZHM, newZZLX, newZZHM) == 0) {
            transaction.Commit();
            return 0;
        }
        // The list holds this very object, so the old certificate must return, or memory would
        // differ from the tables.
        stored->SetZZLX(oldZZLX);
        stored->SetZZHM(oldZZHM);
        return fail("更新人员证照类型、号码失败，更新数据库失败。证照类型[%s]，证照号码[%s]",
                    newZZLX, newZZHM);
    });
}

// --- single changes

int32_t TNsrSaver::UpdateNsrsbh(std::string_view zzlx, std::string_view zzhm,
                                std::string_view nsrsbh) {
    // Sets the number on the listed person first, because the DAO writes it from there. The two
    // failures tested here go to the log and the return value; no error text is set for them.
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.UpdateNsrsbh", [&]() -> int32_t {
        auto current = FHost.HostCurSdyfNsrItems();
        auto person = current->GetNsrItem(current->IndexOfZZLXZZHM(zzlx, zzhm));
        if (!person) {
            framework::DebugWriteLog(rtl::Format(
                "更新纳税人识别号识别，原因找不到对应的人员信息。证照类型[%s]，证照号码[%s]",
                {zzlx, zzhm}));
            return -1;
        }
        person->SetNSRSBH(nsrsbh);
        person->SetGXBZ(0);
        if (!GetNsrDAO().UpdateNsrsbh(*person)) {
            framework::DebugWriteLog(rtl::Format(
                "更新纳税人识别号识别，更新数据库失败。证照类型[%s]，证照号码[%s]", {zzlx, zzhm}));
            return -1;
        }
        NotifyNsrTableChanged(NsrZBTable);
        return 0;
    });
}

int32_t TNsrSaver::UpdateNsrGXBZ() {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.UpdateNsrGXBZ", [&]() -> int32_t {
        // The database goes first; when it fails, the flags in memory stay as they were.
        if (!GetNsrDAO().UpdateNsrGXBZ()) {
            err->SetError(CodeMessage, "重置人员更新标志失败！");
            return -1;
        }
        auto current = FHost.HostCurSdyfNsrItems();
        for (int32_t i = 0; i < current->GetCount(); ++i) {
            auto person = current->GetNsrItem(i);
            // Persons for whom IsWJR holds keep their mark. The month list shares its objects with
            // the full list, so one pass serves both.
            if (person->GetGXBZ() == 1 && !person->IsWJR()) person->SetGXBZ(0);
        }
        return 0;
    });
}

// Stores the month, then loads the month rows of all persons anew, since those in memory were read
// before the change.
int32_t TNsrSaver::ChangeBLSDYF(std::string_view month) {
    framework::TDebugScope scope("TTaxNsrManager.ChangeBLSDYF");
    return TryLogged("TTaxNsrManager.ChangeBLSDYF", -1, [&]() -> int32_t {
        if (GetNsrDAO().UpdateBLSDYF(month) != 0) return -1;
        const int32_t result = FLoader.DoInitNsrBDInfo(*FHost.HostAllNsrItems(),
                                                       framework::GlobalVarsKJYWRID(), nullptr);
        // Sent even when the loading fails, because the table has been updated by then.
        NotifyNsrTableChanged(NsrBDBTable);
        return result;
    });
}

// Gives one property of all the persons the same value, or running numbers in the case of GH, then
// saves them as one update batch. The objects are changed first and written together after the
// loop, so an unknown property ends the run before anything reaches the database.
int32_t TNsrSaver::PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                          rtl::Ref<svclib::IProgressView> view) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.PLXGSX", [&]() -> int32_t {
        if (!persons) return -1;
        auto all = FHost.HostAllNsrItems();
        auto shown = framework::ProgressViewOrDefault(view);
        if (view) shown->SetMax(persons->GetCount());
        // An empty GH is not counted up: it is set as it is for every person.
        const bool numbered = rtl::SameText(propName, "GH") && !value.empty();
        std::string prefix, running;
        int64_t number = 0;
        for (int32_t i = 0; i < persons->GetCount(); ++i) {
            if (view) {
                shown->SetPosition(i);
                framework::ProcessMessages();
            }
            auto person = persons->GetNsrItem(i);
            if (!person->HasProp(propName)) {
                framework::DebugLogError("[批量修改传入的属性错误，错误属性为：]" +
                                         std::string(propName));
                return -1;
            }
            std::string text(value);
            if (numbered) {
                if (i == 0) {
                    // Splits the value before its last run of digits. A098 for three persons gives
                    // the prefix A and the number 98, then A098, A099 and A100. A99 goes on with
                    // A100, since the width is only a minimum.
                    size_t start = value.size();
                    while (start > 0 && value[start - 1] >= '0' && value[start - 1] <= '9') --start;
                    prefix = std::string(value.substr(0, start));
                    const std::string digits(value.substr(start));
                    number = rtl::StrToInt64(digits);
                    running = ZeroFilled(number, digits.size());
                } else {
                    running = ZeroFilled(++number, running.size());
                }
                // A blank prefix is left out of the first candidate only.
                std::string candidate = rtl::Trim(prefix).empty() ? running : prefix + running;
                // Skips numbers held by another person, searching the full list so that persons
                // outside the month keep theirs. With A098 given and A099 taken, the second person
                // gets A100 and the third A101. A number the person already holds is kept.
                for (auto holder = all->GetNsrItemByGH(candidate);
                     holder && holder->GetNSRID() != person->GetNSRID();
                     holder = all->GetNsrItemByGH(candidate)) {
                    running = ZeroFilled(++number, running.size());
                    candidate = prefix + running;
                }
                text = prefix + running;
            }
            person->SetSBZT(0);
            person->SetPropTextByName(propName, text);
            person->SaveCurBDInfo();
        }
        int32_t saved = 0;
        // The returned 0 does not tell whether persons failed, so the number saved is fetched as
        // well and compared with the count below.
        const int32_t result = DoSaveObject_update(*persons, nullptr, &saved);
        FHost.NotifyNsrTablesChanged();
        // The update has counted already; the counters are set again because the month rows have
        // just been loaded anew.
        if (FLoader.DoInitNsrBDInfo(*all, framework::GlobalVarsKJYWRID(), nullptr) == 0)
            FHost.RecountCurSdyf();
        // A person that could not be written fails the batch; the error info keeps the
        // update's own failure text or report file.
        return result == 0 && saved == persons->GetCount() ? 0 : -1;
    });
}

// --- checks and corrections

bool TNsrSaver::CheckExistMxData(INsrItem* person, std::string_view month) {
    auto err = FHost.HostErrorInfo();
    // True is the answer that blocks a deletion in DoSaveObject_delete, so it is also given for a
    // null person and handed over as the fallback for an exception.
    return framework::RunGuardedAs<bool>(err.Get(), "TTaxNsrManager.CheckExistMxData", true, [&] {
        return !person || GetNsrDAO().checkExistMxData(*person, month);
    });
}

int32_t TNsrSaver::CheckErrorData() {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.CheckErrorData", [&]() -> int32_t {
        auto params = framework::GetCodeDictService()->GetXTCSCodeDict();
        if (!params) throw rtl::Exception("创建编码字典访问接口失败！");
        // Each of the two checks is switched on by its own system parameter; with both off nobody
        // is looked at and the answer is 0.
        const bool submitted = params->GetQZSBBSNR() == "Y";
        const bool verified = params->GetSFRZNR() == "Y";
        if (!submitted && !verified) return 0;

        std::string unsubmitted, unverified;
        int32_t unsubmittedCount = 0, unverifiedCount = 0;
        auto current = FHost.HostCurSdyfNsrItems();
        for (int32_t i = 0; i < current->GetCount(); ++i) {
            auto person = current->GetNsrItem(i);
            // Only persons with NSRZT 0 are examined. The two tests below are independent, so a
            // person without a ZZRDJXH and with RZZT 3 lands in both texts.
            if (person->GetNSRZT() != 0) continue;
            const std::string line =
                "姓名：【" + person->GetXM() + "】 证照号码： 【" + person->GetZZHM() + "】" + CRLF;
            if (person->GetZZRDJXH().empty()) {
                unsubmitted += line;
                ++unsubmittedCount;
            }
            if (person->GetRZZT() == 3) {
                unverified += line;
                ++unverifiedCount;
            }
        }
        std::string text;
        // One report at a time, failed verification first. With both checks on, 2 unverified and 5
        // unsubmitted persons give a report on the 2; the 5 are named by a later call, once no
        // unverified person is left.
        if (verified && unverifiedCount > 0) {
            text = std::string(
                       "为保证人员信息的申报数据质量，根据要求，人员身份验证状态为“验证不通过”"
                       "的人员不能进行申报表申报操作。") +
                   CRLF + CRLF + "以下【" + rtl::IntToStr(unverifiedCount) +
                   "】位人员身份状态为“验证不通过”，请及时修正并报送：" + unverified;
        } else if (submitted && unsubmittedCount > 0) {
            text = std::string(
                       "为保证人员信息的申报数据质量，根据要求，自2018年8月1日起，人员信息必须先"
                       "完成报送采集，才可进行申报表报送。") +
                   CRLF + CRLF + "以下【" + rtl::IntToStr(unsubmittedCount) +
                   "】位人员未完成报送采集，请及时完成报送并获取反馈：" + unsubmitted;
        } else {
            return 0;
        }
        err->Clear();
        err->SetError(CodeReportFile, framework::SaveReportToTempFile(text));
        return -1;
    });
}

// Corrects the certificate type in the database for persons of the current KJYWRID whose GJ is
// Hong Kong, Macao or Taiwan: the WGHZ code becomes the ZGHZ code. The lists in memory are not
// touched here and keep the former type until they are loaded again.
int32_t TNsrSaver::DealWithErrorData() {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DealWithErrorData", [&]() -> int32_t {
        auto zzlx = ZZLXDict();
        auto gjdq = framework::GetCodeDictService()->GetGJDQCodeDict();
        if (!gjdq) throw rtl::Exception("创建编码字典访问接口失败！");
        // The brackets around the GJ tests are needed: in SQL, and binds tighter than or, so
        // without them persons of the last two regions would be changed whatever their KJYWRID and
        // certificate type.
        constexpr const char* sql =
            "update NSRJCXXZB set ZZLX = :ZGHZ WHERE KJYWRID = :AGENT and ZZLX = :WGHZ and "
            "(GJ = :HK or GJ = :MO or GJ = :TW)";
        auto command = framework::GlobalVarsMainDB()->NewCommand();
        command->SetSQL(sql);
        // The two type codes are bound as integers and so must be numeric text in the dictionary;
        // the GJ codes are bound as the dictionary gives them.
        command->SetParam("ZGHZ", rtl::StrToInt(zzlx->GetZGHZCode()));
        command->SetParam("WGHZ", rtl::StrToInt(zzlx->GetWGHZCode()));
        command->SetParam("AGENT", framework::GlobalVarsKJYWRID());
        command->SetParam("HK", gjdq->GetHongKongCode());
        command->SetParam("MO", gjdq->GetMacaoCode());
        command->SetParam("TW", gjdq->GetTaiwanCode());
        if (command->Execute()) return 0;
        err->SetError(framework::ErrorCodeException, std::string(sql) + "执行失败");
        return -1;
    });
}

}  // namespace payeecore
