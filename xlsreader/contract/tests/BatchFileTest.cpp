/*
 * Checks the writing and reading of batch files against each other and against plain SQLite
 * queries. Book builds records whose cell texts tell their own place, WriteBatchFile turns them
 * into a database file, and Count looks into that file without ReadBatchFile, so that a mistake
 * shared by writer and reader still shows. Exec damages a finished file before the reader is asked
 * to refuse it. The tests work in a temporary folder of their fixture.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winapi/TempDir.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;

// A record of `sheets` sheets whose every cell names its sheet, column and row.
TMyExcel Book(const std::string& path, int sheets) {
    // The sheet names are indexed without a check, so the count must stay within what a record
    // holds; the tests use 0 to 10.
    TMyExcel r;
    r.FileName = path;
    r.SheetCount = sheets;
    r.Sheets.resize(size_t(sheets));
    for (int s = 0; s < sheets; ++s) {
        r.SheetNames[size_t(s)] = "表" + std::to_string(s + 1);
        // About a third of the cells get a text, so empty cells are tested too: in row 0 of the
        // first sheet column 3 holds "0:3:0" while columns 1 and 2 stay empty.
        for (int c = 0; c < ReadColumns; ++c)
            for (int row = 0; row < ReadRows; ++row)
                if ((c + row) % 3 == 0)
                    r.Sheets[size_t(s)].At(c, row) =
                        std::to_string(s) + ":" + std::to_string(c) + ":" + std::to_string(row);
    }
    return r;
}

// Returns the first column of the first row, or -1 when the file, the query or the step fails. No
// test expects -1, so a failed query cannot pass for a count.
int Count(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    // Both calls accept a null pointer, so a failed open or prepare needs no branch of its own.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

// Runs one or more statements and returns SQLite's error text, empty on success. The message
// belongs to SQLite, so it is copied before sqlite3_free releases it.
std::string Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* message = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

class BatchFileTest : public ::testing::Test {
protected:
    // The order of the two members matters: the guard is initialised from the folder, which has to
    // exist first.
    fs::path FFolder = winapi::NewTempFolder("batch");
    winapi::TRemoveGuard FGuard{FFolder};
};

TEST_F(BatchFileTest, WorkbooksWithoutSheetsTakeNoNumberAndEverySheetTwentyRows) {
    // The workbook without sheets stands in the middle, so the numbers have to close up behind it:
    // the third record gets ExcelID 1, not 2.
    const std::vector<TMyExcel> records = {Book("/w/三.xlsx", 3), Book("/w/none.xlsx", 0),
                                           Book("/w/two.xlsx", 2)};
    std::string error;
    const fs::path file = WriteBatchFile(FFolder, "Files1", 1, records, error);
    ASSERT_EQ(file, FFolder / "Files1_1.dat") << error;
    // The work file must be gone once the batch has its final name.
    EXPECT_FALSE(fs::exists(FFolder / "Files1_1.tmp"));

    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM Excel"), 2);
    EXPECT_EQ(Count(file, "SELECT SheetCount FROM Excel WHERE ExcelID = 0"), 3);
    EXPECT_EQ(Count(file, "SELECT SheetCount FROM Excel WHERE ExcelID = 1"), 2);
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM Excel WHERE ExcelID = 0 AND SheetName4 = '' AND "
                          "SheetName10 = '' AND SheetName3 = '表3'"),
              1);
    // Three sheets of 20 rows make 60 and two make 40; MyID runs on across both workbooks, from 1
    // to 100.
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM SheetData WHERE ExcelID = 0"), 60);
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM SheetData WHERE ExcelID = 1"), 40);
    EXPECT_EQ(Count(file, "SELECT MIN(MyID) FROM SheetData"), 1);
    EXPECT_EQ(Count(file, "SELECT MAX(MyID) FROM SheetData"), 100);
    // Column C of row 1 of the second workbook's first sheet.
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM SheetData WHERE ExcelID = 1 AND SheetID = 0 AND "
                          "MyRowID = 0 AND Text4 = '0:3:0' AND Text1 = '0:0:0' AND Text2 = ''"),
              1);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<TMyExcel> read;
    ASSERT_TRUE(ReadBatchFile(file, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], records[0]);
    // The second record read is the third one written, as the workbook without sheets is not in
    // the file.
    EXPECT_EQ(read[1], records[2]);
}

TEST_F(BatchFileTest, TenSheetsGiveTwoHundredRows) {
    std::string error;
    const fs::path file = WriteBatchFile(FFolder, "Files1", 2, {Book("/w/ten.xlsx", 10)}, error);
    ASSERT_EQ(file, FFolder / "Files1_2.dat") << error;
    // Ten sheets of 20 rows, each sheet stored in full although most of its cells are empty.
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM SheetData"), 200);
    EXPECT_EQ(Count(file, "SELECT SheetCount FROM Excel"), 10);
}

TEST_F(BatchFileTest, NamesAreCutOnACharacterBoundary) {
    // The character after the 249 letters takes three bytes, and the one after the 49 letters of
    // the sheet name does too. Both must vanish whole, since a cut inside them would leave broken
    // UTF-8.
    TMyExcel r = Book(std::string(249, 'a') + "张.xlsx", 1);
    r.SheetNames[0] = std::string(49, 'b') + "表";
    std::string error;
    const fs::path file = WriteBatchFile(FFolder, "Files1", 1, {r}, error);
    std::vector<TMyExcel> read;
    ASSERT_TRUE(ReadBatchFile(file, read, error)) << error;
    EXPECT_EQ(read[0].FileName, std::string(249, 'a'));
    EXPECT_EQ(read[0].SheetNames[0], std::string(49, 'b'));
}

TEST_F(BatchFileTest, ABatchAlreadyThereIsNeverReplaced) {
    std::string error;
    const fs::path first = WriteBatchFile(FFolder, "Files1", 1, {Book("/w/a.xlsx", 1)}, error);
    // The same list name and number again: the second batch has to land under another name that
    // still ends in ".dat", the extension by which the client finds batches.
    const fs::path second = WriteBatchFile(FFolder, "Files1", 1, {Book("/w/b.xlsx", 1)}, error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(second.extension(), ".dat");
    std::vector<TMyExcel> read;
    ASSERT_TRUE(ReadBatchFile(first, read, error));
    EXPECT_EQ(read[0].FileName, "/w/a.xlsx");
    ASSERT_TRUE(ReadBatchFile(second, read, error));
    EXPECT_EQ(read[0].FileName, "/w/b.xlsx");
}

TEST_F(BatchFileTest, ABatchThatCannotBeWrittenLeavesNothing) {
    std::string error;
    // An empty path is how the writer reports failure. It must not create the folder it was told
    // to write to.
    EXPECT_TRUE(WriteBatchFile(FFolder / "missing", "Files1", 1, {Book("/a", 1)}, error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(FFolder / "missing"));
}

TEST_F(BatchFileTest, DamagedBatchesAreRefused) {
    // Each statement breaks one rule in a batch of two workbooks with 2 and 1 sheets, 60 rows in
    // all. SheetID 2, for example, is out of range because the first workbook has sheets 0 and 1,
    // and deleting one row leaves 59.
    struct Case {
        const char* Name;
        std::string Sql;
    } cases[] = {
        {"no Excel table", "DROP TABLE Excel"},
        {"Excel is a view", "ALTER TABLE Excel RENAME TO E2; CREATE VIEW Excel AS SELECT * FROM E2"},
        {"a gap in the numbers", "UPDATE Excel SET ExcelID = 5 WHERE ExcelID = 1"},
        {"a sheet count out of range", "UPDATE Excel SET SheetCount = 11 WHERE ExcelID = 0"},
        {"a row twice", "UPDATE SheetData SET MyRowID = 0 WHERE MyID = 2"},
        {"a row missing", "DELETE FROM SheetData WHERE MyID = 7"},
        {"a sheet beyond the count", "UPDATE SheetData SET SheetID = 2 WHERE MyID = 1"},
        {"a number that is no number", "UPDATE SheetData SET ExcelID = 'x' WHERE MyID = 3"},
        {"no text at all", "UPDATE SheetData SET Text1 = x'00ff' WHERE MyID = 3"},
        {"an overlong name", "UPDATE Excel SET ExcelFileName = printf('%.300c', 'x')"},
        {"a name beyond the count", "UPDATE Excel SET SheetName9 = 'x' WHERE ExcelID = 0"},
        {"an overlong text",
         "UPDATE SheetData SET Text1 = printf('%.200000c', 'x') WHERE MyID = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        // The name of the case serves as list name, so each case damages a file of its own in the
        // shared folder.
        const fs::path file = WriteBatchFile(FFolder, c.Name, 1,
                                             {Book("/w/a.xlsx", 2), Book("/w/b.xlsx", 1)}, error);
        ASSERT_FALSE(file.empty()) << error;
        // An empty message shows that the statement ran; without this check a typing error in it
        // would go unnoticed.
        ASSERT_EQ(Exec(file, c.Sql), "");
        std::vector<TMyExcel> read;
        EXPECT_FALSE(ReadBatchFile(file, read, error));
        // Damage may sit behind rows that read well, so a refusal must not leave the records read
        // up to there.
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(BatchFileTest, FilesThatAreNoBatchAreRefused) {
    std::vector<TMyExcel> read;
    std::string error;
    EXPECT_FALSE(ReadBatchFile(FFolder / "none.dat", read, error));
    const fs::path text = FFolder / "text.dat";
    std::ofstream(text) << "not a database";
    EXPECT_FALSE(ReadBatchFile(text, read, error));
    const fs::path empty = FFolder / "empty.dat";
    // Creates a file of zero bytes. SQLite opens such a file as an empty database, so the refusal
    // has to come from the lack of the expected tables or an earlier check, not from the open.
    std::ofstream(empty).flush();
    EXPECT_FALSE(ReadBatchFile(empty, read, error));
}

}  // namespace
}  // namespace xlsreader
