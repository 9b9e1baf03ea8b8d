// The undo of the last trick: what it refuses, and that a round replays to the same state.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "rules/Types.h"
#include "scoring/CoiffeurScoreBoardModel.h"
#include "scoring/ScoreBoardModel.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

// What a round and its game have come to: scores, hands, tricks and the computer players'
// knowledge. Fields a shown meld changes are kept apart, since an undo after the melds have
// been shown keeps them shown.
struct RoundState {
    std::vector<int> scores;
    std::vector<int> meldScores;
    std::array<CardMask, 4> hands{};
    std::vector<std::vector<int>> tricks;
    std::array<bool, 4> playerHasTrumpf{};
    std::array<bool, 4> geschoben{};
    std::array<ColorLetters, 4> verworfen, nichtAngegeben, angezogen;
    std::vector<int> playedCards;
    CardMask playedMask = 0;
    CardMask playedFlags = 0;  // cards whose isPlayed is set
    bool weiterZiehen = true;
    int spielPoints = 0;
    std::string trumpfColor;
    int nextPlayer = 0;
    int stoeckCounter = 0;

    static RoundState Of(TableScene& table) {
        RoundState s;
        ScoreBoardModel& b = table.Board();
        for (const auto* a : {&b.partieStichPoints, &b.partieStiche, &b.spielStichPoints, &b.spielStiche,
                              &b.totalSpielPoints, &b.spielDifferenzPoints, &b.partieDifferenzPoints})
            s.scores.insert(s.scores.end(), a->begin(), a->end());
        if (auto* coiffeur = dynamic_cast<CoiffeurScoreBoardModel*>(&b))
            for (const auto& seat : coiffeur->coiffeurSpielStichPoints) s.scores.insert(s.scores.end(), seat.begin(), seat.end());
        s.meldScores.assign(b.partieWeisPoints.begin(), b.partieWeisPoints.end());
        s.meldScores.insert(s.meldScores.end(), b.spielWeisPoints.begin(), b.spielWeisPoints.end());
        for (int seat = 0; seat < 4; ++seat) s.hands[seat] = table.Client().Seat(seat).handMask;
        const Spiel& spiel = *b.CurrentSpiel();
        for (const Stich& stich : spiel.stiche) {
            std::vector<int> cards{stich.vorhandPlayer, stich.points};
            for (const Card* card : stich.cards) cards.push_back(card->id);
            s.tricks.push_back(cards);
        }
        s.playerHasTrumpf = spiel.playerHasTrumpf;
        s.geschoben = spiel.coiffeurHasGeschoben;
        s.verworfen = spiel.playerHasVerworfen;
        s.nichtAngegeben = spiel.playerHasNichtAngegeben;
        s.angezogen = spiel.playerHasAngezogen;
        s.playedCards.assign(spiel.playedCards.begin(), spiel.playedCards.end());
        s.playedMask = spiel.playedMask;
        for (const Card* card : table.Client().Desk().cardDesk)
            if (card->isPlayed) s.playedFlags |= Bit(card->id);
        s.weiterZiehen = spiel.weiterZiehen;
        s.spielPoints = spiel.spielPoints;
        s.trumpfColor = spiel.trumpfColor.Text();
        s.nextPlayer = b.nextPlayer;
        s.stoeckCounter = spiel.stoeckCounter;
        return s;
    }
    // Everything but what the melds shown meanwhile may have changed.
    bool SameKnowledgeAndScore(const RoundState& o) const {
        return scores == o.scores && hands == o.hands && tricks == o.tricks && playerHasTrumpf == o.playerHasTrumpf &&
               geschoben == o.geschoben &&
               verworfen == o.verworfen && nichtAngegeben == o.nichtAngegeben && angezogen == o.angezogen &&
               playedCards == o.playedCards && playedMask == o.playedMask && playedFlags == o.playedFlags &&
               weiterZiehen == o.weiterZiehen && spielPoints == o.spielPoints && trumpfColor == o.trumpfColor &&
               nextPlayer == o.nextPlayer;
    }
    bool operator==(const RoundState& o) const {
        return SameKnowledgeAndScore(o) && meldScores == o.meldScores && stoeckCounter == o.stoeckCounter;
    }
};

