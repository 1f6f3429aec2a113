// The envelope of a declaration's files: its layout, its head from the agent, the installation
// and the machine, and a body that a standard parser reads back to the zip of the files.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DeclareTestEnv.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "rtl/DateTime.h"
#include "svclib/HttpClient.h"
#include "svclib/IBaseFuncs.h"
#include "testing/FakePlatformPortal.h"
#include "winapi/TempDir.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/declare/f_YKYJTechnicFile.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;

// FEnv is the first member, so the framework's global variables exist when the constructor's body
// writes the agent into them. FMachine stands in for the computer: its functions give fixed or
// counted values, so a test can name the exact head it expects.
class EnvelopeTest : public ::testing::Test {
protected:
    EnvelopeTest() : FFolder(winapi::NewTempFolder("envelope")) {
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRBM("91310000MA1FL0001X");
        agent->SetDJXH("10013101000012345678");
        agent->SetZGSWJG("13101150000");
        agent->SetXSJGDM("13101150600");
        // The ampersand is there to show that a character special in XML reads back unchanged from
        // the head.
        agent->SetDZBSZH("DZ&01");
        framework::GetGlobalVars()->GetDUDIAppInfo()->SetVersion("3.1.2");
        FInfo = rtl::MakeRef<TYKYJDeclareInfo>();
        FInfo->SetWYSBH("SB0701_7_201903_01");
        // Differs from the environment's month 201903, so the period in the body shows which of
        // the two was used.
        FInfo->SetSDYF("201902");
        FInfo->SetSBLX(1);
        // Capturing `this` means FMulti and FMacs are read at each call, so a test may change them
        // after construction.
        FMachine.MultiCompany = [this] { return FMulti; };
        FMachine.MacAddresses = [this] { return FMacs; };
        FMachine.IPAddress = [] { return std::string("10.1.2.3"); };
        // Counts up before use: the first text is "U1", and the numbers run on over several
        // envelopes of one test.
        FMachine.NewUniqueText = [this] { return "U" + std::to_string(++FUnique); };
        // Hands the id back unchanged, so `sequenceid` in the head is the unique text itself.
        FMachine.HandSequenceId = [](const std::string& id) { return id; };
    }

    std::string Folder() const { return FFolder.Path().string() + "/"; }
    std::string AddFile(const std::string& name, const std::string& text) {
        const std::string path = Folder() + name;
        framework::SaveStringToFile(text, path);
        // The order of the calls is the order in which the unpacked archive lists its files.
        FFiles.push_back(path);
        return path;
    }
    // Writes the envelope; its text, or "" after a failure.
    std::string Write(TEnvelopeMode mode) {
        // Takes all files gathered so far, so a second Write in a test repeats the earlier ones.
        const TEnvelopeInput input{FFiles, FInfo.Get(), Folder()};
        std::string path;
        if (!WriteTechnicFile(input, *FError, path, mode, FMachine, [] {
                // A fixed clock, 2019-03-05 14:07:09.042. It gives tran_date 20190305, tran_time
                // 140709042 with three digits of milliseconds, and the archive's prefix
                // 20190305140709042.
                return rtl::EncodeDateTime(2019, 3, 5, 14, 7, 9, 42);
            }))
            return "";
        // The name is fixed, so each envelope of a test goes to the same path.
        EXPECT_EQ(path, Folder() + "technic_file_YKYJ.xml");
        return framework::LoadStringFromFile(path);
    }
    // Walks the head's `expand` elements for the first with this name. "<absent>" tells a head
    // without the element from one whose value is empty, which matters for `macdz`.
    std::string Expand(const pugi::xml_document& doc, const char* name) {
        for (auto expand : doc.child("service").child("head").children("expand")) {
            if (std::string(expand.child_value("name")) == name) return expand.child_value("value");
        }
        return "<absent>";
    }

