#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NsrDBTestEnv.h"
#include "NsrManagerTestDicts.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "excel/TextService.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "testing/RefusedCharacters.h"
#include "testing/WorkNumberCases.h"
#include "testing/Workbook.h"

namespace payeecore::testenv {

namespace fs = std::filesystem;

// One stored person with one change row from 201801 on.
struct TStoredPerson {
    std::string NSRID, ZZLX, ZZHM, XM, GH;
    std::string GJ = "156";
    int32_t SBZT = 0;
    int32_t NSRZT = 0;
    std::string LXDH = "13800138000";
};

// An 18-character resident identity number of Dongcheng, Beijing, with its check character.
inline std::string IdNumber(std::string_view birth, int seq) {
    std::string n = "110101" + std::string(birth) + rtl::Format("%03d", {seq});
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (n[i] - '0') * weights[i];
    return n + "10X98765432"[sum % 11];
}

// A two-character name of its own for the n-th person: "赵" and a digit's numeral.
inline std::string NumberedName(int n) {
    static const char* const digits[] = {"零", "一", "二", "三", "四",
                                         "五", "六", "七", "八", "九"};
    std::string name = "赵";
    for (char c : std::to_string(n)) name += digits[c - '0'];
    return name;
}

// The persons an import road is given for the shared cases of work numbers and refused
// characters, in file order after the stored persons of StoredRoadPersons: the new person
// holding the earlier number, then one person a case. `Refusal` is what the import says of the
// row (after its row prefix), empty when it takes the person.
struct TRoadRow {
    std::string GH, XM, ZZHM, Refusal;
};
inline std::vector<TStoredPerson> StoredRoadPersons() {
    return {{"P1", "201", IdNumber("19850105", 11), "张三", testsupport::StoredWorkNumbers[0]},
            {"P2", "201", IdNumber("19850106", 13), "李四", testsupport::StoredWorkNumbers[1]}};
}
// `workbook`: a workbook cannot carry U+FFFF, so its row is left out.
inline std::vector<TRoadRow> ImportRoadRows(bool workbook) {
    std::vector<TRoadRow> rows = {
        {testsupport::EarlierWorkNumber, "王五", IdNumber("19900101", 21), ""}};
    int seq = 30;
    for (const testsupport::TWorkNumberCase& c : testsupport::WorkNumberCases) {
        const std::string name = NumberedName(++seq);
        std::string refusal;
        if (c.Clash == testsupport::TWorkNumberClash::Stored)
            refusal = "人员[" + name + "]工号[" + c.Kept + "]在系统中已经存在，请检查。";
        else if (c.Clash == testsupport::TWorkNumberClash::Earlier)
            refusal = "人员[" + name + "]工号[" + c.Kept + "]在导入文件中已重复，请检查。";
        rows.push_back({c.Typed, name, IdNumber("19900102", seq), refusal});
    }
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        if (workbook && std::string_view(c.Text) == "\uFFFF") continue;
        ++seq;
        rows.push_back({"", std::string("孙") + c.Text + "二", IdNumber("19900103", seq),
                        "人员[姓名]含有不能显示的字符。" + testsupport::RefusalNote(c, 2)});
    }
    return rows;
}

// Every dictionary the column texts read, with the system parameters of the database that the
// person checks read.
class TTransferDictService : public TColumnDictService {
public:
    rtl::Ref<codedict::IXTCSCodeDict> GetXTCSCodeDict() override {
        return FLoaded->GetXTCSCodeDict();
    }

private:
    rtl::Ref<TLoadedCodeDictService> FLoaded = rtl::MakeRef<TLoadedCodeDictService>();
};

