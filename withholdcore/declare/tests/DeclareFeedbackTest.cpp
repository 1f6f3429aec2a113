// The feedback, the invalidation and the amendment over a fixture database: answer packages
// built as the tax authority sends them (XML files zipped under "<digest>_<WYSBH>.zip") reach
// the manager through a network manager that answers what a test queues.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_FileText.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetInfoImpl.h"
#include "rtl/Currency.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"
#include "withholdcore/declare/f_YKYJDeclareAmend.h"
#include "withholdcore/declare/f_YKYJDeclareFeedback.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/declare/tests/DeclareTestEnv.h"
#include "withholdcore/declare/tests/TestNetManager.h"
#include "winapi/TempDir.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::ForceCryptShared;
using testenv::TDeclareDBEnv;

// The same code is the second part of Wysbh, and the fixture gives it to the global agent info, so
// the record's number and the configured agent agree in every test here.
constexpr const char* AgentCode = "91310000MA1FL0001X";
constexpr const char* Wysbh = "SB0701_91310000MA1FL0001X_20190410083015123_0_01";

// What one request carried.
struct TSent {
    // HttpPost fills this struct by position, so the field order has to follow the order of the
    // values there: action, number, batch number, digest, force flag.
    std::string Action, WYSBH, ZFPCH, ZYXX;
    bool ForceCrypt = false;
};

// Answers each request with the next queued list of answer files (none when the queue is empty).
class TAnswerNet : public testenv::TTestNetManager {
public:
    // The request is recorded before the outcome is decided, so a request that fails on the
    // network still counts in Sent. A test can thus tell "not sent" (size 0) from "sent and
    // failed" (size 1).
    int32_t HttpPost(framework::INetInfo* info) override {
        auto head = info->GetRequestHead();
        Sent.push_back({head->GetACTION_CODE(), head->GetWYSBH(), head->GetZFPCH(), head->GetZYXX(),
                        info->GetForceCrypt()});
        // Forced encryption is carried by the request object itself. The shared flag has to be off
        // even while a forced request such as 6047 is on its way, otherwise other requests could
        // pick it up.
        EXPECT_FALSE(ForceCryptShared());
        // Setting code 0 with an empty text on success replaces what an earlier failed request
        // left in the error object.
        FError->SetError(Result, Result == 0 ? "" : "网络不通");
        // A failed request returns before the queue is touched, so a queued answer stays there for
        // the next successful request.
        if (Result != 0) return Result;
        std::vector<std::string> files;
        if (!Answers.empty()) {
            files = Answers.front();
            Answers.pop_front();
        }
        // With nothing queued the list is empty and the request still succeeds, which is how a
        // test plays an accepted request without any answer content.
        AddAnswerFiles(*info, files);
        return 0;
    }

    int32_t Result = 0;
    std::deque<std::vector<std::string>> Answers;
    std::vector<TSent> Sent;
};

// --- the answer files' texts

std::string Sbfk(const std::string& wysbh, const std::string& code, const std::string& message) {
    // The code is padded with blanks and the body tag is in upper case, unlike in the deduction
    // answer. The tests therefore also need the reader to trim " 1 " to 1 and to find the body
    // whatever its case.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><taxML><SBFKBODY><sbfk><jywysbh>" + wysbh +
           "</jywysbh><sfcg> " + code + " </sfcg><fkxx>" + message +
           "</fkxx></sbfk></SBFKBODY>"
           "</taxML>";
}
std::string Kkfk(const std::string& wysbh, const std::string& sfcg, const std::string& ykkhj,
                 const std::string& ykje) {
    // The message ends in the code, so code 2 gives "扣款信息2" and a test can see which entry was
    // stored. ykkhj is the amount due and is expected in YBTSE; ykje is the amount paid and is
    // expected in YKJSE.
    return "<taxML><kkfkbody><kkfk><jywysbh>" + wysbh + "</jywysbh><sfcg>" + sfcg +
           "</sfcg><fkxx>扣款信息" + sfcg + "</fkxx><ykkhj>" + ykkhj + "</ykkhj><ykje>" + ykje +
           "</ykje></kkfk></kkfkbody></taxML>";
}
std::string Fkxx(const std::string& wysbh) {
    return "<taxML><fkxxbody><fkxx><jywysbh>" + wysbh + "</jywysbh></fkxx></fkxxbody></taxML>";
}
std::string Zffk(const std::string& wysbh, const std::string& zfpch, const std::string& sfcg) {
    // Besides the declaration number this answer names the batch number of the invalidation. Both
    // have to match the record, so a test must pass the ZFPCH that InvalidDeclare produced to get
    // the answer accepted.
    return "<taxML><zffk><WYSBH>" + wysbh + "</WYSBH><ZFPCH>" + zfpch + "</ZFPCH><FKXX>作废结果" +
           sfcg + "</FKXX><SFCG>" + sfcg + "</SFCG></zffk></taxML>";
}

// The state of every table an amendment touches and of the month's records, row by row.
std::vector<std::string> TablesOf(dbgate::IDBMechanism& db,
                                  const std::vector<std::string>& tables) {
    std::vector<std::string> lines;
    for (const std::string& table : tables) {
        auto query = db.NewQuery();
        EXPECT_TRUE(query->OpenSQL("SELECT * FROM " + table)) << query->GetLastError();
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            std::string row = table + ":";
            for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
                auto value = query->GetRecord()->Field(f);
                // NULL gets its own mark, so a column that held NULL and comes back as an empty
                // string shows up as a difference.
                row += "|" + (value->IsNull() ? std::string("<null>") : value->AsString());
            }
            rows.push_back(row);
        }
        // The query has no ORDER BY, and rows that are deleted and inserted again may come back in
        // another order. Sorting within each table makes two snapshots equal when their rows are
        // equal; the tables themselves stay in the order asked for.
        std::sort(rows.begin(), rows.end());
        lines.insert(lines.end(), rows.begin(), rows.end());
    }
    return lines;
}

class DeclareFeedbackTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the database environment, the temporary
    // folder and the manager already exist when the global values are set and the manager gets its
    // replacements.
    DeclareFeedbackTest() {
        auto vars = framework::GetGlobalVars();
        vars->GetKjywrInfo()->SetKJYWRBM(AgentCode);
        vars->GetKjywrInfo()->SetDJXH("10013101000012345678");
        vars->GetDUDIAppInfo()->SetTempPath((FFolder.Path() / "temp").string() + "/");
        fs::create_directories(FFolder.Path() / "temp");
        // Each call hands out the same FNet, so the answers a test queues and the requests it
        // inspects belong to one object however often the manager asks for a network manager.
        FManager->SetNetManagerSource(
            [this] { return rtl::Ref<framework::INetManager>(FNet.Get()); });
        // Builds a request maker that writes a dummy file under the given name. The name is kept
        // as a pointer, which is fine for the string literals passed below. FRequestFails is read
        // at each call, so a test can switch it after construction.
        const auto request = [this](const char* name) {
            return [this, name](IUlv_DeclareInfo&, std::vector<std::string>& files,
                                framework::IErrorInfo& error, svclib::IProgressView*) {
                if (FRequestFails) {
                    error.SetError(1000001, "生成请求失败");
                    return false;
                }
                const std::string path = (FFolder.Path() / name).string();
                framework::SaveStringToFile("<request/>", path);
                files.assign(1, path);
                return true;
            };
        };
        FManager->SetFeedbackRequestMaker(request("Request_6022_1.xml"));
        FManager->SetInvalidRequestMaker(request("technic_file_YKYJ.xml"));
    }

    // The month's record as declared and being processed: SBBZ 2, SBFKBZ 5.
    rtl::Ref<IYKYJDeclareInfo> Declared(int32_t sbfkbz = 5, int32_t kkfkbz = 0) {
        // Amounts fit together: 36.02 due less 6.02 paid leaves the 30 in YBTSE, and the summary
        // test relies on it. ZFBZ -2 is the state without an invalidation, and SBCS 1 marks the
        // first declaration, where an amendment has 2.
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->NewDeclareInfo(info);
        info->SetKJYWRID(TDeclareDBEnv::Agent);
        info->SetSDYF(TDeclareDBEnv::Month);
        info->SetKJYF("201904");
        info->SetSBCS(1);
        info->SetWYSBH(Wysbh);
        info->SetSBBZ(2);
        info->SetSBFKBZ(sbfkbz);
        info->SetKKFKBZ(kkfkbz);
        info->SetZFBZ(-2);
        info->SetSBRS(2);
        info->SetSBRC(3);
        info->SetSRE(rtl::Currency::Parse("1200.50"));
        info->SetYINGKJSE(rtl::Currency::Parse("36.02"));
        info->SetYKJSE(rtl::Currency::Parse("6.02"));
        info->SetYBTSE(rtl::Currency::Parse("30"));
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_EQ(FManager->SaveDeclareInfo(info.Get()), 0);
        // The manager compares the answers with its current record: the one just stored.
        FManager->ClearCurDeclareInfo();
        return Current();
    }
    // The manager's current record. Compare it with Stored(), which asks LoadData for the month's
    // record: tests check both where memory and table could drift apart.
    rtl::Ref<IYKYJDeclareInfo> Current() {
        rtl::Ref<IUlv_DeclareInfo> info;
        FManager->GetCurDeclareInfo(info);
        return rtl::Query<IYKYJDeclareInfo>(info.Get());
    }
    rtl::Ref<IYKYJDeclareInfo> Stored() {
        rtl::Ref<IYKYJDeclareInfo> info;
        FManager->LoadData(TDeclareDBEnv::Month, info);
        return info;
    }
    // An answer package of XML files under "<digest>_<wysbh>.zip".
    std::string Package(const std::string& digest, const std::string& wysbh,
                        const std::vector<std::string>& xmls) {
        // Each package gets a folder of its own. Several packages of one test can share digest and
        // number, hence the zip name, and in a common folder the later one would overwrite the
        // earlier.
        const fs::path folder = FFolder.Path() / ("pkg" + std::to_string(++FPackages));
        fs::create_directories(folder);
        std::string list;
        for (size_t i = 0; i < xmls.size(); ++i) {
            const std::string path = (folder / ("fk" + std::to_string(i) + ".xml")).string();
            framework::SaveStringToFile(xmls[i], path);
            // The compressor takes its input as one text with a path per line, so two answers give
            // "…/fk0.xml\n…/fk1.xml\n".
            list += path + "\n";
        }
        // The manager reads both parts of this name: the digest ends up in MD5BM and the number is
        // checked against the record. Passing a different number here is how a test gets a foreign
        // file.
        const std::string zip = (folder / (digest + "_" + wysbh + ".zip")).string();
        EXPECT_TRUE(framework::GetBaseFuncs()->CompressFiles(list, zip));
        return zip;
    }
    // Queues one answer: the head file and the packages.
    void Answer(std::vector<std::string> packages) {
        // The head file goes first in the list, ahead of the packages. Answer({}) therefore still
        // queues a reply, one with a head and no package. One call serves one request.
        const std::string head = (FFolder.Path() / "SB_HEAD.xml").string();
        framework::SaveStringToFile("<head/>", head);
        packages.insert(packages.begin(), head);
        FNet->Answers.push_back(packages);
    }
    // The report of the last feedback (code 2 names its file, written in the 8-bit encoding).
    std::string Report() {
        // Call this after a feedback that got an answer, whether it returned 0 or -1: both leave
        // code 2 with the report's path as the message. With another code the message is plain
        // text, so the function stops before using it as a path.
        auto error = FManager->GetLastError();
        EXPECT_EQ(error->GetErrorCode(), 2) << error->GetErrorMsg();
        if (error->GetErrorCode() != 2) return {};
        return rtl::FromGbk(framework::LoadStringFromFile(error->GetErrorMsg()));
    }
    std::string Error() { return FManager->GetLastError()->GetErrorMsg(); }
    // The time-stamp part of a WYSBH.
    static std::string Stamp(const std::string& wysbh) { return rtl::Split(wysbh, "_").at(2); }

    // Members are built from top to bottom and destroyed in reverse, so the environment is there
    // before the manager and outlives it.
    TDeclareDBEnv FEnv;
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("declarefk")};
    // A fixed clock keeps the runs repeatable. It stands two days after the stamp in Wysbh, and it
    // precedes FManager, whose clock function reads it.
    const rtl::TDateTime FNow = rtl::EncodeDateTime(2019, 4, 12, 9, 0, 0, 0);
    rtl::Ref<TYKYJDeclareManager> FManager =
        rtl::MakeRef<TYKYJDeclareManager>([this] { return FNow; });
    rtl::Ref<TAnswerNet> FNet = rtl::MakeRef<TAnswerNet>();
    bool FRequestFails = false;
    int FPackages = 0;
};

