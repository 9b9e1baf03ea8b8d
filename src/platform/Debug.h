// The diagnostic facade: developer lines, silent unless VARNOK_DEBUG=1, and free when silent.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace varnok::Debug {

namespace detail {
bool ReadEnvironment();
inline bool enabled = ReadEnvironment();
}  // namespace detail

// True when diagnostic lines are written (VARNOK_DEBUG=1 at start, or SetEnabled).
inline bool Enabled() { return detail::enabled; }
inline void SetEnabled(bool on) { detail::enabled = on; }

void WriteLine(std::string_view level, std::string_view message);

inline void Log(std::string_view message) {
    if (Enabled()) WriteLine("", message);
}
inline void LogError(std::string_view message) {
    if (Enabled()) WriteLine("error: ", message);
}

namespace detail {
inline void FormatInto(std::ostringstream& out, std::string_view format) { out << format; }
template <typename T, typename... Rest>
void FormatInto(std::ostringstream& out, std::string_view format, const T& first,
                const Rest&... rest) {
    auto at = format.find("{}");
    if (at == std::string_view::npos) {
        out << format;
        return;
    }
    out << format.substr(0, at) << first;
    FormatInto(out, format.substr(at + 2), rest...);
}
}  // namespace detail

// "{}" placeholders are replaced in order; nothing is formatted while logging is off.
template <typename... Args>
void LogFormat(std::string_view format, const Args&... args) {
    if (!Enabled()) return;
    std::ostringstream out;
    detail::FormatInto(out, format, args...);
    WriteLine("", out.str());
}

}  // namespace varnok::Debug

namespace varnok {

// Tagged lines of the computer players. Pass a callable to build the text only when it is written.
struct Log {
    static void D(std::string_view tag, std::string_view message) {
        if (Debug::Enabled()) Write(tag, message);
    }
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F>>>
    static void D(std::string_view tag, F&& makeMessage) {
        if (Debug::Enabled()) Write(tag, std::forward<F>(makeMessage)());
    }

private:
    static void Write(std::string_view tag, std::string_view message);
};

}  // namespace varnok
