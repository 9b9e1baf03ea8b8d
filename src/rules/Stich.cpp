#include "rules/Stich.h"

#include "rules/GameContext.h"
#include "rules/Spiel.h"

namespace varnok {

void Stich::AddCard(Card* card) {
    cards.push_back(card);
    card->points = spiel->GetCardPoint(card->id);
    card->isBock = spiel->IsHighestColorCard(card->id);
    points += card->points;
    if (cards.size() == 1) {
        vorhandColor.assign(1, card->Color());
        vorhandCard = card;
        vorhandPlayer = card->playerNumber;
    }
    hasTrumpferPlayed = spiel->trumpfPlayer == GetPlayerFromCard(card->id);
}

bool Stich::HasCard(CardId id) const {
    for (const Card* c : cards)
        if (c->id == id) return true;
    return false;
}

int Stich::GetPlayerFromCard(CardId id) const {
    for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i)
        if (cards[i]->id == id) return (vorhandPlayer + i) % 4;
    return 0;
}

int Stich::GetPlayerFromCard(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id ? GetPlayerFromCard(*id) : 0;
}

int Stich::GetWinnerCardIndex() const {
    if (cards.empty()) return 0;
    const int trump = ModeOf(spiel->trumpfColor).trumpColor;
    int bestForce = spiel->GetCardForce(vorhandCard->id, false);
    int bestColor = ColorOf(cards[0]->id);
    int winner = 0;
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        const CardId id = cards[i]->id;
        const int color = ColorOf(id);
        const int force = spiel->GetCardForce(id, false);
        if ((color == bestColor && force > bestForce) || (color == trump && bestColor != trump)) {
            winner = i;
            bestForce = force;
            bestColor = color;
        }
    }
    return winner;
}

void Stich::ShowWinnerCard(int winner, GameContext* gameController) {
    winnerPlayer = winner;
    const bool showLosers = gameController && gameController->ShowWinnerCardSetting();
    const bool showBock = gameController && gameController->ShowBockCardTickSetting();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        Card* card = cards[i];
        card->SetNormalTint();
        const int seat = (vorhandPlayer + i) % 4;
        if (seat != winner && (showLosers || IsComplete())) card->SetLosingTint();
        if (showBock && cards.size() <= 3 && gameController->IsBockCard(*card))
            card->SetBockMark(true);
    }
}

}  // namespace varnok
