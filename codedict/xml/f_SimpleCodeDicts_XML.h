#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_SimpleCodeDicts.h"

// The occupations, education levels, countries and treaty rates over the XML rule files of PZB:
// the builds the service creates while PZB_NEW holds no rule set. Each answers its interface as
// the build over the downloaded rule sets does, except where said.
namespace codedict {

// One level only, from rule file "1014"; the ext repeats the name. The tree operations answer
// nothing in this build.
class TZIYECodeDict_XML : public TBaseCodeDict<IZIYECodeDict> {
public:
    TZIYECodeDict_XML() : TBaseCodeDict("职业", "1014", "Zydm", "Zymc") {}

    std::string GetChildCodesText(std::string_view) override { return {}; }
    std::string GetChildNamesText(std::string_view) override { return {}; }
    std::string GetChildCodeByName(std::string_view, std::string_view) override { return {}; }
    std::string GetChildNameByCode(std::string_view, std::string_view) override { return {}; }
    std::string GetSecondCodeByName(std::string_view) override { return {}; }
};

// Rule file "1013"; the ext repeats the name.
class TXELICodeDict_XML : public TBaseCodeDict<IXELICodeDict> {
public:
    TXELICodeDict_XML() : TBaseCodeDict("学历", "1013", "Xldm", "Xlmc") {}
};

// Rule file "1007" ("Gjdm", "Gjmc", short name "Gjjc"). A file without Taiwan still loads: the
// failed renaming is reported in the error info and the four short names stay empty.
class TGJDQCodeDict_XML : public TGJDQCodeDict {
public:
    TGJDQCodeDict_XML();

    // Every short name, whatever the certificate kind.
    std::string GetAreasByZzlx(std::string_view zzlx) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;
};

// Rule file "1005": one "Record" per rate group ("SDXM", "QSRQ", "ZZRQ"), its "Row" elements
// holding the rates ("Xdgsl"). The royalty item does not offer the rate 25.
class TXDSLCodeDict_XML : public TXDSLCodeDict {
public:
    TXDSLCodeDict_XML();

protected:
    int32_t DoUpdateDict(int32_t flag) override;
};

}  // namespace codedict
