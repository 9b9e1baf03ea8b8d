// The auto-play, auto-continue and hint timers on the table's virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "rules/Spiel.h"
#include "rules/Types.h"
#include "scoring/ScoreBoardModel.h"
#include "table/AutoContinueTimer.h"
#include "table/CardController.h"
#include "table/TableScene.h"

namespace varnok {
namespace {

// An offline table whose seat 0 is the player; the trump dialog is answered with the
// computer's choice in the next frame unless `answerTrumpf` is off.
struct PlayerTable {
    explicit PlayerTable(const char* scene = "SchieberScene", std::uint64_t seed = 5) {
        TableSceneOptions options;
        options.sceneName = scene;
        options.seed = seed;
        table = std::make_unique<TableScene>(loop, preferences, texts, options);
        table->onRequest = [this](int number, const std::string& payload) {
            requests.push_back(std::to_string(number) + " " + payload);
        };
        table->Parts().trumpfDialog.onShow = [this] {
            if (!answerTrumpf) return;
            loop.Delay(0.0, [this] {
                GameController& client = table->Client();
                if (client.CurrentState() != State::WaitingForTrumpf) return;
                if (IsDifferenzler(table->Board().gameType))
                    client.OnAnsagePointsChoose(client.ComputerAnsageChoice());
                else
                    client.OnTrumpfChoose(client.ComputerTrumpfChoice());
            });
        };
    }
    GameController& Client() { return table->Client(); }
    // Touches at once until the state is reached; false if it is not within a minute.
    bool PlayUntil(State state) {
        Subscription touches = loop.OnFrame([this](float) {
            if (Client().CurrentState() == State::WaitingForTouch) Client().ScreenTouched();
        });
        if (Client().CurrentState() == State::ReadyToStart) Client().ScreenTouched();
        return loop.AdvanceUntil([&] { return Client().CurrentState() == state; }, 60.0);
    }
    int RequestsOf(int number) const {
        int n = 0;
        for (const auto& r : requests) n += r.rfind(std::to_string(number) + " ", 0) == 0;
        return n;
    }

