// The certificate-type choice: reading cryptConfig.xml, the start check, saving a choice, and the
// dialog driven as a user would.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <fstream>

#include "viewlib/baseforms/SelectCA.h"
#include "svclib/ScriptedUIService.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

namespace fs = std::filesystem;

// A file with a single type: the check sets it without asking.
const char* const OneType =
    "<CRYPTCONFIG><CRYPT><NAME>0011</NAME><DESC>CA证书</DESC></CRYPT></CRYPTCONFIG>";
// Only the second description contains "CA", so index 1 can bring up the tip in the save cases and
// index 0 cannot.
const char* const TwoTypes =
    "<CRYPTCONFIG><CRYPT><NAME>0011</NAME><DESC>密码认证</DESC></CRYPT>"
    "<CRYPT><NAME>0012</NAME><DESC>CA证书认证</DESC></CRYPT></CRYPTCONFIG>";

// A client folder holding a cryptConfig.xml, and an environment that records what is set and
// shown. The certificate manager reports the last type set, or nothing when Refuse is on.
struct TFixture {
    // mkdtemp fills in the X characters in place, so each fixture gets a folder of its own and Dir
    // keeps a copy of the path. A null xml leaves the folder without a config file, which is the
    // missing-file case.
    explicit TFixture(const char* xml) {
        std::string dir = (fs::temp_directory_path() / "selectca-XXXXXX").string();
        Dir = mkdtemp(dir.data());
        if (xml) {
            fs::create_directories(Dir / "AppComs/crypt");
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before a test reads it.
            std::ofstream(Dir / CryptConfigEntry) << xml;
        }
    }
    ~TFixture() { fs::remove_all(Dir); }

    // The callbacks capture this, so the fixture must outlive every environment, choice and dialog
    // made from it. Because they read the fields at call time, a test can still change Refuse or
    // Region after the environment was handed out.
    TCertTypeEnv Env() {
        TCertTypeEnv env;
        env.ClientPath = [this] { return Dir.string(); };
        env.SubAppCode = [] { return std::string("M9"); };
        env.SetSubAppCryptType = [this](const std::string& sub, const std::string& type) {
            // The attempt is recorded before the refusal takes effect, so Sets also holds types
            // that were refused. A refusal is visible to the code under test only through the
            // empty Current.
            Sets.push_back(sub + ":" + type);
            Current = Refuse ? "" : type;
        };
        env.CurrentCryptType = [this] { return Current; };
        env.RecordedCryptType = [this] { return Recorded; };
        env.RegionCode = [this] { return Region; };
        env.UI = UI;
        env.ShowJSTip = [this] { ++Tips; };
        return env;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : UI->Records()) texts.push_back(r.Text);
        return texts;
    }

    fs::path Dir;
    rtl::Ref<svclib::TScriptedUIService> UI = rtl::MakeRef<svclib::TScriptedUIService>();
    std::vector<std::string> Sets;
    // The default region does not begin with 32, so no tip is expected unless a test changes it.
    std::string Current, Recorded, Region = "1100";
    bool Refuse = false;
    int Tips = 0;
};

TEST(CertTypesParse, FormsAndInvalidFiles) {
    struct Case {
        const char* name;
        std::string xml;
        bool ok;
        std::vector<std::string> names, descs;
    };
    // Rows that fail expect both lists empty, and rows that pass expect one description per name,
    // empty where the entry has none. In the "too large" row the padding alone is
    // MaxCryptConfigBytes long, so the tags around it take the text over the limit.
    const Case cases[] = {
        {"child elements", TwoTypes, true, {"0011", "0012"}, {"密码认证", "CA证书认证"}},
        {"attributes", R"(<C><CRYPT NAME="0016" DESC="A"/><crypt NAME="0017" DESC="B"/></C>)",
         true, {"0016", "0017"}, {"A", "B"}},
        {"child wins over attribute", R"(<C><CRYPT NAME="x"><NAME>0018</NAME></CRYPT></C>)",
         true, {"0018"}, {""}},
        {"comments are no children", "<C><!-- a --><CRYPT NAME='1'/></C>", true, {"1"}, {""}},
        {"trimmed code", "<C><CRYPT><NAME> 0011\n</NAME></CRYPT></C>", true, {"0011"}, {""}},
        {"entry without a code", "<C><CRYPT NAME='1'/><CRYPT DESC='x'/></C>", false, {}, {}},
        {"other element", "<C><CRYPT NAME='1'/><OTHER/><CRYPT NAME='2'/></C>", false, {}, {}},
        {"text child", "<C>x<CRYPT NAME='1'/></C>", false, {}, {}},
        {"no type", "<C/>", false, {}, {}},
        {"not xml", "<C><CRYPT>", false, {}, {}},
        {"empty", "", false, {}, {}},
        {"doctype with entity",
         "<!DOCTYPE C [<!ENTITY e \"zz\">]><C><CRYPT NAME='&e;'/></C>", false, {}, {}},
        {"too large", "<C><CRYPT NAME='1'/>" + std::string(MaxCryptConfigBytes, ' ') + "</C>",
         false, {}, {}},
    };
    for (const Case& c : cases) {
        TCertTypes types;
        // A leftover entry shows that the parser clears its output, also when it returns false.
        types.Names = {"stale"};
        EXPECT_EQ(ParseCertTypes(c.xml, types), c.ok) << c.name;
        EXPECT_EQ(types.Names, c.names) << c.name;
        EXPECT_EQ(types.Descs, c.descs) << c.name;
    }
    std::string many = "<C>";
    // The loop includes MaxCertTypes itself and so writes one entry more than the limit, each of
    // them valid alone; only the count can make the parse fail.
    for (size_t i = 0; i <= MaxCertTypes; ++i) many += "<CRYPT NAME='1'/>";
    TCertTypes types;
    EXPECT_FALSE(ParseCertTypes(many + "</C>", types));
}

