// The Schieber and Coiffeur computer player: decision order, selectors, tactics and queries.
#include "players/AI.h"

#include <cassert>

#include "players/AITable.h"
#include "rules/CardMasks.h"
#include "rules/CardDesk.h"
#include "rules/PlayerController.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

using mask::Count;
using mask::Highest;
using mask::Lowest;

CardMask ColorMaskOf(char color) {
    const int c = ColorIndex(color);
    return c < 0 ? 0 : ColorMask(c);
}

// A seat's colour knowledge answers from its presence bits.
bool Has(const ColorLetters& colors, char color) { return color != 0 && colors.Has(color); }

std::string Names(CardMask list) {
    std::string text;
    for (CardMask m = list; m; m &= m - 1) {
        if (!text.empty()) text += ',';
        text += CardName(Lowest(m));
    }
    return text;
}

std::string NameOf(int card) { return card < 0 ? std::string() : CardName(static_cast<CardId>(card)); }
std::string ColorText(char color) { return color ? std::string(1, color) : std::string(); }
const char* Bool(bool v) { return v ? "True" : "False"; }

template <typename F>
void L(F&& make) {
    Log::D(AI::LOG_TAG, std::forward<F>(make));
}

// Walks a list in ascending or descending order.
template <typename F>
void ForEach(CardMask list, bool descending, F&& visit) {
    while (list) {
        const CardId card = descending ? Highest(list) : Lowest(list);
        list &= ~Bit(card);
        visit(card);
    }
}

}  // namespace

bool AI::ColorList::Contains(char c) const {
    for (char x : colors)
        if (x == c) return true;
    return false;
}

const char* AI::TacticLogPrefix(int number) {
    switch (number) {
        case 1: return "Result Ziehen: ";
        case 2: return "Result Bock spielen : ";
        case 3: return "Result Abstechen: ";
        case 4: return "Result Anziehen: ";
        case 5: return "Result Verwerfen: ";
        case 6: return "Result Schmieren: ";
        case 7: return "Result H?chster Trumpf: ";
        case 8: return "Result Trumpf Puur spielen: ";
        case 9: return "Result Uebernehmen: ";
        case 10: return "Result Farben: ";
        case 11: return "Spezial-Fall: ";
        case 13: return "Nachdoppeln: ";
        case 14: return "AS sichern: ";
        case 15: return "RETOURNIEREN: ";
        case 16: return "PARTNER WEIS: ";
        default: return "";
    }
}

int AI::RunTactic(int number) {
    switch (number) {
        case 1: return Ziehen();
        case 2: return GetBockCard();
        case 3: return GetBattingCard();
        case 4: return GetAnziehCard();
        case 5: return GetVerwerfCard();
        case 6: return GetSchmierCard();
        case 7: return GetHighestTrumpfCard();
        case 8: return PlayTrumpfBuur();
        case 9: return Uebernehmen();
        case 10: return GetFarbenCard();
        case 11: return SpecialCases();
        case 13: return Nachdoppeln();
        case 14: return AsSichern();
        case 15: return Retournieren();
        case 16: return PlayPartnerWeisColor();
        default: return NONE;
    }
}

// ---------------------------------------------------------------------------------------------
// Decision

bool AI::FillBase(AITable& table, int player) {
    gameController = &table;
    Spiel* spiel = table.CurrentSpiel();
    if (!spiel || spiel->stiche.empty() || player < 0 || player > 3) return false;
    PlayerController* seat = spiel->players[player];
    if (!seat || seat->handMask == 0) return false;

    // Step 1. The context of this seat, trick and round.
    cardDesk = spiel->cardDesk;
    possibleVorhandCards = possibleTrumpfCards = possibleVerwerfCards = 0;
    currentPlayer = player;
    partnerPlayer = seat->GetPartnerPlayer();
    currentSpiel = spiel;
    currentStich = &spiel->stiche.back();
    fullCardStock = seat->handMask;
    possibleCardStock = seat->GetPlayableMask(*spiel, *currentStich, table.GameType());
    trumpfColor = spiel->trumpfColor.Letter();
    vorhandColor = currentStich->vorhandColor < 0 ? 0 : COLOR_LETTERS[currentStich->vorhandColor];

    trumpfIndex = spiel->trumpfColor.color;
    stichCount = static_cast<int>(spiel->stiche.size());
    for (int s = 0; s < 4; ++s) hands[s] = spiel->players[s] ? spiel->players[s]->handMask : 0;
    trickCards = 0;
    for (const Card* card : currentStich->cards) trickCards |= Bit(card->id);
    playedTrumpfCount = spiel->GetPlayedTrumpfCount();
    playedColorCount = spiel->playedColorCounts;

    onlyColors = opponentVoids = 0;
    const ColorLetters& leftVoids = spiel->playerHasNichtAngegeben[(player + 1) & 3];
    const ColorLetters& rightVoids = spiel->playerHasNichtAngegeben[(player + 3) & 3];
    for (int c = 0; c < 4; ++c) {
        const int gone = playedColorCount[c] + Count(trickCards & ColorMask(c));
        if (gone <= 8 && gone + Count(possibleCardStock & ColorMask(c)) > 8) onlyColors |= 1u << c;
        if (leftVoids.Has(COLOR_LETTERS[c]) && rightVoids.Has(COLOR_LETTERS[c])) opponentVoids |= 1u << c;
    }

    othersHands[0] = hands[1] | hands[2] | hands[3];
    othersHands[1] = hands[0] | hands[2] | hands[3];
    othersHands[2] = hands[0] | hands[1] | hands[3];
    othersHands[3] = hands[0] | hands[1] | hands[2];
    weisTrumpf = {};
    for (const Weis& w : spiel->GetAIWeise()) {
        if (w.playerNo < 0 || w.playerNo > 3 || w.quantity == 2) continue;
        for (const Card* c : w.cards) {
            if (ColorOf(c->id) != trumpfIndex || c->isPlayed) continue;
            ++weisTrumpf[w.playerNo][1];
            if (RankIndexOf(c->id) != RANK_JACK) ++weisTrumpf[w.playerNo][0];
        }
    }

    playerRole = GetPlayerRole();
    trumpfColorCount = CountCardsPerColor(trumpfColor);
    isPartnerBock = IsPartnerBock();
    return true;
}

void AI::FillCounts() {
    // Step 3. Split the playable cards.
    const CardMask led = vorhandColor && !IsTrumpfColor(vorhandColor) ? ColorMaskOf(vorhandColor) : 0;
    possibleVorhandCards = possibleCardStock & led;
    possibleTrumpfCards = possibleCardStock & ~led & (trumpfIndex >= 0 ? ColorMask(trumpfIndex) : 0);
    possibleVerwerfCards = possibleCardStock & ~possibleVorhandCards & ~possibleTrumpfCards;

    // Step 4. The counts; the direction modes keep the unknown trumps of the last decision.
    if (!IsUndeObe())
        trumpfCount = 9 - playedTrumpfCount - trumpfColorCount - PartnerWeisTrumpf(true);
    gameTrumpfCount = 9 - playedTrumpfCount;
    currentStichPoints = currentStich->points;
    offeneStiche = 9 - stichCount;
    playerPosition = GetPlayerPos();
    isMatchPossible = IsMatchPossible();
    playAs = ShouldAsPlay();
}

bool AI::FillContext(AITable& table, int player) {
    if (!FillBase(table, player)) return false;
    FillCounts();
    return true;
}

