#include "vendors/cryptlib/TestKeys.h"

#include "buildpaths/BuildPaths.h"

namespace vendors {

std::filesystem::path TestKeyFile(TTestKey key) {
    const std::filesystem::path folder = buildpaths::BuildPath(ULV_VENDOR_KEY_DIR);
    switch (key) {
        case TTestKey::ClientPrivate:
            return folder / "client-key.pem";
        case TTestKey::ClientPublic:
            return folder / "client-pub.pem";
        case TTestKey::ServerPrivate:
            return folder / "server-key.pem";
        case TTestKey::ServerPublic:
            return folder / "server-pub.pem";
        case TTestKey::StrangerPrivate:
            return folder / "stranger-key.pem";
        case TTestKey::StrangerPublic:
            return folder / "stranger-pub.pem";
    }
    return {};
}

std::filesystem::path BuiltCryptLibrary() { return buildpaths::BuildPath(ULV_ULVCRYPT_SO); }

std::filesystem::path ShippedCryptConfig() {
    return buildpaths::SourcePath("data/cryptConfig.xml");
}

}  // namespace vendors
