/*
 * Judges deduction rows, records and co-supporters before they are accepted, through lists of
 * rules that each name a field and return a message, empty when the rule passes. VerifyRecord
 * checks the rows through VerifyRow first and then applies the record rules of the kind; either
 * can be narrowed to one field. One row list serves all kinds, since a rule for another kind's
 * interface passes by itself. Record rules are kept per kind, and those for the two housing kinds
 * also read the store to find overlapping validity periods.
 */
#include "deductcore/core/f_ZXFJKCChecks.h"

#include <algorithm>

#include "codedict/api/f_CodeDictIntf.h"
#include "deductcore/core/f_ZXFJKCExchange.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStandards.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {

using TRowRule = TRule<IUlv_ZXFJKC_SBMXB>;

// The placeholder text of a selection box counts as no choice, just like an empty code.
bool Chosen(std::string_view code) { return !code.empty() && code != ChooseText; }
// The comparison is strict, so the day values 0 and 1 both count as not filled in.
bool Set(rtl::TDateTime date) { return date > 1; }

// The same code as ResidentIdKind in the API header, by which BirthOfResidentId reads a birth
// date; the two have to stay equal.
constexpr const char* ResidentCard = "201";

// A document kind of the certificate dictionary; without the dictionary only the resident card.
bool DocumentKind(std::string_view code) {
    if (code == ResidentCard) return true;
    // Empty codes and the placeholder are dropped before the dictionary is asked. A code without a
    // name there is unknown and refused.
    if (!Chosen(code)) return false;
    auto dicts = framework::GetCodeDictService();
    auto dict = dicts ? dicts->GetZZLXCodeDict() : nullptr;
    return dict && !dict->GetNameByCode(code).empty();
}

// A number of a known document kind; a resident identity card's with a valid check character.
bool NumberValid(std::string_view zzlx, std::string_view zzhm) {
    // For kinds other than the resident card the number itself is not looked at, so even an empty
    // one passes. That is why the callers test for emptiness first. The message of CheckSFZ is
    // dropped because the callers word their own.
    if (!DocumentKind(zzlx)) return false;
    if (zzlx != ResidentCard) return true;
    std::string message;
    return framework::GetBaseFuncs()->CheckSFZ(zzhm, message) == 0;
}

// Addresses run longer than names, numbers and codes.
size_t TextCharsMax(std::string_view field) {
    return field == "FWZLDZ_XXDZ" || field == "FWXXDZ" ? 200 : 100;
}

// The text fields (no key) of a row, as named in its field table.
template <class Row>
std::string TextFieldsError(Row& row, const std::vector<framework::TFieldColumn<Row>>& columns) {
    // Serves objects that are not detail rows themselves, namely the loans of a housing row and
    // the co-supporters. Returns the first failing field's message.
    for (const auto& c : columns) {
        if (c.Key || row.PropKindByName(c.Name) != framework::pkString) continue;
        if (std::string message = TextError(c.Name, row.GetPropTextByName(c.Name));
            !message.empty())
            return message;
    }
    return {};
}

// One rule per text field of the given tables (each name once), judged where the object has it.
template <class Intf, class Rule, class Columns>
void AddTextRules(std::vector<Rule>& rules, const Columns& columns) {
    for (const auto& c : columns) {
        if (c.Key) continue;
        bool seen = false;
        // Compares contents, not pointers, and looks through everything already in the list, so
        // repeated calls for several tables still leave one rule per name.
        for (const Rule& r : rules) seen = seen || std::string_view(r.Field) == c.Name;
        if (seen) continue;
        // The rule keeps this pointer and not the column, because CommonRecordRules passes a local
        // vector that is gone when the rules run. The name itself must outlive the rules.
        const char* name = c.Name;
        rules.push_back({name, [name](Intf& object) -> std::string {
                             if (object.PropKindByName(name) != framework::pkString) return {};
                             return TextError(name, object.GetPropTextByName(name));
                         }});
    }
}

// A rule of a kind's row interface, passed by rows of other kinds.
template <class Intf>
TRowRule On(const char* field, std::function<std::string(Intf&)> check) {
    // Lets rules for different kinds share one list and even a field name: XM has one rule for
    // supported persons and one for patients, and a row meets only the one whose interface it
    // answers to.
    return {field, [check](IUlv_ZXFJKC_SBMXB& row) -> std::string {
                auto typed = rtl::Query<Intf>(&row);
                return typed ? check(*typed) : std::string();
            }};
}

