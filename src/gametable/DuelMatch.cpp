// The duel: deals from seeds, trump choice and card play by each seat's level, mirrored.
#include "gametable/DuelMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/Fnv1a.h"
#include "players/AI.h"
#include "players/AIDifferenzler.h"
#include "gametable/GameTable.h"
#include "players/FixedAITable.h"
#include "rules/CardMasks.h"
#include "search/SeatKnowledge.h"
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

// The levels seated at a game table of their own for each play: the table deals, asks, checks
// and records as any table does, and the seats' levels answer its questions. What the levels
// read of the score board is a plain view kept as the duel always kept it.
class DuelTable : public OfflineGameTable {
public:
    DuelTable(const DuelOptions& options, Fnv& signature, std::vector<double>& moveMs)
        : options_(options), signature_(signature), moveMs_(moveMs) {}

    // One play of a deal; `levels` per seat.
    PlayOutcome Play(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels,
                     bool measureTeam0) {
        Open(dealSeed, geber, levels, measureTeam0, nullptr);
        PlayOutcome out;
        if (!PlayRound(out)) Fail("the round did not end");
        return out;
    }

    // A whole Coiffeur game from the deal's seed: every round's points times its row's factor,
    // until both teams have played all their rows. The points of seats 0/2 and 1/3.
    std::array<long long, 2> PlayCoiffeurGame(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels,
                                              bool measureTeam0) {
        const std::vector<int> all = FixedAITable::DefaultColorFactors(GAME_TYPE_COIFFEUR);
        CoiffeurRows rows;
        for (auto& team : rows) std::copy_n(all.begin(), team.size(), team.begin());
        Open(dealSeed * 64, geber, levels, measureTeam0, &rows);
        std::array<long long, 2> total{};
        for (int round = 0; round < 32 && (AnyRowOpen(rows[0]) || AnyRowOpen(rows[1])); ++round) {
            if (round > 0) NextRound(dealSeed * 64 + static_cast<std::uint64_t>(round), levels, measureTeam0);
            PlayOutcome p;
            if (!PlayRound(p)) break;
            total[p.rowTeam] += static_cast<long long>(p.teamPoints[p.rowTeam]) * p.rowFactor;
            if (p.row >= 0 && p.row < 8) rows[p.rowTeam][p.row] = 0;
        }
        return total;
    }

    // ---- OfflineGameTable: the table's questions to its computer seats
    ScoreBoardModel& ScoreBoard() override { return table_->Board(); }
    PlayerController& Player(int seat) override { return table_->Player(seat); }
    CardDesk& Desk() override { return table_->Desk(); }
    std::string ComputerTrumpf(int seat, std::span<const int> /*colorFactors*/) override {
        Spiel& spiel = *table_->Board().CurrentSpiel();
        if (IsCoiffeur(options_.gameType)) {
            const bool passedBefore = spiel.coiffeurHasGeschoben[seat];
            if (rows_) {
                // Each team chooses among its own rows; a team with none left passes.
                const auto& open = (*rows_)[TeamIndexOf(seat)];
                view_.colorFactors.assign(open.begin(), open.end());
                if (!AnyRowOpen(open)) return std::string(AI_PASS);
            }
            std::string t = AskTrumpf(spiel, seat, levels_[seat], passedBefore);
            if (t == AI_PASS && passedBefore) t = "a";
            if (t == AI_PASS) spiel.coiffeurHasGeschoben[seat] = true;
            return t;
        }
        // Schieber: the partner of a seat that passed must choose.
        const bool mustChoose = spiel.schiebePlayer >= 0;
        std::string t = AskTrumpf(spiel, seat, levels_[seat], mustChoose);
        if (t == AI_PASS && mustChoose) t = "a";
        return t;
    }
    int ComputerAnsage(int seat) override {
        // Every seat's announcement is decided once, in seat order, before the first card.
        if (!ansagenDecided_) {
            for (int s = 0; s < 4; ++s) view_.spielAnsagePoints[s] = Ansage(s, levels_[s]);
            ansagenDecided_ = true;
        }
        return view_.spielAnsagePoints[seat & 3];
    }

private:
    void Open(std::uint64_t dealSeed, int geber, const std::array<PlayerLevel, 4>& levels, bool measureTeam0,
              const CoiffeurRows* rows) {
        GameTableSettings settings;
        settings.sceneName = IsCoiffeur(options_.gameType)       ? "CoiffeurScene"
                             : IsDifferenzler(options_.gameType) ? "DifferenzlerScene"
                                                                 : "SchieberScene";
        ScoreBoardSettings& board = settings.board;
        board.kind = ScoreBoardSettings::KindOfScene(settings.sceneName);
        board.gameType = options_.gameType;
        board.weisSetting = IsSchieber(options_.gameType) ? 0 : 1;
        board.bigWeis = board.four678Weis = board.only3Colors = true;
        if (!IsDifferenzler(options_.gameType)) board.colorFactors = FixedAITable::DefaultColorFactors(options_.gameType);
        // No game ends on points before its round is played out.
        board.target = IsDifferenzler(options_.gameType) ? GameTarget{GameTarget::Kind::Games, 16}
                                                         : GameTarget{GameTarget::Kind::Points, 100000};
        settings.seed = dealSeed;
        settings.firstGeber = geber;
        GameTableParts parts;
        parts.decisions = this;
        parts.cardIndex = [this](int seat) { return CardIndex(seat); };
        table_ = std::make_unique<GameTable>(settings, std::move(parts));
        table_->afterMessage = [this](int number, const std::string&) { Heard(number); };
        table_->onMessage = [this](int number, const std::string&) {
            // A new round deals from its own seed, as a fresh deck of that seed deals.
            if (number == MessageNumber(MessageType::NewSpiel) && nextSeed_) {
                table_->Desk().SetSeed(*nextSeed_);
                table_->Desk().Reset();
                nextSeed_.reset();
            }
        };
        rows_ = rows;
        Begin(dealSeed, levels, measureTeam0);
        // The deck of that seed deals from its second shuffle.
        table_->Desk().Reset();
        table_->Start();
    }

