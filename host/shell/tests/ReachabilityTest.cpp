// Every export of every plug-in the installation holds has a road in the running host: the walk
// clicks what a user can click (navigation, home cells, the frame's 系统 menu, the settings
// centre, in both layouts) and records which plug-in export each click reached. The exports are
// read from the plug-in files themselves, so an export added later without a road fails here
// unless it is listed below with its reason. Every function of the host's table is reached by a
// click too: a view that only code opens has no road.
#include <elf.h>
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "BrowserStandIn.h"
#include "RoadDialogs.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../FrameActions.h"
#include "../FunctionTable.h"
#include "../ShellPlatformManager.h"
#include "host/InstallLayout.h"
#include "rtl/IniFile.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using qttest::WaitFor;

// The functions a shared library exports: the defined global functions of its dynamic symbol
// table. Empty for a file that is not a 64-bit ELF library.
std::set<std::string> ExportedFunctions(const fs::path& library) {
    // The plug-ins of the sanitizer build are tens of megabytes: read in one piece, not by
    // character.
    std::ifstream in(library, std::ios::binary);
    std::string image(fs::file_size(library), '\0');
    in.read(image.data(), static_cast<std::streamsize>(image.size()));
    image.resize(static_cast<size_t>(in.gcount()));
    auto read = [&](auto& value, uint64_t at) {
        if (at > image.size() || image.size() - at < sizeof value) return false;
        std::memcpy(&value, image.data() + at, sizeof value);
        return true;
    };
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (!read(header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](uint32_t index, Elf64_Shdr& out) {
        return index < header.e_shnum &&
               read(out, header.e_shoff + uint64_t(index) * header.e_shentsize);
    };
    for (uint32_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols, strings;
        if (!section(i, symbols) || symbols.sh_type != SHT_DYNSYM) continue;
        if (!section(symbols.sh_link, strings) || symbols.sh_entsize != sizeof(Elf64_Sym)) break;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            if (!read(symbol, symbols.sh_offset + at)) break;
            const auto bind = ELF64_ST_BIND(symbol.st_info);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
                (bind != STB_GLOBAL && bind != STB_WEAK) || symbol.st_name >= strings.sh_size)
                continue;
            const uint64_t from = strings.sh_offset + symbol.st_name;
            if (from >= image.size()) continue;
            names.insert(std::string(image.c_str() + from));
        }
    }
    return names;
}

// The plug-ins of both layouts as the installation holds them: library file name → exports.
// Beside them lie libraries that are no plug-in: the shared ones the plug-ins load and the
// gateway of outside programs.
std::map<std::string, std::set<std::string>> InstalledExports(const fs::path& root) {
    const std::set<std::string> noPlugin{"libwinrendezvous.so", "libulvhostlib.so",
                                         "libsvcloader.so"};
    std::map<std::string, std::set<std::string>> exports;
    for (const char* folder : {ClientEntry, EarlierLayoutEntry})
        for (const auto& file : fs::directory_iterator(root / folder))
            if (file.is_regular_file() && file.path().extension() == ".so" &&
                !noPlugin.count(file.path().filename().string()))
                exports[file.path().filename().string()] = ExportedFunctions(file.path());
    return exports;
}

