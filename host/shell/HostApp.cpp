#include "HostApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "DBBackup.h"
#include "HostPortal.h"
#include "HostUIService.h"
#include "FunctionTable.h"
#include "FrameActions.h"
#include "NetConfig.h"
#include "dbgate/DBMechanism.h"
#include "dbgate/IDBConnector.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "host/InstallLayout.h"
#include "host/install/HostInstall.h"
#include "hostlib/HostLib.h"
#include "outside/dbupgrade/DBUpgradeService.h"
#include "outside/notice/NoticeManager.h"
#include "rtl/DateTime.h"
#include "viewlib/grid/Values.h"
#include "hostlib/ParamString.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string WithSlash(const fs::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Whether the parameter text holds a pair named `name` (an empty value included).
bool ParamNamed(std::string_view params, std::string_view name) {
    return shellview::DeleteParamValue(params, name) != params;
}

// A single-shot timer still pending holds its slot, whose code may lie in a plug-in: the
// application would free it at its end, after the plug-in is gone. They go while it is loaded.
void DropPendingSingleShots() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    const QObjectList pending = dispatcher->children();
    for (QObject* timer : pending)
        if (qstrcmp(timer->metaObject()->className(), "QSingleShotTimer") == 0) delete timer;
}

// The GUI thread of the host that runs, for the exit handler below; plain data, read on any
// thread at the process's end.
std::atomic<bool> HostRunning{false};
pthread_t HostGuiThread;

// exit() on another thread than the GUI thread runs the process's end (the exit handlers, Qt's
// among them, and the libraries' destructors) while the GUI thread goes on painting and working
// with what they end. Such an end is made at once instead, with the status asked for, as SIGTERM
// ends the host: what was being saved is a transaction the database rolls back. The output
// buffers are written when no thread holds them.
void EndAtOnceOffTheGuiThread(int status, void*) {
    if (!HostRunning.load() || pthread_equal(pthread_self(), HostGuiThread)) return;
    for (FILE* stream : {stdout, stderr}) {
        if (ftrylockfile(stream) != 0) continue;
        fflush_unlocked(stream);
        funlockfile(stream);
    }
    _exit(status);
}

}  // namespace

THostApp::THostApp(THostOptions options) : FOptions(std::move(options)) {
    // Before any plug-in registers them from code that is unloaded again.
    viewlib::RegisterSharedMetaTypes();
    const std::string root = WithSlash(FOptions.InstallRoot);
    if (FOptions.EntryPlugin.empty())
        FOptions.EntryPlugin = FOptions.InstallRoot / ClientEntry / "libshellview.so";
    FShell = std::make_unique<THostShell>(
        FWindows, root,
        std::map<std::string, std::string, std::less<>>{
            {"M9", WithSlash(FOptions.InstallRoot / ClientEntry)},
            {"93", WithSlash(FOptions.InstallRoot / "AppModules" / "ZEDUR")}});
    FStamp = [] { return rtl::FormatDateTime("yyyymmddhhnnss", rtl::Now()); };
    TFrameHandlers handlers;
    handlers.Open = [this](const std::string& code) {
        std::string params;
        if (FPlatform && !FPlatform->OpenFunction(0, code, params))
            FShell->InfoMsgBox(shellview::GetParamValue(params, ExecuteMsgName));
    };
    // The function shown after a page closed is the current one again.
    handlers.Shown = [this](const std::string& code) {
        FShell->SetCurFuncCode(code);
        if (code == HomePageCode) RefreshEarlierHome();
    };
    handlers.Help = [this](const std::string& code) {
        FShell->InfoMsgBox("在线帮助：" + (code.empty() ? std::string("M9100-01-00-00-00") : code));
    };
    // 3074: the plug-in switches the frame's navigation off and on around its own work.
    handlers.Inner = [this](uintptr_t, const std::string& params) {
        const bool enable = params.find("enable=0") == std::string::npos;
        FFrame->setEnabled(enable);
        return std::string("result=1;");
    };
    FFrame = std::make_unique<TMainFrame>(FWindows, std::move(handlers));
    InstallFrameMenu(*FFrame, [this] { return FEntry.get(); }, FFrame->Handle());
    FSplash = std::make_unique<TSplash>();
    FShell->SetFrame(FFrame.get());
    FShell->SetSplash(FSplash.get());
    FShell->SetExitHandler([this](int code) {
        FRequestedExit = code;
        QApplication::exit(code);
    });
    hostlib::RegisterHost(FShell.get());
    InstallChineseQtTexts();
}