// The person manager over a fixture database with the built person column file, the shipped
// report layouts, and the real Excel and text services.
class TTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path client = ClientFolder();
        const fs::path built = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
        fs::create_directories(client / "Configs/ColumnInfos");
        fs::copy_file(built / "Configs/ColumnInfos" / NsrColumnFileName,
                      client / "Configs/ColumnInfos" / NsrColumnFileName,
                      fs::copy_options::overwrite_existing);
        fs::create_directories(client / "Report");
        for (const auto& entry : fs::directory_iterator(built / "Report")) {
            fs::copy_file(entry.path(), client / "Report" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        FEnv.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TTransferDictService>()));
        auto classes = FEnv.Factory().ClassList();
        classes->AddClass(svclib::IExcelService::IID.ToString(), &svclib::ExcelServiceClass);
        classes->AddClass(svclib::ITextService::IID.ToString(), &svclib::TextServiceClass);
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRMC("某某科技有限公司");
        agent->SetKJYWRBM("91110000MA0000000X");
    }

    fs::path ClientFolder() { return FEnv.Platform().SubApps.front().RootPath; }
    fs::path Folder() { return FEnv.Platform().SubApps.front().RootPath; }
    rtl::Ref<ITaxNsrManager> Manager() { return payeecore::TaxNsrManager(); }

    int32_t Init() {
        std::string message;
        return Manager()->Init(message, nullptr);
    }

    void Store(const std::vector<TStoredPerson>& persons) {
        FEnv.DB().StartTransaction();
        auto main = FEnv.DB().NewCommand();
        main->SetSQL(
            "insert into NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GH, GJ, XB, CSNY, SBZT, RZZT, "
            "LXDH, RZSGRQ, NSRBZ, GXSJ) values (:A, :ID, :ZZLX, :ZZHM, :XM, :GH, :GJ, :XB, :CSNY, "
            ":SBZT, 0, :LXDH, '2018-01-01', '旧备注', '2019-03-01 08:00:00')");
        auto rows = FEnv.DB().NewCommand();
        rows->SetSQL(
            "insert into NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
            "values (:A, :ID, '201801', '999999', 1, :NSRZT)");
        for (const auto& p : persons) {
            const bool home = p.ZZLX == "201";
            main->SetParam("A", TNsrDBEnv::Agent);
            main->SetParam("ID", p.NSRID);
            main->SetParam("ZZLX", rtl::StrToInt(p.ZZLX));
            main->SetParam("ZZHM", p.ZZHM);
            main->SetParam("XM", p.XM);
            main->SetParam("GH", p.GH);
            main->SetParam("GJ", p.GJ);
            main->SetParam("XB", home ? (p.ZZHM[16] - '0') % 2 == 1 ? 1 : 2 : 1);
            main->SetParam("CSNY", home ? p.ZZHM.substr(6, 4) + "-" + p.ZZHM.substr(10, 2) + "-" +
                                              p.ZZHM.substr(12, 2)
                                        : std::string("1980-01-01"));
            main->SetParam("SBZT", p.SBZT);
            main->SetParam("LXDH", p.LXDH);
            ASSERT_TRUE(main->Execute()) << main->GetLastError();
            rows->SetParam("A", TNsrDBEnv::Agent);
            rows->SetParam("ID", p.NSRID);
            rows->SetParam("NSRZT", p.NSRZT);
            ASSERT_TRUE(rows->Execute()) << rows->GetLastError();
        }
        FEnv.DB().Commit();
    }

    // A workbook of the rows (texts) written by the Excel service.
    std::string Workbook(const std::string& name,
                         const std::vector<std::vector<std::string>>& rows) {
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        const std::filesystem::path path = FFiles.Path() / name;
        std::string error;
        EXPECT_TRUE(testsupport::WriteWorkbook(*excel, rows, path, error)) << error;
        return path.string();
    }

    // A tab-separated UTF-8 text file of the rows.
    std::string TextFile(const std::string& name,
                         const std::vector<std::vector<std::string>>& rows) {
        std::string text;
        for (const auto& row : rows) text += rtl::Join(row, "\t") + "\r\n";
        const std::string path = (FFiles.Path() / name).string();
        framework::SaveStringToFile(text, path);
        return path;
    }

    // The report file the error info names, as UTF-8; the file is removed.
    std::string Report() {
        auto error = Manager()->GetErrorInfo();
        EXPECT_EQ(error->GetErrorCode(), 2) << error->GetErrorMsg();
        const std::string path = error->GetErrorMsg();
        if (!rtl::EndsText(".~tmp", path)) return {};
        const std::string text = rtl::FromGbk(framework::LoadStringFromFile(path));
        fs::remove(path);
        return text;
    }

    TNsrDBEnv FEnv;
    winapi::TRemoveGuard FFiles{winapi::NewTempFolder("nsrfiles")};
};

}  // namespace payeecore::testenv
