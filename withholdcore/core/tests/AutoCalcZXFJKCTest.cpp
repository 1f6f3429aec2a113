#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

namespace withholdcore {
namespace {

using payeecore::testenv::TNsrDBEnv;

constexpr const char* Wage = "0101";
constexpr const char* Month = "201905";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";

std::string ResultText(int count) {
    return "专项附加扣除自动预填成功【" + std::to_string(count) +
           "】位人员，预填人员仅供参考，请自行确认无误后再申报。";
}

rtl::Currency Yuan(std::string_view text) { return rtl::Currency::Parse(text); }

// The six cumulative columns of a wage row, as amounts, and its calculation mark.
struct TWageRow {
    std::map<std::string, rtl::Currency> Amounts;
    int32_t GXBZ = -1;
};

// One deduction row of the module's table.
struct TDeduction {
    std::string NSRID;
    std::string Kind;
    std::string From;
    std::string To;
    std::string Amount;
    int32_t YDBZ = 1;
    std::string Year = "2019";
    int32_t Agent = TNsrDBEnv::Agent;
};

// A monthly amount of the kind valid the whole of 2019.
TDeduction Yearly(const char* nsrid, const char* kind, const char* amount, int32_t ydbz = 1) {
    return {nsrid, kind, "2019-01-01", "2019-12-31", amount, ydbz};
}

// An agent database with the month's wage rows and the module's deduction rows stored by the
// test, and the persons made in memory with their dates of employment.
class AutoCalcZXFJKCTest : public ::testing::Test {
protected:
    // A person employed since `hired` ("" for no date) in the list handed to the fill.
    void AddPerson(const std::string& nsrid, std::string_view hired = "2015-07-01") {
        auto person =
            payeecore::testenv::NewPerson("201", "11010119850101" + nsrid, "人员" + nsrid);
        person->SetNSRID(nsrid);
        if (!hired.empty()) person->SetRZSGRQ(rtl::ParseDateTime(hired));
        Persons->AddNsr(person);
    }

    // A wage row of the month holding the given cumulative amounts (column -> yuan), not yet
    // marked for calculation.
    void StoreWage(const std::string& nsrid, std::map<std::string, std::string> amounts = {},
                   std::string_view month = Month, int32_t agent = TNsrDBEnv::Agent) {
        std::string columns = "KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, GXBZ";
        std::string marks = "?, ?, ?, ?, ?, ?, 0";
        std::vector<dbgate::DBParam> values = {agent, nsrid,        month,
                                               Wage,  "2019-05-01", "2019-05-31"};
        rtl::Currency sum;
        for (const auto& [column, text] : amounts) {
            columns += ", " + column;
            marks += ", ?";
            values.emplace_back(Yuan(text));
            sum += Yuan(text);
        }
        columns += ", ZXFJKCHJLJ";
        marks += ", ?";
        values.emplace_back(sum);
        Exec("INSERT INTO Ulv_YKYJ_GZXJB (" + columns + ") VALUES (" + marks + ")", values);
    }

