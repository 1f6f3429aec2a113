// The feedback of a declaration: the answers of request 6022 fetched, checked against the
// month's current record and applied one answer file per transaction, with the user's report.
#include "withholdcore/declare/f_YKYJDeclareFeedback.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/declare/f_YKYJRequestFiles.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// The report is built with this break throughout, both between sections and inside them.
constexpr const char* FeedbackLineBreak = "\r\n";
constexpr const char* Heading = "【综合所得预扣预缴】";
constexpr const char* IllegalFileText = "处理申报反馈信息出错！具体信息：申报反馈文件非法！";
constexpr const char* WysbhMismatchText = "校验出错，反馈和本地WYSBH不匹配。";
// The star line closes the report of one answer package; the dash line opens a section inside it.
std::string StarLine() { return std::string(66, '*'); }
std::string DashLine() { return std::string(66, '-'); }

// Log lines and error texts carry the manager's name as prefix, although the work is done by the
// feedback class and the free functions here.
std::string FeedbackOp(std::string_view name) {
    return std::string("TYKYJDeclareManager.") + std::string(name);
}

std::string MonthLine(IUlv_DeclareInfo& info) {
    // "202403" reads as 2024年03月. The length test keeps substr(4, 2) from throwing on a value
    // shorter than four characters; the month is then left blank.
    const std::string sdyf = info.GetSDYF();
    return "所得月份：" + sdyf.substr(0, 4) + "年" + (sdyf.size() > 4 ? sdyf.substr(4, 2) : "") +
           "月" + FeedbackLineBreak;
}

void SectionHead(std::string& text, std::string_view title) {
    text +=
        FeedbackLineBreak + DashLine() + FeedbackLineBreak + std::string(title) + FeedbackLineBreak;
}

std::string RegionCode() {
    // Without a platform the code is empty, and TranslateAnswerMessage then falls to its general
    // wording, since no region prefix matches.
    auto platform = framework::GlobalVarsPlatformManager();
    return platform ? platform->GetCurrentXZQHDM() : std::string();
}

// The report's line for an answer file whose changes the database did not keep; logged too.
std::string NotKeptLine(const std::string& why) {
    framework::DebugLogError("[" + FeedbackOp("DoFeedBack") + "]" + why);
    return FeedbackLineBreak + std::string("本次反馈信息未能保存。原因：") + why;
}

rtl::Currency AmountOr0(std::string_view text) {
    // A missing or unreadable amount counts as zero and doesn't stop the answer.
    return rtl::Currency::TryParse(rtl::Trim(text)).value_or(rtl::Currency{});
}

// An unpacked answer file: read when it stays within the reader's bounds.
TAnswerFile LoadAnswerFile(const std::string& path) {
    std::error_code ec;
    // The size is tested before the file is loaded into memory. A missing or oversized file gives
    // a default TAnswerFile, whose kind Illegal makes ApplyAnswers refuse the package.
    const auto size = fs::file_size(path, ec);
    if (ec || size > MaxAnswerFileBytes) return {};
    return ReadAnswerFile(framework::LoadStringFromFile(path));
}

