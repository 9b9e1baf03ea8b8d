// What the computer players read from the game beyond the round record: the score board's settings
// and counters. The table implements it over its score board; tools and tests fill it directly.
#pragma once

#include <array>
#include <span>
#include <string>

#include "scoring/GameTarget.h"

namespace varnok {

class Spiel;

class AITable {
public:
    virtual ~AITable() = default;

    // The current round (the score board's last `spiele` entry), or nullptr.
    virtual Spiel* CurrentSpiel() = 0;
    virtual int GameType() const = 0;
    // Factor per trump mode, indexed like `CardColors()`; a factor below 1 closes the mode.
    virtual std::span<const int> ColorFactors() const = 0;
    // The variant's mode list ("a", "b", "c", "d", "u", "o", ... in Schieber order, or the
    // Coiffeur order with "o" before "u").
    virtual const std::array<std::string, 9>& CardColors() const = 0;
    virtual int WeisSetting() const = 0;
    virtual bool Only3Colors() const = 0;
    // What the game is played to.
    virtual GameTarget::Kind TargetKind() const = 0;
    // Points the team (1 or 2) still needs to reach a points target.
    virtual int GetOpenPoints(int team) const = 0;
    // The seat that plays or decides next.
    virtual int NextPlayer() const = 0;
    // Differenzler: the seat's announcement and its points so far in the round.
    virtual int SpielAnsagePoints(int seat) const = 0;
    virtual int TotalSpielPoints(int seat) const = 0;
};

}  // namespace varnok