// An offline table of four computer seats with the undo on; touches are answered at once
// unless `beforeTouch` takes the frame (it returns true).
struct UndoTable {
    explicit UndoTable(const char* scene, std::uint64_t seed, bool undoOn = true, int mode = GAME_MODE_OFFLINE,
                       int rounds = 0, const std::function<void(Preferences&)>& configure = {}) {
        preferences.Set(Keys::UNDO_LAST_TICK, undoOn);
        preferences.Set(Keys::AUTO_RESUME, false);
        preferences.Set(Keys::GAME_MODE, mode);
        if (rounds > 0) {
            preferences.Set(Keys::TARGET_TYPE, 1);
            preferences.Set(Keys::TARGET_ROUNDS, rounds);
            preferences.Set(Keys::TARGET_GAMES, rounds);
        }
        if (configure) configure(preferences);
        TableSceneOptions options;
        options.sceneName = scene;
        options.seed = seed;
        options.computerSeat0 = true;
        table = std::make_unique<TableScene>(loop, preferences, texts, options);
        table->Parts().record.enabled = false;
        table->Parts().trumpfDialog.onShow = [this] {
            loop.Delay(0.0, [this] {
                GameController& client = table->Client();
                if (client.CurrentState() != State::WaitingForTrumpf) return;
                if (IsDifferenzler(table->Board().gameType)) client.OnAnsagePointsChoose(client.ComputerAnsageChoice());
                else client.OnTrumpfChoose(client.ComputerTrumpfChoice());
            });
        };
        table->afterMessage = [this](int number, const std::string& payload) {
            if (number == 15) {
                roundResults.push_back(payload);
                if (!atRoundEnd) atRoundEnd = RoundState::Of(*table);
            }
            if (number == 18) gameResult = payload;
            // The first wait after a trick's points: the moment the undo is offered.
            if (number == 24 && table->Client().CurrentState() == State::WaitingForTouch) {
                const Spiel* spiel = table->Board().CurrentSpiel();
                const int n = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
                if (spiel && n > 0 && spiel->stiche.back().IsComplete() && lastPointsTrick != n) {
                    lastPointsTrick = n;
                    if (onTrickEnd) onTrickEnd(n);
                }
            }
            if (number == 8) lastPointsTrick = -1;
        };
        touches = loop.OnFrame([this](float) {
            GameController& client = table->Client();
            if (client.CurrentState() != State::WaitingForTouch) return;
            if (beforeTouch && beforeTouch()) return;
            client.ScreenTouched();
        });
        table->Client().ScreenTouched();
    }
    GameController& Client() { return table->Client(); }
    bool RunUntil(const std::function<bool()>& done, double seconds = 3000.0) { return loop.AdvanceUntil(done, seconds); }
    bool RoundOver() { return RunUntil([this] { return !roundResults.empty(); }); }

    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<TableScene> table;
    Subscription touches;
    std::vector<std::string> roundResults;
    std::optional<RoundState> atRoundEnd;  // the first round's, as its result arrives
    std::string gameResult;
    int lastPointsTrick = -1;
    std::function<void(int trick)> onTrickEnd;
    std::function<bool()> beforeTouch;
};

const char* const SCENES[] = {"SchieberScene", "CoiffeurScene", "DifferenzlerScene"};

