// The shipped template filled for three persons, read by the batch reader program into batches,
// processed over the real dictionaries, persons and deduction managers, and the accepted records
// saved as the import saves a batch: the stored amounts are the expected ones, and a second
// import of the same workbooks adds no rows; the persons' workbooks exported and imported back
// give the same records.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_ExportName.h"
#include "deductcore/core/tests/ZXFJKCTestEnv.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "deductcore/sheets/f_ZXFJKCServiceLookups.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "deductcore/sheets/tests/SheetFixtures.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"
#include "testing/DeductionTextCases.h"
#include "winapi/TempDir.h"
#include "workbook/Cell.h"
#include "workbook/TemplateEditor.h"
#include "winapi/TrackedChild.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

namespace deductview {
namespace {

using deductcore::testenv::TDeductEnv;
using testing::TCells;
using testing::TRecordingRun;

// One person's workbook before it is written: the file name, which the tests also use to find the
// workbook again, the front page, and the cells of each sheet to fill. Cells are pairs of an
// address such as "C3" and its text.
struct TFilledBook {
    std::string File;
    TCells Front;
    std::vector<std::pair<size_t, TCells>> Sheets;  // by index in the template
};

// The front page of a person without a spouse. The number is the one part that differs, and it
// ties the workbook to a stored person.
TCells Front(const std::string& number) {
    return {{"D1", "2024"}, {"D2", "居民身份证"}, {"J2", number}, {"D6", "无"}};
}

// The constructor stores the persons and writes their workbooks. The helpers carry these on:
// ReadThroughReader turns files into workbook records, Import processes and saves them, and
// StoredRows and StoredTexts show what the tables hold afterwards.
class ImportEndToEnd : public ::testing::Test {
protected:
    ImportEndToEnd() {
        // P4 has to be stored before the persons are initialised again: the manager is shut down
        // first, so that its list is built anew with P4 in it.
        Env.StorePersons({TDeductEnv::Normal("P4", "110101198501010076")});
        payeecore::TaxNsrManager()->UnInit();
        Env.InitPersons();
        // The one front page with a spouse. The name in J6 is expected back as the spouse's name
        // on the stored children's record.
        const TCells married = {{"D1", "2024"},
                                {"D2", "居民身份证"},
                                {"J2", "110101198501010011"},
                                {"D6", "有配偶"},
                                {"D7", "居民身份证"},
                                {"J6", "李梅"},
                                {"J7", "110101198701010046"}};
        // Between them the three workbooks cover each of the six kinds once: three sheets for the
        // first person, two for the second and one for the third. The education sheet fills two
        // places, a degree in row 4 and a qualification in row 12, which become two amounts of one
        // record. The counts of 3 workbooks and 6 records in the tests rest on this table.
        Books = {
            {"张三.xls",
             married,
             {{2,
               {{"C3", "小明"},
                {"D3", "居民身份证"},
                {"E3", "110101201506010010"},
                {"G3", "中国"},
                {"H3", "义务教育"},
                {"I3", "2021-09"},
                {"L3", "中国"},
                {"M3", "某小学"},
                {"N3", "50%"}}},
              {3,
               {{"B4", "2023-09"},
                {"C4", "2026-06"},
                {"D4", "大学本科"},
                {"B12", "技能人员职业资格"},
                {"C12", "2024-05-06"},
                {"D12", "电工"},
                {"E12", "Z-1"},
                {"F12", "某机关"}}},
              {7,
               {{"B3", "张父"},
                {"C3", "父母"},
                {"D3", "居民身份证"},
                {"E3", "110101195503010025"},
                {"F3", "中国"},
                {"G3", "20000"},
                {"H3", "50000"}}}}},
            {"李四.xls",
             Front("110101198501010038"),
             {{4,
               {{"C2", "某路1号"},
                {"B3", "是"},
                {"D3", "房屋所有权证"},
                {"F3", "京房123"},
                {"H3", "否"},
                {"B5", "商业贷款"},
                {"D5", "某银行"},
                {"E5", "HT-9"},
                {"F5", "2020-01-15"},
                {"H5", "240"}}},
              {6,
               {{"C2", "是"},
                {"B5", "张父"},
                {"C5", "居民身份证"},
                {"D5", "110101195503010025"},
                {"E5", "中国"},
                {"F5", "父母"}}}}},
            {"赵六.xls",
             Front("110101198501010076"),
             {{5,
               {{"C4", "北京市"},
                {"D4", "组织"},
                {"E4", "某公司"},
                {"G4", "91110000000000000X"},
                {"H4", "某地址"},
                {"I4", "ZL-1"},
                {"J4", "2024-01"},
                {"K4", "2024-12"}}}}},
        };
        const auto shipped = buildpaths::BuildPath(std::string("install/AppModules/UlvKHD/") +
                                                   DeductionTemplateFile);
        for (const auto& book : Books) {
            // A new editor for each workbook starts from the template as shipped, so no cell of
            // one person is carried into the next one's file.
            workbook::TemplateEditor editor(shipped);
            auto fill = [&](size_t sheet, const TCells& cells) {
                for (const auto& [cell, text] : cells) {
                    // Turns an address into the column and row the editor takes. The result is
                    // used directly, so each address in the table above has to be a valid one.
                    const auto ref = workbook::ParseCellRef(cell);
                    editor.SetText(sheet, ref->Col, ref->Row, text);
                }
            };
            // Sheet 1 of the template is the front page; the kinds' sheets are 2 to 7, the numbers
            // used in the table above.
            fill(1, book.Front);
            for (const auto& [sheet, cells] : book.Sheets) fill(sheet, cells);
            editor.SaveAs(Folder.Path() / book.File);
        }
    }

