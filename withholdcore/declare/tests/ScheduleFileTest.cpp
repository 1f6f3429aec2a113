// The reduction, health insurance and pension insurance schedules over fixture rows of the
// detail managers (their loading replaced) with the real persons and dictionaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/TaxMLNamespace.h"
#include "svclib/HttpClient.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/declare/tests/GoldenFiles.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

using testenv::TItemMgrEnv;

// Runs the report generator over detail managers whose loading is replaced, so the rows a test
// puts into their lists are the ones that reach the files. The fixture hangs these managers into
// the shared category object, where the generator finds them, and sends its output to a temporary
// folder. Tests add persons and rows, call one schedule or the whole entry, and then look at the
// files, the generator's file list and its last error. Whether a file is listed matters as much as
// its text, since the list is what the envelope writer receives.
std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the line ends as written, which the exact comparisons need. A file that
    // can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t CountOf(std::string_view text, std::string_view part) {
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits would count too; the
    // tags searched for here can't overlap.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The managers keep what the test puts into their lists; Init records its month.
class TFixedJMXXManager : public TUlv_YKYJ_JMXXManager {
public:
    // Nothing is loaded or cleared, so rows added before the generator's call survive it. The
    // month is kept to show what the generator asked for.
    int32_t Init(std::string_view sdyf) override {
        Month = sdyf;
        return Result;
    }
    std::string Month;
    // A test sets this to -1 to play a failed loading; the error text has to be put into the
    // manager separately.
    int32_t Result = 0;
};
class TFixedSYJKBXManager : public TUlv_YKYJ_SYJKBXManager {
public:
    // The other arguments are ignored; only the month is checked afterwards.
    int32_t Init(std::string_view sdyf, int32_t, bool) override {
        Month = sdyf;
        return 0;
    }
    std::string Month;
};
class TFixedSYYLBXManager : public TUlv_YKYJ_SYYLBXManager {
public:
    int32_t Init(std::string_view sdyf, int32_t) override {
        Month = sdyf;
        return 0;
    }
    std::string Month;
};

class ScheduleFileTest : public ::testing::Test {
protected:
    ScheduleFileTest() {
        // The category and the fixture share the same manager objects, so rows added through the
        // fixture's members are seen by the generator without another step.
        Env.Category->JMXX = JMXX;
        Env.Category->SYJKBX = SYJKBX;
        Env.Category->SYYLBX = SYYLBX;
        Generator.SetTempPath(Folder.Path().string() + "/");
        // Markup characters in a person's name make the golden files cover the escaping.
        TItemMgrEnv::Person("P2")->SetXM("李&<四");
    }

    // Adds one summary for the person with the given number of equal rows. Each call adds a
    // further summary, so a test that wants to start again must clear the list first.
    void AddReduction(const char* nsrid, int rows) {
        auto summary = rtl::MakeRef<TUlv_YKYJ_JMSummary>();
        summary->SetNsrItem(TItemMgrEnv::Person(nsrid));
        for (int i = 0; i < rows; ++i) {
            auto item = rtl::MakeRef<TUlv_YKYJ_JMItem>();
            item->SetNsrItem(TItemMgrEnv::Person(nsrid));
            item->SetSDXM("0101");
            item->SetJMSX("SXA");
            item->SetJMXZ("0001");
            // Raw amounts count ten-thousandths: 1234500 is 123.45.
            item->SetJMJE(rtl::Currency::FromRaw(1234500));
            summary->GetJMItems()->Add(rtl::Query<rtl::IInterface>(item));
        }
        JMXX->GetJSSummarys()->Add(rtl::Query<rtl::IInterface>(summary));
    }

    std::string File(std::string_view name) { return ReadFile(Folder.Path() / name); }
    bool Exists(std::string_view name) { return std::filesystem::exists(Folder.Path() / name); }

    // Compares with the golden file of that name (rewritten when ULV_UPDATE_GOLDEN is set).
    void ExpectGolden(std::string_view name) {
        // The name serves twice, for the file just written and for the stored one it is compared
        // with, so the two must be called the same.
        testenv::ExpectGolden(File(name), std::filesystem::path(ULV_REPORT_GOLDEN_DIR) / name);
    }

    // Declared first, so it is built before the managers and the generator and outlives them.
    TItemMgrEnv Env;
    rtl::Ref<TFixedJMXXManager> JMXX = rtl::MakeRef<TFixedJMXXManager>();
    rtl::Ref<TFixedSYJKBXManager> SYJKBX = rtl::MakeRef<TFixedSYJKBXManager>();
    rtl::Ref<TFixedSYYLBXManager> SYYLBX = rtl::MakeRef<TFixedSYYLBXManager>();
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("schedules")};
    TReportFileGenerator Generator;
};

