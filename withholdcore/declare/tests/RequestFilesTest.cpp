// The request files of a declaration beside the report: the invalidation request and its
// envelope, the feedback request in GBK, and the encrypted copy of the report kept for viewing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/DateTime.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/declare/f_YKYJRequestFiles.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;

// Builds the request files of one declaration record with a generator and checks them byte for
// byte in a temporary folder. The constructor fills the record and the global agent info. It also
// replaces the machine probes, the unique text source and both clocks with fixed ones, so names,
// dates and addresses come out the same on each run. The first test runs the invalidation and then
// the feedback request on the same generator and counter, so its expected names and file list
// depend on that order. The second undoes the encrypted copy step by step and compares the result
// with the plain report.
class RequestFilesTest : public ::testing::Test {
protected:
    RequestFilesTest() {
        Info->SetKJYWRID(7);
        Info->SetSDYF("201903");
        Info->SetWYSBH("SB0701_7_201903_01");
        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        // Quotes, an ampersand and Chinese text in one name exercise the XML escaping and the GBK
        // conversion of the feedback request together.
        agent->SetKJYWRMC("测试\"公司\" A&B");
        agent->SetSWDJZH("110101000000001");
        agent->SetDJXH("10111000000000001");
        Generator.SetTempPath(Folder());
        Machine.MultiCompany = [] { return false; };
        Machine.MacAddresses = [] { return std::vector<std::string>{}; };
        Machine.IPAddress = [] { return std::string("10.1.2.3"); };
        // The counter belongs to the fixture, so the texts run on over calls within a test: U1,
        // U2, U3. One more or one fewer request for a text in the envelope changes the feedback
        // file's name.
        Machine.NewUniqueText = [this] { return "U" + std::to_string(++Unique); };
        Machine.HandSequenceId = [](const std::string& id) { return id; };
    }
    // The closing slash is needed because file names are appended to this text directly, here and
    // in the expected paths.
    std::string Folder() const { return FolderGuard.Path().string() + "/"; }
    std::string Error() const { return Generator.GetLastError()->GetErrorMsg(); }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the generator and the record and goes after them.
    testenv::TItemMgrEnv Env;
    winapi::TRemoveGuard FolderGuard{winapi::NewTempFolder("requestfiles")};
    rtl::Ref<TYKYJDeclareInfo> Info = rtl::MakeRef<TYKYJDeclareInfo>();
    TReportFileGenerator Generator{[] { return rtl::EncodeDate(2019, 4, 10); }};
    TEnvelopeMachine Machine;
    int Unique = 0;
    // The 123 milliseconds show that the request time is cut to whole seconds: the feedback
    // carries 08:30:15.
    TDeclareClock Clock = [] { return rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123); };
};

