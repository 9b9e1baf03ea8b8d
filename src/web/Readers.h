// Readers of outside input: URL-encoded forms and JSON bodies, each with its limits checked
// before anything is built from the text.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnok::web {

struct FormLimits {
    std::size_t maxBytes = 16 * 1024;
    std::size_t maxFields = 32;
    std::size_t maxNameBytes = 64;
    std::size_t maxValueBytes = 4096;
};

struct Form {
    std::map<std::string, std::string, std::less<>> fields;

    bool Has(std::string_view name) const { return fields.find(name) != fields.end(); }
    // The field's text, or nothing when it was not sent.
    std::optional<std::string> Get(std::string_view name) const;
};

struct ReadResult {
    bool ok = false;
    std::string error;  // why the input was refused
};

// Reads "a=1&b=x%20y"; '+' is a blank. Refuses bad escapes, a repeated field, a name or value
// over its limit and more fields than allowed. A value is kept as bytes; callers check it.
ReadResult ReadForm(std::string_view body, Form& form, const FormLimits& limits = {});

struct JsonLimits {
    std::size_t maxBytes = 64 * 1024;
    std::size_t maxDepth = 8;
    std::size_t maxValues = 2048;  // every value counts, members and elements alike
    std::size_t maxStringBytes = 4096;
};

// Checks size, nesting, the number of values and the length of every string on the raw text,
// then parses. A refused text is never given to the parser.
ReadResult ReadJson(std::string_view text, nlohmann::json& value, const JsonLimits& limits = {});

// A whole decimal integer in [low, high], nothing before or after it ("-0" and "+1" refused,
// leading zeros refused but "0" itself).
std::optional<long long> IntegerField(std::string_view text, long long low, long long high);

// Percent-encoding for form values (what a client sends).
std::string FormEncode(std::string_view text);

}  // namespace varnok::web
