#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCKind.h"
#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "rtl/Interface.h"

// A person's deduction records written into the template's layout: the cells the workbook's
// reading takes back into the same records (the reading's columns and rows, the codes' names).
namespace deductview {

// The dictionaries whose names the sheets carry instead of codes.
enum class TSheetDict { ZZLX, GJDQ, ChildStage, Degree, Relation, FWZSLX, DKFS, JXJYLX, CZFLX, FTFS,
                        WorkCity };

// Codes back to the names the lookups read (an unknown code gives an empty name).
class IZXFJKCSheetNames {
public:
    virtual std::string NameOf(TSheetDict dict, std::string_view code) = 0;
    // A qualification's name in the dictionary of its continuing-education kind.
    virtual std::string QualificationName(std::string_view kind, std::string_view code) = 0;

protected:
    ~IZXFJKCSheetNames() = default;
};

// One cell to write; `Column` and `Row` count from 0.
struct TSheetCellWrite {
    std::string Sheet;
    uint32_t Column = 0, Row = 0;
    std::string Text;
};

struct TKindRecord {
    TZXFJKCKind Kind;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Record;
};

// The cells of the person's workbook: the front page (year, person, the spouse any record names)
// and each record's sheet. False with the reason in `error` when a record holds more rows than
// the sheet's part can take (the reading stops at row 20): nothing would come back of them.
bool PersonWorkbookCells(const std::string& year, const std::vector<TKindRecord>& records,
                         IZXFJKCSheetLookups& lookups, IZXFJKCSheetNames& names,
                         std::vector<TSheetCellWrite>& cells, std::string& error);

}  // namespace deductview
