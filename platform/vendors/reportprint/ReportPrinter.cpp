/*
 * Turns a report request into a PDF: the template and configuration files are read into one
 * TLayout, the layout's fields are matched by name with the data's columns, and TPainterRun draws
 * the pages from top to bottom. PrintToPdf does all checks of the input before it creates a file,
 * draws into a ".part" file, and gives that its final name only when the drawing is done. Text
 * enters as UTF-8 and is converted to QString for Qt.
 */
#include "reportprint/ReportPrinter.h"

#include <sys/stat.h>

#include <QDate>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace reportprint {

namespace {

// One column of a table or one line of a sheet. `Name` finds the value in the data; `Caption` is
// only shown.
struct TLayoutField {
    QString Name;
    QString Caption;
    // A relative share, not a measure: it is divided by the sum of the widths of all fields.
    double Width = 1;
};

// Filled in two steps: ReadTemplate sets the orientation and margin, ReadConfig the rest. The
// defaults stay in force where an attribute is absent or unusable.
struct TLayout {
    bool Landscape = false;
    double MarginMm = 15;
    QString Title;
    bool Sheet = false;
    std::vector<QString> Headers;
    std::vector<TLayoutField> Fields;
};

// The length is passed along, so a zero byte inside the text does not end it.
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The file's bytes, refused when missing or past the bound.
bool ReadLayoutFile(const std::string& path, QByteArray& bytes, std::string& error) {
    QFile file(FromUtf8(path));
    if (!file.exists()) {
        error = "报表文件[" + path + "]不存在。";
        return false;
    }
    if (file.size() > MaxLayoutFileBytes || !file.open(QIODevice::ReadOnly)) {
        error = "报表文件[" + path + "]无法读取。";
        return false;
    }
    // One byte more than the limit is asked for, so a file that grew after the size check, or
    // whose reported size is too small, is still caught: 262144 bytes pass, 262145 do not.
    bytes = file.read(MaxLayoutFileBytes + 1);
    if (bytes.size() > MaxLayoutFileBytes) {
        error = "报表文件[" + path + "]无法读取。";
        return false;
    }
    return true;
}

// Only the root element's start tag is read; what follows it is not parsed and so cannot cause a
// refusal.
bool ReadTemplate(const std::string& path, TLayout& layout, std::string& error) {
    QByteArray bytes;
    if (!ReadLayoutFile(path, bytes, error)) return false;
    QXmlStreamReader xml(bytes);
    const bool read = xml.readNextStartElement() && xml.name() == u"Template";
    if (read) {
        const auto a = xml.attributes();
        // Any other value, or none, means portrait.
        layout.Landscape = a.value("Orientation") == u"Landscape";
        bool ok = false;
        const double margin = a.value("Margin").toDouble(&ok);
        // A margin that is no number or lies outside 0 to 50 mm is not an error; the default of 15
        // stays. A NaN fails both comparisons and is dropped as well.
        if (ok && margin >= 0 && margin <= 50) layout.MarginMm = margin;
    }
    if (!read || xml.hasError()) {
        error = "报表模板[" + path + "]格式不正确。";
        return false;
    }
    return true;
}

// Reads the children of the Report root in file order, which becomes the order of header lines and
// columns. Another root element skips the loop and ends in the refusal for having no fields.
bool ReadConfig(const std::string& path, TLayout& layout, std::string& error) {
    QByteArray bytes;
    if (!ReadLayoutFile(path, bytes, error)) return false;
    QXmlStreamReader xml(bytes);
    int items = 0;
    if (xml.readNextStartElement() && xml.name() == u"Report") {
        layout.Title = xml.attributes().value("Title").toString();
        layout.Sheet = xml.attributes().value("Layout") == u"Sheet";
        // Ends at the closing Report tag and also on broken XML, so the error state has to be
        // checked after the loop.
        while (xml.readNextStartElement()) {
            // Counts every child, also elements of unknown name: 512 are accepted, the 513th is
            // refused.
            if (++items > MaxLayoutItems) {
                error = "报表配置[" + path + "]的项目过多。";
                return false;
            }
            const auto a = xml.attributes();
            if (xml.name() == u"Header") {
                layout.Headers.push_back(a.value("Text").toString());
            } else if (xml.name() == u"Field") {
                TLayoutField field{a.value("Name").toString(), a.value("Caption").toString(), 1};
                bool ok = false;
                const double width = a.value("Width").toDouble(&ok);
                // Keeps each width above zero, which PrintToPdf relies on when it divides by their
                // sum. A value that does not qualify leaves the width at 1.
                if (ok && width > 0 && width <= 100) field.Width = width;
                layout.Fields.push_back(field);
            }
            // Moves past the end of this child, including anything nested in it. Without it the
            // next read would meet this child's end tag and end the loop after one item.
            xml.skipCurrentElement();
        }
    }
    // At least one field is required, so later code may count on a column being there.
    if (xml.hasError() || layout.Fields.empty()) {
        error = "报表配置[" + path + "]格式不正确。";
        return false;
    }
    return true;
}

// The field's kind decides which part of the value counts: `Number` for floats and dates, `Text`
// for all others.
QString ShownValue(const host::TReportField& field, const host::TReportValue& value) {
    switch (field.Kind) {
        case host::TReportFieldKind::Float:
            return QString::number(value.Number, 'f', 2);
        case host::TReportFieldKind::Date: {
            if (value.Number == 0 || !std::isfinite(value.Number)) return {};
            // The number counts days from 1899-12-30, with the time of day as the fraction, which
            // floor drops: 43466 and 43466.75 both give 2019-01-01.
            const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(value.Number)));
            return date.toString("yyyy-MM-dd");
        }
        default:
            return FromUtf8(value.Text);
    }
}

