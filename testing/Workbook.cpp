/*
 * Writes test sheets to disk in three ways: a long workbook, a long comma-separated text and a
 * small workbook through the Excel service. For the long workbook libzip pulls the sheet part from
 * a callback while the archive is being closed, and the callback makes the XML in pieces of about
 * 64 KB, so memory use does not grow with the number of rows. Whatever the archive reads from, the
 * fixed parts and the sheet source alike, must therefore live until the close is over.
 */
#include "testing/Workbook.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "rtl/Text.h"

namespace testsupport {

namespace {

// The sheet part, made a piece at a time while libzip reads it.
class TSheetSource {
public:
    // FEvery is built by Cells, which reads FEmpty, so FEmpty has to stay declared before FEvery.
    // The head is held by reference and must outlive this object.
    TSheetSource(const TSheet& head, int32_t rows, const std::vector<std::string>& row,
                 TEmptyCells empty)
        : FHead(head), FRows(rows), FEmpty(empty), FEvery(Cells(row)) {
        zip_error_init(&FError);
    }
    ~TSheetSource() { zip_error_fini(&FError); }

    // libzip's entry point, with `user` being the object given to zip_source_function. Free has
    // nothing to release, since the object belongs to the caller, and commands that are not
    // supported leave their reason in FError for a later ZIP_SOURCE_ERROR.
    static zip_int64_t Call(void* user, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        auto* self = static_cast<TSheetSource*>(user);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                self->FNext = 0;
                self->FPiece = Start;
                self->FAt = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return self->Read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->mtime = std::time(nullptr);
                // Only the time is marked valid: the size is unknown until the rows have been
                // made.
                st->valid |= ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->FError, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->FError, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

private:
    static constexpr int Start = 0, Rows = 1, End = 2, Done = 3;

    // The cells carry no reference, so a reader places them by order. That is why an empty text
    // still writes a cell: without it, "b" in {"a", "", "b"} would move from the third column to
    // the second.
    std::string Cells(const std::vector<std::string>& row) const {
        std::string xml;
        for (const auto& text : row) {
            if (text.empty() && FEmpty == TEmptyCells::Blank)
                xml += "<c/>";
            else
                xml += "<c t=\"inlineStr\"><is><t>" + rtl::XmlEscape(text) + "</t></is></c>";
        }
        return xml;
    }

    // Fills the caller's buffer across as many pieces as it takes. A short count, and then 0,
    // comes only when Refill has nothing left, which libzip takes as the end of the part.
    zip_int64_t Read(char* out, zip_uint64_t length) {
        zip_uint64_t written = 0;
        while (written < length) {
            if (FAt == FBuf.size()) {
                if (!Refill()) break;
            }
            const size_t n = std::min<size_t>(FBuf.size() - FAt, size_t(length - written));
            std::memcpy(out + written, FBuf.data() + FAt, n);
            FAt += n;
            written += n;
        }
        return zip_int64_t(written);
    }

    // Replaces the used-up buffer with the next piece: opening, rows, closing. Rows are added
    // until the buffer reaches 64 KB, so it can run over by part of one row. With a head of 2 and
    // 5 rows in all, rows 1 and 2 come from the head and 3 to 5 from FEvery; head rows beyond
    // FRows are left out. Without rows the piece is empty, and Read simply asks again.
    bool Refill() {
        FBuf.clear();
        FAt = 0;
        switch (FPiece) {
            case Start:
                FBuf = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData>";
                FPiece = Rows;
                return true;
            case Rows:
                while (FNext < FRows && FBuf.size() < (64u << 10)) {
                    FBuf += "<row r=\"";
                    FBuf += std::to_string(FNext + 1);
                    FBuf += "\">";
                    FBuf += size_t(FNext) < FHead.size() ? Cells(FHead[size_t(FNext)]) : FEvery;
                    FBuf += "</row>";
                    ++FNext;
                }
                if (FNext >= FRows) FPiece = End;
                return true;
            case End:
                FBuf = "</sheetData></worksheet>";
                FPiece = Done;
                return true;
            default:
                return false;
        }
    }

    const TSheet& FHead;
    int32_t FRows;
    TEmptyCells FEmpty;
    std::string FEvery;
    zip_error_t FError;
    int FPiece = Start;
    int32_t FNext = 0;
    std::string FBuf;
    size_t FAt = 0;
};

}  // namespace

void WriteLongWorkbook(const std::filesystem::path& path, const TSheet& head, int32_t rows,
                       const std::vector<std::string>& row, TEmptyCells empty) {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"s1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"s1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
    };
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, data] : parts) {
        // The 0 leaves the data with `parts`; libzip does not copy it and reads it at zip_close.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    TSheetSource sheet(head, rows, row, empty);
    zip_source_t* src = zip_source_function(za, &TSheetSource::Call, &sheet);
    const zip_int64_t index = zip_file_add(za, "xl/worksheets/sheet1.xml", src, ZIP_FL_ENC_UTF_8);
    // The archive takes over the source only when adding succeeds, so here it is still ours to
    // free.
    if (index < 0) {
        zip_source_free(src);
        zip_discard(za);
        throw std::runtime_error("cannot add the sheet to " + path.string());
    }
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // The sheet is generated and written in this call. A failed close leaves the archive open,
    // hence the discard.
    if (zip_close(za) != 0) {
        zip_discard(za);
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteLongText(const std::filesystem::path& path, const TSheet& head, int32_t rows,
                   const std::vector<std::string>& row) {
    // Joins the cells without quoting, so the texts must hold no commas or line breaks: {"a", "",
    // "b"} becomes a,,b.
    auto line = [](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c) text += ',';
            text += cells[c];
        }
        return text + "\r\n";
    };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string every = line(row);
    for (int32_t r = 0; r < rows && out; ++r)
        out << (size_t(r) < head.size() ? line(head[size_t(r)]) : every);
    // Closing flushes the last buffered bytes, so the check comes after it to catch a disk that
    // filled up at the end.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool WriteWorkbook(svclib::IExcelService& excel, const TSheet& rows,
                   const std::filesystem::path& path, std::string& error) {
    excel.Close();
    auto sheet = excel.GetCells();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                sheet->WriteText(static_cast<int32_t>(c), static_cast<int32_t>(r), rows[r][c]);
    const bool ok = excel.SaveToFile(path.string());
    // The reason is fetched before Close, while the failed save is still the writer's last action.
    if (!ok) error = excel.GetLastError();
    excel.Close();
    return ok;
}

}  // namespace testsupport
