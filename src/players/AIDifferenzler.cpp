// The Differenzler computer player.
#include "players/AIDifferenzler.h"

#include <cassert>
#include <cmath>

#include "players/AITable.h"
#include "rules/CardMasks.h"
#include "platform/Debug.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

constexpr const char* LOG_TAG = "Varnok";

using mask::Count;
using mask::Lowest;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counting

int AIDifferenzler::GetTrumpfCards(CardMask cardStock, char pTrumpfColor) {
    const int c = ColorIndex(pTrumpfColor);
    return c < 0 ? 0 : Count(cardStock & ColorMask(c));
}

int AIDifferenzler::GetTrumpfCardsPoints(CardMask cardStock, const Spiel& spiel) {
    const int trump = spiel.trumpfColor.color;
    if (trump < 0) return 0;
    int points = 0;
    for (CardMask m = cardStock & ColorMask(trump); m; m &= m - 1) points += spiel.GetCardPoint(Lowest(m));
    return points;
}

int AIDifferenzler::CountCardsByValue(CardMask cardStock, int rankIndex) {
    int count = 0;
    for (int c = 0; c < 4; ++c)
        if (cardStock & Bit(MakeCard(c, rankIndex))) ++count;
    return count;
}

bool AIDifferenzler::HaveCard(CardMask cardStock, int searchCard) {
    return searchCard >= 0 && (cardStock & Bit(static_cast<CardId>(searchCard)));
}

int AIDifferenzler::GetCardNumber(CardId card, CardMask cardStock) {
    const int pos = mask::PositionOf(cardStock, card);
    return pos < 0 ? 0 : pos;
}

int AIDifferenzler::GetAnsagePoints(CardMask cardStock, int /*player*/, const Spiel& spiel,
                                    std::string_view excludeCard) {
    const int trump = spiel.trumpfColor.color;
    const auto exclude = ParseCardName(excludeCard);
    // Step 1. Trumps count twice their points.
    int p = 2 * GetTrumpfCardsPoints(cardStock, spiel);
    if (exclude && ColorOf(*exclude) == trump) p -= 2 * spiel.GetCardPoint(*exclude);
    // Step 2. Every ace is a trick worth 11.
    p += 11 * CountCardsByValue(cardStock, RANK_ACE);
    // Step 3. The trump ace counted only once, as a trump.
    if (trump >= 0) {
        const CardId trumpAce = MakeCard(trump, RANK_ACE);
        if ((cardStock & Bit(trumpAce)) && !(exclude && *exclude == trumpAce)) p -= 11;
    }
    return p;
}

int AIDifferenzler::GeplantePunkte(CardId card) const {
    if (IsTrumpf(card)) return 2 * currentSpiel->GetCardPoint(card);
    if (RankIndexOf(card) == RANK_ACE) return 11;
    return 0;
}

int AIDifferenzler::Force(CardId card, bool checkSlalom) const {
    return currentSpiel->GetCardForce(card, checkSlalom);
}

int AIDifferenzler::WinnerForce() const {
    const Stich& st = *currentStich;
    if (st.cards.empty()) return 0;
    return Force(st.cards[st.GetWinnerCardIndex()]->id, false);
}

// ---------------------------------------------------------------------------------------------
// Selectors and knowledge

int AIDifferenzler::GetHighestCard(CardMask cardStock, bool checkVorhand, bool checkTrumpf) const {
    const int led = ColorIndex(vorhandColor);
    int best = 0, chosen = NONE;
    for (CardMask m = cardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (!checkVorhand && ColorOf(card) == led) continue;
        if (!checkTrumpf && IsTrumpf(card)) continue;
        const int force = Force(card, false);
        if (force > best) {
            best = force;
            chosen = card;
        }
    }
    return chosen;
}

int AIDifferenzler::GetLowestCard(CardMask cardStock, bool checkVorhand, bool checkTrumpf) const {
    const int led = ColorIndex(vorhandColor);
    int best = 1000, chosen = NONE;
    for (CardMask m = cardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (!checkVorhand && ColorOf(card) == led) continue;
        if (!checkTrumpf && IsTrumpf(card)) continue;
        const int force = Force(card, false);
        if (force < best) {
            best = force;
            chosen = card;
        }
    }
    return chosen;
}

bool AIDifferenzler::IsBock(const Spiel& spiel, CardId card, int pPlayer) const {
    const int force = spiel.GetCardForce(card, true);
    CardMask others = 0;
    for (int s = 0; s < 4; ++s)
        if (s != pPlayer && spiel.players[s]) others |= spiel.players[s]->handMask;
    for (CardMask m = others & ColorMask(ColorOf(card)); m; m &= m - 1)
        if (spiel.GetCardForce(Lowest(m), false) > force) return false;
    return true;
}

int AIDifferenzler::GetNextBockCard(CardMask cardStock) const {
    for (CardMask m = cardStock; m; m &= m - 1)
        if (IsBock(*currentSpiel, Lowest(m), currentPlayer)) return Lowest(m);
    return NONE;
}

