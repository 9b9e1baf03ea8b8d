// The record of one round: trump, factor, tricks, melds, Stoecke and what is known of the hands.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/PlayerController.h"
#include "rules/Stich.h"
#include "rules/Weis.h"

namespace varnok {

class CardDesk;
class Localisation;

class Spiel {
public:
    using Players = std::array<PlayerController*, 4>;

    Spiel(Players players, CardDesk* cardDesk, bool four678Weis, bool bigWeis);
    Spiel(const Spiel&) = delete;
    Spiel& operator=(const Spiel&) = delete;

    // Tricks.
    void InitArrays();
    Stich& AddStich();
    void InitNewStich();
    Stich* CurrentStich() { return stiche.empty() ? nullptr : &stiche.back(); }
    const Stich* CurrentStich() const { return stiche.empty() ? nullptr : &stiche.back(); }

    // Trump and factor.
    void SetTrumpf(const Players& seats, std::string_view code, int player, int weisSetting,
                   int gameType, std::span<const int> colorFactors);
    void SetTrumpfFactor(int gameType, std::span<const int> colorFactors, std::string_view code);
    void SetTrumpfTeam();
    std::string GetTrumpfColorAsText(int cardType) const;
    std::string GetTrumpfColorAsText(int cardType, const Localisation& texts) const;

    // Ranking and points under this round's mode.
    static int GetCardValue(std::string_view cardName);
    static int GetCardValue(CardId id) { return RankValueOf(id); }
    int GetCardForce(std::string_view cardName, bool checkSlalom) const;
    int GetCardForce(CardId id, bool checkSlalom) const {
        const int rank = RankIndexOf(id);
        int force;
        if (ColorOf(id) == trumpfColor.color) force = TRUMPF_FORCES[rank];
        else if (trumpfColor.bottomUp) force = 51 - RANK_VALUES[rank];
        else force = RANK_VALUES[rank];
        if (checkSlalom && IsSlalomEstimate()) force = std::max(RANK_VALUES[rank], 56 - RANK_VALUES[rank]);
        return force;
    }
    // The cards of the same colour whose force (as GetCardForce) is strictly greater.
    CardMask GetStrongerCards(CardId id, bool checkSlalom) const {
        const int color = ColorOf(id);
        int kind = color == trumpfColor.color ? FORCE_TRUMPF : trumpfColor.bottomUp ? FORCE_BOTTOM_UP : FORCE_TOP_DOWN;
        if (checkSlalom && IsSlalomEstimate()) kind = FORCE_SLALOM_ESTIMATE;
        return static_cast<CardMask>(STRONGER_RANKS[kind][RankIndexOf(id)]) << (color * RANK_COUNT);
    }
    static int GetTrumpfForce(int rankValue);
    // The trump ranks that beat a trump of this rank, as a mask of rank bits.
    static CardMask StrongerTrumpfRanks(int rank) { return STRONGER_RANKS[FORCE_TRUMPF][rank]; }
    // Trump force by rank index: six 51, seven 52, eight 53, nine 99, ten 55, jack 100, ...
    static constexpr std::array<int, RANK_COUNT> TRUMPF_FORCES = {51, 52, 53, 99, 55, 100, 75, 85, 95};
    int GetCardPoint(std::string_view cardName) const;
    // Inline: every played card asks for its points and whether it is the highest still out.
    int GetCardPoint(CardId id) const {
        // The point values follow the mode as chosen, so a Slalom round keeps those of its
        // first trick; a Coiffeur row code counts as its mode.
        const TrumpfCode& chosen = originalTrumpfColor;
        const int kind = chosen.IsDirection() ? (chosen.bottomUp ? 2 : 1) : 0;
        const int rank = RankIndexOf(id);
        return POINTS[kind][rank] + (ColorOf(id) == trumpfColor.color ? TRUMPF_EXTRA_POINTS[rank] : 0);
    }
    std::string GetLastWinCard(int index) const;
    // The same as a card id, -1 for none.
    int GetLastWinCardId(int index) const;
    int GetLastVorhandPlayer() const;

