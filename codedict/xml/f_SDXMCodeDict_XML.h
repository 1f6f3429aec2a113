#pragma once

#include <cstdint>

#include "codedict/f_SDXMCodeDict.h"

namespace codedict {

// The income items of rule file "1001" ("Sdxmbm", "Sdxmmc", "Zspmdm", "Sdxmdmnew", with
// sub-items "Sdzm": "Sdzmdm", "Sdzmmc"), completed by the built-in interest, dividend,
// incidental and labour items that the file lacks, in the older code scheme: the named getters
// answer the older codes, and the restricted-share item of this scheme ("0904") counts as a
// wage item. A file that lacks the parent row ("0701", "1001" or any row) of a built-in item it
// needs does not load.
class TSDXMCodeDict_XML : public TSDXMCodeDict {
public:
    TSDXMCodeDict_XML();

protected:
    int32_t DoUpdateDict(int32_t flag) override;
};

}  // namespace codedict
