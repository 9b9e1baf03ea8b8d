// What one seat may know of a round: its own hand, the cards played, the trump and who chose it,
// the melds shown, and the colours a seat showed it lacks by not following.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "search/SearchState.h"

namespace varnok {

class Spiel;

struct SeatKnowledge {
    PlayMode mode;
    int gameType = 0;
    int seat = 0;
    CardMask hand = 0;
    // Cards played in this round in play order, and the seat that led the first trick.
    std::vector<CardId> played;
    int firstLeader = 0;
    int trumpfPlayer = -1;
    int schiebePlayer = -1;  // Schieber: the seat that passed the choice to its partner
    // The game's settings: the factor per mode (empty: the game type's own) and the melds.
    std::vector<int> colorFactors;
    int weisSetting = 0;
    // Cards of shown melds that a seat still holds.
    std::array<CardMask, 4> shown{};
    // Differenzler: each seat's announcement.
    std::array<int, 4> ansage{};

    // The view of `seat` on a round of the rules core (the seat to move leads when nothing is
    // played yet). Reads only what the seat may know.
    static SeatKnowledge FromSpiel(const Spiel& spiel, int gameType, int seat, int leader);

    bool operator==(const SeatKnowledge&) const = default;
};

// The public course of the round replayed: the trick on the table, the points taken, and for
// each seat the cards it cannot hold.
struct PublicRound {
    SearchState state;  // hands hold only what is known: the own hand and shown meld cards
    std::array<CardMask, 4> cannotHold{};
    std::array<int, 4> handSize{};
    // Cards whose owner is not known to the seat.
    CardMask unseen = 0;

    // Fails with a text when the played cards do not make a round.
    static std::optional<PublicRound> Replay(const SeatKnowledge& knowledge, std::string* error = nullptr);
};

}  // namespace varnok
