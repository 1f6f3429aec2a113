#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_ValidCodeLists.h"

// Two dictionaries whose rule rows carry more than a code and a name: the system parameters and
// the tax reduction items of the reduction-detail entry.
namespace codedict {

// System parameters of the rule set "xtcsGz" (array "gzLb"): code "dm", name "mc", business
// type "ywlxdm" and content "nr" per row, read untrimmed, no row skipped; no third column.
class TXTCSCodeDict : public TNoExtCodeDict<TBaseCodeDict<IXTCSCodeDict>> {
public:
    TXTCSCodeDict();

    void Clear() override;
    std::string GetYWLXDMList() override { return FYWLXDM.Text(); }
    std::string GetNRList() override { return FNR.Text(); }
    int32_t IndexOfYWLXDM(std::string_view ywlxdm) override { return FYWLXDM.IndexOf(ywlxdm); }
    int32_t IndexOfNR(std::string_view nr) override { return FNR.IndexOf(nr); }
    std::string GetNRByCode(std::string_view code) override;

    std::string GetHQSBDM() override { return HQSB; }
    std::string GetHQSBMC() override { return GetNameByCode(HQSB); }
    std::string GetHQSBNR() override { return GetNRByCode(HQSB); }
    std::string GetQZSBBSDM() override { return QZSBBS; }
    std::string GetQZSBBSMC() override { return GetNameByCode(QZSBBS); }
    std::string GetQZSBBSNR() override { return GetNRByCode(QZSBBS); }
    std::string GetSFRZDM() override { return SFRZ; }
    std::string GetSFRZMC() override { return GetNameByCode(SFRZ); }
    std::string GetSFRZNR() override { return GetNRByCode(SFRZ); }
    std::string GetSBCSQZDM() override { return SBCSQZ; }
    std::string GetSBCSQZMC() override { return GetNameByCode(SBCSQZ); }
    std::string GetSBCSQZNR() override { return GetNRByCode(SBCSQZ); }
    std::string GetSFYZCXKGDM() override { return SFYZCXKG; }
    std::string GetSFYZCXKGMC() override { return GetNameByCode(SFYZCXKG); }
    std::string GetSFYZCXKGNR() override { return GetNRByCode(SFYZCXKG); }

protected:
    int32_t DoUpdateDict(int32_t flag) override;
    int32_t PraseGzxx(std::string_view key) override;

private:
    static constexpr const char* HQSB = "hqsb";
    static constexpr const char* QZSBBS = "qzsbbs";
    static constexpr const char* SFRZ = "sfrz";
    static constexpr const char* SBCSQZ = "sbcsqz";
    static constexpr const char* SFYZCXKG = "GZ_SFYZCXKG";

    TCodeList FYWLXDM;
    TCodeList FNR;
};

// One reduction item. The nature texts hold one entry a line, each followed by CR LF.
struct TJMXXYHItem {
    std::string Code;       // jmsxdm
    std::string Name;       // jmsxmc
    std::string XzCodes;    // every jmxzdm
    std::string XzNames;    // every jmxzmc
    std::string YxXzCodes;  // the jmxzdm of the natures whose yxbz is empty or "Y"
    std::string YxXzNames;  // their jmxzmc
    std::string Kind;       // "0" when jmlx is "1", else "1"
    std::string Sdxm;       // income item, sdxmdm
};

// Reduction items of the rule set "jmxxyhGz" (array "jmxxLb", natures in "jmxzLb"). The base
// table stays empty. A failed refresh keeps the items read before the failure; when the rule
// set is no JSON at all, it keeps those of the previous load.
class TJMXXYHCodeDict : public TBaseCodeDict<IJMXXYHCodeDict> {
public:
    TJMXXYHCodeDict();

    std::string GetJMSXDMList(int32_t kind, std::string_view sdxm) override;
    std::string GetJMSXMCList(int32_t kind, std::string_view sdxm) override;
    std::string GetYXJMXZDM(int32_t kind, std::string_view sdxm, std::string_view jmsxdm) override;
    std::string GetYXJMXZMC(int32_t kind, std::string_view sdxm, std::string_view jmsxdm) override;
    std::string GetJMXZDM(int32_t kind, std::string_view sdxm, std::string_view jmsxdm) override;
    std::string GetJMXZMC(int32_t kind, std::string_view sdxm, std::string_view jmsxdm) override;
    std::string GetJMSXMCByDM(std::string_view jmsxdm) override;
    std::string GetJMSXDMByMC(std::string_view jmsxmc) override;
    std::string GetJMXZMCByDM(int32_t kind, std::string_view sdxm, std::string_view jmsxdm,
                              std::string_view jmxzdm) override;
    std::string GetYXJMXZDMByMC(int32_t kind, std::string_view sdxm, std::string_view jmsxdm,
                                std::string_view jmxzmc) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    // The items with valid natures of the kind, for the income item (all for an empty one).
    std::string ListItems(int32_t kind, std::string_view sdxm, std::string TJMXXYHItem::*field);
    // The first item of the kind, income item and code; nullptr when there is none.
    const TJMXXYHItem* FindItem(int32_t kind, std::string_view sdxm, std::string_view jmsxdm);

    std::vector<TJMXXYHItem> FItems;
};

}  // namespace codedict
