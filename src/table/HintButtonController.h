// The undo button of an offline game: takes back the trick just completed and replays the round.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "rules/Stich.h"
#include "table/TableSceneParts.h"

namespace varnok {

class TableScene;

// Offered from the end of a trick until its cards leave the table, in games against the
// computer on this device with "UndoLastTick" on. Taking the trick back returns its four cards
// to their hands and rebuilds the round from its earlier tricks through the normal card play and
// end-of-trick path, so the scores and the computer players' knowledge are what they were when
// the earlier trick had just ended. A click it cannot honour changes nothing.
class HintButtonController : public TableWidget {
public:
    // The table must outlive the button. `view` (the headless widget or the window's button)
    // is what is shown and hidden.
    HintButtonController(TableScene& table, TableWidget* view);

    void SetView(TableWidget* newView);
    // Only with "UndoLastTick" on in an offline game; otherwise nothing.
    void Show() override;
    void Hide() override;
    bool IsShown() const { return shown; }

    // Why the last trick cannot be taken back now; nothing when it can.
    std::optional<std::string> WhyNot() const;
    // Takes back the last trick; false (and one message on the state line) when it cannot.
    bool OnClick();
    // Rebuilds the round from its remaining tricks.
    void ReplayGame();
    // No card is moving or owes the report of its arrival, and no hand is being dealt.
    bool CardsAtRest() const;
    // A round's first trick has begun: what an undo of that trick returns to.
    void RecordRoundStart();

    // The trick being taken back.
    Stich lastStich;

private:
    // The trick before has been cleared and the own seat is asked to lead the next one.
    bool LeadAwaited() const;
    // Takes a trick's points and trick count off the game totals (the end-of-trick path adds
    // them again when the trick is replayed).
    void SubtractFromPartie(const Stich& stich);

    TableScene& table;
    TableWidget* view;
    bool shown = false;
    bool refusalShown = false;  // the refusal is told once until the button is offered again
    bool replaying = false;
    // What the computer players keep from one decision to the next besides the round's
    // knowledge a replay rebuilds: the pulled colours they cross off once answered, each seat's
    // last tactic and the trumps counted out in Obenabe and Undenufe.
    struct PlayersMemory {
        std::array<ColorLetters, 4> pulled;
        std::array<int, 4> lastAction{};
        int trumpfCount = 0;
    };
    PlayersMemory Remember() const;
    void Record(int stiche);
    // By the number of tricks the round had completed (0: its start).
    std::map<int, PlayersMemory> memoryAt;
};

}  // namespace varnok
