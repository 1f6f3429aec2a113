#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// The code dictionaries as every plug-in sees them: a table of code, name and a third column
// (ext) per dictionary, searched by each, and the service that hands every dictionary out.
// Plug-ins call these operations by position, so their order is binding.
//
// Texts go in and come out as UTF-8; an empty result means "no such entry". No operation raises:
// a failed load leaves the dictionary empty (or partly filled) with the reason in its error info.
namespace codedict {

// Identity, error info, loading. UpdateDict empties the dictionary and loads it again from its
// rule source: 0 when loaded, -1 with the reason in GetErrorInfo.
struct ICodeDict : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{831443AD-5D64-4EE9-95F5-D752907BA565}")
    virtual std::string GetDictName() = 0;
    // The rule-set key (PZB_NEW.LXID or PZB.LxID) or the dictionary's own kind.
    virtual std::string GetLxID() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // The flag is handed to the loader unchanged.
    virtual int32_t UpdateDict(int32_t flag) = 0;
    // Empties the dictionary and resets its error info.
    virtual void Clear() = 0;

protected:
    ~ICodeDict() = default;
};

// The three-column table and its lookups. Lookups ignore ASCII letter case; where a text occurs
// more than once, they find its last entry.
struct IBaseCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{78E72270-C09D-4120-B6A7-E89F86E1A9FE}")
    // The code of the entry with this name, else the first code the alias list keeps for it.
    virtual std::string GetCodeByName(std::string_view name) = 0;
    virtual std::string GetNameByCode(std::string_view code) = 0;
    // By name, else by ext, else by alias, else the dictionary's default code.
    virtual std::string GetCodeByNameDef(std::string_view text) = 0;
    virtual std::string GetExtByCode(std::string_view code) = 0;
    // The code of the entry whose name (else ext) is the text; for a code, that entry's name.
    virtual std::string GetCodeByNameOrExt(std::string_view text) = 0;
    // Every code (name, ext), each followed by CR LF.
    virtual std::string GetCodesText() = 0;
    virtual std::string GetNamesText() = 0;
    virtual std::string GetExtsText() = 0;
    // Entry index, -1 when absent.
    virtual int32_t IndexOfCode(std::string_view code) = 0;
    virtual int32_t IndexOfName(std::string_view name) = 0;
    virtual int32_t IndexOfExt(std::string_view ext) = 0;

protected:
    ~IBaseCodeDict() = default;
};

// Adds the codes and names of the entries that the rule set marks valid.
struct IBaseCodeDictEx : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{29B4D49B-206A-4A49-8F25-D3FFF507609A}")
    virtual std::string GetValidCodesText() = 0;
    virtual std::string GetValidNamesText() = 0;
    virtual int32_t IndexOfValidCode(std::string_view code) = 0;
    virtual int32_t IndexOfValidName(std::string_view name) = 0;

protected:
    ~IBaseCodeDictEx() = default;
};

// --- the interfaces of the individual dictionaries: identity and parent. Each one's own
// operations are declared with its dictionary, after the parent's, in their binding order.
//
// Three interfaces carry no identity of their own (the null identity here) and three share one
// ({E3A8CD86-...}); callers get those only through their typed getter, never by asking an
// object for an identity. To give an interface its operations, replace its line by a full
// declaration in the same place.
#define ULV_CODE_DICT_INTERFACE(Name, Parent, GuidText) \
    struct Name : Parent {                              \
        ULV_INTERFACE(Parent, GuidText)                 \
                                                        \
    protected:                                          \
        ~Name() = default;                              \
    }

// Certificate types. Each constant getter answers the value the dictionary holds at the call (the
// names are filled by loading). The registration types are the person-registration codes that a
// certificate kind implies.
struct IZZLXCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{46D41499-3F9C-4B9E-BFFD-B9F5D82676DB}")
    // The code the tax authority uses for a local code and back; empty when unknown.
    virtual std::string GetNewCodeByCode(std::string_view code) = 0;
    virtual std::string GetCodeByNewCode(std::string_view newCode) = 0;
    // The codes of the kinds whose holders are verified, each followed by CR LF.
    virtual std::string GetHxscCodesText() = 0;
    // Names joined by CR LF, no final line break.
    virtual std::string GetNonMainlandNamesText() = 0;
    virtual std::string GetMainlandNamesText() = 0;
    virtual std::string GetSFZCode() = 0;
    virtual std::string GetSFZName() = 0;
    // The short form of the resident identity card, "身份证".
    virtual std::string GetSFZShortName() = 0;
    virtual std::string GetWGHZCode() = 0;
    virtual std::string GetWGHZName() = 0;
    virtual std::string GetZGHZCode() = 0;
    virtual std::string GetZGHZName() = 0;
    virtual std::string GetKind30Code() = 0;
    virtual std::string GetKind30Name() = 0;
    virtual std::string GetGATXZCode() = 0;
    virtual std::string GetGATXZName() = 0;
    virtual std::string GetTWTXZCode() = 0;
    virtual std::string GetTWTXZName() = 0;
    virtual std::string GetKind40Code() = 0;
    virtual std::string GetKind40Name() = 0;
    virtual std::string GetWJRBMCode() = 0;
    virtual std::string GetWJRBMName() = 0;
    virtual std::string GetTSZJCode() = 0;
    virtual std::string GetTSZJName() = 0;
    // The fixed numbers and names of the group pseudo-persons of the special kind.
    virtual std::string GetNCXYSNumber() = 0;
    // "XX" followed by the current agent's code.
    virtual std::string GetXXNumber() = 0;
    virtual std::string GetSSGSGDZName() = 0;
    virtual std::string GetNCXYSName() = 0;
    // Special-kind code, "_" and the number.
    virtual std::string GetXXPersonKey() = 0;
    virtual std::string GetNCXYSPersonKey() = 0;
    virtual int32_t IndexOfNewCode(std::string_view newCode) = 0;
    // False for an empty code, "-1" and the mainland kinds; true for any other code.
    virtual bool IsNonMainlandKind(std::string_view code) = 0;
    // Each item enclosed in `quote`, joined by `sep`.
    virtual std::string GetNonMainlandNamesList(std::string_view sep, std::string_view quote) = 0;
    virtual std::string GetMainlandCodesList(std::string_view sep, std::string_view quote) = 0;
    virtual std::string GetKind203Code() = 0;
    virtual std::string GetKind203Name() = 0;
    virtual std::string GetKind219Code() = 0;
    virtual std::string GetKind219Name() = 0;
    virtual std::string GetKind221Code() = 0;
    virtual std::string GetKind221Name() = 0;
    virtual std::string GetKind220Code() = 0;
    virtual std::string GetKind220Name() = 0;
    virtual std::string GetYJJLZCode() = 0;
    virtual std::string GetYJJLZName() = 0;
    virtual std::string GetHZSBPersonKey() = 0;
    virtual std::string GetHZSBNumber() = 0;
    virtual std::string GetEmptyNumber() = 0;
    virtual std::string GetKind216Name() = 0;
    // The registration type a certificate kind implies; empty (and logged) when it has none.
    virtual std::string GetZRRDJZCLXByCode(std::string_view code) = 0;
    // The codes of the kinds whose numbers are checked against the identity register; borrowed,
    // valid until the next load.
    virtual const std::vector<std::string>& GetSfdsfjyCodes() = 0;
    virtual std::string GetGAJZZCode() = 0;
    virtual std::string GetGAJZZName() = 0;
    virtual std::string GetTWJZZCode() = 0;
    virtual std::string GetTWJZZName() = 0;
    // The names of the kinds a holder of this kind may also hold, joined by CR LF.
    virtual std::string GetCompanionKindNames(std::string_view name) = 0;
    virtual std::string GetGZXKZACode() = 0;
    virtual std::string GetGZXKZAName() = 0;
    virtual std::string GetGZXKZBCode() = 0;
    virtual std::string GetGZXKZBName() = 0;
    virtual std::string GetGZXKZCCode() = 0;
    virtual std::string GetGZXKZCName() = 0;
    virtual std::string GetQTGRZJCode() = 0;
    virtual std::string GetQTGRZJName() = 0;

protected:
    ~IZZLXCodeDict() = default;
};