// Every plug-in exports the service library's loading protocol; the library loads them through it.
bool LoadingProtocol(const std::string& name) {
    constexpr std::string_view suffix = "_50F165E61988";
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct TExemption {
    const char* Library;
    const char* Export;
    const char* Reason;
};

// Exports that are not the user's to open: each with why it needs no road of its own.
const std::vector<TExemption>& Exemptions() {
    static const std::vector<TExemption> list{
        // The start-up exports: the host's start and end of a layout call them.
        {"libshellview.so", "InitSubApp", "called as the layout starts"},
        {"libshellview.so", "ExtraInit", "called as the layout starts (login)"},
        {"libshellview.so", "FreeDLLProc", "called as the layout ends"},
        {"libadminview.so", "InitSubApp", "called as the layout starts"},
        {"libadminview.so", "FreeDLLProc", "called as the layout ends"},
        {"libshellview.so", "AirInit", "a start-up export that does nothing"},
        {"libadminview.so", "DudiInitByOtherSubApp", "a start-up export that answers true only"},
        // A callback registered with a manager.
        {"libshellview.so", "OnLoginedEvent", "the company manager's callback after a login"},
        // Services other modules call.
        {"libadminview.so", "GetDataBusinessMonths", "the months a backup holds, asked by backup"},
        {"libadminview.so", "InitKelCloudBackup", "asked by the cloud backup before it runs"},
        // The channels the host's frame does not draw: the business-income channel and the tax
        // office's add-on (an outside program, not a view).
        {"libshellview.so", "ShowSCJY_CL", "business-income channel's visibility; no channel yet"},
        {"libadminview.so", "ShowSCJY_CL", "business-income channel's visibility; no channel yet"},
        {"libadminview.so", "DudiInitSCJY", "opens the business-income channel; no channel yet"},
        {"libshellview.so", "IsShowWrenox_CL", "add-on channel's visibility; no channel yet"},
        {"libshellview.so", "DoWrenoxClick", "starts the outside add-on program; no channel yet"},
        // Listed by the settings centre only while the installation's IsShowYHDDYSZ is on.
        {"libshellview.so", "ShowPayTaxModeSet", "a settings page hidden unless IsShowYHDDYSZ"},
        // The company module's start, which the earlier layout's start calls.
        {"libCastorel.so", "ShowInitSubApp_CM", "called by the earlier layout's start"},
        // Libraries of services, not of views: every export ("*") is called by other modules.
        {"libsvclib.so", "*", "builds the service factory each layout loads"},
        {"libglobalsvc.so", "*", "constructors of the global value objects"},
        // The host's frame draws no left-bottom picture whose click would open the configured page.
        {"libadminview.so", "LeftBottomImageClick", "no left-bottom picture in the frame"},
        // Read by the counted work of a single add, from outside the plug-in.
        {"libpayeecore.so", "PayeeCoreIndexKeysHanded", "the person indexes' count of keys"},
    };
    return list;
}

// What the walk reached: library file name → exports the host called on a user's click.
using TReached = std::map<std::string, std::set<std::string>>;

}  // namespace

namespace {

class ReachabilityWalk {
public:
    explicit ReachabilityWalk(qttest::TLoggedInHost& host)
        : FHost(host), FApp(host.App()), FWatch("reach-") {
        // The host's own road to the browser goes to the same stand-in.
        FApp.PlatformManager()->SetOpenUrl([this](const std::string& url) {
            FBrowser.Urls.push_back(url);
            return true;
        });
    }

    TReached Reached;
    // The table's functions refused with their own reason, by code; the settings pages the
    // centre refused, by export.
    std::vector<std::string> NotProvided;
    // Every reason of a function not offered that a click was answered with.
    std::set<std::string> RefusedWith;

    static bool NotOfferedReason(const std::string& text) {
        for (const TFunctionEntry& e : FunctionTable())
            if (e.NotOffered && text == e.NotOffered) return true;
        return false;
    }
    // The table's functions a click showed, by their table codes.
    std::set<std::string> ClickedFunctions;

    QListWidget* Navigation() { return FApp.Frame().findChild<QListWidget*>("Navigation"); }

    void ClickNavigation(QListWidgetItem* item) {
        QListWidget* nav = Navigation();
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(item).center());
    }

    // The navigation of the current layout: each entry shows its function's page, the settings
    // centre, or the refusal; the function's plug-in export is reached when its page shows.
    void WalkNavigation(const std::string& entryLibrary) {
        QListWidget* nav = Navigation();
        ASSERT_NE(nav, nullptr);
        for (int i = 0; i < nav->count(); ++i) {
            QListWidgetItem* item = nav->item(i);
            const std::string code = item->data(Qt::UserRole).toString().toStdString();
            // A heading names the entries below it and opens nothing.
            if (code.empty()) continue;
            SCOPED_TRACE("navigation " + item->text().toStdString());
            if (code == SettingsCentreCode) {
                const size_t listed = FCentreTitles.size();
                WalkSettingsCentre(entryLibrary, [&] { ClickNavigation(item); });
                // The entry's ShowSystemSetting opened it when its hiding rule held: the bank-side
                // payment settings are off by default.
                if (FCentreTitles.size() > listed &&
                    std::find(FCentreTitles.begin() + listed, FCentreTitles.end(),
                              "缴款方式设置") == FCentreTitles.end())
                    Reached[entryLibrary].insert("ShowSystemSetting");
                continue;
            }
            const size_t boxes = FHost.Boxes.size();
            ClickNavigation(item);
            Record(code, entryLibrary, boxes);
        }
    }

