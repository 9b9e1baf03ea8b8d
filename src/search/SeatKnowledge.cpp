// A seat's knowledge of the round, and the public course of play replayed on card masks.
#include "search/SeatKnowledge.h"

#include "rules/Spiel.h"

namespace varnok {

// Flattens the tricks into one list in play order. The leader argument stands only while the first
// trick has no card; after that the trick itself says who led.
SeatKnowledge SeatKnowledge::FromSpiel(const Spiel& spiel, int gameType, int seat, int leader) {
    SeatKnowledge k;
    k.mode = PlayMode::Of(spiel.originalTrumpfColor, IsDifferenzler(gameType));
    k.gameType = gameType;
    k.seat = seat;
    k.hand = spiel.players[seat] ? spiel.players[seat]->handMask : 0;
    k.firstLeader = leader;
    bool first = true;
    for (const Stich& stich : spiel.stiche) {
        if (first && !stich.cards.empty()) k.firstLeader = stich.vorhandPlayer;
        first = false;
        for (const Card* card : stich.cards) k.played.push_back(card->id);
    }
    k.trumpfPlayer = spiel.trumpfPlayer;
    k.schiebePlayer = IsSchieber(gameType) ? spiel.schiebePlayer : -1;
    k.weisSetting = IsSchieber(gameType) ? 0 : 1;
    // Melds are shown at the end of the first trick; the Stoecke only once both are played.
    for (const Weis& weis : spiel.GetAIWeise()) {
        // The seat's own melds add nothing, as its hand is already known in full.
        if (weis.type == Weis::TYPE_STOECKE || weis.playerNo == seat) continue;
        for (const Card* card : weis.cards)
            if (!card->isPlayed) k.shown[weis.playerNo & 3] |= Bit(card->id);
    }
    return k;
}

// Checks the card list for repeats first, then plays it through MaskRules::Play to get turns,
// winners and points. Legality isn't tested; a card that doesn't follow is read as evidence about
// the hand.
std::optional<PublicRound> PublicRound::Replay(const SeatKnowledge& k, std::string* error) {
    auto fail = [&](const std::string& text) -> std::optional<PublicRound> {
        if (error) *error = text;
        return std::nullopt;
    };
    const MaskRules rules(k.mode);
    PublicRound r;
    SearchState& s = r.state;
    s.leader = k.firstLeader & 3;
    CardMask seen = k.hand;
    for (CardId card : k.played) {
        // The set starts with the seat's own hand, so the second half of this test leaves cards
        // from that hand to the next check.
        if (seen & Bit(card) && !(k.hand & Bit(card))) return fail("a card is played twice: " + CardName(card));
        if (k.hand & Bit(card)) return fail("the seat still holds the played card " + CardName(card));
        seen |= Bit(card);
    }
    r.handSize.fill(9);
    for (CardId card : k.played) {
        if (s.Over()) return fail("more than nine tricks are played");
        const int seat = s.ToMove();
        if (s.trickCount > 0) {
            const int led = ColorOf(s.trick[0]);
            const int trump = k.mode.trumpColor;
            if (ColorOf(card) != led) {
                // Not following shows the colour is gone (the jack of trump never has to follow).
                CardMask gone = ColorMask(led);
                if (led == trump) gone &= ~Bit(MakeCard(trump, RANK_JACK));
                // Hands only shrink during a round, so an exclusion found in an early trick still
                // holds at the end.
                r.cannotHold[seat] |= gone;
                // Under-trumping is allowed only with nothing but trumps in the hand.
                if (ColorOf(card) == trump && !k.mode.differenzler && s.trickCount >= 2) {
                    // Example: hearts are led, the second seat trumps with the nine and the third
                    // plays a lower trump. The third seat then had nothing but trumps, so all
                    // other colours are excluded for it.
                    for (int i = 1; i < s.trickCount; ++i)
                        if (ColorOf(s.trick[i]) == trump && k.mode.force[0][s.trick[i]] > k.mode.force[0][card])
                            r.cannotHold[seat] |= ALL_CARDS & ~ColorMask(trump);
                }
            }
        }
        s.hands[seat] |= Bit(card);
        rules.Play(s, card);
        --r.handSize[seat];
    }
    if (s.Over()) return fail("the round is over");
    s.hands = {};
    s.hands[k.seat] = k.hand;
    // A seat that has played to two full tricks and to the one on the table must hold 9 - 3 = 6
    // cards.
    if (__builtin_popcountll(k.hand) != r.handSize[k.seat])
        return fail("the seat should hold " + std::to_string(r.handSize[k.seat]) + " cards");
    // The gone mask covers completed tricks only, so the cards on the table are added by hand.
    CardMask known = k.hand | s.gone;
    for (int i = 0; i < s.trickCount; ++i) known |= Bit(s.trick[i]);
    for (int seat = 0; seat < 4; ++seat) {
        if (seat == k.seat) continue;
        s.hands[seat] = k.shown[seat] & ~known;
        r.cannotHold[seat] |= known;
    }
    // What is left belongs to the other three seats, but the seat can't tell to which one.
    r.unseen = ALL_CARDS & ~known & ~(s.hands[0] | s.hands[1] | s.hands[2] | s.hands[3]);
    return r;
}

}  // namespace varnok