// The income items: code, name, tax item code (征收品目), new code and sub-items per item, and
// the codes and names of the items the income rows and the tax calculation name one by one.
// The named getters answer what the last successful load set (before it, the constructor's
// codes, a few of which differ).
struct ISDXMCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{5CAC0D06-FC8F-44E0-8DA0-0B747C5E48A8}")
    // The tax item code of the entry found by name, by code, or by name, else ext, else code
    // (ByText); empty when there is none. The new code by code.
    virtual std::string GetZspmByName(std::string_view name) = 0;
    virtual std::string GetZspmByCode(std::string_view code) = 0;
    virtual std::string GetZspmByText(std::string_view text) = 0;
    virtual std::string GetSdxmNewCode(std::string_view code) = 0;
    // Named items, code then name (the code in the comment is the loaded one).
    virtual std::string GetCCZLCode() = 0;  // 0800 财产租赁所得
    virtual std::string GetCCZLName() = 0;
    virtual std::string GetCCZRCode() = 0;  // 0900 财产转让所得
    virtual std::string GetCCZRName() = 0;
    virtual std::string GetGCCode() = 0;  // 0500 稿酬所得
    virtual std::string GetGCName() = 0;
    virtual std::string GetSSGSGXHLCode() = 0;  // 0701 上市公司股息红利所得
    virtual std::string GetSSGSGXHLName() = 0;
    virtual std::string GetLWBCCode() = 0;   // 0400 劳务报酬所得 (name below)
    virtual std::string GetSBJJJCode() = 0;  // 1001 省级、部级、军级奖金
    virtual std::string GetSBJJJName() = 0;
    virtual std::string GetCCPMCode() = 0;  // 0904 财产拍卖所得及回流文物拍卖所得
    virtual std::string GetCCPMName() = 0;
    virtual std::string GetItem9901Code() = 0;  // 9901, not listed
    virtual std::string GetItem9901Name() = 0;
    virtual std::string GetTXQSYFCode() = 0;  // 0600 特许权使用费所得
    virtual std::string GetTXQSYFName() = 0;
    virtual std::string GetLWBCName() = 0;
    virtual std::string GetZCGZXJCode() = 0;  // 0101 正常工资薪金
    virtual std::string GetZCGZXJName() = 0;
    virtual std::string GetWJRYZCGZXJCode() = 0;  // 0102 外籍人员正常工资薪金
    virtual std::string GetWJRYZCGZXJName() = 0;
    virtual std::string GetQNYCXJJCode() = 0;  // 0103 全年一次性奖金收入
    virtual std::string GetQNYCXJJName() = 0;
    virtual std::string GetWJRYSYJJCode() = 0;  // 0104 外籍人员数月奖金
    virtual std::string GetWJRYSYJJName() = 0;
    virtual std::string GetItem0105Code() = 0;  // 0105, not listed
    virtual std::string GetItem0105Name() = 0;
    virtual std::string GetItem0106Code() = 0;  // 0106, not listed
    virtual std::string GetItem0106Name() = 0;
    virtual std::string GetNTYCXBCJCode() = 0;  // 0107 内退一次性补偿金
    virtual std::string GetNTYCXBCJName() = 0;
    virtual std::string GetJCLDHTBCJCode() = 0;  // 0108 解除劳动合同一次性补偿金
    virtual std::string GetJCLDHTBCJName() = 0;
    virtual std::string GetGRGQJLCode() = 0;  // 0109 个人股权激励收入
    virtual std::string GetGRGQJLName() = 0;
    virtual std::string GetQYNJCode() = 0;  // 0110 企业年金
    virtual std::string GetQYNJName() = 0;
    virtual std::string GetTQTXBTCode() = 0;  // 0111 提前退休一次性补贴
    virtual std::string GetTQTXBTName() = 0;
    virtual std::string GetXSGZRCode() = 0;  // 0903 限售股转让所得
    virtual std::string GetXSGZRName() = 0;
    virtual std::string GetItem0112Code() = 0;  // 0112, not listed
    virtual std::string GetItem0112Name() = 0;
    virtual std::string GetItem0113Code() = 0;  // 0113, not listed
    virtual std::string GetItem0113Name() = 0;
    virtual std::string GetGZXJCode() = 0;  // 0100 工资薪金所得
    virtual std::string GetGZXJName() = 0;
    virtual std::string GetJYSDCode() = 0;  // 0200 经营所得
    virtual std::string GetJYSDName() = 0;
    virtual std::string GetCBCZJYCode() = 0;  // 0301, not listed (alias 承包经营、承租经营)
    virtual std::string GetCBCZJYName() = 0;
    virtual std::string GetGRFWZRCode() = 0;  // 0902 个人房屋转让所得
    virtual std::string GetGRFWZRName() = 0;
    // Whether the code is listed and is neither a wage item (01..) nor the restricted-share item.
    virtual bool IsNonWageItem(std::string_view code) = 0;
    // Every non-wage code (name) in `quote`, joined by `sep`.
    virtual std::string GetNonWageCodesList(std::string_view sep, std::string_view quote) = 0;
    virtual std::string GetNonWageNamesList(std::string_view sep, std::string_view quote) = 0;
    // The names of a comma text of codes, each followed by "," except the one of the last code;
    // codes without a name are skipped.
    virtual std::string GetNamesByCodes(std::string_view codes) = 0;
    // The entry's sub-items ("name=value" lines): values or names joined by ",", look-ups by
    // name or by value (the first, letter case ignored). Empty, 0 or -1 for an unknown code.
    virtual std::string GetSdzmValues(std::string_view code) = 0;
    virtual std::string GetSdzmNames(std::string_view code) = 0;
    virtual int32_t IndexOfSdzmName(std::string_view code, std::string_view name) = 0;
    virtual int32_t IndexOfSdzmValue(std::string_view code, std::string_view value) = 0;
    virtual int32_t GetSdzmCount(std::string_view code) = 0;
    virtual std::string GetSdzmValue(std::string_view code, std::string_view name) = 0;
    virtual std::string GetSdzmName(std::string_view code, std::string_view value) = 0;
    virtual std::string GetGRFWCZCode() = 0;  // 0801 个人房屋出租所得
    virtual std::string GetGRFWCZName() = 0;
    virtual std::string GetQTCCZLCode() = 0;  // 0899 其他财产租赁所得
    virtual std::string GetQTCCZLName() = 0;
    virtual std::string GetGQZRCode() = 0;  // 0905 股权转让所得
    virtual std::string GetGQZRName() = 0;
    virtual std::string GetGPZRCode() = 0;  // 0901 股票转让所得
    virtual std::string GetGPZRName() = 0;
    virtual std::string GetQTCCZRCode() = 0;  // 0999 其他财产转让所得
    virtual std::string GetQTCCZRName() = 0;
    virtual std::string GetItem9999Code() = 0;  // 9999, not listed
    virtual std::string GetItem9999Name() = 0;
    virtual std::string GetSBSCGXHLCode() = 0;  // 0702 三板市场股息红利所得
    virtual std::string GetSBSCGXHLName() = 0;
    virtual std::string GetZQZJLXCode() = 0;  // 0703 证券资金利息所得
    virtual std::string GetZQZJLXName() = 0;
    virtual std::string GetGZLXCode() = 0;  // 0704 国债利息
    virtual std::string GetGZLXName() = 0;
    virtual std::string GetJRZQLXCode() = 0;  // 0705 国家发行的金融债券利息
    virtual std::string GetJRZQLXName() = 0;
    virtual std::string GetDFZFZQLXCode() = 0;  // 0706 地方政府债券利息
    virtual std::string GetDFZFZQLXName() = 0;
    virtual std::string GetCXCKLXCode() = 0;  // 0707 储蓄存款利息所得
    virtual std::string GetCXCKLXName() = 0;
    virtual std::string GetQTLXGXHLCode() = 0;  // 0799 其他利息、股息、红利所得
    virtual std::string GetQTLXGXHLName() = 0;
    virtual std::string GetWGZZJJCode() = 0;  // 1002 外国组织和国际组织奖金
    virtual std::string GetWGZZJJName() = 0;
    virtual std::string GetJYYWJJCode() = 0;  // 1003 见义勇为奖金
    virtual std::string GetJYYWJJName() = 0;
    virtual std::string GetJBXCJJCode() = 0;  // 1004 举报、协查违法犯罪奖金
    virtual std::string GetJBXCJJName() = 0;
    virtual std::string GetSHFLMJJJCode() = 0;  // 1005 社会福利募捐奖金、体彩奖金
    virtual std::string GetSHFLMJJJName() = 0;
    virtual std::string GetYJFPJJCode() = 0;  // 1006 有奖发票奖金
    virtual std::string GetYJFPJJName() = 0;
    virtual std::string GetQTORSDCode() = 0;  // 1099 其他偶然所得
    virtual std::string GetQTORSDName() = 0;
    // The four kinds of labour remuneration: codes 0401, 0402, 0403, 0499, then their names.
    virtual std::string GetYBLWBCCode() = 0;
    virtual std::string GetBXYXYLWBCCode() = 0;
    virtual std::string GetZQJJRLWBCCode() = 0;
    virtual std::string GetQTLWBCCode() = 0;
    virtual std::string GetYBLWBCName() = 0;
    virtual std::string GetBXYXYLWBCName() = 0;
    virtual std::string GetZQJJRLWBCName() = 0;
    virtual std::string GetQTLWBCName() = 0;

