// Seat 0 of a simulated game played as a human seat: the auto-play timer decides for it.
#include "table/SimulatedHuman.h"

#include "authority/MessageCodecs.h"
#include "authority/MessageTable.h"
#include "rules/Spiel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"

namespace varnok {

SimulatedHuman::SimulatedHuman(TableScene& tableScene, int every, std::function<void(const std::string&)> noteTo)
    : table(tableScene), undoEvery(every), note(std::move(noteTo)) {
    GameController& client = table.Client();
    client.Seat(client.myPlayerNumber).playerType = PlayerController::offlineLocal;
    client.autoPlayEveryMode = true;
    table.AutoPlay().StartTimer();
}

void SimulatedHuman::AfterMessage(int number) {
    if (number == MessageNumber(msg::DealtHand::TYPE)) {
        reached = 0;
        return;
    }
    if (undoEvery <= 0 || number != MessageNumber(msg::StichPoints::TYPE)) return;
    const Spiel* spiel = table.Board().CurrentSpiel();
    const int tricks = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
    // A trick replayed by an undo, or played again after one, was counted the first time.
    if (tricks <= reached) return;
    reached = tricks;
    if (++completed % undoEvery == 0) due = true;
}

bool SimulatedHuman::HoldsTouch() {
    if (!due) return false;
    HintButtonController& undo = table.HintButton();
    if (!undo.CardsAtRest()) return true;
    const auto why = undo.WhyNot();
    due = false;
    if (why) {
        ++refused;
        return false;
    }
    const Spiel* spiel = table.Board().CurrentSpiel();
    if (note)
        note("undo round " + std::to_string(table.Board().spiele.size()) + " trick " +
             std::to_string(spiel ? spiel->stiche.size() : 0));
    if (undo.OnClick()) ++undone;
    return true;
}

}  // namespace varnok
