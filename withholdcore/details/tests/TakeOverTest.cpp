// The take-over of the platform's policies into the month's wage rows, saved by the real wage
// manager, and into the insurance details, in one transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/details/f_YKYJPlatformTakeOver.h"

namespace withholdcore::details {
namespace {

using testenv::TItemMgrEnv;

class TakeOverTest : public ::testing::Test {
protected:
    TakeOverTest() {
        auto rows = Manager->NewTaxItems();
        auto row = TItemMgrEnv::NewRow(*Manager, "0101", "P1");
        testenv::Fill(*row, {{"SRE", "10000"}});
        row->Calc("");
        rows->AddTaxItem(row);
        EXPECT_EQ(Manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << Manager->GetLastError()->GetErrorMsg();
    }

    static TPlatformPolicy Policy(const char* nsrid, const char* key, const char* amount) {
        TPlatformPolicy p;
        p.NSRID = nsrid;
        p.XM = std::string("人员") + nsrid;
        p.ZZHM = "Z";
        p.SYSBM = key;
        p.SYYLZHBH = key;
        p.LSID = std::string("L") + key;
        p.NDBF = rtl::Currency::FromInt(12000);
        p.YDBF = rtl::Currency::Parse(amount);
        p.BQKCJE = rtl::Currency::Parse(amount);
        p.SBKCYF = "2019-03";
        return p;
    }

    // "<row amount> | <detail key and amount>..." of P1 in the month.
    std::string Stored(TPolicyKind kind) {
        const bool health = kind == TPolicyKind::Health;
        auto query = Env.Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(std::string("SELECT CAST(round(") +
                                   (health ? "SYJKBX" : "SYYLBX") +
                                   " * 100) AS INTEGER), GXBZ FROM Ulv_YKYJ_GZXJB WHERE NSRID = "
                                   "'P1' AND SDYF = '201903'"));
        std::string text = query->GetRecord()->Field(0)->AsString() + " " +
                           query->GetRecord()->Field(1)->AsString() + " |";
        EXPECT_TRUE(query->OpenSQL(std::string("SELECT ") + (health ? "SYSBM" : "SYYLZHBH") +
                                   " || ':' || CAST(round(BQKCJE * 100) AS INTEGER) FROM " +
                                   (health ? "Ulv_YKYJ_SYJKBXMXB" : "Ulv_YKYJ_SYYLBXMXB") +
                                   " WHERE NSRID = 'P1' AND SDYF = '201903' ORDER BY rowid"));
        for (; !query->Eof(); query->Next()) text += " " + query->GetRecord()->Field(0)->AsString();
        return text;
    }

    TItemMgrEnv Env;
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    // The manager as the take-over sees it: any item manager.
    rtl::Ref<IUlv_YKYJ_TaxItemManager> Items = rtl::Query<IUlv_YKYJ_TaxItemManager>(Manager);
    rtl::Ref<framework::IErrorInfo> Error = framework::CreateErrorInfo();
};

TEST_F(TakeOverTest, PoliciesBecomeTheRowsAmountAndItsDetailsTogether) {
    struct Row {
        TPolicyKind Kind;
        std::vector<TPlatformPolicy> Policies;
        std::string Stored;
        std::string Counts;
    };
    const Row rows[] = {
        // Two health policies of one person: summed, the second not refused by the first; a
        // person the company does not have is refused.
        {TPolicyKind::Health,
         {Policy("P1", "S1", "100"), Policy("P1", "S2", "100.5"), Policy("", "S3", "50")},
         "20050 1 | S1:10000 S2:10050",
         "本次需自动扣除3人，其中成功2人，失败1人。"},
        // Pension: 700 + 300 asked, capped at 6 % of 10000 = 600, shared in order.
        {TPolicyKind::Pension,
         {Policy("P1", "Z1", "700"), Policy("P1", "Z2", "300")},
         "60000 1 | Z1:60000 Z2:0",
         "本次需自动扣除2人，其中成功2人，失败0人。"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Stored);
        std::string report;
        ASSERT_EQ(TakeOverPolicies(*Error, r.Kind, r.Policies, *Items, "正常工资薪金", 7, "201903",
                                   report),
                  0)
            << Error->GetErrorMsg();
        EXPECT_EQ(Stored(r.Kind), r.Stored);
        EXPECT_NE(report.find(r.Counts), std::string::npos) << report;
        // Taken over once: a second take-over is refused and changes nothing.
        ASSERT_EQ(TakeOverPolicies(*Error, r.Kind, r.Policies, *Items, "正常工资薪金", 7, "201903",
                                   report),
                  0);
        EXPECT_NE(report.find("已在[正常工资薪金]中税前扣除"), std::string::npos) << report;
        EXPECT_EQ(Stored(r.Kind), r.Stored);
    }
}

TEST_F(TakeOverTest, AFailingDetailLeavesTheRowUnchanged) {
    Env.Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_SYJKBXMXB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string report;
    EXPECT_EQ(TakeOverPolicies(*Error, TPolicyKind::Health, {Policy("P1", "S1", "100")}, *Items,
                               "正常工资薪金", 7, "201903", report),
              -1);
    EXPECT_EQ(Error->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    // As the wage manager saved it: no amount (its save flags the row), no detail.
    EXPECT_EQ(Stored(TPolicyKind::Health), "0 1 |");
    // A person without a row of the month is refused.
    EXPECT_EQ(TakeOverPolicies(*Error, TPolicyKind::Health, {Policy("P3", "S1", "100")}, *Items,
                               "正常工资薪金", 7, "201903", report),
              0);
    EXPECT_NE(report.find("未填写[正常工资薪金]"), std::string::npos) << report;
}

}  // namespace
}  // namespace withholdcore::details
