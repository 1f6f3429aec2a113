// The gateway as an outside program uses it over a fixture installation with the client's real
// plug-ins and database: the start, the company entry, the person operations and the deduction
// lists, each request through the C interface of the library.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ULV_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ULV_COUNTS_ALLOCATIONS 1
#endif
#endif
#ifdef ULV_COUNTS_ALLOCATIONS
#include <sanitizer/allocator_interface.h>
#endif

#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "taxsim/AssessedConfig.h"
#include "taxsim/CompanyRegistry.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"
#include "testing/DeductionTextCases.h"
#include "testing/WorkNumberCases.h"
#include "winapi/Module.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Company = "91110000TEST00001X";
constexpr const char* ForeignText =
    "外籍人员无法申报正常工资薪金，请从工资表中删除后在个税申报软件中直接填写【外籍人员正常工资薪金】。";

// A resident identity number with its check character.
std::string ResidentId(const std::string& first17) {
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
    return first17 + "10X98765432"[sum % 11];
}

std::string IdOf(int n) {
    std::string serial = std::to_string(100 + n);
    return ResidentId("11010119900101" + serial);
}

json Person(int n, const std::string& name) {
    return {{"name", name},           {"identificationType", "201"},
            {"identificationNo", IdOf(n)}, {"nation", "156"},
            {"entranceTime", "2020-01-01"}, {"employStatus", "1"},
            {"hired", "1"},           {"mobile", "1380000000" + std::to_string(n % 10)}};
}

class FullEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Install = std::make_unique<testsupport::TFixtureInstall>();
        std::vector<std::string> plugins;
        for (const char* plugin : {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO,
                                   ULV_ADMINCORE_SO, ULV_DEDUCTCORE_SO})
            plugins.push_back(Install->AddFile(buildpaths::BuildPath(plugin), "Common"));
        PayeeCorePlugin = Install->Root() / plugins[1];
        Install->WriteServiceConfig(plugins);
        // The client's folder is the base of a relative database path for the gateway's
        // platform manager; the fixture's database lies beside the root.
        Install->AddClient({.AbsoluteDatabasePath = true});
        Install->AddDBGate();
        // The persons' column files as the build encrypted them.
        const fs::path columns = "AppModules/UlvKHD/Configs/ColumnInfos";
        fs::create_directories(Install->Root() / columns);
        fs::copy(buildpaths::BuildPath(("install" / columns).string()), Install->Root() / columns,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(fs::exists(Install->ClientDir() / "Configs/ColumnInfos/NSRJCXXB_ZGJ.dat"));
        for (const char* table : {"KJYWRXXBMFB", "KJYWRXXB"})
            Exec(std::string("INSERT INTO ") + table + " (KJYWRID, KJYWRBM, YXBZ) VALUES (0, '" +
                 Company + "', 1), (1, 'GONE', 0)");
        // A company that has its rule sets: the dictionaries are this build's own.
        Exec("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (0, 'xtcsGz', '{\"gzLb\": []}'), "
             "(0, 'gjhdqGz', '{\"gjhdqxxLb\": [{\"gjdm\": \"156\", \"gjmc\": "
             "\"中华人民共和国\", \"gjjc\": \"中国\"}]}')");
        setenv("ULV_USER_DATA_DIR", Install->UserDataDir().c_str(), 1);
        unsetenv("ULV_INSTALL_DIR");
        const fs::path gateway = Install->Root() / Install->AddFile(
                                                       buildpaths::BuildPath(ULV_SVCLOADER_SO),
                                                       host::ClientEntry);
        ASSERT_TRUE(Library.Load(gateway)) << Library.LastError();
        auto init = Library.Proc<TUlvKHD_InitServiceFactory>("InitServiceFactory");
        auto procs = Library.Proc<TUlvKHD_GetKHDManagerProcs>("GetKHDManagerProcs");
        FreeText = Library.Proc<TUlvKHD_FreeText>("UlvKHD_FreeText");
        ASSERT_TRUE(init && procs && FreeText);
        ASSERT_TRUE(init());
        Procs = procs();
        Procs->GetManager(&Manager);
        ASSERT_NE(Manager, nullptr);
    }

    void TearDown() override {
        if (Manager) Manager->lpVtbl->Release(Manager);
        if (Procs) Procs->ReleaseManager();
    }

    void AddServiceLibrary() { Install->AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO), "Common"); }

    void Exec(const std::string& sql) {
        auto db = dbgate::MakeDBService()->OpenSQLite("Fixture", Install->DatabaseFile().string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->NewCommand()->ExecuteSQL(sql)) << sql;
    }
    int Count(const std::string& sql) {
        auto db = dbgate::MakeDBService()->OpenSQLite("Fixture", Install->DatabaseFile().string());
        auto query = db->NewQuery();
        if (!query->OpenSQL(sql) || query->Eof()) return -1;
        return query->GetRecord()->Field(0)->AsInteger();
    }

    // One request over the database, with the company and month unless the request names them.
    json Send(json request, bool* ok = nullptr) {
        if (!request.contains("nsrsbh")) request["nsrsbh"] = Company;
        if (!request.contains("sdyf")) request["sdyf"] = "202612";
        char* reply = nullptr;
        const bool result =
            Manager->lpVtbl->DUDIEventWithDataBase(Manager, request.dump().c_str(), &reply);
        if (ok) *ok = result;
        EXPECT_NE(reply, nullptr);
        json back = json::parse(reply ? reply : "null", nullptr, false);
        // Chinese texts travel escaped.
        for (const char* c = reply; c && *c; ++c) EXPECT_GE(static_cast<signed char>(*c), 0);
        FreeText(reply);
        return back;
    }

    json Started() {
        AddServiceLibrary();
        json back = Send({{"khdId", 1}});
        EXPECT_EQ(back["success"], true) << back;
        return back;
    }

    json AddPersons(const std::vector<json>& list) {
        return Send({{"khdId", 3}, {"employeeList", json(list)}});
    }

    json Query(json filters = json::object()) {
        filters["khdId"] = 1;
        return Send(filters);
    }
    // The queried person with that number.
    json Queried(int n) {
        const json all = Query();
        for (const json& person : all["data"]["employeeList"])
            if (person["identificationNo"] == IdOf(n)) return person;
        return nullptr;
    }

    std::unique_ptr<testsupport::TFixtureInstall> Install;
    std::filesystem::path PayeeCorePlugin;
    winapi::TLibrary Library;
    const TKHDManagerProcs* Procs = nullptr;
    IUlv_KHD_Manager* Manager = nullptr;
    TUlvKHD_FreeText FreeText = nullptr;
};

