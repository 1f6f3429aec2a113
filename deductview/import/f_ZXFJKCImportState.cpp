/*
 * Gathers the records accepted from a run of workbooks, saves them in one database transaction and
 * then corrects each workbook's outcome to match what was stored. BeginWorkbook notes the
 * counters, AcceptRecord files records under the current workbook, and EndWorkbook derives the
 * outcome from how the counters moved. SaveRecords has to follow the last EndWorkbook, since
 * Reclassify moves workbooks between success, partial and failed by that outcome. Failures go
 * through AddFailedFile, which outside repair mode also copies the workbook aside. Tally reports
 * the final figures once saving is done.
 */
#include "deductview/import/f_ZXFJKCImportState.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "rtl/FileSafety.h"

namespace deductview {

namespace fs = std::filesystem;

namespace {

// Two characters long; Remove relies on that length when it strips a leading break.
constexpr const char* LineBreak = "\r\n";
// A manager's error file is read up to this size.
constexpr size_t MaxErrorFileBytes = 64 * 1024;

// The order the batch's record lists are saved in.
constexpr std::array<TZXFJKCKind, 6> SaveOrder = {TZXFJKCKind::ZNJY, TZXFJKCKind::JXJY,
                                                  TZXFJKCKind::SYLR, TZXFJKCKind::ZFDK,
                                                  TZXFJKCKind::ZFZJ, TZXFJKCKind::DBYL};

void Append(std::string& list, const std::string& entry) {
    if (!list.empty()) list += LineBreak;
    list += entry;
}

// Takes `entry` (with the line break before it) out of `list`.
void Remove(std::string& list, const std::string& entry) {
    // An empty entry would be found at position 0, so it is turned away first.
    if (entry.empty()) return;
    const size_t at = list.find(entry);
    if (at == std::string::npos) return;
    // A later entry carries its own leading break, so erasing it leaves the list well formed. The
    // first entry has none, and the break that followed it now opens the list and is stripped
    // next.
    list.erase(at, entry.size());
    if (list.rfind(LineBreak, 0) == 0) list.erase(0, 2);
}

}  // namespace

// With error code 2 the message may be the path of an error file. If it opens, its content is
// returned, up to the size limit; otherwise the plain error text is used. A null info gives an
// empty text.
std::string ImportErrorText(framework::IErrorInfo* info) {
    if (!info) return {};
    if (info->GetErrorCode() == 2 && std::ifstream(info->GetErrorMsg(), std::ios::binary))
        return framework::LoadReportText(info->GetErrorMsg(), MaxErrorFileBytes);
    return info->GetErrorText();
}

// FPathSet is filled from FPaths because the parameter has been moved from by then, so FPaths must
// be declared before FPathSet in the class.
TZXFJKCImportRunState::TZXFJKCImportRunState(std::vector<std::string> paths, bool repairMode,
                                             fs::path failedFolder)
    : FPaths(std::move(paths)),
      FPathSet(FPaths.begin(), FPaths.end()),
      FRepairMode(repairMode),
      FFailedFolder(std::move(failedFolder)) {}

void TZXFJKCImportRunState::AddFailedFile(const std::string& path, const std::string& message) {
    {
        // The lock ends with this block, so the file copy runs without it and CopyAside can take
        // it again.
        std::lock_guard lock(ResultLock);
        ++FFailedCount;
        Append(FFailedList, "[" + path + "]文件导入失败:" + message);
    }
    if (!FRepairMode) CopyAside(path);
}

// Only the run's own workbooks are copied, each as a private file under its own name; nothing
// already in the folder is removed.
void TZXFJKCImportRunState::CopyAside(const std::string& path) {
    try {
        if (!FPathSet.count(path)) return;
        const fs::path source(path);
        const fs::path name = source.filename();
        if (name.empty() || name == "." || name == "..") return;
        std::error_code ec;
        // symlink_status does not follow links, so a link is skipped even when it leads to a
        // regular file.
        if (!fs::is_regular_file(fs::symlink_status(source, ec))) return;
        rtl::CreatePrivateFolders(FFailedFolder);
        const fs::path target = FFailedFolder / name;
        if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) {
            framework::DebugLogError("[AddFailedFile]" + ec.message(), path);
            return;
        }
        ::chmod(target.c_str(), 0600);
        // Reached after a successful copy, so FCopies lists just the files that were really
        // written.
        std::lock_guard lock(ResultLock);
        FCopies.push_back(target.string());
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[AddFailedFile]") + e.what(), path);
    }
}

