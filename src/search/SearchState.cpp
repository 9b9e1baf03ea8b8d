// The rules of play on card masks: following, the free jack of trump, no under-trumping.
#include "search/SearchState.h"

namespace varnok {

// Starts from the cards that follow or trump, then strikes the trumps that are too low. The result
// stays non-empty for a non-empty hand: the last step runs only when a card outside trump is also
// allowed.
CardMask MaskRules::Legal(const SearchState& s, CardMask hand) const {
    if (s.trickCount == 0) return hand;
    const int led = ColorOf(s.trick[0]);
    const int trump = mode_.trumpColor;
    // With trump led and the jack as the hand's only trump, follow becomes empty and the whole
    // hand may be played.
    CardMask follow = hand & ColorMask(led);
    // The jack of trump alone never obliges to follow trump.
    if (led == trump) follow &= ~Bit(MakeCard(trump, RANK_JACK));
    const bool mustFollow = follow != 0;
    CardMask allowed = mustFollow ? hand & (ColorMask(led) | mode_.TrumpMask()) : hand;
    // With fewer than two cards down, nobody can have trumped the led colour yet.
    if (trump < 0 || led == trump || s.trickCount < 2) return allowed;
    const CardMask trumps = ColorMask(trump);
    if ((hand & ~trumps) == 0) return allowed;  // only trumps left: any may be played
    if (mode_.differenzler && !mustFollow) return allowed;
    int best = -1;
    const auto& force = mode_.force[0];
    // The scan skips index 0 because the led card is known not to be trump here.
    for (int i = 1; i < s.trickCount; ++i)
        if (ColorOf(s.trick[i]) == trump && force[s.trick[i]] > best) best = force[s.trick[i]];
    if (best < 0) return allowed;
    for (CardMask t = allowed & trumps; t; t &= t - 1) {
        const auto id = static_cast<CardId>(__builtin_ctzll(t));
        if (force[id] < best) allowed &= ~Bit(id);
    }
    return allowed;
}

int MaskRules::TrickPoints(const SearchState& s) const {
    int points = 0;
    for (int i = 0; i < s.trickCount; ++i) points += mode_.points[s.trick[i]];
    return points;
}

bool MaskRules::Play(SearchState& s, CardId card) const {
    const int seat = s.ToMove();
    s.hands[seat] &= ~Bit(card);
    s.trick[s.trickCount] = card;
    if (s.trickCount == 0) {
        s.bestIndex = 0;
    } else {
        const auto& force = mode_.ForceIn(s.trickNo);
        const CardId best = s.trick[s.bestIndex];
        const int color = ColorOf(card), bestColor = ColorOf(best);
        // A card of a third colour fails both tests, so it can't win however high it ranks.
        if ((color == bestColor && force[card] > force[best]) ||
            (color == mode_.trumpColor && bestColor != mode_.trumpColor))
            s.bestIndex = s.trickCount;
    }
    if (++s.trickCount < 4) return false;
    // With leader 3 and bestIndex 2, 5 & 3 gives seat 1.
    const int winner = (s.leader + s.bestIndex) & 3;
    // The points must be summed before trickCount is reset, since TrickPoints counts just that
    // many cards.
    int points = TrickPoints(s);
    if (s.trickNo == 8) points += LAST_TRICK_BONUS;
    s.seatPoints[winner] += points;
    ++s.teamTricks[TeamIndexOf(winner)];
    for (CardId c : s.trick) s.gone |= Bit(c);
    s.trickCount = 0;
    s.leader = winner;
    ++s.trickNo;
    return true;
}

}  // namespace varnok
