/*
 * Receives declarations, checks them and keeps the accepted ones for later lookup. Accept unwraps
 * a request in layers: the envelope XML, the inner document in its body, the Base64 zip in that,
 * and the report file in the zip. TReportReader turns the report text into a TReport under size
 * limits, CheckReport compares the totals with the rows, and DeclaredFigures derives the figures
 * handed to FPrevious. A declaration is stored only after all checks have passed; the lookups then
 * search the store from the newest entry back. FLock guards the store, the forced refusal and the
 * last error.
 */
#include "taxsim/Declarations.h"

#include <pugixml.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

#include "rtl/TaxMLNamespace.h"
#include "svclib/BaseFuncs.h"

namespace taxsim {

namespace {

constexpr std::string_view ReportFileName = "TaxMLBd_A061005019.xml";
constexpr std::string_view EnvelopeFileName = "technic_file_YKYJ.xml";
constexpr std::string_view DetailList = "zhsdykyjbgbLjMxLb";
constexpr std::string_view DetailRow = "zhsdykyjbgbLjMx";
constexpr std::string_view SummaryList = "zhsdykyjbgbLjHzMxLb";
constexpr std::string_view SummaryRow = "zhsdykyjbgbLjHzMx";
constexpr std::string_view TotalsElement = "zhsdykyjbgbLjMxHj";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes from 0x80 up count as name characters, so names in UTF-8 pass without being decoded. The
// parameter is unsigned because a plain char may be negative there and would fail the last
// comparison.
bool IsNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-' || c >= 0x80;
}

// Encodes one code point in one to four bytes: 0x4E2D takes the three-byte branch and gives E4 B8
// AD. The caller must have excluded surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A pull reader of the small XML subset a report uses: a declaration, comments, elements with
// attributes, text with the predefined and numeric references. No DOCTYPE, no CDATA. Every
// length and the depth are checked against the limits before anything is kept.
class TReportReader {
public:
    // Only a view and references are kept, so the text, the limits and the report must outlive the
    // reader.
    TReportReader(std::string_view text, const TReportLimits& limits, TReport& report)
        : FText(text), FLimits(limits), FReport(report) {}

