/*
 * Builds the command arguments for a sibling tool and checks a guide's file name. GetMindleParams
 * turns the input into "name=value" texts, has MindleCompanyJson write the company list as JSON,
 * and passes each text through Piece for Base64. The functions keep no state and start nothing
 * themselves.
 */
#include "adminview/mainview/Mindle.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace adminview {

namespace {

// Base64 keeps the quotes, spaces and line breaks of a value out of the argument: "runmode=hvk"
// becomes "cnVubW9kZT1odms=".
std::string Piece(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

void AppendEscaped(std::string& out, const std::string& value) {
    out += '"';
    for (const char16_t unit : QString::fromStdString(value).toStdU16String()) {
        if (unit == u'"') {
            out += "\\\"";
        } else if (unit == u'\\') {
            out += "\\\\";
        } else if (unit == u'/') {
            out += "\\/";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            // An escape is six characters plus the closing zero, and a unit never needs more than
            // four hex digits, so eight bytes are enough.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
            out += buf;
        }
    }
    out += '"';
}

}  // namespace

std::string MindleCompanyJson(const std::vector<TMindleCompany>& companies) {
    std::string out = "[";
    for (size_t i = 0; i < companies.size(); ++i) {
        const TMindleCompany& c = companies[i];
        out += i ? ",\n  {\n" : "\n  {\n";
        const std::pair<const char*, const std::string*> members[] = {
            {"nsrsbh", &c.TaxNumber},      {"nsrmc", &c.Name},
            {"swjgdm", &c.TaxOfficeCode},  {"swjgmc", &c.TaxOfficeName},
            {"hydm", &c.IndustryCode}};
        for (size_t k = 0; k < std::size(members); ++k) {
            out += "    \"";
            out += members[k].first;
            out += "\": ";
            AppendEscaped(out, *members[k].second);
            out += k + 1 < std::size(members) ? ",\n" : "\n";
        }
        out += "  }";
    }
    // Without companies the loop adds nothing and the result is "[]" on one line.
    out += companies.empty() ? "]" : "\n]";
    return out;
}

std::vector<std::string> GetMindleParams(const TMindleInput& input) {
    std::vector<std::string> pieces;
    if (input.RunMode == "hvk") pieces.push_back(Piece("runmode=hvk"));
    pieces.push_back(Piece("dkdjpath=" + input.UserDataPath));
    pieces.push_back(Piece("AppDomain=" + (input.AppDomain.empty() ? std::string("DUDI2.1")
                                                                   : input.AppDomain)));
    // An empty value still gives its piece, here "qysh="; only the run mode and the company list
    // are left out altogether.
    pieces.push_back(Piece("qysh=" + input.TaxNumber));
    if (!input.Companies.empty())
        pieces.push_back(Piece("nsrlist=" + MindleCompanyJson(input.Companies)));
    return pieces;
}

bool GuideFileNameValid(const std::filesystem::path& file) {
    // Only the last extension counts: "guide.XML" passes, "guide.xml.bak" does not, and neither
    // does a file named just ".xml", which has no extension for std::filesystem.
    return QString::fromStdString(file.extension().string()).compare(".xml", Qt::CaseInsensitive) ==
           0;
}

}  // namespace adminview
