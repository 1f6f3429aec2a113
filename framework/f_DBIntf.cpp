#include "framework/f_DBIntf.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "rtl/NoDestructor.h"
#include "rtl/Text.h"
#include "winapi/Module.h"
#include "winapi/ProcessEnd.h"

namespace framework {

namespace {

// "NewDBService" fills the variable with a counted reference to the service.
using NewDBServiceProc = void (*)(void** service);

struct TDBLibrary {
    winapi::TLibrary Library;
    std::string Path;
    NewDBServiceProc NewDBService = nullptr;

    void Free() {
        NewDBService = nullptr;
        Library.Unload();
        Path.clear();
    }
};

// Never destroyed: the process's end leaves the database library to the threads still using it;
// the module's unload frees it.
TDBLibrary& DB() {
    static rtl::NoDestructor<TDBLibrary> db;
    return *db;
}

// Priority 101: after the module's static destructors, which may still ask for it.
[[gnu::destructor(101)]] void FreeAtUnload() {
    if (winapi::ProcessEnding()) return;
    DB().Free();
    // Moved out (an assignment would keep the path's memory): nothing left on the heap.
    const winapi::TLibrary gone = std::move(DB().Library);
    std::string().swap(DB().Path);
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
