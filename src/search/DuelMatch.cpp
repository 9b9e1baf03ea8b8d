// The duel: deals from seeds, trump choice and card play by each seat's level, mirrored.
#include "search/DuelMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Fnv1a.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "players/AITrumpf.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

// The signature over whole numbers.
struct Fnv {
    Fnv1a hash;
    void Add(std::int64_t value) { hash.AddInt(value); }
};

struct PlayOutcome {
    std::array<int, 2> teamPoints{};  // Schieber, Coiffeur
    std::array<int, 4> difference{};  // Differenzler
    // Coiffeur: the row the round filled (0..7, -1 for none), its team and factor.
    int row = -1, rowTeam = 0, rowFactor = 1;
};

// The Coiffeur rows of both teams still to be played: a factor per row, 0 once played.
using CoiffeurRows = std::array<std::array<int, 10>, 2>;

bool AnyRowOpen(const std::array<int, 10>& rows) {
    return std::any_of(rows.begin(), rows.begin() + 8, [](int factor) { return factor > 0; });
}

class DuelTable {
public:
    DuelTable(const DuelOptions& options, Fnv& signature, std::vector<double>& moveMs)
        : options_(options), signature_(signature), moveMs_(moveMs) {}

    // One play of a deal; `levels` per seat.
    PlayOutcome Play(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels,
                     bool measureTeam0, const CoiffeurRows* rows = nullptr) {
        AISituation sit(options_.gameType, dealSeed);
        sit.DealRandom(geber);
        rows_ = rows;
        // A fresh decision context per play, so a deal plays the same on any thread.
        normalAi_ = std::make_unique<AI>();
        normalDifferenzler_ = std::make_unique<AIDifferenzler>();
        random_.Seed(dealSeed ^ 0x5DEECE66Dull ^ (measureTeam0 ? 0 : 1));
        ChooseTrumpf(sit, levels);
        PlayOutcome out;
        Spiel& spiel = sit.spiel();
        if (IsDifferenzler(options_.gameType)) {
            for (int s = 0; s < 4; ++s)
                sit.board.spielAnsagePoints[s] = Ansage(sit, s, levels[s]);
        }
        std::array<int, 4> meldPoints{};
        if (IsSchieber(options_.gameType) && spiel.weise) {
            for (const Weis& w : *spiel.weise) meldPoints[w.playerNo & 3] += w.value;
        }
        for (int n = 0; n < 36; ++n) {
            const int seat = sit.SeatToMove();
            const bool measured = TeamIndexOf(seat) == (measureTeam0 ? 0 : 1);
            const auto start = std::chrono::steady_clock::now();
            const int card = ChooseCard(sit, seat, levels[seat]);
            if (measured)
                moveMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            signature_.Add(card);
            if (card < 0 || sit.Play(static_cast<CardId>(card))) {
                std::fprintf(stderr, "duel: seat %d (%s) chose no playable card\n", seat, PlayerLevelName(levels[seat]));
                std::abort();
            }
        }
        const int factor = IsSchieber(options_.gameType) && spiel.trumpfFactor > 0 ? spiel.trumpfFactor : 1;
        std::array<int, 2> tricks{};
        for (const Stich& st : spiel.stiche) ++tricks[TeamIndexOf(st.GetWinnerPlayer())];
        for (int s = 0; s < 4; ++s) {
            out.teamPoints[TeamIndexOf(s)] += (sit.seatPoints[s] + meldPoints[s]) * factor;
            out.difference[s] = std::abs(sit.board.spielAnsagePoints[s] - sit.seatPoints[s]);
        }
        if (!IsDifferenzler(options_.gameType))
            for (int t = 0; t < 2; ++t)
                if (tricks[t] == 9) out.teamPoints[t] += MaskRules::MATCH_BONUS * factor;
        if (IsCoiffeur(options_.gameType)) {
            out.teamPoints[TeamIndexOf(spiel.trumpfPlayer) ^ 1] = 0;
            out.rowTeam = TeamIndexOf(spiel.trumpfPlayer);
            // Rows are numbered by their factors, as the table marks them.
            out.row = spiel.trumpfFactor - 1;
            out.rowFactor = std::max(1, spiel.trumpfFactor);
        }
        signature_.Add(spiel.originalTrumpfColor.Text().size() ? spiel.originalTrumpfColor.Text()[0] : 0);
        signature_.Add(out.teamPoints[0]);
        signature_.Add(out.teamPoints[1]);
        return out;
    }

private:
    int RandomCard(const CardMask playable) {
        int k = static_cast<int>(random_() % __builtin_popcountll(playable));
        CardMask m = playable;
        for (; k > 0; --k) m &= m - 1;
        return __builtin_ctzll(m);
    }

