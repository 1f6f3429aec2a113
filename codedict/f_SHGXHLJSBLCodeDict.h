#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_TextList.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

namespace codedict {

// The payment ratios of rule file "1031" (rows "Zfbldm", "Zfblmc", "Zfbl"): each ratio, a
// fraction in the file, is kept as a percentage text with two decimals. Loads in its
// constructor and on UpdateDict; a reload replaces the entries.
class TSHGXHLJSBLCodeDict : public framework::TBusinessObjectImpl<ISHGXHLJSBLCodeDict> {
public:
    TSHGXHLJSBLCodeDict();

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    std::string GetKind1Name() override { return FKinds[0].Name; }
    std::string GetKind2Name() override { return FKinds[1].Name; }
    std::string GetKind3Name() override { return FKinds[2].Name; }
    std::string GetKind4Name() override { return FKinds[3].Name; }
    std::string GetKind1Code() override { return FKinds[0].Code; }
    std::string GetKind2Code() override { return FKinds[1].Code; }
    std::string GetKind3Code() override { return FKinds[2].Code; }
    std::string GetKind4Code() override { return FKinds[3].Code; }
    rtl::Currency GetKind1Ratio() override { return FKinds[0].Ratio; }
    rtl::Currency GetKind2Ratio() override { return FKinds[1].Ratio; }
    rtl::Currency GetKind3Ratio() override { return FKinds[2].Ratio; }
    rtl::Currency GetKind4Ratio() override { return FKinds[3].Ratio; }
    std::string GetNamesText() override;
    std::string GetCodesText() override;
    std::string GetNamesText2() override { return GetNamesText(); }
    rtl::Currency GetRatioByCode(std::string_view code) override;
    std::string GetNameByCode(std::string_view code) override;
    rtl::Currency GetRatioByName(std::string_view name) override;
    std::string GetCodeByName(std::string_view name) override;
    int32_t UpdateDict(int32_t flag) override;

private:
    struct TKind {
        std::string Name;
        std::string Code;
        rtl::Currency Ratio;
    };

    // The ratio text of the entry at the index as an amount; 0 outside the list or for a text
    // that is not a number.
    rtl::Currency RatioAt(int32_t index) const;

    std::string FDictName = "支付比例";
    std::string FLxID = "1031";
    TTextList FCodes;
    TTextList FNames;
    TTextList FRatios;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    std::array<TKind, 4> FKinds;
};

}  // namespace codedict
