#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_BuiltInCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CommonIntf.h"

// The small code lists of the service: countries, currencies, formulas and positions of foreign
// persons, occupations, registration types, treaty rates, branch offices, collection items,
// taxpayer states, sexes, administrative divisions, places of payment and yes/no.
namespace codedict {

// Puts the entry at `index` in place of the one there (the table has no setter of its own).
void ReplaceTableEntry(TCodeTable& table, int32_t index, std::string code, std::string name,
                       std::string ext);

// --- countries and regions (JSON rule set)

class TGJDQCodeDict : public TBaseCodeDict<IGJDQCodeDict> {
public:
    TGJDQCodeDict();

    std::string GetChinaCode() override { return ChinaCode; }
    std::string GetChinaName() override { return FChinaName; }
    std::string GetHongKongCode() override { return HongKongCode; }
    std::string GetHongKongName() override { return FHongKongName; }
    std::string GetMacaoCode() override { return MacaoCode; }
    std::string GetMacaoName() override { return FMacaoName; }
    std::string GetTaiwanCode() override { return TaiwanCode; }
    std::string GetTaiwanName() override { return FTaiwanName; }
    bool IsSpecialAreaCode(std::string_view code) override;
    bool IsSpecialAreaName(std::string_view name) override;
    std::string GetAreasByZzlx(std::string_view zzlx) override;

    static constexpr const char* ChinaCode = "156";
    static constexpr const char* HongKongCode = "344";
    static constexpr const char* MacaoCode = "446";
    static constexpr const char* TaiwanCode = "158";

protected:
    int32_t DoUpdateDict(int32_t flag) override;

    std::string FChinaName, FHongKongName, FMacaoName, FTaiwanName;
};

// --- rule files of PZB read by the base loader

class TBIZHCodeDict : public TBaseCodeDict<IBIZHCodeDict> {
public:
    TBIZHCodeDict() : TBaseCodeDict("币种", "1015", "Bzdm", "Bzmc") {}
    std::string GetRMBCode() override { return RMBCode; }
    std::string GetRMBName() override { return FRMBName; }

    static constexpr const char* RMBCode = "156";

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    std::string FRMBName;
};

class TDJLXCodeDict : public TBaseCodeDict<IDJLXCodeDict> {
public:
    TDJLXCodeDict() : TBaseCodeDict("登记注册类型", "1011", "Djzclxdm", "Djzclxmc") {}
};

class TZSPMCodeDict : public TBaseCodeDict<IZSPMCodeDict> {
public:
    TZSPMCodeDict() : TBaseCodeDict("征收品目", "1023", "Zspmdm", "Zspmmc") {}
};

// The branch offices of the head office: the valid rows ("YXBZ" "Y") of rule file "1025", whose
// columns are child elements. No rule file is no error; IsLoaded tells the two apart.
class TZFJGCodeDict : public TBaseCodeDict<IZFJGCodeDict> {
public:
    TZFJGCodeDict() : TBaseCodeDict("总分机构对照表", "1025", "BTFDWBH", "BTFDWMC") {}
    bool CheckNeedUpdateXSJGDM() override;
    bool IsLoaded() override { return FLoaded; }

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    bool FLoaded = false;
};

// --- built-in lists

class TSYGSCodeDict : public TBuiltInCodeDict<ISYGSCodeDict> {
public:
    TSYGSCodeDict();
};

class TZIWUCodeDict : public TBuiltInCodeDict<IZIWUCodeDict> {
public:
    TZIWUCodeDict();
    std::string GetGCCode() override { return "1"; }
    std::string GetGCName() override { return "高层"; }
    std::string GetZCCode() override { return "2"; }
    std::string GetZCName() override { return "中层"; }
    std::string GetPTCode() override { return "3"; }
    std::string GetPTName() override { return "普通"; }
};

class TNSRZTCodeDict : public TBuiltInCodeDict<INSRZTCodeDict> {
public:
    TNSRZTCodeDict();
};

class TNSRXBCodeDict : public TBuiltInCodeDict<INSRXBCodeDict> {
public:
    TNSRXBCodeDict();
};

// Places of payment; the getters read the list at positions 0 (domestic), 1 (abroad) and 2
// (both).
class TZIFDCodeDict : public TBuiltInCodeDict<IZIFDCodeDict> {
public:
    TZIFDCodeDict();
    std::string GetJNCode() override { return FTable.Codes().Item(0); }
    std::string GetJNName() override { return FTable.Names().Item(0); }
    std::string GetJNWCode() override { return FTable.Codes().Item(2); }
    std::string GetJNWName() override { return FTable.Names().Item(2); }
    std::string GetJWCode() override { return FTable.Codes().Item(1); }
    std::string GetJWName() override { return FTable.Names().Item(1); }
};

// --- administrative divisions from the file "CantonCode4.dat" of the reports folder

class TXZQHDMCodeDict : public TBaseCodeDict<IXZQHDMCodeDict> {
public:
    TXZQHDMCodeDict() : TBaseCodeDict("行政区划代码", "9007") {}
    std::string GetFullNameByCode(std::string_view code) override;

