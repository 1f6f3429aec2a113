/*
 * Builds the XML registration document for a list of persons. WriteDocument puts out the
 * declaration, the root element and the business header, then asks PersonElement for one person at
 * a time and closes the list. PersonElement reads the person through its getters and passes each
 * value to Element, which escapes it; dates, amounts, flags and addresses first go through small
 * helpers that turn an unfilled value into an empty text. Nothing is kept between calls, and
 * neither the persons nor the dictionary are asked to change.
 */
#include "payeecore/core/f_NsrSubmitDoc.h"

#include <cstdio>

#include "codedict/api/f_CodeDictIntf.h"
#include "payeecore/core/f_NsrCommon.h"
#include "rtl/DateTime.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"

namespace payeecore::submitdoc {

namespace {

// An empty value still gives the opening and closing tag, so callers drop a value by passing an
// empty text, not by skipping the call. Only the value is escaped: the name goes out as it stands
// and must be a valid element name.
void Element(std::string& out, const char* name, std::string_view value) {
    out += '<';
    out += name;
    out += '>';
    out += rtl::XmlEscape(value);
    out += "</";
    out += name;
    out += '>';
}

std::string DateText(rtl::TDateTime value) {
    // Two marks of an unfilled date give an empty text: values up to one day above MinDateTime,
    // and 0, the day count's origin. Other negative values are still formatted.
    if (value <= rtl::MinDateTime + 1 || value == 0) return {};
    return rtl::FormatDateTime("yyyy-MM-dd", value);
}

std::string FlagText(bool value) { return value ? "Y" : "N"; }

// Up to 15 significant digits, no separators; empty for 0 and below.
std::string PositiveNumber(rtl::Currency value) {
    // Written as a negated comparison so that a value that is not a number would also give an
    // empty text.
    const double number = value.ToDouble();
    if (!(number > 0)) return {};
    char text[64];
    // The "g" format drops trailing zeros: 1500.50 becomes "1500.5" and 100 becomes "100".
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// An address group whose province, city, district or detail is empty is written without them.
struct TAddress {
    std::string Province, City, District, Street, Detail;
};
TAddress Address(std::string province, std::string city, std::string district, std::string street,
                 std::string detail) {
    // The street does not count here: an address with all but the street is complete, and one
    // without its city keeps the street alone.
    const bool complete =
        !province.empty() && !city.empty() && !district.empty() && !detail.empty();
    if (!complete) return {{}, {}, {}, std::move(street), {}};
    return {std::move(province), std::move(city), std::move(district), std::move(street),
            rtl::Trim(detail)};
}

// The five parts go out in this fixed order. The three addresses of a person differ only in the
// element names the caller passes, which must follow the same order.
void AddressElements(std::string& out, const TAddress& a, const char* province, const char* city,
                     const char* district, const char* street, const char* detail) {
    Element(out, province, a.Province);
    Element(out, city, a.City);
    Element(out, district, a.District);
    Element(out, street, a.Street);
    Element(out, detail, a.Detail);
}

// Persons from abroad with these certificates carry a Chinese and a foreign name.
bool HasForeignName(INsrItem& person, codedict::IZZLXCodeDict& dict) {
    if (!person.IsWJR()) return false;
    const std::string zzlx = person.GetZZLX();
    for (const std::string& code : {dict.GetWGHZCode(), dict.GetYJJLZCode(), dict.GetGZXKZACode(),
                                    dict.GetGZXKZBCode(), dict.GetGZXKZCCode()}) {
        // A code the dictionary leaves empty is skipped; otherwise it would match a person whose
        // certificate kind is not filled.
        if (!code.empty() && zzlx == code) return true;
    }
    return false;
}

}  // namespace

std::string PersonElement(INsrItem& person, codedict::IZZLXCodeDict& dict) {
    const bool foreignName = HasForeignName(person, dict);
    // For a person with two names XM holds the foreign one and XMZW the Chinese one, so they trade
    // places here. For everyone else XM goes out as zwxm and ywxm stays empty, even when XMZW is
    // filled.
    const std::string zwxm = rtl::Trim(foreignName ? person.GetXMZW() : person.GetXM());
    const std::string ywxm = foreignName ? rtl::Trim(person.GetXM()) : std::string();
    const TAddress residence = Address(person.GetLXDZ_SHENG(), person.GetLXDZ_SHI(),
                                       person.GetLXDZ_QX(), person.GetLXDZ_JD(), person.GetLXDZ());
    const TAddress household =
        Address(person.GetHJSZD_SHENG(), person.GetHJSZD_SHI(), person.GetHJSZD_QX(),
                person.GetHJSZD_JD(), person.GetHJSZD_XXDZ());
    const TAddress contact =
        Address(person.GetNEWLXDZ_SHENG(), person.GetNEWLXDZ_SHI(), person.GetNEWLXDZ_QX(),
                person.GetNEWLXDZ_JD(), person.GetNEWLXDZ_XXDZ());
    const bool wjr = person.IsWJR();
    const std::string email = rtl::Trim(person.GetDZYX());

    std::string out = "<rydjxx>";
    Element(out, "zrrdah", person.GetZZRDZDAH());
    Element(out, "zrrdjxh", person.GetZZRDJXH());
    Element(out, "zwxm", zwxm);
    Element(out, "ywxm", ywxm);
    // The stored kind code is translated by the dictionary; the other certificate further down
    // takes the same route.
    Element(out, "sfzjlxDm", dict.GetNewCodeByCode(person.GetZZLX()));
    Element(out, "sfzjhm", person.GetZZHM());
    Element(out, "gjdqDm", person.GetGJ());
    // -1 stands for a sex not filled in and must not reach the document as a number.
    Element(out, "xbDm", person.GetXB() == -1 ? std::string() : rtl::IntToStr(person.GetXB()));
    Element(out, "csrq", DateText(person.GetCSNY()));
    Element(out, "csdDm", rtl::Trim(person.GetCSD()));
    Element(out, "xlDm", person.GetXL());
    AddressElements(out, residence, "jzsfDm", "jzdsDm", "jzqxDm", "jzjdDm", "jzxxdz");
    AddressElements(out, household, "hjszdsfDm", "hjszddsDm", "hjszdqxDm", "hjszdjdDm",
                    "hjszdxxdz");
    Element(out, "yddhhm", person.GetLXDH());
    // The contact kind is written only together with an address. The e-mail was trimmed above, so
    // one of blanks alone leaves both elements empty.
    Element(out, "dztxfsDm", email.empty() ? "" : "40");
    Element(out, "dztxhm", email);
    Element(out, "gsgbtzze", "");
    Element(out, "grgbtze", PositiveNumber(person.GetGRGBZE()));
    Element(out, "sfcj", FlagText(person.GetSFCJ()));
    Element(out, "cjzjhm", person.GetCJZH());
    Element(out, "sfls", FlagText(person.GetSFLS()));
    Element(out, "lszjhm", person.GetLSZH());
    Element(out, "sfgl", FlagText(person.GetSFGL()));
    Element(out, "sfgy", FlagText(person.GetSFGY()));
    Element(out, "rzsgrq", DateText(person.GetRZSGRQ()));
    Element(out, "lzrq", DateText(person.GetLZRQ()));
    // A bank without an account number is dropped; blanks alone count as no account number.
    Element(out, "khyhDm", rtl::Trim(person.GetYHZH()).empty() ? "" : person.GetKHYH());
    Element(out, "yhzh", person.GetYHZH());
    AddressElements(out, contact, "lxdzsfDm", "lxdzdsDm", "lxdzqxDm", "lxdzjdDm", "lxdzxxdz");
    // The two travel dates are written only for a person from abroad, while the departure place is
    // written as stored for everyone.
    Element(out, "jnwzsgrScrjsj", wjr ? DateText(person.GetSCRJSJ()) : std::string());
    Element(out, "jnwzsgrYjljsj", wjr ? DateText(person.GetYJLJSJ()) : std::string());
    Element(out, "jnwzsgrYjljdd", person.GetYJLJDD());
    Element(out, "bz", person.GetNSRBZ());
    Element(out, "sfgdDm", person.GetSFGD() ? "Y" : "N");
    Element(out, "gh", person.GetGH());
    Element(out, "tzbl", PositiveNumber(person.GetGRTZBL()));
    // The list always gets exactly one entry, also for a person without another certificate.
    out += "<qtsfxxLb><qtsfxx>";
    Element(out, "qtsfzjlxDm", dict.GetNewCodeByCode(person.GetQTZZLX()));
    Element(out, "qtsfzjhm", person.GetQTZZHM());
    out += "</qtsfxx></qtsfxxLb>";
    for (const char* name : {"zyDm", "sfjnwzsgr", "jnwzsgrJwnsrsbh", "jnwzsgrLhsj", "jnwzsgrRzqx",
                             "jnwzsgrJnzwDm", "jnwzsgrJwzw", "jnwzsgrZfdDm", "jnwzsgrJwzfggbdq"}) {
        Element(out, name, "");
    }
    out += "</rydjxx>";
    return out;
}

void WriteDocument(std::ostream& out, const THeader& header, INsrItems& persons,
                   codedict::IZZLXCodeDict& dict, const std::function<void(int32_t)>& onPerson) {
    std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + CRLF +
                       "<taxML xsi:type=\"jcxxabZlbsRequest\" bbh=\"String\" xmlbh=\"String\" "
                       "xmlmc=\"String\" xsi:schemaLocation=\"" +
                       rtl::TaxMLNamespace + " TaxMLBw_GSGL_SB_00380_Request_V1.0.xsd\" xmlns=\"" +
                       rtl::TaxMLNamespace +
                       "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    head += CRLF;
    head += "<btxx>";
    Element(head, "kjywrdjxh", header.Kjywrdjxh);
    Element(head, "jywysbh", header.Jywysbh);
    Element(head, "jbrxm", header.Jbrxm);
    Element(head, "slrDm", "99999999999");
    // Today is taken from the header for all three dates, so a document begun shortly before
    // midnight cannot hold two different days.
    Element(head, "slrq", header.Today);
    Element(head, "slswjgDm", header.Slswjg);
    Element(head, "dljg", "");
    Element(head, "dljgjbr", "");
    Element(head, "dljgjbrzyzjhm", "");
    Element(head, "dlsbrq", header.Today);
    Element(head, "tbrq", header.Today);
    Element(head, "bmbh", header.Bmbh);
    Element(head, "jyqdDm", "13");
    head += "</btxx>";
    head += CRLF;
    head += "<rydjxxLb>";
    head += CRLF;
    // A failed write shows only in the state of the stream; checking it is left to the caller.
    out << head;
    // Streamed person by person: memory does not grow with the list.
    for (int32_t i = 0; i < persons.GetCount(); ++i) {
        // The call comes before the person's element is built. An exception thrown from it leaves
        // the document without its closing tags.
        if (onPerson) onPerson(i);
        out << PersonElement(*persons.GetNsrItem(i), dict);
    }
    // Without persons the list element is still opened and closed, and the document stays
    // well-formed.
    out << CRLF << "</rydjxxLb>" << CRLF << "</taxML>";
}

}  // namespace payeecore::submitdoc
