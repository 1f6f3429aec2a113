#include "withholdview/reportfill/f_ReportEditRules.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace withholdview::reportedit {

namespace {

const std::vector<TBinding> CommonFirst = {
    {"SRE", "edtSRE", false},
    {"MSSD", "edtMSSD", false},
    {"BQZXKC.JBYLAOBXF", "edtJBYLAOBXF", false},
    {"BQZXKC.JBYLBXF", "edtJBYLBXF", false},
    {"BQZXKC.SYBXF", "edtSYBXF", false},
    {"BQZXKC.ZFGJJ", "edtZFGJJ", false},
    {"BQZXKC.BQZXKCHJ", "edtBQZXKCHJ", true},
};

std::vector<TBinding> Join(std::vector<TBinding> first, const std::vector<TBinding>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

// The other deductions of wages and the annual bonus, and the three fields after them.
static const std::vector<TBinding> WageOther = {
    {"BQQTKC.NJ", "edtNJ", false},
    {"BQQTKC.SYJKBX", "edtSYJKBX", false},
    {"BQQTKC.SYYLBX", "edtSYYLBX", false},
    {"BQQTKC.QT", "edtQT", false},
    {"BQQTKC.BQQTKCHJ", "edtBQQTKCHJ", true},
};
static const std::vector<TBinding> WageTax = {
    {"JMSE", "edtJMSE", false},
    {"YKJSE", "edtYKJSE", true},
    {"BZ", "edtBZ", false},
};

const std::vector<TBinding>& BindingsOf(TEditKind kind) {
    static const std::vector<TBinding> gzxj =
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
    static const std::vector<TBinding> lwbc =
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
    static const std::vector<TBinding> gcsd =
        Join(CommonFirst, {
                              {"BQQTKC.QT", "edtQT1", false},
                              {"BQQTKC.BQQTKCHJ", "edtBQQTKCHJ1", true},
                              {"JMSE", "edtJMSE1", false},
                              {"YKJSE", "edtYKJSE1", true},
                              {"BZ", "edtBZ1", false},
                              {"ZYKCDJZE", "edtZYKCDJZE3", false},
                              {"FY", "edtFY", true},
                          });
    static const std::vector<TBinding> qnj =
        Join(Join(Join(CommonFirst, WageOther), WageTax),
             {
                 {"ZYKCDJZE", "edtZYKCDJZE", false},
                 {"YGZXJSDYJCFYECE", "edtYGZXJYJCFYBZCE", true},
             });
    static const std::vector<TBinding> njlq = {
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

const TEditLayout& LayoutOf(TEditKind kind) {
    static const TEditLayout gzxj{"0101", {}, "pnlQT_GZXJ", {}, true, false, true, 570, 560};
    static const TEditLayout lwbc{
        "0401",       {{"一般劳务报酬所得", "0401"}, {"其他劳务报酬所得", "0499"}},
        "pnlQT_LWBC", {},
        true,         true,
        false,        322,
        528};
    static const TEditLayout gcsd{"0500", {}, "pnlQT_GSSD_TXQSYF", {}, true, true, false, 250, 455};
    static const TEditLayout txq{"0600", {}, "pnlQT_GSSD_TXQSYF", {}, true, true, false, 250, 455};
    static const TEditLayout qnj{"0103", {},  "pnlQT_GZXJ", {"pnlZXKC", "pnlZXFJKC"}, true, false,
                                 false,  320, 525};
    static const TEditLayout njlq{"0110", {}, "pnlQT_NJLQ", {}, false, false, false, 337, 436};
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

const std::vector<const char*>& PensionEdits() {
    static const std::vector<const char*> edits{"edtSYYLBX", "edtSYYLBX3", "edtNJLQ_SYYLBX"};
    return edits;
}

const std::vector<const char*>& SpecialDeductionEdits() {
    static const std::vector<const char*> edits{"edtZNJYZCLJ", "edtZFDKLXZCLJ", "edtZFZJZCLJ",
                                                "edtSYLRZCLJ", "edtJXJYZCLJ"};
    return edits;
}

bool ParseVerifyInfos(const std::string& json, std::vector<TVerifyEntry>& entries) {
    entries.clear();
    // The answer of one row: a handful of entries, never deep.
    constexpr size_t MaxText = 1 << 20;
    constexpr size_t MaxEntries = 1000;
    if (json.size() > MaxText) return false;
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
    if (averageWage == 0 && fundCap == 0 && annuityCap == 0) return {};
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "温馨提示：本地区月平均工资为：%.2f元，公积金可扣除上限为：%."
                  "2f元，年金可扣除上限为：%.2f元",
                  averageWage, fundCap, annuityCap);
    return buf;
}

}  // namespace withholdview::reportedit
