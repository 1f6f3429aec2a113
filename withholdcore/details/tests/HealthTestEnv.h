#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/core/tests/MgrTestEnv.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"

// The health insurance manager's environment: the base managers' environment (agent 7, income
// month 201903, the real person manager) with persons P1 to P3, helpers that store income rows
// with their SYJKBX and stored policy rows, and the manager.
namespace withholdcore::testenv {

class THealthEnv : public TMgrEnv {
public:
    static constexpr const char* Wage = "Ulv_YKYJ_GZXJB";
    static constexpr const char* Bonus = "Ulv_YKYJ_QNJMXB";
    static constexpr const char* Id1 = "110101198501010011";
    static constexpr const char* Id2 = "110101198501010012";
    static constexpr const char* Id3 = "110101198501010013";

    THealthEnv() {
        StorePersons({Normal("P1", Id1), Normal("P2", Id2), Normal("P3", Id3)});
        InitPersons();
        Health = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    }

    // An income row of a month carrying the insurance amount.
    void StoreIncome(std::string_view table, std::string_view nsrid, const char* syjkbx,
                     std::string_view sdyf = "201903", int32_t agent = 7) {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL("INSERT INTO " + std::string(table) +
                    " (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SYJKBX) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const std::string period = "D" + std::to_string(++FIncomeRows);
        const dbgate::DBParam values[] = {agent, nsrid, sdyf, "0101", period, period,
                                          rtl::Currency::Parse(syjkbx)};
        for (int32_t i = 0; i < 7; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // A stored policy row: premiums 1200.00 a year and 100.00 a month, effective 2019-01-01.
    void StoreDetail(std::string_view nsrid, std::string_view sysbm, const char* bqkcje,
                     std::string_view sdyf = "201903", int32_t agent = 7,
                     const char* ndbf = "1200") {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, SYSBM, SDYF, NSRID, QSRQ, ZZRQ, BZ, NDBF, "
            "YDBF, BQKCJE, BDSXRQ, SJLY, LSID) VALUES (?, ?, ?, ?, '2018-09-01', '2018-09-30', "
            "'备注', ?, 100, ?, '2019-01-01', 2, 'L9')");
        const dbgate::DBParam values[] = {agent, sysbm, sdyf, nsrid, rtl::Currency::Parse(ndbf),
                                          rtl::Currency::Parse(bqkcje)};
        for (int32_t i = 0; i < 6; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // "KJYWRID NSRID SDYF SYSBM QSRQ ZZRQ BQKCJE(cents)" of every stored row, ordered.
    std::vector<std::string> Stored() {
        auto query = Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(
            "SELECT KJYWRID || ' ' || NSRID || ' ' || SDYF || ' ' || SYSBM || ' ' || QSRQ || ' ' "
            "|| ZZRQ || ' ' || CAST(round(BQKCJE * 100) AS INTEGER) FROM Ulv_YKYJ_SYJKBXMXB "
            "ORDER BY KJYWRID, NSRID, SDYF, SYSBM"));
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) rows.push_back(query->GetRecord()->Field(0)->AsString());
        return rows;
    }

    rtl::Ref<TUlv_YKYJ_SYJKBXManager> Health;

private:
    int32_t FIncomeRows = 0;
};

// Codes of the rule: 18 characters, a year from 2015, ending in 1.
inline std::string Code(int n) {
    std::string digits = std::to_string(n);
    return "2018" + std::string(13 - digits.size(), '0') + digits + "1";
}

// "NSRID BXHJ [deductions]" of each summary of a list.
inline std::vector<std::string> Describe(IUlv_YKYJ_SYJKBXSummaryItems& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto s = list.GetSummaryItem(i);
        std::string text = s->GetNsrItem()->GetNSRID() + " " + s->GetBXHJ().ToString() + " [";
        for (int32_t r = 0; r < s->GetSYJKBXItems()->GetCount(); ++r)
            text += (r ? " " : "") + s->GetSYJKBXItems()->GetSYJKBXItem(r)->GetBQKCJE().ToString();
        out.push_back(text + "]");
    }
    return out;
}

}  // namespace withholdcore::testenv