TEST_F(FullEnvironmentTest, AMissingServiceLibraryAnswersTheStartCodeAndTheNextRequestStarts) {
    bool ok = true;
    const json missing = Send({{"khdId", 1}}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing["success"], false);
    EXPECT_EQ(missing["messageCode"], "10000101");
    EXPECT_EQ(missing["message"], "加载服务组件失败，请检查代扣代缴系统是否正确安装。");

    AddServiceLibrary();
    const json started = Send({{"khdId", 1}}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(started["success"], true) << started;
    EXPECT_EQ(started["data"]["employeeList"], json::array());
}

TEST_F(FullEnvironmentTest, TheCompanyEntryAnswersByCompanyAndMonth) {
    AddServiceLibrary();
    struct Case {
        const char* What;
        json Request;
        const char* Code;  // nullptr: entered
    };
    // Entered only by the last request; every refused entry is not kept.
    const Case cases[] = {
        {"no number", {{"khdId", 1}, {"nsrsbh", ""}}, "10000002"},
        {"no month", {{"khdId", 1}, {"sdyf", ""}}, "10000003"},
        {"a month that is none", {{"khdId", 1}, {"sdyf", "2026-12"}}, "10000003"},
        {"unknown company", {{"khdId", 1}, {"nsrsbh", "91UNKNOWN"}}, "10000202"},
        {"invalid company", {{"khdId", 1}, {"nsrsbh", "GONE"}}, "10000202"},
        {"lower case enters", {{"khdId", 1}, {"nsrsbh", "91110000test00001x"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const json back = Send(c.Request);
        if (c.Code) {
            EXPECT_EQ(back["success"], false);
            EXPECT_EQ(back["messageCode"], c.Code) << back;
        } else {
            EXPECT_EQ(back["success"], true) << back;
        }
    }
    // Once entered, another company is refused and another month is switched to.
    EXPECT_EQ(Send({{"khdId", 1}, {"nsrsbh", "91OTHER"}})["messageCode"], "10000002");
    EXPECT_EQ(Send({{"khdId", 1}, {"nsrsbh", ""}})["messageCode"], "10000002");
    const json other = Send({{"khdId", 1}, {"sdyf", "202611"}});
    EXPECT_EQ(other["success"], true) << other;
    EXPECT_GE(Count("SELECT COUNT(*) FROM sqlite_master"), 1);
    // A person taken on in December is no person of November's: the later request's month is
    // the one the operations see.
    ASSERT_EQ(AddPersons({Person(1, "周一")})["success"], true);
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 1u);
    EXPECT_EQ(Send({{"khdId", 1}, {"sdyf", "202611"}})["data"]["employeeList"].size(), 0u);
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 1u);
}

// The company's assessed data as the tax server holds it (J042, which also answers the company's
// registration data), served over HTTPS to the gateway's network managers; the installation
// trusts the server's authority.
class TCompanyServer {
public:
    static constexpr const char* Djxh = "10111000000000001";

    explicit TCompanyServer(testsupport::TFixtureInstall& install) {
        Assessed.Attach(Server);
        if (!Server.Start()) ADD_FAILURE() << Server.LastError();
        const fs::path ncc =
            install.Root() / "AppModules/UlvKHD/AppComs/Net/MainCommunication.ncc";
        fs::create_directories(ncc.parent_path());
        std::ofstream(ncc)
            << "<?xml version=\"1.0\"?><ROOT><COMMUNICATIONS><COMMUNICATION><SERVERS>"
               "<SERVER><SERVERIP>https://127.0.0.1</SERVERIP><PORT>"
            << Server.Port()
            << "</PORT><SERVERACTION>dudi/service/sb</SERVERACTION></SERVER></SERVERS>"
               "<TIMEOUT>10</TIMEOUT></COMMUNICATION></COMMUNICATIONS></ROOT>";
        fs::copy_file(taxsim::TestCertFile(), install.Root() / "Common" / "TrustedCA.pem",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"),
                      install.ClientDir() / "Action.ini", fs::copy_options::overwrite_existing);
    }
    ~TCompanyServer() { Server.Stop(); }

    // The company's registration data under a new name, as the tax server answers it.
    void Assess(const std::string& name) {
        taxsim::TRegisteredCompany company;
        company.Nsrsbh = Company;
        company.Djxh = Djxh;
        company.Nsrmc = name;
        Assessed.SetData(Djxh, json{{"qyxx", json::parse(taxsim::CompanyJson(company))},
                                    {"gzwj", json::object()}}
                                   .dump());
    }

    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    taxsim::TAssessedConfig Assessed{Json};
};

TEST_F(FullEnvironmentTest, TheEntryRefreshesTheCompanyFromTheTaxServerWhenAsked) {
    AddServiceLibrary();
    TCompanyServer server(*Install);
    Exec(std::string("UPDATE KJYWRXXB SET DJXH = '") + TCompanyServer::Djxh +
         "', KJYWRMC = '旧名称' WHERE KJYWRID = 0");
    auto name = [&] {
        auto db = dbgate::MakeDBService()->OpenSQLite("Fixture", Install->DatabaseFile().string());
        auto query = db->NewQuery();
        EXPECT_TRUE(query->OpenSQL("SELECT KJYWRMC FROM KJYWRXXB WHERE KJYWRID = 0"));
        return query->Eof() ? std::string() : query->GetRecord()->Field(0)->AsString();
    };

    // The tax server holds nothing for the company: the entry fails and is not kept.
    bool ok = true;
    const json failed = Send({{"khdId", 1}, {"updateQyxx", true}}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failed["messageCode"], "10000204") << failed;
    EXPECT_EQ(failed["message"], std::string("更新企业[") + Company +
                                     "]信息失败，请稍候再试或联系软件服务商协助解决。");
    EXPECT_EQ(name(), "旧名称");

    // The next request enters again and refreshes the company before it enters it.
    server.Assess("北京更新后的名称有限公司");
    const json refreshed = Send({{"khdId", 1}, {"updateQyxx", true}});
    EXPECT_EQ(refreshed["success"], true) << refreshed;
    const auto asked = server.Assessed.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Member("djxh"), TCompanyServer::Djxh);
    EXPECT_EQ(name(), "北京更新后的名称有限公司");
}

TEST_F(FullEnvironmentTest, AnInstallationWithAnExecutionDeviceAnswersItsOwnCode) {
    AddServiceLibrary();
    fs::create_directories(Install->Root() / "AppComs" / "Main");
    std::ofstream(Install->Root() / "AppComs" / "Main" / "ZrStatic.cfg")
        << "[StaticInfo]\nEXECDEVICETYPE=1\n";
    const json back = Send({{"khdId", 1}, {"nsrsbh", "91UNKNOWN"}});
    EXPECT_EQ(back["messageCode"], "10000201");
    EXPECT_EQ(back["message"],
              "申报软件中还未注册当前企业，请确认是否插入正确的安全U盾。如需将企业注册至申报软件中请点击【自动注册】。");
}

TEST_F(FullEnvironmentTest, AddAndVerifyCheckEveryPersonAndSaveAllOrNothing) {
    Started();
    // Verify never saves.
    const json verified = Send({{"khdId", 4}, {"employeeList", json::array({Person(1, "张一")})}});
    EXPECT_EQ(verified["success"], true) << verified;
    EXPECT_FALSE(verified.contains("data")) << verified;
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 0u);

    // One bad entrance date: nothing saved, one entry naming it.
    json bad = Person(2, "张二");
    bad["entranceTime"] = "2020-02-30";
    bool ok = true;
    json refused = Send({{"khdId", 3}, {"employeeList", json::array({Person(1, "张一"), bad})}}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["messageCode"], "10000301");
    ASSERT_EQ(refused["data"]["employeeList"].size(), 1u) << refused;
    EXPECT_EQ(refused["data"]["employeeList"][0]["identificationNo"], IdOf(2));
    EXPECT_EQ(refused["data"]["employeeList"][0]["error"],
              "任职受雇日期[2020-02-30]转为日期失败，当前日期格式为yyyy-mm-dd");
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 0u);

    // A foreign document is refused.
    json foreign = Person(3, "Smith");
    foreign["identificationType"] = "208";
    foreign["identificationNo"] = "E12345678";
    refused = Send({{"khdId", 4}, {"employeeList", json::array({foreign})}});
    ASSERT_EQ(refused["data"]["employeeList"].size(), 1u) << refused;
    EXPECT_EQ(refused["data"]["employeeList"][0]["error"],
              "外籍人员无法申报正常工资薪金，请从工资表中删除后在个税申报软件中直接填写【外籍人员正常工资薪金】。");

    // Saved; a second add of the same person is skipped.
    json added = AddPersons({Person(1, "张一"), Person(2, "张二")});
    EXPECT_EQ(added["success"], true) << added;
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 2u);
    added = AddPersons({Person(1, "另一个名字")});
    EXPECT_EQ(added["success"], true) << added;
    EXPECT_EQ(Queried(1)["name"], "张一");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);
}

