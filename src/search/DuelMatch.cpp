// The duel: deals from seeds, trump choice and card play by each seat's level, mirrored.
#include "search/DuelMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "players/AIDifferenzler.h"
#include "players/AISituation.h"
#include "players/AITrumpf.h"
#include "rules/Spiel.h"

namespace varnok {
namespace {

// FNV-1a over whole numbers.
struct Fnv {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    void Add(std::int64_t value) {
        auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            hash ^= bits & 0xFFu;
            hash *= 0x100000001B3ull;
            bits >>= 8;
        }
    }
};

struct PlayOutcome {
    std::array<int, 2> teamPoints{};  // Schieber, Coiffeur
    std::array<int, 4> difference{};  // Differenzler
};

class DuelTable {
public:
    DuelTable(const DuelOptions& options, Fnv& signature, std::vector<double>& moveMs)
        : options_(options), signature_(signature), moveMs_(moveMs) {}

    // One play of a deal; `levels` per seat.
    PlayOutcome Play(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels,
                     bool measureTeam0) {
        AISituation sit(options_.gameType, dealSeed);
        sit.DealRandom(geber);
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
        if (IsCoiffeur(options_.gameType)) out.teamPoints[TeamIndexOf(spiel.trumpfPlayer) ^ 1] = 0;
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
            case PlayerLevel::NORMAL: return sit.ChooseCard();
            case PlayerLevel::STRONG: {
                SeatKnowledge k = SeatKnowledge::FromSpiel(spiel, options_.gameType, seat, seat);
                k.ansage = sit.board.spielAnsagePoints;
                k.colorFactors = sit.board.colorFactors;
                k.weisSetting = sit.board.weisSetting;
                std::string error;
                const auto card = StrongPlayer::ChooseCard(k, options_.strong, &error);
                if (!card) std::fprintf(stderr, "duel: the strong level found no card: %s\n", error.c_str());
                return card ? *card : -1;
            }
        }
        return -1;
    }

    int Ansage(AISituation& sit, int seat, PlayerLevel level) {
        if (level == PlayerLevel::RANDOM) return static_cast<int>(random_() % 158);
        return AIDifferenzler::GetAnsagePoints(sit.table.seats[seat]->handMask, seat, sit.spiel(), "-");
    }

    // Asks one seat: a mode key or "X" for a pass.
    std::string AskTrumpf(AISituation& sit, int seat, PlayerLevel level, bool mustChoose) {
        if (level == PlayerLevel::RANDOM) {
            std::vector<std::string> open;
            const auto& colors = sit.board.CardColors();
            for (int i = 0; i < 8 && i < static_cast<int>(sit.board.colorFactors.size()); ++i)
                if (sit.board.colorFactors[i] > 0) open.push_back(colors[i]);
            if (!mustChoose && random_() % 3 == 0) return std::string(AI_PASS);
            return open.empty() ? "a" : open[random_() % open.size()];
        }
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

    const DuelOptions& options_;
    Fnv& signature_;
    std::vector<double>& moveMs_;
    Xoshiro256 random_;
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
    Fnv signature;
    std::vector<double> moveMs;
    DuelTable table(options, signature, moveMs);
    const bool differenzler = IsDifferenzler(options.gameType);
    std::vector<double> a, total;  // per deal: A's value and both levels' together
    long long diffA = 0, diffB = 0;
    for (int d = 0; d < options.deals; ++d) {
        const std::uint64_t dealSeed = options.seed + static_cast<std::uint64_t>(d);
        const int geber = d % 4;
        // First play: A at seats 0 and 2; then the same cards with A at seats 1 and 3.
        const std::array<PlayerLevel, 4> first = {options.a, options.b, options.a, options.b};
        const std::array<PlayerLevel, 4> second = {options.b, options.a, options.b, options.a};
        const PlayOutcome p1 = table.Play(dealSeed, geber, first, true);
        const PlayOutcome p2 = table.Play(dealSeed, geber, second, false);
        long long va, vb;
        if (differenzler) {
            const long long da = p1.difference[0] + p1.difference[2] + p2.difference[1] + p2.difference[3];
            const long long db = p1.difference[1] + p1.difference[3] + p2.difference[0] + p2.difference[2];
            diffA += da;
            diffB += db;
            // The share goes to the smaller difference: A's share is B's part of both.
            va = db;
            vb = da;
        } else {
            va = p1.teamPoints[0] + p2.teamPoints[1];
            vb = p1.teamPoints[1] + p2.teamPoints[0];
        }
        result.pointsA += va;
        result.pointsB += vb;
        if (va > vb) ++result.gamesWonA;
        a.push_back(static_cast<double>(va));
        total.push_back(static_cast<double>(va + vb));
        ++result.deals;
        if (progress) {
            const long long sum = result.pointsA + result.pointsB;
            progress(result.deals, sum > 0 ? double(result.pointsA) / double(sum) : 0.5);
        }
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
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(signature.hash));
    result.signature = hex;
    return result;
}

}  // namespace varnok
