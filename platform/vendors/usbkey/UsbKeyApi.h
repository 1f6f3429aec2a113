#pragma once

#include <cstdint>

// The USB-key vendor's side as the client sees it: the exports of the key engine library, its
// status codes, and where the stand-ins find the inserted key. The key itself is a software key
// store (UsbKeyStore.h) in the folder that ULVUSBKEY_DEVICE names: no variable, or no such
// folder, is a key that is not inserted.
//
// Texts cross as zero-terminated 8-bit strings. Statuses are 32-bit values returned as int32_t;
// 0 is success.
namespace vendors::usbkey {

// The folder of the inserted key (absolute).
inline constexpr const char* DeviceEnv = "ULVUSBKEY_DEVICE";

// File names as the installation lays them down.
inline constexpr const char* EngineLibraryName = "libulvusbkey.so";
inline constexpr const char* CompanionProgramName = "ulvcaserv";

// Statuses, as int32_t bit patterns of the engine's unsigned codes.
constexpr int32_t Code(uint32_t value) { return static_cast<int32_t>(value); }
inline constexpr int32_t StatusOk = 0;
// No key inserted.
inline constexpr int32_t StatusNoDevice = Code(0x82040000u);
// The PIN is empty or longer than the key accepts.
inline constexpr int32_t StatusBadPinForm = Code(0x82040003u);
// The key's files cannot be read.
inline constexpr int32_t StatusDeviceError = Code(0x82040035u);
inline constexpr int32_t StatusWrongPin = Code(0x82040037u);
// The key's private key or certificate is damaged, or they do not belong together.
inline constexpr int32_t StatusKeyDamaged = Code(0x82040053u);
// Too many wrong PINs in a row: the key refuses every PIN from then on.
inline constexpr int32_t StatusPinLocked = Code(0x82040054u);
// The caller's buffer is too small; the length tells the size needed.
inline constexpr int32_t StatusBufferTooSmall = Code(0x82040010u);
// An entry point the stand-in does not implement.
inline constexpr int32_t StatusNotSupported = Code(0x8204000Fu);
// A wrong argument (a missing pointer, a negative size).
inline constexpr int32_t StatusBadArgument = Code(0x82040002u);

// Wrong PINs in a row that lock the key.
inline constexpr int MaxPinTries = 6;
// The longest PIN the key accepts, in bytes.
inline constexpr int MaxPinLength = 64;

// --- the engine's exports
// Opens a session with the inserted key: checks the PIN. The port and device arguments are the
// vendor's reader settings and are not used by the stand-in.
inline constexpr const char* InitialSessionExport = "SEH_InitialSession";
using TSEH_InitialSession = int32_t (*)(int32_t port, const char* device, const char* pin,
                                        int32_t reserved1, int32_t reserved2, const char* reserved3,
                                        const char* reserved4);
// The key's own certificate (DER) into `buffer`: on entry *length is the buffer's size, on
// return the certificate's length. Checks the PIN first.
inline constexpr const char* GetSelfCertificateExport = "SEH_GetSelfCertificate";
using TSEH_GetSelfCertificate = int32_t (*)(int32_t port, const char* device, const char* pin,
                                            unsigned char* buffer, int32_t* length);
// Ends the session.
inline constexpr const char* ClearSessionExport = "SEH_ClearSession";
using TSEH_ClearSession = int32_t (*)();
// Present for the callers that look them up; the stand-in answers StatusNotSupported.
inline constexpr const char* EnvelopeExport = "SEH_Envelope";
inline constexpr const char* SignDataExport = "SEH_SignData";
inline constexpr const char* GetCertDetailExport = "SEH_GetCertDetail";
using TSEH_Unsupported = int32_t (*)();

}  // namespace vendors::usbkey
