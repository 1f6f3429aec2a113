// The first declaration password of a new company, set from the host's settings centre against
// the demo tax server: the security page asks the server whether one is set, the setting dialog
// sends it, and the company's settings keep it encrypted. A password typed in the registration
// wizard is the company's from the start.
#include <gtest/gtest.h>

#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DemoHost.h"
#include "SettingsRoad.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "rtl/IniFile.h"
#include "svclib/BaseFuncs.h"

namespace host {
namespace {

const char* const CompanyNumber = "91440300MA5G8QK21X";
const char* const Password = "Qa7pass2026";

// The company's USERPZB value `name`, "" when there is none.
std::string StoredSetting(const std::filesystem::path& root, const char* name) {
    auto db = dbgate::MakeDBService()->OpenSQLite("check", (root / DatabaseEntry).string());
    if (!db) return "<no database>";
    auto query = db->NewQuery();
    query->SetSQL("SELECT PZVALUE FROM USERPZB WHERE PZMC = ? AND YXBZ = 1");
    query->SetParam(0, std::string(name));
    if (!query->Open()) return "<" + query->GetLastError() + ">";
    return query->Eof() ? std::string() : query->GetRecord()->Field(0)->AsString();
}

// A stored secret opened with the installation's own key.
std::string OpenedSecret(const std::filesystem::path& root, const std::string& stored) {
    std::string key;
    for (unsigned char c : framework::ReadInstallSecret(root)) {
        key += "0123456789abcdef"[c >> 4];
        key += "0123456789abcdef"[c & 15];
    }
    svclib::TBaseFuncs funcs;
    std::string plain;
    if (!funcs.DecryptBytes(funcs.Base64Decode(stored), key, plain)) return "<not ours>";
    return plain;
}

// The user opens the settings centre and picks the security page from it, which the container
// then shows.
QWidget* OpenSecurityPage(qttest::TDemoHost& host) {
    qttest::ExpectSettingsChoice(host.Dialogs, "申报安全设置");
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, "01010-01-09", params);
    QWidget* page = nullptr;
    qttest::WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_DeclareSecuritySet";
    });
    return page && page->objectName() == "Tfrm_DeclareSecuritySet" ? page : nullptr;
}

struct TRegionCase {
    const char* Region;
    bool AsksOld;
};

class SettingsPasswordRoad : public ::testing::TestWithParam<TRegionCase> {};

// The user opens the settings centre, picks the security page, types the passwords there and
// saves; the server knows no password yet, so the setting dialog opens. Its rows follow the
// region: the old password only in "44" regions other than "4403", the other rows moving up
// when it is hidden.
TEST_P(SettingsPasswordRoad, FirstPasswordIsSetThroughTheCentre) {
    const TRegionCase c = GetParam();
    qttest::TDemoHost host("4403", std::string("sbmmroad_") + c.Region + "_");
    ASSERT_NO_FATAL_FAILURE(host.Register(CompanyNumber, "申报密码"));
    // A registration in a certificate region needs a key; the region is read at each use.
    host.SetRegion(c.Region);
    qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);

    QWidget* page = OpenSecurityPage(host);
    ASSERT_NE(page, nullptr) << (host.Shown() ? host.Shown()->objectName().toStdString() : "");
    auto* types = qttest::Child<QComboBox>(page, "cbbCertType");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), QStringLiteral("申报密码"));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtYMM"), QStringLiteral("Old12345x"));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtXMM"), QString::fromLatin1(Password));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtQRMM"), QString::fromLatin1(Password));

    bool shown = false;
    host.Dialogs.Expect("TfrmSZSBMM", [&](QWidget* d) {
        shown = true;
        auto* old = qttest::Child<QLineEdit>(d, "edtOldSbmm");
        auto* first = qttest::Child<QLineEdit>(d, "edtSbmm1");
        auto* second = qttest::Child<QLineEdit>(d, "edtSbmm2");
        if (!old || !first || !second) return qttest::Reject(d);
        EXPECT_EQ(old->isVisible(), c.AsksOld);
        // The first shown row sits at the top of the grid.
        const int top = (c.AsksOld ? old : first)->y();
        EXPECT_EQ(first->y() > top, c.AsksOld);
        EXPECT_GT(second->y(), first->y());
        qttest::TypeAndLeave(first, QString::fromLatin1(Password));
        qttest::TypeAndLeave(second, QString::fromLatin1(Password));
        if (c.AsksOld) {
            host.Boxes.clear();
            qttest::Click(d, "btnOK");
            EXPECT_EQ(host.Boxes, std::vector<std::string>{"原密码不能为空。"});
            EXPECT_TRUE(d->isVisible());
            qttest::TypeAndLeave(old, QStringLiteral("Old12345x"));
        }
        host.Boxes.clear();
        qttest::Click(d, "btnOK");
        EXPECT_FALSE(d->isVisible()) << ::testing::PrintToString(host.Boxes);
        if (d->isVisible()) qttest::Reject(d);
    });
    host.Boxes.clear();
    qttest::Click(page, "btnSave");
    EXPECT_TRUE(shown) << ::testing::PrintToString(host.Boxes);
    EXPECT_EQ(host.Boxes, (std::vector<std::string>{"申报密码设置成功。", "申报安全设置保存成功。"}));

    EXPECT_EQ(StoredSetting(host.Root(), "SFSZSBMM"), "1");
    const std::string stored = StoredSetting(host.Root(), "SBMMPWD");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(Password), std::string::npos);
    EXPECT_EQ(OpenedSecret(host.Root(), stored), Password);
}

