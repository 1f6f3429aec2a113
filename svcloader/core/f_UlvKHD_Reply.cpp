/*
 * Reads the gateway's requests and writes its replies. ParseRequest turns outside text into a JSON
 * object, and the Request functions read members through Member, so a discarded request reads as
 * one without members. Replies go the other way: an envelope is built as a TJson and WriteValue
 * walks it recursively into ASCII text. The functions share no state; what passes between them is
 * the TJson the caller holds.
 */
#include "svcloader/core/f_UlvKHD_Reply.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace svcloader {

namespace {

// The pointer leads into `request` and holds only while that is unchanged. A member that is
// present but null gives a pointer, not nullptr; the callers' type tests sort it out.
const TJson* Member(const TJson& request, std::string_view name) {
    if (!request.is_object()) return nullptr;
    auto it = request.find(name);
    return it == request.end() ? nullptr : &*it;
}

// Decimal digits with an optional sign, the whole text.
bool IntegerOfText(std::string_view text, int32_t& value) {
    // from_chars takes a minus sign but no plus, so "+7" is read as "7"; a lone "+" becomes empty
    // and is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early is a failure too: "12a" reads 12 but ends before the "a". A number beyond 32
    // bits sets the error.
    return error == std::errc() && end == text.data() + text.size();
}

void AppendUnit(std::string& out, uint32_t unit) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\u";
    // Four steps from the highest hex digit down keep the leading zeros: unit 0xE9 gives 00e9.
    for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(unit >> shift) & 0xF];
}

// Character by character as UTF-16 units, so a character beyond 16 bits is its two surrogates.
void WriteString(std::string& out, std::string_view text) {
    out += '"';
    for (const char16_t unit : rtl::Utf8ToUtf16(text)) {
        switch (unit) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'/': out += "\\/"; break;
            case u'\b': out += "\\b"; break;
            case u'\t': out += "\\t"; break;
            case u'\n': out += "\\n"; break;
            case u'\f': out += "\\f"; break;
            case u'\r': out += "\\r"; break;
            default:
                // What passes here is 32 to 127, so the cast to char below loses nothing.
                if (unit < 32 || unit > 127) {
                    AppendUnit(out, unit);
                } else {
                    out += static_cast<char>(unit);
                }
        }
    }
    out += '"';
}

// Members come out in the order they were inserted, which TJson keeps. Strings and keys go through
// WriteString, not dump(), which throws on bytes that are not UTF-8.
void WriteValue(std::string& out, const TJson& value) {
    switch (value.type()) {
        case TJson::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                WriteString(out, key);
                out += ':';
                WriteValue(out, item);
            }
            out += '}';
            break;
        }
        case TJson::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                WriteValue(out, item);
            }
            out += ']';
            break;
        }
        case TJson::value_t::string:
            WriteString(out, value.get_ref<const std::string&>());
            break;
        case TJson::value_t::discarded:
            // dump() would write "<discarded>" here, which is not JSON.
            out += "null";
            break;
        default:
            // Numbers, Booleans and null hold no text to escape.
            out += value.dump();
    }
}

}  // namespace

bool ParseRequest(std::string_view text, TJson& request) {
    // Cleared first, so that a refused text cannot leave the previous request in place.
    request = TJson(TJson::value_t::discarded);
    if (text.size() > MaxRequestSize) return false;
    TJson parsed = rtl::ParseOutsideJson<TJson>(text, MaxRequestNesting);
    // A discarded value is no object either, so this one test covers it along with arrays and
    // plain values.
    if (!parsed.is_object()) return false;
    request = std::move(parsed);
    return true;
}

int32_t RequestKhdId(const TJson& request) {
    const TJson* id = Member(request, "khdId");
    if (!id) return 0;
    int32_t value = 0;
    if (id->is_number_integer()) {
        // Unsigned values are compared as such: 18446744073709551615 read as int64_t would be -1
        // and pass the range test below.
        if (id->is_number_unsigned()) {
            const auto v = id->get<uint64_t>();
            return v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                       ? static_cast<int32_t>(v)
                       : 0;
        }
        const auto v = id->get<int64_t>();
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
                   ? static_cast<int32_t>(v)
                   : 0;
    }
    if (id->is_number_float()) {
        // A fraction names no operation: 1.5 is not 1.
        const double v = id->get<double>();
        // The range is tested before the cast, as converting a double that does not fit is
        // undefined. 20.0 gives 20, 2147483648.0 gives 0.
        return std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<int32_t>::min() &&
                       v <= std::numeric_limits<int32_t>::max()
                   ? static_cast<int32_t>(v)
                   : 0;
    }
    if (id->is_string() && IntegerOfText(id->get_ref<const std::string&>(), value)) return value;
    return 0;
}

std::string RequestText(const TJson& request, std::string_view name) {
    const TJson* member = Member(request, name);
    if (!member) return {};
    if (member->is_string()) return member->get<std::string>();
    // A number is written anew, not as it was spelled: 1.50 gives "1.5".
    if (member->is_number() || member->is_boolean()) return member->dump();
    return {};
}

bool RequestBool(const TJson& request, std::string_view name) {
    const TJson* member = Member(request, name);
    if (!member) return false;
    if (member->is_boolean()) return member->get<bool>();
    // An unsigned value too large for int64_t wraps but cannot become 0, so the answer holds.
    if (member->is_number_integer()) return member->get<int64_t>() != 0;
    if (member->is_number_float()) return member->get<double>() != 0.0;
    // The content does not count: the text "false" reads as true.
    if (member->is_string()) return !member->get_ref<const std::string&>().empty();
    return false;
}

TJson FailureEnvelope(std::string_view code, std::string_view message, std::string_view reason) {
    TJson reply = TJson::object();
    // Insertion order is the order in the text, so "data" comes first in a failure.
    reply["data"] = TJson::object();
    reply["success"] = false;
    reply["messageCode"] = std::string(code);
    reply["message"] = std::string(message);
    if (!reason.empty()) reply["reason"] = std::string(reason);
    return reply;
}

TJson SuccessEnvelope(TJson data) {
    TJson reply = TJson::object();
    reply["success"] = true;
    if (!data.is_null()) reply["data"] = std::move(data);
    return reply;
}

std::string WriteReplyText(const TJson& value) {
    std::string out;
    WriteValue(out, value);
    return out;
}

std::string FailureReply(std::string_view code, std::string_view message,
                         std::string_view reason) {
    return WriteReplyText(FailureEnvelope(code, message, reason));
}

}  // namespace svcloader