    // The reader program run on a list of the folder's workbooks; the records of its batches.
    std::vector<xlsreader::TMyExcel> ReadThroughReader() {
        std::vector<std::string> paths;
        for (const auto& book : Books) paths.push_back((Folder.Path() / book.File).string());
        return ReadThroughReader(Folder.Path(), paths);
    }
    // Runs the real reader as a child process: the paths go into a list file, the program writes
    // its batches to an output folder beside that list, and the batches are read back and joined.
    // The folder must be writable, since the list, the logs and the output all go there.
    std::vector<xlsreader::TMyExcel> ReadThroughReader(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& paths) {
        namespace fs = std::filesystem;
        const fs::path list = folder / "Files1.txt";
        std::string error;
        EXPECT_TRUE(xlsreader::WriteListFile(list, paths, error)) << error;
        winapi::TTrackedChild child;
        EXPECT_TRUE(child.Start(buildpaths::BuildPath(ULV_XLSREADER_PROGRAM),
                                {list.string(), "LogDir=" + folder.string()}));
        // The batches are complete only once the program has ended, so nothing is read before
        // that. The limit turns a reader that hangs into a failed expectation.
        EXPECT_TRUE(child.WaitExit(std::chrono::minutes(5)));
        std::vector<xlsreader::TMyExcel> books;
        const fs::path output = folder / xlsreader::OutputFolderName;
        // A directory is listed in no fixed order, so the workbooks may come back in another order
        // than the paths. Callers find a workbook by its file name, not by its place.
        for (const auto& entry : fs::directory_iterator(output)) {
            if (entry.path().extension() != ".dat") continue;
            std::vector<xlsreader::TMyExcel> batch;
            EXPECT_TRUE(xlsreader::ReadBatchFile(entry.path(), batch, error)) << error;
            books.insert(books.end(), batch.begin(), batch.end());
        }
        // The same folder is read again when a test imports twice; batches left from the first run
        // would then be counted as workbooks of the second.
        fs::remove_all(output);
        return books;
    }

