#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/window/HostWindows.h"
#include "hostlib/HostMessages.h"

class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QLabel;

// The host's main frame: navigation from the visible function codes beside the page container
// into which the plug-ins' pages are embedded. It answers the frame messages of the plug-ins.
namespace host {

// One entry of the navigation.
struct TNavEntry {
    std::string Code;
    std::string Name;
    // The heading the entry stands under; entries of one group follow each other. Empty: none.
    std::string Group = {};
};

// What the frame asks of the rest of the host when a message needs it.
struct TFrameHandlers {
    // 1296: online help for the function being shown.
    std::function<void(const std::string& funcCode)> Help;
    // Navigation click.
    std::function<void(const std::string& funcCode)> Open;
    // A closed page gave way to the page of `funcCode` ("" for none).
    std::function<void(const std::string& funcCode)> Shown;
    // 3074: the reply parameter string for an inner request (without its reply key).
    std::function<std::string(uintptr_t code, const std::string& params)> Inner;
};

// The frame's first size on a screen whose work area is `workArea` (invalid: unknown).
QSize FrameSizeFor(const QSize& workArea);

class TDesktopCloseFilter;

class TMainFrame : public QMainWindow {
public:
    TMainFrame(THostWindows& windows, TFrameHandlers handlers, QWidget* parent = nullptr);
    ~TMainFrame() override;

    THandle Handle() const { return FHandle; }
    THandle ContainerHandle() const { return FContainerHandle; }
    QWidget* Container() const;
    void SetNavigation(const std::vector<TNavEntry>& entries);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The navigation's function codes, in order, and showing or hiding one entry.
    std::vector<std::string> MenuCodes() const;
    void SetMenuVisible(const std::string& code, bool visible);
    bool MenuVisible(const std::string& code) const;

    // Embeds `page` (the function `funcCode`) and shows it; returns its handle.
    THandle ShowPage(QWidget* page, const std::string& funcCode);
    // Attaches the plug-in's view `view` into the page container (the attach message with the
    // container's size) and shows it as the page of `funcCode`; false for an unknown handle.
    bool EmbedView(THandle view, const std::string& funcCode);
    // The living page shown for `funcCode` (or another code of the same function), NoWindow
    // when none.
    THandle PageOf(const std::string& funcCode);
    // Destroys every page: the views of plug-ins go before their libraries are unloaded.
    void DestroyPages();
    // A page holds hostlib::PageBusyProperty.
    bool PageBusy();
    // A page is at work while it pumps the events itself: it holds hostlib::PageBusyProperty, or
    // a progress window of the host shows.
    bool Working();
    // A close must wait: a page works, or a modal window (a dialog, a progress window) is open
    // and whatever opened it waits for it further up the stack.
    bool MustWaitToClose();
    // A close asked for while a page was at work, held until the work has ended.
    bool CloseWaiting() const { return FCloseWaiting; }
    // The desktop asked the frame to close while a modal window blocks it: the windowing system
    // drops such a close, so it is held here and done once the work has ended.
    void HoldClose() { FCloseWaiting = true; }
    // Closes each page but `keep`, the one shown first, and forgets it. A page that refuses
    // (an edit it can't end) is shown and stays; false then, and the pages after it stay too.
    bool CloseOtherPages(THandle keep = NoWindow);
    // The pages shown, by handle, with their function codes.
    const std::map<THandle, std::string>& Pages() const { return FPages; }
    bool NavigationVisible() const;
    // Stores a reply for an inner request under its key.
    void StoreReply(const std::string& key, const std::string& reply) { FReplies[key] = reply; }
    std::string TakeReply(const std::string& key, bool& found);
    int FrameFunctionNotices() const { return FFrameFunctionNotices; }
    // Sends every page the message (1303 after a skin change, 1334 notification, 1335 object).
    void BroadcastToPages(uint32_t msg, intptr_t wParam, intptr_t lParam);

protected:
    bool event(QEvent* e) override;
    // The pages close first, as on a company switch: an edit in progress ends in its page (and
    // is saved there); a page that cannot end it keeps the window open. A close that comes while
    // a page is at work (from the events the work pumps) waits until the event loop is back at
    // rest and no page works, then runs.
    void closeEvent(QCloseEvent* e) override;
    // The embedding messages the views send to the page container.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void MarkNavigation(const std::string& funcCode);
    // After a click on the navigation: the mark back on the page shown.
    void RestoreMark();
    // A heading stays shown while one of its entries is.
    void UpdateHeadings();
    // After `closing` closed: the page shown before it that is still open, else the empty one.
    void ShowPreviousPage(QWidget* closing);
    // Closes one page: the close message (1280) of the base forms, else the close of a window.
    bool ClosePage(THandle handle);

private:
    intptr_t HandleCopyData(const hostlib::TCopyData& data);

    THostWindows& FWindows;
    TFrameHandlers FHandlers;
    THandle FHandle;
    THandle FContainerHandle;
    QListWidget* FNavigation;
    // The entry marked for the page shown; a page of a code no entry has keeps the last one.
    QListWidgetItem* FMarked = nullptr;
    QStackedWidget* FContainer;
    QLabel* FCaption;
    std::map<THandle, std::string> FPages;
    // The pages in the order they were last shown: a page that closes gives way to the one
    // shown before it.
    std::vector<QPointer<QWidget>> FShownOrder;
    std::map<std::string, std::string> FReplies;
    std::string FCurrentFunc;
    // The page the frame is closing: its closed notice names no page.
    QPointer<QWidget> FClosing;
    bool FCloseWaiting = false;
    // Hears the desktop's close requests the windowing system would drop.
    std::unique_ptr<TDesktopCloseFilter> FDesktopClose;
    int FFrameFunctionNotices = 0;
};

}  // namespace host
