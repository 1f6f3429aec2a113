/*
 * Turns the text of an identity answer into plain fields, leaving absent parts empty for the
 * caller to judge. Both readers share one size limit and parser, but the payload is read from
 * inside "data" and the error code from the top level.
 */
#include "admincore/core/f_DKDJIdentityReply.h"

#include <nlohmann/json.hpp>

#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

nlohmann::json ParseBounded(std::string_view text) {
    // Too long a text yields a discarded value, which is no object and so takes the same path as
    // malformed JSON.
    if (text.size() > MaxIdentityReplyBytes)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return rtl::ParseOutsideJson<nlohmann::json>(text);
}

// Strings as they stand, numbers and flags in their JSON spelling, absent or null empty.
std::string ReplyMember(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Objects and arrays count as absent.
    if (it->is_structured()) return {};
    return it->dump();
}

}  // namespace

TIdentityReply ReadIdentityReply(std::string_view text) {
    TIdentityReply reply;
    const nlohmann::json answer = ParseBounded(text);
    if (!answer.is_object()) return reply;
    auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return reply;
    reply.HasData = true;
    reply.Zrrdah = ReplyMember(*data, "zrrdah");
    reply.Xm = ReplyMember(*data, "xm");
    reply.Ewm = ReplyMember(*data, "ewm");
    reply.Wybs = ReplyMember(*data, "wybs");
    reply.Status = ReplyMember(*data, "status");
    auto list = data->find("qylb");
    // HasCompanies stays false here, which tells a missing list from an empty one.
    if (list == data->end() || !list->is_array()) return reply;
    reply.HasCompanies = true;
    if (list->size() > MaxIdentityCompanies) {
        reply.CompaniesError = "单位列表过长。";
        return reply;
    }
    reply.Companies.reserve(list->size());
    for (const auto& entry : *list) {
        if (entry.is_string()) {
            reply.Companies.push_back(rtl::Trim(entry.get<std::string>()));
        } else if (entry.is_number()) {
            // A number keeps its spelling: 123 becomes "123".
            reply.Companies.push_back(entry.dump());
        } else {
            // One bad entry rejects the whole list, so no partial list gets out.
            reply.Companies.clear();
            reply.CompaniesError = "单位列表的元素不是文本。";
            return reply;
        }
    }
    return reply;
}

std::string ReadIdentityErrorCode(std::string_view text) {
    const nlohmann::json answer = ParseBounded(text);
    return answer.is_object() ? ReplyMember(answer, "errorCode") : std::string();
}

}  // namespace admincore