INSTANTIATE_TEST_SUITE_P(Regions, SettingsPasswordRoad,
                         ::testing::Values(TRegionCase{"4401", true}, TRegionCase{"4403", false},
                                           TRegionCase{"3100", false}),
                         [](const auto& info) { return std::string(info.param.Region); });

// The configuration shows the wizard's password page: the password typed there becomes the
// company's on the server, which had none. The security page then asks for it as the old
// password, with no first setting, and the change goes through.
TEST(WizardPasswordRoad, ThePasswordTypedInTheWizardIsTheCompanysOwn) {
    qttest::TDemoHost host("4403", "wizardsbmm_");
    {
        // The client's system configuration, encrypted with the installation's key.
        const std::filesystem::path file = host.Root() / ClientEntry / "SysConfig.dat";
        const std::string key = InstallKey(host.Root(), "ConfigFileKey");
        svclib::TBaseFuncs funcs;
        std::string plain, cipher;
        if (std::filesystem::exists(file)) {
            std::ifstream in(file, std::ios::binary);
            const std::string stored{std::istreambuf_iterator<char>(in), {}};
            ASSERT_TRUE(funcs.DecryptBytes(stored, key, plain));
        }
        rtl::TIniFile config = rtl::TIniFile::FromText(plain);
        config.WriteString("SysConfig", "IsRegCheckSBMM", "1");
        ASSERT_TRUE(funcs.EncryptBytes(config.ToText(), key, cipher));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << cipher;
    }
    ASSERT_NO_FATAL_FAILURE(host.Register(CompanyNumber, "申报密码", Password));
    qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);

    QWidget* page = OpenSecurityPage(host);
    ASSERT_NE(page, nullptr) << (host.Shown() ? host.Shown()->objectName().toStdString() : "");
    const QString changed = QStringLiteral("Zx9pass2027");
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtYMM"), QString::fromLatin1(Password));
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtXMM"), changed);
    qttest::TypeAndLeave(qttest::Child<QLineEdit>(page, "edtQRMM"), changed);
    host.Boxes.clear();
    qttest::Click(page, "btnSave");
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"申报安全设置保存成功。"});
    EXPECT_EQ(StoredSetting(host.Root(), "SFSZSBMM"), "1");
    EXPECT_EQ(OpenedSecret(host.Root(), StoredSetting(host.Root(), "SBMMPWD")), "Zx9pass2027");
}

}  // namespace
}  // namespace host
