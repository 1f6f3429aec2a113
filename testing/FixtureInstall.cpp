#include "testing/FixtureInstall.h"

#include <array>
#include <cstring>
#include <fstream>

#include "rtl/Exceptions.h"

namespace testsupport {

TFixtureInstall::TFixtureInstall() : FRoot(winapi::NewTempFolder("install")), FGuard(FRoot) {
    std::filesystem::create_directories(FRoot / "Common");
    std::filesystem::create_directories(UserDataDir());
}

std::string TFixtureInstall::AddFile(const std::filesystem::path& built, std::string_view folder) {
    const std::filesystem::path relative = std::filesystem::path(folder) / built.filename();
    std::filesystem::create_directories(FRoot / folder);
    std::filesystem::copy_file(built, FRoot / relative,
                               std::filesystem::copy_options::overwrite_existing);
    return relative.generic_string();
}

void TFixtureInstall::WriteServiceConfig(const std::vector<std::string>& entries) const {
    std::ofstream out(FRoot / "ServiceConfig.app", std::ios::binary | std::ios::trunc);
    out << "[Default]\nProfile=" << ProductCode << "\n\n[" << ProductCode << "]\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "Plugin" << i + 1 << "=" << entries[i] << "\n";
    if (!out) throw rtl::EFileError("Cannot write " + (FRoot / "ServiceConfig.app").string());
}

bool TServiceLibrary::Load(const TFixtureInstall& install) {
    return FLibrary.Load(install.Root() / "Common" / "libsvclib.so");
}

bool TServiceLibrary::Call(const char* exportName) {
    auto proc = FLibrary.Proc<bool (*)(char*)>(exportName);
    if (!proc) return false;
    std::array<char, 4096> buffer{};
    std::strncpy(buffer.data(), TFixtureInstall::ProductCode, buffer.size() - 1);
    bool ok = proc(buffer.data());
    buffer.back() = '\0';
    FReply = buffer.data();
    return ok;
}

bool TServiceLibrary::Init() {
    FStarted = Call("InitServiceFactory");
    return FStarted;
}

bool TServiceLibrary::Final() {
    if (!FStarted) return true;
    FStarted = false;
    return Call("UnServiceFactory");
}

void TServiceLibrary::Unload() {
    Final();
    FLibrary.Unload();
}

}  // namespace testsupport
