/*
 * Turns plain values such as counts, codes, flags and cell texts into decisions for the
 * calculation and declaration views, without touching a widget. The tab table is the common base:
 * TabOfCode, VisibleTabs and FirstTab all speak in its indexes, so counts handed in must follow
 * its order. Apart from that constant table nothing is kept between calls, and only
 * ApplyCanDeclareRefusal writes into its caller's objects.
 */
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Text.h"
#include "viewlib/grid/Columns.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"

namespace withholdview::calctax {

namespace {
constexpr const char* Wage = "Ulv_YKYJ_CalcTax.dat";
constexpr const char* NonWage = "Ulv_YKYJ_CalcTax_FGZXJ.dat";

// A cell's text as a number: thousands separators and a trailing "%" left out; 0 when empty.
rtl::Currency Number(const QString& text) {
    QString t = text.trimmed();
    t.remove(u',');
    if (t.endsWith(u'%')) t.chop(1);
    // Text that does not parse counts as zero too, so it sorts level with an empty cell.
    // "1,234.50" gives 1234.5 and "20%" gives 20, not 0.2, which is enough to compare rates with
    // each other.
    return rtl::Currency::TryParse(t.toStdString()).value_or(rtl::Currency());
}
}  // namespace

const std::array<TCalcTab, TabCount>& CalcTabs() {
    // A row's position is its tab index. Moving a row also means changing the literal indexes in
    // FirstTab and the wage index 0 in VisibleTabs.
    static const std::array<TCalcTab, TabCount> tabs{{
        {"btnGJXJ", "正常工资薪金所得", "0100", Wage, TDetailKind::Wages},
        {"btnLWBC", "劳务报酬所得", "0400", NonWage, TDetailKind::Labour},
        {"btnGCSD", "稿酬所得", "0500", NonWage, TDetailKind::Other},
        {"btnTXQSD", "特许权使用费所得", "0600", NonWage, TDetailKind::Other},
        {"btnQNJ", "全年一次性奖金收入", "0103", "Ulv_YKYJ_CalcTax_QNJ.dat", TDetailKind::Bonus},
        {"btnNJLQ", "企业年金", "0110", "Ulv_YKYJ_CalcTax_NJLQ.dat", TDetailKind::Annuity},
    }};
    return tabs;
}

int TabOfCode(const std::string& code) {
    for (int i = 0; i < TabCount; ++i)
        if (code == CalcTabs()[i].Code) return i;
    return -1;
}

std::array<bool, TabCount> VisibleTabs(const std::array<int32_t, TabCount>& counts) {
    std::array<bool, TabCount> visible{};
    bool any = false;
    // `any` stands last so that the assignment runs for every tab; placed first, it would
    // short-circuit and leave the tabs after the first counted one hidden. Counts {0, 3, 0, 0, 2,
    // 0} show tabs 1 and 4.
    for (int i = 0; i < TabCount; ++i) any = (visible[i] = counts[i] > 0) || any;
    if (!any) visible[0] = true;
    return visible;
}

int FirstTab(const std::array<bool, TabCount>& visible) {
    // Wages, franchise, royalty, labour, annual bonus, annuity.
    for (int i : {0, 3, 2, 1, 4, 5})
        if (visible[i]) return i;
    // Not reached with an array from VisibleTabs, which has at least one tab set.
    return -1;
}

bool NeedsDownload(int32_t wageCount, bool downloaded, int month) {
    return wageCount > 0 && !downloaded && month != 1;
}

TColumnLook ColumnLookOf(int32_t columnType, const std::string& prop) {
    TColumnLook look;
    look.Set = true;
    switch (columnType) {
        case 0:
        case 12:
            look.CompareType = prop == "GH" ? 2 : 1;
            return look;
        case 10:
            look = {true, 1, 2, 1};
            return look;
        case 1:
        case 2:
        case 3:
            look = {true, 1, 0, 1};
            return look;
        case 6:
        case 7:
        case 8:
            look = {true, 1, 0, 2};
            return look;
        case 11:
            look = {true, 0, 1, 3};
            return look;
        default:
            // A fresh value, because `look` already has Set true and would replace the column's
            // defaults with zeros.
            return {};
    }
}

TFooterRule FooterRuleOf(const std::string& prop, int32_t columnType, const std::string& tag) {
    // The rules by name come before the rule by type, so a rate column of type 2 gets "--" and no
    // sum.
    if (prop == "SSKCS" || prop == "SL") return {viewlib::stCount, QStringLiteral("--"), 1};
    if (prop == "GH") return {viewlib::stCount, QStringLiteral("合计"), 0};
    if (prop == "XM") return {viewlib::stCount, QStringLiteral("记录数：0"), 0};
    // A tag other than empty or "1" switches the sum off; such a column falls through to the empty
    // rule.
    if ((columnType == 2 || columnType == 3) && prop != "BQQTKC.JCFY" &&
        (tag.empty() || tag == "1"))
        return {viewlib::stSum, QStringLiteral("#,##0.00;-#,##0.00"), 1};
    return {};
}

bool RowMatches(const std::string& gh, const std::string& xm, const std::string& zzhm,
                const std::string& findGH, const std::string& findXM, const std::string& findZZHM) {
    auto in = [](const std::string& field, const std::string& find) {
        return find.empty() || field.find(find) != std::string::npos;
    };
    return in(gh, findGH) && in(xm, findXM) && in(zzhm, findZZHM);
}

int PageSizeOf(const QString& text) {
    bool ok = false;
    // Read as 64 bits so that "3000000000" is held to 10000; as an int it would fail to parse and
    // give 1.
    const long long size = text.trimmed().toLongLong(&ok);
    if (!ok) return 1;
    return static_cast<int>(std::clamp<long long>(size, 1, MaxPageSize));
}

bool PageSizeAccepted(const QString& text) {
    bool ok = false;
    const long long size = text.trimmed().toLongLong(&ok);
    // Nothing is corrected here: "0" and "20000" are refused, while PageSizeOf turns them into 1
    // and 10000.
    return ok && size >= 1 && size <= MaxPageSize;
}

TPaging PagingOf(int count, int pageSize, int page) {
    TPaging p;
    // Clamped before it serves as the divisor, so a size of 0 cannot divide by zero.
    pageSize = std::clamp(pageSize, 1, MaxPageSize);
    p.Count = std::max(count, 0);
    // Rounds up: 45 rows at 20 a page give (45 + 19) / 20 = 3 pages. Asking for page 5 then yields
    // page 3, First 40 and 5 rows. Without rows there are 0 pages but Page stays 1, so the info
    // reads "1/0".
    p.Pages = (p.Count + pageSize - 1) / pageSize;
    p.Page = std::clamp(page, 1, std::max(p.Pages, 1));
    p.First = std::min((p.Page - 1) * pageSize, p.Count);
    p.Rows = std::min(pageSize, p.Count - p.First);
    p.Prev = p.Page > 1;
    p.Next = p.Page < p.Pages;
    p.Info = QStringLiteral("%1/%2").arg(p.Page).arg(p.Pages);
    p.RecCount = QStringLiteral("共%1条记录").arg(p.Count);
    return p;
}

std::string ExportFileName(const std::string& chosen) {
    std::string name = rtl::Trim(chosen);
    // The length test keeps size() - 5 from wrapping round on short names. "a.XLSX" stays as it
    // is, "a.xls" becomes "a.xls.xlsx".
    const std::string ext = name.size() >= 5 ? rtl::LowerCase(name.substr(name.size() - 5)) : "";
    if (ext != ".xlsx") name += ".xlsx";
    return name;
}

int CompareCalcCells(const QString& a, const QString& b, const QString& prop) {
    // The columns compared as texts.
    static constexpr const char* texts[]{"GH", "XM", "ZZLX", "ZZHM", "SDXM"};
    if (std::any_of(std::begin(texts), std::end(texts),
                    [&prop](const char* text) { return prop == QLatin1StringView(text); }))
        return framework::GlobalVarsBaseFuncs()->CompareStr(a.toStdString(), b.toStdString());
    // By value "9.50" comes before "1,000.00"; as texts they would sort the other way round.
    const rtl::Currency x = Number(a), y = Number(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

std::string SummaryCodeOf(const std::string& code) { return code == "0100" ? "0101" : code; }

QString Amount(rtl::Currency value) { return QString::fromStdString(value.Round(2).ToString(2)); }

QString Rate(rtl::Currency value) { return QString::fromStdString(withholdcore::RateText(value)); }

TActionButtons ActionButtonsOf(int32_t sblx, int32_t sbbz, int32_t sbfkbz, int32_t zfbz) {
    auto button = [](const char* caption, const char* tag) {
        return TActionButton{true, QString::fromUtf8(caption), QString::fromUtf8(tag)};
    };
    const TActionButton declare = button("发送申报", "Declare");
    const TActionButton feedback = button("获取反馈", "FeedBack");
    // Has to precede the sbbz <= 1 rule, which matches these records as well and would lose the
    // revoke button.
    if (sblx == 1 && sbbz < 2) return {declare, button("撤销更正", "RevokeAmend")};
    // A lone action takes the second button; the empty braces leave One invisible.
    if (sbfkbz == 4 || sbbz <= 1) return {{}, declare};
    if (sbfkbz == 5) return {{}, feedback};
    // Must come before the plain sbfkbz == 3 rule. With sbbz 2 and sbfkbz 3, zfbz 2 offers
    // feedback, while zfbz 0 offers invalidation and correction.
    if (sbfkbz == 3 && (zfbz == -1 || zfbz == 2)) return {{}, feedback};
    if (sbfkbz == 3)
        return {button("作废申报", "InvalidDeclare"), button("更正申报", "StartAmend")};
    if (sbfkbz == 0 && sbbz == 2) return {{}, feedback};
    return {};
}

void ApplyCanDeclareRefusal(const std::string& message, TCheckFlags& flags,
                            std::vector<std::string>& lines) {
    nlohmann::json answer;
    // With exceptions switched off, bad JSON yields a discarded value, which is no object and so
    // takes the plain-text branch below.
    if (!message.empty()) answer = nlohmann::json::parse(message, nullptr, false);
    if (message.empty() || !answer.is_object()) {
        lines.push_back(message.empty() ? "预扣预缴报告表校验不通过。" : message);
        flags.ReportValid = false;
        return;
    }
    const std::pair<const char*, bool TCheckFlags::*> known[] = {
        {"wage", &TCheckFlags::WageValid},       {"labor", &TCheckFlags::LaborValid},
        {"Royalty", &TCheckFlags::RoyaltyValid}, {"Franchise", &TCheckFlags::FranchiseValid},
        {"qnj", &TCheckFlags::BonusValid},       {"njlq", &TCheckFlags::AnnuityValid},
    };
    auto text = [](const nlohmann::json& v) {
        if (v.is_string()) return v.get<std::string>();
        // Null counts as no message, but other non-strings are dumped to text, so even a value of
        // false is shown and blocks.
        return v.is_null() ? std::string() : v.dump();
    };
    bool unknownFailed = false;
    // The caller's list may already hold lines, so only growth from here on shows that this answer
    // named something.
    const size_t before = lines.size();
    for (const auto& [key, flag] : known) {
        auto it = answer.find(key);
        if (it == answer.end()) continue;
        const std::string t = text(*it);
        if (t.empty()) continue;
        flags.*flag = false;
        lines.push_back(t);
    }
    // Second pass for the keys outside the table; their lines follow those of the known items.
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        const bool isKnown = std::any_of(std::begin(known), std::end(known),
                                         [&](const auto& k) { return it.key() == k.first; });
        const std::string t = text(it.value());
        if (isKnown || t.empty()) continue;
        unknownFailed = true;
        lines.push_back(t);
    }
    // A refusal that names nothing still refuses.
    if (lines.size() == before) {
        lines.push_back("预扣预缴报告表校验不通过。");
        unknownFailed = true;
    }
    // Ends false on every path: a known message clears an item flag, and an unknown one, or none
    // at all, sets unknownFailed. {"qnj":"x"} clears BonusValid and adds one line; {} leaves the
    // item flags alone and adds the general line.
    flags.ReportValid = flags.WageValid && flags.LaborValid && flags.RoyaltyValid &&
                        flags.FranchiseValid && flags.BonusValid && flags.AnnuityValid &&
                        !unknownFailed;
}

}  // namespace withholdview::calctax
