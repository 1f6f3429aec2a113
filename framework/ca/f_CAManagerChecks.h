#pragma once

#include <string>
#include <string_view>

// What the declaration-password, token and account checks of the certificate manager send,
// beside the operations themselves (TCAManager, f_CAManagerChecks.cpp).
namespace framework {

// The action of the regional account check and the name format of its request file.
inline constexpr const char* ZjwsyhAction = "6071";
inline constexpr const char* ZjwsyhRequestNameFormat = "TaxMLBw_ZJDS_JY_%s_Request_V1.0.xml";
// The answer file of that check among the answer files.
inline constexpr const char* ZjwsyhAnswerFileName = "jyjg.xml";

// "TaxMLBw_ZJDS_JY_6071_Request_V1.0.xml".
std::string ZjwsyhRequestFileName();
// The request file's content (UTF-8, three lines each ended by CR LF): the fixed header, the
// user name, the password as typed and an empty mobile number, and the end tag. The two texts
// are escaped for XML.
std::string ZjwsyhRequestText(std::string_view userName, std::string_view password);

// Whether the password meets the rule of declaration passwords: 8 to 20 GBK bytes of which at
// least two of the classes digit, ASCII letter and any other byte occur. False for text that
// is not valid UTF-8.
bool MeetsSbmmRule(std::string_view password);

}  // namespace framework
