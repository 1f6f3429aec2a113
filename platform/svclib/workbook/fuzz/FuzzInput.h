#pragma once

#include <zip.h>

#include <string>
#include <string_view>
#include <vector>

// The fuzz target's input: a whole package (it starts with "PK"), or the texts of the parts that
// the reader parses, separated by Separator, which the target packs into a package itself. The
// second form lets the fuzzer change the XML directly instead of compressed bytes.
namespace workbook::fuzz {

inline constexpr std::string_view Separator = "\n=====\n";

// The parts in the order the split form gives them; the relationships are fixed.
inline const char* const SplitParts[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml",
                                         "xl/sharedStrings.xml", "xl/styles.xml"};

inline std::vector<std::pair<std::string, std::string>> FixedParts() {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {{"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                                "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                 "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                 "Type=\"" +
                 rel +
                 "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
                 "<Relationship Id=\"rId3\" Type=\"" +
                 rel +
                 "/styles\" Target=\"styles.xml\"/>"
                 "</Relationships>"}};
}

// Packs entries (stored, uncompressed) into the bytes of a zip package.
inline std::string Pack(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : parts) {
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_int64_t i = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i >= 0) zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    zip_close(za);
    std::string out;
    if (zip_source_open(src) == 0) {
        zip_source_seek(src, 0, SEEK_END);
        out.resize(size_t(zip_source_tell(src)));
        zip_source_seek(src, 0, SEEK_SET);
        zip_source_read(src, out.data(), out.size());
        zip_source_close(src);
    }
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

// The split form -> package bytes.
inline std::string PackSplit(std::string_view input) {
    auto parts = FixedParts();
    size_t index = 0;
    while (index < std::size(SplitParts)) {
        size_t end = input.find(Separator);
        parts.push_back({SplitParts[index++], std::string(input.substr(0, end))});
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + Separator.size());
    }
    return Pack(parts);
}

}  // namespace workbook::fuzz
