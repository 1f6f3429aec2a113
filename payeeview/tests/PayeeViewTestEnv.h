#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "codedict/f_YWCSCodeDict.h"
#include "host/window/HostWindows.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeecore/core/tests/NsrManagerTestDicts.h"
#include "buildpaths/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/import/tests/ImportData.h"

// The person views' test client: the person environment over the shared view fixture with the
// column files the build made, the host's window registry, and modal dialogs run by a script.
namespace payeeview::testing {

// Runs modal dialogs without a user: `Answer` decides; the default closes with 0.
class TModalScript : public viewlib::IModalRunner {
public:
    TModalScript() { viewlib::SetModalRunner(this); }
    ~TModalScript() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        Shown.push_back(dialog.objectName().toStdString());
        return Answer ? Answer(dialog) : 0;
    }
    std::function<int(QDialog&)> Answer;
    std::vector<std::string> Shown;
};

// The loaded dictionaries with two educations and two banks to choose from.
class TDictsWithChoices : public payeecore::testenv::TLoadedCodeDictService {
public:
    rtl::Ref<codedict::IXELICodeDict> GetXELICodeDict() override { return FXL; }
    rtl::Ref<codedict::IBanksCodeDict> GetBanksCodeDict() override { return FBanks; }

private:
    using TRows = std::initializer_list<std::tuple<const char*, const char*, const char*>>;
    rtl::Ref<codedict::IXELICodeDict> FXL =
        rtl::MakeRef<payeecore::testenv::TRowsDict<codedict::TXELICodeDict>>(
            TRows{{"20", "大学本科", ""}, {"40", "研究生", ""}});
    rtl::Ref<codedict::IBanksCodeDict> FBanks =
        rtl::MakeRef<payeecore::testenv::TRowsDict<codedict::TBanksCodeDict>>(
            TRows{{"102", "中国工商银行", ""}, {"105", "中国建设银行", ""}});
};

// The loaded dictionaries with two help texts of the editor's captions.
class TDictsWithHelp : public payeecore::testenv::TLoadedCodeDictService {
public:
    TDictsWithHelp() {
        const auto file = std::filesystem::temp_directory_path() /
                          ("payeeview_help_" + std::to_string(getpid()) + ".dat");
        std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<FollowHelp>
  <Item Caption="姓名" PropName="XM" Hint="填写证件上的姓名。"/>
  <Item Caption="证照号码" PropName="ZZHM" Hint="填写证件上的号码。"/>
</FollowHelp>
)";
        FHelp->ReLoadDict(file.string());
        std::filesystem::remove(file);
    }
    rtl::Ref<codedict::IFollowHelpCodeDict> GetFollowHelpCodeDict() override { return FHelp; }

private:
    rtl::Ref<codedict::TFollowHelpCodeDict> FHelp = rtl::MakeRef<codedict::TFollowHelpCodeDict>();
};

// Workbooks of persons in the columns of the shipped person template, in `folder` (the client
// folder, where the match dictionary and the template are laid); the workbook service must be
// registered.
class TPersonWorkbooks {
public:
    // Caption (without "*") and text of a row.
    using TPerson = std::map<std::string, std::string>;
    explicit TPersonWorkbooks(const std::filesystem::path& folder) : Folder(folder) {
        withholdview::import::testenv::LayImportData(folder);
        auto excel = framework::GetGlobalVars()->GetExcelService();
        excel->Close();
        EXPECT_TRUE(excel->Open((folder / "Help/zy/人员信息.xls").string()));
        auto sheet = excel->GetCells();
        for (int32_t c = 0; c < sheet->GetColCount(); ++c)
            Header.push_back(sheet->GetCellText(c, 0));
        excel->Close();
    }
    std::string Write(const std::vector<TPerson>& persons, const std::string& name) const {
        withholdview::import::testenv::TSheet rows{Header};
        for (const TPerson& person : persons) {
            std::vector<std::string> row(Header.size());
            for (const auto& [caption, value] : person) {
                size_t c = 0;
                while (c < Header.size() && Header[c] != caption && Header[c] != "*" + caption)
                    ++c;
                EXPECT_LT(c, Header.size()) << caption;
                if (c < Header.size()) row[c] = value;
            }
            rows.push_back(row);
        }
        return withholdview::import::testenv::WriteWorkbook(rows, Folder / name);
    }
    static std::string Id(const std::string& first17) {
        return first17 + testsupport::IdCheckChar(first17);
    }
    static TPerson Home(const std::string& name, const std::string& id) {
        return {{"姓名", name},
                {"证照类型", "居民身份证"},
                {"证照号码", id},
                {"国籍(地区)", "中国"},
                {"手机号码", "13900139000"},
                {"任职受雇从业日期", "2019-01-01"}};
    }
    static TPerson Abroad(const std::string& name, const std::string& passport) {
        return {{"姓名", name},
                {"证照类型", "外国护照"},
                {"证照号码", passport},
                {"国籍(地区)", "美国"},
                {"性别", "男"},
                {"出生日期", "1980-06-02"},
                {"出生国家(地区)", "美国"},
                {"首次入境时间", "2018-01-02"},
                {"预计离境时间", "2020-12-31"},
                {"任职受雇从业日期", "2019-01-01"},
                {"手机号码", "13900139000"}};
    }

    std::vector<std::string> Header;
    std::filesystem::path Folder;
};

// The loaded dictionaries with the sexes to choose from.
class TDictsWithSexes : public payeecore::testenv::TLoadedCodeDictService {
public:
    TDictsWithSexes() { FXB->UpdateDict(0); }
    rtl::Ref<codedict::INSRXBCodeDict> GetNSRXBCodeDict() override { return FXB; }

private:
    rtl::Ref<codedict::INSRXBCodeDict> FXB = rtl::MakeRef<codedict::TNSRXBCodeDict>();
};

class TPersonViewEnv {
public:
    TPersonViewEnv() {
        viewlib::SetHostWindows(&Windows);
        testsupport::TViewFixture::Store(Env.DB());
        namespace fs = std::filesystem;
        const fs::path folder =
            fs::path(Env.Platform().SubApps.front().RootPath) / "Configs/ColumnInfos";
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(buildpaths::BuildPath("install") /
                                                       "AppModules/UlvKHD/Configs/ColumnInfos"))
            fs::copy_file(file.path(), folder / file.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
    ~TPersonViewEnv() {
        // Objects Qt left for deferred deletion go before the case ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        viewlib::SetHostWindows(nullptr);
    }
    TPersonViewEnv(const TPersonViewEnv&) = delete;
    TPersonViewEnv& operator=(const TPersonViewEnv&) = delete;

    payeecore::testenv::TNsrDBEnv Env;
    host::THostWindows Windows;
    TModalScript Modal;
};

}  // namespace payeeview::testing