    void Read() {
        if (FText.size() > FLimits.MaxBytes) Fail("the report is larger than allowed");
        // A UTF-8 byte order mark is stepped over; otherwise it would count as text outside the
        // root.
        if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
        bool rootSeen = false;
        while (true) {
            SkipBlanks();
            if (FPos >= FText.size()) break;
            if (FText[FPos] != '<') Fail("text outside the root element");
            if (StartsWith("<?")) {
                if (rootSeen) Fail("a processing instruction after the start");
                Skip("?>");
            } else if (StartsWith("<!--")) {
                Skip("-->");
            } else if (StartsWith("<!")) {
                Fail("a declaration the report may not hold");
            } else {
                if (rootSeen) Fail("a second root element");
                // Element returns just behind the root's end tag, so the loop goes on to check
                // that only blanks and comments follow.
                Element();
                rootSeen = true;
            }
        }
        if (!rootSeen) Fail("no root element");
    }

private:
    // Ends the whole parse by exception; ParseReport turns it into the error text. The byte is the
    // zero-based offset reached, which may lie past the start of the faulty markup.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error(why + " (byte " + std::to_string(FPos) + ")");
    }
    // Near the end of the text substr gives a shorter piece, which simply compares unequal. FPos
    // must not be beyond the end, or substr throws.
    bool StartsWith(std::string_view s) const { return FText.substr(FPos, s.size()) == s; }
    void SkipBlanks() {
        while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
    }
    void Skip(std::string_view end) {
        const size_t at = FText.find(end, FPos);
        if (at == std::string_view::npos) Fail("an unterminated markup");
        FPos = at + end.size();
    }
    std::string Name() {
        const size_t start = FPos;
        while (FPos < FText.size() && IsNameChar(static_cast<unsigned char>(FText[FPos]))) {
            // Tested before the character is taken: with a limit of 3, "abc" passes and "abcd"
            // fails at the "d".
            if (FPos - start >= FLimits.MaxNameLength) Fail("a name longer than allowed");
            ++FPos;
        }
        if (FPos == start) Fail("a name expected");
        return std::string(FText.substr(start, FPos - start));
    }
    // Appends the decoded reference at FPos ('&') to `out`.
    void Reference(std::string& out) {
        // At most nine characters may stand between '&' and ';', enough for "#x10FFFF" and
        // "#1114111". The bound also refuses a stray '&' whose next ';' is far away.
        const size_t end = FText.find(';', FPos);
        if (end == std::string_view::npos || end - FPos > 10) Fail("a bad reference");
        const std::string_view ref = FText.substr(FPos + 1, end - FPos - 1);
        if (ref == "amp")
            out += '&';
        else if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            // Only a lower-case x marks hexadecimal, as XML has it; in "#X41" the X is then
            // refused as a digit.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) Fail("a bad character reference");
            unsigned long code = 0;
            for (char c : digits) {
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else
                    Fail("a bad character reference");
                // "&#x41;" runs through 4 and then 4 * 16 + 1 = 65, the letter A.
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                // Checked after each digit, so the value cannot grow until it overflows, however
                // many digits follow.
                if (code > 0x10FFFF) Fail("a bad character reference");
            }
            // XML allows no zero character, and the surrogates D800 to DFFF have no UTF-8 form.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) Fail("a bad character reference");
            AppendUtf8(out, code);
        } else {
            Fail("an unknown entity");
        }
        FPos = end + 1;
    }
    void CheckTextLength(const std::string& text) const {
        if (text.size() > FLimits.MaxTextLength) Fail("a text longer than allowed");
    }

    // Reads one element from its '<' to the end of its end tag, without recursion.
    void Element() {
        // The names of the elements now open, root first. This vector takes the place of the call
        // stack, so deep nesting costs heap memory bounded by MaxDepth.
        std::vector<std::string> open;
        std::string text;
        // Tells whether the innermost open element has held a child: an opening tag clears it, and
        // a closing tag sets it for the parent.
        bool hadChild = false;
        // The test stands at the end because the path is still empty on the first pass; it becomes
        // empty again when the root closes.
        do {
            if (FPos >= FText.size()) Fail("an unclosed element");
            const char c = FText[FPos];
            if (c != '<') {
                if (c == '&') {
                    Reference(text);
                } else {
                    // Text gathers across comments, since only tags clear it: "12<!-- x -->3"
                    // gives "123".
                    text += c;
                    ++FPos;
                }
                CheckTextLength(text);
            } else if (StartsWith("<!--")) {
                Skip("-->");
            } else if (StartsWith("<!") || StartsWith("<?")) {
                Fail("markup the report may not hold");
            } else if (StartsWith("</")) {
                FPos += 2;
                const std::string name = Name();
                SkipBlanks();
                if (FPos >= FText.size() || FText[FPos] != '>') Fail("a bad end tag");
                ++FPos;
                // The path is empty when the document begins with an end tag; back() must not be
                // called then.
                if (open.empty() || name != open.back()) Fail("an end tag that does not match");
                // End needs the path with the closing element still on it, so the pop comes after.
                End(open, text, hadChild);
                open.pop_back();
                text.clear();
                hadChild = true;
            } else {
                // Text gathered before a child's tag belongs to the parent, where only blanks may
                // stand between children.
                if (!IsBlankText(text)) Fail("text beside child elements");
                text.clear();
                ++FPos;
                if (open.size() >= FLimits.MaxDepth) Fail("elements nested deeper than allowed");
                std::string name = Name();
                TReportFields attributes;
                bool empty = false;
                while (true) {
                    // Remembered to see whether SkipBlanks moved: in a="1"b="2" it does not before
                    // b, and the tag is refused. The closing marks are tested first because they
                    // need no blank.
                    const size_t before = FPos;
                    SkipBlanks();
                    if (FPos >= FText.size()) Fail("an unclosed start tag");
                    if (FText[FPos] == '>') {
                        ++FPos;
                        break;
                    }
                    if (StartsWith("/>")) {
                        FPos += 2;
                        empty = true;
                        break;
                    }
                    if (FPos == before) Fail("blank expected before an attribute");
                    // Refused before the next attribute is read, which also bounds the search for
                    // repeated names below.
                    if (attributes.size() >= FLimits.MaxAttributes) Fail("too many attributes");
                    std::string attribute = Name();
                    SkipBlanks();
                    if (FPos >= FText.size() || FText[FPos] != '=') Fail("'=' expected");
                    ++FPos;
                    SkipBlanks();
                    if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\'')) {
                        Fail("a quoted value expected");
                    }
                    // The value runs to the same kind of quote that opened it, so "it's" may hold
                    // an apostrophe.
                    const char quote = FText[FPos++];
                    std::string value;
                    while (true) {
                        if (FPos >= FText.size()) Fail("an unclosed attribute value");
                        const char v = FText[FPos];
                        if (v == quote) break;
                        if (v == '<') Fail("'<' in an attribute value");
                        if (v == '&') {
                            Reference(value);
                        } else {
                            value += v;
                            ++FPos;
                        }
                        CheckTextLength(value);
                    }
                    ++FPos;
                    for (const auto& [seen, ignored] : attributes) {
                        if (seen == attribute) Fail("a repeated attribute");
                    }
                    attributes.emplace_back(std::move(attribute), std::move(value));
                }
                // Start takes the element's depth and name from the path, so the name goes on
                // first.
                open.push_back(std::move(name));
                Start(open, attributes);
                hadChild = false;
                // An element such as <xh/> gets no end tag, so it is closed here; its text was
                // cleared above, and it yields an empty value just as <xh></xh> does.
                if (empty) {
                    End(open, text, false);
                    open.pop_back();
                    hadChild = true;
                }
            }
        } while (!open.empty());
    }

    static bool IsBlankText(const std::string& text) {
        for (char c : text) {
            if (!IsBlank(c)) return false;
        }
        return true;
    }

    // The element just opened, `open` its path from the root.
    void Start(const std::vector<std::string>& open, TReportFields& attributes) {
        // The depth decides the meaning: 1 is the root, 2 head or body, 3 a head field, a list or
        // the totals element, 4 a row or a single total, 5 a field of a row. Unknown elements at
        // depths 2 and 3 are passed over, not refused.
        const size_t depth = open.size();
        const std::string& name = open.back();
        if (depth == 1) {
            // The name is compared as written, so a root with a namespace prefix is refused too.
            if (name != "taxML") Fail("the root is not taxML");
            FReport.RootAttributes = std::move(attributes);
            return;
        }
        const std::string& parent = open[depth - 2];
        if (depth == 4 && parent == DetailList) {
            if (name != DetailRow) Fail("an unknown detail element " + name);
            if (FReport.Details.size() >= FLimits.MaxRows) Fail("more rows than allowed");
            // The row is added when its tag opens, so that fields closing later find it as the
            // last entry; a row without fields still counts.
            FReport.Details.emplace_back();
        } else if (depth == 4 && parent == SummaryList) {
            if (name != SummaryRow) Fail("an unknown summary element " + name);
            if (FReport.Summaries.size() >= FLimits.MaxRows) Fail("more rows than allowed");
            FReport.Summaries.emplace_back();
        } else if (depth == 5) {
            // A row's element counts only inside a row of its list, which Start has opened.
            const std::string& list = open[depth - 3];
            // For taxML/body/zhsdykyjbgbLjMxLb/zhsdykyjbgbLjMx/xh the parent is the row and the
            // list stands one step above it. Both must fit, or rows.back() below could be called
            // on an empty vector.
            if (!(parent == DetailRow && list == DetailList) &&
                !(parent == SummaryRow && list == SummaryList)) {
                Fail("an element nested too deep");
            }
            auto& rows = parent == DetailRow ? FReport.Details : FReport.Summaries;
            // Fields are stored only when they close, so the size here counts the fields before
            // this one.
            if (rows.back().Fields.size() >= FLimits.MaxFieldsPerRow) {
                Fail("a row with more elements than allowed");
            }
        } else if (depth > 5) {
            Fail("an element nested too deep");
        }
    }

    // The element closing with the text inside it; `hadChild` when it held elements.
    void End(const std::vector<std::string>& open, std::string& text, bool hadChild) {
        const size_t depth = open.size();
        const std::string& name = open.back();
        // Checks the blanks after the last child; text in front of a child was checked when that
        // child opened.
        if (hadChild) {
            if (!IsBlankText(text)) Fail("text beside child elements");
        }
        if (depth == 2) {
            // Set at the closing tag, so the mark means that the section was read to its end.
            if (name == "head") FHead = true;
            if (name == "body") FBody = true;
            return;
        }
        if (depth == 3) {
            const std::string& parent = open[1];
            if (parent == "head") {
                // Fields are kept in document order with repeats; a lookup by name returns the
                // first.
                FReport.Head.emplace_back(name, std::move(text));
            } else if (parent == "body") {
                // The element's presence is enough: an empty list sets its mark as well.
                if (name == DetailList)
                    FDetails = true;
                else if (name == SummaryList)
                    FSummaries = true;
                else if (name == TotalsElement)
                    FTotals = true;
            }
            return;
        }
        if (depth == 4 && open[2] == TotalsElement) {
            FReport.Totals.emplace_back(name, std::move(text));
            return;
        }
        if (depth == 5) {
            // Start has refused other parents at this depth, so what is not a detail row is a
            // summary row.
            auto& rows = open[3] == DetailRow ? FReport.Details : FReport.Summaries;
            rows.back().Fields.emplace_back(name, std::move(text));
        }
    }