    void StoreDeductions(const std::vector<TDeduction>& rows) {
        for (const auto& d : rows) StoreDeduction(d);
    }
    void StoreDeduction(const TDeduction& d) {
        Exec(
            "INSERT INTO Ulv_ZXFJKC_KCJEB (KJYWRID, NSRID, BSND, KCLX, KCYXQQ, KCYXQZ, KCJE, YDBZ) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {d.Agent, d.NSRID, d.Year, d.Kind, d.From, d.To, Yuan(d.Amount), d.YDBZ});
    }

    // The person's wage row of the month; GXBZ -1 when there is none.
    TWageRow Stored(const std::string& nsrid) {
        auto query = Env.DB().NewQuery();
        query->SetSQL(
            "SELECT ZNJYZCLJ, JXJYZCLJ, ZFDKLXZCLJ, ZFZJZCLJ, SYLRZCLJ, DBYLZCLJ, ZXFJKCHJLJ, GXBZ "
            "FROM Ulv_YKYJ_GZXJB WHERE KJYWRID=? AND SDYF=? AND NSRID=?");
        query->SetParam(0, TNsrDBEnv::Agent);
        query->SetParam(1, Month);
        query->SetParam(2, nsrid);
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        TWageRow row;
        if (query->Eof()) return row;
        for (int32_t i = 0; i < 7; ++i) {
            row.Amounts[query->GetFieldName(i)] = query->GetRecord()->Field(i)->AsCurrency();
        }
        row.GXBZ = query->GetRecord()->Field(7)->AsInteger();
        return row;
    }
    rtl::Currency Stored(const std::string& nsrid, const std::string& column) {
        return Stored(nsrid).Amounts[column];
    }
    // The person's row holds these amounts (column -> yuan) and the mark.
    void ExpectRow(const std::string& nsrid, const std::map<std::string, std::string>& amounts,
                   int32_t gxbz = 1) {
        TWageRow row = Stored(nsrid);
        for (const auto& [column, text] : amounts) {
            EXPECT_EQ(row.Amounts[column], Yuan(text)) << nsrid << " " << column;
        }
        EXPECT_EQ(row.GXBZ, gxbz) << nsrid;
    }

    // Runs one variant of a new fill of the month over the person list.
    int32_t Run(bool cover, bool wholeMonth = true) {
        Fill.emplace(Month, nullptr, Persons, Wage);
        Fill->SetOption2(wholeMonth);
        return cover ? Fill->AutoDeduct() : Fill->AutoDeductNoCover();
    }
    std::string Message() { return Fill->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return Fill->GetLastError()->GetErrorCode(); }

    void Exec(std::string_view sql, const std::vector<dbgate::DBParam>& values = {}) {
        auto command = Env.DB().NewCommand();
        command->SetSQL(sql);
        for (size_t i = 0; i < values.size(); ++i) {
            command->SetParam(static_cast<int32_t>(i), values[i]);
        }
        ASSERT_TRUE(command->Execute()) << command->GetLastError() << "\n" << sql;
    }

    TNsrDBEnv Env;
    rtl::Ref<payeecore::INsrItems> Persons = rtl::MakeRef<payeecore::TNsrItems>();
    std::optional<TAutoCalcZXFJKC> Fill;
};

// One monthly or one-off children's-education row against one employment, in month 05.
struct TMonthsCase {
    const char* Name;
    const char* Hired;
    const char* From;
    const char* To;
    const char* Amount;
    int32_t YDBZ;
    const char* Year;
    const char* Expected;
};

TEST_F(AutoCalcZXFJKCTest, MonthsCountFromTheLatestStartToTheEarliestEnd) {
    const TMonthsCase cases[] = {
        {"monthly from January", "2015-07-01", "2019-01-01", "2019-12-31", "1000", 1, "2019",
         "5000"},
        {"hired in March", "2019-03-15", "2019-01-01", "2019-12-31", "1000", 1, "2019", "3000"},
        {"validity ending in February", "2015-07-01", "2019-01-01", "2019-02-28", "1000", 1, "2019",
         "2000"},
        {"validity from an earlier year", "2015-07-01", "2017-09-01", "2030-06-30", "1000", 1,
         "2019", "5000"},
        {"validity from April", "2015-07-01", "2019-04-01", "2019-12-31", "1000", 1, "2019",
         "2000"},
        {"validity ending in the previous year", "2015-07-01", "2018-01-01", "2018-12-31", "1000",
         1, "2019", "0"},
        {"validity from June", "2015-07-01", "2019-06-01", "2019-12-31", "1000", 1, "2019", "0"},
        {"hired in June", "2019-06-01", "2019-01-01", "2019-12-31", "1000", 1, "2019", "0"},
        {"validity ending before the employment", "2019-03-01", "2019-01-01", "2019-02-28", "1000",
         1, "2019", "0"},
        {"no date of employment", "", "2019-01-01", "2019-12-31", "1000", 1, "2019", "5000"},
        {"one-off amount", "2015-07-01", "2019-01-01", "2019-12-31", "3600", 0, "2019", "3600"},
        {"unknown form of amount", "2015-07-01", "2019-01-01", "2019-12-31", "1000", 2, "2019",
         "0"},
        {"cents kept", "2015-07-01", "2019-01-01", "2019-12-31", "333.33", 1, "2019", "1666.65"},
        {"another reporting year", "2015-07-01", "2019-01-01", "2019-12-31", "1000", 1, "2018",
         "0"},
        {"negative amount", "2015-07-01", "2019-01-01", "2019-12-31", "-1000", 1, "2019", "0"},
        {"validity without an end", "2015-07-01", "2019-01-01", "", "1000", 1, "2019", "0"},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        const std::string id = "P" + std::to_string(++n);
        AddPerson(id, c.Hired);
        StoreWage(id);
        StoreDeduction({id, "0201", c.From, c.To, c.Amount, c.YDBZ, c.Year});
    }
    ASSERT_EQ(Run(true), 0) << Message();
    n = 0;
    for (const auto& c : cases) {
        const std::string id = "P" + std::to_string(++n);
        EXPECT_EQ(Stored(id, "ZNJYZCLJ"), Yuan(c.Expected)) << c.Name;
        EXPECT_EQ(Stored(id, "ZXFJKCHJLJ"), Yuan(c.Expected)) << c.Name;
        EXPECT_EQ(Fill->GetZNJYZC(id), Yuan(c.Expected)) << c.Name;
    }
}

// The cover variant: each kind into its column, rows of one kind adding up, the sum, the mark;
// both housing kinds at once cancel each other.
TEST_F(AutoCalcZXFJKCTest, CoverWritesEveryKindAndDropsBothHousingKinds) {
    AddPerson("A");
    AddPerson("B");
    StoreWage("A");
    StoreWage("B");
    StoreDeductions({Yearly("A", "0201", "1000"),
                     {"A", "0201", "2019-03-01", "2019-12-31", "1000"},  // a second child
                     Yearly("A", "0202", "400"),
                     Yearly("A", "0206", "2000"),
                     Yearly("A", "0204", "1000"),
                     Yearly("A", "0203", "5000", 0),  // serious illness is never filled
                     Yearly("B", "0204", "1000"),
                     Yearly("B", "0205", "1500"),
                     Yearly("B", "0202", "3600", 0)});
    ASSERT_EQ(Run(true), 0) << Message();
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Message(), ResultText(2));
    ExpectRow("A", {{"ZNJYZCLJ", "8000"},
                    {"JXJYZCLJ", "2000"},
                    {"SYLRZCLJ", "10000"},
                    {"ZFDKLXZCLJ", "5000"},
                    {"ZFZJZCLJ", "0"},
                    {"DBYLZCLJ", "0"},
                    {"ZXFJKCHJLJ", "25000"}});
    ExpectRow(
        "B",
        {{"ZFDKLXZCLJ", "0"}, {"ZFZJZCLJ", "0"}, {"JXJYZCLJ", "3600"}, {"ZXFJKCHJLJ", "3600"}});
    // The computed amounts themselves keep both housing kinds.
    EXPECT_EQ(Fill->GetZFDKLXZC("B"), Yuan("5000"));
    EXPECT_EQ(Fill->GetZFZJZC("B"), Yuan("7500"));
}

// Only deduction rows of the company and year whose person has a wage row in the month and is in
// the list are read.
TEST_F(AutoCalcZXFJKCTest, OnlyListedPersonsWithAWageRowOfTheMonthAreFilled) {
    AddPerson("A");
    AddPerson("NOWAGE");
    AddPerson("OTHERMONTH");
    StoreWage("A");
    StoreWage("UNLISTED");
    StoreWage("OTHERMONTH", {}, "201904");
    StoreWage("OTHERAGENT", {}, Month, 8);
    for (const char* id : {"A", "NOWAGE", "UNLISTED", "OTHERMONTH"}) {
        StoreDeduction({id, "0201", "2019-01-01", "2019-12-31", "1000"});
    }
    // Another company's row of the same person adds nothing.
    StoreDeduction({"A", "0201", "2019-01-01", "2019-12-31", "1000", 1, "2019", 8});
    ASSERT_EQ(Run(true), 0) << Message();
    EXPECT_EQ(Message(), ResultText(1));
    EXPECT_EQ(Stored("A", "ZNJYZCLJ"), Yuan("5000"));
    EXPECT_EQ(Stored("UNLISTED", "ZNJYZCLJ"), Yuan("0"));
    EXPECT_EQ(Stored("UNLISTED").GXBZ, 0);
    EXPECT_EQ(Fill->GetZNJYZC("NOWAGE"), Yuan("0"));
    EXPECT_EQ(Fill->GetZNJYZC("OTHERMONTH"), Yuan("0"));
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB"), 4);
    EXPECT_EQ(Env.Text("SELECT ZNJYZCLJ FROM Ulv_YKYJ_GZXJB WHERE KJYWRID=8"), "0");
}

// A person with two wage rows in the month (two periods) has each deduction row read once; both
// rows get the person's amounts and the person counts once.
TEST_F(AutoCalcZXFJKCTest, APersonWithTwoWageRowsCountsOnce) {
    AddPerson("A");
    StoreWage("A");
    Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, GXBZ) "
        "VALUES (?, 'A', ?, ?, '2019-05-16', '2019-05-31', 0)",
        {TNsrDBEnv::Agent, Month, Wage});
    StoreDeduction(Yearly("A", "0201", "1000"));
    ASSERT_EQ(Run(true), 0) << Message();
    EXPECT_EQ(Message(), ResultText(1));
    EXPECT_EQ(Fill->GetZNJYZC("A"), Yuan("5000"));
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE ZNJYZCLJ=5000 AND GXBZ=1"), 2);
}