    // Reads every workbook of the folder, processes it and saves what was accepted.
    TRecordingRun ImportFolder() {
        const auto books = ReadThroughReader();
        EXPECT_EQ(books.size(), Books.size());
        return Import(books);
    }
    // All workbooks are processed before the first record is saved, so what processing accepts
    // does not depend on the saves of the same run. The run is returned for the tests to look at
    // its outcomes and records.
    TRecordingRun Import(const std::vector<xlsreader::TMyExcel>& books) {
        TRecordingRun run;
        // One object takes all the workbooks in turn, as in a real import, so state left over from
        // one person would show up in the next one's records.
        TZXFJKCServiceWorkbookSheets sheets;
        for (const auto& excel : books) sheets.Hook()(excel, run);
        for (auto& [kind, record] : run.Accepted)
            EXPECT_TRUE(record->Save(0)) << record->GetLastError()->GetErrorMsg();
        return run;
    }

    // One sum over ten tables, enough to show that an import added rows. It says nothing of their
    // content, which Amounts() and StoredTexts() compare.
    int StoredRows() {
        return Env.Env.Count(
            "SELECT (SELECT count(*) FROM Ulv_ZXFJKC_ZNJYMXB) + (SELECT count(*) FROM "
            "Ulv_ZXFJKC_XLJYMXB)"
            " + (SELECT count(*) FROM Ulv_ZXFJKC_FXLJYMXB) + (SELECT count(*) FROM "
            "Ulv_ZXFJKC_ZFDKZCMXB)"
            " + (SELECT count(*) FROM Ulv_ZXFJKC_DKFSMXB) + (SELECT count(*) FROM "
            "Ulv_ZXFJKC_ZFZJZCMXB)"
            " + (SELECT count(*) FROM Ulv_ZXFJKC_SYLRMXB) + (SELECT count(*) FROM Ulv_ZXFJKC_GTSYR)"
            " + (SELECT count(*) FROM Ulv_ZXFJKC_DBYLMXB) + (SELECT count(*) FROM "
            "Ulv_ZXFJKC_KCJEB)");
    }

    // Every stored row of the deduction tables, all columns but the write stamp, ordered.
    static std::vector<std::string> Tables() {
        std::vector<std::string> tables;
        for (deductcore::TKind kind : deductcore::AllKinds) {
            const auto& def = deductcore::KindDef(kind);
            tables.push_back(def.MainTable);
            for (const auto& rows : def.RowTables) tables.push_back(rows.Table);
        }
        tables.insert(tables.end(),
                      {deductcore::DKFSTable, deductcore::GTSYRTable, deductcore::KCJEBTable});
        return tables;
    }
    // Gives each row as one text, the table's name first, so that two states of the store can be
    // compared as plain lists. The column list comes from the database itself, so a new column is
    // compared without a change here.
    std::vector<std::string> StoredTexts() {
        std::vector<std::string> texts;
        for (const auto& table : Tables()) {
            // SQL that writes SQL: for columns A and B it gives ifnull(A, '') || '|' || ifnull(B,
            // ''). Without ifnull a single NULL would make the whole row's text NULL. The price is
            // that NULL and an empty text look alike. GXSJ is left out because it may differ
            // between two saves of the same data.
            const std::string columns = Env.Env.Text(
                "SELECT group_concat('ifnull(' || name || ', '''')', ' || ''|'' || ') FROM "
                "pragma_table_info('" +
                table + "') WHERE name <> 'GXSJ'");
            auto query = Env.Env.DB().NewQuery();
            // Sorting by the text itself makes the list independent of the order in which the rows
            // were stored.
            EXPECT_TRUE(query->OpenSQL("SELECT '" + table + "|' || " + columns + " AS T FROM " +
                                       table + " ORDER BY T"));
            for (; !query->Eof(); query->Next())
                texts.push_back(query->GetRecord()->Field(0)->AsString());
        }
        return texts;
    }

