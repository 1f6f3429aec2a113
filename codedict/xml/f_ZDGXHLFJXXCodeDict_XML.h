#pragma once

#include <cstdint>

#include "codedict/f_ZDGXHLFJXXCodeDict.h"

namespace codedict {

// The dividend branch offices of rule file "1032" (rows "djxh", "zgswjgDm", "zgswjgmc"). A row
// that cannot be read fails the load; the rows before it stay.
class TZDGXHLFJXXCodeDict_XML : public TZDGXHLFJXXCodeDict {
public:
    // Loads.
    TZDGXHLFJXXCodeDict_XML();

protected:
    int32_t LoadRules() override;
};

}  // namespace codedict
