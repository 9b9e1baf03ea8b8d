// Simulated games told for a person: seats, hands, trumps and passes, tricks, melds, results.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Types.h"

namespace varnok {

class Localisation;
class ScoreBoardModel;

// Fed with the authority's messages as the client gets them (before it applies each, and after),
// it writes one line per event. It reads the messages themselves, and the board only for the
// names, the card type and the game totals, so it tells what the table was told.
class PrettyTranscript {
public:
    // The board and texts must outlive it; trump and colour names come from the texts.
    PrettyTranscript(std::ostream& out, ScoreBoardModel& board, const Localisation& texts);

    // A game's heading; `settings` is the simulation's settings line.
    void BeginGame(int game, std::uint64_t seed, const std::string& settings);
    void OnMessage(int number, const std::string& payload);
    void AfterMessage(int number, const std::string& payload);
    // The last trick is taken back (`note` says which). The authority then replays the earlier
    // tricks' results, which are counted again but not told twice, and the trick is played anew.
    void TakeBack(const std::string& note);

    // "Hearts Jack", "Acorns Under": the card by its colour's name and its rank's.
    std::string CardText(CardId card) const;
    // "Spades 7 10 Queen · Hearts 9 …": a hand grouped by colour, in the given order.
    std::string HandText(const std::vector<CardId>& cards) const;
    // "Player (0)".
    std::string SeatText(int seat) const;
    // "Player & Comp3": the team of seats 0 and 2 (team 1) or 1 and 3 (team 2).
    std::string TeamText(int team) const;

private:
    void Deal(const std::string& payload);
    void Trumpf(const std::string& payload);
    void StichDone(const std::string& payload);
    void Weis(const std::string& payload);
    void SpielDone(const std::string& payload);
    void PartieDone(const std::string& payload);
    std::string Name(int seat) const;
    std::string Text(std::string_view key) const;

    std::ostream& out;
    ScoreBoardModel& board;
    const Localisation& texts;
    int round = 0;
    bool dealing = false;
    bool replaying = false;
    int stich = 0;
    int coiffeurRow = 0;
    int trumpfFactor = 1;
    std::vector<std::pair<int, CardId>> cards;  // the open trick: seat and card
    std::array<int, 4> seatPoints{};            // card points this round
    std::array<int, 4> seatStiche{};
    std::array<int, 4> ansage{};
    std::array<int, 4> differences{};           // the game's, summed from the rounds
};

}  // namespace varnok
