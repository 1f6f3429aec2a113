/*
 * Drives the person manager in process against a small agent database and checks what it lists,
 * counts, saves and reports. A test usually writes persons and their change rows with SQL, calls
 * Init on the shared manager, and compares the month list, the counters, the error info or the
 * stored rows with values worked out by hand. Persons must be stored before Init, because a
 * repeated Init does not read the database again until UnInit has dropped the lists. The month
 * comes from the test environment or from ChangeSDYF, and it decides which change row a person
 * carries. Failures are expected as return codes, error info and log lines, not as exceptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "NsrDBTestEnv.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "svclib/ListService.h"
#include "buildpaths/BuildPaths.h"

namespace payeecore {
namespace {

namespace fs = std::filesystem;
using testenv::TNsrDBEnv;

// One change row of a stored person.
struct TBDRow {
    // SDYF and BDYF are the first and last month of the row as yyyyMM text, both included: a row
    // 201903 to 201903 covers March 2019. The last month 999999 leaves the row open. A person with
    // NSRZT 1 still belongs to the months the row covers but counts as abnormal there.
    const char* SDYF;
    const char* BDYF;
    int32_t NSRZT = 0;
    bool SFGY = true;
};

// One stored person.
struct TStored {
    // Resident fills this struct by position, so the order of the fields matters to it and to the
    // brace lists in the tests. ZZLX is text here and becomes a number when it is stored.
    std::string NSRID, ZZLX, ZZHM, XM, GH, GJ = "156";
    int32_t SBZT = 0, RZZT = 0;
    std::vector<TBDRow> Rows;
    // Persons belong to the environment's own agent unless a test says otherwise; another value
    // makes a person that Init must leave out.
    int32_t Agent = TNsrDBEnv::Agent;
};

// The agent database with the person column file the build made, and the manager as every
// plug-in gets it.
class TaxNsrManagerTest : public ::testing::Test {
protected:
    // FEnv is a member and therefore already built here, so its client folder is known. Init fails
    // without the column file, which is why it is put in place before any test body runs; a test
    // for the missing file removes it again.
    void SetUp() override {
        const fs::path folder = ClientFolder() / "Configs/ColumnInfos";
        fs::create_directories(folder);
        fs::copy_file(buildpaths::BuildPath("install") / "AppModules/UlvKHD/Configs/ColumnInfos" /
                          NsrColumnFileName,
                      folder / NsrColumnFileName, fs::copy_options::overwrite_existing);
    }

    fs::path ClientFolder() { return FEnv.Platform().SubApps.front().RootPath; }
    // The file name is appended as plain text, so UserDataPath has to end in its own separator.
    fs::path CounterFile() { return FEnv.Platform().SubApps.front().UserDataPath + "NsrTemp.ini"; }

    // The accessor is asked anew on each call, yet it hands out one shared object. That is why
    // Init below also initialises the manager a test already holds in a variable.
    rtl::Ref<ITaxNsrManager> Manager() { return payeecore::TaxNsrManager(); }

    // Adds to what is stored and clears nothing, so a test can call it again to let further
    // persons appear behind the manager's back. It must keep returning void, because the ASSERT
    // macros leave the function with a plain return.
    void Store(const std::vector<TStored>& persons) {
        FEnv.DB().StartTransaction();
        auto main = FEnv.DB().NewCommand();
        main->SetSQL(
            "insert into NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GH, GJ, XB, CSNY, SBZT, RZZT, "
            "GXSJ) values (:A, :ID, :ZZLX, :ZZHM, :XM, :GH, :GJ, 1, '1985-01-05', :SBZT, :RZZT, "
            "'2019-03-01 08:00:00')");
        auto rows = FEnv.DB().NewCommand();
        rows->SetSQL(
            "insert into NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
            "values (:A, :ID, :SDYF, :BDYF, :SFGY, :NSRZT)");
        for (const auto& p : persons) {
            // The two prepared commands are reused for the whole list, so every parameter is set
            // again for each person and row; one left out would carry the value of the one before.
            main->SetParam("A", p.Agent);
            main->SetParam("ID", p.NSRID);
            main->SetParam("ZZLX", rtl::StrToInt(p.ZZLX));
            main->SetParam("ZZHM", p.ZZHM);
            main->SetParam("XM", p.XM);
            main->SetParam("GH", p.GH);
            main->SetParam("GJ", p.GJ);
            main->SetParam("SBZT", p.SBZT);
            main->SetParam("RZZT", p.RZZT);
            ASSERT_TRUE(main->Execute()) << main->GetLastError();
            for (const auto& row : p.Rows) {
                rows->SetParam("A", p.Agent);
                rows->SetParam("ID", p.NSRID);
                rows->SetParam("SDYF", row.SDYF);
                rows->SetParam("BDYF", row.BDYF);
                rows->SetParam("SFGY", row.SFGY);
                rows->SetParam("NSRZT", row.NSRZT);
                ASSERT_TRUE(rows->Execute()) << rows->GetLastError();
            }
        }
        FEnv.DB().Commit();
    }

    // A resident at home valid from 2018 on.
    static TStored Resident(std::string id, std::string gh = "") {
        // The number is a fixed 14-digit start plus the last four characters of the id: P0001
        // gives 110105198501050001, 18 digits. The id therefore needs at least four characters,
        // and two ids with the same last four would share a number. The single row runs from
        // 201801 without an end, which puts the person in the month list of 201903.
        return {id,          "201", "11010519850105" + id.substr(id.size() - 4),
                "人员" + id, gh,    "156",
                0,           0,     {{"201801", "999999"}}};
    }

    int32_t Init() {
        std::string message;
        // The message is dropped on purpose of brevity: callers check the return code, 0 for
        // success and -1 for failure, and read the text from the error info.
        return Manager()->Init(message, nullptr);
    }

    // The NSRIDs of a list, in its order.
    static std::vector<std::string> Ids(INsrItems& list) {
        // Keeps the order of the list, which the month list does not promise to be that of
        // storing; tests that compare several ids from it sort them first.
        std::vector<std::string> ids;
        for (int32_t i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetNsrItem(i)->GetNSRID());
        return ids;
    }

    TNsrDBEnv FEnv;
};

// The moment of an identifier "F" + yyyyMMddhhmmsszzz, in milliseconds.
int64_t MillisecondsOf(const std::string& id) {
    // For F20190301080000123 the parts are 2019, 03, 01, 08, 00, 00 and 123, starting after the
    // letter. The date value counts in days, so it is multiplied by the 86400000 milliseconds of a
    // day, and rounding removes the small error of the floating-point fraction. Differences
    // between two identifiers are then exact whole milliseconds.
    auto part = [&](size_t pos, size_t len) { return std::stoi(id.substr(pos, len)); };
    const rtl::TDateTime t = rtl::EncodeDateTime(part(1, 4), part(5, 2), part(7, 2), part(9, 2),
                                                 part(11, 2), part(13, 2), part(15, 3));
    return std::llround(t * 86400000.0);
}

// The persons of a company of 2000 and what Init must make of them: the tenth digit of the
// number chooses the change rows, which decide the month list of 201903 and its counters.
TEST_F(TaxNsrManagerTest, InitLoadsTheCompanyTheMonthListAndTheCounters) {
    std::vector<TStored> persons;
    TNsrCounters expected;
    int32_t inMonth = 0;
    for (int i = 0; i < 2000; ++i) {
        // The person index drives independent properties: the last 500 are foreigners, i % 4 picks
        // the submission state, i % 5 the verification state, i % 7 whether the person is an
        // employee, and i % 10 the change rows. The different divisors mix the properties, so a
        // counter that tests the wrong one gives a wrong total.
        const bool abroad = i >= 1500;
        TStored p{rtl::Format("P%04d", {i}),
                  abroad ? "208" : "201",
                  abroad ? rtl::Format("E%07d", {i}) : rtl::Format("1101051985010%05d", {i}),
                  rtl::Format("人员%d", {i}),
                  rtl::Format("G%04d", {i}),
                  abroad ? "840" : "156",
                  i % 4,
                  i % 5 == 3 ? 3 : 2,
                  {}};
        const bool employee = i % 7 != 0;
        bool month = true, nsrzt1 = false;
        switch (i % 10) {
            case 0:  // left before 2019
                p.Rows = {{"201801", "201812", 0, employee}};
                month = false;
                break;
            case 1:  // leaves in 201903
                p.Rows = {{"201801", "201902", 0, employee}, {"201903", "999999", 1, employee}};
                nsrzt1 = true;
                ++expected.FCurSdyfDecNsrCount;
                break;
            case 2:  // starts after 201903
                p.Rows = {{"201904", "999999", 0, employee}};
                month = false;
                break;
            case 3:  // new in 201903
                p.Rows = {{"201903", "999999", 0, employee}};
                ++expected.FCurSdyfNewIncNsrCount;
                break;
            case 4:  // back in 201903
                p.Rows = {{"201801", "201901", 0, employee},
                          {"201902", "201902", 1, employee},
                          {"201903", "999999", 0, employee}};
                ++expected.FCurSdyfNewIncNsrCount;
                break;
            default:
                p.Rows = {{"201801", "999999", 0, employee}};
        }
        // Last digits 0 and 2 fall outside the month, which leaves 1600 of 2000. The 200 persons
        // with NSRZT 1 are kept out of the employee, foreigner and non-employee counts, so
        // employees and non-employees add up to 1400. The submission counts do include them and
        // come to 300, 500 and 800, together 1600. Failed verification belongs to digits 3 and 8,
        // which makes 400.
        if (month) {
            ++inMonth;
            if (!nsrzt1 && employee) ++expected.FCurSdyfNsrCount;
            if (!nsrzt1 && employee && abroad) ++expected.FCurSdyfWjrCount;
            if (!nsrzt1 && !employee) ++expected.FCurSdyfFGYCount;
            if (p.SBZT == 0) ++expected.FCurSdyfDBSCount;
            if (p.SBZT == 1) ++expected.FCurSdyfDFKCount;
            if (p.SBZT >= 2) ++expected.FCurSdyfYBSCount;
            if (p.RZZT == 3) ++expected.FCurSdyfRZBTGCount;
        }
        persons.push_back(std::move(p));
    }
    // Never loaded: a person of the special type, a person of another company.
    persons.push_back(
        {"S1", "50", "XX0001", "上市公司股东组", "", "156", 0, 0, {{"201801", "999999"}}});
    // Its data would pass for the month; the foreign agent number alone must keep it out of the
    // lists.
    auto other = Resident("Q0001");
    other.Agent = 8;
    persons.push_back(other);
    Store(persons);

    auto manager = Manager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(Init(), 0) << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(manager->GetAllNsrItems()->GetCount(), 2000);
    auto month = manager->GetNsrItems();
    EXPECT_EQ(month->GetCount(), inMonth);
    EXPECT_EQ(manager->GetAllNsrItems()->IndexOfNsrID("S1"), -1);
    EXPECT_EQ(manager->GetAllNsrItems()->IndexOfNsrID("Q0001"), -1);
    // The month list holds the very objects of the all-persons list.
    auto first = month->GetNsrItem(0);
    auto all = manager->GetAllNsrItems();
    // Comparing the pointers matters: a change made to a person through one list has to show in
    // the other, which equal copies would not give.
    EXPECT_EQ(all->GetNsrItem(all->IndexOfNsrID(first->GetNSRID())).Get(), first.Get());

    const rtl::TIniFile counters(CounterFile());
    // The loop follows the manager's own table of counter fields, so a field added there is
    // checked too and needs its expected value computed above. The default of -1 makes a missing
    // key fail instead of passing for a count of zero.
    for (const auto& field : TNsrCounters::Fields()) {
        SCOPED_TRACE(field.Key);
        EXPECT_EQ(counters.ReadInteger(NsrCounterSection, field.Key, -1), expected.*field.Member);
    }
    EXPECT_EQ(manager->GetCurSdyfDecNsrCount(), expected.FCurSdyfDecNsrCount);
    EXPECT_EQ(manager->GetCurSdyfNewIncNsrCount(), expected.FCurSdyfNewIncNsrCount);
    EXPECT_EQ(manager->GetCurSdyfNsrCount(), expected.FCurSdyfNsrCount);
    EXPECT_EQ(manager->GetCurSdyfWjrCount(), expected.FCurSdyfWjrCount);
    EXPECT_EQ(manager->GetCurSdyfFGYCount(), expected.FCurSdyfFGYCount);
    EXPECT_EQ(manager->GetCurSdyfDBSCount(), expected.FCurSdyfDBSCount);
    EXPECT_EQ(manager->GetCurSdyfDFKCount(), expected.FCurSdyfDFKCount);
    EXPECT_EQ(manager->GetCurSdyfYBSCount(), expected.FCurSdyfYBSCount);
    EXPECT_EQ(manager->GetCurSdyfRZBTGCount(), expected.FCurSdyfRZBTGCount);
    // With these rows the persons with NSRZT 1 are exactly those who leave in 201903, so both
    // counts are 200. In general they differ, since a person who left in an earlier month is still
    // abnormal.
    EXPECT_EQ(manager->GetAbnormalCount(nullptr), expected.FCurSdyfDecNsrCount);
    // Persons whose first change month is 201903: the new ones.
    EXPECT_EQ(manager->GetCurSdyfFirstNsrCount(), 200);

    // New persons saved later are counted as a recount of the month counts them.
    auto added = manager->NewNsrItems();
    // Two employees, one of them a foreigner, and one non-employee, each with a different
    // submission state, so that the save has to move several counters by different amounts.
    for (const auto& [zzlx, zzhm, employee, sbzt] :
         {std::tuple{"201", "110105194912310029", true, 0},
          std::tuple{"201", "440301198501011236", false, 1}, std::tuple{"208", "E9000001", true, 2}}) {
        auto person = testenv::NewPerson(zzlx, zzhm, std::string("新") + zzhm, "");
        person->SetGJ(std::string(zzlx) == "208" ? "840" : "156");
        person->SetSFGY(employee);
        person->SetSBZT(sbzt);
        added->AddNsr(person);
    }
    ASSERT_EQ(manager->SaveObjects(added.Get(), "SAVETYPE=INSERT;", false, nullptr), 0)
        << manager->GetErrorInfo()->GetErrorMsg();
    // The list fetched before the save is looked at again without asking the manager for it: the
    // save must extend the same object that callers hold.
    ASSERT_EQ(month->GetCount(), inMonth + 3);
    auto countersNow = [&] {
        return std::vector<int32_t>{
            manager->GetCurSdyfDecNsrCount(), manager->GetCurSdyfNewIncNsrCount(),
            manager->GetCurSdyfNsrCount(),    manager->GetCurSdyfWjrCount(),
            manager->GetCurSdyfFGYCount(),    manager->GetCurSdyfDBSCount(),
            manager->GetCurSdyfDFKCount(),    manager->GetCurSdyfYBSCount(),
            manager->GetCurSdyfRZBTGCount()};
    };
    // Index 2 is the employee count and index 4 the non-employee count, in the order of the lambda
    // above. ChangeSDYF then counts the month from scratch, and equality shows that the
    // step-by-step update during the save did not drift from a full recount.
    const std::vector<int32_t> afterAdd = countersNow();
    EXPECT_EQ(afterAdd[2], expected.FCurSdyfNsrCount + 2);
    EXPECT_EQ(afterAdd[4], expected.FCurSdyfFGYCount + 1);
    ASSERT_EQ(manager->ChangeSDYF("201903"), 0);
    EXPECT_EQ(afterAdd, countersNow());
}

TEST_F(TaxNsrManagerTest, OneManagerServesEveryCallerUnderItsGuid) {
    EXPECT_GE(framework::GetServiceClassList()->IndexOf(ITaxNsrManager::IID.ToString()), 0);
    auto manager = Manager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(rtl::Query<framework::IBusinessObject>(manager)->GetObject()->ClassName(),
              "TTaxNsrManager");
    // The accessor and the service factory must lead to the same object; with a second instance,
    // lists loaded through one path would be missing on the other.
    EXPECT_EQ(Manager().Get(), manager.Get());
    auto registered = FEnv.Factory().GetService(ITaxNsrManager::IID);
    EXPECT_EQ(rtl::Query<ITaxNsrManager>(registered).Get(), manager.Get());
}

TEST_F(TaxNsrManagerTest, NamesAndNewObjects) {
    auto manager = Manager();
    EXPECT_EQ(manager->GetTableName(), "NSRJCXXZB");
    EXPECT_EQ(manager->GetCaption(), "纳税人基础信息管理");
    auto info = manager->NewExportInfo();
    ASSERT_TRUE(info);
    auto items = rtl::Query<INsrItems>(info->GetItems());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->GetCount(), 0);
    EXPECT_TRUE(manager->NewImportInfo());
    EXPECT_TRUE(manager->NewColumnInfo());
    EXPECT_TRUE(manager->NewNsrItem());
    // Both temporaries live until the comparison is done, so different addresses really mean two
    // objects and not one address used twice.
    EXPECT_NE(manager->NewNsrItems().Get(), manager->NewNsrItems().Get());
    auto condition = manager->NewQueryCondition();
    ASSERT_TRUE(condition);
    EXPECT_NE(condition.Get(), manager->GetQueryCondition().Get());
    // 0 is a state one can filter by, so a fresh condition has to start from a value that is no
    // state.
    EXPECT_EQ(condition->GetNSRZT(), -1);
}

TEST_F(TaxNsrManagerTest, TheListsNeedInitAndComeBackAfterUnInit) {
    Store({Resident("P0001")});
    auto manager = Manager();
    // Before Init the lists answer empty and the error is reported, never raised.
    struct TGetter {
        // Pointers to members let one routine check both getters, and the name beside each is
        // needed because the error text contains it.
        rtl::Ref<INsrItems> (ITaxNsrManager::*Get)();
        const char* Name;
    };
    const TGetter getters[] = {{&ITaxNsrManager::GetNsrItems, "GetNsrItems"},
                               {&ITaxNsrManager::GetAllNsrItems, "GetAllNsrItems"}};
    auto expectInitFirst = [&](const TGetter& getter) {
        SCOPED_TRACE(getter.Name);
        // Cleared first so that the code and text checked below come from this call and not from
        // the getter checked before it.
        manager->GetErrorInfo()->Clear();
        rtl::Ref<INsrItems> list;
        EXPECT_NO_THROW(list = ((*manager).*getter.Get)());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCount(), 0);
        const std::string text =
            std::string("[TTaxNsrManager.") + getter.Name + "]请先调用TTaxNsrManager.Init函数";
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), framework::ErrorCodeException);
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), text);
        EXPECT_TRUE(FEnv.Logged(text));
    };
    for (const auto& getter : getters) expectInitFirst(getter);
    // Other getters answer before Init.
    EXPECT_EQ(manager->GetWorkNsrItems()->GetCount(), 0);
    EXPECT_EQ(manager->GetColumnInfos()->GetCount(), 0);

    ASSERT_EQ(Init(), 0);
    EXPECT_GT(manager->GetColumnInfos()->GetCount(), 0);
    // A second Init loads nothing.
    Store({Resident("P0002")});
    ASSERT_EQ(Init(), 0);
    // P0002 is in the database by now but not in the list, which shows that the second Init kept
    // the loaded state. After UnInit the same call reads both persons.
    EXPECT_EQ(Ids(*manager->GetNsrItems()), std::vector<std::string>{"P0001"});

    manager->GetErrorInfo()->Clear();
    // A getter that succeeds must leave the cleared error info empty, so callers can tell an empty
    // month from a missing Init.
    EXPECT_EQ(manager->GetNsrItems()->GetCount(), 1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "");

    manager->UnInit();
    for (const auto& getter : getters) expectInitFirst(getter);
    EXPECT_EQ(manager->GetColumnInfos()->GetCount(), 0);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(manager->GetNsrItems()->GetCount(), 2);
}

TEST_F(TaxNsrManagerTest, AMissingColumnFileFailsInit) {
    Store({Resident("P0001")});
    // Has to happen before the first Init, since a manager that is already initialised would not
    // look for the file again.
    fs::remove(ClientFolder() / "Configs/ColumnInfos" / NsrColumnFileName);
    auto manager = Manager();
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(FEnv.Logged("[TTaxNsrManager.DoInitColumnInfos]系统缺少文件，请联系软件供应商。"));
    EXPECT_EQ(manager->GetColumnInfos()->GetCount(), 0);
    EXPECT_EQ(manager->GetNsrItems()->GetCount(), 0);
    EXPECT_TRUE(FEnv.Logged("[TTaxNsrManager.GetNsrItems]请先调用TTaxNsrManager.Init函数"));
    // Nothing was loaded: the failure came before the persons.
    EXPECT_EQ(manager->GetPageNsrItems()->GetCount(), 0);
}

TEST_F(TaxNsrManagerTest, ChangeSDYFListsThePersonsWhoseRowsCoverTheMonth) {
    struct TCase {
        const char* Id;
        std::vector<TBDRow> Rows;
        bool InMarch;
    };
    // The cases surround March 2019: a row ending the month before, a row of just that month, a
    // row spanning it and a row starting after it. P0005 is covered by its second row and stays
    // listed although its NSRZT is 1. P0006 has a gap in exactly that month, so having rows on
    // both sides is not enough.
    const std::vector<TCase> cases = {
        {"P0001", {{"201801", "201902"}}, false},
        {"P0002", {{"201903", "201903"}}, true},
        {"P0003", {{"201902", "201905"}}, true},
        {"P0004", {{"201904", "999999"}}, false},
        {"P0005", {{"201801", "201812"}, {"201901", "999999", 1}}, true},
        {"P0006", {{"201801", "201902"}, {"201904", "999999"}}, false},
        {"P0007", {}, false},
    };
    std::vector<TStored> persons;
    std::vector<std::string> march;
    for (const auto& c : cases) {
        auto p = Resident(c.Id);
        p.Rows = c.Rows;
        persons.push_back(p);
        if (c.InMarch) march.push_back(c.Id);
    }
    Store(persons);
    // Init builds the list of another current month; the switch to March lists March.
    testenv::TNsrTestEnv::SetSDYF("201812");
    auto manager = Manager();
    // For 201812 the matching persons are P0001, P0005 and P0006; for 201903 they are P0002, P0003
    // and P0005. A list left over from Init would therefore fail the comparison after the switch.
    ASSERT_EQ(Init(), 0);
    testenv::TNsrTestEnv::SetSDYF("201903");
    ASSERT_EQ(manager->ChangeSDYF("201903"), 0);
    auto month = manager->GetNsrItems();
    std::vector<std::string> ids = Ids(*month);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, march);
    // Each person carries the row of that month.
    auto p5 = month->GetNsrItem(month->IndexOfNsrID("P0005"));
    // At Init the person carried the row from 201801 with state 0; the switch must exchange it for
    // the row from 201901 with state 1, which also makes this person the one abnormal case.
    EXPECT_EQ(p5->GetSDYF(), "201901");
    EXPECT_EQ(p5->GetNSRZT(), 1);
    EXPECT_EQ(manager->GetAbnormalCount(nullptr), 1);

    ASSERT_EQ(manager->ChangeSDYF("201701"), 0);
    // The month lies before all stored rows. The list variable is not fetched again, so the switch
    // must empty the object in place, and the counters have to fall back to zero with it.
    EXPECT_EQ(month->GetCount(), 0);
    EXPECT_EQ(manager->GetCurSdyfNsrCount(), 0);
    EXPECT_EQ(manager->GetCurSdyfDBSCount(), 0);
}

TEST_F(TaxNsrManagerTest, ASaveAfterListingAnotherMonthKeepsTheChangeRows) {
    // Left at the end of 2018.
    auto p = Resident("P0001");
    p.Rows = {{"201801", "201812"}, {"201901", "999999", 1}};
    Store({p});
    testenv::TNsrTestEnv::SetSDYF("201812");
    auto manager = Manager();
    ASSERT_EQ(Init(), 0);
    // Unlike the test before, the environment's month stays at 201812 while the manager lists
    // 201903. The two months fall into different rows, and the person looked up next shows NSRZT 0
    // from the first one. Saving it must neither overwrite nor merge the row from 201901.
    ASSERT_EQ(manager->ChangeSDYF("201903"), 0);
    auto person = manager->GetNsrItemByNsrid("P0001");
    ASSERT_TRUE(person);
    EXPECT_EQ(person->GetNSRZT(), 0);
    person->SetGZDW("新单位");
    auto list = manager->NewNsrItems();
    list->AddNsr(person);
    ASSERT_EQ(manager->SaveObjects(list.Get(), "SAVETYPE=UPDATE;", false, nullptr), 0);
    auto rows = FEnv.DB().NewQuery();
    // The inner select puts the rows in month order before they are joined, so one text shows
    // months, states and number of rows together.
    ASSERT_TRUE(rows->OpenSQL(
        "select group_concat(SDYF || '-' || BDYF || ':' || NSRZT) from "
        "(select * from NSRJCXXBDB where NSRID = 'P0001' order by SDYF)"));
    EXPECT_EQ(rows->GetRecord()->Field(0)->AsString(), "201801-201812:0,201901-999999:1");
    auto unit = FEnv.DB().NewQuery();
    ASSERT_TRUE(unit->OpenSQL("select GZDW from NSRJCXXZB where NSRID = 'P0001'"));
    EXPECT_EQ(unit->GetRecord()->Field(0)->AsString(), "新单位");
}

TEST_F(TaxNsrManagerTest, IdentifiersNeverRepeatAndCountOnInMilliseconds) {
    auto manager = Manager();
    const std::string a = manager->NewUniqueID();
    const std::string b = manager->NewUniqueID();
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[0], 'F');
    EXPECT_EQ(a.find_first_not_of("0123456789", 1), std::string::npos);
    // The second identifier must lie exactly one millisecond after the first, so the sequence
    // counts on and does not repeat a moment when two are asked for at once.
    EXPECT_EQ(MillisecondsOf(b) - MillisecondsOf(a), 1) << a << " " << b;
    // Many more than the clock could tell apart, across a new Init.
    std::vector<std::string> ids{a, b};
    // 3000 identifiers take up three seconds of the sequence, far more than the loop needs to run.
    // UnInit and Init in between must not set the sequence back. As the identifiers have a fixed
    // width, text order is time order, and the strict comparison of neighbours rules out repeats
    // in the whole list.
    for (int i = 0; i < 3000; ++i) ids.push_back(manager->NewUniqueID());
    manager->UnInit();
    ASSERT_EQ(Init(), 0);
    for (int i = 0; i < 3000; ++i) ids.push_back(manager->NewUniqueID());
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]) << i;
}

TEST_F(TaxNsrManagerTest, TheCountersOfTheFileAreThereBeforeInit) {
    // The file is written before the manager is first asked for, and no Init follows. A value that
    // is no number and a key that is missing both read as 0, without an error being reported.
    fs::create_directories(CounterFile().parent_path());
    std::ofstream(CounterFile()) << "[NsrCount]\nFCurSdyfNsrCount=12\nFCurSdyfRZBTGCount=abc\n"
                                    "FCurSdyfYBSCount=3\n";
    auto manager = Manager();
    EXPECT_EQ(manager->GetCurSdyfNsrCount(), 12);
    EXPECT_EQ(manager->GetCurSdyfYBSCount(), 3);
    EXPECT_EQ(manager->GetCurSdyfRZBTGCount(), 0);
    EXPECT_EQ(manager->GetCurSdyfDecNsrCount(), 0);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "");
}

TEST_F(TaxNsrManagerTest, StateNamesAndCodes) {
    auto manager = Manager();
    EXPECT_EQ(manager->GetRZZTNames(),
              (std::vector<std::string>{"待验证", "验证中", "验证通过", "验证不通过", "暂不验证"}));
    EXPECT_EQ(manager->GetSBZTNames(),
              (std::vector<std::string>{"待报送", "待反馈", "报送成功", "报送失败"}));
    // The code of a state is its position in the list. 4 is valid for the five verification states
    // but one past the end of the four submission states, which gives an empty text. In the other
    // direction an unknown name gives -1, even when it belongs to the other list.
    EXPECT_EQ(manager->GetRZZTNameByCode(4), "暂不验证");
    EXPECT_EQ(manager->GetSBZTNameByCode(4), "");
    EXPECT_EQ(manager->GetSBZTNameByCode(-1), "");
    EXPECT_EQ(manager->GetSBZTCodeByName("报送失败"), 3);
    EXPECT_EQ(manager->GetRZZTCodeByName("验证通过"), 2);
    EXPECT_EQ(manager->GetRZZTCodeByName("报送失败"), -1);
    EXPECT_EQ(manager->GetSBZTCodeByName(""), -1);
}

TEST_F(TaxNsrManagerTest, QueriesOverTheMonthList) {
    std::vector<TStored> persons;
    for (int i = 1; i <= 5; ++i)
        persons.push_back(Resident(rtl::Format("P%04d", {i}), "A0" + rtl::IntToStr(i)));
    // One person gets an old 15-digit number, one gets state 1, and P0009 ended in 201812. The
    // queries below can then be told apart by who is missing from the result.
    persons[1].ZZHM = "110105850105001";  // 15 digits
    persons[2].Rows = {{"201801", "999999", 1}};
    persons.push_back({"P0009",
                       "201",
                       "110105198501059999",
                       "离开的人",
                       "",
                       "156",
                       0,
                       0,
                       {{"201801", "201812"}}});
    Store(persons);
    auto manager = Manager();
    ASSERT_EQ(Init(), 0);

    auto found = manager->FindNsrItem("201", persons[0].ZZHM);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetNSRID(), "P0001");
    // The number is stored, but its person is not in the month list, and the search covers that
    // list and not the database.
    EXPECT_FALSE(manager->FindNsrItem("201", "110105198501059999"));

    auto keys = rtl::MakeRef<svclib::TStringListIntf>();
    // Of the three keys only the first can match: the second names the person outside the month,
    // and the third has a right number under the wrong document type. Keys without a match are
    // skipped and do not make the query fail.
    keys->Add("ZZLX=201;ZZHM=" + persons[3].ZZHM + ";");
    keys->Add("ZZLX=201;ZZHM=110105198501059999;");
    keys->Add("ZZLX=208;ZZHM=" + persons[0].ZZHM + ";");
    auto result = manager->NewNsrItems();
    ASSERT_EQ(manager->QueryObjects(keys.Get(), result.Get(), nullptr), 0);
    EXPECT_EQ(Ids(*result), std::vector<std::string>{"P0004"});

    // The result list still holds P0004 from the query before, so finding P0002 alone also shows
    // that a query replaces the content of its result list.
    ASSERT_EQ(manager->QuerySFZ15Objects(result.Get(), true, nullptr), 0);
    EXPECT_EQ(Ids(*result), std::vector<std::string>{"P0002"});

    auto some = manager->NewNsrItems();
    some->AddNsr(manager->FindNsrItem("201", persons[0].ZZHM));
    some->AddNsr(manager->FindNsrItem("201", persons[4].ZZHM));
    // The opposite is taken within the month list: P0001 to P0005 without P0001 and P0005 leaves
    // three, and P0009 does not come in. The filter after it works on this same list in place and
    // drops P0003 for its state.
    ASSERT_EQ(manager->QueryOppositeObjects(some.Get(), result.Get(), nullptr), 0);
    auto opposite = Ids(*result);
    std::sort(opposite.begin(), opposite.end());
    EXPECT_EQ(opposite, (std::vector<std::string>{"P0002", "P0003", "P0004"}));

    auto condition = manager->NewQueryCondition();
    condition->SetNSRZT(0);
    ASSERT_EQ(manager->FilterObjects(result.Get(), condition.Get(), nullptr), 0);
    opposite = Ids(*result);
    std::sort(opposite.begin(), opposite.end());
    EXPECT_EQ(opposite, (std::vector<std::string>{"P0002", "P0004"}));
    // Null stands for the month list, where P0003 is abnormal; a list passed in is counted by
    // itself.
    EXPECT_EQ(manager->GetAbnormalCount(nullptr), 1);
    EXPECT_EQ(manager->GetAbnormalCount(result.Get()), 0);
}

TEST_F(TaxNsrManagerTest, LoadObjectsPagesTheMatchingPersons) {
    std::vector<TStored> persons;
    for (int i = 1; i <= 5; ++i) persons.push_back(Resident(rtl::Format("P%04d", {i})));
    Store(persons);
    // Five persons with a page size of 2 make three pages, and page indexes start at 1, so page 3
    // holds the one person left over. The size is configured before the manager is first used.
    framework::GetGlobalVars()->GetDUDIAppInfo()->WriteUserConfig("SysConfig", "PageSize", "2");
    auto manager = Manager();
    ASSERT_EQ(Init(), 0);
    auto work = manager->GetWorkNsrItems();
    auto condition = manager->GetQueryCondition();
    ASSERT_EQ(manager->LoadObjects(work.Get(), true, condition.Get(), nullptr), 0);
    EXPECT_EQ(work->GetCount(), 5);
    EXPECT_EQ(manager->GetPageInfo()->GetPageSize(), 2);
    EXPECT_EQ(manager->GetPageInfo()->GetPageCount(), 3);
    EXPECT_EQ(manager->GetPageNsrItems()->GetCount(), 2);
    manager->GetPageInfo()->SetPageIndex(3);
    EXPECT_EQ(manager->GetPageNsrItems()->GetCount(), 1);

    condition->SetXM("人员P0003");
    ASSERT_EQ(manager->LoadObjects(work.Get(), true, condition.Get(), nullptr), 0);
    EXPECT_EQ(Ids(*work), std::vector<std::string>{"P0003"});

    EXPECT_EQ(manager->LoadObjects(nullptr, true, condition.Get(), nullptr), -1);
    EXPECT_TRUE(FEnv.Logged("[TTaxNsrManager.LoadObjects]参数不正确，AItems = nil"));
}

TEST_F(TaxNsrManagerTest, ColumnTextsThroughTheColumnList) {
    Store({Resident("P0001", "A01")});
    auto manager = Manager();
    ASSERT_EQ(Init(), 0);
    auto person = manager->GetNsrItems()->GetNsrItem(0);
    // The two pairs of methods differ in their key: the caption methods take the property name,
    // such as GH, and the field methods take the column title shown to the user.
    EXPECT_EQ(manager->GetCaptionText(person.Get(), "GH"), "A01");
    EXPECT_EQ(manager->GetFieldText(person.Get(), "工号"), "A01");
    EXPECT_EQ(manager->GetCaptionText(person.Get(), "SBZT"), "待报送");
    EXPECT_EQ(manager->GetCaptionText(person.Get(), "NOSUCH"), "");
    EXPECT_EQ(manager->GetCaptionText(nullptr, "GH"), "");
    // The space inside the value is removed on the way in, so the stored number is B02.
    EXPECT_EQ(manager->SetFieldText(person.Get(), "工号", "B 02"), 0);
    EXPECT_EQ(person->GetGH(), "B02");
    EXPECT_EQ(manager->SetCaptionText(person.Get(), "XM", "新名字"), 0);
    EXPECT_EQ(person->GetXM(), "新名字");
    // An unknown column or a null person is passed over and still returns 0; -1 is kept for a text
    // that cannot be converted.
    EXPECT_EQ(manager->SetCaptionText(person.Get(), "NOSUCH", "x"), 0);
    EXPECT_EQ(manager->SetFieldText(nullptr, "工号", "x"), 0);
    // A text that does not convert is reported, never raised, and the field keeps its value.
    person->SetSFGD(true);
    manager->GetErrorInfo()->Clear();
    int32_t result = 0;
    EXPECT_NO_THROW(result = manager->SetCaptionText(person.Get(), "SFGD", "yes"));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(person->GetSFGD());
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), framework::ErrorCodeException);
    EXPECT_TRUE(manager->GetErrorInfo()->GetErrorMsg().starts_with(
        "[TTaxNsrManager.SetColumnText]"));
    EXPECT_EQ(manager->GetColumnText(person.Get(), -1), "");
    EXPECT_EQ(manager->GetColumnText(person.Get(), manager->GetColumnInfos()->GetCount()), "");

    // A column of a property the person does not have shows by its type.
    const std::vector<std::pair<int32_t, std::string>> types = {
        {1, "0"}, {2, "0.00"}, {3, "0.00"}, {0, ""}, {6, ""}};
    for (const auto& [type, shown] : types) {
        // A fresh name per type keeps the columns apart, and the new column is read at the last
        // index because AddColumnInfo appends. Type 1 shows as a whole number, 2 and 3 with two
        // decimals, and 0 and 6 stay empty.
        auto column = manager->NewColumnInfo();
        column->SetPropName("NOSUCH" + rtl::IntToStr(type));
        column->SetColumnType(type);
        manager->AddColumnInfo(column);
        EXPECT_EQ(manager->GetColumnText(person.Get(), manager->GetColumnInfos()->GetCount() - 1),
                  shown)
            << type;
    }
}

TEST_F(TaxNsrManagerTest, TheBatchEditSetsOnlyItsSevenProperties) {
    Store({Resident("P0001", "X1"), Resident("P0002", "X2"), Resident("P0003", "A010")});
    auto manager = Manager();
    ASSERT_EQ(Init(), 0);
    auto persons = manager->NewNsrItems();
    for (const char* id : {"P0001", "P0002"}) {
        auto month = manager->GetNsrItems();
        persons->AddNsr(month->GetNsrItem(month->IndexOfNsrID(id)));
    }
    EXPECT_EQ(manager->PLXGSX(persons.Get(), "XM", "同一个名字", 0), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "批量修改传入的属性错误，错误属性为：XM");
    EXPECT_EQ(persons->GetNsrItem(0)->GetXM(), "人员P0001");
    // Keys, other editable columns and a state that is no decimal code are refused and logged.
    const std::pair<const char*, const char*> refused[] = {
        {"NSRID", "P0009"}, {"KJYWRID", "2"}, {"GZDW", "总部"}, {"NSRZT", "1 or 1=1"},
        {"NSRZT", ""},      {"NSRZT", "-1"}};
    for (const auto& [prop, value] : refused) {
        EXPECT_EQ(manager->PLXGSX(persons.Get(), prop, value, 0), -1) << prop << value;
        EXPECT_TRUE(FEnv.Logged(std::string("[批量修改传入的属性错误，错误属性为：]") + prop))
            << prop;
    }
    EXPECT_EQ(FEnv.Count("select count(*) from NSRJCXXZB where NSRID in ('P0001', 'P0002')"), 2);
    ASSERT_EQ(manager->PLXGSX(persons.Get(), "NSRZT", "1", 0), 0);
    EXPECT_EQ(persons->GetNsrItem(1)->GetNSRZT(), 1);
    EXPECT_GE(FEnv.Count("select count(*) from NSRJCXXBDB where NSRID = 'P0002' and NSRZT = 1"), 1);

    // The property name is accepted in lower case. Numbers run on from the given start with the
    // width kept: P0001 gets A009, A010 is skipped because P0003 has it, and P0002 gets A011, in
    // the object and in the database.
    ASSERT_EQ(manager->PLXGSX(persons.Get(), "gh", "A009", 0), 0)
        << manager->GetErrorInfo()->GetErrorMsg();
    // A010 belongs to another person.
    EXPECT_EQ(persons->GetNsrItem(0)->GetGH(), "A009");
    EXPECT_EQ(persons->GetNsrItem(1)->GetGH(), "A011");
    EXPECT_EQ(FEnv.Text("select GH from NSRJCXXZB where NSRID = 'P0002'"), "A011");
}

TEST_F(TaxNsrManagerTest, TheBatchEditWorksBeforeInit) {
    Store({Resident("P0001"), Resident("P0002")});
    auto manager = Manager();
    auto persons = manager->NewNsrItems();
    // The lists are still empty here, so the persons are looked up one by one by their identifier,
    // which works without Init. The edit must then number them without relying on loaded lists,
    // and the check of the property name applies all the same.
    for (const char* id : {"P0001", "P0002"}) persons->AddNsr(manager->GetNsrItemByNsrid(id));
    ASSERT_EQ(persons->GetCount(), 2);
    EXPECT_EQ(manager->PLXGSX(persons.Get(), "GH", "A001", 0), 0)
        << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(FEnv.Text("select group_concat(GH) from (select GH from NSRJCXXZB order by GH)"),
              "A001,A002");
    EXPECT_EQ(manager->PLXGSX(persons.Get(), "XM", "同一个名字", 0), -1);
}

TEST_F(TaxNsrManagerTest, ImportRulesOfTheUserConfiguration) {
    auto config = framework::GetGlobalVars()->GetUserConfig();
    // The part before the first comma says whether there is a header, and the rest is the rule.
    // Kind 1 reads the entry of the table name, kind 0 the one with EXCEL added.
    config->SetImportRule("NSRJCXXZB", "1,GH=1;XM=2");
    config->SetImportRule("NSRJCXXZBEXCEL", "0,工号=A");
    auto manager = Manager();
    struct TCase {
        int32_t Kind;
        const char* Rule;
        bool Header;
    };
    for (const TCase& c :
         {TCase{1, "GH=1;XM=2", true}, TCase{0, "工号=A", false}, TCase{2, "", false}}) {
        // Both outputs start with values that kind 2 must replace, so a method that left them
        // untouched for an unknown kind would be caught.
        std::string rule = "old";
        bool header = true;
        manager->ReadImportRule(c.Kind, rule, header);
        EXPECT_EQ(rule, c.Rule) << c.Kind;
        EXPECT_EQ(header, c.Header) << c.Kind;
    }
}

TEST_F(TaxNsrManagerTest, ASubmissionWithoutPersonsFailsWithoutAMessage) {
    auto manager = Manager();
    // The earlier error is planted so that the calls have to clear it. A null list and an empty
    // list are treated alike: the return value is -1 and no text of an older failure is left for
    // the user to see.
    manager->GetErrorInfo()->SetError(7, "earlier");
    EXPECT_EQ(manager->DeclareNSRJCXX(nullptr, "", nullptr), -1);
    EXPECT_EQ(manager->DeclareNSRJCXX(manager->NewNsrItems().Get(), "", nullptr), -1);
    // Cleared: code 1 without a text.
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "");
    EXPECT_EQ(manager->GetIdentityVerifyResult(nullptr, nullptr), -1);
    EXPECT_EQ(manager->VerifySFZYCRYInfo(1, nullptr, nullptr), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "");
}

}  // namespace
}  // namespace payeecore