// Taking back trick k leaves the round as it was when trick k-1 had just ended, and the round
// then plays on to the same end as without the undo.
TEST(UndoLastStichTest, EveryTrickOfARoundTakenBackReplaysToTheSameState) {
    for (const char* scene : SCENES) {
        for (std::uint64_t seed : {3u, 11u}) {
            SCOPED_TRACE(std::string(scene) + " seed " + std::to_string(seed));
            std::map<int, RoundState> atEnd;  // after trick k, in the round without an undo
            UndoTable reference(scene, seed);
            reference.onTrickEnd = [&](int k) { atEnd.emplace(k, RoundState::Of(*reference.table)); };
            ASSERT_TRUE(reference.RoundOver());
            const RoundState final = *reference.atRoundEnd;
            ASSERT_EQ(atEnd.size(), 9u);

            for (int k = 1; k <= 8; ++k) {
                SCOPED_TRACE("trick " + std::to_string(k));
                UndoTable t(scene, seed);
                bool undone = false;
                std::optional<RoundState> afterUndo;
                t.beforeTouch = [&] {
                    const Spiel* spiel = t.table->Board().CurrentSpiel();
                    if (undone || !spiel || static_cast<int>(spiel->stiche.size()) != k) return false;
                    if (!t.table->HintButton().CardsAtRest()) return true;
                    EXPECT_TRUE(t.table->HintButton().OnClick()) << t.table->HintButton().WhyNot().value_or("");
                    undone = true;
                    if (k > 1) afterUndo = RoundState::Of(*t.table);
                    return true;
                };
                ASSERT_TRUE(t.RoundOver());
                ASSERT_TRUE(undone);
                if (k > 1) {
                    ASSERT_TRUE(afterUndo);
                    EXPECT_TRUE(afterUndo->SameKnowledgeAndScore(atEnd.at(k - 1)));
                    EXPECT_EQ(afterUndo->tricks, atEnd.at(k - 1).tricks);
                    EXPECT_EQ(afterUndo->scores, atEnd.at(k - 1).scores);
                    EXPECT_EQ(afterUndo->playedFlags, atEnd.at(k - 1).playedFlags);
                    EXPECT_EQ(afterUndo->angezogen, atEnd.at(k - 1).angezogen);
                }
                EXPECT_TRUE(*t.atRoundEnd == final);
                EXPECT_EQ(t.roundResults, reference.roundResults);
            }
        }
    }
}

// Slalom turns its direction with every trick; a replayed round turns it as often as it was
// turned, whichever trick is taken back.
TEST(UndoLastStichTest, ASlalomRoundKeepsItsDirection) {
    const auto slalomOnly = [](Preferences& p) {
        p.Set(Keys::GAME_TYPE, GAME_TYPE_SCHIEBER_MAX);
        for (int i = 0; i < 6; ++i) p.Set(Keys::TRUMPF_FACTORS[i], 0);
        p.Set(Keys::TRUMPF_FACTORS[6], 1);
    };
    UndoTable reference("SchieberScene", 9, true, GAME_MODE_OFFLINE, 0, slalomOnly);
    ASSERT_TRUE(reference.RoundOver());
    ASSERT_TRUE(reference.table->Board().CurrentSpiel() && reference.atRoundEnd);
    for (int k = 2; k <= 8; ++k) {
        SCOPED_TRACE("trick " + std::to_string(k));
        UndoTable t("SchieberScene", 9, true, GAME_MODE_OFFLINE, 0, slalomOnly);
        bool undone = false;
        t.beforeTouch = [&] {
            const Spiel* spiel = t.table->Board().CurrentSpiel();
            if (undone || !spiel || static_cast<int>(spiel->stiche.size()) != k) return false;
            if (!t.table->HintButton().CardsAtRest()) return true;
            EXPECT_TRUE(spiel->originalTrumpfColor.IsSlalom());
            EXPECT_TRUE(t.table->HintButton().OnClick());
            undone = true;
            return true;
        };
        ASSERT_TRUE(t.RoundOver());
        ASSERT_TRUE(undone);
        EXPECT_TRUE(*t.atRoundEnd == *reference.atRoundEnd);
        EXPECT_EQ(t.roundResults, reference.roundResults);
    }
}

// A whole game with every trick taken back once where it is offered ends as the game without.
TEST(UndoLastStichTest, AGameWithEveryTrickTakenBackOnceEndsAsWithout) {
    for (const char* scene : SCENES) {
        SCOPED_TRACE(scene);
        const auto play = [scene](bool undo, int& undos) {
            auto t = std::make_unique<UndoTable>(scene, 7, true, GAME_MODE_OFFLINE, 4);
            int reached = 0;
            std::size_t round = 0;
            t->beforeTouch = [&, undo, raw = t.get()] {
                if (!undo) return false;
                const ScoreBoardModel& board = raw->table->Board();
                const Spiel* spiel = board.CurrentSpiel();
                if (board.spiele.size() != round) {
                    round = board.spiele.size();
                    reached = 0;
                }
                const int n = spiel ? static_cast<int>(spiel->stiche.size()) : 0;
                if (n <= reached || n > 8 || !spiel->stiche.back().IsComplete()) return false;
                if (!raw->table->HintButton().CardsAtRest()) return true;
                reached = n;
                if (!raw->table->HintButton().OnClick()) return false;
                ++undos;
                return true;
            };
            EXPECT_TRUE(t->RunUntil([&] { return !t->gameResult.empty(); }, 100000.0));
            return std::make_pair(t->roundResults, t->gameResult);
        };
        int none = 0, undos = 0;
        const auto without = play(false, none);
        const auto with = play(true, undos);
        EXPECT_GE(without.first.size(), 3u);
        EXPECT_GE(undos, 8 * static_cast<int>(without.first.size()) / 2);
        EXPECT_EQ(with.first, without.first);
        EXPECT_EQ(with.second, without.second);
        EXPECT_FALSE(without.second.empty());
    }
}