    FrameLoop loop;
    Preferences preferences;
    Localisation texts;
    std::unique_ptr<TableScene> table;
    std::vector<std::string> requests;
    bool answerTrumpf = true;
};

std::vector<int> TimerMessages(const HeadlessRecord& record) {
    std::vector<int> shown;
    for (const auto& line : record.Matching("StateLine.ShowTimerMessage "))
        shown.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    return shown;
}

// ---- Auto-play: the allowances when the time runs out, and when the player acts in time.

TEST(AutoPlayTimerTest, AllowancesShrinkByTenWhenTheTimeRunsOutAndComeBackWhenThePlayerActs) {
    const struct {
        int fullLimit;
        std::vector<bool> actsInTime;  // per turn: the player acts after 2 seconds
        std::vector<int> allowances;   // the first number the state line shows each turn
    } cases[] = {
        {31, {false, false, false, false, false}, {31, 21, 11, 1, 1}},
        {30, {false, false, false, false}, {30, 20, 10, 10}},
        {31, {false, false, true, false}, {31, 21, 11, 31}},
        {31, {true, true}, {31, 31}},
        {11, {false, false, false}, {11, 1, 1}},
        {10, {false, false}, {10, 10}},
    };
    for (const auto& c : cases) {
        PlayerTable t;
        AutoPlayTimer& timer = t.table->AutoPlay();
        timer.SetTimeLimit(c.fullLimit);
        timer.StartTimer();
        HeadlessRecord& record = t.table->Parts().record;
        std::vector<int> seen;
        for (bool inTime : c.actsInTime) {
            record.Clear();
            timer.Resume();
            const double start = t.loop.Now();
            if (inTime) {
                t.loop.Advance(2.0);
                timer.Pause();
            } else {
                // Not acting: it counts T .. 1 and acts on the next step, then pauses.
                ASSERT_TRUE(t.loop.AdvanceUntil([&] { return timer.paused; }, 100.0));
            }
            const std::vector<int> shown = TimerMessages(record);
            ASSERT_FALSE(shown.empty());
            seen.push_back(shown.front());
            if (!inTime) {
                EXPECT_EQ(static_cast<int>(shown.size()), shown.front());
                EXPECT_EQ(shown.back(), 1);
                EXPECT_NEAR(t.loop.Now() - start, shown.front() + 1, 1.0);
            }
        }
        EXPECT_EQ(seen, c.allowances) << "full limit " << c.fullLimit;
    }
}

TEST(AutoPlayTimerTest, PausedOrStoppedItNeitherCountsNorActs) {
    PlayerTable t;
    AutoPlayTimer& timer = t.table->AutoPlay();
    timer.StartTimer();
    t.loop.Advance(40.0);  // never resumed
    EXPECT_TRUE(TimerMessages(t.table->Parts().record).empty());
    timer.Resume();
    t.loop.Advance(3.0);
    timer.StopTimer();
    const auto shownBefore = TimerMessages(t.table->Parts().record).size();
    t.loop.Advance(60.0);
    EXPECT_EQ(TimerMessages(t.table->Parts().record).size(), shownBefore);
    EXPECT_FALSE(timer.paused);
    EXPECT_FALSE(timer.Running());
}

// When the time runs out the timer answers for the player as the computer would, through the
// same requests a tap would send.
TEST(AutoPlayTimerTest, RunningOutAnswersTheAskingRequestInEveryVariant) {
    const struct {
        const char* scene;
        State asked;
        int request;
    } cases[] = {
        {"SchieberScene", State::PlayingHumanCard, 52},
        {"CoiffeurScene", State::PlayingHumanCard, 52},
        {"DifferenzlerScene", State::PlayingHumanCard, 52},
        {"SchieberScene", State::WaitingForTrumpf, 53},
        {"CoiffeurScene", State::WaitingForTrumpf, 53},
        {"DifferenzlerScene", State::WaitingForTrumpf, 57},
    };
    for (const auto& c : cases) {
        bool tried = false;
        for (std::uint64_t seed = 1; seed <= 8 && !tried; ++seed) {
            PlayerTable t(c.scene, seed);
            t.answerTrumpf = c.asked != State::WaitingForTrumpf;
            if (!t.PlayUntil(c.asked)) continue;  // this deal asks someone else first
            // A trump choice is asked of the own seat only when it is its turn to choose.
            if (c.asked == State::WaitingForTrumpf && !t.table->Parts().trumpfDialog.showing) continue;
            const int before = t.RequestsOf(c.request);
            AutoPlayTimer& timer = t.table->AutoPlay();
            timer.SetTimeLimit(3);
            timer.StartTimer();
            timer.Resume();
            t.loop.Advance(3.5);
            EXPECT_EQ(t.RequestsOf(c.request), before) << c.scene << ": acted before its time";
            t.loop.Advance(2.0);
            EXPECT_EQ(t.RequestsOf(c.request), before + 1) << c.scene << " seed " << seed;
            // A pass asks again (the partner chooses), so only the card leaves its state for sure.
            if (c.asked == State::PlayingHumanCard) EXPECT_NE(t.Client().CurrentState(), c.asked) << c.scene;
            EXPECT_TRUE(timer.paused);
            EXPECT_EQ(timer.timeLimit, 3);  // 10 or less: not lowered further
            tried = true;
        }
        EXPECT_TRUE(tried) << c.scene << ": no seed asked the player";
    }
}

// ---- Auto-continue: on which step after the resume the touch comes.

TEST(AutoContinueTimerTest, ALimitActsOnTheStepAfterTheCountReachesIt) {
    const struct {
        float limit;
        double resumeAfter;  // seconds after the routine's step
        int touchAfterSteps;  // the player touches after this many steps (-1: never)
        int actingStep;       // the step after the resume that touches (0: none)
    } cases[] = {
        {3.5f, 0.0, -1, 5},
        {10.0f, 0.0, -1, 11},
        {3.5f, 0.5, -1, 5},
        {1.0f, 0.25, -1, 2},
        {0.0f, 0.0, -1, 1},
        {3.5f, 0.0, 3, 0},
        {10.0f, 0.5, 10, 0},
    };
    for (const auto& c : cases) {
        FrameLoop loop;
        int touches = 0;
        int stepsAtTouch = -1;
        AutoContinueTimer timer(loop, [&] { ++touches; });
        loop.Advance(3.0 + c.resumeAfter);  // a few idle steps first
        timer.Resume(c.limit);
        // Step k after the resume falls on whole seconds.
        const double firstStep = 4.0;
        for (int step = 1; step <= 15; ++step) {
            loop.Advance(firstStep + (step - 1) - loop.Now() + 0.01);
            if (touches == 1 && stepsAtTouch < 0) stepsAtTouch = step;
            if (step == c.touchAfterSteps) timer.Pause();
        }
        EXPECT_EQ(touches, c.actingStep ? 1 : 0) << "limit " << c.limit;
        if (c.actingStep) EXPECT_EQ(stepsAtTouch, c.actingStep) << "limit " << c.limit;
        EXPECT_TRUE(timer.paused);
    }
}

// With "AutoResume" on, a whole offline game of the computer seats plays on with nobody touching;
// off, the table waits for the touch as long as it takes.
TEST(AutoContinueTimerTest, AutoResumeDecidesWhetherTheTableWaitsForATouch) {
    for (bool autoResume : {true, false}) {
        FrameLoop loop;
        Preferences preferences;
        preferences.Set(Keys::AUTO_RESUME, autoResume);
        preferences.Set(Keys::TARGET_TYPE, 1);
        preferences.Set(Keys::TARGET_ROUNDS, 1);
        Localisation texts;
        TableSceneOptions options;
        options.seed = 9;
        options.computerSeat0 = true;
        TableScene table(loop, preferences, texts, options);
        table.Parts().record.enabled = false;
        bool over = false;
        table.Parts().newGameDialog.onShow = [&] { over = true; };
        table.Parts().trumpfDialog.onShow = [&] {
            loop.Delay(0.0, [&] { table.Client().OnTrumpfChoose(table.Client().ComputerTrumpfChoice()); });
        };
        table.Client().ScreenTouched();
        const bool finished = loop.AdvanceUntil([&] { return over; }, 3000.0);
        EXPECT_EQ(finished, autoResume);
        if (!autoResume) {
            EXPECT_EQ(table.Client().CurrentState(), State::WaitingForTouch);
            EXPECT_TRUE(table.AutoContinue().paused);
        }
    }
}

TEST(AutoContinueTimerTest, TheAllowancesAreTheTableLoopsDurations) {
    // Each trick and round result waits its allowance for a touch nobody gives: the table's loop
    // says how long.
    const auto gameTime = [](float afterTrick, float afterRound) {
        FrameLoop loop;
        loop.GetDurations().autoContinue = afterTrick;
        loop.GetDurations().autoContinueAfterSpiel = afterRound;
        Preferences preferences;
        preferences.Set(Keys::AUTO_RESUME, true);
        preferences.Set(Keys::TARGET_TYPE, 1);
        preferences.Set(Keys::TARGET_ROUNDS, 1);
        Localisation texts;
        TableSceneOptions options;
        options.seed = 9;
        options.computerSeat0 = true;
        TableScene table(loop, preferences, texts, options);
        table.Parts().record.enabled = false;
        bool over = false;
        table.Parts().newGameDialog.onShow = [&] { over = true; };
        table.Parts().trumpfDialog.onShow = [&] {
            loop.Delay(0.0, [&] { table.Client().OnTrumpfChoose(table.Client().ComputerTrumpfChoice()); });
        };
        table.Client().ScreenTouched();
        EXPECT_TRUE(loop.AdvanceUntil([&] { return over; }, 3000.0));
        return loop.Now();
    };
    const double usual = gameTime(3.5f, 10.0f);
    const double shorter = gameTime(1.0f, 2.0f);
    // Every trick 2.5 s sooner, every round's result 8 s sooner: at least one round's worth.
    EXPECT_GT(usual - shorter, 9 * 2.5 + 8.0 - 1.0) << usual << " against " << shorter;
}

// ---- The hint: about five seconds into the turn, then about every four, until a card is played.

TEST(HintTimerTest, PointsAtTheComputersCardAfterFiveSecondsAndAgainEveryFourUntilACardIsPlayed) {
    for (bool animation : {false, true}) {
        PlayerTable t;
        t.preferences.Set(Keys::SHOW_HINT, true);
        t.preferences.Set(Keys::ANIMATION, animation);
        // After the own card the table then waits at the end of the trick: no new turn.
        t.preferences.Set(Keys::AUTO_RESUME, false);
        ASSERT_TRUE(t.PlayUntil(State::PlayingHumanCard));
        const double turnStart = t.loop.Now();
        HeadlessRecord& record = t.table->Parts().record;
        std::vector<double> hints;
        bool pointed = false;
        Subscription watch = t.loop.OnFrame([&](float) {
            const int n = record.Count("HintTimer.Resume 3.000000");
            if (n > static_cast<int>(hints.size())) hints.push_back(t.loop.Now() - turnStart);
        });
        PlayerController& own = t.Client().Seat(0);
        const int index = t.Client().ChooseCardIndex(0);
        ASSERT_GE(index, 0);
        auto* hinted = dynamic_cast<CardController*>(own.cardStack[index]);
        ASSERT_NE(hinted, nullptr);
        Subscription look = t.loop.OnFrame([&](float) {
            pointed |= animation ? hinted->IsPunching() : hinted->IsBlinking();
        });
        t.loop.Advance(14.0);
        ASSERT_GE(hints.size(), 3u);
        EXPECT_GE(hints[0], 5.0);
        EXPECT_LE(hints[0], 6.5);
        EXPECT_NEAR(hints[1] - hints[0], 4.0, 0.1);
        EXPECT_NEAR(hints[2] - hints[1], 4.0, 0.1);
        EXPECT_TRUE(pointed) << "animation " << animation;

        ASSERT_TRUE(t.Client().PlayOwnCard(*hinted));
        const std::size_t afterPlay = hints.size();
        t.loop.Advance(20.0);
        EXPECT_EQ(hints.size(), afterPlay);
        EXPECT_TRUE(t.table->Hint().paused);
    }
}

TEST(HintTimerTest, WithShowHintOffNothingIsPointedAt) {
    PlayerTable t;
    ASSERT_TRUE(t.PlayUntil(State::PlayingHumanCard));
    t.loop.Advance(20.0);
    EXPECT_EQ(t.table->Parts().record.Count("HintTimer.Resume 5.000000"), 0);
    EXPECT_TRUE(t.table->Hint().paused);
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// ---- Answers that come late, twice or too early.

// The timer answers the new-game question as the dialog's confirm button would: the dialog
// closes and the next game starts once, and the player's own confirm after it starts nothing.
TEST(AutoPlayTimerTest, TheNewGameQuestionIsAnsweredOnceAndTheDialogCloses) {
    FrameLoop loop;
    Preferences preferences;
    preferences.Set(Keys::TARGET_TYPE, 1);
    preferences.Set(Keys::TARGET_ROUNDS, 4);
    Localisation texts;
    TableSceneOptions options;
    options.seed = 2;
    options.computerSeat0 = true;
    TableScene table(loop, preferences, texts, options);
    GameController& client = table.Client();
    client.autoPlayEveryMode = true;
    table.Parts().trumpfDialog.onShow = [&] {
        loop.Delay(0.0, [&] { client.OnTrumpfChoose(client.ComputerTrumpfChoice()); });
    };
    int receipts = 0;
    table.onRequest = [&](int number, const std::string&) { receipts += number == 55; };
    Subscription touches = loop.OnFrame([&](float) {
        if (client.CurrentState() == State::WaitingForTouch) client.ScreenTouched();
    });
    table.AutoPlay().SetTimeLimit(2);
    table.AutoPlay().StartTimer();
    client.ScreenTouched();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return client.CurrentState() == State::NewPartie; }, 5000.0));
    EXPECT_TRUE(table.Parts().newGameDialog.showing);
    const int before = receipts;
    ASSERT_TRUE(loop.AdvanceUntil([&] { return receipts > before; }, 10.0));
    EXPECT_FALSE(table.Parts().newGameDialog.showing);
    EXPECT_NE(client.CurrentState(), State::NewPartie);
    const int started = receipts;
    client.StartNewGame();  // the dialog's own confirm, too late
    EXPECT_EQ(receipts, started);
    EXPECT_EQ(table.Board().spiele.size(), 1u) << "the next game has dealt its first round once";
}