    int ChooseCard(AISituation& sit, int seat, PlayerLevel level) {
        Spiel& spiel = sit.spiel();
        switch (level) {
            case PlayerLevel::RANDOM:
                return RandomCard(sit.table.seats[seat]->GetPlayableMask(spiel, spiel.stiche.back(), options_.gameType));
            case PlayerLevel::NORMAL: {
                const int index = IsDifferenzler(options_.gameType) ? normalDifferenzler_->ChooseCardIndex(sit.board, seat)
                                                                    : normalAi_->ChooseCardIndex(sit.board, seat);
                const auto& stack = sit.table.seats[seat]->cardStack;
                return index >= 0 && index < static_cast<int>(stack.size()) ? stack[index]->id : -1;
            }
            case PlayerLevel::STRONG: {
                SeatKnowledge k = SeatKnowledge::FromSpiel(spiel, options_.gameType, seat, seat);
                k.ansage = sit.board.spielAnsagePoints;
                k.colorFactors = sit.board.colorFactors;
                k.weisSetting = sit.board.weisSetting;
                std::string error;
                StrongOptions o = options_.strong;
                if (o.openHands) {
                    std::array<CardMask, 4> hands{};
                    for (int s = 0; s < 4; ++s) hands[s] = sit.table.seats[s]->handMask;
                    o.trueHands = hands;
                }
                const auto card = StrongPlayer::ChooseCard(k, o, &error);
                if (!card) std::fprintf(stderr, "duel: the strong level found no card: %s\n", error.c_str());
                return card ? *card : -1;
            }
        }
        return -1;
    }

    int Ansage(AISituation& sit, int seat, PlayerLevel level) {
        if (level == PlayerLevel::RANDOM) return static_cast<int>(random_() % 158);
        if (level == PlayerLevel::STRONG && options_.strong.ansageIterations > 0)
            return StrongPlayer::ChooseAnsage(sit.table.seats[seat]->handMask, seat, NextSeat(sit.geber),
                                              sit.spiel().originalTrumpfColor.Text(), options_.strong);
        return AIDifferenzler::GetAnsagePoints(sit.table.seats[seat]->handMask, seat, sit.spiel(), "-");
    }

    // Asks one seat: a mode key or "X" for a pass.
    std::string AskTrumpf(AISituation& sit, int seat, PlayerLevel level, bool mustChoose) {
        if (level == PlayerLevel::RANDOM) {
            std::vector<std::string> open;
            const auto& colors = sit.board.CardColors();
            static constexpr std::array<const char*, 6> COIFFEUR_BASE = {"a", "b", "c", "d", "o", "u"};
            for (int i = 0; i < 8 && i < static_cast<int>(sit.board.colorFactors.size()); ++i) {
                if (sit.board.colorFactors[i] <= 0) continue;
                // Coiffeur rows 7 and 8 are played in a mode named after the row digit.
                if (IsCoiffeur(options_.gameType) && i >= 6)
                    open.push_back(std::to_string(i + 1) + COIFFEUR_BASE[random_() % COIFFEUR_BASE.size()]);
                else
                    open.push_back(colors[i]);
            }
            if (!mustChoose && random_() % 3 == 0) return std::string(AI_PASS);
            return open.empty() ? "a" : open[random_() % open.size()];
        }
        if (level == PlayerLevel::STRONG && IsCoiffeur(options_.gameType) && options_.strong.searchCoiffeurTrumpf)
            return StrongPlayer::ChooseCoiffeurTrumpf(sit.table.seats[seat]->handMask, seat, sit.board.colorFactors,
                                                      sit.board.weisSetting, !mustChoose, options_.strong);
        if (level == PlayerLevel::STRONG && IsSchieber(options_.gameType) && options_.strong.searchTrumpf)
            return StrongPlayer::ChooseTrumpf(sit.table.seats[seat]->handMask, seat, NextSeat(sit.geber),
                                              sit.board.colorFactors, sit.board.weisSetting, !mustChoose,
                                              options_.strong);
        sit.board.nextPlayer = seat;
        return AITrumpf::SetTrumpfColor(*sit.table.seats[seat], sit.board);
    }