int AIDifferenzler::GetHigherCardCount(CardId card) const {
    const int force = Force(card, false);
    int count = 0;
    for (int s = 0; s < 4; ++s)
        for (CardMask m = hands[s]; m; m &= m - 1)
            if (Force(Lowest(m), false) > force) count += s == currentPlayer ? -1 : 1;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Decision

bool AIDifferenzler::FillContext(AITable& table, int player) {
    gameController = &table;
    Spiel* spiel = table.CurrentSpiel();
    if (!spiel || spiel->stiche.empty() || player < 0 || player > 3) return false;
    PlayerController* seat = spiel->players[player];
    if (!seat || seat->handMask == 0) return false;

    // Step 1. Seat, round, trick, hand and playable cards.
    currentPlayer = player;
    currentSpiel = spiel;
    currentStich = &spiel->stiche.back();
    cardDesk = spiel->cardDesk;
    fullCardStock = seat->handMask;
    possibleCardStock = seat->GetPlayableMask(*spiel, *currentStich, table.GameType());
    for (int s = 0; s < 4; ++s) hands[s] = spiel->players[s] ? spiel->players[s]->handMask : 0;
    stichCount = static_cast<int>(spiel->stiche.size());

    // Step 2. The rest of the context.
    trumpfColor = spiel->trumpfColor.Letter();
    trumpfIndex = spiel->trumpfColor.color;
    vorhandColor = currentStich->vorhandColor < 0 ? 0 : COLOR_LETTERS[currentStich->vorhandColor];
    const float open = static_cast<float>(table.SpielAnsagePoints(player) - table.TotalSpielPoints(player));
    openDifferenzPoints = open < 0 ? 0 : open;
    const int led = ColorIndex(vorhandColor);
    const CardMask ledMask = led >= 0 && led != trumpfIndex ? ColorMask(led) : 0;
    possibleVorhandCards = possibleCardStock & ledMask;
    possibleTrumpfCards = possibleCardStock & ~ledMask & (trumpfIndex >= 0 ? ColorMask(trumpfIndex) : 0);
    possibleVerwerfCards = possibleCardStock & ~possibleVorhandCards & ~possibleTrumpfCards;
    currentStichPoints = currentStich->points;
    playerPosition = static_cast<int>(currentStich->cards.size()) + 1;
    offeneGeplantePunkte = static_cast<float>(GetAnsagePoints(fullCardStock, player, *spiel, "-"));
    offeneGeplantePunkteFaktor = openDifferenzPoints > 0 ? offeneGeplantePunkte / openDifferenzPoints : 2.0f;
    return true;
}

bool AIDifferenzler::IsShedding() const {
    return openDifferenzPoints < 3 || (offeneGeplantePunkteFaktor > 1.4f && stichCount < 7);
}

int AIDifferenzler::RunTactic(int number) {
    switch (number) {
        case 1: return VerwerfenVorhand();
        case 2: return VerwerfenFarben();
        case 3: return VerwerfenUntertrumpfen();
        case 4: return VerwerfenBesteKarte();
        case 5: return PunktenVorhand();
        case 6: return PunktenAbstechen();
        default: return NONE;
    }
}

int AIDifferenzler::ChooseCardIndex(AITable& table, int player) {
    Spiel* spiel = table.CurrentSpiel();
    if (!spiel || spiel->stiche.empty() || player < 0 || player > 3 || !spiel->players[player]) return NONE;
    PlayerController& seat = *spiel->players[player];
    if (seat.handMask == 0) return NONE;
    const CardMask playable = seat.GetPlayableMask(*spiel, spiel->stiche.back(), table.GameType());
    if (Count(playable) == 1) return seat.IndexOf(Lowest(playable));
    if (!FillContext(table, player)) return NONE;

    // Steps 3 and 4. Shed or score, leading or following.
    const bool shed = IsShedding();
    const bool leading = playerPosition == 1;
    static constexpr std::array<int, 3> SHED_LEAD = {1, 0, 0}, SHED_FOLLOW = {2, 3, 4},
                                        SCORE_LEAD = {5, 0, 0}, SCORE_FOLLOW = {6, 0, 0};
    const std::array<int, 3>& tactics =
        shed ? (leading ? SHED_LEAD : SHED_FOLLOW) : (leading ? SCORE_LEAD : SCORE_FOLLOW);
    Log::D(LOG_TAG, [&] {
        return "Differenzler Spieler " + std::to_string(player) + (shed ? " verwirft" : " punktet") +
               ", offen: " + std::to_string(openDifferenzPoints) +
               ", Faktor: " + std::to_string(offeneGeplantePunkteFaktor);
    });

    // Step 5. The first card proposed, else the first playable card.
    int card = NONE;
    for (int n : tactics) {
        if (n == 0) break;
        card = RunTactic(n);
        if (card >= 0) break;
    }
    if (card < 0) card = Lowest(possibleCardStock);
    assert((possibleCardStock & Bit(static_cast<CardId>(card))) && "the chosen card is not playable");
    if (!(possibleCardStock & Bit(static_cast<CardId>(card)))) card = Lowest(possibleCardStock);
    Log::D(LOG_TAG, [&] { return "Bestcard: " + CardName(static_cast<CardId>(card)); });
    return GetCardNumber(static_cast<CardId>(card), fullCardStock);
}

// ---------------------------------------------------------------------------------------------
// Tactics

int AIDifferenzler::VerwerfenVorhand() {
    int best = 9999, chosen = NONE;
    for (CardMask m = possibleCardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        const int value = 100 * GetHigherCardCount(card) + Force(card, false);
        if (value < best) {
            best = value;
            chosen = card;
        }
    }
    return chosen;
}

int AIDifferenzler::VerwerfenFarben() {
    if (!possibleVorhandCards) return NONE;
    const int w = WinnerForce();
    int chosen = NONE;
    for (CardMask m = possibleVorhandCards; m; m &= m - 1)
        if (Force(Lowest(m), false) < w) chosen = Lowest(m);
    return chosen >= 0 ? chosen : Lowest(possibleVorhandCards);
}

int AIDifferenzler::VerwerfenUntertrumpfen() {
    if (possibleVorhandCards) return NONE;
    bool trumped = false;
    const auto& cards = currentStich->cards;
    for (size_t i = 1; i < cards.size(); ++i)
        if (IsTrumpf(cards[i]->id)) trumped = true;
    if (!trumped || !possibleTrumpfCards) return NONE;
    const int w = WinnerForce();
    int chosen = NONE;
    for (CardMask m = possibleTrumpfCards; m; m &= m - 1)
        if (Force(Lowest(m), false) < w) chosen = Lowest(m);
    return chosen;
}

int AIDifferenzler::VerwerfenBesteKarte() {
    if (possibleVorhandCards) return NONE;
    return GetHighestCard(possibleCardStock, false, false);
}

int AIDifferenzler::PunktenVorhand() {
    const bool push = stichCount != 1 && offeneGeplantePunkteFaktor < 0.9f && openDifferenzPoints > 9;
    int card = NONE;
    if (push) {
        card = GetNextBockCard(possibleCardStock);
        if (card >= 0 && IsTrumpf(static_cast<CardId>(card)) && RankIndexOf(static_cast<CardId>(card)) == RANK_JACK)
            card = NONE;
        if (card < 0) card = GetHighestCard(possibleCardStock, false, false);
    }
    if (card < 0) card = GetLowestCard(possibleCardStock, false, false);
    if (card < 0) card = GetLowestCard(possibleCardStock, false, true);
    return card;
}

int AIDifferenzler::PunktenAbstechen() {
    const int w = WinnerForce();
    const float factor = offeneGeplantePunkteFaktor;
    for (CardMask m = possibleCardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        const int b = Force(card, false);
        const int c = GeplantePunkte(card);
        const int d = currentSpiel->GetCardPoint(card);
        const float f = static_cast<float>(d + currentStichPoints) + (4 - playerPosition) * 4.5f;
        const float g = openDifferenzPoints - (offeneGeplantePunkte - static_cast<float>(c)) - f;
        const bool buur = IsTrumpf(card) && RankIndexOf(card) == RANK_JACK;
        bool takes = false;
        if (factor >= 0.9f && factor <= 1.1f) {
            takes = b > w && c > 0 && std::fabs(g) <= 4 &&
                    (playerPosition > 2 || IsBock(*currentSpiel, card, currentPlayer)) &&
                    (!buur || (openDifferenzPoints - f <= 4 && stichCount != 1));
        } else if (factor > 1.1f) {
            takes = b > w && c > 0 && g <= 1 && (playerPosition == 4 || IsBock(*currentSpiel, card, currentPlayer)) &&
                    (!buur || openDifferenzPoints - f <= 4);
        } else {
            takes = b > w && ((c > 0 && std::fabs(g) <= 4) || (c == 0 && f > 1));
        }
        if (takes) return card;
    }
    int card = NONE;
    if (factor >= 1) {
        // Nothing to score: the strongest card that carries no planned points.
        const bool trumpLed = ColorIndex(vorhandColor) == trumpfIndex && trumpfIndex >= 0;
        int best = 0;
        for (CardMask m = possibleCardStock; m; m &= m - 1) {
            const CardId c = Lowest(m);
            if (GeplantePunkte(c) != 0 || (IsTrumpf(c) && !trumpLed)) continue;
            if (Force(c, false) > best) {
                best = Force(c, false);
                card = c;
            }
        }
    } else {
        card = GetLowestCard(possibleCardStock, false, false);
    }
    if (card < 0) card = GetLowestCard(possibleCardStock, true, false);
    if (card < 0) card = GetLowestCard(possibleCardStock, false, false);
    if (card < 0) card = GetLowestCard(possibleCardStock, false, true);
    return card;
}

}  // namespace varnok
