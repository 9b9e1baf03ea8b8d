// The trick's marks on the table: losing tints and Bock ticks, drawn from the trick's winner.
#pragma once

namespace varnok {

class Card;
class GameContext;
class Stich;

class StichTints {
public:
    // Restores every card of the trick to its normal tint, then tints the cards that do not win
    // (once the trick is complete, or always under "ShowWinnerCard") and ticks the Bock cards
    // while the trick is open (under "ShowBockCardTick"). A complete trick's winning card is laid
    // over the others, which would otherwise cover the card that took it.
    static void Show(const Stich& stich, GameContext& context);
    // The same marks as they will be once `seat` has laid `card` (on its way to the trick, which
    // takes it when the authority relays it); the trick is left as it is.
    static void ShowWith(const Stich& stich, Card& card, int seat, GameContext& context);
    static constexpr int WINNER_ORDER = 5;  // above the trick cards 1..4
};

}  // namespace varnok
