#include "rules/Spiel.h"

#include <algorithm>
#include <iterator>

#include "platform/Debug.h"
#include "platform/Localisation.h"
#include "rules/CardDesk.h"
#include "rules/PlayerController.h"

namespace varnok {
namespace {

const std::vector<Weis>& EmptyWeise() {
    static const std::vector<Weis> empty;
    return empty;
}

}  // namespace

Spiel::Spiel(Players seats, CardDesk* desk, bool four678, bool big)
    : players(seats), cardDesk(desk), four678Weis(four678), bigWeis(big) {
    for (int p = 0; p < 4; ++p) handMasks_[p] = players[p] ? &players[p]->handMask : &NO_CARDS;
}

void Spiel::InitArrays() {
    for (int p = 0; p < 4; ++p) {
        playerHasVerworfen[p].clear();
        playerHasNichtAngegeben[p].clear();
        playerHasAngezogen[p].clear();
    }
}

Stich& Spiel::AddStich() {
    assert(!stiche.full());
    Stich& stich = stiche.emplace_back();
    stich.spiel = this;
    return stich;
}

void Spiel::InitNewStich() {
    if (!stiche.empty()) {
        AssertRecord();
        SetKIData(stiche.back());
        trumpfColor = trumpfColor.Next();  // Slalom turns its direction
    }
    if (stiche.full()) {
        Debug::LogError("InitNewStich: a round holds nine tricks");
        return;
    }
    AddStich();
}

// ---------------------------------------------------------------------------------------------
// Trump and factor

void Spiel::SetTrumpf(const Players& seats, std::string_view code, int player, int weisSetting,
                      int gameType, std::span<const int> colorFactors) {
    if (Debug::Enabled()) {
        std::string factors;
        for (size_t i = 0; i < colorFactors.size(); ++i)
            factors += (i ? "," : "") + std::to_string(colorFactors[i]);
        Debug::LogFormat("SetTrumpf: {}, {}, {}", code, player, factors);
    }
    const TrumpfCode chosen = TrumpfCode::FromText(code);
    if (chosen.row) coiffeurTrumpfColor = chosen.row;
    trumpfColor = chosen.WithoutRow();
    trumpfPlayer = player;
    originalTrumpfColor = chosen;
    if (weisSetting == 0 && stiche.empty()) DetermineWeis(seats);
    trumpfTeam = TeamOf(player);
    SetTrumpfFactor(gameType, colorFactors, code);
}

void Spiel::SetTrumpfFactor(int gameType, std::span<const int> colorFactors, std::string_view code) {
    trumpfTeam = TeamOf(trumpfPlayer);
    const TrumpfCode chosen = TrumpfCode::FromText(code);
    if (chosen.row) {
        trumpfFactor = chosen.row;
        coiffeurTrumpfColor = 0;
        return;
    }
    int position = -1;
    switch (chosen.mode) {
        case TrumpfCode::COLOR: position = chosen.color; break;
        case TrumpfCode::OBENABE: position = IsCoiffeur(gameType) ? 4 : 5; break;
        case TrumpfCode::UNDENUFE: position = IsCoiffeur(gameType) ? 5 : 4; break;
        case TrumpfCode::SLALOM: position = 6; break;
        case TrumpfCode::NONE: break;
    }
    if (position >= 0 && position < static_cast<int>(colorFactors.size()))
        trumpfFactor = colorFactors[position];
    else
        trumpfFactor = 1;
}

void Spiel::SetTrumpfTeam() { trumpfTeam = TeamOf(trumpfPlayer); }

std::string Spiel::GetTrumpfColorAsText(int cardType) const {
    return GetTrumpfColorAsText(cardType, Localisation::Current());
}

std::string Spiel::GetTrumpfColorAsText(int cardType, const Localisation& texts) const {
    return texts.Get(std::to_string(cardType) + "_color_" + trumpfColor.Text());
}

// ---------------------------------------------------------------------------------------------
// Ranking and points

int Spiel::GetCardValue(std::string_view cardName) {
    if (cardName.size() < 3) return 0;
    return (cardName[1] - '0') * 10 + (cardName[2] - '0');
}

int Spiel::GetTrumpfForce(int rankValue) {
    if (rankValue == 9) return 99;
    if (rankValue == 20) return 100;
    return rankValue + 45;
}

int Spiel::GetCardForce(std::string_view cardName, bool checkSlalom) const {
    auto id = ParseCardName(cardName);
    return id ? GetCardForce(*id, checkSlalom) : 0;
}

int Spiel::GetCardPoint(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id ? GetCardPoint(*id) : 0;
}

std::string Spiel::GetLastWinCard(int index) const {
    const int id = GetLastWinCardId(index);
    return id < 0 ? std::string() : CardName(static_cast<CardId>(id));
}

int Spiel::GetLastWinCardId(int index) const {
    if (index < 0 || index >= static_cast<int>(stiche.size())) return -1;
    const Stich& stich = stiche[stiche.size() - 1 - index];
    if (stich.cards.empty()) return -1;
    return stich.cards[stich.GetWinnerCardIndex()]->id;
}

int Spiel::GetLastVorhandPlayer() const {
    if (stiche.size() < 2) return -1;
    return stiche[stiche.size() - 2].vorhandPlayer;
}

// ---------------------------------------------------------------------------------------------
// Melds

int Spiel::GetWeisValue(int type, int quantity, std::string_view bestCard) const {
    if (type == Weis::TYPE_4GLEICHE) {
        int rank = GetCardValue(bestCard);
        if (rank == 20) return 200;
        if (rank == 9) return 150;
        return 100;
    }
    switch (quantity) {
        case 3: return 20;
        case 4: return 50;
        case 5: return 100;
        case 6: return bigWeis ? 150 : 100;
        case 7: return bigWeis ? 200 : 100;
        case 8: return bigWeis ? 250 : 100;
        case 9: return bigWeis ? 300 : 100;
        default: return 0;
    }
}

std::vector<Weis> Spiel::Search4CardWeise(int playerNumber, const CardStack& hand) const {
    // A meld is rare, and most hands allocate nothing.
    std::vector<Weis> found;
    for (int rank = 0; rank < RANK_COUNT; ++rank) {
        const CardMask four = Bit(MakeCard(0, rank)) | Bit(MakeCard(1, rank)) | Bit(MakeCard(2, rank)) |
                              Bit(MakeCard(3, rank));
        if ((hand.Mask() & four) != four) continue;
        bool counts = true;
        if (!four678Weis) {
            const char t = trumpfColor.Letter();
            if (rank == RANK_7 || rank == RANK_8) counts = false;
            else if (rank == RANK_6) counts = !(t == 0 || t == 'o');
            else if (rank == RANK_ACE) counts = !(t == 0 || t == 'u');
        }
        if (!counts) continue;
        Weis weis;
        weis.playerNo = playerNumber;
        weis.cards.reserve(4);
        mask::ForEach(four, [&](CardId id) { weis.cards.push_back(hand.Get(id)); });
        weis.quantity = 4;
        weis.bestCard = weis.cards.front()->name();
        weis.value = GetWeisValue(Weis::TYPE_4GLEICHE, 4, weis.bestCard);
        weis.type = Weis::TYPE_4GLEICHE;
        found.push_back(std::move(weis));
    }
    return found;
}

Weis Spiel::Search4CardWeis(int playerNumber, const CardStack& cards) const {
    // The most valuable four; of equal values the later one, as the hand order finds them.
    Weis best;
    for (Weis& weis : Search4CardWeise(playerNumber, cards))
        if (weis.value >= best.value) best = std::move(weis);
    return best;
}

bool Spiel::IsBestWeis(const Weis& lastWeis, int bestPlayer) const {
    if (!weise || weise->empty()) return true;
    int a = 0, q = 0, r = 0;
    const bool bottomUp = trumpfColor.bottomUp;
    for (const Weis& w : *weise) {
        if (w.playerNo != bestPlayer) continue;
        a = std::max(a, w.value);
        q = std::max(q, w.quantity);
        int score = GetCardValue(w.bestCard);
        r = std::max(r, bottomUp ? 51 - score : score);
    }
    if (lastWeis.value != a) return lastWeis.value > a;
    if (lastWeis.quantity != q) return lastWeis.quantity > q;
    int score = GetCardValue(lastWeis.bestCard);
    if (bottomUp) score = 51 - score;
    if (score != r) return score > r;
    return !lastWeis.bestCard.empty() && trumpfColor.IsTrumpfColor(ColorIndex(lastWeis.bestCard[0]));
}

void Spiel::AddSequences(int seat, const CardStack& hand, int& bestPlayer) {
    // The creation order a..d lists each colour's ranks in a row, so a sequence is a run of
    // consecutive ids within one colour.
    for (int color = 0; color < 4; ++color) {
        CardMask rest = hand.Mask() & ColorMask(color);
        while (rest) {
            const CardMask low = rest & (~rest + 1);
            const CardMask run = rest & ~(rest + low);  // the run of set bits starting at low
            rest &= ~run;
            const int length = mask::Count(run);
            if (length < 3) continue;
            Weis weis;
            weis.playerNo = seat;
            weis.cards.reserve(static_cast<std::size_t>(length));
            mask::ForEach(run, [&](CardId id) { weis.cards.push_back(hand.Get(id)); });
            weis.quantity = length;
            weis.bestCard = weis.cards.front()->name();
            weis.value = GetWeisValue(Weis::TYPE_NORMAL, weis.quantity, weis.bestCard);
            weis.type = Weis::TYPE_NORMAL;
            if (IsBestWeis(weis, bestPlayer)) bestPlayer = seat;
            weise->push_back(std::move(weis));
        }
    }
}

void Spiel::DetermineWeis(const Players& seats) {
    weise.emplace();
    if (trumpfColor.IsColor()) {
        const int trump = trumpfColor.color;
        const CardId queen = MakeCard(trump, RANK_QUEEN), king = MakeCard(trump, RANK_KING);
        for (int seat = 0; seat < 4; ++seat) {
            const CardStack& hand = seats[seat]->cardStack;
            if (hand.Mask() & Bit(queen) && hand.Mask() & Bit(king)) {
                Weis weis;
                weis.playerNo = seat;
                weis.cards = {hand.Get(queen), hand.Get(king)};
                weis.quantity = 2;
                weis.value = 20;
                weis.bestCard = weis.cards.front()->name();
                weis.type = Weis::TYPE_STOECKE;
                weise->push_back(std::move(weis));
                stoeckePlayer = seat;
            }
        }
    }
    int bestPlayer = 0;
    const int start = GetWeisVorhandPlayer() < 0 ? 0 : GetWeisVorhandPlayer();
    for (int k = 0; k < 4; ++k) {
        const int seat = (start + k) % 4;
        const CardStack& hand = seats[seat]->cardStack;
        for (Weis& four : Search4CardWeise(seat, hand)) {
            if (IsBestWeis(four, bestPlayer)) bestPlayer = seat;
            weise->push_back(std::move(four));
        }
        AddSequences(seat, hand, bestPlayer);
    }
    const int partner = PartnerOf(bestPlayer);
    std::erase_if(*weise, [&](const Weis& w) {
        return w.quantity >= 3 && w.playerNo != bestPlayer && w.playerNo != partner;
    });
    if (!weise->empty()) weisCounter = static_cast<int>(weise->size());
}

const std::vector<Weis>& Spiel::GetAIWeise() const {
    if (weise && stiche.size() > 1) return *weise;
    return EmptyWeise();
}

bool Spiel::IsWeisCard(CardId id) const {
    for (const Weis& w : GetAIWeise())
        for (const Card* c : w.cards)
            if (c->id == id) return true;
    return false;
}

bool Spiel::IsWeisCard(CardId id, int player) const {
    for (const Weis& w : GetAIWeise()) {
        if (w.playerNo != player) continue;
        for (const Card* c : w.cards)
            if (c->id == id) return true;
    }
    return false;
}

bool Spiel::IsWeisCard(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id && IsWeisCard(*id);
}

bool Spiel::IsWeisCard(std::string_view cardName, int player) const {
    auto id = ParseCardName(cardName);
    return id && IsWeisCard(*id, player);
}

int Spiel::GetWeisTrumpfCount(int player, bool inclusvieBuur) const {
    const int trump = trumpfColor.color;
    int count = 0;
    for (const Weis& w : GetAIWeise()) {
        if (w.playerNo != player || w.quantity == 2) continue;
        for (const Card* c : w.cards) {
            if (ColorOf(c->id) != trump || c->isPlayed) continue;
            if (!inclusvieBuur && RankIndexOf(c->id) == RANK_JACK) continue;
            ++count;
        }
    }
    return count;
}

void Spiel::MarkWeisCardPlayed(CardId id) {
    const int trump = trumpfColor.color;
    for (Weis& w : *weise) {
        for (Card* c : w.cards) {
            if (c->id != id) continue;
            c->isPlayed = true;
            if (w.quantity == 2 && trump >= 0 &&
                (id == MakeCard(trump, RANK_QUEEN) || id == MakeCard(trump, RANK_KING)))
                ++stoeckCounter;
        }
    }
}

void Spiel::RemoveWeisCard(std::string_view searchCard) {
    if (auto id = ParseCardName(searchCard)) RemoveWeisCard(*id);
}

// ---------------------------------------------------------------------------------------------
// Knowledge

void Spiel::SetKIData(const Stich& stich) {
    SetZiehen(stich);
    SetPlayerHasTrumpf(stich);
    SetPlayerHasNichtAngegeben(stich);
    SetPlayerHasAngezogen(stich);
    SetPlayedCards();
    const int played = GetPlayedTrumpfCount();
    if (played == 9) playerHasTrumpf.fill(false);
    if (GetAIWeise().empty()) return;  // no shown trumps: the rule above already said all
    int shown[4];
    int sum = 0;
    for (int p = 0; p < 4; ++p) sum += shown[p] = GetWeisTrumpfCount(p, true);
    if (sum + played == 9)
        for (int p = 0; p < 4; ++p)
            if (shown[p] == 0) playerHasTrumpf[p] = false;
}

void Spiel::SetZiehen(const Stich& stich) {
    if (!stich.cards.empty() && !trumpfColor.IsTrumpfColor(stich.vorhandColor)) weiterZiehen = false;
}

bool Spiel::IsPlayedOrShown(CardId id) const {
    return cardDesk->IsCardPlayed(id) || IsWeisCard(id);
}

void Spiel::SetPlayerHasTrumpf(const Stich& stich) {
    if (!trumpfColor.IsTrumpfColor(stich.vorhandColor)) return;
    const int trump = trumpfColor.color;
    const int tp = trumpfPlayer;
    const int tpPartner = tp >= 0 ? PartnerOf(tp) : -1;
    const CardId nine = MakeCard(trump, RANK_9), ace = MakeCard(trump, RANK_ACE),
                 ten = MakeCard(trump, RANK_10);
    for (int i = 0; i < static_cast<int>(stich.cards.size()); ++i) {
        const CardId id = stich.cards[i]->id;
        const int p = (stich.vorhandPlayer + i) % 4;
        const bool notTrumpTeam = p != tp && p != tpPartner;
        bool marks = false;
        if (ColorOf(id) != trump) {
            marks = true;
        } else if (id == nine && p != tp && p != tpPartner && i >= 1 && p != stich.winnerPlayer) {
            marks = true;
        } else if (id == nine && notTrumpTeam && stich.vorhandPlayer == tp && i >= 1 &&
                   GetWeisTrumpfCount(p, false) > 6) {
            marks = true;
        } else if (id == ace && IsPlayedOrShown(nine) && notTrumpTeam && i >= 1) {
            marks = true;
        } else if (id == ten && IsPlayedOrShown(nine) && IsPlayedOrShown(ace) && notTrumpTeam &&
                   i >= 1) {
            marks = true;
        }
        if (marks) playerHasTrumpf[p] = false;
    }
}

void Spiel::SetPlayerHasNichtAngegeben(const Stich& stich) {
    if (stich.vorhandColor < 0) return;
    const int led = stich.vorhandColor;
    const bool noTrumpMode = trumpfColor.IsDirection();
    for (int i = 0; i < static_cast<int>(stich.cards.size()); ++i) {
        const CardId id = stich.cards[i]->id;
        const int color = ColorOf(id);
        if (color == trumpfColor.color || color == led) continue;
        const int p = (stich.vorhandPlayer + i) % 4;
        playerHasNichtAngegeben[p] += COLOR_LETTERS[led];
        const int rank = RankIndexOf(id);
        if (rank == RANK_10 || (rank == RANK_8 && noTrumpMode)) continue;
        playerHasVerworfen[p] += COLOR_LETTERS[color];
    }
}

void Spiel::SetPlayerHasAngezogen(const Stich& stich) {
    if (stich.cards.empty()) return;
    const Card* led = stich.cards[0];
    const char c = led->Color();
    if (trumpfColor.IsTrumpfColor(ColorOf(led->id))) return;
    if (led->isBock) return;
    const int v = stich.vorhandPlayer;
    if (stich.winnerPlayer == v) return;
    const int partner = PartnerOf(v);
    if (playerHasAngezogen[v].Has(c) || playerHasAngezogen[partner].Has(c)) return;
    playerHasAngezogen[v] += c;
}

void Spiel::SetPlayedCards() {
    if (stiche.empty()) return;
    for (const Card* card : stiche.back().cards) {
        if (!playedCards.full()) {
            playedCards.push_back(card->id);
            ++playedColorCounts[ColorOf(card->id)];
        }
        spielPoints += card->points;
    }
}

void Spiel::ResetAIData() {
    coiffeurHasGeschoben.fill(false);
    playerHasTrumpf.fill(true);
    InitArrays();
    playedCards.clear();
    playedColorCounts.fill(0);
    playedMask = 0;
    weiterZiehen = true;
    stiche.clear();
}

void Spiel::AssertRecord() const {
#ifndef NDEBUG
    CardMask held = 0;
    for (const PlayerController* p : players) {
        if (!p) continue;
        assert((held & p->handMask) == 0 && "a card in two hands");
        held |= p->handMask;
    }
    CardMask laid = 0;
    int cardPoints = 0, stichPoints = 0, laidCount = 0;
    for (const Stich& stich : stiche) {
        for (const Card* card : stich.cards) {
            assert((laid & Bit(card->id)) == 0 && "a card in two tricks");
            laid |= Bit(card->id);
            cardPoints += card->points;
            ++laidCount;
        }
        stichPoints += stich.points;
    }
    assert((held & laid) == 0 && "a card both held and laid into a trick");
    assert(laid == playedMask && "the played-card mask differs from the tricks");
    if (cardDesk && cardDesk->currentPosition == CARD_COUNT) {
        CardMask undealt = 0;
        for (std::size_t i = static_cast<std::size_t>(cardDesk->currentPosition); i < cardDesk->cardDesk.size(); ++i)
            undealt |= Bit(cardDesk->cardDesk[i]->id);
        assert((held | laid | undealt) == ALL_CARDS && "a card is missing from hands, tricks and deck");
    }
    if (laidCount == CARD_COUNT) {
        constexpr int LAST_STICH_BONUS = 5;
        assert(cardPoints + LAST_STICH_BONUS == 157 && "a round's card points and bonus are not 157");
        assert((stichPoints == cardPoints || stichPoints == cardPoints + LAST_STICH_BONUS) &&
               "the tricks' points differ from their cards'");
    }
    (void)cardPoints;
    (void)stichPoints;
#endif
}

bool Spiel::IsHighestColorCard(std::string_view cardName) const {
    auto id = ParseCardName(cardName);
    return id && IsHighestColorCard(*id);
}

bool Spiel::IsCardGone(CardId id) const { return (HeldCards() & Bit(id)) == 0; }

bool Spiel::IsCardGone(std::string_view goneCard) const {
    auto id = ParseCardName(goneCard);
    return !id || IsCardGone(*id);
}

int Spiel::GetColorCounter(char color) const {
    const int c = ColorIndex(color);
    return c < 0 ? 0 : playedColorCounts[c];
}

int Spiel::GetColorCounter(char color, int player) const {
    const int c = ColorIndex(color);
    if (c < 0 || player < 0 || player > 3 || !players[player]) return 0;
    return mask::Count(players[player]->handMask & ColorMask(c));
}

bool Spiel::HasTeamStiche(int team) const {
    if (team != 1 && team != 2) return false;
    for (const Stich& stich : stiche)
        if (stich.IsComplete() && stich.winnerPlayer >= 0 && TeamOf(stich.winnerPlayer) == team)
            return true;
    return false;
}

std::vector<std::string> Spiel::PlayedCardNames() const {
    std::vector<std::string> names;
    for (CardId id : playedCards) names.push_back(CardName(id));
    return names;
}

}  // namespace varnok
