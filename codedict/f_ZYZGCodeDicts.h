#pragma once

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_ZXKCCodeLists.h"

// The catalogues of vocational qualifications claimed for the continuing-education deduction
// (kinds 21 and 22 of the continuing-education dictionary). Both are built in, flat, in
// ascending code order: five-digit codes, "2..." for skilled workers, "1..." for professional
// and technical staff; a code ending in "00" names a group (or a single qualification), the
// codes with the same first three digits are the qualifications inside it.
namespace codedict {

// 221 qualifications of skilled workers, "20100" to "28103".
class TJNRYZYZGCodeDict : public TBuiltInCodeDict<IJNRYZYZGCodeDict> {
public:
    TJNRYZYZGCodeDict();

protected:
    void Fill() override;
};

// 78 qualifications of professional and technical staff, "10100" to "15900".
class TZYJSRYZYZGCodeDict : public TBuiltInCodeDict<IZYJSRYZYZGCodeDict> {
public:
    TZYJSRYZYZGCodeDict();

protected:
    void Fill() override;
};

}  // namespace codedict
