#pragma once

#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/Reader.h"

// Small helpers the workbook tests share: packages built part by part, whole sheets read into
// memory, the committed fixtures.
namespace workbook::test {

inline std::filesystem::path Fixture(const char* name) {
    return buildpaths::SourcePath("platform/svclib/workbook/tests/fixtures") / name;
}

// Writes a zip with the given entries (names as given, stored uncompressed unless another
// method is asked for).
inline std::filesystem::path MakeZip(const std::vector<std::pair<std::string, std::string>>& parts,
                                     const char* suffix = ".xlsx",
                                     zip_int32_t method = ZIP_CM_STORE) {
    auto path = winapi::NewTempFile("wbtest", suffix);
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(za, zip_uint64_t(i), method, 0);
    }
    zip_close(za);
    return path;
}

// A minimal package whose one sheet holds `sheetData` (the inside of <sheetData>), with optional
// shared strings (the inside of <sst>) and cell formats.
inline std::vector<std::pair<std::string, std::string>> MinimalParts(
    const std::string& sheetData, const std::string& sst = "", const std::string& styles = "") {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"s1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"s1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"ss\" Type=\"" +
             rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"st\" Type=\"" +
             rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + sst + "</sst>"},
        {"xl/styles.xml", "<styleSheet xmlns=\"" + ns + "\">" + styles + "</styleSheet>"},
    };
    return parts;
}

// Every row of a sheet.
inline std::vector<Row> ReadAllRows(WorkbookReader& book, size_t sheet = 0, uint32_t limit = 0) {
    std::vector<Row> rows;
    auto reader = book.OpenSheet(sheet, limit);
    Row row;
    while (reader->NextRow(row)) rows.push_back(row);
    return rows;
}

// The cell at (col, row) of rows read with ReadAllRows; an empty cell when there is none.
inline Cell At(const std::vector<Row>& rows, uint32_t col, uint32_t row) {
    for (const auto& r : rows)
        if (r.Index == row) return col < r.Cells.size() ? r.Cells[col] : Cell{};
    return {};
}

}  // namespace workbook::test
