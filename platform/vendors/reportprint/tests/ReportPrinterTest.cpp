/*
 * Prints small reports to PDF and reads them back with the pdftotext tool, and checks that bad
 * layout files are refused without leaving anything behind. The fixture writes the template and
 * configuration into a temporary folder and supplies the same two records to each test, so a test
 * differs mainly in its layout text. The test that reads a PDF back is skipped where the tool is
 * not installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "reportprint/ReportPrinter.h"
#include "testing/FontLeakSuppression.h"
#include "winapi/TempDir.h"

namespace reportprint {
namespace {

namespace fs = std::filesystem;

// The tool writes to its standard output, which is collected through a pipe. The path stands in
// single quotes for the shell and so must contain none. If the pipe cannot be opened, the text is
// empty.
std::string PdfText(const std::string& pdf) {
    std::string out;
    // pclose as the deleter closes the pipe on every way out.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

bool HasPdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

class ReportPrinterTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of its statement, so the file is complete when its
    // path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (FFolder.Path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The values of a record follow the order of the fields: text, float, date. The second record
    // has zeros, so its float shows as "0.00" and its date as nothing.
    TReportRequest Request(const std::string& layout) {
        TReportRequest request;
        request.TemplateFile = Write("page.rav", "<Template Orientation=\"Portrait\" Margin=\"10\"/>");
        request.ConfigFile = Write("report.xml", layout);
        request.Params = {{"who", "某公司"}};
        request.Data.Fields = {{"XM", host::TReportFieldKind::String, 20},
                               {"SRE", host::TReportFieldKind::Float, 0},
                               {"RQ", host::TReportFieldKind::Date, 0}};
        request.Data.Records = {{{"张三", 0}, {"", 1234.5}, {"", 43466}},
                                {{"Smith A01", 0}, {"", 0}, {"", 0}}};
        return request;
    }

    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("reportprint")};
};

// A sheet per record: each value under its caption, floats with two decimals, dates as days.
TEST_F(ReportPrinterTest, SheetsShowEveryRecordsValues) {
    if (!HasPdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    // The field NONE has no column in the data; it must print as an empty value and not make the
    // report fail.
    const auto request = Request(
        "<Report Title=\"明细\" Layout=\"Sheet\"><Header Text=\"单位：{who}\"/>"
        "<Field Name=\"XM\" Caption=\"姓名\"/><Field Name=\"SRE\" Caption=\"收入\"/>"
        "<Field Name=\"RQ\" Caption=\"日期\"/><Field Name=\"NONE\" Caption=\"没有\"/></Report>");
    const std::string pdf = (FFolder.Path() / "out.pdf").string();
    std::string error;
    ASSERT_TRUE(PrintToPdf(request, pdf, error)) << error;
    const std::string text = PdfText(pdf);
    // 1234.5 gains its second decimal and day 43466 becomes a date. "Smith A01" has digits right
    // after a letter, the case for which the printer turns font shaping off.
    for (const char* shown : {"单位：某公司", "张三", "1234.50", "2019-01-01", "Smith A01", "0.00"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    // pdftotext ends each page with a form feed, so two of them mean one page for each of the two
    // records.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);  // two pages
}

TEST_F(ReportPrinterTest, BadLayoutsAreRefusedWithoutAFile) {
    const std::string pdf = (FFolder.Path() / "bad.pdf").string();
    struct TCase {
        std::string Layout;
        bool BigTemplate;
    };
    // The case with the big template has a valid configuration, so only the template, one byte
    // over the limit, can be the cause. The loop in the last case runs to MaxLayoutItems inclusive
    // and writes 513 fields, one too many.
    const TCase cases[] = {
        {"<Report Title=\"x\"></Report>", false},  // no field
        {"<Report><Field Name=\"A\"", false},     // broken
        {"<Other/>", false},
        {"<Report><Field Name=\"A\"/></Report>", true},
        {"<Report>" + [] {
             std::string many;
             for (int i = 0; i <= MaxLayoutItems; ++i) many += "<Field Name=\"A\"/>";
             return many;
         }() + "</Report>",
         false},
    };
    for (const TCase& c : cases) {
        auto request = Request(c.Layout);
        if (c.BigTemplate) request.TemplateFile = Write("big.rav", std::string(MaxLayoutFileBytes + 1, ' '));
        std::string error;
        // Only the first 60 characters are shown, as the last layout is very long.
        EXPECT_FALSE(PrintToPdf(request, pdf, error)) << c.Layout.substr(0, 60);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(pdf));
        // The intermediate file must not remain either.
        EXPECT_FALSE(fs::exists(pdf + ".part"));
    }
    auto request = Request("<Report><Field Name=\"XM\"/></Report>");
    // The layout is sound, but the request now points to a file that does not exist; the message
    // must name it.
    request.ConfigFile = (FFolder.Path() / "missing.xml").string();
    std::string error;
    EXPECT_FALSE(PrintToPdf(request, pdf, error));
    EXPECT_NE(error.find("missing.xml"), std::string::npos) << error;
}

}  // namespace
}  // namespace reportprint
