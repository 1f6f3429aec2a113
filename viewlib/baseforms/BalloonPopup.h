#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostlib/IHostShell.h"

// A thin wrapper around the host's balloon: the company views' tool tips on grid cells.
namespace shellview::forms {

class TBalloonPopup {
public:
    uint8_t Kind = 0;
    uint8_t Flag = 1;
    std::array<uint8_t, 16> Rect{};
    int32_t Value = 0;
    // Display time in milliseconds.
    int32_t DisplayTime = 5000;
    int32_t Reserved1 = 0, Reserved2 = 0;
    // The host window the balloon points at; the host's balloons hang on a window, so X and Y
    // are only kept.
    hostlib::THandle Anchor = -1;
    int32_t X = 0, Y = 0;

    // Kind 2, no title.
    void ShowText(std::string_view text, int32_t x, int32_t y);
    // The title, when there is one, goes on the first line.
    void Popup(std::string_view text, std::string_view title, int32_t x, int32_t y);
    void Hide();
};

}  // namespace shellview::forms
