#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_BuiltInCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_ValidCodeLists.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"

// The small code lists of the special additional deductions and of person details. Their rows
// are built in: a refresh empties the lists and appends the rows again, reading no rule set
// whatever kind the dictionary names.
namespace codedict {

// Relationship to the taxpayer; every row is valid. The elderly relations are 5 and 8, the
// children relations 2 and 3.
class TRelationShipCodeDict : public TBaseCodeDictEx<IRelationShipCodeDict> {
public:
    TRelationShipCodeDict();

    void Clear() override;
    std::string GetBRDM() override { return FBRDM; }
    std::string GetPODM() override { return FPODM; }
    std::string GetEZDM() override { return FEZDM; }
    std::string GetNEDM() override { return FNEDM; }
    std::string GetZFMDM() override { return FZFMDM; }
    std::string GetFMDM() override { return FFMDM; }
    std::string GetXDJMDM() override { return FXDJMDM; }
    std::string GetSYRGXDMList() override { return FSYRGXDMList.Text(); }
    std::string GetZNGXDMList() override { return FZNGXDMList.Text(); }
    std::string GetReservedGXDMList() override { return FReservedGXDMList.Text(); }
    std::string GetSYRGXMCList() override { return FSYRGXMCList.Text(); }

protected:
    int32_t PraseGzxx(std::string_view key) override;

private:
    const std::string FBRDM = "0";
    const std::string FPODM = "1";
    const std::string FEZDM = "2";
    const std::string FNEDM = "3";
    const std::string FFMDM = "5";
    const std::string FZFMDM = "6";
    const std::string FXDJMDM = "7";
    TCodeList FSYRGXDMList;
    TCodeList FSYRGXMCList;
    TCodeList FZNGXDMList;
    TCodeList FReservedGXDMList;
};

// Education phases and degree levels, in lists of their own; the base table stays empty.
class TEduPhaseCodeDict : public TBuiltInCodeDict<IEduPhaseCodeDict> {
public:
    TEduPhaseCodeDict();

    void Clear() override;
    std::string GetXLJDDMList() override { return FXLJDDM.Text(); }
    std::string GetXLJDMCList() override { return FXLJDMC.Text(); }
    std::string GetJYJDDMList() override { return FJYJDDM.Text(); }
    std::string GetJYJDMCList() override { return FJYJDMC.Text(); }
    int32_t IndexOfJYJDDM(std::string_view code) override { return FJYJDDM.IndexOf(code); }
    int32_t IndexOfXLJDDM(std::string_view code) override { return FXLJDDM.IndexOf(code); }
    std::string GetXQJYDM() override { return FXQJYDM; }
    std::string GetJYJDMCByDM(std::string_view code) override {
        return FJYJDMC.Item(FJYJDDM.IndexOf(code));
    }
    std::string GetJYJDDMByMC(std::string_view name) override {
        return FJYJDDM.Item(FJYJDMC.IndexOf(name));
    }
    std::string GetXLJDMCByDM(std::string_view code) override {
        return FXLJDMC.Item(FXLJDDM.IndexOf(code));
    }
    std::string GetXLJDDMByMC(std::string_view name) override {
        return FXLJDDM.Item(FXLJDMC.IndexOf(name));
    }

protected:
    void Fill() override;

private:
    TCodeList FJYJDDM;
    TCodeList FJYJDMC;
    TCodeList FXLJDDM;
    TCodeList FXLJDMC;
    std::string FXQJYDM;
};

// Housing kinds and housing-certificate kinds: the same rows under two names.
class TFWLXCodeDict : public TBuiltInCodeDict<IFWLXCodeDict> {
public:
    TFWLXCodeDict();

protected:
    void Fill() override;
};

class TFWZSLXCodeDict : public TBuiltInCodeDict<IFWZSLXCodeDict> {
public:
    TFWZSLXCodeDict();

protected:
    void Fill() override;
};

// Loan kinds, built from the three codes, which each load sets again.
class TDKFSCodeDict : public TBuiltInCodeDict<IDKFSCodeDict> {
public:
    TDKFSCodeDict();

    std::string GetGJJDKDM() override { return FGJJDKDM; }
    std::string GetSYDKDM() override { return FSYDKDM; }
    void SetGJJDKDM(std::string_view code) override { FGJJDKDM = code; }
    void SetSYDKDM(std::string_view code) override { FSYDKDM = code; }

protected:
    void Fill() override;

private:
    void SetCodes();

