/*
 * Fills the frame's menu from a fixed table of plug-in exports. On each opening the entries are
 * rebuilt from what the running plug-in exports and what its visibility queries answer. A click
 * looks the plug-in up again and calls the export through the function type that its Kind names.
 */
#include "FrameActions.h"

#include <QMenu>
#include <QMenuBar>

#include "host/IPlatformManager.h"
#include "hostlib/ParamString.h"
#include "rtl/NoDestructor.h"

namespace host {

namespace {

using TFrameCall = void (*)(intptr_t, intptr_t, char**);

// Calls `name` with a zeroed buffer and answers what the plug-in left in it.
std::string CallWithBuffer(TEntryPlugin& entry, const char* name, intptr_t first) {
    auto call = reinterpret_cast<TFrameCall>(entry.Export(name));
    if (!call) return {};
    std::vector<char> buffer(EntryBufferSize, '\0');
    char* address = buffer.data();
    call(first, 0, &address);
    // Ends the text within the buffer even if the plug-in filled all 4096 bytes without a
    // terminator.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

}  // namespace

namespace {

// The last field may be left out and is then Buffer. It must match the export's real signature,
// since the call casts a bare address on its word.
std::vector<TFrameAction> MakeFrameActions() {
    return {
        {"ShowMutilCompanyViewer", "多企业管理", "IsShowMutiCompany", false},
        {"SwitchVersion", "切换版本", "CanSwitchVersionVisible", false},
        {"OperationClick", "用户操作手册", nullptr, true},
        // The earlier layout's: its settings centre with the pages it hides, and its online help.
        {"ShowConfigInfoMgr", "系统设置", nullptr, true, TFrameCallKind::Values},
        {"ShowOnlineHelps", "在线帮助", nullptr, true, TFrameCallKind::BufferInt},
    };
}

}  // namespace

const std::vector<TFrameAction>& FrameActions() {
    // The program's own: it lives until the process is gone.
    static const rtl::NoDestructor<const std::vector<TFrameAction>> actions(MakeFrameActions());
    return *actions;
}

// True means that the export was found and called, not that it succeeded: the reply text and the
// int32_t result are dropped.
bool CallFrameAction(TEntryPlugin& entry, const TFrameAction& action, intptr_t first) {
    void* address = entry.Export(action.Export);
    if (!address) return false;
    switch (action.Kind) {
        case TFrameCallKind::Buffer:
            CallWithBuffer(entry, action.Export, first);
            break;
        case TFrameCallKind::Values:
            reinterpret_cast<void (*)(intptr_t, intptr_t, intptr_t)>(address)(first, 0, 0);
            break;
        case TFrameCallKind::BufferInt: {
            std::vector<char> buffer(EntryBufferSize, '\0');
            char* text = buffer.data();
            reinterpret_cast<int32_t (*)(intptr_t, intptr_t, char**)>(address)(first, 0, &text);
            break;
        }
    }
    return true;
}

// An action without a query is offered as soon as its export exists. Otherwise the query must
// answer "1"; if the query export itself is missing, the text is empty and the action stays
// hidden.
bool FrameActionOffered(TEntryPlugin& entry, const TFrameAction& action) {
    if (!entry.Export(action.Export)) return false;
    if (!action.VisibleWhen) return true;
    return shellview::GetParamValue(CallWithBuffer(entry, action.VisibleWhen, 0),
                                    "ChannelCanVisible") == "1";
}

void InstallFrameMenu(QMainWindow& frame, std::function<TEntryPlugin*()> entry,
                      intptr_t frameHandle) {
    QMenu* menu = frame.menuBar()->addMenu(QStringLiteral("系统"));
    menu->setObjectName("FrameActions");
    // Asked each time it opens: the company and the layout may have changed since.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, entry, frameHandle] {
        // Clearing deletes the menu's own items along with their click connections, so neither
        // pile up over repeated openings.
        menu->clear();
        TEntryPlugin* plugin = entry();
        for (const TFrameAction& action : FrameActions()) {
            if (!plugin || !FrameActionOffered(*plugin, action)) continue;
            QAction* item = menu->addAction(QString::fromUtf8(action.Title));
            item->setObjectName(action.Export);
            const intptr_t first = action.FrameOwned ? frameHandle : 0;
            // Captures the getter and not the plug-in pointer, because the plug-in may have gone
            // between opening and click. The reference to action stays valid since the table is
            // never destroyed.
            QObject::connect(item, &QAction::triggered, menu, [entry, first, &action] {
                if (TEntryPlugin* running = entry()) CallFrameAction(*running, action, first);
            });
        }
        // Reached with no plug-in running or nothing offered; the disabled line tells the user so
        // instead of an empty menu.
        if (menu->isEmpty())
            menu->addAction(QString::fromUtf8(NotProvidedText))->setEnabled(false);
    });
}

}  // namespace host
