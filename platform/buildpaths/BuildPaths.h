#pragma once

#include <filesystem>
#include <string_view>

// Where the build put its outputs and where the sources lie, looked up when a test runs, so that
// no compile unit carries an absolute path of one checkout (a compiler cache then serves a fresh
// clone in another folder).
namespace buildpaths {

// The build folder: ULV_BUILD_DIR (set for every test), else the nearest folder above the running
// program that holds the build's CMakeCache.txt. Throws std::runtime_error when there is none.
const std::filesystem::path& BuildDir();

// The source root: ULV_SOURCE_DIR (set for every test), else the build cache's source folder.
const std::filesystem::path& SourceDir();

// The lookups behind them when the environment names no folder: the nearest folder above
// `program` that holds CMakeCache.txt, and the source folder the cache of `buildDir` names.
// Both throw std::runtime_error when there is none.
std::filesystem::path BuildDirAbove(const std::filesystem::path& program);
std::filesystem::path SourceDirOf(const std::filesystem::path& buildDir);

// A path relative to the build folder or the source root ("lib/libsvclib.so", "data").
// Throws std::invalid_argument for an empty or absolute path, or one that climbs out with "..".
std::filesystem::path BuildPath(std::string_view relative);
std::filesystem::path SourcePath(std::string_view relative);

}  // namespace buildpaths
