// The computer level a tool request asks for: "normal" (the rule-based players) or "strong"
// with its search settings.
#pragma once

#include <optional>

#include "app/tool/Commands.h"
#include "search/StrongPlayer.h"

namespace varnok {
class AISituation;
}

namespace varnok::tool {

// The strong level's settings when the request names "level":"strong" (with optional
// "iterations" and "seed"); nothing for the normal level.
std::optional<StrongOptions> ReadLevel(const json& request);
// The strong level's card for the seat to move, as its index in the seat's hand.
int StrongCardIndex(AISituation& sit, const StrongOptions& options);

}  // namespace varnok::tool
