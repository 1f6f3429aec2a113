#pragma once

#include <string>

#include "codedict/f_JMXXCodeDict.h"

namespace codedict {

// The reduction information of rule file "1029": sections "JMXZ" (items "JMXZ_LIST" with
// "JMSXDM", "JMSXMC" and their natures "ROW" with "JMXZDM", "JMXZMC", "YXBZ", "YXQQ", "YXQZ"),
// "XDSL" (treaty contents) and "SSXD" (treaties). Only the natures in force in the month are
// taken; a missing validity date leaves that end of the period open. Without a rule file a load
// changes nothing but the valid flag.
class TJMXXCodeDict_XML : public TJMXXCodeDict {
public:
    // Loads for the current income month.
    TJMXXCodeDict_XML();

    rtl::Ref<IJMXXCodeDict> NewInstance() override;

protected:
    void LoadRules(const std::string& month) override;
};

}  // namespace codedict
