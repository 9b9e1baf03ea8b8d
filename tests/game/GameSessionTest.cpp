// The game window's table without a window: whole games, the person's pointer, the stored mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameTestSupport.h"
#include "table/HeadlessParts.h"

namespace varnok {
namespace {

using test::HeadlessGame;

// Plays the bottom seat by dragging a card up whenever it is its turn, until `done` holds.
bool PlayByDrag(HeadlessGame& game, const std::function<bool()>& done, double maxSeconds, int* played) {
    const double end = game.loop.Now() + maxSeconds;
    while (game.loop.Now() < end) {
        if (done()) return true;
        if (game.Client().CurrentState() == State::PlayingHumanCard) {
            const std::vector<CardId> cards = game.PressableCards();
            if (!cards.empty()) {
                game.DragCard(cards.front(), 80.0f);
                if (!game.LeftTheFan(cards.front())) return false;
                ++*played;
            }
        }
        game.loop.Advance(GameWindow::VIRTUAL_FRAME_SECONDS);
    }
    return done();
}

TEST(GameSessionTest, PersonPlaysAWholeGameByDraggingAgainstThreeComputerSeats) {
    HeadlessGame game(11);
    TableScene& table = game.session->Table();
    int rounds = 0;
    int best = 0;
    int ownCardsPlayed = 0;
    table.onMessage = [&](int number, const std::string& payload) {
        if (number == 15) ++rounds;
        if (number == 1 && payload.size() > 2 && payload.substr(payload.size() - 2) == ",0") ++ownCardsPlayed;
    };
    table.afterMessage = [&](int number, const std::string&) {
        if (number == 18)
            best = std::max(table.Board().GetTeamPartieTotalPoints(1), table.Board().GetTeamPartieTotalPoints(2));
    };
    int played = 0;
    ASSERT_TRUE(PlayByDrag(game, [&] { return game.session->GamesFinished() >= 1; }, 4000.0, &played))
        << "state " << StateName(game.Client().CurrentState()) << " after " << played << " cards";
    // Every card of the bottom seat was dragged by the person and taken by the authority, nine
    // a round, until a team reached the target (which may end the last round early).
    EXPECT_GE(rounds, 1);
    EXPECT_EQ(ownCardsPlayed, played);
    EXPECT_GE(played, rounds * 9);
    EXPECT_LE(played, rounds * 9 + 9);
    EXPECT_GE(best, table.Board().target.value);
}

TEST(GameSessionTest, WatchPlaysAGameToTheEndAndStartsTheNext) {
    HeadlessGame game(5, /*watch=*/true);
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.session->GamesFinished() >= 1; }, 4000.0))
        << StateName(game.Client().CurrentState());
    EXPECT_EQ(game.session->GamesStarted(), 1);
    game.loop.Advance(GameSession::NEW_GAME_PAUSE + 0.1);
    EXPECT_EQ(game.session->GamesStarted(), 2);
    EXPECT_NE(game.Client().CurrentState(), State::NewPartie);
    // The second game deals and plays on.
    ASSERT_TRUE(game.WaitFor(State::PlayingOnlineCard, 60.0));
}

TEST(GameSessionTest, WatchGoesOnWithoutTheAutoContinueTimer) {
    HeadlessGame game(5, /*watch=*/true, {{"AutoResume", "0"}});
    ASSERT_TRUE(game.loop.AdvanceUntil(
        [&] { return game.session->Table().Board().spiele.size() >= 2; }, 600.0));
}

TEST(GameSessionTest, TheFirstGameIsDealtAtOnceAndTheBottomSeatsTrumpIsTheComputers) {
    HeadlessGame game(3);
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.Own().cardStack.size() == 9; }, 1.0));
    // Seat 0 chooses trump in some round; the table never stays in the choice.
    HeadlessTrumpfDialog& dialog = game.session->Table().Parts().trumpfDialog;
    for (int round = 0; round < 40 && dialog.shownCount == 0; ++round) {
        int played = 0;
        const std::size_t rounds = game.session->Table().Board().spiele.size();
        ASSERT_TRUE(PlayByDrag(
            game, [&] { return dialog.shownCount > 0 || game.session->Table().Board().spiele.size() > rounds; },
            600.0, &played));
    }
    ASSERT_GT(dialog.shownCount, 0);
    EXPECT_EQ(game.Client().CurrentState(), State::WaitingForTrumpf);
    game.loop.Advance(GameSession::TRUMPF_CHOICE_PAUSE + 0.05);
    EXPECT_NE(game.Client().CurrentState(), State::WaitingForTrumpf);
    EXPECT_FALSE(dialog.showing);
    EXPECT_FALSE(game.session->Table().Board().CurrentSpiel()->trumpfColor.IsNone());
}

