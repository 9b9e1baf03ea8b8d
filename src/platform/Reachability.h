// Whether this device can reach a game server at all, before a connection is tried.
#pragma once

#include <string>

namespace varnok {

// A host name or address on this device itself: reaching it needs no network.
bool IsLoopbackHost(const std::string& host);
// Some network other than the loopback is up and has an address.
bool AnyNetworkUp();
// The host can be reached: it is on this device, or some network is up.
bool HostReachable(const std::string& host);

}  // namespace varnok