protected:
    ~ISDXMCodeDict() = default;
};

// Countries and regions; the names of the four Chinese areas are their short names (ext).
struct IGJDQCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{558AD0C5-DAF5-4A02-9CF9-3D2DD95002C3}")
    virtual std::string GetChinaCode() = 0;
    virtual std::string GetChinaName() = 0;
    virtual std::string GetHongKongCode() = 0;
    virtual std::string GetHongKongName() = 0;
    virtual std::string GetMacaoCode() = 0;
    virtual std::string GetMacaoName() = 0;
    virtual std::string GetTaiwanCode() = 0;
    virtual std::string GetTaiwanName() = 0;
    // Meant for area codes: false for Taiwan, true otherwise.
    virtual bool IsSpecialAreaCode(std::string_view code) = 0;
    virtual bool IsSpecialAreaName(std::string_view name) = 0;
    // The short names a holder of the certificate kind may have as nationality, as lines.
    virtual std::string GetAreasByZzlx(std::string_view zzlx) = 0;

protected:
    ~IGJDQCodeDict() = default;
};

struct IBIZHCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{AE667F8B-C1E3-4840-97BF-4E8B85F80F5C}")
    virtual std::string GetRMBCode() = 0;
    virtual std::string GetRMBName() = 0;

protected:
    ~IBIZHCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(ISYGSCodeDict, IBaseCodeDict, "{3658AFF7-1DD8-4998-889C-C5043E981063}");

// Positions; the fixed codes and names do not depend on the loaded list.
struct IZIWUCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{648C5159-A1D8-4E2A-9473-AE1555970722}")
    virtual std::string GetGCCode() = 0;
    virtual std::string GetGCName() = 0;
    virtual std::string GetZCCode() = 0;
    virtual std::string GetZCName() = 0;
    virtual std::string GetPTCode() = 0;
    virtual std::string GetPTName() = 0;

protected:
    ~IZIWUCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IXELICodeDict, IBaseCodeDict, "{8637B00A-0986-452B-A35E-2080CA79140D}");

// Occupations in two levels: the table holds the first level; each has its children.
struct IZIYECodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{63B2CE1C-A31B-4C2E-8040-4F6B1D335AAC}")
    // The children of the first-level entry with this name, as lines.
    virtual std::string GetChildCodesText(std::string_view name) = 0;
    virtual std::string GetChildNamesText(std::string_view name) = 0;
    virtual std::string GetChildCodeByName(std::string_view name, std::string_view childName) = 0;
    virtual std::string GetChildNameByCode(std::string_view code, std::string_view childCode) = 0;
    virtual std::string GetSecondCodeByName(std::string_view name) = 0;

protected:
    ~IZIYECodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IDJLXCodeDict, IBaseCodeDict, "{830561B9-BEE1-4ACF-9CE4-5F7B98D0A072}");

// The individual income tax formulas: the built-in rate tables and, per income item, the
// formula sets of the encrypted "JSGSConfig.dat". Amounts are fixed-point money; rates are
// percent (3 % is 3.0000) from the tables and fractions (3 % is 0.0300) from the formulas; an
// empty month is the current income month where said. Nothing raises: failures are reported
// through GetErrorInfo.
struct IJSGSCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{0B63F279-613A-4580-B19D-CE4D7678E11F}")
    // The monthly table of the month (before "201710" the old one) by tax (kind 1), after-tax
    // (2) or taxable amount (3), the value in yuan; no bracket (or another kind) gives 0 and 0.
    virtual void GetRateByTable(int32_t kind, std::string_view month, double value,
                                rtl::Currency& rate, rtl::Currency& quick) = 0;
    // Tax, rate (fraction) and quick deduction of the amount for the item. Wage items from
    // "201710" on use the monthly table by taxable amount, every other item its formula set;
    // `userParams` "name,value/..." fills names of its formulas. `kindCode` with "9" as second
    // character reads the rate as a floating-point number. 0, or -1 with the error info set and
    // the outputs as far as they were computed.
    virtual int32_t GetSeSlSskcs(std::string_view item, rtl::Currency amount, rtl::Currency& se,
                                 rtl::Currency& sl, rtl::Currency& sskcs, std::string_view month,
                                 std::string_view kindCode, std::string_view userParams) = 0;
    // One output of GetSeSlSskcs each. They answer what it left in that output whether it
    // succeeded or not: a caller must check GetErrorInfo to tell a failure from a result.
    virtual rtl::Currency GetSe(std::string_view item, rtl::Currency amount, std::string_view month,
                                std::string_view kindCode, std::string_view userParams) = 0;
    virtual rtl::Currency GetSl(std::string_view item, rtl::Currency amount, std::string_view month,
                                std::string_view kindCode, std::string_view userParams) = 0;
    // The rate percentages of the item's brackets valid in the month, "00" first, sorted, each
    // followed by CR LF; empty for an empty item or month, or an item without brackets.
    virtual std::string GetSlList(std::string_view item, std::string_view month) = 0;
    virtual rtl::Currency GetSskcs(std::string_view item, rtl::Currency amount,
                                   std::string_view month, std::string_view kindCode,
                                   std::string_view userParams) = 0;
    // The rate (fraction, at most 1) of the item's first bracket valid in the month that names
    // one; 1 without such a bracket, 0 for an empty item.
    virtual rtl::Currency GetDefaultSl(std::string_view item, std::string_view month) = 0;
    // The after-tax table: variant 1 takes the higher rate where two brackets overlap, any
    // other variant the lower one; an amount of 0 or below gives 3 % and 0.
    virtual void GetRateByAfterTaxAmount(int32_t variant, rtl::Currency amount, rtl::Currency& rate,
                                         rtl::Currency& quick) = 0;
    // Whether the month is not below "201710".
    virtual bool IsAnnualTableMonth(std::string_view month) = 0;
    // The annual table like GetRateByTable; false (error code 1) for a month before "201710".
    virtual bool GetAnnualRate(int32_t kind, std::string_view month, double value,
                               rtl::Currency& rate, rtl::Currency& quick) = 0;
    // The basic deduction of the year up to the month: the months from the later of January and
    // the entry month up to the earlier of `month` and the leave month, each month's deduction
    // of the comprehensive parameters. `params` may hold "RZRQ" and "LZRQ" ("yyyymmdd") as
    // "NAME=value;" pairs. False (error code 1) for a month that is not valid.
    virtual bool GetJCFY(std::string_view month, rtl::Currency& total, std::string_view params) = 0;

protected:
    ~IJSGSCodeDict() = default;
};

// Treaty rates by income item and month ("YYYYMM").
struct IXDSLCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{C26D9606-A2B3-4778-A577-0305DC1EB1BA}")
    virtual std::string GetRatesCommaText(std::string_view item, std::string_view month) = 0;
    virtual std::string GetRatesText(std::string_view item, std::string_view month) = 0;
    // The position of the rate text in the item's rates, -1 when absent; 0 when no entry holds
    // the item.
    virtual int32_t IndexOfRate(std::string_view item, std::string_view rate,
                                std::string_view month) = 0;

protected:
    ~IXDSLCodeDict() = default;
};

// The business parameters of the current agent's rule file.
struct IYWCSCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{7600759A-8868-4B5C-B671-AFC5FD85FCC7}")
    virtual std::string GetXZCFSBJG() = 0;
    // "-1" when the rule file has no such value.
    virtual std::string GetSFYXLSGZ() = 0;
    virtual std::string GetBDSXSJ() = 0;

protected:
    ~IYWCSCodeDict() = default;
};

// The branch offices of the head-office table.
struct IZFJGCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{0FB11391-4EDA-4322-9A05-460C9BC4B266}")
    // Whether the current agent record lacks its office code though the table is loaded.
    virtual bool CheckNeedUpdateXSJGDM() = 0;
    // Whether the last load found a rule file.
    virtual bool IsLoaded() = 0;

protected:
    ~IZFJGCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IZSPMCodeDict, IBaseCodeDict, "{92D656EF-C1E0-4B23-985E-C8073E0FED63}");
ULV_CODE_DICT_INTERFACE(INSRZTCodeDict, IBaseCodeDict, "{2B14ECFC-2C41-4552-B78F-69FB8F3D5894}");
ULV_CODE_DICT_INTERFACE(INSRXBCodeDict, IBaseCodeDict, "{1A1882EB-956A-4B26-A33F-337F8CEF956D}");

