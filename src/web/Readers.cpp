#include "web/Readers.h"

#include <charconv>

namespace varnok::web {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Decode(std::string_view text, std::size_t limit, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size()) {
                error = "a percent sign without two hex digits";
                return false;
            }
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) {
                error = "a percent sign without two hex digits";
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (out.size() >= limit) {
            error = "a field over " + std::to_string(limit) + " bytes";
            return false;
        }
        out.push_back(c);
    }
    return true;
}

}  // namespace

std::optional<std::string> Form::Get(std::string_view name) const {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->second;
}

ReadResult ReadForm(std::string_view body, Form& form, const FormLimits& limits) {
    form.fields.clear();
    if (body.size() > limits.maxBytes) return {false, "the form is over " + std::to_string(limits.maxBytes) + " bytes"};
    std::size_t start = 0;
    std::string name;
    std::string value;
    while (start <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            if (end >= body.size()) break;
            continue;
        }
        const std::size_t equals = pair.find('=');
        const std::string_view rawName = pair.substr(0, equals);
        const std::string_view rawValue = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        std::string error;
        if (!Decode(rawName, limits.maxNameBytes, name, error)) return {false, "field name: " + error};
        if (name.empty()) return {false, "a field without a name"};
        if (!Decode(rawValue, limits.maxValueBytes, value, error)) return {false, "field \"" + name + "\": " + error};
        if (form.fields.size() >= limits.maxFields) return {false, "more than " + std::to_string(limits.maxFields) + " fields"};
        if (!form.fields.emplace(name, value).second) return {false, "field \"" + name + "\" sent twice"};
        if (end >= body.size()) break;
    }
    return {true, {}};
}

ReadResult ReadJson(std::string_view text, nlohmann::json& value, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) return {false, "the JSON text is over " + std::to_string(limits.maxBytes) + " bytes"};
    std::size_t depth = 0;
    std::size_t values = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t stringBytes = 0;
    bool valueOpen = false;  // a scalar outside a string is being read
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                continue;
            }
            if (++stringBytes > limits.maxStringBytes)
                return {false, "a JSON string over " + std::to_string(limits.maxStringBytes) + " bytes"};
            continue;
        }
        const bool scalar = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' ||
                            (c >= 'a' && c <= 'z');
        if (scalar) {
            if (!valueOpen) {
                valueOpen = true;
                ++values;
            }
        } else {
            valueOpen = false;
        }
        if (c == '"') {
            inString = true;
            stringBytes = 0;
            ++values;
        } else if (c == '{' || c == '[') {
            ++values;
            if (++depth > limits.maxDepth) return {false, "JSON nested deeper than " + std::to_string(limits.maxDepth)};
        } else if (c == '}' || c == ']') {
            if (depth > 0) --depth;
        }
        if (values > limits.maxValues) return {false, "more than " + std::to_string(limits.maxValues) + " JSON values"};
    }
    value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return {false, "not a JSON text"};
    return {true, {}};
}

std::optional<long long> IntegerField(std::string_view text, long long low, long long high) {
    if (text.empty() || text.size() > 20 || text.front() == '+') return std::nullopt;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') || (text.front() == '-' && digits == "0"))
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string FormEncode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

}  // namespace varnok::web
