// Which avatar addresses another player may make this client fetch.
#include "onlinegame/AvatarAddress.h"

#include <cctype>

namespace varnok {

bool IsAvatarAddress(std::string_view address) {
    constexpr std::string_view SCHEME = "https://";
    if (address.size() > MAX_AVATAR_ADDRESS || address.size() <= SCHEME.size()) return false;
    for (std::size_t i = 0; i < SCHEME.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != SCHEME[i]) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') return false;
    }
    const std::string_view rest = address.substr(SCHEME.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        host = host.substr(0, close + 1);
        if (after.size() > 1)
            for (const char c : after.substr(1))
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    }
    if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty() || port.size() > 5) return false;
        for (const char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return !host.empty();
}

}  // namespace varnok
