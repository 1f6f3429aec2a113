#include "framework/f_DBIntf.h"

#include <filesystem>
#include <system_error>

#include "rtl/Text.h"
#include "winapi/Module.h"

namespace framework {

namespace {

// "NewDBService" fills the variable with a counted reference to the service.
using NewDBServiceProc = void (*)(void** service);

struct TDBLibrary {
    winapi::TLibrary Library;
    std::string Path;
    NewDBServiceProc NewDBService = nullptr;

    ~TDBLibrary() { Free(); }

    void Free() {
        NewDBService = nullptr;
        Library.Unload();
        Path.clear();
    }
};

TDBLibrary& DB() {
    static TDBLibrary db;
    return db;
}

}  // namespace

bool LoadDBLibrary(std::string_view path) {
    auto& db = DB();
    if (db.Library.Loaded()) return true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return false;
    const std::string trimmed = rtl::Trim(path);
    if (!db.Library.Load(trimmed)) return false;
    db.Path = trimmed;
    db.NewDBService = db.Library.Proc<NewDBServiceProc>("NewDBService");
    return db.Library.Loaded();
}

rtl::Ref<rtl::IInterface> CreateDBService(std::string_view path) {
    auto& db = DB();
    if (!db.NewDBService && !LoadDBLibrary(path)) return {};
    if (!db.NewDBService) return {};
    void* service = nullptr;
    db.NewDBService(&service);
    // The database service's interface has IInterface as its primary base.
    return rtl::Ref<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(service));
}

void FreeDBLibrary() { DB().Free(); }

std::string DBLibraryPath() { return DB().Path; }

}  // namespace framework
