#pragma once

#include <string>
#include <string_view>

// The name of a person's exported deduction workbook. Names and numbers come from imports and the
// tax authority: a separator or control character in them must never lead the file out of the
// export folder, so each is replaced by "_", and a part that is only dots becomes "_".
namespace deductcore {

inline std::string ExportFilePart(std::string_view text) {
    std::string part;
    part.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        part += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    if (part.find_first_not_of('.') == std::string::npos) part = "_";
    return part;
}

inline std::string ExportFileName(std::string_view name, std::string_view number) {
    return "【" + ExportFilePart(name) + "】_【" + ExportFilePart(number) + "】的专项附加扣除信息.xls";
}

}  // namespace deductcore
