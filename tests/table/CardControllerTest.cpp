// A card's moves, its trip to the trick, its tints and the player's taps and drags on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CardControllerTestTable.h"
#include "scene/Tween.h"
#include "table/TableLayout.h"

namespace varnok {
namespace {
using test::AnchorAt;
using test::CardTable;
using test::Near;

constexpr double STEP = FrameLoop::DEFAULT_FIXED_STEP;

bool At(const CardController& card, Vec3 p) {
    const Vec3 a = card.Object().Position();
    return Near(a.x, p.x) && Near(a.y, p.y) && Near(a.z, p.z);
}

// ---- Movement ------------------------------------------------------------------------------

TEST(CardMove, StepsCloseInAndLandExactlyByTheClock) {
    CardTable t;
    CardController& card = t.Card("a06");
    const Vec3 start = card.Object().Position();
    const Vec3 target{1.0f, 2.0f, 3.0f};
    card.MoveTo(target.x, target.y, target.z, true, false);
    const float journey = Vec3::Distance2D(start, target);
    EXPECT_FLOAT_EQ(card.journeyLength, journey);
    // The fraction reaches 1 after journey / speed seconds; the card is there by that step.
    const double due = std::ceil(journey / 10.0 / STEP - 1e-6) * STEP;

    // Each step covers (now - start) * speed / journey of what is left.
    t.loop.Advance(STEP);
    const float f = static_cast<float>(STEP) * 10.0f / journey;
    const Vec3 first = Vec3::Lerp(start, target, f);
    EXPECT_NEAR(card.Object().Position().x, first.x, 1e-5);
    EXPECT_NEAR(card.Object().Position().y, first.y, 1e-5);

    double landed = -1.0;
    float left = Vec3::Distance2D(card.Object().Position(), target);
    while (t.loop.Now() < due + 0.5 && landed < 0.0) {
        EXPECT_TRUE(t.reports.empty());
        EXPECT_TRUE(card.isMoving);
        t.loop.Advance(STEP);
        const Vec3 p = card.Object().Position();
        const float now = Vec3::Distance2D(p, target);
        EXPECT_LE(now, left);
        left = now;
        if (p.x == target.x && p.y == target.y) landed = t.loop.Now();  // exactly, not near
    }
    ASSERT_GT(landed, 0.0);
    EXPECT_LE(landed, due + 1e-9);
    EXPECT_EQ(card.Object().Position().z, target.z);
    EXPECT_FALSE(card.isMoving);
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(t.reports[0], &card);
    EXPECT_DOUBLE_EQ(t.reportTimes[0], landed);  // the landing step reports

    t.loop.Advance(1.0);
    EXPECT_EQ(t.reports.size(), 1u);
}

TEST(CardMove, AnimatedMoveIsAnInOutSineTweenOfFourBySpeed) {
    CardTable t({{"Animation", "1"}}, 8.0f);  // 0.5 seconds
    CardController& card = t.Card("b07");
    const Vec3 start = card.Object().Position();
    const Vec3 target{2.0f, -1.0f, 0.0f};
    card.MoveTo(target.x, target.y, target.z, true, false);

    t.loop.Advance(0.125);
    const float k = EaseValue(Ease::InOutSine, 0.25f);
    const Vec3 expected = Vec3::Lerp(start, target, k);
    EXPECT_NEAR(card.Object().Position().x, expected.x, 1e-3);
    EXPECT_NEAR(card.Object().Position().y, expected.y, 1e-3);

    t.loop.Advance(0.5 - 0.125 - STEP);
    EXPECT_TRUE(t.reports.empty());
    EXPECT_TRUE(card.isMoving);
    t.loop.Advance(STEP);
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_NEAR(t.reportTimes[0], 0.5, 1e-6);
    EXPECT_TRUE(At(card, target));
    EXPECT_FALSE(card.isMoving);
}

TEST(CardMove, SpeedFactorShortensBothKindsOfMove) {
    for (const char* animation : {"0", "1"}) {
        SCOPED_TRACE(animation);
        CardTable t({{"Animation", animation}});
        t.loop.GetDurations().speedFactor = 4.0f;
        CardController& card = t.Card("c08");
        card.MoveTo(0.0f, 0.0f, 0.0f, true, false);
        // 9.62 units at 40 per second, or a 0.1-second tween.
        t.loop.Advance(0.26);
        EXPECT_EQ(t.reports.size(), 1u);
        EXPECT_TRUE(At(card, {0.0f, 0.0f, 0.0f}));
    }
}

TEST(CardMove, StoredSpeedThatCannotMoveFallsBackToTheDefault) {
    for (float stored : {0.0f, -3.0f, NAN}) {
        CardTable t({}, stored);
        CardController& card = t.Card("d09");
        EXPECT_EQ(card.speed, TableLayout::DEFAULT_SPEED);
        card.MoveTo(0.0f, 0.0f, 0.0f, true, false);
        t.loop.Advance(2.0);
        EXPECT_EQ(t.reports.size(), 1u) << stored;
    }
}

TEST(CardMove, JumpReportsInTheNextStepWithoutMoving) {
    CardTable t;
    CardController& card = t.Card("a07");
    card.MoveTo(1.0f, 1.0f, 0.0f, true, true);
    EXPECT_TRUE(At(card, {1.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(card.isMoving);
    EXPECT_TRUE(t.reports.empty());
    t.loop.Advance(STEP);
    EXPECT_EQ(t.reports.size(), 1u);
}

TEST(CardMove, OnlyCardsThatMoveOrOweAReportTakeSteps) {
    CardTable t;
    CardController& card = t.Card("c08");
    // A deck at rest costs the loop nothing.
    for (Card* c : t.desk->cardDesk) EXPECT_FALSE(static_cast<CardController*>(c)->IsStepping()) << c->name();
    card.MoveTo(0.0f, 0.0f, 0.0f, false, true);  // a jump that reports nothing
    EXPECT_FALSE(card.IsStepping());
    card.MoveTo(2.0f, 1.0f, 0.0f, true, false);
    EXPECT_TRUE(card.IsStepping());
    t.loop.Advance(1.0);
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_FALSE(card.IsStepping());
    // A second move after the rest steps again and lands as the first did.
    card.MoveTo(-1.0f, 1.0f, 0.0f, true, false);
    EXPECT_TRUE(card.IsStepping());
    t.loop.Advance(1.0);
    EXPECT_EQ(t.reports.size(), 2u);
    EXPECT_TRUE(AnchorAt(card, -1.0f, 1.0f - card.height / 2));
    EXPECT_FALSE(card.IsStepping());
}

TEST(CardMove, AClockOfAYearStillMovesTheCardsStepByStep) {
    CardTable t;
    // Far into a long run a float clock would stand still between steps.
    t.loop.Jump(3.0e7);
    CardController& card = t.Card("d09");
    card.MoveTo(card.Object().Position().x + 5.0f, 0.0f, 0.0f, true, false);
    const float journey = card.journeyLength;
    t.loop.Advance(STEP);
    EXPECT_NEAR(Vec3::Distance2D(card.Object().Position(), card.targetPosition),
                journey * (1.0f - static_cast<float>(STEP) * 10.0f / journey), 1e-3);
    t.loop.Advance(1.0);
    EXPECT_EQ(t.reports.size(), 1u);
}

TEST(CardMove, BottomCentreStaysTheReferenceWhateverTheTurn) {
    CardTable t;
    CardController& card = t.Card("b10");
    const float h = card.height;
    for (float turn : {0.0f, 15.0f, 60.0f, -45.0f, -90.0f, -270.0f, 180.0f}) {
        SCOPED_TRACE(turn);
        card.RotateToBottomCenter(turn);
        card.MoveTo(2.0f, 1.0f, 0.0f, false, true);
        EXPECT_TRUE(AnchorAt(card, 2.0f, 1.0f - h / 2));
        const float expectedTurn = std::remainder(turn, 360.0f) == -180.0f ? 180.0f : std::remainder(turn, 360.0f);
        EXPECT_NEAR(card.Object().Turn(), expectedTurn, 1e-3);
        card.MoveTo(-3.0f, -1.0f, 0.0f, false, false);
        t.loop.Advance(2.0);
        EXPECT_TRUE(AnchorAt(card, -3.0f, -1.0f - h / 2));
    }
    // Unturned, the centre lands on the given point.
    card.RotateToBottomCenter(0.0f);
    card.MoveTo(0.5f, 0.5f, 0.0f, false, true);
    EXPECT_TRUE(At(card, {0.5f, 0.5f, 0.0f}));
}

// ---- Playing onto the table ----------------------------------------------------------------

struct StichCase {
    int screenPosition;
    float turn;
};

class PlayToStich : public ::testing::TestWithParam<StichCase> {};

TEST_P(PlayToStich, CardLandsInFrontOfItsSeatAndReportsOnce) {
    const StichCase& c = GetParam();
    CardTable t;
    t.Give(c.screenPosition, {"a50", "b06"});
    if (c.screenPosition != 0) t.Seat(c.screenPosition).PlaceCardstack();
    CardController& card = t.Card("a50");
    const Vec3 start = card.Object().Position();
    if (c.screenPosition == 1) EXPECT_GT(start.x, t.geometry.Right());
    if (c.screenPosition == 2) EXPECT_GT(start.y, t.geometry.Top());
    if (c.screenPosition == 3) EXPECT_LT(start.x, t.geometry.Left());

    ASSERT_TRUE(t.Seat(c.screenPosition).Play("a50"));
    EXPECT_TRUE(card.isPlaying);
    EXPECT_FALSE(card.isPlayed);
    EXPECT_TRUE(t.CurrentStich().HasCard(card.id));
    EXPECT_EQ(t.hintPauses, 1);
    EXPECT_EQ(t.stichPointsShown, 1);
    // Back to front: top, left, right, bottom.
    const int layer[4] = {4, 3, 1, 2};
    EXPECT_EQ(card.Object().SortingOrder(), layer[c.screenPosition]);
    EXPECT_TRUE(card.IsFaceUp());
    EXPECT_EQ(card.Object().GetPicture().index, card.imageIndex);

    t.loop.Advance(2.0);
    const Vec3 cc = t.geometry.carpetCenter;
    const float w = card.width, h = card.height;
    // The middle of the card's bottom edge: each card in its seat's direction from the middle.
    const float y = cc.y + TableLayout::STICH_LIFT - h / 2;
    const Vec2 expected[4] = {{cc.x - TableLayout::STICH_SHIFT * w, y - TableLayout::STICH_RISE * h},
                              {cc.x + TableLayout::STICH_SIDE * w, y},
                              {cc.x + TableLayout::STICH_SHIFT * w, y + TableLayout::STICH_RISE * h},
                              {cc.x - TableLayout::STICH_SIDE * w, y}};
    EXPECT_TRUE(AnchorAt(card, expected[c.screenPosition].x, expected[c.screenPosition].y));
    EXPECT_NEAR(card.Object().Turn(), c.turn, 1e-3);
    EXPECT_TRUE(card.isPlayed);
    EXPECT_FALSE(card.isPlaying);
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(t.reports[0], &card);
}

// Every trick card lies upright, so its corner index reads the right way up.
INSTANTIATE_TEST_SUITE_P(
    Positions, PlayToStich,
    ::testing::Values(StichCase{0, 0.0f}, StichCase{1, 0.0f}, StichCase{2, 0.0f}, StichCase{3, 0.0f}),
    [](const auto& info) { return "Position" + std::to_string(info.param.screenPosition); });

// The cards lie by seat (the bottom one in front), except that the complete trick's winner is
// laid over them all.
TEST(PlayToStich, TheWinnerLiesOnTopAndLosersAreDimmed) {
    CardTable t;
    const std::vector<std::string> trick{"a07", "a10", "c06", "a50"};  // trump c: seat 2 wins
    for (int s = 0; s < 4; ++s) t.Give(s, {trick[s]});
    for (int s = 1; s < 4; ++s) t.Seat(s).PlaceCardstack();
    for (int s = 0; s < 4; ++s) {
        ASSERT_TRUE(t.Seat(s).Play(trick[s]));
        t.loop.Advance(2.0);
    }
    EXPECT_EQ(t.reports.size(), 4u);
    const auto& order = t.scene.DrawOrder();
    auto indexOf = [&](const std::string& n) {
        return std::find(order.begin(), order.end(), &t.Card(n).Object()) - order.begin();
    };
    EXPECT_LT(indexOf("a50"), indexOf("a10"));  // left behind right
    EXPECT_LT(indexOf("a10"), indexOf("a07"));  // right behind bottom
    for (const char* loser : {"a07", "a10", "a50"}) EXPECT_LT(indexOf(loser), indexOf("c06")) << loser;
    for (const char* loser : {"a07", "a10", "a50"})
        EXPECT_EQ(t.Card(loser).Object().Tint(), TableLayout::LOSING_TINT) << loser;
    EXPECT_EQ(t.Card("c06").Object().Tint(), TableLayout::DEFAULT_TINT);
    // A fifth card has no trick to go to.
    t.Give(0, {"b06"});
    EXPECT_FALSE(t.Seat(0).Play("b06"));
    EXPECT_FALSE(t.Card("b06").isPlaying);
}

// Whoever wins, and in whatever order the cards come, one top corner of each trick card (where
// its index and suit stand, upright) lies clear of every card drawn over it.
TEST(PlayToStich, EveryCardsIndexStaysInSightWhoeverWins) {
    // Index and suit take this share of a card from its corner in both decks.
    constexpr float INDEX_WIDTH = 0.25f, INDEX_HEIGHT = 0.27f;
    struct Trick {
        const char* cards[4];  // seats 0..3 (screen positions in this table)
        const char* trump;
        int winner;
    };
    const Trick tricks[] = {
        {{"a50", "a07", "a08", "a09"}, "d", 0},
        {{"a07", "a50", "a08", "a09"}, "d", 1},
        {{"a07", "a08", "a50", "a09"}, "d", 2},
        {{"a07", "a08", "a09", "a50"}, "d", 3},
    };
    for (const Trick& trick : tricks)
        for (int leader = 0; leader < 4; ++leader) {
            CardTable t;
            t.NewSpiel(trick.trump);
            for (int s = 0; s < 4; ++s) t.Give(s, {trick.cards[s]});
            for (int s = 1; s < 4; ++s) t.Seat(s).PlaceCardstack();
            for (int k = 0; k < 4; ++k) {
                const int s = (leader + k) % 4;
                ASSERT_TRUE(t.Seat(s).Play(trick.cards[s]));
                t.loop.Advance(2.0);
            }
            const std::string what = std::string("winner ") + std::to_string(trick.winner) + ", leader " +
                                     std::to_string(leader);
            ASSERT_EQ(t.CurrentStich().GetWinnerPlayer(), trick.winner) << what;
            const auto& order = t.scene.DrawOrder();
            auto box = [&](const SceneObject& o) {
                const Rect r = o.LocalPictureRect();
                const Vec3 a = o.TransformPoint({r.xMin, r.yMin, 0}), b = o.TransformPoint({r.xMax, r.yMax, 0});
                return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            };
            auto overlaps = [](const Rect& a, const Rect& b) {
                return a.xMin < b.xMax - 1e-4f && b.xMin < a.xMax - 1e-4f && a.yMin < b.yMax - 1e-4f &&
                       b.yMin < a.yMax - 1e-4f;
            };
            for (int s = 0; s < 4; ++s) {
                const SceneObject& card = t.Card(trick.cards[s]).Object();
                EXPECT_NEAR(card.Turn(), 0.0f, 1e-3) << what << ", seat " << s;
                const Rect r = box(card);
                const float iw = INDEX_WIDTH * r.Width(), ih = INDEX_HEIGHT * r.Height();
                const Rect corners[2] = {{r.xMin, r.yMax - ih, r.xMin + iw, r.yMax},
                                         {r.xMax - iw, r.yMax - ih, r.xMax, r.yMax}};
                const auto at = std::find(order.begin(), order.end(), &card);
                bool clear[2] = {true, true};
                for (auto above = at + 1; above != order.end(); ++above)
                    for (int other = 0; other < 4; ++other)
                        if (*above == &t.Card(trick.cards[other]).Object())
                            for (int c = 0; c < 2; ++c)
                                if (overlaps(corners[c], box(**above))) clear[c] = false;
                EXPECT_TRUE(clear[0] || clear[1]) << what << ": the index of seat " << s << "'s card is covered";
            }
        }
}

struct MarkCase {
    const char* name;
    const char* showWinnerCard;
    const char* showBockCardTick;
    Color first;   // a07 led
    Color second;  // a10, winning so far
};

class TrickMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TrickMarks, AfterTwoCards) {
    const MarkCase& c = GetParam();
    CardTable t({{"ShowWinnerCard", c.showWinnerCard}, {"ShowBockCardTick", c.showBockCardTick}});
    t.bock = {"a07"};
    t.Give(0, {"a07"});
    t.Give(1, {"a10"});
    t.Seat(0).Play("a07");
    t.Seat(1).Play("a10");
    EXPECT_EQ(t.Card("a07").Object().Tint(), c.first);
    EXPECT_EQ(t.Card("a10").Object().Tint(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TrickMarks,
    ::testing::Values(MarkCase{"Plain", "0", "0", TableLayout::DEFAULT_TINT, TableLayout::DEFAULT_TINT},
                      MarkCase{"Losers", "1", "0", TableLayout::LOSING_TINT, TableLayout::DEFAULT_TINT},
                      MarkCase{"Bock", "0", "1", TableLayout::BOCK_TINT, TableLayout::DEFAULT_TINT}),
    [](const auto& info) { return info.param.name; });

TEST(PlayToStich, NoRoundNoMove) {
    CardTable t;
    t.Give(0, {"a06"});
    t.spiel.reset();
    CardController& card = t.Card("a06");
    const Vec3 before = card.Object().Position();
    EXPECT_FALSE(t.Seat(0).Play("a06"));
    EXPECT_FALSE(t.Seat(0).Play("b06"));  // not in the hand
    t.loop.Advance(1.0);
    EXPECT_FALSE(card.isPlaying);
    EXPECT_FALSE(card.isPlayed);
    EXPECT_TRUE(At(card, before));
    EXPECT_TRUE(t.reports.empty());
}

// ---- Tints and reset -----------------------------------------------------------------------

struct PlayableTintCase {
    const char* name;
    const char* showValidCards;
    const char* showBockCardDesk;
    bool bock;
    bool playable;
    Color expected;
};

class PlayableTint : public ::testing::TestWithParam<PlayableTintCase> {};

TEST_P(PlayableTint, Tint) {
    const PlayableTintCase& c = GetParam();
    CardTable t({{"ShowValidCards", c.showValidCards}, {"ShowBockCardDesk", c.showBockCardDesk}});
    if (c.bock) t.bock = {"d50"};
    CardController& card = t.Card("d50");
    card.SetWinnerColor();  // something to overwrite
    card.SetPlayableColor(c.playable);
    EXPECT_EQ(card.Object().Tint(), c.expected);
    EXPECT_EQ(card.isPlayable, c.playable);
    EXPECT_FALSE(card.IsPunching());
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PlayableTint,
    ::testing::Values(
        PlayableTintCase{"Playable", "1", "0", false, true, TableLayout::DEFAULT_TINT},
        PlayableTintCase{"NotPlayable", "1", "0", false, false, TableLayout::NOT_PLAYABLE_TINT},
        PlayableTintCase{"BockShown", "1", "1", true, true, TableLayout::BOCK_TINT},
        PlayableTintCase{"BockButNotPlayable", "1", "1", true, false, TableLayout::NOT_PLAYABLE_TINT},
        PlayableTintCase{"BockNotShown", "1", "0", true, true, TableLayout::DEFAULT_TINT},
        PlayableTintCase{"MarksOffKeepTint", "0", "1", true, false, TableLayout::LOSING_TINT}),
    [](const auto& info) { return info.param.name; });

TEST(PlayableTint, AnimationPunchesAndResetRestoresWhite) {
    CardTable t({{"Animation", "1"}});
    CardController& card = t.Card("a06");
    card.SetPlayableColor(false);
    EXPECT_TRUE(card.IsPunching());
    EXPECT_EQ(card.Object().Tint(), TableLayout::NOT_PLAYABLE_TINT);
    t.loop.Advance(0.5);
    EXPECT_FALSE(card.IsPunching());
    EXPECT_NEAR(card.Object().LocalScale().x, 1.0f, 1e-5);
    card.ResetPlayableColor();
    EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
    EXPECT_TRUE(card.isPlayable);
}

// The hint flashes a colour of its own (a dimmed card would read as one that may not be played)
// and leaves the card with the tint it had, plain or Bock.
TEST(PlayableTint, HintBlinkFlashesItsOwnColourAndEndsOnTheTintItHad) {
    for (const bool bock : {false, true}) {
        SCOPED_TRACE(bock ? "Bock card" : "plain card");
        CardTable t;
        CardController& card = t.Card("a06");
        if (bock) card.SetBockColor();
        const Color before = card.Object().Tint();
        card.Blink();
        t.loop.Advance(TableLayout::BLINK_SECONDS / (2 * TableLayout::BLINK_FLASHES));
        const Color peak = card.Object().Tint();
        EXPECT_NEAR(peak.r, TableLayout::HINT_TINT.r, 0.05);
        EXPECT_NEAR(peak.g, TableLayout::HINT_TINT.g, 0.05);
        EXPECT_NEAR(peak.b, TableLayout::HINT_TINT.b, 0.05);
        EXPECT_GT(peak.b, TableLayout::NOT_PLAYABLE_TINT.b + 0.2f);
        t.loop.Advance(TableLayout::BLINK_SECONDS);
        EXPECT_FALSE(card.IsBlinking());
        EXPECT_NEAR(card.Object().Tint().r, before.r, 1e-5);
        EXPECT_NEAR(card.Object().Tint().g, before.g, 1e-5);
        EXPECT_NEAR(card.Object().Tint().b, before.b, 1e-5);
    }
}

TEST(CardReset, ReturnsFaceDownOffTheLeftEdgeAndForgetsTheMove) {
    CardTable t;
    t.Give(0, {"b09"});
    CardController& card = t.Card("b09");
    t.Seat(0).Play("b09");
    t.loop.Advance(0.1);  // under way
    card.Reset();
    t.loop.Advance(2.0);
    EXPECT_TRUE(t.reports.empty());
    EXPECT_FALSE(card.isPlaying);
    EXPECT_FALSE(card.isPlayed);
    EXPECT_FALSE(card.isBock);
    EXPECT_EQ(card.points, 0);
    EXPECT_FALSE(card.IsFaceUp());
    EXPECT_EQ(card.Object().GetPicture().index, TableLayout::BACK_PICTURE_INDEX);
    EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
    EXPECT_NEAR(card.Object().Turn(), 0.0f, 1e-5);
    EXPECT_TRUE(At(card, {-t.geometry.screenWidth / 2 - card.width / 2, 0.0f, 0.0f}));
}

TEST(CardPictures, SetByCardTypeAndImageByCreationIndex) {
    CardTable t({}, 10.0f, 1);
    CardController& card = t.Card("c20");
    EXPECT_EQ(card.Object().GetPicture().set, "carddesk_1");
    EXPECT_EQ(card.Object().Name(), "c20");
    card.SetFaceUp(true);
    EXPECT_EQ(card.Object().GetPicture().index, card.imageIndex);
    // The Schieber creation order: a, b, c, d; c20 is the 23rd card created.
    EXPECT_EQ(card.imageIndex, 2 * 9 + 5);
    EXPECT_LT(t.Card("a50").CompareTo(t.Card("a06")), 0);
    EXPECT_GT(t.Card("a06").CompareTo(t.Card("a50")), 0);
}

// ---- Touch ---------------------------------------------------------------------------------

// A dealt own hand waiting for the player's card.
struct HandFixture {
    explicit HandFixture(std::initializer_list<std::pair<std::string, std::string>> switches,
                         std::vector<std::string> hand = {"a06", "b07", "c08"})
        : t(switches), pointer(t.scene) {
        t.Give(0, hand);
        t.state = State::ShufflingCards;
        t.Seat(0).ShowCardstack(false, nullptr);
        t.loop.Advance(3.0);
        t.reports.clear();
        t.reportTimes.clear();
        t.state = State::PlayingHumanCard;
    }
    // A whole-pixel point on the card's centre.
    Vec2 PointOn(CardController& card) {
        const Vec2 p = t.ScreenOf(card);
        return {std::round(p.x), std::round(p.y)};
    }
    CardTable t;
    CardPointer pointer;
};

TEST(CardTouch, TapPlaysTheCardAtOnce) {
    HandFixture f({{"DragAndDrop", "0"}});
    CardController& card = f.t.Card("b07");
    f.pointer.Press(f.PointOn(card));
    EXPECT_EQ(f.t.state, State::HumanCardPlayed);
    EXPECT_EQ(f.t.HandNames(0), (std::vector<std::string>{"a06", "c08"}));
    EXPECT_TRUE(f.t.CurrentStich().HasCard(card.id));
    EXPECT_FALSE(card.isDragging);
    f.pointer.Release(f.PointOn(card));
    f.t.loop.Advance(2.0);
    ASSERT_EQ(f.t.reports.size(), 1u);
    EXPECT_EQ(f.t.reports[0], &card);
    EXPECT_TRUE(card.isPlayed);
}

struct RefusedCase {
    const char* name;
    int what;
};

class CardTouchRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CardTouchRefused, PressDoesNothing) {
    for (const char* drag : {"0", "1"}) {
        SCOPED_TRACE(drag);
        HandFixture f({{"DragAndDrop", drag}, {"Animation", GetParam().what == 4 ? "1" : "0"}});
        CardController& card = f.t.Card("c08");
        switch (GetParam().what) {
            case 0: card.SetPlayableColor(false); break;
            case 1: f.t.dialog = true; break;
            case 2: f.t.state = State::WaitingForServer; break;
            case 3: card.isPlayed = true; break;
            case 4: card.SetPlayableColor(true); break;  // its punch is still running
        }
        const Vec3 before = card.Object().Position();
        f.pointer.Press(f.PointOn(card));
        EXPECT_FALSE(card.isDragging);
        EXPECT_TRUE(f.t.chosen.empty());
        f.pointer.Drag(f.PointOn(card) + Vec2{0.0f, 200.0f});
        f.pointer.Release(f.PointOn(card) + Vec2{0.0f, 200.0f});
        EXPECT_EQ(f.t.HandNames(0).size(), 3u);
        EXPECT_EQ(f.t.CurrentStich().cards.size(), 0u);
        EXPECT_EQ(card.Object().Position(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CardTouchRefused,
                         ::testing::Values(RefusedCase{"NotPlayable", 0}, RefusedCase{"DialogOpen", 1},
                                           RefusedCase{"NotHisTurn", 2}, RefusedCase{"AlreadyPlayed", 3},
                                           RefusedCase{"TweenRunning", 4}),
                         [](const auto& info) { return info.param.name; });

TEST(CardTouch, DragFollowsThePointerAndTwentyPixelsIsTheLine) {
    for (float rise : {20.0f, 21.0f}) {
        SCOPED_TRACE(rise);
        HandFixture f({{"DragAndDrop", "1"}});
        CardController& card = f.t.Card("c08");  // rightmost, on top of the fan
        card.SetBockColor();
        const Vec3 slot = test::BottomCentre(card);
        const float turn = card.Object().Turn();
        const int order = card.Object().SortingOrder();
        const Vec2 press = f.PointOn(card);
        f.pointer.Press(press);
        ASSERT_TRUE(card.isDragging);
        EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
        EXPECT_NEAR(card.Object().Turn(), 0.0f, 1e-5);

        const Vec2 held = press + Vec2{-150.0f, rise};
        f.pointer.Drag(held);
        const Vec2 world = f.t.scene.Camera().ScreenToWorld(held);
        EXPECT_NEAR(card.Object().Position().x, world.x, 1e-4);
        EXPECT_NEAR(card.Object().Position().y, world.y, 1e-4);
        f.t.loop.Advance(0.1);  // the physics step leaves a held card alone
        EXPECT_NEAR(card.Object().Position().x, world.x, 1e-4);

        f.pointer.Release(held);
        EXPECT_FALSE(card.isDragging);
        f.t.loop.Advance(2.0);
        if (rise > 20.0f) {
            EXPECT_EQ(f.t.state, State::HumanCardPlayed);
            EXPECT_TRUE(f.t.CurrentStich().HasCard(card.id));
            EXPECT_EQ(f.t.HandNames(0), (std::vector<std::string>{"a06", "b07"}));
            ASSERT_EQ(f.t.reports.size(), 1u);
            EXPECT_TRUE(card.isPlayed);
        } else {
            EXPECT_EQ(f.t.state, State::PlayingHumanCard);
            EXPECT_EQ(f.t.HandNames(0).size(), 3u);
            EXPECT_TRUE(AnchorAt(card, slot.x, slot.y));
            EXPECT_NEAR(card.Object().Turn(), turn, 1e-4);
            EXPECT_EQ(card.Object().SortingOrder(), order);
            EXPECT_EQ(card.Object().Tint(), TableLayout::BOCK_TINT);
            EXPECT_TRUE(f.t.reports.empty());
        }
    }
}

TEST(CardTouch, DragEndsWhenTheClientMovesOn) {
    HandFixture f({{"DragAndDrop", "1"}});
    CardController& card = f.t.Card("c08");
    const Vec3 slot = test::BottomCentre(card);
    const Vec2 press = f.PointOn(card);
    f.pointer.Press(press);
    f.pointer.Drag(press + Vec2{0.0f, 100.0f});
    f.t.state = State::WaitingForServer;  // e.g. the auto-play timer played for him
    f.t.loop.Advance(STEP);
    EXPECT_FALSE(card.isDragging);
    f.pointer.Drag(press + Vec2{0.0f, 300.0f});
    f.pointer.Release(press + Vec2{0.0f, 300.0f});
    f.t.loop.Advance(2.0);
    EXPECT_TRUE(f.t.chosen.empty());
    EXPECT_TRUE(AnchorAt(card, slot.x, slot.y));
}

TEST(CardTouch, ReleaseDuringThePunchWaitsForItsRewind) {
    HandFixture f({{"DragAndDrop", "1"}, {"Animation", "1"}});
    CardController& card = f.t.Card("c08");
    const Vec2 press = f.PointOn(card);
    f.pointer.Press(press);
    ASSERT_TRUE(card.isDragging);
    EXPECT_TRUE(card.IsPunching());
    f.t.loop.Advance(0.1);
    f.pointer.Drag(press + Vec2{0.0f, 80.0f});
    f.pointer.Release(press + Vec2{0.0f, 80.0f});
    EXPECT_FALSE(card.IsPunching());
    EXPECT_EQ(card.Object().LocalScale().x, 1.0f);  // rewound to its start
    EXPECT_EQ(f.t.state, State::HumanCardPlayed);
    f.t.loop.Advance(1.0);
    EXPECT_EQ(f.t.reports.size(), 1u);
}

TEST(CardTouch, RefusedChoiceGoesBackToTheHand) {
    HandFixture f({{"DragAndDrop", "1"}});
    CardController& card = f.t.Card("c08");
    const Vec3 slot = test::BottomCentre(card);
    f.t.refuse = true;
    const Vec2 press = f.PointOn(card);
    f.pointer.Press(press);
    f.pointer.Release(press + Vec2{0.0f, 100.0f});
    EXPECT_EQ(f.t.chosen.size(), 1u);
    f.t.loop.Advance(2.0);
    EXPECT_TRUE(AnchorAt(card, slot.x, slot.y));
    EXPECT_FALSE(card.isPlaying);
    EXPECT_TRUE(f.t.reports.empty());
}

TEST(CardTouch, PointerTakesTheTopmostCardOfTheFan) {
    HandFixture f({{"DragAndDrop", "1"}}, {"a06", "a07", "a08", "a09", "a10"});
    // Between their centres both cards cover the point; a07 lies above a06.
    CardController& lower = f.t.Card("a06");
    CardController& upper = f.t.Card("a07");
    const Vec3 p = Vec3::Lerp(lower.Object().Position(), upper.Object().Position(), 0.5f);
    ASSERT_TRUE(upper.Object().HitTest(p.XY()));
    ASSERT_TRUE(lower.Object().HitTest(p.XY()));
    EXPECT_EQ(CardController::HitCard(f.t.scene, f.t.Screen(p)), &upper);
    const Vec3 q = lower.Object().TransformPoint({-lower.width * 0.45f, 0.0f, 0.0f});
    EXPECT_EQ(CardController::HitCard(f.t.scene, f.t.Screen(q)), &lower);
}

}  // namespace
}  // namespace varnok
