#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MgrTestEnv.h"
#include "framework/f_FileText.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

// What the loading and saving tests share: the base managers' environment with persons P1 (a
// resident), P2 (from abroad) and P3 (abnormal since 201902), the real declaration summary, and
// a manager of the labour table whose rows write a few columns.
namespace withholdcore::testenv {

// The test manager with statements for its rows: a row of the person "BAD" gets none.
class TSavingItemManager : public TTestItemManager {
public:
    ULV_PROPERTIES(TSavingItemManager, TTestItemManager) {}

    int32_t DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item) override {
        const std::string type = item->GetTagValue("SAVETYPE");
        if (item->GetNSRID() == "BAD") {
            SetLastError(1, "无法生成语句。");
            return -1;
        }
        const std::string table = GetTableName();
        if (type == "INSERT") {
            statement =
                TYKYJSQL("INSERT INTO " + table +
                             " (KJYWRID, NSRID, QSRQ, ZZRQ, SDYF, SDXM, KJYF, SJLY, SRE, "
                             "MSSD, GXBZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {item->GetKJYWRID(), item->GetNSRID(), Day(item->GetQSRQ()),
                          Day(item->GetZZRQ()), item->GetSDYF(), item->GetSDXM(), item->GetKJYF(),
                          item->GetSJLY(), item->GetSRE(), item->GetMSSD(), item->GetGXBZ()});
        } else if (type == "UPDATE") {
            statement =
                TYKYJSQL("UPDATE " + table +
                             " SET SJLY=?, SRE=?, MSSD=?, GXBZ=? WHERE KJYWRID=? AND "
                             "NSRID=? AND SDYF=? AND SDXM=?",
                         {item->GetSJLY(), item->GetSRE(), item->GetMSSD(), item->GetGXBZ(),
                          item->GetKJYWRID(), item->GetNSRID(), item->GetSDYF(), item->GetSDXM()});
        } else if (type == "DELETE") {
            statement = TYKYJSQL(
                "DELETE FROM " + table + " WHERE KJYWRID=? AND NSRID=? AND SDYF=? AND SDXM=?",
                {item->GetKJYWRID(), item->GetNSRID(), item->GetSDYF(), item->GetSDXM()});
        }
        return 0;
    }

    void DoSetFieldValue(std::string_view name, dbgate::IDBValue& field,
                         IUlv_YKYJ_TaxItem& item) override {
        Fields.emplace_back(name);
        if (name == "KJYWRID") item.SetKJYWRID(field.AsInteger());
        if (name == "SJLY") item.SetSJLY(field.AsInteger());
        if (name == "GXBZ") item.SetGXBZ(field.AsInteger());
        if (name == "SDYF") item.SetSDYF(field.AsString());
        if (name == "KJYF") item.SetKJYF(field.AsString());
        if (name == "SRE") item.SetSRE(field.AsCurrency());
        if (name == "MSSD") item.SetMSSD(field.AsCurrency());
        if (name == "QSRQ") item.SetQSRQ(rtl::ParseDateTime(field.AsString()));
        if (name == "ZZRQ") item.SetZZRQ(rtl::ParseDateTime(field.AsString()));
    }

    static std::string Day(rtl::TDateTime date) { return rtl::FormatDateTime("yyyy-mm-dd", date); }

    // The columns handed to DoSetFieldValue, in order.
    std::vector<std::string> Fields;
    // How often a save counted the summary over the whole month.
    int32_t SummaryRecounts() const { return FSummaryRecounts; }
};

class TRowsEnv : public TMgrEnv {
public:
    static constexpr const char* Table = TTestItemManager::Table;

    TRowsEnv() {
        Env.Factory().RegisterService(IUlv_YKYJ_SBCBManager::IID,
                                      rtl::Query<rtl::IInterface>(Summaries));
        TPerson p1 = Normal("P1", "110101198501010011");
        TPerson p2 = Normal("P2", "E0000002");
        p2.ZZLX = "208";
        TPerson p3 = Normal("P3", "110101198501010013");
        p3.Rows = {{"201801", "201901", 0}, {"201902", "999999", 1}};
        StorePersons({p1, p2, p3});
        InitPersons();
    }

    dbgate::IDBMechanism& DB() { return Env.DB(); }

    // A stored row of the labour table; the period is the month's first day unless given.
    void Store(std::string_view nsrid, std::string_view sdyf, int64_t sre, int32_t sjly = 0,
               std::string_view sdxm = "0400", int32_t agent = TNsrDBEnv::Agent,
               std::string_view day = "01", int64_t rowid = 0) {
        const std::string date = std::string(sdyf.substr(0, 4)) + "-" +
                                 std::string(sdyf.substr(4, 2)) + "-" + std::string(day);
        auto cmd = DB().NewCommand();
        cmd->SetSQL(std::string("INSERT INTO ") + Table +
                    " (rowid, KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, SJLY) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const dbgate::DBParam values[] = {rowid == 0 ? dbgate::DBParam() : dbgate::DBParam(rowid),
                                          agent,
                                          nsrid,
                                          sdyf,
                                          sdxm,
                                          date,
                                          date,
                                          sre,
                                          sjly};
        for (int32_t i = 0; i < 9; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // "NSRID SDYF SRE" of every stored row of the table, in rowid order.
    std::vector<std::string> Stored() {
        auto query = DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(std::string("SELECT NSRID, SDYF, SRE FROM ") + Table +
                                   " ORDER BY rowid"))
            << query->GetLastError();
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            rows.push_back(r->Field(0)->AsString() + " " + r->Field(1)->AsString() + " " +
                           r->Field(2)->AsString());
        }
        return rows;
    }

    // "SBRC SBRS SRE MSSD KJYF GXBZ" (amounts in cents) of the stored summary row of item "0400"
    // and the month; "<none>" without one.
    std::string Summary(std::string_view sdyf = TNsrDBEnv::Month) {
        return Env.Text(
            "SELECT SBRC || ' ' || SBRS || ' ' || CAST(round(SRE * 100) AS INTEGER) || ' ' || "
            "CAST(round(MSSD * 100) AS INTEGER) || ' ' || KJYF || ' ' || GXBZ FROM Ulv_YKYJ_SBCB "
            "WHERE KJYWRID = 7 AND SDXM = '0400' AND SDYF = '" +
            std::string(sdyf) + "'");
    }

    rtl::Ref<TUlv_YKYJ_SBCBManager> Summaries = rtl::MakeRef<TUlv_YKYJ_SBCBManager>();
};

}  // namespace withholdcore::testenv