// Places of payment; each getter reads the loaded list.
struct IZIFDCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{4A917439-3FEF-4359-94E8-319C569B1DC5}")
    virtual std::string GetJNCode() = 0;
    virtual std::string GetJNName() = 0;
    virtual std::string GetJNWCode() = 0;
    virtual std::string GetJNWName() = 0;
    virtual std::string GetJWCode() = 0;
    virtual std::string GetJWName() = 0;

protected:
    ~IZIFDCodeDict() = default;
};

// Yes and no: the words shown for the values 1 (yes), 0 (no) and -1 (choose).
struct ISIFUCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{AB95B6E4-2AE3-4ACF-ADBD-F2A83A5046B5}")
    virtual std::string GetSelectText() = 0;
    virtual std::string GetYesText() = 0;
    virtual std::string GetNoText() = 0;
    // The dictionary name.
    virtual std::string GetName() = 0;
    // The yes and no texts as lines.
    virtual std::string GetNamesText() = 0;
    // 1 when the text reads as yes, 0 as no, else -1 (the two forms differ in width only).
    virtual int8_t GetYesNoValue(std::string_view text) = 0;
    virtual int32_t GetYesNoValueInt(std::string_view text) = 0;
    virtual std::string GetTextByValue(int32_t value) = 0;
    // As GetTextByValue for a number text (one that is no number counts as -1); empty for "".
    virtual std::string GetTextByValueText(std::string_view value) = 0;
    virtual std::string GetValuesText() = 0;
    virtual std::string GetAllText() = 0;
    virtual void SetSelectText(std::string_view value) = 0;
    virtual void SetYesText(std::string_view value) = 0;
    virtual void SetNoText(std::string_view value) = 0;

protected:
    ~ISIFUCodeDict() = default;
};

// The comprehensive parameters of the tax calculation besides the rate tables, each valid for a
// period: average wages, the housing-fund and annuity caps, the monthly basic deductions, the
// health insurance caps and the annual declaration deadline. Amounts are fixed-point money,
// months "YYYYMM". The plain getters answer the values loaded for the income month current at
// the last UpdateDict; the ...BySDYF getters read the rules again for any other month and fall
// back to the loaded value (or a computed one) where the rules have none. They never fail: a
// failure is logged and gives 0 (the loaded cap for GetZYKCGJJBySDYF).
struct IZHCSCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{0FB7BA89-3BAB-40E4-9FA2-AB25AA6CB4C2}")
    // Not taxable income: no rule, always 0.
    virtual rtl::Currency GetBZSSD() = 0;
    // Average monthly wage of the place.
    virtual rtl::Currency GetDDZGPJGZ() = 0;
    // Housing-fund deduction cap.
    virtual rtl::Currency GetZYKCGJJ() = 0;
    // Insurance agents' expense ratio and repair expense maximum: no rule, always 0.
    virtual rtl::Currency GetBXYFYKCBL() = 0;
    virtual rtl::Currency GetXSFZGED() = 0;
    // Monthly basic deduction of persons with (without) a domicile; additional deduction of
    // ocean-going crews.
    virtual rtl::Currency GetYZSFYKCS() = 0;
    virtual rtl::Currency GetWZSFYKCS() = 0;
    virtual rtl::Currency GetYYCYFYFJJCS() = 0;
    virtual rtl::Currency GetDDZGPJGZBySDYF(std::string_view month) = 0;
    virtual rtl::Currency GetZYKCGJJBySDYF(std::string_view month) = 0;
    // 5000.00 from "201710" on, whatever the rules say.
    virtual rtl::Currency GetYZSFYKCSBySDYF(std::string_view month) = 0;
    virtual rtl::Currency GetWZSFYKCSBySDYF(std::string_view month) = 0;
    // 0 from "201710" on.
    virtual rtl::Currency GetYYCYFYFJJCSBySDYF(std::string_view month) = 0;
    // First (last) day of the average-wage period holding the month; starts as January 1st
    // (December 31st) of the current year and keeps that when the rule cannot be read.
    virtual void GetDDZGPJGZ_YXQQ(std::string_view month, std::string& yxqq) = 0;
    virtual void GetDDZGPJGZ_YXQZ(std::string_view month, std::string& yxqz) = 0;
    // The annual declaration deadline for an empty kind; empty when there is no deadline rule
    // or no row for the year.
    virtual void GetSBQX(std::string_view kind, std::string& sbqx) = 0;
    // Health insurance deduction caps of the withholding report and of the special-industry
    // report.
    virtual rtl::Currency GetSYJKBXSX_KJSDSBGB() = 0;
    virtual rtl::Currency GetSYJKBXSX_TDHY() = 0;
    // Average annual wage of the place.
    virtual rtl::Currency GetDDZGPJGZ_YEAR() = 0;
    // Annuity deduction cap.
    virtual rtl::Currency GetZYKCNJBySDYF(std::string_view month) = 0;

protected:
    ~IZHCSCodeDict() = default;
};

// Administrative divisions by four-digit code (province "xx00", city "xxyy").
struct IXZQHDMCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{C040963A-9DA1-44B0-8F09-3926B939C956}")
    // The province's name, two blanks and the division's name, trimmed.
    virtual std::string GetFullNameByCode(std::string_view code) = 0;

protected:
    ~IXZQHDMCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IHYCodeDict, IBaseCodeDict, "{1DA793A2-04C9-485E-8177-8DAE88FC07EA}");

// The help texts shown beside the fields: code = property name, name = hint, ext = caption.
struct IFollowHelpCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{62C15BE6-25E0-444D-B88F-29E1B2F5F4E1}")
    // The hint of prefix + "_" + property when there is one, else of the property; empty before
    // a file was loaded.
    virtual std::string HintByPropName(std::string_view propName, std::string_view prefix) = 0;
    // Loads the help file: 0, or -1 (logged).
    virtual int32_t ReLoadDict(std::string_view path) = 0;
    // Re-points the entry of a user-defined column with this caption: 0, or -1 when no entry
    // has the caption.
    virtual int32_t SetPropNameByCaption(std::string_view caption, std::string_view propName) = 0;
    // Writes the property names back into the loaded file: 0, or -1.
    virtual int32_t Save() = 0;

protected:
    ~IFollowHelpCodeDict() = default;
};

// How an employer bears a foreign employee's tax.
struct IFDFSCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{8A891931-A539-4240-B8DC-449E87C93182}")
    virtual std::string GetZXFDCode() = 0;
    virtual std::string GetZXFDName() = 0;
    virtual std::string GetQEFDCode() = 0;
    virtual std::string GetQEFDName() = 0;
    virtual std::string GetDEFDCode() = 0;
    virtual std::string GetDEFDName() = 0;
    virtual std::string GetBLFDCode() = 0;
    virtual std::string GetBLFDName() = 0;
    virtual std::string GetCYGSECode() = 0;
    virtual std::string GetCYGSEName() = 0;
    virtual std::string GetSFSRCode() = 0;
    virtual std::string GetSFSRName() = 0;
    virtual std::string GetYNSECode() = 0;
    virtual std::string GetYNSEName() = 0;
    // The methods open to an income item (its code or name), as lines; empty for other items.
    virtual std::string GetCodesByItem(std::string_view item) = 0;
    virtual std::string GetNamesByItem(std::string_view item) = 0;
    virtual std::string GetShortNamesByItem(std::string_view item) = 0;
    // The code of the method in the declaration files; empty for an unknown code.
    virtual std::string GetReportCode(std::string_view code) = 0;

protected:
    ~IFDFSCodeDict() = default;
};

// Classes of years of residence in China.
struct IJZNSCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{F3D80695-0AC3-4A8E-8C07-998401E41066}")
    virtual std::string GetBNYCode() = 0;
    virtual std::string GetBNYName() = 0;
    virtual std::string GetMYNCode() = 0;
    virtual std::string GetMYNName() = 0;
    virtual std::string GetMWNCode() = 0;
    virtual std::string GetMWNName() = 0;
    virtual std::string GetCLNCode() = 0;
    virtual std::string GetCLNName() = 0;

protected:
    ~IJZNSCodeDict() = default;
};

