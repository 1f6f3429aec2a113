#include "framework/f_DefaultProgressView.h"

namespace framework {

rtl::Ref<svclib::IProgressView> ProgressViewOrDefault(rtl::Ref<svclib::IProgressView> view) {
    if (view) return view;
    return rtl::MakeRef<TDefaultProgressView>();
}

}  // namespace framework
