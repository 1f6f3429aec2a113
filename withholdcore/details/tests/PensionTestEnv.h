/*
 * Sets up rows for the pension tests and turns what the manager produces into texts that a test
 * can compare in one step. Income and policy rows go into the environment's database by plain SQL,
 * past the manager, so the test alone decides what the manager finds there. Afterwards the stored
 * policies are read back from the same database, while a free function renders a summary list held
 * in memory. Rows have to be stored before the manager call that is meant to see them.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ReductionTestEnv.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

// The pension manager's environment: the reduction managers' one (agent 7, income month 201903,
// persons P1 to P3 with P3 abnormal, the dictionaries) with the pension manager, which the
// category manager hands out.
namespace withholdcore::testenv {

class TPensionEnv : public TReductionEnv {
public:
    TPensionEnv() {
        Pension = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
        // The category manager and the test share one object, so state such as the last error can
        // be read through Pension whichever way a call came in.
        Category->SYYLBX = rtl::Ref<IUlv_YKYJ_SYYLBXManager>(Pension.Get());
    }

    // An income row with its income and pension deduction.
    void StoreIncome(std::string_view table, std::string_view nsrid, std::string_view sdxm,
                     const char* sre, const char* syylbx, std::string_view sdyf = "201903",
                     int32_t agent = 7) {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL("INSERT INTO " + std::string(table) +
                    " (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, SYYLBX) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // The counter makes the period differ from row to row ("D1", "D2"), so two incomes of one
        // person, month and item are still distinct rows.
        const std::string period = "D" + std::to_string(++FIncomeRows);
        const dbgate::DBParam values[] = {agent,
                                          nsrid,
                                          sdyf,
                                          sdxm,
                                          period,
                                          period,
                                          rtl::Currency::Parse(sre),
                                          rtl::Currency::Parse(syylbx)};
        for (int32_t i = 0; i < 8; ++i) cmd->SetParam(i, values[i]);
        // A failed ASSERT leaves this helper but not the calling test, which then runs on without
        // the row.
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // A stored policy row.
    void StorePolicy(std::string_view nsrid, std::string_view sdyf, std::string_view account,
                     const char* bqkcje, const char* ydbf = "400", int32_t agent = 7,
                     std::string_view code = "1234") {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF, SYYLZHBH, SBKCYF_Q, SBKCYF_Z, "
            "BSJYM, NDBF, YDBF, BQKCJE, SJLY, LSID) VALUES (?, ?, ?, ?, ?, ?, ?, 4800, ?, ?, 3, "
            "'L1')");
        // Nine values for nine placeholders, in column order; sdyf is bound three times, so the
        // policy's first and last deduction months equal its own month. The yearly premium, source
        // and LSID are literals in the SQL.
        const dbgate::DBParam values[] = {agent,
                                          nsrid,
                                          sdyf,
                                          account,
                                          sdyf,
                                          sdyf,
                                          code,
                                          rtl::Currency::Parse(ydbf),
                                          rtl::Currency::Parse(bqkcje)};
        for (int32_t i = 0; i < 9; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // "KJYWRID NSRID SDYF SYYLZHBH SBKCYF_Q-SBKCYF_Z BSJYM YDBF BQKCJE SJLY [LSID]" of every
    // stored row, amounts in cents, ordered by company, person, month and account.
    std::vector<std::string> StoredPolicies() {
        auto query = Env.DB().NewQuery();
        // Amounts become whole cents, so 400 reads as 40000 and no floating-point text gets into
        // the comparison. There is no filter by company, so a row stored for another agent shows
        // up too. The yearly premium is not part of the text.
        EXPECT_TRUE(query->OpenSQL(
            "SELECT KJYWRID || ' ' || NSRID || ' ' || SDYF || ' ' || SYYLZHBH || ' ' || SBKCYF_Q "
            "|| '-' || SBKCYF_Z || ' ' || BSJYM || ' ' || CAST(round(YDBF * 100) AS INTEGER) || "
            "' ' || CAST(round(BQKCJE * 100) AS INTEGER) || ' ' || SJLY || ' [' || LSID || ']' "
            "FROM Ulv_YKYJ_SYYLBXMXB ORDER BY KJYWRID, NSRID, SDYF, SYYLZHBH"));
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next())
            rows.push_back(query->GetRecord()->Field(0)->AsString());
        return rows;
    }

    rtl::Ref<TUlv_YKYJ_SYYLBXManager> Pension;

private:
    int32_t FIncomeRows = 0;
};

// "NSRID SDYF BXHJ SRE [deductions]" of each summary of a list.
inline std::vector<std::string> DescribePension(IUlv_YKYJ_SYYLBXSummaryItems& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto s = list.GetSummaryItem(i);
        // A summary without a person starts with "-", and one without deductions ends in "[]".
        // Example: "P1 201903 300.00 30000.00 [100.00 200.00]".
        std::string text = (s->GetNsrItem() ? s->GetNsrItem()->GetNSRID() : "-") + " " +
                           s->GetSDYF() + " " + s->GetBXHJ().ToString() + " " +
                           s->GetSRE().ToString() + " [";
        for (int32_t r = 0; r < s->GetSYYLBXItems()->GetCount(); ++r)
            text += (r ? " " : "") + s->GetSYYLBXItems()->GetSYYLBXItem(r)->GetBQKCJE().ToString();
        out.push_back(text + "]");
    }
    return out;
}

}  // namespace withholdcore::testenv