// The shared work numbers of every road, in one add: a number a stored person or an earlier
// person of the request holds is refused, compared as the editor compares it; nothing of a
// refused person is stored.
TEST_F(FullEnvironmentTest, WorkNumbersAsOnEveryRoad) {
    Started();
    auto numbered = [&](int n, const std::string& name, const char* number) {
        json person = Person(n, name);
        person["employeeNo"] = number;
        return person;
    };
    ASSERT_EQ(AddPersons({numbered(1, "张三", testsupport::StoredWorkNumbers[0]),
                          numbered(2, "李四", testsupport::StoredWorkNumbers[1])})["success"],
              true);
    static const char* const numerals[] = {"零", "一", "二", "三", "四",
                                           "五", "六", "七", "八", "九"};
    std::vector<json> list = {numbered(3, "王五", testsupport::EarlierWorkNumber)};
    std::vector<std::string> refused, errors;
    std::vector<json> free = {list[0]};
    int n = 10;
    for (const testsupport::TWorkNumberCase& c : testsupport::WorkNumberCases) {
        ++n;
        list.push_back(
            numbered(n, std::string("孙") + numerals[n / 10] + numerals[n % 10], c.Typed));
        if (c.Clash == testsupport::TWorkNumberClash::None) {
            free.push_back(list.back());
        } else {
            refused.push_back(IdOf(n));
            errors.push_back(std::string("工号[") + c.Kept + "]已经存在。");
        }
    }
    const json back = AddPersons(list);
    std::vector<std::string> refusedSeen, errorsSeen;
    for (const json& entry :
         back.value("data", json::object()).value("employeeList", json::array())) {
        refusedSeen.push_back(entry["identificationNo"]);
        errorsSeen.push_back(entry["error"]);
    }
    EXPECT_EQ(refusedSeen, refused) << back;
    EXPECT_EQ(errorsSeen, errors) << back;
    // An add with refused persons saves none of its persons; the others alone are taken.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);
    EXPECT_EQ(AddPersons(free), json({{"success", true}}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2 + static_cast<int>(free.size()));
}

TEST_F(FullEnvironmentTest, PersonsOfOneRequestAreCheckedAgainstEachOther) {
    Started();
    json first = Person(1, "孙一");
    first["employeeNo"] = "E001";
    json second = Person(2, "孙二");
    second["employeeNo"] = "E001";
    const std::string taken = "工号[E001]已经存在。";

    // The same work number twice in one list: the second is refused, by the check and the add.
    for (int khdId : {4, 3}) {
        SCOPED_TRACE(khdId);
        const json back = Send({{"khdId", khdId}, {"employeeList", json::array({first, second})}});
        ASSERT_EQ(back.value("data", json::object()).value("employeeList", json()).size(), 1u)
            << back;
        EXPECT_EQ(back["data"]["employeeList"][0]["identificationNo"], IdOf(2));
        EXPECT_EQ(back["data"]["employeeList"][0]["error"], taken);
        EXPECT_EQ(back["success"], khdId == 4) << back;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 0);

    // As in two requests.
    ASSERT_EQ(AddPersons({first})["success"], true);
    const json again = AddPersons({second});
    ASSERT_EQ(again["data"]["employeeList"].size(), 1u) << again;
    EXPECT_EQ(again["data"]["employeeList"][0]["error"], taken);

    // One person twice in one list is one person.
    json twice = Person(3, "孙三");
    twice["employeeNo"] = "E003";
    const json added = AddPersons({twice, twice});
    EXPECT_EQ(added, json({{"success", true}}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);

    // The update asks the same of the numbers it gives: among the request's own persons and
    // against the stored ones. A person whose number stays as stored is not asked.
    ASSERT_EQ(AddPersons({Person(2, "孙二"), Person(4, "孙四")})["success"], true);
    auto numbered = [&](int n, const char* name, const char* number) {
        json person = Person(n, name);
        person["employeeNo"] = number;
        return person;
    };
    struct Case {
        const char* What;
        std::vector<json> List;
        std::vector<std::string> Refused;  // identification numbers
        std::string Error;
    };
    const Case cases[] = {
        {"two persons given one new number",
         {numbered(1, "孙一", "E009"), numbered(2, "孙二", "E009"), numbered(3, "孙三", "E003")},
         {IdOf(2)},
         "工号[E009]已经存在。"},
        {"a number a stored person holds", {numbered(4, "孙四", "E003")}, {IdOf(4)},
         "人员[孙四]工号[E003]在系统中已经存在，请检查。"},
        {"one person twice with its new number", {numbered(4, "孙四", "E004"),
                                                  numbered(4, "孙四", "E004")}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const json back = Send({{"khdId", 2}, {"employeeList", c.List}});
        EXPECT_EQ(back["success"], true) << back;
        std::vector<std::string> refused;
        for (const json& entry :
             back.value("data", json::object()).value("employeeList", json::array())) {
            refused.push_back(entry["identificationNo"]);
            EXPECT_EQ(entry["error"], c.Error);
        }
        EXPECT_EQ(refused, c.Refused) << back;
    }
    for (const auto& [number, holders] :
         {std::pair{"E009", 1}, std::pair{"E003", 1}, std::pair{"E004", 1}})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM NSRJCXXZB WHERE GH = '") + number + "'"),
                  holders)
            << number;
    EXPECT_EQ(Queried(1)["employeeNo"], "E009");
    EXPECT_EQ(Queried(2)["employeeNo"], "");
}

TEST_F(FullEnvironmentTest, AnIncomeMonthIsOneTheClientOffersAndAQueryWritesNothing) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string nextYear = std::to_string(local.tm_year + 1900 + 1) + "01";
    AddServiceLibrary();
    for (const std::string& month : {"000012", "190001", "201812", "999912", "202600", "202613",
                                     nextYear.c_str()}) {
        SCOPED_TRACE(month);
        const json back = Send({{"khdId", 1}, {"sdyf", month}});
        EXPECT_EQ(back["messageCode"], "10000003") << back;
    }
    // The entry, a month's switch and back: nothing written, no declaration of a month made.
    const json entered = Send({{"khdId", 1}, {"sdyf", "201901"}});
    ASSERT_EQ(entered["success"], true) << entered;
    for (const std::string& month : {"000012", "999912", nextYear.c_str()})
        EXPECT_EQ(Send({{"khdId", 1}, {"sdyf", month}})["messageCode"], "10000003") << month;
    auto db = dbgate::MakeDBService()->OpenSQLite("Watch", Install->DatabaseFile().string());
    ASSERT_TRUE(db);
    auto version = [&] {
        auto query = db->NewQuery();
        EXPECT_TRUE(query->OpenSQL("PRAGMA data_version"));
        return query->Eof() ? -1 : query->GetRecord()->Field(0)->AsInteger();
    };
    const int before = version();
    for (const char* month : {"202611", "202612", "202611"}) {
        const json back = Send({{"khdId", 1}, {"sdyf", month}});
        EXPECT_EQ(back["success"], true) << back;
    }
    EXPECT_EQ(version(), before);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_YKYJ_SBZB"), 0);
}

// Between requests the database stays open (its write-ahead log is there, which closing it
// removes) and holds no lock: another connection writes and the next request goes on.
TEST_F(FullEnvironmentTest, TheDatabaseStaysOpenBetweenRequestsAndHoldsNoLock) {
    Started();
    const fs::path log = Install->DatabaseFile().string() + "-wal";
    ASSERT_EQ(AddPersons({Person(1, "钱一")})["success"], true);
    EXPECT_TRUE(fs::exists(log));
    Exec("UPDATE NSRJCXXZB SET LXDH = '13700000000' WHERE ZZHM = '" + IdOf(1) + "'");
    ASSERT_EQ(AddPersons({Person(2, "钱二")})["success"], true);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE LXDH = '13700000000'"), 1);
}

TEST_F(FullEnvironmentTest, ASaveLoadsNoOtherPersonAgain) {
    Started();
    ASSERT_EQ(AddPersons({Person(1, "郑一"), Person(2, "郑二")})["success"], true);
    // Changed behind the gateway's back: a reload of every person would show it.
    Exec("UPDATE NSRJCXXZB SET XM = '别处改名' WHERE ZZHM = '" + IdOf(1) + "'");
    ASSERT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE XM = '别处改名'"), 1);

    ASSERT_EQ(AddPersons({Person(3, "郑三")})["success"], true);
    json changed = Person(2, "郑二");
    changed["mobile"] = "13912345678";
    ASSERT_EQ(Send({{"khdId", 2}, {"employeeList", json::array({changed})}})["success"], true);

    // What the saves changed is seen; the person they did not touch is as loaded.
    EXPECT_EQ(Queried(3)["name"], "郑三");
    EXPECT_EQ(Queried(2)["mobile"], "13912345678");
    EXPECT_EQ(Queried(1)["name"], "郑一");
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 3u);
    // A later person with the first one's work number is still refused: the lists hold it.
    json numbered = Person(1, "郑一");
    numbered["employeeNo"] = "Z1";
    ASSERT_EQ(Send({{"khdId", 2}, {"employeeList", json::array({numbered})}})["success"], true);
    json clash = Person(4, "郑四");
    clash["employeeNo"] = "Z1";
    EXPECT_EQ(AddPersons({clash})["data"]["employeeList"][0]["error"], "工号[Z1]已经存在。");
}

