// The Differenzler computer player: the announcement and a card choice that aims at it.
#pragma once

#include <array>
#include <string_view>

#include "rules/Types.h"

namespace varnok {

class AITable;
class CardDesk;
class Spiel;
class Stich;

// Like `AI`, one object per table, one decision at a time. Cards are ids, -1 for none; card
// lists are masks in hand order.
class AIDifferenzler {
public:
    static constexpr int NONE = -1;

    // The announcement for a hand; `excludeCard` names a card left out ("-" matches none).
    static int GetAnsagePoints(CardMask cardStock, int player, const Spiel& spiel, std::string_view excludeCard);
    // The position in the seat's hand of the card it plays; -1 when there is nothing to decide.
    int ChooseCardIndex(AITable& table, int player);
    // Fills the context (steps 1 and 2); false when there is nothing to decide.
    bool FillContext(AITable& table, int player);
    // True when the seat sheds points, false when it scores.
    bool IsShedding() const;
    int RunTactic(int number);

    // ---- Tactics (card ids, or -1)
    int VerwerfenVorhand();        // 1
    int VerwerfenFarben();         // 2
    int VerwerfenUntertrumpfen();  // 3
    int VerwerfenBesteKarte();     // 4
    int PunktenVorhand();          // 5
    int PunktenAbstechen();        // 6

    // ---- Helpers
    int GetHighestCard(CardMask cardStock, bool checkVorhand, bool checkTrumpf) const;
    int GetLowestCard(CardMask cardStock, bool checkVorhand, bool checkTrumpf) const;
    int GetNextBockCard(CardMask cardStock) const;
    bool IsBock(const Spiel& spiel, CardId card, int pPlayer) const;
    int GetHigherCardCount(CardId card) const;
    static int GetTrumpfCards(CardMask cardStock, char pTrumpfColor);
    static int GetTrumpfCardsPoints(CardMask cardStock, const Spiel& spiel);
    static int CountCardsByValue(CardMask cardStock, int rankIndex);
    static bool HaveCard(CardMask cardStock, int searchCard);
    static int GetCardNumber(CardId card, CardMask cardStock);
    int GeplantePunkte(CardId card) const;

    // ---- Decision context
    int currentPlayer = 0;
    Spiel* currentSpiel = nullptr;
    Stich* currentStich = nullptr;
    CardMask possibleCardStock = 0;
    CardMask fullCardStock = 0;
    char trumpfColor = 0;
    char vorhandColor = 0;
    int currentStichPoints = 0;
    CardMask possibleVorhandCards = 0;
    CardMask possibleTrumpfCards = 0;
    CardMask possibleVerwerfCards = 0;
    int playerPosition = 1;
    float openDifferenzPoints = 0;
    float offeneGeplantePunkte = 0;
    float offeneGeplantePunkteFaktor = 2;
    AITable* gameController = nullptr;
    CardDesk* cardDesk = nullptr;

private:
    int trumpfIndex = -1;
    int stichCount = 0;
    CardMask hands[4] = {};

    bool IsTrumpf(CardId card) const { return ColorOf(card) == trumpfIndex; }
    int Force(CardId card, bool checkSlalom) const;
    int WinnerForce() const;
};

}  // namespace varnok