// The tax reduction and exemption items (减免事项) with their reduction natures (减免性质), the
// tax treaties (税收协定) and treaty contents that a treaty reduction of a person from abroad may
// cite, and three fixed treaty rows for dividends, interest and royalties. A "list" text is one
// entry a line, each followed by CR LF; a lookup that finds nothing answers an empty text. Item
// codes and list lookups ignore ASCII letter case; kinds, treaty item codes and treaty names
// compare exactly. Nothing fails: missing rules give an empty dictionary.
struct IJMXXCodeDict : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B0537904-AF81-411C-A932-58A11DBCE252}")
    virtual std::string GetItemCodesText() = 0;
    virtual std::string GetItemNamesText() = 0;
    virtual std::string GetNatureCodesByItem(std::string_view item) = 0;
    virtual std::string GetNatureNamesByItem(std::string_view item) = 0;
    // The items with at least one valid nature.
    virtual std::string GetValidItemCodesText() = 0;
    virtual std::string GetValidItemNamesText() = 0;
    virtual std::string GetValidNatureCodesByItem(std::string_view item) = 0;
    virtual std::string GetValidNatureNamesByItem(std::string_view item) = 0;
    virtual std::string GetTreatyContentCodesText() = 0;
    virtual std::string GetTreatyContentNamesText() = 0;
    // Rules were found and the month of the last load is not before GetFirstMonth.
    virtual bool IsValidForMonth() = 0;
    // The kinds of the treaty rows ("11", "10", "12"); empty until a load has set them.
    virtual std::string GetInterestKind() = 0;
    virtual std::string GetDividendKind() = 0;
    virtual std::string GetRoyaltyKind() = 0;
    virtual std::string GetFirstMonth() = 0;
    virtual std::string GetItemNameByCode(std::string_view item) = 0;
    // The first item with a valid nature and this name.
    virtual std::string GetValidItemCodeByName(std::string_view name) = 0;
    // The item's nature name at the position of the code among its nature codes, and its valid
    // nature code at the position of the name among its valid nature names.
    virtual std::string GetNatureNameByCode(std::string_view item, std::string_view natureCode) = 0;
    virtual std::string GetValidNatureCodeByName(std::string_view item,
                                                 std::string_view natureName) = 0;
    virtual std::string GetTreatyContentNameByCode(std::string_view code) = 0;
    virtual std::string GetTreatyContentCodeByName(std::string_view name) = 0;
    // Loads again for the month ("YYYYMM"; empty: the current income month).
    virtual void Reload(std::string_view month) = 0;
    // A dictionary of the same build of the caller's own, loaded for the current income month.
    virtual rtl::Ref<IJMXXCodeDict> NewInstance() = 0;
    virtual std::string GetFixedItemCode() = 0;
    // The fixed treaty rows: the row of a kind, and its texts when the kind and the treaty item
    // code (item name, nature code, treaty name) belong together. The "2" forms are the same.
    virtual std::string GetTreatyItemCodeByKind(std::string_view kind) = 0;
    virtual std::string GetTreatyItemCodeByKind2(std::string_view kind) = 0;
    virtual std::string GetTreatyItemNameByKind(std::string_view kind) = 0;
    virtual std::string GetTreatyItemNameByKind2(std::string_view kind) = 0;
    virtual std::string GetTreatyNatureCode(std::string_view kind, std::string_view treatyItem) = 0;
    virtual std::string GetTreatyNatureCode2(std::string_view kind,
                                             std::string_view treatyItem) = 0;
    virtual std::string GetTreatyName(std::string_view kind, std::string_view treatyItem) = 0;
    virtual std::string GetTreatyName2(std::string_view kind, std::string_view treatyItem) = 0;
    // All treaties, or the valid ones in force.
    virtual std::string GetTreatyCodesText() = 0;
    virtual std::string GetValidTreatyCodesText() = 0;
    virtual std::string GetTreatyNamesText() = 0;
    virtual std::string GetValidTreatyNamesText() = 0;
    virtual std::string GetTreatyNameByCode(std::string_view code) = 0;
    virtual std::string GetTreatyCodeByName(std::string_view name) = 0;
    virtual std::string GetTreatyItemNameByKindAndCode(std::string_view kind,
                                                       std::string_view treatyItem) = 0;
    virtual std::string GetTreatyItemCodeByKindAndName(std::string_view kind,
                                                       std::string_view treatyItemName) = 0;
    virtual std::string GetTreatyNameByNature(std::string_view kind, std::string_view treatyItem,
                                              std::string_view natureCode) = 0;
    virtual std::string GetTreatyNatureCodeByName(std::string_view kind,
                                                  std::string_view treatyItem,
                                                  std::string_view treatyName) = 0;

protected:
    ~IJMXXCodeDict() = default;
};

// One field of the caption matching: its standard and alternative captions and the caption the
// user tied to it.
struct IMatchDictItem : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{54A9568C-03F2-47DE-A9AB-0E4F0471C272}")
    virtual std::string GetBaseCaption() = 0;
    // The alternative captions as lines.
    virtual std::string GetExCaptionsText() = 0;
    virtual std::string GetFieldName() = 0;
    virtual std::string GetUserCaption() = 0;
    virtual void SetBaseCaption(std::string_view value) = 0;
    virtual void SetFieldName(std::string_view value) = 0;
    virtual void SetUserCaption(std::string_view value) = 0;
    // Ignores ASCII letter case; -1 when absent.
    virtual int32_t IndexOfExCaption(std::string_view caption) = 0;
    virtual void AddExCaption(std::string_view caption) = 0;
    // The pass (1 to 4) that found the item at its last match.
    virtual int32_t GetMatchKind() = 0;
    virtual void SetMatchKind(int32_t value) = 0;

protected:
    ~IMatchDictItem() = default;
};

// Maps the column captions of an imported workbook to fields, with the user's own captions kept
// per user in a section of the user configuration.
struct IInterLigentMatchDict : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A9433761-7066-42B9-940B-B616EB986E2C}")
    // False, changing nothing, when the file does not exist.
    virtual bool LoadFromFile(std::string_view path) = 0;
    // Sets the section and applies its user captions to the items; 1.
    virtual int32_t SetUserSection(std::string_view section) = 0;
    // Empty past the end.
    virtual rtl::Ref<IMatchDictItem> GetItem(int32_t index) = 0;
    // The item of the first of four passes that finds one (user caption, standard caption,
    // alternative caption, then contained caption); empty when none does.
    virtual rtl::Ref<IMatchDictItem> MatchCaption(std::string_view caption) = 0;
    virtual int32_t GetCount() = 0;
    virtual void Clear() = 0;
    virtual void SaveUserCaptions() = 0;
    // Unties the caption from the field it matches and ties the user caption to `fieldName`.
    virtual void AssignUserCaption(std::string_view caption, std::string_view userCaption,
                                   std::string_view fieldName) = 0;
    // Compares exactly; empty when no item has the field.
    virtual rtl::Ref<IMatchDictItem> GetItemByFieldName(std::string_view fieldName) = 0;
    // Every caption of every item, as lines.
    virtual std::string GetAllCaptions() = 0;
    // Writes field names and standard captions back into the loaded file.
    virtual void UpdateDict() = 0;

protected:
    ~IInterLigentMatchDict() = default;
};

// The payment ratios (支付比例) of rule file "1031": code, name and ratio (a percentage) per
// entry, and four kinds "1" to "4" with their names and ratios as loaded. Lookups take the first
// entry with the code (name), ignoring ASCII letter case; an unknown one gives empty or 0.
struct ISHGXHLJSBLCodeDict : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{27D8E362-8501-4FCE-BA24-6B963A365C90}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual std::string GetKind1Name() = 0;
    virtual std::string GetKind2Name() = 0;
    virtual std::string GetKind3Name() = 0;
    virtual std::string GetKind4Name() = 0;
    virtual std::string GetKind1Code() = 0;
    virtual std::string GetKind2Code() = 0;
    virtual std::string GetKind3Code() = 0;
    virtual std::string GetKind4Code() = 0;
    virtual rtl::Currency GetKind1Ratio() = 0;
    virtual rtl::Currency GetKind2Ratio() = 0;
    virtual rtl::Currency GetKind3Ratio() = 0;
    virtual rtl::Currency GetKind4Ratio() = 0;
    // Lists, each entry followed by CR LF; the two name lists are the same.
    virtual std::string GetNamesText() = 0;
    virtual std::string GetCodesText() = 0;
    virtual std::string GetNamesText2() = 0;
    virtual rtl::Currency GetRatioByCode(std::string_view code) = 0;
    virtual std::string GetNameByCode(std::string_view code) = 0;
    virtual rtl::Currency GetRatioByName(std::string_view name) = 0;
    virtual std::string GetCodeByName(std::string_view name) = 0;
    // Loads again (the flag is not read): 0, or -1 with the reason in GetErrorInfo.
    virtual int32_t UpdateDict(int32_t flag) = 0;

protected:
    ~ISHGXHLJSBLCodeDict() = default;
};

