// A quick card choice for every seat of a fully known deal, used to play the early tricks of a
// sampled deal before the exact solver takes over.
#pragma once

#include "search/SearchState.h"

namespace varnok {

// Leads a card nobody can beat (the richest), else a low one; follows by letting a winning
// partner have points, taking a trick with the cheapest winning card when it is worth it, and
// otherwise throwing the cheapest card.
CardId RolloutCard(const MaskRules& rules, const SearchState& s);

// Plays the deal on with `RolloutCard` until at most `tricksLeft` tricks remain.
void RolloutUntil(const MaskRules& rules, SearchState& s, int tricksLeft);

}  // namespace varnok