// An empty string means passed, here and in all rules.
std::string If(bool failed, const char* text) { return failed ? text : std::string(); }

// A year that is not a number becomes 0, and the rules that compare years then stand aside.
int32_t YearOfRow(IUlv_ZXFJKC_SBMXB& row) { return rtl::StrToIntDef(row.GetND(), 0); }

std::vector<TRowRule> MakeRowRules() {
    using XL = IUlv_ZXFJKC_XLJYMXB;
    using FXL = IUlv_ZXFJKC_FXLJYMXB;
    using ZN = IUlv_ZXFJKC_ZNJYMXB;
    using DK = IUlv_ZXFJKC_ZFDKZCMXB;
    using ZJ = IUlv_ZXFJKC_ZFZJZCMXB;
    using SY = IUlv_ZXFJKC_SYLRMXB;
    using DB = IUlv_ZXFJKC_DBYLMXB;
    // Every text first: what no check below can read sensibly is refused whole.
    std::vector<TRowRule> rules;
    for (TKind kind : AllKinds)
        for (const TRowTable& table : KindDef(kind).RowTables)
            AddTextRules<IUlv_ZXFJKC_SBMXB>(rules, table.Columns);
    // The two loans are objects of their own below the row, so the row's field tables do not reach
    // their texts.
    rules.push_back(On<DK>("DKFS", [](DK& r) {
        for (const auto& item : {r.GetGJJDKItem(), r.GetSYDKItem()})
            if (std::string message = item ? TextFieldsError(*item, DKFSColumns()) : "";
                !message.empty())
                return message;
        return std::string();
    }));
    std::vector<TRowRule> checks = {
        {"KCYXQQ",
         [](IUlv_ZXFJKC_SBMXB& r) {
             // Judged only when both ends are filled in; a period of a single day passes.
             return If(Set(r.GetKCYXQQ()) && Set(r.GetKCYXQZ()) && r.GetKCYXQQ() > r.GetKCYXQZ(),
                       "扣除有效期起不能晚于扣除有效期止。");
         }},
        {"KCYXQZ",
         [](IUlv_ZXFJKC_SBMXB& r) {
             const int32_t year = YearOfRow(r);
             // A validity may begin before its year (a child's study) but ends within it.
             return If(year > 0 && ((Set(r.GetKCYXQQ()) && rtl::YearOf(r.GetKCYXQQ()) > year) ||
                                    (Set(r.GetKCYXQZ()) && rtl::YearOf(r.GetKCYXQZ()) != year)),
                       "扣除有效期必须在扣除年度内。");
         }},
        // Degree education.
        On<XL>("RXSJ", [](XL& r) { return If(!Set(r.GetRXSJ()), "入学时间起不能为空。"); }),
        On<XL>("BYSJ",
               [](XL& r) {
                   if (!Set(r.GetBYSJ())) return std::string("(预计)毕业时间不能为空。");
                   // Reached only with a graduation date, so the order of the two dates is the
                   // last thing to test. A missing start has its own rule above.
                   return If(Set(r.GetRXSJ()) && r.GetRXSJ() > r.GetBYSJ(),
                             "入学时间起不能晚于(预计)毕业时间。");
               }),
        On<XL>("JYJD", [](XL& r) { return If(!Chosen(r.GetJYJD()), "请选择教育阶段。"); }),
        // Vocational qualifications.
        On<FXL>("JXJYLX",
                [](FXL& r) {
                    return If(r.GetJXJYLX() != "21" && r.GetJXJYLX() != "22",
                              "请选择继续教育类型。");
                }),
        On<FXL>("ZSQDSJ",
                [](FXL& r) {
                    if (!Set(r.GetZSQDSJ())) return std::string("发证(批准)日期不能为空。");
                    // The certificate counts for the year it was issued in: a row of 2024 with a
                    // certificate of 2023 is refused.
                    return If(YearOfRow(r) > 0 && rtl::YearOf(r.GetZSQDSJ()) != YearOfRow(r),
                              "发证(批准)日期必须在扣除年度内。");
                }),
        On<FXL>("ZSMC", [](FXL& r) { return If(!Chosen(r.GetZSMC()), "证书名称不能为空。"); }),
        On<FXL>("ZSBH", [](FXL& r) { return If(r.GetZSBH().empty(), "证书编号不能为空。"); }),
        On<FXL>("FZJG", [](FXL& r) { return If(r.GetFZJG().empty(), "发证机关不能为空。"); }),
        // Children.
        On<ZN>("ZNXM", [](ZN& r) { return If(r.GetZNXM().empty(), "子女姓名不能为空。"); }),
        On<ZN>("ZNZZLX",
               [](ZN& r) { return If(!DocumentKind(r.GetZNZZLX()), "请选择子女身份证件类型。"); }),
        On<ZN>("ZNZZHM",
               [](ZN& r) {
                   if (r.GetZNZZHM().empty()) return std::string("子女身份证件号码不能为空。");
                   // The emptiness test above is needed because NumberValid accepts an empty
                   // number for any known kind but the resident card.
                   return If(!NumberValid(r.GetZNZZLX(), r.GetZNZZHM()),
                             "子女身份证件号码不正确。");
               }),
        On<ZN>("ZNCSNY", [](ZN& r) { return If(!Set(r.GetZNCSNY()), "出生日期不能为空。"); }),
        On<ZN>("ZNGJDQ",
               [](ZN& r) { return If(!Chosen(r.GetZNGJDQ()), "请选择子女国籍(地区)。"); }),
        On<ZN>("SJYJD", [](ZN& r) { return If(!Chosen(r.GetSJYJD()), "请选择当前受教育阶段。"); }),
        On<ZN>("SJYRQQ", [](ZN& r) { return If(!Set(r.GetSJYRQQ()), "受教育日期起不能为空。"); }),
        On<ZN>("SJYRQZ",
               [](ZN& r) {
                   // The end of the education may stay open, so it is compared only when it is
                   // filled in.
                   return If(
                       Set(r.GetSJYRQZ()) && Set(r.GetSJYRQQ()) && r.GetSJYRQQ() > r.GetSJYRQZ(),
                       "受教育日期起不能晚于受教育日期止。");
               }),
        On<ZN>("FPBL",
               [](ZN& r) {
                   return If(r.GetFPBL() != 50 && r.GetFPBL() != 100, "分配比例只能是50%或100%。");
               }),
        // The house of a housing loan and its loans.
        On<DK>("FWZSLX", [](DK& r) { return If(!Chosen(r.GetFWZSLX()), "请选择房屋证书类型。"); }),
        On<DK>("FWZSBH", [](DK& r) { return If(r.GetFWZSBH().empty(), "房屋证书号码不能为空。"); }),
        On<DK>("KCBL",
               [](DK& r) {
                   return If(r.GetKCBL() != 50 && r.GetKCBL() != 100, "扣除比例只能是50%或100%。");
               }),
        On<DK>("DKFS",
               [](DK& r) {
                   auto gjj = r.GetGJJDKItem(), sy = r.GetSYDKItem();
                   // An empty DKFS marks a loan that is not used. At least one of the two must be
                   // used, and only the used ones are examined below.
                   if (gjj->GetDKFS().empty() && sy->GetDKFS().empty())
                       return std::string("贷款信息不能为空。");
                   for (const auto& item : {gjj, sy}) {
                       if (item->GetDKFS().empty()) continue;
                       if (!Set(item->GetSCHKRQ())) return std::string("首次还款日期不能为空。");
                       // LoanDeductMonths gives 0 months for a term of 0 or less, so such a loan
                       // would deduct nothing. There is no upper limit here: a term of 360 is
                       // accepted and capped there at 240.
                       if (item->GetDKQX() <= 0) return std::string("贷款期限(月数)必须大于0。");
                   }
                   // The bank is asked for only with the loan held in sy; the other one needs no
                   // bank name.
                   return If(!sy->GetDKFS().empty() && sy->GetJRJGMC().empty(),
                             "贷款银行不能为空。");
               }),
        // Leases.
        On<ZJ>("GZCS", [](ZJ& r) { return If(!Chosen(r.GetGZCS()), "请选择主要工作城市。"); }),
        On<ZJ>("CZFLX", [](ZJ& r) { return If(!Chosen(r.GetCZFLX()), "请选择出租方类型。"); }),
        On<ZJ>("CZFMC", [](ZJ& r) { return If(r.GetCZFMC().empty(), "出租方名称不能为空。"); }),
        On<ZJ>("CZFZZLX",
               [](ZJ& r) {
                   // The document kind is required only of a lessor of type "0"; for other types
                   // the field is not judged.
                   return If(r.GetCZFLX() == "0" && !DocumentKind(r.GetCZFZZLX()),
                             "请选择出租方身份证件类型。");
               }),
        On<ZJ>("ZLRQQ", [](ZJ& r) { return If(!Set(r.GetZLRQQ()), "租赁日期起不能为空。"); }),
        On<ZJ>("ZLRQZ",
               [](ZJ& r) {
                   // Unlike the end of an education, the end of a lease is mandatory.
                   if (!Set(r.GetZLRQZ())) return std::string("租赁日期止不能为空。");
                   return If(Set(r.GetZLRQQ()) && r.GetZLRQQ() > r.GetZLRQZ(),
                             "租赁日期起不能晚于租赁日期止。");
               }),
        // Supported persons.
        On<SY>("XM", [](SY& r) { return If(r.GetXM().empty(), "被赡养人姓名不能为空。"); }),
        On<SY>(
            "ZZLX",
            [](SY& r) { return If(!DocumentKind(r.GetZZLX()), "请选择被赡养人身份证件类型。"); }),
        On<SY>("ZZHM",
               [](SY& r) {
                   if (r.GetZZHM().empty()) return std::string("被赡养人身份证件号码不能为空。");
                   return If(!NumberValid(r.GetZZLX(), r.GetZZHM()),
                             "被赡养人身份证件号码不正确。");
               }),
        On<SY>("GJDQ",
               [](SY& r) { return If(!Chosen(r.GetGJDQ()), "请选择被赡养人国籍(地区)。"); }),
        On<SY>("YNSRGX", [](SY& r) { return If(!Chosen(r.GetYNSRGX()), "请选择与纳税人关系。"); }),
        On<SY>("CSRQ", [](SY& r) { return If(!Set(r.GetCSRQ()), "被赡养人出生日期不能为空。"); }),
        // Patients.
        On<DB>("GX", [](DB& r) { return If(!Chosen(r.GetGX()), "请选择与纳税人关系。"); }),
        On<DB>("XM", [](DB& r) { return If(r.GetXM().empty(), "患者姓名不能为空。"); }),
        On<DB>("ZZLX",
               [](DB& r) { return If(!DocumentKind(r.GetZZLX()), "请选择患者身份证件类型。"); }),
        On<DB>("ZZHM",
               [](DB& r) {
                   if (r.GetZZHM().empty()) return std::string("患者身份证件号码不能为空。");
                   return If(!NumberValid(r.GetZZLX(), r.GetZZHM()), "患者身份证件号码不正确。");
               }),
        On<DB>("GRFDJE",
               [](DB& r) {
                   if (r.GetGRFDJE() <= rtl::Currency())
                       return std::string("个人负担金额必须大于0。");
                   // The patient's own part may equal the total: 50000 of 50000 passes, 50001 of
                   // 50000 does not.
                   return If(r.GetGRFDJE() > r.GetYLZCZJE(),
                             "个人负担金额不能大于医疗支出总金额。");
               }),
    };
    // Appended behind the text rules, since VerifyRow stops at the first failure and the texts are
    // to be judged first.
    rules.insert(rules.end(), std::make_move_iterator(checks.begin()),
                 std::make_move_iterator(checks.end()));
    return rules;
}

