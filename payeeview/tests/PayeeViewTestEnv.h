#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "codedict/f_YWCSCodeDict.h"
#include "host/window/HostWindows.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeecore/core/tests/NsrManagerTestDicts.h"
#include "testing/BuildPaths.h"
#include "testing/ViewFixture.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"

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

class TPersonViewEnv {
public:
    TPersonViewEnv() {
        viewlib::SetHostWindows(&Windows);
        testsupport::TViewFixture::Store(Env.DB());
        namespace fs = std::filesystem;
        const fs::path folder =
            fs::path(Env.Platform().SubApps.front().RootPath) / "Configs/ColumnInfos";
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(testsupport::BuildPath("install") /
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