TEST(CertTypesParse, ShippedFileHasATextPerType) {
    TCertTypes types;
    ASSERT_TRUE(ReadCertTypes(buildpaths::SourcePath("data/cryptConfig.xml"), types));
    // The count is fixed here, so adding a type to the shipped file or removing one means changing
    // this number as well.
    ASSERT_EQ(types.Names.size(), 6u);
    for (const std::string& desc : types.Descs) EXPECT_FALSE(desc.empty());
}

TEST(CertTypeChoice, CheckTable) {
    struct Case {
        const char* name;
        const char* xml;
        std::string recorded;
        bool refuse;
        TCertTypeChoice::TCheck check;
        std::vector<std::string> sets, messages;
    };
    using C = TCertTypeChoice::TCheck;
    // Where the check ends in Ask, the first type has already been set: TwoTypes without a usable
    // record gives "M9:0011" before any dialog. A record that matches an offered type, whatever
    // its case, sets nothing. With Refuse on, the set is tried once, reads back empty and ends in
    // SetFailed with a message.
    const Case cases[] = {
        {"one type set silently", OneType, "", false, C::SetSilently, {"M9:0011"}, {}},
        {"recorded in another case", "<C><CRYPT NAME='abc1'/><CRYPT NAME='x'/></C>", "ABC1",
         false, C::Recorded, {}, {}},
        {"recorded not offered", TwoTypes, "0006", false, C::Ask, {"M9:0011"}, {}},
        {"several types ask", TwoTypes, "", false, C::Ask, {"M9:0011"}, {}},
        {"set refused", TwoTypes, "", true, C::SetFailed, {"M9:0011"}, {CertSetFailedText}},
        {"invalid file", "<C><OTHER/></C>", "", false, C::Invalid, {}, {CryptConfigInvalidText}},
        {"missing file", nullptr, "", false, C::Invalid, {}, {CryptConfigInvalidText}},
    };
    for (const Case& c : cases) {
        TFixture f(c.xml);
        f.Recorded = c.recorded;
        f.Refuse = c.refuse;
        TCertTypeChoice choice(f.Env());
        EXPECT_EQ(choice.Check(), c.check) << c.name;
        EXPECT_EQ(f.Sets, c.sets) << c.name;
        EXPECT_EQ(f.Messages(), c.messages) << c.name;
    }
}

TEST(CertTypeChoice, SaveTable) {
    struct Case {
        const char* name;
        std::string region;
        int index;
        bool refuse, saved;
        int tips;
        std::vector<std::string> messages;
    };
    // The tip needs three things together: a description with "CA", a region that begins with 32
    // and a set that succeeded. Region "3132" contains 32 but only at its end, so it gives no tip.
    // Each row changes one condition of the first.
    const Case cases[] = {
        {"CA text in region 32", "3201", 1, false, true, 1, {CertSetText}},
        {"no CA text in region 32", "3201", 0, false, true, 0, {CertSetText}},
        {"CA text elsewhere", "3132", 1, false, true, 0, {CertSetText}},
        {"set refused", "3201", 1, true, false, 0, {CertSetFailedText}},
    };
    for (const Case& c : cases) {
        TFixture f(TwoTypes);
        f.Region = c.region;
        f.Refuse = c.refuse;
        TCertTypeChoice choice(f.Env());
        std::string failure;
        // Save takes an index into the loaded list, so the types have to be loaded first. Check is
        // not called here, which keeps its own set and messages out of the results.
        ASSERT_TRUE(choice.LoadCertTypes(failure));
        EXPECT_EQ(choice.Save(c.index), c.saved) << c.name;
        EXPECT_EQ(f.Tips, c.tips) << c.name;
        EXPECT_EQ(f.Messages(), c.messages) << c.name;
    }
}

