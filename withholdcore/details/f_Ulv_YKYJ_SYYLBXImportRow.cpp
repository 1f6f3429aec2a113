/*
 * Turns one sheet row of texts into a typed row, or into the message of the check that stopped it.
 * Control runs from the document number through the caller's lookups to the policy texts and the
 * amounts, and each step relies on the ones before it. At the end a temporary policy row is filled
 * and its Verify run, so an imported row meets the same field rules as any other.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXImportRow.h"

#include <optional>

#include "rtl/Text.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"

namespace withholdcore::details {

namespace {

// Indexes into the cells, so the order must follow SYYLBXImportHeadings. Counting starts at 1
// because column 0, 工号, is not read; Deduction comes out as 10, the last of the 11 columns.
enum Col {
    Name = 1,
    DocType,
    DocNumber,
    Account,
    FirstMonth,
    LastMonth,
    Code,
    Annual,
    Monthly,
    Deduction
};

// An amount cell: empty after trimming gives 0; a text with anything but digits and "." (blanks
// included) or one that is no amount gives no value. Never negative, never beyond the money
// range.
std::optional<rtl::Currency> Amount(const std::string& raw) {
    const std::string trimmed = rtl::Trim(raw);
    if (trimmed.empty()) return rtl::Currency();
    for (char c : raw)
        if ((c < '0' || c > '9') && c != '.') return std::nullopt;
    const auto value = rtl::Currency::TryParse(trimmed);
    if (!value) return std::nullopt;
    return value->Round(2);
}

}  // namespace

TSYYLBXImportRow CheckSYYLBXImportRow(
    std::span<const std::string, SYYLBXImportHeadings.size()> cells, ISYYLBXImportLookup& lookup) {
    TSYYLBXImportRow row;
    const auto text = [&](Col c) { return rtl::Trim(cells[c]); };
    const std::string zzhm = text(DocNumber);
    const std::string typeName = text(DocType);
    const std::string name = text(Name);
    const std::string tag = "【" + name + ":" + zzhm + "】";
    // Returns a copy of the row as filled so far, so a failed row can still carry the person and
    // some fields.
    const auto fail = [&](std::string_view message) {
        row.Message = tag + std::string(message);
        return row;
    };
    if (zzhm.empty()) {
        // The name, where the sheet gives one, is all that names the person.
        row.Message = (name.empty() ? std::string() : tag) + "【证照号码】为空，无法导入。";
        return row;
    }
    if (typeName.empty()) return fail("【证照类型】为空，无法导入。");
    const std::string zzlx = lookup.ZZLXCodeByName(typeName);
    if (zzlx.empty()) return fail("证照类型不符合校验规则，请检查。");
    row.Person = lookup.PersonByDocument(zzlx, zzhm);
    if (!row.Person.Found) return fail("在系统中不存在，无法导入");
    if (row.Person.NSRZT != 0) return fail("为【非正常】状态，无法导入");
    row.SYYLZHBH = text(Account);
    row.SBKCYF_Q = text(FirstMonth);
    row.SBKCYF_Z = text(LastMonth);
    row.BSJYM = text(Code);
    if (row.SYYLZHBH.empty()) return fail("【税延养老账号编号】为空，无法导入。");
    if (row.SBKCYF_Q.empty()) return fail("【申报扣除月份起】为空，无法导入。");
    if (row.SBKCYF_Z.empty()) return fail("【申报扣除月份止】为空，无法导入。");
    if (row.BSJYM.empty()) return fail("【报税校验码】为空，无法导入。");
    // The parsed number is dropped and the text kept: "0012" stays four characters long, which the
    // later Verify asks for.
    int64_t code = 0;
    if (!rtl::TryStrToInt64(row.BSJYM, code)) return fail("【报税校验码】必须都为数字，无法导入。");
    // The amount cells in the order they are checked, with the texts of their two checks.
    struct TAmountCell {
        Col Column;
        rtl::Currency* Target;
        const char* NotNumber;
        const char* BelowZero;
    };
    const TAmountCell amounts[] = {
        {Deduction, &row.BQKCJE, "本期扣除金额必须是数字。", "本期扣除金额不能小于零。"},
        {Annual, &row.NDBF, "年度保费必须是数字。", "年度保费不能小于零。"},
        {Monthly, &row.YDBF, "月度保费必须是数字。", "月度保费不能小于零。"},
    };
    for (const TAmountCell& cell : amounts) {
        const auto value = Amount(cells[cell.Column]);
        if (!value) return fail(cell.NotNumber);
        if (*value < rtl::Currency()) return fail(cell.BelowZero);
        *cell.Target = *value;
    }
    // An empty amount cell has become 0 by now. Verify refuses that for the monthly premium and
    // the deduction, while an annual premium of 0 passes.
    auto item = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
    item->SetSYYLZHBH(row.SYYLZHBH);
    item->SetSBKCYF_Q(row.SBKCYF_Q);
    item->SetSBKCYF_Z(row.SBKCYF_Z);
    item->SetBSJYM(row.BSJYM);
    item->SetNDBF(row.NDBF);
    item->SetYDBF(row.YDBF);
    item->SetBQKCJE(row.BQKCJE);
    std::string field, message;
    if (item->Verify(field, message, "") != 0) return fail(message);
    return row;
}

}  // namespace withholdcore::details
