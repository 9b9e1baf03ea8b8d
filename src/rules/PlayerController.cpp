#include "rules/PlayerController.h"

#include <algorithm>

#include "platform/Debug.h"
#include "rules/GameContext.h"
#include "rules/Spiel.h"

namespace varnok {

const char* PlayerController::PlayerTypeName(int type) {
    switch (type) {
        case offlineLocal: return "offlineLocal";
        case offlineAI: return "offlineAI";
        case multiHost: return "multiHost";
        case multiClient: return "multiClient";
        default: return "unknown";
    }
}

bool PlayerController::HasVorhandCard(const Spiel& spiel, const Stich& stich) const {
    const int led = stich.VorhandColorIndex();
    if (led < 0) return false;
    CardMask follow = handMask & ColorMask(led);
    if (spiel.trumpfColor.color == led) follow &= ~Bit(MakeCard(led, RANK_JACK));
    return follow != 0;
}

bool PlayerController::HasOnlyTrumpf(char trump) const {
    const int c = ColorIndex(trump);
    if (c < 0) return handMask == 0;
    return (handMask & ~ColorMask(c)) == 0;
}

bool PlayerController::HasOnlyTrumpf(std::string_view trump) const {
    // Only a colour letter can be every card's colour.
    if (trump.size() != 1) return handMask == 0;
    return HasOnlyTrumpf(trump[0]);
}

bool PlayerController::HasBauer(std::string_view trump) const {
    if (!trump.empty() && (trump[0] == 'u' || trump[0] == 'o')) return true;
    if (trump.size() != 1 || ColorIndex(trump[0]) < 0) return false;
    return HasCard(MakeCard(ColorIndex(trump[0]), RANK_JACK));
}

int PlayerController::GetCardForce(const Spiel& spiel, const Stich& /*stich*/, CardId id,
                                   bool checkSlalom) const {
    return spiel.GetCardForce(id, checkSlalom);
}

bool PlayerController::IsUntertrumpf(const Spiel& spiel, const Stich& stich, CardId id,
                                     int gameType) const {
    const int t = spiel.trumpfColor.color;
    if (t < 0 || ColorOf(id) != t) return false;
    if (stich.vorhandColor == t) return false;
    if (stich.cards.size() < 2) return false;
    if ((handMask & ~ColorMask(t)) == 0) return false;  // only trumps left
    if (IsDifferenzler(gameType) && !HasVorhandCard(spiel, stich)) return false;
    const int force = GetCardForce(spiel, stich, id, false);
    for (size_t i = 1; i < stich.cards.size(); ++i) {
        const CardId other = stich.cards[i]->id;
        if (ColorOf(other) == t && GetCardForce(spiel, stich, other, false) > force) return true;
    }
    return false;
}

bool PlayerController::IsUntertrumpf(const Spiel& spiel, const Stich& stich,
                                     std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    const int gameType = gameController ? gameController->GetGameType() : 0;
    return id && IsUntertrumpf(spiel, stich, *id, gameType);
}

bool PlayerController::IsCardPlayable(const Spiel& spiel, const Stich& stich, CardId id,
                                      int gameType) const {
    if (!stich.cards.empty()) {
        const int color = ColorOf(id);
        const bool isTrump = spiel.trumpfColor.IsTrumpfColor(color);
        if (color != stich.vorhandColor && !isTrump && HasVorhandCard(spiel, stich)) return false;
    }
    return !IsUntertrumpf(spiel, stich, id, gameType);
}

CardMask PlayerController::GetPlayableMask(const Spiel& spiel, const Stich& stich,
                                           int gameType) const {
    // The same rules as IsCardPlayable, on whole colours at once. Random play makes every
    // condition a coin toss, so they are combined into masks rather than taken as branches.
    const int n = static_cast<int>(stich.cards.size());
    if (n == 0) return handMask;
    const int led = stich.vorhandColor;
    const int t = spiel.trumpfColor.color;
    const CardMask trumps = t >= 0 ? ColorMask(t) : 0;
    // Following: the led colour, the jack of trump alone not obliging.
    const CardMask ledCards = ColorMask(led);
    const CardMask buur = t == led ? Bit(MakeCard(led, RANK_JACK)) : 0;
    const bool mustFollow = (handMask & ledCards & ~buur) != 0;
    const CardMask allowed = handMask & (mustFollow ? ledCards | trumps : ALL_CARDS);
    const bool mayUndertrumpf = (t < 0) | (led == t) | (n < 2) | ((handMask & ~trumps) == 0) |
                                (IsDifferenzler(gameType) & !mustFollow);
    if (mayUndertrumpf) return allowed;
    // Under-trumping: no trump weaker than the strongest trump played after the lead.
    int bestForce = -1, bestRank = 0;
    for (int i = 1; i < n; ++i) {
        const CardId other = stich.cards[i]->id;
        const int rank = RankIndexOf(other);
        const int force = ColorOf(other) == t ? Spiel::TRUMPF_FORCES[rank] : -1;
        const bool better = force > bestForce;
        bestForce = better ? force : bestForce;
        bestRank = better ? rank : bestRank;
    }
    if (bestForce < 0) return allowed;
    const CardMask notWeaker = Spiel::StrongerTrumpfRanks(bestRank) | (CardMask{1} << bestRank);
    return allowed & ~((COLOR_MASK_A & ~notWeaker) << (t * RANK_COUNT));
}

bool PlayerController::IsCardPlayable(CardId id) const {
    Spiel* spiel = gameController ? gameController->GetCurrentSpiel() : nullptr;
    if (!spiel || spiel->stiche.empty()) return true;
    return IsCardPlayable(*spiel, spiel->stiche.back(), id, gameController->GetGameType());
}

bool PlayerController::IsCardPlayable(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id && IsCardPlayable(*id);
}

CardMask PlayerController::GetPlayableMask() const {
    Spiel* spiel = gameController ? gameController->GetCurrentSpiel() : nullptr;
    if (!spiel || spiel->stiche.empty()) return handMask;
    return GetPlayableMask(*spiel, spiel->stiche.back(), gameController->GetGameType());
}

std::vector<Card*> PlayerController::GetPlayableCards() const {
    const CardMask playable = GetPlayableMask();
    std::vector<Card*> result;
    for (Card* card : cardStack)
        if (playable & Bit(card->id)) result.push_back(card);
    return result;
}

std::optional<CardId> PlayerController::ChooseCard() {
    if (!gameController) return std::nullopt;
    const int index = gameController->ChooseCardIndex(playerNumber);
    if (index < 0 || index >= static_cast<int>(cardStack.size())) {
        Debug::LogError("GetCard: no card chosen for seat " + std::to_string(playerNumber));
        return std::nullopt;
    }
    return static_cast<CardId>(mask::Nth(handMask, index));
}

Card* PlayerController::GetCard() {
    const std::optional<CardId> card = ChooseCard();
    return card ? cardStack.Get(*card) : nullptr;
}

void PlayerController::LogRemove() const {
    Debug::LogFormat("RemoveCardfromStack, PlayerType : {}", PlayerTypeName(playerType));
}

std::string PlayerController::GetCardStackAsString() const {
    std::string text;
    for (const Card* card : cardStack) {
        if (!text.empty()) text += ',';
        text += card->name();
    }
    return text;
}

int PlayerController::IndexOf(CardId id) const { return mask::PositionOf(handMask, id); }

}  // namespace varnok
