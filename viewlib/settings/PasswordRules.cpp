/*
 * Checks a new password and its confirmation from the cheapest test to the operator manager's
 * rule, and stops at the first that fails.
 */
#include "viewlib/settings/PasswordRules.h"

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/Text.h"

namespace shellview::company {

int CheckNewPasswords(std::string_view password, std::string_view confirm,
                      admincore::ICZYManager& op, std::string& message) {
    const std::string first = rtl::Trim(password);
    const std::string second = rtl::Trim(confirm);
    // One empty field is not caught here; it fails the comparison below and gives 2.
    if (first.empty() && second.empty()) {
        message = "请输入登录密码。";
        return 1;
    }
    if (first != second) {
        message = TextPasswordsDiffer;
        return 2;
    }
    if (op.CheckPasswordRule(first) != 0) {
        message = op.GetLastError()->GetErrorMsg();
        return 3;
    }
    message.clear();
    return 0;
}

}  // namespace shellview::company
