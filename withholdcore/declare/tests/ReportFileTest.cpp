// The monthly withholding report file over a fixture agent database with the real persons and
// dictionaries: a golden month of wage, labour, bonus and annuity results, row numbers across
// pages, and the rows that stop the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/declare/tests/GoldenFiles.h"

namespace withholdcore {
namespace {

using testenv::TItemMgrEnv;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t CountOf(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ReportFileTest : public ::testing::Test {
protected:
    ReportFileTest() {
        Info->SetKJYWRID(7);
        Info->SetSDYF("201903");
        Info->SetSBLX(1);
        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        agent->SetKJYWRMC("测试公司 A&B");
        agent->SetDJXH("10111000000000001");
        agent->SetBMBH("");
        agent->SetBMMC("");
        agent->SetFBMSBSFQY(false);
        agent->SetFRDB("法人<代表>");
        agent->SetBSRXM("");
        agent->SetZGSWSKFJ_DM("11101000000");
        agent->SetZGSWSKFJ_MC("税务分局");
        agent->SetJDXZDM("110101001");
        Generator.SetTempPath(Folder.Path().string() + "/");
        Generator.SetDeclareInfo(Info.Get());
    }

    void Exec(const std::string& sql) {
        auto cmd = Env.Env.DB().NewCommand();
        ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }

    // `count` wage split rows of P1 with distinct item codes, rate 3.
    void StoreWageSplits(int count) {
        Exec("BEGIN");
        for (int i = 0; i < count; ++i) {
            Exec("INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, SL, YNSE) VALUES "
                 "(7, '201903', 'P1', 'X" + std::to_string(10000 + i) + "', 100, 3, 1)");
        }
        Exec("COMMIT");
    }

    std::string Report() {
        EXPECT_TRUE(Generator.DoGenerateYKYJ()) << Generator.GetLastError()->GetErrorMsg();
        return ReadFile(Folder.Path() / "TaxMLBd_A061005019.xml");
    }

    TItemMgrEnv Env;
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("reportfile")};
    rtl::Ref<TYKYJDeclareInfo> Info = rtl::MakeRef<TYKYJDeclareInfo>();
    TReportFileGenerator Generator{[] { return rtl::EncodeDate(2019, 4, 10); }};
};

TEST_F(ReportFileTest, AFixtureMonthIsWrittenByteForByte) {
    // P1 wage with its income row, P2 labour ("0400" reported as "0401"), P3 bonus, P4 annuity.
    Exec("INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, QTKC, JCFY, "
         "YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, SBSJBZ, ZYKCDJZE) VALUES (7, "
         "'201903', 'P1', '0101', 30000, 0, 1000, 0, 15000, 14000, 3, 0, 420, 0, 420, 100, 320, "
         "0, 0)");
    Exec("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, JCFY) VALUES "
         "(7, 'P1', '201903', '0101', '2019-03-01', '2019-03-31', 10000, 5000)");
    Exec("INSERT INTO Ulv_YKYJ_GZXJJSB (KJYWRID, SDYF, NSRID, SRE, SL, YNSE) VALUES (7, '201903', "
         "'P1', 30000, 3, 420)");
    Exec("INSERT INTO Ulv_YKYJ_FGZXJJSB (KJYWRID, SDYF, NSRID, SDXM, JCFY, YNSSDE, SL, YNSE, "
         "YINGKJSE, YBTSE) VALUES (7, '201903', 'P2', '0400', 400, 1600, 20, 320, 320, 320)");
    Exec("INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, FY) VALUES "
         "(7, 'P2', '201903', '0400', '2019-03-01', '2019-03-31', 2000.5, 400)");
    Exec("INSERT INTO Ulv_YKYJ_QNJMXJSB (KJYWRID, SDYF, NSRID, SDXM, YNSSDE, SL, YNSE, "
         "YINGKJSE, YBTSE) VALUES (7, '201903', 'P3', '0103', 12000, 3, 360, 360, 360)");
    Exec("INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES (7, "
         "'P3', '201903', '0103', '2019-03-01', '2019-03-31', 12000)");
    Exec("INSERT INTO Ulv_YKYJ_NJLQJSB (KJYWRID, SDYF, NSRID, SDXM, YNSSDE, SL, YNSE, "
         "YINGKJSE, YBTSE) VALUES (7, '201903', 'P4', '0110', 5000, 10, 290, 290, 290)");
    Exec("INSERT INTO Ulv_YKYJ_NJLQMXB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES (7, "
         "'P4', '201903', '0110', '2019-03-01', '2019-03-31', 5000)");
    TItemMgrEnv::Person("P2")->SetXM(" 张&<三 ");

    const std::string report = Report();
    testenv::ExpectGolden(report,
                          std::filesystem::path(ULV_REPORT_GOLDEN_DIR) / "TaxMLBd_A061005019.xml");
    ASSERT_EQ(Generator.FileList().size(), 1u);
    EXPECT_EQ(Generator.FileList()[0], Folder.Path().string() + "/TaxMLBd_A061005019.xml");
}

// The file holds the persons' data: the user's alone, whether it is new or replaces one a looser
// program left, and whatever the process's mask.
TEST_F(ReportFileTest, TheFileIsTheUsersAlone) {
    const std::filesystem::path file = Folder.Path() / "TaxMLBd_A061005019.xml";
    for (const bool leftBefore : {false, true}) {
        SCOPED_TRACE(leftBefore ? "over a file left readable" : "a new file");
        std::filesystem::remove(file);
        if (leftBefore) {
            std::ofstream(file) << "old";
            std::filesystem::permissions(file, std::filesystem::perms::all);
        }
        const mode_t mask = ::umask(0);
        Report();
        ::umask(mask);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(ReportFileTest, AMonthWithoutRowsWritesEmptyListsAndZeroTotals) {
    const std::string report = Report();
    EXPECT_NE(report.find("<zhsdykyjbgbLjMxLb></zhsdykyjbgbLjMxLb>"), std::string::npos);
    EXPECT_NE(report.find("<zhsdykyjbgbLjHzMxLb></zhsdykyjbgbLjHzMxLb>"), std::string::npos);
    EXPECT_EQ(CountOf(report, ">0.00</hj"), 40u);
    EXPECT_NE(report.find("<jbrxm>无</jbrxm>"), std::string::npos);
}

// Row numbers run on across the pages of 1000 and no row is lost or written twice.
TEST_F(ReportFileTest, RowNumbersContinueAcrossPages) {
    for (int count : {999, 1000, 1001}) {
        SCOPED_TRACE(count);
        Exec("DELETE FROM Ulv_YKYJ_GZXJFCB");
        StoreWageSplits(count);
        const std::string report = Report();
        // The detail rows in file order carry 1..count.
        const std::string_view tag = "<zhsdykyjbgbLjMx><xh>";
        int expected = 0;
        for (auto at = report.find(tag); at != std::string::npos; at = report.find(tag, at + 1)) {
            ASSERT_EQ(std::stoi(report.substr(at + tag.size(), 8)), ++expected);
        }
        EXPECT_EQ(expected, count);
        EXPECT_EQ(CountOf(report, "<ljsre>100</ljsre>"), static_cast<size_t>(count));
        EXPECT_NE(report.find("<hjLjsre>" + std::to_string(count * 100) + ".00</hjLjsre>"),
                  std::string::npos);
    }
}

// The summary rows of a person's labour rows of one item and year run across a page boundary
// in the middle of rows with the same fee: every row is written once, numbered in order.
TEST_F(ReportFileTest, SummaryRowsOfOnePersonsLabourRowsStraddleAPage) {
    Exec("INSERT INTO Ulv_YKYJ_GZXJJSB (KJYWRID, SDYF, NSRID, SRE, SL, YNSE) VALUES (7, '201903', "
         "'P1', 30000, 3, 420)");
    for (const char* nsrid : {"P2", "P3"}) {
        Exec(std::string("INSERT INTO Ulv_YKYJ_FGZXJJSB (KJYWRID, SDYF, NSRID, SDXM, YNSSDE, SL, "
                         "YNSE) VALUES (7, '201903', '") +
             nsrid + "', '0400', 1600, 20, 320)");
    }
    // P2: 1100 rows, four of each fee, so the first page ends inside a run of equal fees;
    // P3: five rows after the boundary.
    const auto day = [](int i) {
        const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        return "2019-" + two(i % 336 / 28 + 1) + "-" + two(i % 28 + 1);
    };
    std::map<std::string, int> expected{{"110101198501010011 0100 0", 1}};
    Exec("BEGIN");
    for (int i = 0; i < 1100; ++i) {
        const std::string fy = std::to_string(100 + i / 4);
        Exec("INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, FY) "
             "VALUES (7, 'P2', '201903', '0400', '" + day(i) + "', '2019-12-" +
             std::to_string(28 + i / 336) + "', 100, " + fy + ")");
        ++expected["110101198501010012 0401 " + fy];
    }
    for (int i = 0; i < 5; ++i) {
        Exec("INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, FY) "
             "VALUES (7, 'P3', '201903', '0400', '" + day(i) + "', '2019-12-31', 100, 50)");
        ++expected["110101198501010013 0401 50"];
    }
    Exec("COMMIT");

    const std::string report = Report();
    const auto between = [](std::string_view text, std::string_view tag) {
        const std::string open = "<" + std::string(tag) + ">";
        const auto at = text.find(open);
        if (at == std::string_view::npos) return std::string("<missing>");
        const auto from = at + open.size();
        return std::string(text.substr(from, text.find('<', from) - from));
    };
    const std::string_view open = "<zhsdykyjbgbLjHzMx>", close = "</zhsdykyjbgbLjHzMx>";
    std::map<std::string, int> written;
    int xh = 0;
    for (auto at = report.find(open); at != std::string::npos; at = report.find(open, at + 1)) {
        const std::string_view row =
            std::string_view(report).substr(at, report.find(close, at) - at);
        ASSERT_EQ(between(row, "xh"), std::to_string(++xh));
        ++written[between(row, "sfzjhm") + " " + between(row, "sdxmdm") + " " +
                  between(row, "fy")];
    }
    EXPECT_EQ(xh, 1106);
    EXPECT_EQ(written, expected);
}

// A person's wage rows of one item in several periods come in the order of the wage rows'
// periods, a split row without its wage row first; the rows of the next person follow.
TEST_F(ReportFileTest, WageRowsOfOnePersonsItemComeInTheOrderOfTheirPeriods) {
    struct TRow {
        const char* Period;  // "" or "1" (2019-03-01..15) or "2" (2019-03-16..31)
        int Amount;
    };
    struct TCase {
        const char* Name;
        std::vector<TRow> Splits;  // ljsre: the split row's amount
        std::vector<TRow> Wages;   // bqsre: the wage row's amount
        const char* Written;       // "ljsre/bqsre ..." in file order
    };
    const TCase cases[] = {
        {"each period with its wage row",
         {{"1", 1}, {"2", 2}},
         {{"2", 20}, {"1", 10}},
         "1/10 2/20 9/0"},
        {"a later period without its wage row", {{"1", 1}, {"2", 2}}, {{"1", 10}}, "2/0 1/10 9/0"},
        {"an earlier period without its wage row",
         {{"1", 1}, {"2", 2}},
         {{"2", 20}},
         "1/0 2/20 9/0"},
        {"a split row without a period", {{"", 5}}, {{"2", 20}, {"1", 10}}, "5/10 5/20 9/0"},
    };
    const auto period = [](const char* p) -> std::string {
        if (*p == '\0') return "'', ''";
        return *p == '1' ? "'2019-03-01', '2019-03-15'" : "'2019-03-16', '2019-03-31'";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec("DELETE FROM Ulv_YKYJ_GZXJFCB");
        Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        for (const auto& r : c.Splits) {
            Exec(
                "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, QSRQ, ZZRQ, SRE, SL) "
                "VALUES (7, '201903', 'P1', '0101', " +
                period(r.Period) + ", " + std::to_string(r.Amount) + ", 3)");
        }
        for (const auto& r : c.Wages) {
            Exec(
                "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES "
                "(7, 'P1', '201903', '0101', " +
                period(r.Period) + ", " + std::to_string(r.Amount) + ")");
        }
        Exec(
            "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, SL) VALUES (7, "
            "'201903', 'P2', '0101', 9, 3)");
        const std::string report = Report();
        std::string written;
        int xh = 0;
        const std::string_view open = "<zhsdykyjbgbLjMx><xh>";
        for (auto at = report.find(open); at != std::string::npos; at = report.find(open, at + 1)) {
            ASSERT_EQ(std::stoi(report.substr(at + open.size(), 8)), ++xh);
            const auto value = [&](const std::string& tag) {
                const auto from = report.find("<" + tag + ">", at) + tag.size() + 2;
                return report.substr(from, report.find('<', from) - from);
            };
            written += (written.empty() ? "" : " ") + value("ljsre") + "/" + value("bqsre");
        }
        EXPECT_EQ(written, c.Written);
    }
    // A failure in rows that need the sort is the one the sorted order meets.
    Exec("UPDATE Ulv_YKYJ_GZXJFCB SET SL = 0 WHERE SRE = 9");
    EXPECT_FALSE(Generator.DoGenerateYKYJ());
    EXPECT_NE(Generator.GetLastError()->GetErrorMsg().find("税率非法"), std::string::npos);
}

TEST_F(ReportFileTest, ARowThatCannotBeReportedStopsTheFile) {
    struct TCase {
        const char* Name;
        const char* Insert;
        const char* Text;
    };
    const TCase cases[] = {
        {"zero rate",
         "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, SL) VALUES (7, '201903', "
         "'P1', '0101', 100, 0)",
         "系统检测到您本次申报数据中存在税率非法的异常数据，无法完成申报。请联系服务商或主管税务机关处理。"},
        {"person not registered",
         "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, SL) VALUES (7, '201903', "
         "'GONE', '0101', 100, 3)",
         "组织申报文件失败，明细数据中查询不到对应的人员信息。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec("DELETE FROM Ulv_YKYJ_GZXJFCB");
        Exec(c.Insert);
        EXPECT_FALSE(Generator.DoGenerateYKYJ());
        EXPECT_EQ(Generator.GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(Generator.GetLastError()->GetErrorMsg(), c.Text);
        EXPECT_TRUE(Generator.FileList().empty());
    }
}

// A row that stops the file on a later page (at the end of the first, inside the second, the
// last row) leaves the connection free for the next statement and report.
TEST_F(ReportFileTest, ARowThatStopsTheFileOnALaterPageLeavesTheConnectionFree) {
    StoreWageSplits(2500);
    for (const char* sdxm : {"X10999", "X11500", "X12499"}) {
        SCOPED_TRACE(sdxm);
        Exec(std::string("UPDATE Ulv_YKYJ_GZXJFCB SET SL = 0 WHERE SDXM = '") + sdxm + "'");
        EXPECT_FALSE(Generator.DoGenerateYKYJ());
        EXPECT_EQ(Generator.GetLastError()->GetErrorCode(), 1);
        EXPECT_NE(Generator.GetLastError()->GetErrorMsg().find("税率非法"), std::string::npos);
        EXPECT_FALSE(Env.Env.DB().InTransaction());
        Exec("UPDATE Ulv_YKYJ_GZXJFCB SET SL = 3");
        EXPECT_EQ(CountOf(Report(), "<ljsre>100</ljsre>"), 2500u);
    }
}

// The file is written while the next page is read: a write that fails, on the first page or a
// later one, still fails the report.
TEST_F(ReportFileTest, AFailedWriteFailsTheReport) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", Folder.Path() / "TaxMLBd_A061005019.xml");
    for (int count : {1, 2500}) {
        SCOPED_TRACE(count);
        Exec("DELETE FROM Ulv_YKYJ_GZXJFCB");
        StoreWageSplits(count);
        EXPECT_FALSE(Generator.DoGenerateYKYJ());
        EXPECT_NE(Generator.GetLastError()->GetErrorMsg().find("写入申报文件失败。"),
                  std::string::npos)
            << Generator.GetLastError()->GetErrorMsg();
        EXPECT_TRUE(Generator.FileList().empty());
    }
}

}  // namespace
}  // namespace withholdcore
