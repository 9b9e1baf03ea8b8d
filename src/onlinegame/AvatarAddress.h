// Which avatar addresses another player may make this client fetch.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnok {

inline constexpr std::size_t MAX_AVATAR_ADDRESS = 2048;

// True only for an https address with a host (no user part, which can hide the real host), in
// printable ASCII, at most MAX_AVATAR_ADDRESS bytes: never a local path, file:, data:, http: or
// a relative address, which another player's "url" could otherwise point at.
bool IsAvatarAddress(std::string_view address);

}  // namespace varnok