std::array<int, 8> AI::GetTacticList() const {
    const bool first = stichCount == 1;
    const bool uo = IsUndeObe();
    const int pos = playerPosition;
    switch (playerRole) {
        case 1:
            if (pos == 1) {
                if (first) return uo ? std::array<int, 8>{2} : std::array<int, 8>{7};
                if (stichCount <= 3) return {1, 2, 16, 13, 15, 4};
                return {11, 2, 16, 13, 15, 4};
            }
            if (first) return {};
            if (pos == 2) return {14, 3, 10, 5};
            return {11, 14, 3, 6, 10, 5};
        case 2:
            if (pos == 1) {
                if (first) return {};
                if (stichCount <= 3) return {11, 1, 2, 16, 13, 15, 4};
                return {11, 2, 16, 13, 15, 4};
            }
            if (pos == 2) return first ? std::array<int, 8>{} : std::array<int, 8>{11, 14, 3, 10, 5};
            if (pos == 3 && first) return {11, 9, 14, 3, 6, 10, 5};
            return {11, 14, 3, 6, 10, 5};
        case 3:
        case 4:
            if (pos == 1) {
                if (first) return uo ? std::array<int, 8>{2, 4} : std::array<int, 8>{7, 4};
                if (stichCount == 2) return {1, 2, 16, 13, 15, 4};
                return {11, 2, 16, 13, 15, 4};
            }
            if (pos == 2) return {11, 14, 3, 10, 5};
            if (pos == 3 && first && !uo) return {11, 14, 8, 6, 10, 5};
            return {11, 14, 3, 6, 10, 5};
        default:
            if (pos == 1) return first ? std::array<int, 8>{} : std::array<int, 8>{11, 2, 16, 13, 15, 4};
            if (pos == 3 && first) return {};
            return {11, 14, 3, 6, 10, 5};
    }
}

std::string AI::DiagnosticBlock() const {
    const Spiel& spiel = *currentSpiel;
    std::string s;
    s += "Ist Partner Bock: " + std::to_string(partnerPlayer) + ", " + Bool(isPartnerBock);
    s += "\nTrumpfCount: " + std::to_string(gameTrumpfCount);
    s += "\nGespielte Tr?mpfe: " + std::to_string(playedTrumpfCount);
    s += "\nMeine Tr?mpfe: " + std::to_string(trumpfColorCount);
    s += "\nTr?mpfe im Partner-Weis: " + std::to_string(PartnerWeisTrumpf(true));
    s += "\nStichPunkte: " + std::to_string(currentStichPoints);
    s += "\nStichCount: " + std::to_string(stichCount);
    s += "\nSpielerPosition: " + std::to_string(playerPosition);
    s += std::string("\nUndenufeObenabe: ") + Bool(IsUndeObe());
    s += "\nBockCards: " + std::to_string(GetBockCardCount(0));
    s += std::string("\nMatch: ") + Bool(isMatchPossible);
    s += "\nRolle: " + std::to_string(playerRole);
    s += std::string("\nHaben folgende Spieler Trumpf: ") + Bool(HasFellowPlayersTrumpf());
    s += std::string("\nHat einer der Gegner Trumpf: ") + Bool(HasOtherTeamTrumpf(false));
    s += std::string("\nHaben beide Gegner Trumpf: ") + Bool(HasOtherTeamTrumpf(true));
    s += std::string("\nWird noch gezogen: ") + Bool(spiel.weiterZiehen);
    s += "\nOffene Punkte pro Stich: " + std::to_string(GetAverageStichPoints());
    s += std::string("\nHat Partner Trumpf: ") + Bool(HasPlayerTrumpf(partnerPlayer));
    return s;
}

int AI::ChooseCardIndex(AITable& table, int player) {
    if (!FillBase(table, player)) return NONE;
    PlayerController& seat = *currentSpiel->players[player];

    // Step 2. A single playable card needs no tactics.
    if (Count(possibleCardStock) == 1) {
        L([&] { return "Player " + std::to_string(player) + " spielt letzte Karte"; });
        return seat.IndexOf(Lowest(possibleCardStock));
    }

    FillCounts();
    L([&] { return "Player " + std::to_string(player) + " Cards: " + Names(possibleCardStock); });

    // Step 6. The tactics for this role, position and trick.
    const std::array<int, 8> tactics = GetTacticList();
    L([&] {
        std::string list;
        for (int n : tactics)
            if (n) list += (list.empty() ? "" : ",") + std::to_string(n);
        return "*** FUNKTION: " + list;
    });
    L([&] { return DiagnosticBlock(); });

    // Step 8. The first tactic that proposes a card wins.
    int position = NONE;
    for (int n : tactics) {
        if (n == 0) break;
        const int result = RunTactic(n);
        L([&] { return TacticLogPrefix(n) + std::to_string(result); });
        if (result >= 0) {
            seat.lastAction = n;
            position = result;
            break;
        }
    }

    // Step 9. Nothing proposed: the lowest card, of the led colour if possible.
    if (position < 0) {
        L("NICHTS GEFUNDEN! SPIELE TIEFSTE VORHAND KARTE");
        position = GetLowestCard(vorhandColor, possibleCardStock);
        if (position < 0) {
            L("NICHTS GEFUNDEN! SPIELE TIEFSTE KARTE");
            position = GetLowestCard(0, possibleCardStock);
        }
        if (position < 0) {
            L("NICHTS GEFUNDEN! SPIELE 1. KARTE");
            position = 0;
        }
    } else {
        L([&] { return "Bestcard: " + NameOf(CardAt(position)); });
    }

    // Step 10. Back to a position in the hand.
    int card = CardAt(position);
    assert(card >= 0 && "a tactic proposed a position outside the playable cards");
    if (card < 0) card = Lowest(possibleCardStock);
    assert((possibleCardStock & Bit(static_cast<CardId>(card))) && "the chosen card is not playable");
    return GetCardNumber(static_cast<CardId>(card), fullCardStock);
}

