/*
 * Supplies the fixed tables behind the income-row editor and interprets the answer of a row check.
 * An edit kind is looked up twice: BindingsOf gives its pairs of field path and control name,
 * LayoutOf its new-row code, panels and heights, so a new kind needs a branch in both switches.
 * The binding lists are put together from shared pieces and handed out by reference; the layouts
 * and name lists are compile-time constants. For a check, ParseVerifyInfos turns the JSON into
 * entries and VerifyOutcome turns those into pass or refuse.
 */
#include "withholdview/reportfill/f_ReportEditRules.h"

#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "rtl/PluginOwned.h"

namespace withholdview::reportedit {

namespace {

// Heads four of the five lists, so a change here reaches GZXJ, LWBC, QNJ and the list shared by
// GCSD and TXQSYFSD. NJLQ names its own controls instead.
constexpr TBinding CommonFirst[] = {
    {"SRE", "edtSRE", false},
    {"MSSD", "edtMSSD", false},
    {"BQZXKC.JBYLAOBXF", "edtJBYLAOBXF", false},
    {"BQZXKC.JBYLBXF", "edtJBYLBXF", false},
    {"BQZXKC.SYBXF", "edtSYBXF", false},
    {"BQZXKC.ZFGJJ", "edtZFGJJ", false},
    {"BQZXKC.BQZXKCHJ", "edtBQZXKCHJ", true},
};

std::vector<TBinding> Join(std::span<const TBinding> first, std::span<const TBinding> then) {
    std::vector<TBinding> joined(first.begin(), first.end());
    joined.insert(joined.end(), then.begin(), then.end());
    return joined;
}

// Lets a braced list stand as the second part. The span merely views the list's backing array,
// which ends with the caller's full expression, so the elements have to be copied before this
// returns.
std::vector<TBinding> Join(std::span<const TBinding> first, std::initializer_list<TBinding> then) {
    return Join(first, std::span<const TBinding>(then.begin(), then.size()));
}

// The other deductions of wages and the annual bonus, and the three fields after them.
constexpr TBinding WageOther[] = {
    {"BQQTKC.NJ", "edtNJ", false},
    {"BQQTKC.SYJKBX", "edtSYJKBX", false},
    {"BQQTKC.SYYLBX", "edtSYYLBX", false},
    {"BQQTKC.QT", "edtQT", false},
    {"BQQTKC.BQQTKCHJ", "edtBQQTKCHJ", true},
};
constexpr TBinding WageTax[] = {
    {"JMSE", "edtJMSE", false},
    {"YKJSE", "edtYKJSE", true},
    {"BZ", "edtBZ", false},
};

// The bindings of each kind, built once from the shared parts.
struct TBindingTables {
    // Filled by position in MakeBindingTables and unpacked by position in BindingsOf. All five
    // have one type, so a swapped pair would compile and give a kind the wrong bindings.
    std::vector<TBinding> gzxj, lwbc, gcsd, qnj, njlq;
};

TBindingTables MakeBindingTables() {
    // Read the joins from the inside out: 7 common bindings, 5 of WageOther, JCFY, 3 of WageTax
    // and 7 more, 23 in all. JCFY can sit between the two wage parts because they are separate
    // arrays.
    const std::vector<TBinding> gzxj =
        Join(Join(Join(Join(CommonFirst, WageOther), {{"BQQTKC.JCFY", "cbxJCFY", false}}), WageTax),
             {
                 {"LJZXFJKC.ZNJYZC", "edtZNJYZCLJ", false},
                 {"LJZXFJKC.ZFDKLXZC", "edtZFDKLXZCLJ", false},
                 {"LJZXFJKC.ZFZJZC", "edtZFZJZCLJ", false},
                 {"LJZXFJKC.JXJYZC", "edtJXJYZCLJ", false},
                 {"LJZXFJKC.SYLRZC", "edtSYLRZCLJ", false},
                 {"LJZXFJKC.BQZXFJKCHJ", "edtZXFJKCHJLJ", true},
                 {"ZYKCDJZE", "edtZYKCDJZE", false},
             });
    // The paths largely repeat the wage list but lead to other controls, so a control has to be
    // looked up through its kind and cannot be derived from the path: ZYKCDJZE ends in 2 here
    // while its neighbours end in 3.
    const std::vector<TBinding> lwbc =
        Join(CommonFirst, {
                              {"BQQTKC.SYJKBX", "edtSYJKBX3", false},
                              {"BQQTKC.SYYLBX", "edtSYYLBX3", false},
                              {"BQQTKC.QT", "edtQT3", false},
                              {"BQQTKC.BQQTKCHJ", "edtBQQTKCHJ3", true},
                              {"JMSE", "edtJMSE3", false},
                              {"YKJSE", "edtYKJSE3", true},
                              {"BZ", "edtBZ3", false},
                              {"ZYKCDJZE", "edtZYKCDJZE2", false},
                              {"FY", "edtFY", true},
                          });
    const std::vector<TBinding> gcsd =
        Join(CommonFirst, {
                              {"BQQTKC.QT", "edtQT1", false},
                              {"BQQTKC.BQQTKCHJ", "edtBQQTKCHJ1", true},
                              {"JMSE", "edtJMSE1", false},
                              {"YKJSE", "edtYKJSE1", true},
                              {"BZ", "edtBZ1", false},
                              {"ZYKCDJZE", "edtZYKCDJZE3", false},
                              {"FY", "edtFY", true},
                          });
    // The wage list without JCFY and the cumulative deductions: 7 + 5 + 3 shared bindings and 2 of
    // its own, 17 in all.
    const std::vector<TBinding> qnj = Join(Join(Join(CommonFirst, WageOther), WageTax),
                                           {
                                               {"ZYKCDJZE", "edtZYKCDJZE", false},
                                               {"YGZXJSDYJCFYECE", "edtYGZXJYJCFYBZCE", true},
                                           });
    const std::vector<TBinding> njlq = {
        {"SRE", "edtNJLQ_SRE", false},
        {"YWSJFE", "edtYWSJFE", false},
        {"QBJFE", "edtQBJFE", false},
        {"FTYFS", "cbxFTYFS", false},
        {"SFYCXLQ", "cbxSFYCXLQ", false},
        {"MSSD", "edtNJLQ_MSSD", false},
        {"BQQTKC.SYJKBX", "edtNJLQ_SYJKBX", false},
        {"BQQTKC.SYYLBX", "edtNJLQ_SYYLBX", false},
        {"BQQTKC.QT", "edtNJLQ_QT", false},
        {"BQQTKC.BQQTKCHJ", "edtNJLQ_BQQTKCHJ", true},
        {"ZYKCDJZE", "edtNJLQ_ZYKCDJZE", false},
        {"JMSE", "edtNJLQ_JMSE", false},
        {"YKJSE", "edtNJLQ_YJSE", true},
        {"BZ", "edtNJLQ_BZ", false},
    };
    return {gzxj, lwbc, gcsd, qnj, njlq};
}

}  // namespace

const std::vector<TBinding>& BindingsOf(TEditKind kind) {
    // Ended by the plug-in's free.
    static rtl::TPluginOwned<const TBindingTables> tables;
    const auto& [gzxj, lwbc, gcsd, qnj, njlq] = tables.Get(MakeBindingTables);
    // NJLQ breaks out to the final return, so every path returns a list. With no default label, a
    // compiler can warn when a new kind is left out.
    switch (kind) {
        case TEditKind::GZXJ:
            return gzxj;
        case TEditKind::LWBC:
            return lwbc;
        case TEditKind::GCSD:
        case TEditKind::TXQSYFSD:
            return gcsd;
        case TEditKind::QNJ:
            return qnj;
        case TEditKind::NJLQ:
            break;
    }
    return njlq;
}

namespace {
constexpr std::pair<const char*, const char*> LwbcChoices[]{{"一般劳务报酬所得", "0401"},
                                                            {"其他劳务报酬所得", "0499"}};
constexpr const char* QnjHiddenPanels[]{"pnlZXKC", "pnlZXFJKC"};
}  // namespace

// The members are filled by position. QNJ, for example, shares the panel pnlQT_GZXJ with the wage
// item but hides two panels, shows SRMS, not FY or JCFY, and takes heights of 320 and 525.
const TEditLayout& LayoutOf(TEditKind kind) {
    static constexpr TEditLayout gzxj{"0101", {}, "pnlQT_GZXJ", {}, true, false, true, 570, 560};
    static constexpr TEditLayout lwbc{"0401", LwbcChoices, "pnlQT_LWBC", {}, true,
                                      true,   false,       322,          528};
    static constexpr TEditLayout gcsd{"0500", {}, "pnlQT_GSSD_TXQSYF", {}, true, true, false,
                                      250,    455};
    static constexpr TEditLayout txq{"0600", {}, "pnlQT_GSSD_TXQSYF", {}, true, true, false,
                                     250,    455};
    static constexpr TEditLayout qnj{"0103", {},  "pnlQT_GZXJ", QnjHiddenPanels, true, false,
                                     false,  320, 525};
    static constexpr TEditLayout njlq{"0110", {}, "pnlQT_NJLQ", {}, false, false, false, 337, 436};
    switch (kind) {
        case TEditKind::GZXJ:
            return gzxj;
        case TEditKind::LWBC:
            return lwbc;
        case TEditKind::GCSD:
            return gcsd;
        case TEditKind::TXQSYFSD:
            return txq;
        case TEditKind::QNJ:
            return qnj;
        case TEditKind::NJLQ:
            break;
    }
    return njlq;
}

const char* ModeSuffix(int mode) {
    if (mode == ModeAdd) return " 新增";
    if (mode == ModeEdit) return " 编辑";
    return " 浏览";
}

// These are the controls bound to BQQTKC.SYYLBX: the first for GZXJ and QNJ, the second for LWBC,
// the third for NJLQ. A control renamed in the bindings has to be renamed here too.
std::span<const char* const> PensionEdits() {
    static constexpr const char* edits[]{"edtSYYLBX", "edtSYYLBX3", "edtNJLQ_SYYLBX"};
    return edits;
}

std::span<const char* const> SpecialDeductionEdits() {
    static constexpr const char* edits[]{"edtZNJYZCLJ", "edtZFDKLXZCLJ", "edtZFZJZCLJ",
                                         "edtSYLRZCLJ", "edtJXJYZCLJ"};
    return edits;
}

// On false the vector may still hold the entries read before the bad element: [{}, 5] fails with
// one entry in it. Use the entries only after true. An empty array succeeds with no entries, which
// VerifyOutcome then refuses.
bool ParseVerifyInfos(const std::string& json, std::vector<TVerifyEntry>& entries) {
    entries.clear();
    // The answer of one row: a handful of entries, never deep.
    constexpr size_t MaxText = 1 << 20;
    constexpr size_t MaxEntries = 1000;
    if (json.size() > MaxText) return false;
    // The third argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and is tested below.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array() || doc.size() > MaxEntries) return false;
    auto text = [](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const auto& o : doc) {
        if (!o.is_object()) return false;
        TVerifyEntry e;
        e.PropName = text(o, "PropName");
        e.ErrorMsg = text(o, "ErrorMsg");
        // Exactly "Hint" makes a warning. A missing, non-string or differently written type counts
        // as an error, so an unknown answer blocks instead of passing.
        e.Hint = text(o, "Type") == "Hint";
        entries.push_back(std::move(e));
    }
    return true;
}

int VerifyOutcome(const std::vector<TVerifyEntry>& entries) {
    if (entries.empty()) return -1;
    for (const auto& e : entries)
        if (!e.Hint) return -1;
    return 0;
}

std::string TipText(double averageWage, double fundCap, double annuityCap) {
    // One value other than 0 is enough for the line; the others then appear as 0.00.
    if (averageWage == 0 && fundCap == 0 && annuityCap == 0) return {};
    char buf[512];
    // The size limit makes snprintf cut an overlong text at 511 bytes plus the terminator instead
    // of writing past the buffer.
    std::snprintf(buf, sizeof buf,
                  "温馨提示：本地区月平均工资为：%.2f元，公积金可扣除上限为：%."
                  "2f元，年金可扣除上限为：%.2f元",
                  averageWage, fundCap, annuityCap);
    return buf;
}

}  // namespace withholdview::reportedit
