#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <thread>
#include <vector>

namespace viewlib {
class TVertListControl;
}

// Filling the first level of address controls ahead of their first drop-down.
namespace payeeview {

// Whether the control holds its first level already (then a drop-down does not ask again).
bool IsPreloaded(const viewlib::TVertListControl& control);
void MarkPreloaded(viewlib::TVertListControl& control);
// Asks the control's level-1 handler once; a non-empty answer becomes the level-1 items the
// control keeps, and the control is marked. A control without a handler is left untouched;
// exceptions are swallowed (the control then asks on each drop-down as before).
void PreloadItems(viewlib::TVertListControl& control);
// Gives the control `items` as its kept level-1 items and marks it (nothing for an empty list).
void SetPreloadedItems(viewlib::TVertListControl& control, const QStringList& items);

// One worker that reads the level-1 lists of several controls off the UI thread (`read` must be
// thread-safe) and hands each list to its control by a queued call on the UI thread; `done`
// runs there after the last. The owner joins it (Join) before it goes.
class TAddressPreloader : public QObject {
public:
    using TRead = std::function<QStringList()>;
    TAddressPreloader(std::vector<QPointer<viewlib::TVertListControl>> controls, TRead read,
                      std::function<void()> done, QObject* parent = nullptr);
    ~TAddressPreloader() override;
    void Start();
    // Waits for the worker; the queued calls it made still run on the UI thread later.
    void Join();
    bool Running() const { return FRunning; }

private:
    std::vector<QPointer<viewlib::TVertListControl>> FControls;
    TRead FRead;
    std::function<void()> FDone;
    std::thread FThread;
    bool FRunning = false;
};

}  // namespace payeeview