public:
    // Filled by End while Read runs; meaningful only after Read has returned.
    bool FHead = false, FBody = false, FDetails = false, FSummaries = false, FTotals = false;

private:
    std::string_view FText;
    const TReportLimits& FLimits;
    TReport& FReport;
    size_t FPos = 0;
};

// A missing field and an empty one both give an empty string; callers that must tell them apart
// use TReport::Total's optional.
std::string FieldValue(const TReportFields& fields, std::string_view name) {
    for (const auto& [n, v] : fields) {
        if (n == name) return v;
    }
    return {};
}

// The detail element that adds to a total: the total's name without "hj", its first letter
// lowered; the fee of the period is "bqfy".
std::string DetailOfTotal(const std::string& total) {
    if (total == "hjFy") return "bqfy";
    // An empty result means no known total. "hjBqsre" gives "bqsre", while "hj" alone is too short
    // to name an element.
    if (total.size() < 3 || total.compare(0, 2, "hj") != 0) return {};
    std::string detail = total.substr(2);
    if (detail[0] >= 'A' && detail[0] <= 'Z') detail[0] = static_cast<char>(detail[0] - 'A' + 'a');
    return detail;
}

rtl::Currency Amount(const TReportRow& row, const std::string& name) {
    const std::string text = row.Value(name);
    // A missing or empty element is no error and counts as a default Currency; only text that does
    // not parse throws.
    if (text.empty()) return {};
    const auto value = rtl::Currency::TryParse(text);
    if (!value) throw std::runtime_error("the amount " + name + " \"" + text + "\" is no number");
    return *value;
}

