#include "workbook/TemplateEditor.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cstring>
#include <sstream>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "workbook/Cell.h"
#include "workbook/Fail.h"
#include "workbook/RefShift.h"
#include "workbook/ZipPackage.h"

namespace workbook {

namespace {

// Elements that precede <mergeCells> in a worksheet, in schema order.
const char* const BeforeMergeCells[] = {"sheetData",       "sheetCalcPr",     "sheetProtection",
                                        "protectedRanges", "scenarios",       "autoFilter",
                                        "sortState",       "dataConsolidate", "customSheetViews"};
// Elements that precede <calcPr> in a workbook.
const char* const BeforeCalcPr[] = {"sheets", "functionGroups", "externalReferences",
                                    "definedNames"};

const char* Local(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The namespace prefix of the part's root ("x:" for <x:worksheet>), used for every element added.
std::string Prefix(const pugi::xml_document& doc) {
    std::string n = doc.document_element().name();
    size_t colon = n.find(':');
    return colon == std::string::npos ? std::string() : n.substr(0, colon + 1);
}

pugi::xml_attribute Attr(pugi::xml_node node, const char* local) {
    for (auto a : node.attributes())
        if (std::strcmp(Local(a.name()), local) == 0) return a;
    return {};
}

bool HasSuffix(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Texts may hold characters that XML cannot: they are written as "_xHHHH_", and an underscore
// that starts such a pattern is escaped itself, so that reading gives the text back.
std::string EncodeEscapes(std::string_view s) {
    auto looksEscaped = [&](size_t i) {
        if (i + 6 >= s.size() || s[i + 1] != 'x' || s[i + 6] != '_') return false;
        for (size_t k = 2; k < 6; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(s[i + k]))) return false;
        return true;
    };
    std::string out;
    out.reserve(s.size());
    char buf[8];
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c == '_' && looksEscaped(i))) {
            std::snprintf(buf, sizeof buf, "_x%04X_", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string NumberText(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, p);
}

// The row (1-based "r") of a <row>, or the cell reference of a <c>.
uint32_t RowNumber(pugi::xml_node row) { return row.attribute("r").as_uint(); }

class SheetAccess {
public:
    explicit SheetAccess(pugi::xml_document& doc) : FP(Prefix(doc)) {
        FRoot = doc.document_element();
        FData = Child(FRoot, "sheetData");
        if (!FData)
            FData = InsertAfterAny(FRoot, "sheetData",
                                   {"cols", "sheetFormatPr", "sheetViews", "dimension", "sheetPr"});
    }

    // The prefixed element name; the pointer stays valid as long as this object (the ranges of
    // pugixml keep the name pointer they are given).
    const char* Name(const char* local) {
        auto it = FNames.find(local);
        if (it == FNames.end()) it = FNames.emplace(local, FP + local).first;
        return it->second.c_str();
    }
    pugi::xml_node Child(pugi::xml_node n, const char* local) { return n.child(Name(local)); }

    // Adds a child after the last of the named siblings present (or first when none is).
    pugi::xml_node InsertAfterAny(pugi::xml_node parent, const char* local,
                                  std::initializer_list<const char*> before) {
        pugi::xml_node anchor;
        for (auto b : before) {
            if (auto n = Child(parent, b)) {
                anchor = n;
                break;
            }
        }
        return anchor ? parent.insert_child_after(Name(local), anchor)
                      : parent.prepend_child(Name(local));
    }

    // Rows and cells may leave out their position; give every one its "r" so that edits can
    // address them.
    void NumberAll() {
        uint32_t next = 1;
        for (auto row : FData.children(Name("row"))) {
            uint32_t r = RowNumber(row);
            if (r == 0) {
                r = next;
                row.append_attribute("r") = r;
            }
            next = r + 1;
            uint32_t col = 0;
            for (auto c : row.children(Name("c"))) {
                auto ref = ParseCellRef(c.attribute("r").value());
                if (ref) {
                    col = ref->Col;
                } else {
                    if (!c.attribute("r")) c.append_attribute("r");
                    c.attribute("r") = CellRefName(col, r - 1).c_str();
                }
                ++col;
            }
        }
    }

    pugi::xml_node Row(uint32_t row, bool create) {
        uint32_t want = row + 1;
        for (auto n : FData.children(Name("row"))) {
            uint32_t r = RowNumber(n);
            if (r == want) return n;
            if (r > want) {
                if (!create) return {};
                auto added = FData.insert_child_before(Name("row"), n);
                added.append_attribute("r") = want;
                return added;
            }
        }
        if (!create) return {};
        auto added = FData.append_child(Name("row"));
        added.append_attribute("r") = want;
        return added;
    }

    pugi::xml_node Cell(uint32_t col, uint32_t row) {
        auto r = Row(row, true);
        for (auto c : r.children(Name("c"))) {
            auto ref = ParseCellRef(c.attribute("r").value());
            if (!ref) continue;
            if (ref->Col == col) return c;
            if (ref->Col > col) return NewCell(r, r.insert_child_before(Name("c"), c), col);
        }
        return NewCell(r, r.append_child(Name("c")), col);
    }

    void ClearValue(pugi::xml_node c) {
        for (const char* local : {"v", "f", "is"})
            while (auto n = Child(c, local)) c.remove_child(n);
        c.remove_attribute("t");
    }

    pugi::xml_node Data() const { return FData; }
    pugi::xml_node Root() const { return FRoot; }

private:
    pugi::xml_node NewCell(pugi::xml_node row, pugi::xml_node c, uint32_t col) {
        c.append_attribute("r") = CellRefName(col, RowNumber(row) - 1).c_str();
        const char* style = nullptr;
        if (row.attribute("customFormat").as_bool()) style = row.attribute("s").value();
        if (!style || !*style) style = ColumnStyle(col);
        if (style && *style) c.append_attribute("s") = style;
        return c;
    }

    const char* ColumnStyle(uint32_t col) {
        auto cols = Child(FRoot, "cols");
        for (auto c : cols.children(Name("col"))) {
            uint32_t min = c.attribute("min").as_uint(), max = c.attribute("max").as_uint();
            if (col + 1 >= min && col + 1 <= max) return c.attribute("style").value();
        }
        return nullptr;
    }

    std::string FP;
    std::map<std::string, std::string, std::less<>> FNames;
    pugi::xml_node FRoot;
    pugi::xml_node FData;
};

void ShiftAttr(pugi::xml_node n, const char* attr, uint32_t at, uint32_t count) {
    if (auto a = n.attribute(attr)) a = ShiftRefList(a.value(), at, count).c_str();
}

void ShiftText(pugi::xml_node n, uint32_t at, uint32_t count, std::string_view sheet, bool own) {
    if (!n) return;
    std::string text = n.text().get();
    if (!text.empty()) n.text() = ShiftFormula(text, at, count, sheet, own).c_str();
}

// Every formula of a sheet part (cells, shared-formula ranges, validations, conditional formats).
void ShiftFormulas(pugi::xml_node root, uint32_t at, uint32_t count, std::string_view sheet,
                   bool own) {
    for (auto n : root.select_nodes(".//*")) {
        pugi::xml_node node = n.node();
        const char* local = Local(node.name());
        if (std::strcmp(local, "f") == 0 || std::strcmp(local, "formula") == 0 ||
            std::strcmp(local, "formula1") == 0 || std::strcmp(local, "formula2") == 0) {
            ShiftText(node, at, count, sheet, own);
            if (own) ShiftAttr(node, "ref", at, count);
        }
    }
}

struct Range {
    CellRef First, Last;
};

std::optional<Range> ParseRange(std::string_view text) {
    size_t colon = text.find(':');
    auto a = ParseCellRef(text.substr(0, colon));
    auto b = colon == std::string_view::npos ? a : ParseCellRef(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return Range{*a, *b};
}

}  // namespace

TemplateEditor::TemplateEditor(const std::filesystem::path& file, const Limits& limits)
    : FDisplayName(file.string()) {
    auto pkg = ZipPackage::OpenFile(file, limits);
    for (const auto& name : pkg->Names()) FEntries.push_back({name, pkg->ReadAll(name)});

    FBookPart = "xl/workbook.xml";
    auto& rootRels = Doc("_rels/.rels");
    for (auto rel : rootRels.document_element().children()) {
        if (HasSuffix(Attr(rel, "Type").value(), "/officeDocument")) {
            const char* target = Attr(rel, "Target").value();
            auto p = ResolvePartName("", target);
            if (!p) detail::FailUnsafe(FDisplayName, target);
            FBookPart = *p;
        }
    }
    auto& book = Doc(FBookPart);
    auto& bookRels = Doc(RelsPartName(FBookPart));
    std::map<std::string, std::string> targets;
    for (auto rel : bookRels.document_element().children()) {
        if (std::strcmp(Attr(rel, "TargetMode").value(), "External") == 0) continue;
        const char* target = Attr(rel, "Target").value();
        auto p = ResolvePartName(FBookPart, target);
        if (!p) detail::FailUnsafe(FDisplayName, target);
        targets[Attr(rel, "Id").value()] = *p;
    }
    const std::string pfx = Prefix(book), sheetName = pfx + "sheet";
    auto sheets = book.document_element().child((pfx + "sheets").c_str());
    for (auto s : sheets.children(sheetName.c_str())) {
        auto it = targets.find(Attr(s, "id").value());
        FSheets.push_back({Attr(s, "name").value(), it == targets.end() ? "" : it->second});
    }
}

TemplateEditor::~TemplateEditor() = default;

TemplateEditor::Entry* TemplateEditor::FindEntry(std::string_view part) {
    std::string key = ZipPackage::Key(part);
    for (auto& e : FEntries)
        if (ZipPackage::Key(e.Name) == key) return &e;
    return nullptr;
}

pugi::xml_document& TemplateEditor::Doc(const std::string& part) {
    std::string key = ZipPackage::Key(part);
    auto it = FDocs.find(key);
    if (it != FDocs.end()) return *it->second;
    Entry* e = FindEntry(part);
    if (!e) detail::FailFormat(FDisplayName, rtl::Format("缺少部件[%s]", {part}));
    auto doc = std::make_unique<pugi::xml_document>();
    // No document type is read and no entity expands; blank text of a lone element is kept.
    auto res = doc->load_buffer(
        e->Data.data(), e->Data.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    if (!res || !doc->document_element())
        detail::FailFormat(FDisplayName, rtl::Format("部件[%s]XML格式错误", {part}));
    auto& ref = *doc;
    FDocs.emplace(key, std::move(doc));
    return ref;
}

const std::string& TemplateEditor::SheetName(size_t sheet) const {
    if (sheet >= FSheets.size())
        throw rtl::ERangeError(rtl::Format("工作表序号%d超出范围", {uint64_t(sheet)}));
    return FSheets[sheet].Name;
}

pugi::xml_document& TemplateEditor::SheetDoc(size_t sheet) {
    SheetName(sheet);
    const std::string& part = FSheets[sheet].Part;
    if (part.empty())
        detail::FailFormat(FDisplayName,
                           rtl::Format("缺少工作表[%s]的部件", {FSheets[sheet].Name}));
    bool fresh = FDocs.find(ZipPackage::Key(part)) == FDocs.end();
    auto& doc = Doc(part);
    if (fresh) SheetAccess(doc).NumberAll();
    return doc;
}

void TemplateEditor::SetText(size_t sheet, uint32_t col, uint32_t row, std::string_view text) {
    SheetAccess s(SheetDoc(sheet));
    auto c = s.Cell(col, row);
    s.ClearValue(c);
    c.append_attribute("t") = "inlineStr";
    auto t = c.append_child(s.Name("is")).append_child(s.Name("t"));
    std::string value = EncodeEscapes(text);
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                           value.find_first_of("\t\r\n") != std::string::npos))
        t.append_attribute("xml:space") = "preserve";
    t.text() = value.c_str();
}

void TemplateEditor::SetNumber(size_t sheet, uint32_t col, uint32_t row, double value) {
    SheetAccess s(SheetDoc(sheet));
    auto c = s.Cell(col, row);
    s.ClearValue(c);
    c.append_child(s.Name("v")).text() = NumberText(value).c_str();
}

void TemplateEditor::ClearCell(size_t sheet, uint32_t col, uint32_t row) {
    SheetAccess s(SheetDoc(sheet));
    s.ClearValue(s.Cell(col, row));
}

void TemplateEditor::InsertRows(size_t sheet, uint32_t at, uint32_t count) {
    if (count == 0) return;
    auto& doc = SheetDoc(sheet);
    SheetAccess s(doc);
    const std::string& name = FSheets[sheet].Name;
    pugi::xml_node above = at > 0 ? s.Row(at - 1, false) : pugi::xml_node();

    pugi::xml_node firstMoved;
    for (auto row : s.Data().children(s.Name("row"))) {
        uint32_t r = RowNumber(row);
        if (r < at + 1) continue;
        if (!firstMoved) firstMoved = row;
        row.attribute("r") = r + count;
        for (auto c : row.children(s.Name("c"))) {
            auto ref = ParseCellRef(c.attribute("r").value());
            if (ref) c.attribute("r") = CellRefName(ref->Col, r + count - 1).c_str();
        }
    }
    for (uint32_t k = 0; k < count; ++k) {
        auto row = firstMoved ? s.Data().insert_child_before(s.Name("row"), firstMoved)
                              : s.Data().append_child(s.Name("row"));
        row.append_attribute("r") = at + k + 1;
        if (!above) continue;
        for (const char* a : {"s", "customFormat", "ht", "customHeight"})
            if (auto v = above.attribute(a)) row.append_attribute(a) = v.value();
        for (auto c : above.children(s.Name("c"))) {
            auto ref = ParseCellRef(c.attribute("r").value());
            if (!ref) continue;
            auto added = row.append_child(s.Name("c"));
            added.append_attribute("r") = CellRefName(ref->Col, at + k).c_str();
            if (auto st = c.attribute("s")) added.append_attribute("s") = st.value();
        }
    }

    for (auto mc : s.Child(s.Root(), "mergeCells").children(s.Name("mergeCell")))
        ShiftAttr(mc, "ref", at, count);
    for (auto cf : s.Root().children(s.Name("conditionalFormatting")))
        ShiftAttr(cf, "sqref", at, count);
    for (auto dv : s.Child(s.Root(), "dataValidations").children(s.Name("dataValidation")))
        ShiftAttr(dv, "sqref", at, count);
    for (auto h : s.Child(s.Root(), "hyperlinks").children(s.Name("hyperlink")))
        ShiftAttr(h, "ref", at, count);
    ShiftFormulas(s.Root(), at, count, name, true);

    // Other sheets and the workbook's names may point into this sheet too.
    for (size_t i = 0; i < FSheets.size(); ++i) {
        if (i == sheet || FSheets[i].Part.empty() || !FindEntry(FSheets[i].Part)) continue;
        ShiftFormulas(SheetDoc(i).document_element(), at, count, name, false);
    }
    auto& book = Doc(FBookPart);
    const std::string bp = Prefix(book), nameTag = bp + "definedName";
    auto names = book.document_element().child((bp + "definedNames").c_str());
    for (auto dn : names.children(nameTag.c_str())) ShiftText(dn, at, count, name, false);
}

bool TemplateEditor::MergeCells(size_t sheet, uint32_t firstCol, uint32_t firstRow,
                                uint32_t lastCol, uint32_t lastRow) {
    if (lastCol < firstCol) std::swap(firstCol, lastCol);
    if (lastRow < firstRow) std::swap(firstRow, lastRow);
    SheetAccess s(SheetDoc(sheet));
    auto merges = s.Child(s.Root(), "mergeCells");
    for (auto mc : merges.children(s.Name("mergeCell"))) {
        auto r = ParseRange(mc.attribute("ref").value());
        if (!r) continue;
        bool apart = r->Last.Col < firstCol || r->First.Col > lastCol || r->Last.Row < firstRow ||
                     r->First.Row > lastRow;
        if (!apart) {
            return r->First == CellRef{firstCol, firstRow} && r->Last == CellRef{lastCol, lastRow};
        }
    }
    if (!merges) {
        pugi::xml_node anchor;
        for (auto b : BeforeMergeCells)
            if (auto n = s.Child(s.Root(), b)) anchor = n;
        merges = s.Root().insert_child_after(s.Name("mergeCells"), anchor ? anchor : s.Data());
    }
    auto mc = merges.append_child(s.Name("mergeCell"));
    mc.append_attribute("ref") =
        (CellRefName(firstCol, firstRow) + ":" + CellRefName(lastCol, lastRow)).c_str();
    size_t n = 0;
    for ([[maybe_unused]] auto m : merges.children(s.Name("mergeCell"))) ++n;
    if (!merges.attribute("count")) merges.append_attribute("count");
    merges.attribute("count") = uint64_t(n);
    return true;
}

void TemplateEditor::DropCalcChain() {
    // The calculation chain lists formula cells by position; after rows moved it would be wrong,
    // and the program that opens the file rebuilds it.
    auto& rels = Doc(RelsPartName(FBookPart));
    std::string chain;
    for (auto rel : rels.document_element().children()) {
        if (HasSuffix(Attr(rel, "Type").value(), "/calcChain")) {
            chain = ResolvePartName(FBookPart, Attr(rel, "Target").value()).value_or("");
            rels.document_element().remove_child(rel);
            break;
        }
    }
    if (chain.empty()) return;
    std::string key = ZipPackage::Key(chain);
    std::erase_if(FEntries, [&](const Entry& e) { return ZipPackage::Key(e.Name) == key; });
    if (!FindEntry("[Content_Types].xml")) return;
    auto& types = Doc("[Content_Types].xml");
    for (auto o : types.document_element().children()) {
        if (ZipPackage::Key(Attr(o, "PartName").value()) == key) {
            types.document_element().remove_child(o);
            break;
        }
    }
}

void TemplateEditor::SaveAs(const std::filesystem::path& file) {
    DropCalcChain();
    auto& book = Doc(FBookPart);
    {
        std::string bp = Prefix(book);
        auto root = book.document_element();
        auto calc = root.child((bp + "calcPr").c_str());
        if (!calc) {
            pugi::xml_node anchor;
            for (auto b : BeforeCalcPr)
                if (auto n = root.child((bp + b).c_str())) anchor = n;
            calc = anchor ? root.insert_child_after((bp + "calcPr").c_str(), anchor)
                          : root.append_child((bp + "calcPr").c_str());
        }
        if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
        calc.attribute("fullCalcOnLoad") = "1";
    }
    // The used range of every edited sheet.
    for (size_t i = 0; i < FSheets.size(); ++i) {
        if (FDocs.find(ZipPackage::Key(FSheets[i].Part)) == FDocs.end()) continue;
        SheetAccess s(*FDocs[ZipPackage::Key(FSheets[i].Part)]);
        uint32_t minC = UINT32_MAX, maxC = 0, minR = UINT32_MAX, maxR = 0;
        for (auto row : s.Data().children(s.Name("row"))) {
            for (auto c : row.children(s.Name("c"))) {
                auto ref = ParseCellRef(c.attribute("r").value());
                if (!ref) continue;
                minC = std::min(minC, ref->Col), maxC = std::max(maxC, ref->Col);
                minR = std::min(minR, ref->Row), maxR = std::max(maxR, ref->Row);
            }
        }
        if (auto dim = s.Child(s.Root(), "dimension"); dim && minC != UINT32_MAX) {
            std::string ref = CellRefName(minC, minR);
            if (minC != maxC || minR != maxR) ref += ":" + CellRefName(maxC, maxR);
            dim.attribute("ref") = ref.c_str();
        }
    }
    for (auto& [key, doc] : FDocs) {
        Entry* e = FindEntry(key);
        if (!e) continue;
        std::ostringstream out;
        doc->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        e->Data = out.str();
    }

    std::string target = file.string();
    int err = 0;
    zip_t* za = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) detail::FailWrite(target, "无法创建文件");
    for (auto& e : FEntries) {
        zip_source_t* src = zip_source_buffer(za, e.Data.data(), e.Data.size(), 0);
        if (!src ||
            zip_file_add(za, e.Name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            detail::FailWrite(target, rtl::Format("无法写入部件[%s]", {e.Name}));
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        detail::FailWrite(target, "保存失败");
    }
}

}  // namespace workbook