THostApp::~THostApp() {
    Finish();
    hostlib::RegisterHost(nullptr);
}

int THostApp::Start() {
    FSplash->show();
    FShell->SplashStatus("正在启动...");
    if (!FService.Load(FOptions.InstallRoot) || !FService.Init()) {
        FShell->CloseSplash();
        FShell->InfoMsgBox(ServiceLibraryFailedText + FService.LastError() + FService.Reply());
        return 1;
    }
    FServiceStarted = true;
    FPlatform = rtl::MakeRef<TShellPlatformManager>(FOptions.InstallRoot, FOptions.StartParams,
                                                    FOptions.ServerUrl, FOptions.CAFile);
    TOpenPorts ports;
    ports.Message = [this](const std::string& text) { FShell->InfoMsgBox(text); };
    ports.ShowSettings = [this](std::string_view params) { OpenSettingsCentre(params); };
    ports.ShowHome = [this] { return ShowHome(); };
    ports.CallView = [this](const fs::path& library, const TFunctionEntry& entry,
                            std::string_view params) { return ShowView(library, entry, params); };
    ports.SwitchLayout = [this](const fs::path& library, const std::string& taxNumber) {
        return TakeEarlierLayout(library, taxNumber);
    };
    FPlatform->SetOpenPorts(std::move(ports));
    TPortalFrame portal;
    // The host's own entries are not the plug-ins' menus: login hides none of them.
    portal.MenuCodes = [this] {
        std::vector<std::string> codes = FFrame->MenuCodes();
        std::erase_if(codes, [](const std::string& code) { return IsHostFunction(code); });
        return codes;
    };
    portal.SetMenuVisible = [this](const std::string& code, bool visible) {
        FFrame->SetMenuVisible(code, visible);
    };
    // The frame names the product first, then what the plug-in says of the company.
    portal.SetCaption = [this](const std::string& caption) {
        FFrame->SetCaption(caption.empty() ? std::string(ProductCode)
                                           : std::string(ProductCode) + " — " + caption);
    };
    portal.Message = [this](const std::string& text) { FShell->InfoMsgBox(text); };
    portal.MultiCompanyMode = [this] { return FPlatform && FPlatform->MultiCompanyMode(); };
    FShell->SetMultiCompanyMode([this] { return FPlatform && FPlatform->MultiCompanyMode(); });
    FPlatform->SetPortal(rtl::MakeRef<THostPortal>(std::move(portal)));
    FPlatform->SetNetConfig([this] {
        TNetConfigDialog dialog(FOptions.InstallRoot, FFrame.get());
        dialog.exec();
    });
    FPlatform->SetOpenUrl([](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    });
    FPlatform->SetFrameMessages([this](int32_t kind, int64_t value) {
        FWindows.PostMessage(FFrame->Handle(), static_cast<uint32_t>(kind),
                             static_cast<intptr_t>(value), 0);
    });
    // The host holds the client's connection and hands it out (start type "0"): the database
    // its connection file names, found as the client finds it, and only one that exists.
    try {
        auto db = OpenMainConnection(FOptions.InstallRoot);
        const fs::path file = dbgate::DataSourceOf(db->GetConnectionString());
        std::error_code ec;
        if (fs::is_regular_file(file, ec) && db->GetDBConnector()->SetConnected(true)) {
            FDatabaseFile = file;
            FPlatform->SetDBConnection(MainConnectionName, db);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[THostApp.Start]") + e.what());
    }
    auto factory = framework::GetServiceFactory();
    factory->RegisterNamedService(IPlatformManager::IID, framework::DefaultServiceName,
                                  rtl::Query<rtl::IInterface>(FPlatform.Get()));
    factory->RegisterNamedService(
        svclib::IUIService::IID, framework::DefaultServiceName,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<THostUIService>(
            [this](const std::string& text) { FShell->InfoMsgBox(text); })));
    // The outside upgrade service stands in as the numbered scripts of this build.
    factory->RegisterNamedService(
        dbupgrade::IDBUpgradeService::IID, framework::DefaultServiceName,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<dbupgrade::TDBUpgradeService>()));
    // The outside notice manager stands in with an empty table of notices.
    factory->RegisterService(notice::INoticeManager::IID,
                             rtl::Query<rtl::IInterface>(rtl::MakeRef<notice::TNoticeManager>()));

    std::vector<TNavEntry> nav;
    for (const TFunctionEntry& e : FunctionTable())
        if (e.InNavigation) nav.push_back({e.Code, e.Name, e.Group ? e.Group : ""});
    FFrame->SetNavigation(nav);
    FFrame->SetCaption(ProductCode);

    auto entry = std::make_unique<TEntryPlugin>();
    if (!entry->Load(FOptions.EntryPlugin, &FWindows)) {
        FShell->CloseSplash();
        FShell->InfoMsgBox(EntryLoadFailedText + entry->LastError());
        return 1;
    }
    FEntry = std::move(entry);
    FFrame->show();
    const int code = StartEntryPlugin(*FEntry, FFrame->Handle(), FFrame->ContainerHandle(),
                                      [this] { FShell->SetCurFuncCode(HomePageCode); });
    FShell->CloseSplash();
    // Registered once the frame, the login and the plug-ins have made what they keep to the
    // process's end, so that it runs before their exit handlers.
    HostGuiThread = pthread_self();
    HostRunning.store(true);
    [[maybe_unused]] static const bool guarded =
        on_exit(&EndAtOnceOffTheGuiThread, nullptr) == 0;
    if (code >= 0) return code;
    return FRequestedExit >= 0 ? FRequestedExit : -1;
}