// Rows marked deleted are still in the list but do not count. The filter is a plain function
// pointer, so only a lambda without captures can be passed.
int32_t LiveRows(IUlv_ZXFJKC_SBZB& record, bool (*which)(IUlv_ZXFJKC_SBMXB&)) {
    int32_t count = 0;
    auto rows = record.GetSBMXBs();
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        auto row = rows->GetSBMXB(i);
        if (row->GetBGLX() != BGLXDeleted && which(*row)) ++count;
    }
    return count;
}

bool AnyRow(IUlv_ZXFJKC_SBMXB&) { return true; }

std::vector<TRecordRule> CommonRecordRules() {
    // The texts of every kind's record. The authority's feedback is its own text, shown as sent.
    std::vector<TRecordRule> rules;
    // The columns of all kinds go into one list; a rule whose field is no string property of the
    // record at hand passes.
    for (TKind kind : AllKinds) {
        std::vector<TMainColumn> columns;
        for (const TMainColumn& c : KindDef(kind).MainColumns)
            if (std::string_view(c.Name) != "FKXX") columns.push_back(c);
        AddTextRules<IUlv_ZXFJKC_SBZB>(rules, columns);
    }
    std::vector<TRecordRule> checks = {
        {"SBMXB",
         [](IUlv_ZXFJKC_SBZB& r) {
             // A record whose rows are all marked deleted fails like one without rows.
             return If(LiveRows(r, AnyRow) == 0, "请至少填写一条明细信息。");
         }},
        {"POXM",
         [](IUlv_ZXFJKC_SBZB& r) {
             return If(r.GetSFYPO() == 1 && r.GetPOXM().empty(), "配偶姓名不能为空。");
         }},
        {"POZZLX",
         [](IUlv_ZXFJKC_SBZB& r) {
             return If(r.GetSFYPO() == 1 && !DocumentKind(r.GetPOZZLX()),
                       "请选择配偶身份证件类型。");
         }},
        {"POZZHM",
         [](IUlv_ZXFJKC_SBZB& r) {
             // Spouse details matter only when SFYPO is 1; otherwise leftovers in these fields are
             // ignored. The comparison with the holder's own number comes last, once the spouse's
             // number is known to be valid.
             if (r.GetSFYPO() != 1) return std::string();
             if (r.GetPOZZHM().empty()) return std::string("配偶身份证件号码不能为空。");
             if (!NumberValid(r.GetPOZZLX(), r.GetPOZZHM()))
                 return std::string("配偶身份证件号码不正确。");
             return If(r.GetPOZZHM() == r.GetZZHM(), "配偶身份证件号码不能与本人相同。");
         }},
    };
    rules.insert(rules.end(), std::make_move_iterator(checks.begin()),
                 std::make_move_iterator(checks.end()));
    return rules;
}