    void ChooseTrumpf(AISituation& sit, const std::array<PlayerLevel, 4>& levels) {
        const int first = NextSeat(sit.geber);
        Spiel& spiel = sit.spiel();
        if (IsDifferenzler(options_.gameType)) {
            sit.SetTrumpf(std::string(1, sit.table.desk.cardDesk[35]->Color()), 0);
            return;
        }
        if (IsCoiffeur(options_.gameType)) {
            int k = first;
            for (int asked = 0; asked < 8; ++asked) {
                const bool passedBefore = spiel.coiffeurHasGeschoben[k];
                if (rows_) {
                    // Each team chooses among its own rows; a team with none left passes.
                    const auto& open = (*rows_)[TeamIndexOf(k)];
                    sit.board.colorFactors.assign(open.begin(), open.end());
                    if (!AnyRowOpen(open)) {
                        k = NextSeat(k);
                        continue;
                    }
                }
                std::string t = AskTrumpf(sit, k, levels[k], passedBefore);
                if (t == AI_PASS && passedBefore) t = "a";
                if (t != AI_PASS) {
                    sit.SetTrumpf(t, k);
                    spiel.schiebePlayer = passedBefore ? k : -1;
                    return;
                }
                spiel.coiffeurHasGeschoben[k] = true;
                k = NextSeat(k);
            }
            sit.SetTrumpf("a", first);
            return;
        }
        std::string t = AskTrumpf(sit, first, levels[first], false);
        int chooser = first;
        if (t == AI_PASS) {
            spiel.schiebePlayer = first;
            chooser = PartnerOf(first);
            t = AskTrumpf(sit, chooser, levels[chooser], true);
            if (t == AI_PASS) t = "a";
        }
        sit.SetTrumpf(t, chooser);
    }

public:
    // A whole Coiffeur game from the deal's seed: every round's points times its row's factor,
    // until both teams have played all their rows. The points of seats 0/2 and 1/3.
    std::array<long long, 2> PlayCoiffeurGame(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels,
                                              bool measureTeam0) {
        const std::vector<int> all = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
        CoiffeurRows rows;
        for (auto& team : rows) std::copy_n(all.begin(), team.size(), team.begin());
        std::array<long long, 2> total{};
        for (int round = 0; round < 32 && (AnyRowOpen(rows[0]) || AnyRowOpen(rows[1])); ++round) {
            const PlayOutcome p = Play(dealSeed * 64 + static_cast<std::uint64_t>(round), (geber + round) % 4, levels,
                                       measureTeam0, &rows);
            total[p.rowTeam] += static_cast<long long>(p.teamPoints[p.rowTeam]) * p.rowFactor;
            if (p.row >= 0 && p.row < 8) rows[p.rowTeam][p.row] = 0;
        }
        return total;
    }

private:
    const DuelOptions& options_;
    const CoiffeurRows* rows_ = nullptr;
    Fnv& signature_;
    std::vector<double>& moveMs_;
    Xoshiro256 random_;
    std::unique_ptr<AI> normalAi_;
    std::unique_ptr<AIDifferenzler> normalDifferenzler_;
};

}  // namespace

std::optional<PlayerLevel> ParsePlayerLevel(std::string_view text) {
    if (text == "random") return PlayerLevel::RANDOM;
    if (text == "normal") return PlayerLevel::NORMAL;
    if (text == "strong") return PlayerLevel::STRONG;
    return std::nullopt;
}

const char* PlayerLevelName(PlayerLevel level) {
    switch (level) {
        case PlayerLevel::RANDOM: return "random";
        case PlayerLevel::NORMAL: return "normal";
        case PlayerLevel::STRONG: return "strong";
    }
    return "?";
}

