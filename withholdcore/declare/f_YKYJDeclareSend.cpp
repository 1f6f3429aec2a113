// The declaring half of the declaration manager: marking the record while it is sent, the report
// files with the month's totals, and the one routine that sends a request of a declaration.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareFeedback.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/declare/f_YKYJRequestFiles.h"
#include "withholdcore/declare/f_YKYJTechnicFile.h"

namespace withholdcore {

namespace {

constexpr const char* SendCls = "TYKYJDeclareManager.";
constexpr const char* SentText = "申报表发送成功，请稍后获取反馈。";

std::string SendOp(std::string_view name) { return std::string(SendCls) + std::string(name); }

// Network results that mean the request did not get through. A request the server took or may
// have received whose answer was lost (framework::NetTakenNoAnswer) went out: its month waits
// for the feedback.
bool SendFailed(int32_t result) {
    // Any result not listed here counts as sent, and DoDeclare then leaves the record locked. A
    // new result of the network layer that means "did not go out" has to join this list, or its
    // month would wait for a feedback that cannot come.
    return result == -1 || result == 8001 || result == 9001 || result == 9002 || result == 9999;
}

// Amounts travel in the summary as JSON strings, which keeps them out of binary floating point. A
// missing key, a JSON number in place of the string, or a text that does not parse throws, so a
// damaged total is never taken as zero.
rtl::Currency AmountOf(const nlohmann::json& summary, const char* key) {
    const std::string text = summary.at(key).get<std::string>();
    auto amount = rtl::Currency::TryParse(text);
    if (!amount) throw rtl::Exception(rtl::Format("申报汇总金额【%s】不是数字。", {text}));
    return *amount;
}

// Unlike the amounts, the counts are JSON numbers; a quoted count such as "12" throws.
int32_t CountOf(const nlohmann::json& summary, const char* key) {
    return summary.at(key).get<int32_t>();
}

}  // namespace

// The dates span the whole income month whatever the day of sending: February 2024 gives QSRQ
// 20240201 and ZZRQ 20240229. DoSendRequest puts the result in the request head for every action,
// so a change here reaches the declaration, the feedback and the invalidation alike.
std::string DeclareRequestParams(svclib::IBaseFuncs& funcs, IUlv_DeclareInfo& info) {
    const std::string sdyf = info.GetSDYF();
    std::string params;
    funcs.SetParamValue(params, "QSRQ",
                        rtl::FormatDateTime("yyyymmdd", funcs.FirstDayOfMonth(sdyf)));
    funcs.SetParamValue(params, "ZZRQ",
                        rtl::FormatDateTime("yyyymmdd", funcs.LastDayOfMonth(sdyf)));
    funcs.SetParamValue(params, "BBLB", "SB0603");
    funcs.SetParamValue(params, "sblxDm", std::to_string(info.GetSBLX()));
    return params;
}

// Runs lock, generation and send in that order, each step only when the one before succeeded. On
// success the record stays locked with SBBZ 2 and SBFKBZ 5; a failure after the lock goes through
// UnLockSBB.
bool TYKYJDeclareManager::DoDeclare(IYKYJDeclareInfo& info, svclib::IProgressView* progress) {
    bool result = false;
    // Lives outside the try so that the code after the catch still knows whether there is a lock
    // to undo when a later step throws.
    bool locked = false;
    try {
        if (auto root = framework::GetGlobalVars()) {
            if (auto ca = root->GetCAManager()) {
                ca->SetAuxValue1(0);
                ca->ClearAuxTexts();
            }
        }
        std::vector<std::string> files;
        if (progress) progress->Start("正在生成申报信息，请稍候...", 100, "进度");
        locked = LockSBB(info);
        if (locked) {
            if (progress) {
                static thread_local std::minstd_rand random{std::random_device{}()};
                // The bar starts at a random point from 0 to 9, and that point is read back as the
                // start of the generation's range. With 7, the generation's own 0 to 100 is shown
                // as 7 to 70, so the bar does not fall back.
                progress->SetPosition(static_cast<int32_t>(random() % 10));
                framework::ProcessMessages();
                progress->BeginSubRange(progress->GetPosition(), 70);
            }
            const bool generated = GenerateReportFile(info, files, progress);
            // Closed before the outcome is looked at, so that a failed generation does not leave
            // its range open either.
            if (progress) progress->EndSubRange();
            framework::ProcessMessages();
            if (generated) {
                if (progress) {
                    progress->SetCaption("正在发送申报信息，请稍候...");
                    progress->BeginSubRange(70, 100);
                    // The send starts at the range's start, not at the end of the generation.
                    progress->SetPosition(0);
                }
                // The list goes in with the envelope to send and comes back with the answer files,
                // so the request's paths are gone after a successful send.
                const bool sent = DoSendRequest(info, "6012", progress, files);
                if (progress) progress->EndSubRange();
                framework::ProcessMessages();
                if (sent) {
                    result = true;
                    WriteDeclareOperationLog(info, "发送申报");
                    ReportSent();
                }
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + SendOp("DoDeclare") + "]" + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        result = false;
    }
    // A lock that failed needs nothing here, because LockSBB has already put the old values back.
    if (!result && locked) {
        // The unlock's own failure must not hide why the declaration failed.
        auto kept = framework::CreateErrorInfo();
        kept->SetError(FErrorInfo->GetErrorCode(), FErrorInfo->GetErrorMsg());
        if (UnLockSBB(info)) FErrorInfo->SetError(kept->GetErrorCode(), kept->GetErrorMsg());
    }
    if (progress) progress->Finish();
    return result;
}

// Reads what DoSendRequest copied from the network manager into FErrorInfo and then overwrites it,
// so nothing in between may reset that text. Code 2 carries what SaveReportToTempFile returned,
// code 1 the message itself.
void TYKYJDeclareManager::ReportSent() {
    // What the network said of a taken declaration (as that the answer was lost and the
    // feedback will tell) stands alone; otherwise the send itself is the news.
    const std::string said = FErrorInfo->GetErrorMsg();
    const std::string report = said.empty() ? std::string(SentText) : said;
    try {
        FErrorInfo->SetError(2, framework::SaveReportToTempFile(report));
    } catch (const std::exception& e) {
        // The declaration went out all the same: no result file is no reason to unlock it.
        framework::DebugLogError("[" + SendOp("ReportSent") + "]" + e.what());
        FErrorInfo->SetError(1, report);
    }
}

// The marks count as a lock only once SaveDeclareInfo has returned 0. The three old values are
// read first because the record object is changed before the save: a record with SBBZ 1 and SBFKBZ
// 0 becomes 2 and 5, and a failed save turns it back to 1 and 0 in memory, without another write.
bool TYKYJDeclareManager::LockSBB(IYKYJDeclareInfo& info) {
    const int32_t sbbz = info.GetSBBZ();
    const int32_t sbfkbz = info.GetSBFKBZ();
    const rtl::TDateTime sbsj = info.GetSBSJ();
    const bool locked = framework::RunGuardedBool(FErrorInfo.Get(), SendOp("LockSBB"), [&] {
        info.SetSBBZ(2);
        info.SetSBSJ(FClock());
        info.SetSBFKBZ(5);
        return SaveDeclareInfo(&info) == 0;
    });
    // A lock the table does not hold must not show the record as being sent: nothing was.
    if (!locked) {
        info.SetSBBZ(sbbz);
        info.SetSBSJ(sbsj);
        info.SetSBFKBZ(sbfkbz);
    }
    return locked;
}

// Writes fixed values instead of those LockSBB found: whatever SBBZ and SBSJ were before, the
// record ends with SBBZ 1 and the date 1 January of year 1.
bool TYKYJDeclareManager::UnLockSBB(IYKYJDeclareInfo& info) {
    return framework::RunGuardedBool(FErrorInfo.Get(), SendOp("UnLockSBB"), [&] {
        info.SetSBFKBZ(0);
        info.SetSBBZ(1);
        info.SetSBSJ(rtl::EncodeDate(1, 1, 1));
        return SaveDeclareInfo(&info) == 0;
    });
}

// Succeeds only when the files are made and the totals are stored. DoDeclare sends on true alone,
// so a report whose totals could not be saved does not go out.
bool TYKYJDeclareManager::GenerateReportFile(IYKYJDeclareInfo& info,
                                             std::vector<std::string>& files,
                                             svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FErrorInfo.Get(), SendOp("GenerateReportFile"), [&] {
        std::string summary;
        // The maker reports into an object of its own, and the reason is copied to FErrorInfo only
        // on failure.
        auto error = framework::CreateErrorInfo();
        bool made = false;
        if (FReportMaker) {
            made = FReportMaker(info, files, summary, *error, progress);
        } else {
            TReportFileGenerator generator;
            if (FEnvelopeWriter) generator.SetTechnicFileWriter(FEnvelopeWriter);
            made = generator.GenerateReportFile(&info, files, summary, 0, progress);
            // The generator keeps its own error object, so the reference is switched to that one
            // for the shared failure branch below.
            error = generator.GetLastError();
        }
        if (!made) {
            FErrorInfo->SetError(error->GetErrorCode(), error->GetErrorMsg());
            return false;
        }
        if (!SaveSummary(info, summary)) return false;
        // Counted within the range DoDeclare opened, so this 100 shows as 70 on the whole bar.
        if (progress) progress->SetPosition(100);
        return true;
    });
}

bool TYKYJDeclareManager::GenerateQueryFile(IUlv_DeclareInfo* info, std::string& path) {
    return framework::RunGuardedBool(FErrorInfo.Get(), SendOp("GenerateQueryFile"), [&] {
        // A null record ends here just like one of another kind.
        if (!info || !rtl::Query<IYKYJDeclareInfo>(info)) return false;
        TReportFileGenerator generator;
        // The namespace is spelled out because the member of the same name would otherwise hide
        // the free function.
        if (!withholdcore::GenerateQueryFile(generator, info, path)) {
            auto error = generator.GetLastError();
            FErrorInfo->SetError(error->GetErrorCode(), error->GetErrorMsg());
            return false;
        }
        return true;
    });
}

// Fills and saves a copy, and `info` takes over the totals only after the save returned 0; a bad
// summary or a failed save leaves it as it was. The copy is taken after LockSBB, so it carries
// SBBZ 2 and SBFKBZ 5 and the save does not drop the lock.
bool TYKYJDeclareManager::SaveSummary(IYKYJDeclareInfo& info, std::string_view summary) {
    return framework::RunGuardedBool(FErrorInfo.Get(), SendOp("SaveSummary"), [&] {
        auto copy = rtl::MakeRef<TYKYJDeclareInfo>();
        copy->CopyFrom(&info);
        const nlohmann::json totals = nlohmann::json::parse(summary);
        copy->SetSRE(AmountOf(totals, "sre"));
        copy->SetYNSE(AmountOf(totals, "ynse"));
        copy->SetYINGKJSE(AmountOf(totals, "yingkjse"));
        copy->SetYBTSE(AmountOf(totals, "ybtse"));
        copy->SetYKJSE(AmountOf(totals, "ykjse"));
        copy->SetSBRS(CountOf(totals, "sbrs"));
        copy->SetSBRC(CountOf(totals, "sbrc"));
        if (SaveDeclareInfo(copy.Get()) != 0) return false;
        info.CopyFrom(static_cast<IYKYJDeclareInfo*>(copy.Get()));
        return true;
    });
}

// On failure `files` still holds the request's paths, since it is emptied only once the result
// counts as sent.
bool TYKYJDeclareManager::DoSendRequest(IUlv_DeclareInfo& info, std::string_view action,
                                        svclib::IProgressView*, std::vector<std::string>& files) {
    return framework::RunGuardedBool(FErrorInfo.Get(), SendOp("DoSendRequest"), [&] {
        rtl::Ref<framework::INetManager> manager;
        // A source that was set wins outright: if it returns nil, the global manager is not tried
        // and the send fails.
        if (FNetManagerSource) {
            manager = FNetManagerSource();
        } else if (auto root = framework::GetGlobalVars()) {
            manager = root->GetNetManager();
        }
        auto funcs = framework::GetBaseFuncs();
        if (!manager || !funcs) throw rtl::Exception("获取网络管理接口失败。");
        auto request = manager->NewNetInfo(action);
        if (!request) {
            auto error = manager->GetErrorInfo();
            FErrorInfo->SetError(error->GetErrorCode(), error->GetErrorMsg());
            return false;
        }
        auto head = request->GetRequestHead();
        head->SetWYSBH(info.GetWYSBH());
        head->SetZIPFILENAME(info.GetWYSBH() + ".zip");
        // A declaration and its invalidation travel under the file cipher; only this request.
        request->SetForceCrypt(action == "6012" || action == "6047");
        // An invalidation passes ZFPCH as it is. A feedback passes it only when ZFBZ is 2 and
        // sends "N" otherwise, with "123" in ZYXX when MD5BM is empty. A declaration sets neither
        // field.
        if (action == "6047") {
            head->SetZFPCH(info.GetZFPCH());
        } else if (action == "6022") {
            head->SetZFPCH(info.GetZFBZ() == 2 ? info.GetZFPCH() : std::string("N"));
            head->SetZYXX(info.GetMD5BM().empty() ? std::string("123") : info.GetMD5BM());
        }
        head->SetTAG(DeclareRequestParams(*funcs, info));
        auto requestFiles = request->GetRequestFiles();
        for (const std::string& path : files) {
            auto item = requestFiles->NewItem();
            // The request names a file by its last path component, while the full path says where
            // to read it: "/tmp/out/a.dat" is named "a.dat".
            item->SetFileName(std::filesystem::path(path).filename().string());
            item->SetFilePath(path);
            requestFiles->Add(item);
        }
        const int32_t result = manager->HttpPost(request.Get());
        // Copied before the result is judged and on success too, because ReportSent shows this
        // text when a declaration was taken.
        auto error = manager->GetErrorInfo();
        FErrorInfo->SetError(error->GetErrorCode(), error->GetErrorMsg());
        if (SendFailed(result)) return false;
        files.clear();
        auto answers = request->GetResponseFiles();
        // No answer list counts as zero files and nil items are skipped, so a successful send can
        // leave `files` empty.
        for (int32_t i = 0, n = answers ? answers->GetCount() : 0; i < n; ++i) {
            if (auto item = answers->GetNetItem(i)) files.push_back(item->GetFilePath());
        }
        return true;
    });
}

}  // namespace withholdcore
