// The cards and seats driven by the real client controller through the table's card display.
#include <gtest/gtest.h>

#include "table/TableLayout.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "authority/GameLink.h"
#include "authority/MessageTable.h"
#include "scene/FrameLoop.h"
#include "platform/Localisation.h"
#include "platform/Preferences.h"
#include "scene/Scene.h"
#include "rules/Spiel.h"
#include "rules/Stich.h"
#include "scoring/ScoreBoardModel.h"
#include "table/ScoreBoardController.h"
#include "table/GameController.h"
#include "table/HeadlessParts.h"
#include "table/TableCardDisplay.h"

namespace varnok {
namespace {

struct RecordingSink : RequestSink {
    std::vector<GameMessage> got;
    void HandleGameRequest(int messageId, const std::string& message) override {
        got.push_back({messageId, message});
    }
    int Count(int number) const {
        int n = 0;
        for (const auto& m : got) n += m.messageType == number;
        return n;
    }
};

class CardClient : public ::testing::Test {
protected:
    void Open(const char* dragAndDrop) {
        preferences.Set(Keys::GAME_MODE, GAME_MODE_OFFLINE);
        preferences.SetString("DragAndDrop", dragAndDrop);
        scene.Camera().SetDesignSize(geometry.screenWidth, geometry.screenHeight);
        scene.Camera().SetPixelSize(1780, 1000);
        board = ScoreBoardModel::ForScene("SchieberScene", preferences, texts);
        boardView = ScoreBoardController::ForModel(scene, *board, preferences, texts);
        display = std::make_unique<TableCardDisplay>(scene, loop, preferences, geometry);
        GameController::Links links;
        links.hands = display.get();
        links.carpet = &parts.carpet;
        links.stateLine = &parts.stateLine;
        links.hintTimer = &parts.hintTimer;
        links.routes = {&authority, nullptr, nullptr};
        links.scoreBoardView = boardView.get();
        client = std::make_unique<GameController>("SchieberScene", *board, preferences, texts, links);
        display->Attach(*client);
        client->Start(display->CardFactory(board->cardType), display->SeatFactory(), 5);
        // The authority's deal, then message 0 for every seat.
        CardDesk& desk = client->Desk();
        for (int pass = 0; pass < 3; ++pass)
            for (int s = 0; s < 4; ++s)
                for (int k = 0; k < 3; ++k) client->Seat(s).AddCardToStack(desk.GetNextCard());
        for (int s = 0; s < 4; ++s)
            client->ProcessServerRequest(0, client->Seat(s).GetCardStackAsString() + "," + std::to_string(s) + ",1");
    }

    CardController& Own(int index) {
        return *static_cast<CardController*>(client->Seat(0).cardStack.at(index));
    }
    Vec2 ScreenOf(const CardController& card) const {
        const Vec2 p = scene.Camera().WorldToScreen(card.Object().Position().XY());
        return {std::round(p.x), std::round(p.y)};
    }

    FrameLoop loop;
    Scene scene;
    Preferences preferences;
    Localisation texts;
    TableGeometry geometry;
    HeadlessParts parts;
    RecordingSink authority;
    std::unique_ptr<ScoreBoardModel> board;
    std::unique_ptr<ScoreBoardController> boardView;
    std::unique_ptr<TableCardDisplay> display;
    std::unique_ptr<GameController> client;
};

TEST_F(CardClient, DealLaysOutAndTheLastArrivalSendsOneReceipt) {
    Open("1");
    EXPECT_EQ(client->CurrentState(), State::ShufflingCards);
    EXPECT_EQ(authority.Count(55), 0);
    loop.Advance(3.0);
    EXPECT_EQ(authority.Count(55), 1);
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Own(i).IsFaceUp());
    for (int s = 1; s < 4; ++s)
        for (Card* c : client->Seat(s).cardStack)
            EXPECT_FALSE(static_cast<CardController*>(c)->IsFaceUp()) << c->name();
}

TEST_F(CardClient, DraggedCardFliesAtOnceIsSentWhenItArrivesAndJoinsTheTrickOnItsRelay) {
    Open("1");
    loop.Advance(3.0);
    client->GetCurrentSpiel()->trumpfColor = TrumpfCode::Color(2);
    client->ProcessServerRequest(21, "0");  // seat 0 leads
    client->ProcessServerRequest(19, "0");  // his turn
    ASSERT_EQ(client->CurrentState(), State::PlayingHumanCard);
    CardController& card = Own(8);  // rightmost, on top
    const std::string name = card.name();
    const Vec2 press = ScreenOf(card);
    display->PointerDown(press);
    display->PointerDrag(press + Vec2{0.0f, 120.0f});
    display->PointerUp(press + Vec2{0.0f, 120.0f});
    EXPECT_EQ(client->CurrentState(), State::HumanCardPlayed);
    // On screen the card is on its way and the fan closes up over eight places at once ...
    EXPECT_TRUE(card.isPlaying);
    const CardPlace lead = *TableLayout::StichPlace(display->Geometry(), 0, 1);
    EXPECT_NEAR(card.targetPosition.x - card.xRotationDiff, lead.x, 1e-4);
    EXPECT_NEAR(card.targetPosition.y - card.yRotationDiff, lead.y, 1e-4);
    std::vector<Vec3> fanTargets;
    for (int i = 0; i < 8; ++i) {
        const CardPlace slot = TableLayout::HandSlot(display->Geometry(), true, i, 8);
        EXPECT_NEAR(Own(i).targetPosition.x - Own(i).xRotationDiff, slot.x, 1e-4) << i;
        EXPECT_NEAR(Own(i).targetPosition.y - Own(i).yRotationDiff, slot.y, 1e-4) << i;
        fanTargets.push_back(Own(i).targetPosition);
    }
    // ... while the hand and the trick are the authority's to change.
    EXPECT_EQ(client->Seat(0).cardStack.size(), 9u);
    EXPECT_TRUE(client->GetCurrentSpiel()->CurrentStich()->cards.empty());
    EXPECT_EQ(authority.Count(52), 0);
    loop.Advance(2.0);
    ASSERT_EQ(authority.Count(52), 1);
    EXPECT_EQ(authority.got.back(), (GameMessage{52, name + ",0"}));
    EXPECT_TRUE(card.isPlayed);
    EXPECT_TRUE(client->GetCurrentSpiel()->CurrentStich()->cards.empty());
    EXPECT_EQ(client->CurrentState(), State::WaitingForServer);

    // The relay: the card joins the trick and leaves the hand, the receipt goes at once, and
    // nothing on screen moves.
    const Vec3 landed = card.Object().Position();
    const int receipts = authority.Count(55);
    client->ProcessServerRequest(1, name + ",0");
    const Stich& stich = *client->GetCurrentSpiel()->CurrentStich();
    ASSERT_EQ(stich.cards.size(), 1u);
    EXPECT_EQ(stich.cards[0], &card);
    EXPECT_EQ(stich.vorhandPlayer, 0);
    EXPECT_FALSE(client->Seat(0).HasCard(card.id));
    EXPECT_EQ(client->Seat(0).cardStack.size(), 8u);
    EXPECT_EQ(authority.Count(55), receipts + 1);
    EXPECT_EQ(authority.Count(52), 1);
    EXPECT_EQ(card.Object().Position(), landed);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Own(i).targetPosition, fanTargets[i]) << i;
        EXPECT_FALSE(Own(i).isMoving) << i;
    }
}