    testenv::TDeclareDBEnv FEnv;
    winapi::TRemoveGuard FFolder;
    rtl::Ref<TYKYJDeclareInfo> FInfo;
    std::vector<std::string> FFiles;
    TEnvelopeMachine FMachine;
    bool FMulti = false;
    std::vector<std::string> FMacs{"00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5F"};
    int FUnique = 0;
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// Opens the envelope layer by layer: the outer XML, the XML document inside its body, the Base64
// text in `ywbw`, and the archive that text decodes to.
TEST_F(EnvelopeTest, ADeclarationEnvelopeParsesBackAndItsBodyDecodesToTheZipOfTheFiles) {
    AddFile("TaxMLBd_A061005019.xml", "<?xml version=\"1.0\"?><a>张三 &amp; 李四</a>");
    AddFile("TaxMLBd_JMSX.xml", "<b/>");
    const std::string text = Write(TEnvelopeMode::Declaration);
    ASSERT_NE(text, "") << FError->GetErrorMsg();

    // rfind with position 0 tries only the start of the text, so the result 0 means that it begins
    // with this prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<service xmlns=\"", 0), 0u);
    EXPECT_TRUE(text.ends_with("]]></body>\r\n</service>"));
    // The inner end of CDATA is split once, so that the outer one holds.
    size_t splits = 0;
    // A "]]>" inside the body would close the outer section early. The split leaves "]]" at the
    // end of one section and puts ">" at the start of the next. The body holds one inner section,
    // hence one split.
    for (size_t at = text.find("]]]]><![CDATA[>"); at != std::string::npos;
         at = text.find("]]]]><![CDATA[>", at + 1))
        ++splits;
    EXPECT_EQ(splits, 1u);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    auto head = doc.child("service").child("head");
    EXPECT_STREQ(head.child_value("tran_seq"), "U2");
    EXPECT_STREQ(head.child_value("tran_date"), "20190305");
    EXPECT_STREQ(head.child_value("tran_time"), "140709042");
    EXPECT_STREQ(head.child_value("tran_id"), "SWZJ.GSGL.SB.CLWWXTSBXX");
    EXPECT_STREQ(head.child_value("channel_id"), "GDDS.ZJNB.GSQD");
    // Counting the elements finds an added or lost one that the lookups by name below would not
    // notice.
    EXPECT_EQ(std::distance(head.children("expand").begin(), head.children("expand").end()), 14);
    // The values when the test writes no keys into the installation; the next test replaces both.
    EXPECT_EQ(Expand(doc, "dzqjbs"), "573864295306");
    EXPECT_EQ(Expand(doc, "Password"), "4957");
    EXPECT_EQ(Expand(doc, "jywysbh"), "SB0701_7_201903_01");
    EXPECT_EQ(Expand(doc, "nsrsbh"), "91310000MA1FL0001X");
    EXPECT_EQ(Expand(doc, "swjgdm"), "13101150000");
    EXPECT_EQ(Expand(doc, "btfdwbh"), "13101150600");
    EXPECT_EQ(Expand(doc, "dzbszhh"), "DZ&01");
    EXPECT_EQ(Expand(doc, "ProdouctVersion"), "3.1.2");
    // Its unique text is taken before the one of tran_seq.
    EXPECT_EQ(Expand(doc, "sequenceid"), "U1");
    EXPECT_EQ(Expand(doc, "sbfsdm"), "32");
    EXPECT_EQ(Expand(doc, "dqyyh"), "0");
    EXPECT_EQ(Expand(doc, "macdz"), "00:1A:2B:3C:4D:5E,00:1A:2B:3C:4D:5F");
    EXPECT_EQ(Expand(doc, "ipdz"), "10.1.2.3");

    // The body's text is that of its two CDATA sections together.
    std::string bodyText;
    // child_value would return the first section alone and cut the inner document off at the
    // split, so the values of all child nodes are joined.
    for (auto part : doc.child("service").child("body").children()) bodyText += part.value();
    pugi::xml_document inner;
    ASSERT_TRUE(inner.load_string(bodyText.c_str())) << bodyText;
    auto taxml = inner.child("taxML");
    // pugixml does not resolve namespaces, so the attribute is looked up with its prefix as part
    // of the name.
    EXPECT_STREQ(taxml.attribute("xsi:type").value(), "sbxxbcrequest");
    EXPECT_STREQ(taxml.child_value("jywysbh"), "SB0701_7_201903_01");
    EXPECT_STREQ(taxml.child_value("djxh"), "10013101000012345678");
    EXPECT_STREQ(taxml.child_value("sblxDm"), "1");
    // The first and last day of the declaration's month 201902; 2019 is no leap year, so it ends
    // on the 28th.
    EXPECT_STREQ(taxml.child_value("sssqq"), "2019-02-01");
    EXPECT_STREQ(taxml.child_value("sssqz"), "2019-02-28");
    // Read through both CDATA layers, ywbw is the Base64 text alone.
    const std::string base64 = taxml.child_value("ywbw");
    ASSERT_FALSE(base64.empty());
    // npos means that no character lies outside the alphabet: no line breaks and no remains of a
    // CDATA mark.
    EXPECT_EQ(base64.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    auto funcs = framework::GetBaseFuncs();
    const std::string zip = Folder() + "back.zip";
    // Saved under its own name, so that it does not overwrite the archive it is compared with.
    framework::SaveStringToFile(funcs->Base64Decode(base64), zip);
    // The archive is kept beside the envelope under the timestamp.
    EXPECT_EQ(framework::LoadStringFromFile(Folder() + "20190305140709042_YKYJ.zip"),
              framework::LoadStringFromFile(zip));
    fs::create_directory(Folder() + "out");
    std::string unpacked;
    ASSERT_TRUE(funcs->UnpackFile(zip, Folder() + "out", unpacked));
    // One full path for each file, each closed by a line break, in the order the files were added.
    EXPECT_EQ(unpacked, Folder() + "out/TaxMLBd_A061005019.xml\n" + Folder() +
                            "out/TaxMLBd_JMSX.xml\n");
    EXPECT_EQ(framework::LoadStringFromFile(Folder() + "out/TaxMLBd_JMSX.xml"), "<b/>");
    // It carries persons' data and the password.
    EXPECT_EQ(fs::status(Folder() + "technic_file_YKYJ.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EnvelopeTest, TheInstallationsCredentialsAndTheMultiCompanyModeGoIntoTheHead) {
    framework::WriteInstallKey(framework::GetInstallDir(), framework::DeclareClientCodeName,
                               "111122223333");
    // The leading zeros must survive, so the password has to be handled as text and not as a
    // number.
    framework::WriteInstallKey(framework::GetInstallDir(), framework::DeclarePasswordName, "0001");
    FMulti = true;
    FMacs.clear();
    AddFile("a.xml", "<a/>");
    pugi::xml_document doc;
    // A failed Write gives "", which does not parse either, so this one assertion covers both
    // failures.
    ASSERT_TRUE(doc.load_string(Write(TEnvelopeMode::Declaration).c_str()));
    EXPECT_EQ(Expand(doc, "dzqjbs"), "111122223333");
    EXPECT_EQ(Expand(doc, "Password"), "0001");
    EXPECT_EQ(Expand(doc, "dqyyh"), "1");
    // Empty and not "<absent>": without addresses the element is still written.
    EXPECT_EQ(Expand(doc, "macdz"), "");
}

// The machine of a running client: the host's portal says whether it runs several companies, the
// platform manager lists the adapters, and the HTTP client that sends the envelope carries its
// sequence id.
TEST_F(EnvelopeTest, TheClientsMachineTakesThePortalsModeThePlatformsAddressesAndTheClientsSerial) {
    auto client = rtl::MakeRef<svclib::THttpClient>();
    // Registered before the default machine is used, so that the test can ask this same client for
    // the serial it was handed.
    FEnv.Factory().RegisterNamedService(svclib::IHttpClient::IID, framework::DefaultServiceName,
                                        rtl::Query<rtl::IInterface>(client));
    FEnv.Platform().MacAddresses = {"00:1A:2B:3C:4D:60"};
    // Replaces all the fixture's functions; the next line then fakes the unique texts again,
    // because the serials checked below must be predictable.
    FMachine = DefaultEnvelopeMachine();
    FMachine.NewUniqueText = [this] { return "U" + std::to_string(++FUnique); };
    AddFile("a.xml", "<a/>");
    // Writes and parses a new envelope. Each call uses up two unique texts, one for `sequenceid`
    // and then one for `tran_seq`. The document is held by pointer because pugixml documents
    // cannot be copied.
    auto head = [this] {
        auto doc = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(doc->load_string(Write(TEnvelopeMode::Declaration).c_str()))
            << FError->GetErrorMsg();
        return doc;
    };

    // A host without a portal runs one company.
    auto doc = head();
    EXPECT_EQ(Expand(*doc, "dqyyh"), "0");
    EXPECT_EQ(Expand(*doc, "macdz"), "00:1A:2B:3C:4D:60");
    EXPECT_EQ(Expand(*doc, "sequenceid"), "U1");
    EXPECT_EQ(client->GetCurrentSerial(), "U1");

    auto portal = rtl::MakeRef<testsupport::TFakePlatformPortal>();
    FEnv.Platform().Portal = rtl::Query<host::IPlatformPortal>(portal);
    // A portal alone does not switch the mode; its flag decides. This envelope takes U3 and U4.
    EXPECT_EQ(Expand(*head(), "dqyyh"), "0");
    portal->MultiCompanyMode = true;
    doc = head();
    EXPECT_EQ(Expand(*doc, "dqyyh"), "1");
    // The third envelope: U1 to U4 went to the first two, so its id is U5 and the client's serial
    // moves along with it.
    EXPECT_EQ(Expand(*doc, "sequenceid"), "U5");
    EXPECT_EQ(client->GetCurrentSerial(), "U5");
}

// The file's text goes straight into the body's section. It has no CDATA of its own, so nothing is
// split and the body can be compared literally.
TEST_F(EnvelopeTest, AnInvalidationEnvelopeHoldsTheFilesTextNotBase64) {
    AddFile("sh_cxsb_request.xml", "<taxML><jywysbh>SB1</jywysbh></taxML>");
    const std::string text = Write(TEnvelopeMode::Invalidation);
    ASSERT_NE(text, "") << FError->GetErrorMsg();
    EXPECT_NE(text.find("<body><![CDATA[<taxML><jywysbh>SB1</jywysbh></taxML>]]></body>\r\n"),
              std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    // The mode also picks the transaction and channel ids, which differ from those of a
    // declaration.
    EXPECT_STREQ(doc.child("service").child("head").child_value("tran_id"),
                 "SWZJ.GSGL.SH.SB.JSWWXTSBZF");
    EXPECT_STREQ(doc.child("service").child("head").child_value("channel_id"), "GDDS.NFWB.DZBST");
}

// Both failures share the code 1000001; the reason after the common opening of the text tells them
// apart.
TEST_F(EnvelopeTest, NoBusinessFileOrAFileThatCannotBeZippedFails) {
    EXPECT_EQ(Write(TEnvelopeMode::Declaration), "");
    EXPECT_EQ(FError->GetErrorCode(), 1000001);
    EXPECT_EQ(FError->GetErrorMsg(), "组织申报文件失败。原因：没有业务报文。");
    EXPECT_TRUE(FEnv.LoggedError("组织申报文件失败。原因：没有业务报文。"));

    // Only the path is listed and no file is created, so the list is no longer empty and the
    // failure comes from packing.
    FFiles.push_back(Folder() + "missing.xml");
    EXPECT_EQ(Write(TEnvelopeMode::Declaration), "");
    EXPECT_EQ(FError->GetErrorCode(), 1000001);
    EXPECT_EQ(FError->GetErrorMsg(), "组织申报文件失败。原因：压缩业务报文时失败。");
}

// Calls the function directly, so neither the fixture nor a database is needed.
TEST(EnvelopeMacText, AtTwelveAddressesTheFirstElevenEachEndWithAComma) {
    struct TCase {
        size_t Count;
        std::string Expected;
    };
    auto list = [](size_t n) {
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i) out.push_back("M" + std::to_string(i));
        return out;
    };
    // Eleven addresses still join with ten commas and none at the end. From twelve on, the text
    // stops after the eleventh address but keeps the comma behind it, so 12 and 20 addresses give
    // the same text.
    const TCase cases[] = {
        {0, ""},
        {1, "M0"},
        {11, "M0,M1,M2,M3,M4,M5,M6,M7,M8,M9,M10"},
        {12, "M0,M1,M2,M3,M4,M5,M6,M7,M8,M9,M10,"},
        {20, "M0,M1,M2,M3,M4,M5,M6,M7,M8,M9,M10,"},
    };
    for (const TCase& c : cases) EXPECT_EQ(MacAddressText(list(c.Count)), c.Expected) << c.Count;
    // An address with a space or a comma is put in double quotes, so that its comma cannot be
    // taken for a separator; a plain one stays bare.
    EXPECT_EQ(MacAddressText({"A B", "C,D", "E"}), "\"A B\",\"C,D\",E");
}

}  // namespace
}  // namespace withholdcore
