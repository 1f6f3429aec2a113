// The entry plug-in's settings through the real host's settings centre: the centre opened by
// the plug-in's export lists the plug-in's pages, a chosen page is embedded as the centre's.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LoggedInHost.h"
#include "host/InstallLayout.h"

namespace host {
namespace {

// Runs `step` on the modal window named `name` once it shows (polling while the caller's own
// modal loop runs).
void OnModal(const char* name, std::function<void(QWidget&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QString::fromLatin1(name)) return;
        timer->stop();
        timer->deleteLater();
        step(*modal);
    });
    timer->start();
}

class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FHost.StartCode, -1); }

    template <class F>
    F EntryExport(const char* name) {
        const std::string file =
            (FHost.Root() / ClientEntry / "libshellview.so").string();
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }

    // Opens the centre through the plug-in's export, or by `open` when given; the titles it
    // lists, then `pick` activated by the keyboard (nothing: the centre closed).
    std::vector<std::string> OpenCentre(const char* pick, std::function<void()> open = {}) {
        std::vector<std::string> titles;
        CentreStayed = false;
        OnModal("SettingsCentre", [this, &titles, pick](QWidget& centre) {
            auto* list = centre.findChild<QListWidget*>();
            for (int i = 0; list && i < list->count(); ++i) {
                titles.push_back(list->item(i)->text().toStdString());
                if (pick && list->item(i)->text() == QString::fromUtf8(pick)) {
                    list->setFocus();
                    list->setCurrentRow(i);
                    QTest::keyClick(list, Qt::Key_Return);
                    CentreStayed = centre.isVisible();
                }
            }
            if (centre.isVisible()) centre.close();
        });
        if (open) {
            open();
            return titles;
        }
        auto show = EntryExport<void (*)(intptr_t, intptr_t, intptr_t)>("ShowSystemSetting");
        EXPECT_NE(show, nullptr);
        if (show) show(0, 0, 0);
        return titles;
    }

    // The centre was still open over the page it opened.
    bool CentreStayed = false;

    qttest::TLoggedInHost FHost;
};

// The centre, opened by the entry plug-in's export, lists the pages that plug-in offers (which
// pages its parameter text hides: SettingsCentreTest.NoVisibleMenusByMenuCode).
TEST_F(SettingsPagesTest, CentreListsTheEntrysPages) {
    const std::vector<std::string> titles = OpenCentre(nullptr);
    const auto has = [&](const char* title) {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    EXPECT_TRUE(has("申报安全设置"));
    EXPECT_TRUE(has("申报方式设置"));
    EXPECT_TRUE(has("专项附加扣除信息下载"));
    // The earlier layout's pages are not this plug-in's.
    EXPECT_FALSE(has("部门设置"));
}

// The page chosen in the centre is embedded in the host's container as a page of the settings
// centre (the home page stays the home page's), and shows the declaration password's panel for
// the password type chosen by the keyboard.
TEST_F(SettingsPagesTest, ChosenPageIsEmbeddedAsTheCentres) {
    QWidget* home = FHost.Shown();
    OpenCentre("申报安全设置");
    QWidget* page = FHost.Shown();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->objectName(), "Tfrm_DeclareSecuritySet");
    auto& windows = FHost.App().Windows();
    EXPECT_EQ(windows.FindWindow(FHost.App().Frame().PageOf(SettingsCentreCode)), page);
    EXPECT_EQ(windows.FindWindow(FHost.App().Frame().PageOf(HomePageCode)), home);
    EXPECT_NE(home, page);
    auto* types = page->findChild<QComboBox*>("cbbCertType");
    ASSERT_NE(types, nullptr);
    const int at = types->findText(QStringLiteral("申报密码"));
    ASSERT_GE(at, 0);
    types->setFocus();
    while (types->currentIndex() < at) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > at) QTest::keyClick(types, Qt::Key_Up);
    auto* old = page->findChild<QLineEdit*>("edtYMM");
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->isVisible());
}

// The host's own 系统设置 in the navigation goes through the entry plug-in, so that its rules
// hide pages: the bank-side payment settings while "IsShowYHDDYSZ" is off (the shipped value).
TEST_F(SettingsPagesTest, NavigationsSystemSettingHidesWhatTheEntryHides) {
    auto* nav = FHost.App().Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    QListWidgetItem* entry = nullptr;
    for (int i = 0; i < nav->count(); ++i)
        if (nav->item(i)->data(Qt::UserRole).toString() == QLatin1String(SettingsCentreCode))
            entry = nav->item(i);
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> titles = OpenCentre(nullptr, [&] {
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(entry).center());
    });
    const auto has = [&](const char* title) {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    EXPECT_TRUE(has("申报安全设置")) << ::testing::PrintToString(titles);
    EXPECT_TRUE(has("登录密码设置"));
    EXPECT_FALSE(has("缴款方式设置"));
}

// The download page from the centre: the confirmation box frees the button; the download
// reports what the deduction services answer (this host has no tax server: the request is not
// posted).
TEST_F(SettingsPagesTest, DownloadPageReportsTheDeductionServices) {
    OpenCentre("专项附加扣除信息下载");
    EXPECT_FALSE(CentreStayed) << "the list goes once its page opens";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QWidget* page = FHost.Shown();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->objectName(), "TFrm_ZXFJKCDownload");
    auto* box = page->findChild<QCheckBox*>("chkEnter");
    auto* enter = page->findChild<QPushButton*>("btnEnter");
    ASSERT_TRUE(box && enter);
    EXPECT_FALSE(enter->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    ASSERT_TRUE(enter->isEnabled());
    const size_t before = FHost.Boxes.size();
    QTest::mouseClick(enter, Qt::LeftButton);
    ASSERT_GT(FHost.Boxes.size(), before);
    // The clerk reads why nothing was posted: this host names no tax server.
    EXPECT_EQ(FHost.Boxes.back(), "服务器地址不合法：/dudi/service/J133");
    EXPECT_TRUE(enter->isEnabled());
}

}  // namespace
}  // namespace host
