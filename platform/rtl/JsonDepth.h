#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rtl {

// The deepest nesting of arrays and objects accepted in JSON from outside (answers, tokens,
// rule tables). Ours never go past a handful; a deep document would exhaust the stack when the
// parsed value is copied or destroyed.
inline constexpr size_t MaxJsonNesting = 64;

// Whether the arrays and objects of `text` nest no deeper than `maxDepth`. A quick scan, run
// before any parser builds a document: brackets inside strings do not count, and anything else
// about the text (its validity) is left to the parser.
bool JsonNestingWithin(std::string_view text, size_t maxDepth = MaxJsonNesting);

namespace detail {

// Builds a document from the parser's events in time linear in the text. The library's own
// builder inserts each member through the object type, and an object type that keeps the order
// of its members looks every earlier key up first: an object of n members cost n²/2 key
// comparisons (700,000 short keys, minutes). Here an object's members are gathered first, a
// repeated key found through a hash of the keys (the last value wins, in the place of the
// first), and the object is made in one go.
template <class TJson>
class TLinearJsonBuilder {
public:
    using TString = typename TJson::string_t;
    using TObject = typename TJson::object_t;

    // Room for the nesting most texts have; a deeper one grows the list. Room for the deepest
    // allowed took a block of some 7 KB for every text parsed, most of them a short list.
    TLinearJsonBuilder(TJson& root, size_t maxDepth) : FRoot(root) {
        FOpen.reserve(std::min<size_t>(maxDepth + 1, 8));
    }

    bool null() { return Put(TJson(nullptr)); }
    bool boolean(bool value) { return Put(TJson(value)); }
    bool number_integer(typename TJson::number_integer_t value) { return Put(TJson(value)); }
    bool number_unsigned(typename TJson::number_unsigned_t value) { return Put(TJson(value)); }
    bool number_float(typename TJson::number_float_t value, const TString&) {
        return Put(TJson(value));
    }
    bool string(TString& value) { return Put(TJson(std::move(value))); }
    bool binary(typename TJson::binary_t& value) {
        return Put(TJson::binary(std::move(value)));
    }
    bool start_object(std::size_t) {
        FOpen.emplace_back();
        FOpen.back().IsObject = true;
        return true;
    }
    bool key(TString& name) {
        TOpen& open = FOpen.back();
        const size_t hash = std::hash<std::string_view>()(std::string_view(name));
        open.Slot = open.Members.size();
        for (auto [at, end] = open.Index.equal_range(hash); at != end; ++at)
            if (open.Members[at->second].first == name) open.Slot = at->second;
        if (open.Slot == open.Members.size()) {
            open.Index.emplace(hash, open.Slot);
            open.Members.emplace_back(std::move(name), TJson());
        }
        return true;
    }
    bool end_object() {
        TOpen open = std::move(FOpen.back());
        FOpen.pop_back();
        TJson object(TJson::value_t::object);
        auto& members = object.template get_ref<TObject&>();
        if constexpr (requires { members.reserve(size_t());
                                 members.emplace_back(TString(), TJson()); }) {
            // Kept in order: the members go in as they came, without looking anything up.
            members.reserve(open.Members.size());
            for (auto& [name, value] : open.Members)
                members.emplace_back(std::move(name), std::move(value));
        } else {
            for (auto& [name, value] : open.Members)
                members.emplace_hint(members.end(), std::move(name), std::move(value));
        }
        return Put(std::move(object));
    }
    bool start_array(std::size_t) {
        FOpen.emplace_back();
        FOpen.back().Array = TJson(TJson::value_t::array);
        return true;
    }
    bool end_array() {
        TJson array = std::move(FOpen.back().Array);
        FOpen.pop_back();
        return Put(std::move(array));
    }
    template <class TException>
    bool parse_error(std::size_t, const std::string&, const TException&) {
        return false;
    }

private:
    struct TOpen {
        bool IsObject = false;
        TJson Array;
        std::vector<std::pair<TString, TJson>> Members;
        // Hash of a key to its place among Members.
        std::unordered_multimap<size_t, size_t> Index;
        size_t Slot = 0;
    };

    bool Put(TJson&& value) {
        if (FOpen.empty()) {
            FRoot = std::move(value);
        } else if (TOpen& open = FOpen.back(); open.IsObject) {
            open.Members[open.Slot].second = std::move(value);
        } else {
            open.Array.template get_ref<typename TJson::array_t&>().push_back(std::move(value));
        }
        return true;
    }

    TJson& FRoot;
    std::vector<TOpen> FOpen;
};

}  // namespace detail

// Outside text as a JSON value of `TJson` (a JSON library's value type): a discarded value
// when it is not JSON or nests deeper than `maxDepth`. Never throws for bad text; the time it
// takes grows with the text's length only, whatever the shape.
template <class TJson>
TJson ParseOutsideJson(std::string_view text, size_t maxDepth = MaxJsonNesting) {
    if (!JsonNestingWithin(text, maxDepth)) return TJson(TJson::value_t::discarded);
    TJson value;
    detail::TLinearJsonBuilder<TJson> builder(value, maxDepth);
    bool parsed = false;
    try {
        parsed = TJson::sax_parse(text.begin(), text.end(), &builder);
    } catch (...) {
        parsed = false;
    }
    return parsed ? TJson(std::move(value)) : TJson(TJson::value_t::discarded);
}

}  // namespace rtl
