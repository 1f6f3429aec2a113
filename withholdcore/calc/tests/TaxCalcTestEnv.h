#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_Accessors.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/tests/CalcTestEnv.h"
#include "withholdcore/core/tests/MgrTestEnv.h"

// The calculation records' environment (agent 7, the real dictionaries and formula file) with
// the income month 201903 of a declaration manager, a person manager that hands out new person
// lists, and helpers that store income rows and read the result tables back.
namespace withholdcore::testenv {

class TRunNsrManager : public TCalcNsrManager {
public:
    rtl::Ref<payeecore::INsrItems> NewNsrItems() override {
        return rtl::Query<payeecore::INsrItems>(rtl::MakeRef<payeecore::TNsrItems>());
    }
};

class TTaxCalcEnv {
public:
    static constexpr const char* Month = "201903";

    TTaxCalcEnv() {
        Calc.Factory().RegisterService(payeecore::ITaxNsrManager::IID,
                                       rtl::Query<rtl::IInterface>(Persons));
        Category->Declare = Declare;
        Declare->SDYF = Month;
        Calc.Factory().RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                       rtl::Query<rtl::IInterface>(Category));
        // The category fake is also the item managers' income month, as the real one is.
        Calc.Factory().RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                       rtl::Query<rtl::IInterface>(Category));
    }

    // A person of the company; `abnormal` gives it a state other than normal.
    rtl::Ref<payeecore::INsrItem> AddPerson(std::string id, bool abnormal = false) {
        TPerson p;
        p.NSRID = id;
        p.XM = "人员" + id;
        p.ZZHM = "11010119850101" + id;
        auto person = Calc.AddPerson(p);
        if (abnormal) person->SetPropTextByName("NSRZT", "1");
        Persons->Persons->AddNsr(person);
        return person;
    }

    // Inserts one row: column name -> value; KJYWRID and SDYF are added when missing.
    void Insert(const char* table, std::map<std::string, dbgate::DBParam> values) {
        values.emplace("KJYWRID", TCalcEnv::Agent);
        values.emplace("SDYF", Month);
        std::string columns, marks;
        for (const auto& [name, value] : values) {
            columns += (columns.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
        }
        auto cmd = DB().NewCommand();
        cmd->SetSQL(std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks +
                    ")");
        int32_t i = 0;
        for (const auto& [name, value] : values) cmd->SetParam(i++, value);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // The column texts of the rows a select gives, each row as "COL=text COL=text ...".
    std::vector<std::string> Rows(std::string_view sql,
                                  std::initializer_list<dbgate::DBParam> params = {}) {
        auto query = DB().NewQuery();
        query->SetSQL(sql);
        int32_t i = 0;
        for (const auto& p : params) query->SetParam(i++, p);
        EXPECT_TRUE(query->Open()) << query->GetLastError() << "\n" << sql;
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
                if (f > 0) row += " ";
                row += query->GetFieldName(f) + "=" + query->GetRecord()->Field(f)->AsString();
            }
            rows.push_back(row);
        }
        return rows;
    }

    dbgate::IDBMechanism& DB() { return *framework::GlobalVarsMainDB(); }

    TCalcEnv Calc;
    rtl::Ref<TRunNsrManager> Persons = rtl::MakeRef<TRunNsrManager>();
    rtl::Ref<testsupport::TNullYKYJCategoryManager> Category =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
    rtl::Ref<TTestDeclareManager> Declare = rtl::MakeRef<TTestDeclareManager>();
};

}  // namespace withholdcore::testenv