TEST_F(ScheduleFileTest, TheThreeSchedulesAreWrittenByteForByte) {
    AddReduction("P1", 1);
    AddReduction("P2", 1);

    auto health = rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItem>();
    health->SetNsrItem(TItemMgrEnv::Person("P2"));
    // Two rows that differ in code and start date: only SY001 gets a date, so the golden file
    // shows both a filled and a missing one.
    for (const char* code : {"SY001", "SY002"}) {
        auto row = rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>();
        row->SetNsrItem(TItemMgrEnv::Person("P2"));
        row->SetSYSBM(code);
        row->SetNDBF(rtl::Currency::FromInt(2400));
        row->SetYDBF(rtl::Currency::FromInt(200));
        // Raw 1999900 is 199.99, an amount with cents beside the whole ones.
        row->SetBQKCJE(rtl::Currency::FromRaw(1999900));
        if (std::string_view(code) == "SY001") row->SetBDSXRQ(rtl::EncodeDate(2019, 1, 5));
        health->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(row));
    }
    SYJKBX->GetSYJKBXSummarys()->Add(rtl::Query<rtl::IInterface>(health));

    auto pension = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItem>();
    pension->SetNsrItem(TItemMgrEnv::Person("P1"));
    // The second row has no start month, which covers the empty value next to the filled one.
    for (const char* from : {"202301", ""}) {
        auto row = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
        row->SetNsrItem(TItemMgrEnv::Person("P1"));
        // Angle brackets in the account number must come out escaped, as they would otherwise
        // break the XML.
        row->SetSYYLZHBH("ZH<1>");
        row->SetSBKCYF_Q(from);
        row->SetSBKCYF_Z("202312");
        row->SetBSJYM("JY01");
        row->SetNDBF(rtl::Currency::FromInt(12000));
        row->SetYDBF(rtl::Currency::FromInt(1000));
        row->SetBQKCJE(rtl::Currency::FromInt(1000));
        pension->GetSYYLBXItems()->Add(rtl::Query<rtl::IInterface>(row));
    }
    SYYLBX->GetSYYLBXSummarys()->Add(rtl::Query<rtl::IInterface>(pension));

    EXPECT_TRUE(Generator.DoGenerateJMSX()) << Generator.GetLastError()->GetErrorMsg();
    EXPECT_TRUE(Generator.DoGenerateSYJKBX()) << Generator.GetLastError()->GetErrorMsg();
    EXPECT_TRUE(Generator.DoGenerateSYYLBX()) << Generator.GetLastError()->GetErrorMsg();
    // The tests never hand over a month here: the generator takes it from the environment and must
    // pass the same one to each manager.
    EXPECT_EQ(JMXX->Month, "201903");
    EXPECT_EQ(SYJKBX->Month, "201903");
    EXPECT_EQ(SYYLBX->Month, "201903");
    for (const char* name :
         {"TaxMLBd_A061001054.xml", "TaxMLBd_BDA0610855.xml", "TaxMLBd_A061001051.xml"}) {
        ExpectGolden(name);
    }
    // The three calls share one list and each adds its file to it.
    EXPECT_EQ(Generator.FileList().size(), 3u);
}