// A trump choice or announcement that arrives after the timer has answered (the dialog was
// closing when the time ran out) sends nothing.
TEST(AutoPlayTimerTest, AnAnswerAfterTheTimersIsIgnored) {
    const struct {
        const char* scene;
        int request;
    } cases[] = {{"SchieberScene", 53}, {"CoiffeurScene", 53}, {"DifferenzlerScene", 57}};
    for (const auto& c : cases) {
        bool tried = false;
        for (std::uint64_t seed = 1; seed <= 8 && !tried; ++seed) {
            PlayerTable t(c.scene, seed);
            t.answerTrumpf = false;
            if (!t.PlayUntil(State::WaitingForTrumpf) || !t.table->Parts().trumpfDialog.showing) continue;
            AutoPlayTimer& timer = t.table->AutoPlay();
            t.Client().autoPlayEveryMode = true;
            timer.SetTimeLimit(1);
            timer.StartTimer();
            timer.Resume();
            const int before = t.RequestsOf(c.request);
            ASSERT_TRUE(t.loop.AdvanceUntil([&] { return t.RequestsOf(c.request) > before; }, 10.0)) << c.scene;
            if (t.Client().CurrentState() == State::WaitingForTrumpf) continue;  // asked again: another case
            if (c.request == 57) t.Client().OnAnsagePointsChoose(40);
            else t.Client().OnTrumpfChoose("0");
            EXPECT_EQ(t.RequestsOf(c.request), before + 1) << c.scene;
            tried = true;
        }
        EXPECT_TRUE(tried) << c.scene;
    }
}

