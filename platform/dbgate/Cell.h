#pragma once

#include <cstdint>
#include <string_view>

namespace dbgate {

// One stored value of a result row.
struct TCell {
    enum class Type : uint8_t { Null, Int, Float, Text, Blob };
    Type Kind = Type::Null;
    int64_t Int = 0;
    double Float = 0;
    std::string_view Bytes;  // Text and Blob; points into the result set
};

}  // namespace dbgate
