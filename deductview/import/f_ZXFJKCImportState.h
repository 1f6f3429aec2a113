#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCImportRun.h"
#include "deductview/import/f_ZXFJKCImportSummary.h"
#include "payeecore/api/f_TaxNsrIntf.h"

namespace dbgate {
struct IDBMechanism;
}

// The state of one import run: counters, outcome lists, the records of the batch being read and
// the workbook they came from.
namespace deductview {

class TZXFJKCImportRunState : public IZXFJKCImportRun {
public:
    // `paths` are the run's workbooks; in a normal run a failed one is copied into `failedFolder`.
    TZXFJKCImportRunState(std::vector<std::string> paths, bool repairMode,
                          std::filesystem::path failedFolder);

    TZXFJKCImportOutcomes& Outcomes() override { return FOutcomes; }
    void AddFailedFile(const std::string& path, const std::string& message) override;
    void AcceptRecord(TZXFJKCKind kind, rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> record) override;

    // Around the processing of one workbook of a batch: what it changed is its outcome, and the
    // records accepted meanwhile are its records. A workbook whose processing threw keeps none.
    void BeginWorkbook(const std::string& path);
    void EndWorkbook(bool threw);

    // Saves the batch's records, children's education first, each in a savepoint of one
    // transaction, then clears them. A record that fails turns its workbook into a partial
    // import, or a failed one when none of its records was saved; a batch whose commit fails
    // fails every workbook that had records. False when the batch was rolled back; `error`
    // collects the managers' texts.
    bool SaveRecords(dbgate::IDBMechanism* db, std::string& error);
    // Records waiting for the batch's save.
    size_t PendingRecords() const;

    // Counters and lists as the summary shows them (under ResultLock).
    TZXFJKCImportTally Tally();
    // Copies made of failed workbooks.
    std::vector<std::string> FailedCopies();
    int TotalCount() const { return static_cast<int>(FPaths.size()); }
    const std::vector<std::string>& Paths() const { return FPaths; }
    bool RepairMode() const { return FRepairMode; }

    // Held while batches are consumed; everything above except AddFailedFile is used under it.
    std::recursive_mutex FileLock;
    // Held while the failed count and list change and while the summary is built.
    std::mutex ResultLock;

    int ProcessedCount = 0;
    int UnreadableCount = 0;
    std::string DeductionYear;
    rtl::Ref<payeecore::INsrItem> CurrentPerson;
    std::string SpouseInfo;
    bool FrontPageOK = false;

private:
    enum class TOutcome { None, Success, Partial, NoData, Failed };
    struct TWorkbook {
        std::string Path;
        TOutcome Outcome = TOutcome::None;
        std::string PartialEntry;
        int Records = 0;
        int Unsaved = 0;
        std::string Errors;
    };
    struct TAccepted {
        rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Record;
        size_t Workbook;
    };
    void Unsaved(TWorkbook& workbook, const std::string& text);
    void Reclassify(TWorkbook& workbook);
    void CopyAside(const std::string& path);

    std::vector<std::string> FPaths;
    std::set<std::string> FPathSet;
    bool FRepairMode;
    std::filesystem::path FFailedFolder;
    TZXFJKCImportOutcomes FOutcomes;
    int FFailedCount = 0;
    std::string FFailedList;
    std::vector<std::string> FCopies;
    std::array<std::vector<TAccepted>, 6> FRecords;
    std::vector<TWorkbook> FWorkbooks;
    TZXFJKCImportOutcomes FBefore;
    int FFailedBefore = 0;
};

// The text of a manager's error: with code 2 the message names a file holding the text.
std::string ImportErrorText(framework::IErrorInfo* info);

}  // namespace deductview
