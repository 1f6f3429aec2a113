#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// One row of the reduction schedule workbook, checked cell by cell before it becomes a detail
// row. The lookups (dictionaries, persons) come from the caller, so that the check itself needs
// no service and reads any text safely.
namespace withholdcore::details {

// The columns of the import sheet, headings as the template's first row holds them.
inline constexpr std::array<std::string_view, 8> JMImportHeadings = {
    "姓名",      "*证照类型", "*证照号码", "*所得项目",
    "*减免方式", "*减免事项", "*减免性质", "*减免税额"};
using TJMImportCells = std::array<std::string, JMImportHeadings.size()>;

// The texts of the two manners in workbooks.
inline constexpr const char* JMFSReductionText = "减免税额";
inline constexpr const char* JMFSExemptionText = "免税收入";

// A person found by document type and number.
struct TJMImportPerson {
    bool Found = false;
    rtl::Ref<payeecore::INsrItem> Item;
    std::string NSRID;
    int32_t NSRZT = 0;
    bool Registered = false;  // ZZRDJXH not empty
};

// The person lookups of every details import row; every answer is empty when nothing matches.
class IImportPersonLookup {
public:
    virtual std::string ZZLXCodeByName(std::string_view name) = 0;
    virtual TJMImportPerson PersonByDocument(std::string_view zzlx, std::string_view zzhm) = 0;

protected:
    ~IImportPersonLookup() = default;
};

// What the row check asks; every answer is empty when nothing matches.
class IJMImportLookup : public IImportPersonLookup {
public:
    virtual std::string SDXMCodeByName(std::string_view name) = 0;
    // The reduction item's code, the text being its name or its code.
    virtual std::string JMSXCode(std::string_view text) = 0;
    // The code of a valid nature of the item, the text being its name or its code.
    virtual std::string JMXZCode(int32_t jmfs, std::string_view sdxm, std::string_view jmsx,
                                 std::string_view text) = 0;

protected:
    ~IJMImportLookup() = default;
};

struct TJMImportRow {
    // Empty when the row passed; else the first failing check's message.
    std::string Message;
    TJMImportPerson Person;
    std::string SDXM;
    int32_t JMFS = 0;
    std::string JMSX;
    std::string JMXZ;
    rtl::Currency JMJE;  // rounded to two decimals
};

// Trims every cell and runs the checks in their order, stopping at the first failure.
TJMImportRow CheckJMImportRow(TJMImportCells cells, IJMImportLookup& lookup);

}  // namespace withholdcore::details
