#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "PlatformServers.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ItemsIntf.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"

// What the tests of the platform's policy managers share: the item managers' environment (agent
// 7, income month 201903, persons P1 to P4 with certificate type 201), the real wage manager and
// credential manager handed out by the category manager, wage rows saved by the wage manager and
// income rows stored straight, and on demand the local tax server (J059) and tax-risk platform
// (J024, J025, J060, J061) that the client's own network managers send to.
namespace withholdcore::testenv {

class TPlatformEnv {
public:
    static constexpr const char* Id1 = "110101198501010011";
    static constexpr const char* Id2 = "110101198501010012";
    static constexpr const char* Id3 = "110101198501010013";
    static constexpr const char* Id4 = "110101198501010014";
    static constexpr const char* Djxh = "10013101000000000001";

    TPlatformEnv() {
        E.Category->GZXJ = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(Wage);
        E.Category->ZBXZDDK = rtl::Query<IUlv_YKYJ_ZBXZDDKManager>(Credentials);
    }
    TPlatformEnv(const TPlatformEnv&) = delete;
    TPlatformEnv& operator=(const TPlatformEnv&) = delete;

    void StartServers() { Servers.Start(E.Env, Djxh); }

    // The month's credential of the kind, issued by the tax server.
    void FetchCredential(int32_t kind) {
        ASSERT_EQ(Credentials->DownLoadSFPZInfo("D", kind, nullptr), 0)
            << Credentials->GetLastError()->GetErrorMsg();
    }
    rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> Credential(int32_t kind) {
        rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> info;
        EXPECT_EQ(Credentials->LoadCurSFPZInfo(kind, info), 0);
        return info;
    }

    // A wage row of the month for the person, its properties set by name (a dotted path reaches
    // a part), saved by the wage manager.
    void StoreWageRow(const char* nsrid,
                      std::initializer_list<std::pair<const char*, const char*>> values) {
        auto rows = Wage->NewTaxItems();
        auto row = TItemMgrEnv::NewRow(*Wage, "0101", nsrid);
        Fill(*row, values);
        row->Calc("");
        rows->AddTaxItem(row);
        ASSERT_EQ(Wage->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << Wage->GetLastError()->GetErrorMsg();
    }
    // An income row of the month straight into a table, with one amount column.
    void StoreIncome(const char* table, const char* nsrid, const char* sdxm, const char* column,
                     const char* amount) {
        auto cmd = E.Env.DB().NewCommand();
        cmd->SetSQL(std::string("INSERT INTO ") + table + " (KJYWRID, NSRID, SDYF, SDXM, QSRQ, " +
                    "ZZRQ, SRE, " + column + ") VALUES (7, ?, '201903', ?, ?, ?, 10000, ?)");
        const std::string period = "D" + std::to_string(++FRows);
        const dbgate::DBParam values[] = {nsrid, sdxm, period, period,
                                          rtl::Currency::Parse(amount)};
        for (int32_t i = 0; i < 5; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // The export and the print of a list as both policy managers do them: the export refused
    // without its shipped workbook (shipped: its path below the client's folder), then written
    // into a copy of it, read back; the print refused with a message without its configuration,
    // then sent to the report printer. The texts of the first `columns` cells of each written
    // row, from the row below the headings on.
    template <class Manager, class List>
    std::vector<std::vector<std::string>> ExportAndPrint(Manager& manager, List* list,
                                                         const char* shipped, const char* config,
                                                         int32_t columns) {
        namespace fs = std::filesystem;
        const fs::path client = E.Env.Platform().SubApps.front().RootPath;
        const std::string path = (client / "export.xlsx").string();
        const auto error = [&] { return manager.GetLastError()->GetErrorMsg(); };
        E.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
        // The missing workbook sets the message only; the code stays.
        manager.GetLastError()->SetError(7, "");
        EXPECT_EQ(manager.ExportObjects(list, path, nullptr), -1);
        EXPECT_EQ(error(), "导出失败，模板文件不存在。");
        EXPECT_EQ(manager.GetLastError()->GetErrorCode(), 7);
        EXPECT_FALSE(fs::exists(path));
        fs::create_directories((client / shipped).parent_path());
        fs::copy_file(buildpaths::BuildPath("install") / "AppModules/UlvKHD" / shipped,
                      client / shipped, fs::copy_options::overwrite_existing);
        EXPECT_EQ(manager.ExportObjects(list, path, nullptr), 0) << error();
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        EXPECT_TRUE(excel->Open(path)) << excel->GetLastError();
        auto sheet = excel->GetWorkbook()->GetSheet(0);
        EXPECT_EQ(sheet->GetCellText(0, 0), "工号");
        std::vector<std::vector<std::string>> rows;
        for (int32_t r = 1; r <= list->GetCount(); ++r) {
            rows.emplace_back();
            for (int32_t c = 0; c < columns; ++c) rows.back().push_back(sheet->GetCellText(c, r));
        }

        const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
        fs::create_directories(folder);
        auto& printer = E.Env.Platform();
        const std::string missing = "没有找到相应的配置文件[" + std::string(config) + "]！";
        EXPECT_EQ(manager.PrintObjects(list), -1);
        EXPECT_EQ(E.Env.UI().Records().size(), 1u);
        if (!E.Env.UI().Records().empty()) {
            EXPECT_EQ(E.Env.UI().Records()[0].Text, missing);
        }
        EXPECT_EQ(error(), missing);
        EXPECT_TRUE(printer.Prints.empty());
        std::ofstream(folder + config) << "<config/>";
        EXPECT_EQ(manager.PrintObjects(list), 0) << error();
        EXPECT_EQ(printer.Prints.size(), 1u);
        if (!printer.Prints.empty()) {
            EXPECT_EQ(printer.Prints[0].TemplateFile, folder + "nsrjcxxNJXX.rav");
            EXPECT_EQ(printer.Prints[0].ConfigFile, folder + config);
            EXPECT_EQ(printer.Prints[0].PrinterSettings, folder + "PrinterSet.xml");
        }
        return rows;
    }

    TItemMgrEnv E;
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Wage = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    rtl::Ref<TUlv_YKYJ_ZBXZDDKManager> Credentials = rtl::MakeRef<TUlv_YKYJ_ZBXZDDKManager>();

    TPlatformServers Servers;
    taxsim::TInsurancePlatform& Platform = Servers.Platform;

private:
    int32_t FRows = 0;
};

// The texts of the named published properties of each record of a list, joined by sep, one text
// a record: how the policy managers' tests describe what they list.
inline std::vector<std::string> PropertyTexts(framework::IItems& list,
                                              std::initializer_list<const char*> names,
                                              const char* sep = " ") {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto record = framework::GetItemAs<framework::IBusinessObject>(list, i);
        std::string text;
        bool first = true;
        for (const char* name : names) {
            text += (first ? "" : sep) + (record ? record->GetPropTextByName(name) : "-");
            first = false;
        }
        out.push_back(text);
    }
    return out;
}

}  // namespace withholdcore::testenv
