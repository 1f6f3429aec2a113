#pragma once

#include <functional>
#include <string>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCKind.h"
#include "rtl/Interface.h"
#include "xlsreader/contract/ExcelRecord.h"

namespace deductview {

// The outcome counters and lists of one import run, as the summary shows them.
struct TZXFJKCImportOutcomes {
    int SuccessCount = 0;
    int PartialCount = 0;
    int NoDataCount = 0;
    std::string PartialList;
    std::string NoDataList;
    std::string AnomalyList;
};

// What the processing of one workbook reads and changes of the running import. The import
// implements it; the workbook's sheets call it on a worker thread under the run's file lock.
class IZXFJKCImportRun {
public:
    virtual ~IZXFJKCImportRun() = default;
    virtual TZXFJKCImportOutcomes& Outcomes() = 0;
    // The workbook failed: counted, listed with the message and copied aside (normal runs).
    virtual void AddFailedFile(const std::string& path, const std::string& message) = 0;
    // An accepted record, saved with the batch it came in.
    virtual void AcceptRecord(TZXFJKCKind kind, rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> record) = 0;
};

// Turns one read workbook into records or an outcome; true when it was processed. The import
// calls it for every workbook of a batch.
using TProcessWorkbook =
    std::function<bool(const xlsreader::TMyExcel& workbook, IZXFJKCImportRun& run)>;

}  // namespace deductview