// The first trick taken back once its melds have been shown (the button comes back when the
// meld panel closes): the melds count once and the round ends as without the undo.
TEST(UndoLastStichTest, AfterTheMeldsHaveBeenShownTheyCountOnce) {
    int tried = 0;
    for (std::uint64_t seed = 1; seed <= 12 && tried < 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        UndoTable reference("SchieberScene", seed);
        ASSERT_TRUE(reference.RoundOver());
        UndoTable t("SchieberScene", seed);
        bool undone = false;
        t.beforeTouch = [&] {
            const Spiel* spiel = t.table->Board().CurrentSpiel();
            if (undone || !spiel || spiel->stiche.size() != 1) return false;
            if (t.table->Authority()->ServerState() != State::RemovingWeis || !t.table->HintButton().CardsAtRest())
                return false;
            EXPECT_TRUE(t.table->HintButton().IsShown());
            EXPECT_TRUE(t.table->HintButton().OnClick()) << t.table->HintButton().WhyNot().value_or("");
            undone = true;
            return true;
        };
        ASSERT_TRUE(t.RoundOver());
        if (!undone) continue;  // no meld after this deal's first trick
        ++tried;
        EXPECT_TRUE(*t.atRoundEnd == *reference.atRoundEnd);
        EXPECT_EQ(t.roundResults, reference.roundResults);
    }
    EXPECT_EQ(tried, 2);
}

// A trick holding a Stoecke card taken back: the Stoecke still count once, when the second
// card is played again.
TEST(UndoLastStichTest, AStoeckeCardTakenBackCountsOnce) {
    int tried = 0;
    for (std::uint64_t seed = 1; seed <= 40 && tried < 4; ++seed) {
        UndoTable reference("SchieberScene", seed);
        std::vector<int> stoeckeTricks;
        reference.onTrickEnd = [&](int k) {
            const Spiel& spiel = *reference.table->Board().CurrentSpiel();
            if (spiel.stoeckePlayer < 0 || !spiel.trumpfColor.IsColor() || k > 8) return;
            const int trump = spiel.trumpfColor.color;
            for (const Card* card : spiel.stiche.back().cards)
                if (card->id == MakeCard(trump, RANK_QUEEN) || card->id == MakeCard(trump, RANK_KING))
                    if (spiel.stiche.back().GetPlayerFromCard(card->id) == spiel.stoeckePlayer) stoeckeTricks.push_back(k);
        };
        ASSERT_TRUE(reference.RoundOver());
        for (int k : stoeckeTricks) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " trick " + std::to_string(k));
            UndoTable t("SchieberScene", seed);
            bool undone = false;
            t.beforeTouch = [&] {
                const Spiel* spiel = t.table->Board().CurrentSpiel();
                if (undone || !spiel || static_cast<int>(spiel->stiche.size()) != k) return false;
                if (!t.table->HintButton().CardsAtRest()) return true;
                EXPECT_TRUE(t.table->HintButton().OnClick());
                undone = true;
                return true;
            };
            ASSERT_TRUE(t.RoundOver());
            ASSERT_TRUE(undone);
            EXPECT_TRUE(*t.atRoundEnd == *reference.atRoundEnd);
            EXPECT_EQ(t.atRoundEnd->meldScores, reference.atRoundEnd->meldScores);
            EXPECT_EQ(t.roundResults, reference.roundResults);
            ++tried;
        }
    }
    EXPECT_GE(tried, 2);
}

