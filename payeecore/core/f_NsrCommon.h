#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

// What the person units share: the dictionary codes they test against, the current income
// month, the identity key of a certificate, and logging a caught failure.
namespace payeecore {

// The open end of a month range.
inline constexpr const char* OpenEndMonth = "999999";

// The line break of the texts and reports.
inline constexpr const char* CRLF = "\r\n";

// Codes of the certificate-type and country dictionaries.
// Throws rtl::Exception when the dictionary service or the dictionary cannot be had.
std::string SFZCode();     // resident identity card
std::string ZGHZCode();    // Chinese passport
std::string QTGRZJCode();  // other personal certificate
std::string ChinaCode();

// The dictionary the service gave; throws rtl::Exception when it gave none.
template <class I>
rtl::Ref<I> Required(rtl::Ref<I> dict) {
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

// The certificate-type dictionary; throws as Required does.
rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict();

// The income month the system works in ("YYYYMM").
std::string CurrentSDYF();

// "ZZLX_ZZHM"; a 15-digit resident identity number in its 18-character form.
std::string NsrUniqueKey(std::string_view zzlx, std::string_view zzhm);

// Writes "[qualifiedName]" followed by the message to the error log.
void LogFailure(std::string_view qualifiedName, std::string_view message);

// Runs the body; an exception is logged by LogFailure and `failResult` answered.
template <class R, class F>
R TryLogged(std::string_view qualifiedName, R failResult, F&& body) {
    try {
        return std::invoke(std::forward<F>(body));
    } catch (const std::exception& e) {
        LogFailure(qualifiedName, e.what());
    } catch (...) {
        LogFailure(qualifiedName, "");
    }
    return failResult;
}

}  // namespace payeecore
