// Alpha-beta over card masks with a transposition table at trick starts.
#include "search/DoubleDummySolver.h"

#include <algorithm>

namespace varnok {
namespace {

// Ranks of a colour from weakest to strongest, as trump and as a plain top-down colour; the
// bottom-up order is the plain one reversed, which keeps the same neighbours.
constexpr std::array<int, RANK_COUNT> TRUMP_ORDER = {RANK_6, RANK_7, RANK_8, RANK_10, RANK_QUEEN,
                                                     RANK_KING, RANK_ACE, RANK_9, RANK_JACK};
constexpr std::array<int, RANK_COUNT> PLAIN_ORDER = {RANK_6, RANK_7,     RANK_8,    RANK_9,  RANK_10,
                                                     RANK_JACK, RANK_QUEEN, RANK_KING, RANK_ACE};

}  // namespace

// Walks each colour from weak to strong and drops a card when the previous card still in play is
// also legal and has the same points, so the weakest of a run stays. Cards no longer in play are
// skipped and do not split a run. Holding 6, 7 and 9 of equal points with the 8 gone keeps just
// the 6; with the 8 in another hand, 6 and 9 stay.
CardMask DropEquivalentCards(CardMask legal, CardMask stillInPlay, const PlayMode& mode) {
    CardMask keep = legal;
    for (int color = 0; color < 4; ++color) {
        if ((legal & ColorMask(color)) == 0) continue;
        const auto& order = color == mode.trumpColor ? TRUMP_ORDER : PLAIN_ORDER;
        bool lastMine = false;
        int lastPoints = -1;
        for (int rank : order) {
            const CardId card = MakeCard(color, rank);
            if (!(stillInPlay & Bit(card))) continue;
            if (legal & Bit(card)) {
                // Neighbours with different points win the same tricks but score differently, so
                // both must be tried.
                if (lastMine && mode.points[card] == lastPoints) keep &= ~Bit(card);
                lastMine = true;
                lastPoints = mode.points[card];
            } else {
                lastMine = false;
            }
        }
    }
    return keep;
}

DoubleDummySolver::DoubleDummySolver(const MaskRules& rules, TeamObjective objective)
    : rules_(rules), objective_(objective), table_(std::size_t{1} << TABLE_BITS) {}

// Raising the generation makes all stored entries stale without touching them. When the counter
// wraps to 0 the table is wiped, as old entries could match a reused number; wiped entries carry
// 0, so counting resumes at 1.
void DoubleDummySolver::NewDeal() {
    if (++generation_ == 0) {
        std::fill(table_.begin(), table_.end(), Entry{});
        generation_ = 1;
    }
}

// With weights of 1 and seat points 60, 20, 50, 27 this gives 110 - 47 = 63. The bonus waits for
// the end of the round.
int DoubleDummySolver::TakenValue(const SearchState& s) const {
    int v = objective_.weights[0] * (s.seatPoints[0] + s.seatPoints[2]) -
            objective_.weights[1] * (s.seatPoints[1] + s.seatPoints[3]);
    if (objective_.matchBonus && s.Over()) {
        if (s.teamTricks[0] == 9) v += objective_.weights[0] * MaskRules::MATCH_BONUS;
        if (s.teamTricks[1] == 9) v -= objective_.weights[1] * MaskRules::MATCH_BONUS;
    }
    return v;
}

// The match bonus belongs to the trick that completes it, so a search adds it once along a line of
// play. A 20-point trick won by team 1 at weight 1 counts -20.
int DoubleDummySolver::TrickDelta(const SearchState& after, int winner, int points) const {
    const int team = TeamIndexOf(winner);
    int v = objective_.weights[team] * points;
    if (objective_.matchBonus && after.Over() && after.teamTricks[team] == 9)
        v += objective_.weights[team] * MaskRules::MATCH_BONUS;
    return team == 0 ? v : -v;
}

int DoubleDummySolver::Value(const SearchState& s, int alpha, int beta) { return Search(s, alpha, beta); }

int DoubleDummySolver::Exact(const SearchState& s, int guess) {
    // Null-window probes narrow the value down (MTD(f)); each probe is cheap with the table.
    int lower = -INF, upper = INF, g = guess;
    while (lower < upper) {
        // A probe asks whether the value reaches beta. Once g equals the proven lower bound,
        // asking there again would teach nothing, so beta goes one higher. For a true value of 12
        // and lower = 12, the probe (12, 13) returns 12, upper becomes 12 and the loop ends.
        const int beta = g == lower ? g + 1 : g;
        g = Search(s, beta - 1, beta);
        if (g < beta) upper = g;
        else lower = g;
    }
    return g;
}

// Plays each kept card on a copy of the state and solves what follows. The values cover the rest
// of the round, without points taken earlier. One card's value is the next one's guess, which
// affects the number of probes but not the result.
void DoubleDummySolver::MoveValues(const SearchState& s, std::array<int, CARD_COUNT>& values) {
    const CardMask legal = rules_.Legal(s);
    const CardMask stillInPlay = ~s.gone & ALL_CARDS;
    const CardMask tried = DropEquivalentCards(legal, stillInPlay, rules_.Mode());
    int guess = 0;
    for (CardMask m = tried; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        SearchState child = s;
        const int before = child.seatPoints[0] + child.seatPoints[1] + child.seatPoints[2] + child.seatPoints[3];
        int v;
        if (rules_.Play(child, card)) {
            const int points =
                child.seatPoints[0] + child.seatPoints[1] + child.seatPoints[2] + child.seatPoints[3] - before;
            const int delta = TrickDelta(child, child.leader, points);
            // The child's value leaves out the trick just completed, so the guess is shifted too:
            // guess 30 and delta 14 start the probes at 16.
            v = delta + Exact(child, guess - delta);
        } else {
            v = Exact(child, guess);
        }
        values[card] = v;
        guess = v;
    }
    // An equivalent card is worth what its kept neighbour is worth.
    for (int color = 0; color < 4; ++color) {
        // The walk repeats the order of DropEquivalentCards, so the kept card of a run comes
        // before the dropped ones that copy it. A card in play that is not legal ends the run.
        int last = -1;
        const auto& order = color == rules_.Mode().trumpColor ? TRUMP_ORDER : PLAIN_ORDER;
        for (int rank : order) {
            const CardId card = MakeCard(color, rank);
            if (!(stillInPlay & Bit(card))) continue;
            if (!(legal & Bit(card))) {
                last = -1;
                continue;
            }
            if (tried & Bit(card)) last = card;
            else if (last >= 0) values[card] = values[last];
        }
    }
}

// Scores only set the order of trial; a good first move brings earlier cutoffs, while the value
// stays the same. The array behind out needs room for every card in legal.
int DoubleDummySolver::OrderMoves(const SearchState& s, CardMask legal, std::uint8_t hint, CardId* out) const {
    const PlayMode& mode = rules_.Mode();
    const auto& force = mode.ForceIn(s.trickNo);
    const int seat = s.ToMove();
    // Cards the other seats still hold.
    const CardMask others = s.Remaining() & ~s.hands[seat];
    std::array<int, CARD_COUNT> score{};
    int n = 0;
    for (CardMask m = legal; m; m &= m - 1) {
        const auto card = static_cast<CardId>(__builtin_ctzll(m));
        int sc;
        const int color = ColorOf(card);
        if (s.trickCount == 0) {
            // Lead a card nobody can beat in its colour, the richer the better; else a low one.
            CardMask higher = 0;
            for (CardMask o = others & ColorMask(color); o; o &= o - 1) {
                const auto other = static_cast<CardId>(__builtin_ctzll(o));
                if (force[other] > force[card]) higher |= Bit(other);
            }
            sc = higher == 0 ? 1000 + mode.points[card] * 4 + force[card] : 200 - force[card];
        } else {
            const CardId best = s.trick[s.bestIndex];
            const int bestColor = ColorOf(best);
            // A trump beats a plain card whatever their forces; a card of another plain colour
            // cannot win.
            const bool wins = (color == bestColor && force[card] > force[best]) ||
                              (color == mode.trumpColor && bestColor != mode.trumpColor);
            // bestIndex counts from the leader: leader 3 and index 2 give seat 5 & 3 = 1.
            const int winner = (s.leader + s.bestIndex) & 3;
            // Tested before wins, so while the partner holds the trick, rich cards come first.
            // Otherwise the weakest winning card leads, and a losing seat gives away few points.
            if (TeamIndexOf(winner) == TeamIndexOf(seat)) sc = 500 + mode.points[card] * 4 - force[card] / 8;
            else if (wins) sc = 1000 - force[card];
            else sc = 300 - mode.points[card] * 4 - force[card] / 8;
        }
        if (card == hint) sc = 1 << 20;
        score[card] = sc;
        // Insertion sort: best first.
        int i = n++;
        while (i > 0 && score[out[i - 1]] < sc) {
            out[i] = out[i - 1];
            --i;
        }
        out[i] = card;
    }
    return n;
}

// Returns the value of the tricks not yet completed, with team 0 maximising and team 1 minimising.
// Outside the window the result is just a bound.
int DoubleDummySolver::Search(const SearchState& s, int alpha, int beta) {
    ++nodes;
    Entry* entry = nullptr;
    std::uint8_t hint = 0xFF;
    std::uint64_t key = 0;
    // Positions inside a trick are not stored, because the key does not record the cards on the
    // table.
    if (s.trickCount == 0) {
        if (s.Over()) return 0;
        if (s.trickNo == 8) {
            // The last trick plays itself.
            SearchState last = s;
            // Each hand holds one card, so its lowest bit is the move. After the fourth card the
            // leader is the trick's winner.
            for (int i = 0; i < 4; ++i) rules_.Play(last, static_cast<CardId>(__builtin_ctzll(last.hands[last.ToMove()])));
            return TrickDelta(last, last.leader, last.seatPoints[last.leader] - s.seatPoints[last.leader]);
        }
        // Tells which team can still make the match: 3 for both, 1 or 2 for one team, 0 for
        // neither. After four tricks, 4 to 0 gives 1 and 3 to 1 gives 0. Equal cards can differ in
        // value through this, so it is part of the key.
        int matchFlag = 3;
        if (s.trickNo > 0) matchFlag = s.teamTricks[0] == s.trickNo ? 1 : s.teamTricks[1] == s.trickNo ? 2 : 0;
        // Cards fill bits 0 to 35, the leader bits 36 and 37, the flag bits 38 and 39. Card owners
        // are left out, which is why entries hold for one deal.
        key = s.Remaining() | (std::uint64_t(s.leader) << 36) | (std::uint64_t(matchFlag) << 38);
        const std::uint64_t h = (key * 0x9E3779B97F4A7C15ull) >> (64 - TABLE_BITS);
        entry = &table_[h];
        if (entry->generation == generation_ && entry->key == key) {
            if (entry->lower >= beta) return entry->lower;
            if (entry->upper <= alpha) return entry->upper;
            alpha = std::max(alpha, int(entry->lower));
            beta = std::min(beta, int(entry->upper));
            // Reached when both stored bounds are equal and inside the window: the value is
            // already known.
            if (alpha >= beta) return entry->lower;
            hint = entry->best;
        }
    }
    // The rest of the round cannot give more than its points (and the match, while possible).
    {
        // With 100 points taken, equal weights of 1 and no match possible, the rest lies between
        // -57 and 57, so a window outside that range needs no search.
        int future = 157;
        for (int p : s.seatPoints) future -= p;
        const bool match0 = objective_.matchBonus && s.teamTricks[1] == 0;
        const bool match1 = objective_.matchBonus && s.teamTricks[0] == 0;
        const int most = objective_.weights[0] * (future + (match0 ? MaskRules::MATCH_BONUS : 0));
        const int least = -objective_.weights[1] * (future + (match1 ? MaskRules::MATCH_BONUS : 0));
        if (most <= alpha) return most;
        if (least >= beta) return least;
    }
    const int seat = s.ToMove();
    const bool maxNode = TeamIndexOf(seat) == 0;
    const CardMask legal = DropEquivalentCards(rules_.Legal(s), ~s.gone & ALL_CARDS, rules_.Mode());
    CardId moves[9];
    const int n = OrderMoves(s, legal, hint, moves);
    int best = maxNode ? -INF : INF;
    std::uint8_t bestMove = moves[0];
    // The loop moves alpha and beta, but the store below needs the starting window to tell a bound
    // from an exact value.
    const int lowBound = alpha, highBound = beta;
    for (int i = 0; i < n; ++i) {
        SearchState child = s;
        int v;
        if (rules_.Play(child, moves[i])) {
            const int points = child.seatPoints[child.leader] - s.seatPoints[child.leader];
            const int delta = TrickDelta(child, child.leader, points);
            // The window moves with the trick's value: (10, 11) and delta 14 become (-4, -3) for
            // the child.
            v = delta + Search(child, alpha - delta, beta - delta);
        } else {
            v = Search(child, alpha, beta);
        }
        if (maxNode) {
            if (v > best) {
                best = v;
                bestMove = moves[i];
            }
            alpha = std::max(alpha, v);
        } else {
            if (v < best) {
                best = v;
                bestMove = moves[i];
            }
            beta = std::min(beta, v);
        }
        if (alpha >= beta) break;
    }
    if (entry) {
        // Another position in this slot is overwritten, starting from open bounds.
        if (!(entry->generation == generation_ && entry->key == key)) {
            entry->key = key;
            entry->generation = generation_;
            entry->lower = -INF;
            entry->upper = INF;
        }
        // At or below the starting window the result is an upper bound, at or above it a lower
        // bound, and strictly inside it is exact.
        if (best <= lowBound) entry->upper = static_cast<std::int16_t>(std::min(int(entry->upper), best));
        else if (best >= highBound) entry->lower = static_cast<std::int16_t>(std::max(int(entry->lower), best));
        else entry->lower = entry->upper = static_cast<std::int16_t>(best);
        entry->best = bestMove;
    }
    return best;
}

}  // namespace varnok
