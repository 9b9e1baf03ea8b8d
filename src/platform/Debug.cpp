// Diagnostic lines go to stderr only when asked for.
#include "platform/Debug.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace varnok::Debug {
bool detail::ReadEnvironment() {
    const char* value = std::getenv("VARNOK_DEBUG");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void WriteLine(std::string_view level, std::string_view message) {
    std::cerr << "[varnok] " << level << message << '\n';
}

}  // namespace varnok::Debug

namespace varnok {
void Log::Write(std::string_view tag, std::string_view message) {
    std::cerr << "[varnok] " << tag << ": " << message << '\n';
}
}  // namespace varnok
