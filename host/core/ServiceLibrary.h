#pragma once

#include <filesystem>
#include <string>

#include "winapi/Module.h"

// The service library of an installation, loaded and started as the host does: InitServiceFactory
// with a zeroed 4096-byte buffer holding the product code, the library's reply left in the buffer.
namespace host {

class TServiceLibrary {
public:
    TServiceLibrary() = default;
    ~TServiceLibrary() { Unload(); }
    TServiceLibrary(const TServiceLibrary&) = delete;
    TServiceLibrary& operator=(const TServiceLibrary&) = delete;

    // Loads <installRoot>/Common/libsvclib.so; false with LastError() when that fails.
    bool Load(const std::filesystem::path& installRoot);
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

}  // namespace host