// `text` is a copy, so the layout's header keeps its placeholders for the next sheet. Parameters
// are replaced one after another in request order, so a value containing a later parameter's
// placeholder is replaced in turn; names without a parameter stay as written.
QString WithParams(QString text, const TReportRequest& request) {
    for (const auto& [name, value] : request.Params)
        text.replace("{" + FromUtf8(name) + "}", FromUtf8(value));
    return text;
}

// A Qt application for the fonts, made once when the process has none.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // Must come before the application is constructed, which picks its platform then. A platform
    // already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static. The application is deliberately held until the process ends.
    static int argc = 1;
    static char name[] = "ulvreport";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Holds the drawing position of one document. Begin must succeed before anything is drawn; the
// drawing methods then move FY down by what they drew, and a new page starts only when the caller
// asks for it. The writer and the layout are held by reference and must outlive the run.
class TPainterRun {
public:
    TPainterRun(QPdfWriter& writer, const TLayout& layout) : FWriter(writer), FLayout(layout) {}

    bool Begin() {
        if (!FPainter.begin(&FWriter)) return false;
        FFont = QFont("Noto Sans CJK SC");
        FFont.setPointSizeF(9);
        // Shaped runs (a letter followed by digits) get glyphs that the PDF's text map lacks,
        // so that a reader of the file loses the digits; plain glyphs keep the text searchable.
        FFont.setStyleStrategy(QFont::PreferNoShaping);
        FFont.setKerning(false);
        FPainter.setFont(FFont);
        // The viewport is in the writer's pixels, so its resolution, page size and margins must be
        // set before Begin.
        FPage = FPainter.viewport();
        // Measured for the writer and not for a screen: at 300 dots per inch 9 points are 37.5
        // pixels. The factor leaves room between the text and the box lines.
        FLine = QFontMetricsF(FFont, &FWriter).height() * 1.5;
        return true;
    }
    void End() { FPainter.end(); }

    void NewPage() {
        FWriter.newPage();
        FY = 0;
    }
    // A row that ends exactly at the bottom edge still fits.
    bool Fits(int lines) const { return FY + lines * FLine <= FPage.height(); }

    void TitleBlock(const TReportRequest& request) {
        QFont big = FFont;
        big.setPointSizeF(14);
        big.setBold(true);
        FPainter.setFont(big);
        const double height = QFontMetricsF(big, &FWriter).height() * 1.6;
        FPainter.drawText(QRectF(0, FY, FPage.width(), height), Qt::AlignCenter, FLayout.Title);
        FY += height;
        // Back to the 9-point font, which the header lines and all rows after them are measured
        // for.
        FPainter.setFont(FFont);
        for (const QString& header : FLayout.Headers) {
            FPainter.drawText(QRectF(0, FY, FPage.width(), FLine), Qt::AlignLeft | Qt::AlignVCenter,
                              WithParams(header, request));
            FY += FLine;
        }
    }

    // `widths` needs an entry for each cell. The text is set in from the box by a sixth of the
    // line height, and Qt::TextSingleLine turns line breaks in a value into spaces, so every row
    // is FLine high.
    void TableRow(const std::vector<QString>& cells, const std::vector<double>& widths) {
        double x = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const QRectF box(x, FY, widths[i], FLine);
            FPainter.drawRect(box);
            FPainter.drawText(box.adjusted(FLine / 6, 0, -FLine / 6, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[i]);
            x += widths[i];
        }
        FY += FLine;
    }

    // The caption takes 30 percent of the width and the value the rest: 600 and 1400 of 2000
    // pixels.
    void SheetLine(const QString& caption, const QString& value) {
        const double captionWidth = FPage.width() * 0.3;
        FPainter.drawRect(QRectF(0, FY, captionWidth, FLine));
        FPainter.drawRect(QRectF(captionWidth, FY, FPage.width() - captionWidth, FLine));
        FPainter.drawText(QRectF(FLine / 6, FY, captionWidth, FLine), Qt::AlignVCenter, caption);
        FPainter.drawText(QRectF(captionWidth + FLine / 6, FY, FPage.width() - captionWidth, FLine),
                          Qt::AlignVCenter | Qt::TextSingleLine, value);
        FY += FLine;
    }

