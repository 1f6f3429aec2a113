#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The gateway's requests and replies: reading a request from outside within bounds, its members
// as the operations read them, the reply envelope with the gateway's message codes, and the
// reply's text form.
namespace svcloader {

using TJson = nlohmann::ordered_json;

// A request larger or nested deeper than this is refused before it is parsed.
inline constexpr size_t MaxRequestSize = 8 * 1024 * 1024;
inline constexpr size_t MaxRequestNesting = 32;

// The gateway's message codes and their texts. "%s" in a text is filled by the caller.
inline constexpr const char* SystemParamCode = "10000001";
inline constexpr const char* SystemParamText =
    "当前系统参数异常，请重启软件再试或联系软件服务商协助解决。";
inline constexpr const char* TaxNumberCode = "10000002";
inline constexpr const char* TaxNumberText =
    "当前纳税人识别号异常，请重启软件再试或联系软件服务商协助解决。";
inline constexpr const char* IncomeMonthCode = "10000003";
inline constexpr const char* IncomeMonthText =
    "当前所得月份异常，请重启软件再试或联系软件服务商协助解决。";
// The text is the one of the start-up step that failed.
inline constexpr const char* StartFailedCode = "10000101";
inline constexpr const char* NotRegisteredWithDeviceCode = "10000201";
inline constexpr const char* NotRegisteredWithDeviceText =
    "申报软件中还未注册当前企业，请确认是否插入正确的安全U盾。如需将企业注册至申报软件中请点击【自动注册】。";
inline constexpr const char* NotRegisteredCode = "10000202";
inline constexpr const char* NotRegisteredText =
    "申报软件中还未注册当前企业，如需将企业注册至申报软件中请点击【自动注册】。";
inline constexpr const char* BusinessInfoCode = "10000203";
inline constexpr const char* BusinessInfoText =
    "该企业初始化业务信息失败，请稍候再试或联系软件服务商协助解决。";
inline constexpr const char* UpdateCompanyCode = "10000204";
inline constexpr const char* UpdateCompanyText =
    "更新企业[%s]信息失败，请稍候再试或联系软件服务商协助解决。";
inline constexpr const char* PersonsAddCode = "10000301";
inline constexpr const char* PersonsAddText =
    "工资表中人员添加至个税申报软件异常，请稍候再试或联系软件服务商协助解决。";
inline constexpr const char* SendFailedCode = "10000801";
inline constexpr const char* SendFailedText = "发送请求异常，请稍候再试或联系软件服务商协助解决！";
inline constexpr const char* CompressFailedText = "压缩请求报文失败。";
inline constexpr const char* EncryptFailedText = "请求报文加密失败。";
inline constexpr const char* AnswerParseCode = "10000802";
inline constexpr const char* AnswerParseText =
    "返回参数解析失败，请稍候再试或联系软件服务商协助解决。";
// The text is the deduction services' error text.
inline constexpr const char* DeductionRefusedCode = "10000901";
inline constexpr const char* ComponentCode = "10009999";
inline constexpr const char* ComponentText =
    "申报软件组件异常，请稍候再试或联系软件服务商协助解决。";

// The request text as a JSON object. False (request discarded) for a text over MaxRequestSize,
// nested deeper than MaxRequestNesting, not JSON, or JSON but not an object. Never throws.
bool ParseRequest(std::string_view text, TJson& request);

// "khdId" as an integer: a whole number (3 or 3.0) or a text of decimal digits with an optional
// sign; absent, null, a fraction, anything else or out of the 32-bit range gives 0.
int32_t RequestKhdId(const TJson& request);
// A member read as text: a string as it is, a number or Boolean as its JSON text; absent, null,
// an object or an array give the empty text.
std::string RequestText(const TJson& request, std::string_view name);
// A member read as a Boolean: JSON true, a number other than 0, or a non-empty text.
bool RequestBool(const TJson& request, std::string_view name);

// The envelope {"success": false, "messageCode", "message", "data": {}}; with a `reason`, also
// "reason": what was wrong with the request, for the program that sent it (the message of
// "10000001" speaks to a user).
TJson FailureEnvelope(std::string_view code, std::string_view message,
                      std::string_view reason = {});
// The envelope {"success": true, "data": data}; without data when `data` is null.
TJson SuccessEnvelope(TJson data = TJson::object());

// The reply's text: compact, the quotation mark, backslash and slash escaped with a backslash,
// backspace, tab, line feed, form feed and carriage return as \b \t \n \f \r, every other
// character below 32 or above 127 as \u and four lower-case hexadecimal digits (a character
// beyond the 16-bit range as its two surrogates). Bytes that are not UTF-8 become U+FFFD.
std::string WriteReplyText(const TJson& value);
// FailureEnvelope as text.
std::string FailureReply(std::string_view code, std::string_view message,
                         std::string_view reason = {});

}  // namespace svcloader
