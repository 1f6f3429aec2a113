#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZXFJKCTestEnv.h"
#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "framework/f_Accessors.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"

// The way the report fill pre-fills the special additional deductions: the category manager,
// reached through the service factory, rewrites the listed persons' amounts from their records,
// and the wage fill turns them into the month's cumulative deductions.
namespace deductcore {
namespace {

using testenv::TDeductEnv;

rtl::TDateTime Ymd(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

// P1 in 2024: a child at half share, a lease in Beijing (1500 a month) and the elderly support of
// an only child.
void SaveP1Records(TDeductEnv& env) {
    std::string check = "1";
    auto children = rtl::MakeRef<TUlv_ZXFJKC_ZNJYManager>();
    auto child = children->NewSBZB();
    child->SetNsrItem(env.Person("P1"));
    auto row = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(children->NewSBMXB());
    row->SetZNXM("小明");
    row->SetZNZZLX("201");
    row->SetZNZZHM("110101201506010010");
    row->SetZNCSNY(Ymd(2015, 6, 1));
    row->SetZNGJDQ("156");
    row->SetSJYJD("20");
    row->SetSJYRQQ(Ymd(2021, 9, 1));
    row->SetJDGJDQ("156");
    row->SetJDXX("某小学");
    row->SetFPBL(50);
    ASSERT_EQ(children->CompleteZNJYMXB("2024", row), 0);
    child->GetSBMXBs()->AddSBMXB(row);
    ASSERT_TRUE(children->SaveObject(child.Get(), check, 1, 0))
        << children->GetErrorInfo()->GetErrorMsg();

    auto rents = rtl::MakeRef<TUlv_ZXFJKC_ZFZJZCManager>();
    auto rent = rents->NewSBZB();
    rent->SetNsrItem(env.Person("P1"));
    auto lease = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(rents->NewSBMXB());
    lease->SetGZCS("110100");
    lease->SetCZFLX("1");
    lease->SetCZFMC("某公司");
    lease->SetZLRQQ(Ymd(2024, 1, 1));
    lease->SetZLRQZ(Ymd(2025, 12, 31));
    rent->GetSBMXBs()->AddSBMXB(lease);
    ASSERT_TRUE(rents->SaveObject(rent.Get(), check, 1, 0)) << rents->GetErrorInfo()->GetErrorMsg();

    auto elders = rtl::MakeRef<TUlv_ZXFJKC_SYLRManager>();
    auto elder = rtl::Query<IUlv_ZXFJKC_SYLRZB>(elders->NewSBZB());
    elder->SetNsrItem(env.Person("P1"));
    elder->SetDSZN("10");
    auto parent = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(elders->NewSBMXB());
    parent->SetXM("张父");
    parent->SetZZLX("201");
    parent->SetZZHM("110101195503010025");
    parent->SetGJDQ("156");
    parent->SetYNSRGX("5");
    parent->SetCSRQ(Ymd(1955, 3, 1));
    elder->GetSBMXBs()->AddSBMXB(parent);
    ASSERT_TRUE(elders->SaveObject(elder.Get(), check, 1, 0))
        << elders->GetErrorInfo()->GetErrorMsg();
}

TEST(ZXFJKCPrefill, TheMonthsWageRowTakesTheHandWorkedDeductions) {
    TDeductEnv env;
    SaveP1Records(env);
    // Amounts left by an earlier run that no record backs any more go with the pre-fill.
    env.Env.Exec(
        "INSERT INTO Ulv_ZXFJKC_KCJEB (KJYWRID, NSRID, BSND, KCLX, KCYXQQ, KCYXQZ, KCJE, YDBZ) "
        "VALUES (7, 'P1', '2024', '0204', '2024-01-01', '2024-12-31', 1000, 1)");
    env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, QSRQ, ZZRQ) VALUES "
        "(7, 'P1', '202403', '0101', 30000, '2024-03-01', '2024-03-31')");

    auto category =
        framework::AccessService<IUlv_ZXFJKC_CategoryManager, framework::TAccessorKind::Guarded>(
            "创建专项附加扣除综合管理接口失败！", "[Ulv_ZXFJKC_CategoryManager]");
    ASSERT_TRUE(category);
    auto persons = payeecore::TaxNsrManager()->GetNsrItems();
    ASSERT_EQ(category->AutoPrefill(persons.Get(), nullptr), 0)
        << category->GetLastError()->GetErrorMsg();
    EXPECT_EQ(env.Amounts(), (std::vector<std::string>{
                                 "P1 0201 2024-01-01 2024-12-31 1000.00 1",
                                 "P1 0205 2024-01-01 2024-12-31 1500.00 1",
                                 "P1 0206 2024-01-01 2024-12-31 3000.00 1",
                             }));

    withholdcore::TAutoCalcZXFJKC fill(TDeductEnv::Month, nullptr, persons, "0101");
    ASSERT_EQ(fill.AutoDeduct(), 0) << fill.GetLastError()->GetErrorMsg();
    // Three months each: 2000 × 50 % = 1000, Beijing's 1500, an only child's 3000 (from 2023).
    EXPECT_EQ(env.Env.Text("SELECT printf('%.2f %.2f %.2f %.2f %.2f', ZNJYZCLJ, ZFZJZCLJ, "
                           "SYLRZCLJ, ZFDKLXZCLJ, ZXFJKCHJLJ) FROM Ulv_YKYJ_GZXJB WHERE NSRID = "
                           "'P1'"),
              "3000.00 4500.00 9000.00 0.00 16500.00");
}

TEST(ZXFJKCPrefill, AListThatIsNoArrayIsRefusedAndTheDownloadNeedsTheNetwork) {
    TDeductEnv env;
    auto category =
        framework::AccessService<IUlv_ZXFJKC_CategoryManager, framework::TAccessorKind::Guarded>(
            "创建专项附加扣除综合管理接口失败！", "[Ulv_ZXFJKC_CategoryManager]");
    ASSERT_TRUE(category);
    // Without a network client the download fails and says why.
    EXPECT_EQ(category->DownloadUpdates("", nullptr), -1);
    EXPECT_FALSE(category->GetErrorInfo()->GetErrorMsg().empty());
    EXPECT_EQ(category->TakeDeductionList("{}"), -1);
    EXPECT_EQ(category->GetLastError()->GetErrorMsg(), "专项附加扣除信息列表不是JSON数组。");
    // Persons kept but none submitted yet.
    EXPECT_EQ(category->GetPersonCheckMode(), 2);
    EXPECT_EQ(category->GetSubmissionState(), 2);
    // One submitted: some not yet; all submitted: 0.
    auto all = payeecore::TaxNsrManager()->GetAllNsrItems();
    all->GetNsrItem(0)->SetSBZT(2);
    EXPECT_EQ(category->GetSubmissionState(), 3);
    for (int32_t i = 0; i < all->GetCount(); ++i) all->GetNsrItem(i)->SetSBZT(2);
    EXPECT_EQ(category->GetSubmissionState(), 0);
}

}  // namespace
}  // namespace deductcore
