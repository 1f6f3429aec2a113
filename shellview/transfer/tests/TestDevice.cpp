// A stand-in for the portable device's library: the version text and the user-data folder come
// from ULV_TEST_DEVICE_VERSION and ULV_TEST_DEVICE_DATA; without them it answers 1 with a reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t BufferSize = 1024 * 1024;

int32_t Answer(const char* variable, const std::string& prefix, char** out) {
    const char* value = std::getenv(variable);
    const std::string text = value ? prefix + value : std::string("no device");
    std::strncpy(*out, text.c_str(), BufferSize - 1);
    return value ? 0 : 1;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GetZBWVersion(char** info) {
    return Answer("ULV_TEST_DEVICE_VERSION", "", info);
}

__attribute__((visibility("default"))) int32_t GetZBWUserDataPath(const char* product,
                                                                  char** path) {
    if (!product || std::strcmp(product, "03350100030000") != 0) return 2;
    return Answer("ULV_TEST_DEVICE_DATA", "UserDataPath=", path);
}

__attribute__((visibility("default"))) int32_t ZBWIsInsert() { return 7; }

__attribute__((visibility("default"))) int32_t ZBWInstallApp(intptr_t a, intptr_t b, intptr_t c,
                                                             intptr_t d, intptr_t e) {
    return int32_t(a * 10000 + b * 1000 + c * 100 + d * 10 + e);
}
}