// The work of the requests on one thread, counted rather than timed: the rows SQLite hands back
// and writes, the steps of its full scans, its virtual machine's steps, the keys the person
// plug-in's indexes were handed, and (under the address sanitizer) the thread's allocations.
// Every connection the process opens reports here.
struct TWork {
    int64_t RowsRead = 0;
    int64_t RowsWritten = 0;
    int64_t ScanSteps = 0;
    int64_t Steps = 0;
    int64_t IndexKeys = 0;
    int64_t Allocations = 0;
};
std::atomic<std::thread::id> Counted;
TWork Work;

bool Counting() { return Counted.load() == std::this_thread::get_id(); }

int OnTrace(unsigned kind, void*, void* statement, void*) {
    if (kind == SQLITE_TRACE_PROFILE) {
        // A prepared statement kept for reuse counts from its last reset: each run resets it.
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        const int scans = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        if (Counting()) {
            Work.ScanSteps += scans;
            Work.Steps += steps;
        }
    }
    if (kind == SQLITE_TRACE_ROW && Counting()) ++Work.RowsRead;
    return 0;
}
void OnWrite(void*, int, const char*, const char*, sqlite3_int64) {
    if (Counting()) ++Work.RowsWritten;
}
int CountOnConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, OnTrace, nullptr);
    sqlite3_update_hook(db, OnWrite, nullptr);
    return SQLITE_OK;
}
#ifdef ULV_COUNTS_ALLOCATIONS
void OnMalloc(const volatile void*, size_t) {
    if (Counting()) ++Work.Allocations;
}
void OnFree(const volatile void*) {}
#endif