void THostApp::Finish() {
    if (FFinished) return;
    FFinished = true;
    HostRunning.store(false);
    if (FEntry) FEntry->FreeDLLProc();
    // The views' classes live in their plug-ins: none may outlive them.
    FFrame->DestroyPages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With their pages gone, the entry plug-ins end what they hold until their unload.
    if (FEntry) FEntry->ServicesFinal();
    for (auto& retired : FRetired) retired->ServicesFinal();
    // A layout taken but not started yet ends what its load made before it is unloaded.
    if (FPendingLayout) FPendingLayout->ServicesFinal();
    FPendingLayout.reset();
    FViews.Final();
    const TBackupSettings& backup = FShell->Backup();
    if (backup.Enable) {
        std::string error;
        if (!BackupDatabase(FDatabaseFile.empty() ? FOptions.InstallRoot / DatabaseEntry
                                                  : FDatabaseFile,
                            FOptions.InstallRoot / BackupEntry,
                            FStamp(), backup.SaveLastCnt, error))
            FShell->InfoMsgBox(error);
    }
    if (FServiceStarted) {
        FPlatform = nullptr;
        FService.Final();
        framework::FinalizeServiceFramework();
    }
    DropPendingSingleShots();
    // Only now: the factory clears the plug-ins' service variables, which live in them, at its
    // end.
    FViews.Unload();
    FRetired.clear();
}

bool THostApp::TakeEarlierLayout(const fs::path& library, const std::string& taxNumber) {
    // An empty library: back to the entry plug-in the host started with.
    const std::string code = library.empty() ? std::string("M9") : std::string(EarlierLayoutCode);
    // Already there, or on the way: nothing more to start.
    if (FPendingLayout || FShell->CurSubAppCode() == code) return true;
    auto next = std::make_unique<TEntryPlugin>();
    if (!next->Load(library.empty() ? FOptions.EntryPlugin : library, &FWindows)) {
        framework::DebugLogError("[THostApp.TakeEarlierLayout]" + next->LastError());
        return false;
    }
    FPendingLayout = std::move(next);
    FPendingTaxNumber = taxNumber;
    FPendingCode = code;
    // The caller runs inside the plug-in that is about to be unloaded.
    QMetaObject::invokeMethod(FFrame.get(), [this] { SwitchLayout(); }, Qt::QueuedConnection);
    return true;
}

