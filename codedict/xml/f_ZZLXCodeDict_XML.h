#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "codedict/f_ZZLXCodeDict.h"

namespace codedict {

// The certificate types of rule file "1024" in the older code scheme: the codes are the old
// certificate codes ("ZzlxDm_Old"; the resident identity card is "10"), each row carrying its
// new code ("ZzlxDm_New"), its verification mark ("HXSCBZ") and its registration type
// ("DjzclxDm", optional). The special kind "50" follows the rows. The named kinds take their
// names from the rows; this build has no work permits, companion kinds, identity-register codes
// or registration types of its own.
class TZZLXCodeDict_XML : public TZZLXCodeDict {
public:
    TZZLXCodeDict_XML();

    std::string GetNameByCode(std::string_view code) override;
    std::string GetNonMainlandNamesText() override;
    std::string GetMainlandNamesText() override;
    std::string GetNonMainlandNamesList(std::string_view sep, std::string_view quote) override;
    std::string GetMainlandCodesList(std::string_view sep, std::string_view quote) override;
    std::string GetCompanionKindNames(std::string_view name) override;

protected:
    int32_t DoUpdateDict(int32_t flag) override;

private:
    void AddKind(std::string code, std::string name, std::string newCode, std::string ext);
};

}  // namespace codedict