TEST_F(DeclareFeedbackTest, DeclarationAnswersMoveTheRecordByTheirCode) {
    // Renewed tells whether the number's time stamp must change. Reported is searched in the
    // report file, Stored is the text expected in SBFKXX; they differ because the report puts a
    // heading before most messages.
    struct TCase {
        const char* Code;
        const char* Message;
        int32_t SBBZ, SBFKBZ, KKFKBZ;
        const char* State;
        bool Renewed;
        const char* Reported;
        const char* Stored;
    };
    // Code "x" is no number and has to end like "0", a rejection. For code 7 with the error number
    // 36661014 a readable text replaces the authority's message, both in the report and in the
    // record. Code 3 also settles the deduction, with KKFKBZ 3.
    const TCase cases[] = {
        {"0", "申报数据有误", 1, 4, 0, "申报失败", true, "申报反馈信息：申报数据有误",
         "申报数据有误"},
        {"7", "错误36661014", 1, 4, 0, "申报失败", true,
         "申报反馈信息：该税款所属期已申报，请不要重复申报", "该税款所属期已申报，请不要重复申报"},
        {"1", "申报成功", 2, 3, 0, "申报成功,未扣款", false, "申报反馈信息：申报成功", "申报成功"},
        {"2", "处理中", 2, 5, 0, "申报处理中", false, "申报反馈信息：处理中", "处理中"},
        {"3", "无需扣款", 2, 3, 3, "申报成功,无需扣款", false, "申报反馈信息：无需扣款",
         "无需扣款"},
        {"x", "不是数字", 1, 4, 0, "申报失败", true, "申报反馈信息：不是数字", "不是数字"},
        // Declare again: undeclared with a new number, the authority's message shown.
        {"6", "请重新申报", 0, 0, 0, "未申报", true, "请重新申报", "请重新申报"},
        // An unknown code changes nothing but is reported.
        {"9", "未知", 2, 5, 0, "申报处理中", false, "申报反馈信息：未知", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Stores the starting state again, so no case builds on the result of the one before.
        auto info = Declared();
        Answer({Package("D1G", Wysbh, {Sbfk(Wysbh, c.Code, c.Message)})});
        // The result says that the answer was processed, not that the declaration was accepted: a
        // rejection with code 0 returns 0 as well.
        ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
        const std::string report = Report();
        EXPECT_TRUE(report.starts_with("“获取反馈”操作完成。\r\n")) << report;
        EXPECT_NE(report.find("【综合所得预扣预缴】"), std::string::npos);
        EXPECT_NE(report.find(c.Reported), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with(std::string(66, '*'))) << report;
        auto stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetSBBZ(), c.SBBZ);
        EXPECT_EQ(stored->GetSBFKBZ(), c.SBFKBZ);
        EXPECT_EQ(stored->GetKKFKBZ(), c.KKFKBZ);
        EXPECT_EQ(stored->GetDeclareStateText(), c.State);
        // A renewed number does not raise the count; declaring again after a rejection is still
        // the first declaration, not an amendment.
        EXPECT_EQ(stored->GetSBCS(), 1);
        EXPECT_EQ(Stamp(stored->GetWYSBH()) != Stamp(Wysbh), c.Renewed) << stored->GetWYSBH();
        // The record handed in is what was stored.
        EXPECT_EQ(info->GetWYSBH(), stored->GetWYSBH());
        EXPECT_EQ(info->GetSBFKBZ(), stored->GetSBFKBZ());
        // Two codes are exceptions. After 9 neither message nor digest is stored; after 6 the
        // message is kept but the digest stays empty. The other codes, rejections included, store
        // the digest "D1G" from the package name.
        const bool unknown = std::string(c.Code) == "9";
        const bool again = std::string(c.Code) == "6";
        EXPECT_EQ(stored->GetSBFKXX(), unknown ? std::string() : c.Stored);
        EXPECT_EQ(stored->GetMD5BM(), unknown || again ? "" : "D1G");
        // The request asked with the record's number, no invalidation and the default digest.
        ASSERT_FALSE(FNet->Sent.empty());
        EXPECT_EQ(FNet->Sent.back().Action, "6022");
        EXPECT_EQ(FNet->Sent.back().WYSBH, Wysbh);
        // "N" stands in for the batch number while no invalidation is pending, and "123" for the
        // digest while MD5BM is empty.
        EXPECT_EQ(FNet->Sent.back().ZFPCH, "N");
        EXPECT_EQ(FNet->Sent.back().ZYXX, "123");
        EXPECT_FALSE(FNet->Sent.back().ForceCrypt);
    }
    // A rejected declaration may be declared again; the digest goes with the next feedback.
    auto info = Declared();
    info->SetMD5BM("D1G");
    ASSERT_EQ(FManager->SaveDeclareInfo(info.Get()), 0);
    // Only the head file comes back. The feedback still succeeds, and the request it sent shows
    // the stored digest in place of "123".
    Answer({});
    ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(FNet->Sent.back().ZYXX, "D1G");
}