TEST(GameSessionTest, ADragReleasedTwentyPixelsUpReturnsTheCardAndTwentyOnePlaysIt) {
    HeadlessGame game(11);
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    std::vector<CardId> cards = game.PressableCards();
    ASSERT_FALSE(cards.empty());
    const CardId id = cards.front();
    SceneObject& object = game.Object(id);
    const Vec3 place = object.Position();
    const float turn = object.LocalTurn();
    const int order = object.SortingOrder();

    game.DragCard(id, 20.0f);
    EXPECT_TRUE(game.Own().HasCard(id));
    EXPECT_EQ(game.Client().CurrentState(), State::PlayingHumanCard);
    EXPECT_FLOAT_EQ(object.LocalTurn(), turn);
    EXPECT_EQ(object.SortingOrder(), order);
    // Back at the card speed: a fraction of a second for the few pixels it was lifted.
    game.loop.Advance(0.5);
    EXPECT_NEAR(object.Position().x, place.x, 1e-4);
    EXPECT_NEAR(object.Position().y, place.y, 1e-4);

    game.DragCard(id, 21.5f);
    EXPECT_TRUE(game.LeftTheFan(id));
    EXPECT_EQ(game.Client().CurrentState(), State::HumanCardPlayed);
    // The trick takes it from the authority's relay, which answers its landing.
    EXPECT_FALSE(game.InTrick(id));
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.InTrick(id); }, 2.0));
    EXPECT_TRUE(game.LeftTheFan(id));
    EXPECT_TRUE(game.session->Table().TableCard(id).isPlayed);
}

TEST(GameSessionTest, APlainClickInDragModeLeavesTheCardInTheHand) {
    HeadlessGame game(11);
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const CardId id = game.PressableCards().at(0);
    const Vec3 place = game.Object(id).Position();
    // Only a release more than 20 pixels above the press plays a dragged card.
    game.DragCard(id, 0.0f);
    EXPECT_TRUE(game.Own().HasCard(id));
    EXPECT_EQ(game.Client().CurrentState(), State::PlayingHumanCard);
    EXPECT_FALSE(game.session->Input().DraggedCard());
    game.loop.Advance(0.5);
    EXPECT_NEAR(game.Object(id).Position().x, place.x, 1e-4);
    EXPECT_NEAR(game.Object(id).Position().y, place.y, 1e-4);
    // The same card can still be played by a drag.
    game.DragCard(id, 60.0f);
    EXPECT_TRUE(game.LeftTheFan(id));
}

TEST(GameSessionTest, ASecondFingerCannotTakeOverTheHeldCard) {
    HeadlessGame game(11);
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const std::vector<CardId> cards = game.PressableCards();
    ASSERT_GE(cards.size(), 2u);
    const Vec2 first = game.Object(cards[0]).Position().XY();
    const Vec2 second = game.Object(cards[1]).Position().XY();
    auto finger = [&](PointerPhase phase, Vec2 world, int id) {
        PointerEvent event = game.Pointer(phase, world);
        event.pointer = id;
        game.session->OnPointer(event);
    };
    finger(PointerPhase::Press, first, 1);
    ASSERT_EQ(game.session->Input().DraggedCard(), cards[0]);
    finger(PointerPhase::Press, second, 2);
    finger(PointerPhase::Drag, {second.x, second.y + 3.0f}, 2);
    finger(PointerPhase::Release, {second.x, second.y + 3.0f}, 2);
    EXPECT_EQ(game.session->Input().DraggedCard(), cards[0]);
    EXPECT_FALSE(game.LeftTheFan(cards[1]));
    finger(PointerPhase::Drag, {first.x, first.y + 3.0f}, 1);
    finger(PointerPhase::Release, {first.x, first.y + 3.0f}, 1);
    EXPECT_TRUE(game.LeftTheFan(cards[0]));
    EXPECT_FALSE(game.LeftTheFan(cards[1]));
}

TEST(GameSessionTest, ADraggedCardFollowsThePointerAboveTheFanUpright) {
    HeadlessGame game(11);
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const CardId id = game.PressableCards().at(0);
    SceneObject& object = game.Object(id);
    const Vec2 start = object.Position().XY();
    game.session->OnPointer(game.Pointer(PointerPhase::Press, start));
    ASSERT_EQ(game.session->Input().DraggedCard(), id);
    const Vec2 to{start.x + 1.0f, start.y + 2.0f};
    game.session->OnPointer(game.Pointer(PointerPhase::Drag, to));
    EXPECT_NEAR(object.Position().x, to.x, 1e-4);
    EXPECT_NEAR(object.Position().y, to.y, 1e-4);
    EXPECT_FLOAT_EQ(object.LocalTurn(), 0.0f);
    EXPECT_EQ(object.SortingOrder(), TableLayout::DRAG_ORDER);
    // The topmost card under the pointer is the dragged one.
    EXPECT_EQ(game.GetScene().HitTest(to), &object);
}