    // Melds.
    int GetWeisValue(int type, int quantity, std::string_view bestCard) const;
    Weis Search4CardWeis(int playerNumber, const CardStack& hand) const;
    // Every counting four of a kind of a hand, in hand order (a hand can hold two).
    std::vector<Weis> Search4CardWeise(int playerNumber, const CardStack& hand) const;
    bool IsBestWeis(const Weis& lastWeis, int bestPlayer) const;
    void DetermineWeis(const Players& seats);
    int GetWeisVorhandPlayer() const { return schiebePlayer != -1 ? schiebePlayer : trumpfPlayer; }
    const std::vector<Weis>& GetAIWeise() const;
    bool IsWeisCard(std::string_view cardName) const;
    bool IsWeisCard(std::string_view cardName, int player) const;
    bool IsWeisCard(CardId id) const;
    bool IsWeisCard(CardId id, int player) const;
    int GetWeisTrumpfCount(int player, bool inclusvieBuur) const;
    void RemoveWeisCard(std::string_view searchCard);
    void RemoveWeisCard(CardId id) {
        if (weise && !weise->empty()) MarkWeisCardPlayed(id);
    }

    // Knowledge from completed tricks.
    void SetKIData(const Stich& stich);
    void SetZiehen(const Stich& stich);
    void SetPlayerHasTrumpf(const Stich& stich);
    void SetPlayerHasNichtAngegeben(const Stich& stich);
    void SetPlayerHasAngezogen(const Stich& stich);
    void SetPlayedCards();
    void ResetAIData();
    int GetPlayedTrumpfCount() const { return GetPlayedTrumpfCount(0); }
    // Counting the cards `alsoPlayed` (on their way to the trick) as played too.
    int GetPlayedTrumpfCount(CardMask alsoPlayed) const {
        return trumpfColor.IsColor() ? mask::Count((playedMask | alsoPlayed) & ColorMask(trumpfColor.color)) : 0;
    }
    // Debug builds: no card in two places among the hands and the tricks, all 36 accounted for
    // with the deck's undealt cards once this deck has dealt, and a finished round's card points
    // plus the last-trick bonus make 157. Release builds check nothing.
    void AssertRecord() const;
    bool IsHighestColorCard(std::string_view cardName) const;
    bool IsHighestColorCard(CardId id) const { return (HeldCards() & GetStrongerCards(id, false)) == 0; }
    // The same, with the cards `gone` out of the hands too (a card on its way to the trick).
    bool IsHighestColorCard(CardId id, CardMask gone) const {
        return (HeldCards() & ~gone & GetStrongerCards(id, false)) == 0;
    }
    bool IsCardGone(std::string_view goneCard) const;
    bool IsCardGone(CardId id) const;
    int GetColorCounter(char color) const;
    int GetColorCounter(char color, int player) const;
    bool HasTeamStiche(int team) const;

    // The cards all seats still hold.
    CardMask HeldCards() const { return *handMasks_[0] | *handMasks_[1] | *handMasks_[2] | *handMasks_[3]; }
    std::vector<std::string> PlayedCardNames() const;