TEST_F(DeclareFeedbackTest, DeductionAnswersSetTheFlagAndTheAmounts) {
    struct TCase {
        const char* Sfcg;
        const char* Due;
        const char* Paid;
        int32_t KKFKBZ;
        const char* YBTSE;
        const char* YKJSE;
        const char* State;
    };
    // Code 1 has three outcomes. 30.00 paid is stored as 30; 0.5 keeps the flag 1 but stores 0 as
    // paid; zero due and paid turns the flag into 3. Texts that are no number, such as "abc" or
    // "z", count as 0, and 30.1234 keeps its four decimals.
    const TCase cases[] = {
        {"1", "30.00", "30.00", 1, "30", "30", "申报成功,扣款成功"},
        // Less than one yuan deducted counts as nothing.
        {"1", "0.5", "0.5", 1, "0.5", "0", "申报成功,扣款成功"},
        {"1", "0", "0", 3, "0", "0", "申报成功,无需扣款"},
        {"2", "30", "0", 2, "30", "0", "申报成功,扣款失败"},
        {"4", "30", "0", 4, "30", "0", "申报成功,扣款已冻结"},
        {"5", "30.1234", "abc", 5, "30.1234", "0", "申报成功,扣款处理中"},
        {"y", "z", "", 0, "0", "0", "申报成功,未扣款"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sfcg);
        // Starts from an accepted declaration (SBFKBZ 3), since the state texts expected here all
        // combine acceptance with the deduction's result.
        auto info = Declared(3);
        Answer({Package("D2", Wysbh, {Kkfk(Wysbh, c.Sfcg, c.Due, c.Paid)})});
        ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
        const std::string report = Report();
        EXPECT_NE(report.find("扣款反馈信息如下：\r\n所得月份：2019年03月\r\n扣款信息"),
                  std::string::npos)
            << report;
        auto stored = Stored();
        EXPECT_EQ(stored->GetKKFKBZ(), c.KKFKBZ);
        EXPECT_EQ(stored->GetYBTSE(), rtl::Currency::Parse(c.YBTSE));
        EXPECT_EQ(stored->GetYKJSE(), rtl::Currency::Parse(c.YKJSE));
        EXPECT_EQ(stored->GetKKFKXX(), std::string("扣款信息") + c.Sfcg);
        EXPECT_EQ(stored->GetDeclareStateText(), c.State);
    }
}

TEST_F(DeclareFeedbackTest, TheSummaryMessageShowsTheStateAndAmountsWithTwoDecimals) {
    auto info = Declared(3);
    // The number comes in lower case and must still be taken as the record's own, so this
    // comparison ignores case.
    Answer({Package("D3", Wysbh, {Fkxx(rtl::LowerCase(Wysbh))})});
    ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
    std::string report = Report();
    EXPECT_NE(report.find("所得月份：2019年03月\r\n申报结果：申报成功,未扣款\r\n"
                          "扣款结果：应扣款金额：36.02，已扣款金额：6.02，未扣款金额：30.00\r\n"),
              std::string::npos)
        << report;

    // Paid more than due: nothing is open. An answer of another declaration replaces the text.
    info->SetYKJSE(rtl::Currency::Parse("40"));
    ASSERT_EQ(FManager->SaveDeclareInfo(info.Get()), 0);
    Answer({Package("D3", Wysbh, {Fkxx(Wysbh)})});
    ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
    EXPECT_NE(Report().find("未扣款金额：0.00"), std::string::npos);
    Answer({Package("D3", Wysbh, {Fkxx("SB0701_other")})});
    // A foreign number in this kind of answer only changes the text: the feedback returns 0. In a
    // declaration or deduction answer the same mismatch makes it return -1.
    ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
    report = Report();
    EXPECT_NE(report.find(MismatchText), std::string::npos) << report;
    EXPECT_EQ(report.find("扣款结果"), std::string::npos) << report;
}