    // The home page's cells after the title and the empty head cell.
    void WalkHomeCells(const std::string& entryLibrary) {
        for (int c = 2; c < 9; ++c) {
            SCOPED_TRACE("home cell " + std::to_string(c));
            ClickNavigation(Navigation()->item(0));
            ASSERT_TRUE(WaitFor([&] { return PageName() == "Tfrm_UlvHomePage"; }));
            auto* grid = FHost.Shown()->findChild<QWidget*>("grdViewers");
            ASSERT_NE(grid, nullptr);
            const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            ASSERT_EQ(cells.size(), 9);
            const size_t boxes = FHost.Boxes.size();
            const std::string before = FApp.Shell().CurFuncCode();
            QTest::mouseClick(cells[c], Qt::LeftButton, {}, QPoint(20, 20));
            QTest::qWait(200);
            if (FApp.Shell().CurFuncCode() != before || FHost.Boxes.size() > boxes)
                Record(FApp.Shell().CurFuncCode(), entryLibrary, boxes);
        }
    }

    // The settings centre `open` shows: every page it lists is activated as a user does. A page
    // that opens closes the centre, which is opened again for the next one.
    void WalkSettingsCentre(const std::string& entryLibrary, const std::function<void()>& open) {
        int rows = 1;
        for (int row = 0; row < rows; ++row) {
            bool shown = false;
            FWatch.Expect("SettingsCentre", [&, row, entryLibrary](QWidget* centre) {
                shown = true;
                auto* list = centre->findChild<QListWidget*>();
                rows = list ? list->count() : 0;
                for (int i = 0; row == 0 && i < rows; ++i)
                    FCentreTitles.push_back(list->item(i)->text().toStdString());
                // Each page runs its own modal loop: activated once the watch has answered.
                QTimer::singleShot(0, centre, [this, centre, list, row, entryLibrary] {
                    if (list && row < list->count()) ActivatePage(*list, row, entryLibrary);
                    if (centre->isVisible()) qttest::Reject(centre);
                });
            });
            open();
            EXPECT_TRUE(shown);
        }
    }

    void ActivatePage(QListWidget& list, int row, const std::string& entryLibrary) {
        QListWidgetItem* item = list.item(row);
        const std::string name = item->data(Qt::UserRole).toString().toStdString();
        const size_t dialogs = FWatch.Unexpected.size(), boxes = FHost.Boxes.size();
        const QWidget* page = FHost.Shown();
        const QRect at = list.visualItemRect(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at.center());
        QTest::qWait(200);
        const bool refused = FHost.Boxes.size() > boxes && FHost.Boxes.back() == NotProvidedText;
        if (refused)
            NotProvided.push_back(name);
        else if (FWatch.Unexpected.size() > dialogs || FHost.Shown() != page)
            Reached[entryLibrary].insert(name);
        else
            ADD_FAILURE() << "settings page " << name << " showed nothing";
    }

