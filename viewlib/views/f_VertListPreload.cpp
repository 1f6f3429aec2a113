/*
 * Fills the first level of list controls before they are opened, by replacing their BlankClick
 * handler with one that returns a kept list. PreloadItems does it directly; TAddressPreloader
 * reads on a worker and queues each result to the UI thread, where the controls are changed.
 */
#include "viewlib/views/f_VertListPreload.h"

#include <QMetaObject>
#include <QVariant>
#include <utility>

#include "rtl/HandOver.h"
#include "rtl/Thread.h"
#include "viewlib/controls/VertList.h"

namespace payeeview {

namespace {
constexpr const char* PreloadedMark = "ulvPreloaded";
}

bool IsPreloaded(const viewlib::TVertListControl& control) {
    return control.property(PreloadedMark).toBool();
}

void MarkPreloaded(viewlib::TVertListControl& control) {
    control.setProperty(PreloadedMark, true);
}

void SetPreloadedItems(viewlib::TVertListControl& control, const QStringList& items) {
    // An empty list leaves handler and mark alone, so the next drop-down asks again.
    if (items.isEmpty()) return;
    // The kept list answers every later drop-down instead of the owner's handler.
    control.Model().Handlers.BlankClick = [items] { return items; };
    MarkPreloaded(control);
}

void PreloadItems(viewlib::TVertListControl& control) {
    try {
        auto& blank = control.Model().Handlers.BlankClick;
        if (!blank) return;
        // blank refers to the handler that SetPreloadedItems overwrites; its answer is complete
        // before that happens.
        SetPreloadedItems(control, blank());
    } catch (...) {
    }
}

TAddressPreloader::TAddressPreloader(std::vector<QPointer<viewlib::TVertListControl>> controls,
                                     TRead read, std::function<void()> done, QObject* parent)
    : QObject(parent), FControls(std::move(controls)), FRead(std::move(read)),
      FDone(std::move(done)) {}

// The worker uses the members, so it must end before they are destroyed; this can block until all
// remaining reads are done.
TAddressPreloader::~TAddressPreloader() { Join(); }

void TAddressPreloader::Start() {
    if (FRunning) return;
    FRunning = true;
    FThread = rtl::StartThread([this] {
        for (const QPointer<viewlib::TVertListControl>& control : FControls) {
            QStringList items;
            try {
                // Runs once per control. If it throws, items stays empty and that control keeps
                // its own handler.
                items = FRead();
            } catch (...) {
            }
            // Controls are touched on the UI thread only.
            auto show = [control, items] {
                rtl::PublishHandOver();
                // By now the control may be deleted, which QPointer shows as null, or filled by
                // other means; then its list is kept.
                if (control && !IsPreloaded(*control)) SetPreloadedItems(*control, items);
            };
            rtl::PublishHandOver();
            QMetaObject::invokeMethod(this, std::move(show), Qt::QueuedConnection);
        }
        rtl::PublishHandOver();
        // Queued after all the lists to the same object, so it runs last. FRunning is cleared
        // here, meaning Running stays true until the lists are delivered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                rtl::PublishHandOver();
                FRunning = false;
                if (FDone) FDone();
            },
            Qt::QueuedConnection);
    });
}

void TAddressPreloader::Join() {
    if (FThread.joinable()) FThread.join();
}

}  // namespace payeeview
