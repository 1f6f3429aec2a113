/*
 * Collects the answers to person submissions that are still waiting and settles both the persons
 * and their submission records. FeedBackNSRJCXX posts one request per waiting record; a usable
 * answer goes to DealWithNSRXXFKWJ, which unpacks the archive inside it and applies its rows,
 * while a refusal goes to DoNsrXXTJSB, which puts the persons back to state 0. A person belongs to
 * a record when its WYSBH equals the record's YBLSH. Changes are made on copies and handed to
 * SavePersonsAndRecords, and the caller's record takes its new state after that has succeeded. The
 * steps share the host's error object, so the last writer decides what the caller sees.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_SubAppInfoIntf.h"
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
#include "payeecore/core/f_NsrSubmit.h"
#include "payeecore/core/f_NsrVieify.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

#include <nlohmann/json.hpp>

namespace payeecore {

namespace fs = std::filesystem;

namespace {

// An answer with this code counts as a failure of the call but leaves the record and its persons
// as they are, so a later call asks again.
constexpr const char* PendingCode = "10042";
// This code, in contrast, makes FeedBackNSRJCXX undo the submission through DoNsrXXTJSB.
constexpr const char* RefusedCode = "10043";
// A row refused with this code gets a fixed instruction text as its reason instead of the row's
// own Jdsbyy.
constexpr const char* TaxSameNumberCode = "NC_BUSINESS_VALID_ERROR_DATA_DTDJ1077";
// The result document of one feedback archive is read only up to this size.
constexpr uintmax_t MaxResultBytes = answers::MaxDocumentBytes;

// Replaces any existing content and throws EFileError when the file can't be opened or written.
// The rights are narrowed while the file is still empty, before the bytes go in.
void WritePrivateFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EFileError("无法写入文件：" + file.string());
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
    out << bytes;
    // Closing flushes the buffer, so the stream is tested after it; a test before the close would
    // miss a write that fails at the flush.
    out.close();
    if (!out) throw rtl::EFileError("无法写入文件：" + file.string());
}

// Gives nullopt when the size can't be read, when it exceeds MaxResultBytes, or when the file
// doesn't open. A file of exactly MaxResultBytes is still read. The size is checked first so that
// an oversized file is never loaded into memory.
std::optional<std::string> ReadBoundedFile(const fs::path& file) {
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size > MaxResultBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Carries SBZT over as well, so callers that save a new state must set it after this copy, as both
// do here.
void CopyRecord(INSRSBItem& from, INSRSBItem& to) {
    to.SetYBLSH(from.GetYBLSH());
    to.SetSBZT(from.GetSBZT());
    to.SetSBSJ(from.GetSBSJ());
    to.SetFKSJ(from.GetFKSJ());
    to.SetFKXX(from.GetFKXX());
    to.SetWYSBH(from.GetWYSBH());
}

}  // namespace

// Turns the identity check result into RZZT: empty changes nothing, "1" gives 2, and a value other
// than "0", "9" or "1" gives 3. For "0" and "9" the person must already be in SBZT 2; then RZZT
// becomes 1, or 4 when the person's ZZLX is not among the dictionary's codes. Without a dictionary
// it stays 1.
void TNsrSubmission::ApplyVerifyResult(INsrItem& person, std::string_view sfyzzt) {
    if (sfyzzt.empty()) return;
    if (sfyzzt == "0" || sfyzzt == "9") {
        if (person.GetSBZT() != 2) return;
        person.SetRZZT(1);
        auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
        if (!dict) return;
        const auto& verified = dict->GetSfdsfjyCodes();
        if (std::find(verified.begin(), verified.end(), person.GetZZLX()) == verified.end()) {
            person.SetRZZT(4);
        }
        return;
    }
    person.SetRZZT(sfyzzt == "1" ? 2 : 3);
}

// Returns 0 only when no record failed and no report text was gathered. One failing record doesn't
// stop the loop; the rest are still asked.
int32_t TNsrSubmission::FeedBackNSRJCXX(svclib::IProgressView* progress) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.FeedBackNSRJCXX", [&]() -> int32_t {
        err->Clear();
        framework::TFinishedProgress shown(progress, "正在获取人员信息反馈", 100, "进度");
        svclib::IProgressView& view = *shown.operator->();
        view.SetPosition(20);

        rtl::Ref<INSRSBItems> records;
        if (LoadNsrSBInfo(records) != 0) return -1;
        if (records->GetCount() == 0) {
            err->SetError(1, "系统未检测到有待反馈的人员，无需获取反馈。");
            // Nothing to fetch is the clerk's answer, not a fault.
            framework::DebugWriteLog("[TTaxNsrManager.FeedBackNSRJCXX] LNsrSBItems.Count = 0");
            return -1;
        }
        // The bar starts at 20 and the records share the other 80 in whole steps: 3 records give
        // 26 each, ending at 98 until the final 100. A count of zero has returned above, so the
        // division has a divisor.
        const int32_t step = 80 / records->GetCount();
        auto net = Net();
        std::string report;
        int32_t failures = 0;
        for (int32_t i = 0; i < records->GetCount(); ++i) {
            auto record = records->GetNSRSBItem(i);
            view.SetPosition(view.GetPosition() + step);
            framework::ProcessMessages();
            auto info = net->NewNetInfo("J064");
            if (!info) {
                err->Assign(net->GetErrorInfo().Get());
                ++failures;
                continue;
            }
            info->SetRequestText(nlohmann::json{{"yblsh", record->GetYBLSH()}}.dump());
            const int32_t posted = net->HttpPost(info.Get());
            // Parsed before the post result is looked at, because a failed post can still carry
            // the refusal code in its body.
            const answers::TJsonAnswerText answer =
                answers::ReadJsonAnswer(info->GetResponseText());
            if (posted != 0) {
                // Only the tax authority's explicit refusal undoes the submission; anything
                // else (no answer, a broken one) leaves it pending for the next call.
                if (answer.Object && answer.ErrorCode == RefusedCode) DoNsrXXTJSB(*record);
                // Assigned after DoNsrXXTJSB, which works with the same error object, so that the
                // network error is the one left for the caller.
                err->Assign(net->GetErrorInfo().Get());
                framework::DebugLogError("[TTaxNsrManager.FeedBackNSRJCXX]  " + err->GetErrorMsg());
                ++failures;
                continue;
            }
            // The post itself went through, but the body holds one of the two known codes. Both
            // count as failures and report the answer's message; the refused one also undoes the
            // submission.
            if (answer.ErrorCode == PendingCode || answer.ErrorCode == RefusedCode) {
                if (answer.ErrorCode == RefusedCode) DoNsrXXTJSB(*record);
                err->SetError(1, answer.ErrorMessage);
                framework::DebugLogError("[TTaxNsrManager.FeedBackNSRJCXX]" + answer.ErrorMessage);
                ++failures;
                continue;
            }
            // Data arrives as text, so a JSON null may show up as the four letters "null" and is
            // treated like an empty one.
            if (answer.Data.empty() || answer.Data == "null") {
                err->SetError(1, "没有找到人员信息反馈报文");
                framework::DebugLogError(
                    "[TTaxNsrManager.FeedBackNSRJCXX] 没有找到人员信息反馈报文（data = '）");
                ++failures;
                continue;
            }
            // The same report string is passed along for all records, so it gathers their texts
            // over the whole loop.
            if (DealWithNSRXXFKWJ(*record, answer.Data, report) != 0) ++failures;
        }
        int32_t result = failures == 0 ? 0 : -1;
        // A processed archive writes to the report even when all its persons were accepted, so
        // such a run ends with -1 and error code 2, whose message is what SaveReportToTempFile
        // returned. Callers have to look at the error code to tell this from a failure.
        if (!report.empty()) {
            err->SetError(2, framework::SaveReportToTempFile(report));
            result = -1;
        }
        view.SetPosition(100);
        framework::ProcessMessages();
        return result;
    });
}

// Applies one feedback archive to the persons of the record. It returns 0 once persons and record
// are saved, even if some or all rows were refused; those refusals are told in the report.
int32_t TNsrSubmission::DealWithNSRXXFKWJ(INSRSBItem& record, std::string_view data,
                                          std::string& report) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DealWithNSRXXFKWJ", [&]() -> int32_t {
        auto funcs = framework::GlobalVarsBaseFuncs();
        // There are two layers of Base64: decoding data gives the envelope, and decoding its Ywbw
        // further down gives the bytes of the zip archive.
        const answers::TFeedbackEnvelope envelope =
            answers::ReadFeedbackEnvelope(funcs->Base64Decode(data));
        if (!envelope.HasYwbw) {
            report = "解析反馈报文出错，报文格式不正确。";
            return -1;
        }
        // The archive and what it holds are persons' data: a private folder that goes with
        // this answer.
        const winapi::TRemoveGuard folder(winapi::NewTempFolder("nsrfk"));
        const fs::path archive =
            folder.Path() / ("CompressedFile_" + funcs->NewSerialNo() + ".zip");
        WritePrivateFile(archive, funcs->Base64Decode(envelope.Ywbw));
        const fs::path unpacked = folder.Path() / funcs->NewSerialNo();
        fs::create_directories(unpacked);
        fs::permissions(unpacked, fs::perms::owner_all);
        std::string list;
        if (!funcs->UnpackFile(archive.string(), unpacked.string(), list)) {
            err->SetError(2001005, "文件解压缩出错！");
            return -1;
        }
        const std::vector<std::string> files = rtl::Split(list, "\n");
        // The result is taken from the first unpacked file; further names in the list are not
        // read. Trimming drops a carriage return that may be left at the end of the line.
        const std::string first = files.empty() ? std::string() : rtl::Trim(files.front());
        const std::optional<std::string> text =
            first.empty() ? std::nullopt : ReadBoundedFile(first);
        // A missing, unreadable or oversized file is passed on as an empty text, so the checks
        // below handle it without a path of its own.
        const answers::TFeedbackResult result =
            answers::ReadFeedbackResult(text ? *text : std::string());
        // A record that ends here adds its text: what earlier records reported stays.
        auto addToReport = [&](const std::string& text) {
            report += report.empty() ? text : std::string(CRLF) + text;
        };
        // The submission is not undone here: the reason goes to the report, and record and persons
        // keep their state.
        if (result.Bsjg == "2") {
            addToReport(result.Sbyy);
            return -1;
        }
        if (result.Rows.empty()) {
            if (result.TooManyRows) {
                // Unread, not refused: the record stays pending.
                addToReport("反馈报文的人员过多，无法读取。");
                return -1;
            }
            // An answer without rows settles nobody, so the persons go back to state 0 and the
            // record is saved with state 4.
            DoNsrXXTJSB(record);
            addToReport(result.Sbyy.empty() ? "没有返回人员信息明细数据。" : result.Sbyy);
            return -1;
        }

        auto dict = ZZLXDict();
        const std::string sfz = SFZCode();
        auto all = FHost.HostAllNsrItems();
        // The two lists run in parallel: for each person in changed, before holds the state it had
        // at the start. Both additions must stay together.
        auto changed = rtl::MakeRef<TNsrItems>();
        auto before = rtl::MakeRef<TNsrItems>();
        std::string lines;
        int32_t successes = 0, verifyFailures = 0;
        const int32_t total = static_cast<int32_t>(result.Rows.size());
        for (int32_t n = 0; n < total; ++n) {
            // Messages are handled at rows 0, 50, 100 and so on, which keeps the window responding
            // without a call per row.
            if (n % 50 == 0) framework::ProcessMessages();
            const answers::TFeedbackRow& row = result.Rows[n];
            // Rows name the document kind by the new code; it has to be translated to the stored
            // code before the person can be looked up.
            const std::string zzlx = dict->GetCodeByNewCode(row.SfzjlxDm);
            auto stored = all->GetNsrItem(all->IndexOfZZLXZZHM(zzlx, row.Sfzjhm));
            // Only the persons of this submission take its results.
            if (!stored || stored->GetWYSBH() != record.GetYBLSH()) continue;
            auto person = StateCopy(*stored);
            // Passes over persons in state 0 whose document is of the sfz kind with a number of 15
            // characters. The length is counted in code points, not bytes.
            if (person->GetSBZT() == 0 && person->GetZZLX() == sfz &&
                rtl::Utf8ToUtf32(person->GetZZHM()).size() == 15) {
                continue;
            }
            auto old = StateCopy(*stored);
            // Kept because the three numbers are overwritten before the row is judged; a refused
            // row puts them back below.
            const std::string oldDjxh = person->GetZZRDJXH();
            const std::string oldDah = person->GetZZRDZDAH();
            const std::string oldSbh = person->GetNSRSBH();
            person->SetZZRDJXH(row.Zrrdjxh);
            person->SetZZRDZDAH(row.Zrrdah);
            person->SetNSRSBH(row.Nsrsbh);
            const std::string lead = std::string(CRLF) + "姓名：" + person->GetXM() +
                                     " 证照类型： " + dict->GetNameByCode(person->GetZZLX()) +
                                     " 证照号码： " + person->GetZZHM();
            // Codes holding hidden characters are not taken: the row counts as refused.
            const std::string refused = HiddenControlError(
                {{"ZZRDJXH", row.Zrrdjxh}, {"ZZRDZDAH", row.Zrrdah}, {"NSRSBH", row.Nsrsbh}});
            // Jdjg decides when it is filled, and Djjg counts only when Jdjg is empty. So an empty
            // Jdjg with Djjg "1" is accepted, while Jdjg "01" is refused even with Djjg "1".
            // Hidden characters in one of the three numbers refuse the row in either case.
            const bool accepted = refused.empty() && (row.Jdjg == "00" || row.Jdjg == "SUCCESS" ||
                                                      (row.Jdjg.empty() && row.Djjg == "1"));
            if (accepted) {
                // Must come before ApplyVerifyResult, which ignores "0" and "9" unless the person
                // is already in state 2.
                person->SetSBZT(2);
                person->SetFKXX("");
                lines += lead + " 报送成功。 ";
                ++successes;
                if (!row.Sfyzzt.empty()) {
                    ApplyVerifyResult(*person, row.Sfyzzt);
                    // Matches the branch of ApplyVerifyResult that sets RZZT 3, so the summary
                    // counts exactly those persons. A change to the codes there has to be repeated
                    // here.
                    if (row.Sfyzzt != "0" && row.Sfyzzt != "9" && row.Sfyzzt != "1") {
                        ++verifyFailures;
                    }
                }
            } else {
                // The first cause that applies wins: hidden characters, then Djsbyy when Jdjg is
                // empty, then the fixed text for the known code, then Jdsbyy.
                const std::string reason =
                    !refused.empty()   ? refused
                    : row.Jdjg.empty() ? row.Djsbyy
                    : row.Jdjg == TaxSameNumberCode
                        ? "该证件号码已被不同姓名的人员使用，如确认填写无误，请纳税人前往办税大厅做"
                          "自然人关键信息变更，再通过【更多操作】的【身份异常处理】进行姓名更新"
                        : row.Jdsbyy;
                person->SetSBZT(3);
                person->SetFKXX(reason);
                // The person keeps the reason as received in FKXX, while the report gets it
                // through ShownText.
                lines += lead + " 报送失败，失败原因： " + rtl::ShownText(reason);
                person->SetZZRDJXH(oldDjxh);
                person->SetZZRDZDAH(oldDah);
                person->SetNSRSBH(oldSbh);
            }
            changed->AddNsr(person);
            before->AddNsr(old);
        }
        // Every record's lines are kept; the newest summary leads.
        report = rtl::Format(
                     "本次反馈共有[%d]位人员，其中报送成功[%d]位，报送失败[%d]位，并有[%d]位身份"
                     "信息验证不通过，明细如下：",
                     {total, successes, total - successes, verifyFailures}) +
                 CRLF + report + lines;

        auto records = rtl::MakeRef<TNSRSBItems>();
        auto updated = records->NewNSRSBItem();
        CopyRecord(record, *updated);
        // On a record, 3 means its feedback was processed, whereas on a person it means refused.
        // The record gets it whatever the rows said.
        updated->SetSBZT(3);
        if (SavePersonsAndRecords(*changed, *before, *records, 2) != 0) return -1;
        // Set after the save, so a failed save leaves the caller's record in its earlier state.
        record.SetSBZT(3);
        return 0;
    });
}

// Undoes a submission: its persons go back to SBZT 0 and the record to 4, saved in one call. Other
// persons are left alone, and the record is saved even when no person matches.
int32_t TNsrSubmission::DoNsrXXTJSB(INSRSBItem& record) {
    auto err = FHost.HostErrorInfo();
    return framework::RunGuarded(err.Get(), "TTaxNsrManager.DoNsrXXTJSB", [&]() -> int32_t {
        auto all = FHost.HostAllNsrItems();
        auto changed = rtl::MakeRef<TNsrItems>();
        auto before = rtl::MakeRef<TNsrItems>();
        for (int32_t i = 0; i < all->GetCount(); ++i) {
            auto stored = all->GetNsrItem(i);
            if (stored->GetWYSBH() != record.GetYBLSH()) continue;
            framework::ProcessMessages();
            // Two separate copies are needed, since the first is changed and the second must still
            // show the earlier state when both are saved.
            auto person = StateCopy(*stored);
            auto old = StateCopy(*stored);
            person->SetSBZT(0);
            changed->AddNsr(person);
            before->AddNsr(old);
        }
        auto records = rtl::MakeRef<TNSRSBItems>();
        auto updated = records->NewNSRSBItem();
        CopyRecord(record, *updated);
        updated->SetSBZT(4);
        if (SavePersonsAndRecords(*changed, *before, *records, 2) != 0) return -1;
        record.SetSBZT(4);
        return 0;
    });
}

}  // namespace payeecore
