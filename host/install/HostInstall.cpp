/*
 * Builds an installation folder step by step and opens the main database connection out of a
 * finished one. The functions share no state in memory: they meet in the files below `root`, whose
 * places come from the layout constants. Keys are therefore stored first, because
 * WriteConnectionFile, OpenMainConnection and WriteClientDescriptor read DBConfigKey back from the
 * installation, and a connection file written under another key no longer decrypts. Library and
 * data copies pass through CopyIfChanged, generated texts through the rtl replace functions, so a
 * repeated run rewrites little. Failures leave as exceptions, except in InstallationOfProgram,
 * which answers with an empty path.
 */
#include "host/install/HostInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "dbgate/DBService.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/config/f_InstallSettings.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Interface.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Reads errno itself, so it has to follow the failed call directly; a caller that cleans up in
// between puts errno back first.
[[noreturn]] void ThrowFileError(const char* what, const fs::path& file) {
    throw fs::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

// A copy placed before carries its source's size, modification time and mode: then it is the
// source's bytes (it was flushed before it took its name), and a reused installation leaves it.
bool IsCurrentCopy(const struct stat& source, const fs::path& target) {
    struct stat placed {};
    // lstat looks at the name itself: a symbolic link at the target is not a regular file, so it
    // counts as outdated and the rename later replaces the link, not the file it points to.
    if (::lstat(target.c_str(), &placed) != 0 || !S_ISREG(placed.st_mode)) return false;
    return placed.st_size == source.st_size && placed.st_mtim.tv_sec == source.st_mtim.tv_sec &&
           placed.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
           (placed.st_mode & 07777) == (source.st_mode & 07777);
}

// PlaceFile without the flush of the target's folder; whether it copied.
bool CopyIfChanged(const fs::path& source, const fs::path& target) {
    struct stat from {};
    // These values are taken before the copy starts. A source changed while it is being copied
    // leaves a copy with the older time, which the next run sees as outdated.
    if (::stat(source.c_str(), &from) != 0) ThrowFileError("Cannot read", source);
    if (IsCurrentCopy(from, target)) return false;
    fs::create_directories(target.parent_path());
    // The partial file lies in the target's own folder, since a rename replaces a name in one step
    // only within one file system.
    const fs::path partial = target.string() + ".partial";
    // What an interrupted copy left may be read-only.
    fs::remove(partial);
    // copy_file brings the permission bits along, which IsCurrentCopy compares; the times it does
    // not keep, so they are set below.
    fs::copy_file(source, partial);
    // The source's time marks the copy as current; its bytes reach the disk before its name does.
    const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowFileError("Cannot open", partial);
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    if (::futimens(fd, times) != 0 || ::fsync(fd) != 0) {
        // close may overwrite errno, and ThrowFileError would then report the wrong cause.
        const int failure = errno;
        ::close(fd);
        errno = failure;
        ThrowFileError("Cannot flush", partial);
    }
    ::close(fd);
    fs::rename(partial, target);
    return true;
}

// The bytes of a regular file no larger than a connection file gets; false for anything else.
bool ReadSmallFile(const fs::path& file, std::string& bytes) {
    // 1 << 20 is 1,048,576 bytes; a file of exactly that size is still read.
    constexpr std::uintmax_t MaxBytes = 1 << 20;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // file_size follows a symbolic link but symlink_status does not, so a link is refused even
    // when it leads to a small regular file.
    if (ec || size > MaxBytes || !fs::is_regular_file(fs::symlink_status(file, ec))) return false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(static_cast<size_t>(size), '\0');
    // A file that shrank since its size was taken gives a short read and so false; an empty file
    // gives true with empty bytes.
    return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

void PlaceFile(const fs::path& source, const fs::path& target) {
    // The flush makes the new name itself last through a power loss; a target left as it was needs
    // none.
    if (CopyIfChanged(source, target)) rtl::SyncFolder(target.parent_path());
}

std::string AddFile(const fs::path& root, const fs::path& built, std::string_view folder) {
    const fs::path relative = fs::path(folder) / built.filename();
    PlaceFile(built, root / relative);
    return relative.generic_string();
}

void WriteServiceConfig(const fs::path& root, const std::vector<std::string>& entries) {
    std::string text = "[Default]\nProfile=" + std::string(ProductCode) + "\n\n[" +
                       ProductCode + "]\n";
    // The numbering starts at 1 and follows the vector: two entries become Plugin1= and Plugin2=.
    for (size_t i = 0; i < entries.size(); ++i)
        text += "Plugin" + std::to_string(i + 1) + "=" + entries[i] + "\n";
    rtl::ReplaceFileIfChanged(root / ServiceConfigEntry, text);
}

void WriteInstallKeys(const fs::path& root, std::string_view dbConfigKey,
                      std::string_view configFileKey) {
    const std::pair<std::string_view, std::string_view> keys[] = {
        {framework::DBConfigKeyName, dbConfigKey},
        {framework::ConfigFileKeyName, configFileKey},
        {framework::WYIDSaltName, {}},
        {framework::DeclareClientCodeName, {}},
        {framework::DeclarePasswordName, {}}};
    // An empty value selects the shipped text. A call that passes only dbConfigKey stores that one
    // as given and the other four names with their defaults.
    for (const auto& [name, value] : keys)
        framework::WriteInstallKey(root, name,
                                   value.empty() ? framework::DefaultInstallKey(name) : value);
}

std::string InstallKey(const fs::path& root, std::string_view name) {
    return framework::ReadInstallKeyFrom(root, name, framework::DefaultInstallKey(name));
}

void MakeClientFolders(const fs::path& root) {
    // They hold the database, its connection and the client's settings and files.
    for (const char* folder : {"AppComs/DB", "Configs/ColumnInfos", "Misc"})
        rtl::CreatePrivateFolders(root / ClientEntry / folder);
    // DatabaseEntry names the database file, so the folder to make is its parent.
    rtl::CreatePrivateFolders((root / DatabaseEntry).parent_path());
    // The portal's static settings: no portable device runs this installation.
    const fs::path portal = root / "AppComs/Main/ZrStatic.cfg";
    // An existing file is kept whatever it says, so settings changed after the first layout
    // survive the next one.
    if (!fs::exists(portal)) {
        rtl::CreatePrivateFolders(portal.parent_path());
        std::ofstream(portal) << "[StaticInfo]\nEXECDEVICETYPE=\n";
    }
}

// A new and an existing database take the same path: open the file, then apply the upgrades. The
// file's folder should be there already; MakeClientFolders makes the one for DatabaseEntry.
void CreateDatabase(const fs::path& file) {
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("HostInstall", file.string());
    if (!db) throw rtl::EFileError("Cannot create the database: " + service->GetLastError());
    std::string error;
    if (!dbupgrade::ApplyUpgrades(db.Get(), &error))
        throw rtl::Exception("Cannot bring the database up to date: " + error);
}

std::string ConnectionXml(std::string_view database) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Connections>\n") +
           "  <Connection Name=\"" + MainConnectionName + "\" Type=\"SQLITE\" Database=\"" +
           rtl::XmlEscape(database) + "\"/>\n</Connections>\n";
}

void WriteConnectionFile(const fs::path& root, std::string_view plain) {
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const std::string key = InstallKey(root, framework::DBConfigKeyName);
    const fs::path file = root / ConnectionFileEntry;
    // Each encryption draws a new nonce: the file placed before is compared by what it says.
    std::string placed, said;
    // A missing file, one that does not decrypt with the present key and one that says something
    // else all fall through to the rewrite, so a changed DBConfigKey also leads to a new file.
    if (ReadSmallFile(file, placed) && funcs->DecryptBytes(placed, key, said) && said == plain)
        return;
    std::string cipher;
    // Encryption comes before any change on disk: when it fails, the connection file placed before
    // is still there.
    if (!funcs->EncryptBytes(plain, key, cipher))
        throw rtl::Exception("Cannot encrypt the connection file");
    rtl::CreatePrivateFolders(file.parent_path());
    rtl::ReplaceFileAtomically(file, cipher);
}

rtl::Ref<dbgate::IDBMechanism> OpenMainConnection(const fs::path& root) {
    const fs::path file = root / ConnectionFileEntry;
    std::error_code ec;
    // Checked first so that a missing file gets its own message instead of a decryption failure.
    if (!fs::is_regular_file(file, ec))
        throw rtl::EFileError("The connection file " + file.string() + " does not exist");
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    // The guard has to outlive LoadConnectionFile, which reads the decrypted text from this path;
    // it also covers the exits by exception.
    winapi::TRemoveGuard xml(winapi::NewTempFile("dbc", ".xml"));
    // Zero means success here, unlike the bool results of the other calls.
    if (funcs->DecryptDBConfig(file.string(), xml.Path().string(),
                               InstallKey(root, framework::DBConfigKeyName)) != 0)
        throw rtl::Exception("Cannot decrypt the connection file " + file.string());
    auto service = dbgate::MakeDBService();
    // The data folder is passed along as the base for a relative database name in the file.
    if (!service->LoadConnectionFile((root / DataFolderEntry).string(), xml.Path().string(), 0, 0))
        throw rtl::Exception("Cannot load the connection file " + file.string() + ": " +
                             service->GetLastError());
    auto db = service->GetConnection(MainConnectionName);
    if (!db)
        throw rtl::Exception("The connection file " + file.string() + " has no connection " +
                             MainConnectionName);
    return db;
}

void WriteClientDescriptor(const fs::path& root, std::string_view version) {
    // The version is escaped before packaging, so a character such as & cannot break the XML. The
    // result is compared as packaged bytes, without the decryption WriteConnectionFile needs.
    const std::string packaged = shellview::PackageText(
        "<SUBAPP><VERSION>" + rtl::XmlEscape(version) + "</VERSION></SUBAPP>",
        InstallKey(root, framework::DBConfigKeyName));
    const fs::path file = root / ClientDescriptorEntry;
    rtl::CreatePrivateFolders(file.parent_path());
    rtl::ReplaceFileIfChanged(file, packaged);
}

fs::path InstallationOfProgram(const fs::path& program) {
    const fs::path folder = program.parent_path();
    // Going up two levels fits a ClientEntry of two parts: for /opt/x/AppModules/UlvKHD/host the
    // folder is /opt/x/AppModules/UlvKHD and the root /opt/x. A ClientEntry of another depth needs
    // another number of steps.
    const fs::path root = folder.parent_path().parent_path();
    std::error_code ec;
    // The paths are compared as text, without resolving links or "..", so `program` should come in
    // normal form.
    if (folder != root / ClientEntry || !fs::is_regular_file(root / ServiceConfigEntry, ec))
        return {};
    return root;
}

void CopyShippedFiles(const fs::path& shipped, const fs::path& root) {
    // Built from `shipped` as the caller spelled it, like the iterator's paths, so the comparison
    // below can match by text.
    const fs::path keys = framework::InstallSecurityFile(shipped);
    std::set<fs::path> copiedInto;
    for (auto it = fs::recursive_directory_iterator(shipped);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path().filename() == "temp") {
            // Skipping the entry alone would not do: the iterator would still go down into the
            // folder and deliver its files.
            it.disable_recursion_pending();
            continue;
        }
        // Folders are passed over here and come into being only with the first file copied into
        // them, so an empty shipped folder does not appear below `root`.
        if (!it->is_regular_file() || it->path() == keys) continue;
        const fs::path target = root / fs::relative(it->path(), shipped);
        // The set keeps each folder once: ten files copied into one folder cost one flush, and a
        // run that copies nothing costs none.
        if (CopyIfChanged(it->path(), target)) copiedInto.insert(target.parent_path());
    }
    // Each folder flushed once, after the copies into it.
    for (const fs::path& folder : copiedInto) rtl::SyncFolder(folder);
}

}  // namespace host
