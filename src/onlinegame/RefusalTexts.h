// The game server's refusals in the player's language: by the refusal's code, its own words when
// the code is one this build does not know (an older or newer server).
#pragma once

#include <string>

#include "online/Wire.h"

namespace varnok {

class Localisation;

// A RoomCreateError or RoomJoinError frame.
std::string RoomRefusalText(const wire::Value& frame, const Localisation& texts);
// A LoginError frame.
std::string LoginRefusalText(const wire::Value& frame, const Localisation& texts);
// The message key of a room refusal's code; nullptr for a code without one.
const char* RoomRefusalKey(long long code);
const char* LoginRefusalKey(long long code);

}  // namespace varnok