// The tax offices of the branches that handle the dividends of the securities depository
// (中登股息红利分局): registration number (登记序号), tax-office code and name per entry. Each
// lookup finds the first entry whose text equals the argument (ASCII letter case ignored) and
// answers the same entry's other text; empty when none does.
struct IZDGXHLFJXXCodeDict : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{00000000-0000-0000-0000-000000000000}")
    // Loads again, replacing what was loaded (the flag is not read): 0, or -1 with the reason in
    // GetErrorInfo.
    virtual int32_t UpdateDict(int32_t flag) = 0;
    // Lists, each entry followed by CR LF.
    virtual std::string GetDjxhText() = 0;
    virtual std::string GetTaxOfficeCodesText() = 0;
    virtual std::string GetTaxOfficeNamesText() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual std::string GetTaxOfficeNameByCode(std::string_view code) = 0;
    virtual std::string GetDjxhByTaxOfficeCode(std::string_view code) = 0;
    // Empty until a load succeeded.
    virtual std::string GetDefaultDjxh() = 0;
    virtual std::string GetTaxOfficeCodeByDjxh(std::string_view djxh) = 0;
    virtual std::string GetTaxOfficeNameByDjxh(std::string_view djxh) = 0;

protected:
    ~IZDGXHLFJXXCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IFQBALXCodeDict, IBaseCodeDict, "{BBC96BEA-949E-4A2C-AE21-9C8BDD189AAD}");
ULV_CODE_DICT_INTERFACE(IGPLXCodeDict, IBaseCodeDict, "{6CDF6BB3-4F30-423F-A657-123A3874BB3C}");

// Kinds of equity income; each has the code of the declaration beside it.
struct IGQSRCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{295507DB-7D74-4D6C-B3F8-5ACA7E687125}")
    virtual std::string GQSR_GPQQ() = 0;
    virtual std::string GQSR_GPZZQ() = 0;
    virtual std::string GQSR_XZXGP() = 0;
    // Empty for an unknown code.
    virtual std::string GetIncomeKindCode(std::string_view code) = 0;

protected:
    ~IGQSRCodeDict() = default;
};

// Donation modes with their deduction ratio.
struct IYXLZJZECodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{DF0A5DF1-5382-464E-9605-2A810DFE5525}")
    // The entry index of the capped, the full and the mixed mode; -1 before loading.
    virtual int32_t LZBLCode_30() = 0;
    virtual int32_t LZBLCode_100() = 0;
    virtual int32_t LZBLCode_HH() = 0;
    // The ratio text ("0.30"); empty for an unknown code.
    virtual std::string GetDeductRatioByCode(std::string_view code) = 0;

protected:
    ~IYXLZJZECodeDict() = default;
};

// The annual filings of foreigners; codes and names set by loading.
struct IJWRYNDSBBBLBCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{B8888499-E9D9-4A26-8E55-AFEE0A19E100}")
    virtual std::string NDSB_NDHSBM() = 0;
    virtual std::string NDSB_NDHSMC() = 0;
    virtual std::string NDSB_LZLJQSBM() = 0;
    virtual std::string NDSB_LZLJQSMC() = 0;

protected:
    ~IJWRYNDSBBBLBCodeDict() = default;
};

// The filing kinds of deferred taxation; codes set by loading.
struct IDYBASBLBCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{DF68D7DB-D207-4DAF-B9B2-071AC3B433C5}")
    virtual std::string BALB_FSSGS() = 0;
    virtual std::string BALB_SSGS() = 0;
    virtual std::string BALB_JSRG() = 0;
    virtual std::string BALB_NDBGB() = 0;

protected:
    ~IDYBASBLBCodeDict() = default;
};

// The data kinds of deferred taxation; codes set by loading.
struct IDYBASJLBCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{194945B8-2FCB-4FA4-BBBB-B5807A85242E}")
    virtual std::string FSSGS_GPQQ() = 0;
    virtual std::string FSSGS_GQJL() = 0;
    virtual std::string FSSGS_XZXGP() = 0;
    virtual std::string SSGS_GPQQ() = 0;
    virtual std::string SSGS_GQJL() = 0;
    virtual std::string SSGS_XZXGP() = 0;
    virtual std::string JSRG_BASE() = 0;
    virtual std::string NDBGB() = 0;

protected:
    ~IDYBASJLBCodeDict() = default;
};

// The kinds of technology achievements invested in a company; their codes as numbers, set by
// loading (0 before).
struct IDYBAJSCGCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{A990D459-8C6A-48D6-A786-81699F066E5E}")
    virtual int32_t JSZL() = 0;
    virtual int32_t JSJZZ() = 0;
    virtual int32_t JCDL() = 0;
    virtual int32_t ZWPZ() = 0;
    virtual int32_t SWYY() = 0;
    virtual int32_t QTCG() = 0;

protected:
    ~IDYBAJSCGCodeDict() = default;
};

// How the support of the elderly is split among the supporters.
struct ISYLRFTFSCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{00000000-0000-0000-0000-000000000000}")
    virtual std::string GetPJFTDM() = 0;  // 1 赡养人平均分摊
    virtual std::string GetPJFTMC() = 0;
    virtual std::string GetYDFTDM() = 0;  // 2 赡养人约定分摊
    virtual std::string GetYDFTMC() = 0;
    virtual std::string GetZDFTDM() = 0;  // 3 被赡养人指定分摊
    virtual std::string GetZDFTMC() = 0;

protected:
    ~ISYLRFTFSCodeDict() = default;
};

// The taxpayer's status in the support of the elderly: only child or not.
struct INSRSFCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{00000000-0000-0000-0000-000000000000}")
    virtual std::string GetDSZNDM() = 0;  // 10 独生子女
    virtual std::string GetDSZNMC() = 0;
    virtual std::string GetFDSZNDM() = 0;  // 20 非独生子女
    virtual std::string GetFDSZNMC() = 0;

protected:
    ~INSRSFCodeDict() = default;
};

// The residential-address tree: province, city, district, street. Each lookup descends level by
// level, by name or by code, and answers empty when any level is not found; names and codes
// ignore ASCII letter case and a text listed twice is found at its later entry. A "list" is one
// entry a line, each followed by CR LF. The tree is rebuilt on a worker thread after UpdateDict
// returns; until then (and while it runs) lookups see the previous tree, so callers must accept
// an empty answer.
struct IJZDZCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{1AF84379-E198-4604-A278-6F89163F9078}")
    virtual std::string GetProvincesCodeList() = 0;
    virtual std::string GetProvincesNameList() = 0;
    virtual std::string GetProvinceNameByCode(std::string_view provinceCode) = 0;
    virtual std::string GetProvinceCodeByName(std::string_view provinceName) = 0;
    virtual std::string GetCityCodeByName(std::string_view provinceName,
                                          std::string_view cityName) = 0;
    virtual std::string GetCitiesCodeList(std::string_view provinceName) = 0;
    virtual std::string GetCityNameByCode(std::string_view provinceCode,
                                          std::string_view cityCode) = 0;
    virtual std::string GetCitiesNameList(std::string_view provinceName) = 0;
    virtual std::string GetDistrictCodeByName(std::string_view provinceName,
                                              std::string_view cityName,
                                              std::string_view districtName) = 0;
    virtual std::string GetDistrictsCodeList(std::string_view provinceName,
                                             std::string_view cityName) = 0;
    virtual std::string GetDistrictNameByCode(std::string_view provinceCode,
                                              std::string_view cityCode,
                                              std::string_view districtCode) = 0;
    virtual std::string GetDistrictsNameList(std::string_view provinceName,
                                             std::string_view cityName) = 0;
    virtual std::string GetStreetCodeByName(std::string_view provinceName,
                                            std::string_view cityName,
                                            std::string_view districtName,
                                            std::string_view streetName) = 0;
    virtual std::string GetStreetsCodeList(std::string_view provinceName,
                                           std::string_view cityName,
                                           std::string_view districtName) = 0;
    virtual std::string GetStreetNameByCode(std::string_view provinceCode,
                                            std::string_view cityCode,
                                            std::string_view districtCode,
                                            std::string_view streetCode) = 0;
    virtual std::string GetStreetsNameList(std::string_view provinceName,
                                           std::string_view cityName,
                                           std::string_view districtName) = 0;
    // The provinces without Hong Kong (810000), Macao (820000) and Taiwan (710000).
    virtual std::string GetProvincesCodeListWithoutGAT() = 0;
    virtual std::string GetProvincesNameListWithoutGAT() = 0;

protected:
    ~IJZDZCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IBanksCodeDict, IBaseCodeDictEx, "{FD53748F-AA04-487B-BF99-D88038030EF9}");

