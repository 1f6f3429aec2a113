#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winapi/Module.h"
#include "winapi/TempDir.h"

// A throw-away installation folder for tests that run the real chain: the service library in
// <root>/Common, plug-ins where the test puts them, "ServiceConfig.app" naming them, and a user
// data folder for the log. Everything lies in the private temporary folder and is removed with
// the object.
namespace testsupport {

class TFixtureInstall {
public:
    static constexpr const char* ProductCode = "UlvKHD";

    TFixtureInstall();
    TFixtureInstall(const TFixtureInstall&) = delete;
    TFixtureInstall& operator=(const TFixtureInstall&) = delete;

    const std::filesystem::path& Root() const { return FRoot; }
    // <root>/UserData; give it to the service library as ULV_USER_DATA_DIR.
    std::filesystem::path UserDataDir() const { return FRoot / "UserData"; }

    // Copies a built file into <root>/<folder> (created when missing) and returns the entry
    // relative to the root ("Common/libglobalsvc.so"). Copies, not links: the service library
    // finds the installation from its own path.
    std::string AddFile(const std::filesystem::path& built, std::string_view folder = "Common");
    // Writes ServiceConfig.app with one profile named after the product code that loads
    // `entries` in order, and makes it the default profile.
    void WriteServiceConfig(const std::vector<std::string>& entries) const;

private:
    std::filesystem::path FRoot;
    winapi::TRemoveGuard FGuard;
};

// The service library of a fixture installation, loaded and started as the host does
// (InitServiceFactory with a zeroed 4096-byte buffer holding the product code).
class TServiceLibrary {
public:
    TServiceLibrary() = default;
    ~TServiceLibrary() { Unload(); }
    TServiceLibrary(const TServiceLibrary&) = delete;
    TServiceLibrary& operator=(const TServiceLibrary&) = delete;

    // Loads <root>/Common/libsvclib.so; false with LastError() when that fails.
    bool Load(const TFixtureInstall& install);
    // InitServiceFactory; the reply of the buffer is kept in Reply().
    bool Init();
    // UnServiceFactory; the libraries of the factory are finalized and unloaded.
    bool Final();
    // Unloads the service library itself (Final first when it is still running).
    void Unload();

    const std::string& Reply() const { return FReply; }
    const std::string& LastError() const { return FLibrary.LastError(); }

private:
    bool Call(const char* exportName);

    winapi::TLibrary FLibrary;
    std::string FReply;
    bool FStarted = false;
};

}  // namespace testsupport
