/*
 * Loads the agent's business parameters and the screen help from XML, and serves two built-in
 * lists about foreign persons. The help table holds the property name as code, the hint as name
 * and the caption as third column; entries can be re-pointed in memory and are written back by
 * Save, which matches them to the file by position. For the tax-bearing methods, an income item,
 * given by code or name, is turned into a count, and the list texts are cut to that many leading
 * rows. The order of the built-in rows therefore matters as much as their content.
 */
#include "codedict/f_YWCSCodeDict.h"

#include <algorithm>
#include <exception>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

// --- business parameters

void TYWCSCodeDict::Clear() {
    TCodeDict::Clear();
    FXZCFSBJG.clear();
    FSFYXLSGZ.clear();
    FBDSXSJ.clear();
}

int32_t TYWCSCodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TYWCSCodeDict.DoUpdateDict", [&] {
        // The old values go first, so after a failed load the getters return empty texts and not
        // those of the previous load.
        Clear();
        const std::string text = rtl::Trim(GetConfigXml(FLxID, CurrentKjywrID()));
        if (text.empty()) {
            ErrorInfo()->SetErrorFmt(ErrorCodeRuleMissing, RuleMissingText, {FDictName});
            return -1;
        }
        pugi::xml_document doc;
        const auto parsed =
            doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        // A parse failure gives a null node, and pugixml lets child() be called on one. Broken XML
        // and a missing XZCFSBJG element thus end in the same error below.
        const auto root = parsed ? doc.document_element() : pugi::xml_node();
        const auto xzcfsbjg = root.child("XZCFSBJG");
        if (!xzcfsbjg) {
            ErrorInfo()->SetErrorFmt(ErrorCodeRuleInvalid, RuleInvalidText, {FDictName});
            return -1;
        }
        // Only an absent element gives "-1"; one that is present but empty gives an empty text.
        // XZCFSBJG has no such default, because its absence already fails the load.
        const auto valueOf = [&](const char* name) {
            const auto node = root.child(name);
            return node ? std::string(node.text().get()) : std::string("-1");
        };
        FXZCFSBJG = xzcfsbjg.text().get();
        FSFYXLSGZ = valueOf("SFYXLSGZ");
        FBDSXSJ = valueOf("BDSXSJ");
        return 0;
    });
}

// --- follow-along help

int32_t TFollowHelpCodeDict::DoUpdateDict(int32_t) {
    // The folder and the file name are joined as they are, so the path has to end with its
    // separator.
    return ReLoadDict(framework::GetGlobalVars()->GetDUDIAppInfo()->GetConfigsPath() + FileName);
}

int32_t TFollowHelpCodeDict::ReLoadDict(std::string_view path) {
    // Failures are logged only: the error info keeps what the last load reported.
    return framework::RunGuarded(nullptr, "TFollowHelpCodeDict.ReLoadDict", [&] {
        const std::string region = framework::GetPlatformManager()->GetCurrentXZQHDM();
        // The view points into region, which must stay a named local for as long as prefix is
        // used. With region "440300" the prefix is "4403": an area code "44" or "4403" matches,
        // while the six-digit "440300" is longer than the prefix and cannot.
        const std::string_view prefix = std::string_view(region).substr(0, 4);
        Clear();
        FFileName = path;
        pugi::xml_document doc;
        const auto loaded = doc.load_file(FFileName.c_str(), pugi::parse_default);
        if (!loaded) {
            throw rtl::EFileError(
                rtl::Format("读取文件[%s]出错：%s", {FFileName, loaded.description()}));
        }
        for (auto entry : doc.document_element().children()) {
            if (entry.type() != pugi::node_element) continue;
            std::string hint = entry.attribute("Hint").value();
            // A regional hint wins where its code occurs in the region's first four digits;
            // the last such child counts.
            for (auto area : entry.children()) {
                if (area.type() != pugi::node_element) continue;
                const std::string_view code = area.attribute("XZQHDM").value();
                if (!code.empty() && prefix.find(code) != std::string_view::npos) {
                    hint = area.attribute("Hint").value();
                }
            }
            // Every element adds a row, even one without a PropName, because Save counts elements
            // in the same way to find the row of each entry.
            FTable.Add(entry.attribute("PropName").value(), std::move(hint),
                       entry.attribute("Caption").value());
        }
        FLoaded = true;
        return 0;
    });
}

