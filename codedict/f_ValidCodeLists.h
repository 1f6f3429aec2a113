#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"

// Code lists read from the downloaded rule sets (array "gzLb", code "dm", name "mc") whose rows
// carry a validity flag "xybz": education levels, opening banks, kinds of electronic contact,
// the special-deduction items and the causes of serious illness.
namespace codedict {

// A dictionary whose third column is never filled. The table keeps an empty ext per row so that
// its three lists stay parallel; those empty exts must be neither listed nor found, so that an
// empty text still falls through to the alias list and the default code.
template <class Base>
class TNoExtCodeDict : public Base {
public:
    using Base::Base;

    std::string GetExtsText() override { return {}; }
    int32_t IndexOfExt(std::string_view) override { return -1; }
    std::string GetCodeByNameDef(std::string_view text) override {
        const int32_t i = this->FTable.Names().IndexOf(text);
        if (i >= 0) return this->FTable.Codes().Item(i);
        auto& aliases = this->FTable.Aliases();
        if (aliases.FindValueName(text) >= 0) return aliases.GetValue(text, 0);
        return this->GetDefaultCode();
    }
    std::string GetCodeByNameOrExt(std::string_view text) override {
        const int32_t i = this->FTable.Names().IndexOf(text);
        return i >= 0 ? this->FTable.Codes().Item(i) : this->FTable.NameByCode(text);
    }
};

// Education levels. Only valid rows are kept; the interface does not show the valid lists.
class TXELICodeDict : public TBaseCodeDict<IXELICodeDict> {
public:
    TXELICodeDict();

protected:
    int32_t DoUpdateDict(int32_t flag) override;
    int32_t PraseGzxx(std::string_view key) override;
};

class TBanksCodeDict : public TBaseCodeDictEx<IBanksCodeDict> {
public:
    TBanksCodeDict();
};

class TDZTXFSCodeDict : public TBaseCodeDictEx<IDZTXFSCodeDict> {
public:
    TDZTXFSCodeDict();

    std::string GetQQDM() override { return FQQDM; }
    std::string GetWXDM() override { return FWXDM; }
    std::string GetDZYX() override { return FDZYX; }
    std::string GetZFBDM() override { return FZFBDM; }

private:
    const std::string FQQDM = "20";
    const std::string FWXDM = "30";
    const std::string FDZYX = "40";
    const std::string FZFBDM = "50";
};

// The code of the serious-illness item, under which the causes of illness are listed.
inline constexpr const char* DBYLCZCode = "0200";

// The special-deduction items: the top rows of the rule set "zxkcdmGz" (those without a parent
// code), untrimmed, all of them in the table and the valid ones also in the valid lists.
class TTaxDeductCodeDict : public TBaseCodeDictEx<ITaxDeductCodeDict> {
public:
    TTaxDeductCodeDict();

    std::string GetZNJYZCDM() override { return FZNJYZCDM; }
    std::string GetZNJYZCMC() override { return FZNJYZCMC; }
    std::string GetDBYLCZDM() override { return FDBYLCZDM; }
    std::string GetDBYLCZMC() override { return FDBYLCZMC; }

protected:
    // Loads, then takes the names of the two fixed codes.
    int32_t DoUpdateDict(int32_t flag) override;
    int32_t PraseGzxx(std::string_view key) override;

private:
    const std::string FZNJYZCDM = "0100";
    const std::string FDBYLCZDM = DBYLCZCode;
    std::string FZNJYZCMC;
    std::string FDBYLCZMC;
};

// The causes of serious illness: the rows of the same rule set whose parent code is the
// serious-illness item's, untrimmed, with no third column.
class TPathogenyCodeDict : public TNoExtCodeDict<TBaseCodeDictEx<IPathogenyCodeDict>> {
public:
    // Takes the parent code from the service's special-deduction dictionary.
    TPathogenyCodeDict();

protected:
    int32_t PraseGzxx(std::string_view key) override;

private:
    std::string FParentCode;
};

}  // namespace codedict
