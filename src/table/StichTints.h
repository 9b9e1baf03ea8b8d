// The trick's marks on the table: losing tints and Bock ticks, drawn from the trick's winner.
#pragma once

namespace varnok {

class GameContext;
class Stich;

class StichTints {
public:
    // Restores every card of the trick to its normal tint, then tints the cards that do not win
    // (once the trick is complete, or always under "ShowWinnerCard") and ticks the Bock cards
    // while the trick is open (under "ShowBockCardTick").
    static void Show(const Stich& stich, GameContext& context);
};

}  // namespace varnok