TEST_F(DeclareFeedbackTest, AnAnswerThatCannotBeAppliedFailsAndChangesNothingOfItsOwn) {
    struct TCase {
        const char* Name;
        // Built from the record's number.
        std::function<std::vector<std::string>()> Packages;
        const char* Reported;
    };
    // The packages are made by functions so that each is built when its case runs. This matters
    // for the withdrawn package, whose log row must not exist while the earlier cases run.
    const TCase cases[] = {
        {"another declaration's file",
         [this] {
             // The entry inside carries the right number and only the file name is foreign, so
             // this case fails on the name check alone. The next case turns it around.
             return std::vector<std::string>{
                 Package("D4", "SB0701_other_1_0_01", {Sbfk(Wysbh, "1", "成功")})};
         },
         MismatchText},
        {"an entry of another declaration",
         [this] {
             return std::vector<std::string>{
                 Package("D4", Wysbh, {Sbfk("SB0701_other", "1", "成功")})};
         },
         "校验出错，反馈和本地WYSBH不匹配。"},
        {"an entry of a withdrawn package",
         [this] {
             // The log row makes SB0701_old known as a withdrawn number. The same mismatch then
             // gets the text about the withdrawn package and not the general one.
             FEnv.Exec("INSERT INTO SBCXRZB (CXQWYSBH) VALUES ('SB0701_old')");
             return std::vector<std::string>{
                 Package("D4", Wysbh, {Sbfk("SB0701_old", "1", "成功")})};
         },
         "该介质包已经申报作废，您可以在局端作废后使用最新的介质包进行申报。"},
        {"no XML", [this] { return std::vector<std::string>{Package("D4", Wysbh, {"no xml <"})}; },
         "处理反馈信息出错！具体信息：申报反馈文件非法！"},
        {"no entries",
         [this] {
             return std::vector<std::string>{Package("D4", Wysbh, {"<taxML><sbfkbody/></taxML>"})};
         },
         "处理申报反馈信息出错！具体信息：申报反馈文件非法！"},
        {"not a package",
         [this] {
             // The name is a valid one for this record, so the file passes the name check and the
             // failure comes from unpacking.
             const std::string path =
                 (FFolder.Path() / ("D4_" + std::string(Wysbh) + ".zip")).string();
             framework::SaveStringToFile("not a zip", path);
             return std::vector<std::string>{path};
         },
         "解析反馈文件失败。原因：解压缩失败。"},
        // The first file is applied and stays; the second fails after its first entry, which
        // is undone with it; the third is not read.
        {"the second of three files",
         [this] {
             return std::vector<std::string>{
                 Package("D4", Wysbh, {Sbfk(Wysbh, "1", "成功")}),
                 Package("D4", Wysbh,
                         {"<taxML><kkfkbody><kkfk><jywysbh>" + std::string(Wysbh) +
                          "</jywysbh><sfcg>1</sfcg><ykkhj>30</ykkhj><ykje>30</ykje></kkfk>"
                          "<kkfk><jywysbh>SB0701_other</jywysbh><sfcg>2</sfcg></kkfk>"
                          "</kkfkbody></taxML>"}),
                 Package("D4", Wysbh, {Sbfk(Wysbh, "0", "失败")})};
         },
         "校验出错，反馈和本地WYSBH不匹配。"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto info = Declared();
        Answer(c.Packages());
        // The failure is still reported through a report file, so Report() applies here as it does
        // after a success.
        EXPECT_EQ(FManager->FeedBack(info.Get(), nullptr), -1);
        const std::string report = Report();
        EXPECT_NE(report.find(c.Reported), std::string::npos) << report;
        auto stored = Stored();
        // The case is recognised by its name, so renaming it in the table also needs a change
        // here. Its first file has code 1 and moves SBFKBZ from 5 to 3; the other cases leave the
        // 5.
        const bool firstApplied = std::string(c.Name) == "the second of three files";
        EXPECT_EQ(stored->GetSBFKBZ(), firstApplied ? 3 : 5);
        // The first deduction entry of the second file would have set the flag to 1 and the paid
        // amount to 30. Finding 0 and 6.02 shows that it was undone together with the failing
        // entry.
        EXPECT_EQ(stored->GetKKFKBZ(), 0);
        EXPECT_EQ(stored->GetYKJSE(), rtl::Currency::Parse("6.02"));
        // The third file is a rejection, which would have renewed the number, so the old number
        // shows that it was not applied.
        EXPECT_EQ(stored->GetWYSBH(), Wysbh);
        // The record handed in is left as the database holds it.
        EXPECT_EQ(info->GetSBFKBZ(), stored->GetSBFKBZ());
        EXPECT_EQ(info->GetKKFKBZ(), 0);
        EXPECT_EQ(info->GetYKJSE(), rtl::Currency::Parse("6.02"));
    }
}

// An answer whose changes the database does not keep fails with the reason in the report, and
// the record is left as the table holds it.
TEST_F(DeclareFeedbackTest, AnAnswerTheDatabaseDoesNotKeepIsReportedWithItsReason) {
    {
        SCOPED_TRACE("a refused commit");
        auto info = Declared();
        // An accepted answer leaves a reference that the database checks only at COMMIT.
        FEnv.Exec("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
        FEnv.Exec(
            "CREATE TABLE CHILD (PARENT_ID INTEGER REFERENCES PARENT (ID) DEFERRABLE "
            "INITIALLY DEFERRED)");
        // The trigger fires only for a record with SBFKBZ 3, which is what the accepted answer
        // writes. It adds a child with parent 99, which does not exist; the insert itself passes
        // and the commit is refused.
        FEnv.Exec(
            "CREATE TRIGGER orphan AFTER INSERT ON Ulv_YKYJ_SBZB WHEN NEW.SBFKBZ = 3 BEGIN "
            "INSERT INTO CHILD VALUES (99); END");
        Answer({Package("D7", Wysbh, {Sbfk(Wysbh, "1", "申报成功")})});
        EXPECT_EQ(FManager->FeedBack(info.Get(), nullptr), -1);
        const std::string report = Report();
        EXPECT_NE(report.find("本次反馈信息未能保存。原因：提交数据库事务失败：FOREIGN KEY"),
                  std::string::npos)
            << report;
        EXPECT_EQ(Stored()->GetSBFKBZ(), 5);
        EXPECT_EQ(info->GetSBFKBZ(), 5);
        // The next block starts by storing a record with SBFKBZ 3, which would fire this trigger
        // and fail for the wrong reason.
        FEnv.Exec("DROP TRIGGER orphan");
    }
    {
        SCOPED_TRACE("an invalidation without answer that cannot be stored");
        auto info = Declared(3);
        ASSERT_EQ(FManager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
        // Created after InvalidDeclare, and limited to ZFBZ -1, the value written when a feedback
        // brings no answer to a pending invalidation. The pending state 2 can still be stored.
        FEnv.Exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_SBZB WHEN NEW.ZFBZ = -1 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The package holds a declaration answer only, so the feedback finds the invalidation
        // unanswered and tries to store -1.
        Answer({Package("D8", Wysbh, {Sbfk(Wysbh, "1", "申报成功")})});
        EXPECT_EQ(FManager->FeedBack(info.Get(), nullptr), -1);
        const std::string report = Report();
        EXPECT_NE(report.find("执行数据库操作失败，请联系服务商。"), std::string::npos) << report;
        // The text about the lost invalidation request must not appear, because the state it
        // describes was not stored.
        EXPECT_EQ(report.find("由于网络原因"), std::string::npos) << report;
        // Both the record handed in and the one in the table must still be pending, so that a
        // later feedback can settle the invalidation.
        for (const auto& record : {info, Stored()}) {
            EXPECT_EQ(record->GetZFBZ(), 2);
            EXPECT_EQ(record->GetDeclareStateText(), "作废处理中");
        }
        FEnv.Exec("DROP TRIGGER refuse");
    }
}

// A request that cannot be made or sent: the feedback leaves the record, the invalidation
// leaves it pending for the feedback to settle.
TEST_F(DeclareFeedbackTest, ARequestThatCannotBeMadeOrSentChangesNoAnswer) {
    struct TCase {
        bool Invalidation;
        bool RequestFails;
        const char* Error;
    };
    const TCase cases[] = {
        {false, true, "生成请求失败"},
        {false, false, "网络不通"},
        {true, true, "生成请求失败"},
        {true, false, "网络不通"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Invalidation ? "6047 " : "6022 ") + c.Error);
        auto info = Declared(c.Invalidation ? 3 : 5);
        FRequestFails = c.RequestFails;
        // Only one of the two faults is active in a case: if the request cannot be made the
        // network would work, and the other way round.
        FNet->Result = c.RequestFails ? 0 : 9001;
        // All cases share one FNet, so the list is emptied to make the count below refer to this
        // case alone.
        FNet->Sent.clear();
        if (c.Invalidation) {
            EXPECT_EQ(FManager->InvalidDeclare(info.Get(), nullptr), -1);
        } else {
            EXPECT_EQ(FManager->FeedBack(info.Get(), nullptr), -1);
        }
        // Without an answer there is no report, so the error holds the plain reason and not a file
        // path.
        EXPECT_EQ(Error(), c.Error);
        EXPECT_EQ(FNet->Sent.size(), c.RequestFails ? 0u : 1u);
        auto stored = Stored();
        // An invalidation is stored as pending (2) even when its request never left. A plain
        // feedback keeps ZFBZ at -2.
        EXPECT_EQ(stored->GetZFBZ(), c.Invalidation ? 2 : -2);
        EXPECT_EQ(stored->GetSBFKBZ(), c.Invalidation ? 3 : 5);
        EXPECT_EQ(stored->GetWYSBH(), Wysbh);
        EXPECT_FALSE(ForceCryptShared());
    }
}

TEST_F(DeclareFeedbackTest, AnInvalidationIsSentPendingAndSettledByTheFeedback) {
    struct TCase {
        const char* Name;
        // "" sends no invalidation answer; "bad" one with another batch number.
        const char* Sfcg;
        int32_t Result;
        int32_t ZFBZ, SBBZ, SBFKBZ;
        const char* State;
        const char* Reported;
    };
    // Only acceptance returns the month to undeclared, with ZFBZ -2 and a new number. A refusal
    // gives 0 and keeps the accepted declaration. Silence gives -1, which is shown with the same
    // state text as pending, and a foreign batch number fails and leaves the 2.
    const TCase cases[] = {
        {"accepted", "1", 0, -2, 0, 0, "未申报", "作废反馈信息：作废结果1"},
        {"refused", "0", 0, 0, 2, 3, "申报成功,作废失败", "作废反馈信息：作废结果0"},
        {"no answer", "", 0, -1, 2, 3, "作废处理中",
         "作废反馈信息：由于网络原因，税局尚未收到您的作废请求，本次作废失败。"},
        {"another batch", "bad", -1, 2, 2, 3, "作废处理中", "校验出错，反馈和本地ZFPCH不匹配。"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FNet->Sent.clear();
        auto info = Declared(3);
        ASSERT_EQ(FManager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
        ASSERT_EQ(FNet->Sent.size(), 1u);
        EXPECT_EQ(FNet->Sent[0].Action, "6047");
        EXPECT_TRUE(FNet->Sent[0].ForceCrypt);
        // The batch number is made by InvalidDeclare, so it can only be read now. The answer built
        // below needs it to match.
        const std::string zfpch = info->GetZFPCH();
        EXPECT_FALSE(zfpch.empty());
        EXPECT_EQ(FNet->Sent[0].ZFPCH, zfpch);
        auto pending = Stored();
        EXPECT_EQ(pending->GetZFBZ(), 2);
        EXPECT_EQ(pending->GetZFPCH(), zfpch);
        EXPECT_EQ(pending->GetDeclareStateText(), "作废处理中");
        // While the invalidation is pending, feedback is the one action offered; declaring or
        // amending has to wait until it is settled.
        EXPECT_EQ(pending->GetDeclareActions(), TDeclareActions{TDeclareAction::daFeedback});

        // Each package also carries an accepted declaration answer, so the feedback has to handle
        // both kinds in one package and notice when the invalidation answer is absent.
        std::vector<std::string> xmls{Sbfk(Wysbh, "1", "申报成功")};
        if (std::string(c.Sfcg) == "bad") {
            xmls.push_back(Zffk(Wysbh, "other", "1"));
        } else if (*c.Sfcg) {
            xmls.push_back(Zffk(Wysbh, zfpch, c.Sfcg));
        }
        Answer({Package("D5", Wysbh, xmls)});
        EXPECT_EQ(FManager->FeedBack(info.Get(), nullptr), c.Result);
        const std::string report = Report();
        EXPECT_NE(report.find(c.Reported), std::string::npos) << report;
        // With an invalidation under way the feedback request names its batch number where it
        // otherwise sends "N".
        EXPECT_EQ(FNet->Sent.back().ZFPCH, zfpch);
        auto stored = Stored();
        EXPECT_EQ(stored->GetZFBZ(), c.ZFBZ);
        EXPECT_EQ(stored->GetSBBZ(), c.SBBZ);
        EXPECT_EQ(stored->GetSBFKBZ(), c.SBFKBZ);
        EXPECT_EQ(stored->GetSBCS(), 1);
        EXPECT_EQ(stored->GetDeclareStateText(), c.State);
        EXPECT_EQ(Stamp(stored->GetWYSBH()) != Stamp(Wysbh), c.ZFBZ == -2) << stored->GetWYSBH();
        // The missing invalidation answer does not hold back the declaration answer of the same
        // package; its message is stored.
        if (std::string(c.Name) == "no answer") {
            EXPECT_EQ(stored->GetSBFKXX(), "申报成功");
        }
    }
}

TEST_F(DeclareFeedbackTest, AfterAnAcceptedInvalidationTheMonthIsDeclaredAgain) {
    auto info = Declared(3);
    ASSERT_EQ(FManager->InvalidDeclare(info.Get(), nullptr), 0) << Error();
    Answer({Package("D6", Wysbh, {Zffk(Wysbh, info->GetZFPCH(), "1")})});
    ASSERT_EQ(FManager->FeedBack(info.Get(), nullptr), 0) << Error();
    ASSERT_TRUE(info->GetDeclareActions().Contains(TDeclareAction::daDeclare));
    // Kept as a copy taken before declaring, so that the request can be checked against the number
    // the accepted invalidation assigned.
    const std::string renewed = info->GetWYSBH();
    ASSERT_NE(renewed, Wysbh);

    FManager->SetReportMaker([](IUlv_DeclareInfo&, std::vector<std::string>& files,
                                std::string& summary, framework::IErrorInfo&,
                                svclib::IProgressView*) {
        // The path does not exist. That is enough here because the network manager of the tests
        // records the request's head and does not read the file.
        files.assign(1, "/none/technic_file_YKYJ.xml");
        summary = R"({"sre":"1","ynse":"0","yingkjse":"0","ybtse":"0","ykjse":"0",)"
                  R"("sbrs":1,"sbrc":1})";
        return true;
    });
    // No answer is queued for this request. Declaring succeeds once the request has gone out, and
    // the month then waits in the processing state for a feedback.
    ASSERT_EQ(FManager->Declare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(FNet->Sent.back().Action, "6012");
    EXPECT_EQ(FNet->Sent.back().WYSBH, renewed);
    EXPECT_EQ(Stored()->GetDeclareStateText(), "申报处理中");
}

// --- the amendment

class DeclareAmendTest : public DeclareFeedbackTest {
protected:
    // Runs after the base fixture's constructor, so the database is ready. FTables gets both
    // tables of each pair and the declaration table, so a snapshot covers what an amendment may
    // change.
    DeclareAmendTest() {
        for (const auto& [table, backup] : TYKYJAmendDeclare().TableList()) {
            FTables.push_back(table);
            FTables.push_back(backup);
        }
        FTables.push_back(SBZBTableName);
        // Two rows of the month, one of the next month and one of another company in every
        // income and result table; a stale backup row of the month.
        for (const auto& [table, backup] : TYKYJAmendDeclare().TableList()) {
            // The seeds 1 to 5 make the rows differ in their contents as well as their keys. The
            // rows of the next month and of the other company are there to show up if a copy,
            // delete or restore filters on too little.
            Fill(table, TDeclareDBEnv::Agent, TDeclareDBEnv::Month, "P1", 1);
            Fill(table, TDeclareDBEnv::Agent, TDeclareDBEnv::Month, "P2", 2);
            Fill(table, TDeclareDBEnv::Agent, "201904", "P1", 3);
            Fill(table, TDeclareDBEnv::Agent + 1, TDeclareDBEnv::Month, "P1", 4);
            Fill(backup, TDeclareDBEnv::Agent, TDeclareDBEnv::Month, "OLD", 5);
        }
    }
    // A row of every column: integers and amounts the seed, texts from it.
    void Fill(const std::string& table, int32_t agent, const char* sdyf, const char* nsrid,
              int seed) {
        // The columns are read from the database, so the row fills whatever the table has and a
        // column that a copy forgets shows in the snapshot. In the result of table_info, field 1
        // is the column's name and field 2 its declared type.
        auto query = FEnv.DB().NewQuery();
        ASSERT_TRUE(query->OpenSQL("PRAGMA table_info(" + table + ")"));
        std::vector<std::string> names, values;
        for (; !query->Eof(); query->Next()) {
            const std::string name = query->GetRecord()->Field(1)->AsString();
            const std::string type = rtl::UpperCase(query->GetRecord()->Field(2)->AsString());
            names.push_back(name);
            const bool number = type.find("INT") != std::string::npos ||
                                type.find("NUM") != std::string::npos ||
                                type.find("REAL") != std::string::npos;
            // The key columns are tested by name before the type is looked at, because their
            // values come from the caller and not from the seed.
            if (name == "KJYWRID") {
                values.push_back(std::to_string(agent));
            } else if (name == "SDYF") {
                values.push_back("'" + std::string(sdyf) + "'");
            } else if (name == "NSRID") {
                values.push_back("'" + std::string(nsrid) + "'");
            } else if (number) {
                values.push_back(std::to_string(seed));
            } else {
                // The column's own name is part of the text, so with seed 3 two text columns of
                // one row differ and swapped columns would be noticed.
                values.push_back("'" + name + std::to_string(seed) + "'");
            }
        }
        FEnv.Exec("INSERT INTO " + table + " (" + rtl::Join(names, ", ") + ") VALUES (" +
                  rtl::Join(values, ", ") + ")");
    }
    std::vector<std::string> Snapshot() { return TablesOf(FEnv.DB(), FTables); }
    // The condition goes into the SQL as it stands, and the count comes back as text, which is why
    // the tests compare it with "2" and not 2.
    std::string Count(const std::string& table, const char* where) {
        return FEnv.Text("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    std::vector<std::string> FTables;
};

TEST(DeclareAmendTables, TheTableListCoversEveryIncomeAndResultTable) {
    // Backup names follow two patterns: the first four pairs append "BG" to the table's name, the
    // other five append "GB". The comparison also fixes the order, on which the failure test
    // depends for its last table.
    EXPECT_EQ(TYKYJAmendDeclare().TableListText(),
              (std::vector<std::string>{
                  "Ulv_YKYJ_GZXJB=Ulv_YKYJ_GZXJBBG", "Ulv_YKYJ_FGZXJB=Ulv_YKYJ_FGZXJBBG",
                  "Ulv_YKYJ_QNJMXB=Ulv_YKYJ_QNJMXBBG", "Ulv_YKYJ_NJLQMXB=Ulv_YKYJ_NJLQMXBBG",
                  "Ulv_YKYJ_GZXJJSB=Ulv_YKYJ_GZXJJSBGB", "Ulv_YKYJ_GZXJFCB=Ulv_YKYJ_GZXJFCBGB",
                  "Ulv_YKYJ_FGZXJJSB=Ulv_YKYJ_FGZXJJSBGB", "Ulv_YKYJ_QNJMXJSB=Ulv_YKYJ_QNJMXJSBGB",
                  "Ulv_YKYJ_NJLQJSB=Ulv_YKYJ_NJLQJSBGB"}));
}

TEST_F(DeclareAmendTest, AnAmendmentStartedAndRevokedLeavesEveryTableAsItWas) {
    auto info = Declared(3, 1);
    // The stale backup row is replaced by the month's rows when the amendment starts, and the
    // restore empties the backup: compare against the tables without it.
    for (const auto& [table, backup] : TYKYJAmendDeclare().TableList())
        FEnv.Exec("DELETE FROM " + backup);
    // Taken while the backups are empty, which is the state a revoked amendment must return to.
    // The stale rows are put back only afterwards.
    const std::vector<std::string> before = Snapshot();
    for (const auto& [table, backup] : TYKYJAmendDeclare().TableList())
        Fill(backup, TDeclareDBEnv::Agent, TDeclareDBEnv::Month, "OLD", 5);

    ASSERT_EQ(FManager->StartAmend(info.Get(), nullptr), 0) << Error();
    // The amendment is a second record with count 2, undeclared and with its own number, which
    // takes over the totals of the first declaration.
    EXPECT_EQ(info->GetSBCS(), 2);
    EXPECT_EQ(info->GetSBLX(), 1);
    EXPECT_EQ(info->GetSBBZ(), 0);
    EXPECT_EQ(info->GetZFBZ(), -2);
    EXPECT_EQ(info->GetSRE(), rtl::Currency::Parse("1200.50"));
    EXPECT_EQ(info->GetYINGKJSE(), rtl::Currency::Parse("36.02"));
    EXPECT_EQ(info->GetSBRS(), 2);
    EXPECT_EQ(info->GetKJYF(), "201904");
    EXPECT_NE(info->GetWYSBH(), Wysbh);
    EXPECT_EQ(info->GetDeclareActions(),
              (TDeclareActions{TDeclareAction::daDeclare, TDeclareAction::daRevokeAmend}));
    EXPECT_EQ(Current()->GetSBCS(), 2);
    // The first declaration's record stays beside the amendment's, so that revoking has something
    // to return to.
    EXPECT_EQ(FEnv.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBZB"), "2");
    for (const auto& [table, backup] : TYKYJAmendDeclare().TableList()) {
        SCOPED_TRACE(table);
        // The two rows are P1 and P2. The following two counts show that the stale row is gone and
        // that nothing of another month or company was copied.
        EXPECT_EQ(Count(backup, "KJYWRID = 7 AND SDYF = '201903'"), "2");
        EXPECT_EQ(Count(backup, "NSRID = 'OLD'"), "0");
        EXPECT_EQ(Count(backup, "SDYF <> '201903' OR KJYWRID <> 7"), "0");
    }

    // The user changes the month: rows removed, changed and added.
    for (const auto& [table, backup] : TYKYJAmendDeclare().TableList()) {
        FEnv.Exec("DELETE FROM " + table +
                  " WHERE KJYWRID = 7 AND SDYF = '201903' AND "
                  "NSRID = 'P1'");
        Fill(table, TDeclareDBEnv::Agent, TDeclareDBEnv::Month, "P9", 9);
    }
    ASSERT_EQ(FManager->RevokeAmend(info.Get(), nullptr), 0) << Error();
    // The snapshot includes the declaration table, so the amendment's record must be gone too. P1
    // is back, P9 is removed and the backups are empty again.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(info->GetSBCS(), 1);
    EXPECT_EQ(info->GetWYSBH(), Wysbh);
    EXPECT_EQ(Current()->GetSBCS(), 1);
    EXPECT_EQ(Current()->GetDeclareStateText(), "申报成功,扣款成功");
}

TEST_F(DeclareAmendTest, RevokingWithoutABackupIsRefusedAndChangesNothing) {
    auto info = Declared(3, 1);
    ASSERT_EQ(FManager->StartAmend(info.Get(), nullptr), 0) << Error();
    for (const auto& [table, backup] : TYKYJAmendDeclare().TableList())
        FEnv.Exec("DELETE FROM " + backup + " WHERE KJYWRID = 7 AND SDYF = '201903'");
    // Taken after the backups were emptied, so it describes the state the refused call has to
    // leave. Restoring from an empty backup would cost the month its rows, and the amendment has
    // to stay open instead.
    const std::vector<std::string> before = Snapshot();
    EXPECT_EQ(FManager->RevokeAmend(info.Get(), nullptr), -1);
    EXPECT_EQ(Error(), EmptyBackupText);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Current()->GetSBCS(), 2);
}

TEST_F(DeclareAmendTest, AStepThatFailsUndoesTheWholeOperation) {
    auto info = Declared(3, 1);
    // Starting: the last backup table is missing, so its copy fails after the others were made.
    FEnv.Exec("ALTER TABLE Ulv_YKYJ_NJLQJSBGB RENAME TO Kept_NJLQJSBGB");
    std::vector<std::string> tables = FTables;
    // The renamed table cannot be opened, so it is left out of the list for both snapshots.
    std::erase(tables, std::string("Ulv_YKYJ_NJLQJSBGB"));
    std::vector<std::string> before = TablesOf(FEnv.DB(), tables);
    EXPECT_EQ(FManager->StartAmend(info.Get(), nullptr), -1);
    EXPECT_EQ(Error(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(TablesOf(FEnv.DB(), tables), before);
    // The record handed in must still be the first declaration, not a half-made amendment.
    EXPECT_EQ(info->GetSBCS(), 1);
    EXPECT_TRUE(FEnv.LoggedError("TYKYJAmendDeclare.DoStartAmendDeclare 执行SQL异常，原因："));
    FEnv.Exec("ALTER TABLE Kept_NJLQJSBGB RENAME TO Ulv_YKYJ_NJLQJSBGB");

    // Revoking: the restore of the last table fails after the others were restored.
    ASSERT_EQ(FManager->StartAmend(info.Get(), nullptr), 0) << Error();
    // Makes the month differ from its backup. If the restore of this table were not undone, P1
    // would be back and the snapshots would differ.
    FEnv.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE NSRID = 'P1'");
    FEnv.Exec("ALTER TABLE Ulv_YKYJ_NJLQJSBGB RENAME TO Kept_NJLQJSBGB");
    // Has to follow both the deleted row and the renaming, since it stands for the state right
    // before the failing call.
    before = TablesOf(FEnv.DB(), tables);
    EXPECT_EQ(FManager->RevokeAmend(info.Get(), nullptr), -1);
    EXPECT_EQ(TablesOf(FEnv.DB(), tables), before);
    EXPECT_EQ(Current()->GetSBCS(), 2);
    EXPECT_EQ(info->GetSBCS(), 2);
}

}  // namespace
}  // namespace withholdcore
