#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svclib {

// The captions of a dialog's buttons given as one text separated by ";". Empty parts are dropped;
// with none left the dialog gets the one button `fallback`.
inline std::vector<std::string> SplitButtonCaptions(std::string_view captions,
                                                    std::string_view fallback) {
    std::vector<std::string> out;
    while (!captions.empty()) {
        const size_t cut = captions.find(';');
        const std::string_view part = captions.substr(0, cut);
        if (!part.empty()) out.emplace_back(part);
        if (cut == std::string_view::npos) break;
        captions.remove_prefix(cut + 1);
    }
    if (out.empty()) out.emplace_back(fallback);
    return out;
}

// The answer of a dialog closed without a button: its last one, which takes no decision
// ("取消").
inline int32_t LastButton(std::string_view captions, std::string_view fallback) {
    return static_cast<int32_t>(SplitButtonCaptions(captions, fallback).size());
}

}  // namespace svclib