// One person (from 1000 on) per certificate number, with a birth date in it, and a name of its
// own.
json NumberedPerson(int n) {
    char first17[18];
    std::snprintf(first17, sizeof first17, "110101%04d%02d%02d%03d", 1970 + n / 300,
                  1 + n / 25 % 12, 1 + n % 25, 100 + n % 900);
    static const char* const digits[] = {"零", "一", "二", "三", "四",
                                         "五", "六", "七", "八", "九"};
    std::string name = "孙";
    for (char c : std::to_string(n)) name += digits[c - '0'];
    json person = Person(0, name);
    person["identificationNo"] = ResidentId(first17);
    return person;
}

// One person added at a time costs the same whatever the company holds: no row more is read or
// written, no table is scanned further and no index of the persons is built again (which would
// hand the index a key for every person stored).
TEST_F(FullEnvironmentTest, ASingleAddsWorkDoesNotGrowWithThePersonsStored) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(CountOnConnection));
#ifdef ULV_COUNTS_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    Started();
    // The gateway's copy of the person plug-in, held for the count.
    winapi::TLibrary payeeCore;
    ASSERT_TRUE(payeeCore.Load(PayeeCorePlugin)) << payeeCore.LastError();
    const auto keysHanded = payeeCore.Proc<uint64_t (*)()>("PayeeCoreIndexKeysHanded");
    ASSERT_NE(keysHanded, nullptr) << payeeCore.LastError();
    int next = 1000;
    auto addMany = [&](int count) {
        std::vector<json> list;
        for (int i = 0; i < count; ++i) list.push_back(NumberedPerson(next++));
        ASSERT_EQ(AddPersons(list)["success"], true);
    };
    // The second of two single adds, the first one paying what comes once.
    auto singleAdd = [&] {
        EXPECT_EQ(AddPersons({NumberedPerson(next++)})["success"], true);
        Work = {};
        const uint64_t keysBefore = keysHanded();
        Counted = std::this_thread::get_id();
        EXPECT_EQ(AddPersons({NumberedPerson(next++)})["success"], true);
        Counted = std::thread::id();
        Work.IndexKeys = int64_t(keysHanded() - keysBefore);
        return Work;
    };
    addMany(40);
    const TWork few = singleAdd();
    addMany(1500);
    const TWork many = singleAdd();
    sqlite3_reset_auto_extension();
#ifdef ULV_COUNTS_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
#endif
    ASSERT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 1544);

    const std::string figures =
        "rows read " + std::to_string(few.RowsRead) + " -> " + std::to_string(many.RowsRead) +
        ", written " + std::to_string(few.RowsWritten) + " -> " + std::to_string(many.RowsWritten) +
        ", scan steps " + std::to_string(few.ScanSteps) + " -> " + std::to_string(many.ScanSteps) +
        ", steps " + std::to_string(few.Steps) + " -> " + std::to_string(many.Steps) +
        ", index keys " + std::to_string(few.IndexKeys) + " -> " + std::to_string(many.IndexKeys) +
        ", allocations " + std::to_string(few.Allocations) + " -> " +
        std::to_string(many.Allocations);
    RecordProperty("work", figures);
    EXPECT_GT(few.RowsWritten, 0) << figures;
    EXPECT_EQ(many.RowsRead, few.RowsRead) << figures;
    EXPECT_EQ(many.RowsWritten, few.RowsWritten) << figures;
    EXPECT_EQ(many.ScanSteps, few.ScanSteps) << figures;
    // A lookup through a deeper tree takes a few steps more, not one for each person.
    EXPECT_LT(many.Steps, few.Steps + 200) << figures;
    // The added person's keys, not every person's again.
    EXPECT_GT(few.IndexKeys, 0) << figures;
    EXPECT_EQ(many.IndexKeys, few.IndexKeys) << figures;
#ifdef ULV_COUNTS_ALLOCATIONS
    // A growing list or table doubles now and then; a rebuilt index allocates per person.
    EXPECT_GT(few.Allocations, 0) << figures;
    EXPECT_LT(many.Allocations, few.Allocations + 100) << figures;
#endif
}