    void NextRound(std::uint64_t dealSeed, const std::array<PlayerLevel, 4>& levels, bool measureTeam0) {
        nextSeed_ = dealSeed;
        Begin(dealSeed, levels, measureTeam0);
    }

    // A fresh decision context per round, so a deal plays the same on any thread.
    void Begin(std::uint64_t dealSeed, const std::array<PlayerLevel, 4>& levels, bool measureTeam0) {
        levels_ = levels;
        measureTeam0_ = measureTeam0;
        normalAi_ = std::make_unique<AI>();
        normalDifferenzler_ = std::make_unique<AIDifferenzler>();
        random_.Seed(dealSeed ^ 0x5DEECE66Dull ^ (measureTeam0 ? 0 : 1));
        view_ = FixedAITable(nullptr, options_.gameType);
        ansagenDecided_ = false;
        meldsCounted_ = false;
        meldPoints_.fill(0);
    }

    void Heard(int number) {
        if (number == MessageNumber(MessageType::StichPoints)) {
            const Spiel* spiel = table_->Board().CurrentSpiel();
            if (spiel && spiel->stiche.size() == 9) roundOver_ = true;
        } else if (number == MessageNumber(MessageType::PartieResult)) {
            gameOver_ = true;
        }
    }

    // Steps the table until the round's ninth trick is counted; false if it never is.
    bool PlayRound(PlayOutcome& out) {
        roundOver_ = false;
        while (!roundOver_ && !gameOver_ && table_->Step()) {
        }
        if (!roundOver_) return false;
        const Spiel& spiel = *table_->Board().CurrentSpiel();
        const int factor = IsSchieber(options_.gameType) && spiel.trumpfFactor > 0 ? spiel.trumpfFactor : 1;
        std::array<int, 2> tricks{};
        std::array<int, 4> seatPoints{};
        for (const Stich& st : spiel.stiche) {
            ++tricks[TeamIndexOf(st.GetWinnerPlayer())];
            seatPoints[st.GetWinnerPlayer()] += st.points;
        }
        for (int s = 0; s < 4; ++s) {
            out.teamPoints[TeamIndexOf(s)] += (seatPoints[s] + meldPoints_[s]) * factor;
            out.difference[s] = std::abs(view_.spielAnsagePoints[s] - seatPoints[s]);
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
        return true;
    }

    [[noreturn]] static void Fail(const char* why) {
        std::fprintf(stderr, "duel: %s\n", why);
        std::abort();
    }

    // What the levels read of the board: the round, the seat to move, the points still open and
    // each seat's points so far, as they stand before this card.
    void Refresh(const Spiel& spiel, int seat) {
        view_.spiel = const_cast<Spiel*>(&spiel);
        view_.nextPlayer = seat;
        view_.openPoints = {1000, 1000};
        view_.totalSpielPoints.fill(0);
        const int factor = spiel.trumpfFactor > 0 ? spiel.trumpfFactor : 1;
        for (const Stich& stich : spiel.stiche) {
            if (!stich.IsComplete()) continue;
            const int winner = stich.GetWinnerPlayer();
            view_.totalSpielPoints[winner] += stich.points;
            if (!IsDifferenzler(options_.gameType) &&
                (!IsCoiffeur(options_.gameType) || TeamOf(winner) == spiel.trumpfTeam))
                view_.openPoints[TeamOf(winner) == 1 ? 0 : 1] -= stich.points * factor;
        }
    }

    int CardIndex(int seat) {
        Spiel& spiel = *table_->Board().CurrentSpiel();
        if (!meldsCounted_) {
            // The melds as the trump choice found them, before any card changes the record.
            meldsCounted_ = true;
            if (IsSchieber(options_.gameType) && spiel.weise)
                for (const Weis& w : *spiel.weise) meldPoints_[w.playerNo & 3] += w.value;
        }
        Refresh(spiel, seat);
        const bool measured = TeamIndexOf(seat) == (measureTeam0_ ? 0 : 1);
        const auto start = std::chrono::steady_clock::now();
        const int card = ChooseCard(spiel, seat, levels_[seat]);
        if (measured)
            moveMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        signature_.Add(card);
        const PlayerController& player = table_->Player(seat);
        const int index = card < 0 ? -1 : player.IndexOf(static_cast<CardId>(card));
        if (card < 0 || !player.HasCard(static_cast<CardId>(card)) ||
            !player.IsCardPlayable(spiel, spiel.stiche.back(), static_cast<CardId>(card), options_.gameType)) {
            std::fprintf(stderr, "duel: seat %d (%s) chose no playable card\n", seat, PlayerLevelName(levels_[seat]));
            std::abort();
        }
        return index;
    }

    int RandomCard(const CardMask playable) {
        int k = static_cast<int>(random_() % __builtin_popcountll(playable));
        CardMask m = playable;
        for (; k > 0; --k) m &= m - 1;
        return __builtin_ctzll(m);
    }

    int ChooseCard(Spiel& spiel, int seat, PlayerLevel level) {
        PlayerController& player = table_->Player(seat);
        switch (level) {
            case PlayerLevel::RANDOM:
                return RandomCard(player.GetPlayableMask(spiel, spiel.stiche.back(), options_.gameType));
            case PlayerLevel::NORMAL: {
                const int index = IsDifferenzler(options_.gameType) ? normalDifferenzler_->ChooseCardIndex(view_, seat)
                                                                    : normalAi_->ChooseCardIndex(view_, seat);
                const auto& stack = player.cardStack;
                return index >= 0 && index < static_cast<int>(stack.size()) ? stack[index]->id : -1;
            }
            case PlayerLevel::STRONG: {
                SeatKnowledge k = SeatKnowledge::FromSpiel(spiel, options_.gameType, seat, seat);
                k.ansage = view_.spielAnsagePoints;
                k.colorFactors = view_.colorFactors;
                k.weisSetting = view_.weisSetting;
                std::string error;
                StrongOptions o = options_.strong;
                if (o.openHands) {
                    std::array<CardMask, 4> hands{};
                    for (int s = 0; s < 4; ++s) hands[s] = table_->Player(s).handMask;
                    o.trueHands = hands;
                }
                const auto card = StrongPlayer::ChooseCard(k, o, &error);
                if (!card) std::fprintf(stderr, "duel: the strong level found no card: %s\n", error.c_str());
                return card ? *card : -1;
            }
        }
        return -1;
    }

    int Ansage(int seat, PlayerLevel level) {
        const Spiel& spiel = *table_->Board().CurrentSpiel();
        const CardMask hand = table_->Player(seat).handMask;
        if (level == PlayerLevel::RANDOM) return static_cast<int>(random_() % 158);
        if (level == PlayerLevel::STRONG && options_.strong.ansageIterations > 0)
            return StrongPlayer::ChooseAnsage(hand, seat, NextSeat(table_->Board().geberPlayer),
                                              spiel.originalTrumpfColor.Text(), options_.strong);
        return AIDifferenzler::GetAnsagePoints(hand, seat, spiel, "-");
    }

    // Asks one seat: a mode key or "X" for a pass.
    std::string AskTrumpf(Spiel& spiel, int seat, PlayerLevel level, bool mustChoose) {
        PlayerController& player = table_->Player(seat);
        const int geber = table_->Board().geberPlayer;
        if (level == PlayerLevel::RANDOM) {
            std::vector<std::string> open;
            const auto& colors = view_.CardColors();
            static constexpr std::array<const char*, 6> COIFFEUR_BASE = {"a", "b", "c", "d", "o", "u"};
            for (int i = 0; i < 8 && i < static_cast<int>(view_.colorFactors.size()); ++i) {
                if (view_.colorFactors[i] <= 0) continue;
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
            return StrongPlayer::ChooseCoiffeurTrumpf(player.handMask, seat, view_.colorFactors, view_.weisSetting,
                                                      !mustChoose, options_.strong);
        if (level == PlayerLevel::STRONG && IsSchieber(options_.gameType) && options_.strong.searchTrumpf)
            return StrongPlayer::ChooseTrumpf(player.handMask, seat, NextSeat(geber), view_.colorFactors,
                                              view_.weisSetting, !mustChoose, options_.strong);
        view_.spiel = &spiel;
        view_.nextPlayer = seat;
        return AITrumpf::SetTrumpfColor(player, view_);
    }

    const DuelOptions& options_;
    const CoiffeurRows* rows_ = nullptr;
    Fnv& signature_;
    std::vector<double>& moveMs_;
    std::unique_ptr<GameTable> table_;
    FixedAITable view_;
    std::array<PlayerLevel, 4> levels_{};
    bool measureTeam0_ = true;
    bool ansagenDecided_ = false;
    bool meldsCounted_ = false;
    std::array<int, 4> meldPoints_{};
    bool roundOver_ = false;
    bool gameOver_ = false;
    std::optional<std::uint64_t> nextSeed_;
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