    // The frame's 系统 menu: every action it offers, clicked; the switch of layout last. The
    // visibility queries the menu asked are reached with it.
    std::vector<std::string> WalkFrameMenu(const std::string& entryLibrary) {
        QMainWindow* frame = &FApp.Frame();
        QMenu* menu = frame->findChild<QMenu*>("FrameActions");
        QMenuBar* bar = frame->menuBar();
        std::vector<std::string> offered;
        if (!menu) {
            ADD_FAILURE() << "no 系统 menu";
            return offered;
        }
        auto open = [&] {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(menu->menuAction()).center());
            return WaitFor([&] { return menu->isVisible(); });
        };
        if (!open()) return offered;
        for (QAction* a : menu->actions())
            if (!a->objectName().isEmpty()) offered.push_back(a->objectName().toStdString());
        menu->hide();
        for (const TFrameAction& action : FrameActions())
            if (action.VisibleWhen &&
                std::find(offered.begin(), offered.end(), action.Export) != offered.end())
                Reached[entryLibrary].insert(action.VisibleWhen);
        std::vector<std::string> order = offered;
        std::stable_partition(order.begin(), order.end(),
                              [](const std::string& e) { return e != "SwitchVersion"; });
        for (const std::string& name : order) {
            SCOPED_TRACE("frame action " + name);
            if (!open()) return offered;
            QAction* action = menu->findChild<QAction*>(QString::fromStdString(name));
            EXPECT_NE(action, nullptr);
            if (!action) continue;
            const size_t dialogs = FWatch.Unexpected.size(), urls = FUrls.size(),
                         boxes = FHost.Boxes.size();
            bool manager = false;
            if (name == "ShowMutilCompanyViewer")
                FWatch.Expect("TFrmCompanyMgrView", [&](QWidget* w) {
                    manager = true;
                    qttest::Reject(w);
                });
            const std::string layout = FApp.Shell().CurSubAppCode();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            bool reached = false;
            if (name == "ShowMutilCompanyViewer") reached = WaitFor([&] { return manager; });
            else if (name == "SwitchVersion")
                reached = WaitFor([&] { return FApp.Shell().CurSubAppCode() != layout; }, 20000);
            else  // a web page in the browser, a dialog or a message
                reached = WaitFor([&] {
                    return FUrls.size() > urls || FWatch.Unexpected.size() > dialogs ||
                           FHost.Boxes.size() > boxes;
                });
            for (size_t u = urls; u < FUrls.size(); ++u)
                EXPECT_EQ(FUrls[u].rfind("https://", 0), 0u) << FUrls[u];
            EXPECT_TRUE(reached);
            for (size_t b = boxes; b < FHost.Boxes.size(); ++b)
                EXPECT_NE(FHost.Boxes[b], NotProvidedText) << "said: " << FHost.Boxes[b];
            if (reached) Reached[entryLibrary].insert(name);
        }
        return offered;
    }

    std::string PageName() {
        QWidget* page = FHost.Shown();
        return page ? page->objectName().toStdString() : std::string();
    }

    qttest::TDialogWatch& Watch() { return FWatch; }

private:
    // What a click on `code` did: its plug-in's export reached when its page shows, the refusal
    // noted, anything else a failure.
    void Record(const std::string& code, const std::string& entryLibrary, size_t boxes) {
        QTest::qWait(200);
        if (FHost.Boxes.size() > boxes) {
            // A refusal counts only for a function the table lists as not offered, and only
            // with its reason; a home cell's refusal names its function by the reason alone.
            const std::string said = FHost.Boxes.back();
            const TFunctionEntry* entry = FunctionShowing(code);
            if (code == HomePageCode)
                EXPECT_TRUE(NotOfferedReason(said)) << "a home cell said: " << said;
            else
                EXPECT_TRUE(entry && entry->NotOffered && said == entry->NotOffered)
                    << code << " said: " << said;
            if (entry && entry->NotOffered && said == entry->NotOffered)
                NotProvided.push_back(code);
            if (NotOfferedReason(said)) RefusedWith.insert(said);
            return;
        }
        const std::string shown = FApp.Shell().CurFuncCode();
        EXPECT_TRUE(SameFunction(shown, code)) << code << " showed " << shown;
        EXPECT_NE(FApp.Frame().PageOf(shown), NoWindow) << code;
        if (shown == HomePageCode) {
            Reached[entryLibrary].insert("ShowFrmView");
        } else if (const TFunctionEntry* entry = FunctionShowing(shown)) {
            if (*entry->Library) Reached[entry->Library].insert(entry->Export);
            ClickedFunctions.insert(entry->Code);
        }
    }

    qttest::TLoggedInHost& FHost;
    THostApp& FApp;
    qttest::TDialogWatch FWatch;
    TBrowserStandIn FBrowser;
    // Every page title the settings centres listed.
    std::vector<std::string> FCentreTitles;
    std::vector<std::string>& FUrls = FBrowser.Urls;
};