void TZXFJKCImportRunState::AcceptRecord(TZXFJKCKind kind,
                                         rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> record) {
    // A record that arrives before any BeginWorkbook gets an entry with an empty path. Records
    // refer to their workbook by index, which stays valid as the list grows.
    if (FWorkbooks.empty()) FWorkbooks.push_back({});
    FRecords[static_cast<size_t>(kind)].push_back({std::move(record), FWorkbooks.size() - 1});
    ++FWorkbooks.back().Records;
}

void TZXFJKCImportRunState::BeginWorkbook(const std::string& path) {
    FWorkbooks.emplace_back().Path = path;
    FBefore = FOutcomes;
    std::lock_guard lock(ResultLock);
    FFailedBefore = FFailedCount;
}

void TZXFJKCImportRunState::EndWorkbook(bool threw) {
    if (FWorkbooks.empty()) return;
    const size_t index = FWorkbooks.size() - 1;
    TWorkbook& workbook = FWorkbooks.back();
    // A workbook that threw contributes nothing: its accepted records are dropped and its count is
    // zeroed, so SaveRecords neither stores nor reclassifies it.
    if (threw) {
        for (auto& list : FRecords)
            std::erase_if(list, [&](const TAccepted& a) { return a.Workbook == index; });
        workbook.Records = 0;
        return;
    }
    int failed;
    {
        std::lock_guard lock(ResultLock);
        failed = FFailedCount;
    }
    // The first counter that moved decides, so a success outranks a failure reported for the same
    // workbook.
    if (FOutcomes.SuccessCount > FBefore.SuccessCount) workbook.Outcome = TOutcome::Success;
    else if (FOutcomes.PartialCount > FBefore.PartialCount) workbook.Outcome = TOutcome::Partial;
    else if (failed > FFailedBefore) workbook.Outcome = TOutcome::Failed;
    else if (FOutcomes.NoDataCount > FBefore.NoDataCount) workbook.Outcome = TOutcome::NoData;
    // The entry is whatever text the list gained since BeginWorkbook, including the line break
    // before it. If the list grew from 40 to 75 bytes, the entry is the last 35.
    if (workbook.Outcome == TOutcome::Partial &&
        FOutcomes.PartialList.size() > FBefore.PartialList.size())
        workbook.PartialEntry = FOutcomes.PartialList.substr(FBefore.PartialList.size());
}

size_t TZXFJKCImportRunState::PendingRecords() const {
    size_t n = 0;
    for (const auto& list : FRecords) n += list.size();
    return n;
}

// Counts a record as not stored even when there is no text; the separator is added just between
// two non-empty texts.
void TZXFJKCImportRunState::Unsaved(TWorkbook& workbook, const std::string& text) {
    ++workbook.Unsaved;
    if (!workbook.Errors.empty() && !text.empty()) workbook.Errors += "；";
    workbook.Errors += text;
}

// A workbook none of whose records was stored failed; one with some stored is a partial import.
void TZXFJKCImportRunState::Reclassify(TWorkbook& workbook) {
    if (workbook.Unsaved == 0) return;
    // With 3 records and 3 unsaved, a success is taken back and the file is added as failed. With
    // 1 unsaved, a success becomes a partial import. A workbook already counted as failed is not
    // added again.
    if (workbook.Unsaved >= workbook.Records) {
        if (workbook.Outcome == TOutcome::Success) --FOutcomes.SuccessCount;
        if (workbook.Outcome == TOutcome::Partial) {
            --FOutcomes.PartialCount;
            Remove(FOutcomes.PartialList, workbook.PartialEntry);
        }
        if (workbook.Outcome != TOutcome::Failed) AddFailedFile(workbook.Path, workbook.Errors);
        return;
    }
    // Already counted as partial, so the count stays and the save errors are inserted right behind
    // its own entry.
    if (workbook.Outcome == TOutcome::Partial && !workbook.PartialEntry.empty()) {
        const size_t at = FOutcomes.PartialList.find(workbook.PartialEntry);
        if (at != std::string::npos)
            FOutcomes.PartialList.insert(at + workbook.PartialEntry.size(), "；" + workbook.Errors);
        return;
    }
    if (workbook.Outcome == TOutcome::Success) --FOutcomes.SuccessCount;
    ++FOutcomes.PartialCount;
    Append(FOutcomes.PartialList, "[" + workbook.Path + "]文件部分导入成功:" + workbook.Errors);
}

