// The reduction, health and pension schedules written from rows that the real detail managers
// saved: fresh managers load them back from the database for the generator, and the files match
// the schedules' golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "PensionTestEnv.h"
#include "framework/f_Accessors.h"
#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/tests/GoldenFiles.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {
namespace {

// Saves one month's details through three managers, then has the report generator write the
// schedules and compares them with golden files byte for byte, for which this function reads in
// binary mode. The order counts: income rows are stored first, because the managers' summaries are
// looked up right after Init, then details are added to those summaries and saved. Only after that
// are new managers put into Env.Category and the schedules generated into Folder. The amounts,
// names and codes used here show up in the golden files, so a change to one may need a change to
// the other.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SavedSchedulesTest : public ::testing::Test {
protected:
    // One income row per person carrying all three amounts the managers summarise.
    void StoreIncome(std::string_view nsrid, const char* jmse, const char* syjkbx,
                     const char* syylbx) {
        auto cmd = Env.Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, JMSE, "
            "SYJKBX, SYYLBX) VALUES (7, ?, '201903', '0101', ?, ?, 30000, ?, ?, ?)");
        // Both date columns get the same text made from the person's id, for example DP1 for P1.
        const std::string period = "D" + std::string(nsrid);
        // The values stand in the order of the question marks in the statement, and the loop's
        // bound of 6 must follow their number.
        const dbgate::DBParam values[] = {nsrid,
                                          period,
                                          period,
                                          rtl::Currency::Parse(jmse),
                                          rtl::Currency::Parse(syjkbx),
                                          rtl::Currency::Parse(syylbx)};
        for (int32_t i = 0; i < 6; ++i) cmd->SetParam(i, values[i]);
        // A failing ASSERT leaves only this helper; the test itself goes on and fails later, where
        // a summary is missing.
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    void SaveReduction(TUlv_YKYJ_JMXXManager& manager, std::string_view nsrid) {
        rtl::Ref<IUlv_YKYJ_JMSummary> summary;
        // The summary comes back through the reference parameter and is expected to exist already,
        // made from the income row and not by this helper.
        manager.GetJSSummarys()->FindSummary(nsrid, "0101", summary, 0);
        ASSERT_TRUE(summary) << nsrid;
        auto row = manager.NewJMItem();
        row->SetNsrItem(details::CompanyPerson(nsrid));
        row->SetSDXM("0101");
        row->SetJMSX("SXA");
        row->SetJMXZ("0001");
        // Equals the reduction amount that the test stores as income for both persons, so the
        // single item accounts for the whole total.
        row->SetJMJE(rtl::Currency::Parse("123.45"));
        summary->GetJMItems()->Add(rtl::Query<rtl::IInterface>(row));
        ASSERT_EQ(manager.SaveObject(summary.Get(), 0), 0) << manager.GetLastError()->GetErrorMsg();
    }

    std::string File(std::string_view name) { return ReadFile(Folder.Path() / name); }

    testenv::TPensionEnv Env;
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("saved_schedules")};
};

TEST_F(SavedSchedulesTest, SchedulesOfSavedRowsMatchTheGoldenFiles) {
    // The amounts match the details added below: P1's pension of 2000 is two rows of 1000, and
    // P2's health amount of 399.98 is two rows of 199.99. The zeros keep each of these two
    // schedules to one person.
    StoreIncome("P1", "123.45", "0", "2000");
    StoreIncome("P2", "123.45", "399.98", "0");
    // The persons as the fixtures of the golden files have them: no registration number, and
    // a name that needs escaping.
    for (const char* nsrid : {"P1", "P2"}) details::CompanyPerson(nsrid)->SetZZRDJXH("");
    details::CompanyPerson("P2")->SetXM("李&<四");

    auto reduction = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
    ASSERT_EQ(reduction->Init("201903"), 0) << reduction->GetLastError()->GetErrorMsg();
    SaveReduction(*reduction, "P1");
    SaveReduction(*reduction, "P2");

    auto health = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    ASSERT_EQ(health->Init("201903", 0, false), 0) << health->GetLastError()->GetErrorMsg();
    auto healthSummary = health->GetSYJKBXSummarys()->FindByNSRID("P2");
    ASSERT_TRUE(healthSummary);
    for (const char* code : {"SY001", "SY002"}) {
        auto row = health->NewSYJKBXItem();
        row->SetNsrItem(details::CompanyPerson("P2"));
        row->SetSYSBM(code);
        row->SetNDBF(rtl::Currency::FromInt(2400));
        row->SetYDBF(rtl::Currency::FromInt(200));
        row->SetBQKCJE(rtl::Currency::Parse("199.99"));
        // Covers a row with an effective date and one without. The code is wrapped in a
        // string_view because == on two char pointers would compare addresses, not text.
        row->SetBDSXRQ(std::string_view(code) == "SY001" ? rtl::EncodeDate(2019, 1, 5)
                                                         : rtl::TDateTime());
        healthSummary->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(row));
    }
    ASSERT_EQ(health->SaveObject(healthSummary.Get(), nullptr), 0)
        << health->GetLastError()->GetErrorMsg();

    auto pension = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    ASSERT_EQ(pension->Init("201903", 0), 0) << pension->GetLastError()->GetErrorMsg();
    auto pensionSummary = pension->GetSYYLBXSummarys()->FindByNSRID("P1");
    ASSERT_TRUE(pensionSummary);
    // The second row has no start month, so the schedule is checked with and without one. The
    // policy number set below holds angle brackets, which must be escaped in XML.
    for (const char* from : {"202301", ""}) {
        auto row = pension->NewSYYLBXItem();
        row->SetNsrItem(details::CompanyPerson("P1"));
        row->SetSYYLZHBH("ZH<1>");
        row->SetSBKCYF_Q(from);
        row->SetSBKCYF_Z("202312");
        row->SetBSJYM("JY01");
        row->SetNDBF(rtl::Currency::FromInt(12000));
        row->SetYDBF(rtl::Currency::FromInt(1000));
        row->SetBQKCJE(rtl::Currency::FromInt(1000));
        pensionSummary->GetSYYLBXItems()->Add(rtl::Query<rtl::IInterface>(row));
    }
    ASSERT_EQ(pension->SaveObject(pensionSummary.Get(), 0, nullptr), 0)
        << pension->GetLastError()->GetErrorMsg();

    // Fresh managers: what the schedules show can only come from the stored rows.
    Env.Category->JMXX = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
    Env.Category->SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    Env.Category->SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    TReportFileGenerator generator;
    // The path is handed over with its closing slash; File then looks for the schedules directly
    // in this folder.
    generator.SetTempPath(Folder.Path().string() + "/");
    // EXPECT lets the other schedules still be written and compared when one of them fails.
    EXPECT_TRUE(generator.DoGenerateJMSX()) << generator.GetLastError()->GetErrorMsg();
    EXPECT_TRUE(generator.DoGenerateSYJKBX()) << generator.GetLastError()->GetErrorMsg();
    EXPECT_TRUE(generator.DoGenerateSYYLBX()) << generator.GetLastError()->GetErrorMsg();
    for (const char* name :
         {"TaxMLBd_A061001054.xml", "TaxMLBd_BDA0610855.xml", "TaxMLBd_A061001051.xml"}) {
        EXPECT_EQ(File(name),
                  testenv::ReadGolden(std::filesystem::path(ULV_REPORT_GOLDEN_DIR) / name))
            << name;
    }
}

}  // namespace
}  // namespace withholdcore
