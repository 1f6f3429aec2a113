#include <gtest/gtest.h>

#include <fstream>

#include "rtl/DateTime.h"
#include "testing/HeapPeak.h"
#include "TestFiles.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/XlsRecords.h"

namespace workbook {
namespace {

using test::At;
using test::Fixture;
using test::ReadAllRows;

// legacy.xls is written by make_legacy_xls.py beside it.
TEST(XlsReaderTest, ReadsLegacyWorkbook) {
    auto book = OpenWorkbook(Fixture("legacy.xls"));
    EXPECT_EQ(book->Format(), FileFormat::Xls);
    ASSERT_EQ(book->SheetNames(), (std::vector<std::string>{"人员信息", "第二页"}));
    auto rows = ReadAllRows(*book);
    struct Case {
        uint32_t Col, Row;
        CellType Type;
        const char* Batch;
    } cases[] = {
        {0, 0, CellType::Text, "工号"},
        {5, 0, CellType::Text, "公式"},
        {0, 1, CellType::Text, "001"},
        {1, 1, CellType::Text, "张三"},
        {2, 1, CellType::Number, "1234.5"},
        {3, 1, CellType::Date, "20190131"},
        {1, 2, CellType::Text, "李四"},
        {2, 2, CellType::Number, "-0.25"},
        {3, 2, CellType::Date, "20190131 08:30:00"},
        {0, 3, CellType::Number, "42"},
        {1, 3, CellType::Empty, ""},
        {2, 3, CellType::Number, "1E20"},
    };
    for (auto& c : cases) {
        Cell cell = At(rows, c.Col, c.Row);
        EXPECT_EQ(cell.Type, c.Type) << c.Col << "," << c.Row;
        EXPECT_EQ(BatchCellText(cell), c.Batch) << c.Col << "," << c.Row;
    }
    EXPECT_EQ(At(rows, 3, 1).Number, rtl::EncodeDate(2019, 1, 31));

    auto second = ReadAllRows(*book, 1);
    EXPECT_EQ(At(second, 0, 0).Text, "你好");
    EXPECT_DOUBLE_EQ(At(second, 1, 1).Number, 3.14159);
    EXPECT_EQ(ReadAllRows(*book, 0, 2).size(), 2u);
}

// FreeXL gives booleans as the numbers 1 and 0 and formula cells as empty; the reader takes those
// cells from the records itself.
TEST(XlsReaderTest, ReadsBooleansErrorsAndFormulaResults) {
    auto book = OpenXls(Fixture("legacy.xls"));
    auto rows = ReadAllRows(*book);
    struct Case {
        uint32_t Col, Row;
        CellType Type;
        bool Formula;
        const char* Batch;
    } cases[] = {
        {4, 1, CellType::Bool, false, "-1"},    {4, 2, CellType::Bool, false, "0"},
        {5, 1, CellType::Number, true, "2469"}, {5, 2, CellType::Bool, true, "FALSE"},
        {5, 3, CellType::Text, true, "张三元"}, {5, 4, CellType::Error, true, "#DIV/0!"},
    };
    for (auto& c : cases) {
        Cell cell = At(rows, c.Col, c.Row);
        EXPECT_EQ(cell.Type, c.Type) << c.Col << "," << c.Row;
        EXPECT_EQ(cell.IsFormula, c.Formula) << c.Col << "," << c.Row;
        EXPECT_EQ(BatchCellText(cell), c.Batch) << c.Col << "," << c.Row;
    }
    EXPECT_EQ(rows.back().Index, 4u);  // a row holding only a formula is there
}

// Damaged compound files give no extra cells and never read outside the bytes.
TEST(XlsReaderTest, RecordReaderSurvivesDamage) {
    std::ifstream in(Fixture("legacy.xls"), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(ReadXlsRecordCells(good).at("人员信息").size(), 6u);
    EXPECT_TRUE(ReadXlsRecordCells("").empty());
    EXPECT_TRUE(ReadXlsRecordCells(good.substr(0, 512)).empty());
    for (size_t cut : {600u, 1500u, 3000u, 5000u}) ReadXlsRecordCells(good.substr(0, cut));
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245 + 12345;
            bad[512 + seed % (bad.size() - 512)] = char(seed >> 16);
        }
        ReadXlsRecordCells(bad);
    }
}

void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// A directory entry: UTF-16 name, type, first sector and size.
void PutEntry(std::string& b, size_t at, const char* name, uint8_t type, uint32_t start,
              uint32_t size) {
    size_t n = 0;
    for (; name[n]; ++n) b[at + 2 * n] = name[n];
    b[at + 64] = char(2 * (n + 1));
    b[at + 66] = char(type);
    Put32(b, at + 116, start);
    Put32(b, at + 120, size);
}

// A compound file whose 109 allocation sectors (0..108) say little: the directory starts at
// sector 109, three more sectors follow, and `links` are the allocation entries of those four.
std::string CompoundFile(const std::vector<std::pair<uint32_t, uint32_t>>& links) {
    constexpr uint32_t FatSectors = 109, Free = 0xFFFFFFFF, End = 0xFFFFFFFE;
    std::string b(512 * (1 + FatSectors + 4), '\0');
    b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    b[0x1A] = 0x3E, b[0x1C] = char(0xFE), b[0x1D] = char(0xFF), b[0x1E] = 9, b[0x20] = 6;
    Put32(b, 0x2C, FatSectors);
    Put32(b, 0x30, FatSectors);  // the directory
    Put32(b, 0x38, 4096);
    Put32(b, 0x3C, End);
    Put32(b, 0x44, End);
    for (uint32_t i = 0; i < FatSectors; ++i) Put32(b, 0x4C + 4 * i, i);
    auto fat = [&](uint32_t entry, uint32_t value) { Put32(b, 512 + 4 * size_t(entry), value); };
    for (uint32_t i = 0; i < FatSectors * 128; ++i) fat(i, i < FatSectors ? 0xFFFFFFFD : Free);
    for (const auto& [from, to] : links) fat(from, to);
    const size_t dir = 512 * (1 + FatSectors);
    PutEntry(b, dir, "Root Entry", 5, End, 0);
    PutEntry(b, dir + 128, "Workbook", 2, FatSectors + 1, 0xFFFFFFF0);
    return b;
}

// Chains that loop once took memory by the hundred times the file's size before they were
// found out (a 484 KB file took 528 MB).
TEST(XlsReaderTest, LoopingSectorChainsAreRefusedEarly) {
    constexpr uint32_t Dir = 109, End = 0xFFFFFFFE;
    const struct {
        const char* What;
        std::vector<std::pair<uint32_t, uint32_t>> Links;
    } cases[] = {
        {"directory on itself", {{Dir, Dir}}},
        {"directory through two sectors", {{Dir, Dir + 1}, {Dir + 1, Dir}}},
        {"stream through three sectors", {{Dir, End}, {Dir + 1, Dir + 2}, {Dir + 2, Dir + 3},
                                          {Dir + 3, Dir + 1}}},
        {"stream past the file", {{Dir, End}, {Dir + 1, 5000}}},
    };
    for (const auto& c : cases) {
        const std::string file = CompoundFile(c.Links);
        std::map<std::string, std::vector<XlsRecordCell>> cells;
        const auto peak = testsupport::HeapPeak([&] { cells = ReadXlsRecordCells(file); });
        EXPECT_TRUE(cells.empty()) << c.What;
        if (peak) {
            EXPECT_LT(*peak, 4 * file.size()) << c.What;
        }
    }
}

TEST(XlsReaderTest, DetectsFormatsByContent) {
    auto dir = winapi::NewTempFolder("detect");
    auto write = [&](const char* name, std::string_view bytes) {
        auto p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    };
    EXPECT_EQ(DetectFormat(Fixture("legacy.xls")), FileFormat::Xls);
    EXPECT_EQ(DetectFormat(Fixture("absolute_parts.xlsx")), FileFormat::Xlsx);
    EXPECT_EQ(DetectFormat(write("named.xls", "PK\x03\x04rest")), FileFormat::Xlsx);
    EXPECT_EQ(DetectFormat(write("a.CSV", "a,b")), FileFormat::Text);
    EXPECT_EQ(DetectFormat(write("a.txt", "a\tb")), FileFormat::Text);
    EXPECT_EQ(DetectFormat(write("page.xls", "<html><table>")), FileFormat::Unknown);
}

TEST(XlsReaderTest, LimitsHold) {
    Limits cells, rows;
    cells.MaxCells = 10;
    rows.MaxRows = 3;
    for (const auto& l : {cells, rows}) {
        try {
            auto book = OpenXls(Fixture("legacy.xls"), l);
            ReadAllRows(*book);
            ADD_FAILURE();
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit) << e.what();
        }
    }
}

TEST(XlsReaderTest, BrokenCompoundFileIsFormatError) {
    auto path = winapi::NewTempFile("broken", ".xls");
    std::ofstream(path, std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\x01');
    try {
        OpenXls(path);
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Format) << e.what();
    }
}

}  // namespace
}  // namespace workbook