// True means that the batch was committed, not that every record was stored: errors of single
// records are appended to `error` and shown in the outcomes. With nothing pending it succeeds
// without needing a database.
bool TZXFJKCImportRunState::SaveRecords(dbgate::IDBMechanism* db, std::string& error) {
    bool committed = false;
    std::string reason;
    if (PendingRecords() == 0) {
        committed = true;
    } else if (!db) {
        reason = "无法连接数据库";
    } else {
        dbgate::TTransactionScope batch(*db);
        if (!batch.Started()) {
            reason = batch.Error();
        } else {
            for (TZXFJKCKind kind : SaveOrder) {
                for (auto& accepted : FRecords[static_cast<size_t>(kind)]) {
                    TWorkbook& workbook = FWorkbooks[accepted.Workbook];
                    if (!accepted.Record) {
                        framework::DebugLogError("[BatchSaveSheetData]Error:1", workbook.Path);
                        Unsaved(workbook, {});
                        continue;
                    }
                    // Each record alone: a failing one is undone without its neighbours.
                    dbgate::TTransactionScope row(*db);
                    std::string text;
                    if (!row.Started()) {
                        text = row.Error();
                    } else if (!accepted.Record->Save(0)) {
                        text = ImportErrorText(accepted.Record->GetLastError().Get());
                    } else if (!row.Commit()) {
                        text = row.Error();
                    } else {
                        continue;
                    }
                    // Reached by the failing branches alone. The row scope then ends uncommitted,
                    // and the loop goes on with the next record.
                    error += LineBreak + text + LineBreak;
                    Unsaved(workbook, text);
                }
            }
            committed = batch.Commit();
            if (!committed) reason = batch.Error();
        }
    }
    // Without the outer commit even rows that saved well are lost, so every workbook with records
    // counts as wholly unsaved and its single errors give way to the common reason.
    if (!committed) {
        error += LineBreak + reason + LineBreak;
        for (auto& workbook : FWorkbooks) {
            if (workbook.Records == 0) continue;
            workbook.Unsaved = workbook.Records;
            workbook.Errors = "保存失败：" + reason;
        }
    }
    for (auto& workbook : FWorkbooks) Reclassify(workbook);
    // Cleared whether or not the commit worked, so a second call finds nothing pending and cannot
    // save or reclassify twice.
    for (auto& list : FRecords) list.clear();
    FWorkbooks.clear();
    return committed;
}

// Before SaveRecords these counts still include workbooks whose records may fail to save.
TZXFJKCImportTally TZXFJKCImportRunState::Tally() {
    TZXFJKCImportTally tally;
    tally.TotalCount = TotalCount();
    tally.SuccessCount = FOutcomes.SuccessCount;
    tally.PartialCount = FOutcomes.PartialCount;
    tally.NoDataCount = FOutcomes.NoDataCount;
    tally.PartialList = FOutcomes.PartialList;
    tally.AnomalyList = FOutcomes.AnomalyList;
    tally.NoDataList = FOutcomes.NoDataList;
    tally.FailedCount = FFailedCount;
    tally.FailedList = FFailedList;
    return tally;
}

std::vector<std::string> TZXFJKCImportRunState::FailedCopies() {
    // The list is copied under the lock, so the caller's copy does not change with later failures.
    std::lock_guard lock(ResultLock);
    return FCopies;
}

}  // namespace deductview
