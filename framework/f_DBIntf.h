#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"

// Loading of the database library by path. The first library loaded serves the whole plug-in;
// it is freed when the plug-in unloads.
namespace framework {

// True at once when a library is already loaded, whatever `path` says; false when the file does
// not exist or cannot be loaded; otherwise loads the trimmed path and resolves "NewDBService".
bool LoadDBLibrary(std::string_view path);
// A new database service from "NewDBService" (loading `path` first when nothing is loaded yet);
// empty when the library or the export is missing.
rtl::Ref<rtl::IInterface> CreateDBService(std::string_view path);
// Forgets the export and frees the library.
void FreeDBLibrary();
// The path the loaded library came from, empty when none is loaded.
std::string DBLibraryPath();

}  // namespace framework
