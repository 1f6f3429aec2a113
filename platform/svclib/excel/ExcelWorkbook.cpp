#include "excel/ExcelWorkbook.h"

#include <cmath>

#include "workbook/TemplateEditor.h"
#include "workbook/Writer.h"

namespace svclib {

rtl::Ref<TExcelWorkbook> TExcelWorkbook::NewEmpty() {
    auto book = rtl::MakeRef<TExcelWorkbook>();
    book->FSheets.push_back(rtl::MakeRef<TExcelSheet>("Sheet1"));
    return book;
}

rtl::Ref<TExcelWorkbook> TExcelWorkbook::Read(const std::filesystem::path& file,
                                              const workbook::OpenOptions& options) {
    auto reader = workbook::OpenWorkbook(file, options);
    auto book = rtl::MakeRef<TExcelWorkbook>();
    for (size_t i = 0; i < reader->SheetCount(); ++i) {
        auto sheet = rtl::MakeRef<TExcelSheet>(reader->SheetNames()[i]);
        sheet->Load(*reader->OpenSheet(i));
        book->FSheets.push_back(sheet);
    }
    if (book->FSheets.empty()) book->FSheets.push_back(rtl::MakeRef<TExcelSheet>("Sheet1"));
    // Only a package read as it is can take the edits; a converted file is written anew.
    if (workbook::DetectFormat(file) == workbook::FileFormat::Xlsx) book->FTemplate = file;
    return book;
}

rtl::Ref<IExcelSheet> TExcelWorkbook::GetSheet(int32_t index) {
    if (index < 0 || size_t(index) >= FSheets.size()) return {};
    return FSheets[size_t(index)];
}

bool TExcelWorkbook::SelectSheet(int32_t index) {
    if (index < 0 || size_t(index) >= FSheets.size()) return false;
    FActive = index;
    return true;
}

void TExcelWorkbook::AutoFitColumn(int32_t col) {
    if (col >= 0) FSheets[size_t(FActive)]->FitColumn(uint32_t(col));
}

void TExcelWorkbook::Save(const std::filesystem::path& file) {
    if (FTemplate.empty())
        SaveNew(file);
    else
        SaveIntoTemplate(file);
}

void TExcelWorkbook::SaveIntoTemplate(const std::filesystem::path& file) {
    using Kind = TExcelSheet::Edit::Kind;
    workbook::TemplateEditor editor(FTemplate);
    for (size_t s = 0; s < FSheets.size() && s < editor.SheetCount(); ++s) {
        for (const auto& e : FSheets[s]->Edits()) {
            switch (e.What) {
                case Kind::Text:
                    editor.SetText(s, e.Col, e.Row, e.Text);
                    break;
                case Kind::Number:
                    editor.SetNumber(s, e.Col, e.Row, e.Number);
                    break;
                case Kind::Clear:
                    editor.ClearCell(s, e.Col, e.Row);
                    break;
                case Kind::InsertRows:
                    editor.InsertRows(s, e.Row, e.Count);
                    break;
                case Kind::Merge:
                    // A merge over one the template has already is left as the template has it.
                    editor.MergeCells(s, e.Col, e.Row, e.LastCol, e.LastRow);
                    break;
            }
        }
    }
    editor.SaveAs(file);
}

void TExcelWorkbook::SaveNew(const std::filesystem::path& file) {
    using workbook::CellType;
    workbook::WorkbookWriter writer(file);
    for (const auto& sheet : FSheets) {
        size_t s = writer.AddSheet(sheet->GetName());
        // Merging blanks the first cell, so merges go before the values.
        for (const auto& m : sheet->Merges())
            writer.MergeRange(s, m.FirstCol, m.FirstRow, m.LastCol, m.LastRow);
        for (const auto& [col, width] : sheet->Widths()) writer.SetColumnWidth(s, col, width);
        const auto& rows = sheet->Rows();
        for (uint32_t r = 0; r < rows.size(); ++r) {
            for (uint32_t c = 0; c < rows[r].size(); ++c) {
                const auto& cell = rows[r][c];
                switch (cell.Type) {
                    case CellType::Empty:
                        break;
                    case CellType::Number:
                        writer.WriteNumber(s, r, c, cell.Number);
                        break;
                    case CellType::Bool:
                        writer.WriteBool(s, r, c, cell.Number != 0);
                        break;
                    case CellType::Date:
                        writer.WriteDate(s, r, c, cell.Number,
                                         std::floor(cell.Number) == cell.Number
                                             ? "yyyy-mm-dd"
                                             : "yyyy-mm-dd hh:mm:ss");
                        break;
                    case CellType::Text:
                    case CellType::Error:
                        writer.WriteText(s, r, c, cell.Text);
                        break;
                }
            }
        }
    }
    writer.Close();
}

}  // namespace svclib
