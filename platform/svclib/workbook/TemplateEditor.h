#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Limits.h"

namespace pugi {
class xml_document;
}

namespace workbook {

// Fills a shipped .xlsx template: writes cells, inserts rows and merges cells in the sheet XML
// inside the package, so everything the template holds (styles, widths, merges, print settings)
// stays as it is. Rows, columns and sheets count from 0.
// Throws workbook::EWorkbookError from every method, rtl::ERangeError for a bad sheet index.
class TemplateEditor {
public:
    explicit TemplateEditor(const std::filesystem::path& file, const Limits& limits = {});
    ~TemplateEditor();
    TemplateEditor(const TemplateEditor&) = delete;
    TemplateEditor& operator=(const TemplateEditor&) = delete;

    size_t SheetCount() const { return FSheets.size(); }
    const std::string& SheetName(size_t sheet) const;

    // A cell keeps its format; a new cell takes the format of its row or column.
    void SetText(size_t sheet, uint32_t col, uint32_t row, std::string_view text);
    void SetNumber(size_t sheet, uint32_t col, uint32_t row, double value);
    // Empties the cell's value, keeping its format.
    void ClearCell(size_t sheet, uint32_t col, uint32_t row);
    // Inserts `count` rows before `row`: the rows from there move down with everything that
    // refers to them (formulas, merges, validations, print areas); the new rows take the height
    // and cell formats of the row above them.
    void InsertRows(size_t sheet, uint32_t row, uint32_t count);
    // Merges the range; false (nothing changed) when it overlaps a merge that is there already.
    bool MergeCells(size_t sheet, uint32_t firstCol, uint32_t firstRow, uint32_t lastCol,
                    uint32_t lastRow);
    // Writes the package under a new name (or the same one).
    void SaveAs(const std::filesystem::path& file);

private:
    struct Entry {
        std::string Name;
        std::string Data;
    };
    struct SheetPart {
        std::string Name;
        std::string Part;
    };
    pugi::xml_document& SheetDoc(size_t sheet);
    pugi::xml_document& Doc(const std::string& part);
    Entry* FindEntry(std::string_view part);
    void DropCalcChain();

    std::string FDisplayName;
    std::vector<Entry> FEntries;
    std::string FBookPart;
    std::vector<SheetPart> FSheets;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> FDocs;  // by part key
};

}  // namespace workbook
