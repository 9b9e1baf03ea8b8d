// What the game authority needs from the table it runs on: the board, the seats, the deck and
// the computer players' trump choice and announcement.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "rules/Spiel.h"

namespace varnok {

class CardDesk;
class PlayerController;
class ScoreBoardModel;

// The table scene implements this; the authority keeps no game data of its own and works on
// exactly these objects, which the local table client shares.
class OfflineGameTable {
public:
    virtual ~OfflineGameTable() = default;

    // The shared model: its rounds, settings, dealer, next player and point arrays.
    virtual ScoreBoardModel& ScoreBoard() = 0;
    // Index = seat (0..3).
    virtual PlayerController& Player(int seat) = 0;
    virtual CardDesk& Desk() = 0;
    // The local human's seat: 0 offline and at the host.
    virtual int MyPlayerNumber() const { return 0; }
    // Who holds a seat (a server's account id); empty offline and for computer seats.
    virtual std::string SeatHolderId(int /*seat*/) const { return {}; }

    // A computer seat's trump mode, "X" to pass, choosing among the modes of `colorFactors`
    // (the authority's list while the seat chooses). The default asks the computer players.
    virtual std::string ComputerTrumpf(int seat, std::span<const int> colorFactors);
    // A computer seat's Differenzler announcement. The default asks the computer players.
    virtual int ComputerAnsage(int seat);

    // False while a computer seat's card is still being thought out elsewhere; the table then
    // steps the authority on itself once the card is there.
    virtual bool ComputerCardReady(int /*seat*/) { return true; }
    // The same for the trump choice that begins with `seat`.
    virtual bool ComputerTrumpfReady(int /*seat*/) { return true; }

    // The local table's round dialog, hidden when a played-on game starts anew.
    virtual void HideSpielDialog() {}
    // An analytics event with one integer parameter.
    virtual void ReportAnalyticsEvent(std::string_view /*event*/, std::string_view /*parameter*/,
                                      int /*value*/) {}

    Spiel::Players Players();
};

// A plain trump choice: the open colour the seat holds most of, else the first open mode of
// `colorFactors`; "X" when no mode is open.
std::string SimpleComputerTrumpf(const ScoreBoardModel& board, std::span<const int> colorFactors,
                                 const PlayerController& player);

}  // namespace varnok
