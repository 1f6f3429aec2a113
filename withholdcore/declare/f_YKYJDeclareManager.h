#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/declare/f_Ulv_YKYJ_Check_DeclareData.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareFeedback.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

// The declaration manager: the current income month and its record, the records of table
// Ulv_YKYJ_SBZB, whether the month may be declared, and the entry to the operations on a
// declaration. One per library, handed out by the category manager.
namespace svclib {
struct IBaseFuncs;
}

namespace withholdcore {

class TYKYJDeclareManager : public framework::TBusinessObjectImpl<IYKYJDeclareManager> {
public:
    using TCheckerMaker = std::function<rtl::Ref<IYKYJDeclareDataChecker>()>;

    // The clock stamps new records and their WYSBH; the maker gives CanDeclare its checker.
    explicit TYKYJDeclareManager(TDeclareClock clock = rtl::Now,
                                 TCheckerMaker checkers = NewDeclareDataChecker);

    // The income month of the system business information; -1 (code 1000001) when it cannot
    // be had.
    int32_t Init() override;
    // Init first when not initialised.
    std::string GetSDYF() override;
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    void GetCurDeclareInfo(rtl::Ref<IUlv_DeclareInfo>& info) override;
    void SetSDYF(std::string_view sdyf) override;
    void NewDeclareInfo(rtl::Ref<IYKYJDeclareInfo>& info) override;
    void NewDeclareInfos(rtl::Ref<IUlv_DeclareInfos>& infos) override;
    int32_t SaveDeclareInfo(IUlv_DeclareInfo* info) override;
    void LoadData(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info) override;
    int32_t LoadData(int32_t ignored, rtl::Ref<IUlv_DeclareInfos>& infos) override;
    // Declare locks the record, writes the report files, stores the month's totals and sends
    // them (6012); the record stays being processed until the feedback. A second Declare while
    // one runs is refused. FeedBack (6022) applies the answers and leaves the report's file with
    // code 2; it fails when an answer could not be applied. InvalidDeclare sends 6047;
    // StartAmend and RevokeAmend back up and restore the month's tables.
    // Each checks its record and the action the record allows first.
    int32_t Declare(IUlv_DeclareInfo* info, svclib::IProgressView* progress) override;
    int32_t FeedBack(IUlv_DeclareInfo* info, svclib::IProgressView* progress) override;
    int32_t StartAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) override;
    int32_t RevokeAmend(IUlv_DeclareInfo* info, svclib::IProgressView* progress) override;
    int32_t InvalidDeclare(IUlv_DeclareInfo* info, svclib::IProgressView* progress) override;
    bool CanFeedBack() override;
    bool CanDeclare() override;
    void ClearCurDeclareInfo() override;
    // The encrypted copy of the record's report in QueryDataPath ("<WYSBH>.dat"); false for a
    // record of another kind (the error info untouched) or with the generator's error.
    bool GenerateQueryFile(IUlv_DeclareInfo* info, std::string& path) override;
    bool IsDeclared() override;
    int32_t LoadAgentData(int32_t kjywrid, std::string_view sdyf,
                          rtl::Ref<IYKYJDeclareInfo>& info) override;

    // The envelope of the declaration's files; tests give one over their own machine.
    void SetEnvelopeWriter(TReportFileGenerator::TTechnicFileWriter writer) {
        FEnvelopeWriter = std::move(writer);
    }
    // Writes a declaration's files: the envelope's path into `files`, the month's totals as
    // JSON into `summary`; false with the reason in `error`. The report file generator unless a
    // test sets its own.
    using TReportMaker = std::function<bool(IUlv_DeclareInfo& info, std::vector<std::string>& files,
                                            std::string& summary, framework::IErrorInfo& error,
                                            svclib::IProgressView* progress)>;
    void SetReportMaker(TReportMaker maker) { FReportMaker = std::move(maker); }
    // The network manager of the tax authority's services; the global one unless a test sets
    // its own.
    void SetNetManagerSource(std::function<rtl::Ref<framework::INetManager>()> source) {
        FNetManagerSource = std::move(source);
    }
    // Writes the request of a feedback or an invalidation; the report file generator's unless a
    // test sets its own.
    void SetFeedbackRequestMaker(TDeclareRequestMaker maker) {
        FFeedbackRequestMaker = std::move(maker);
    }
    void SetInvalidRequestMaker(TDeclareRequestMaker maker) {
        FInvalidRequestMaker = std::move(maker);
    }
    // The record an amendment's revocation found becomes the month's current record.
    void HoldCurDeclareInfo(rtl::Ref<IYKYJDeclareInfo> info) { FCurInfo = std::move(info); }
    // Sends the files of a declaration's request (6012 declaration, 6022 feedback, 6047
    // invalidation); on success `files` holds the answer files.
    bool DoSendRequest(IUlv_DeclareInfo& info, std::string_view action,
                       svclib::IProgressView* progress, std::vector<std::string>& files);

    ULV_PROPERTIES(TYKYJDeclareManager, framework::TBusinessObjectImpl<IYKYJDeclareManager>) {}

private:
    struct TOperationTexts;
    // The entry checks of the operations on a declaration; -1 after storing the reason.
    // `work` runs once the checks passed.
    int32_t RunChecked(IUlv_DeclareInfo* info, const TOperationTexts& texts,
                       const std::function<int32_t(IYKYJDeclareInfo&)>& work);
    bool DoDeclare(IYKYJDeclareInfo& info, svclib::IProgressView* progress);
    // After a declaration went out: code 2 with a result file for the user.
    void ReportSent();
    // The record marked as being sent (SBBZ 2, SBFKBZ 5) and back (SBBZ 1, SBFKBZ 0).
    bool LockSBB(IYKYJDeclareInfo& info);
    bool UnLockSBB(IYKYJDeclareInfo& info);
    // The report files and the envelope (its path becomes `files`), the totals stored.
    bool GenerateReportFile(IYKYJDeclareInfo& info, std::vector<std::string>& files,
                            svclib::IProgressView* progress);
    bool SaveSummary(IYKYJDeclareInfo& info, std::string_view summary);
    // Writes the record with MARK -1 (made by the manager itself) or 0; -1 after storing the
    // reason.
    int32_t WriteRecord(IYKYJDeclareInfo& info, int32_t mark);
    // The month's record with the highest SBCS; rows counts the rows read (0 or 1). False when
    // the query failed (reason stored).
    bool ReadMonth(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info, int32_t& rows);
    // The same of any agent.
    bool ReadMonth(int32_t agent, std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info,
                   int32_t& rows);
    // The month's record, nil when the month has none yet: no fault where the manager then
    // makes it or leaves it to the next request, so only a trace line says so. False when the
    // read failed (reason stored and logged).
    bool FindMonth(std::string_view sdyf, rtl::Ref<IYKYJDeclareInfo>& info);

    TDeclareClock FClock;
    TCheckerMaker FCheckers;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    bool FInited = false;
    std::string FSDYF;
    rtl::Ref<IYKYJDeclareInfo> FCurInfo;
    TReportFileGenerator::TTechnicFileWriter FEnvelopeWriter;
    std::function<rtl::Ref<framework::INetManager>()> FNetManagerSource;
    TReportMaker FReportMaker;
    TDeclareRequestMaker FFeedbackRequestMaker;
    TDeclareRequestMaker FInvalidRequestMaker;
    bool FDeclaring = false;
};

// The request parameters (TAG) of a declaration's requests: QSRQ, ZZRQ, BBLB, sblxDm.
std::string DeclareRequestParams(svclib::IBaseFuncs& funcs, IUlv_DeclareInfo& info);

}  // namespace withholdcore