// Kinds of electronic contact; the four fixed codes never change.
struct IDZTXFSCodeDict : IBaseCodeDictEx {
    ULV_INTERFACE(IBaseCodeDictEx, "{ABA43C9F-5C14-45B7-A246-A2F58E7A2DEE}")
    virtual std::string GetQQDM() = 0;   // 20
    virtual std::string GetWXDM() = 0;   // 30
    virtual std::string GetDZYX() = 0;   // 40
    virtual std::string GetZFBDM() = 0;  // 50

protected:
    ~IDZTXFSCodeDict() = default;
};

// Relationship to the taxpayer, with the relations that count as elderly (supported) and as
// children. The list getters answer one code (name) a line, each followed by CR LF.
struct IRelationShipCodeDict : IBaseCodeDictEx {
    ULV_INTERFACE(IBaseCodeDictEx, "{D8026A65-2852-4AD8-994F-4AA0D9E86147}")
    virtual std::string GetBRDM() = 0;    // 0 self
    virtual std::string GetPODM() = 0;    // 1 spouse
    virtual std::string GetEZDM() = 0;    // 2 son
    virtual std::string GetNEDM() = 0;    // 3 daughter
    virtual std::string GetZFMDM() = 0;   // 6 grandparents
    virtual std::string GetFMDM() = 0;    // 5 parents
    virtual std::string GetXDJMDM() = 0;  // 7 siblings
    virtual std::string GetSYRGXDMList() = 0;
    virtual std::string GetZNGXDMList() = 0;
    // Filled by no load: always empty.
    virtual std::string GetReservedGXDMList() = 0;
    virtual std::string GetSYRGXMCList() = 0;

protected:
    ~IRelationShipCodeDict() = default;
};

// The special-deduction items; the names of the two fixed codes are set by each load.
struct ITaxDeductCodeDict : IBaseCodeDictEx {
    ULV_INTERFACE(IBaseCodeDictEx, "{B24AB744-248A-451E-B24A-968BF75C12F8}")
    virtual std::string GetZNJYZCDM() = 0;  // 0100 children's education
    virtual std::string GetZNJYZCMC() = 0;
    virtual std::string GetDBYLCZDM() = 0;  // 0200 serious illness
    virtual std::string GetDBYLCZMC() = 0;

protected:
    ~ITaxDeductCodeDict() = default;
};

// Education phases (JYJD) and degree levels (XLJD): two lists of their own, while the base
// table stays empty. The same code may mean a phase and a degree level.
struct IEduPhaseCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{4C5A2CEA-F685-4476-9F95-69657B6AF8B9}")
    virtual std::string GetXLJDDMList() = 0;
    virtual std::string GetXLJDMCList() = 0;
    virtual std::string GetJYJDDMList() = 0;
    virtual std::string GetJYJDMCList() = 0;
    virtual int32_t IndexOfJYJDDM(std::string_view code) = 0;
    virtual int32_t IndexOfXLJDDM(std::string_view code) = 0;
    // The pre-school phase, 10.
    virtual std::string GetXQJYDM() = 0;
    // Empty when absent.
    virtual std::string GetJYJDMCByDM(std::string_view code) = 0;
    virtual std::string GetJYJDDMByMC(std::string_view name) = 0;
    virtual std::string GetXLJDMCByDM(std::string_view code) = 0;
    virtual std::string GetXLJDDMByMC(std::string_view name) = 0;

protected:
    ~IEduPhaseCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IPathogenyCodeDict, IBaseCodeDictEx,
                        "{5E7F5A6F-B3B3-4840-8017-176323F22635}");

// System parameters: code, name, business-type code and content per row; five parameters have
// getters of their own (code, name, content), which answer the code even when nothing is loaded.
struct IXTCSCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{D4B8552E-090A-4863-A9F1-049F22081AED}")
    virtual std::string GetYWLXDMList() = 0;
    virtual std::string GetNRList() = 0;
    virtual int32_t IndexOfYWLXDM(std::string_view ywlxdm) = 0;
    virtual int32_t IndexOfNR(std::string_view nr) = 0;
    // The content of the (later) row with the code; empty when absent.
    virtual std::string GetNRByCode(std::string_view code) = 0;
    virtual std::string GetHQSBDM() = 0;
    virtual std::string GetHQSBMC() = 0;
    virtual std::string GetHQSBNR() = 0;
    virtual std::string GetQZSBBSDM() = 0;
    virtual std::string GetQZSBBSMC() = 0;
    virtual std::string GetQZSBBSNR() = 0;
    virtual std::string GetSFRZDM() = 0;
    virtual std::string GetSFRZMC() = 0;
    virtual std::string GetSFRZNR() = 0;
    virtual std::string GetSBCSQZDM() = 0;
    virtual std::string GetSBCSQZMC() = 0;
    virtual std::string GetSBCSQZNR() = 0;
    virtual std::string GetSFYZCXKGDM() = 0;
    virtual std::string GetSFYZCXKGMC() = 0;
    virtual std::string GetSFYZCXKGNR() = 0;

protected:
    ~IXTCSCodeDict() = default;
};

// Whether a person has a domicile in China: "有" (index 0) or "无" (index 1).
struct IJNYWZSCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{5F2166D4-C6D4-4E84-A7A4-FB28E9ACF36B}")
    // -1 for any other text.
    virtual int32_t GetIndexByText(std::string_view text) = 0;
    // Empty for any other index.
    virtual std::string GetTextByIndex(int32_t index) = 0;
    // "有", CR LF, "无" (no final line break).
    virtual std::string GetTexts() = 0;
    virtual std::string GetWuText() = 0;
    virtual std::string GetYouText() = 0;

protected:
    ~IJNYWZSCodeDict() = default;
};

// Tax reduction items with their kind (0 or 1), income item and reduction natures. An income
// item selects by its first two characters followed by "00". Item codes, names and natures
// ignore ASCII letter case. Results are empty when nothing matches; lists are lines each
// followed by CR LF.
struct IJMXXYHCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{2FA779A9-8366-48D3-854F-96A2F79F6D28}")
    // The items of the kind with at least one valid nature; an empty income item lists all.
    virtual std::string GetJMSXDMList(int32_t kind, std::string_view sdxm) = 0;
    virtual std::string GetJMSXMCList(int32_t kind, std::string_view sdxm) = 0;
    // The valid (all) nature codes or names of the item.
    virtual std::string GetYXJMXZDM(int32_t kind, std::string_view sdxm,
                                    std::string_view jmsxdm) = 0;
    virtual std::string GetYXJMXZMC(int32_t kind, std::string_view sdxm,
                                    std::string_view jmsxdm) = 0;
    virtual std::string GetJMXZDM(int32_t kind, std::string_view sdxm,
                                  std::string_view jmsxdm) = 0;
    virtual std::string GetJMXZMC(int32_t kind, std::string_view sdxm,
                                  std::string_view jmsxdm) = 0;
    virtual std::string GetJMSXMCByDM(std::string_view jmsxdm) = 0;
    // Only items with a valid nature.
    virtual std::string GetJMSXDMByMC(std::string_view jmsxmc) = 0;
    virtual std::string GetJMXZMCByDM(int32_t kind, std::string_view sdxm,
                                      std::string_view jmsxdm, std::string_view jmxzdm) = 0;
    virtual std::string GetYXJMXZDMByMC(int32_t kind, std::string_view sdxm,
                                        std::string_view jmsxdm, std::string_view jmxzmc) = 0;

protected:
    ~IJMXXYHCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IFWLXCodeDict, IBaseCodeDict, "{958B1139-249B-4F26-9543-FF4D34D0DE3B}");
ULV_CODE_DICT_INTERFACE(IFWZSLXCodeDict, IBaseCodeDict, "{F4E00987-B933-4254-973D-F00327161949}");

// Loan kinds. The two setters replace a code until the next load.
struct IDKFSCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{ED5B96D7-AE9C-4E92-BAF4-773440113D68}")
    virtual std::string GetGJJDKDM() = 0;  // 1 housing-fund loan
    virtual std::string GetSYDKDM() = 0;   // 2 commercial loan
    virtual void SetGJJDKDM(std::string_view code) = 0;
    virtual void SetSYDKDM(std::string_view code) = 0;

protected:
    ~IDKFSCodeDict() = default;
};

// Kinds of continuing education.
struct IJXJYLXCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{9858E3FE-0828-40A5-A332-278B46AE9870}")
    virtual std::string GetXLJXJYDM() = 0;      // 10 degree education
    virtual std::string GetJNRYZYZGDM() = 0;    // 21 skilled workers' qualification
    virtual std::string GetZYJSRYZYZGDM() = 0;  // 22 professional qualification

protected:
    ~IJXJYLXCodeDict() = default;
};

// Kinds of landlord.
struct ICZFLXCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{C828B3FD-4728-4148-9732-33CD30934C51}")
    virtual std::string GetGRDM() = 0;  // 0 person
    virtual std::string GetZZDM() = 0;  // 1 organisation