// The clear of the cover variant: the whole month, or the listed persons only; rows without a
// cumulative deduction are left as they are.
TEST_F(AutoCalcZXFJKCTest, CoverClearsTheWholeMonthOrTheListedPersons) {
    for (bool wholeMonth : {true, false}) {
        SCOPED_TRACE(wholeMonth ? "whole month" : "listed persons");
        Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        Persons->Clear();
        AddPerson("LISTED");
        StoreWage("LISTED", {{"SYLRZCLJ", "800"}, {"ZNJYZCLJ", "300"}});
        StoreWage("UNLISTED", {{"SYLRZCLJ", "800"}});
        StoreWage("EMPTY");
        ASSERT_EQ(Run(true, wholeMonth), 0) << Message();

        const TWageRow listed = Stored("LISTED");
        EXPECT_EQ(listed.Amounts.at("SYLRZCLJ"), Yuan("0"));
        EXPECT_EQ(listed.Amounts.at("ZNJYZCLJ"), Yuan("0"));
        EXPECT_EQ(listed.Amounts.at("ZXFJKCHJLJ"), Yuan("0"));
        EXPECT_EQ(listed.GXBZ, 1);
        const TWageRow unlisted = Stored("UNLISTED");
        EXPECT_EQ(unlisted.Amounts.at("SYLRZCLJ"), Yuan(wholeMonth ? "0" : "800"));
        EXPECT_EQ(unlisted.GXBZ, wholeMonth ? 1 : 0);
        EXPECT_EQ(Stored("EMPTY").GXBZ, 0);
        // Without deduction rows the clear fills nobody.
        EXPECT_EQ(Message(), ResultText(0));
    }
}

