// The Schieber and Coiffeur computer player: decision context, tactics and card-knowledge queries.
#pragma once

#include <array>
#include <string>

#include "platform/Debug.h"
#include "rules/Spiel.h"
#include "rules/Types.h"

namespace varnok {

class AITable;
class CardDesk;
class Spiel;
class Stich;

// One object is one table's computer players: it makes one decision at a time, and
// `trumpfCount` carries over from one decision to the next in Undenufe and Obenabe, as does each
// seat's `lastAction`. A table owns its own, so two tables never share a decision's memory. A colour is a letter 'a'..'d', 'u'/'o' for the direction modes, or 0 for
// none. A card list is a mask: the cards in ascending name order, which is hand order.
class AI {
public:
    static constexpr const char* LOG_TAG = "Varnok";
    static constexpr int NONE = -1;
    static constexpr int FORCE_NELL = 99;
    static constexpr int FORCE_BUUR = 100;

    // The position in the seat's hand (`cardStack`) of the card it plays; -1 without a round,
    // a trick being played or a card in the hand.
    int ChooseCardIndex(AITable& table, int player);

    // Steps 1, 3 and 4 of a decision: fills the context without choosing. False when there is
    // nothing to decide (no round, no trick, empty hand).
    bool FillContext(AITable& table, int player);
    // The tactic numbers tried for the current context, ended by 0.
    std::array<int, 8> GetTacticList() const;
    // Runs one tactic by its number; -1 for a number that is no tactic.
    int RunTactic(int number);
    static const char* TacticLogPrefix(int number);

    // ---- Selectors (positions in the given list)
    int GetLowestCard(char color, CardMask cardStack) const;
    int GetHighestCard(char color, CardMask cardStock) const;

    // ---- Tactics (positions in possibleCardStock, or -1)
    int Ziehen();                  // 1
    int GetBockCard();             // 2
    int GetBattingCard();          // 3
    int GetAnziehCard();           // 4
    int GetVerwerfCard();          // 5
    int GetSchmierCard();          // 6
    int GetHighestTrumpfCard();    // 7
    int PlayTrumpfBuur();          // 8
    int Uebernehmen();             // 9
    int GetFarbenCard();           // 10
    int SpecialCases();            // 11
    int Nachdoppeln();             // 13
    int AsSichern();               // 14
    int Retournieren();            // 15
    int PlayPartnerWeisColor();    // 16

    // ---- Knowledge queries
    // Colour lists that may be absent (no meld list in the round); repeats allowed.
    struct ColorList {
        bool exists = false;
        InlineVector<char, CARD_COUNT> colors;
        bool Contains(char c) const;
    };

    int GetPlayerPos() const;
    int GetPartnerCard() const;  // card id, or -1
    static int GetTeam(int player) { return TeamOf(player); }
    static int GetCardNumber(CardId card, CardMask cardStock);
    int GetCardPos(int searchCard) const;
    bool HaveCard(int searchCard) const;
    int GetPictureCard(char color) const;
    int CountCardsPerColor(char color) const;
    bool IsTrumpfBuur(CardId card) const;
    bool IsUndeObe() const { return trumpfColor == 'u' || trumpfColor == 'o'; }

    bool HasVorhandCard(CardMask cardStock) const;
    bool HasOnlyTrumpf(CardMask cardStock) const;
    // Asked for nearly every card weighed: inline, from the decision's facts.
    bool hasOnlyColor(char color) const {
        const int c = ColorIndex(color);
        return c >= 0 && (onlyColors >> c & 1u);
    }
    bool HasOnlyBock() const;

    bool HasFellowPlayersColor(char color) const;
    bool HasOtherTeamColor(char color) const {
        if (hasOnlyColor(color)) return false;
        if (const int c = ColorIndex(color); c >= 0) return !(opponentVoids >> c & 1u);
        return HasOtherTeamLetter(color);
    }
    bool IsOtherTeamAnziehColor(const Spiel& spiel, char color) const;