    TDeductEnv Env;
    winapi::TRemoveGuard Folder{winapi::NewTempFolder()};
    std::vector<TFilledBook> Books;
};

TEST_F(ImportEndToEnd, StoresTheExpectedRecordsOnceAndForAll) {
    auto first = ImportFolder();
    for (const auto& [path, message] : first.Failed) ADD_FAILURE() << path << message;
    EXPECT_EQ(first.Outcomes().SuccessCount, 3) << first.Outcomes().PartialList;
    // Three kinds from the first workbook, two from the second and one from the third.
    EXPECT_EQ(first.Accepted.size(), 6u);

    // Each line is a person, an item, the period, the amount and a flag. The flag is 1 on the
    // amounts that count each month and 0 on the qualification's 3600 and the illness's 5000,
    // which do not. P1's item 0202 appears twice, for the degree and the qualification of one
    // education record.
    const std::vector<std::string> expected = {
        "P1 0201 2024-01-01 2024-12-31 1000.00 1", "P1 0202 2024-01-01 2024-12-31 400.00 1",
        "P1 0202 2024-01-01 2024-12-31 3600.00 0", "P1 0203 2024-01-01 2024-12-31 5000.00 0",
        "P2 0204 2024-01-01 2024-12-31 1000.00 1", "P2 0206 2024-01-01 2024-12-31 3000.00 1",
        "P4 0205 2024-01-01 2024-12-31 1500.00 1",
    };
    EXPECT_EQ(Env.Amounts(), expected);

    // The children's record as stored.
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> child;
    auto manager = framework::AccessService<deductcore::IUlv_ZXFJKC_ZNJYManager,
                                            framework::TAccessorKind::Guarded>("", "");
    // Zero means loaded. The assertion stops the test here, as the lines below use the record.
    ASSERT_EQ(manager->LoadObject("2024", Env.Person("P1").Get(), child, nullptr), 0);
    EXPECT_EQ(child->GetPOXM(), "李梅");
    ASSERT_EQ(child->GetSBMXBs()->GetCount(), 1);
    auto row = rtl::Query<deductcore::IUlv_ZXFJKC_ZNJYMXB>(child->GetSBMXBs()->GetSBMXB(0));
    // No filled cell of the child's row holds this date; it comes from the number in E3, where
    // 110101201506010010 carries 20150601 after the first six digits.
    EXPECT_EQ(testing::Day(row->GetZNCSNY()), "2015-06-01");
    EXPECT_EQ(row->GetFPBL(), 50);
    EXPECT_EQ(row->GetCJLY(), "1");

    // Taken after the first import, as the measure for the second: importing the same workbooks
    // again must replace the records, not add to them.
    const int rows = StoredRows();
    auto second = ImportFolder();
    EXPECT_EQ(second.Outcomes().SuccessCount, 3);
    EXPECT_EQ(StoredRows(), rows);
    EXPECT_EQ(Env.Amounts(), expected);

    // The month's wage fill deducts what was imported, three months of it by March.
    for (const char* nsrid : {"P1", "P2", "P4"})
        Env.Env.Exec(
            std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, QSRQ, "
                        "ZZRQ) VALUES (7, '") +
            nsrid + "', '202403', '0101', 30000, '2024-03-01', '2024-03-31')");
    withholdcore::TAutoCalcZXFJKC fill(TDeductEnv::Month, nullptr,
                                       payeecore::TaxNsrManager()->GetNsrItems(), "0101");
    ASSERT_EQ(fill.AutoDeduct(), 0) << fill.GetLastError()->GetErrorMsg();
    // Prints the six kinds' sums and then their total, always with two decimals, so that one
    // comparison checks a person's whole row, the zeros of the kinds not claimed included.
    auto deducted = [&](const char* nsrid) {
        return Env.Env.Text(
            std::string("SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f %.2f', ZNJYZCLJ, "
                        "JXJYZCLJ, DBYLZCLJ, ZFDKLXZCLJ, ZFZJZCLJ, SYLRZCLJ, "
                        "ZXFJKCHJLJ) FROM Ulv_YKYJ_GZXJB WHERE NSRID = '") +
            nsrid + "'");
    };
    // Children 1000 and degree 400 a month with the qualification's 3600 once (serious illness
    // waits for the year's settlement); the loan's 1000 and an only child's 3000 a month;
    // Beijing's rent 1500 a month.
    EXPECT_EQ(deducted("P1"), "3000.00 4800.00 0.00 0.00 0.00 0.00 7800.00");
    // The loan gives 3 x 1000 and the elder 3 x 3000, so 12000 in total.
    EXPECT_EQ(deducted("P2"), "0.00 0.00 0.00 3000.00 0.00 9000.00 12000.00");
    EXPECT_EQ(deducted("P4"), "0.00 0.00 0.00 0.00 4500.00 0.00 4500.00");
}

// A workbook's record passes the checks every other road passes: a child's sheet with a hostile
// cell is refused and named, the person's other kinds and the other workbooks are stored.
TEST_F(ImportEndToEnd, HostileCellsRefuseTheirRecordOnly) {
    // The files are read once and the cells spoiled in memory afterwards, so each text reaches the
    // processing exactly as written here, without the spreadsheet format or the reader changing it
    // first.
    const auto books = ReadThroughReader();
    ASSERT_EQ(books.size(), Books.size());
    struct TCase {
        std::string Name;
        const char* Cell;
        std::string Text;
        std::string Said;
    };
    // Each case names the cell, the text and the message it must lead to. Positions in the
    // messages count characters, not bytes: the override after one Chinese character is the
    // second. The text with NUL needs its length given, 6 + 1 + 6 = 13 bytes in UTF-8, or it would
    // end at the NUL.
    std::vector<TCase> cases = {
        {"a name of 200 characters", "C3", std::string(200, 'x'),
         "【子女姓名】不能超过100个字符。"},
        {"a school of 200 characters", "M3", std::string(200, 'x'),
         "【就读学校名称】不能超过100个字符。"},
        {"a name with a right-to-left override", "C3", "小\u202E明",
         "【子女姓名】含有不能显示的字符。第2个字符U+202E看不见，请删除。"},
        {"a school with a C1 control", "M3", "某\u0085小学",
         "【就读学校名称】含有不能显示的字符。第2个字符U+0085看不见，请删除。"},
        {"a name with NUL", "C3", std::string("小明\0后面", 13),
         "【子女姓名】含有不能显示的字符。第3个字符U+0000看不见，请删除。"},
        {"a school with an escape sequence", "M3", "某小学\x1b[2J",
         "【就读学校名称】含有不能显示的字符。第4个字符U+001B看不见，请删除。"},
    };
    // The table every road runs: the field and the character named.
    for (const auto& [field, cell] :
         {std::pair{testsupport::ChildName, "C3"}, std::pair{testsupport::SchoolName, "M3"}})
        for (const testsupport::TDeductionTextCase& c :
             testsupport::DeductionTextCases(field.Label))
            cases.push_back({std::string(field.Field) + ": " + c.What, cell, c.Text, c.Said});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so that exactly one cell is wrong at a time.
        auto spoiled = books;
        bool found = false;
        for (auto& book : spoiled) {
            if (book.FileName.find("张三") == std::string::npos) continue;
            const auto ref = workbook::ParseCellRef(c.Cell);
            // Sheet 2 is the children's sheet, the same index the constructor filled in the
            // template.
            book.Sheets[2].At(ref->Col, ref->Row) = c.Text;
            found = true;
        }
        // Without this a renamed file would leave the workbook unspoiled, and the failures below
        // would point to the wrong cause.
        ASSERT_TRUE(found);
        const auto run = Import(spoiled);
        // A refusal may be told in the list of partial workbooks or with a failed file; both are
        // gathered, so the check is on the wording and not on where it stands.
        std::string said = run.FOutcomes.PartialList;
        for (const auto& [path, message] : run.Failed) said += message;
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        // One of the six records is missing, and the loop below makes sure it is P1's children's
        // record and not another.
        EXPECT_EQ(run.Accepted.size(), 5u);
        for (const auto& [kind, record] : run.Accepted)
            EXPECT_FALSE(kind == TZXFJKCKind::ZNJY && record->GetNSRID() == "P1");
        // Import has saved the other five by now. The cases share one database, so a child's row
        // stored by one case would also fail the cases after it.
        EXPECT_EQ(Env.Env.Count("SELECT count(*) FROM Ulv_ZXFJKC_ZNJYMXB"), 0);
    }
}

