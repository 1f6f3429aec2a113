// A start lays the installation out again over the one it laid before: every file that would
// come out the same stays the file it was (same inode, time and mode), and a file whose content
// changed is replaced whole, its mode kept. The first layout's default company is checked too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "InstallTestFiles.h"
#include "dbgate/DBMechanism.h"
#include "dbgate/IDBConnector.h"
#include "host/InstallLayout.h"
#include "host/core/RsaText.h"
#include "host/install/DefaultInstall.h"
#include "host/install/HostInstall.h"
#include "host/install/demorules/DemoRules.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using installtest::Read;
using installtest::Write;

// What tells a file written again from the one left: a write renames a new file into place.
struct TFileState {
    ino_t Inode = 0;
    long long MTimeNs = 0;
    mode_t Mode = 0;
    bool operator==(const TFileState&) const = default;
};

std::map<std::string, TFileState> FilesBelow(const fs::path& root) {
    std::map<std::string, TFileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files[fs::relative(entry.path(), root).generic_string()] = {
            st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_mode & 07777};
    }
    return files;
}

// The entries whose file is another one, or that came or went.
std::string Written(const std::map<std::string, TFileState>& before,
                    const std::map<std::string, TFileState>& after) {
    std::string written;
    for (const auto& [name, state] : after) {
        const auto it = before.find(name);
        if (it == before.end() || !(it->second == state)) written += " " + name;
    }
    for (const auto& [name, state] : before)
        if (!after.count(name)) written += " -" + name;
    return written;
}

class LayOutAgainTest : public ::testing::Test {
public:  // the cases' changes reach in
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("layoutagain")};
    fs::path Built = Folder.Path() / "build";
    fs::path Root = Folder.Path() / "install";
    TBuiltParts Parts;
    TInstallChoice Choice;

    void SetUp() override {
        // The layout copies the libraries, it does not load them: stand-ins do.
        const auto part = [this](const char* name) {
            Write(Built / name, std::string("built ") + name);
            return Built / name;
        };
        Parts.ServiceLibrary = part("libsvclib.so");
        Parts.GlobalSvc = part("libglobalsvc.so");
        Parts.PayeeCore = part("libpayeecore.so");
        Parts.ShellView = part("libshellview.so");
        Parts.Rendezvous = part("libwinrendezvous.so");
        Parts.HostLib = part("libulvhostlib.so");
        Parts.DBGate = part("libdbgate.so");
        Parts.Shipped = Built / "install";
        Write(Parts.Shipped / ClientEntry / "Configs/JSGSConfig.dat", "formulas");
        LayOutDefaultInstall(Root, Parts, Choice);
    }
};

TEST_F(LayOutAgainTest, ASecondLayoutWritesNoFile) {
    const auto before = FilesBelow(Root);
    for (const char* laid :
         {"ServiceConfig.app", "AppModules/UlvKHD/ServiceConfig.app", ConnectionFileEntry,
          "AppModules/UlvKHD/ulvm9.pm", ClientDescriptorEntry, "Common/Security.ini",
          "AppModules/UlvKHD/libpayeecore.so", "AppModules/UlvKHD/Configs/JSGSConfig.dat",
          DatabaseEntry})
        EXPECT_TRUE(before.count(laid)) << laid;

    EXPECT_TRUE(LayOutDefaultInstall(Root, Parts, Choice));
    EXPECT_EQ(Written(before, FilesBelow(Root)), "");
    // What holds secrets stays private.
    for (const char* secret : {ConnectionFileEntry, "AppModules/UlvKHD/ulvm9.pm"})
        EXPECT_EQ(FilesBelow(Root).at(secret).Mode, 0600u) << secret;
    EXPECT_EQ(fs::status(Root).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Each change on either side rewrites what it touches, and only that.
TEST_F(LayOutAgainTest, AChangedFileIsWrittenAgainAndNothingElse) {
    const struct {
        const char* Case;
        std::function<void(LayOutAgainTest&)> Change;
        std::string Written;
    } cases[] = {
        {"a plug-in more",
         [](LayOutAgainTest& t) {
             Write(t.Built / "libdeductcore.so", "built deductcore");
             t.Parts.DeductCore = t.Built / "libdeductcore.so";
         },
         " AppModules/UlvKHD/ServiceConfig.app AppModules/UlvKHD/libdeductcore.so "
         "ServiceConfig.app"},
        {"the connection file names another database",
         [](LayOutAgainTest& t) { WriteConnectionFile(t.Root, ConnectionXml("/elsewhere/UlvKHD.db")); },
         std::string(" ") + ConnectionFileEntry},
        {"the root's configuration edited",
         [](LayOutAgainTest& t) { Write(t.Root / ServiceConfigEntry, "[Default]\n"); },
         " ServiceConfig.app"},
        {"the plug-ins beside the service library, as an earlier version laid them",
         [](LayOutAgainTest& t) {
             for (const char* plugin : {"libglobalsvc.so", "libpayeecore.so"})
                 Write(t.Root / CommonEntry / plugin, std::string("built ") + plugin);
             Write(t.Root / ServiceConfigEntry,
                   "[Default]\nProfile=UlvKHD\n\n[UlvKHD]\nPlugin1=Common/libglobalsvc.so\n"
                   "Plugin2=Common/libpayeecore.so\n");
         },
         " ServiceConfig.app -Common/libglobalsvc.so -Common/libpayeecore.so"},
        {"the key file damaged",
         [](LayOutAgainTest& t) { Write(t.Root / ClientEntry / RsaKeyFileName, "damaged"); },
         " AppModules/UlvKHD/ulvm9.pm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        c.Change(*this);
        const auto changed = FilesBelow(Root);
        const std::string connection = Read(Root / ConnectionFileEntry);
        LayOutDefaultInstall(Root, Parts, Choice);
        EXPECT_EQ(Written(changed, FilesBelow(Root)), c.Written);
        EXPECT_EQ(FilesBelow(Root).at(ConnectionFileEntry).Mode, 0600u);
        // Laid out once more, it all stands.
        const auto laid = FilesBelow(Root);
        LayOutDefaultInstall(Root, Parts, Choice);
        EXPECT_EQ(Written(laid, FilesBelow(Root)), "");
    }
    // The connection a rewrite left is the one the layout names, relative to the data folder.
    auto db = OpenMainConnection(Root);
    ASSERT_TRUE(db);
    EXPECT_EQ(dbgate::DataSourceOf(db->GetConnectionString()), (Root / DatabaseEntry).string());
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The default company is laid down as the demo server registers one: its tax office (which lets
// the wage rows carry the tax-deferred pension) and the rule sets the lists a clerk picks from
// are read from.
TEST_F(LayOutAgainTest, TheDefaultCompanyIsLaidDownAsADemoCompany) {
    auto db = OpenMainConnection(Root);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->GetDBConnector()->SetConnected(true)) << db->GetLastError();
    const auto texts = [&db](const char* sql) {
        auto query = db->NewQuery();
        query->SetSQL(sql);
        std::string text;
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        for (; !query->Eof(); query->Next()) text += query->GetRecord()->Field(0)->AsString() + " ";
        return text;
    };
    EXPECT_EQ(texts("SELECT ZGSWJG FROM KJYWRXXB"), std::string(DemoTaxOffice) + " ");
    EXPECT_EQ(texts("SELECT LXID FROM PZB_NEW WHERE LXID IN ('jmxxyhGz', 'khyhGz', 'xlGz') "
                    "ORDER BY LXID"),
              "jmxxyhGz khyhGz xlGz ");
}

}  // namespace
}  // namespace host
