/*
 * Resolves paths in the build and source trees at run time. Each root comes from its environment
 * variable when that is set and not empty; otherwise the build root is searched for upwards from
 * the running executable, and the source root is read from the cache in that build root. Relative
 * paths are checked before they are joined to a root.
 */
#include "buildpaths/BuildPaths.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "rtl/PluginOwned.h"

namespace buildpaths {

namespace {

namespace fs = std::filesystem;

constexpr const char* CacheFileName = "CMakeCache.txt";
// The leading newline ties the match to a line start, so OLD_CMAKE_HOME_DIRECTORY does not match.
constexpr std::string_view SourceKey = "\nCMAKE_HOME_DIRECTORY:INTERNAL=";
// The source entry lies near the top of the cache; more than this is not read.
constexpr std::streamsize MaxCacheBytes = 1 << 20;

fs::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

fs::path Under(const fs::path& root, std::string_view relative) {
    const fs::path path(relative);
    bool climbs = false;
    // Any ".." part is refused, even in "a/../b", which would stay inside.
    for (const fs::path& part : path) climbs = climbs || part == "..";
    if (path.empty() || path.is_absolute() || climbs)
        throw std::invalid_argument("not a path inside the tree: \"" + std::string(relative) +
                                    "\"");
    return root / path;
}

}  // namespace

fs::path BuildDirAbove(const fs::path& program) {
    std::error_code ec;
    for (fs::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / CacheFileName, ec)) return dir;
        // The parent of "/" is "/" again, so without this break the loop would never end.
        if (dir == dir.root_path()) break;
    }
    throw std::runtime_error("no build folder: no folder above " + program.string() + " holds " +
                             CacheFileName);
}

fs::path SourceDirOf(const fs::path& buildDir) {
    const fs::path cache = buildDir / CacheFileName;
    std::ifstream in(cache, std::ios::binary);
    std::string text(static_cast<size_t>(MaxCacheBytes), '\0');
    in.read(text.data(), MaxCacheBytes);
    // A missing cache reads 0 bytes and so ends in the throw below.
    text.resize(static_cast<size_t>(in.gcount()));
    // Lets an entry on the very first line match SourceKey too.
    text.insert(text.begin(), '\n');
    if (const size_t at = text.find(SourceKey); at != std::string::npos) {
        const size_t begin = at + SourceKey.size();
        const size_t end = text.find_first_of("\r\n", begin);
        // Without a line end the value may be cut off by the size limit, so it counts as absent.
        if (end != std::string::npos && end > begin) return text.substr(begin, end - begin);
    }
    throw std::runtime_error("no source folder: " + cache.string() + " names none");
}

// Programs (tests, the tax server) keep them until the process is gone.
const fs::path& BuildDir() {
    static rtl::TPluginOwned<const fs::path> dir;
    return dir.Get([] {
        if (fs::path env = FromEnvironment("ULV_BUILD_DIR"); !env.empty()) return env;
        return BuildDirAbove(fs::read_symlink("/proc/self/exe"));
    });
}

const fs::path& SourceDir() {
    static rtl::TPluginOwned<const fs::path> dir;
    return dir.Get([] {
        if (fs::path env = FromEnvironment("ULV_SOURCE_DIR"); !env.empty()) return env;
        return SourceDirOf(BuildDir());
    });
}

fs::path BuildPath(std::string_view relative) { return Under(BuildDir(), relative); }

fs::path SourcePath(std::string_view relative) { return Under(SourceDir(), relative); }

}  // namespace buildpaths
