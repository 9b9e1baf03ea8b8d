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

// The most sampled deals a strong decision may take: a lead over 5,000 deals takes about 2 s here.
inline constexpr int MAX_STRONG_ITERATIONS = 5000;

// The strong level's settings when the request names "level":"strong" (with optional
// "iterations" and "seed"); nothing for the normal level.
std::optional<StrongOptions> ReadLevel(const json& request);
// The strong level's card for the seat to move, as its index in the seat's hand.
int StrongCardIndex(AISituation& sit, const StrongOptions& options);

}  // namespace varnok::tool
