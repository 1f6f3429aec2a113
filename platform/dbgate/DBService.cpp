#include "dbgate/DBService.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>
#include <vector>

#include "dbgate/DBMechanism.h"

namespace dbgate {

namespace fs = std::filesystem;

namespace {

struct ConnectionEntry {
    std::string Name;
    std::string Path;
};

// Whether `inner` lies below `outer`; both absolute, links resolved.
bool LiesBelow(const fs::path& inner, const fs::path& outer) {
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

}  // namespace

std::string ResolveDatabasePath(const fs::path& base, std::string_view database,
                                std::string& error) {
    try {
        std::string text(database);
        for (char& c : text)
            if (c == '\\') c = '/';
        if (text.empty()) {
            error = "no database is named.";
            return {};
        }
        if (text.find("..") != std::string::npos) {
            error = "the database path must not contain \"..\".";
            return {};
        }
        std::error_code ec;
        const fs::path named(text);
        if (named.is_absolute()) {
            if (fs::exists(named, ec)) return named.lexically_normal().string();
            // Written by an earlier run where the installation lay before it was moved.
            const fs::path here = (base / named.filename()).lexically_normal();
            if (!base.empty() && named.has_filename() && fs::is_regular_file(here, ec))
                return here.string();
            return named.lexically_normal().string();
        }
        const fs::path folder = fs::absolute(base, ec).lexically_normal();
        if (ec || base.empty()) {
            error = "no folder to find the database " + text + " in.";
            return {};
        }
        const fs::path path = (folder / named).lexically_normal();
        // Through the links that exist so far: a link inside the folder may not lead out of it.
        const fs::path realFolder = fs::weakly_canonical(folder, ec);
        const fs::path realPath = ec ? fs::path() : fs::weakly_canonical(path, ec);
        if (ec || !LiesBelow(realPath, realFolder)) {
            error = "the database " + text + " lies outside " + folder.string() + ".";
            return {};
        }
        return path.string();
    } catch (const std::exception& e) {
        error = std::string("the database path cannot be read: ") + e.what();
        return {};
    }
}

std::string SQLiteConnectionString(const std::string& absolutePath) {
    const std::string prefix = "Provider=wxsqlite3.dll;Data Source=";
    if (absolutePath.find_first_of(";\"") == std::string::npos &&
        rtl::Trim(absolutePath) == absolutePath)
        return prefix + absolutePath;
    // Quoted, so that DataSourceOf gives the path back whole.
    return prefix + "\"" + rtl::ReplaceAll(absolutePath, "\"", "\"\"") + "\"";
}

rtl::Ref<IDBService> MakeDBService() { return rtl::MakeRef<TDBService>(); }

bool TDBService::Fail(std::string text) {
    FLastError = std::move(text);
    return false;
}

std::string TDBService::GetLastError() {
    std::lock_guard lock(FLock);
    return FLastError;
}

rtl::Ref<IDBMechanism> TDBService::GetConnection(std::string_view name) {
    std::lock_guard lock(FLock);
    auto it = FConnections.find(name);
    return it == FConnections.end() ? rtl::Ref<IDBMechanism>() : it->second;
}

bool TDBService::LoadConnectionFile(std::string_view baseFolderOrName, std::string_view xmlPath,
                                    int32_t, int32_t) {
    std::lock_guard lock(FLock);
    try {
        std::error_code ec;
        const fs::path file = fs::absolute(fs::path(xmlPath), ec);
        if (ec || xmlPath.empty()) return Fail("No connection file was given.");
        fs::path base;
        std::string wanted;
        if (!baseFolderOrName.empty() && fs::is_directory(fs::path(baseFolderOrName), ec)) {
            base = fs::absolute(fs::path(baseFolderOrName), ec);
        } else {
            base = file.parent_path();
            wanted = std::string(baseFolderOrName);
        }

        pugi::xml_document doc;
        // The parser expands no entities beyond the predefined ones; a document type
        // declaration is kept in the tree only to refuse it.
        pugi::xml_parse_result parsed =
            doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_doctype);
        if (!parsed)
            return Fail("Cannot read the connection file " + file.string() + ": " +
                        parsed.description());
        for (pugi::xml_node node : doc.children())
            if (node.type() == pugi::node_doctype)
                return Fail("The connection file must not declare a document type.");
        pugi::xml_node root = doc.child("Connections");
        if (!root) return Fail("The connection file has no Connections element.");

        std::vector<ConnectionEntry> entries;
        for (pugi::xml_node node : root.children("Connection")) {
            std::string name = rtl::Trim(node.attribute("Name").as_string());
            std::string type = rtl::Trim(node.attribute("Type").as_string());
            std::string database = rtl::Trim(node.attribute("Database").as_string());
            if (name.empty()) return Fail("A connection has no name.");
            if (!rtl::SameText(type, "SQLITE"))
                return Fail("Connection " + name + ": the database type \"" + type +
                            "\" is not supported.");
            if (database.empty()) return Fail("Connection " + name + " names no database.");
            std::string error;
            std::string path = ResolveDatabasePath(base, database, error);
            if (path.empty()) return Fail("Connection " + name + ": " + error);
            entries.push_back({name, std::move(path)});
        }
        if (entries.empty()) return Fail("The connection file holds no connection.");
        if (!wanted.empty()) {
            bool found = false;
            for (const auto& e : entries) found = found || rtl::SameText(e.Name, wanted);
            if (!found) return Fail("The connection file has no connection " + wanted + ".");
        }
        for (const auto& e : entries)
            FConnections[e.Name] = rtl::MakeRef<TDBMechanism>(SQLiteConnectionString(e.Path));
        FLastError.clear();
        return true;
    } catch (const std::exception& e) {
        return Fail(std::string("Cannot load the connection file: ") + e.what());
    }
}

rtl::Ref<IDBMechanism> TDBService::OpenSQLite(std::string_view name, std::string_view dbPath) {
    std::lock_guard lock(FLock);
    try {
        if (dbPath.find("..") != std::string_view::npos) {
            Fail("The database path must not contain \"..\".");
            return {};
        }
        std::string path(dbPath);
        if (path != ":memory:") path = fs::absolute(fs::path(path)).lexically_normal().string();
        auto db = rtl::MakeRef<TDBMechanism>(SQLiteConnectionString(path));
        if (!db->SetConnected(true)) {
            Fail(db->GetLastError());
            return {};
        }
        FConnections[std::string(name)] = db;
        return db;
    } catch (const std::exception& e) {
        Fail(std::string("Cannot open the database: ") + e.what());
        return {};
    }
}

}  // namespace dbgate