std::vector<TRecordRule> MakeRecordRules(TKind kind) {
    std::vector<TRecordRule> rules = CommonRecordRules();
    switch (kind) {
        case TKind::JXJY:
            rules.push_back({"XLJYMXB", [](IUlv_ZXFJKC_SBZB& r) {
                                 const auto degree = [](IUlv_ZXFJKC_SBMXB& row) {
                                     return bool(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(&row));
                                 };
                                 // Only rows answering to the degree interface are counted, so
                                 // qualification rows may stand beside the one degree row.
                                 return If(LiveRows(r, degree) > 1,
                                           "同一年度只能填写一条学历(学位)继续教育信息。");
                             }});
            break;
        case TKind::ZFZJ:
            // This rule reads the store each time it runs, unlike the rules that look at the
            // record alone. The ZFDK case below mirrors it, so the conflict is found whichever of
            // the two kinds is entered second.
            rules.push_back({"ZFZJZCMXB", [](IUlv_ZXFJKC_SBZB& r) {
                                 return If(OverlapsOtherHousing(TKind::ZFZJ, r),
                                           "纳税人已经采集了住房贷款利息扣除信息，不能再采集住房"
                                           "租金扣除信息。");
                             }});
            break;
        case TKind::ZFDK:
            rules.push_back({"ZFDKZCMXB", [](IUlv_ZXFJKC_SBZB& r) {
                                 return If(OverlapsOtherHousing(TKind::ZFDK, r),
                                           "纳税人已经采集了住房租金扣除信息，不能再采集住房贷款"
                                           "利息扣除信息。");
                             }});
            break;
        case TKind::SYLR: {
            // Captured by value in the rules below, because they outlive this function. A record
            // without the interface gives null, and the rules then pass.
            const auto sylr = [](IUlv_ZXFJKC_SBZB& r) {
                return rtl::Query<IUlv_ZXFJKC_SYLRZB>(&r);
            };
            rules.push_back({"DSZN", [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 return If(s && s->GetDSZN() != "10" && s->GetDSZN() != "20",
                                           "请选择是否独生子女。");
                             }});
            rules.push_back({"FTFS", [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 // The way of sharing is asked only when DSZN is "20"; for "10"
                                 // the field may hold anything.
                                 return If(s && s->GetDSZN() == "20" && s->GetFTFS() != "1" &&
                                               s->GetFTFS() != "2" && s->GetFTFS() != "3",
                                           "请选择分摊方式。");
                             }});
            rules.push_back({"BNDYKCJE", [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 if (!s || s->GetDSZN() != "20") return std::string();
                                 // The cap follows the record's year: 1500 for 2024, 1000 for
                                 // 2022. A year that cannot be read becomes 0 and gets the table's
                                 // first row, thus 1000.
                                 const auto& standard = StandardOf(rtl::StrToIntDef(r.GetND(), 0));
                                 if (s->GetBNDYKCJE() <= rtl::Currency())
                                     return std::string("本年度月扣除金额必须大于0。");
                                 if (s->GetBNDYKCJE() > standard.ElderShareMax)
                                     return rtl::Format("本年度月扣除金额不能超过%s元。",
                                                        {standard.ElderShareMax.ToString(0)});
                                 return std::string();
                             }});
            // An only child supports alone: nobody shares the deduction.
            rules.push_back({"GTSYR", [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 return If(s && s->GetDSZN() == "10" && s->GetGTSYRs() &&
                                               s->GetGTSYRs()->GetCount() > 0,
                                           "独生子女不能填写共同赡养人信息。");
                             }});
            rules.push_back({"GTSYRMX", [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 auto others = s ? s->GetGTSYRs() : nullptr;
                                 // A missing list ends the loop at once. The first faulty
                                 // co-supporter is reported by its position counted from 1.
                                 for (int32_t i = 0; others && i < others->GetCount(); ++i) {
                                     const std::string message =
                                         CoSupporterError(*others->GetGTSYR(i));
                                     if (!message.empty())
                                         return rtl::Format("【共同赡养人%d】", {i + 1}) + message;
                                 }
                                 return std::string();
                             }});
            // The final true makes this a question instead of an error, so the user may go on
            // without co-supporters. It shares the field GTSYR with the rule for an only child,
            // but the two ask for different DSZN values and cannot both speak.
            rules.push_back({"GTSYR",
                             [sylr](IUlv_ZXFJKC_SBZB& r) {
                                 auto s = sylr(r);
                                 return If(
                                     s && s->GetDSZN() == "20" && s->GetGTSYRs()->GetCount() == 0,
                                     "未填写共同赡养人信息，是否继续？");
                             },
                             true});
            break;
        }
        default:
            break;
    }
    return rules;
}

}  // namespace

