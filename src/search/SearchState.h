// A round as card masks: the four hands, the trick on the table and the points taken so far.
#pragma once

#include <array>
#include <cstdint>

#include "search/PlayMode.h"

namespace varnok {

struct SearchState {
    std::array<CardMask, 4> hands{};
    CardMask gone = 0;  // cards of completed tricks
    std::array<CardId, 4> trick{};
    int trickCount = 0;
    int leader = 0;
    int trickNo = 0;  // 0..8; 9 when the round is over
    std::array<int, 4> seatPoints{};  // card points and the last-trick bonus, by trick winner
    std::array<int, 2> teamTricks{};  // tricks won by seats 0/2 and by seats 1/3
    // Winner so far of the trick on the table (valid with trickCount > 0).
    int bestIndex = 0;

    int ToMove() const { return (leader + trickCount) & 3; }
    bool Over() const { return trickNo >= 9; }
    CardMask Remaining() const { return hands[0] | hands[1] | hands[2] | hands[3]; }
};

// Team index 0 for seats 0 and 2, 1 for seats 1 and 3.
constexpr int TeamIndexOf(int seat) { return seat & 1; }

// The rules of play on masks; one instance per round mode.
class MaskRules {
public:
    explicit MaskRules(const PlayMode& mode) : mode_(mode) {}
    const PlayMode& Mode() const { return mode_; }

    // The cards the seat to move may play.
    CardMask Legal(const SearchState& s) const { return Legal(s, s.hands[s.ToMove()]); }
    // The same for any hand of the seat to move.
    CardMask Legal(const SearchState& s, CardMask hand) const;
    // Plays a card of the seat to move (it must be legal); a completed trick is scored and the
    // winner leads. Returns true when the card completed a trick.
    bool Play(SearchState& s, CardId card) const;
    // Seat that wins the trick on the table so far.
    int TrickWinner(const SearchState& s) const { return (s.leader + s.bestIndex) & 3; }
    int TrickPoints(const SearchState& s) const;
    // 100 when one team took all nine tricks (not in Differenzler).
    static constexpr int MATCH_BONUS = 100;
    static constexpr int LAST_TRICK_BONUS = 5;

private:
    PlayMode mode_;
};

}  // namespace varnok
