#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_XTCSCodeDict.h"
#include "withholdcore/core/tests/MgrTestEnv.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"

// The reduction manager's environment: the base managers' environment (agent 7, income month
// 201903, the real person manager) with persons P1 to P3 (P3 abnormal, P2 not registered), the
// income items loaded, the reduction items of a small rule set, and the manager.
namespace withholdcore::testenv {

// Reduction item A01 (kind 0, wages) with the valid natures X1 and X3; A02 (kind 1, wages) with
// X5; A06 (kind 0, labour) with X8.
inline constexpr const char* ReductionRules = R"({"jmxxLb": [
    {"jmsxdm": "A01", "jmsxmc": "残疾减征", "jmlx": "1", "sdxmdm": "0100", "jmxzLb": [
        {"jmxzdm": "X1", "jmxzmc": "性质一", "yxbz": "Y"},
        {"jmxzdm": "X2", "jmxzmc": "性质二", "yxbz": "N"},
        {"jmxzdm": "X3", "jmxzmc": "性质三"}]},
    {"jmsxdm": "A02", "jmsxmc": "烈属减征", "jmlx": "2", "sdxmdm": "0100", "jmxzLb": [
        {"jmxzdm": "X5", "jmxzmc": "性质五"}]},
    {"jmsxdm": "A06", "jmsxmc": "经营减免", "jmlx": "1", "sdxmdm": "0400", "jmxzLb": [
        {"jmxzdm": "X8", "jmxzmc": "性质八"}]}
]})";

class TReductionCodeDicts : public payeecore::testenv::TLoadedCodeDictService {
public:
    // Both loaded on first use, after their rule sets are stored.
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override {
        if (!FSDXMLoaded) FSDXMLoaded = FSDXM->UpdateDict(0) == 0;
        return FSDXM;
    }
    rtl::Ref<codedict::IJMXXYHCodeDict> GetJMXXYHCodeDict() override {
        if (!FJMXX) {
            FJMXX = rtl::Query<codedict::IJMXXYHCodeDict>(
                rtl::MakeRef<codedict::TJMXXYHCodeDict>());
            FJMXX->UpdateDict(0);
        }
        return FJMXX;
    }

private:
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM =
        rtl::Query<codedict::ISDXMCodeDict>(rtl::MakeRef<codedict::TSDXMCodeDict>());
    rtl::Ref<codedict::IJMXXYHCodeDict> FJMXX;
    bool FSDXMLoaded = false;
};

class TReductionEnv : public TMgrEnv {
public:
    static constexpr const char* Wage = "Ulv_YKYJ_GZXJB";
    static constexpr const char* NonWage = "Ulv_YKYJ_FGZXJB";

    TReductionEnv() {
        Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                      rtl::Query<rtl::IInterface>(Dicts));
        Env.Exec(std::string("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, "
                             "'jmxxyhGz', '") +
                 ReductionRules + "', '2024-01-01 00:00:00')");
        // The income items are built in; their rule set only has to be there.
        Env.Exec(
            "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, 'sdxxGz', "
            "'{\"sdxxLb\": []}', '2024-01-01 00:00:00')");
        TPerson p1 = Normal("P1", "110101198501010011");
        TPerson p2 = Normal("P2", "110101198501010012");
        TPerson p3 = Normal("P3", "110101198501010013");
        p3.Rows = {{"201801", "201901", 0}, {"201902", "999999", 1}};
        StorePersons({p1, p2, p3});
        Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = 'D1' WHERE NSRID <> 'P2'");
        InitPersons();
        Reduction = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
    }

    // An income row of the month with its reduction and exempt income.
    void StoreIncome(std::string_view table, std::string_view nsrid, std::string_view sdxm,
                     const char* jmse, const char* mssd, std::string_view sdyf = "201903",
                     int32_t agent = 7) {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL("INSERT INTO " + std::string(table) +
                    " (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, JMSE, MSSD) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        const std::string period = "D" + std::to_string(++FIncomeRows);
        const dbgate::DBParam values[] = {agent, nsrid, sdyf, sdxm, period, period,
                                          rtl::Currency::Parse(jmse), rtl::Currency::Parse(mssd)};
        for (int32_t i = 0; i < 8; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // A stored detail row.
    void StoreDetail(std::string_view nsrid, std::string_view sdxm, int32_t jmfs,
                     std::string_view jmsx, std::string_view jmxz, const char* jmje,
                     std::string_view sdyf = "201903", int32_t agent = 7) {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_JMMXB (KJYWRID, NSRID, SDYF, SDXM, JMSX, JMXZ, JMJE, JMFS, "
            "SJLY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
        const dbgate::DBParam values[] = {agent, nsrid, sdyf, sdxm, jmsx, jmxz,
                                          rtl::Currency::Parse(jmje), jmfs};
        for (int32_t i = 0; i < 8; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // "KJYWRID NSRID SDYF SDXM JMFS JMSX JMXZ JMJE(cents)" of every stored detail row, in
    // insertion order.
    std::vector<std::string> StoredDetails() {
        auto query = Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(
            "SELECT KJYWRID || ' ' || NSRID || ' ' || SDYF || ' ' || SDXM || ' ' || JMFS || ' ' "
            "|| JMSX || ' ' || JMXZ || ' ' || CAST(round(JMJE * 100) AS INTEGER) FROM "
            "Ulv_YKYJ_JMMXB ORDER BY rowid"));
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) rows.push_back(query->GetRecord()->Field(0)->AsString());
        return rows;
    }

    rtl::Ref<TReductionCodeDicts> Dicts = rtl::MakeRef<TReductionCodeDicts>();
    rtl::Ref<TUlv_YKYJ_JMXXManager> Reduction;

private:
    int32_t FIncomeRows = 0;
};

// "NSRID SDXM JMFS JMJE(#0.00) [detail amounts]" of each summary of a list.
inline std::vector<std::string> Describe(IUlv_YKYJ_JMSummarys& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto s = list.GetSummaryItem(i);
        std::string text = s->GetNSRID() + " " + s->GetSDXM() + " " +
                           std::to_string(s->GetJMFS()) + " " + s->GetJMJE().ToString() + " [";
        for (int32_t r = 0; r < s->GetJMItems()->GetCount(); ++r)
            text += (r ? " " : "") + s->GetJMItems()->GetJMItem(r)->GetJMJE().ToString();
        out.push_back(text + "]");
    }
    return out;
}

}  // namespace withholdcore::testenv
