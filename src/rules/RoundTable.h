// A bare table for rule queries, tools and benchmarks: one deck, four seats, the current round.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "rules/CardDesk.h"
#include "rules/GameContext.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"

namespace varnok {

class RoundTable : public GameContext {
public:
    explicit RoundTable(int gameType = 0, std::optional<std::uint64_t> seed = std::nullopt,
                        std::string_view sceneName = "SchieberScene");

    Spiel::Players Players();
    // Empties the hands and starts a new round record.
    Spiel& NewSpiel(bool four678Weis = true, bool bigWeis = true);
    // The deal: three passes, seats 0..3 each take the next three cards.
    void GiveCards();
    // Gives the named cards to a seat (for described situations).
    void GiveCard(int seat, CardId id);
    // Plays a card of a seat into the current trick, as the table client does.
    void PlayCard(int seat, Card* card);

    Spiel* GetCurrentSpiel() override { return spiel.get(); }
    int GetGameType() const override { return gameType; }
    int ChooseCardIndex(int player) override { return chooser ? chooser(player) : -1; }

    int gameType;
    CardDesk desk;
    std::array<std::unique_ptr<PlayerController>, 4> seats;
    std::unique_ptr<Spiel> spiel;
    std::function<int(int)> chooser;
};

inline void RoundTable::PlayCard(int seat, Card* card) {
    Stich& stich = spiel->stiche.back();
    card->playerNumber = seat;
    stich.AddCard(card);
    stich.ShowWinnerCard(stich.GetWinnerPlayer());
    seats[seat]->RemoveCardfromStack(card);
    card->isPlayed = true;
    spiel->RemoveWeisCard(card->id);
}

}  // namespace varnok
