#pragma once

#include <string>
#include <string_view>

namespace admincore {
struct ICZYManager;
}

// The new local login password and its confirmation, as every page that sets one checks them.
namespace shellview::company {

inline constexpr const char* TextPasswordsDiffer = "两次输入的密码不一致。";

// The new password and its confirmation, trimmed. 0: the rule passed and the password may be
// saved; 1: both empty; 2: they differ; 3: the operator manager's rule refused (its text in
// `message`).
int CheckNewPasswords(std::string_view password, std::string_view confirm,
                      admincore::ICZYManager& op, std::string& message);

}  // namespace shellview::company