TEST_F(FullEnvironmentTest, TheFiveDomesticDocumentKindsAreNoForeignPersons) {
    Started();
    struct Case {
        const char* Kind;
        const char* Number;
    };
    // The resident identity card, the Chinese passport and the three kinds the dictionary also
    // names as the country's own.
    const Case domestic[] = {{"201", nullptr}, {"227", "E12345678"}, {"30", "A1234567"},
                             {"40", "B1234567"}, {"203", "C1234567"}};
    int n = 20;
    for (const Case& c : domestic) {
        SCOPED_TRACE(c.Kind);
        ++n;
        json person = Person(n, "国内" + std::to_string(n));
        person["identificationType"] = c.Kind;
        if (c.Number) person["identificationNo"] = c.Number;
        const json back = Send({{"khdId", 4}, {"employeeList", json::array({person})}});
        EXPECT_EQ(back["success"], true) << back;
        for (const json& entry : back.value("data", json::object()).value("employeeList", json::array()))
            EXPECT_NE(entry["error"], ForeignText) << back;
    }
    json foreign = Person(++n, "Smith");
    foreign["identificationType"] = "208";
    foreign["identificationNo"] = "E87654321";
    const json refused = Send({{"khdId", 4}, {"employeeList", json::array({foreign})}});
    ASSERT_EQ(refused["data"]["employeeList"].size(), 1u) << refused;
    EXPECT_EQ(refused["data"]["employeeList"][0]["error"], ForeignText);

    // A person with the Chinese passport is added and listed as a person from home.
    json passport = Person(++n, "护照人");
    passport["identificationType"] = "227";
    passport["identificationNo"] = "E23456789";
    // Not read from the number, as a resident identity number's are.
    passport["dateOfBirth"] = "1990-01-01";
    passport["sex"] = "1";
    const json added = AddPersons({passport});
    ASSERT_EQ(added["success"], true) << added;
    ASSERT_FALSE(added.contains("data")) << added;
    const json listed = Query({{"overseas", "0"}});
    ASSERT_EQ(listed["data"]["employeeList"].size(), 1u) << listed;
    EXPECT_EQ(listed["data"]["employeeList"][0]["identificationType"], "227");
}

TEST_F(FullEnvironmentTest, TheQueryFiltersAndWritesItsColumns) {
    Started();
    const char* names[] = {"赵一", "钱二", "孙三", "李四", "周五", "吴六", "郑七", "王八", "冯九", "陈十"};
    json list = json::array();
    for (int n = 1; n <= 10; ++n) {
        json person = Person(n, names[n - 1]);
        if (n % 4 == 0) person["hired"] = "0";
        if (n == 5) {
            person["addressCode"] = "110101001";
            person["address"] = "某街道1号";
        }
        list.push_back(person);
    }
    const json added = AddPersons(list.get<std::vector<json>>());
    ASSERT_EQ(added["success"], true) << added;
    // Who has left is not added but updated.
    json left = json::array();
    for (int n : {3, 6, 9}) {
        json person = Person(n, names[n - 1]);
        person["employStatus"] = "2";
        person["departureTime"] = "2026-11-30";
        left.push_back(person);
    }
    const json updated = Send({{"khdId", 2}, {"employeeList", left}});
    ASSERT_EQ(updated["success"], true) << updated;
    ASSERT_FALSE(updated.contains("data")) << updated;

    struct Case {
        json Filters;
        size_t Count;
        bool HasEmployStatus;
    };
    const Case cases[] = {
        {json::object(), 10, true},
        {{{"employStatus", "1"}}, 7, false},
        {{{"employStatus", "2"}}, 3, false},
        {{{"employStatus", "3"}}, 10, true},
        {{{"hired", "1"}}, 8, true},
        {{{"hired", "0"}}, 2, true},
        {{{"overseas", "1"}}, 0, true},
        {{{"overseas", "0"}}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filters.dump());
        const json back = Query(c.Filters);
        ASSERT_EQ(back["success"], true) << back;
        const json& persons = back["data"]["employeeList"];
        EXPECT_EQ(persons.size(), c.Count);
        for (const json& person : persons) {
            EXPECT_EQ(person.contains("employStatus"), c.HasEmployStatus);
            EXPECT_EQ(person.contains("overseas"), !c.Filters.contains("overseas"));
        }
    }
    const json five = Queried(5);
    EXPECT_EQ(five["addressCode"], "110101001");
    EXPECT_EQ(five["identificationType"], "201");
    EXPECT_EQ(five["entranceTime"], "2020-01-01");
    EXPECT_FALSE(Queried(1).contains("addressCode"));
}