const std::vector<TRule<IUlv_ZXFJKC_SBMXB>>& RowRules() {
    // Held in a static so that the long list is not rebuilt for each row; callers get a reference
    // to it.
    static rtl::TPluginOwned<const std::vector<TRowRule>> rules;
    return rules.Get([] { return MakeRowRules(); });
}

const std::vector<TRecordRule>& RecordRules(TKind kind) {
    static rtl::TPluginOwned<const std::vector<std::vector<TRecordRule>>> ownedRules;
    const std::vector<std::vector<TRecordRule>>& rules = ownedRules.Get([] {
        std::vector<std::vector<TRecordRule>> all;
        // The lists are stored in the order of AllKinds but fetched by the numeric value of the
        // kind, so AllKinds must name the kinds in the order of their values, starting at 0.
        for (TKind k : AllKinds) all.push_back(MakeRecordRules(k));
        return all;
    });
    return rules[static_cast<size_t>(kind)];
}

std::string TextError(std::string_view field, std::string_view text) {
    // The box shows nothing where such a character sits: the note names it and why.
    if (const std::string note = rtl::HiddenCharacterNote(text); !note.empty())
        return rtl::Format("【%s】含有不能显示的字符。", {std::string(FieldLabel(field))}) + note;
    size_t chars = 0;
    // Counts characters and not bytes: the following bytes of a UTF-8 sequence have the top bits
    // 10 and are skipped. "姓名a" is 7 bytes long but counts as 3.
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The limit itself is allowed: 100 characters pass in an ordinary field, 101 do not.
    if (chars > TextCharsMax(field))
        return rtl::Format("【%s】不能超过%d个字符。",
                           {std::string(FieldLabel(field)), int64_t(TextCharsMax(field))});
    return {};
}

