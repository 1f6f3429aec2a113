/*
 * Builds a database and an encrypted connection file in a folder, then fills the tables with rows
 * a test asks for. Both constructors go through Build, which leaves the connection open in FDB.
 * The row methods and Exec work on that one connection, so they have to be called before Close,
 * which drops it. A failed statement throws with the database's error followed by the SQL text.
 */
#include "testing/OlderInstall.h"

#include <fstream>
#include <initializer_list>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Binds `params` by position from index 0, so their order must match the question marks in `sql`.
void Run(dbgate::IDBMechanism& db, std::string_view sql,
         std::initializer_list<dbgate::DBParam> params) {
    auto cmd = db.NewCommand();
    cmd->SetSQL(sql);
    int i = 0;
    for (const dbgate::DBParam& p : params) cmd->SetParam(i++, p);
    if (!cmd->Execute()) throw rtl::Exception(cmd->GetLastError() + "\n" + std::string(sql));
}

}  // namespace

TOlderInstall::TOlderInstall() : FFolder(winapi::NewTempFolder("older")), FOwned(true) { Build(); }

TOlderInstall::TOlderInstall(const fs::path& folder) : FFolder(folder), FOwned(false) { Build(); }

// The database is closed before its folder is removed. The error code keeps a failed removal from
// throwing out of the destructor.
TOlderInstall::~TOlderInstall() {
    Close();
    std::error_code ec;
    if (FOwned) fs::remove_all(FFolder, ec);
}

void TOlderInstall::Build() {
    fs::create_directories(FFolder / "Data");
    fs::create_directories(FFolder / "AppComs/DB");
    // A Data.db already in the folder is kept, and ApplyUpgrades below then runs on it; otherwise
    // a ready-made copy is placed.
    PlaceUpgradedDatabase(DatabaseFile());
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("old", DatabaseFile().string());
    std::string error;
    if (!db || !dbupgrade::ApplyUpgrades(db.Get(), &error))
        throw rtl::Exception("older database: " + service->GetLastError() + error);
    FDB = db;
    // The stored path is relative and uses a backslash, Data\Data.db, unlike the slash in
    // DatabaseFile().
    const std::string xml =
        "<Connections><Connection Name=\"ZEDURMainCon\" Type=\"SQLITE\" "
        "Database=\"Data\\Data.db\"/></Connections>";
    const fs::path plain = FFolder / "plain.xml";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // EncryptFile reads it.
    std::ofstream(plain) << xml;
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const bool encrypted =
        funcs->EncryptFile(plain.string(), (FFolder / "AppComs/DB/GRSDSDB.dbc").string(),
                           framework::GetGlobalVars()->GetDBConfigKey(), 0);
    // Removed before the result is checked, so the plain text goes whether or not the encryption
    // worked.
    fs::remove(plain);
    if (!encrypted) throw rtl::Exception("older connection file not written");
}

void TOlderInstall::Exec(std::string_view sql) {
    auto cmd = FDB->NewCommand();
    if (!cmd->ExecuteSQL(sql)) throw rtl::Exception(cmd->GetLastError() + "\n" + std::string(sql));
}

// A second call does nothing, because FDB is null by then; the destructor relies on this after a
// test has closed the file itself.
void TOlderInstall::Close() {
    if (FDB) FDB->GetDBConnector()->SetConnected(false);
    FDB = nullptr;
}

// `code` fills both KJYWRBM and NSRSBH. The first insert skips a row that breaks a uniqueness
// constraint, while the second reports it as an error.
void TOlderInstall::Company(int id, const std::string& code, const std::string& name, int yxbz) {
    Run(*FDB,
        "INSERT OR IGNORE INTO KJYWRXXB (KJYWRID, KJYWRBM, KJYWRMC, NSRSBH) VALUES (?, ?, ?, ?)",
        {id, code, name, code});
    Run(*FDB,
        "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ, FBMSBSFQY, BMBH) VALUES (?, ?, ?, 0, '')",
        {id, code, yxbz});
}

// Company 7, for example, gets YBLSH "YB7" and CAXLH "SN7", so the values differ between
// companies.
void TOlderInstall::CompanySettings(int company) {
    Run(*FDB, "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (?, 'xtcsGz', '{}')", {company});
    Run(*FDB, "INSERT INTO NSRJCXXSBB (KJYWRID, YBLSH, SBZT) VALUES (?, ?, 2)",
        {company, "YB" + std::to_string(company)});
    Run(*FDB, "INSERT INTO SHCAXXB (KJYWRID, CAPSD, CAXLH) VALUES (?, 'pin', ?)",
        {company, "SN" + std::to_string(company)});
    Run(*FDB,
        "INSERT INTO USERPZB (KJYWRID, PZMC, PZMS, PZLX, PZVALUE) VALUES (?, 'SFSZSBMM', "
        "'是否设置申报密码', '3', '1')",
        {company});
}

void TOlderInstall::Operator(const std::string& name) {
    Run(*FDB, "INSERT INTO CZYXXB (XM, SJ, GW) VALUES (?, '13800138000', '03')", {name});
}

// Both rows carry the same `company` and `nsrid`. `sfjwry` goes into the first, `nsrzt` and `bdyf`
// into the second; the remaining columns named are fixed.
void TOlderInstall::Person(int company, const std::string& nsrid, int zzlx, const std::string& zzhm,
                           const std::string& name, int sfjwry, int nsrzt, const char* bdyf) {
    Run(*FDB,
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, SFJWRY, NSRSBH, "
        "ZZRDJXH, ZZRDZDAH, RZZT, SBZT, GRGBZE, LXDZ_SHENG, LXDZ_SHI, LXDZ_QX, LXDZ_JD, LXDZ, "
        "GXSJ) "
        "VALUES (?, ?, ?, ?, ?, '156', 1, '1988-01-05', ?, 'OLDSBH', 'OLDJXH', 'OLDDAH', 2, 2, "
        "12.5, '11', '1101', '110105', '110105001', '朝阳路1号', '2018-03-01 08:00:00')",
        {company, nsrid, zzlx, zzhm, name, sfjwry});
    Run(*FDB,
        "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFCJLSGL, SFGD, SFGY, NSRZT, GXSJ) "
        "VALUES (?, ?, '201803', ?, 1, 1, 0, ?, '2018-03-01')",
        {company, nsrid, bdyf, nsrzt});
}

}  // namespace testsupport