    static constexpr const char* FileName = "CantonCode4.dat";

protected:
    int32_t DoUpdateDict(int32_t flag) override;
};

// --- occupations (JSON rule set, two levels)

class TZIYECodeDict : public TBaseCodeDict<IZIYECodeDict> {
public:
    TZIYECodeDict() : TBaseCodeDict("职业", "zyxxGz", "zy_dm", "zymc") {}

    void Clear() override;
    std::string GetChildCodesText(std::string_view name) override;
    std::string GetChildNamesText(std::string_view name) override;
    std::string GetChildCodeByName(std::string_view name, std::string_view childName) override;
    std::string GetChildNameByCode(std::string_view code, std::string_view childCode) override;
    std::string GetSecondCodeByName(std::string_view name) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;
    int32_t PraseGzxx(std::string_view key) override;

private:
    // One first-level occupation's children.
    struct TChildren {
        TCodeList Codes;
        TCodeList Names;
    };

    // Parallel to the table.
    std::vector<TChildren> FChildren;
    TCodeList FSecondCodes;
    TCodeList FSecondNames;
};

// --- treaty rates

class TXDSLCodeDict : public TCodeDict<IXDSLCodeDict> {
public:
    TXDSLCodeDict() : TCodeDict("协定税率", "ssxdGz") {}

    void Clear() override;
    std::string GetRatesCommaText(std::string_view item, std::string_view month) override;
    std::string GetRatesText(std::string_view item, std::string_view month) override;
    int32_t IndexOfRate(std::string_view item, std::string_view rate,
                        std::string_view month) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;

    struct TXDSLRecord {
        std::string Item;
        // Months; empty means open.
        std::string Start;
        std::string End;
        std::vector<std::string> Rates;
    };

    // The entry that answers for the item and month; nullptr when none does.
    const TXDSLRecord* FindRecord(std::string_view item, std::string_view month) const;

    std::vector<TXDSLRecord> FRecords;
};

// --- yes and no

class TSIFUCodeDict : public TCodeDict<ISIFUCodeDict> {
public:
    TSIFUCodeDict() : TCodeDict("是否", "9006") {}

    std::string GetSelectText() override { return FSelectText; }
    std::string GetYesText() override { return FYesText; }
    std::string GetNoText() override { return FNoText; }
    std::string GetName() override { return FDictName; }
    std::string GetNamesText() override;
    int8_t GetYesNoValue(std::string_view text) override;
    int32_t GetYesNoValueInt(std::string_view text) override { return GetYesNoValue(text); }
    std::string GetTextByValue(int32_t value) override;
    std::string GetTextByValueText(std::string_view value) override;
    std::string GetValuesText() override;
    std::string GetAllText() override;
    void SetSelectText(std::string_view value) override { FSelectText = value; }
    void SetYesText(std::string_view value) override { FYesText = value; }
    void SetNoText(std::string_view value) override { FNoText = value; }

protected:
    // Nothing to load.
    int32_t DoUpdateDict(int32_t) override { return 0; }

private:
    std::string FSelectText = "－请选择－";
    std::string FYesText = "是";
    std::string FNoText = "否";
};

}  // namespace codedict
