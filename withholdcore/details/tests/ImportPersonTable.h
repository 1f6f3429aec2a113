#pragma once

#include <string>
#include <string_view>

#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"

namespace withholdcore {

// The persons an import row check finds without a database: one document type ("居民身份证",
// code "201") and the numbers N1 and N2, BAD (of an abnormal state) and NEW (not registered).
class TImportPersonTable : public details::IImportPersonLookup {
public:
    std::string ZZLXCodeByName(std::string_view name) override {
        return name == "居民身份证" ? "201" : "";
    }
    details::TJMImportPerson PersonByDocument(std::string_view zzlx,
                                              std::string_view zzhm) override {
        details::TJMImportPerson p;
        p.Found = zzlx == "201" && (zzhm == "N1" || zzhm == "N2" || zzhm == "BAD" || zzhm == "NEW");
        p.NSRID = std::string(zzhm);
        p.NSRZT = zzhm == "BAD" ? 1 : 0;
        p.Registered = zzhm != "NEW";
        return p;
    }
};

}  // namespace withholdcore
