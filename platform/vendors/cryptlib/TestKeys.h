#pragma once

#include <filesystem>

// The files of the vendor library stand-in that this build made, for tests and the local tax
// server: the library, the shipped vendor configuration and the test key pairs (made by the
// build into the build tree; nothing here is ever installed).
namespace vendors {

enum class TTestKey {
    ClientPrivate,
    ClientPublic,
    ServerPrivate,
    ServerPublic,
    // A third pair that belongs to nobody, for the wrong-key cases.
    StrangerPrivate,
    StrangerPublic,
};

std::filesystem::path TestKeyFile(TTestKey key);
// libulvcrypt.so as built.
std::filesystem::path BuiltCryptLibrary();
// The plain "cryptConfig.xml" the installation ships.
std::filesystem::path ShippedCryptConfig();

}  // namespace vendors
