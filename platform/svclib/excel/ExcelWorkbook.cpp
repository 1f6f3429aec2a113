#include "excel/ExcelWorkbook.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "workbook/Fail.h"
#include "workbook/TemplateEditor.h"
#include "workbook/Writer.h"

namespace svclib {

rtl::Ref<TExcelWorkbook> TExcelWorkbook::NewEmpty() {
    auto book = rtl::MakeRef<TExcelWorkbook>();
    book->FSheets.push_back(rtl::MakeRef<TExcelSheet>("Sheet1"));
    book->FNames.push_back("Sheet1");
    return book;
}

rtl::Ref<TExcelWorkbook> TExcelWorkbook::Read(const std::filesystem::path& file,
                                              const workbook::OpenOptions& options,
                                              uint32_t rowLimit,
                                              std::shared_ptr<std::string> errors) {
    const auto format = workbook::DetectFormat(file);
    if (format == workbook::FileFormat::Text && rowLimit > 0) {
        // A bounded read of a text table takes the lines up to the limit's row, no more.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            workbook::detail::FailNotFound(file.string());
        bool more = false;
        auto book = FromReader(
            workbook::OpenTextTable(file, options.Text, options.ReadLimits, rowLimit + 1, more),
            {}, rowLimit, std::move(errors));
        if (more) book->FSheets[0]->MarkMoreRows();
        return book;
    }
    auto reader = workbook::OpenWorkbook(file, options);
    // Only a package read as it is can take the edits; a converted file is written anew.
    const bool package = format == workbook::FileFormat::Xlsx;
    return FromReader(std::move(reader), package ? file : std::filesystem::path(), rowLimit,
                      std::move(errors));
}

rtl::Ref<TExcelWorkbook> TExcelWorkbook::FromReader(
    std::unique_ptr<workbook::WorkbookReader> reader, std::filesystem::path templateFile,
    uint32_t rowLimit, std::shared_ptr<std::string> errors) {
    auto book = rtl::MakeRef<TExcelWorkbook>();
    if (errors) book->FErrors = std::move(errors);
    book->FTemplate = std::move(templateFile);
    book->FRowLimit = rowLimit;
    book->FNames = reader->SheetNames();
    book->FSheets.resize(book->FNames.size());
    book->FReader = std::move(reader);
    if (book->FSheets.empty()) {
        book->FSheets.push_back(rtl::MakeRef<TExcelSheet>("Sheet1"));
        book->FNames.push_back("Sheet1");
        book->FReader.reset();
    } else {
        // Nearly every caller reads the first sheet: its faults belong to the open.
        book->ReadSheet(0);
    }
    return book;
}

TExcelSheet& TExcelWorkbook::ReadSheet(size_t index) {
    if (!FSheets[index]) {
        auto sheet = rtl::MakeRef<TExcelSheet>(FNames[index]);
        sheet->Load(*FReader->OpenSheet(index), FRowLimit);
        FSheets[index] = sheet;
        if (std::all_of(FSheets.begin(), FSheets.end(), [](const auto& s) { return bool(s); }))
            FReader.reset();
    }
    return *FSheets[index];
}

rtl::Ref<TExcelSheet> TExcelWorkbook::TrySheet(size_t index) {
    try {
        return rtl::Ref<TExcelSheet>(&ReadSheet(index));
    } catch (const std::exception& e) {
        *FErrors = e.what();
        return {};
    }
}

rtl::Ref<IExcelSheet> TExcelWorkbook::GetSheet(int32_t index) {
    if (index < 0 || size_t(index) >= FSheets.size()) return {};
    return TrySheet(size_t(index));
}

bool TExcelWorkbook::SelectSheet(int32_t index) {
    if (index < 0 || size_t(index) >= FSheets.size() || !TrySheet(size_t(index))) return false;
    FActive = index;
    return true;
}

void TExcelWorkbook::AutoFitColumn(int32_t col) {
    if (col >= 0) ReadSheet(size_t(FActive)).FitColumn(uint32_t(col));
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
        if (!FSheets[s]) continue;  // never read, so never edited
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
    // A new workbook holds every sheet: read those not read yet.
    for (size_t i = 0; i < FSheets.size(); ++i) ReadSheet(i);
    workbook::WorkbookWriter writer(file);
    for (const auto& sheet : FSheets) {
        size_t s = writer.AddSheet(sheet->GetName());
        // Merging blanks the first cell, so merges go before the values.
        for (const auto& m : sheet->Merges())
            writer.MergeRange(s, m.FirstCol, m.FirstRow, m.LastCol, m.LastRow);
        for (const auto& [col, width] : sheet->Widths()) writer.SetColumnWidth(s, col, width);
        for (const auto& [r, cells] : sheet->Rows()) {
            for (const auto& [c, cell] : cells) {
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