    std::string FGJJDKDM;
    std::string FSYDKDM;
    std::string FZHDKDM;
};

// Continuing-education kinds; the codes are set by each load.
class TJXJYLXCodeDict : public TBuiltInCodeDict<IJXJYLXCodeDict> {
public:
    TJXJYLXCodeDict();

    std::string GetXLJXJYDM() override { return FXLJXJYDM; }
    std::string GetJNRYZYZGDM() override { return FJNRYZYZGDM; }
    std::string GetZYJSRYZYZGDM() override { return FZYJSRYZYZGDM; }

protected:
    void Fill() override;

private:
    std::string FXLJXJYDM;
    std::string FJNRYZYZGDM;
    std::string FZYJSRYZYZGDM;
};

// Landlord kinds; the codes are set by each load.
class TCZFLXCodeDict : public TBuiltInCodeDict<ICZFLXCodeDict> {
public:
    TCZFLXCodeDict();

    std::string GetGRDM() override { return FGRDM; }
    std::string GetZZDM() override { return FZZDM; }

protected:
    void Fill() override;

private:
    std::string FGRDM;
    std::string FZZDM;
};

class TSYLXCodeDict : public TBuiltInCodeDict<ISYLXCodeDict> {
public:
    TSYLXCodeDict();

protected:
    void Fill() override;
};

class TFYLBCodeDict : public TBuiltInCodeDict<IFYLBCodeDict> {
public:
    TFYLBCodeDict();

protected:
    void Fill() override;
};

// Split modes of the support of the elderly; no third column.
class TSYLRFTFSCodeDict : public TNoExtCodeDict<TBuiltInCodeDict<ISYLRFTFSCodeDict>> {
public:
    TSYLRFTFSCodeDict();

    std::string GetPJFTDM() override { return FPJFTDM; }
    std::string GetPJFTMC() override { return FPJFTMC; }
    std::string GetYDFTDM() override { return FYDFTDM; }
    std::string GetYDFTMC() override { return FYDFTMC; }
    std::string GetZDFTDM() override { return FZDFTDM; }
    std::string GetZDFTMC() override { return FZDFTMC; }

protected:
    void Fill() override;

private:
    const std::string FPJFTDM = "1";
    const std::string FPJFTMC = "赡养人平均分摊";
    const std::string FYDFTDM = "2";
    const std::string FYDFTMC = "赡养人约定分摊";
    const std::string FZDFTDM = "3";
    const std::string FZDFTMC = "被赡养人指定分摊";
};

// The taxpayer's status in the support of the elderly; no third column.
class TNSRSFCodeDict : public TNoExtCodeDict<TBuiltInCodeDict<INSRSFCodeDict>> {
public:
    TNSRSFCodeDict();

    std::string GetDSZNDM() override { return FDSZNDM; }
    std::string GetDSZNMC() override { return FDSZNMC; }
    std::string GetFDSZNDM() override { return FFDSZNDM; }
    std::string GetFDSZNMC() override { return FFDSZNMC; }

protected:
    void Fill() override;

private:
    const std::string FDSZNDM = "10";
    const std::string FDSZNMC = "独生子女";
    const std::string FFDSZNDM = "20";
    const std::string FFDSZNMC = "非独生子女";
};

// The six deduction kind codes. The service does not load it: its name, kind and table stay
// empty, and a load would look for an XML rule file without a type.
class TZXFJKCCodeDict : public TBaseCodeDict<IZXFJKCCodeDict> {
public:
    std::string GetZXFJKC0203() override { return "0203"; }
    std::string GetZXFJKC0204() override { return "0204"; }
    std::string GetZXFJKC0202() override { return "0202"; }
    std::string GetZXFJKC0206() override { return "0206"; }
    std::string GetZXFJKC0205() override { return "0205"; }
    std::string GetZXFJKC0201() override { return "0201"; }
};

// Domestic residence: the two texts are fixed; loading does nothing.
class TJNYWZSCodeDict : public TCodeDict<IJNYWZSCodeDict> {
public:
    TJNYWZSCodeDict();

    int32_t GetIndexByText(std::string_view text) override;
    std::string GetTextByIndex(int32_t index) override;
    std::string GetTexts() override { return FYou + "\r\n" + FWu; }
    std::string GetWuText() override { return FWu; }
    std::string GetYouText() override { return FYou; }

protected:
    int32_t DoUpdateDict(int32_t) override { return 0; }

private:
    const std::string FYou = "有";
    const std::string FWu = "无";
};

}  // namespace codedict