TEST_F(RequestFilesTest, TheInvalidationAndFeedbackRequests) {
    // The old entry must be gone afterwards: the call replaces the caller's list instead of adding
    // to it.
    std::vector<std::string> result = {"stale"};
    ASSERT_TRUE(GenerateInvalidFile(Generator, Info.Get(), result, nullptr, Machine, Clock))
        << Error();
    const std::string business = Folder() + "sh_cxsb_request.xml";
    // Only the business file is listed. The envelope is handed back through the result and does
    // not join the generator's list.
    EXPECT_EQ(Generator.FileList(), std::vector<std::string>{business});
    // The schema location holds a line break between the namespace and the schema's file name, and
    // the comparison is exact, so reformatting this text breaks the test.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML xsi:type=\"sbbzftjrequest\" "
        "bbh=\"String\" xmlbh=\"String\" xmlmc=\"String\" "
        "xsi:schemaLocation=\"" +
        std::string(rtl::TaxMLNamespace) +
        "\r\n"
        "TaxMLBw_GSGL_SB_340_Request_V1.0.xsd\" xmlns=\"" +
        rtl::TaxMLNamespace +
        "\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><jywysbh>SB0701_7_201903_01"
        "</jywysbh><lrrDm>99999999999</lrrDm></taxML>";
    EXPECT_EQ(framework::LoadStringFromFile(business), expected);
    // The mask leaves out the set-id and sticky bits. What remains must be read and write for the
    // owner alone, with nothing for group or others.
    EXPECT_EQ(fs::status(business).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The envelope carries the business file's text itself, in invalidation mode.
    ASSERT_EQ(result, std::vector<std::string>{Folder() + "technic_file_YKYJ.xml"});
    const std::string envelope = framework::LoadStringFromFile(result[0]);
    // The whole business file, its XML declaration included, must stand unchanged between the
    // CDATA marks, so the search text is built from the same expected string.
    EXPECT_NE(envelope.find("<body><![CDATA[" + expected + "]]></body>\r\n</service>"),
              std::string::npos)
        << envelope;
    EXPECT_NE(envelope.find("<expand>        <name>jywysbh</name>        "
                            "<value>SB0701_7_201903_01</value>    </expand>"),
              std::string::npos);

    // The feedback request, in GBK (the envelope took two unique texts).
    result.clear();
    ASSERT_TRUE(GenerateFeedBackFile(Generator, Info.Get(), result, Machine, Clock)) << Error();
    // U3 follows from the envelope's U1 and U2. Without the invalidation call before it this name
    // would be different.
    ASSERT_EQ(result, std::vector<std::string>{Folder() + "Request_6022_U3.xml"});
    // The list still held the invalidation's business file, so the feedback request has to clear
    // it.
    EXPECT_TRUE(Generator.FileList().empty());
    // The agent's name is escaped, so a quote or "&" leaves the request readable.
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(result[0])),
              "<?xml version=\"1.0\" encoding=\"GBK\"?><DZSBB>  <QQIDFK>    <BTXX "
              "KJYWRBM=\"91110000TEST00001X\" KJYWRMC=\"测试&quot;公司&quot; A&amp;B\" "
              "SWDJZH=\"110101000000001\" FFYF=\"201903\" QQRQ=\"2019-04-10 08:30:15\" "
              "WJLX=\"20\" FILEVERSION=\"1.02\" />    <QQID></QQID>    <SLID></SLID>    "
              "<SBLX></SBLX>    <SBCS></SBCS>  </QQIDFK></DZSBB>");
    // The comparison above decodes the file first. This one looks at the raw bytes: the UTF-8 form
    // of the name must be absent and its GBK form present.
    const std::string bytes = framework::LoadStringFromFile(result[0]);
    EXPECT_EQ(bytes.find("测试"), std::string::npos);
    EXPECT_NE(bytes.find(rtl::ToGbk("测试")), std::string::npos);

    // Without a record each operation fails with the guarded code.
    result.clear();
    // A null record is answered with false and an error code, and the emptied result list stays
    // empty through both calls.
    EXPECT_FALSE(GenerateFeedBackFile(Generator, nullptr, result, Machine, Clock));
    EXPECT_EQ(Generator.GetLastError()->GetErrorCode(), 1000001);
    EXPECT_FALSE(GenerateInvalidFile(Generator, nullptr, result, nullptr, Machine, Clock));
    EXPECT_EQ(Generator.GetLastError()->GetErrorCode(), 1000001);
    EXPECT_TRUE(result.empty());
}

TEST_F(RequestFilesTest, TheQueryCopyDecryptsToTheReportOrFailsWithItsReason) {
    // A path that no call here would produce, so any clearing of the list or adding to it shows.
    Generator.FileList() = {"/kept/by/the/caller.xml"};
    std::string path;
    ASSERT_TRUE(GenerateQueryFile(Generator, Info.Get(), path, Machine)) << Error();
    auto subApp = framework::GlobalVarsSubAppInfo();
    // The copy is named after the record's WYSBH and goes to the query data folder, not to the
    // generator's temp folder.
    EXPECT_EQ(path, subApp->GetQueryDataPath() + "SB0701_7_201903_01.dat");
    // The report is no business file of an operation.
    EXPECT_EQ(Generator.FileList(), std::vector<std::string>{"/kept/by/the/caller.xml"});

    auto funcs = framework::GetBaseFuncs();
    const std::string zip = Folder() + "copy.zip";
    // The way back runs in reverse order: decrypt to a zip with the configured key, then unpack
    // the zip to reach the report.
    ASSERT_TRUE(funcs->DecryptFile(path, zip, framework::GetGlobalVars()->GetConfigFileKey(), 1));
    const std::string unpacked = Folder() + "unpacked";
    fs::create_directories(unpacked);
    std::string list;
    ASSERT_TRUE(funcs->UnpackFile(zip, unpacked, list));
    const std::string report = framework::LoadStringFromFile(unpacked + "/TaxMLBd_A061005019.xml");
    // The plain report stays in the temp folder beside the copy, which gives the text to compare
    // with.
    EXPECT_EQ(report, framework::LoadStringFromFile(Folder() + "TaxMLBd_A061005019.xml"));
    // Equal files could both be empty of content, so this also looks for the agent's DJXH set in
    // the constructor.
    EXPECT_NE(report.find("<kjywrdjxh>10111000000000001</kjywrdjxh>"), std::string::npos);
    // Without the key it is no zip.
    EXPECT_EQ(framework::LoadStringFromFile(path).find("TaxMLBd_A061005019.xml"),
              std::string::npos);

    // A temp folder that is not there: no report, no copy.
    path.clear();
    // The path was emptied first, so that it still being empty afterwards says something about
    // this call and not the one before.
    Generator.SetTempPath(Folder() + "missing/");
    EXPECT_FALSE(GenerateQueryFile(Generator, Info.Get(), path, Machine));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(Error().empty());
}

}  // namespace
}  // namespace withholdcore