// "yyyy-mm-dd" to "yyyymm"; empty when it has not that form.
std::string MonthOfDate(const std::string& date) {
    // Only the length and the two dashes are tested; "2024-03-01" gives "202403".
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return {};
    return date.substr(0, 4) + date.substr(5, 2);
}

// The text of `name`'s first element under `node` as pugixml read it.
std::string ChildText(const pugi::xml_node& node, const char* name) {
    // pugixml answers for a missing node with an empty string, so callers test for empty text and
    // not for the node.
    return node.child(name).text().get();
}

}  // namespace

std::string TReportRow::Value(std::string_view name) const { return FieldValue(Fields, name); }

std::string TReport::HeadValue(std::string_view name) const { return FieldValue(Head, name); }

std::optional<std::string> TReport::Total(std::string_view name) const {
    for (const auto& [n, v] : Totals) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// Returns false with the reason in `error`; on success `error` is left as it was. Besides the
// grammar it demands the head, the body, both lists and the totals element, of which the lists may
// be empty.
bool ParseReport(std::string_view text, TReport& report, std::string& error,
                 const TReportLimits& limits) {
    report = {};
    try {
        TReportReader reader(text, limits, report);
        reader.Read();
        if (!reader.FHead) throw std::runtime_error("no head");
        if (!reader.FBody) throw std::runtime_error("no body");
        if (!reader.FDetails) throw std::runtime_error("no detail list");
        if (!reader.FSummaries) throw std::runtime_error("no summary list");
        if (!reader.FTotals) throw std::runtime_error("no totals");
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        // Drops what was read before the failure, so a caller never sees half a report.
        report = {};
        return false;
    }
}

// Returns the first fault found, or an empty string when the report holds together. Only the
// detail rows and the totals are examined, not the summaries.
std::string CheckReport(const TReport& report) {
    try {
        if (report.Totals.empty()) return "the report has no totals";
        for (size_t i = 0; i < report.Details.size(); ++i) {
            const std::string xh = report.Details[i].Value("xh");
            // The rows must be numbered 1, 2, 3 in their order, written plainly: "01" for the
            // first row is a fault.
            if (xh != std::to_string(i + 1)) {
                return "detail row " + std::to_string(i + 1) + " is numbered \"" + xh + "\"";
            }
        }
        for (const auto& [total, text] : report.Totals) {
            const std::string detail = DetailOfTotal(total);
            if (detail.empty()) return "an unknown total " + total;
            const auto declared = rtl::Currency::TryParse(text);
            if (!declared) return "the total " + total + " \"" + text + "\" is no number";
            rtl::Currency sum;
            // Rows with bqsre 3000 and 4500 need an hjBqsre of 7500. A row without the element
            // adds a default Currency; an amount that does not parse throws and becomes the
            // returned fault.
            for (const TReportRow& row : report.Details) sum += Amount(row, detail);
            // Both sides go through the same ToString(2), so the total is not compared in the form
            // it was written.
            if (sum.ToString(2) != declared->ToString(2)) {
                return "the total " + total + " is " + text + ", its rows add up to " +
                       sum.ToString(2);
            }
        }
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The handler captures this object, which must therefore outlive the server's use of it.
void TDeclarations::Attach(TTaxServer& server) {
    server.Handle(TRouteKey::ByAction(Action), [this](const TRequest& request) {
        // A request that could not be opened is not refused here; its Error is carried along and
        // answered by Accept.
        const TFileRequest opened = FFiles.Open(request);
        // The feedback polls of the exchange, if the client makes any, find it accepted.
        if (opened.Feedback == "Y") return FFiles.BuildAnswer(TFileAnswer{}, opened);
        return FFiles.BuildAnswer(Accept(opened), opened);
    }, TEffect::Changes);
}

// While the code is not empty, declarations are refused with it before their content is looked at;
// an empty code ends that.
void TDeclarations::Refuse(std::string code, std::string text) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefuseCode = std::move(code);
    FRefuseText = std::move(text);
}

TFileAnswer TDeclarations::Accept(const TFileRequest& request) {
    // Takes FLock itself, so it must not be called while the lock is held; the forced refusal
    // below sets FLastError directly for that reason.
    const auto refuse = [this](const std::string& code, const std::string& text) {
        std::lock_guard<std::mutex> lock(FLock);
        FLastError = text;
        return TFileAnswer::Error(code, text);
    };
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (!FRefuseCode.empty()) {
            FLastError = FRefuseText;
            return TFileAnswer::Error(FRefuseCode, FRefuseText);
        }
    }
    if (!request.Error.empty()) {
        return refuse(TFileProtocol::BadRequestCode, "无法解开请求报文：" + request.Error);
    }
    // Points into the request's own files and is valid only while the request lives.
    const std::string* envelope = nullptr;
    for (const auto& [name, content] : request.Files) {
        if (name == EnvelopeFileName) envelope = &content;
    }
    if (envelope == nullptr) return refuse(RefusedCode, "申报请求中没有 technic_file_YKYJ.xml。");

    // The envelope's body holds the inner document; its ywbw the Base64 of the files' zip.
    pugi::xml_document outer;
    if (!outer.load_buffer(envelope->data(), envelope->size())) {
        return refuse(RefusedCode, "申报请求的封装文件不是正确的 XML。");
    }
    // A missing service element or attribute reads as an empty string and is refused here. The
    // string_view makes this a comparison of characters, not of addresses.
    if (std::string_view(outer.child("service").attribute("xmlns").value()) !=
        rtl::TaxServiceNamespace) {
        return refuse(RefusedCode, "申报请求的封装文件命名空间不正确。");
    }
    // The inner document's own CDATA end splits the body into two CDATA sections.
    std::string inner;
    // A "]]>" cannot stand inside one CDATA section, so its characters arrive in two neighbouring
    // pieces; joining the values in document order restores it.
    for (const pugi::xml_node& piece : outer.child("service").child("body").children()) {
        inner += piece.value();
    }
    pugi::xml_document document;
    if (inner.empty() || !document.load_buffer(inner.data(), inner.size())) {
        return refuse(RefusedCode, "申报请求的业务报文不是正确的 XML。");
    }
    const pugi::xml_node taxml = document.child("taxML");
    if (std::string_view(taxml.attribute("xmlns").value()) != rtl::TaxMLNamespace) {
        return refuse(RefusedCode, "申报请求的业务报文命名空间不正确。");
    }
    // Filled step by step as the checks go on; a refusal on the way simply discards it.
    TDeclaration declaration;
    declaration.Wysbh = ChildText(taxml, "jywysbh");
    declaration.Sblx = ChildText(taxml, "sblxDm");
    declaration.Serial = request.Serial;
    declaration.Values = request.Values;
    if (declaration.Wysbh.empty()) return refuse(RefusedCode, "申报请求没有唯一申报号。");

    TFiles files;
    // Decoding and unpacking report bad data by exception, which becomes a refusal here.
    try {
        svclib::TBaseFuncs funcs;
        files = UnzipFiles(funcs.Base64Decode(ChildText(taxml, "ywbw")));
    } catch (const std::exception& e) {
        return refuse(RefusedCode, std::string("申报请求的业务报文无法解开：") + e.what());
    }
    const std::string* reportText = nullptr;
    for (const auto& [name, content] : files) {
        if (name == ReportFileName) reportText = &content;
    }
    if (reportText == nullptr) {
        return refuse(RefusedCode, "申报请求中没有 TaxMLBd_A061005019.xml。");
    }
    TReport report;
    std::string error;
    if (!ParseReport(*reportText, report, error)) {
        return refuse(RefusedCode, "申报表格式错误：" + error);
    }
    // The reader does not interpret namespaces, so the root's xmlns is compared by hand; without
    // the attribute this stays false.
    bool inNamespace = false;
    for (const auto& [name, value] : report.RootAttributes) {
        if (name == "xmlns") inNamespace = value == rtl::TaxMLNamespace;
    }
    if (!inNamespace) return refuse(RefusedCode, "申报表的命名空间不正确。");
    // Needs the parsed report unchanged, so it must come before the rows and totals are moved out
    // below.
    if (std::string fault = CheckReport(report); !fault.empty()) {
        return refuse(RefusedCode, "申报表校验不通过：" + fault);
    }
    declaration.Djxh = report.HeadValue("kjywrdjxh");
    declaration.Month = MonthOfDate(report.HeadValue("skssqq"));
    if (declaration.Djxh.empty() || declaration.Month.empty()) {
        return refuse(RefusedCode, "申报表没有登记序号或所属期。");
    }
    // The registration number stands both in the report and in the inner document around it; the
    // two must agree.
    if (declaration.Djxh != ChildText(taxml, "djxh")) {
        return refuse(RefusedCode, "申报表的登记序号与申报请求不一致。");
    }

    std::vector<TDeclaredFigures> figures;
    try {
        // CheckReport parses only the amounts that a total refers to; another amount in a row may
        // still be malformed and throw here.
        figures = DeclaredFigures(report, declaration.Djxh, declaration.Month);
    } catch (const std::exception& e) {
        return refuse(RefusedCode, std::string("申报表校验不通过：") + e.what());
    }
    // All figures were computed before the first is handed over, so a bad row cannot leave part of
    // a declaration in FPrevious. Nothing after this point refuses.
    for (TDeclaredFigures& f : figures) FPrevious.AddDeclared(std::move(f));

    // The report is moved from only now, after DeclaredFigures has read its rows.
    declaration.Rows = std::move(report.Details);
    declaration.Summaries = std::move(report.Summaries);
    declaration.Totals = std::move(report.Totals);
    std::lock_guard<std::mutex> lock(FLock);
    FLastError.clear();
    // Appended, never replacing: a second declaration of the same month stands beside the first,
    // and the searches find the later one.
    FKept.push_back(std::move(declaration));
    return {};
}

// Gives one entry per detail row, in row order, with the same company and month in each. Throws
// when an amount does not parse; the summaries and totals are not used.
std::vector<TDeclaredFigures> DeclaredFigures(const TReport& report, const std::string& djxh,
                                              const std::string& month) {
    std::vector<TDeclaredFigures> figures;
    for (const TReportRow& row : report.Details) {
        TDeclaredFigures f;
        f.Djxh = djxh;
        f.Sfzjlxdm = row.Value("sfzjlxdm");
        f.Sfzjhm = row.Value("sfzjhm");
        f.Sdxm = row.Value("sdxmdm");
        f.Month = month;
        f.Sre = Amount(row, "bqsre");
        f.Mssr = Amount(row, "bqmssr");
        f.Zxkc = Amount(row, "bqzxkcHj");
        f.Zxfjkc = Amount(row, "bqzxfjkcHj");
        f.Qtkc = Amount(row, "bqqtkcHj");
        f.Jmse = Amount(row, "bqjmse");
        // What the month adds to the tax already paid is its tax payable.
        f.Yjse = Amount(row, "ybtse");
        f.Jxjyzc = Amount(row, "jxjyzc");
        f.Sylrzc = Amount(row, "sylrzc");
        f.Zfdklxzc = Amount(row, "zfdklxzc");
        f.Zfzjzc = Amount(row, "zfzjzc");
        f.Znjyzc = Amount(row, "znjyzc");
        f.Zykcdjze = Amount(row, "bqzykcdjze");
        // The cumulative elements are taken as the row states them, not added up from earlier
        // months.
        f.LjZxfjkc = Amount(row, "ljzxfjkcHj");
        f.LjJxjyzc = Amount(row, "ljjxjyzc");
        f.LjSylrzc = Amount(row, "ljsylrzc");
        f.LjZfdklxzc = Amount(row, "ljzfdklxzc");
        f.LjZfzjzc = Amount(row, "ljzfzjzc");
        f.LjZnjyzc = Amount(row, "ljznjyzc");
        figures.push_back(std::move(f));
    }
    return figures;
}

std::optional<TDeclaration> TDeclarations::Find(const std::string& djxh,
                                                const std::string& month) const {
    std::lock_guard<std::mutex> lock(FLock);
    // Searching from the back gives the newest that is not invalidated: after A and then B for one
    // month B is found, and once B is invalidated, A again.
    for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) {
        if (it->Djxh == djxh && it->Month == month && it->State != TDeclarationState::Invalidated) {
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<TDeclaration> TDeclarations::FindByWysbh(const std::string& wysbh) const {
    std::lock_guard<std::mutex> lock(FLock);
    // Unlike Find, this also returns invalidated declarations, so that their state can still be
    // asked for.
    for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) {
        if (it->Wysbh == wysbh) return *it;
    }
    return std::nullopt;
}

std::vector<TReportRow> TDeclarations::Rows(const std::string& wysbh) const {
    // FindByWysbh takes FLock, so it must not be held here. An unknown number gives the same empty
    // list as a declaration without rows.
    const auto found = FindByWysbh(wysbh);
    return found ? found->Rows : std::vector<TReportRow>{};
}

bool TDeclarations::SetState(const std::string& wysbh, TDeclarationState state) {
    std::lock_guard<std::mutex> lock(FLock);
    // Changes only the newest declaration with the number, the same one FindByWysbh returns. Any
    // state may follow any other; false means that the number is unknown.
    for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) {
        if (it->Wysbh == wysbh) {
            it->State = state;
            return true;
        }
    }
    return false;
}

std::optional<TDeclarationState> TDeclarations::State(const std::string& wysbh) const {
    const auto found = FindByWysbh(wysbh);
    if (!found) return std::nullopt;
    return found->State;
}

bool TDeclarations::MarkInvalidated(const std::string& wysbh) {
    return SetState(wysbh, TDeclarationState::Invalidated);
}

std::vector<TDeclaration> TDeclarations::All() const {
    std::lock_guard<std::mutex> lock(FLock);
    // A copy made under the lock, so the caller can read it while new declarations arrive.
    return FKept;
}

std::string TDeclarations::LastError() const {
    std::lock_guard<std::mutex> lock(FLock);
    // Holds the text of the latest refusal; an accepted declaration clears it, while a feedback
    // poll leaves it alone.
    return FLastError;
}

}  // namespace taxsim
