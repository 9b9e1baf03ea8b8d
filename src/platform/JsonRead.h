// Reading JSON from outside: the nesting depth is limited while the text is read, before any
// value is built, so a deeply nested document cannot exhaust the stack (building, copying,
// printing and destroying a value all recurse through it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnok {

// Deeper than any document we write; far below what a value's recursion can take.
inline constexpr std::size_t JSON_MAX_DEPTH = 64;

enum class JsonFault { None, Syntax, TooDeep };

namespace detail {

// The library's own builder, stopped at the first array or object past the limit.
template <typename Json>
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    DepthLimitedBuilder(Json& result, std::size_t maxDepth) : Base(result, false), maxDepth_(maxDepth) {}

    bool start_object(std::size_t elements) { return Enter() && Base::start_object(elements); }
    bool start_array(std::size_t elements) { return Enter() && Base::start_array(elements); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    bool TooDeep() const { return tooDeep_; }

private:
    bool Enter() {
        if (++depth_ <= maxDepth_) return true;
        tooDeep_ = true;
        return false;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace detail

// Reads `text` into `out`. On a fault `out` is left discarded and what was built of it is gone.
template <typename Json>
JsonFault ReadJson(std::string_view text, Json& out, std::size_t maxDepth = JSON_MAX_DEPTH) {
    out = Json();
    detail::DepthLimitedBuilder<Json> builder(out, maxDepth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    if (ok && !builder.is_errored()) return JsonFault::None;
    out = Json(nlohmann::detail::value_t::discarded);
    return builder.TooDeep() ? JsonFault::TooDeep : JsonFault::Syntax;
}

// "nested deeper than 64 levels", for the readers' messages.
inline std::string JsonDepthText(std::size_t maxDepth = JSON_MAX_DEPTH) {
    return "nested deeper than " + std::to_string(maxDepth) + " levels";
}

}  // namespace varnok
