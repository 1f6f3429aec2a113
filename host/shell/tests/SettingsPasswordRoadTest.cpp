// The first declaration password of a new company, set from the host's settings centre against
// the demo tax server: the security page asks the server whether one is set, the setting dialog
// sends it, and the company's settings keep it encrypted.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "DemoHost.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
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

    host.Dialogs.Expect("SettingsCentre", [](QWidget* centre) {
        auto* list = centre->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(QStringLiteral("申报安全设置"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect at = list->visualItemRect(found.front());
        // The click chooses the entry, Enter opens it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::keyClick(list, Qt::Key_Return);
        centre->close();
    });
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, "01010-01-09", params);
    QWidget* page = nullptr;
    ASSERT_TRUE(qttest::WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_DeclareSecuritySet";
    })) << (host.Shown() ? host.Shown()->objectName().toStdString() : "");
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

}  // namespace
}  // namespace host