// Removes the folder of one package's files however the package ends.
class TUnpackFolder {
public:
    explicit TUnpackFolder(fs::path path) : FPath(std::move(path)) {
        // Both calls throw when they fail, which SaveHQFKXX turns into a failed package. The
        // permissions are replaced so that only the owner can get at the unpacked answers.
        fs::create_directories(FPath);
        fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~TUnpackFolder() {
        // The error code overload is used because a destructor must not let an exception out; a
        // folder that can't be removed is left behind.
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    // A copy would delete the folder a second time, or while the other object still needs it.
    TUnpackFolder(const TUnpackFolder&) = delete;
    TUnpackFolder& operator=(const TUnpackFolder&) = delete;
    std::string Path() const { return FPath.string() + "/"; }

private:
    fs::path FPath;
};

}  // namespace

TDeclareRequestMaker FeedbackRequestMaker(TDeclareRequestMaker given) {
    // A maker handed in by the caller replaces the generator altogether.
    if (given) return given;
    return [](IUlv_DeclareInfo& info, std::vector<std::string>& files, framework::IErrorInfo& error,
              svclib::IProgressView*) {
        TReportFileGenerator generator;
        if (GenerateFeedBackFile(generator, &info, files)) return true;
        // The generator lives only inside this lambda, so its code and message are copied to the
        // error object the caller keeps.
        error.SetError(generator.GetLastError()->GetErrorCode(),
                       generator.GetLastError()->GetErrorMsg());
        return false;
    };
}

TDeclareRequestMaker InvalidRequestMaker(TDeclareRequestMaker given) {
    if (given) return given;
    return [](IUlv_DeclareInfo& info, std::vector<std::string>& files, framework::IErrorInfo& error,
              svclib::IProgressView* progress) {
        TReportFileGenerator generator;
        // The same pattern as in FeedbackRequestMaker, except that the generator also gets the
        // progress view.
        if (GenerateInvalidFile(generator, &info, files, progress)) return true;
        error.SetError(generator.GetLastError()->GetErrorCode(),
                       generator.GetLastError()->GetErrorMsg());
        return false;
    };
}

void WriteDeclareOperationLog(IUlv_DeclareInfo& info, std::string_view what) {
    // Without an agent the two fields that come from it stay blank and the line is still written.
    auto agent = framework::GlobalVarsKjywrInfo();
    framework::DebugWriteLog(rtl::Format(
        "ID[%d]税号[%s]登记序号[%s]所得月份[%s]报表类别[%s]：%s。",
        {info.GetKJYWRID(), agent ? agent->GetKJYWRBM() : std::string(),
         agent ? agent->GetDJXH() : std::string(), info.GetSDYF(), "综合所得预扣预缴", what}));
}

TYKYJDeclareFeedback::TYKYJDeclareFeedback(TYKYJDeclareManager& manager, TDeclareClock clock,
                                           TDeclareRequestMaker requestMaker)
    : FManager(manager), FClock(std::move(clock)), FRequestMaker(std::move(requestMaker)) {}

// Empty when the month has no current record. SaveHQFKXX refuses an empty WYSBH from the file name
// first, so the two can't match by both being empty.
std::string TYKYJDeclareFeedback::CurrentWYSBH() {
    rtl::Ref<IUlv_DeclareInfo> current;
    FManager.GetCurDeclareInfo(current);
    return current ? current->GetWYSBH() : std::string();
}

bool TYKYJDeclareFeedback::Save(IYKYJDeclareInfo& info) {
    // SaveDeclareInfo returns 0 for success, so the result is turned into a bool here for the
    // handlers.
    return FManager.SaveDeclareInfo(&info) == 0;
}

bool TYKYJDeclareFeedback::Run(IYKYJDeclareInfo& info, svclib::IProgressView* progress,
                               bool& applied) {
    // The two results differ. A true return means that the request was answered and the loop ended
    // without an exception; `applied` tells whether every package was kept. A package that fails
    // therefore gives true with `applied` false, and the reason stands in the report.
    applied = false;
    auto error = FManager.GetLastError();
    bool result = false;
    try {
        if (progress) {
            progress->Start("正在获取反馈信息，请稍候...", 100, "进度");
            progress->SetPosition(10);
        }
        // The vector holds the request's files when it goes into DoSendRequest and is read as the
        // list of answer packages afterwards.
        std::vector<std::string> files;
        auto made = framework::CreateErrorInfo();
        if (!FRequestMaker(info, files, *made, progress)) {
            error->SetError(made->GetErrorCode(), made->GetErrorMsg());
        } else if (FManager.DoSendRequest(info, "6022", progress, files)) {
            if (progress) {
                progress->SetPosition(40);
                progress->SetCaption("正在解析反馈文件，请稍候...");
            }
            std::string report;
            // Set ahead of the loop and cleared by the first package that fails, so an answer
            // without packages counts as applied.
            applied = true;
            auto db = framework::GlobalVarsMainDB("数据库连接不可用。");
            for (const std::string& path : files) {
                // SB_HEAD.xml is no package: it is passed over before a transaction is opened,
                // otherwise its name would fail the check in SaveHQFKXX and end the loop.
                if (rtl::SameText(rtl::Trim(fs::path(path).filename().string()), "SB_HEAD.xml"))
                    continue;
                // The scope is created anew for each package, so what earlier packages committed
                // stays when a later one fails.
                dbgate::TTransactionScope transaction(*db);
                if (!transaction.Started()) {
                    report += NotKeptLine("开始数据库事务失败：" + transaction.Error());
                    applied = false;
                    break;
                }
                // A file that fails leaves the record as the files before it left it.
                auto before = rtl::MakeRef<TYKYJDeclareInfo>();
                before->CopyFrom(&info);
                bool kept = SaveHQFKXX(info, path, report);
                // Commit runs only when SaveHQFKXX succeeded; after a failure the scope ends
                // uncommitted.
                if (kept && !transaction.Commit()) {
                    // The answer was read, but the database did not keep what it changed.
                    report += NotKeptLine("提交数据库事务失败：" + transaction.Error());
                    kept = false;
                }
                if (!kept) {
                    // Ending the transaction doesn't touch the object in memory, and the handlers
                    // have already changed its fields. Without this copy the caller would hold
                    // values that the database lacks. The remaining packages are not tried.
                    info.CopyFrom(static_cast<IYKYJDeclareInfo*>(before.Get()));
                    applied = false;
                    break;
                }
            }
            WriteDeclareOperationLog(info, "获取反馈");
            FReport = std::string("“获取反馈”操作完成。") + FeedbackLineBreak + report;
            if (progress) progress->SetPosition(100);
            result = true;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FeedbackOp("DoFeedBack") + "]" + e.what());
        error->SetError(framework::ErrorCodeException, "[" + FeedbackOp("DoFeedBack") + "]" + e.what());
        result = false;
    }
    // Reached on success, on failure and after an exception, so a started progress view is also
    // finished.
    if (progress) progress->Finish();
    return result;
}

bool TYKYJDeclareFeedback::SaveHQFKXX(IYKYJDeclareInfo& info, const std::string& answerPath,
                                      std::string& report) {
    // DealwithSbfkwj sets this flag and ApplyAnswers reads it. Cleared for each package, or an
    // answer from the one before could trigger the redeclare step.
    FRedeclare = false;
    const auto [digest, wysbh] = SplitAnswerFileName(fs::path(answerPath).filename().string());
    // The name is checked against the current record before the package is unpacked, so an answer
    // for another declaration changes nothing and creates no folder.
    if (wysbh.empty() || !rtl::SameText(wysbh, CurrentWYSBH())) {
        report += FeedbackLineBreak + std::string(Heading) + FeedbackLineBreak + MismatchText;
        return false;
    }
    report += FeedbackLineBreak + std::string(Heading) + FeedbackLineBreak;
    bool result = false;
    try {
        auto funcs = framework::GetBaseFuncs();
        auto app = framework::GetGlobalVars()->GetDUDIAppInfo();
        if (!funcs || !app) throw rtl::Exception("获取公共函数失败。");
        // Lives until the end of the try block: the files exist while ApplyAnswers reads them and
        // are removed on every way out, exceptions included.
        const TUnpackFolder folder(fs::path(app->GetTempPath()) / (funcs->NewFileStamp() + "1"));
        std::string list;
        if (!funcs->UnpackFile(answerPath, folder.Path(), list)) {
            framework::DebugLogError("解析反馈文件失败。原因：解压缩失败。" + answerPath);
            report += "解析反馈文件失败。原因：解压缩失败。";
        } else {
            std::vector<std::string> xmlFiles;
            // UnpackFile lists the unpacked paths one per line; blank lines, such as the one after
            // a final line break, are dropped.
            for (const std::string& line : rtl::Split(list, "\n")) {
                const std::string path = rtl::Trim(line);
                if (!path.empty()) xmlFiles.push_back(path);
            }
            if (xmlFiles.empty()) {
                framework::DebugLogError("解析反馈文件失败。原因：反馈文为空。" + answerPath);
                report += "解析反馈文件失败。原因：反馈文为空。";
            } else {
                result = ApplyAnswers(info, xmlFiles, digest, report);
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FeedbackOp("SaveHQFKXX") + "]" + e.what());
        FManager.GetLastError()->SetError(framework::ErrorCodeException,
                                          "[" + FeedbackOp("SaveHQFKXX") + "]" + e.what());
        // The text goes both to the manager's error and to the report, because Run still returns
        // true and its user sees the report. The false result makes Run restore the record.
        report += e.what();
        result = false;
    }
    report += FeedbackLineBreak + StarLine();
    return result;
}

// Works in two passes. The first reads every file in list order and applies deduction and
// declaration answers at once; the second depends on ZFBZ and handles a redeclaration or the
// invalidation answers. Texts of the first pass gather in `part`, and each branch decides whether
// they reach the report.
bool TYKYJDeclareFeedback::ApplyAnswers(IYKYJDeclareInfo& info,
                                        const std::vector<std::string>& xmlFiles,
                                        std::string_view digest, std::string& report) {
    // The files are kept because invalidation answers are applied only after all of them have been
    // read.
    std::vector<TAnswerFile> answers;
    answers.reserve(xmlFiles.size());
    std::string part;
    for (const std::string& path : xmlFiles) {
        answers.push_back(LoadAnswerFile(path));
        const TAnswerFile& file = answers.back();
        if (file.Kind == TAnswerKind::Illegal) {
            framework::DebugLogError("处理反馈信息出错！具体信息：申报反馈文件非法！" + path);
            report += "处理反馈信息出错！具体信息：申报反馈文件非法！";
            return false;
        }
        // On failure the handler has already put its reason into `part`, or leaves it in the
        // manager's error when the save failed, so the text so far is reported and the package
        // ends.
        if (file.Kind == TAnswerKind::Deduction && !DealwithKkfkwj(file, part, info)) {
            report += part;
            return false;
        }
        if (file.Kind == TAnswerKind::Declaration && !DealwithSbfkwj(file, part, digest, info)) {
            report += part;
            return false;
        }
        if (file.Kind == TAnswerKind::Summary) BuildSbfkMsg(file, part);
    }
    // The value is read after the first pass. InvalidateDeclaration sets 2 while its answer is
    // outstanding, and Dealwithzffkwj sets -2 when that answer is 1.
    switch (info.GetZFBZ()) {
        case -2:
            if (FRedeclare && info.GetSBBZ() == 2) {
                // Answer code 6 left its message in `info` unsaved. The copy takes it over, gets
                // its flags reset and is saved once; `info` follows only after that save, so a
                // failure leaves it as it was.
                auto copy = rtl::MakeRef<TYKYJDeclareInfo>();
                copy->CopyFrom(&info);
                RenewWYSBH(*copy);
                copy->SetSBBZ(0);
                copy->SetSBFKBZ(0);
                copy->SetZFBZ(-2);
                copy->SetFKSJ(FClock());
                if (!Save(*copy)) {
                    report += FManager.GetLastError()->GetErrorMsg();
                    return false;
                }
                info.CopyFrom(static_cast<IYKYJDeclareInfo*>(copy.Get()));
                report += info.GetSBFKXX();
                return true;
            }
            report += part;
            return true;
        case 2: {
            bool met = false;
            for (const TAnswerFile& file : answers) {
                if (file.Kind != TAnswerKind::Invalidation) continue;
                met = true;
                // This handler writes straight to the report, so its reason is already there when
                // it fails.
                if (!Dealwithzffkwj(file, report, info)) return false;
            }
            if (!met && info.GetZFBZ() == 2) {
                // No invalidation answer came with the package, so the pending 2 becomes -1 and
                // the user is told that the request didn't arrive. A message the record already
                // has is kept.
                info.SetZFBZ(-1);
                if (info.GetSBFKXX().empty()) info.SetSBFKXX("未接受到局端反馈的作废文件。");
                framework::DebugLogError(rtl::Format(
                    "编号【%s】申报标志【%d】反馈标志【%d】作废时未接受到作废反馈文件。",
                    {info.GetWYSBH(), info.GetSBBZ(), info.GetSBFKBZ()}));
                if (!Save(info)) {
                    report += FManager.GetLastError()->GetErrorMsg();
                    return false;
                }
                SectionHead(report, "作废反馈信息如下：");
                report += "作废反馈信息：由于网络原因，税局尚未收到您的作废请求，本次作废失败。";
            }
            return true;
        }
        default:
            report += part;
            return true;
    }
}

bool TYKYJDeclareFeedback::DealwithSbfkwj(const TAnswerFile& file, std::string& text,
                                          std::string_view digest, IYKYJDeclareInfo& info) {
    SectionHead(text, "申报反馈信息如下：");
    // Also true for a file with more than MaxAnswerEntries entries, since the reader keeps none of
    // them.
    if (file.Entries.empty()) {
        text += IllegalFileText;
        return false;
    }
    const std::string region = RegionCode();
    for (const TAnswerEntry& entry : file.Entries) {
        const std::string jywysbh = entry.Value("jywysbh");
        // A missing or non-numeric code becomes 0 and takes the branch of 0 and 7.
        const int32_t code = rtl::StrToIntDef(entry.Value("sfcg"), 0);
        const std::string message = TranslateAnswerMessage(entry.Value("fkxx"), region);
        // The entry belongs to another number. A row in SBCXRZB means that this package was
        // invalidated earlier, and the user is told to use the latest one; no row means a plain
        // mismatch. Either way the package is refused.
        if (jywysbh != info.GetWYSBH()) {
            auto query = framework::GlobalVarsMainDB("数据库连接不可用。")->NewQuery();
            query->SetSQL("SELECT CXQWYSBH FROM SBCXRZB WHERE CXQWYSBH = ?");
            query->SetParam(0, jywysbh);
            if (!query->Open()) {
                FManager.GetLastError()->SetError(1000002, "执行数据库操作失败，请联系服务商。");
                text += "执行数据库操作失败，请联系服务商。";
            } else if (query->Eof()) {
                text += WysbhMismatchText;
            } else {
                text += "该介质包已经申报作废，您可以在局端作废后使用最新的介质包进行申报。";
            }
            return false;
        }
        text += MonthLine(info);
        // Shared by the branches that record an answer: the time, the translated message, and the
        // digest from the package's name as MD5BM. It changes memory only; the save follows the
        // switch.
        const auto answered = [&] {
            info.SetFKSJ(FClock());
            info.SetSBFKXX(message);
            info.SetMD5BM(std::string(digest));
        };
        switch (code) {
            case 0:
            case 7:
                info.SetSBBZ(1);
                info.SetSBFKBZ(4);
                answered();
                RenewWYSBH(info);
                break;
            case 1: {
                info.SetSBFKBZ(3);
                answered();
                auto config = framework::GlobalVarsSysConfig();
                // An amount due of up to and including 1 needs no deduction when the setting is
                // on: 0.80 and 1.00 set KKFKBZ to 3, while 1.01 leaves it alone.
                if (info.GetYINGKJSE() <= rtl::Currency::FromInt(1) && config &&
                    config->GetShow1YMZ())
                    info.SetKKFKBZ(3);
                break;
            }
            case 2:
                info.SetSBFKBZ(5);
                answered();
                break;
            case 3:
                info.SetSBFKBZ(3);
                info.SetKKFKBZ(3);
                answered();
                break;
            case 6:
                // Not saved here. The flag hands the decision to ApplyAnswers, which saves a
                // renewed copy when ZFBZ is -2 and SBBZ is 2.
                info.SetSBFKXX(message);
                FRedeclare = true;
                break;
            default:
                break;
        }
        // An unknown code changes no field but is still saved and reported; only 6 skips the save.
        if (code != 6 && !Save(info)) return false;
        text += "申报反馈信息：" + message + FeedbackLineBreak;
    }
    return true;
}

bool TYKYJDeclareFeedback::DealwithKkfkwj(const TAnswerFile& file, std::string& text,
                                          IYKYJDeclareInfo& info) {
    SectionHead(text, "扣款反馈信息如下：");
    if (file.Entries.empty()) {
        text += IllegalFileText;
        return false;
    }
    for (const TAnswerEntry& entry : file.Entries) {
        // Checked for each entry, before its values reach the record.
        if (entry.Value("jywysbh") != info.GetWYSBH()) {
            text += WysbhMismatchText;
            return false;
        }
        text += MonthLine(info);
        // Set first, because the two corrections below test it. Unlike the declaration's code,
        // this one is stored as it comes, with 0 for an unreadable value.
        info.SetKKFKBZ(rtl::StrToIntDef(entry.Value("sfcg"), 0));
        info.SetFKSJ(FClock());
        info.SetYBTSE(AmountOr0(entry.Value("ykkhj")));
        info.SetYKJSE(AmountOr0(entry.Value("ykje")));
        info.SetKKFKXX(entry.Value("fkxx"));
        // With state 1 an amount paid below 1 is stored as zero: 0.50 becomes 0, while 1.00 stays.
        if (info.GetYKJSE() < rtl::Currency::FromInt(1) && info.GetKKFKBZ() == 1)
            info.SetYKJSE(rtl::Currency{});
        // Has to follow the line above, since it takes the state away from 1. With sfcg 1, ykkhj 0
        // and ykje 0.50, the paid amount becomes 0 and then the state 3; with ykkhj 120 the state
        // stays 1.
        if (info.GetYBTSE() == rtl::Currency{} && info.GetKKFKBZ() == 1) info.SetKKFKBZ(3);
        if (!Save(info)) return false;
        text += entry.Value("fkxx") + FeedbackLineBreak;
    }
    return true;
}

bool TYKYJDeclareFeedback::Dealwithzffkwj(const TAnswerFile& file, std::string& text,
                                          IYKYJDeclareInfo& info) {
    SectionHead(text, "作废反馈信息如下：");
    // The reader delivers the body itself as the only entry, so a body without child elements
    // shows as an entry without fields.
    if (file.Entries.empty() || file.Entries.front().Fields.empty()) {
        text += IllegalFileText;
        return false;
    }
    const TAnswerEntry& entry = file.Entries.front();
    if (entry.Value("wysbh") != info.GetWYSBH()) {
        text += WysbhMismatchText;
        return false;
    }
    // InvalidateDeclaration draws a new ZFPCH for each request, so an answer to an earlier request
    // for the same declaration is refused here.
    if (entry.Value("zfpch") != info.GetZFPCH()) {
        text += "校验出错，反馈和本地ZFPCH不匹配。";
        return false;
    }
    const std::string message = entry.Value("fkxx");
    info.SetSBFKXX(message);
    int32_t result = 0;
    // No default is used, because the number becomes the record's ZFBZ. The exception ends in
    // SaveHQFKXX, and Run then undoes the message set above.
    if (!rtl::TryStrToInt(entry.Value("sfcg"), result))
        throw rtl::Exception(rtl::Format("作废反馈结果【%s】不是整数。", {entry.Value("sfcg")}));
    info.SetZFBZ(result);
    // Result 1 is not kept as such: the record goes through RenewWYSBH, its declaration and
    // deduction flags return to 0, and ZFBZ ends as -2. Other results are saved unchanged.
    if (result == 1) {
        RenewWYSBH(info);
        info.SetSBLX(0);
        info.SetSBBZ(0);
        info.SetSBFKBZ(0);
        info.SetKKFKBZ(0);
        info.SetZFBZ(-2);
    }
    info.SetFKSJ(FClock());
    if (!Save(info)) return false;
    text += MonthLine(info) + "作废反馈信息：" + message + FeedbackLineBreak;
    return true;
}

void TYKYJDeclareFeedback::BuildSbfkMsg(const TAnswerFile& file, std::string& text) {
    // The state and amounts shown come from the manager's current record; the file supplies only
    // the number to check.
    rtl::Ref<IUlv_DeclareInfo> current;
    FManager.GetCurDeclareInfo(current);
    const std::string jywysbh =
        file.Entries.empty() ? std::string() : file.Entries.front().Value("jywysbh");
    if (!current || !rtl::SameText(jywysbh, current->GetWYSBH())) {
        text = MismatchText;
        return;
    }
    const rtl::Currency due = current->GetYINGKJSE();
    const rtl::Currency paid = current->GetYKJSE();
    rtl::Currency open = due - paid;
    // More paid than due shows as nothing open: due 100 and paid 120 give 0, while due 100 and
    // paid 40 give 60.
    if (open < rtl::Currency{}) open = rtl::Currency{};
    text += FeedbackLineBreak + MonthLine(*current) + "申报结果：" + current->GetDeclareStateText() +
            FeedbackLineBreak +
            rtl::Format("扣款结果：应扣款金额：%s，已扣款金额：%s，未扣款金额：%s",
                        {due.ToString(2), paid.ToString(2), open.ToString(2)}) +
            FeedbackLineBreak;
}

// --- the invalidation

bool InvalidateDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                           svclib::IProgressView* progress, const TDeclareClock& clock,
                           const TDeclareRequestMaker& requestMaker) {
    // Marks the record as pending, saves it and then sends the request. The order matters:
    // Dealwithzffkwj compares the answer with the saved ZFPCH, and ApplyAnswers looks for
    // invalidation answers only while ZFBZ is 2.
    auto error = manager.GetLastError();
    bool result = false;
    try {
        if (progress) progress->Start("正在作废申报记录，请稍候...", 100, "进度");
        auto funcs = framework::GetBaseFuncs();
        if (!funcs) throw rtl::Exception("获取公共函数失败。");
        // The changes are made on a copy, so `info` keeps its old state when the save fails.
        auto copy = rtl::MakeRef<TYKYJDeclareInfo>();
        copy->CopyFrom(&info);
        copy->SetZFBZ(2);
        copy->SetZFPCH(funcs->NewSerialNo());
        copy->SetZFSJ(clock());
        if (manager.SaveDeclareInfo(copy.Get()) == 0) {
            if (progress) progress->SetPosition(10);
            info.CopyFrom(static_cast<IYKYJDeclareInfo*>(copy.Get()));
            std::vector<std::string> files;
            auto made = framework::CreateErrorInfo();
            if (!requestMaker(*copy, files, *made, progress)) {
                error->SetError(made->GetErrorCode(), made->GetErrorMsg());
            } else {
                if (progress) progress->SetPosition(60);
                // ZFBZ 2 is already saved and is not taken back when making or sending the request
                // fails. A later feedback package settles it in ApplyAnswers, which turns it into
                // -1 when no invalidation answer is found.
                if (manager.DoSendRequest(info, "6047", progress, files)) {
                    if (progress) progress->SetPosition(100);
                    WriteDeclareOperationLog(info, "作废申报");
                    // True means that the request went through; whether the invalidation was
                    // accepted is known only from the feedback.
                    result = true;
                }
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FeedbackOp("DoInvalidDeclare") + "]" + e.what());
        error->SetError(framework::ErrorCodeException,
                        "[" + FeedbackOp("DoInvalidDeclare") + "]" + e.what());
        result = false;
    }
    if (progress) progress->Finish();
    return result;
}

}  // namespace withholdcore
