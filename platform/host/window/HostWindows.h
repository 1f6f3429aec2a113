#pragma once

#include <QMainWindow>
#include <QPointer>
#include <unordered_map>

#include "host/window/IHostWindows.h"

namespace host {

// The host's registry of windows: handles are ids counted from 1, each holding a guarded pointer
// that turns null when its widget is destroyed.
class THostWindows : public IHostWindows {
public:
    THandle RegisterWindow(QWidget* widget) override;
    QWidget* FindWindow(THandle handle) override;
    bool IsWindow(THandle handle) override { return FindWindow(handle) != nullptr; }
    intptr_t SendMessage(THandle handle, uint32_t msg, intptr_t wParam, intptr_t lParam) override;
    bool PostMessage(THandle handle, uint32_t msg, intptr_t wParam, intptr_t lParam) override;

private:
    std::unordered_map<THandle, QPointer<QWidget>> FWindows;
    THandle FNext = 1;
};

// The host's main window stand-in: a frame with a container into which one view at a time is
// embedded through the embedding messages. The container resizes its view with itself; a view
// that reports its closing is released.
class THostMainWindow : public QMainWindow {
public:
    explicit THostMainWindow(THostWindows& windows, QWidget* parent = nullptr);
    ~THostMainWindow() override;

    QWidget* ViewContainer() const { return FContainer; }
    THandle ContainerHandle() const { return FContainerHandle; }
    THandle CurrentView() const { return FView; }
    // Sends the view the attach message with the container's size; false for an unknown handle.
    bool EmbedView(THandle view);
    // Closes the current view; it reports its closing and the host releases it.
    void CloseView();
    int HandleChanges() const { return FHandleChanges; }
    int ClosedReports() const { return FClosedReports; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    THostWindows& FWindows;
    QWidget* FContainer;
    THandle FContainerHandle;
    THandle FView = NoWindow;
    int FHandleChanges = 0;
    int FClosedReports = 0;
};

}  // namespace host
