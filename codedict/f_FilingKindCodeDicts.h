#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_TextList.h"
#include "rtl/Text.h"

// The built-in lists of the filings around equity incentives and deferred taxation: instalment
// filing kinds, share kinds, equity income kinds, donation modes, foreigners' annual filing kinds
// and three deferred-tax lists. None reads rules; each is filled by UpdateDict.
namespace codedict {

// A built-in list with a fourth column parallel to the codes.
template <class I>
class TFourColumnCodeDict : public TBuiltInCodeDict<I> {
public:
    void Clear() override {
        TBuiltInCodeDict<I>::Clear();
        FFourth.Clear();
    }

protected:
    TFourColumnCodeDict(std::string dictName, std::string lxID, std::string className,
                        std::span<const TBuiltInRow> rows, std::span<const char* const> fourth)
        : TBuiltInCodeDict<I>(std::move(dictName), std::move(lxID), std::move(className), rows),
          FFourthSource(fourth) {}

    int32_t DoUpdateDict(int32_t flag) override {
        const int32_t result = TBuiltInCodeDict<I>::DoUpdateDict(flag);
        if (result == 0) {
            for (const char* text : FFourthSource) FFourth.Add(text);
        }
        return result;
    }
    // The fourth column of the code's entry; empty for an unknown code.
    std::string FourthByCode(std::string_view code) const {
        return FFourth.Item(this->FTable.Codes().IndexOf(code));
    }

private:
    std::span<const char* const> FFourthSource;
    TTextList FFourth;
};

class TFQBALXCodeDict : public TBuiltInCodeDict<IFQBALXCodeDict> {
public:
    TFQBALXCodeDict();
};

class TGPLXCodeDict : public TBuiltInCodeDict<IGPLXCodeDict> {
public:
    TGPLXCodeDict();
};

// The fourth column is the declaration's code of the kind.
class TGQSRCodeDict : public TFourColumnCodeDict<IGQSRCodeDict> {
public:
    TGQSRCodeDict();
    std::string GQSR_GPQQ() override { return "GPQQ"; }
    std::string GQSR_GPZZQ() override { return "GPZZQ"; }
    std::string GQSR_XZXGP() override { return "XZXGP"; }
    std::string GetIncomeKindCode(std::string_view code) override { return FourthByCode(code); }
};

// The fourth column is the deduction ratio of the mode.
class TYXLZJZECodeDict : public TFourColumnCodeDict<IYXLZJZECodeDict> {
public:
    TYXLZJZECodeDict();
    int32_t LZBLCode_30() override { return IndexOfName("限额扣除"); }
    int32_t LZBLCode_100() override { return IndexOfName("全额扣除"); }
    int32_t LZBLCode_HH() override { return IndexOfName("混合"); }
    std::string GetDeductRatioByCode(std::string_view code) override { return FourthByCode(code); }
};

// The named codes and names read the loaded list, so they are empty before loading.
class TJWRYNDSBBBLBCodeDict : public TBuiltInCodeDict<IJWRYNDSBBBLBCodeDict> {
public:
    TJWRYNDSBBBLBCodeDict();
    std::string NDSB_NDHSBM() override { return FTable.Codes().Item(0); }
    std::string NDSB_NDHSMC() override { return FTable.Names().Item(0); }
    std::string NDSB_LZLJQSBM() override { return FTable.Codes().Item(1); }
    std::string NDSB_LZLJQSMC() override { return FTable.Names().Item(1); }
};

class TDYBASBLBCodeDict : public TBuiltInCodeDict<IDYBASBLBCodeDict> {
public:
    TDYBASBLBCodeDict();
    std::string BALB_FSSGS() override { return FTable.Codes().Item(0); }
    std::string BALB_SSGS() override { return FTable.Codes().Item(1); }
    std::string BALB_JSRG() override { return FTable.Codes().Item(2); }
    std::string BALB_NDBGB() override { return FTable.Codes().Item(3); }
};

class TDYBASJLBCodeDict : public TBuiltInCodeDict<IDYBASJLBCodeDict> {
public:
    TDYBASJLBCodeDict();
    std::string FSSGS_GPQQ() override { return FTable.Codes().Item(0); }
    std::string FSSGS_GQJL() override { return FTable.Codes().Item(1); }
    std::string FSSGS_XZXGP() override { return FTable.Codes().Item(2); }
    std::string SSGS_GPQQ() override { return FTable.Codes().Item(3); }
    std::string SSGS_GQJL() override { return FTable.Codes().Item(4); }
    std::string SSGS_XZXGP() override { return FTable.Codes().Item(5); }
    std::string JSRG_BASE() override { return FTable.Codes().Item(6); }
    std::string NDBGB() override { return FTable.Codes().Item(7); }
};

// Entry 0 is the placeholder "－请选择－"; the kinds answer their codes as numbers.
class TDYBAJSCGCodeDict : public TBuiltInCodeDict<IDYBAJSCGCodeDict> {
public:
    TDYBAJSCGCodeDict();
    int32_t JSZL() override { return CodeAt(1); }
    int32_t JSJZZ() override { return CodeAt(2); }
    int32_t JCDL() override { return CodeAt(3); }
    int32_t ZWPZ() override { return CodeAt(4); }
    int32_t SWYY() override { return CodeAt(5); }
    int32_t QTCG() override { return CodeAt(6); }

private:
    int32_t CodeAt(int32_t index) const { return rtl::StrToIntDef(FTable.Codes().Item(index), 0); }
};

}  // namespace codedict
