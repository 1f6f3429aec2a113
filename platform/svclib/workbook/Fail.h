#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// The readers' and writers' error texts, one place for each kind of failure.
namespace workbook::detail {

[[noreturn]] void FailNotFound(const std::string& file);
// Not a readable workbook, or damaged; `detail` says where.
[[noreturn]] void FailFormat(const std::string& file, std::string_view detail);
// A date cell whose value no text can show; `row` and `col` count from 0.
[[noreturn]] void FailDate(const std::string& file, const std::string& sheet, uint32_t row,
                           uint32_t col);
[[noreturn]] void FailLimit(const std::string& file, std::string_view detail);
[[noreturn]] void FailCancelled(const std::string& file);
// Stops the read (an error of kind Cancelled) once the caller's cancel flag is set.
inline void CheckCancel(const std::atomic<bool>* cancel, const std::string& file) {
    if (cancel && cancel->load(std::memory_order_relaxed)) FailCancelled(file);
}
[[noreturn]] void FailUnsafe(const std::string& file, std::string_view entry);
[[noreturn]] void FailIo(const std::string& file, std::string_view detail);
[[noreturn]] void FailWrite(const std::string& file, std::string_view detail);

}  // namespace workbook::detail
