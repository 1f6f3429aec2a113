#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"

// An older withholding client's folder for the transfers' tests: "Data/Data.db" with the tables
// of the current database (the ten the one-time transfer copies among them) and
// "AppComs/DB/GRSDSDB.dbc" naming it, encrypted with the installation's key (the global
// variables must be up). Every step throws rtl::Exception when it fails.
namespace testsupport {

class TOlderInstall {
public:
    // In a new temporary folder, removed again.
    TOlderInstall();
    // In `folder` (created when missing; left in place).
    explicit TOlderInstall(const std::filesystem::path& folder);
    ~TOlderInstall();
    TOlderInstall(const TOlderInstall&) = delete;
    TOlderInstall& operator=(const TOlderInstall&) = delete;

    std::filesystem::path Folder() const { return FFolder; }
    std::filesystem::path DatabaseFile() const { return FFolder / "Data/Data.db"; }
    // A statement or a script of statements.
    void Exec(std::string_view sql);
    // Closes the file, as the older client would be closed while a transfer runs.
    void Close();

    // A company: its KJYWRXXB row and its KJYWRXXBMFB row with `yxbz`.
    void Company(int id, const std::string& code, const std::string& name, int yxbz = 1);
    // A row of the company in each of PZB_NEW, NSRJCXXSBB, SHCAXXB and USERPZB.
    void CompanySettings(int company);
    // An operator row (CZYXXB has no company).
    void Operator(const std::string& name);
    // A person of the older company `company` with an open change row.
    void Person(int company, const std::string& nsrid, int zzlx, const std::string& zzhm,
                const std::string& name, int sfjwry = 0, int nsrzt = 0,
                const char* bdyf = "999999");

private:
    void Build();

    std::filesystem::path FFolder;
    bool FOwned;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace testsupport
