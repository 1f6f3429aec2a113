#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_TextList.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

namespace codedict {

// The dividend branch offices over the downloaded rule set "zdgsxxGz" (array "zdgsxxLb" with
// "djxh", "zgswjgdm", "zgswjgmc"). Loads in its constructor and on UpdateDict; a load replaces
// what the one before it loaded. The build over the XML rule file of PZB derives from it.
class TZDGXHLFJXXCodeDict : public framework::TBusinessObjectImpl<IZDGXHLFJXXCodeDict> {
public:
    TZDGXHLFJXXCodeDict();

    int32_t UpdateDict(int32_t flag) override;
    std::string GetDjxhText() override { return FDjxhs.Text(); }
    std::string GetTaxOfficeCodesText() override { return FTaxOfficeCodes.Text(); }
    std::string GetTaxOfficeNamesText() override { return FTaxOfficeNames.Text(); }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    std::string GetTaxOfficeNameByCode(std::string_view code) override;
    std::string GetDjxhByTaxOfficeCode(std::string_view code) override;
    std::string GetDefaultDjxh() override { return FDefaultDjxh; }
    std::string GetTaxOfficeCodeByDjxh(std::string_view djxh) override;
    std::string GetTaxOfficeNameByDjxh(std::string_view djxh) override;

    static constexpr const char* DictName = "中登股息红利分局信息";
    static constexpr const char* DefaultDjxh = "10013100001430001272";

protected:
    // For a build that loads its own way: nothing loaded yet.
    struct TNoLoad {};
    explicit TZDGXHLFJXXCodeDict(TNoLoad);

    // Fills the emptied lists from the rule source: 0, or -1 with the reason in the error info.
    // Runs inside UpdateDict's guard, which reports what it raises.
    virtual int32_t LoadRules();

    void AddOffice(std::string djxh, std::string code, std::string name);
    framework::IErrorInfo* ErrorInfo() const { return FErrorInfo.Get(); }

    std::string FDefaultDjxh;

private:
    TTextList FDjxhs;
    TTextList FTaxOfficeCodes;
    TTextList FTaxOfficeNames;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

}  // namespace codedict
