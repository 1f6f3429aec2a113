#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Text.h"

namespace codedict {

// The line break of the dictionaries' texts.
inline constexpr const char* CRLF = "\r\n";

// A plain list of texts whose lookup finds the first occurrence, ASCII letter case ignored (the
// hashed TCodeList of the base classes finds the last one). For the dictionaries that keep
// parallel lists outside the three-column table.
class TTextList {
public:
    void Clear() { FItems.clear(); }
    void Add(std::string text) { FItems.push_back(std::move(text)); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const std::vector<std::string>& Items() const { return FItems; }

    // The item at the index, empty outside the list.
    std::string Item(int32_t index) const {
        return index >= 0 && index < Count() ? FItems[index] : std::string();
    }
    // -1 when absent.
    int32_t IndexOf(std::string_view text) const {
        for (int32_t i = 0; i < Count(); ++i) {
            if (rtl::SameText(FItems[i], text)) return i;
        }
        return -1;
    }
    // Every item followed by CR LF.
    std::string Text() const {
        std::string text;
        for (const auto& item : FItems) {
            text += item;
            text += "\r\n";
        }
        return text;
    }

private:
    std::vector<std::string> FItems;
};

// The item of `values` at the position of the first `key` in `keys`; empty when absent.
inline std::string ParallelItem(const TTextList& keys, const TTextList& values,
                                std::string_view key) {
    return values.Item(keys.IndexOf(key));
}

}  // namespace codedict
