/*
 * Converts the server's state, its companies and received requests, to JSON text and back. Reading
 * goes from cheap to costly: the size, then a scan of the brackets, then the parser, then a check
 * of each member while a separate state is filled. The helpers report a bad member by throwing,
 * and ParseServerState turns that into false and an error text. Reader and writer must agree on
 * member names, on Version and on the Base64 form of bodies.
 */
#include "taxsim/ServerState.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

#include "svclib/BaseFuncs.h"

namespace taxsim {

namespace {

// Written into each text and compared for equality when reading, so raising it makes texts saved
// before unreadable.
constexpr int Version = 1;
// The document's deepest nesting: the root, the request list, a request, its headers, a pair.
constexpr size_t MaxDepth = 5;

// Counts the objects and arrays of the text and checks its nesting, outside strings, before
// the parser allocates anything.
bool CheckShape(std::string_view text, const TServerStateLimits& limits, std::string& error) {
    size_t depth = 0, objects = 0, arrays = 0;
    bool inString = false, escaped = false;
    // One object a request and the root; an array a request's headers, one a header pair.
    const size_t maxObjects = limits.MaxRequests + 1;
    // The 2 stands for the company list and the request list. With 10 requests and 5 headers
    // allowed, the limit is 2 + 10 * 6 = 62 arrays, and 11 objects.
    const size_t maxArrays = 2 + limits.MaxRequests * (limits.MaxHeaders + 1);
    for (const char c : text) {
        // Brackets inside strings are data and must not be counted. The escaped flag passes over
        // the character after a backslash, so an escaped quote does not end the string.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The comma expression sets the error text and then returns false.
            if (++depth > MaxDepth) return error = "nested too deeply", false;
            if (c == '{' && ++objects > maxObjects) return error = "too many requests", false;
            if (c == '[' && ++arrays > maxArrays) return error = "too many lists", false;
        } else if (c == '}' || c == ']') {
            // The depth is unsigned, so lowering it from zero would wrap around. Mismatched or
            // unclosed brackets are left for the parser to refuse.
            if (depth == 0) return error = "unbalanced brackets", false;
            --depth;
        }
    }
    return true;
}

std::string BoundedText(const nlohmann::json& object, const char* key,
                        const TServerStateLimits& limits) {
    const auto it = object.find(key);
    // The exception is caught in ParseServerState, where its message becomes the error text.
    if (it == object.end() || !it->is_string()) throw std::runtime_error(std::string("no text ") + key);
    const std::string& value = it->get_ref<const std::string&>();
    if (value.size() > limits.MaxTextLength) throw std::runtime_error(std::string(key) + " too long");
    return value;
}

}  // namespace

bool ParseServerState(std::string_view text, TServerState& state, std::string& error,
                      const TServerStateLimits& limits) {
    // Cleared first, so after any failure the caller holds an empty state and not its former
    // content.
    state = {};
    if (text.size() > limits.MaxBytes) return error = "the file is too large", false;
    if (!CheckShape(text, limits, error)) return false;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return error = "no JSON object", false;
    try {
        const auto version = doc.find("version");
        // The number must match as a number; the text "1" is refused like a missing version.
        if (version == doc.end() || *version != Version) throw std::runtime_error("unknown version");
        const auto companies = doc.find("companies");
        const auto requests = doc.find("requests");
        if (companies == doc.end() || !companies->is_array() || requests == doc.end() ||
            !requests->is_array())
            throw std::runtime_error("no company or request list");
        if (companies->size() > limits.MaxCompanies) throw std::runtime_error("too many companies");
        if (requests->size() > limits.MaxRequests) throw std::runtime_error("too many requests");
        // Everything is gathered here and moved to the caller's state only at the end, so a bad
        // tenth request does not leave nine behind.
        TServerState read;
        for (const auto& number : *companies) {
            if (!number.is_string() || number.get_ref<const std::string&>().size() > limits.MaxTextLength)
                throw std::runtime_error("a company is no taxpayer number");
            read.Companies.push_back(number.get<std::string>());
        }
        svclib::TBaseFuncs funcs;
        for (const auto& r : *requests) {
            if (!r.is_object()) throw std::runtime_error("a request is no object");
            TRequest request;
            request.Method = BoundedText(r, "method", limits);
            request.Target = BoundedText(r, "target", limits);
            request.Path = BoundedText(r, "path", limits);
            request.Action = BoundedText(r, "action", limits);
            const auto headers = r.find("headers");
            if (headers == r.end() || !headers->is_array() || headers->size() > limits.MaxHeaders)
                throw std::runtime_error("bad headers");
            for (const auto& h : *headers) {
                // A header is a two-element array, name then value, which keeps the order and
                // repeated names that a JSON object would not.
                if (!h.is_array() || h.size() != 2 || !h[0].is_string() || !h[1].is_string() ||
                    h[0].get_ref<const std::string&>().size() > limits.MaxTextLength ||
                    h[1].get_ref<const std::string&>().size() > limits.MaxTextLength)
                    throw std::runtime_error("bad header");
                request.Headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
            }
            const auto body = r.find("body");
            if (body == r.end() || !body->is_string()) throw std::runtime_error("no body");
            // The body is not held to MaxTextLength; only the limit on the whole text bounds it. A
            // decoding error thrown here is reported like any other bad member.
            request.Body = funcs.Base64Decode(body->get_ref<const std::string&>());
            read.Requests.push_back(std::move(request));
        }
        state = std::move(read);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Writes the layout ParseServerState reads. No limits are applied here, so a state beyond the
// reader's limits gives a text that the reader refuses.
std::string ServerStateText(const TServerState& state) {
    svclib::TBaseFuncs funcs;
    nlohmann::json requests = nlohmann::json::array();
    for (const TRequest& r : state.Requests) {
        // Starting from an explicit array makes a request without headers write an empty list; a
        // default JSON value would write null, which the reader rejects.
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : r.Headers) headers.push_back({name, value});
        requests.push_back({{"method", r.Method},
                            {"target", r.Target},
                            {"path", r.Path},
                            {"action", r.Action},
                            {"headers", std::move(headers)},
                            {"body", funcs.Base64Encode(r.Body)}});
    }
    // Texts that are not UTF-8 are written with replacement characters rather than refused.
    return nlohmann::json{{"version", Version},
                          {"companies", state.Companies},
                          {"requests", std::move(requests)}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace taxsim