void THostApp::EndEntry() {
    if (FEntry) FEntry->FreeDLLProc();
    FFrame->DestroyPages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (FEntry) FRetired.push_back(std::move(FEntry));
}

void THostApp::SetLayoutCode(const std::string& code) {
    FShell->SetCurSubAppCode(code);
    if (FPlatform) FPlatform->SetCurrentSystemCode(code);
}

std::filesystem::path THostApp::LayoutLibrary(const std::string& code) const {
    return code == EarlierLayoutCode ? FOptions.InstallRoot / EarlierLayoutEntry / EarlierLayoutPlugin
                                     : FOptions.EntryPlugin;
}

int THostApp::StartSwitchedEntry(const std::string& taxNumber) {
    const std::string params = FPlatform ? FPlatform->GetStartParams() : std::string();
    if (FPlatform && !taxNumber.empty())
        FPlatform->SetStartParams(shellview::SetParamValue(params, "SwitchKjywrbm", taxNumber));
    const int code = StartEntryPlugin(*FEntry, FFrame->Handle(), FFrame->ContainerHandle(),
                                      [this] { FShell->SetCurFuncCode(HomePageCode); });
    // Only this start is a switch: a later login is the user's own.
    if (FPlatform) FPlatform->SetStartParams(params);
    return code;
}

void THostApp::SwitchLayout() {
    if (!FPendingLayout || FFinished) return;
    // A page processing messages in the middle of its work (the earlier layout's start does)
    // would be destroyed under its feet: the switch waits until it is done.
    if (FFrame->PageBusy()) {
        QTimer::singleShot(50, FFrame.get(), [this] { SwitchLayout(); });
        return;
    }
    std::unique_ptr<TEntryPlugin> next = std::move(FPendingLayout);
    const hostlib::TCompanyInfo company = FShell->CurrentCompany();
    const std::string currentCode = FShell->CurSubAppCode();
    // A switch that names no company (the earlier layout's own) goes on with the one the host
    // holds; the layouts work on one company, whichever mode the client runs in.
    const std::string taxNumber = FPendingTaxNumber.empty() ? company.Code : FPendingTaxNumber;
    EndEntry();
    if (company.Code != taxNumber) FShell->SetCompany({taxNumber, "", ""});
    SetLayoutCode(FPendingCode);
    FEntry = std::move(next);
    const int started = StartSwitchedEntry(taxNumber);
    if (started < 0) return;

    // The layout did not start: it ends as at a failed start, and the layout that ran before
    // comes back with its company; a login the user ended is no failure to report.
    EndEntry();
    FShell->SetCompany(company);
    SetLayoutCode(currentCode);
    if (started != 0) FShell->InfoMsgBox(LayoutSwitchFailedText);
    auto entry = std::make_unique<TEntryPlugin>();
    if (!entry->Load(LayoutLibrary(currentCode), &FWindows)) {
        FShell->InfoMsgBox(EntryLoadFailedText + entry->LastError());
        FShell->RequestExit(1);
        return;
    }
    FEntry = std::move(entry);
    const int code = StartSwitchedEntry(company.Code);
    if (code >= 0) FShell->RequestExit(code);
}