// Returns the first problem or an empty string, without a row number; the record rule that calls
// it adds the position.
std::string CoSupporterError(IUlv_ZXFJKC_GTSYR& row) {
    if (std::string message = TextFieldsError(row, GTSYRColumns()); !message.empty())
        return message;
    if (row.GetXM().empty()) return "共同赡养人姓名不能为空。";
    if (!DocumentKind(row.GetZZLX())) return "请选择共同赡养人身份证件类型。";
    if (row.GetZZHM().empty()) return "共同赡养人身份证件号码不能为空。";
    if (!NumberValid(row.GetZZLX(), row.GetZZHM())) return "共同赡养人身份证件号码不正确。";
    if (!Chosen(row.GetGJDQ())) return "请选择共同赡养人国籍(地区)。";
    return {};
}

bool OverlapsOtherHousing(TKind kind, IUlv_ZXFJKC_SBZB& record) {
    // Any kind other than ZFZJ is paired with ZFZJ, so only the two housing kinds may be passed
    // in.
    const TKindDef& other = KindDef(kind == TKind::ZFZJ ? TKind::ZFDK : TKind::ZFZJ);
    const int32_t year = rtl::StrToIntDef(record.GetND(), 0);
    // Without a year or a person there is nothing to look up, so no overlap is reported.
    if (year <= 0 || record.GetNSRID().empty()) return false;
    // Collects the parts of the validity periods that fall in the year. Deleted rows, and rows for
    // which ValidityInYear returns false, add nothing.
    const auto spans = [year](IUlv_ZXFJKC_SBZB& r) {
        std::vector<std::pair<std::string, std::string>> result;
        auto rows = r.GetSBMXBs();
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto row = rows->GetSBMXB(i);
            std::string from, to;
            if (row->GetBGLX() != BGLXDeleted &&
                ValidityInYear(year, row->GetKCYXQQ(), row->GetKCYXQZ(), from, to))
                result.emplace_back(from, to);
        }
        return result;
    };
    const auto mine = spans(record);
    // The spans are compared as text, which works only while ValidityInYear yields text that sorts
    // in time order. Both ends belong to a span: 01 to 06 and 06 to 12 overlap, 01 to 05 and 06 to
    // 12 do not.
    for (const auto& stored :
         LoadRecords(other, framework::GlobalVarsKJYWRID(), record.GetND(), record.GetNSRID()))
        for (const auto& theirs : spans(*stored))
            for (const auto& own : mine)
                if (own.first <= theirs.second && theirs.first <= own.second) return true;
    return false;
}