int AI::GetPlayerRole() const {
    const Spiel& s = *currentSpiel;
    if (s.trumpfPlayer == currentPlayer) {
        const bool chose = s.schiebePlayer == -1 || IsCoiffeur(gameController->GameType()) ||
                           IsSlalomRound();
        return chose ? 1 : 2;
    }
    if (s.trumpfPlayer == partnerPlayer) return s.schiebePlayer == -1 ? 3 : 4;
    return 5;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

bool AI::TrumpfLed() const {
    return trumpfIndex >= 0 && currentStich->vorhandColor == trumpfIndex;
}

bool AI::IsSlalomRound() const {
    return currentSpiel->originalTrumpfColor.IsSlalom();
}

bool AI::IsGone(int card) const {
    if (card < 0) return true;
    return ((hands[0] | hands[1] | hands[2] | hands[3]) & Bit(static_cast<CardId>(card))) == 0;
}

int AI::WinnerForce() const {
    const Stich& st = *currentStich;
    if (st.cards.empty()) return 0;
    return Force(st.cards[st.GetWinnerCardIndex()]->id, false);
}

int AI::CardAt(int position) const { return mask::Nth(possibleCardStock, position); }

int AI::PosInPossible(int card) const {
    return card < 0 ? NONE : mask::PositionOf(possibleCardStock, static_cast<CardId>(card));
}

int AI::PartnerWeisTrumpf(bool withBuur) const {
    return weisTrumpf[partnerPlayer & 3][withBuur];
}

// ---------------------------------------------------------------------------------------------
// Position and hand lookups

int AI::GetPlayerPos() const { return static_cast<int>(currentStich->cards.size()) + 1; }

int AI::GetPartnerCard() const {
    const auto& cards = currentStich->cards;
    const int card = cards.size() >= 2 ? cards[cards.size() - 2]->id : -1;
    L([&] { return "Partner-Card = " + NameOf(card); });
    return card;
}

int AI::GetCardNumber(CardId card, CardMask cardStock) {
    const int pos = mask::PositionOf(cardStock, card);
    return pos < 0 ? 0 : pos;
}

int AI::GetCardPos(int searchCard) const { return PosInPossible(searchCard); }

bool AI::HaveCard(int searchCard) const {
    return searchCard >= 0 && (possibleCardStock & Bit(static_cast<CardId>(searchCard)));
}

int AI::GetPictureCard(char color) const {
    const CardMask m = possibleCardStock & ColorMaskOf(color);
    for (CardMask r = m; r; r &= r - 1) {
        const int rank = RankIndexOf(Lowest(r));
        if (rank == RANK_JACK || rank == RANK_QUEEN || rank == RANK_KING)
            return mask::PositionOf(possibleCardStock, Lowest(r));
    }
    return NONE;
}

int AI::CountCardsPerColor(char color) const { return Count(fullCardStock & ColorMaskOf(color)); }

bool AI::IsTrumpfBuur(CardId card) const {
    return ColorLetterOf(card) == trumpfColor && RankIndexOf(card) == RANK_JACK;
}

// ---------------------------------------------------------------------------------------------
// Hand shape

bool AI::HasVorhandCard(CardMask cardStock) const {
    const int led = ColorIndex(vorhandColor);
    if (led < 0) return false;
    CardMask follow = cardStock & ColorMask(led);
    if (TrumpfLed()) follow &= ~Bit(MakeCard(led, RANK_JACK));
    return follow != 0;
}

bool AI::HasOnlyTrumpf(CardMask cardStock) const {
    const CardMask trump = trumpfIndex >= 0 ? ColorMask(trumpfIndex) : 0;
    return (cardStock & ~trump) == 0;
}

bool AI::HasOnlyBock() const {
    for (CardMask m = fullCardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (!IsTrumpf(card) && !IsBock(card, currentPlayer, false, true)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Voids and colours seen

bool AI::HasFellowPlayersColor(char color) const {
    const int inTrick = static_cast<int>(currentStich->cards.size());
    if (hasOnlyColor(color) || inTrick == 3) return false;
    for (int i = 1; i <= 3 - inTrick; ++i) {
        const int s = (currentPlayer + i) % 4;
        if (IsOpponent(s) && !Has(currentSpiel->playerHasNichtAngegeben[s], color)) return true;
    }
    return false;
}

bool AI::HasOtherTeamLetter(char letter) const {
    for (int s = 0; s < 4; ++s)
        if (IsOpponent(s) && !Has(currentSpiel->playerHasNichtAngegeben[s], letter)) return true;
    return false;
}

bool AI::IsOtherTeamAnziehColor(const Spiel& spiel, char color) const {
    for (int s = 0; s < 4; ++s)
        if (IsOpponent(s) && Has(spiel.playerHasAngezogen[s], color)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Trump holdings

bool AI::HasPlayerTrumpf(int player) const {
    const int out = gameTrumpfCount - trumpfColorCount;
    if (out == 0) return false;
    const Spiel& spiel = *currentSpiel;
    // Most rounds show no meld the computer players may count: then no trump is shown at all.
    if (spiel.GetAIWeise().empty()) return spiel.playerHasTrumpf[player];
    int shownByOthers = 0;
    for (int s = 0; s < 4; ++s)
        if (s != currentPlayer) shownByOthers += weisTrumpf[s][1];
    const bool shown = weisTrumpf[player & 3][0] > 0;
    bool value = true;
    // Every trump still out is in a shown meld: only a seat that showed one may hold trump.
    if (out == shownByOthers) value = shown;
    if (spiel.playerHasTrumpf[player]) return value;
    return shown && value;
}

bool AI::HasFellowPlayersTrumpf() const {
    const int inTrick = static_cast<int>(currentStich->cards.size());
    if (gameTrumpfCount == trumpfColorCount || inTrick == 3) return false;
    const int next = gameController->NextPlayer();
    for (int i = 1; i <= 3 - inTrick; ++i) {
        const int s = (next + i) % 4;
        if (IsOpponent(s) && HasPlayerTrumpf(s)) return true;
    }
    return false;
}

bool AI::HasOtherTeamTrumpf(bool bothPlayer) const {
    if (IsUndeObe() || gameTrumpfCount == trumpfColorCount) return false;
    const int a = (currentPlayer + 1) % 4, b = (currentPlayer + 3) % 4;
    const bool ta = HasPlayerTrumpf(a), tb = HasPlayerTrumpf(b);
    return bothPlayer ? ta && tb : ta || tb;
}

bool AI::HaveHighestTrumpfCard() const {
    if (trumpfCount == 0) return true;
    const CardMask trumps = possibleCardStock & ColorMaskOf(trumpfColor);
    if (!trumps) return false;
    const int card = mask::Nth(possibleCardStock, GetHighestCard(trumpfColor, possibleCardStock));
    return card >= 0 && IsBock(static_cast<CardId>(card), currentPlayer, false, false);
}

int AI::GetGegnerWeisTrumpfCount() const {
    const Spiel& spiel = *currentSpiel;
    if (!spiel.weise) return 0;
    if (!HasPlayerTrumpf(partnerPlayer)) return trumpfCount - trumpfColorCount;
    int count = 0;
    for (const Weis& w : spiel.GetAIWeise()) {
        if (!IsOpponent(w.playerNo)) continue;
        for (const Card* c : w.cards)
            if (IsTrumpf(c->id) && !IsGone(c->id)) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Bock

bool AI::IsBock(CardId card, int player, bool checkFollow, bool isSlalom) const {
    const char color = ColorLetterOf(card);
    if (checkFollow && !HasFellowPlayersColor(color)) {
        L([&] { return "Pr\xc3\xbc""fenBock, folgende Spieler haben nicht angegeben: " + CardName(card); });
        return true;
    }
    if (!HasOtherTeamColor(color)) {
        L([&] { return "Pr\xc3\xbc""fenBock, anderes Team hat nicht angegeben: " + CardName(card); });
        return true;
    }
    const CardMask others = othersHands[player & 3];
    const bool answer = (others & currentSpiel->GetStrongerCards(card, isSlalom)) == 0;
    L([&] { return "Pr\xc3\xbc""fenBock: " + CardName(card) + ", " + Bool(answer); });
    return answer;
}

int AI::GetBockCardCount(char color) const {
    int count = 0;
    const CardMask in = color ? ColorMaskOf(color) : ALL_CARDS;
    for (CardMask m = fullCardStock & in; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (!IsTrumpf(card) && IsBock(card, currentPlayer, false, true)) ++count;
    }
    return count;
}

bool AI::IsPartnerBock() const {
    if (currentStich->cards.size() < 2 || currentStich->GetWinnerPlayer() != partnerPlayer) return false;
    const int card = GetPartnerCard();
    if (IsBock(static_cast<CardId>(card), currentPlayer, true, false) || GetPlayerPos() == 4) return true;
    return IsTrumpf(static_cast<CardId>(card)) && !IsTrumpfColor(vorhandColor);
}

int AI::GetPartnerWeisBockCount() const {
    int count = 0;
    for (const Weis& w : currentSpiel->GetAIWeise()) {
        if (w.playerNo != partnerPlayer) continue;
        for (const Card* c : w.cards)
            if (!IsTrumpf(c->id) && !cardDesk->IsCardPlayed(c->id) &&
                IsBock(c->id, partnerPlayer, false, true))
                ++count;
    }
    return count;
}

AI::ColorList AI::GetGegnerBockColors() const {
    ColorList list;
    if (!currentSpiel->weise) return list;
    list.exists = true;
    for (const Weis& w : currentSpiel->GetAIWeise()) {
        if (!IsOpponent(w.playerNo)) continue;
        for (const Card* c : w.cards)
            if (!IsTrumpf(c->id) && !cardDesk->IsCardPlayed(c->id) &&
                IsBock(c->id, partnerPlayer, false, true) && !list.colors.full())
                list.colors.push_back(c->Color());
    }
    return list;
}

AI::ColorList AI::GetPartnerWeisColor() const {
    ColorList list;
    if (!currentSpiel->weise) return list;
    list.exists = true;
    for (const Weis& w : currentSpiel->GetAIWeise()) {
        if (w.playerNo != partnerPlayer) continue;
        for (const Card* c : w.cards)
            if (!IsTrumpf(c->id) && !cardDesk->IsCardPlayed(c->id) &&
                IsBock(c->id, partnerPlayer, false, true) && !list.colors.full())
                list.colors.push_back(c->Color());
    }
    return list;
}

bool AI::IsHighestColorCard(const Spiel& spiel, CardId card) { return spiel.IsHighestColorCard(card); }

// ---------------------------------------------------------------------------------------------
// Colour preference and points

char AI::GetBestColor() const {
    const Spiel& spiel = *currentSpiel;
    const ColorList gegner = GetGegnerBockColors();
    const ColorLetters& partnerVerworfen = spiel.playerHasVerworfen[partnerPlayer];
    auto walk = [&](bool partnerFilter) {
        char best = 0, current = 0;
        int bestValue = 0, bestCounted = 0, value = 0, counted = 0;
        auto finish = [&] {
            if (current && (value > bestValue || (value == bestValue && counted > bestCounted))) {
                best = current;
                bestValue = value;
                bestCounted = counted;
            }
        };
        for (CardMask m = fullCardStock; m; m &= m - 1) {
            const CardId card = Lowest(m);
            const char c = ColorLetterOf(card);
            if (c != current) {
                finish();
                current = c;
                value = counted = 0;
            }
            if (IsTrumpf(card) || !gegner.exists || gegner.Contains(c) || IsOtherTeamAnziehColor(spiel, c) ||
                (partnerFilter && Has(partnerVerworfen, c)))
                continue;
            const int rank = RankIndexOf(card);
            if (IsBock(card, currentPlayer, true, true)) value += 3;
            else if ((rank == RANK_KING && trumpfColor != 'o') || (rank == RANK_7 && trumpfColor == 'u')) value += 2;
            else if ((rank == RANK_QUEEN && trumpfColor != 'o') || (rank == RANK_8 && trumpfColor == 'u')) value += 1;
            ++counted;
        }
        finish();
        return best;
    };
    const char best = walk(true);
    return best ? best : walk(false);
}

char AI::GetWorstColor() const {
    if (!possibleCardStock) return 0;
    const int first = ColorOf(Lowest(possibleCardStock));
    const int c = Count(hands[currentPlayer] & ColorMask(first));
    int b = 9, weight = 0;
    char result = 0, current = 0;
    for (CardMask m = possibleCardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        const char color = ColorLetterOf(card);
        if (color != current) {
            if (current && weight == 0 && !(b < c)) {
                result = current;
                b = c;
            }
            current = color;
            weight = 0;
        }
        const int rank = RankIndexOf(card);
        const bool counts = IsBock(card, currentPlayer, false, true) || rank == RANK_10 || IsTrumpf(card) ||
                            (rank == RANK_KING && trumpfColor == 'o' && c >= 2) ||
                            (rank == RANK_7 && trumpfColor == 'u' && c >= 2);
        if (counts) {
            ++weight;
            if ((rank == RANK_ACE && trumpfColor != 'u') || (rank == RANK_6 && trumpfColor == 'u')) ++weight;
        }
    }
    if (weight > 0) return result;
    return b < c ? result : current;
}

int AI::GetCarddeskPoints() const {
    int points = 0;
    for (CardMask m = fullCardStock; m; m &= m - 1) points += currentSpiel->GetCardPoint(Lowest(m));
    return points;
}

int AI::GetAverageStichPoints() const {
    const int open = 157 - currentSpiel->spielPoints - currentStich->points - GetCarddeskPoints();
    // In the ninth trick no trick follows: the points still open all belong to this one.
    const int tricksLeft = 9 - stichCount;
    return tricksLeft > 0 ? open / tricksLeft : open;
}

// ---------------------------------------------------------------------------------------------
// Plans

bool AI::IsMatchPossible() const {
    const Spiel& spiel = *currentSpiel;
    if (stichCount == 1) return false;
    if (stichCount == 2 && trumpfCount == 1) return true;
    if (spiel.HasTeamStiche(TeamOf(currentPlayer) == 1 ? 2 : 1)) return false;
    const int x = 9 - stichCount - GetBockCardCount(0) - 2 * GetPartnerWeisBockCount() - trumpfColorCount;
    bool value;
    if (playerRole == 1 || playerRole == 2) {
        value = true;
        const int buur = TrumpfCard(RANK_JACK), nine = TrumpfCard(RANK_9);
        const bool buurKnown = IsGone(buur) || (buur >= 0 && spiel.IsWeisCard(static_cast<CardId>(buur), partnerPlayer));
        const bool nineKnown = IsGone(nine) || (nine >= 0 && spiel.IsWeisCard(static_cast<CardId>(nine), partnerPlayer));
        if (!buurKnown && !nineKnown && !HaveCard(buur)) value = HaveCard(nine);
        if (x > 4) value = value && spiel.weiterZiehen;
    } else if (playerRole == 3 || playerRole == 4) {
        value = x < 5;
    } else {
        value = stichCount > 4;
    }
    if (trumpfColorCount == 0 && !HasPlayerTrumpf(partnerPlayer)) value = value && trumpfCount > 8;
    return value;
}

bool AI::ShouldAsPlay() const {
    if (IsUndeObe()) return true;
    const bool roleTeam = playerRole == 3 || playerRole == 4;
    const bool keep = playerPosition != 4 && !isMatchPossible &&
                      !(HasPlayerTrumpf(partnerPlayer) && playerRole == 3) && !AsOfferte() &&
                      HasFellowPlayersTrumpf() && (!currentStich->hasTrumpferPlayed || gameTrumpfCount > 2) &&
                      (!roleTeam || gameTrumpfCount > 2) &&
                      (offeneStiche > 4 || gameTrumpfCount < offeneStiche);
    if (keep) {
        L("ShouldAsPlay() False");
        return false;
    }
    L("ShouldAsPlay() True");
    return true;
}

bool AI::AsOfferte() const {
    if (trumpfCount != 1) return false;
    int aces = 0;
    for (int c = 0; c < 4; ++c)
        if (fullCardStock & Bit(MakeCard(c, RANK_ACE))) ++aces;
    return aces > 1 || stichCount < 5;
}

// ---------------------------------------------------------------------------------------------
// Selectors

int AI::GetLowestCard(char color, CardMask cardStack) const {
    if (Count(cardStack) == 1) return 0;
    const bool undenufe = trumpfColor == 'u';
    const bool bockBonus = !(IsSlalomRound() && stichCount == 8);
    int best = 999, chosen = -1;
    ForEach(cardStack, undenufe, [&](CardId card) {
        if (color && ColorLetterOf(card) != color) return;
        if (IsTrumpfBuur(card)) return;
        int value = Force(card, true);
        if (bockBonus && IsBock(card, currentPlayer, false, true)) value += 11;
        if (value < best) {
            best = value;
            chosen = card;
        }
    });
    if (chosen < 0) return NONE;

    // A cheaper card that does the same job replaces the chosen one.
    const int x = ColorOf(static_cast<CardId>(chosen));
    auto of = [x](int rank) { return static_cast<int>(MakeCard(x, rank)); };
    auto gone = [&](int card) {
        return cardDesk->IsCardPlayed(static_cast<CardId>(card)) ||
               currentSpiel->IsWeisCard(static_cast<CardId>(card), partnerPlayer);
    };
    int card = chosen;
    if (RankIndexOf(static_cast<CardId>(card)) == RANK_10) {
        if (!undenufe) {
            if (HaveCard(of(RANK_JACK)) && !IsTrumpfBuur(static_cast<CardId>(of(RANK_JACK)))) card = of(RANK_JACK);
            else if (HaveCard(of(RANK_QUEEN)) && gone(of(RANK_JACK))) card = of(RANK_QUEEN);
            else if (HaveCard(of(RANK_KING)) && gone(of(RANK_JACK)) && gone(of(RANK_QUEEN))) card = of(RANK_KING);
        } else {
            if (HaveCard(of(RANK_9))) card = of(RANK_9);
            else if (HaveCard(of(RANK_8)) && !HaveCard(of(RANK_7)) && gone(of(RANK_9))) card = of(RANK_8);
            else if (HaveCard(of(RANK_7))) {
                if (!gone(of(RANK_8)) && !HaveCard(of(RANK_8))) {
                } else if (gone(of(RANK_9))) {
                    card = of(RANK_7);
                }
            }
        }
    }
    if (RankIndexOf(static_cast<CardId>(card)) == RANK_8) {
        if (undenufe && HaveCard(of(RANK_7))) card = of(RANK_7);
        else if (trumpfColor == 'o' && HaveCard(of(RANK_9))) card = of(RANK_9);
    }
    L([&] {
        return "Tiefste Karte: " + NameOf(card) + ", Farbe: " + ColorText(color) + ", Karten: " + Names(cardStack);
    });
    return GetCardNumber(static_cast<CardId>(card), cardStack);
}

int AI::GetHighestCard(char color, CardMask cardStock) const {
    int best = 0, chosen = -1;
    for (CardMask m = cardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (color && ColorLetterOf(card) != color) continue;
        if (RankIndexOf(card) == RANK_ACE && !IsTrumpf(card) && !playAs) continue;
        const int force = Force(card, true);
        if (force > best) {
            best = force;
            chosen = card;
        }
    }
    return chosen < 0 ? NONE : mask::PositionOf(cardStock, static_cast<CardId>(chosen));
}

// ---------------------------------------------------------------------------------------------
// Leading tactics

int AI::Ziehen() {
    const Spiel& spiel = *currentSpiel;
    if (IsUndeObe()) return NONE;
    if (!spiel.weiterZiehen && spiel.players[currentPlayer]->lastAction != 9) return NONE;
    const int own = OwnTrumpf();
    if (own < GetGegnerWeisTrumpfCount()) return NONE;
    const int u = 9 - playedTrumpfCount - own - PartnerWeisTrumpf(false) - (IsGone(TrumpfCard(RANK_JACK)) ? 0 : 1);
    const bool otherTeam = HasOtherTeamTrumpf(false);
    if (!otherTeam || own == 0) return NONE;
    const int k = GetBockCardCount(0) + GetPartnerWeisBockCount();
    const bool highest = HaveHighestTrumpfCard();
    const bool partner = HasPlayerTrumpf(partnerPlayer);
    L([&] {
        return "Nicht bekannte Tr\xc3\xbc""mpfe ohne Bauer: " + std::to_string(u) + "\nAnzahl B?cke: " +
               std::to_string(k) + "\nHat anderes Team angegeben: " + Bool(otherTeam) +
               "\nHabe ich den h\xc3\xb6""chsten Trumpf: " + Bool(highest) + "\nAnzahl meiner Tr\xc3\xbc""mpfe: " +
               std::to_string(own) + "\nHat mein Partner angebeben: " + Bool(partner);
    });
    const bool chooser = playerRole == 1 || playerRole == 2;
    const bool team = playerRole == 3 || playerRole == 4;
    bool draw = false;
    if (u > 3) draw = true;
    else if (u == 3) draw = (chooser && own > 1) || team;
    else if (u == 2) draw = team || (chooser && ((k > 0 && own > 1) || (k <= 0 && own > 2)));
    else if (u == 1)
        draw = ((highest || partner) && own + PartnerWeisTrumpf(false) > 1) ||
               (highest && ((k >= 2 && own > 1) || (k < 2 && own > 2)));
    // Last chance: one trump out beside the seat's own.
    if (!draw) draw = u >= 1 && gameTrumpfCount - own == 1 && !partner && own >= 2;
    if (!draw) return NONE;

    const int top = GetHighestCard(trumpfColor, possibleCardStock);
    if (top < 0) return NONE;
    L([&] { return "Ziehen h?chster Trumpf: " + NameOf(CardAt(top)); });
    if (highest) return top;
    const int low = GetLowestCard(trumpfColor, possibleCardStock);
    L([&] { return "Ziehen tiefster Trumpf: " + NameOf(CardAt(low)); });
    return low;
}

int AI::GetBockCard() {
    CardMask bocks = 0;
    for (CardMask m = possibleCardStock; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (!IsTrumpf(card) && IsBock(card, currentPlayer, true, false)) bocks |= Bit(card);
    }
    return PosInPossible(mask::Nth(bocks, GetHighestCard(0, bocks)));
}

int AI::GetAnziehCard() {
    const Spiel& spiel = *currentSpiel;
    const ColorList gegner = GetGegnerBockColors();
    if (gegner.exists)
        L([&] { return "ANZIEHEN: gegnerische Bock-Farbe " + std::string(gegner.colors.begin(), gegner.colors.end()); });
    L([&] { return "ANZIEHEN: verworfene Farben " + std::string(spiel.playerHasVerworfen[partnerPlayer].View()); });
    const bool undenufe = trumpfColor == 'u';

    char only = 0;
    int candidates = 0;
    for (char c : COLOR_LETTERS) {
        if (Has(spiel.playerHasVerworfen[partnerPlayer], c) || !gegner.exists || gegner.Contains(c) ||
            IsTrumpfColor(c) || Has(spiel.playerHasNichtAngegeben[partnerPlayer], c))
            continue;
        ++candidates;
        only = c;
    }
    int result = NONE;
    if (candidates == 1) {
        ForEach(possibleCardStock & ColorMaskOf(only), undenufe, [&](CardId card) {
            if (result < 0 && !IsBock(card, currentPlayer, true, false)) result = card;
        });
        if (result >= 0) return PosInPossible(result);
    }
    const char best = GetBestColor();
    ForEach(possibleCardStock & ColorMaskOf(best), undenufe, [&](CardId card) {
        if (result >= 0) return;
        const int rank = RankIndexOf(card);
        if (rank == RANK_ACE && !undenufe) return;
        if (rank == RANK_10) return;
        if (rank == RANK_8 && IsUndeObe()) return;
        if (IsBock(card, currentPlayer, true, true)) return;
        result = card;
    });
    return PosInPossible(result);
}

int AI::GetHighestTrumpfCard() {
    if (IsUndeObe()) return NONE;
    const int own = OwnTrumpf();
    const bool buur = HaveCard(TrumpfCard(RANK_JACK));
    if (buur && own <= 2) {
        if (own == 1) {
            L("H\xc3\xb6""chster Trumpf spielen Blut");
            return GetLowestCard(GetWorstColor(), possibleCardStock);
        }
        if (playerRole == 1) {
            L("Tiefster Trumpf spielen zu Zweit (Vorhand)");
            return GetLowestCard(trumpfColor, possibleCardStock);
        }
        if (playerRole == 3 || playerRole == 4) {
            L("H\xc3\xb6""chster Trumpf spielen zu Zweit (R\xc3\xbc""ckhand)");
            return GetHighestCard(trumpfColor, possibleCardStock);
        }
        return NONE;
    }
    if (buur || playerRole == 3 || playerRole == 4) {
        L("H\xc3\xb6""chster Trumpf spielen zu Dritt mit Bauer");
        return GetHighestCard(trumpfColor, possibleCardStock);
    }
    L("Tiefster Trumpf spielen zu Dritt ohne Bauer");
    return GetLowestCard(trumpfColor, possibleCardStock);
}

int AI::Nachdoppeln() {
    const Spiel& spiel = *currentSpiel;
    const bool slalom = spiel.originalTrumpfColor.IsSlalom();
    const int lastId = spiel.GetLastWinCardId(slalom ? 2 : 1);
    if (lastId < 0) return NONE;
    const std::optional<CardId> last = static_cast<CardId>(lastId);
    if (IsTrumpf(*last) || IsBock(*last, currentPlayer, true, false) ||
        spiel.GetLastVorhandPlayer() != currentPlayer)
        return NONE;
    return GetLowestCard(ColorLetterOf(*last), possibleCardStock);
}

int AI::Retournieren() {
    Spiel& spiel = *currentSpiel;
    ColorLetters& pulled = spiel.playerHasAngezogen[partnerPlayer];
    if (pulled.empty()) return NONE;
    const ColorList gegner = GetGegnerBockColors();
    if (!gegner.exists) return NONE;
    for (size_t i = 0; i < pulled.size(); ++i) {
        const char c = pulled[i];
        if (gegner.Contains(c)) continue;
        const int card = GetHighestCard(c, possibleCardStock);
        if (card >= 0) {
            // The colour is returned once per pull.
            pulled.Erase(i);
            return card;
        }
    }
    return NONE;
}

int AI::PlayPartnerWeisColor() {
    const ColorList colors = GetPartnerWeisColor();
    if (!colors.exists) return NONE;
    int result = NONE;
    for (char c : colors.colors) {
        if (!c || IsTrumpfColor(c)) continue;
        for (CardMask m = possibleCardStock & ColorMaskOf(c); m; m &= m - 1) {
            result = PosInPossible(Lowest(m));
            L([&] { return "ANZIEHEN: Partner-Weis: " + NameOf(CardAt(result)); });
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Following tactics

int AI::BattingFinalCheck(int card) const {
    if (card < 0) return NONE;
    const int force = Force(static_cast<CardId>(card), false);
    if (force == FORCE_NELL && !(isMatchPossible || currentStichPoints > 9)) {
        L("Nicht Schlagen mit Trumpf, NELL: ");
        return NONE;
    }
    if (force == FORCE_BUUR && !((isMatchPossible && stichCount != 1) || currentStichPoints > 13)) {
        L("Nicht Schlagen mit Trumpf, PUUR: ");
        return NONE;
    }
    return PosInPossible(card);
}

int AI::GetBattingCard() {
    const Stich& stich = *currentStich;
    const int w = WinnerForce();
    const int winner = stich.cards.empty() ? -1 : stich.GetWinnerPlayer();
    const int partnerCard = GetPartnerCard();
    const int trumpAce = TrumpfCard(RANK_ACE);
    const int pts = currentStichPoints;

    // Phase 1. Beat in the led colour.
    if (isPartnerBock && !(GetBockCardCount(0) >= offeneStiche && HasOnlyTrumpf(possibleCardStock))) {
        if (!hasOnlyColor(vorhandColor) && winner == partnerPlayer && GetBockCardCount(vorhandColor) < 2)
            return NONE;
    }
    if (trumpAce >= 0 && partnerCard == trumpAce) return NONE;
    L("Schlagen, Vorhand-Karte suchen");
    CardMask candidates = 0;
    for (CardMask m = possibleVorhandCards; m; m &= m - 1) {
        const CardId card = Lowest(m);
        if (Force(card, false) > w && (RankIndexOf(card) != RANK_ACE || playAs)) candidates |= Bit(card);
    }
    L([&] { return "Schlagen, m\xc3\xb6""gliche Karten: " + Names(candidates); });
    if (candidates && !IsTrumpfColor(vorhandColor)) {
        int chosen = -1;
        const int high = mask::Nth(candidates, GetHighestCard(vorhandColor, candidates));
        const bool fellow = HasFellowPlayersColor(vorhandColor);
        if (high >= 0 && IsBock(static_cast<CardId>(high), currentPlayer, true, false) && playerPosition != 4 &&
            fellow) {
            chosen = high;
            L([&] {
                return "Schlagen, H\xc3\xb6""chste Karte ist Bock:, mit h\xc3\xb6""chster Karte stechen:" +
                       std::to_string(PosInPossible(chosen));
            });
        } else if (playerPosition != 4 && fellow) {
            if (!isMatchPossible && HasPlayerTrumpf(currentPlayer) && !IsUndeObe()) {
                chosen = mask::Nth(candidates, GetLowestCard(vorhandColor, candidates));
                L([&] {
                    return "Schlagen, Pos. 2-3, Gegner hat Trumpf, spielen tiefste Karte:" +
                           std::to_string(PosInPossible(chosen));
                });
            }
        } else {
            if (HasFellowPlayersColor(trumpfColor)) {
                chosen = high;
                L([&] {
                    return "Schlagen, Pos. 4, Gegner hat Trumpf, spielen h\xc3\xb6""chste Karte:" +
                           std::to_string(PosInPossible(chosen));
                });
            } else {
                chosen = mask::Nth(candidates, GetLowestCard(vorhandColor, candidates));
                L([&] {
                    return "Schlagen, Pos. 4, Gegner hat keinen Trumpf, spielen tiefste Karte:" +
                           std::to_string(PosInPossible(chosen));
                });
            }
            const int ten = MakeCard(ColorIndex(vorhandColor), RANK_10);
            if (HaveCard(ten) && (candidates & Bit(static_cast<CardId>(ten)))) chosen = ten;
        }
        if (chosen >= 0 && IsUndeObe() && !fellow) {
            CardMask bocks = 0;
            for (CardMask m = candidates; m; m &= m - 1)
                if (IsBock(Lowest(m), currentPlayer, true, false)) bocks |= Bit(Lowest(m));
            chosen = bocks ? mask::Nth(bocks, GetLowestCard(vorhandColor, bocks)) : -1;
        }
        if (chosen >= 0) return BattingFinalCheck(chosen);
    }

    // Phase 2. Beat with trump.
    if (isPartnerBock && GetBockCardCount(0) < offeneStiche && winner == partnerPlayer) return NONE;
    if (trumpAce >= 0 && partnerCard == trumpAce) return NONE;
    L("Schlagen, Trumpf-Karte suchen");
    CardMask trumps = 0;
    for (CardMask m = possibleTrumpfCards; m; m &= m - 1)
        if (Force(Lowest(m), false) > w) trumps |= Bit(Lowest(m));
    L([&] { return "Schlagen mit Trumpf, m\xc3\xb6""gliche Karten: " + Names(trumps); });
    int chosen = -1;
    if (trumps) {
        const int own = OwnTrumpf();
        bool holdBack = false;
        if (!isMatchPossible && (pts < GetAverageStichPoints() || offeneStiche > 4) && pts <= 13) {
            const int x = offeneStiche;
            const bool considered = pts <= 9 || !(own > 1 || offeneStiche < 4);
            if (considered)
                holdBack = (gameTrumpfCount < x || x > 7 || own >= gameTrumpfCount) &&
                           (GetBockCardCount(0) < 1 || trumpfCount != 0);
        }
        auto lowest = [&] { return mask::Nth(trumps, GetLowestCard(trumpfColor, trumps)); };
        auto highest = [&] { return mask::Nth(trumps, GetHighestCard(trumpfColor, trumps)); };
        // After a trump lead a seat plays after all when its lowest candidate is Bock.
        auto playsAfterAll = [&] {
            if (!TrumpfLed()) return false;
            const int low = lowest();
            return low >= 0 && IsBock(static_cast<CardId>(low), currentPlayer, false, false);
        };
        const int nine = TrumpfCard(RANK_9), buur = TrumpfCard(RANK_JACK);
        auto logBlock = [&](bool pos23) {
            L([&] {
                std::string s = std::string(pos23 ? "Schlagen mit Trumpf, Pos.2-3 : " : "Schlagen mit Trumpf, Pos.4 : ") +
                                NameOf(chosen);
                s += std::string("\nMatch: ") + Bool(isMatchPossible);
                s += "\nStich-Punkte: " + std::to_string(pts);
                s += "\noffene Tr?mpfe: " + std::to_string(gameTrumpfCount);
                s += "\noffene Stiche: " + std::to_string(9 - stichCount);
                s += std::string(pos23 ? "\nAnzahl B\xc3\xb6""cke: " : "\nAnzahl B?cke: ") +
                     std::to_string(GetBockCardCount(0));
                if (pos23) {
                    const int top = highest();
                    s += "\nKarten-St\xc3\xa4""rke: " +
                         std::to_string(top >= 0 ? Force(static_cast<CardId>(top), false) : 0);
                }
                s += std::string(pos23 ? "\nunbekannte Tr\xc3\xbc""mpfe :" : "\nunbekannte Tr?mpfe :") +
                     std::to_string(trumpfCount);
                return s;
            });
        };
        if (HasFellowPlayersTrumpf() && playerPosition != 4) {
            if (holdBack && playsAfterAll()) holdBack = false;
            if (!holdBack) {
                chosen = highest();
                const bool nineGone = IsGone(nine), buurGone = IsGone(buur);
                if (nineGone || buurGone) {
                    if (!nineGone && chosen != nine) chosen = lowest();
                } else {
                    chosen = -1;
                }
            }
            logBlock(true);
        } else {
            holdBack = holdBack && (!TrumpfLed() || Count(trumps) >= own);
            if (holdBack && playsAfterAll()) holdBack = false;
            if (!holdBack) {
                chosen = lowest();
                if (!IsGone(buur) && HaveCard(nine) && (own == 2 || stichCount > 5)) chosen = highest();
            }
            logBlock(false);
        }
    }

    // Step 9. The partner's trick is safe.
    if (playerPosition == 3 && isPartnerBock && !HasFellowPlayersTrumpf()) return NONE;
    if (playerPosition == 4 && isPartnerBock) return NONE;
    return BattingFinalCheck(chosen);
}

int AI::GetVerwerfCard() {
    if (IsSlalomRound() && stichCount == 8) {
        const char saved = trumpfColor;
        trumpfColor = trumpfColor == 'o' ? 'u' : trumpfColor == 'u' ? 'o' : trumpfColor;
        const int result = GetLowestCard(0, possibleCardStock);
        trumpfColor = saved;
        return result;
    }
    const char worst = GetWorstColor();
    int result = worst ? GetLowestCard(worst, possibleCardStock) : NONE;
    if (result < 0) result = GetLowestCard(0, possibleCardStock);
    if (result >= 0 && !isPartnerBock) {
        const CardId card = static_cast<CardId>(CardAt(result));
        const int rank = RankIndexOf(card);
        if (IsBock(card, currentPlayer, false, true) || (rank == RANK_ACE && !IsUndeObe()) || rank == RANK_10) {
            const int trump = GetLowestCard(trumpfColor, possibleCardStock);
            return trump >= 0 ? trump : result;
        }
    }
    return result;
}

int AI::GetSchmierCard() {
    const Spiel& spiel = *currentSpiel;
    if (spiel.playerHasVerworfen[currentPlayer].empty()) return NONE;
    int result = NONE;
    if (isPartnerBock) {
        const bool f = gameTrumpfCount >= 9 - stichCount && !HasFellowPlayersTrumpf() && !IsUndeObe() &&
                       ((!HasPlayerTrumpf(partnerPlayer) && !HasPlayerTrumpf(currentPlayer)) || stichCount == 8);
        const bool follows = HasVorhandCard(possibleCardStock);
        const CardMask look = follows ? possibleCardStock & ColorMaskOf(vorhandColor) : possibleCardStock;
        for (CardMask m = look; m; m &= m - 1) {
            const CardId card = Lowest(m);
            if (IsTrumpf(card)) continue;
            if (!f && IsBock(card, currentPlayer, false, true)) continue;
            const int rank = RankIndexOf(card);
            if (rank == RANK_10 || (rank == RANK_8 && IsUndeObe()) || (f && rank == RANK_ACE))
                result = PosInPossible(card);
        }
    }
    L([&] { return "Schmieren: " + std::to_string(result); });
    return result;
}

int AI::PlayTrumpfBuur() {
    if (IsUndeObe()) return NONE;
    const int partnerCard = GetPartnerCard();
    const int buur = TrumpfCard(RANK_JACK);
    if (partnerCard < 0 || !IsTrumpf(static_cast<CardId>(partnerCard)) || !HaveCard(buur)) return NONE;
    const int own = OwnTrumpf();
    if ((own <= 2 && currentStichPoints < 14) || isPartnerBock) {
        if (own == 2) {
            L("Trumpf-Puur Spielen == 2");
            return GetLowestCard(trumpfColor, possibleCardStock);
        }
        L("Trumpf-Puur Spielen Blut");
        return GetLowestCard(GetWorstColor(), possibleCardStock);
    }
    L("Trumpf-Puur Spielen > 2");
    return GetCardPos(buur);
}

int AI::Uebernehmen() {
    if (IsUndeObe()) return NONE;
    const int partnerCard = GetPartnerCard();
    const int buur = TrumpfCard(RANK_JACK), nine = TrumpfCard(RANK_9);
    const int own = OwnTrumpf();
    const int w = WinnerForce();
    const bool partnerTrumpf = partnerCard >= 0 && IsTrumpf(static_cast<CardId>(partnerCard));
    const bool partnerWins = !currentStich->cards.empty() && currentStich->GetWinnerPlayer() == partnerPlayer;
    auto forceAt = [&](int pos) { return Force(static_cast<CardId>(CardAt(pos)), false); };

    if (partnerTrumpf && HaveCard(buur)) {
        if (own > 2) {
            if (partnerCard == nine || isPartnerBock) {
                L("?bernehmen, Partner spielt Nell oder ist Bock");
                return GetLowestCard(trumpfColor, possibleCardStock);
            }
            L("?bernehmen, Trumpf-Puur Spielen > 2");
            return GetCardPos(buur);
        }
        if (own == 2) {
            if (currentStichPoints > 13 && !isPartnerBock) {
                L("?bernehmen, Puur zu zweit, viel Punkte");
                return GetHighestCard(trumpfColor, possibleCardStock);
            }
            L("?bernehmen, Puur zu zweit, wenig Punkte");
            return GetLowestCard(trumpfColor, possibleCardStock);
        }
        L("?bernehmen, Puur blut");
        return GetLowestCard(GetWorstColor(), possibleCardStock);
    }
    if (!partnerTrumpf) {
        if (partnerWins) return NONE;
        const int top = GetHighestCard(trumpfColor, possibleCardStock);
        if (top < 0) return NONE;
        if (forceAt(top) < w || own <= 2) return NONE;
        if (HaveCard(buur)) return top;
        if (HaveCard(nine)) return NONE;
        return top;
    }
    if (partnerWins) return NONE;
    const int top = GetHighestCard(trumpfColor, possibleCardStock);
    if (top < 0) return NONE;
    if (forceAt(top) < w || own <= 2 || CardAt(top) == nine) return GetLowestCard(trumpfColor, possibleCardStock);
    return top;
}

int AI::GetFarbenCard() {
    if (!HasVorhandCard(possibleCardStock)) return NONE;
    return GetLowestCard(vorhandColor, possibleCardStock);
}

int AI::AsSichern() {
    if (IsUndeObe()) return NONE;
    const int w = WinnerForce();
    if (!vorhandColor || IsTrumpfColor(vorhandColor)) return NONE;
    const int ace = MakeCard(ColorIndex(vorhandColor), RANK_ACE);
    if (!HaveCard(ace)) return NONE;
    if (!isPartnerBock && Force(static_cast<CardId>(ace), false) <= w) return NONE;
    if (playerPosition == 4) return HasOtherTeamTrumpf(false) ? GetCardPos(ace) : NONE;
    if ((HasOtherTeamTrumpf(false) || stichCount > 6) && !HasFellowPlayersTrumpf()) return GetCardPos(ace);
    return NONE;
}

int AI::SpecialCases() {
    const Spiel& spiel = *currentSpiel;
    const Stich& stich = *currentStich;
    const int own = OwnTrumpf();
    const int pts = currentStichPoints;
    const int inTrick = static_cast<int>(stich.cards.size());
    const int buur = TrumpfCard(RANK_JACK), nine = TrumpfCard(RANK_9), ace = TrumpfCard(RANK_ACE),
              ten = TrumpfCard(RANK_10);
    const int led = ColorIndex(vorhandColor);
    const int partnerCard = GetPartnerCard();
    int choice = NONE;

    // 1. Winning the game with this trick.
    const int open = gameController->GetOpenPoints(TeamOf(currentPlayer));
    if (spiel.trumpfFactor * (pts + 20) >= open && HaveCard(buur)) {
        choice = IsCoiffeur(gameController->GameType()) || gameController->TargetKind() != GameTarget::Kind::Points
                     ? NONE
                     : GetHighestCard(trumpfColor, possibleCardStock);
    }
    // 2. Lowest trump when the rest of the hand is Bock.
    if (own > 0 && trumpfCount == 0 && inTrick >= 1 && HasOnlyBock() && !HasOnlyTrumpf(possibleCardStock) &&
        !IsUndeObe())
        choice = GetLowestCard(trumpfColor, possibleCardStock);
    // 3. Eighth trick with the Buur beside a Bock.
    if (stichCount == 8 && trumpfCount == 0) {
        const int c0 = CardAt(0), c1 = CardAt(1);
        if (buur >= 0 && c1 == buur && c0 >= 0 && IsBock(static_cast<CardId>(c0), currentPlayer, false, false))
            choice = 1;
        if (buur >= 0 && c0 == buur && c1 >= 0 && IsBock(static_cast<CardId>(c1), currentPlayer, false, false))
            choice = 0;
    }
    // 4. Eighth trick with two trumps but not the highest.
    if (stichCount == 8 && own == 2 && !HaveHighestTrumpfCard() && !HasFellowPlayersTrumpf())
        choice = GetHighestCard(trumpfColor, possibleCardStock);
    // 5. Third hand after the partner's lowest lead.
    if (playerPosition == 3 && led >= 0) {
        const bool u = spiel.trumpfColor.mode == TrumpfCode::UNDENUFE,
                   o = spiel.trumpfColor.mode == TrumpfCode::OBENABE;
        const bool applies =
            stichCount == 1 ||
            (u && spiel.IsWeisCard(MakeCard(led, RANK_8), partnerPlayer)) ||
            (o && spiel.IsWeisCard(MakeCard(led, RANK_QUEEN), partnerPlayer));
        if (applies && partnerCard >= 0) {
            auto holds = [&](int rank) { return (fullCardStock & Bit(MakeCard(led, rank))) != 0; };
            const int rank = RankIndexOf(static_cast<CardId>(partnerCard));
            if (trumpfColor == 'u' && rank == RANK_6 && !(holds(RANK_7) && holds(RANK_8)))
                choice = GetHighestCard(vorhandColor, possibleCardStock);
            if (trumpfColor == 'o' && rank == RANK_ACE && !(holds(RANK_KING) && holds(RANK_QUEEN)))
                choice = GetHighestCard(vorhandColor, possibleCardStock);
        }
    }
    // 6. Drawing the last trump.
    if (playerPosition == 1 && gameTrumpfCount == own + 1 && HaveHighestTrumpfCard() &&
        (!HasPlayerTrumpf(partnerPlayer) || HasOnlyTrumpf(possibleCardStock))) {
        if (GetBockCardCount(0) + GetPartnerWeisBockCount() >= 1 || own >= 2)
            choice = GetHighestCard(trumpfColor, possibleCardStock);
    }
    // 7. Eighth trick with the nine while the Buur is out.
    if ((playerPosition == 3 || playerPosition == 4) && stichCount == 8 && HaveCard(nine) && !IsGone(buur))
        choice = GetHighestCard(trumpfColor, possibleCardStock);
    // 8. Trump ten on the partner's trick.
    if (TrumpfLed() && HaveCard(ten) && isPartnerBock) choice = GetCardPos(ten);
    // 9. Trump ace on the partner's Buur.
    if (stichCount == 1 && (playerRole == 3 || playerRole == 4) && HaveCard(ace) && own == 2 && inTrick == 2 &&
        static_cast<int>(stich.cards[1]->id) != nine && partnerCard == buur)
        choice = GetCardPos(ace);
    // 10. Jack in the second trick.
    if (stichCount == 2 && !isPartnerBock && TrumpfLed() && playerRole >= 1 && playerRole <= 4 && HaveCard(buur) &&
        inTrick == 2) {
        if (pts > 9 || !IsGone(ace)) choice = GetCardPos(buur);
    }
    // 11. Obenabe ace on the partner's trick.
    if (trumpfColor == 'o' && inTrick == 2 && led >= 0 && HaveCard(MakeCard(led, RANK_ACE)) && isPartnerBock)
        choice = GetCardPos(MakeCard(led, RANK_ACE));
    // 12. Undenufe six on the partner's trick.
    if (trumpfColor == 'u' && inTrick == 2 && led >= 0 && HaveCard(MakeCard(led, RANK_6)) && isPartnerBock)
        choice = GetCardPos(MakeCard(led, RANK_6));
    return choice;
}

}  // namespace varnok
