#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "workbook/Reader.h"

namespace workbook {

// The spreadsheet program that converts what the readers cannot read: "libreoffice" or "soffice"
// on the PATH; nullopt when neither is installed.
std::optional<std::filesystem::path> FindConverter();

// The time a conversion's timeout is measured on.
using TConvertClock = std::function<std::chrono::steady_clock::time_point()>;

// Converts `file` to .xlsx with `program --headless --convert-to xlsx` into `outDir` (a private
// folder; the program's profile goes there too) and answers the converted file. The program runs
// without a shell, in its own process group, and is killed (with its group) once `clock` shows
// `timeout` passed since the start.
// Throws workbook::EWorkbookError of kind Convert.
std::filesystem::path ConvertToXlsx(const std::filesystem::path& file,
                                    const std::filesystem::path& outDir,
                                    const std::filesystem::path& program,
                                    std::chrono::milliseconds timeout,
                                    const TConvertClock& clock = std::chrono::steady_clock::now);

}  // namespace workbook