// An empty prop applies all rules, a name only those of that field. Returns -1 at the first
// failure and 0 otherwise; on success the error object is left untouched, so an older message
// stays in it.
int32_t VerifyRow(IUlv_ZXFJKC_SBMXB& row, std::string_view prop, framework::IErrorInfo& error) {
    for (const auto& rule : RowRules()) {
        if (!prop.empty() && prop != rule.Field) continue;
        const std::string message = rule.Check(row);
        if (message.empty()) continue;
        error.SetError(1, message);
        return -1;
    }
    return 0;
}

// Returns 0 when all is well, -1 for an error and 1 for a question the user may confirm. With a
// single field given, readiness and the detail rows are skipped and only the matching record rules
// run.
int32_t VerifyRecord(TKind kind, IUlv_ZXFJKC_SBZB& record, std::string_view prop,
                     framework::IErrorInfo& error) {
    if (prop.empty()) {
        if (!record.IsReady()) {
            error.SetError(1, record.GetLastError()->GetErrorMsg());
            return -1;
        }
        auto rows = record.GetSBMXBs();
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto row = rows->GetSBMXB(i);
            if (row->GetBGLX() == BGLXDeleted) continue;
            // The row rules read the year from the row itself, so it is brought in line with the
            // record before they run. This changes the row even when the check fails.
            row->SetND(record.GetND());
            // The row keeps the bare message in its own error object, while the record's gets it
            // with the row number in front. Deleted rows still count in that number: if the first
            // is deleted, a fault in the next is reported for row 2.
            if (VerifyRow(*row, {}, *row->GetLastError()) != 0) {
                error.SetError(
                    1, rtl::Format("【明细行%d】", {i + 1}) + row->GetLastError()->GetErrorMsg());
                return -1;
            }
        }
    }
    const auto& rules = RecordRules(kind);
    std::string question;
    for (const auto& rule : rules) {
        if (!prop.empty() && prop != rule.Field) continue;
        const std::string message = rule.Check(record);
        if (message.empty()) continue;
        if (!rule.Question) {
            error.SetError(1, message);
            return -1;
        }
        // The question is only remembered here, since a later rule may still find an error, and an
        // error outranks it. Of several questions the first is kept.
        if (question.empty()) question = message;
    }
    if (question.empty()) return 0;
    error.SetError(1, question);
    return 1;
}

}  // namespace deductcore
