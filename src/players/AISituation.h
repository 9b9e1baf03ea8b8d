// A described round for the computer players: a bare table, its score-board values, and the
// round replayed card by card as the table client records it. Tools, tests and benchmarks use it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/FixedAITable.h"
#include "rules/RoundTable.h"

namespace varnok {

class AISituation {
public:
    explicit AISituation(int gameType = 0, std::optional<std::uint64_t> seed = std::nullopt);
    AISituation(const AISituation&) = delete;
    AISituation& operator=(const AISituation&) = delete;

    // A new round with these hands (disjoint); the seat after the dealer moves first.
    void NewRound(const std::array<CardMask, 4>& hands, int geber);
    // A new round from a shuffled deck.
    void DealRandom(int geber);
    // Sets the round's trump (and melds when they are played) and opens the first trick. The
    // first lead is the trump player in Coiffeur and Slalom, else the seat after the dealer.
    void SetTrumpf(std::string_view code, int trumpfPlayer);
    // Plays a card of the seat to move; the error text when it may not be played.
    std::optional<std::string> Play(CardId card);
    // The card the computer player of the variant chooses for the seat to move (-1 if none).
    int ChooseCard();

    Spiel& spiel() { return *table.spiel; }
    const Spiel& spiel() const { return *table.spiel; }
    int SeatToMove() const { return board.nextPlayer; }
    bool RoundOver() const;

    RoundTable table;
    FixedAITable board;
    int geber = 0;
    // Meld rules handed to every new round.
    bool four678Weis = true;
    bool bigWeis = true;
    // Each seat's points in the round so far (the Differenzler counter).
    std::array<int, 4> seatPoints{};
    // This situation's own computer players.
    AI ai;
    AIDifferenzler aiDifferenzler;
};

}  // namespace varnok