TEST_F(FullEnvironmentTest, TheUpdateChangesOnlyWhatDiffersAndSavesInOneTransaction) {
    Started();
    json first = Person(1, "王一");
    first["addressCode"] = "110101001";
    first["address"] = "某街道1号";
    first["deductDjxh"] = "D1";
    first["personalInvestment"] = "100";
    first["personalInvestmentRate"] = "10";
    const json added = AddPersons({first, Person(2, "王二"), Person(3, "王三")});
    ASSERT_EQ(added["success"], true) << added;
    auto update = [&](json element, json extra = json::object()) {
        json request = {{"khdId", 2}, {"employeeList", json::array({element})}};
        request.update(extra);
        return Send(request);
    };
    auto key = [](int n) {
        return json{{"identificationType", "201"}, {"identificationNo", IdOf(n)}, {"name", "x"}};
    };
    const int stored = Count("SELECT COUNT(*) FROM NSRJCXXZB");

    // An equal element saves nothing and answers no data.
    json same = update(Queried(1));
    EXPECT_EQ(same["success"], true) << same;
    EXPECT_FALSE(same.contains("data"));

    // The declaration status alone changes nothing.
    json status = key(1);
    status["name"] = "王一";
    status["declareStatus"] = "2";
    EXPECT_EQ(update(status)["success"], true);
    EXPECT_EQ(Queried(1)["declareStatus"], "0");

    // Nine characters change the street only; six clear it.
    json street = key(1);
    street["name"] = "王一";
    street["addressCode"] = "110101002";
    EXPECT_EQ(update(street)["success"], true);
    EXPECT_EQ(Queried(1)["addressCode"], "110101002");
    street["addressCode"] = "110101";
    EXPECT_EQ(update(street)["success"], true);
    EXPECT_EQ(Queried(1)["addressCode"], "110101");

    // A registration number held stays; a masked amount keeps the stored one.
    json kept = key(1);
    kept["name"] = "王一";
    kept["deductDjxh"] = "D2";
    kept["personalInvestment"] = "**********";
    const json amount = Queried(1)["personalInvestment"];
    EXPECT_EQ(update(kept)["success"], true);
    EXPECT_EQ(Queried(1)["deductDjxh"], "D1");
    EXPECT_EQ(Queried(1)["personalInvestment"], amount);

    // Without the check the name stays and the other changes are saved.
    json renamed = key(2);
    renamed["name"] = "新名字";
    renamed["mobile"] = "13900000000";
    EXPECT_EQ(update(renamed, {{"skipVerify", true}})["success"], true);
    EXPECT_EQ(Queried(2)["name"], "王二");
    EXPECT_EQ(Queried(2)["mobile"], "13900000000");
    // Without the checks the values stored still obey their rules.
    for (const char* mobile : {"139", "1390000000012345"}) {
        SCOPED_TRACE(mobile);
        json shortNumber = key(2);
        shortNumber["mobile"] = mobile;
        const json refused = update(shortNumber, {{"skipVerify", true}});
        ASSERT_EQ(refused.value("data", json::object()).value("employeeList", json()).size(), 1u)
            << refused;
        EXPECT_EQ(refused["data"]["employeeList"][0]["error"], "请填写人员正确的11位手机号码！");
        EXPECT_EQ(Queried(2)["mobile"], "13900000000");
    }

    // An unknown person refuses the whole request.
    json known = key(3);
    known["name"] = "王三";
    known["mobile"] = "13700000000";
    json unknown = key(9);
    bool ok = true;
    json refused = Send({{"khdId", 2}, {"employeeList", json::array({known, unknown})}}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(refused["messageCode"], "10000301");
    EXPECT_NE(Queried(3)["mobile"], "13700000000");

    // A work number already in use is an entry; the others are saved.
    json numbered = key(1);
    numbered["name"] = "王一";
    numbered["employeeNo"] = "G1";
    ASSERT_EQ(update(numbered)["success"], true);
    json duplicate = key(2);
    duplicate["name"] = "王二";
    duplicate["employeeNo"] = "G1";
    json partial = Send({{"khdId", 2}, {"employeeList", json::array({duplicate, known})}});
    EXPECT_EQ(partial["success"], true) << partial;
    ASSERT_EQ(partial["data"]["employeeList"].size(), 1u) << partial;
    EXPECT_EQ(partial["data"]["employeeList"][0]["identificationNo"], IdOf(2));
    EXPECT_EQ(Queried(3)["mobile"], "13700000000");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), stored);
}

