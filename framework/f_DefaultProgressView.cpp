#include "framework/f_DefaultProgressView.h"

#include "framework/f_MessagePump.h"

namespace framework {

rtl::Ref<svclib::IProgressView> ProgressViewOrDefault(rtl::Ref<svclib::IProgressView> view) {
    if (view) return view;
    return rtl::MakeRef<TDefaultProgressView>();
}

void FinishQuietly(svclib::IProgressView& view, bool pump) noexcept {
    try {
        view.Finish();
        if (pump) ProcessMessages();
    } catch (...) {
        // The scope's own outcome stands; a view that cannot finish changes nothing of it.
    }
}

}  // namespace framework