TEST_F(ScheduleFileTest, EmptySchedulesAreLeftOutOfTheArchive) {
    // Reductions and pensions without rows: a file with only its start, not listed.
    EXPECT_TRUE(Generator.DoGenerateJMSX());
    EXPECT_TRUE(Generator.DoGenerateSYYLBX());
    // An exact comparison, not a search: the text ends with the opened list tag, so no row and no
    // closing tag may follow.
    EXPECT_EQ(File("TaxMLBd_A061001054.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<taxML xsi:type=\"jmssxbgbYwbw\" bbh=\"String\" xmlbh=\"String\" xmlmc=\"String\" "
              "xsi:schemaLocation=\"" +
                  std::string(rtl::TaxMLNamespace) + " TaxMLBd_A061001054_v1.1.xsd\" xmlns=\"" +
                  rtl::TaxMLNamespace +
                  "\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><jmsxxlb>");
    // Health insurance without summaries: no file; with a summary but no rows: an empty list.
    EXPECT_TRUE(Generator.DoGenerateSYJKBX());
    // Unlike the other two, this schedule doesn't even create its file when there are no
    // summaries.
    EXPECT_FALSE(Exists("TaxMLBd_BDA0610855.xml"));
    EXPECT_TRUE(Generator.FileList().empty());
    auto health = rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItem>();
    health->SetNsrItem(TItemMgrEnv::Person("P1"));
    SYJKBX->GetSYJKBXSummarys()->Add(rtl::Query<rtl::IInterface>(health));
    EXPECT_TRUE(Generator.DoGenerateSYJKBX());
    const std::string file = File("TaxMLBd_BDA0610855.xml");
    // A summary without rows is enough to write and list the file, and here the list is properly
    // closed.
    EXPECT_NE(file.find("<syjkbxmxlb></syjkbxmxlb></taxML>"), std::string::npos);
    EXPECT_EQ(Generator.FileList().size(), 1u);
}

TEST_F(ScheduleFileTest, RowsRunOnAcrossBlocks) {
    // The two counts lie on both sides of the thousand mark, so the last row of a full block and
    // the first of the next are both covered.
    for (int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        // Without this the second round would hold 1000 + 1001 rows and the counts below would not
        // match.
        JMXX->GetJSSummarys()->Clear();
        AddReduction("P1", count);
        EXPECT_TRUE(Generator.DoGenerateJMSX()) << Generator.GetLastError()->GetErrorMsg();
        const std::string file = File("TaxMLBd_A061001054.xml");
        EXPECT_EQ(CountOf(file, "<jmssxMx>"), static_cast<size_t>(count));
        // The numbering must run on over the blocks: with 1001 rows the last number is 1001, not 1
        // again.
        EXPECT_NE(file.find("<xh>" + std::to_string(count) + "</xh>"), std::string::npos);
        // 18 is the length of the two closing tags, 10 + 8 characters, and has to change along
        // with them.
        EXPECT_EQ(file.substr(file.size() - 18), "</jmsxxlb></taxML>");
    }
}

TEST_F(ScheduleFileTest, AFailingInitialisationCarriesTheManagersError) {
    // The failure needs both parts: the result makes the generator stop, and the manager's error
    // is what it must take over, code and text alike.
    JMXX->Result = -1;
    JMXX->GetLastError()->SetError(7, "减免明细加载失败");
    EXPECT_FALSE(Generator.DoGenerateJMSX());
    EXPECT_EQ(Generator.GetLastError()->GetErrorCode(), 7);
    EXPECT_EQ(Generator.GetLastError()->GetErrorMsg(), "减免明细加载失败");
}

// The entry: the business files in order, the envelope writer given the list, its path as the
// result, the summary of the (empty) month.
TEST_F(ScheduleFileTest, TheEntryWritesTheFilesThenTheEnvelope) {
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetKJYWRID(7);
    info->SetSDYF("201903");
    AddReduction("P1", 1);
    std::vector<std::string> seen;
    Generator.SetTechnicFileWriter([&](TReportFileGenerator& g, std::string& path) {
        // Copies the list at the moment the writer is called, which shows that the business files
        // are complete before the envelope is begun.
        seen = g.FileList();
        path = "/tmp/envelope.xml";
        return true;
    });
    std::vector<std::string> result;
    std::string summary;
    ASSERT_TRUE(Generator.GenerateReportFile(info.Get(), result, summary, 0, nullptr))
        << Generator.GetLastError()->GetErrorMsg();
    const std::string dir = Folder.Path().string() + "/";
    // The main report comes first, then the reductions. The two insurance schedules have no rows
    // and so are missing from the list.
    EXPECT_EQ(seen, (std::vector<std::string>{dir + "TaxMLBd_A061005019.xml",
                                              dir + "TaxMLBd_A061001054.xml"}));
    // The caller gets the path the writer set, not the business files.
    EXPECT_EQ(result, std::vector<std::string>{"/tmp/envelope.xml"});
    // Amounts are written as quoted texts and the two counts as bare numbers, so the types matter
    // here as well as the zeros.
    EXPECT_EQ(summary,
              R"({"sre":"0","ynse":"0","yingkjse":"0","ybtse":"0","ykjse":"0","sbrc":0,"sbrs":0})");

    // Without a writer of its own a generator wraps the files in the declaration envelope.
    Env.Env.Factory().RegisterNamedService(
        svclib::IHttpClient::IID, framework::DefaultServiceName,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::THttpClient>()));
    // The envelope carries this value as its jywysbh, which is how the check below recognises it.
    info->SetWYSBH("SB0701_7_201903_01");
    TReportFileGenerator plain;
    // A new generator has no folder from the fixture; giving it the same one lets the file helper
    // find its output.
    plain.SetTempPath(dir);
    ASSERT_TRUE(plain.GenerateReportFile(info.Get(), result, summary, 0, nullptr))
        << plain.GetLastError()->GetErrorMsg();
    EXPECT_EQ(result, std::vector<std::string>{dir + "technic_file_YKYJ.xml"});
    EXPECT_NE(File("technic_file_YKYJ.xml").find("<jywysbh>SB0701_7_201903_01</jywysbh>"),
              std::string::npos);

    // A failing envelope leaves its own error.
    Generator.SetTechnicFileWriter([](TReportFileGenerator& g, std::string&) {
        g.GetLastError()->SetError(5, "信封失败");
        return false;
    });
    // The entry must return false and keep the writer's error instead of putting a general one in
    // its place.
    EXPECT_FALSE(Generator.GenerateReportFile(info.Get(), result, summary, 0, nullptr));
    EXPECT_EQ(Generator.GetLastError()->GetErrorMsg(), "信封失败");
}

}  // namespace
}  // namespace withholdcore