// The clear of listed persons goes in slices: a list longer than one statement may bind.
TEST_F(AutoCalcZXFJKCTest, CoverClearsALongListOfPersons) {
    for (int i = 0; i < 1201; ++i) AddPerson("L" + std::to_string(i));
    StoreWage("L1200", {{"SYLRZCLJ", "800"}});
    StoreWage("L0", {{"SYLRZCLJ", "800"}});
    StoreWage("UNLISTED", {{"SYLRZCLJ", "800"}});
    ASSERT_EQ(Run(true, false), 0) << Message();
    EXPECT_EQ(Stored("L0", "SYLRZCLJ"), Yuan("0"));
    EXPECT_EQ(Stored("L1200", "SYLRZCLJ"), Yuan("0"));
    EXPECT_EQ(Stored("UNLISTED", "SYLRZCLJ"), Yuan("800"));
}

// Without cover every amount a row holds stays; the kinds still zero are filled.
TEST_F(AutoCalcZXFJKCTest, NoCoverKeepsWhatTheRowHolds) {
    for (const char* id : {"KEEP", "LOAN", "RENT", "BOTH"}) AddPerson(id);
    StoreWage("KEEP", {{"SYLRZCLJ", "800"}});
    StoreWage("LOAN", {{"ZFDKLXZCLJ", "300"}});
    StoreWage("RENT", {{"ZFZJZCLJ", "700"}});
    StoreWage("BOTH");
    StoreDeductions({Yearly("KEEP", "0206", "2000"), Yearly("KEEP", "0201", "1000"),
                     Yearly("LOAN", "0204", "1000"), Yearly("LOAN", "0205", "1500"),
                     Yearly("RENT", "0204", "1000"), Yearly("BOTH", "0204", "1000"),
                     Yearly("BOTH", "0205", "1500")});
    ASSERT_EQ(Run(false), 0) << Message();
    EXPECT_EQ(Code(), 1);
    // The rows holding a housing kind already keep everything: not written, yet filled.
    EXPECT_EQ(Message(), ResultText(4));
    ExpectRow("KEEP", {{"SYLRZCLJ", "800"}, {"ZNJYZCLJ", "5000"}, {"ZXFJKCHJLJ", "5800"}});
    ExpectRow("LOAN", {{"ZFDKLXZCLJ", "300"}, {"ZFZJZCLJ", "0"}, {"ZXFJKCHJLJ", "300"}}, 0);
    ExpectRow("RENT", {{"ZFZJZCLJ", "700"}, {"ZFDKLXZCLJ", "0"}, {"ZXFJKCHJLJ", "700"}}, 0);
    ExpectRow("BOTH", {{"ZFDKLXZCLJ", "5000"}, {"ZFZJZCLJ", "7500"}, {"ZXFJKCHJLJ", "12500"}});
}

