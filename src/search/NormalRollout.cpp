// Rollouts by the rule-based players on the rules core.
#include "search/NormalRollout.h"

#include "players/AITrumpf.h"
#include "rules/Spiel.h"

namespace varnok {

NormalRollout::NormalRollout(const SeatKnowledge& k)
    : knowledge_(k), sit_(std::make_unique<AISituation>(k.gameType, 1)) {
    // Who played which card, from the public course of play.
    const MaskRules rules(k.mode);
    SearchState s;
    s.leader = k.firstLeader & 3;
    for (CardId card : k.played) {
        const int seat = s.ToMove();
        playedBy_[seat] |= Bit(card);
        s.hands[seat] |= Bit(card);
        rules.Play(s, card);
    }
    // Melds are determined per deal as the table did (`weisSetting` of the knowledge).
    sit_->board.weisSetting = 1;
    if (IsCoiffeur(k.gameType)) sit_->board.colorFactors = FixedAITable::DefaultColorFactors(k.gameType);
}

bool NormalRollout::ChoiceAgrees(const SearchState& deal, bool partnerToo) {
    const SeatKnowledge& k = knowledge_;
    if (!IsSchieber(k.gameType) || k.trumpfPlayer < 0) return true;
    // Only the opponents are taken to choose as the rule-based players do; the partner may be a
    // person or the strong level.
    const bool askPasser =
        k.schiebePlayer >= 0 && k.schiebePlayer != k.seat && (partnerToo || TeamIndexOf(k.schiebePlayer) != TeamIndexOf(k.seat));
    const bool askChooser = k.trumpfPlayer != k.seat && (partnerToo || TeamIndexOf(k.trumpfPlayer) != TeamIndexOf(k.seat));
    if (!askPasser && !askChooser) return true;
    std::array<CardMask, 4> hands;
    for (int seat = 0; seat < 4; ++seat) hands[seat] = deal.hands[seat] | playedBy_[seat];
    AISituation& sit = *sit_;
    sit.NewRound(hands, (k.firstLeader + 3) & 3);
    sit.board.weisSetting = k.weisSetting;
    if (!k.colorFactors.empty()) sit.board.colorFactors = k.colorFactors;
    bool agrees = true;
    if (askPasser) {
        sit.board.nextPlayer = k.schiebePlayer;
        agrees = AITrumpf::SetTrumpfColor(*sit.table.seats[k.schiebePlayer], sit.board) == AI_PASS;
    }
    if (agrees && askChooser) {
        sit.spiel().schiebePlayer = k.schiebePlayer;
        sit.board.nextPlayer = k.trumpfPlayer;
        agrees = AITrumpf::SetTrumpfColor(*sit.table.seats[k.trumpfPlayer], sit.board) == k.mode.code.Text();
    }
    sit.board.weisSetting = 1;
    sit.board.colorFactors = FixedAITable::DefaultColorFactors(k.gameType);
    return agrees;
}

int NormalRollout::AgreeingCards(const SearchState& deal, unsigned modelled) {
    const Agreement a = Agree(deal);
    if (!a.cards) return -1;
    int agreeing = 0;
    for (int seat = 0; seat < 4; ++seat)
        if (modelled & (1u << seat)) agreeing += (*a.cards)[seat];
    return agreeing;
}

AISituation& NormalRollout::BeginRound(const SearchState& deal) {
    const SeatKnowledge& k = knowledge_;
    std::array<CardMask, 4> hands;
    for (int seat = 0; seat < 4; ++seat) hands[seat] = deal.hands[seat] | playedBy_[seat];
    AISituation& sit = *sit_;
    // The melds as the table determined them: the players read them once they are shown.
    sit.board.weisSetting = k.weisSetting;
    sit.NewRound(hands, (k.firstLeader + 3) & 3);
    sit.spiel().schiebePlayer = k.schiebePlayer;
    const int trumpfPlayer = IsDifferenzler(k.gameType) ? 0 : (k.trumpfPlayer >= 0 ? k.trumpfPlayer : k.firstLeader);
    sit.SetTrumpf(k.mode.code.Text(), trumpfPlayer);
    sit.board.weisSetting = 1;
    // Coiffeur and Slalom rounds are led by the trump player; the record says who led.
    sit.board.nextPlayer = k.firstLeader & 3;
    sit.board.spielAnsagePoints = k.ansage;
    return sit;
}

NormalRollout::Agreement NormalRollout::Agree(const SearchState& deal) {
    const SeatKnowledge& k = knowledge_;
    AISituation& sit = BeginRound(deal);
    AI ai;
    AIDifferenzler differenzler;
    Agreement result;
    std::array<int, 4> agreeing{};
    for (CardId c : k.played) {
        const int seat = sit.SeatToMove();
        // Every seat decides, so the players' memory of their last tactic runs as at the table.
        const int index = IsDifferenzler(k.gameType) ? differenzler.ChooseCardIndex(sit.board, seat)
                                                     : ai.ChooseCardIndex(sit.board, seat);
        const auto& stack = sit.table.seats[seat]->cardStack;
        if (index >= 0 && index < static_cast<int>(stack.size()) && stack[index]->id == c) ++agreeing[seat];
        if (sit.Play(c)) return result;
    }
    result.cards = agreeing;
    // A deal on which another seat would show a meld (or the other team's) is not the table's.
    std::array<CardMask, 4> shown{};
    for (const Weis& weis : sit.spiel().GetAIWeise()) {
        if (weis.type == Weis::TYPE_STOECKE || weis.playerNo == k.seat) continue;
        for (const Card* card : weis.cards)
            if (!card->isPlayed) shown[weis.playerNo & 3] |= Bit(card->id);
    }
    for (int seat = 0; seat < 4; ++seat)
        if (seat != k.seat && shown[seat] != k.shown[seat]) result.melds = false;
    return result;
}

std::optional<CardId> NormalRollout::RuleBasedCard(const SearchState& deal) {
    const SeatKnowledge& k = knowledge_;
    AISituation& sit = BeginRound(deal);
    AI ai;
    AIDifferenzler differenzler;
    auto choose = [&](int seat) {
        return IsDifferenzler(k.gameType) ? differenzler.ChooseCardIndex(sit.board, seat) : ai.ChooseCardIndex(sit.board, seat);
    };
    for (CardId c : k.played) {
        choose(sit.SeatToMove());
        if (sit.Play(c)) return std::nullopt;
    }
    const int seat = sit.SeatToMove();
    const int index = choose(seat);
    const auto& stack = sit.table.seats[seat]->cardStack;
    if (index < 0 || index >= static_cast<int>(stack.size())) return std::nullopt;
    return stack[index]->id;
}

std::string NormalRollout::RuleBasedTrumpf(const SearchState& deal, int seat, int schiebePlayer) {
    const SeatKnowledge& k = knowledge_;
    AISituation& sit = *sit_;
    sit.NewRound(deal.hands, (k.firstLeader + 3) & 3);
    sit.board.weisSetting = k.weisSetting;
    if (!k.colorFactors.empty()) sit.board.colorFactors = k.colorFactors;
    sit.spiel().schiebePlayer = schiebePlayer;
    sit.board.nextPlayer = seat;
    std::string choice = AITrumpf::SetTrumpfColor(*sit.table.seats[seat], sit.board);
    sit.board.weisSetting = 1;
    sit.board.colorFactors = FixedAITable::DefaultColorFactors(k.gameType);
    return choice;
}

AISituation* NormalRollout::Replayed(const SearchState& deal, std::optional<CardId> card) {
    AISituation& sit = BeginRound(deal);
    for (CardId c : knowledge_.played)
        if (sit.Play(c)) return nullptr;
    if (card && sit.Play(*card)) return nullptr;
    return &sit;
}

std::optional<SearchState> NormalRollout::Run(const SearchState& deal, std::optional<CardId> card, int tricksLeft) {
    const SeatKnowledge& k = knowledge_;
    AISituation* replayed = Replayed(deal, card);
    if (!replayed) return std::nullopt;
    AISituation& sit = *replayed;
    Spiel& spiel = sit.spiel();
    while (!sit.RoundOver() && (!spiel.stiche.back().cards.empty() || TricksRemaining() > tricksLeft)) {
        const int seat = sit.SeatToMove();
        const int index = IsDifferenzler(k.gameType) ? differenzler_.ChooseCardIndex(sit.board, seat)
                                                     : ai_.ChooseCardIndex(sit.board, seat);
        PlayerController& player = *sit.table.seats[seat];
        if (index < 0 || index >= static_cast<int>(player.cardStack.size())) return std::nullopt;
        if (sit.Play(player.cardStack[index]->id)) return std::nullopt;
    }
    return CurrentState();
}

int NormalRollout::TricksRemaining() const {
    const Spiel& spiel = sit_->spiel();
    return 9 - (static_cast<int>(spiel.stiche.size()) - (spiel.stiche.back().IsComplete() ? 0 : 1));
}

SearchState NormalRollout::CurrentState() const {
    const SeatKnowledge& k = knowledge_;
    const AISituation& sit = *sit_;
    const Spiel& spiel = sit.spiel();
    SearchState s;
    for (int seat = 0; seat < 4; ++seat) s.hands[seat] = sit.table.seats[seat]->handMask;
    s.seatPoints = sit.seatPoints;
    for (const Stich& st : spiel.stiche) {
        if (st.IsComplete()) {
            ++s.teamTricks[TeamIndexOf(st.GetWinnerPlayer())];
            for (const Card* c : st.cards) s.gone |= Bit(c->id);
        }
    }
    s.trickNo = s.teamTricks[0] + s.teamTricks[1];
    const Stich& open = spiel.stiche.back();
    if (sit.RoundOver()) {
        s.leader = open.GetWinnerPlayer();
    } else {
        s.leader = open.cards.empty() ? sit.SeatToMove() : open.vorhandPlayer;
        const MaskRules rules(k.mode);
        for (const Card* c : open.cards) {
            s.hands[s.ToMove()] |= Bit(c->id);
            rules.Play(s, c->id);
        }
    }
    return s;
}

std::optional<SearchState> NormalRollout::RunGuided(const SearchState& deal, std::optional<CardId> card,
                                                    int guidedTricks, int team, DoubleDummySolver& solver) {
    const SeatKnowledge& k = knowledge_;
    AISituation* replayed = Replayed(deal, card);
    if (!replayed) return std::nullopt;
    AISituation& sit = *replayed;
    const MaskRules rules(k.mode);
    const int sign = team == 0 ? 1 : -1;
    std::array<int, CARD_COUNT> values{};
    while (!sit.RoundOver()) {
        const int seat = sit.SeatToMove();
        PlayerController& player = *sit.table.seats[seat];
        // The rule-based players decide every card, so their memory runs on as at the table.
        const int index = ai_.ChooseCardIndex(sit.board, seat);
        if (index < 0 || index >= static_cast<int>(player.cardStack.size())) return std::nullopt;
        CardId next = player.cardStack[index]->id;
        if (TeamIndexOf(seat) == team && TricksRemaining() <= guidedTricks) {
            const SearchState s = CurrentState();
            const CardMask legal = rules.Legal(s);
            if (__builtin_popcountll(legal) > 1) {
                solver.MoveValues(s, values);
                // The rule-based card unless the solver finds a better one.
                for (CardMask m = legal; m; m &= m - 1) {
                    const auto c = static_cast<CardId>(__builtin_ctzll(m));
                    if (sign * values[c] > sign * values[next]) next = c;
                }
            }
        }
        if (sit.Play(next)) return std::nullopt;
    }
    return CurrentState();
}

}  // namespace varnok