// With prefix "Main" and name "Edit1", "Main_Edit1" is tried first and then "Edit1". The plain
// name also serves when the prefixed entry exists but has an empty hint.
std::string TFollowHelpCodeDict::HintByPropName(std::string_view propName,
                                                std::string_view prefix) {
    if (!FLoaded) return {};
    std::string hint;
    if (!prefix.empty()) {
        hint = FTable.NameByCode(std::string(prefix) + "_" + std::string(propName));
    }
    if (hint.empty()) hint = FTable.NameByCode(propName);
    return hint;
}

// The result is -1 only when the caption is unknown; an entry that may not be re-pointed is left
// as it is and still gives 0. The change stays in the table until Save writes it.
int32_t TFollowHelpCodeDict::SetPropNameByCaption(std::string_view caption,
                                                  std::string_view propName) {
    const int32_t index = FTable.Exts().IndexOf(caption);
    if (index < 0) return -1;
    // Only the entries of user-defined columns can be re-pointed.
    if (FTable.Codes().Item(index).find("ZDYL") != std::string::npos) {
        ReplaceTableEntry(FTable, index, std::string(propName), FTable.Names().Item(index),
                          FTable.Exts().Item(index));
    }
    return 0;
}

int32_t TFollowHelpCodeDict::Save() {
    if (FFileName.empty()) return -1;
    return framework::RunGuarded(nullptr, "TFollowHelpCodeDict.Save", [&] {
        // The file is read again and only PropName is changed, since the table lacks the regional
        // child elements and holds the hint already resolved for one region. Writing the file from
        // the table would lose both.
        pugi::xml_document doc;
        const auto loaded = doc.load_file(FFileName.c_str(), pugi::parse_default);
        if (!loaded) {
            throw rtl::EFileError(
                rtl::Format("读取文件[%s]出错：%s", {FFileName, loaded.description()}));
        }
        int32_t index = 0;
        for (auto entry : doc.document_element().children()) {
            if (entry.type() != pugi::node_element) continue;
            // The index advances before an empty code is skipped, so later elements keep their
            // rows. This relies on the file still having the elements in the order in which
            // ReLoadDict read them.
            const std::string& code = FTable.Codes().Item(index++);
            if (code.empty()) continue;
            auto attr = entry.attribute("PropName");
            if (!attr) attr = entry.append_attribute("PropName");
            attr.set_value(code.c_str());
        }
        FLoaded = true;
        if (!doc.save_file(FFileName.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
            throw rtl::EFileError(rtl::Format("保存文件[%s]出错", {FFileName}));
        }
        return 0;
    });
}

// --- who bears the tax

namespace {

// The columns are code, name and short name. The income items take leading rows by count, so
// inserting or reordering rows changes what they offer and must be matched in FDFSShortNameCount,
// FDFSReportCodes and ItemMethods.
constexpr TBuiltInRow FDFSRows[] = {
    {"0", "自行负担", "自行负担"},
    {"1", "雇主全额负担", "全额负担"},
    {"2", "雇主定额负担", "定额负担"},
    {"3", "雇主比例负担", "比例负担"},
    {"4", "雇主负担超原国税额", "超原居住国税款"},
    {"5", "实发收入", ""},
    {"6", "应纳税额", ""},
};
constexpr int32_t FDFSShortNameCount = 5;
// The declaration-file codes in the order of the codes: "2" and "3" swap.
constexpr const char* FDFSReportCodes[] = {"01", "02", "04", "03", "05", "06", "07"};

constexpr TBuiltInRow JZNSRows[] = {
    {"0.00", "不满1年"},
    {"1.00", "满1年不满5年"},
    {"5.00", "满5年不满6年"},
    {"6.00", "超过6年"},
};

// The income items that offer a choice of who bears the tax, with how many methods they offer.
struct TItemMethods {
    const char* Item;
    int32_t Count;  // -1: all
};
constexpr TItemMethods ItemMethods[] = {
    {"0101", 4}, {"0401", 2}, {"0102", -1}, {"0103", -1}, {"0104", -1},
};

// The name the income-item dictionary gives the code; empty when it cannot be had.
std::string IncomeItemName(const char* code) {
    try {
        auto sdxm = GetCodeDictService()->GetSDXMCodeDict();
        return sdxm ? sdxm->GetNameByCode(code) : std::string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TFDFSCodeDict.GetCodesByItem]") + e.what());
        return {};
    }
}

}  // namespace