    // Zero until Begin has taken the page's size.
    double PageWidth() const { return FPage.width(); }

private:
    QPdfWriter& FWriter;
    const TLayout& FLayout;
    QPainter FPainter;
    QFont FFont;
    QRect FPage;
    // The height of a row or header line in the writer's pixels, set by Begin.
    double FLine = 0;
    // The top of the next thing to draw, measured from the top of the printable area.
    double FY = 0;
};

}  // namespace

bool PrintToPdf(const TReportRequest& request, const std::string& pdfFile, std::string& error) {
    TLayout layout;
    if (!ReadTemplate(request.TemplateFile, layout, error)) return false;
    if (!ReadConfig(request.ConfigFile, layout, error)) return false;
    const auto& data = request.Data;
    if (data.Records.size() > MaxRecords) {
        error = "打印的记录过多。";
        return false;
    }
    // The position of each layout field in the records; a field the data lacks prints empty.
    std::vector<int> positions;
    for (const auto& field : layout.Fields) {
        // -1 marks a layout field that the data lacks. The search does not stop at a match, so of
        // several columns with the same name the last one counts.
        int at = -1;
        for (size_t i = 0; i < data.Fields.size(); ++i)
            if (FromUtf8(data.Fields[i].Name) == field.Name) at = int(i);
        positions.push_back(at);
    }
    auto shown = [&](const std::vector<host::TReportValue>& record, size_t f) {
        const int at = positions[f];
        // Covers both a missing column and a record with fewer values than there are fields;
        // either shows as an empty cell.
        if (at < 0 || size_t(at) >= record.size()) return QString();
        return ShownValue(data.Fields[at], record[at]);
    };

    EnsureApplication();
    // In the same folder as the final file, so the rename stays within one file system and nobody
    // sees a half-written PDF under the final name.
    const std::string partial = pdfFile + ".part";
    {
        // The inner block destroys the writer before the file is renamed, so nothing is still
        // writing to it by then.
        QPdfWriter writer(FromUtf8(partial));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(layout.Landscape ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait);
        writer.setPageMargins(
            QMarginsF(layout.MarginMm, layout.MarginMm, layout.MarginMm, layout.MarginMm),
            QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(layout.Title);
        TPainterRun run(writer, layout);
        if (!run.Begin()) {
            error = "无法生成打印文件[" + pdfFile + "]。";
            std::remove(partial.c_str());
            return false;
        }
        if (layout.Sheet) {
            for (size_t r = 0; r < data.Records.size(); ++r) {
                // The writer starts with a page open, so only the second and later records ask for
                // one.
                if (r > 0) run.NewPage();
                run.TitleBlock(request);
                for (size_t f = 0; f < layout.Fields.size(); ++f)
                    run.SheetLine(layout.Fields[f].Caption, shown(data.Records[r], f));
            }
            // Without records the document still gets one page with the title and headers.
            if (data.Records.empty()) run.TitleBlock(request);
        } else {
            // The shares become pixels: on a page of 2000, widths 8 and 2 give columns of 1600 and
            // 400. The sum is above zero because ReadConfig refuses an empty field list and widths
            // of zero.
            double total = 0;
            for (const auto& field : layout.Fields) total += field.Width;
            std::vector<double> widths;
            for (const auto& field : layout.Fields)
                widths.push_back(run.PageWidth() * field.Width / total);
            std::vector<QString> captions;
            for (const auto& field : layout.Fields) captions.push_back(field.Caption);
            run.TitleBlock(request);
            run.TableRow(captions, widths);
            for (const auto& record : data.Records) {
                // Room is checked before each row. A new page repeats the captions but not the
                // title block.
                if (!run.Fits(1)) {
                    run.NewPage();
                    run.TableRow(captions, widths);
                }
                std::vector<QString> cells;
                for (size_t f = 0; f < layout.Fields.size(); ++f) cells.push_back(shown(record, f));
                run.TableRow(cells, widths);
            }
        }
        // Finishes the document while the writer still exists.
        run.End();
    }
    std::error_code ec;
    // Done before the rename, so the file is restricted to its owner before it appears under its
    // final name.
    std::filesystem::permissions(
        partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    std::filesystem::rename(partial, pdfFile, ec);
    if (ec) {
        // Reuses `ec`, which is no longer needed: the failure is already known and the message
        // does not depend on it.
        std::filesystem::remove(partial, ec);
        error = "无法生成打印文件[" + pdfFile + "]。";
        return false;
    }
    return true;
}

}  // namespace reportprint
