/*
 * Runs six deduction kinds through their managers against a test database and checks what is
 * stored, refused and read back. The save, delete and check tests start from Filled, which builds
 * a valid record of a kind; a test may then spoil it before handing it to the manager from
 * ManagerOf or calling Verify on the record or row directly. Results are read from return codes,
 * from the error text of the object that refused, and by SQL on the same database. A test that
 * needs a database makes its own TDeductEnv, so stored rows build up inside a test but not across
 * tests. OwnerOf keeps the rent and the loan on different persons, because a stored rent makes a
 * loan of the same person fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZXFJKCTestEnv.h"
#include "payeecore/core/f_NsrDAO.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "testing/DeductionTextCases.h"

// The kind managers over a small agent database: the stored tables against the field tables, a
// record of every kind saved and loaded back, the queries, the deletes and the amounts the wage
// fill reads.
namespace deductcore {
namespace {

using testenv::TDeductEnv;
using Names = std::set<std::string>;

// Folds case before names are compared, so a column spelled differently only in case still
// matches. Two names that differ only in case merge into one entry.
Names Upper(const Names& names) {
    Names result;
    for (const auto& name : names) result.insert(rtl::UpperCase(name));
    return result;
}

// Takes the comma-separated text that group_concat returns: "ND,NSRID" gives two names. An empty
// list gives an empty set, because getline then reads nothing.
Names SplitList(const std::string& list) {
    Names names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.insert(name);
    return names;
}

// With keysOnly false every column is taken, with true only those whose Key is set. The names come
// back in upper case, ready to compare with what Upper makes of the database's list.
template <class Row>
Names ColumnNames(const std::vector<framework::TFieldColumn<Row>>& columns, bool keysOnly) {
    Names names;
    for (const auto& c : columns)
        if (!keysOnly || c.Key) names.insert(c.Name);
    return Upper(names);
}

// Compares sets, so a column missing from the table and a column the field table lacks both fail,
// while column order does not matter. The checks are EXPECTs, so a table with wrong columns still
// has its key compared.
template <class Row>
void ExpectTableHolds(TDeductEnv& env, const std::string& table,
                      const std::vector<framework::TFieldColumn<Row>>& columns) {
    SCOPED_TRACE(table);
    const std::string info = "pragma_table_info('" + table + "')";
    EXPECT_EQ(Upper(SplitList(env.Env.Text("select group_concat(name) from " + info))),
              ColumnNames(columns, false));
    // pk is 0 for a column outside the primary key and its position, counted from 1, for a column
    // in it. Only membership is compared here; the order of the columns within the key is not.
    EXPECT_EQ(
        Upper(SplitList(env.Env.Text("select group_concat(name) from " + info + " where pk > 0"))),
        ColumnNames(columns, true));
}

// Walks the definitions that the managers' kinds carry, so a field added to a record's field table
// without a matching column in the database fails here, as does a column added only to the
// database.
TEST(ZXFJKCFieldTable, StoredTablesHoldExactlyTheRecordsFieldsUnderTheirKey) {
    TDeductEnv env;
    for (TKind kind : AllKinds) {
        const TKindDef& def = KindDef(kind);
        ExpectTableHolds(env, def.MainTable, def.MainColumns);
        for (const TRowTable& t : def.RowTables) ExpectTableHolds(env, t.Table, t.Columns);
    }
    // These two tables take their name and columns from constants and functions of their own, not
    // from a kind's definition, so the loop above does not name them.
    ExpectTableHolds(env, DKFSTable, DKFSColumns());
    ExpectTableHolds(env, GTSYRTable, GTSYRColumns());
}

// One field of the main record's field list: its name and the word in the list's Grid position,
// both as text.
struct TGridRow {
    const char* Name;
    const char* Grid;
};
// The field list calls this with eight arguments; only the first and the seventh are kept, turned
// to text by #. The trailing comma lets the expansions follow one another as array elements. A
// change in the number or order of the list's arguments has to be made here too.
#define ULV_TEST_ROW(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    TGridRow{#Name, #Grid},
// The macro is defined just for this expansion and undefined right after it, so the name stays
// free for another use of the field list.
const TGridRow MainRows[] = {ULV_ZXFJKC_SBZB_FIELDS(ULV_TEST_ROW)};
#undef ULV_TEST_ROW

// Expects the same set of fields in the column file of every kind, namely those marked InGrid in
// the main record's list. A field whose mark changes therefore needs its entry added to or removed
// from all the files.
TEST(ZXFJKCFieldTable, ColumnFilesShowTheGridFieldsUnderTheirOwnNames) {
    Names inGrid;
    // The mark is compared as text because the macro kept the word itself, not a value.
    for (const auto& row : MainRows)
        if (std::string(row.Grid) == "InGrid") inGrid.insert(row.Name);
    for (TKind kind : AllKinds) {
        const std::string name = KindDef(kind).ColumnFile;
        // The file is read from the source tree, not from an installed copy. A missing file ends
        // the test, since an empty text would only show up as a confusing difference of sets.
        std::ifstream file(buildpaths::SourcePath("data/columns/" + name + ".xml"));
        ASSERT_TRUE(file) << name;
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        // Matches only where FieldName follows PropName after a single space. An entry written in
        // another attribute order or spacing is not found and shows up below as a missing field.
        const std::regex column(R"re(PropName="([^"]*)" FieldName="([^"]*)")re");
        Names inFile;
        for (std::sregex_iterator it(text.begin(), text.end(), column), end; it != end; ++it) {
            // The two names must be equal, so a column showing one field under the name of another
            // fails even when both are grid fields.
            EXPECT_EQ((*it)[1], (*it)[2]) << name;
            inFile.insert((*it)[1]);
        }
        // Equality in both directions: a grid field without a column and a column without a grid
        // field are both errors. A column listed twice is not noticed, since the names are held in
        // a set.
        EXPECT_EQ(inFile, inGrid) << name;
    }
}

// --- filled records of every kind

rtl::TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

// Returns an unsaved record that passes the checks of its kind, so a test can change one thing and
// know that a refusal comes from that change. The case tables depend on the values and the row
// order here; a changed value must stay valid and may shift the expected amounts and messages. The
// spouse is filled for every kind, as the spouse checks belong to the record and not to a row.
rtl::Ref<IUlv_ZXFJKC_SBZB> Filled(TKind kind, TDeductEnv& env, std::string_view nsrid) {
    auto record = KindDef(kind).NewRecord();
    record->SetND(TDeductEnv::Year);
    record->SetNsrItem(env.Person(nsrid));
    record->SetSFYPO(1);
    record->SetPOXM("配偶");
    record->SetPOZZLX("201");
    record->SetPOZZHM("110101198701010046");
    auto rows = record->GetSBMXBs();
    // There is no default: a kind without a case here would come back with its common fields set
    // and no rows.
    switch (kind) {
        // The order of the two rows matters: the field checks reach the degree as row 0 and the
        // certificate as row 1.
        case TKind::JXJY: {
            auto degree = rtl::MakeRef<TXLJYMXB>();
            degree->SetRXSJ(D(2023, 9, 1));
            degree->SetBYSJ(D(2026, 6, 30));
            degree->SetJYJD("20");
            degree->SetCJLY("1");
            rows->AddSBMXB(degree);
            auto cert = rtl::MakeRef<TFXLJYMXB>();
            cert->SetJXJYLX("21");
            // Must lie in the deduction year. The field checks move the same day to 2023 and
            // expect a refusal.
            cert->SetZSQDSJ(D(2024, 5, 6));
            cert->SetZSMC("0101");
            cert->SetZSBH("Z-1");
            cert->SetFZJG("某机关");
            rows->AddSBMXB(cert);
            break;
        }
        case TKind::ZNJY: {
            auto child = rtl::MakeRef<TZNJYMXB>();
            child->SetZNXM("小明");
            child->SetZNZZLX("201");
            // Digits 7 to 14 of an identity card number are the birth date, here 20150601, which
            // agrees with the birth date set below. The last character is a check character, so
            // changing any digit needs a new one.
            child->SetZNZZHM("110101201506010010");
            child->SetZNCSNY(D(2015, 6, 1));
            child->SetZNGJDQ("156");
            child->SetSJYJD("20");
            child->SetSJYRQQ(D(2021, 9, 1));
            child->SetJDGJDQ("156");
            child->SetJDXX("某小学");
            // The share may only be 50 or 100; the field checks try 60 and the record checks try 0
            // to see it refused.
            child->SetFPBL(50);
            rows->AddSBMXB(child);
            break;
        }
        case TKind::ZFDK: {
            auto house = rtl::MakeRef<TZFDKZCMXB>();
            house->SetFWZSLX("1");
            house->SetFWZSBH("京房123");
            house->SetFWZLDZ_XXDZ("某路1号");
            house->SetJKR(1);
            house->SetKCBL(100);
            // The loan is a part the house row already owns: setting its fields is enough and
            // nothing has to be added. Its DKFS must be filled, or the row is refused as having no
            // loan information.
            auto loan = house->GetSYDKItem();
            loan->SetDKFS("2");
            loan->SetJRJGMC("某银行");
            loan->SetDKHTBH("HT-9");
            loan->SetSCHKRQ(D(2020, 1, 15));
            loan->SetDKQX(240);
            rows->AddSBMXB(house);
            break;
        }
        case TKind::ZFZJ: {
            auto lease = rtl::MakeRef<TZFZJZCMXB>();
            lease->SetGZCS("110100");
            // With this value the row passes without a document kind for the landlord. The field
            // checks switch it to "0", and the missing document kind is then refused.
            lease->SetCZFLX("1");
            lease->SetCZFMC("某公司");
            lease->SetCZFTYSHXYDM("91110000000000000X");
            // The lease covers the whole of 2024, so once this record is stored, a loan of the
            // same person in that year overlaps it.
            lease->SetZLRQQ(D(2024, 1, 1));
            lease->SetZLRQZ(D(2024, 12, 31));
            lease->SetKCYXQQ(D(2024, 1, 1));
            lease->SetKCYXQZ(D(2024, 12, 31));
            lease->SetZJJE(rtl::Currency::FromInt(4000));
            rows->AddSBMXB(lease);
            break;
        }
        case TKind::SYLR: {
            // The fields of this kind's main record sit behind a second interface of the same
            // object; what is set through sylr is part of record.
            auto sylr = rtl::Query<IUlv_ZXFJKC_SYLRZB>(record);
            sylr->SetDSZN("20");
            sylr->SetFTFS("1");
            // A monthly share of 1000 stays under the limit of 1500 that the record checks test,
            // and it is the amount the wage fill test expects for this kind.
            sylr->SetBNDYKCJE(rtl::Currency::FromInt(1000));
            auto parent = rtl::MakeRef<TSYLRMXB>();
            parent->SetXM("张父");
            parent->SetZZLX("201");
            parent->SetZZHM("110101195503010025");
            parent->SetGJDQ("156");
            parent->SetYNSRGX("5");
            parent->SetCSRQ(D(1955, 3, 1));
            rows->AddSBMXB(parent);
            // The co-supporter goes into the record's own list, not among the rows. Without one, a
            // shared deduction passes only with a question, and Verify returns 1 instead of 0.
            auto other = rtl::MakeRef<TGTSYR>();
            other->SetXM("张姐");
            other->SetZZLX("201");
            other->SetZZHM("110101195804020032");
            other->SetGJDQ("156");
            sylr->GetGTSYRs()->AddGTSYR(other);
            break;
        }
        case TKind::DBYL: {
            auto patient = rtl::MakeRef<TDBYLMXB>();
            patient->SetGX("0");
            patient->SetXM("张三");
            patient->SetZZLX("201");
            patient->SetZZHM("110101195503010025");
            patient->SetGJDQ("156");
            // The person's own share must be above 0 and not above the total expense below: 20000
            // of 50000 here. The field checks try 0 and 60000.
            patient->SetGRFDJE(rtl::Currency::FromInt(20000));
            patient->SetYLZCZJE(rtl::Currency::FromInt(50000));
            rows->AddSBMXB(patient);
            break;
        }
    }
    return record;
}

// Every published property of the object as "name=text", in order.
std::string Props(framework::IBusinessObject& object) {
    // GXSJ is left out, so two records that differ only in it give the same text; the save test
    // checks that field by itself.
    std::string text;
    for (int32_t i = 0; i < object.PropCount(); ++i) {
        if (object.PropName(i) == "GXSJ") continue;
        text += object.PropName(i) + "=" + object.GetPropText(i) + ";";
    }
    return text;
}

// Flattens a record with its rows, both loans of a house row and its co-supporters into one text,
// so a single comparison covers the whole tree and a failure shows the differing field by name.
// Rows are taken in list order, so the same rows in another order compare as different.
std::string Whole(IUlv_ZXFJKC_SBZB& record) {
    std::string text = Props(record);
    auto rows = record.GetSBMXBs();
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        auto row = rows->GetSBMXB(i);
        text += "\n" + Props(*row);
        if (auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row))
            text += "\n" + Props(*house->GetGJJDKItem()) + "\n" + Props(*house->GetSYDKItem());
    }
    // The query gives nothing for a record of another kind, and the co-supporters are then
    // skipped.
    if (auto sylr = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&record))
        for (int32_t i = 0; i < sylr->GetGTSYRs()->GetCount(); ++i)
            text += "\n" + Props(*sylr->GetGTSYRs()->GetGTSYR(i));
    return text;
}

// Rent and loan of one person exclude each other: the loan goes to P2.
const char* OwnerOf(TKind kind) { return kind == TKind::ZFDK ? "P2" : "P1"; }

// Makes a new manager on each call. A test that wants the error text has to keep the reference it
// called, as a second call gives another manager.
rtl::Ref<IUlv_ZXFJKC_Manager> ManagerOf(TKind kind) {
    switch (kind) {
        case TKind::JXJY:
            return rtl::MakeRef<TUlv_ZXFJKC_JXJYManager>();
        case TKind::ZFZJ:
            return rtl::MakeRef<TUlv_ZXFJKC_ZFZJZCManager>();
        case TKind::ZNJY:
            return rtl::MakeRef<TUlv_ZXFJKC_ZNJYManager>();
        case TKind::DBYL:
            return rtl::MakeRef<TUlv_ZXFJKC_DBYLManager>();
        case TKind::ZFDK:
            return rtl::MakeRef<TUlv_ZXFJKC_ZFDKZCManager>();
        case TKind::SYLR:
            return rtl::MakeRef<TUlv_ZXFJKC_SYLRManager>();
    }
    // Reached only by a value outside the six kinds; the caller then holds an empty reference.
    return {};
}

// Saves, loads, compares and saves again for each kind in one database, so the kinds also have to
// get along with the records stored before them.
TEST(ZXFJKCManager, ARecordOfEveryKindIsSavedAndLoadedBack) {
    TDeductEnv env;
    for (TKind kind : AllKinds) {
        SCOPED_TRACE(KindDef(kind).Name);
        auto manager = ManagerOf(kind);
        auto record = Filled(kind, env, OwnerOf(kind));
        std::string check = "1";
        ASSERT_TRUE(manager->SaveObject(record.Get(), check, 1, 0))
            << manager->GetErrorInfo()->GetErrorMsg();
        // The save writes into the record it was given: the time and the month are read from the
        // same object that was passed in, without a reload.
        EXPECT_GT(record->GetGXSJ(), 0);
        EXPECT_EQ(record->GetSDYF(), TDeductEnv::Month);

        // Filled by LoadObject, which makes the record itself; the caller passes an empty
        // reference.
        rtl::Ref<IUlv_ZXFJKC_SBZB> loaded;
        ASSERT_EQ(
            manager->LoadObject(TDeductEnv::Year, env.Person(OwnerOf(kind)).Get(), loaded, nullptr),
            0)
            << manager->GetErrorInfo()->GetErrorMsg();
        // The loaded tree is compared with the one in memory after its save, so a field that is
        // stored but not read back, or changed on the way, shows here.
        EXPECT_EQ(Whole(*loaded), Whole(*record));
        EXPECT_EQ(loaded->GetNSRID(), OwnerOf(kind));

        // A second save of the loaded record keeps one record.
        ASSERT_TRUE(manager->SaveObject(loaded.Get(), check, 1, 0));
        // Counting the whole table is enough because each kind is saved for one owner only in this
        // test.
        EXPECT_EQ(env.Env.Count("SELECT count(*) FROM " + std::string(KindDef(kind).MainTable)), 1);
    }
    // P2 holds only the loan, so there is no child record to load. The answer is 1, neither
    // success nor an error, and the caller still receives a record made out to the person with no
    // rows in it.
    rtl::Ref<IUlv_ZXFJKC_SBZB> none;
    EXPECT_EQ(ManagerOf(TKind::ZNJY)->LoadObject("2024", env.Person("P2").Get(), none, nullptr), 1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetNSRID(), "P2");
    EXPECT_EQ(none->GetSBMXBs()->GetCount(), 0);
}

// Saves one record of each kind and compares the complete list of amounts, so a missing line, an
// extra line and a changed order all fail.
TEST(ZXFJKCManager, SavesWriteTheAmountsTheWageFillReads) {
    TDeductEnv env;
    std::string check = "1";
    for (TKind kind : AllKinds)
        ASSERT_TRUE(
            ManagerOf(kind)->SaveObject(Filled(kind, env, OwnerOf(kind)).Get(), check, 1, 0));
    // Each text holds the person, a code, the first and last day, the amount and a final flag. The
    // only line of P2 comes from the loan, the one kind OwnerOf gives to that person.
    EXPECT_EQ(env.Amounts(), (std::vector<std::string>{
                                 "P1 0201 2024-01-01 2024-12-31 1000.00 1",
                                 "P1 0202 2024-01-01 2024-12-31 400.00 1",
                                 "P1 0202 2024-01-01 2024-12-31 3600.00 0",
                                 "P1 0203 2024-01-01 2024-12-31 5000.00 0",
                                 "P1 0205 2024-01-01 2024-12-31 1500.00 1",
                                 // Not an only child: the share agreed, 1000 a month.
                                 "P1 0206 2024-01-01 2024-12-31 1000.00 1",
                                 "P2 0204 2024-01-01 2024-12-31 1000.00 1",
                             }));
}

// Three persons each get a child record; the query then divides them between the usable and the
// unusable list, and the filter is tried on the usable ones.
TEST(ZXFJKCManager, QueryByWorkNumberNameNumberAndStateAndTheUnusableList) {
    TDeductEnv env;
    auto manager = ManagerOf(TKind::ZNJY);
    std::string check = "1";
    for (const char* id : {"P1", "P2", "P3"}) {
        auto record = Filled(TKind::ZNJY, env, id);
        ASSERT_TRUE(manager->SaveObject(record.Get(), check, 1, 0)) << id;
    }
    // The state is set by SQL, without any reporting. It leaves P1 and P2 in different states, so
    // the two state conditions below can be told apart.
    env.Env.Exec("UPDATE Ulv_ZXFJKC_ZNJYZB SET SBZT = 2 WHERE NSRID = 'P2'");
    // The caller supplies the list for the usable records, while the unusable list is handed back
    // through an empty reference.
    auto records = manager->NewSBZBItems();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> unusable;
    ASSERT_TRUE(manager->QueryObjects("2024", records.Get(), unusable, nullptr));
    ASSERT_EQ(records->GetCount(), 2);
    ASSERT_EQ(unusable->GetCount(), 1);
    // The record of P3 was saved without complaint; it is the query that sets it apart.
    EXPECT_EQ(unusable->GetSBZB(0)->GetNSRID(), "P3");

    // An empty text means no condition on that field, and State0 and State2 say which of the two
    // states are let through.
    struct Case {
        const char* Name;
        const char* GH;
        const char* XM;
        const char* ZZHM;
        bool State0, State2;
        std::vector<std::string> Ids;
    };
    // The conditions are tried one at a time: a name matches on a part of it, so "张" alone finds
    // P1.
    for (const Case& c : std::vector<Case>{
             {"everything", "", "", "", true, true, {"P1", "P2"}},
             {"work number", "GP2", "", "", true, true, {"P2"}},
             {"part of the name", "", "张", "", true, true, {"P1"}},
             {"number", "", "", "110101198501010011", true, true, {"P1"}},
             {"reported only", "", "", "", false, true, {"P2"}},
             {"to report only", "", "", "", true, false, {"P1"}},
             {"nothing matches", "G9", "", "", true, true, {}},
         }) {
        auto query = manager->NewQueryCondition();
        query->SetGH(c.GH);
        query->SetXM(c.XM);
        query->SetZZHM(c.ZZHM);
        query->SetSBZT0(c.State0);
        query->SetSBZT2(c.State2);
        // Filter gives a new list and leaves records whole: the work number case finds only P2,
        // yet the name case after it still finds P1.
        auto found = records->Filter(query.Get());
        std::vector<std::string> ids;
        for (int32_t i = 0; i < found->GetCount(); ++i)
            ids.push_back(found->GetSBZB(i)->GetNSRID());
        // Compared as a list, so the order of the found records counts as well.
        EXPECT_EQ(ids, c.Ids) << c.Name;
    }
    // A record set unusable goes to the unusable list too.
    env.Env.Exec("UPDATE Ulv_ZXFJKC_ZNJYZB SET SBZT = -1 WHERE NSRID = 'P1'");
    // The same list is passed a second time and ends with one record, not three, so the query
    // replaces the old content. P1 has joined P3 among the unusable ones.
    ASSERT_TRUE(manager->QueryObjects("2024", records.Get(), unusable, nullptr));
    EXPECT_EQ(records->GetCount(), 1);
    EXPECT_EQ(unusable->GetCount(), 2);
}

// Goes through the delete twice with the same two records, first with a state that forbids it and
// then with one that allows it in part.
TEST(ZXFJKCManager, DeleteIsRefusedAwaitingFeedbackAndKeepsReportedRowsMarked) {
    TDeductEnv env;
    auto manager = ManagerOf(TKind::SYLR);
    std::string check = "1";
    auto p1 = Filled(TKind::SYLR, env, "P1");
    auto p2 = Filled(TKind::SYLR, env, "P2");
    ASSERT_TRUE(manager->SaveObject(p1.Get(), check, 1, 0));
    ASSERT_TRUE(manager->SaveObject(p2.Get(), check, 1, 0));

    // One record awaiting feedback stops the whole delete.
    p2->SetSBZT(SBZTAwaiting);
    // The list holds the same objects as p1 and p2, so the states set on them are what
    // DeleteObjects sees. The stored state of P2 is not touched by the test before the delete.
    auto both = manager->NewSBZBItems();
    both->AddSBZB(p1);
    both->AddSBZB(p2);
    EXPECT_FALSE(manager->DeleteObjects(both.Get(), nullptr));
    EXPECT_NE(manager->GetErrorInfo()->GetErrorMsg().find("待反馈"), std::string::npos);
    // P1 could have been deleted alone, but its record must still be there: the refusal comes
    // before anything is removed.
    EXPECT_EQ(env.Env.Count("SELECT count(*) FROM Ulv_ZXFJKC_SYLRZB"), 2);

    // A record never reported goes with its rows and amounts; a reported one stays, marked.
    p2->SetSBZT(SBZTReported);
    // The record and its row carry separate states, and both have to say reported for this case.
    p2->GetSBMXBs()->GetSBMXB(0)->SetSBZT(SBZTReported);
    ASSERT_TRUE(manager->DeleteObjects(both.Get(), nullptr))
        << manager->GetErrorInfo()->GetErrorMsg();
    // The record of P2 stays with state 0, although it was passed in as reported, and its row
    // below carries the change mark 2.
    EXPECT_EQ(env.Env.Text("SELECT group_concat(NSRID || '/' || SBZT) FROM Ulv_ZXFJKC_SYLRZB"),
              "P2/0");
    EXPECT_EQ(env.Env.Text("SELECT group_concat(NSRID || '/' || BGLX) FROM Ulv_ZXFJKC_SYLRMXB"),
              "P2/2");
    EXPECT_EQ(env.Env.Count("SELECT count(*) FROM Ulv_ZXFJKC_GTSYR WHERE NSRID = 'P1'"), 0);
    // The amounts of P2 go too, even though its record is kept, so the wage fill no longer finds a
    // deduction for either person.
    EXPECT_TRUE(env.Amounts().empty());
}

// The trigger makes the insert of an amount fail inside the database, while the record itself is
// valid. Whatever the save wrote before that point must be undone, so the main table and the row
// table both have to be empty.
TEST(ZXFJKCManager, AFailingAmountWriteLeavesNothingSaved) {
    TDeductEnv env;
    env.Env.Exec(
        "CREATE TRIGGER refuse_amount BEFORE INSERT ON Ulv_ZXFJKC_KCJEB BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    auto manager = ManagerOf(TKind::ZNJY);
    std::string check = "1";
    EXPECT_FALSE(manager->SaveObject(Filled(TKind::ZNJY, env, "P1").Get(), check, 1, 0));
    // Compared in full: the text the trigger raised must not appear in the message shown to the
    // user.
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "保存专项附加扣除信息失败。");
    EXPECT_EQ(env.Env.Count("SELECT count(*) FROM Ulv_ZXFJKC_ZNJYZB"), 0);
    EXPECT_EQ(env.Env.Count("SELECT count(*) FROM Ulv_ZXFJKC_ZNJYMXB"), 0);
}

// The editors' save: a free text holding a character the box does not show, or one GBK cannot
// write, is refused naming the field, the character and why; nothing of the record is stored.
TEST(ZXFJKCManager, AFreeTextWithAHiddenCharacterIsRefusedNamingItAndNothingIsSaved) {
    TDeductEnv env;
    using testsupport::TDeductionTextPlace;
    // Turns the code in the shared field list into a kind. An unknown code is reported as a
    // failure, and ZNJY is returned only so the loop can go on.
    const auto kindOf = [](std::string_view code) {
        const std::pair<std::string_view, TKind> kinds[] = {
            {"JXJY", TKind::JXJY}, {"ZNJY", TKind::ZNJY}, {"ZFDK", TKind::ZFDK},
            {"ZFZJ", TKind::ZFZJ}, {"SYLR", TKind::SYLR}, {"DBYL", TKind::DBYL}};
        for (const auto& [name, kind] : kinds)
            if (name == code) return kind;
        ADD_FAILURE() << code;
        return TKind::ZNJY;
    };
    for (const testsupport::TDeductionTextField& field : testsupport::DeductionTextFields) {
        const TKind kind = kindOf(field.Kind);
        const TKindDef& def = KindDef(kind);
        for (const testsupport::TDeductionTextCase& c :
             testsupport::DeductionTextCases(field.Label)) {
            SCOPED_TRACE(std::string(field.Kind) + " " + field.Field + ": " + c.What);
            // Built anew for each text, as the case before has spoiled its copy.
            auto record = Filled(kind, env, OwnerOf(kind));
            // Fetched for every field, also for one that lies on the record itself, so Row must
            // always be a row that Filled creates for the kind.
            rtl::Ref<IUlv_ZXFJKC_SBMXB> row = record->GetSBMXBs()->GetSBMXB(field.Row);
            // Place says which object holds the field. The loan is reached through the house row,
            // and the co-supporter is the first in the record's list, the one Filled adds.
            switch (field.Place) {
                case TDeductionTextPlace::Record:
                    record->SetPropTextByName(field.Field, c.Text);
                    break;
                case TDeductionTextPlace::Row:
                    row->SetPropTextByName(field.Field, c.Text);
                    break;
                case TDeductionTextPlace::Loan:
                    rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row)->GetSYDKItem()->SetPropTextByName(
                        field.Field, c.Text);
                    break;
                case TDeductionTextPlace::CoSupporter:
                    rtl::Query<IUlv_ZXFJKC_SYLRZB>(record)
                        ->GetGTSYRs()
                        ->GetGTSYR(0)
                        ->SetPropTextByName(field.Field, c.Text);
                    break;
            }
            auto manager = ManagerOf(kind);
            std::string check = "1";
            EXPECT_FALSE(manager->SaveObject(record.Get(), check, 1, 0));
            const std::string said = manager->GetErrorInfo()->GetErrorMsg();
            EXPECT_NE(said.find(c.Said), std::string::npos) << said;
            // The database serves all the cases of the test, so a record let through by an earlier
            // text would be noticed here as well.
            EXPECT_EQ(env.Env.Count(std::string("SELECT count(*) FROM ") + def.MainTable), 0);
            for (const TRowTable& t : def.RowTables)
                EXPECT_EQ(env.Env.Count("SELECT count(*) FROM " + std::string(t.Table)), 0);
        }
    }
    EXPECT_TRUE(env.Amounts().empty());
}

// The check belongs to the person data, not to the deduction managers, and has to see what a
// manager saved. P2, who has no record, shows that the answer depends on the person asked about.
TEST(ZXFJKCManager, ThePersonDeleteStillFindsADeductionRecord) {
    TDeductEnv env;
    std::string check = "1";
    ASSERT_TRUE(
        ManagerOf(TKind::DBYL)->SaveObject(Filled(TKind::DBYL, env, "P1").Get(), check, 1, 0));
    auto& dao = payeecore::GetNsrDAO();
    EXPECT_TRUE(dao.checkExistZXKCData(*env.Person("P1"), ""));
    EXPECT_FALSE(dao.checkExistZXKCData(*env.Person("P2"), ""));
}

// The other arguments are null as well, and the message must still be the one about the folder.
TEST(ZXFJKCManager, ExportWithoutAFolderIsRefused) {
    TDeductEnv env;
    auto manager = ManagerOf(TKind::JXJY);
    EXPECT_FALSE(manager->ExportNsrObjects(nullptr, "", nullptr));
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "导出目录为空。");
}

// Loads the columns through the managers, where the earlier test reads the files as text. The
// number is fixed, so adding or removing a grid column means changing it here too.
TEST(ZXFJKCManager, ColumnsComeFromTheKindsColumnFile) {
    TDeductEnv env;
    for (TKind kind : AllKinds) {
        auto columns = ManagerOf(kind)->GetColumnInfos();
        ASSERT_TRUE(columns) << KindDef(kind).Name;
        EXPECT_EQ(columns->GetCount(), 8);
    }
}

}  // namespace
}  // namespace deductcore

namespace deductcore {
namespace {

// Wraps a change written for one kind's row interface so that it fits the common row type of the
// case table. The change is copied into the wrapper, which may therefore outlive the lambda passed
// in. The result of the query is used unchecked: Kind and Row of a case must pick a row that has
// Intf.
template <class Intf>
std::function<void(IUlv_ZXFJKC_SBMXB&)> As(std::function<void(Intf&)> change) {
    return [change](IUlv_ZXFJKC_SBMXB& row) { change(*rtl::Query<Intf>(&row)); };
}

// Checks single rows through Verify, without a manager and without saving, so the rules between
// records play no part here.
TEST(ZXFJKCChecks, FieldChecksPerKind) {
    TDeductEnv env;
    using XL = IUlv_ZXFJKC_XLJYMXB;
    using FXL = IUlv_ZXFJKC_FXLJYMXB;
    using ZN = IUlv_ZXFJKC_ZNJYMXB;
    using DK = IUlv_ZXFJKC_ZFDKZCMXB;
    using ZJ = IUlv_ZXFJKC_ZFZJZCMXB;
    using SY = IUlv_ZXFJKC_SYLRMXB;
    using DB = IUlv_ZXFJKC_DBYLMXB;
    // Rule only names the case in a failure. Row counts from 0 in the order Filled adds the rows,
    // and an empty Text means the changed row must pass.
    struct Case {
        const char* Rule;
        TKind Kind;
        int32_t Row;
        std::function<void(IUlv_ZXFJKC_SBMXB&)> Change;
        const char* Prop;  // empty: the whole row
        const char* Text;
    };
    // A date of 0 counts as not given. The case that uses it captures it by reference, so it has
    // to live as long as the table.
    const rtl::TDateTime unset = 0;
    // The cases do not depend on each other, as each works on a record of its own. With a property
    // named, only the check of that field is asked for: the last case sets the patient's share to
    // 0 but asks about the name, and passes.
    const std::vector<Case> cases = {
        {"validity in order", TKind::ZNJY, 0,
         [](IUlv_ZXFJKC_SBMXB& r) {
             // The start lies one day after the end, the smallest step that breaks the order.
             r.SetKCYXQQ(D(2024, 6, 1));
             r.SetKCYXQZ(D(2024, 5, 31));
         },
         "", "扣除有效期起不能晚于扣除有效期止。"},
        {"validity reaches into the year", TKind::ZNJY, 0,
         [](IUlv_ZXFJKC_SBMXB& r) { r.SetKCYXQZ(D(2023, 12, 31)); }, "KCYXQZ",
         "扣除有效期必须在扣除年度内。"},
        {"degree start given", TKind::JXJY, 0, As<XL>([&](XL& r) { r.SetRXSJ(unset); }), "",
         "入学时间起不能为空。"},
        {"degree dates in order", TKind::JXJY, 0, As<XL>([](XL& r) { r.SetBYSJ(D(2023, 1, 1)); }),
         "BYSJ", "入学时间起不能晚于(预计)毕业时间。"},
        {"degree stage chosen", TKind::JXJY, 0, As<XL>([](XL& r) { r.SetJYJD("－请选择－"); }), "",
         "请选择教育阶段。"},
        {"qualification kind is 21 or 22", TKind::JXJY, 1,
         As<FXL>([](FXL& r) { r.SetJXJYLX("10"); }), "JXJYLX", "请选择继续教育类型。"},
        {"qualification issued in the year", TKind::JXJY, 1,
         As<FXL>([](FXL& r) { r.SetZSQDSJ(D(2023, 5, 6)); }), "",
         "发证(批准)日期必须在扣除年度内。"},
        {"certificate number given", TKind::JXJY, 1, As<FXL>([](FXL& r) { r.SetZSBH(""); }), "",
         "证书编号不能为空。"},
        {"child's name given", TKind::ZNJY, 0, As<ZN>([](ZN& r) { r.SetZNXM(""); }), "",
         "子女姓名不能为空。"},
        {"child's document kind chosen", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetZNZZLX("－请选择－"); }), "", "请选择子女身份证件类型。"},
        {"child's identity card number valid", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetZNZZHM("110101201506010011"); }), "ZNZZHM",
         "子女身份证件号码不正确。"},
        {"another document kind takes any number", TKind::ZNJY, 0, As<ZN>([](ZN& r) {
             // This number would fail as an identity card number; under another document kind it
             // is taken as it stands.
             r.SetZNZZLX("208");
             r.SetZNZZHM("E1234567");
         }),
         "ZNZZHM", ""},
        {"a document kind the dictionary lacks", TKind::ZNJY, 0, As<ZN>([](ZN& r) {
             // The same number as in the case before, so the refusal can only come from the
             // unknown document kind.
             r.SetZNZZLX("999");
             r.SetZNZZHM("E1234567");
         }),
         "", "请选择子女身份证件类型。"},
        {"a validity ends within its year", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetKCYXQZ(D(2030, 12, 31)); }), "", "扣除有效期必须在扣除年度内。"},
        {"a name without control characters", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetZNXM("小\x01明"); }), "ZNXM",
         "【子女姓名】含有不能显示的字符。第2个字符U+0001看不见，请删除。"},
        {"a name without bidirectional marks", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetZNXM("小\u2067明"); }), "ZNXM",
         "【子女姓名】含有不能显示的字符。第2个字符U+2067看不见，请删除。"},
        {"a school name within 100 characters", TKind::ZNJY, 0,
         As<ZN>([](ZN& r) { r.SetJDXX(std::string(101, 'x')); }), "",
         "【就读学校名称】不能超过100个字符。"},
        {"a loan's bank without a line break", TKind::ZFDK, 0,
         As<DK>([](DK& r) { r.GetSYDKItem()->SetJRJGMC("某\n银行"); }), "",
         "【贷款银行】含有不能显示的字符。第2个字符U+000A看不见，请删除。"},
        {"share is 50 or 100", TKind::ZNJY, 0, As<ZN>([](ZN& r) { r.SetFPBL(60); }), "",
         "分配比例只能是50%或100%。"},
        {"stage dates in order", TKind::ZNJY, 0, As<ZN>([](ZN& r) { r.SetSJYRQZ(D(2020, 1, 1)); }),
         "", "受教育日期起不能晚于受教育日期止。"},
        {"house certificate number given", TKind::ZFDK, 0, As<DK>([](DK& r) { r.SetFWZSBH(""); }),
         "", "房屋证书号码不能为空。"},
        {"loan share is 50 or 100", TKind::ZFDK, 0, As<DK>([](DK& r) { r.SetKCBL(30); }), "KCBL",
         "扣除比例只能是50%或100%。"},
        {"a loan is given", TKind::ZFDK, 0, As<DK>([](DK& r) { r.GetSYDKItem()->SetDKFS(""); }), "",
         "贷款信息不能为空。"},
        {"loan term above 0", TKind::ZFDK, 0, As<DK>([](DK& r) { r.GetSYDKItem()->SetDKQX(0); }),
         "", "贷款期限(月数)必须大于0。"},
        {"commercial loan names its bank", TKind::ZFDK, 0,
         As<DK>([](DK& r) { r.GetSYDKItem()->SetJRJGMC(""); }), "", "贷款银行不能为空。"},
        {"work city chosen", TKind::ZFZJ, 0, As<ZJ>([](ZJ& r) { r.SetGZCS("－请选择－"); }), "",
         "请选择主要工作城市。"},
        {"individual landlord's document kind chosen", TKind::ZFZJ, 0,
         As<ZJ>([](ZJ& r) { r.SetCZFLX("0"); }), "", "请选择出租方身份证件类型。"},
        {"lease dates in order", TKind::ZFZJ, 0, As<ZJ>([](ZJ& r) { r.SetZLRQZ(D(2023, 1, 1)); }),
         "ZLRQZ", "租赁日期起不能晚于租赁日期止。"},
        {"supported person's number valid", TKind::SYLR, 0,
         As<SY>([](SY& r) { r.SetZZHM("110101195503010026"); }), "",
         "被赡养人身份证件号码不正确。"},
        {"relationship chosen", TKind::SYLR, 0, As<SY>([](SY& r) { r.SetYNSRGX("－请选择－"); }),
         "", "请选择与纳税人关系。"},
        {"patient's share above 0", TKind::DBYL, 0,
         As<DB>([](DB& r) { r.SetGRFDJE(rtl::Currency()); }), "", "个人负担金额必须大于0。"},
        {"patient's share within the expense", TKind::DBYL, 0,
         As<DB>([](DB& r) { r.SetGRFDJE(rtl::Currency::FromInt(60000)); }), "GRFDJE",
         "个人负担金额不能大于医疗支出总金额。"},
        {"a check of another field passes", TKind::DBYL, 0,
         As<DB>([](DB& r) { r.SetGRFDJE(rtl::Currency()); }), "XM", ""},
    };
    for (const Case& c : cases) {
        auto record = Filled(c.Kind, env, "P1");
        auto row = record->GetSBMXBs()->GetSBMXB(c.Row);
        // Filled sets the year on the record only. A row checked by itself needs its own, since
        // several rules compare dates with the deduction year.
        row->SetND(TDeductEnv::Year);
        std::string whole;
        // The untouched row has to pass first; otherwise a refusal after the change would prove
        // nothing. An empty parameter checks the whole row.
        ASSERT_EQ(row->Verify(whole), 0) << c.Rule << ": " << row->GetLastError()->GetErrorMsg();
        c.Change(*row);
        // For a named field the parameter reads, for example, "VERIFY_PROP=KCYXQZ;".
        std::string param = *c.Prop ? std::string("VERIFY_PROP=") + c.Prop + ";" : std::string();
        EXPECT_EQ(row->Verify(param), *c.Text ? -1 : 0) << c.Rule;
        if (*c.Text) EXPECT_EQ(row->GetLastError()->GetErrorMsg(), c.Text) << c.Rule;
    }
}

// Checks whole records: the owner, the state, the spouse, the rows taken together and the rules
// between kinds.
TEST(ZXFJKCChecks, RecordChecksPerKind) {
    TDeductEnv env;
    // P1's stored rent of the whole year: a loan of P1 in the year overlaps it.
    std::string check = "1";
    // Has to be stored before the cases run: the refused loan of P1 depends on it, and the loan of
    // P2 shows that only the same person's rent counts.
    ASSERT_TRUE(
        ManagerOf(TKind::ZFZJ)->SaveObject(Filled(TKind::ZFZJ, env, "P1").Get(), check, 1, 0));
    // Result is 0 for a pass, -1 for a refusal and 1 for a question the user may answer with yes.
    struct Case {
        const char* Rule;
        TKind Kind;
        const char* Owner;
        std::function<void(IUlv_ZXFJKC_SBZB&)> Change;
        int32_t Result;
        const char* Text;
    };
    // Lets a case change the fields only the elderly support record has; such a case must have the
    // kind SYLR.
    const auto sylr = [](std::function<void(IUlv_ZXFJKC_SYLRZB&)> change) {
        return [change](IUlv_ZXFJKC_SBZB& r) { change(*rtl::Query<IUlv_ZXFJKC_SYLRZB>(&r)); };
    };
    const std::vector<Case> cases = {
        {"a filled record passes", TKind::ZNJY, "P1", [](IUlv_ZXFJKC_SBZB&) {}, 0, ""},
        {"a person is chosen", TKind::ZNJY, "P1", [](IUlv_ZXFJKC_SBZB& r) { r.SetNSRID(""); }, -1,
         "未选择纳税人。"},
        {"a record awaiting feedback is not changed", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) { r.SetSBZT(SBZTAwaiting); }, -1,
         "记录处于待反馈状态，不能修改。"},
        {"at least one row", TKind::DBYL, "P1", [](IUlv_ZXFJKC_SBZB& r) { r.GetSBMXBs()->Clear(); },
         -1, "请至少填写一条明细信息。"},
        {"a failing row is named by its number", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) {
             // The row is index 0 in the list but is named 1 in the message.
             rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(r.GetSBMXBs()->GetSBMXB(0))->SetFPBL(0);
         },
         -1, "【明细行1】分配比例只能是50%或100%。"},
        {"a deleted row is not checked", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) {
             // The row is given a share of 0, which would be refused, and is then marked deleted.
             // The copy is taken after that and carries both values, so its mark and share are set
             // right before it is added. The record then holds one bad deleted row and one good
             // live row.
             auto row = r.GetSBMXBs()->GetSBMXB(0);
             rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row)->SetFPBL(0);
             row->SetBGLX(BGLXDeleted);
             auto copy = CopyRow(row.Get());
             copy->SetBGLX(0);
             rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(copy)->SetFPBL(100);
             r.GetSBMXBs()->AddSBMXB(copy);
         },
         0, ""},
        {"spouse's number valid", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) { r.SetPOZZHM("110101198701010047"); }, -1,
         "配偶身份证件号码不正确。"},
        {"spouse's kind chosen", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) { r.SetPOZZLX("－请选择－"); }, -1, "请选择配偶身份证件类型。"},
        {"no spouse, nothing asked of one", TKind::ZNJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) {
             // The document kind is emptied too, which would be refused if there were a spouse.
             r.SetSFYPO(0);
             r.SetPOZZLX("");
         },
         0, ""},
        {"one degree row a year", TKind::JXJY, "P1",
         [](IUlv_ZXFJKC_SBZB& r) {
             // Row 0 is the degree, so the copy gives the record two degrees besides the
             // certificate.
             r.GetSBMXBs()->AddSBMXB(CopyRow(r.GetSBMXBs()->GetSBMXB(0).Get()));
         },
         -1, "同一年度只能填写一条学历(学位)继续教育信息。"},
        {"no loan while renting", TKind::ZFDK, "P1", [](IUlv_ZXFJKC_SBZB&) {}, -1,
         "纳税人已经采集了住房租金扣除信息，不能再采集住房贷款利息扣除信息。"},
        {"another person's loan", TKind::ZFDK, "P2", [](IUlv_ZXFJKC_SBZB&) {}, 0, ""},
        {"only child or not chosen", TKind::SYLR, "P1",
         sylr([](IUlv_ZXFJKC_SYLRZB& r) { r.SetDSZN(""); }), -1, "请选择是否独生子女。"},
        {"an only child shares with nobody", TKind::SYLR, "P1",
         sylr([](IUlv_ZXFJKC_SYLRZB& r) {
             // The co-supporter added by Filled is still there, and that is what contradicts an
             // only child.
             r.SetDSZN("10");
             r.SetFTFS("-1");
         }),
         -1, "独生子女不能填写共同赡养人信息。"},
        {"a share method chosen", TKind::SYLR, "P1", sylr([](IUlv_ZXFJKC_SYLRZB& r) {
             // The amount is valid and the co-supporter stays, so only the missing share method is
             // left to refuse.
             r.SetDSZN("20");
             r.SetFTFS("");
             r.SetBNDYKCJE(rtl::Currency::FromInt(1000));
         }),
         -1, "请选择分摊方式。"},
        {"a share within the year's limit", TKind::SYLR, "P1", sylr([](IUlv_ZXFJKC_SYLRZB& r) {
             r.SetDSZN("20");
             r.SetFTFS("1");
             r.SetBNDYKCJE(rtl::Currency::FromInt(1600));
         }),
         -1, "本年度月扣除金额不能超过1500元。"},
        {"a share without co-supporters is asked about", TKind::SYLR, "P1",
         sylr([](IUlv_ZXFJKC_SYLRZB& r) {
             // 1500 is exactly the limit and passes, where 1600 in the case above does not. What
             // remains is the empty list of co-supporters, which leads to a question and not to a
             // refusal.
             r.SetDSZN("20");
             r.SetFTFS("1");
             r.SetBNDYKCJE(rtl::Currency::FromInt(1500));
             r.GetGTSYRs()->Clear();
         }),
         1, "未填写共同赡养人信息，是否继续？"},
    };
    for (const Case& c : cases) {
        auto record = Filled(c.Kind, env, c.Owner);
        c.Change(*record);
        std::string param;
        // The empty parameter checks the whole record. Text is compared only when the case has
        // one, but a question carries its text in the same place as an error.
        EXPECT_EQ(record->Verify(param), c.Result)
            << c.Rule << ": " << record->GetLastError()->GetErrorMsg();
        if (*c.Text) EXPECT_EQ(record->GetLastError()->GetErrorMsg(), c.Text) << c.Rule;
    }
    // A question does not stop the manager's save; a refusal does.
    auto asked = Filled(TKind::SYLR, env, "P2");
    // A second interface of the same object: what is changed through s is saved through asked.
    auto s = rtl::Query<IUlv_ZXFJKC_SYLRZB>(asked);
    s->SetDSZN("20");
    s->SetFTFS("1");
    s->SetBNDYKCJE(rtl::Currency::FromInt(1500));
    s->GetGTSYRs()->Clear();
    EXPECT_TRUE(ManagerOf(TKind::SYLR)->SaveObject(asked.Get(), check, 1, 0));
    // Kept in a variable because the message is read from the manager that refused.
    auto refused = ManagerOf(TKind::ZFDK);
    EXPECT_FALSE(refused->SaveObject(Filled(TKind::ZFDK, env, "P1").Get(), check, 1, 0));
    EXPECT_EQ(refused->GetErrorInfo()->GetErrorMsg(),
              "纳税人已经采集了住房租金扣除信息，不能再采集住房贷款利息扣除信息。");
}

}  // namespace
}  // namespace deductcore

namespace deductcore {
namespace {

// Calls the operations of the managers directly, without saving a record; the one save at the end
// is refused.
TEST(ZXFJKCManager, SpouseCheckAndTheKindsOwnOperations) {
    TDeductEnv env;
    auto manager = ManagerOf(TKind::ZNJY);
    struct Case {
        const char* Rule;
        const char* ZZLX;
        const char* ZZHM;
        int32_t Result;
        const char* Text;
    };
    // The number with the wrong check character differs from the valid one only in its last digit,
    // and a number of blanks counts as not given.
    for (const Case& c : std::vector<Case>{
             {"a valid identity card", "201", "110101198701010046", 0, ""},
             {"a wrong check character", "201", "110101198701010047", -1,
              "配偶身份证件号码不正确。"},
             {"no kind chosen", "－请选择－", "110101198701010046", -1, "请选择配偶身份证件类型。"},
             {"no number", "201", " ", -1, "配偶身份证件号码不能为空。"},
             {"a passport takes its number as it is", "208", "E1234567", 0, ""},
         }) {
        EXPECT_EQ(manager->CheckSpouse(c.ZZLX, c.ZZHM), c.Result) << c.Rule;
        if (*c.Text) EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), c.Text) << c.Rule;
    }

    // Continuing education makes a degree or a vocational row, nothing else.
    auto study = rtl::MakeRef<TUlv_ZXFJKC_JXJYManager>();
    // The argument chooses the row: 0 makes a degree, 1 a certificate, and 2 gives an empty
    // reference with the reason left in the error info.
    EXPECT_TRUE(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(study->NewJXJYMXB(0)));
    auto cert = study->NewJXJYMXB(1);
    ASSERT_TRUE(rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(cert));
    // The new row already carries these values, so the caller need not set the year as the field
    // checks do for the rows of Filled.
    EXPECT_EQ(cert->GetCJLY(), "1");
    EXPECT_EQ(cert->GetND(), TDeductEnv::Year);
    EXPECT_FALSE(study->NewJXJYMXB(2));
    EXPECT_EQ(study->GetErrorInfo()->GetErrorMsg(), "继续教育类型不正确。");

    // A child row's validity within the year: from the stage's start to the end of education.
    auto children = rtl::MakeRef<TUlv_ZXFJKC_ZNJYManager>();
    auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(children->NewSBMXB());
    // The stage starts in the year and no end of education is set, so the validity runs from that
    // start to the last day of the year.
    child->SetSJYRQQ(D(2024, 9, 1));
    ASSERT_EQ(children->CompleteZNJYMXB("2024", child), 0);
    EXPECT_EQ(child->GetKCYXQQ(), D(2024, 9, 1));
    EXPECT_EQ(child->GetKCYXQZ(), D(2024, 12, 31));
    // The start in 2018 is cut to the first day of 2024, while the end of education on 30 June
    // falls within the year and is kept.
    child->SetSJYRQQ(D(2018, 9, 1));
    child->SetJYZZRQ(D(2024, 6, 30));
    ASSERT_EQ(children->CompleteZNJYMXB("2024", child), 0);
    EXPECT_EQ(child->GetKCYXQQ(), D(2024, 1, 1));
    EXPECT_EQ(child->GetKCYXQZ(), D(2024, 6, 30));
    // A year that is not a number is refused with -1.
    EXPECT_EQ(children->CompleteZNJYMXB("20x4", child), -1);
    // Pre-school starts on the third birthday, whatever start the row held.
    child->SetJYZZRQ(rtl::MinDateTime);
    // The row still holds the start of 2018 from the step before. A child born on 10 March 2021
    // turns three on 10 March 2024, and that day replaces it.
    child->SetSJYJD("10");
    child->SetZNCSNY(D(2021, 3, 10));
    ASSERT_EQ(children->CompleteZNJYMXB("2024", child), 0);
    EXPECT_EQ(child->GetSJYRQQ(), D(2024, 3, 10));
    // The validity starts where the education does, as for the other stages.
    EXPECT_EQ(child->GetKCYXQQ(), D(2024, 3, 10));

    // Elderly support makes co-supporters; a record of another kind is refused by a manager.
    auto elders = rtl::MakeRef<TUlv_ZXFJKC_SYLRManager>();
    EXPECT_TRUE(elders->NewGTSYR());
    std::string check;
    // The record is a valid one of another kind, so the refusal is about the kind alone.
    EXPECT_FALSE(elders->SaveObject(Filled(TKind::ZNJY, env, "P1").Get(), check, 0, 0));
    EXPECT_EQ(elders->GetErrorInfo()->GetErrorMsg(), "记录不属于本扣除项目。");
}

}  // namespace
}  // namespace deductcore