// While the own card flies the authority may play for the seat itself (its computer decided):
// the card it relays is the one that counts.
class CardClientRelayInFlight : public CardClient, public ::testing::WithParamInterface<bool> {};

TEST_P(CardClientRelayInFlight, DecidesWhichCardIsPlayed) {
    const bool sameCard = GetParam();
    {
        Open("0");
        loop.Advance(3.0);
        client->GetCurrentSpiel()->trumpfColor = TrumpfCode::Color(2);
        client->ProcessServerRequest(21, "0");
        client->ProcessServerRequest(19, "0");
        CardController& chosen = Own(8);
        CardController& other = Own(0);
        // Where the chosen card belongs once the other has left the hand.
        const CardPlace home = TableLayout::HandSlot(display->Geometry(), false, 7, 8);
        const int receipts = authority.Count(55);
        ASSERT_TRUE(client->PlayOwnCard(chosen));
        ASSERT_TRUE(chosen.isPlaying);
        CardController& relayed = sameCard ? chosen : other;
        client->ProcessServerRequest(1, relayed.name() + ",0");
        const Stich& stich = *client->GetCurrentSpiel()->CurrentStich();
        ASSERT_EQ(stich.cards.size(), 1u);
        EXPECT_EQ(stich.cards[0], &relayed);
        EXPECT_FALSE(client->Seat(0).HasCard(relayed.id));
        EXPECT_EQ(client->Seat(0).HasCard(chosen.id), !sameCard);
        EXPECT_EQ(authority.Count(55), receipts);  // nothing has landed yet
        loop.Advance(2.0);
        // One receipt for the card that landed, and no request: the authority has its card.
        EXPECT_EQ(authority.Count(55), receipts + 1);
        EXPECT_EQ(authority.Count(52), 0);
        EXPECT_EQ(client->CurrentState(), State::WaitingForServer);
        EXPECT_TRUE(relayed.isPlayed);
        if (!sameCard) {
            // The chosen card is back in its place in the fan, still to be played.
            EXPECT_FALSE(chosen.isPlayed);
            EXPECT_FALSE(chosen.isPlaying);
            EXPECT_NEAR(chosen.Object().Position().x - chosen.xRotationDiff, home.x, 1e-4);
            EXPECT_NEAR(chosen.Object().Position().y - chosen.yRotationDiff, home.y, 1e-4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TheCardChosenOrAnother, CardClientRelayInFlight, ::testing::Bool());

TEST_F(CardClient, OtherSeatsCardComesInAndIsAcknowledgedOnArrival) {
    Open("0");
    loop.Advance(3.0);
    client->GetCurrentSpiel()->trumpfColor = TrumpfCode::Color(2);
    client->ProcessServerRequest(21, "1");
    Card* played = client->Seat(1).cardStack.front();
    auto& card = *static_cast<CardController*>(played);
    const int receipts = authority.Count(55);
    client->ProcessServerRequest(1, played->name() + ",1");
    EXPECT_EQ(client->CurrentState(), State::PlayingOnlineCard);
    EXPECT_GT(card.Object().Position().x, geometry.Right());  // from the right-hand edge
    EXPECT_EQ(authority.Count(55), receipts);
    loop.Advance(2.0);
    EXPECT_EQ(authority.Count(55), receipts + 1);
    EXPECT_NEAR(card.Object().Turn(), 0.0f, 1e-3);
    EXPECT_TRUE(card.IsFaceUp());
    EXPECT_NEAR(card.Anchor().Position().x, geometry.carpetCenter.x + TableLayout::STICH_SIDE * card.width, 1e-4);
    // The other hidden cards stay on their pile.
    for (Card* c : client->Seat(1).cardStack)
        EXPECT_GT(static_cast<CardController*>(c)->Object().Position().x, geometry.Right());
}

}  // namespace
}  // namespace varnok
