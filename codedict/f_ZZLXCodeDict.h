#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"

namespace codedict {

// A fixed code with its name.
struct TCodeName {
    std::string Code;
    std::string Name;
};

// The certificate types of the downloaded-rules build: the list is built in, so loading never
// reads the database ("zzlxGz" only names it). The new codes equal the codes.
class TZZLXCodeDict : public TBaseCodeDict<IZZLXCodeDict> {
public:
    TZZLXCodeDict();

    void Clear() override;
    std::string GetCodeByName(std::string_view name) override;
    std::string GetNameByCode(std::string_view code) override;
    std::string GetCodeByNameDef(std::string_view text) override;
    std::string GetCodeByNameOrExt(std::string_view text) override;
    std::string GetNamesText() override;
    int32_t IndexOfName(std::string_view name) override;
    int32_t IndexOfExt(std::string_view ext) override;

    std::string GetNewCodeByCode(std::string_view code) override;
    std::string GetCodeByNewCode(std::string_view newCode) override;
    std::string GetHxscCodesText() override { return FHxscCodes.Text(); }
    std::string GetNonMainlandNamesText() override;
    std::string GetMainlandNamesText() override;
    std::string GetSFZCode() override { return FSFZ.Code; }
    std::string GetSFZName() override { return FSFZ.Name; }
    std::string GetSFZShortName() override { return FSFZShortName; }
    std::string GetWGHZCode() override { return FWGHZ.Code; }
    std::string GetWGHZName() override { return FWGHZ.Name; }
    std::string GetZGHZCode() override { return FZGHZ.Code; }
    std::string GetZGHZName() override { return FZGHZ.Name; }
    std::string GetKind30Code() override { return FKind30.Code; }
    std::string GetKind30Name() override { return FKind30.Name; }
    std::string GetGATXZCode() override { return FGATXZ.Code; }
    std::string GetGATXZName() override { return FGATXZ.Name; }
    std::string GetTWTXZCode() override { return FTWTXZ.Code; }
    std::string GetTWTXZName() override { return FTWTXZ.Name; }
    std::string GetKind40Code() override { return FKind40.Code; }
    std::string GetKind40Name() override { return FKind40.Name; }
    std::string GetWJRBMCode() override { return FWJRBM.Code; }
    std::string GetWJRBMName() override { return FWJRBM.Name; }
    std::string GetTSZJCode() override { return FTSZJ.Code; }
    std::string GetTSZJName() override { return FTSZJ.Name; }
    std::string GetNCXYSNumber() override;
    std::string GetXXNumber() override;
    std::string GetSSGSGDZName() override;
    std::string GetNCXYSName() override;
    std::string GetXXPersonKey() override;
    std::string GetNCXYSPersonKey() override;
    int32_t IndexOfNewCode(std::string_view newCode) override { return FNewCodes.IndexOf(newCode); }
    bool IsNonMainlandKind(std::string_view code) override;
    std::string GetNonMainlandNamesList(std::string_view sep, std::string_view quote) override;
    std::string GetMainlandCodesList(std::string_view sep, std::string_view quote) override;
    std::string GetKind203Code() override { return FKind203.Code; }
    std::string GetKind203Name() override { return FKind203.Name; }
    std::string GetKind219Code() override { return FKind219.Code; }
    std::string GetKind219Name() override { return FKind219.Name; }
    std::string GetKind221Code() override { return FKind221.Code; }
    std::string GetKind221Name() override { return FKind221.Name; }
    std::string GetKind220Code() override { return FKind220.Code; }
    std::string GetKind220Name() override { return FKind220.Name; }
    std::string GetYJJLZCode() override { return FYJJLZ.Code; }
    std::string GetYJJLZName() override { return FYJJLZ.Name; }
    std::string GetHZSBPersonKey() override;
    std::string GetHZSBNumber() override;
    std::string GetEmptyNumber() override { return {}; }
    std::string GetKind216Name() override { return FKind216Name; }
    std::string GetZRRDJZCLXByCode(std::string_view code) override;
    const std::vector<std::string>& GetSfdsfjyCodes() override { return FSfdsfjyCodes.Items(); }
    std::string GetGAJZZCode() override { return FGAJZZ.Code; }
    std::string GetGAJZZName() override { return FGAJZZ.Name; }
    std::string GetTWJZZCode() override { return FTWJZZ.Code; }
    std::string GetTWJZZName() override { return FTWJZZ.Name; }
    std::string GetCompanionKindNames(std::string_view name) override;
    std::string GetGZXKZACode() override { return FGZXKZA.Code; }
    std::string GetGZXKZAName() override { return FGZXKZA.Name; }
    std::string GetGZXKZBCode() override { return FGZXKZB.Code; }
    std::string GetGZXKZBName() override { return FGZXKZB.Name; }
    std::string GetGZXKZCCode() override { return FGZXKZC.Code; }
    std::string GetGZXKZCName() override { return FGZXKZC.Name; }
    std::string GetQTGRZJCode() override { return FQTGRZJ.Code; }
    std::string GetQTGRZJName() override { return FQTGRZJ.Name; }

protected:
    int32_t DoUpdateDict(int32_t flag) override;
    // Builds the list; the key is not used.
    int32_t PraseGzxx(std::string_view key) override;

    // The nine kinds of persons from outside the mainland, in their fixed order.
    std::vector<const TCodeName*> NonMainlandKinds() const;
    // The registration type stored for the code; empty when none.
    std::string StoredRegType(std::string_view code) const;

    TCodeList FNewCodes;
    TCodeList FHxscCodes;
    // code -> registration type, in list order.
    std::vector<std::pair<std::string, std::string>> FRegTypes;
    TCodeList FSfdsfjyCodes;

    TCodeName FSFZ;
    std::string FSFZShortName;
    TCodeName FWGHZ, FZGHZ, FKind30, FGATXZ, FTWTXZ, FKind40, FWJRBM, FTSZJ;
    TCodeName FGAJZZ, FTWJZZ, FKind203, FKind219, FKind221, FKind220, FYJJLZ;
    TCodeName FGZXKZA, FGZXKZB, FGZXKZC, FQTGRZJ;
    std::string FKind216Name;
    // The person-registration types of residents and of foreigners.
    std::string FDJZCLXResident, FDJZCLXForeign;
};

}  // namespace codedict