TEST_F(ImportEndToEnd, ExportedWorkbooksImportBackIntoTheSameRecords) {
    namespace fs = std::filesystem;
    auto first = ImportFolder();
    ASSERT_EQ(first.Outcomes().SuccessCount, 3) << first.Outcomes().PartialList;
    // The state both imports back are measured against. It must not be empty, or two empty lists
    // would count as equal.
    const auto stored = StoredTexts();
    ASSERT_FALSE(stored.empty());

    // The client's template where the export looks for it.
    const fs::path shipped =
        buildpaths::BuildPath(std::string("install/AppModules/UlvKHD/") + DeductionTemplateFile);
    const fs::path own = framework::GlobalVarsSubAppInfo()->GetPath() + DeductionTemplateFile;
    fs::create_directories(own.parent_path());
    fs::copy_file(shipped, own, fs::copy_options::overwrite_existing);

    auto manager = framework::AccessService<deductcore::IUlv_ZXFJKC_ZFZJZCManager,
                                            framework::TAccessorKind::Guarded>("", "");
    const fs::path out = Folder.Path() / "导出";
    // Every person of the kind: the one renting.
    ASSERT_TRUE(manager->ExportNsrObjects(nullptr, (out / "租金").string(), nullptr))
        << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "租金"), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(out / "租金").permissions() & fs::perms::all, fs::perms::owner_all);

    // The three persons with records, every kind of theirs in their workbook.
    auto persons = payeecore::TaxNsrManager()->NewNsrItems();
    for (const char* nsrid : {"P1", "P2", "P4"}) persons->AddNsr(Env.Person(nsrid));
    const fs::path all = out / "全部";
    // Asked of the rent manager although P1 and P2 pay no rent: with persons named, their
    // workbooks carry the other kinds too, which the import back relies on.
    ASSERT_TRUE(manager->ExportNsrObjects(persons.Get(), all.string(), nullptr))
        << manager->GetErrorInfo()->GetErrorMsg();
    // The same error object also carries the closing message of an export that succeeded.
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(),
              "导出完成，共导出3个人员的专项附加扣除信息。");
    std::vector<std::string> paths;
    for (const char* nsrid : {"P1", "P2", "P4"}) {
        auto person = Env.Person(nsrid);
        const fs::path file = all / deductcore::ExportFileName(person->GetXM(), person->GetZZHM());
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        paths.push_back(file.string());
    }

    // Imported back: every workbook taken whole, the same records, no new rows.
    const auto books = ReadThroughReader(all, paths);
    ASSERT_EQ(books.size(), 3u);
    auto back = Import(books);
    for (const auto& [path, message] : back.Failed) ADD_FAILURE() << path << message;
    EXPECT_EQ(back.Outcomes().SuccessCount, 3) << back.Outcomes().PartialList;
    // The saves ran over rows already there, so this alone would not notice a value missing from
    // the workbook if the old one stayed in the table. The import into emptied tables covers that.
    EXPECT_EQ(StoredTexts(), stored);
    // And into an empty store: the workbooks alone carry every record whole.
    for (const std::string& table : Tables()) Env.Env.Exec("DELETE FROM " + table);
    back = Import(books);
    EXPECT_EQ(back.Outcomes().SuccessCount, 3) << back.Outcomes().PartialList;
    EXPECT_EQ(StoredTexts(), stored);

    // A person without a record of the year is named, the others still written.
    persons->AddNsr(Env.Person("P3"));
    EXPECT_FALSE(manager->ExportNsrObjects(persons.Get(), (out / "含无记录").string(), nullptr));
    EXPECT_NE(
        manager->GetErrorInfo()->GetErrorMsg().find("【王五】没有2024年度的专项附加扣除信息。"),
        std::string::npos)
        << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "含无记录"), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace deductview
