#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_SimpleCodeDicts.h"

// The agent's business parameters, the industries, the follow-along help of the screens and the
// two lists of foreign persons (who bears the tax, years of residence).
namespace codedict {

// Three values of the agent's rule file "1017".
class TYWCSCodeDict : public TCodeDict<IYWCSCodeDict> {
public:
    TYWCSCodeDict() : TCodeDict("业务参数", "1017") {}

    void Clear() override;
    std::string GetXZCFSBJG() override { return FXZCFSBJG; }
    std::string GetSFYXLSGZ() override { return FSFYXLSGZ; }
    std::string GetBDSXSJ() override { return FBDSXSJ; }

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    std::string FXZCFSBJG;
    std::string FSFYXLSGZ;
    std::string FBDSXSJ;
};

class THYCodeDict : public TBaseCodeDict<IHYCodeDict> {
public:
    THYCodeDict() : TBaseCodeDict("行业", "1012", "Hydm", "Hymc") {}
};

// The help file "FollowHelp.dat" of the configuration folder: an element per entry with
// "Caption", "PropName" and "Hint"; its child elements give regional hints ("XZQHDM", "Hint")
// that replace the hint in the regions whose code contains theirs.
class TFollowHelpCodeDict : public TBaseCodeDict<IFollowHelpCodeDict> {
public:
    TFollowHelpCodeDict() : TBaseCodeDict("跟随式帮助", "") {}

    std::string HintByPropName(std::string_view propName, std::string_view prefix) override;
    int32_t ReLoadDict(std::string_view path) override;
    int32_t SetPropNameByCaption(std::string_view caption, std::string_view propName) override;
    int32_t Save() override;

    static constexpr const char* FileName = "FollowHelp.dat";

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    std::string FFileName;
    bool FLoaded = false;
};

// Who bears a foreign employee's tax; each method also has a code of the declaration files.
class TFDFSCodeDict : public TBuiltInCodeDict<IFDFSCodeDict> {
public:
    TFDFSCodeDict();

    void Clear() override;
    // The five short names; the last two methods have none.
    std::string GetExtsText() override;
    std::string GetZXFDCode() override { return "0"; }
    std::string GetZXFDName() override { return "自行负担"; }
    std::string GetQEFDCode() override { return "1"; }
    std::string GetQEFDName() override { return "雇主全额负担"; }
    std::string GetDEFDCode() override { return "2"; }
    std::string GetDEFDName() override { return "雇主定额负担"; }
    std::string GetBLFDCode() override { return "3"; }
    std::string GetBLFDName() override { return "雇主比例负担"; }
    std::string GetCYGSECode() override { return "4"; }
    std::string GetCYGSEName() override { return "雇主负担超原国税额"; }
    std::string GetSFSRCode() override { return "5"; }
    std::string GetSFSRName() override { return "实发收入"; }
    std::string GetYNSECode() override { return "6"; }
    std::string GetYNSEName() override { return "应纳税额"; }
    std::string GetCodesByItem(std::string_view item) override;
    std::string GetNamesByItem(std::string_view item) override;
    std::string GetShortNamesByItem(std::string_view item) override;
    std::string GetReportCode(std::string_view code) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    // How many of the list's entries the income item offers (0: none, -1: all).
    int32_t EntriesOfItem(std::string_view item);
    static std::string FirstLines(const TCodeList& list, int32_t count);

    TCodeList FReportCodes;
};

class TJZNSCodeDict : public TBuiltInCodeDict<IJZNSCodeDict> {
public:
    TJZNSCodeDict();
    std::string GetBNYCode() override { return "0.00"; }
    std::string GetBNYName() override { return "不满1年"; }
    std::string GetMYNCode() override { return "1.00"; }
    std::string GetMYNName() override { return "满1年不满5年"; }
    std::string GetMWNCode() override { return "5.00"; }
    std::string GetMWNName() override { return "满5年不满6年"; }
    std::string GetCLNCode() override { return "6.00"; }
    std::string GetCLNName() override { return "超过6年"; }
};

}  // namespace codedict
