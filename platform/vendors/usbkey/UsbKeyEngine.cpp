// The USB-key engine stand-in (libulvusbkey.so): sessions with the software key that
// ULVUSBKEY_DEVICE names. A session is open after a right PIN and holds the key's certificate.
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"

namespace {

using namespace vendors::usbkey;

std::mutex SessionLock;
bool SessionOpen = false;

std::string_view TextOf(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// The PIN checked against the inserted key.
int32_t CheckPin(const char* pin) {
    const auto device = InsertedDevice();
    if (!device) return StatusNoDevice;
    return VerifyPin(*device, TextOf(pin));
}

}  // namespace

#define ULVUSBKEY_EXPORT extern "C" __attribute__((visibility("default")))

ULVUSBKEY_EXPORT int32_t SEH_InitialSession(int32_t, const char*, const char* pin, int32_t, int32_t,
                                            const char*, const char*) {
    try {
        std::lock_guard lock(SessionLock);
        const int32_t status = CheckPin(pin);
        SessionOpen = status == StatusOk;
        return status;
    } catch (const std::exception&) {
        return StatusDeviceError;
    }
}

ULVUSBKEY_EXPORT int32_t SEH_GetSelfCertificate(int32_t, const char*, const char* pin,
                                                unsigned char* buffer, int32_t* length) {
    try {
        if (!length || *length < 0 || (!buffer && *length > 0)) return StatusBadArgument;
        std::lock_guard lock(SessionLock);
        const int32_t status = CheckPin(pin);
        if (status != StatusOk) return status;
        std::string der, error;
        if (!ReadCertificateDer(*InsertedDevice(), der, error)) return StatusDeviceError;
        const auto size = static_cast<int32_t>(der.size());
        if (size > *length) {
            *length = size;
            return StatusBufferTooSmall;
        }
        std::memcpy(buffer, der.data(), der.size());
        *length = size;
        return StatusOk;
    } catch (const std::exception&) {
        return StatusDeviceError;
    }
}

ULVUSBKEY_EXPORT int32_t SEH_ClearSession() {
    std::lock_guard lock(SessionLock);
    SessionOpen = false;
    return StatusOk;
}

ULVUSBKEY_EXPORT int32_t SEH_Envelope() { return StatusNotSupported; }
ULVUSBKEY_EXPORT int32_t SEH_SignData() { return StatusNotSupported; }
ULVUSBKEY_EXPORT int32_t SEH_GetCertDetail() { return StatusNotSupported; }

#undef ULVUSBKEY_EXPORT
