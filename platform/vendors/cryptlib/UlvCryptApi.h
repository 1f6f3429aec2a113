#pragma once

#include <cstddef>
#include <cstdint>

// The exports of a certificate vendor's library, as the client's certificate manager and the
// host's file encryption call them. Every text crosses as a zero-terminated 8-bit string in a
// buffer the caller allocates; the library writes at most the buffer's size less one byte and
// refuses (failure with a message) a text that does not fit.
namespace vendors {

// Buffer sizes of the media entry points, terminating zero included.
inline constexpr size_t PathBufferSize = 255;
inline constexpr size_t NameBufferSize = 255;
inline constexpr size_t FileListBufferSize = 255;
inline constexpr size_t MessageBufferSize = 1024;

// "SelectRevenueFile": chooses a file on the medium; receives the addresses of the path, name
// and message buffer pointers; true when a file was chosen.
inline constexpr const char* SelectRevenueFileExport = "SelectRevenueFile";
using TSelectRevenueFile = bool (*)(char** filePath, char** fileName, char** message);
// "SaveSBFileToMedia": copies the files of the list (one path a line) to the medium; 0 on
// success.
inline constexpr const char* SaveSBFileToMediaExport = "SaveSBFileToMedia";
using TSaveSBFileToMedia = int32_t (*)(char* files, char** message);
// "GetFKFileFromMedia": chooses a feedback file on the medium; 0 on success.
inline constexpr const char* GetFKFileFromMediaExport = "GetFKFileFromMedia";
using TGetFKFileFromMedia = int32_t (*)(char** filePath, char** message);

// The host's encryption and decryption of a file by certificate type: the request file is
// encrypted for the tax server, an answer file decrypted with the client's own key. 0 on
// success; otherwise `message` (messageSize bytes, terminating zero included) says why and no
// target is left behind.
inline constexpr const char* EncryptFileExport = "EncryptFileForServer";
inline constexpr const char* DecryptFileExport = "DecryptFileFromServer";
using TCryptFile = int32_t (*)(const char* source, const char* target, char* message,
                               int32_t messageSize);

// Where the library finds its software key: the folder "keys" beside the library, holding the
// client's private key and the tax server's public key (PEM). The private key file is mode 0600.
inline constexpr const char* KeyFolderName = "keys";
inline constexpr const char* ClientKeyFileName = "client-key.pem";
inline constexpr const char* ServerPublicKeyFileName = "server-pub.pem";

// The medium of the media entry points: the absolute folder this variable names (where the
// removable disk is mounted). Without it the media entry points fail.
inline constexpr const char* MediaFolderEnv = "ULVCRYPT_MEDIA";

}  // namespace vendors