DuelResult PlayDuel(const DuelOptions& options, const std::function<void(int, double)>& progress) {
    DuelResult result;
    const bool differenzler = IsDifferenzler(options.gameType);
    struct DealOutcome {
        long long a = 0, b = 0, diffA = 0, diffB = 0;
        std::uint64_t signature = 0;
    };
    std::vector<DealOutcome> outcomes(static_cast<std::size_t>(std::max(0, options.deals)));
    std::vector<double> moveMs;
    std::mutex mutex;
    std::atomic<int> nextDeal{0};
    int done = 0;
    long long doneA = 0, doneT = 0;
    auto work = [&] {
        std::vector<double> ms;
        for (int d = nextDeal++; d < options.deals; d = nextDeal++) {
            Fnv signature;
            DuelTable table(options, signature, ms);
            const std::uint64_t dealSeed = options.seed + static_cast<std::uint64_t>(d);
            const int geber = d % 4;
            // First play: A at seats 0 and 2; then the same cards with A at seats 1 and 3.
            const std::array<PlayerLevel, 4> first = {options.a, options.b, options.a, options.b};
            const std::array<PlayerLevel, 4> second = {options.b, options.a, options.b, options.a};
            DealOutcome& o = outcomes[d];
            if (options.coiffeurGames && IsCoiffeur(options.gameType)) {
                const auto g1 = table.PlayCoiffeurGame(dealSeed, geber, first, true);
                const auto g2 = table.PlayCoiffeurGame(dealSeed, geber, second, false);
                o.a = g1[0] + g2[1];
                o.b = g1[1] + g2[0];
            } else {
                const PlayOutcome p1 = table.Play(dealSeed, geber, first, true);
                const PlayOutcome p2 = table.Play(dealSeed, geber, second, false);
                if (differenzler) {
                    o.diffA = p1.difference[0] + p1.difference[2] + p2.difference[1] + p2.difference[3];
                    o.diffB = p1.difference[1] + p1.difference[3] + p2.difference[0] + p2.difference[2];
                    // The share goes to the smaller difference: A's share is B's part of both.
                    o.a = o.diffB;
                    o.b = o.diffA;
                } else {
                    o.a = p1.teamPoints[0] + p2.teamPoints[1];
                    o.b = p1.teamPoints[1] + p2.teamPoints[0];
                }
            }
            o.signature = signature.hash.Value();
            std::lock_guard lock(mutex);
            ++done;
            doneA += o.a;
            doneT += o.a + o.b;
            if (progress) progress(done, doneT > 0 ? double(doneA) / double(doneT) : 0.5);
        }
        std::lock_guard lock(mutex);
        moveMs.insert(moveMs.end(), ms.begin(), ms.end());
    };
    const int jobs = std::max(1, std::min(options.jobs, options.deals));
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();

    Fnv signature;
    std::vector<double> a, total;  // per deal: A's value and both levels' together
    long long diffA = 0, diffB = 0;
    for (const DealOutcome& o : outcomes) {
        signature.Add(static_cast<std::int64_t>(o.signature));
        result.pointsA += o.a;
        result.pointsB += o.b;
        diffA += o.diffA;
        diffB += o.diffB;
        if (o.a > o.b) ++result.gamesWonA;
        a.push_back(static_cast<double>(o.a));
        total.push_back(static_cast<double>(o.a + o.b));
        ++result.deals;
    }
    const double sumA = double(result.pointsA), sumT = double(result.pointsA + result.pointsB);
    const double share = sumT > 0 ? sumA / sumT : 0.5;
    // The ratio of two sums over deals: its standard error by the delta method.
    double se = 0;
    const int n = result.deals;
    if (n > 1 && sumT > 0) {
        double ss = 0;
        for (int i = 0; i < n; ++i) {
            const double e = a[i] - share * total[i];
            ss += e * e;
        }
        const double meanT = sumT / n;
        se = std::sqrt(ss / (double(n) * (n - 1))) / meanT;
    }
    result.pointsShareA = share;
    result.ci95Low = share - 1.96 * se;
    result.ci95High = share + 1.96 * se;
    if (differenzler && n > 0) {
        result.meanDifferenceA = double(diffA) / (4.0 * n);
        result.meanDifferenceB = double(diffB) / (4.0 * n);
        result.pointsA = diffA;
        result.pointsB = diffB;
    }
    if (!moveMs.empty()) {
        double sum = 0;
        for (double ms : moveMs) sum += ms;
        result.msPerMoveMean = sum / moveMs.size();
        std::sort(moveMs.begin(), moveMs.end());
        result.msPerMoveP99 = moveMs[std::min(moveMs.size() - 1, static_cast<std::size_t>(moveMs.size() * 0.99))];
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(signature.hash.Value()));
    result.signature = hex;
    return result;
}

}  // namespace varnok
