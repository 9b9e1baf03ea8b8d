// The undo button in a real window: offered after a trick with "UndoLastTick" on, taken by a
// press on it, never offered with the switch off. With VARNOK_SHOT_DIR set, the frame is saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../render/XvfbDisplay.h"
#include "DialogDriver.h"
#include "GameTestSupport.h"
#include "dialogs/TableButtonController.h"
#include "dialogs/TableDialogs.h"
#include "dialogs/TrumpfDialogController.h"
#include "render/ImageFiles.h"
#include "render/SceneRenderer.h"
#include "render/UiPictures.h"
#include "app/game/TablePictures.h"

namespace varnok {
namespace {

class UndoButtonWindowTest : public test::XvfbSuite<> {
protected:
    void SetUp() override {
        if (!XvfbRunning()) GTEST_SKIP() << "Xvfb is not available";
        std::string error;
        window = SdlWindow::Open(test::TestWindowOptions(), &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<SceneRenderer>(window->Renderer());
        TablePictures::Install(*renderer);
        UiPictures::Install(*renderer);
    }
    // Plays the own seat and answers the dialogs until `done` holds.
    static bool PlayUntil(test::HeadlessGame& game, const std::function<bool()>& done) {
        return game.loop.AdvanceUntil(
            [&] {
                if (done()) return true;
                if (test::StepOwnSeat(game, test::SignChoice::PassFirst)) return false;
                const State state = game.Client().CurrentState();
                if ((state == State::WaitingForTouch || state == State::ReadyToStart) &&
                    game.session->Table().HintButton().CardsAtRest())
                    game.Client().ScreenTouched();
                return false;
            },
            600.0);
    }
    static bool TrickEnded(test::HeadlessGame& game, std::size_t tricks) {
        const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
        return game.Client().CurrentState() == State::WaitingForTouch && spiel && spiel->stiche.size() == tricks &&
               spiel->stiche.back().IsComplete() && game.session->Table().HintButton().CardsAtRest();
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SceneRenderer> renderer;
};

TEST_F(UndoButtonWindowTest, APressOnTheOfferedButtonTakesTheTrickBack) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"AutoResume", 0}});
    game.preferences.Set(Keys::UNDO_LAST_TICK, true);
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    TableDialogs& dialogs = *game.session->Dialogs();
    TableButtonController& undo = dialogs.UndoButton();
    EXPECT_FALSE(undo.IsShown());
    ASSERT_TRUE(PlayUntil(game, [&] { return TrickEnded(game, 2); }));
    EXPECT_TRUE(undo.IsShown());
    renderer->Draw(game.GetScene());
    const RgbaImage image = window->ReadPixels();
    if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
        SavePng(image, std::filesystem::path(dir) / "undo-offered.png", nullptr);
    // The press goes where the window would send it: through the dialogs' layer.
    const Vec2 at = undo.Button().Position();
    EXPECT_TRUE(dialogs.OnPointer(UiPointerPhase::Press, 0, at));
    dialogs.OnPointer(UiPointerPhase::Release, 0, at);
    game.Frames(2);
    const Spiel* spiel = game.session->Table().Board().CurrentSpiel();
    EXPECT_EQ(spiel->stiche.size(), 1u) << "the second trick has been taken back";
    EXPECT_EQ(game.Client().CurrentState(), State::WaitingForTouch);
    // The cards of the trick taken back are on their way home; the first trick lies on the table.
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.session->Table().HintButton().CardsAtRest(); }, 10.0));
    renderer->Draw(game.GetScene());
    if (const char* dir = std::getenv("VARNOK_SHOT_DIR"); dir && *dir)
        SavePng(window->ReadPixels(), std::filesystem::path(dir) / "undo-done.png", nullptr);
    EXPECT_EQ(game.Own().cardStack.size(), 8u);
}

TEST_F(UndoButtonWindowTest, WithTheSwitchOffTheButtonIsNeverOffered) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"AutoResume", 0}});
    game.preferences.Set(Keys::UNDO_LAST_TICK, false);
    TableDialogs& dialogs = *game.session->Dialogs();
    bool everShown = false;
    Subscription watch = game.loop.OnFrame([&](float) { everShown |= dialogs.UndoButton().IsShown(); });
    ASSERT_TRUE(PlayUntil(game, [&] { return TrickEnded(game, 4); }));
    EXPECT_FALSE(everShown);
}

// The button stays through the trick's way off the table (here by the auto-continue timer) and
// the own lead; a press then takes the trick back and lays it on the table again. The next
// card played takes the button away.
TEST_F(UndoButtonWindowTest, TheButtonStaysUntilTheNextCardIsPlayed) {
    GameSessionOptions options;
    options.seed = 7;
    options.dialogs = true;
    test::HeadlessGame game(options, {{"AutoResume", 1}});
    game.preferences.Set(Keys::UNDO_LAST_TICK, true);
    game.session->SetPixelSize(window->PixelWidth(), window->PixelHeight());
    TableDialogs& dialogs = *game.session->Dialogs();
    TableButtonController& undo = dialogs.UndoButton();
    const Spiel* spiel = nullptr;
    auto ownLeadAwaited = [&] {
        spiel = game.session->Table().Board().CurrentSpiel();
        return game.Client().CurrentState() == State::PlayingHumanCard && spiel && spiel->stiche.size() >= 2 &&
               spiel->stiche.back().cards.empty() && game.session->Table().HintButton().CardsAtRest();
    };
    // Until a trick has been cleared with the own seat to lead the next (melds being shown hide
    // the button, as they cover the table).
    bool hiddenWhileTrickWasOnTheTable = false;
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            if (ownLeadAwaited()) return true;
            const Spiel* now = game.session->Table().Board().CurrentSpiel();
            if (now && !now->stiche.empty() && now->stiche.back().IsComplete() && now->stiche.size() <= 8 &&
                game.Client().CurrentState() == State::WaitingForTouch && !undo.IsShown() &&
                game.session->Table().Authority()->ServerState() == State::EndOfStich)
                hiddenWhileTrickWasOnTheTable = true;
            test::StepOwnSeat(game, test::SignChoice::PassFirst);
            return false;
        },
        600.0));
    EXPECT_FALSE(hiddenWhileTrickWasOnTheTable);
    const std::size_t completed = spiel->stiche.size() - 1;
    ASSERT_TRUE(undo.IsShown()) << "the cleared trick is still offered while the own lead is awaited";
    const Vec2 at = undo.Button().Position();
    EXPECT_TRUE(dialogs.OnPointer(UiPointerPhase::Press, 0, at));
    dialogs.OnPointer(UiPointerPhase::Release, 0, at);
    game.Frames(2);
    spiel = game.session->Table().Board().CurrentSpiel();
    ASSERT_EQ(spiel->stiche.size(), completed - 1) << "the trick before the own lead has been taken back";
    EXPECT_EQ(game.Client().CurrentState(), State::WaitingForTouch);
    EXPECT_EQ(game.Own().cardStack.size(), 9u - (completed - 1));
    // Played again, the same trick ends and is offered again; the next card takes the button.
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] {
            test::StepOwnSeat(game, test::SignChoice::PassFirst);
            const Spiel* now = game.session->Table().Board().CurrentSpiel();
            return now->stiche.size() == completed + 1 && !now->stiche.back().cards.empty();
        },
        600.0));
    EXPECT_FALSE(undo.IsShown());
    renderer->Draw(game.GetScene());
}

}  // namespace
}  // namespace varnok
