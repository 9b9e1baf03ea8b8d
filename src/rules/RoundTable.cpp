#include "rules/RoundTable.h"

namespace varnok {

RoundTable::RoundTable(int type, std::optional<std::uint64_t> seed, std::string_view sceneName)
    : gameType(type), desk(0, sceneName, {}, seed) {
    for (int s = 0; s < 4; ++s)
        seats[s] = std::make_unique<PlayerController>(s, PlayerController::offlineAI, this);
}

Spiel::Players RoundTable::Players() {
    return {seats[0].get(), seats[1].get(), seats[2].get(), seats[3].get()};
}

Spiel& RoundTable::NewSpiel(bool four678Weis, bool bigWeis) {
    for (auto& seat : seats) seat->ClearStack();
    // The record of the last round makes room for the next: one allocation per table.
    if (spiel) {
        std::destroy_at(spiel.get());
        std::construct_at(spiel.get(), Players(), &desk, four678Weis, bigWeis);
    } else {
        spiel = std::make_unique<Spiel>(Players(), &desk, four678Weis, bigWeis);
    }
    spiel->InitArrays();
    return *spiel;
}

void RoundTable::GiveCards() {
    for (auto& seat : seats) seat->ClearStack();
    for (int pass = 0; pass < 3; ++pass)
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 3; ++k) seats[s]->AddCardToStack(desk.GetNextCard());
}

void RoundTable::GiveCard(int seat, CardId id) { seats[seat]->AddCardToStack(desk.GetCard(id)); }

}  // namespace varnok