    bool HasPlayerTrumpf(int player) const;
    bool HasFellowPlayersTrumpf() const;
    bool HasOtherTeamTrumpf(bool bothPlayer) const;
    bool HaveHighestTrumpfCard() const;
    int GetGegnerWeisTrumpfCount() const;

    bool IsBock(CardId card, int player, bool checkFollow, bool isSlalom) const;
    int GetBockCardCount(char color) const;
    bool IsPartnerBock() const;
    int GetPartnerWeisBockCount() const;
    ColorList GetGegnerBockColors() const;
    ColorList GetPartnerWeisColor() const;
    static bool IsHighestColorCard(const Spiel& spiel, CardId card);

    char GetBestColor() const;
    char GetWorstColor() const;
    int GetCarddeskPoints() const;
    int GetAverageStichPoints() const;

    bool IsMatchPossible() const;
    bool ShouldAsPlay() const;
    bool AsOfferte() const;
    int GetPlayerRole() const;

    // ---- Decision context
    int currentPlayer = 0;
    int partnerPlayer = 2;
    int playerRole = 5;
    Stich* currentStich = nullptr;
    Spiel* currentSpiel = nullptr;
    CardMask possibleCardStock = 0;
    CardMask fullCardStock = 0;
    int trumpfCount = 0;
    int gameTrumpfCount = 9;
    char trumpfColor = 0;
    char vorhandColor = 0;
    int currentStichPoints = 0;
    int offeneStiche = 9;
    int trumpfColorCount = 0;
    CardMask possibleVorhandCards = 0;
    CardMask possibleTrumpfCards = 0;
    CardMask possibleVerwerfCards = 0;
    int playerPosition = 1;
    bool isMatchPossible = false;
    bool isPartnerBock = false;
    bool playAs = false;
    CardDesk* cardDesk = nullptr;
    AITable* gameController = nullptr;

private:
    // Facts read once per decision.
    int trumpfIndex = -1;          // the trump colour 0..3, or -1 in the direction modes
    int stichCount = 0;           // tricks in the round's list, the current one counted
    CardMask hands[4] = {};       // every seat's hand
    CardMask trickCards = 0;      // the cards of the current trick
    int playedTrumpfCount = 0;    // trumps played in the round, the current trick included
    std::array<int, 4> playedColorCount{};  // completed tricks, per colour
    // Asked for nearly every card weighed, so answered once per decision; bit c for colour c.
    std::uint8_t onlyColors = 0;     // every other card of the colour is played or on the table
    std::uint8_t opponentVoids = 0;  // both opponents have shown they hold none of the colour
    CardMask othersHands[4] = {};    // every hand but the seat's
    // The trumps still out in each seat's shown melds that the computer players may count:
    // [seat][0] without the Buur, [seat][1] with it.
    std::array<std::array<int, 2>, 4> weisTrumpf{};

    bool IsTrumpf(CardId card) const { return ColorOf(card) == trumpfIndex; }
    bool IsTrumpfColor(char color) const { return color != 0 && color == trumpfColor; }
    // The card of the trump colour of a rank, or -1 in the direction modes.
    int TrumpfCard(int rank) const { return trumpfIndex < 0 ? -1 : MakeCard(trumpfIndex, rank); }
    bool TrumpfLed() const;
    bool IsSlalomRound() const;
    bool IsGone(int card) const;
    int WinnerForce() const;
    int Force(CardId card, bool checkSlalom) const { return currentSpiel->GetCardForce(card, checkSlalom); }
    int CardAt(int position) const;  // card id at a position of possibleCardStock, or -1
    int PosInPossible(int card) const;
    bool IsOpponent(int seat) const { return TeamOf(seat) != TeamOf(currentPlayer); }
    // HasOtherTeamColor for a letter that is no colour.
    bool HasOtherTeamLetter(char letter) const;
    int OwnTrumpf() const { return trumpfColorCount; }
    int PartnerWeisTrumpf(bool withBuur) const;
    std::string DiagnosticBlock() const;
    bool FillBase(AITable& table, int player);
    void FillCounts();
    int BattingFinalCheck(int card) const;
};

}  // namespace varnok