TEST(UndoLastStichTest, TakingBackTheFirstTrickLetsItsLeaderLeadAgain) {
    for (const char* scene : SCENES) {
        SCOPED_TRACE(scene);
        UndoTable t(scene, 5);
        int leader = -1;
        bool undone = false;
        t.beforeTouch = [&] {
            const Spiel* spiel = t.table->Board().CurrentSpiel();
            if (undone || !spiel || spiel->stiche.size() != 1) return false;
            if (!t.table->HintButton().CardsAtRest()) return true;
            leader = spiel->stiche[0].vorhandPlayer;
            EXPECT_TRUE(t.table->HintButton().OnClick());
            undone = true;
            // No trick is left on the table; the new first trick has only its lead so far.
            EXPECT_EQ(spiel->stiche.size(), 1u);
            EXPECT_LE(spiel->stiche[0].cards.size(), 1u);
            EXPECT_EQ(t.table->Board().partieStiche, (ScoreBoardModel::SeatArray{}));
            return true;
        };
        ASSERT_TRUE(t.RoundOver());
        ASSERT_TRUE(undone);
        ASSERT_TRUE(t.atRoundEnd);
        EXPECT_EQ(t.atRoundEnd->tricks.at(0).at(0), leader);
        EXPECT_EQ(t.atRoundEnd->tricks.size(), 9u);
    }
}

// Where the undo is not offered, or not now, a click changes nothing.
TEST(UndoLastStichTest, ClicksItCannotHonourChangeNothing) {
    enum class When { SettingOff, HostGame, NinthTrick, FirstTrickInPlay, DialogOpen, SecondClickAtOnce };
    const struct {
        When when;
        const char* what;
        bool offered;  // the button is shown at the moment of the click
    } cases[] = {
        {When::SettingOff, "UndoLastTick off", false},
        {When::HostGame, "a local-network game", false},
        {When::NinthTrick, "after the ninth trick", false},
        {When::FirstTrickInPlay, "the first trick is being played", false},
        {When::DialogOpen, "a dialog is open", true},
        {When::SecondClickAtOnce, "twice in a row, the replayed cards still moving", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoTable t("SchieberScene", 4, c.when != When::SettingOff,
                    c.when == When::HostGame ? GAME_MODE_HOST : GAME_MODE_OFFLINE);
        HintButtonController& undo = t.table->HintButton();
        bool clicked = false;
        const int trick = c.when == When::NinthTrick ? 9 : 3;
        const auto check = [&] {
            const RoundState before = RoundState::Of(*t.table);
            const State state = t.Client().CurrentState();
            EXPECT_EQ(undo.IsShown(), c.offered);
            EXPECT_FALSE(undo.OnClick());
            EXPECT_FALSE(undo.OnClick());
            EXPECT_TRUE(RoundState::Of(*t.table) == before);
            EXPECT_EQ(t.Client().CurrentState(), state);
            clicked = true;
        };
        if (c.when == When::FirstTrickInPlay) {
            ASSERT_TRUE(t.RunUntil([&] {
                const Spiel* spiel = t.table->Board().CurrentSpiel();
                return spiel && spiel->stiche.size() == 1 && spiel->stiche[0].cards.size() == 2;
            }));
            check();
        } else {
            t.beforeTouch = [&] {
                const Spiel* spiel = t.table->Board().CurrentSpiel();
                if (clicked || !spiel || static_cast<int>(spiel->stiche.size()) != trick) return false;
                if (!undo.CardsAtRest()) return true;
                if (c.when == When::DialogOpen) t.Client().isDialogActive = true;
                if (c.when == When::SecondClickAtOnce) {
                    EXPECT_TRUE(undo.OnClick());
                    EXPECT_FALSE(undo.CardsAtRest());
                }
                check();
                t.Client().isDialogActive = false;
                return false;
            };
            ASSERT_TRUE(t.RoundOver());
        }
        EXPECT_TRUE(clicked);
    }
}

// A refused click says so on the state line once, however often it is repeated.
TEST(UndoLastStichTest, ARefusalIsToldOnce) {
    UndoTable t("SchieberScene", 4);
    t.table->Parts().record.enabled = true;
    bool done = false;
    t.beforeTouch = [&] {
        const Spiel* spiel = t.table->Board().CurrentSpiel();
        if (done || !spiel || spiel->stiche.size() != 2 || !t.table->HintButton().CardsAtRest()) return false;
        t.Client().isDialogActive = true;
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.table->HintButton().OnClick());
        t.Client().isDialogActive = false;
        done = true;
        return false;
    };
    ASSERT_TRUE(t.RoundOver());
    EXPECT_EQ(t.table->Parts().record.Count("StateLine.ShowText " + t.texts.Get("undoNotPossible")), 1);
}

}  // namespace
}  // namespace varnok