bool THostApp::ShowView(const fs::path& library, const TFunctionEntry& entry,
                        std::string_view params) {
    // Whoever opens it, the function is the current one already while its view is made (the
    // forms it shows meanwhile belong to it); a view that does not open leaves the one shown.
    const std::string before = FShell->CurFuncCode();
    FShell->SetCurFuncCode(entry.Code);
    // A function already shown comes to the front again.
    THandle page = FFrame->PageOf(entry.Code);
    if (page != NoWindow) {
        FFrame->ShowPage(FWindows.FindWindow(page), entry.Code);
    } else {
        page = FViews.CallView(library, entry, params, FFrame->Handle());
        if (page == NoWindow) framework::DebugLogError("[THostApp.ShowView]" + FViews.LastError());
        if (page == NoWindow || !FFrame->EmbedView(page, entry.Code)) {
            FShell->SetCurFuncCode(before);
            return false;
        }
    }
    // An entry naming a step of its page: the page opens it (its own checks may refuse).
    if (entry.Step && !FWindows.SendMessage(page, CONST_UI_MSG_OpenStep, 0,
                                            reinterpret_cast<intptr_t>(entry.Step)))
        framework::DebugLogError("[THostApp.ShowView]" + std::string("步骤未能打开：") + entry.Step);
    return true;
}

bool THostApp::ShowHome() {
    if (!FEntry) return false;
    const std::string before = FShell->CurFuncCode();
    FShell->SetCurFuncCode(HomePageCode);
    // A page made just now runs its first show by itself.
    const bool shownBefore = FFrame->PageOf(HomePageCode) != NoWindow;
    if (FEntry->ShowFrmView(FFrame->ContainerHandle())) {
        if (shownBefore) RefreshEarlierHome();
        return true;
    }
    FShell->SetCurFuncCode(before);
    return false;
}

void THostApp::RefreshEarlierHome() {
    if (FShell->CurSubAppCode() != EarlierLayoutCode) return;
    const THandle home = FFrame->PageOf(HomePageCode);
    if (home != NoWindow)
        FWindows.PostMessage(home, hostlib::MsgPageShowAgain, 0, hostlib::PageShowAgainFromHost);
}

void THostApp::OpenSettingsCentre(std::string_view params) {
    // The host's own 系统设置 goes through the entry plug-in, which names the pages to hide
    // and opens the centre again with them (never twice: the second call names them).
    using TShowSystemSetting = void (*)(intptr_t, intptr_t, intptr_t);
    const bool fromPlugin = ParamNamed(params, "FunTitle") || ParamNamed(params, "NoVisibleMenus");
    if (!fromPlugin && !FInSystemSetting && FEntry) {
        if (auto show = reinterpret_cast<TShowSystemSetting>(FEntry->Export("ShowSystemSetting"))) {
            FInSystemSetting = true;
            show(0, 0, 0);
            FInSystemSetting = false;
            return;
        }
    }
    QDialog dialog(FFrame.get());
    dialog.setObjectName("SettingsCentre");
    dialog.setWindowTitle(QStringLiteral("系统设置"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    const std::string hidden = ParamNamed(params, "NoVisibleMenus")
                                   ? shellview::GetParamValue(params, "NoVisibleMenus")
                                   : FShell->UserConfigParam("Settings", "NoVisibleMenus", "");
    for (const TSettingsExport& e : VisibleSettings(hidden)) {
        // Only the settings pages the entry plug-in offers.
        if (!FEntry || !FEntry->Export(e.Export)) continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(e.Title), list);
        item->setData(Qt::UserRole, QString::fromLatin1(e.Export));
    }
    if (list->count() == 0) layout->addWidget(new QLabel(QString::fromUtf8(NotProvidedText)));
    layout->addWidget(list);
    QObject::connect(
        list, &QListWidget::itemActivated, &dialog, [this, &dialog](QListWidgetItem* item) {
            using TShow = bool (*)(intptr_t, intptr_t, char**);
            if (!FEntry) return;
            auto show = reinterpret_cast<TShow>(
                FEntry->Export(item->data(Qt::UserRole).toString().toLatin1().constData()));
            std::vector<char> buffer(EntryBufferSize, '\0');
            char* address = buffer.data();
            // The page belongs to the settings centre, not to the function shown before it.
            const std::string before = FShell->CurFuncCode();
            FShell->SetCurFuncCode(SettingsCentreCode);
            if (!show || !show(0, FFrame->ContainerHandle(), &address)) {
                FShell->SetCurFuncCode(before);
                return;
            }
            // The list was only the way to the page: it goes, so that the page is usable at once.
            dialog.accept();
        });
    dialog.exec();
}

}  // namespace host
