#pragma once

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "rtl/DateTime.h"
#include "workbook/Writer.h"

// Workbooks of the batch reader's tests: written with the workbook writer, or as packages part by
// part where the writer cannot say it (formula results, error values, hostile content).
namespace xlsreader::test {

// Writes a workbook of `sheets` sheets named "表1", "表2", ...; cell (c, r) of each holds
// "s:c:r" where (c + r) is a multiple of 7.
inline void WritePlainBook(const std::filesystem::path& path, int sheets) {
    workbook::WorkbookWriter w(path);
    for (int s = 0; s < sheets; ++s) {
        const size_t sheet = w.AddSheet("表" + std::to_string(s + 1));
        for (uint32_t r = 0; r < 25; ++r)
            for (uint32_t c = 0; c < 25; ++c)
                if ((c + r) % 7 == 0)
                    w.WriteText(sheet, r, c,
                                std::to_string(s) + ":" + std::to_string(c) + ":" +
                                    std::to_string(r));
    }
    w.Close();
}

// Writes a package whose sheets hold `sheetData` each (the inside of <sheetData>), with the
// shared strings `sst` (the inside of <sst>); entries deflated.
inline void WritePackage(const std::filesystem::path& path, int sheets,
                         const std::string& sheetData, const std::string& sst = "") {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string list, rels;
    for (int s = 1; s <= sheets; ++s) {
        const std::string n = std::to_string(s);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"s" + n + "\"/>";
        rels += "<Relationship Id=\"s" + n + "\" Type=\"" + rel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets>" +
                                list + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships>" + rels + "<Relationship Id=\"ss\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + sst + "</sst>"},
    };
    const std::string sheet =
        "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
    for (int s = 1; s <= sheets; ++s)
        parts.push_back({"xl/worksheets/sheet" + std::to_string(s) + ".xml", sheet});
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
}

// A package of ten sheets of twenty full-width rows: far more to read than a workbook's first
// cells, so that its load takes long.
inline void WriteSlowBook(const std::filesystem::path& path) {
    std::string row;
    for (int c = 0; c < 16384; ++c) row += "<c><v>1</v></c>";
    std::string rows;
    for (int r = 1; r <= 20; ++r) rows += "<row r=\"" + std::to_string(r) + "\">" + row + "</row>";
    WritePackage(path, 10, rows);
}

// A package whose shared strings unpack to about `megabytes` MB of tiny items: little on disk,
// far more than a workbook's first cells need once opened.
inline void WriteSharedStringBomb(const std::filesystem::path& path, size_t megabytes) {
    struct TSource {
        std::string Head, Item, Tail;
        size_t Items = 0, Pos = 0, Size = 0;
    };
    static TSource state;
    state.Head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    state.Item = "<si><t>x</t></si>";
    state.Tail = "</sst>";
    state.Items = (megabytes << 20) / state.Item.size();
    state.Size = state.Head.size() + state.Items * state.Item.size() + state.Tail.size();
    WritePackage(path, 1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    auto callback = [](void* user, void* data, zip_uint64_t len,
                       zip_source_cmd_t cmd) -> zip_int64_t {
        auto& s = *static_cast<TSource*>(user);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                s.Pos = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                auto* out = static_cast<char*>(data);
                size_t n = 0;
                while (n < len && s.Pos < s.Size) {
                    const size_t body = s.Head.size() + s.Items * s.Item.size();
                    char c;
                    if (s.Pos < s.Head.size()) c = s.Head[s.Pos];
                    else if (s.Pos < body) c = s.Item[(s.Pos - s.Head.size()) % s.Item.size()];
                    else c = s.Tail[s.Pos - body];
                    out[n++] = c;
                    ++s.Pos;
                }
                return zip_int64_t(n);
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = s.Size;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return 2 * sizeof(int);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return -1;
        }
    };
    int err = 0;
    zip_t* za = zip_open(path.c_str(), 0, &err);
    zip_source_t* src = zip_source_function(za, callback, &state);
    zip_file_add(za, "xl/sharedStrings.xml", src, ZIP_FL_OVERWRITE);
    zip_close(za);
}

}  // namespace xlsreader::test