protected:
    ~ICZFLXCodeDict() = default;
};

// The six special additional deduction kinds; fixed codes, no table.
struct IZXFJKCCodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{E95D5865-61B2-486D-9E5B-5E24FC61094B}")
    virtual std::string GetZXFJKC0203() = 0;
    virtual std::string GetZXFJKC0204() = 0;
    virtual std::string GetZXFJKC0202() = 0;
    virtual std::string GetZXFJKC0206() = 0;
    virtual std::string GetZXFJKC0205() = 0;
    virtual std::string GetZXFJKC0201() = 0;

protected:
    ~IZXFJKCCodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(ISYLXCodeDict, IBaseCodeDict, "{031F665A-D1B9-4032-982C-2660C4098F58}");
ULV_CODE_DICT_INTERFACE(IFYLBCodeDict, IBaseCodeDict, "{0FFA7B17-0966-4A97-A078-F3AE9BE5B776}");

// The work cities of the income year with their monthly housing-rent deduction.
struct IZFZJDKJECodeDict : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}")
    // The (later) city's amount; 0 when the code is not listed or its amount is no number.
    virtual rtl::Currency GetDKJEByCode(std::string_view code) = 0;
    // The largest amount loaded, 0 before any.
    virtual rtl::Currency GetMaxDKJE() = 0;

protected:
    ~IZFZJDKJECodeDict() = default;
};

ULV_CODE_DICT_INTERFACE(IJNRYZYZGCodeDict, IBaseCodeDict,
                        "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}");
ULV_CODE_DICT_INTERFACE(IZYJSRYZYZGCodeDict, IBaseCodeDict,
                        "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}");

#undef ULV_CODE_DICT_INTERFACE

// The one object through which every plug-in reaches the dictionaries (GetCodeDictService).
// A getter creates its dictionary on first call, loads it once and hands out the same object on
// every later call; the service keeps one reference, callers may keep theirs. A dictionary that
// no loaded library provides is answered with an empty reference.
struct ICodeDictService : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{5E66734C-D7F6-412E-BB11-75A736E78733}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual rtl::Ref<IZZLXCodeDict> GetZZLXCodeDict() = 0;
    virtual rtl::Ref<ISDXMCodeDict> GetSDXMCodeDict() = 0;
    virtual rtl::Ref<IGJDQCodeDict> GetGJDQCodeDict() = 0;
    virtual rtl::Ref<IBIZHCodeDict> GetBIZHCodeDict() = 0;
    virtual rtl::Ref<ISYGSCodeDict> GetSYGSCodeDict() = 0;
    virtual rtl::Ref<IZIWUCodeDict> GetZIWUCodeDict() = 0;
    virtual rtl::Ref<IXELICodeDict> GetXELICodeDict() = 0;
    virtual rtl::Ref<IZIYECodeDict> GetZIYECodeDict() = 0;
    virtual rtl::Ref<IDJLXCodeDict> GetDJLXCodeDict() = 0;
    virtual rtl::Ref<IXDSLCodeDict> GetXDSLCodeDict() = 0;
    virtual rtl::Ref<IZFJGCodeDict> GetZFJGCodeDict() = 0;
    virtual rtl::Ref<IZSPMCodeDict> GetZSPMCodeDict() = 0;
    virtual rtl::Ref<IZHCSCodeDict> GetZHCSCodeDict() = 0;
    virtual rtl::Ref<INSRZTCodeDict> GetNSRZTCodeDict() = 0;
    virtual rtl::Ref<INSRXBCodeDict> GetNSRXBCodeDict() = 0;
    virtual rtl::Ref<IZIFDCodeDict> GetZIFDCodeDict() = 0;
    virtual rtl::Ref<ISIFUCodeDict> GetSIFUCodeDict() = 0;
    virtual rtl::Ref<IJSGSCodeDict> GetJSGSCodeDict() = 0;
    virtual rtl::Ref<IYWCSCodeDict> GetYWCSCodeDict() = 0;
    virtual rtl::Ref<IXZQHDMCodeDict> GetXZQHDMCodeDict() = 0;
    virtual rtl::Ref<IHYCodeDict> GetHYCodeDict() = 0;
    virtual rtl::Ref<IFollowHelpCodeDict> GetFollowHelpCodeDict() = 0;
    virtual rtl::Ref<IFDFSCodeDict> GetFDFSCodeDict() = 0;
    virtual rtl::Ref<IJZNSCodeDict> GetJZNSCodeDict() = 0;
    virtual rtl::Ref<IJMXXCodeDict> GetJMXXCodeDict() = 0;
    virtual rtl::Ref<ISHGXHLJSBLCodeDict> GetSHGXHLJSBLCodeDict() = 0;
    // After rule sets were downloaded: drops the dictionaries whose build depends on them (the
    // next getter call decides the build again) and reloads the others that are kept. 0, or -1
    // with the reason in GetErrorInfo.
    virtual int32_t UpdateAllDict(int32_t flag) = 0;
    virtual rtl::Ref<IInterLigentMatchDict> GetInterLigentMatchDict() = 0;
    virtual rtl::Ref<IZDGXHLFJXXCodeDict> GetZDGXHLFJXXCodeDict() = 0;
    virtual rtl::Ref<IFQBALXCodeDict> GetFQBALXCodeDict() = 0;
    virtual rtl::Ref<IGPLXCodeDict> GetGPLXCodeDict() = 0;
    virtual rtl::Ref<IGQSRCodeDict> GetGQSRCodeDict() = 0;
    virtual rtl::Ref<IYXLZJZECodeDict> GetYXLZJZECodeDict() = 0;
    virtual rtl::Ref<IJWRYNDSBBBLBCodeDict> GetJWRYNDSBBBLBCodeDict() = 0;
    virtual rtl::Ref<IDYBASBLBCodeDict> GetDYBASBLBCodeDict() = 0;
    virtual rtl::Ref<IDYBASJLBCodeDict> GetDYBASJLBCodeDict() = 0;
    virtual rtl::Ref<IDYBAJSCGCodeDict> GetDYBAJSCGCodeDict() = 0;
    // Whether PZB_NEW holds any rule set. False (with 1000002 in GetErrorInfo) when the table
    // cannot be read.
    virtual bool HasNewConfig() = 0;
    virtual rtl::Ref<ITaxDeductCodeDict> GetTaxDeductCodeDict() = 0;
    virtual rtl::Ref<IJZDZCodeDict> GetJZDZCodeDict() = 0;
    virtual rtl::Ref<IBanksCodeDict> GetBanksCodeDict() = 0;
    virtual rtl::Ref<IDZTXFSCodeDict> GetDZTXFSCodeDict() = 0;
    virtual rtl::Ref<IEduPhaseCodeDict> GetEduPhaseCodeDict() = 0;
    virtual rtl::Ref<IRelationShipCodeDict> GetRelationShipCodeDict() = 0;
    virtual rtl::Ref<IPathogenyCodeDict> GetPathogenyCodeDict() = 0;
    virtual rtl::Ref<IXTCSCodeDict> GetXTCSCodeDict() = 0;
    virtual rtl::Ref<IJNYWZSCodeDict> GetJNYWZSCodeDict() = 0;
    virtual rtl::Ref<IJMXXYHCodeDict> GetJMXXYHCodeDict() = 0;
    virtual rtl::Ref<IFWLXCodeDict> GetFWLXCodeDict() = 0;
    virtual rtl::Ref<IFWZSLXCodeDict> GetFWZSLXCodeDict() = 0;
    virtual rtl::Ref<IDKFSCodeDict> GetDKFSCodeDict() = 0;
    virtual rtl::Ref<IJXJYLXCodeDict> GetJXJYLXCodeDict() = 0;
    virtual rtl::Ref<ICZFLXCodeDict> GetCZFLXCodeDict() = 0;
    virtual rtl::Ref<ISYLXCodeDict> GetSYLXCodeDict() = 0;
    virtual rtl::Ref<IFYLBCodeDict> GetFYLBCodeDict() = 0;
    virtual rtl::Ref<ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict() = 0;
    virtual rtl::Ref<INSRSFCodeDict> GetNSRSFCodeDict() = 0;
    virtual rtl::Ref<IZFZJDKJECodeDict> GetZFZJDKJECodeDict() = 0;
    virtual rtl::Ref<IZXFJKCCodeDict> GetZXFJKCCodeDict() = 0;
    virtual rtl::Ref<IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict() = 0;
    virtual rtl::Ref<IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict() = 0;

protected:
    ~ICodeDictService() = default;
};

}  // namespace codedict
