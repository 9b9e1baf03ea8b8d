// What a seat's rule queries need from its table: the current round, the variant, and the
// computer players' card choice, which lives in a layer above the rules.
#pragma once

namespace varnok {

class Card;
class Spiel;

class GameContext {
public:
    virtual ~GameContext() = default;

    // The round being played (the last of the score board's rounds), or nullptr.
    virtual Spiel* GetCurrentSpiel() = 0;
    virtual int GetGameType() const = 0;

    // Index into the seat's hand of the card a computer seat plays; -1 when nobody can choose.
    virtual int ChooseCardIndex(int /*playerNumber*/) { return -1; }

    // Trick marks: the stored "ShowWinnerCard" and "ShowBockCardTick" switches, and the
    // computer players' test whether a card is the highest of its colour still out.
    virtual bool ShowWinnerCardSetting() const { return false; }
    virtual bool ShowBockCardTickSetting() const { return false; }
    virtual bool IsBockCard(const Card& /*card*/) { return false; }
};

}  // namespace varnok
