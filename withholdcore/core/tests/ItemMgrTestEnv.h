#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "ItemRowTestEnv.h"
#include "MgrTestEnv.h"
#include "codedict/f_SDXMCodeDict.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "buildpaths/BuildPaths.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

// What the tests of the item managers after wages share: the base managers' environment with
// four stored persons, stored rows read back as column texts, and rows filled by property name.
namespace withholdcore::testenv {

// Column name -> stored text ("<null>" for NULL).
using TStoredRow = std::map<std::string, std::string>;

// The rows a select gives, as column texts, in their order.
inline std::vector<TStoredRow> StoredRows(dbgate::IDBMechanism& db, std::string_view sql,
                                          std::initializer_list<dbgate::DBParam> params = {}) {
    auto query = db.NewQuery();
    query->SetSQL(sql);
    int32_t i = 0;
    for (const auto& p : params) query->SetParam(i++, p);
    EXPECT_TRUE(query->Open()) << query->GetLastError() << "\n" << sql;
    std::vector<TStoredRow> rows;
    for (; !query->Eof(); query->Next()) {
        TStoredRow row;
        for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
            auto value = query->GetRecord()->Field(f);
            row[query->GetFieldName(f)] = value->IsNull() ? "<null>" : value->AsString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every expected column of `expected` holds its text in `stored`.
inline void ExpectColumns(const TStoredRow& stored, const TStoredRow& expected) {
    for (const auto& [column, text] : expected) {
        auto it = stored.find(column);
        ASSERT_NE(it, stored.end()) << column;
        EXPECT_EQ(it->second, text) << column;
    }
}

// Sets each property (a dotted path reaches a part) from its text.
inline void Fill(IUlv_YKYJ_TaxItem& row,
                 std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, text] : values) row.SetPropTextByName(name, text);
}

// The amounts every item row has: set by property, and as its table then holds them (the other
// deductions sum to 72.5 without JCFY).
inline void FillCommonAmounts(IUlv_YKYJ_TaxItem& row) {
    Fill(row, {{"MSSD", "100"},
               {"BQQTKC.NJ", "12.5"},
               {"BQQTKC.SYJKBX", "20"},
               {"BQQTKC.SYYLBX", "30"},
               {"BQQTKC.QT", "10"},
               {"JMSE", "5"},
               {"YKJSE", "7.25"},
               {"ZYKCDJZE", "3"}});
}
inline const TStoredRow& CommonAmountsStored() {
    static const TStoredRow stored = {{"MSSD", "100"},   {"NJ", "12.5"},   {"SYJKBX", "20"},
                                      {"SYYLBX", "30"},  {"QT", "10"},     {"JMSE", "5"},
                                      {"YKJSE", "7.25"}, {"ZYKCDJZE", "3"}};
    return stored;
}

// Hands every column of the first stored row of the select, NSRID aside, to the manager's
// field step, as loading does.
inline void LoadFields(dbgate::IDBMechanism& db, TUlv_YKYJ_TaxItemManager& manager,
                       IUlv_YKYJ_TaxItem& row, std::string_view sql) {
    auto query = db.NewQuery();
    ASSERT_TRUE(query->OpenSQL(sql)) << query->GetLastError();
    ASSERT_FALSE(query->Eof()) << sql;
    for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
        const std::string name = query->GetFieldName(f);
        if (name == "NSRID") continue;
        manager.DoSetFieldValue(name, *query->GetRecord()->Field(f), row);
    }
}

// The loaded dictionaries of the person environment, the income items loaded, and the fixed
// parameters and rents the wage rows read.
class TItemCodeDictService : public payeecore::testenv::TLoadedCodeDictService {
public:
    TItemCodeDictService() {
        EXPECT_EQ(FSDXM->UpdateDict(0), 0) << FSDXM->GetErrorInfo()->GetErrorMsg();
    }
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }
    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override {
        return rtl::Ref<codedict::IZHCSCodeDict>(FZHCS.Get());
    }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override {
        return rtl::Ref<codedict::IZFZJDKJECodeDict>(FRent.Get());
    }