// Picks an entry of the shown dialog and presses "保存", as the user would.
class TChoosingRunner : public viewlib::IModalRunner {
public:
    int Index = 1;
    int Runs = 0;
    bool StillOpenAfterSave = false;
    // Stands in for the modal loop: show() returns at once, the click is delivered synchronously,
    // and the result can be read on the next line without waiting for a user. The cast holds
    // because the tests that install this runner open no other kind of dialog.
    int Exec(QDialog& dialog) override {
        ++Runs;
        auto& form = static_cast<Tfrm_CustomDlgSelectCA&>(dialog);
        form.show();
        form.cbxCertType->setCurrentIndex(Index);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        // Judged by the dialog's result, not by its visibility: a save that succeeded must have
        // accepted the dialog.
        StillOpenAfterSave = form.result() != QDialog::Accepted;
        return form.result();
    }
};

// Removes the runner even when a failed ASSERT leaves the test early. Declare it after the runner,
// so that it is destroyed first and no pointer to a dead runner stays installed. It resets to
// null, not to an earlier runner, so guards do not nest.
struct TRunnerGuard {
    explicit TRunnerGuard(viewlib::IModalRunner* r) { viewlib::SetModalRunner(r); }
    ~TRunnerGuard() { viewlib::SetModalRunner(nullptr); }
};

TEST(CertTypeDialog, ChoiceIsSavedThroughTheButton) {
    TFixture f(TwoTypes);
    f.Region = "3200";
    TChoosingRunner runner;
    TRunnerGuard guard(&runner);
    CheckCertTypeSetting(f.Env());
    EXPECT_EQ(runner.Runs, 1);
    EXPECT_FALSE(runner.StillOpenAfterSave);
    // The first entry comes from the check, which sets the first type before asking, the second
    // from the button with Index 1. Only the button's set brings a message.
    EXPECT_EQ(f.Sets, (std::vector<std::string>{"M9:0011", "M9:0012"}));
    EXPECT_EQ(f.Messages(), std::vector<std::string>{CertSetText});
    EXPECT_EQ(f.Tips, 1);
}

TEST(CertTypeDialog, RefusedSaveKeepsTheDialogOpen) {
    TFixture f(TwoTypes);
    TChoosingRunner runner;
    TRunnerGuard guard(&runner);
    Tfrm_CustomDlgSelectCA dialog(f.Env());
    std::string failure;
    ASSERT_TRUE(dialog.LoadCertTypes(failure));
    // The codes travel beside the visible texts as related items, in the same order, so the
    // selected index leads to the code to be saved.
    EXPECT_EQ(dialog.cbxCertType->RelateItems(), (QStringList{"0011", "0012"}));
    EXPECT_EQ(dialog.cbxCertType->itemText(1), QStringLiteral("CA证书认证"));
    EXPECT_EQ(dialog.cbxCertType->currentIndex(), 0);
    // Turned on only after the dialog was built and loaded, so the refusal can come only from the
    // save button.
    f.Refuse = true;
    dialog.ShowModal();
    EXPECT_TRUE(runner.StillOpenAfterSave);
    EXPECT_EQ(f.Messages(), std::vector<std::string>{CertSetFailedText});
}

TEST(CertTypeDialog, NoDialogWithoutAChoice) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<std::string> messages;
    };
    // Both ways to skip the dialog: a single type is set silently, an invalid file is reported.
    // Neither may reach the runner, which Runs equal to 0 proves.
    const Case cases[] = {{"one type", OneType, {}},
                          {"invalid file", "<C><X/></C>", {CryptConfigInvalidText}}};
    for (const Case& c : cases) {
        TFixture f(c.xml);
        TChoosingRunner runner;
        TRunnerGuard guard(&runner);
        CheckCertTypeSetting(f.Env());
        EXPECT_EQ(runner.Runs, 0) << c.name;
        EXPECT_EQ(f.Messages(), c.messages) << c.name;
    }
}

}  // namespace
}  // namespace shellview::forms
