// The timers against the window's dialogs: a step that comes while a dialog is open or closing
// neither swallows the player's answer nor leaves the game waiting for a touch nobody asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "dialogs/EndDialogController.h"
#include "dialogs/QuestionDialogController.h"
#include "dialogs/SendLogDialogController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "rules/Spiel.h"
#include "ui/UiPopup.h"
#include "ui/UiSlider.h"

namespace varnok {
namespace {

std::unique_ptr<test::HeadlessGame> Game(const char* scene, std::uint64_t seed,
                                         std::vector<std::pair<const char*, int>> settings = {}) {
    GameSessionOptions options;
    options.seed = seed;
    options.sceneName = scene;
    options.dialogs = true;
    return std::make_unique<test::HeadlessGame>(options, std::move(settings));
}

// Plays the own seat through the dialogs until `done` holds.
bool PlayUntil(test::HeadlessGame& game, const std::function<bool()>& done) {
    return game.loop.AdvanceUntil(
        [&] {
            if (done()) return true;
            StepOwnSeat(game, test::SignChoice::FirstOpen);
            return false;
        },
        600.0);
}

// AutoResume on: the touch the timer gives after a trick waits while a modal dialog is open
// (the table would ignore it) and comes once the dialog has closed.
TEST(AutoContinueAtDialogsTest, TheTouchWaitsForAModalDialogAndComesOnceItHasClosed) {
    const struct {
        const char* what;
        std::function<void(TableDialogs&)> open;
        std::function<void(TableDialogs&)> close;
    } cases[] = {
        {"the quit question, answered no", [](TableDialogs& d) { d.AskToQuit(); },
         [](TableDialogs& d) { d.Quit().RightButton().Click(); }},
        {"the send-log dialog, closed", [](TableDialogs& d) { d.SendLog().Show(); },
         [](TableDialogs& d) { d.SendLog().Hide(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = Game("SchieberScene", 5);
        TableDialogs& dialogs = *game->session->Dialogs();
        int touches = 0;
        game->session->Table().onRequest = [&](int number, const std::string&) { touches += number == 54; };
        ASSERT_TRUE(PlayUntil(*game, [&] {
            const Spiel* spiel = game->session->Table().Board().CurrentSpiel();
            return game->Client().CurrentState() == State::WaitingForTouch && spiel && spiel->stiche.size() == 1 &&
                   spiel->stiche[0].IsComplete();
        }));
        c.open(dialogs);
        ASSERT_TRUE(game->Client().isDialogActive);
        // Well past the 3.5 seconds the timer waits after a trick.
        game->Frames(8 * 60);
        EXPECT_EQ(game->Client().CurrentState(), State::WaitingForTouch);
        EXPECT_EQ(touches, 0);
        c.close(dialogs);
        // The closing dialog still holds the table; the touch comes within a step of its end.
        ASSERT_TRUE(game->loop.AdvanceUntil([&] { return !game->Client().isDialogActive; }, 2.0));
        EXPECT_EQ(touches, 0);
        ASSERT_TRUE(game->loop.AdvanceUntil([&] { return touches > 0; }, 1.5)) << "the game waits for a touch";
        EXPECT_EQ(touches, 1);
    }
}

// The player answers in time and the allowance would run out while the dialog closes: his answer
// goes out, once, and the timer's does not.
// AutoResume on: the timer never closes a game's result. The sheet waits for the person, with
// "Finish the round" while the round has tricks left, and after it the game goes on by itself.
TEST(AutoContinueAtDialogsTest, AGamesResultWaitsForThePerson) {
    const struct {
        const char* scene;
        std::vector<std::pair<const char*, int>> settings;
        bool finishOffered;
    } cases[] = {
        {"DifferenzlerScene", {{"TargetGames", 2}}, false},
        {"SchieberScene", {{"TargetPoints", 300}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        auto game = Game(c.scene, 4, c.settings);
        TableDialogs& dialogs = *game->session->Dialogs();
        EndDialogController& end = dialogs.End();
        ASSERT_TRUE(PlayUntil(*game, [&] { return end.Popup().IsSettledOpen(); }));
        if (c.finishOffered) {
            ASSERT_NE(end.RightButton(), nullptr);
            EXPECT_TRUE(end.RightButton()->IsShown());
        }
        // Two minutes later the result is still there and no new game is asked about.
        game->loop.Advance(120.0);
        EXPECT_TRUE(end.Popup().IsSettledOpen());
        EXPECT_FALSE(dialogs.NewGame().IsShowing());
        if (c.finishOffered) EXPECT_TRUE(end.RightButton()->IsShown());
        // The person closes it; then the next game is asked about without another touch.
        if (end.HasLeftButton()) end.LeftButton()->Click();
        else game->Client().ScreenTouched();
        EXPECT_TRUE(game->loop.AdvanceUntil([&] { return dialogs.NewGame().Popup().IsSettledOpen(); }, 30.0));
    }
}

TEST(AutoPlayAtDialogsTest, AnAnswerGivenWhileTheTimeRunsOutIsThePlayersOwn) {
    enum class Dialog { Trumpf, Ansage, NewGameNo };
    const struct {
        const char* what;
        const char* scene;
        Dialog dialog;
    } cases[] = {
        {"a trump sign", "SchieberScene", Dialog::Trumpf},
        {"an announcement", "DifferenzlerScene", Dialog::Ansage},
        {"no to another game", "SchieberScene", Dialog::NewGameNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = Game(c.scene, 3, {{"Targettype", 1}, {"TargetRounds", 4}, {"AutoResume", 0}});
        TableDialogs& dialogs = *game->session->Dialogs();
        GameController& client = game->Client();
        std::vector<std::string> sent;
        game->session->Table().onRequest = [&](int number, const std::string& payload) {
            sent.push_back(std::to_string(number) + " " + payload);
        };
        std::string expected;
        if (c.dialog == Dialog::NewGameNo) {
            test::PlayThrough(*game, [](const DialogPanel&, const char*) {});
            ASSERT_TRUE(dialogs.NewGame().Popup().IsSettledOpen());
        } else {
            ASSERT_TRUE(PlayUntil(*game, [&] { return dialogs.Trumpf().Popup().IsSettledOpen(); }));
            game->Frames(60);  // the hand has landed
        }
        client.autoPlayEveryMode = true;
        AutoPlayTimer& timer = game->session->Table().AutoPlay();
        timer.SetTimeLimit(1);
        timer.Resume();
        timer.StartTimer();  // shows the last second at once
        ASSERT_EQ(timer.timer, 0);
        sent.clear();
        // The player's answer differs from what the timer would give.
        TrumpfDialogController& trumpf = dialogs.Trumpf();
        if (c.dialog == Dialog::Trumpf) {
            const std::string computer = client.ComputerTrumpfChoice();
            int sign = -1;
            for (int i = 0; i < TrumpfDialogController::PASS_POSITION && sign < 0; ++i)
                if (trumpf.Sign(i).IsShown() && std::to_string(i) != computer) sign = i;
            ASSERT_GE(sign, 0);
            trumpf.Sign(sign).Click();
            expected = "53 " + std::to_string(sign) + ",-";
        } else if (c.dialog == Dialog::Ansage) {
            const int computer = client.ComputerAnsageChoice();
            const int points = computer > 80 ? computer - 30 : computer + 30;
            trumpf.AnsageSlider()->SetValue(static_cast<float>(points));
            trumpf.OkButton()->Click();
            expected = "57 " + std::to_string(client.myPlayerNumber) + "," + std::to_string(points);
        } else {
            dialogs.NewGame().RightButton().Click();
        }
        game->Frames(2);
        const bool closing = c.dialog == Dialog::NewGameNo ? dialogs.NewGame().IsShowing() : trumpf.IsShowing();
        ASSERT_TRUE(closing);
        timer.Step();  // the second is up, the dialog still closing
        game->Frames(60);
        if (c.dialog == Dialog::NewGameNo) {
            EXPECT_TRUE(game->session->LeaveRequested());
            EXPECT_TRUE(sent.empty()) << "the next game was started: " << sent.front();
        } else {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), expected);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), sent.front()), 1);
        }
        EXPECT_FALSE(dialogs.AnyOpen());
    }
}

}  // namespace
}  // namespace varnok
