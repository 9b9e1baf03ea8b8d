// The seats on the table: the own fan, the parked hands, playing from them and taking back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CardControllerTestTable.h"
#include "table/TableLayout.h"

namespace varnok {
namespace {
using test::AnchorAt;
using test::CardTable;

// Checks the place, turn, drawing order, tint and face of the cards while the hand at position 0
// is fanned out, the other hands lie parked beyond the screen's edge, and cards are played or
// taken back. A test fills hands with Give, starts a movement through Seat, advances the loop
// until it is over and then reads the cards. Finished movements show up in the reports list of the
// CardTable, which several tests clear first so that it holds only the step they measure.
const std::vector<std::string> NINE{"d50", "a06", "c20", "b07", "a50", "d06", "b30", "c09", "a10"};
// The same nine cards in the order the hand keeps them: by name, whatever the order in which they
// were given.
const std::vector<std::string> NINE_SORTED{"a06", "a10", "a50", "b07", "b30", "c09", "c20", "d06", "d50"};

struct FanCase {
    const char* name;
    const char* dragAndDrop;
    float carpetHeight;
};

class HandFan : public ::testing::TestWithParam<FanCase> {};

TEST_P(HandFan, NineDealtCardsFanOutInHandOrder) {
    const FanCase& c = GetParam();
    CardTable t({{"DragAndDrop", c.dragAndDrop}});
    t.geometry.carpetHeight = c.carpetHeight;
    const bool drag = c.dragAndDrop[0] == '1';
    t.Give(0, NINE);
    ASSERT_EQ(t.HandNames(0), NINE_SORTED);
    t.state = State::ShufflingCards;
    t.Seat(0).ShowCardstack(false, nullptr);
    EXPECT_TRUE(t.Seat(0).IsDealing());
    t.loop.Advance(3.0);
    EXPECT_FALSE(t.Seat(0).IsDealing());

    const float sw = t.geometry.screenWidth, sh = t.geometry.screenHeight;
    const float h = t.geometry.cardHeight;
    // Drag mode sets the cards closer together, a sixteenth of the screen's width apart against a
    // tenth, and lowers them step by step through dy; tap mode lays them in a level row.
    const float dx = drag ? sw / 16 : sw / 10;
    const float dy = drag ? (sh / 2 - c.carpetHeight) / 20 : 0.0f;
    // Where the cards are not taller than the carpet, the base line lies half the carpet's height
    // below zero, at -2 for a height of 4. The anchor checks subtract h / 2 to get from this line
    // to the card's bottom.
    const float y0 = h / 2 > c.carpetHeight / 2 ? h / 2 : -c.carpetHeight / 2;
    const float turns[9] = {60, 45, 30, 15, 0, -15, -30, -45, -60};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        CardController& card = t.Card(NINE_SORTED[i]);
        const float turn = drag ? turns[i] : 0.0f;
        // Counts the steps from the nearer end of the fan: 0 1 2 3 4 3 2 1 0. In drag mode the
        // middle card thus sits lowest, four dy below the outer ones. In tap mode dy is 0 and d
        // has no effect.
        const int d = turn >= 0 ? i : 8 - i;
        EXPECT_NEAR(card.Object().Turn(), turn, 1e-3);
        // The sorting order rises from 5 to 13 from left to right, so each card is drawn over its
        // left neighbour, while z falls from 9 to 1.
        EXPECT_EQ(card.Object().SortingOrder(), i + 5);
        EXPECT_EQ(card.Object().Position().z, static_cast<float>(9 - i));
        EXPECT_EQ(card.stackPosition, i);
        EXPECT_TRUE(card.IsFaceUp());
        EXPECT_TRUE(AnchorAt(card, dx * (i - 4), y0 - dy * d - h / 2));
    }
    if (!drag) {  // spread over 0.8 of the screen width, centred
        EXPECT_TRUE(AnchorAt(t.Card("a06"), -0.4f * sw, y0 - h / 2));
        EXPECT_TRUE(AnchorAt(t.Card("d50"), 0.4f * sw, y0 - h / 2));
    }
    // The whole deal is announced once, with the last card of the fan, and not once per card.
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(t.reports[0], &t.Card("d50"));
}

// A carpet lower than a card puts the base line at half a card's height.
INSTANTIATE_TEST_SUITE_P(Modes, HandFan,
                         ::testing::Values(FanCase{"Drag", "1", 4.0f}, FanCase{"Tap", "0", 4.0f},
                                           FanCase{"DragLowCarpet", "1", 2.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(HandFan, CardsStartOneAfterTheOther) {
    CardTable t;
    t.Give(0, {"a06", "a07", "a08"});
    t.Seat(0).ShowCardstack(false, nullptr);
    const Vec3 deck = TableLayout::DeckPlace(t.geometry);
    EXPECT_TRUE(t.Card("a06").isMoving);
    EXPECT_FALSE(t.Card("a07").isMoving);
    // 0.04 seconds are still within the first pause; the next step brings the total to 0.06 and
    // starts the second card. The third has to wait for another pause and is still at rest.
    t.loop.Advance(0.04);
    EXPECT_FALSE(t.Card("a07").isMoving);
    EXPECT_EQ(t.Card("a07").Object().Position().x, deck.x);
    t.loop.Advance(0.02);  // the 0.05-second pause ends in this frame
    EXPECT_TRUE(t.Card("a07").isMoving);
    EXPECT_FALSE(t.Card("a08").isMoving);
}

TEST(HandFan, ReLayoutDuringTheDealStillReportsOnce) {
    CardTable t;
    t.Give(0, NINE);
    t.Seat(0).ShowCardstack(false, nullptr);
    t.loop.Advance(0.1);
    // Nine cards with pauses of 0.05 seconds between them need 0.4 seconds to set off, so after
    // 0.1 this call meets a deal still running. If the first deal also kept its report, there
    // would be two.
    t.Seat(0).ShowCardstack(true, nullptr);
    t.loop.Advance(3.0);
    EXPECT_EQ(t.reports.size(), 1u);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(t.Card(NINE_SORTED[i]).isMoving);
}

TEST(HandFan, PlayingACardClosesTheFanWithoutReportAndClearsMarks) {
    CardTable t({{"DragAndDrop", "0"}});
    t.Give(0, NINE);
    t.Seat(0).ShowCardstack(false, nullptr);
    t.loop.Advance(3.0);
    t.reports.clear();
    // Trump c, a07 led: only the a cards and trumps may be played.
    t.Give(3, {"a07"});
    t.Seat(3).PlaceCardstack();
    // Drops the existing tricks, so that a07 becomes the first card of a new and only trick and
    // decides what seat 0 may play.
    t.spiel->stiche.clear();
    t.spiel->InitNewStich();
    t.Seat(3).Play("a07");
    t.loop.Advance(2.0);
    // Removes anything reported for seat 3's card, so that the count further down concerns seat 0
    // alone.
    t.reports.clear();
    t.Seat(0).SetPlayableCards();
    EXPECT_EQ(t.Card("b07").Object().Tint(), TableLayout::NOT_PLAYABLE_TINT);
    EXPECT_FALSE(t.Card("b07").isPlayable);
    EXPECT_EQ(t.Card("c09").Object().Tint(), TableLayout::DEFAULT_TINT);
    EXPECT_TRUE(t.Card("a50").isPlayable);

    CardPointer pointer(t.scene);
    pointer.Press(t.ScreenOf(t.Card("b07")));  // refused
    EXPECT_TRUE(t.chosen.empty());
    pointer.Press(t.ScreenOf(t.Card("a50")));
    pointer.Release(t.ScreenOf(t.Card("a50")));
    t.loop.Advance(2.0);
    ASSERT_EQ(t.reports.size(), 1u);  // only the played card
    EXPECT_EQ(t.reports[0], &t.Card("a50"));
    const auto hand = t.HandNames(0);
    ASSERT_EQ(hand.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        CardController& card = t.Card(hand[i]);
        // The slots are those for eight cards, so the remaining cards must have moved together and
        // not kept their places from the fan of nine.
        const CardPlace slot = TableLayout::HandSlot(t.geometry, false, i, 8);
        EXPECT_TRUE(AnchorAt(card, slot.x, slot.y - card.height / 2));
        EXPECT_EQ(card.Object().SortingOrder(), i + 5);
        // b07 was tinted and not playable a moment ago; after the play such marks must be gone
        // from the whole hand.
        EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
        EXPECT_TRUE(card.isPlayable);
    }
}

struct ParkCase {
    int screenPosition;
};

class ParkedHand : public ::testing::TestWithParam<ParkCase> {};

TEST_P(ParkedHand, FaceDownOnOnePileBeyondItsEdge) {
    const int pos = GetParam().screenPosition;
    CardTable t;
    const std::vector<std::string> hand{"a06", "b10", "d50"};
    t.Give(pos, hand);
    // Gives one card another tint beforehand, so that the check for the default tint shows that
    // parking resets it.
    t.Card("b10").SetWinnerColor();
    t.Seat(pos).PlaceCardstack();
    const TableGeometry& g = t.geometry;
    const Vec3 c = g.carpetCenter;
    const float h = g.cardHeight;
    // Indexed by screen position: 0 below, 1 right, 2 above and 3 left. Each pile's centre lies
    // half a card's height beyond its edge, at the sides too. The cases run positions 1 to 3.
    const Vec3 piles[4] = {{c.x, g.Bottom() - h / 2, c.z}, {g.Right() + h / 2, c.y, c.z},
                           {c.x, g.Top() + h / 2, c.z}, {g.Left() - h / 2, c.y, c.z}};
    const Rect view{g.Left(), g.Bottom(), g.Right(), g.Top()};
    for (int k = 0; k < 3; ++k) {
        CardController& card = t.Card(hand[k]);
        EXPECT_EQ(card.Object().Position(), piles[pos]) << hand[k];
        // The pile keeps the hand's order, with sorting orders 10, 11 and 12 for the three cards.
        EXPECT_EQ(card.Object().SortingOrder(), 10 + k);
        EXPECT_FALSE(card.IsFaceUp());
        EXPECT_EQ(card.Object().GetPicture().index, TableLayout::BACK_PICTURE_INDEX);
        EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
        EXPECT_FALSE(card.isMoving);
        // No corner of the picture shows at any turn the pile may have.
        const Rect r = card.Object().LocalPictureRect();
        // The corners pass through the card's own transform, so a turned pile is measured as it
        // lies. The margin of 1e-4 lets a corner exactly on the edge count as outside despite
        // rounding.
        for (Vec2 corner : {Vec2{r.xMin, r.yMin}, Vec2{r.xMax, r.yMax}, Vec2{r.xMin, r.yMax}, Vec2{r.xMax, r.yMin}}) {
            const Vec3 w = card.Object().TransformPoint({corner.x, corner.y, 0.0f});
            const bool inside = w.x > view.xMin + 1e-4f && w.x < view.xMax - 1e-4f &&
                                w.y > view.yMin + 1e-4f && w.y < view.yMax - 1e-4f;
            EXPECT_FALSE(inside) << hand[k];
        }
    }
    t.loop.Advance(1.0);
    EXPECT_TRUE(t.reports.empty());
    // A card leaving the hidden hand leaves the rest on the pile.
    t.Seat(pos).RemoveCardfromStack(&t.Card("a06"));
    t.loop.Advance(1.0);
    EXPECT_EQ(t.Card("b10").Object().Position(), piles[pos]);
    EXPECT_EQ(t.Card("d50").Object().Position(), piles[pos]);
}

INSTANTIATE_TEST_SUITE_P(Positions, ParkedHand,
                         ::testing::Values(ParkCase{1}, ParkCase{2}, ParkCase{3}),
                         [](const auto& info) { return "Position" + std::to_string(info.param.screenPosition); });

TEST(UndoCard, OwnCardReturnsToItsSlotInTheFan) {
    CardTable t;
    t.Give(0, {"a06", "b07", "c08", "d09"});
    t.Seat(0).ShowCardstack(false, nullptr);
    t.loop.Advance(3.0);
    CardPointer pointer(t.scene);
    CardController& card = t.Card("c08");
    // Place and turn are read before the drag, because the card must come back to exactly these
    // values after the undo.
    const Vec3 slot = test::BottomCentre(card);
    const float turn = card.Object().Turn();
    // Drag it onto the table.
    const Vec2 press = t.ScreenOf(card);
    pointer.Press(press);
    pointer.Drag(press + Vec2{0.0f, 200.0f});
    pointer.Release(press + Vec2{0.0f, 200.0f});
    t.loop.Advance(2.0);
    ASSERT_TRUE(card.isPlayed);
    t.reports.clear();

    card.isPlayed = false;  // as the undo of the trick does
    t.Seat(0).UndoCard(card);
    EXPECT_EQ(t.HandNames(0), (std::vector<std::string>{"a06", "b07", "c08", "d09"}));
    t.loop.Advance(2.0);
    EXPECT_TRUE(AnchorAt(card, slot.x, slot.y));
    EXPECT_NEAR(card.Object().Turn(), turn, 1e-4);
    // The card is again at index 2 of four, which gives sorting order 7 and z = 4 - 2 = 2, the
    // same rule as in the fan of nine, where z is 9 - i.
    EXPECT_EQ(card.Object().SortingOrder(), 2 + 5);
    EXPECT_EQ(card.Object().Position().z, 2.0f);
    EXPECT_EQ(card.Object().Tint(), TableLayout::DEFAULT_TINT);
    EXPECT_TRUE(card.isPlayable);
    EXPECT_TRUE(t.reports.empty());
    EXPECT_EQ(t.Seat(0).GetCardStackPosition(card), 2);
}

TEST(UndoCard, OtherSeatsCardGoesBackToItsPile) {
    CardTable t;
    t.Give(2, {"a06", "b07"});
    t.Seat(2).PlaceCardstack();
    // Read from b07, which stays on the pile, so the card taken back must join the remaining one.
    const Vec3 pile = t.Card("b07").Object().Position();
    CardController& card = t.Card("a06");
    ASSERT_TRUE(t.Seat(2).Play("a06"));
    t.Seat(2).RemoveCardfromStack(&card);
    EXPECT_EQ(t.Seat(2).GetCardStackPosition(card), 1);  // not held: the hand's size
    t.loop.Advance(2.0);
    t.reports.clear();
    t.Seat(2).UndoCard(card);
    // a06 stands before b07 again: the card goes back in by the hand's order and is not appended
    // at the end.
    EXPECT_EQ(t.HandNames(2), (std::vector<std::string>{"a06", "b07"}));
    t.loop.Advance(2.0);
    EXPECT_NEAR(card.Object().Position().x, pile.x, 1e-4);
    EXPECT_NEAR(card.Object().Position().y, pile.y, 1e-4);
    EXPECT_TRUE(t.reports.empty());
}

}  // namespace
}  // namespace varnok
