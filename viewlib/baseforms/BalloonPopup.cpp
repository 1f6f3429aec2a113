/*
 * Joins title and text into one string and shows it through the host as a balloon below the anchor
 * window.
 */
#include "viewlib/baseforms/BalloonPopup.h"

#include "hostlib/HostLib.h"

namespace shellview::forms {

void TBalloonPopup::ShowText(std::string_view text, int32_t x, int32_t y) {
    Kind = 2;
    Popup(text, "", x, y);
}

void TBalloonPopup::Popup(std::string_view text, std::string_view title, int32_t x, int32_t y) {
    X = x;
    Y = y;
    std::string shown;
    if (!title.empty()) shown.append(title).append("\n");
    shown.append(text);
    hostlib::DoPopupBalloon(Anchor, shown, hostlib::TBalloonPlacement::Below);
}

// Names no anchor: the call is not limited to this object's balloon.
void TBalloonPopup::Hide() { hostlib::CloseBalloons(); }

}  // namespace shellview::forms
