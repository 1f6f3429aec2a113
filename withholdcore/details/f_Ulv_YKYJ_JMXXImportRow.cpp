/*
 * Turns the eight text cells of one import row into codes, a person and an amount, or into the
 * message of the first check that refuses it. Document type and number come first, since they find
 * the person; income item, manner, reduction item, nature and amount follow. The order matters
 * beyond the messages: the nature is looked up with the codes of the manner, income item and
 * reduction item resolved before it. Nothing is kept between calls.
 */
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

#include <optional>

#include "rtl/Format.h"
#include "rtl/Text.h"

namespace withholdcore::details {

namespace {

constexpr const char* EmptyText = "【%s】项为空，无法导入，请检查。";
constexpr const char* InvalidText = "【%s】项数据不合法，无法导入，请检查。[%s]";

// Indexes both the cells and JMImportHeadings, so the order here has to match the headings.
enum TCol { ColXM, ColZZLX, ColZZHM, ColSDXM, ColJMFS, ColJMSX, ColJMXZ, ColJMJE };

// The heading without its "*" mark, as the messages name the column.
std::string Label(TCol col) {
    std::string_view heading = JMImportHeadings[col];
    if (!heading.empty() && heading.front() == '*') heading.remove_prefix(1);
    return std::string(heading);
}

std::string Empty(TCol col) { return rtl::Format(EmptyText, {Label(col)}); }
std::string Invalid(TCol col, std::string_view text) {
    return rtl::Format(InvalidText, {Label(col), std::string(text)});
}

}  // namespace

TJMImportRow CheckJMImportRow(TJMImportCells cells, IJMImportLookup& lookup) {
    for (auto& cell : cells) cell = rtl::Trim(cell);
    TJMImportRow row;
    // Returns a copy of the row as far as it got: a bad amount still comes back with the person
    // and codes filled in, so a caller has to test Message first.
    const auto fail = [&](std::string message) {
        row.Message = std::move(message);
        return row;
    };
    const std::string& name = cells[ColXM];
    const std::string& zzhm = cells[ColZZHM];
    // A row refused for a cell names its person, as the other schedule imports do: the person
    // found, else as the sheet writes it. The lookup's own refusals name the person already.
    const auto failCell = [&](std::string message) {
        const bool found = row.Person.Found && row.Person.Item;
        // With name, type and number all blank there is nobody to name, and the message goes out
        // without the prefix.
        if (found || !(name.empty() && cells[ColZZLX].empty() && zzhm.empty()))
            message = rtl::Format("姓名【%s】证照类型【%s】证照号码【%s】",
                                  {found ? row.Person.Item->GetXM() : name, cells[ColZZLX],
                                   found ? row.Person.Item->GetZZHM() : zzhm}) +
                      message;
        return fail(std::move(message));
    };

    // The name cell is neither required nor compared with the person found; only type and number
    // identify the person.
    if (cells[ColZZLX].empty()) return failCell(Empty(ColZZLX));
    const std::string zzlx = lookup.ZZLXCodeByName(cells[ColZZLX]);
    if (zzlx.empty()) return failCell(Invalid(ColZZLX, cells[ColZZLX]));
    if (zzhm.empty()) return failCell(Empty(ColZZHM));
    row.Person = lookup.PersonByDocument(zzlx, zzhm);
    if (!row.Person.Found)
        return fail(rtl::Format("【%s：%s】在系统中不存在，无法导入", {name, zzhm}));
    // Zero is the one status that passes.
    if (row.Person.NSRZT != 0)
        return fail(rtl::Format("【%s：%s】为【非正常】状态，无法导入", {name, zzhm}));
    if (!row.Person.Registered)
        return fail(rtl::Format("【%s：%s】未完成登记，无法导入", {name, zzhm}));

    if (cells[ColSDXM].empty()) return failCell(Empty(ColSDXM));
    row.SDXM = lookup.SDXMCodeByName(cells[ColSDXM]);
    if (row.SDXM.empty()) return failCell(Invalid(ColSDXM, cells[ColSDXM]));

    if (cells[ColJMFS].empty()) return failCell(Empty(ColJMFS));
    // The manner must match one of the two texts exactly; they give 0 and 1.
    if (cells[ColJMFS] == JMFSReductionText)
        row.JMFS = 0;
    else if (cells[ColJMFS] == JMFSExemptionText)
        row.JMFS = 1;
    else
        return failCell(Invalid(ColJMFS, cells[ColJMFS]));

    if (cells[ColJMSX].empty()) return failCell(Empty(ColJMSX));
    row.JMSX = lookup.JMSXCode(cells[ColJMSX]);
    if (row.JMSX.empty()) return failCell(Invalid(ColJMSX, cells[ColJMSX]));

    if (cells[ColJMXZ].empty()) return failCell(Empty(ColJMXZ));
    row.JMXZ = lookup.JMXZCode(row.JMFS, row.SDXM, row.JMSX, cells[ColJMXZ]);
    if (row.JMXZ.empty()) return failCell(Invalid(ColJMXZ, cells[ColJMXZ]));

    if (cells[ColJMJE].empty()) return failCell(Empty(ColJMJE));
    // Out-of-range and garbage texts both fail here: the conversion never wraps.
    const std::optional<rtl::Currency> amount = rtl::Currency::TryParse(cells[ColJMJE]);
    if (!amount) return failCell("【减免税额】必须是数字。");
    // Rounded before the sign test, so the test sees the amount that is kept: -0.001 becomes zero
    // and passes, -0.01 is refused. Zero itself is accepted.
    row.JMJE = amount->Round(2);
    if (row.JMJE < rtl::Currency()) return failCell("【减免税额】不能小于零。");
    return row;
}

}  // namespace withholdcore::details
