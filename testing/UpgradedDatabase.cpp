#include "testing/UpgradedDatabase.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "rtl/FileSafety.h"
#include "buildpaths/BuildPaths.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// A changed, added or renumbered script gives another name, hence a new template.
std::string ScriptsKey() {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    auto add = [&hash](std::string_view bytes) {
        for (const unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    for (const auto& script : dbupgrade::UpgradeScripts()) {
        add(std::to_string(script.Level));
        add(std::string_view("\0", 1));
        add(script.Name);
        add(std::string_view("\0", 1));
        add(script.Sql);
        add(std::string_view("\0", 1));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void RemoveDatabaseFiles(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
}

// Tests run in parallel: each maker writes a file of its own and renames it into place, so a
// reader finds the whole template or none.
void MakeTemplate(const fs::path& file) {
    rtl::CreatePrivateFolders(file.parent_path());
    const fs::path temp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
    RemoveDatabaseFiles(temp);
    {
        auto service = dbgate::MakeDBService();
        auto db = service->OpenSQLite("UpgradedTemplate", temp.string());
        std::string error;
        if (!db || !dbupgrade::ApplyUpgrades(db.Get(), &error)) {
            RemoveDatabaseFiles(temp);
            throw std::runtime_error("cannot make the template database: " +
                                     service->GetLastError() + error);
        }
    }  // the last connection's close folds the log into the file
    std::error_code ec;
    if (fs::exists(temp.string() + "-wal", ec) && fs::file_size(temp.string() + "-wal", ec) > 0) {
        RemoveDatabaseFiles(temp);
        throw std::runtime_error("the template database kept a log: " + temp.string());
    }
    fs::rename(temp, file);
    RemoveDatabaseFiles(temp);
}

const fs::path& Template() {
    static const fs::path file = [] {
        fs::path cached = buildpaths::BuildPath("test-databases/schema-" + ScriptsKey() + ".db");
        std::error_code ec;
        if (!fs::is_regular_file(cached, ec)) MakeTemplate(cached);
        return cached;
    }();
    return file;
}

}  // namespace

void PlaceUpgradedDatabase(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return;
    const fs::path& source = Template();
    if (!file.parent_path().empty()) rtl::CreatePrivateFolders(file.parent_path());
    fs::copy_file(source, file);
    // It holds persons' data as soon as a test stores some.
    rtl::MakeFilePrivate(file);
}

}  // namespace testsupport