TEST(GameSessionTest, PressesThatMayNotPlayDoNothing) {
    HeadlessGame game(11);
    // Not the bottom seat's turn yet: the hand is dealt but nothing can be taken.
    ASSERT_TRUE(game.loop.AdvanceUntil([&] { return game.Own().cardStack.size() == 9; }, 2.0));
    ASSERT_NE(game.Client().CurrentState(), State::PlayingHumanCard);
    const CardId first = game.Own().cardStack.front()->id;
    EXPECT_FALSE(game.session->Input().PlayableCardAt(game.Object(first).Position().XY()));

    // Its turn: a card the rules forbid is not taken, and the hand stays whole.
    for (int attempt = 0; attempt < 200; ++attempt) {
        ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard, 600.0));
        for (const Card* card : game.Own().cardStack) {
            if (game.Own().IsCardPlayable(card->id)) continue;
            const std::size_t before = game.Own().cardStack.size();
            game.DragCard(card->id, 100.0f);
            EXPECT_EQ(game.Own().cardStack.size(), before);
            EXPECT_EQ(game.Client().CurrentState(), State::PlayingHumanCard);
            EXPECT_FALSE(game.session->Input().DraggedCard());
            return;
        }
        game.DragCard(game.PressableCards().at(0), 100.0f);
    }
    FAIL() << "no forbidden card came up";
}

TEST(GameSessionTest, TapModePlaysOnThePress) {
    HeadlessGame game(11, false, {{"DragAndDrop", "0"}});
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    const CardId id = game.PressableCards().at(0);
    game.session->OnPointer(game.Pointer(PointerPhase::Press, game.Object(id).Position().XY()));
    EXPECT_TRUE(game.LeftTheFan(id));
    EXPECT_EQ(game.Client().CurrentState(), State::HumanCardPlayed);
}

TEST(GameSessionTest, ATouchOfTheTableMovesTheGameOnWhereItWaits) {
    HeadlessGame game(11, false, {{"AutoResume", "0"}});
    int played = 0;
    ASSERT_TRUE(PlayByDrag(game, [&] { return game.Client().CurrentState() == State::WaitingForTouch; }, 600.0,
                           &played));
    // Without the timer the table waits ...
    game.loop.Advance(20.0);
    ASSERT_EQ(game.Client().CurrentState(), State::WaitingForTouch);
    // ... until a press anywhere, on the carpet's empty corner here.
    game.session->OnPointer(game.Pointer(PointerPhase::Press, {-4.0f, 4.0f}));
    EXPECT_NE(game.Client().CurrentState(), State::WaitingForTouch);
}

TEST(GameSessionTest, TheAutoContinueTimerTouchesTheTableAfterItsSteps) {
    HeadlessGame game(11);
    int played = 0;
    ASSERT_TRUE(PlayByDrag(game, [&] { return game.Client().CurrentState() == State::WaitingForTouch; }, 600.0,
                           &played));
    // 3.5 seconds act on the fifth one-second step after the resume.
    game.loop.Advance(3.0);
    EXPECT_EQ(game.Client().CurrentState(), State::WaitingForTouch);
    game.loop.Advance(2.05);
    EXPECT_NE(game.Client().CurrentState(), State::WaitingForTouch);
}

TEST(GameSessionTest, TheTableIsOfflineAndTheStoredGameModeIsKept) {
    Preferences preferences;
    preferences.Set(Keys::GAME_MODE, 3);
    Localisation texts;
    FrameLoop loop;
    GameSession session(loop, preferences, texts, {});
    EXPECT_EQ(session.Table().Board().gameMode, GAME_MODE_OFFLINE);
    EXPECT_NE(session.Table().Authority(), nullptr);
    EXPECT_EQ(preferences.GetInt("GameMode", -1), 3);

    Preferences fresh;
    GameSession other(loop, fresh, texts, {});
    EXPECT_FALSE(fresh.HasKey(Keys::GAME_MODE.name));
}

TEST(GameSessionTest, TheSameSeedLaysOutTheSameTable) {
    HeadlessGame a(21), b(21);
    a.Frames(700);
    b.Frames(700);
    for (int id = 0; id < CARD_COUNT; ++id) {
        const Vec3 p = a.Object(static_cast<CardId>(id)).Position();
        const Vec3 q = b.Object(static_cast<CardId>(id)).Position();
        EXPECT_EQ(p.x, q.x) << CardName(static_cast<CardId>(id));
        EXPECT_EQ(p.y, q.y) << CardName(static_cast<CardId>(id));
    }
}

TEST(GameSessionTest, TheCarpetShowsNamesTheTrumpPlayersMarkAndTheStateLine) {
    HeadlessGame game(11);
    ASSERT_TRUE(game.WaitFor(State::PlayingHumanCard));
    CarpetLabels& labels = game.session->Labels();
    const auto& names = game.session->Table().Board().playerNames;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(labels.NameLabel(r).Text(), names[r]) << r;
    const int trumpfPlayer = game.session->Table().Board().CurrentSpiel()->trumpfPlayer;
    const int marked = game.Client().GetRelativePlayer(trumpfPlayer);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(labels.NameLabel(r).GetColor() == Colors::YELLOW, r == marked) << r;
    EXPECT_EQ(labels.StateText().Text(), labels.Text("nextPlayer", "Next player") + ": " + names[0]);
}

}  // namespace
}  // namespace varnok
