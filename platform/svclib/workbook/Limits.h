#pragma once

#include <atomic>
#include <cstdint>

namespace workbook {

// Bounds that a hostile file cannot push the readers past. Exceeding one is an EWorkbookError of
// kind Limit; nothing is read beyond it.
struct Limits {
    // Size of the file itself.
    uint64_t MaxFileBytes = 512ull << 20;
    // Bytes unpacked from a package in all, and from one part.
    uint64_t MaxUncompressedBytes = 1ull << 30;
    uint64_t MaxPartBytes = 512ull << 20;
    // Entries of a package.
    uint32_t MaxParts = 10000;
    // Row and column indexes a sheet may use (the largest a workbook can have by default).
    uint32_t MaxRows = 1048576;
    uint32_t MaxColumns = 16384;
    // Cells handed out by all the sheets of one workbook, counting the empty ones up to each
    // row's last value.
    uint64_t MaxCells = 200'000'000;
    // Items of a package's shared-strings table and the bytes of their texts (further bounded
    // by the package's size).
    uint64_t MaxSharedStrings = 16'000'000;
    uint64_t MaxSharedStringBytes = 512ull << 20;
    // When set, the readers stop with an error of kind Cancelled as soon as they see it set
    // (checked per row and per shared string): a caller's time budget. Borrowed; it must outlive
    // the read.
    const std::atomic<bool>* Cancel = nullptr;
};

}  // namespace workbook