TFDFSCodeDict::TFDFSCodeDict()
    : TBuiltInCodeDict("雇主负担方式", "X001", "TFDFSCodeDict", FDFSRows) {}

void TFDFSCodeDict::Clear() {
    TBuiltInCodeDict::Clear();
    FReportCodes.Clear();
}

// The report codes are added only after the base has loaded its rows, one for each row and in the
// same order, because GetReportCode goes from one list to the other by position.
int32_t TFDFSCodeDict::DoUpdateDict(int32_t flag) {
    const int32_t result = TBuiltInCodeDict::DoUpdateDict(flag);
    if (result == 0) {
        for (const char* code : FDFSReportCodes) FReportCodes.Add(code);
    }
    return result;
}

std::string TFDFSCodeDict::GetExtsText() { return FirstLines(FTable.Exts(), FDFSShortNameCount); }

// All codes are compared before any name, so a known code is answered without asking the
// income-item dictionary. An empty or unlisted item gives 0, for which the list texts are empty.
int32_t TFDFSCodeDict::EntriesOfItem(std::string_view item) {
    if (item.empty()) return 0;
    for (const auto& entry : ItemMethods) {
        if (item == entry.Item) return entry.Count;
    }
    for (const auto& entry : ItemMethods) {
        const std::string name = IncomeItemName(entry.Item);
        if (!name.empty() && rtl::SameText(item, name)) return entry.Count;
    }
    return 0;
}

// A negative or too large count means the whole list, and 0 gives an empty text. Each line,
// including the last, ends with CR LF.
std::string TFDFSCodeDict::FirstLines(const TCodeList& list, int32_t count) {
    if (count < 0 || count > list.Count()) count = list.Count();
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        text += list.Item(i);
        text += "\r\n";
    }
    return text;
}

std::string TFDFSCodeDict::GetCodesByItem(std::string_view item) {
    return FirstLines(FTable.Codes(), EntriesOfItem(item));
}

std::string TFDFSCodeDict::GetNamesByItem(std::string_view item) {
    return FirstLines(FTable.Names(), EntriesOfItem(item));
}

std::string TFDFSCodeDict::GetShortNamesByItem(std::string_view item) {
    int32_t count = EntriesOfItem(item);
    // The -1 has to be replaced before std::min, which would otherwise keep it and make FirstLines
    // return all seven rows, two of them blank. Item "0102" thus gives seven codes but five short
    // names, and "0101" gives four of each.
    if (count < 0) count = FDFSShortNameCount;
    return FirstLines(FTable.Exts(), std::min(count, FDFSShortNameCount));
}

// Code "2" is at position 2 of the table, where the report list holds "04".
std::string TFDFSCodeDict::GetReportCode(std::string_view code) {
    return FReportCodes.Item(FTable.Codes().IndexOf(code));
}

// --- years of residence

TJZNSCodeDict::TJZNSCodeDict()
    : TBuiltInCodeDict("在华居住年数", "X002", "TJZNSCodeDict", JZNSRows) {}

// --- registration

namespace {

void YWCSCodeDictInit() {
    RegisterCodeDictClass<TCodeDictKind::YWCS, TYWCSCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::HY, THYCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::FollowHelp, TFollowHelpCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::FDFS, TFDFSCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::JZNS, TJZNSCodeDict>(TCodeDictBuild::First);
}

void YWCSCodeDictFinal() {
    // These must be the same five kinds that YWCSCodeDictInit registers, with the same build.
    for (auto kind : {TCodeDictKind::YWCS, TCodeDictKind::HY, TCodeDictKind::FollowHelp,
                      TCodeDictKind::FDFS, TCodeDictKind::JZNS}) {
        UnRegisterCodeDictClass(kind, TCodeDictBuild::First);
    }
}

const framework::TUnitRegistration YWCSCodeDictRegistration(YWCSCodeDictInit, YWCSCodeDictFinal);

}  // namespace

}  // namespace codedict
