// The meld panel: cards fanned out in the middle of the table and back where they were.
#include <gtest/gtest.h>

#include "CardControllerTestTable.h"
#include "scene/Scene.h"
#include "table/TableWeisPanel.h"

namespace varnok {
namespace {
using test::CardTable;
using test::Near;

struct Place {
    Vec3 position;
    float turn;
    int layer;
    int order;
    bool faceUp;
};
Place PlaceOf(const CardController& card) {
    const SceneObject& o = card.Object();
    return {o.Position(), o.LocalTurn(), o.SortingLayer(), o.SortingOrder(), card.IsFaceUp()};
}

// Seat 0's fan and seat 1's parked pile, settled.
struct MeldTable {
    MeldTable() {
        t.Give(0, {"a06", "a07", "a08", "b10", "c20", "c30", "d06", "d40", "d50"});
        t.Give(1, {"b06", "b07", "b08", "b09", "a50", "c06", "c07", "c08", "c09"});
        t.Seat(0).ShowCardstack(true, nullptr);
        t.Seat(1).PlaceCardstack(1);
        t.loop.Advance(3.0);
        t.reports.clear();
    }
    std::vector<Card*> Cards(const std::vector<std::string>& names) {
        std::vector<Card*> cards;
        for (const auto& n : names) cards.push_back(&t.Card(n));
        return cards;
    }
    CardTable t;
    TableWeisPanel panel{t.scene};
};

TEST(WeisPanel, FourCardsFanOutAroundTheCentreFaceUpAndTheLastReports) {
    MeldTable m;
    const std::vector<Card*> meld = m.Cards({"b06", "b07", "b08", "b09"});  // seat 1's, parked
    m.panel.ShowWeisCards(meld, 1, 4, 50, 1);
    EXPECT_TRUE(m.panel.IsShown());
    EXPECT_EQ(m.panel.ShownSeat(), 1);
    const float turns[] = {33.0f, 11.0f, -11.0f, -33.0f};  // a = 90 / 4 = 22
    for (int i = 0; i < 4; ++i) {
        auto& card = static_cast<CardController&>(*meld[i]);
        EXPECT_FLOAT_EQ(card.Object().LocalTurn(), turns[i]) << card.name();
        EXPECT_EQ(card.Object().SortingOrder(), i + 1);
        EXPECT_EQ(card.Object().SortingLayer(), m.panel.Layer());
        EXPECT_TRUE(card.IsFaceUp()) << card.name();
    }
    EXPECT_GT(m.panel.Layer(), 0);  // above the table's default layer
    m.t.loop.Advance(3.0);
    ASSERT_EQ(m.t.reports.size(), 1u);
    EXPECT_EQ(m.t.reports[0], meld.back());
    // Turned about their bottom edges: every bottom centre meets the panel's centre.
    for (Card* c : meld) EXPECT_TRUE(test::AnchorAt(static_cast<CardController&>(*c), 0.0f, -static_cast<CardController&>(*c).height / 2));
}

TEST(WeisPanel, RemovedCardsGoBackToTheirPlacesAndFaces) {
    MeldTable m;
    // Three of the own fan and one parked card of another seat: both kinds come back.
    const std::vector<Card*> meld = m.Cards({"a06", "a07", "a08", "b06"});
    std::vector<Place> before;
    for (Card* c : meld) before.push_back(PlaceOf(static_cast<CardController&>(*c)));
    m.panel.ShowWeisCards(meld, 0, 3, 20, 1);
    m.t.loop.Advance(3.0);
    m.t.reports.clear();
    m.panel.RemoveWeisCards(meld);
    EXPECT_FALSE(m.panel.IsShown());
    EXPECT_EQ(m.panel.ShownSeat(), -1);
    m.t.loop.Advance(3.0);
    ASSERT_EQ(m.t.reports.size(), 1u);
    EXPECT_EQ(m.t.reports[0], meld.back());
    for (std::size_t i = 0; i < meld.size(); ++i) {
        const Place now = PlaceOf(static_cast<CardController&>(*meld[i]));
        EXPECT_TRUE(Near(now.position.x, before[i].position.x) && Near(now.position.y, before[i].position.y))
            << meld[i]->name();
        EXPECT_FLOAT_EQ(now.turn, before[i].turn) << meld[i]->name();
        EXPECT_EQ(now.layer, before[i].layer) << meld[i]->name();
        EXPECT_EQ(now.order, before[i].order) << meld[i]->name();
        EXPECT_EQ(now.faceUp, before[i].faceUp) << meld[i]->name();
    }
    EXPECT_FALSE(static_cast<CardController&>(*meld.back()).IsFaceUp());  // seat 1's card, hidden again
}

TEST(WeisPanel, RemovingCardsThatWereNeverShownStillReports) {
    MeldTable m;
    const std::vector<Card*> meld = m.Cards({"c06", "c07", "c08"});
    const Place before = PlaceOf(m.t.Card("c08"));
    m.panel.RemoveWeisCards(meld);
    m.t.loop.Advance(0.1);
    ASSERT_EQ(m.t.reports.size(), 1u);
    EXPECT_EQ(m.t.reports[0], meld.back());
    const Place now = PlaceOf(m.t.Card("c08"));
    EXPECT_TRUE(Near(now.position.x, before.position.x) && Near(now.position.y, before.position.y));
}

TEST(WeisPanel, AnEmptyMeldShowsNothing) {
    MeldTable m;
    m.panel.ShowWeisCards({}, 2, 0, 0, 0);
    EXPECT_FALSE(m.panel.IsShown());
    m.t.loop.Advance(1.0);
    EXPECT_TRUE(m.t.reports.empty());
}

}  // namespace
}  // namespace varnok