    InlineVector<Stich, 9> stiche;
    TrumpfCode trumpfColor;          // the mode of the current trick (Slalom turns per trick)
    TrumpfCode originalTrumpfColor;  // the mode as chosen, with its Coiffeur row
    int coiffeurTrumpfColor = 0;     // Coiffeur: row 7 or 8 chosen before the mode, 0 for none
    int trumpfPlayer = -1;
    int schiebePlayer = -1;
    int stoeckePlayer = -1;
    int trumpfTeam = -1;
    int trumpfFactor = 0;
    int weisCounter = 0;
    int stoeckCounter = 0;
    int spielPoints = 0;
    std::array<bool, 4> coiffeurHasGeschoben{};
    std::array<bool, 4> playerHasTrumpf{true, true, true, true};
    // Per seat, a list of colour letters.
    std::array<ColorLetters, 4> playerHasVerworfen;
    std::array<ColorLetters, 4> playerHasNichtAngegeben;
    std::array<ColorLetters, 4> playerHasAngezogen;
    InlineVector<CardId, CARD_COUNT> playedCards;
    std::array<int, 4> playedColorCounts{};  // per colour, the cards in playedCards
    CardMask playedMask = 0;  // the cards laid into this round's tricks, the current one included
    Players players;
    bool weiterZiehen = true;
    std::optional<std::vector<Weis>> weise;
    CardDesk* cardDesk;
    bool four678Weis;
    bool bigWeis;

private:
    // Card points by rank: a colour mode (or none), top-down and bottom-up; a trump nine and
    // jack add to them.
    static constexpr int POINTS[3][RANK_COUNT] = {{0, 0, 0, 0, 10, 2, 3, 4, 11},
                                                  {0, 0, 8, 0, 10, 2, 3, 4, 11},
                                                  {11, 0, 8, 0, 10, 2, 3, 4, 0}};
    static constexpr int TRUMPF_EXTRA_POINTS[RANK_COUNT] = {0, 0, 0, 14, 0, 18, 0, 0, 0};
    static constexpr CardMask NO_CARDS = 0;
    // Forces by rank under each way of ranking, and from them, per rank, the ranks that beat it.
    enum { FORCE_TRUMPF, FORCE_TOP_DOWN, FORCE_BOTTOM_UP, FORCE_SLALOM_ESTIMATE };
    static constexpr std::array<std::array<unsigned, RANK_COUNT>, 4> STRONGER_RANKS = [] {
        const auto force = [](int kind, int rank) {
            const int v = RANK_VALUES[rank];
            switch (kind) {
                case FORCE_TRUMPF: return TRUMPF_FORCES[rank];
                case FORCE_BOTTOM_UP: return 51 - v;
                case FORCE_SLALOM_ESTIMATE: return v > 56 - v ? v : 56 - v;
                default: return v;
            }
        };
        std::array<std::array<unsigned, RANK_COUNT>, 4> masks{};
        for (int kind = 0; kind < 4; ++kind)
            for (int r = 0; r < RANK_COUNT; ++r)
                for (int o = 0; o < RANK_COUNT; ++o)
                    if (force(kind, o) > force(kind, r)) masks[kind][r] |= 1u << o;
        return masks;
    }();
    // Each seat's hand mask, a seat left empty reading as no cards.
    std::array<const CardMask*, 4> handMasks_;
    bool IsSlalomEstimate() const { return originalTrumpfColor.IsSlalom() && stiche.size() <= 7; }
    bool IsPlayedOrShown(CardId id) const;
    void MarkWeisCardPlayed(CardId id);
    void AddSequences(int seat, const CardStack& hand, int& bestPlayer);
};

inline void Stich::AddCard(Card* card) {
    cards.push_back(card);
    card->points = spiel->GetCardPoint(card->id);
    card->isBock = spiel->IsHighestColorCard(card->id);
    points += card->points;
    spiel->playedMask |= Bit(card->id);
    const int color = ColorOf(card->id);
    if (cards.size() == 1) {
        vorhandColor = color;
        vorhandCard = card;
        vorhandPlayer = card->playerNumber;
        mode_ = spiel->trumpfColor;
        winnerIndex_ = 0;
        bestForce_ = ForceOf(card->id);
        bestColor_ = color;
        cachedCount_ = 1;
    } else if (cachedCount_ == static_cast<int>(cards.size()) - 1) {
        const int force = ForceOf(card->id);
        // Selects, not a branch: who wins is a coin toss to the processor.
        const bool wins = (color == bestColor_ && force > bestForce_) | (color == mode_.color && bestColor_ != mode_.color);
        winnerIndex_ = wins ? static_cast<int>(cards.size()) - 1 : winnerIndex_;
        bestForce_ = wins ? force : bestForce_;
        bestColor_ = wins ? color : bestColor_;
        cachedCount_ = static_cast<int>(cards.size());
    }
    // The card just added is the last of its name in the trick.
    hasTrumpferPlayed = spiel->trumpfPlayer == (vorhandPlayer + static_cast<int>(cards.size()) - 1) % 4;
}

inline int Stich::ForceOf(CardId id) const {
    const int rank = RankIndexOf(id);
    if (ColorOf(id) == mode_.color) return Spiel::TRUMPF_FORCES[rank];
    return mode_.bottomUp ? 51 - RANK_VALUES[rank] : RANK_VALUES[rank];
}

}  // namespace varnok
