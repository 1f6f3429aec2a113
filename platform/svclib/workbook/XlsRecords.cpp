// A small reader of the compound document and the BIFF8 records, only for what FreeXL does not
// hand out. Every offset is checked against the bytes there are; a chain that loops or leaves the
// file ends the reading with no result. A chain visits each sector at most once, so no stream
// read here is larger than the file.
#include "workbook/XlsRecords.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "workbook/NumberFormat.h"

namespace workbook {

namespace {

struct Malformed {};

constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;

uint16_t U16(std::string_view b, size_t at) {
    if (at + 2 > b.size()) throw Malformed{};
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t U32(std::string_view b, size_t at) {
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}
double F64(std::string_view b, size_t at) {
    if (at + 8 > b.size()) throw Malformed{};
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

void AppendBmpUtf8(std::string& out, uint32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// `count` characters at `at`, 8-bit (each byte one code point) or UTF-16LE; surrogate pairs joined.
std::string Chars(std::string_view b, size_t at, size_t count, bool wide) {
    std::string out;
    if (!wide) {
        for (size_t i = 0; i < count && at + i < b.size(); ++i)
            AppendBmpUtf8(out, uint8_t(b[at + i]));
        return out;
    }
    for (size_t i = 0; i < count && at + 2 * i + 1 < b.size(); ++i) {
        uint32_t u = U16(b, at + 2 * i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && at + 2 * i + 3 < b.size()) {
            uint32_t low = U16(b, at + 2 * i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                out += char(0xF0 | (cp >> 18));
                out += char(0x80 | ((cp >> 12) & 0x3F));
                out += char(0x80 | ((cp >> 6) & 0x3F));
                out += char(0x80 | (cp & 0x3F));
                ++i;
                continue;
            }
        }
        AppendBmpUtf8(out, u);
    }
    return out;
}

// An XLUnicodeString: 16-bit (or, `shortCount`, 8-bit) length, flags, optional rich-text and
// phonetic sizes, then the characters.
std::string UnicodeString(std::string_view b, size_t at, bool shortCount) {
    size_t count = shortCount ? uint8_t(b.at(at)) : U16(b, at);
    at += shortCount ? 1 : 2;
    uint8_t flags = uint8_t(b.at(at++));
    if (flags & 0x08) at += 2;  // rich-text runs
    if (flags & 0x04) at += 4;  // phonetic block
    return Chars(b, at, count, flags & 0x01);
}

bool SameName(std::string_view a, std::string_view b);

// The compound document: its sectors, the allocation table and the streams.
class CompoundFile {
public:
    explicit CompoundFile(std::string_view file) : F(file) {
        if (F.size() < 512 ||
            F.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            throw Malformed{};
        uint16_t shift = U16(F, 0x1E), miniShift = U16(F, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) throw Malformed{};
        Sector = size_t(1) << shift;
        Mini = size_t(1) << miniShift;
        MiniCutoff = U32(F, 0x38);
        // The allocation table's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
        std::vector<uint32_t> fatSectors;
        for (size_t i = 0; i < 109; ++i) {
            uint32_t s = U32(F, 0x4C + 4 * i);
            if (s < EndOfChain) fatSectors.push_back(s);
        }
        uint32_t difat = U32(F, 0x44);
        for (size_t guard = 0; difat < EndOfChain; ++guard) {
            if (guard > F.size() / Sector) throw Malformed{};
            size_t off = Offset(difat);
            for (size_t i = 0; i + 1 < Sector / 4; ++i) {
                uint32_t s = U32(F, off + 4 * i);
                if (s < EndOfChain) fatSectors.push_back(s);
            }
            difat = U32(F, off + Sector - 4);
        }
        if (fatSectors.size() > F.size() / Sector + 1) throw Malformed{};
        for (uint32_t s : fatSectors) {
            size_t off = Offset(s);
            for (size_t i = 0; i < Sector / 4; ++i) Fat.push_back(U32(F, off + 4 * i));
        }
        std::string dir = Chain(U32(F, 0x30), Fat, false);
        for (size_t at = 0; at + 128 <= dir.size(); at += 128) {
            Entry e;
            size_t nameBytes = std::min<size_t>(U16(dir, at + 64), 64);
            e.Name = Chars(dir, at, nameBytes >= 2 ? nameBytes / 2 - 1 : 0, true);
            e.Type = uint8_t(dir[at + 66]);
            e.Start = U32(dir, at + 116);
            e.Size = U32(dir, at + 120);
            Entries.push_back(e);
        }
        if (Entries.empty() || Entries[0].Type != 5) throw Malformed{};
        if (Entries[0].Size > 0) {
            MiniStream = Chain(Entries[0].Start, Fat, false, Entries[0].Size);
            MiniFat = ReadTable(U32(F, 0x3C), size_t(U32(F, 0x40)) * Sector);
        }
    }

    std::optional<std::string> Stream(std::string_view name) {
        for (const auto& e : Entries) {
            if (e.Type != 2 || !SameName(e.Name, name)) continue;
            std::string data = e.Size < MiniCutoff ? Chain(e.Start, MiniFat, true, e.Size)
                                                   : Chain(e.Start, Fat, false, e.Size);
            if (data.size() < e.Size) throw Malformed{};
            data.resize(e.Size);
            return data;
        }
        return std::nullopt;
    }

private:
    struct Entry {
        std::string Name;
        uint8_t Type = 0;
        uint32_t Start = 0, Size = 0;
    };

    size_t Offset(uint32_t sector) const {
        size_t off = (size_t(sector) + 1) * Sector;
        if (off >= F.size()) throw Malformed{};
        return off;
    }

    std::vector<uint32_t> ReadTable(uint32_t start, size_t limit) {
        std::string bytes = Chain(start, Fat, false, limit);
        std::vector<uint32_t> t;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) t.push_back(U32(bytes, i));
        return t;
    }

    // The bytes of a chain of (mini) sectors, up to `limit` (the size the stream declares). A
    // sector met twice means the chain loops.
    std::string Chain(uint32_t start, const std::vector<uint32_t>& table, bool mini,
                      size_t limit = SIZE_MAX) {
        std::string out;
        size_t unit = mini ? Mini : Sector;
        std::string_view source = mini ? std::string_view(MiniStream) : F;
        std::vector<bool> seen(std::min(table.size(), source.size() / unit + 1));
        for (uint32_t s = start; s != EndOfChain && out.size() < limit;) {
            if (s == FreeSector || s >= seen.size() || seen[s]) throw Malformed{};
            seen[s] = true;
            size_t off = mini ? size_t(s) * unit : (size_t(s) + 1) * unit;
            if (off >= source.size()) throw Malformed{};
            out.append(source.substr(off, std::min(unit, limit - out.size())));
            s = table[s];
        }
        return out;
    }

    std::string_view F;
    size_t Sector = 512, Mini = 64;
    uint32_t MiniCutoff = 4096;
    std::vector<uint32_t> Fat, MiniFat;
    std::string MiniStream;
    std::vector<Entry> Entries;
};

// Stream names compare without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Record {
    uint16_t Id;
    std::string_view Data;
};

// The records from `at` on, up to the end of the substream (EOF) or of the stream.
template <class F>
void EachRecord(std::string_view s, size_t at, F&& fn) {
    while (at + 4 <= s.size()) {
        uint16_t id = U16(s, at), len = U16(s, at + 2);
        if (at + 4 + len > s.size()) throw Malformed{};
        std::string_view data = s.substr(at + 4, len);
        at += 4 + len;
        if (id == 0x000A) return;  // EOF
        if (!fn(Record{id, data})) return;
    }
}

const char* ErrorName(uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return "#N/A";
    }
}

struct Sheet {
    std::string Name;
    uint32_t Offset;
};

}  // namespace

std::map<std::string, std::vector<XlsRecordCell>> ReadXlsRecordCells(std::string_view file) {
    std::map<std::string, std::vector<XlsRecordCell>> result;
    try {
        CompoundFile cf(file);
        auto book = cf.Stream("Workbook");
        if (!book || book->size() < 8 || U16(*book, 0) != 0x0809 || U16(*book, 4) != 0x0600)
            return {};  // not BIFF8
        const std::string& s = *book;

        std::vector<Sheet> sheets;
        std::map<uint16_t, bool> dateFormats;
        std::vector<uint16_t> xfFormats;
        bool date1904 = false, encrypted = false;
        EachRecord(s, 0, [&](const Record& r) {
            switch (r.Id) {
                case 0x0085:  // BOUNDSHEET: worksheets only
                    if (r.Data.size() >= 8 && uint8_t(r.Data[5]) == 0)
                        sheets.push_back({UnicodeString(r.Data, 6, true), U32(r.Data, 0)});
                    break;
                case 0x041E:  // FORMAT
                    dateFormats[U16(r.Data, 0)] = IsDateFormatCode(UnicodeString(r.Data, 2, false));
                    break;
                case 0x00E0:  // XF
                    xfFormats.push_back(U16(r.Data, 2));
                    break;
                case 0x0022:  // DATEMODE
                    date1904 = U16(r.Data, 0) == 1;
                    break;
                case 0x002F:  // FILEPASS
                    encrypted = true;
                    return false;
            }
            return true;
        });
        if (encrypted) return {};
        auto isDateXf = [&](uint16_t xf) {
            if (xf >= xfFormats.size()) return false;
            uint16_t fmt = xfFormats[xf];
            auto it = dateFormats.find(fmt);
            return it != dateFormats.end() ? it->second : IsBuiltInDateFormat(fmt);
        };

        for (const auto& sheet : sheets) {
            if (sheet.Offset + 4 > s.size() || U16(s, sheet.Offset) != 0x0809) continue;
            auto& cells = result[sheet.Name];
            // The formula whose text result follows in a STRING record.
            constexpr size_t None = size_t(-1);
            size_t pendingText = None;
            EachRecord(s, size_t(sheet.Offset) + 4 + U16(s, sheet.Offset + 2),
                       [&](const Record& r) {
                           if (r.Id == 0x0006 && r.Data.size() >= 20) {  // FORMULA
                               XlsRecordCell c{U16(r.Data, 0), U16(r.Data, 2), {}};
                               c.Value.IsFormula = true;
                               pendingText = None;
                               if (U16(r.Data, 12) != 0xFFFF) {
                                   double v = F64(r.Data, 6);
                                   bool date = isDateXf(U16(r.Data, 4));
                                   c.Value.Type = date ? CellType::Date : CellType::Number;
                                   c.Value.Number = date ? SerialToDateTime(v, date1904) : v;
                                   char buf[32];
                                   std::snprintf(buf, sizeof buf, "%.17g", v);
                                   c.Value.Text = buf;
                               } else {
                                   uint8_t kind = uint8_t(r.Data[6]), value = uint8_t(r.Data[8]);
                                   if (kind == 1) {
                                       c.Value.Type = CellType::Bool;
                                       c.Value.Number = value ? 1 : 0;
                                   } else if (kind == 2) {
                                       c.Value.Type = CellType::Error;
                                       c.Value.Text = ErrorName(value);
                                   } else {
                                       c.Value.Type =
                                           CellType::Text;  // the text follows (empty for kind 3)
                                   }
                               }
                               bool textFollows =
                                   c.Value.Type == CellType::Text && uint8_t(r.Data[6]) == 0;
                               cells.push_back(std::move(c));
                               if (textFollows) pendingText = cells.size() - 1;
                           } else if (r.Id == 0x0207 && pendingText != None) {  // STRING
                               cells[pendingText].Value.Text = UnicodeString(r.Data, 0, false);
                               pendingText = None;
                           } else if (r.Id == 0x0205 && r.Data.size() >= 8) {  // BOOLERR
                               XlsRecordCell c{U16(r.Data, 0), U16(r.Data, 2), {}};
                               uint8_t value = uint8_t(r.Data[6]);
                               if (r.Data[7]) {
                                   c.Value.Type = CellType::Error;
                                   c.Value.Text = ErrorName(value);
                               } else {
                                   c.Value.Type = CellType::Bool;
                                   c.Value.Number = value ? 1 : 0;
                               }
                               cells.push_back(std::move(c));
                               pendingText = None;
                           }
                           return true;
                       });
        }
    } catch (const Malformed&) {
        return {};
    } catch (const std::out_of_range&) {
        return {};
    }
    return result;
}

}  // namespace workbook
