// Command-line flags read through one table: each flag says what it takes, a refusal says why,
// and a flag given twice is refused rather than the last one silently winning.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace varnok {

// A whole decimal number from min to max, nothing before or after it (no "+", and "-" only for
// a signed type).
template <typename T>
std::optional<T> WholeNumber(std::string_view text, T min = std::numeric_limits<T>::min(),
                             T max = std::numeric_limits<T>::max()) {
    static_assert(std::is_integral_v<T>);
    if (text.empty() || text.front() == '+' || (std::is_unsigned_v<T> && text.front() == '-')) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
    return value;
}

class FlagTable {
public:
    // Takes the flag's value; an error text refuses it.
    using Handler = std::function<std::optional<std::string>(std::string_view value)>;
    using Action = std::function<std::optional<std::string>()>;

    // A flag followed by a value; `missing` is the refusal when none follows.
    FlagTable& Value(std::string name, Handler handler, std::string missing = {});
    // A flag whose value may be left out: the next argument is taken unless it starts with "-".
    FlagTable& OptionalValue(std::string name, Handler handler);
    // A flag on its own.
    FlagTable& Flag(std::string name, Action action);
    FlagTable& Switch(std::string name, bool* value, bool set = true);
    // Ends the reading at once, successfully (--help).
    FlagTable& Stop(std::string name, bool* seen);
    // A whole number from min to max; `message` replaces "NAME needs a whole number from MIN to MAX".
    template <typename T>
    FlagTable& Number(std::string name, T* value, T min, T max, std::string message = {}) {
        if (message.empty())
            message = name + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        return Value(
            name,
            [value, min, max, message](std::string_view text) -> std::optional<std::string> {
                const auto n = WholeNumber<T>(text, min, max);
                if (!n) return message;
                *value = *n;
                return std::nullopt;
            },
            message);
    }
    FlagTable& Text(std::string name, std::string* value, std::string missing = {});
    // The flag before may be given more than once (each handler call checks what it must).
    FlagTable& Repeatable();
    // Arguments that are not flags; without a handler they are refused as unknown.
    FlagTable& Words(Handler handler);

    // Reads the arguments in order; the refusal's text, or nothing when all were taken.
    std::optional<std::string> Parse(const std::vector<std::string>& args);
    std::optional<std::string> Parse(int argc, char** argv, int first = 1);
    bool Given(std::string_view name) const { return given_.count(name) > 0; }
    bool Stopped() const { return stopped_; }

private:
    enum class Takes { Nothing, Value, MaybeValue };
    struct Entry {
        std::string name;
        Takes takes;
        Handler handler;
        Action action;
        std::string missing;
        bool repeatable = false;
        bool stops = false;
    };
    const Entry* Find(std::string_view name) const;

    std::vector<Entry> entries_;
    Handler words_;
    std::set<std::string, std::less<>> given_;
    bool stopped_ = false;
};

}  // namespace varnok