// The result counts each person of the deduction table whose row holds the amounts after the
// run, whether the run wrote them or the row held them already: a second identical fill reports
// what the first did, in either variant.
TEST_F(AutoCalcZXFJKCTest, TheResultCountsEveryPersonFilled) {
    AddPerson("A");
    AddPerson("B");
    AddPerson("C");
    StoreWage("A");
    StoreWage("B", {{"ZNJYZCLJ", "5000"}});
    StoreWage("C");  // no deduction row: not counted
    StoreDeduction({"A", "0201", "2019-01-01", "2019-12-31", "1000"});
    StoreDeduction({"B", "0201", "2019-01-01", "2019-12-31", "1000"});

    const struct {
        const char* Name;
        bool Cover;
    } runs[] = {{"no cover, B holds its amount already", false},
                {"cover", true},
                {"cover again", true},
                {"no cover again", false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        ASSERT_EQ(Run(run.Cover), 0) << Message();
        EXPECT_EQ(Message(), ResultText(2));
        EXPECT_EQ(Stored("A", "ZNJYZCLJ"), Yuan("5000"));
        EXPECT_EQ(Stored("B", "ZNJYZCLJ"), Yuan("5000"));
    }

    // A changed amount is written and counted the same.
    Exec("UPDATE Ulv_ZXFJKC_KCJEB SET KCJE=1200 WHERE NSRID='A'");
    ASSERT_EQ(Run(true), 0) << Message();
    EXPECT_EQ(Message(), ResultText(2));
    EXPECT_EQ(Stored("A", "ZNJYZCLJ"), Yuan("6000"));
}

// A failing read or clear leaves the rows as they were, with the reason; a failing write of one
// person is passed over and the rest kept.
TEST_F(AutoCalcZXFJKCTest, FailuresLeaveTheRowsOrPassThePersonOver) {
    AddPerson("A");
    AddPerson("B");
    StoreWage("A", {{"SYLRZCLJ", "800"}});
    StoreWage("B");
    StoreDeduction({"A", "0201", "2019-01-01", "2019-12-31", "1000"});
    StoreDeduction({"B", "0201", "2019-01-01", "2019-12-31", "1000"});

    // The clear refused: nothing changes.
    Exec(
        "CREATE TRIGGER no_clear BEFORE UPDATE ON Ulv_YKYJ_GZXJB "
        "WHEN NEW.ZXFJKCHJLJ = 0 AND OLD.ZXFJKCHJLJ > 0 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_EQ(Run(true), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Message(), "清除数据失败:locked");
    EXPECT_EQ(Stored("A", "SYLRZCLJ"), Yuan("800"));
    EXPECT_EQ(Stored("B", "ZNJYZCLJ"), Yuan("0"));
    EXPECT_TRUE(Env.Logged("SQL:UPDATE Ulv_YKYJ_GZXJB SET"));
    Exec("DROP TRIGGER no_clear");

    // One person's write refused: the other is filled and counted.
    Exec(
        "CREATE TRIGGER no_b BEFORE UPDATE ON Ulv_YKYJ_GZXJB WHEN NEW.NSRID = 'B' "
        "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    ASSERT_EQ(Run(true), 0) << Message();
    EXPECT_EQ(Message(), ResultText(1));
    EXPECT_EQ(Stored("A", "ZNJYZCLJ"), Yuan("5000"));
    EXPECT_EQ(Stored("A", "SYLRZCLJ"), Yuan("0"));
    EXPECT_EQ(Stored("B", "ZNJYZCLJ"), Yuan("0"));
    Exec("DROP TRIGGER no_b");

    // The deduction table unreadable: both variants fail before writing.
    Exec("ALTER TABLE Ulv_ZXFJKC_KCJEB RENAME TO KCJEB_AWAY");
    for (bool cover : {true, false}) {
        EXPECT_EQ(Run(cover), -1);
        EXPECT_EQ(Code(), 1);
        EXPECT_EQ(Message(), DBFailedText);
    }
    EXPECT_TRUE(Env.Logged("TAutoCalcZXFJKC.QueryKCJEB 执行SQL异常，原因："));
    EXPECT_TRUE(Env.Logged("SQL:SELECT"));
    EXPECT_EQ(Stored("B").GXBZ, 0);
}

// A month that names no month is refused when the fill is made.
TEST_F(AutoCalcZXFJKCTest, AMonthThatIsNoMonthIsRefused) {
    for (const char* month : {"2019", "201913", "2019-5", ""}) {
        EXPECT_THROW(TAutoCalcZXFJKC(month, nullptr, Persons, Wage), rtl::Exception) << month;
    }
}

// The wage manager's operation over the persons of the item managers' environment (income month
// 201903): "FG" 1 covers, else keeps; "FW" 2 clears only the listed persons; the fill's result
// is the manager's last error.
class AutoFillZXFJKCManagerTest : public ::testing::Test {
protected:
    AutoFillZXFJKCManagerTest() {
        for (const char* id : {"P1", "P3"}) {
            Env.Run(
                TYKYJSQL("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, "
                         "SYLRZCLJ, ZXFJKCHJLJ, GXBZ) VALUES (?, ?, '201903', ?, 'a', 'a', "
                         "800, 800, 0)",
                         {TNsrDBEnv::Agent, id, Manager->GetSDXM()}));
        }
        Env.Run(
            TYKYJSQL("INSERT INTO Ulv_ZXFJKC_KCJEB (KJYWRID, NSRID, BSND, KCLX, KCYXQQ, "
                     "KCYXQZ, KCJE, YDBZ) VALUES (?, 'P1', '2019', '0201', '2019-01-01', "
                     "'2019-12-31', 1000, 1)",
                     {TNsrDBEnv::Agent}));
        Listed->AddNsr(testenv::TItemMgrEnv::Person("P1"));
    }
    std::string Column(const char* nsrid, const char* column) {
        return Env.Env.Text(std::string("SELECT ") + column + " FROM Ulv_YKYJ_GZXJB WHERE NSRID='" +
                            nsrid + "'");
    }

    testenv::TItemMgrEnv Env;
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    rtl::Ref<payeecore::INsrItems> Listed = rtl::MakeRef<payeecore::TNsrItems>();
};

TEST_F(AutoFillZXFJKCManagerTest, KeepsOrCoversAsAsked) {
    ASSERT_EQ(Manager->AutoFillZXFJKC(Listed.Get(), "FG=0;FW=1;", nullptr), 0);
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Manager->GetLastError()->GetErrorMsg(), ResultText(1));
    EXPECT_EQ(Column("P1", "ZNJYZCLJ"), "3000");
    EXPECT_EQ(Column("P1", "SYLRZCLJ"), "800");
    EXPECT_EQ(Column("P3", "SYLRZCLJ"), "800");

    ASSERT_EQ(Manager->AutoFillZXFJKC(Listed.Get(), "FG=1;FW=2;", nullptr), 0);
    EXPECT_EQ(Manager->GetLastError()->GetErrorMsg(), ResultText(1));
    EXPECT_EQ(Column("P1", "SYLRZCLJ"), "0");
    EXPECT_EQ(Column("P1", "ZXFJKCHJLJ"), "3000");
    EXPECT_EQ(Column("P3", "SYLRZCLJ"), "800");

    ASSERT_EQ(Manager->AutoFillZXFJKC(Listed.Get(), "FG=1;FW=1;", nullptr), 0);
    EXPECT_EQ(Manager->GetLastError()->GetErrorMsg(), ResultText(1));
    EXPECT_EQ(Column("P3", "SYLRZCLJ"), "0");
    EXPECT_EQ(Column("P3", "GXBZ"), "1");

    // The same fill again, either way, tells the same count.
    for (const char* params : {"FG=1;FW=1;", "FG=0;FW=1;"}) {
        ASSERT_EQ(Manager->AutoFillZXFJKC(Listed.Get(), params, nullptr), 0) << params;
        EXPECT_EQ(Manager->GetLastError()->GetErrorMsg(), ResultText(1)) << params;
        EXPECT_EQ(Column("P1", "ZXFJKCHJLJ"), "3000") << params;
    }
}

TEST_F(AutoFillZXFJKCManagerTest, AFailureIsTheManagersError) {
    Env.Env.Exec("DROP TABLE Ulv_ZXFJKC_KCJEB");
    EXPECT_EQ(Manager->AutoFillZXFJKC(Listed.Get(), "FG=1;FW=1;", nullptr), -1);
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Manager->GetLastError()->GetErrorMsg(), DBFailedText);
    EXPECT_EQ(Column("P1", "SYLRZCLJ"), "800");
}

}  // namespace
}  // namespace withholdcore
