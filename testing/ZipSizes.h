#pragma once

// Packages that lie about their parts' sizes, made from honest ones.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Writes `size` as the unpacked size of `part` into both of the package's headers of it (the
// local one and the directory's), leaving its data as it is. False when the package does not
// hold the part once in each.
inline bool DeclarePartSize(const std::filesystem::path& path, const std::string& part,
                            uint32_t size) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto u16 = [&](size_t at) {
        return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8;
    };
    struct THeader {
        std::string Signature;
        size_t NameLength, Name, Size;
    };
    int patched = 0;
    for (const THeader& h : {THeader{std::string("PK\x03\x04", 4), 26, 30, 22},
                             THeader{std::string("PK\x01\x02", 4), 28, 46, 24}}) {
        for (size_t at = bytes.find(h.Signature); at != std::string::npos;
             at = bytes.find(h.Signature, at + 4)) {
            if (at + h.Name > bytes.size() ||
                bytes.compare(at + h.Name, u16(at + h.NameLength), part) != 0)
                continue;
            for (int b = 0; b < 4; ++b) bytes[at + h.Size + b] = char((size >> (8 * b)) & 0xFF);
            ++patched;
        }
    }
    if (patched != 2) return false;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

}  // namespace testsupport