private:
    rtl::Ref<TFixedZHCSCodeDict> FZHCS = rtl::MakeRef<TFixedZHCSCodeDict>();
    rtl::Ref<TFixedRentCodeDict> FRent = rtl::MakeRef<TFixedRentCodeDict>();
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM =
        rtl::Query<codedict::ISDXMCodeDict>(rtl::MakeRef<codedict::TSDXMCodeDict>());
};

// The manager's rows of the current income month, as LoadObjects reads them (persons linked
// from the person manager's list).
inline rtl::Ref<IUlv_YKYJ_TaxItems> LoadAll(TUlv_YKYJ_TaxItemManager& manager) {
    rtl::Ref<IUlv_YKYJ_TaxItems> items;
    EXPECT_EQ(manager.LoadObjects(items, true, false, nullptr, nullptr, nullptr), 0)
        << manager.GetLastError()->GetErrorMsg();
    return items;
}

// The base environment with four persons: P1 an employee, P2 not, P3 an abnormal employee, P4
// without a change row before 201905 (not an employee); all loaded into the person manager.
class TItemMgrEnv : public TMgrEnv {
public:
    TItemMgrEnv() {
        // The income items are built in; loading them only needs the agent's rule set.
        auto rule = Env.DB().NewCommand();
        rule->SetSQL("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (?, 'sdxxGz', ?, ?)");
        rule->SetParam(0, TNsrDBEnv::Agent);
        rule->SetParam(1, R"({"sdxxLb":[]})");
        rule->SetParam(2, "2024-01-01 00:00:00");
        EXPECT_TRUE(rule->Execute()) << rule->GetLastError();
        Env.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TItemCodeDictService>()));
        TPerson p1 = Normal("P1", "110101198501010011");
        TPerson p2 = Normal("P2", "110101198501010012");
        p2.Employee = false;
        TPerson p3 = Normal("P3", "110101198501010013");
        p3.Rows = {{"201801", "999999", 1}};
        TPerson p4 = Normal("P4", "110101198501010014");
        p4.Rows = {{"201905", "999999", 0}};
        p4.Employee = false;
        StorePersons({p1, p2, p3, p4});
        // The person manager reads its column file from the client's folder.
        const std::filesystem::path folder =
            std::filesystem::path(Env.Platform().SubApps.front().RootPath) / "Configs/ColumnInfos";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(buildpaths::BuildPath("install") /
                                       "AppModules/UlvKHD/Configs/ColumnInfos" /
                                       payeecore::NsrColumnFileName,
                                   folder / payeecore::NsrColumnFileName,
                                   std::filesystem::copy_options::overwrite_existing);
        InitPersons();
    }

    // The stored person of that NSRID.
    static rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid) {
        auto all = payeecore::TaxNsrManager()->GetAllNsrItems();
        const int32_t index = all ? all->IndexOfNsrID(nsrid) : -1;
        return index < 0 ? nullptr : all->GetNsrItem(index);
    }

    // A new row of the manager for the person, as NewTaxItem makes it.
    static rtl::Ref<IUlv_YKYJ_TaxItem> NewRow(TUlv_YKYJ_TaxItemManager& manager,
                                              std::string_view sdxm, std::string_view nsrid) {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        EXPECT_EQ(manager.NewTaxItem(row, sdxm), 0) << manager.GetLastError()->GetErrorMsg();
        if (row) row->SetNSRID(nsrid);
        return row;
    }

    // Runs a statement built by a manager on the main connection.
    void Run(const TYKYJSQL& statement) {
        auto command = Env.DB().NewCommand();
        command->SetSQL(statement.SQL);
        statement.BindTo(*command);
        ASSERT_TRUE(command->Execute()) << command->GetLastError() << "\n" << statement.SQL;
    }
};

}  // namespace withholdcore::testenv