// With the shortest allowance the Differenzler announcement would fall into the deal: the timer
// waits until the own hand has been laid out, so the last card's arrival is not taken for the
// arrival of another card.
TEST(AutoPlayTimerTest, TheAnswerWaitsForTheOwnHandToBeLaidOut) {
    PlayerTable t("DifferenzlerScene", 3);
    t.answerTrumpf = false;
    GameController& client = t.Client();
    client.autoPlayEveryMode = true;
    AutoPlayTimer& timer = t.table->AutoPlay();
    timer.SetTimeLimit(1);
    timer.StartTimer();
    int announcements = 0;
    bool handMoving = false;
    t.table->onRequest = [&](int number, const std::string&) {
        if (number != 57) return;
        ++announcements;
        for (Card* card : client.Seat(0).cardStack) handMoving |= CardController::FromCard(card)->isMoving;
    };
    // The announcement is asked for while the hand is still fanning out.
    ASSERT_TRUE(t.PlayUntil(State::WaitingForTrumpf));
    bool dealing = false;
    for (Card* card : client.Seat(0).cardStack) dealing |= CardController::FromCard(card)->isMoving;
    ASSERT_TRUE(dealing);
    // The time runs out now: the step waits, and a later one answers once the hand lies still.
    timer.Resume();
    timer.timer = 0;
    timer.Step();
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(timer.paused);
    ASSERT_TRUE(t.loop.AdvanceUntil([&] { return announcements > 0; }, 10.0));
    EXPECT_FALSE(handMoving);
    EXPECT_TRUE(t.loop.AdvanceUntil([&] { return client.CurrentState() == State::PlayingHumanCard; }, 60.0));
}

}  // namespace
}  // namespace varnok
