#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_ValidCodeLists.h"
#include "rtl/Currency.h"

// The monthly housing-rent deduction of each work city of the income year.
namespace codedict {

// Reads "ZFZJDKJE_<income year>.dat" from the client's configuration folder: one city a line,
// "name|code|amount" (UTF-8; a file in GBK is also read). Code and name fill the table, the
// third column stays empty. A load replaces what an earlier one read, maximum included.
class TZFZJDKJECodeDict : public TNoExtCodeDict<TBaseCodeDict<IZFZJDKJECodeDict>> {
public:
    TZFZJDKJECodeDict();

    // Empties the cities; the maximum stays.
    void Clear() override;
    rtl::Currency GetDKJEByCode(std::string_view code) override;
    rtl::Currency GetMaxDKJE() override { return FMaxDKJE; }

    // The file of the income year in the configuration folder.
    // Throws rtl::Exception when the year is no four-digit year.
    static std::string AmountFileName(std::string_view configsPath, std::string_view sdnf);

protected:
    // 0; -1 with 1000001 when the file cannot be read or a line has fewer than three fields
    // (the cities of the lines before it stay).
    int32_t DoUpdateDict(int32_t flag) override;

private:
    std::vector<std::string> FAmounts;  // parallel to the codes
    rtl::Currency FMaxDKJE;
};

}  // namespace codedict