TEST(ReachabilityTest, EveryExportOfEveryPluginHasARoadOrAReason) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    const std::string current = "libshellview.so", earlier = EarlierLayoutPlugin;
    const auto exports = InstalledExports(host.Root());
    ASSERT_TRUE(exports.count(current) && exports.count(earlier));
    ASSERT_TRUE(exports.at(current).count("ShowMutilCompanyViewer")) << "exports not read";

    ReachabilityWalk walk(host);
    // A configured installation's online help: the earlier layout's 在线帮助 opens entry "1".
    std::ofstream(host.Root() / ClientEntry / "Configs/OnLineHelps.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OnLineHelps><OLHelpList><Item>"
           "<Display>在线帮助</Display><Key>1</Key><Value>https://help.example.com/dudi</Value>"
           "</Item></OLHelpList></OnLineHelps>\n";
    // The menus of the company offer 多企业管理 in multi-company mode.
    auto* manager = host.App().PlatformManager();
    {
        rtl::TIniFile ini(manager->GetSubAppUserConfigFile(manager->GetCurrentSubAppCode()));
        ini.WriteString("SysConfig", "AppMode", "2");
        ini.UpdateFile();
    }
    ASSERT_TRUE(WaitFor([&] { return walk.PageName() == "Tfrm_UlvHomePage"; }));
    walk.WalkNavigation(current);
    walk.WalkHomeCells(current);
    EXPECT_EQ(walk.WalkFrameMenu(current),
              (std::vector<std::string>{"ShowMutilCompanyViewer", "SwitchVersion",
                                        "OperationClick"}));

    // The earlier layout, which the switch started: the navigation with its settings centre, and
    // its menu, whose switch brings the current layout back.
    ASSERT_TRUE(WaitFor([&] { return walk.PageName() == "Tfrm_MainViewer"; }, 20000))
        << walk.PageName();
    walk.WalkNavigation(earlier);
    walk.Watch().Expect("frmDudiWelcome", [](QWidget*) {});
    EXPECT_EQ(walk.WalkFrameMenu(earlier),
              (std::vector<std::string>{"SwitchVersion", "OperationClick", "ShowConfigInfoMgr",
                                        "ShowOnlineHelps"}));
    ASSERT_TRUE(WaitFor([&] { return walk.PageName() == "Tfrm_UlvHomePage"; }, 20000))
        << walk.PageName();

    // Each view the host's table opens is shown by a click; opening it by its code counts for
    // nothing. A function the system does not offer is answered with its reason on the click
    // of its navigation entry; the home cells' answer each reason of theirs.
    for (const TFunctionEntry& e : FunctionTable()) {
        if (e.NotOffered) {
            if (e.InNavigation)
                EXPECT_NE(std::find(walk.NotProvided.begin(), walk.NotProvided.end(),
                                    std::string(e.Code)),
                          walk.NotProvided.end())
                    << e.Code << " (" << e.Name << ") was not answered with its reason";
            continue;
        }
        if (!*e.Library) continue;
        EXPECT_TRUE(walk.ClickedFunctions.count(e.Code))
            << e.Code << " (" << e.Name << ", view code " << e.ViewCode
            << ") is opened by code only: no click in the host shows it";
    }
    EXPECT_EQ(walk.RefusedWith,
              (std::set<std::string>{PaymentNotOfferedText, ClassifiedNotOfferedText,
                                     NonResidentNotOfferedText}));

    std::set<std::pair<std::string, std::string>> exempt;
    for (const TExemption& e : Exemptions()) {
        exempt.insert({e.Library, e.Export});
        const bool whole = std::string_view(e.Export) == "*";
        // An honest list: the export is still there and still has no road.
        EXPECT_TRUE(exports.count(e.Library) && (whole || exports.at(e.Library).count(e.Export)))
            << e.Library << " " << e.Export << " is exported no more: drop its exemption";
        EXPECT_FALSE(walk.Reached.count(e.Library) &&
                     (whole || walk.Reached.at(e.Library).count(e.Export)))
            << e.Library << " " << e.Export << " has a road now: drop its exemption";
    }
    for (const auto& [library, names] : exports)
        for (const std::string& name : names) {
            if (LoadingProtocol(name) || exempt.count({library, name}) ||
                exempt.count({library, "*"}))
                continue;
            EXPECT_TRUE(walk.Reached.count(library) && walk.Reached.at(library).count(name))
                << library << " exports " << name << ", which nothing in the host reaches";
        }
}

}  // namespace
}  // namespace host