TEST_F(FullEnvironmentTest, BadListsAnswerTheParameterCodeAndLoseNothing) {
    Started();
    ASSERT_EQ(AddPersons({Person(1, "李一")})["success"], true);
    json tooMany = json::array();
    for (int i = 0; i < 10001; ++i) tooMany.push_back(json::object());
    const json requests[] = {
        {{"khdId", 3}},
        {{"khdId", 3}, {"employeeList", "x"}},
        {{"khdId", 2}, {"employeeList", json::array({1})}},
        {{"khdId", 3}, {"employeeList", tooMany}},
        {{"khdId", 4},
         {"employeeList", json::array({json{{"name", std::string(1001, 'a')}}})}},
        {{"khdId", 5}, {"zxfjkcList", json::array({json{{"x", std::string(1001, 'a')}}})}},
    };
    for (const json& request : requests) {
        bool ok = true;
        const json back = Send(request, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(back["messageCode"], "10000001") << request.dump().substr(0, 80);
        EXPECT_FALSE(back.value("reason", "").empty()) << request.dump().substr(0, 80);
    }
    EXPECT_EQ(Query()["data"]["employeeList"].size(), 1u);
}

TEST_F(FullEnvironmentTest, WithoutTheDeductionServicesAListAnswersTheAccessorsText) {
    std::vector<std::string> plugins;
    for (const char* plugin :
         {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO, ULV_ADMINCORE_SO})
        plugins.push_back(Install->AddFile(buildpaths::BuildPath(plugin), "Common"));
    Install->WriteServiceConfig(plugins);
    Started();
    bool ok = true;
    const json back = Send({{"khdId", 5}, {"zxfjkcList", json::array()}}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(back["messageCode"], "10000901");
    EXPECT_EQ(back["message"], "创建专项附加扣除管理接口失败！");
}

// One person's deductions of one kind, as the deduction list gives them.
json Deduction(int n, const char* kind, const json& row) {
    return {{"identificationType", "201"}, {"identificationNo", IdOf(n)}, {"year", "2026"},
            {"kind", kind}, {"rows", json::array({row})}};
}

// A child's education that the deduction list takes.
json Child() {
    return {{"ZNXM", "小明"},   {"ZNZZLX", "居民身份证"}, {"ZNZZHM", "110101201506010010"},
            {"ZNGJDQ", "中国"}, {"SJYJD", "义务教育"},    {"SJYRQQ", "2021-09"},
            {"JDGJDQ", "中国"}, {"JDXX", "某小学"},       {"FPBL", "50%"}};
}

size_t ReportFiles() {
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(winapi::PrivateTempDir(), ec))
        count += entry.path().extension() == ".~tmp";
    return count;
}

TEST_F(FullEnvironmentTest, ADeductionListIsStoredWholeOrRefusedNamingItsRow) {
    Started();
    ASSERT_EQ(AddPersons({Person(1, "钱一"), Person(2, "钱二")})["success"], true);
    const json child = Child();
    const json patient = {{"XM", "钱父"},         {"GX", "父母"},
                          {"ZZLX", "居民身份证"}, {"ZZHM", "110101195503010025"},
                          {"GJDQ", "中国"},       {"GRFDJE", "20000"},
                          {"YLZCZJE", "50000"}};
    const json degree = {{"RXSJ", "2023-09"}, {"BYSJ", "2027-06"}, {"JYJD", "大学本科"}};
    auto stored = [&] {
        return Count("SELECT (SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB) + (SELECT COUNT(*) FROM "
                     "Ulv_ZXFJKC_DBYLZB) * 10 + (SELECT COUNT(*) FROM Ulv_ZXFJKC_JXJYZB) * 100");
    };

    // One bad row refuses the whole list, naming the element and the field.
    json bad = child;
    bad.erase("ZNXM");
    bool ok = true;
    json back = Send({{"khdId", 5},
                      {"zxfjkcList", json::array({Deduction(1, "DBYL", patient),
                                                  Deduction(2, "ZNJY", bad)})}},
                     &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(back["success"], false);
    EXPECT_EQ(back["messageCode"], "10000901");
    const std::string refusal = back["message"];
    EXPECT_NE(refusal.find("第2条"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("【子女姓名】"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("第1条"), std::string::npos) << refusal;
    EXPECT_EQ(stored(), 0);

    // Two persons, three kinds: stored in one go.
    back = Send({{"khdId", 5},
                 {"zxfjkcList", json::array({Deduction(1, "ZNJY", child),
                                             Deduction(1, "DBYL", patient),
                                             Deduction(2, "JXJY", degree)})}},
                &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, json({{"success", true}}));
    EXPECT_EQ(stored(), 111);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE ZNXM = '小明'"), 1);

    // Refusals too long for a message come in a report file, which is removed once read.
    const size_t files = ReportFiles();
    json many = json::array();
    for (int n = 11; n <= 40; ++n) many.push_back(Deduction(n, "DBYL", patient));
    back = Send({{"khdId", 5}, {"zxfjkcList", many}});
    EXPECT_EQ(back["messageCode"], "10000901");
    const std::string report = back["message"];
    EXPECT_NE(report.find("第30条"), std::string::npos) << report.substr(0, 200);
    EXPECT_EQ(ReportFiles(), files);
    EXPECT_EQ(stored(), 111);
}

// A one-row list of a person whose record of the kind holds a detail already names its refused
// row as the list sent it: row 1, not the record's row 2.
TEST_F(FullEnvironmentTest, ARefusedRowIsNumberedAsTheListSentIt) {
    Started();
    ASSERT_EQ(AddPersons({Person(1, "钱一")})["success"], true);
    const json father = {{"XM", "钱父"},         {"GX", "父母"},
                         {"ZZLX", "居民身份证"}, {"ZZHM", "110101195503010025"},
                         {"GJDQ", "中国"},       {"GRFDJE", "20000"},
                         {"YLZCZJE", "50000"}};
    json mother = father;
    mother["XM"] = "钱母";
    mother["ZZHM"] = "110101195503010024";  // a wrong check character
    bool ok = false;
    Send({{"khdId", 5}, {"zxfjkcList", json::array({Deduction(1, "DBYL", father)})}}, &ok);
    ASSERT_TRUE(ok);
    const json back =
        Send({{"khdId", 5}, {"zxfjkcList", json::array({Deduction(1, "DBYL", mother)})}}, &ok);
    EXPECT_FALSE(ok);
    const std::string refusal = back.value("message", std::string());
    EXPECT_NE(refusal.find("【明细行1】患者身份证件号码不正确。"), std::string::npos) << back;
    EXPECT_EQ(refusal.find("【明细行2】"), std::string::npos) << back;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB"), 1);
}

// A person's or a child's name holding a bidirectional override, and a share with a fraction,
// are refused in the words of the other roads; nothing is stored.
TEST_F(FullEnvironmentTest, HiddenCharactersAndFractionalSharesAreRefused) {
    Started();
    const json person =
        Send({{"khdId", 3}, {"employeeList", json::array({Person(1, "钱\u202E一")})}});
    ASSERT_EQ(person.value("data", json::object()).value("employeeList", json()).size(), 1u)
        << person;
    EXPECT_EQ(person["data"]["employeeList"][0]["error"],
              "人员[姓名]含有不能显示的字符。第2个字符U+202E" + std::string(testsupport::Invisible));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 0);

    ASSERT_EQ(AddPersons({Person(1, "钱一")})["success"], true);
    const json child = Child();
    const struct {
        const char* Field;
        const char* Value;
        const char* Said;
    } cases[] = {
        {"ZNXM", "小\u202E明", "【子女姓名】含有不能显示的字符。第2个字符U+202E看不见，请删除。"},
        {"FPBL", "100.5", "【分配比例】填写不正确"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        json row = child;
        row[c.Field] = c.Value;
        const json back =
            Send({{"khdId", 5}, {"zxfjkcList", json::array({Deduction(1, "ZNJY", row)})}});
        EXPECT_EQ(back["success"], false) << back;
        EXPECT_NE(back.value("message", std::string()).find(c.Said), std::string::npos) << back;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB"), 0);
}

// A character that shows nothing or that GBK cannot write is refused in a person's and a child's
// name, the character named and why; nothing is stored.
TEST_F(FullEnvironmentTest, InvisibleAndUnwritableCharactersAreRefusedInNames) {
    Started();
    ASSERT_EQ(AddPersons({Person(1, "钱一")})["success"], true);
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        SCOPED_TRACE(c.What);
        const json person = Send(
            {{"khdId", 3},
             {"employeeList", json::array({Person(2, std::string("孙") + c.Text + "二")})}});
        ASSERT_EQ(person.value("data", json::object()).value("employeeList", json()).size(), 1u)
            << person;
        EXPECT_EQ(person["data"]["employeeList"][0]["error"],
                  "人员[姓名]含有不能显示的字符。" + testsupport::RefusalNote(c, 2));
    }
    // The deduction records' table every road runs: the field and the character named.
    const json child = Child();
    for (const testsupport::TDeductionTextCase& c :
         testsupport::DeductionTextCases(testsupport::ChildName.Label)) {
        SCOPED_TRACE(c.What);
        json row = child;
        row[testsupport::ChildName.Field] = c.Text;
        const json back =
            Send({{"khdId", 5}, {"zxfjkcList", json::array({Deduction(1, "ZNJY", row)})}});
        EXPECT_EQ(back["success"], false) << back;
        EXPECT_NE(back.value("message", std::string()).find(c.Said), std::string::npos) << back;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB"), 0);
}

}  // namespace
