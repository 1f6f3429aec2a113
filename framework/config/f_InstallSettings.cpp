#include "framework/config/f_InstallSettings.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "framework/f_Accessors.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/IniFile.h"
#include "svclib/IServiceFactory.h"
#include "svclib/InstallDir.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view KeysSection = "Keys";

// The values the installation ships with; Security.ini overrides them.
constexpr std::string_view ShippedDBConfigKey = "QzrwKT47PLAMUX";
constexpr std::string_view ShippedConfigFileKey = "qmvr7381";
constexpr std::string_view ShippedDefaultCAPin = "59061739";
constexpr std::string_view ShippedWYIDSalt = "r4kq7wz2m9x";
constexpr std::string_view ShippedDeclareClientCode = "573864295306";
constexpr std::string_view ShippedDeclarePassword = "4957";

constexpr size_t InstallSecretSize = 32;

std::string ErrnoText(std::string_view what, const fs::path& file) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

// Reads exactly the secret's size; false for a shorter or longer file.
bool ReadSecret(int fd, std::string& secret) {
    std::array<char, InstallSecretSize + 1> buffer{};
    size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        if (done == buffer.size()) break;
    }
    if (done != InstallSecretSize) return false;
    secret.assign(buffer.data(), InstallSecretSize);
    return true;
}

// Makes the file with fresh random bytes; false when another process made it first.
bool MakeSecretFile(const fs::path& file) {
    std::array<char, InstallSecretSize> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw rtl::EFileError("No random bytes for " + file.string());
    // Written aside and linked into place, so no reader ever sees a half-written key.
    const fs::path partial = file.string() + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw rtl::EFileError(ErrnoText("Cannot write", partial));
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(partial.c_str(), file.c_str()) == 0;
    const int linkErrno = errno;
    ::unlink(partial.c_str());
    if (!written) throw rtl::EFileError(ErrnoText("Cannot write", partial));
    if (!linked && linkErrno != EEXIST) {
        errno = linkErrno;
        throw rtl::EFileError(ErrnoText("Cannot make", file));
    }
    // A key lost in a power cut would leave every encrypted file unreadable.
    if (linked) rtl::SyncFolder(file.parent_path());
    return linked;
}

std::string HexOf(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
    }
    return hex;
}

// The key text the cipher takes, from the secret key of the running installation.
std::string SecretKeyText() {
    const fs::path dir = GetInstallDir();
    if (dir.empty()) throw rtl::EFileError("The installation folder is not known");
    return HexOf(ReadInstallSecret(dir));
}

// The module that published the factory: its record's procedures live in it.
fs::path PublishedServiceLibrary() {
    auto* record =
        static_cast<const svclib::FactoryRecord*>(WinLookupClass(svclib::FactoryClassName));
    if (record == nullptr || record->GetFactory == nullptr) return {};
    return winapi::ModulePathOf(reinterpret_cast<const void*>(record->GetFactory));
}

}  // namespace

fs::path GetInstallDir() { return svclib::InstallDirFor(PublishedServiceLibrary()); }

fs::path InstallSecurityFile(const fs::path& installDir) {
    return installDir / "Common" / "Security.ini";
}

std::string DefaultInstallKey(std::string_view name) {
    if (name == DBConfigKeyName) return std::string(ShippedDBConfigKey);
    if (name == ConfigFileKeyName) return std::string(ShippedConfigFileKey);
    if (name == DefaultCAPinName) return std::string(ShippedDefaultCAPin);
    if (name == WYIDSaltName) return std::string(ShippedWYIDSalt);
    if (name == DeclareClientCodeName) return std::string(ShippedDeclareClientCode);
    if (name == DeclarePasswordName) return std::string(ShippedDeclarePassword);
    return {};
}

std::string ReadInstallKeyFrom(const fs::path& installDir, std::string_view name,
                               std::string_view def) {
    if (installDir.empty()) return std::string(def);
    const fs::path file = InstallSecurityFile(installDir);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::string(def);
    std::string value = rtl::TIniFile(file).ReadString(KeysSection, name, "");
    return value.empty() ? std::string(def) : value;
}

std::string ReadInstallKey(std::string_view name, std::string_view def) {
    return ReadInstallKeyFrom(GetInstallDir(), name, def);
}

std::string ReadInstallKey(std::string_view name) {
    return ReadInstallKey(name, DefaultInstallKey(name));
}

void WriteInstallKey(const fs::path& installDir, std::string_view name, std::string_view value) {
    const fs::path file = InstallSecurityFile(installDir);
    rtl::TIniFile ini(file);
    ini.WriteString(KeysSection, name, value);
    ini.UpdateFile();
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec) throw rtl::EFileError("Cannot make " + file.string() + " private: " + ec.message());
}

fs::path InstallSecretFile(const fs::path& installDir) {
    return installDir / "Common" / "Install.key";
}

std::string ReadInstallSecret(const fs::path& installDir) {
    const fs::path file = InstallSecretFile(installDir);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            std::string secret;
            const bool ok = ReadSecret(fd, secret);
            ::close(fd);
            if (!ok) throw rtl::EFileError("The installation key " + file.string() + " is damaged");
            return secret;
        }
        if (errno != ENOENT) throw rtl::EFileError(ErrnoText("Cannot read", file));
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) throw rtl::EFileError("Cannot make " + file.parent_path().string());
        MakeSecretFile(file);
    }
    throw rtl::EFileError(ErrnoText("Cannot read", file));
}

std::string EncryptInstallSecret(std::string_view plain) {
    if (plain.empty()) return {};
    auto funcs = GetBaseFuncs();
    std::string cipher;
    if (!funcs->EncryptBytes(plain, SecretKeyText(), cipher))
        throw rtl::Exception("Cannot encrypt a secret");
    return funcs->Base64Encode(cipher);
}

bool DecryptInstallSecret(std::string_view stored, std::string& plain) {
    plain.clear();
    if (stored.empty()) return true;
    auto funcs = GetBaseFuncs();
    std::string cipher;
    try {
        cipher = funcs->Base64Decode(stored);
    } catch (const rtl::EConvertError&) {
        return false;
    }
    return funcs->DecryptBytes(cipher, SecretKeyText(), plain);
}

}  // namespace framework
